#ifndef MAKE_DATA_MODELS_PREVIEW_H
#define MAKE_DATA_MODELS_PREVIEW_H

#include <string>

#include "tools/make_data/arena.h"
#include "tools/make_data/content.h"
#include "tools/make_data/image.h"

namespace make_data {

// Writes renders of the six models of data/models into folder, drawn with Model::draw as the
// game draws them (materials and smoothed normals, the environment maps and their texture
// modes): both arenas from the play camera with the guns, the puck and a winner text, closer
// looks at the gun, the puck and the winner texts in each arena, and the 3D title over the
// title sky with environment mapping on and off. Needs a current OpenGL context; reads the
// textures of data/textures. Returns false with the reason in error.
bool make_model_previews(DataFolders const& data, std::string const& folder, std::string& error);

// Where the arena renders put the puck on the floor.
constexpr float PREVIEW_PUCK_X = 2.5f, PREVIEW_PUCK_Z = 2;
// How far the renders turn the two guns from their base directions, in degrees.
constexpr float PREVIEW_GUN_ANGLES[2] = {-12, 25};

// One frame of an arena from the play camera as the game draws a won match: both guns, the
// puck and the first player's winner text; or the same frame without the models. Empty, with
// the reason in error, when the models cannot be read.
Image render_arena_models(DataFolders const& data, Theme theme, bool with_models, int width, int height,
                          std::string& error);

} // namespace make_data

#endif
