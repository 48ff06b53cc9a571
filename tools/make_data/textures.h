#ifndef MAKE_DATA_TEXTURES_H
#define MAKE_DATA_TEXTURES_H

#include <functional>
#include <string>
#include <vector>

#include "tools/make_data/image.h"

namespace make_data {

class Font;

// How a sky picture is stored so that it shows upright on the game's sky sphere. The texture
// loader puts a PNG's top row at t = 0, which GLU's sphere puts at its bottom pole, with s
// running leftward as seen from inside.
enum class SkyKind {
    STORM,   // arena sky, texture scaled by 2 both ways: one copy per hemisphere
    ISLAND,  // arena sky, t scaled by 5 over the band below the horizon, s mirrored-repeat
    CITY,    // title sky, scaled by 2 and shifted: the horizon at 30 % of the stored rows
};

// Turns a picture painted upright (top row up, as a viewer sees it) into the stored texture.
Image store_sky(Image const& upright, SkyKind kind);

// An upright orientation marker: red grows from left to right, green from top to bottom,
// blue marks the left half. Stored like a sky, it must show the same way in a render.
Image sky_marker(int width, int height);

struct TextureFile {
    std::string file;   // name in data/textures
    Image image;
};

// A texture file and the function that paints it; painters share nothing, so they may run at once.
struct TexturePainter {
    std::string file;
    std::function<Image()> paint;
};

// The arena's surface textures.
std::vector<TexturePainter> arena_textures();

// The sky and environment textures.
std::vector<TexturePainter> sky_textures();

// The title picture, lettered with title_font.
Image title_picture(Font const& title_font);

// Title picture layout: the stored image is TITLE_SIZE square; the picture plane shows its top
// TITLE_ROWS rows (square texels on the 1.25:1 plane), with t = 0 at the plane's top edge.
constexpr int TITLE_SIZE = 1024;
constexpr int TITLE_ROWS = 819;

// A contact sheet of textures with their names, for a person to look at.
Image contact_sheet(std::vector<TextureFile> const& textures, Font const& label_font);

} // namespace make_data

#endif
