#include "mm3d_filters.h"

int std_filters_init()
{
    // The model library has no filter registry yet: nothing to register.
    return 0;
}
