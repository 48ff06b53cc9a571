#ifndef MAKE_DATA_GLYPHS_H
#define MAKE_DATA_GLYPHS_H

#include <memory>
#include <string>
#include <vector>

#include "tools/make_data/image.h"

namespace make_data {

// One glyph as the game's text code makes it: FreeType's anti-aliased bitmap of the character
// at the game's size (points at 96 dpi), its left bearing and top, and the pen advance in pixels.
struct GameGlyph {
    int left = 0;       // bitmap left bearing
    int top = 0;        // bitmap top above the baseline
    int width = 0;      // bitmap width
    int rows = 0;       // bitmap height
    int advance = 0;    // horizontal advance, whole pixels
    std::vector<unsigned char> coverage;  // rows × width, top row first
};

// Ink box of a text in font pixels, baseline at y = 0, y up.
struct InkBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// A TrueType face opened with FreeType.
class Font {
public:
    Font();
    ~Font();
    Font(Font const&) = delete;
    Font& operator=(Font const&) = delete;

    bool open(std::string const& path);   // false when FreeType cannot open the face
    bool is_open() const;

    // The glyph of a character code at a size, made as the game makes it.
    GameGlyph game_glyph(unsigned char code, unsigned size) const;

    // The game's measure of a text: the sum of its glyphs' bitmap widths (0 for blanks).
    int string_length(std::string const& text, unsigned size) const;
    // How far the pen moves over the text as the game draws it: left bearing plus advance per glyph.
    int drawn_advance(std::string const& text, unsigned size) const;
    // The inked box of the text as the game draws it from the pen at (0, 0).
    InkBox ink_box(std::string const& text, unsigned size) const;

    // Paints the text into an image with its baseline starting at (x, y) (image pixels, y down),
    // at a pixel size, in one colour, source-over.
    void paint(Image& image, std::string const& text, float pixel_size, int x, int y, Rgba colour) const;
    // Width of the text painted at a pixel size.
    int paint_width(std::string const& text, float pixel_size) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace make_data

#endif
