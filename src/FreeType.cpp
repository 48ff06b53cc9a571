/*
 * Turns character codes 0 to 127 of a font into one OpenGL texture and one display list each, and
 * draws text by calling those lists. init opens the face, and make_dlist takes each glyph through
 * a bitmap copy, padded texels, an upload and list recording. print uses the character bytes as
 * offsets from list_base, so a line goes to glCallLists as it stands. The metrics kept by init let
 * string_length and drawn_width measure text without OpenGL. init, print and the clean of a filled
 * font need a current context.
 */
#include "FreeType.h"

#include FT_GLYPH_H

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace freetype {
namespace {

constexpr int dots_per_inch = 96;
constexpr float line_spacing = 0.63f; // a line is h / line_spacing units below the one before
constexpr std::size_t print_buffer_size = 256;

// Owns a FreeType library instance and the face opened from it; both released on every path.
class FaceHandle {
public:
    explicit FaceHandle(const char* fname)
    {
        if (FT_Init_FreeType(&library) != 0)
            throw std::runtime_error("FT_Init_FreeType failed");
        if (FT_New_Face(library, fname, 0, &face) != 0) {
            // A constructor that throws gets no destructor call, so the library has to be released
            // here.
            FT_Done_FreeType(library);
            throw std::runtime_error("FT_New_Face failed (there is probably a problem with your font file)");
        }
    }
    ~FaceHandle()
    {
        // The face goes first: FT_Done_FreeType also destroys the library's remaining faces, and
        // the handle would then be stale.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FaceHandle(const FaceHandle&) = delete;
    FaceHandle& operator=(const FaceHandle&) = delete;

    FT_Face get() const { return face; }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Owns a glyph copied out of a face's glyph slot.
class GlyphHandle {
public:
    explicit GlyphHandle(FT_GlyphSlot slot)
    {
        // The copy is independent of the slot, which the next FT_Load_Glyph overwrites.
        if (FT_Get_Glyph(slot, &glyph) != 0)
            throw std::runtime_error("FT_Get_Glyph failed");
    }
    ~GlyphHandle() { FT_Done_Glyph(glyph); }
    GlyphHandle(const GlyphHandle&) = delete;
    GlyphHandle& operator=(const GlyphHandle&) = delete;

    // Replaces the copy by its anti-aliased bitmap, rendered with no origin shift.
    FT_BitmapGlyph to_bitmap()
    {
        // The last argument, 1, makes FreeType free the glyph it converts and store the bitmap in
        // the same variable, so the destructor still has exactly one glyph to release.
        if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0 ||
            glyph->format != FT_GLYPH_FORMAT_BITMAP)
            throw std::runtime_error("FT_Glyph_To_Bitmap failed");
        // The handle keeps ownership, so the result is valid only while the handle lives.
        return reinterpret_cast<FT_BitmapGlyph>(glyph);
    }

private:
    FT_Glyph glyph = nullptr;
};

// The first byte of the bitmap's top row: a negative pitch means the rows are stored bottom first.
const unsigned char* top_row(const FT_Bitmap& bitmap)
{
    const unsigned char* start = bitmap.buffer;
    // With pitch -4 and 3 rows the top row starts 8 bytes into the buffer, and adding the pitch
    // then steps down the image. The test for rows keeps the unsigned rows - 1 from wrapping on an
    // empty bitmap.
    if (bitmap.pitch < 0 && bitmap.rows > 0)
        start -= static_cast<long>(bitmap.pitch) * (bitmap.rows - 1);
    return start;
}

// Coverage 0 to 255 of pixel i of a row; one-bit bitmaps (embedded strikes) are fully on or off.
unsigned char coverage(const FT_Bitmap& bitmap, const unsigned char* row, unsigned i)
{
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_GRAY:
        return row[i];
    case FT_PIXEL_MODE_MONO:
        // The leftmost pixel is the highest bit: pixel 10 is in byte 1 under mask 0x20.
        return (row[i / 8] & (0x80 >> (i % 8))) ? 255 : 0;
    default:
        return 0; // no coverage to read from other layouts
    }
}

// Uploads luminance-alpha texels into the bound texture as RGBA, rows packed without padding.
void upload_texels(const std::vector<unsigned char>& texels, int width, int height)
{
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Under the default alignment of 4, the 2-byte rows of a texture one texel wide would be read
    // with gaps.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                 texels.data());
    glPopClientAttrib();
}

// Records the list that draws one glyph quad and moves the pen by its left bearing and advance.
void record_glyph_list(GLuint list, GLuint texture, const FT_BitmapGlyph glyph, int advance,
                       int tex_width, int tex_height)
{
    const float width = static_cast<float>(glyph->bitmap.width);
    const float rows = static_cast<float>(glyph->bitmap.rows);
    // The quad covers just the used part of the padded texture: 10 pixels in a width of 16 give s
    // = 0.625.
    const float s = width / static_cast<float>(tex_width);
    const float t = rows / static_cast<float>(tex_height);

    glNewList(list, GL_COMPILE);
    glBindTexture(GL_TEXTURE_2D, texture);
    // This move stays outside the push and pop, so it adds to the advance: bearing 1 and advance 9
    // put the next glyph's pen 10 further right.
    glTranslatef(static_cast<float>(glyph->left), 0, 0);
    glPushMatrix();
    // Sets the quad's lower edge relative to the baseline: top 7 with 10 rows starts 3 below it.
    glTranslatef(0, static_cast<float>(glyph->top) - rows, 0);
    glBegin(GL_QUADS);
    // Texel row 0 is the glyph's top, so t = 0 belongs to y = rows.
    glTexCoord2f(0, 0);
    glVertex2f(0, rows);
    glTexCoord2f(0, t);
    glVertex2f(0, 0);
    glTexCoord2f(s, t);
    glVertex2f(width, 0);
    glTexCoord2f(s, 0);
    glVertex2f(width, rows);
    glEnd();
    glPopMatrix();
    glTranslatef(static_cast<float>(advance), 0, 0);
    glEndList();
}

} // namespace

int next_p2(int a)
{
    int rval = 1;
    // For 5 this runs 1, 2, 4, 8; an exact power such as 8 is returned unchanged.
    while (rval < a)
        rval <<= 1;
    return rval;
}

std::vector<unsigned char> glyph_texels(const FT_Bitmap& bitmap, int& tex_width, int& tex_height)
{
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    // A glyph without ink has width and rows 0 and still gets a 1 by 1 transparent texture.
    tex_width = next_p2(width);
    tex_height = next_p2(rows);

    std::vector<unsigned char> texels(2 * static_cast<std::size_t>(tex_width) * tex_height, 0);
    const unsigned char* row = top_row(bitmap);
    for (int j = 0; j < rows; ++j, row += bitmap.pitch) {
        for (int i = 0; i < width; ++i) {
            const unsigned char value = coverage(bitmap, row, static_cast<unsigned>(i));
            // Two bytes per texel: i = 3, j = 2 at texture width 16 gives offset 70.
            const std::size_t at = 2 * (static_cast<std::size_t>(i) + static_cast<std::size_t>(tex_width) * j);
            texels[at] = value;
            texels[at + 1] = value;
        }
    }
    return texels;
}

void make_dlist(FT_Face face, char ch, GLuint list_base, GLuint* tex_base, int& face_width,
                int& left_bearing, int& advance)
{
    const unsigned char code = static_cast<unsigned char>(ch);
    // A character the font lacks has index 0, so the font's missing-glyph shape is loaded instead
    // of failing.
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_DEFAULT) != 0)
        throw std::runtime_error("FT_Load_Glyph failed");
    GlyphHandle copy(face->glyph);
    const FT_BitmapGlyph glyph = copy.to_bitmap();
    face_width = static_cast<int>(glyph->bitmap.width);
    left_bearing = glyph->left;
    // The slot's advance is in 1/64 pixel, so 608 (9.5 pixels) becomes 9.
    advance = static_cast<int>(face->glyph->advance.x >> 6);

    int tex_width = 0;
    int tex_height = 0;
    const std::vector<unsigned char> texels = glyph_texels(glyph->bitmap, tex_width, tex_height);
    glBindTexture(GL_TEXTURE_2D, tex_base[code]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default minifying filter expects mipmaps, and with none uploaded the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    upload_texels(texels, tex_width, tex_height);

    record_glyph_list(list_base + code, tex_base[code], glyph, advance, tex_width, tex_height);
}

