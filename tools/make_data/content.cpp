/*
 * Generates the game's textures, scenes and models, and renders pictures of them for inspection.
 * make_content works in order of dependency: folders, title font, textures, then the scenes that
 * load those textures, and last the models. make_preview reads these files back, so it needs a
 * finished make_content run. The texture search folder is shared state that use_texture_folder
 * switches, so what a bare texture name refers to depends on the latest call. Both main functions
 * return false with a message in error when a step reports failure.
 */
#include "tools/make_data/content.h"

#include "tools/make_data/arena.h"
#include "tools/make_data/glyphs.h"
#include "tools/make_data/intro.h"
#include "tools/make_data/models.h"
#include "tools/make_data/models_preview.h"
#include "tools/make_data/render.h"
#include "tools/make_data/world.h"

#include "tg7/src/scene.h"
#include "tg7/src/texloaders2d/texloader2d_internal.h"
#include "tg7/src/texture.h"

#include <sys/stat.h>

#include <cerrno>
#include <future>
#include <memory>

namespace make_data {

bool make_folder(std::string const& path)
{
    // Creates each parent in turn: "a/b/c" makes "a", "a/b" and "a/b/c". Starting at 1 keeps the
    // leading slash of an absolute path from producing an empty name; an empty path creates
    // nothing and returns true.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        std::string const part = path.substr(0, at);
        // A folder that already exists is no error, so the generator can run again over earlier
        // output.
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

namespace {

// Textures are read by the scene library through the game's loader from one search folder.
void use_texture_folder(std::string const& folder)
{
    // Both settings belong to the classes, not to one texture, and stay in force until the next
    // call.
    tg7::Texture2D::set_texture_loader(tg7::texloader2d_internal);
    tg7::Texture::set_search_path(folder);
}

// Paints and writes every texture, each on a thread of its own: the painting is most of the
// generator's time.
bool write_textures(std::vector<TexturePainter> const& painters, std::string const& folder, std::string& error)
{
    std::vector<std::future<bool>> written;
    // The tasks hold references to p and folder, which is sound because they all finish before
    // this function returns: even if get() throws, the destructor of a future from std::async
    // waits for its task.
    for (TexturePainter const& p : painters)
        written.push_back(std::async(std::launch::async, [&p, &folder] {
            return write_png(p.paint(), folder + "/" + p.file);
        }));
    bool ok = true;
    // get() comes before the test of ok so that every result is collected even after a failure.
    // The message names the first failed file in list order, not the first to fail in time.
    for (std::size_t i = 0; i < written.size(); ++i)
        if (!written[i].get() && ok) {
            error = "cannot write " + folder + "/" + painters[i].file;
            ok = false;
        }
    return ok;
}

bool save_scene(void (*build)(tg7::Scene&), std::string const& path, std::string& error)
{
    // A std::exception thrown while building, loading textures or saving becomes a message, and
    // the scene is destroyed on either way out.
    try {
        tg7::Scene scene;
        build(scene);
        scene.save(path);
    } catch (std::exception const& e) {
        error = "cannot make " + path + ": " + e.what();
        return false;
    }
    return true;
}

// Fixes the theme so that the builder fits the one-argument function pointer save_scene takes.
void build_storm(tg7::Scene& scene)
{
    build_arena(scene, Theme::STORM);
}

void build_island(tg7::Scene& scene)
{
    build_arena(scene, Theme::ISLAND);
}

// Draws the title screen's blinking start prompt over a render, as the game blends it (one and
// one minus the source colour, white text), at its place on the 640 × 480 overlay.
void draw_start_prompt(Image& frame, Font const& font)
{
    // Scales overlay positions to the frame: at 800 × 600 both factors are 1.25, so the text is
    // 27.5 high and is placed at x = 262 (262.5 cut off) and y = 525.
    float const sx = frame.width() / 640.0f, sy = frame.height() / 480.0f;
    // The text gets a transparent layer of its own so that its alpha can serve as the blend factor
    // below.
    Image text(frame.width(), frame.height(), Rgba(0, 0, 0, 0));
    font.paint(text, "Press start!", 20 * sy * 1.1f, int(210 * sx), int(frame.height() - 60 * sy), Rgba(1, 1, 1));
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            float const a = text.get(x, y).a;
            Rgba const under = frame.get(x, y);
            // With white text the blend reduces to a + under * (1 - a): alpha 0 keeps the pixel, 1
            // gives white, and 0.5 over 0.4 gives 0.7.
            frame.set(x, y, Rgba(a + under.r * (1 - a), a + under.g * (1 - a), a + under.b * (1 - a), 1));
        }
}

} // namespace

bool make_content(DataFolders const& data, std::string const& title_font, std::string& error)
{
    for (std::string const& folder : {data.scenes(), data.textures(), data.models()})
        if (!make_folder(folder)) {
            error = "cannot create " + folder;
            return false;
        }
    // Opened before the painting starts, so a missing font ends the run early. The title painter
    // keeps a reference to it, so it must outlive write_textures.
    Font lettering;
    if (!lettering.open(title_font)) {
        error = "cannot open the title font " + title_font;
        return false;
    }
    std::vector<TexturePainter> textures = arena_textures();
    for (TexturePainter& t : sky_textures())
        textures.push_back(std::move(t));
    textures.push_back({TITLE_PICTURE_FILE, [&lettering] { return title_picture(lettering); }});
    if (!write_textures(textures, data.textures(), error))
        return false;

    // The scenes load their textures while they are built, so this has to follow write_textures.
    // The chain below stops at the first scene that fails, leaving its message in error.
    use_texture_folder(data.textures());
    if (!save_scene(build_storm, data.scenes() + "/" + arena_file(Theme::STORM), error) ||
        !save_scene(build_island, data.scenes() + "/" + arena_file(Theme::ISLAND), error) ||
        !save_scene(build_intro, data.scenes() + "/" + INTRO_FILE, error))
        return false;

    // The first writer to fail ends the run; files written before it stay on disk.
    for (ModelWriter const& model : model_writers())
        if (!model.write(data.models() + "/" + model.file, data.fonts(), error))
            return false;
    return true;
}

// Puts a test picture through the storing, loading and rendering steps of the given kind of sky.
// An empty Image is returned if the marker file cannot be written.
Image render_sky_marker(SkyKind kind, std::string const& folder, int width, int height)
{
    char const* const file = kind == SkyKind::STORM ? "marker_storm_sky.png"
                             : kind == SkyKind::ISLAND ? "marker_island_sky.png" : "marker_city_sky.png";
    if (!write_png(store_sky(sky_marker(256, 256), kind), folder + "/" + file))
        return Image();
    // The loaders get a bare file name, so the search folder must point to where the marker was
    // just written. It still does after the return.
    use_texture_folder(folder);
    tg7::Scene empty;
    // The city sky belongs to the title screen and takes its loader and renderer; the other two
    // take the arena's, with their theme.
    if (kind == SkyKind::CITY) {
        std::unique_ptr<tg7::Texture> sky(load_title_sky(file));
        TitleFrame frame;
        frame.width = width;
        frame.height = height;
        frame.scene = false;
        return render_title(empty, *sky, frame);
    }
    Theme const theme = kind == SkyKind::STORM ? Theme::STORM : Theme::ISLAND;
    std::unique_ptr<tg7::Texture> sky(load_arena_sky(file, theme));
    ArenaFrame frame;
    frame.width = width;
    frame.height = height;
    frame.scene = false;
    return render_arena(empty, theme, *sky, frame);
}

bool make_preview(DataFolders const& data, std::string const& folder, std::string& error)
{
    if (!make_folder(folder)) {
        error = "cannot create " + folder;
        return false;
    }
    // Sets error itself, so callers only have to return false.
    auto save = [&](Image const& image, std::string const& name) {
        if (write_png(image, folder + "/" + name))
            return true;
        error = "cannot write " + folder + "/" + name;
        return false;
    };
    try {
        use_texture_folder(data.textures());
        for (Theme theme : {Theme::STORM, Theme::ISLAND}) {
            std::string const name = theme == Theme::STORM ? "arena_storm" : "arena_island";
            tg7::Scene scene(data.scenes() + "/" + arena_file(theme));
            std::unique_ptr<tg7::Texture> sky(load_arena_sky(sky_file(theme), theme));
            ArenaFrame frame;
            if (!save(render_arena(scene, theme, *sky, frame), name + ".png"))
                return false;
            // The same frame is used again with just this switch changed, so the two pictures can
            // be compared directly.
            frame.reflections = true;
            if (!save(render_arena(scene, theme, *sky, frame), name + "_reflections.png"))
                return false;
        }
        Font label;
        if (!label.open(data.fonts() + "/free_sans.ttf")) {
            error = "cannot open " + data.fonts() + "/free_sans.ttf";
            return false;
        }
        tg7::Scene intro(data.scenes() + "/" + INTRO_FILE);
        std::unique_ptr<tg7::Texture> city(load_title_sky("sky_city_night.png"));
        // A plain pointer that is not freed here. The filters are set before the loop, so they
        // apply to both title sizes; without the texture the step is skipped.
        tg7::Texture* picture = intro.lookup_texture(TITLE_TEXTURE);
        if (picture != nullptr)
            picture->set_tex_filters(GL_NEAREST, GL_NEAREST, true);
        for (auto const& size : {std::make_pair(800, 600), std::make_pair(1280, 1024)}) {
            TitleFrame frame;
            frame.width = size.first;
            frame.height = size.second;
            Image title = render_title(intro, *city, frame);
            draw_start_prompt(title, label);
            if (!save(title, "title_" + std::to_string(size.first) + "x" + std::to_string(size.second) + ".png"))
                return false;
        }
        TitleFrame sky_only;
        sky_only.scene = false;
        if (!save(render_title(intro, *city, sky_only), "title_sky.png"))
            return false;
        // This loop comes after the arenas, intro and city sky are loaded, because
        // render_sky_marker moves the search folder. Each pass writes two files, such as
        // marker_storm_sky.png and its render marker_storm.png.
        for (SkyKind kind : {SkyKind::STORM, SkyKind::ISLAND, SkyKind::CITY}) {
            std::string const name = kind == SkyKind::STORM ? "marker_storm.png"
                                     : kind == SkyKind::ISLAND ? "marker_island.png" : "marker_city.png";
            if (!save(render_sky_marker(kind, folder, 640, 480), name))
                return false;
        }
        if (!make_model_previews(data, folder, error))
            return false;
        std::vector<TextureFile> sheet;
        for (char const* file : {"storm_floor.png", "storm_wall.png", "storm_trim.png", "storm_grate.png",
                                 "storm_plate.png", "island_floor.png", "island_bamboo.png", "island_rope.png",
                                 "island_water.png", "island_planks.png", "storm_clouds.png", "storm_clouds_env.png",
                                 "palm_trees.png", "palm_trees_env.png", "sky_city_night.png",
                                 "sky_city_night_env.png", "title.png"}) {
            // Read back from disk by full path, so the sheet shows the stored files whatever the
            // search folder is now.
            TextureFile t{file, Image()};
            if (!read_png(data.textures() + "/" + file, t.image)) {
                error = "cannot read " + data.textures() + "/" + file;
                return false;
            }
            sheet.push_back(std::move(t));
        }
        return save(contact_sheet(sheet, label), "textures.png");
    } catch (std::exception const& e) {
        error = std::string("preview: ") + e.what();
        return false;
    }
}

} // namespace make_data
