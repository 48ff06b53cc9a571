#ifndef KORVANADE_TESTS_GAME_TITLE_FIXTURE_H
#define KORVANADE_TESTS_GAME_TITLE_FIXTURE_H

// Support for the tests of the title screen and its menus: a game object with nothing loaded,
// controllers driven through the platform key state, a run folder with a small intro scene and
// 3D title, a recording music back end, and OpenGL feedback capture of what a draw call emits.

#include <GL/glew.h>

#include "tests/game/arena_fixture.h"

#include "controller.h"
#include "gameloop.h"
#include "menu.h"
#include "rootmenu.h"
#include "titlescreen.h"

#include "tg7/src/scene.h"
#include "tg7/src/texture.h"
#include "music.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Test access to a menu window's animation state.
struct MenuTestAccess {
    static int open_phase(const Menu& m) { return m.open_phase; }
    static int close_phase(const Menu& m) { return m.close_phase; }
    static float x(const Menu& m) { return m.crosshair.x(); }
    static float y(const Menu& m) { return m.crosshair.y(); }
    static float scale(const Menu& m) { return m.crosshair_scale; }
    static tg7::Rect2D box(const Menu& m)  // the box by its corners
    {
        return tg7::Rect2D(tg7::Vertex2D(m.x1, m.y1), tg7::Vertex2D(m.x2, m.y2));
    }
};

// Test access to the title screen's state.
struct TitleTestAccess {
    static int shatter_time(const TitleScreen& t) { return t.shatter_time; }
    static void set_shatter_time(TitleScreen& t, int time) { t.shatter_time = time; }
    static void set_grid_alpha(TitleScreen& t, float alpha) { t.grid_alpha = alpha; }
    static float grid_alpha(const TitleScreen& t) { return t.grid_alpha; }
    static bool blink(const TitleScreen& t) { return t.show_blink_text; }
    static Menu* window(const TitleScreen& t) { return t.menu; }
    static RootMenu& root(const TitleScreen& t) { return *t.root_menu; }
    static tg7::Scene& scene(const TitleScreen& t) { return *t.scene; }
    static tg7::Texture& scene_tex(const TitleScreen& t) { return *t.scene_tex; }
    static std::vector<std::pair<tg7::Vertex3D, tg7::Vertex3D>>& pieces(TitleScreen& t) { return t.piece_rot; }
    static void open_about(TitleScreen& t) { t.open_about_window(); }
    static void open_new_game(TitleScreen& t) { t.open_new_game_window(); }
    static void open_options(TitleScreen& t) { t.open_options_window(); }
    static void open_bonus_options(TitleScreen& t) { t.open_bonus_options_window(); }
};

namespace title_fixture {

// A line of a window: its display name and the value index it shows.
struct Line {
    std::string name;
    unsigned int value;
    bool operator==(const Line& o) const { return name == o.name && value == o.value; }
};
std::ostream& operator<<(std::ostream& out, const Line& l);

std::vector<Line> lines_of(const Menu& m);  // every line of the window, in order

// Loads the game's two fonts from the data tree into a game object that has none.
void load_fonts(GameLoop& game);

// A game object with its arena, shooters and fonts, built from the generated data in a run folder
// of its own, which is gone again when this returns (the working folder is as before). The scene
// library's texture loader is the game's afterwards.
std::unique_ptr<GameLoop> loaded_game();

// Holds exactly the given scancodes down in the platform key state and polls the controller.
void hold_keys(Controller& contr, const std::set<int>& scancodes);

// The files a title screen reads, in a fresh folder that is the working folder while it lives:
// data/scenes/intro_screen.tg7 and data/models/korvanade_text.mm3d. The textures come from the
// tests' fake texture loader, installed with the search path data/textures.
class RunFolder {
public:
    struct Options {
        bool title_texture = true;  // the intro scene has its texture "title"
        bool scene_file = true;
        bool model_file = true;
        // The generated data tree's intro scene and textures through the game's texture loader,
        // in place of the small scene and the fake loader.
        bool game_scene = false;
    };
    RunFolder();
    explicit RunFolder(const Options& options);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // The intro scene: QUADS quads in a row, each sharing two corners with the next.
    static constexpr int QUADS = 3;

private:
    std::filesystem::path previous;
    std::filesystem::path root;
};

// Records which songs the music unit is asked to load and start; nothing is heard.
class RecordingMusic : public MusicBackend {
public:
    RecordingMusic();   // installs itself
    ~RecordingMusic();  // releases the songs and restores the DUMB back end
    std::vector<std::string> log;  // "load <path>", "start <path>", "stop <path>"

    DUH* load(SongFormat format, const std::string& path) override;
    void unload(DUH* song) override;
    AL_DUH_PLAYER* start(DUH* song, int channels, long pos, float volume, long bufsize, int freq) override;
    void stop(AL_DUH_PLAYER* player) override;
    void poll(AL_DUH_PLAYER*) override {}
    void set_volume(AL_DUH_PLAYER*, float) override {}
    int config_int(const char*, const char*, int def) override { return def; }
    void install_poll(void (*)(), long) override {}
    void remove_poll(void (*)()) override {}

private:
    std::vector<std::string> songs;  // path of each song handle, by handle number
    std::string path_of(const void* handle) const;
};

// One primitive that a draw call sent through OpenGL, in window coordinates.
struct Primitive {
    enum Kind { POINT, LINE, POLYGON, BITMAP };
    Kind kind;
    struct Vertex {
        float x, y, z;
        float r, g, b, a;
    };
    std::vector<Vertex> vertices;
};

// Sets a 640 by 480 viewport with the game's overlay projection (origin bottom left, y up).
void set_overlay();

// The primitives that draw() sends, captured in feedback mode (nothing reaches the framebuffer).
std::vector<Primitive> capture(const std::function<void()>& draw);

}  // namespace title_fixture

#endif
