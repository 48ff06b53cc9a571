#ifndef MAKE_DATA_RENDER_H
#define MAKE_DATA_RENDER_H

#include <functional>
#include <string>

#include "tools/make_data/arena.h"
#include "tools/make_data/image.h"
#include "tools/make_data/world.h"

namespace tg7 {
class Scene;
class Texture;
}

namespace make_data {

// Renders the way the game draws its frames (fixed-function OpenGL, GLU sky spheres, the scene
// library's own rendering of scenes, lights and materials), into an offscreen framebuffer.

struct ArenaFrame {
    int width = 800;
    int height = 600;
    bool scene = true;          // false: the sky alone
    bool reflections = false;   // the mirror image in the floor, as with reflections and stenciling on
    std::function<void()> models;   // draws the game's models over the scene (and in its mirror image)
    // The camera, the play camera unless changed (a closer look at the models).
    float eye[3] = {world::PLAY_EYE[0], world::PLAY_EYE[1], world::PLAY_EYE[2]};
    float centre[3] = {0, 0, 0};
};

// One frame of an arena from the play camera: the sky sphere with its texture, then the scene.
Image render_arena(tg7::Scene& scene, Theme theme, tg7::Texture& sky, ArenaFrame const& frame);

struct TitleFrame {
    int width = 800;
    int height = 600;
    bool scene = true;          // false: the sky alone, as after the intro has shattered
    std::function<void()> models;   // draws the 3D title after the sky, before the intro scene
};

// One frame of the title screen: the turning night sky at its start angle and the intro scene.
Image render_title(tg7::Scene& intro, tg7::Texture& sky, TitleFrame const& frame);

// Where a point of the arena lands in an arena frame: pixel coordinates, y down.
struct ScreenPoint {
    float x, y;
    bool in_front;
};
class PlayProjection {
public:
    PlayProjection(int width, int height);
    ScreenPoint operator()(float x, float y, float z) const;
private:
    double model[16], projection[16];
    int viewport[4];
};

// Loads a sky texture the way the game does for the theme (no border, no mipmaps, its wrap modes).
// The file is looked up in the scene library's texture search folder.
tg7::Texture* load_arena_sky(std::string const& file, Theme theme);
tg7::Texture* load_title_sky(std::string const& file);

} // namespace make_data

#endif
