// The texture filter base.

#include "texmgr.h"

TextureFilter::TextureFilter()
{
}

TextureFilter::~TextureFilter()
{
}

Texture::Error_e TextureFilter::writeFile(Texture*, const char*)
{
    return Texture::ERROR_UNSUPPORTED_OPERATION;
}

bool TextureFilter::canWrite(const char*)
{
    return false;
}