void font_data::init(const char* fname, unsigned int size)
{
    // A font filled before belongs to an earlier context, whose lists and textures went with it.
    delete[] textures;
    // The names start at zero, which glDeleteTextures ignores, so clean works even if opening the
    // font throws below.
    textures = new GLuint[char_count]();
    list_base = 0;
    h = static_cast<float>(size);

    FaceHandle face(fname);
    // Sizes are in 1/64 point; at 96 dpi, 12 points come to 16 pixels.
    FT_Set_Char_Size(face.get(), static_cast<FT_F26Dot6>(size) * 64, static_cast<FT_F26Dot6>(size) * 64,
                     dots_per_inch, dots_per_inch);

    list_base = glGenLists(char_count);
    glGenTextures(char_count, textures);
    for (int c = 0; c < char_count; ++c)
        make_dlist(face.get(), static_cast<char>(c), list_base, textures, char_widths[c],
                   char_left_bearings[c], char_advances[c]);
}

void font_data::clean()
{
    // A null array marks an empty font, which makes a second clean, such as the destructor's,
    // harmless.
    if (!textures)
        return;
    if (list_base != 0)
        glDeleteLists(list_base, char_count);
    glDeleteTextures(char_count, textures);
    delete[] textures;
    textures = nullptr;
    list_base = 0;
}

