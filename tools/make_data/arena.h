#ifndef MAKE_DATA_ARENA_H
#define MAKE_DATA_ARENA_H

#include <string>

namespace tg7 {
class Scene;
}

namespace make_data {

enum class Theme { STORM, ISLAND };

// Group names of the arena scenes; the game looks up "floor group" by name.
constexpr char const* FLOOR_GROUP = "floor group";

// Builds the arena of a theme into an empty scene. The textures it names must already be in the
// texture search folder, since the scene library loads them while the scene is built.
void build_arena(tg7::Scene& scene, Theme theme);

// The scene file of a theme, in data/scenes.
std::string arena_file(Theme theme);

// The theme's sky texture and its environment map, in data/textures.
std::string sky_file(Theme theme);
std::string sky_env_file(Theme theme);

} // namespace make_data

#endif
