/*
 * Gives the shared TextureManager one newly allocated AglTexTextureFilter.
 */
#include "mm3d_texfilters.h"

#include "mm3dlib/agltex.h"
#include "mm3dlib/texmgr.h"

int std_texture_filters_init()
{
    TextureManager::getInstance()->registerTextureFilter(new AglTexTextureFilter());
    return 0;
}
