#include "png_decode.h"

#include <png.h>

#include <csetjmp>

namespace tg7 {

namespace {

constexpr std::size_t SIGNATURE_SIZE = 8; // bytes of the PNG signature
constexpr std::uint32_t CHANNELS = 4;     // RGBA, one byte each

// libpng's state of one read; released on every way out.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;

    PngRead() = default;
    PngRead(PngRead const&) = delete;
    PngRead& operator=(PngRead const&) = delete;
    ~PngRead()
    {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

// libpng must not return from its error handler: jump back to the setjmp of the
// stage that is running. Warnings are dropped; nothing is printed.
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
    png_set_user_limits(png, PNG_MAX_DIMENSION, PNG_MAX_DIMENSION);
    png_read_info(png, info);
    png_set_expand(png); // palette and low-bit grey to 8 bits, transparency to alpha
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

bool has_png_signature(std::FILE* file)
{
    png_byte signature[SIGNATURE_SIZE];
    return std::fread(signature, 1, SIGNATURE_SIZE, file) == SIGNATURE_SIZE
        && png_sig_cmp(signature, 0, SIGNATURE_SIZE) == 0;
}

} // namespace

bool decode_png(std::FILE* file, std::vector<unsigned char>& rgba, std::uint32_t& width,
                std::uint32_t& height)
{
    if (!has_png_signature(file))
        return false;
    PngRead read;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    if (read.png == nullptr)
        return false;
    read.info = png_create_info_struct(read.png);
    if (read.info == nullptr)
        return false;
    png_init_io(read.png, file);
    if (!read_header(read.png, read.info))
        return false;

    // Checked before anything is allocated for the pixels.
    std::uint32_t const w = png_get_image_width(read.png, read.info);
    std::uint32_t const h = png_get_image_height(read.png, read.info);
    if (w == 0 || h == 0 || w > PNG_MAX_DIMENSION || h > PNG_MAX_DIMENSION
        || png_get_rowbytes(read.png, read.info) != std::size_t(w) * CHANNELS)
        return false;

    std::size_t const row_size = std::size_t(w) * CHANNELS;
    rgba.assign(row_size * h, 0);
    std::vector<png_bytep> rows(h);
    for (std::uint32_t y = 0; y < h; ++y)
        rows[y] = rgba.data() + row_size * y;
    if (!read_rows(read.png, read.info, rows.data()))
        return false;
    width = w;
    height = h;
    return true;
}

} // namespace tg7
