#ifndef KORVANADE_TESTS_GAME_ARENA_FIXTURE_H
#define KORVANADE_TESTS_GAME_ARENA_FIXTURE_H

// Support for the arena tests: access to the bodies' and the game's private state, a run folder
// with stand-in models or the build's data, scenes of walls built in code, a game object without an
// arena and one with the arena loaded, and the title screen's menu lines.

#include <GL/glew.h>

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/gameloop.h"
#include "src/marble.h"
#include "src/marbleshooter.h"
#include "src/puck.h"
#include "tests/common/headless_gl.h"
#include "tg7/src/scene.h"

// Reaches the private state of the game object and its bodies.
struct ArenaTestAccess {
    // The game
    static std::unique_ptr<GameLoop> unloaded_game();  // members at their defaults, nothing loaded
    static tg7::Scene*& scene(GameLoop& g) { return g.scene; }
    static std::list<Marble*>& bodies(GameLoop& g) { return g.marbles; }
    static GameLoop::State state(GameLoop const& g) { return g.game_state; }
    static unsigned int p1_score(GameLoop const& g) { return g.p1_score; }
    static unsigned int p2_score(GameLoop const& g) { return g.p2_score; }
    static MarbleShooter* shooter(GameLoop& g, int i) { return g.marble_shooter[i]; }
    static std::list<float*> const& shadowers(GameLoop const& g) { return g.shadowers; }
    static tg7::Texture2D* sky_tex(GameLoop const& g) { return g.sky_tex; }
    static tg7::Texture2D* sky_tex_env(GameLoop const& g) { return g.sky_tex_env; }
    static tg7::Light* lightning(GameLoop const& g) { return g.lightning; }
    static GLint scene_dl(GameLoop const& g) { return g.scene_dl; }
    static GLint cpu_winner_text_dl(GameLoop const& g) { return g.cpu_winner_text_dl; }
    static GLint sky_sphere_dl(GameLoop const& g) { return g.sky_sphere_dl; }
    static int& prev_update_time(GameLoop& g) { return g.prev_update_time; }
    static bool loop_go(GameLoop const& g) { return g.loop_go; }  // false once the game is quit
    static freetype::font_data& font(GameLoop& g, GameLoop::FontType ft)
    {
        return ft == GameLoop::FT_MAIN ? g.main_font : g.normal_font;
    }

    // Marbles
    static int& start_time(Marble& m) { return m.start_time; }
    static float& remaining_time(Marble& m) { return m.remaining_time; }
    static float mass(Marble const& m) { return m.mass; }
    static float height(Marble const& m) { return m.height; }
    static std::list<tg7::Poly*> const& walls() { return Marble::coll_polys; }
    static GLuint sphere_list() { return Marble::dl; }
    static GLuint normal_sphere_list() { return Marble::normal_dl; }

    // The puck
    static float& ry(Puck& p) { return p.ry; }
    static float& dry(Puck& p) { return p.dry; }
    static int past_goal(Puck const& p) { return p.past_goal; }

    // The shooters
    static float angle(MarbleShooter const& s) { return s.angle; }
    static float d_ang(MarbleShooter const& s) { return s.d_ang; }
    static std::list<tg7::Vertex3D> const& puck_positions(MarbleShooter const& s) { return s.puck_positions; }
    static int num_puck_positions(MarbleShooter const& s) { return s.num_puck_positions; }
    static std::size_t barrel_count(MarbleShooter const& s) { return s.marbles.size(); }
};

namespace arena_fixture {

// Registers the MM3D filter with the model registry unless it has one.
void register_model_filters();

// Fills dir/data/models with small stand-in models of every model the arena reads (a box each,
// with one material). With link_data, dir/data links to the build's data instead: each model
// file, and the fonts, scenes and textures folders; a game object can then be made in dir.
void populate_data(std::string const& dir, bool link_data);

// The scene library's texture loader and search path, as the video set-up installs them.
void install_texture_loader();

// A fresh temporary folder made the working folder for the object's life, with populate_data.
class RunFolder {
public:
    explicit RunFolder(bool link_data = false);
    RunFolder(RunFolder const&) = delete;
    RunFolder& operator=(RunFolder const&) = delete;
    ~RunFolder();

    std::string const& path() const { return dir; }

private:
    std::string previous;
    std::string dir;
};

// A closed box model of the given half sizes with one colour material, written to path.
void write_box_model(std::string const& path, float hx, float hy, float hz);

// An upright wall quad from (ax, az) to (bx, bz), from y0 up to y1, with corner 0 at a and corner 1
// at b, so that its footprint runs from a to b and its face normal is (b - a) x (0, 1, 0)
// normalised: the side from which it stops bodies. flags is its user data word.
struct Wall {
    float ax, az, bx, bz;
    float y0, y1;
    unsigned int flags;
};

// A scene of the given walls in order, the vertices of each its own.
std::unique_ptr<tg7::Scene> make_wall_scene(std::vector<Wall> const& walls);

// Appends a polygon with these corners (own vertices, normals as given) and its flags.
tg7::Poly* add_poly(tg7::Scene& scene, std::vector<tg7::Vertex3D> const& corners,
                    std::vector<tg7::Vector3D> const& normals, unsigned int flags);

// Fixture for tests of the bodies: a current context, the run folder, a game without an arena,
// the marble resources built for a scene of walls (none unless a test builds its own), and
// logic_time at a known count.
class BodiesTest : public GlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the marbles' shared resources for these walls at this size.
    void use_walls(std::vector<Wall> const& walls, int size = GameLoop::MS_NORMAL);

    // A free marble at pos with velocity v; the game owns it.
    Marble& free_marble(tg7::Vertex3D const& pos, tg7::Vector3D const& v);

    std::unique_ptr<RunFolder> folder;
    std::unique_ptr<GameLoop> game;
    std::unique_ptr<tg7::Scene> walls_scene;
};

// Fixture for tests of a loaded arena: the run folder with the build's scenes, textures and fonts,
// the scene library's texture loader and search path as the video set-up installs them, and the
// game that make_game() makes there.
class ArenaTest : public GlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void make_game() { game.reset(new GameLoop(nullptr)); }
    tg7::Scene& scene() { return *ArenaTestAccess::scene(*game); }
    int lights_named(std::string const& name);  // lights of the scene with that name

    std::unique_ptr<RunFolder> folder;
    std::unique_ptr<GameLoop> game;
};

// The open window's lines as the title screen would report them, with what the game writes back.
class FakeLines : public MenuLines {
public:
    FakeLines(std::string n, int v) : name(std::move(n)), value(v) {}
    void get_current_menu_value(std::string& n, int& v) const override
    {
        n = name;
        v = value;
    }
    void set_current_menu_value(int v) override { current_writes.push_back(v); }
    void set_menu_value(int pos, int v) override { line_writes.emplace_back(pos, v); }

    std::string name;
    int value;
    std::vector<int> current_writes;
    std::vector<std::pair<int, int>> line_writes;
};

}  // namespace arena_fixture

#endif
