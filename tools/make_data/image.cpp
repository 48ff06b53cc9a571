/*
 * Holds the pixel operations of the 8-bit Image and moves images to and from PNG files. Painting
 * works on float colours: get() turns bytes into 0..1, the operators and mix combine them, and
 * set() clamps and rounds back to bytes, so each store loses precision. Writing goes through
 * libpng with its jump-based error handling confined to encode, while reading is left to the scene
 * library's decoder.
 */
#include "tools/make_data/image.h"

#include "tg7/src/texloaders2d/png_decode.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <csetjmp>

namespace make_data {

// Adds the alphas as well, unlike operator*, and does not clamp; sums above 1 are cut when set()
// stores them.
Rgba operator+(Rgba const& x, Rgba const& y)
{
    return Rgba(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}

Rgba operator*(Rgba const& x, float f)
{
    return Rgba(x.r * f, x.g * f, x.b * f, x.a);
}

Rgba mix(Rgba const& x, Rgba const& y, float t)
{
    return Rgba(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                x.a + (y.a - x.a) * t);
}

Rgba modulate(Rgba const& x, Rgba const& y)
{
    return Rgba(x.r * y.r, x.g * y.g, x.b * y.b, x.a);
}

namespace {

std::uint8_t to_byte(float v)
{
    // Written as a negation so that NaN also ends up as 0, because lround of NaN has no defined
    // value.
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    // Rounds to the nearest byte: 0.5 gives 127.5, stored as 128.
    return std::uint8_t(std::lround(v * 255.0f));
}

int wrap(int i, int n)
{
    // The remainder takes the sign of i in C++, so -1 with n = 8 gives -1 and needs n added to
    // become 7.
    int const m = i % n;
    return m < 0 ? m + n : m;
}

} // namespace

Image::Image(int width, int height, Rgba fill) : w(width), h(height), pixels(std::size_t(width) * height * 4)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            set(x, y, fill);
}

Rgba Image::get(int x, int y) const
{
    // Needs a non-empty image: with w = 0 the upper bound would be below the lower one, which
    // std::clamp does not allow.
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    std::uint8_t const* p = &pixels[(std::size_t(y) * w + x) * 4];
    return Rgba(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

Rgba Image::get_wrapped(int x, int y) const
{
    return get(wrap(x, w), wrap(y, h));
}

Rgba Image::sample(float u, float v) const
{
    // Texel centres lie at half units. u = 0.5 returns texel 0 unmixed; u = 0 gives fx = -1 and tx
    // = 0.5, an even mix of the last texel and the first.
    float const fx = std::floor(u - 0.5f);
    float const fy = std::floor(v - 0.5f);
    float const tx = u - 0.5f - fx;
    float const ty = v - 0.5f - fy;
    int const x = int(fx);
    int const y = int(fy);
    Rgba const top = mix(get_wrapped(x, y), get_wrapped(x + 1, y), tx);
    Rgba const bottom = mix(get_wrapped(x, y + 1), get_wrapped(x + 1, y + 1), tx);
    return mix(top, bottom, ty);
}

void Image::set(int x, int y, Rgba const& c)
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    std::uint8_t* p = &pixels[(std::size_t(y) * w + x) * 4];
    p[0] = to_byte(c.r);
    p[1] = to_byte(c.g);
    p[2] = to_byte(c.b);
    p[3] = to_byte(c.a);
}

void Image::blend(int x, int y, Rgba const& c, float coverage)
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    float const a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    Rgba const under = get(x, y);
    Rgba out = mix(under, c, a);
    // Coverage builds up: alpha 0.5 painted over alpha 0.5 gives 0.5 + 0.5 × 0.5 = 0.75. mix()
    // alone would leave 0.5.
    out.a = under.a + (1 - under.a) * a;
    set(x, y, out);
}

Image Image::rotated_180() const
{
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::copy_n(&pixels[(std::size_t(h - 1 - y) * w + (w - 1 - x)) * 4], 4,
                        &out.pixels[(std::size_t(y) * w + x) * 4]);
    return out;
}

Image Image::flipped_vertically() const
{
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        std::copy_n(&pixels[std::size_t(h - 1 - y) * w * 4], std::size_t(w) * 4,
                    &out.pixels[std::size_t(y) * w * 4]);
    return out;
}

Image Image::scaled_to(int width, int height) const
{
    Image out(width, height);
    // Source texels per output pixel; above 1 means that axis shrinks.
    float const sx = float(w) / width;
    float const sy = float(h) / height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Bilinear sampling is used when neither axis shrinks. If one does, both take the
            // averaging path.
            if (sx <= 1 && sy <= 1) {
                out.set(x, y, sample((x + 0.5f) * sx, (y + 0.5f) * sy));
                continue;
            }
            // Average the source texels that fall into this pixel.
            int const x0 = int(x * sx), x1 = std::max(x0 + 1, int((x + 1) * sx));
            // Each span ends where the next begins, so no texel is skipped or counted twice when
            // shrinking: 10 rows to 4 gives sy = 2.5 and spans 0-1, 2-4, 5-6 and 7-9. The max
            // keeps at least one texel on an axis that grows, where the span could be empty and
            // the division below would be by zero.
            int const y0 = int(y * sy), y1 = std::max(y0 + 1, int((y + 1) * sy));
            Rgba sum(0, 0, 0, 0);
            for (int j = y0; j < y1; ++j)
                for (int i = x0; i < x1; ++i)
                    sum = sum + get(i, j);
            out.set(x, y, sum * (1.0f / float((x1 - x0) * (y1 - y0))));
        }
    }
    return out;
}

