#include "texloader2d_internal.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstdio>
#include <vector>

#include "png_decode.h"

namespace tg7 {

namespace {

// Decodes the PNG file at path; false when it cannot be opened or decoded.
bool decode_png_file(std::string const& path, std::vector<unsigned char>& rgba,
                     std::uint32_t& width, std::uint32_t& height)
{
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bool const decoded = decode_png(file, rgba, width, height);
    std::fclose(file);
    return decoded;
}

// Uploads the image as a new GL_TEXTURE_2D: a mipmap chain when wanted and GLU
// can build it, else level 0 alone with a minification filter that needs no mipmaps.
GLuint upload(std::vector<unsigned char> const& rgba, GLsizei width, GLsizei height, bool& mipmap)
{
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    if (width > max_size || height > max_size)
        return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0)
        return 0;
    glBindTexture(GL_TEXTURE_2D, name);

    // Tightly packed rows, whatever unpack state the caller has set.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    bool const made_mipmaps = mipmap
        && gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                             rgba.data()) == 0;
    if (!made_mipmaps) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glPopClientAttrib();

    GLint uploaded_width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &uploaded_width);
    if (uploaded_width == 0) {
        glDeleteTextures(1, &name);
        return 0;
    }
    mipmap = made_mipmaps;
    return name;
}

} // namespace

unsigned int texloader2d_internal(std::string const& path, bool& mipmap, int& width, int& height,
                                  int& border)
{
    std::vector<unsigned char> rgba;
    std::uint32_t image_width = 0;
    std::uint32_t image_height = 0;
    if (!decode_png_file(path, rgba, image_width, image_height))
        return 0;
    GLuint const name = upload(rgba, GLsizei(image_width), GLsizei(image_height), mipmap);
    if (name == 0)
        return 0;
    width = int(image_width);
    height = int(image_height);
    border = 0;
    return name;
}

} // namespace tg7
