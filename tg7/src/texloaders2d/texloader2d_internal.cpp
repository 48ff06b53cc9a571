#include "texloader2d_internal.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace tg7 {

namespace {

constexpr std::size_t SIGNATURE_SIZE = 8;  // bytes of the PNG signature
constexpr png_uint_32 MAX_DIMENSION = 8192; // largest width or height accepted, in pixels
constexpr png_uint_32 CHANNELS = 4;         // RGBA, one byte each

// The open file and libpng's state of one read; released on every way out.
struct PngRead {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;

    PngRead() = default;
    PngRead(PngRead const&) = delete;
    PngRead& operator=(PngRead const&) = delete;
    ~PngRead()
    {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        if (file != nullptr)
            std::fclose(file);
    }
};

// libpng must not return from its error handler: jump back to the setjmp of the
// stage that is running. Warnings are dropped; the loader prints nothing.
void on_png_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp)
{
}

// The two stages below are the only frames libpng can longjmp into; they hold
// no object with a destructor, so the jump skips nothing that needs cleaning up.

// Reads the header and asks for 8-bit RGBA rows; false on any libpng error.
bool read_header(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_sig_bytes(png, SIGNATURE_SIZE);
    png_set_user_limits(png, MAX_DIMENSION, MAX_DIMENSION);
    png_read_info(png, info);
    png_set_expand(png);       // palette and low-bit grey to 8 bits, transparency to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER); // opaque alpha where the image has none
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// Decodes every row into rows[]; false on any libpng error (truncated or corrupt data).
bool read_rows(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

bool has_png_signature(FILE* file)
{
    png_byte signature[SIGNATURE_SIZE];
    return std::fread(signature, 1, SIGNATURE_SIZE, file) == SIGNATURE_SIZE
        && png_sig_cmp(signature, 0, SIGNATURE_SIZE) == 0;
}

// Decodes the PNG at path into top-to-bottom RGBA rows; false when it cannot.
bool decode_png(std::string const& path, std::vector<png_byte>& pixels, png_uint_32& width,
                png_uint_32& height)
{
    PngRead read;
    read.file = std::fopen(path.c_str(), "rb");
    if (read.file == nullptr || !has_png_signature(read.file))
        return false;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    if (read.png == nullptr)
        return false;
    read.info = png_create_info_struct(read.png);
    if (read.info == nullptr)
        return false;
    png_init_io(read.png, read.file);
    if (!read_header(read.png, read.info))
        return false;

    width = png_get_image_width(read.png, read.info);
    height = png_get_image_height(read.png, read.info);
    if (width == 0 || height == 0 || width > MAX_DIMENSION || height > MAX_DIMENSION
        || png_get_rowbytes(read.png, read.info) != width * CHANNELS)
        return false;

    std::size_t const row_size = std::size_t(width) * CHANNELS;
    pixels.assign(row_size * height, 0);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.data() + row_size * y;
    return read_rows(read.png, read.info, rows.data());
}

// Uploads the image as a new GL_TEXTURE_2D: a mipmap chain when wanted and GLU
// can build it, else level 0 alone with a minification filter that needs no mipmaps.
GLuint upload(std::vector<png_byte> const& pixels, GLsizei width, GLsizei height, bool& mipmap)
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
    bool made_mipmaps = mipmap
        && gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                             pixels.data()) == 0;
    if (!made_mipmaps) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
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
    std::vector<png_byte> pixels;
    png_uint_32 image_width = 0;
    png_uint_32 image_height = 0;
    if (!decode_png(path, pixels, image_width, image_height))
        return 0;
    GLuint const name = upload(pixels, GLsizei(image_width), GLsizei(image_height), mipmap);
    if (name == 0)
        return 0;
    width = int(image_width);
    height = int(image_height);
    border = 0;
    return name;
}

} // namespace tg7
