#ifndef MAKE_DATA_INTRO_H
#define MAKE_DATA_INTRO_H

namespace tg7 {
class Scene;
}

namespace make_data {

constexpr char const* INTRO_FILE = "intro_screen.tg7";
constexpr char const* TITLE_TEXTURE = "title";        // the name the title screen looks up
constexpr char const* TITLE_PICTURE_FILE = "title.png";

// Builds the title scene into an empty scene: the picture plane in front of the title camera,
// cut into the pieces that fly apart when start is pressed. title.png must be in the texture folder.
void build_intro(tg7::Scene& scene);

} // namespace make_data

#endif
