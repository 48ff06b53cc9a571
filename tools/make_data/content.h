#ifndef MAKE_DATA_CONTENT_H
#define MAKE_DATA_CONTENT_H

#include <string>

#include "tools/make_data/image.h"
#include "tools/make_data/textures.h"

namespace make_data {

// The folders of the run folder's data/ tree.
struct DataFolders {
    std::string root;
    std::string scenes() const { return root + "/scenes"; }
    std::string textures() const { return root + "/textures"; }
    std::string models() const { return root + "/models"; }
    std::string fonts() const { return root + "/fonts"; }
};

// Makes every generated file of data/: the textures first (the scene library reads them while it
// builds the scenes), then the three scenes, then the models. The fonts must already be in
// data/fonts. Needs a current OpenGL context. Returns false with the reason in error.
bool make_content(DataFolders const& data, std::string const& title_font, std::string& error);

// Writes renders of the content into folder: each arena from the play camera (with and without
// reflections), the title screen with its start prompt, the title sky alone, the marker renders of
// the three skies and a contact sheet of the textures.
bool make_preview(DataFolders const& data, std::string const& folder, std::string& error);

// A sky marker stored as the sky of that kind, written to folder, then rendered as the game
// would show that sky: the arena skies from the play camera, the city sky from the title camera.
Image render_sky_marker(SkyKind kind, std::string const& folder, int width, int height);

bool make_folder(std::string const& path);   // creates missing parents too

} // namespace make_data

#endif
