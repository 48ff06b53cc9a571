/*
 * Gives the shared FilterManager, through which the puck and title models are read, its two file
 * filters.
 */
#include "mm3d_filters.h"

#include "mm3dlib/filtermgr.h"
#include "mm3dlib/mm3dfilter.h"
#include "mm3dlib/ms3dfilter.h"

int std_filters_init()
{
    FilterManager* const manager = FilterManager::getInstance();
    manager->registerFilter(new Mm3dFilter());
    manager->registerFilter(new Ms3dFilter());
    return 0;
}
