#ifndef MAKE_DATA_IMAGE_H
#define MAKE_DATA_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace make_data {

// A colour with components in 0..1 (not clamped while painting).
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
    Rgba() = default;
    Rgba(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}
};

Rgba operator+(Rgba const& x, Rgba const& y);
Rgba operator*(Rgba const& x, float f);            // scales the colour, keeps the alpha
Rgba mix(Rgba const& x, Rgba const& y, float t);   // x at t = 0, y at t = 1
Rgba modulate(Rgba const& x, Rgba const& y);       // component-wise product, alpha of x

// An 8-bit RGBA image, top row first (the row order of a PNG file).
class Image {
public:
    Image() = default;
    Image(int width, int height, Rgba fill = Rgba(0, 0, 0, 1));

    int width() const { return w; }
    int height() const { return h; }
    bool empty() const { return w == 0 || h == 0; }

    Rgba get(int x, int y) const;                   // clamped to the edges
    Rgba get_wrapped(int x, int y) const;           // repeated in both directions
    Rgba sample(float u, float v) const;            // bilinear, repeated; u, v in texels
    void set(int x, int y, Rgba const& c);          // clamps components to 0..1; ignores outside points
    void blend(int x, int y, Rgba const& c, float coverage); // source-over with c.a × coverage

    std::uint8_t const* data() const { return pixels.data(); }
    std::uint8_t* data() { return pixels.data(); }

    Image rotated_180() const;
    Image flipped_vertically() const;
    Image scaled_to(int width, int height) const;   // box filter down, bilinear up

private:
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> pixels;
};

// Writes an 8-bit RGBA PNG; the file is written whole (temporary file, then rename) or not at all.
// Returns false on failure.
bool write_png(Image const& image, std::string const& path);

// Reads a PNG through the scene library's decoder (RGBA, top row first); false when it cannot.
bool read_png(std::string const& path, Image& image);

// Facts of a PNG file's header: size, bit depth and colour type as stored.
struct PngInfo {
    std::uint32_t width = 0, height = 0;
    int bit_depth = 0;
    int color_type = -1;
};
bool read_png_info(std::string const& path, PngInfo& info);

} // namespace make_data

#endif
