// The model filter base and the size checks of the packed file records.

#include "modelfilter.h"

ModelFilter::ModelFilter()
{
}

ModelFilter::~ModelFilter()
{
}

static_assert(sizeof(MM3DFILE_SmoothAngle_t) == 5, "smoothing-angle record is 5 bytes");
static_assert(sizeof(MM3DFILE_SkelKeyframe_t) == 17, "skeletal keyframe record is 17 bytes");
static_assert(sizeof(MM3DFILE_CanvasBackground_t) == 19, "canvas background record is 19 bytes");
