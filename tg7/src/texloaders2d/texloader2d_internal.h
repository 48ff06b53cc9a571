#ifndef TG7_TEXLOADER2D_INTERNAL_H
#define TG7_TEXLOADER2D_INTERNAL_H

#include <string>

namespace tg7 {

// Loads the PNG file at path into a new GL_TEXTURE_2D of the current context as RGBA.
// mipmap: in, whether mipmaps are wanted; out, whether the texture has them.
// width, height: out, the image size. border: in, the border asked for; out, the
// border the texture has (always 0: the image is uploaded without border texels).
// Returns the new texture name, or 0 (and no texture) when the file cannot be loaded.
unsigned int texloader2d_internal(std::string const& path, bool& mipmap, int& width, int& height,
                                  int& border);

} // namespace tg7

#endif
