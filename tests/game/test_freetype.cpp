/*
 * Checks text drawing from glyph bitmap to finished polygons. The first tests need no OpenGL: they
 * feed hand-made bitmaps, strings and metrics to the conversion, line splitting and width
 * functions. The later ones build a real font, draw with it in OpenGL's feedback mode, and compare
 * the reported vertices either with a second drawing or with the same glyph rendered directly
 * through FreeType. They share the context's state, so tests that change matrices, pixel alignment
 * or lists put them back.
 */
#include "FreeType.h"

#include "game_content.h"
#include "tests/common/headless_gl.h"

#include <ft2build.h>
#include FT_GLYPH_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// ---- glyph bitmaps without a context

TEST(FreeTypePowerOfTwo, NextP2IsTheSmallestPowerOfTwoAtLeastTheSize)
{
    // Size 0 must give 1, so that a glyph without a bitmap still gets a texture of valid size. The
    // pairs 64 and 65 sit on both sides of a step: 64 stays, 65 doubles to 128.
    const int cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {9, 16}, {64, 64}, {65, 128}};
    for (const auto& c : cases)
        EXPECT_EQ(freetype::next_p2(c[0]), c[1]) << "size " << c[0];
}

// A hand-made FreeType bitmap: rows of coverage values laid out with the given pitch, the bytes
// between a row's end and the next row's start filled with a marker that must never show.
struct BitmapFixture {
    // 0xEE is 238, well above the 1 to 45 that five_by_nine uses, so a padding byte read as
    // coverage shows up as a mismatch.
    static constexpr unsigned char padding = 0xEE;
    std::vector<unsigned char> bytes;
    FT_Bitmap bitmap{};

    // The absolute pitch must be at least the row length, or rows would overlap and the last copy
    // would run past the storage. The bitmap points into this object's own bytes, so a copied
    // fixture would still refer to the storage of the first.
    BitmapFixture(const std::vector<std::vector<unsigned char>>& rows, int pitch)
    {
        const unsigned width = rows.empty() ? 0 : static_cast<unsigned>(rows[0].size());
        const std::size_t stride = static_cast<std::size_t>(std::abs(pitch));
        bytes.assign(stride * rows.size(), padding);
        for (std::size_t j = 0; j < rows.size(); ++j) {
            // With a negative pitch the top row is stored last.
            const std::size_t stored = pitch < 0 ? rows.size() - 1 - j : j;
            // With pitch -8 and nine rows, the top row goes to offset 8 * 8 = 64 and the bottom
            // row to offset 0.
            std::copy(rows[j].begin(), rows[j].end(), bytes.begin() + static_cast<long>(stored * stride));
        }
        bitmap.width = width;
        bitmap.rows = static_cast<unsigned>(rows.size());
        bitmap.pitch = pitch;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        bitmap.num_grays = 256;
        // The buffer is the lowest address even when the pitch is negative, so the top row then
        // starts at (rows - 1) * stride.
        bitmap.buffer = bytes.empty() ? nullptr : bytes.data();
    }
};

// A 5 by 9 glyph whose every pixel has its own coverage value.
std::vector<std::vector<unsigned char>> five_by_nine()
{
    // Values run from 1 at the top left to 1 + 4 + 5 * 8 = 45 at the bottom right. None is zero,
    // so a pixel can't be confused with the empty texels around the glyph, and a shifted or
    // swapped row is noticed.
    std::vector<std::vector<unsigned char>> rows(9, std::vector<unsigned char>(5));
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 5; ++i)
            rows[j][i] = static_cast<unsigned char>(1 + i + 5 * j);
    return rows;
}

