#ifndef KORVANADE_FREETYPE_H
#define KORVANADE_FREETYPE_H

#include <GL/glew.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

// TrueType text drawn with OpenGL: one texture and one display list per character code 0 to 127.
namespace freetype {

constexpr int char_count = 128; // character codes 0 to 127 have a glyph each

// One TrueType font at one size, turned into textures and display lists of the current context.
// Filled by init(); an object that was never filled holds nothing and cleans up nothing.
struct font_data {
    float h = 0.0f;                  // the size given to init
    GLuint* textures = nullptr;      // char_count texture names, one per character code
    GLuint list_base = 0;            // list list_base + c draws character c and moves the pen
    int char_widths[char_count] = {}; // glyph bitmap width in pixels (0 for a glyph without ink)
    int char_left_bearings[char_count] = {}; // pixels from the pen to the glyph bitmap's left edge
    int char_advances[char_count] = {};      // whole pixels the pen moves on after the bearing

    // Loads face 0 of fname at h points (96 dpi) and builds every glyph's texture and list.
    // Throws std::runtime_error when FreeType cannot start, open the face or load a glyph.
    // A filled font's names belong to a context that is gone by now: only its array is freed.
    void init(const char* fname, unsigned int h);
    // Deletes the lists and textures and frees the name array; does nothing on an empty font.
    void clean();
    ~font_data() { clean(); }
};

// The smallest power of two that is at least a (1 for 0).
int next_p2(int a);

// The luminance-alpha texels of a glyph bitmap, both bytes the pixel's coverage, padded with
// zeros to tex_width by tex_height (powers of two); rows run top first, whatever the pitch.
std::vector<unsigned char> glyph_texels(const FT_Bitmap& bitmap, int& tex_width, int& tex_height);

// Builds texture tex_base[ch] and list list_base + ch for one character; face_width, left_bearing
// and advance receive the glyph bitmap's width and the two moves of the pen that the list makes.
// Throws std::runtime_error when the glyph cannot be loaded or copied.
void make_dlist(FT_Face face, char ch, GLuint list_base, GLuint* tex_base, int& face_width,
                int& left_bearing, int& advance);

// The lines print draws of a text: split at each newline (the part after the last one is a
// line too, possibly empty), characters without a glyph of their own (codes above 127) left out.
std::vector<std::string> print_lines(const char* text);

// Prints the printf-formatted text (at most 255 characters), its first baseline starting at
// (x, y) before the current model-view transform, which then scales the glyphs; each further
// line h / 0.63 lower. z is not used. Draws in the current colour.
void print(const font_data& ft_font, float x, float y, float z, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));

// Sum of the glyph widths of str's characters; characters above 127 count 0.
int string_length(const font_data& ft_font, const char* str);

// How far right of its start print draws str: for each character before the last its left bearing
// plus advance, then the last one's left bearing plus bitmap width. The widest line counts; the
// characters print leaves out count 0.
int drawn_width(const font_data& ft_font, const char* str);

} // namespace freetype

#endif
