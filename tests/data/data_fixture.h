#ifndef KORVANADE_TESTS_DATA_DATA_FIXTURE_H
#define KORVANADE_TESTS_DATA_DATA_FIXTURE_H

#include "tests/common/headless_gl.h"

#include "tools/make_data/arena.h"
#include "tools/make_data/image.h"

#include "tg7/src/scene.h"

#include <memory>
#include <string>

// The data tree the build generated into the run folder.
namespace data_files {

std::string root();                                  // data/
std::string path(std::string const& relative);       // data/relative
bool exists(std::string const& relative);

// Loads a scene of data/scenes as the game does, with the game's texture loader and folder.
std::unique_ptr<tg7::Scene> load_scene(std::string const& file);

std::string const& arena_scene(make_data::Theme theme);

}  // namespace data_files

// Tests that read the generated scenes; they need an OpenGL context since the scene library
// creates the textures and lights while it loads a scene.
class DataTest : public GlTest {
protected:
    void SetUp() override;
};

#endif