std::vector<std::string> print_lines(const char* text)
{
    // Starting with one line keeps back() valid and makes an empty text one empty line.
    std::vector<std::string> lines(1);
    for (const char* c = text; *c; ++c) {
        // Where char is signed, a byte above 127 would be negative and pass the range test without
        // this cast.
        const unsigned char code = static_cast<unsigned char>(*c);
        if (code == '\n')
            lines.emplace_back();
        else if (code < char_count)
            lines.back() += *c;
    }
    return lines;
}

void print(const font_data& ft_font, float x, float y, float /*z*/, const char* fmt, ...)
{
    char text[print_buffer_size] = "";
    if (fmt) {
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(text, sizeof text, fmt, ap);
        va_end(ap);
    }
    const std::vector<std::string> lines = print_lines(text);
    // For h = 63 the lines are 100 units apart.
    const float line_height = ft_font.h / line_spacing;

    glPushAttrib(GL_LIST_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TRANSFORM_BIT);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glListBase(ft_font.list_base);
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

    for (std::size_t i = 0; i < lines.size(); ++i) {
        glPushMatrix();
        glLoadIdentity();
        // Translating before multiplying by the saved matrix keeps x, y and the line step free of
        // the caller's scaling, which then affects only the glyphs and pen moves.
        glTranslatef(x, y - static_cast<float>(i) * line_height, 0);
        glMultMatrixf(modelview);
        glCallLists(static_cast<GLsizei>(lines[i].size()), GL_UNSIGNED_BYTE, lines[i].data());
        // Drops the pen moves left by the glyph lists, so the next line starts from x again.
        glPopMatrix();
    }
    glPopAttrib();
}

int string_length(const font_data& ft_font, const char* str)
{
    int length = 0;
    if (!str)
        return length;
    for (const char* c = str; *c; ++c) {
        const unsigned char code = static_cast<unsigned char>(*c);
        // A newline is below char_count too, so the text is not split here and the widths of its
        // lines add up.
        if (code < char_count)
            length += ft_font.char_widths[code];
    }
    return length;
}

int drawn_width(const font_data& ft_font, const char* str)
{
    int widest = 0;
    if (!str)
        return widest;
    // Splitting with the function print uses keeps the measured and the drawn lines the same.
    for (const std::string& line : print_lines(str)) {
        if (line.empty())
            continue;
        int width = 0;
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const unsigned char code = static_cast<unsigned char>(line[i]);
            width += ft_font.char_left_bearings[code] + ft_font.char_advances[code];
        }
        const unsigned char last = static_cast<unsigned char>(line.back());
        // The last glyph counts to its right edge, not its advance: two glyphs with bearing 1,
        // advance 9 and width 8 measure 10 + 9 = 19.
        width += ft_font.char_left_bearings[last] + ft_font.char_widths[last];
        widest = std::max(widest, width);
    }
    return widest;
}

} // namespace freetype