namespace {

// libpng's write state, released on every way out.
struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWrite()
    {
        // info can still be null here, when creating the write struct worked but creating the info
        // struct did not.
        if (png != nullptr)
            png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

void on_write_error(png_structp png, png_const_charp)
{
    // libpng requires that an error handler never returns; this lands at the setjmp in encode.
    png_longjmp(png, 1);
}

void on_write_warning(png_structp, png_const_charp)
{
}

// The one frame libpng may jump back to; it holds nothing with a destructor.
bool encode(PngWrite& state, std::FILE* file, Image const& image, std::vector<png_bytep>& rows)
{
    // setjmp returns 0 at first and 1 when on_write_error jumps back. rows belongs to write_png
    // because a jump past a live vector's destructor would be undefined.
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    png_init_io(state.png, file);
    png_set_IHDR(state.png, state.info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(state.png, 6);
    png_write_info(state.png, state.info);
    png_write_image(state.png, rows.data());
    png_write_end(state.png, nullptr);
    return true;
}

} // namespace

bool write_png(Image const& image, std::string const& path)
{
    if (image.empty())
        return false;
    // The temporary file sits beside the target, so the rename stays within one file system.
    std::string const temp = path + ".part";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::vector<png_bytep> rows(std::size_t(image.height()));
    // libpng's row type is not const, but writing only reads the pixels.
    for (int y = 0; y < image.height(); ++y)
        rows[std::size_t(y)] = const_cast<png_bytep>(image.data() + std::size_t(y) * image.width() * 4);
    bool ok = false;
    {
        PngWrite state;
        state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_write_error, on_write_warning);
        if (state.png != nullptr)
            state.info = png_create_info_struct(state.png);
        ok = state.info != nullptr && encode(state, file, image, rows);
    }
    // fclose comes first in the condition so that the file is closed even after a failed encode.
    // It also flushes, so a full disk may show up only here.
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temp.c_str());
    return false;
}

bool read_png(std::string const& path, Image& image)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::vector<unsigned char> rgba;
    std::uint32_t width = 0, height = 0;
    bool const ok = tg7::decode_png(file, rgba, width, height);
    std::fclose(file);
    if (!ok)
        return false;
    // image is replaced only after decoding succeeded, so on failure the caller's image is
    // unchanged.
    image = Image(int(width), int(height));
    std::copy(rgba.begin(), rgba.end(), image.data());
    return true;
}

bool read_png_info(std::string const& path, PngInfo& info)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    // The IHDR chunk follows the 8-byte signature and the chunk's length and type.
    unsigned char head[33];
    // 33 bytes are the signature (8) plus the IHDR length (4), type (4), data (13) and checksum
    // (4). A shorter file is refused.
    bool const read = std::fread(head, 1, sizeof head, file) == sizeof head;
    std::fclose(file);
    if (!read || png_sig_cmp(head, 0, 8) != 0 || std::string(reinterpret_cast<char*>(head + 12), 4) != "IHDR")
        return false;
    // PNG stores integers with the high byte first: 00 00 02 00 is 512. The casts come before the
    // shifts so that a high byte of 128 or more does not overflow int.
    auto be32 = [&](int at) {
        return (std::uint32_t(head[at]) << 24) | (std::uint32_t(head[at + 1]) << 16) |
               (std::uint32_t(head[at + 2]) << 8) | std::uint32_t(head[at + 3]);
    };
    // The chunk's data starts at 8 + 4 + 4 = 16: width, height, then one byte each for bit depth
    // and colour type.
    info.width = be32(16);
    info.height = be32(20);
    info.bit_depth = head[24];
    info.color_type = head[25];
    return true;
}

} // namespace make_data
