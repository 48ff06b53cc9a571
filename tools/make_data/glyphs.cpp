/*
 * Loads glyphs with FreeType and offers two separate ways to set text. game_glyph makes a single
 * bitmap at a point size, and string_length, drawn_advance and ink_box add up its metrics without
 * kerning. paint and paint_width share walk_text, which works at a pixel size and applies kerning.
 * Call open() first; without a face the measures come out as zero and paint draws nothing.
 */
#include "tools/make_data/glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cmath>

namespace make_data {

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

Font::Font() : impl(new Impl)
{
}

Font::~Font()
{
    // The face goes first: FT_Done_FreeType also destroys the library's remaining faces, which
    // would leave this pointer dangling.
    if (impl->face != nullptr)
        FT_Done_Face(impl->face);
    if (impl->library != nullptr)
        FT_Done_FreeType(impl->library);
}

bool Font::open(std::string const& path)
{
    if (impl->library == nullptr && FT_Init_FreeType(&impl->library) != 0)
        return false;
    // The old face is released before the new one loads, so a failed open leaves the font closed.
    if (impl->face != nullptr) {
        FT_Done_Face(impl->face);
        impl->face = nullptr;
    }
    return FT_New_Face(impl->library, path.c_str(), 0, &impl->face) == 0;
}

bool Font::is_open() const
{
    return impl->face != nullptr;
}

GameGlyph Font::game_glyph(unsigned char code, unsigned size) const
{
    GameGlyph out;
    FT_Face face = impl->face;
    // FreeType takes sizes in 64ths of a point: size 12 passes 768, which at 96 dpi gives 16
    // pixels per em.
    if (face == nullptr || FT_Set_Char_Size(face, FT_F26Dot6(size) * 64, FT_F26Dot6(size) * 64, 96, 96) != 0)
        return out;
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_DEFAULT) != 0)
        return out;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0)
        return out;
    // The advance is in 64ths of a pixel; the shift drops the fraction, so 640 becomes 10.
    out.advance = int(face->glyph->advance.x >> 6);
    // The last argument frees the outline glyph once it is converted. If the conversion fails,
    // glyph still holds the outline, so FT_Done_Glyph below is right either way and the result
    // keeps its advance with an empty bitmap.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        FT_BitmapGlyph const bitmap_glyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        FT_Bitmap const& bitmap = bitmap_glyph->bitmap;
        out.left = bitmap_glyph->left;
        out.top = bitmap_glyph->top;
        out.width = int(bitmap.width);
        out.rows = int(bitmap.rows);
        out.coverage.resize(std::size_t(out.width) * out.rows);
        for (int j = 0; j < out.rows; ++j)
            for (int i = 0; i < out.width; ++i)
                out.coverage[std::size_t(j) * out.width + i] = bitmap.buffer[j * bitmap.pitch + i];
    }
    FT_Done_Glyph(glyph);
    return out;
}

int Font::string_length(std::string const& text, unsigned size) const
{
    int sum = 0;
    // Bytes from 128 up add nothing here, whereas drawn_advance and ink_box do count them.
    for (unsigned char c : text)
        if (c < 128)
            sum += game_glyph(c, size).width;
    return sum;
}

int Font::drawn_advance(std::string const& text, unsigned size) const
{
    int pen = 0;
    for (unsigned char c : text) {
        GameGlyph const g = game_glyph(c, size);
        pen += g.left + g.advance;
    }
    return pen;
}

InkBox Font::ink_box(std::string const& text, unsigned size) const
{
    // Starts inside out so that the first inked glyph sets all four sides. A text of blanks leaves
    // it so, and the last line turns that into a zero box.
    InkBox box{1e9f, 1e9f, -1e9f, -1e9f};
    int pen = 0;
    for (unsigned char c : text) {
        GameGlyph const g = game_glyph(c, size);
        pen += g.left;
        if (g.width > 0 && g.rows > 0) {
            box.x0 = std::min(box.x0, float(pen));
            box.x1 = std::max(box.x1, float(pen + g.width));
            // With top 9 and 12 rows the glyph spans y from -3 to 9, so it reaches 3 pixels below
            // the baseline.
            box.y0 = std::min(box.y0, float(g.top - g.rows));
            box.y1 = std::max(box.y1, float(g.top));
        }
        pen += g.advance;
    }
    return box.x1 < box.x0 ? InkBox{} : box;
}

// Walks the text at a pixel size with kerning: calls glyph(slot, pen x) for every glyph that loads
// (rendered when render is set) and returns the pen's end.
template <class Glyph>
int walk_text(FT_Face face, std::string const& text, float pixel_size, bool render, Glyph glyph)
{
    if (face == nullptr || FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::lround(pixel_size))) != 0)
        return 0;
    int pen = 0;
    FT_UInt previous = 0;
    for (unsigned char c : text) {
        FT_UInt const index = FT_Get_Char_Index(face, c);
        FT_Vector kern;
        // Index 0 is the missing glyph, so no kerning is applied at the start of the text or after
        // a character the face lacks.
        if (previous != 0 && FT_HAS_KERNING(face) && FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern) == 0)
            pen += int(kern.x >> 6);
        previous = index;
        if (FT_Load_Glyph(face, index, render ? FT_LOAD_RENDER : FT_LOAD_DEFAULT) != 0)
            continue;
        // The slot is overwritten by the next load, so the callback must use it before returning.
        glyph(face->glyph, pen);
        pen += int(face->glyph->advance.x >> 6);
    }
    return pen;
}

void Font::paint(Image& image, std::string const& text, float pixel_size, int x, int y, Rgba colour) const
{
    walk_text(impl->face, text, pixel_size, true, [&](FT_GlyphSlot slot, int pen) {
        FT_Bitmap const& bitmap = slot->bitmap;
        // bitmap_top counts upwards from the baseline and image y runs down, hence the
        // subtraction.
        for (unsigned j = 0; j < bitmap.rows; ++j)
            for (unsigned i = 0; i < bitmap.width; ++i)
                image.blend(x + pen + slot->bitmap_left + int(i), y - slot->bitmap_top + int(j), colour,
                            bitmap.buffer[int(j) * bitmap.pitch + int(i)] / 255.0f);
    });
}

int Font::paint_width(std::string const& text, float pixel_size) const
{
    return walk_text(impl->face, text, pixel_size, false, [](FT_GlyphSlot, int) {});
}

} // namespace make_data
