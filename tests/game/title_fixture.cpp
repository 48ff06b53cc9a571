/*
 * Builds the surroundings in which title screen code can run without the real game's input, sound
 * or display output. RunFolder makes a temporary working folder and writes or copies the files a
 * title screen reads, so it must exist before the screen is built and outlive its loading.
 * RecordingMusic stands in as the music back end and logs requests under made-up handles. capture
 * runs a draw call in OpenGL feedback mode and decodes the result into primitives. The working
 * folder, texture loader, music back end and key array are process-wide, so these helpers affect
 * whatever runs beside them.
 */
#include "tests/game/title_fixture.h"

#include "tests/game/game_content.h"
#include "tests/tg7/fake_texloader.h"

#include "menuchoice.h"
#include "mm3dlib/filtermgr.h"
#include "mm3dlib/mm3dfilter.h"
#include "mm3dlib/model.h"
#include "tg7/src/material.h"
#include "tg7/src/poly.h"
#include "tg7/src/polygroup.h"
#include "tg7/src/scene.h"
#include "tg7/src/texloaders2d/texloader2d_internal.h"
#include "tg7/src/texture.h"

#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdint>
#include <ostream>
#include <cstdlib>

namespace title_fixture {

namespace {

// Empties the model library's element pools once every test has run: pooled objects live for the
// whole process, and the leak checker of the sanitizer build would report them at exit.
class FlushPools : public ::testing::Environment {
public:
    void TearDown() override { model_free_primitives(); }
};

// The variable exists for its initializer, which registers the environment before main runs.
// GoogleTest takes ownership of the object, so it must not be deleted here.
const ::testing::Environment* const flush_pools = ::testing::AddGlobalTestEnvironment(new FlushPools);

}  // namespace

std::ostream& operator<<(std::ostream& out, const Line& l)
{
    return out << '"' << l.name << "\" " << l.value;
}

std::vector<Line> lines_of(const Menu& m)
{
    std::vector<Line> lines;
    for (const MenuChoice* c : m)
        lines.push_back({c->get_name(), c->get_value()});
    return lines;
}

void load_fonts(GameLoop& game)
{
    ArenaTestAccess::font(game, GameLoop::FT_MAIN).init(game_content::path("fonts/game_font.ttf").c_str(), 35);
    ArenaTestAccess::font(game, GameLoop::FT_NORMAL).init(game_content::path("fonts/free_sans.ttf").c_str(), 9);
}

// The run folder is a local, so it is destroyed only after the returned GameLoop has been
// constructed and has read its files. The loader must be installed before that construction.
std::unique_ptr<GameLoop> loaded_game()
{
    arena_fixture::RunFolder run_folder(true);
    arena_fixture::install_texture_loader();
    return std::unique_ptr<GameLoop>(new GameLoop(nullptr));
}

// Rewrites the whole key array, so keys held by an earlier call are released and an empty set lets
// go of everything. The poll comes last so that the controller sees the new state.
void hold_keys(Controller& contr, const std::set<int>& scancodes)
{
    for (int i = 0; i < KEY_MAX; ++i)
        key[i] = scancodes.count(i) ? 1 : 0;
    contr.poll();
}

namespace {

const float GREY[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const float BLACK[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// A row of unit quads in the plane z = 0 in front of the title's camera, textured with the
// texture of the given name.
void write_intro_scene(const std::string& path, const std::string& texture_name)
{
    tg7::Scene scene;
    // One more column than quads: column i adds vertex 2i at the bottom and 2i + 1 at the top, so
    // 3 quads need 4 columns and 8 vertices.
    for (int i = 0; i <= RunFolder::QUADS; ++i) {
        scene.add_vert(tg7::Vertex3D(5.0f + i, 4.7f, 0.0f));
        scene.add_vert(tg7::Vertex3D(5.0f + i, 5.7f, 0.0f));
    }
    tg7::Texture* texture = new tg7::Texture2D(texture_name + ".png", 0, false, GL_REPEAT, GL_REPEAT);
    texture->set_name(texture_name);
    scene.add_texture(texture);
    tg7::Material* material =
        new tg7::Material(std::vector<tg7::Texture*>{texture}, GREY, GREY, BLACK, BLACK, 10.0f, nullptr);
    material->set_name("pieces");
    scene.add_material(material);
    tg7::PolyGroup* group = new tg7::PolyGroup();
    group->set_name("pieces");
    scene.add_group(group);
    group->set_material(material);
    for (tg7::uint q = 0; q < RunFolder::QUADS; ++q) {
        // Corners run bottom left, bottom right, top right, top left, which is counter-clockwise
        // seen from positive z. Quad 1 uses vertices 2, 4, 5, 3 and shares 2 and 3 with quad 0.
        tg7::Poly* poly = new tg7::Poly(scene, 2 * q, 2 * q + 2, 2 * q + 3, 2 * q + 1);
        scene.push_back(poly);
        // The group takes an iterator into the scene, so the quad has to be in the scene first.
        group->add(std::prev(scene.end()));
    }
    scene.save(path);
}

// Writes a single triangle. The assertion needs a function returning void, so it could not stand
// in the RunFolder constructor; when it fails, only this function is left and the constructor
// carries on.
void write_title_model(const std::string& path)
{
    Model model;
    model.addVertex(0.0, 0.0, 0.0);
    model.addVertex(1.0, 0.0, 0.0);
    model.addVertex(0.0, 1.0, 0.0);
    model.addTriangle(0, 1, 2);
    Mm3dFilter filter;
    ASSERT_EQ(filter.writeFile(&model, path.c_str()), Model::ERROR_NONE);
}

}  // namespace

RunFolder::RunFolder() : RunFolder(Options()) {}

// The old working folder is saved in the initializer list, before the body changes it.
RunFolder::RunFolder(const Options& options) : previous(std::filesystem::current_path())
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/korvanade_title_XXXXXX";
    root = ::mkdtemp(pattern);
    std::filesystem::create_directories(root / "data/scenes");
    std::filesystem::create_directories(root / "data/models");
    // The paths used by the writers and the texture search below are relative, so the folder
    // change must precede them.
    std::filesystem::current_path(root);
    arena_fixture::register_model_filters();
    // This branch ignores scene_file and title_texture; only model_file still applies.
    if (options.game_scene) {
        std::filesystem::create_symlink(game_content::path("textures"), root / "data/textures");
        std::filesystem::copy_file(game_content::path("scenes/intro_screen.tg7"), root / "data/scenes/intro_screen.tg7");
        tg7::Texture2D::set_texture_loader(tg7::texloader2d_internal);
        tg7::Texture::set_search_path("data/textures");
        if (options.model_file)
            write_title_model("data/models/korvanade_text.mm3d");
        return;
    }
    fake_texloader::install();
    tg7::Texture::set_search_path("data/textures");
    if (options.scene_file)
        write_intro_scene("data/scenes/intro_screen.tg7", options.title_texture ? "title" : "other");
    if (options.model_file)
        write_title_model("data/models/korvanade_text.mm3d");
    fake_texloader::install();
}

RunFolder::~RunFolder()
{
    // Leaves the folder before deleting it. Removal takes away the textures link but not its
    // target, and a failed removal is ignored.
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

RecordingMusic::RecordingMusic()
{
    set_music_backend(this);
}

RecordingMusic::~RecordingMusic()
{
    // Shutting down while this object is still the back end lets the final stop and unload calls
    // arrive here.
    music_shutdown();
    set_music_backend(nullptr);
}

std::string RecordingMusic::path_of(const void* handle) const
{
    // Undoes the numbering of load: handle 48 is number 3, hence songs[2]. A null handle gives 0
    // and yields "?".
    const std::uintptr_t number = reinterpret_cast<std::uintptr_t>(handle) / 16;
    return number >= 1 && number <= songs.size() ? songs[number - 1] : "?";
}

DUH* RecordingMusic::load(SongFormat, const std::string& path)
{
    log.push_back("load " + path);
    songs.push_back(path);
    // Handles are numbers in disguise and must never be dereferenced. Appending first makes the
    // first one 16, so none is null.
    return reinterpret_cast<DUH*>(songs.size() * 16);
}

void RecordingMusic::unload(DUH*) {}

AL_DUH_PLAYER* RecordingMusic::start(DUH* song, int, long, float, long, int)
{
    log.push_back("start " + path_of(song));
    // The player is the song's own handle, which lets stop find the path again.
    return reinterpret_cast<AL_DUH_PLAYER*>(song);
}

void RecordingMusic::stop(AL_DUH_PLAYER* player)
{
    log.push_back("stop " + path_of(player));
}

void set_overlay()
{
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 640.0, 0.0, 480.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

std::vector<Primitive> capture(const std::function<void()>& draw)
{
    std::vector<GLfloat> buffer(1 << 20);
    // OpenGL requires the buffer to be given before feedback mode is entered, and it must stay
    // alive until the mode is left.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative value on overflow,
    // in which case the list comes back empty.
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    std::vector<Primitive> primitives;
    const GLfloat* at = buffer.data();
    const GLfloat* const end = at + (used > 0 ? used : 0);
    auto read_vertices = [&](Primitive::Kind kind, int count) {
        Primitive p{kind, {}};
        // With GL_3D_COLOR a vertex takes 7 floats, position then RGBA. A triangle is thus 23
        // values: token, count and 3 times 7.
        for (int i = 0; i < count && at + 7 <= end; ++i, at += 7)
            p.vertices.push_back({at[0], at[1], at[2], at[3], at[4], at[5], at[6]});
        primitives.push_back(p);
    };
    while (at < end) {
        const int token = static_cast<int>(*at++);
        switch (token) {
        case GL_POINT_TOKEN:
            read_vertices(Primitive::POINT, 1);
            break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            read_vertices(Primitive::LINE, 2);
            break;
        case GL_POLYGON_TOKEN: {
            const int count = static_cast<int>(*at++);
            read_vertices(Primitive::POLYGON, count);
            break;
        }
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN:
            read_vertices(Primitive::BITMAP, 1);
            break;
        case GL_PASS_THROUGH_TOKEN:
            // A pass-through token carries one value, which is skipped.
            ++at;
            break;
        default:
            // The length of an unknown record can't be told, so decoding stops with what was read
            // so far.
            ADD_FAILURE() << "unknown feedback token " << token;
            return primitives;
        }
    }
    return primitives;
}

}  // namespace title_fixture
