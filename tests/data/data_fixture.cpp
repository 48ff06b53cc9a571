/*
 * Locates files in the generated data tree and points the texture code at it before a scene is
 * read. The paths are built on root() through path(). Loader and search path are static settings
 * of the texture classes, so load_scene and SetUp each set them and neither relies on the other.
 */
#include "tests/data/data_fixture.h"

#include "tg7/src/texloaders2d/texloader2d_internal.h"
#include "tg7/src/texture.h"

#include <sys/stat.h>

namespace data_files {

std::string root()
{
    return KORVANADE_DATA_DIR;
}

std::string path(std::string const& relative)
{
    return root() + "/" + relative;
}

bool exists(std::string const& relative)
{
    struct stat info;
    return ::stat(path(relative).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::unique_ptr<tg7::Scene> load_scene(std::string const& file)
{
    tg7::Texture2D::set_texture_loader(tg7::texloader2d_internal);
    tg7::Texture::set_search_path(path("textures"));
    return std::unique_ptr<tg7::Scene>(new tg7::Scene(path("scenes/" + file)));
}

std::string const& arena_scene(make_data::Theme theme)
{
    // Function statics keep both names alive, so the returned reference stays valid after the
    // call.
    static std::string const storm = make_data::arena_file(make_data::Theme::STORM);
    static std::string const island = make_data::arena_file(make_data::Theme::ISLAND);
    return theme == make_data::Theme::STORM ? storm : island;
}

}  // namespace data_files

void DataTest::SetUp()
{
    GlTest::SetUp();
    tg7::Texture2D::set_texture_loader(tg7::texloader2d_internal);
    tg7::Texture::set_search_path(data_files::path("textures"));
}