// Checks that texels hold rows top first, luminance and alpha both the coverage, zero outside.
void expect_texels(const std::vector<unsigned char>& texels, int tex_width, int tex_height,
                   const std::vector<std::vector<unsigned char>>& rows)
{
    // The size is checked first because the loops index by it. A failed ASSERT leaves this helper
    // only; the calling test goes on.
    ASSERT_EQ(texels.size(), static_cast<std::size_t>(2 * tex_width * tex_height));
    for (int j = 0; j < tex_height; ++j) {
        for (int i = 0; i < tex_width; ++i) {
            const bool inside = j < static_cast<int>(rows.size()) && i < static_cast<int>(rows[j].size());
            const unsigned char expected = inside ? rows[j][i] : 0;
            // Two bytes a texel: in a texture 8 wide, column 3 of row 2 is at 2 * (3 + 16) = 38,
            // with its alpha at 39.
            const std::size_t at = 2 * static_cast<std::size_t>(i + tex_width * j);
            ASSERT_EQ(texels[at], expected) << "luminance at " << i << "," << j;
            ASSERT_EQ(texels[at + 1], expected) << "alpha at " << i << "," << j;
        }
    }
}

// The three layouts describe the same picture, so they must give identical texels. The sides round
// up separately, 5 to 8 and 9 to 16.
TEST(FreeTypeGlyphTexels, RowsAreReadWithThePitchTopRowFirst)
{
    struct Case {
        const char* name;
        int pitch;
    };
    const Case cases[] = {
        {"rows without padding", 5},
        {"rows padded to eight bytes", 8},
        {"rows stored bottom first", -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapFixture glyph(five_by_nine(), c.pitch);
        int tex_width = 0;
        int tex_height = 0;
        const std::vector<unsigned char> texels = freetype::glyph_texels(glyph.bitmap, tex_width, tex_height);
        EXPECT_EQ(tex_width, 8);
        EXPECT_EQ(tex_height, 16);
        expect_texels(texels, tex_width, tex_height, five_by_nine());
    }
}

TEST(FreeTypeGlyphTexels, EmptyBitmapGivesOneTransparentTexel)
{
    // No rows means width 0, a null buffer and pitch 0, so the conversion must not read the
    // buffer. Both sides round up from 0 to 1, and that one texel takes two zero bytes.
    BitmapFixture glyph({}, 0);
    int tex_width = 0;
    int tex_height = 0;
    const std::vector<unsigned char> texels = freetype::glyph_texels(glyph.bitmap, tex_width, tex_height);
    EXPECT_EQ(tex_width, 1);
    EXPECT_EQ(tex_height, 1);
    EXPECT_EQ(texels, (std::vector<unsigned char>{0, 0}));
}

TEST(FreeTypeGlyphTexels, OneBitPixelsAreFullyOnOrOff)
{
    // Ten pixels a row take two bytes; the pitch pads each row to four.
    BitmapFixture glyph({{0xA5, 0xC0}, {0x01, 0x40}}, 4);
    // The fixture counted the bytes of a row as its width; in a one-bit bitmap the width counts
    // pixels, so 2 becomes 10. The highest bit is the leftmost pixel: 0xA5 is 10100101 and 0xC0
    // adds 11 for the last two, giving pixels 0, 2, 5, 7, 8 and 9.
    glyph.bitmap.width = 10;
    glyph.bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    glyph.bitmap.num_grays = 2;
    int tex_width = 0;
    int tex_height = 0;
    const std::vector<unsigned char> texels = freetype::glyph_texels(glyph.bitmap, tex_width, tex_height);
    EXPECT_EQ(tex_width, 16);
    EXPECT_EQ(tex_height, 2);
    const unsigned char on = 255;
    expect_texels(texels, tex_width, tex_height,
                  {{on, 0, on, 0, 0, on, 0, on, on, on}, {0, 0, 0, 0, 0, 0, 0, on, 0, on}});
}

// ---- text layout without a context

TEST(FreeTypePrintLines, TextIsSplitAtEveryNewline)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // The result has one entry more than the text has newlines, so empty text still gives one
    // empty line and a trailing newline adds another. In the last row the bytes 0xE9, 0x80 and
    // 0xFF are dropped while the blank between them stays.
    const Case cases[] = {
        {"", {""}},
        {"Score", {"Score"}},
        {"two\nwords", {"two", "words"}},
        {"ends\n", {"ends", ""}},
        {"\n", {"", ""}},
        {"a\n\nb", {"a", "", "b"}},
        {"caf\xE9 \x80x\n\xFF", {"caf x", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(freetype::print_lines(c.text), c.lines) << "text \"" << c.text << "\"";
}

TEST(FreeTypeStringLength, SumsTheWidthsOfCodesBelow128)
{
    // The blank's width is not set below, yet "A b" must measure 12, so a new font_data has to
    // start with zero widths.
    freetype::font_data font; // widths only: no textures, nothing to clean
    font.char_widths[int('A')] = 7;
    font.char_widths[int('b')] = 5;
    font.char_widths[0x7F] = 3;
    struct Case {
        const char* text;
        int length;
    };
    // The last literal is split because b is a hex digit and would otherwise be read as part of
    // the \xFF escape. Its three high codes add nothing, leaving 7 + 5 = 12.
    const Case cases[] = {
        {"", 0}, {"A", 7}, {"A b", 12}, {"AAb", 19}, {"\x7F", 3}, {"A\x80\xC8\xFF" "b", 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(freetype::string_length(font, c.text), c.length) << "text \"" << c.text << "\"";
    // A null text measures 0 instead of being read.
    EXPECT_EQ(freetype::string_length(font, nullptr), 0);
}

// The right edge of the last glyph as print places it: the pen moves by bearing and advance for
// every character before the last, whose own bearing and bitmap width end the text.
TEST(FreeTypeDrawnWidth, BearingsAndAdvancesBeforeTheLastGlyphThenItsInk)
{
    freetype::font_data font; // metrics only: no textures, nothing to clean
    struct Metrics {
        char code;
        int left, advance, width;
    };
    // The negative bearing of b pulls its ink left of the pen, and the blank moves the pen by 5
    // without any ink.
    for (const Metrics& m : {Metrics{'A', 1, 10, 8}, Metrics{'b', -2, 7, 9}, Metrics{' ', 0, 5, 0}}) {
        font.char_left_bearings[int(m.code)] = m.left;
        font.char_advances[int(m.code)] = m.advance;
        font.char_widths[int(m.code)] = m.width;
    }
    struct Case {
        const char* text;
        int width;
    };
    // For "Ab" the pen moves 1 + 10 = 11 past A, then b ends at -2 + 9 = 7 beyond that, 18 in all.
    // The three lines of the last row measure 9, 18 and 7, so 18 counts again, not their sum.
    const Case cases[] = {
        {"", 0},
        {"A", 1 + 8},
        {"Ab", (1 + 10) + (-2 + 9)},
        {"bA", (-2 + 7) + (1 + 8)},
        {"A b", (1 + 10) + 5 + (-2 + 9)},
        {"A ", (1 + 10) + 0},         // a trailing blank has no ink
        {"A\xC8" "b", 11 + 7},       // codes above 127 are not drawn
        {"A\nAb\nb", 11 + 7},        // the widest line
    };
    for (const Case& c : cases)
        EXPECT_EQ(freetype::drawn_width(font, c.text), c.width) << "text \"" << c.text << "\"";
    EXPECT_EQ(freetype::drawn_width(font, nullptr), 0);
}

// ---- fonts in the headless OpenGL context

// A vertex that OpenGL's feedback mode reports: window position and texture coordinate.
struct FedVertex {
    float x, y, s, t;
};
using Polygon = std::vector<FedVertex>;

// Runs draw in feedback mode on a 640 by 480 orthographic screen, so window coordinates are the
// text's own units, and returns the polygons it drew.
std::vector<Polygon> feedback(const std::function<void()>& draw)
{
    // A four-cornered polygon takes 2 + 4 * 11 = 46 of these floats, so there is room for over
    // twenty thousand.
    std::vector<GLfloat> buffer(1 << 20);
    // Viewport and projection have the same 640 by 480 size, so one text unit is one window unit.
    // Drawing outside that area is clipped and would be missing from the result, so callers must
    // keep their text on the screen.
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 0, 480, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // OpenGL requires the buffer to be set before feedback mode is entered.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Going back to render mode returns the number of floats written, or a negative number on
    // overflow. In that case the loop below doesn't run, and the polygon list is empty.
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflowed";

    constexpr int vertex_floats = 3 + 4 + 4; // position, colour, texture coordinate
    std::vector<Polygon> polygons;
    // Each record is a token, a vertex count and then the vertices, all stored as floats; at moves
    // past each part as it is read.
    for (GLint at = 0; at < used;) {
        const GLint token = static_cast<GLint>(buffer[at++]);
        if (token != GL_POLYGON_TOKEN) {
            // The length of another kind of record isn't handled here, so the next token couldn't
            // be found and parsing stops.
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
        const int count = static_cast<int>(buffer[at++]);
        Polygon polygon;
        // Offsets 0 and 1 are x and y; 7 and 8 are s and t, after the three position and four
        // colour floats.
        for (int v = 0; v < count; ++v, at += vertex_floats)
            polygon.push_back({buffer[at], buffer[at + 1], buffer[at + 7], buffer[at + 8]});
        polygons.push_back(polygon);
    }
    return polygons;
}

// The smallest box around every vertex drawn.
struct Bounds {
    // The box starts inside out so that the first vertex replaces all four edges. With no polygons
    // it stays that way.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, s1 = 0, t1 = 0;
};
Bounds bounds(const std::vector<Polygon>& polygons)
{
    Bounds b;
    for (const Polygon& p : polygons) {
        for (const FedVertex& v : p) {
            b.x0 = std::min(b.x0, v.x);
            b.y0 = std::min(b.y0, v.y);
            b.x1 = std::max(b.x1, v.x);
            b.y1 = std::max(b.y1, v.y);
            b.s1 = std::max(b.s1, v.s);
            b.t1 = std::max(b.t1, v.t);
        }
    }
    return b;
}

// Window positions go through matrix and viewport arithmetic, so they get a small margin; texture
// coordinates are held to float precision.
constexpr float position_tolerance = 1e-3f;

// Order matters: polygons and vertices are compared index by index. The counts are asserted first,
// so that neither list is indexed past its end.
void expect_same_drawing(const std::vector<Polygon>& actual, const std::vector<Polygon>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t p = 0; p < actual.size(); ++p) {
        ASSERT_EQ(actual[p].size(), expected[p].size()) << "polygon " << p;
        for (std::size_t v = 0; v < actual[p].size(); ++v) {
            EXPECT_NEAR(actual[p][v].x, expected[p][v].x, position_tolerance) << "polygon " << p;
            EXPECT_NEAR(actual[p][v].y, expected[p][v].y, position_tolerance) << "polygon " << p;
            EXPECT_FLOAT_EQ(actual[p][v].s, expected[p][v].s) << "polygon " << p;
            EXPECT_FLOAT_EQ(actual[p][v].t, expected[p][v].t) << "polygon " << p;
        }
    }
}

// The glyph bitmap FreeType renders for one character, as the font's own code should.
struct RenderedGlyph {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Glyph glyph = nullptr;

    // Goes straight to FreeType for the expected glyph. Sizes are in 64ths of a point, so 35 is
    // passed as 2240; at 96 dots per inch that is 35 * 96 / 72, about 46.7 pixels.
    RenderedGlyph(const std::string& file, unsigned size, unsigned char code)
    {
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        EXPECT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
        FT_Set_Char_Size(face, size * 64, size * 64, 96, 96);
        EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_DEFAULT), 0);
        // This takes a glyph separate from the face's slot, so the object owns it and has to
        // release it itself.
        EXPECT_EQ(FT_Get_Glyph(face->glyph, &glyph), 0);
        // The last argument makes FreeType destroy the outline glyph and put the bitmap glyph in
        // its place, which leaves one glyph to release.
        EXPECT_EQ(FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1), 0);
    }
    // The glyph and face go before the library they were made from. A copy of this object would
    // release all three a second time.
    ~RenderedGlyph()
    {
        FT_Done_Glyph(glyph);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // The cast holds because the constructor turned the glyph into a bitmap. The reference is good
    // only while this object lives.
    const FT_Bitmap& bitmap() const { return reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap; }
};

const std::string& game_font()
{
    // Kept for the whole run, so a pointer from c_str() stays valid after the call.
    static const std::string file = game_content::path("fonts/game_font.ttf");
    return file;
}

constexpr unsigned game_font_size = 35;

class FreeTypeGl : public GlTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because init makes lists and textures, which need a current
        // context.
        GlTest::SetUp();
        font = std::make_unique<freetype::font_data>();
        font->init(game_font().c_str(), game_font_size);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    void TearDown() override
    {
        // The font is destroyed before the error check, so that an OpenGL error raised while
        // deleting its lists and textures is caught too.
        font.reset();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    std::vector<Polygon> printed(float x, float y, const char* text) const
    {
        // The text goes through "%s" so that a percent sign in it is not taken as a format.
        return feedback([&] { freetype::print(*font, x, y, 0, "%s", text); });
    }
    // For the game font this is 35 / 0.63, about 55.6 units.
    float line_height() const { return font->h / 0.63f; }

    static GLint texture_level(GLuint name, GLenum pname)
    {
        // The query works on the bound texture, so this leaves name bound afterwards.
        glBindTexture(GL_TEXTURE_2D, name);
        GLint value = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, pname, &value);
        return value;
    }

    std::unique_ptr<freetype::font_data> font;
};

TEST_F(FreeTypeGl, InitBuildsAListAndAPowerOfTwoTexturePerCode)
{
    EXPECT_EQ(font->h, 35.0f);
    ASSERT_NE(font->textures, nullptr);
    for (int c = 0; c < freetype::char_count; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(glIsList(font->list_base + c));
        ASSERT_TRUE(glIsTexture(font->textures[c]));
        EXPECT_EQ(texture_level(font->textures[c], GL_TEXTURE_WIDTH), freetype::next_p2(font->char_widths[c]));
        const GLint height = texture_level(font->textures[c], GL_TEXTURE_HEIGHT);
        // A power of two shares no bit with the number below it: 16 & 15 is 0, while 12 & 11 is 8.
        EXPECT_EQ(height & (height - 1), 0) << "height " << height;
    }
    EXPECT_EQ(font->char_widths[int(' ')], 0);
    EXPECT_GT(font->char_widths[int('W')], font->char_widths[int('i')]);
}

TEST_F(FreeTypeGl, TexturesHoldTheGlyphCoverageWhateverTheUnpackAlignment)
{
    // The small font's narrowest glyphs ('|' is one pixel wide) have texel rows of two or four
    // bytes, which the default unpack alignment of 4, or a caller's 8, would skew.
    const std::string small_font = game_content::path("fonts/free_sans.ttf");
    constexpr unsigned small_size = 9;
    for (const GLint caller_alignment : {4, 8}) {
        SCOPED_TRACE(caller_alignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, caller_alignment);
        freetype::font_data small;
        small.init(small_font.c_str(), small_size);
        GLint alignment = 0;
        // init may change the alignment for its uploads but has to put back the caller's value.
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, caller_alignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

        // Read-back rows then follow each other without gaps, as the index 4 * texel assumes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (const char c : std::string("|il!AW")) {
            SCOPED_TRACE(c);
            RenderedGlyph glyph(small_font, small_size, static_cast<unsigned char>(c));
            int tex_width = 0;
            int tex_height = 0;
            // The expected texels come from the conversion tested earlier, so a mismatch here
            // points to the upload or to the rendering in init.
            const std::vector<unsigned char> expected =
                freetype::glyph_texels(glyph.bitmap(), tex_width, tex_height);
            std::vector<unsigned char> rgba(4 * static_cast<std::size_t>(tex_width) * tex_height);
            glBindTexture(GL_TEXTURE_2D, small.textures[static_cast<unsigned char>(c)]);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            for (std::size_t texel = 0; texel < rgba.size() / 4; ++texel) {
                // Red, green and blue must each equal the luminance, and alpha the second byte:
                // texel 3 compares rgba[12] to rgba[14] with expected[6], and rgba[15] with
                // expected[7].
                ASSERT_EQ(rgba[4 * texel], expected[2 * texel]) << "texel " << texel;
                ASSERT_EQ(rgba[4 * texel + 1], expected[2 * texel]) << "texel " << texel;
                ASSERT_EQ(rgba[4 * texel + 2], expected[2 * texel]) << "texel " << texel;
                ASSERT_EQ(rgba[4 * texel + 3], expected[2 * texel + 1]) << "texel " << texel;
            }
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
    }
}

TEST_F(FreeTypeGl, CleanDeletesListsAndTexturesOnce)
{
    const GLuint base = font->list_base;
    // The names are copied because clean leaves textures null, and they are still needed to ask
    // OpenGL about each one.
    const std::vector<GLuint> names(font->textures, font->textures + freetype::char_count);
    font->clean();
    EXPECT_EQ(font->textures, nullptr);
    for (int c = 0; c < freetype::char_count; ++c) {
        EXPECT_FALSE(glIsList(base + c)) << c;
        EXPECT_FALSE(glIsTexture(names[c])) << c;
    }
    font->clean(); // the destructor cleans once more
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FreeTypeGl, InitAgainFreesOnlyTheNameArrayOfTheFilledFont)
{
    // In the game the earlier lists went with their context; here they are still there and
    // must survive, since deleting by number would hit whatever now uses those numbers.
    const GLuint first_base = font->list_base;
    const std::vector<GLuint> first_names(font->textures, font->textures + freetype::char_count);
    font->init(game_content::path("fonts/free_sans.ttf").c_str(), 9);
    EXPECT_EQ(font->h, 9.0f);
    // The first lists still exist, so OpenGL can't hand out their numbers again and the new base
    // has to differ.
    EXPECT_NE(font->list_base, first_base);
    EXPECT_TRUE(glIsList(first_base + 'A'));
    EXPECT_TRUE(glIsTexture(first_names['A']));
    EXPECT_TRUE(glIsList(font->list_base + 'A'));

    // After the second init the font no longer knows the first set, so the test deletes it.
    glDeleteLists(first_base, freetype::char_count);
    glDeleteTextures(freetype::char_count, first_names.data());
}

TEST_F(FreeTypeGl, InitThrowsForAFileThatIsNoFont)
{
    const std::string not_a_font = game_content::path("music/pod.s3m");
    // A missing file and an existing file of another kind must both fail with the same message.
    for (const std::string& file : {std::string("data/fonts/missing.ttf"), not_a_font}) {
        SCOPED_TRACE(file);
        freetype::font_data broken;
        try {
            broken.init(file.c_str(), 12);
            ADD_FAILURE() << "init did not throw";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "FT_New_Face failed (there is probably a problem with your font file)");
        }
        // The failed font holds no lists; its cleaning must not delete anyone else's.
        EXPECT_TRUE(glIsList(font->list_base + 'A'));
        broken.clean();
        EXPECT_TRUE(glIsList(font->list_base + 'A'));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(FreeTypeGl, StringLengthOfTwoLettersAndABlankIsTheLettersWidths)
{
    EXPECT_GT(font->char_widths[int('A')], 0);
    EXPECT_EQ(freetype::string_length(*font, "A B"), font->char_widths[int('A')] + font->char_widths[int('B')]);
}

TEST_F(FreeTypeGl, InitKeepsEachGlyphsBearingAndAdvance)
{
    for (const char c : std::string("AWj.f1 ")) {
        SCOPED_TRACE(c);
        RenderedGlyph glyph(game_font(), game_font_size, static_cast<unsigned char>(c));
        const auto* rendered = reinterpret_cast<FT_BitmapGlyph>(glyph.glyph);
        const unsigned char code = static_cast<unsigned char>(c);
        EXPECT_EQ(font->char_left_bearings[code], rendered->left);
        // The slot's advance is in 64ths of a pixel, and the shift rounds down: 1000 becomes 15,
        // not 15.6. The copied glyph's own advance uses another fixed-point scale, so the slot is
        // read instead.
        EXPECT_EQ(font->char_advances[code], static_cast<int>(glyph.face->glyph->advance.x >> 6));
    }
}

// The menus right-align their values with this measure, so it must end where the ink ends.
TEST_F(FreeTypeGl, DrawnWidthEndsWherePrintedGlyphsEnd)
{
    for (const char* text : {"Fullscreen", "1280x1024", "Neutral", "Off", "j", "W.", "Ok\nSpecial"}) {
        SCOPED_TRACE(text);
        const Bounds b = bounds(printed(100, 200, text));
        // The text starts at x = 100, so the rightmost vertex minus 100 is the drawn width; for
        // two lines the wider one decides.
        EXPECT_NEAR(b.x1, 100.0f + freetype::drawn_width(*font, text), position_tolerance);
    }
    // Bitmap widths alone fall short of it by the bearings and the gaps between glyphs.
    EXPECT_GT(freetype::drawn_width(*font, "Fullscreen"), freetype::string_length(*font, "Fullscreen"));
}

TEST_F(FreeTypeGl, GlyphQuadIsTheBitmapWithTexCoordsUpToItsShareOfTheTexture)
{
    for (const char c : std::string("AWj.")) {
        SCOPED_TRACE(c);
        const char text[] = {c, 0};
        const Bounds b = bounds(printed(100, 200, text));
        RenderedGlyph glyph(game_font(), game_font_size, static_cast<unsigned char>(c));
        const auto* rendered = reinterpret_cast<FT_BitmapGlyph>(glyph.glyph);
        const float width = static_cast<float>(rendered->bitmap.width);
        const float rows = static_cast<float>(rendered->bitmap.rows);
        EXPECT_NEAR(b.x0, 100.0f + rendered->left, position_tolerance);
        EXPECT_NEAR(b.x1 - b.x0, width, position_tolerance);
        // y grows upward here, so the top edge is the baseline at 200 plus the glyph's top, and
        // the rows hang down from it.
        EXPECT_NEAR(b.y1, 200.0f + rendered->top, position_tolerance);
        EXPECT_NEAR(b.y1 - b.y0, rows, position_tolerance);
        // The bitmap fills only part of its texture: one 5 wide in a texture 8 wide ends at s =
        // 0.625.
        EXPECT_FLOAT_EQ(b.s1, width / static_cast<float>(freetype::next_p2(static_cast<int>(width))));
        EXPECT_FLOAT_EQ(b.t1, rows / static_cast<float>(freetype::next_p2(static_cast<int>(rows))));
    }
}

TEST_F(FreeTypeGl, EachLineStartsHOver063BelowTheOneBefore)
{
    std::vector<Polygon> expected = printed(100, 300, "two");
    const std::vector<Polygon> second = printed(100, 300 - line_height(), "words");
    // The third line is empty, so with or without the trailing newline the same polygons are
    // expected.
    const std::vector<Polygon> third = printed(100, 300 - 2 * line_height(), "");
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), third.begin(), third.end());
    ASSERT_FALSE(second.empty());
    expect_same_drawing(printed(100, 300, "two\nwords"), expected);
    expect_same_drawing(printed(100, 300, "two\nwords\n"), expected);
}

TEST_F(FreeTypeGl, ModelViewScaleScalesTheGlyphsButNotTheStart)
{
    const float x = 100;
    const float y = 200;
    const std::vector<Polygon> plain = printed(x, y, "Go");
    const std::vector<Polygon> scaled = feedback([&] {
        // The scale is applied inside the callback because feedback loads the identity matrix just
        // before calling it.
        glScalef(2, 2, 1);
        freetype::print(*font, x, y, 0, "Go");
    });
    std::vector<Polygon> expected = plain;
    for (Polygon& p : expected) {
        for (FedVertex& v : p) {
            // Distances from the start double while the start stays: a vertex at 110 moves to 100
            // + 2 * 10 = 120.
            v.x = x + 2 * (v.x - x);
            v.y = y + 2 * (v.y - y);
        }
    }
    expect_same_drawing(scaled, expected);
}

TEST_F(FreeTypeGl, CodesAbove127DrawNothing)
{
    // A list just past the font's own, as another part of the game might hold there.
    const GLuint stranger = font->list_base + 200;
    // 0xC8 is 200, so a print that passed the code on unchecked would call this list and add its
    // rectangle. The number must be unused, or compiling the list would replace someone else's.
    ASSERT_FALSE(glIsList(stranger));
    glNewList(stranger, GL_COMPILE);
    glRectf(0, 0, 50, 50);
    glEndList();
    expect_same_drawing(printed(100, 200, "a\xC8" "b\xFF"), printed(100, 200, "ab"));
    glDeleteLists(stranger, 1);
}

TEST_F(FreeTypeGl, TextIsFormattedIntoAtMost255Characters)
{
    expect_same_drawing(feedback([&] { freetype::print(*font, 10, 20, 0, "P%d: %s", 1, "10"); }),
                        printed(10, 20, "P1: 10"));
    // A null format draws nothing.
    EXPECT_TRUE(feedback([&] { freetype::print(*font, 10, 20, 0, nullptr); }).empty());

    // Every '.' glyph draws one quad, whatever OpenGL splits it into; scaled down, a long line
    // of them stays on the screen.
    const auto small_dots = [&](std::size_t count) {
        const std::string dots(count, '.');
        return feedback([&] {
            glScalef(0.1f, 0.1f, 1);
            freetype::print(*font, 10, 20, 0, "%s", dots.c_str());
        });
    };
    // The polygon count of one dot is measured first, so the test doesn't depend on how a quad is
    // divided. Of 300 dots, 255 must remain.
    const std::size_t per_glyph = small_dots(1).size();
    ASSERT_GT(per_glyph, 0u);
    EXPECT_EQ(small_dots(300).size(), 255 * per_glyph);
}

TEST_F(FreeTypeGl, PrintRestoresStateExceptBlendFunctionAndTexture)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // These values are chosen to differ from what is checked as changed or to stand out if reset:
    // scale 3, list base 7, and a blend function unlike the one print leaves behind.
    glScalef(3, 3, 1);
    glMatrixMode(GL_PROJECTION);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glListBase(7);
    glBlendFunc(GL_ONE, GL_ZERO);

    freetype::print(*font, 5, 5, 0, "Hi\nthere");

    GLint value = 0;
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_PROJECTION);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_LIST_BASE, &value);
    EXPECT_EQ(value, 7);
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_EQ(modelview[0], 3.0f);
    // Element 12 is the x translation, so a zero shows that the moves made for the pen were
    // undone.
    EXPECT_EQ(modelview[12], 0.0f);
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);

    // Puts the settings back so that they don't affect later drawing in this context.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glListBase(0);
}

} // namespace
