/*
 * Builds the surroundings the arena tests run in, and takes them down again. RunFolder makes a
 * temporary folder, fills it through populate_data and makes it the working folder, so that
 * relative data paths lead into it; its destructor goes back and deletes it. BodiesTest puts an
 * unloaded game and a scene of walls built in code on top of that, while ArenaTest links the
 * build's data and leaves making the game to the test. Both delete the game while the run folder
 * still exists, and hand the model primitives back last.
 */
#include "tests/game/arena_fixture.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "mm3dlib/filtermgr.h"
#include "mm3dlib/mm3dfilter.h"
#include "src/korvanade.h"
#include "tg7/src/light.h"
#include "tg7/src/poly.h"
#include "tg7/src/texloaders2d/texloader2d_internal.h"
#include "tg7/src/texture.h"

std::unique_ptr<GameLoop> ArenaTestAccess::unloaded_game()
{
    return std::unique_ptr<GameLoop>(new GameLoop(GameLoop::Unloaded()));
}

namespace arena_fixture {

namespace {

char const* const MODEL_FILES[] = {"star_puck.mm3d",          "ball_gun.mm3d",       "winner_text_p1.mm3d",
                                   "winner_text_p2.mm3d",     "winner_text_cpu.mm3d", "korvanade_text.mm3d"};

// Fails on a folder that exists already or whose parent is missing, so callers make the outer
// folder first.
void make_dir(std::string const& path)
{
    if (mkdir(path.c_str(), 0755) != 0)
        throw std::runtime_error("cannot make " + path);
}

// A symbolic link can be made to a target that does not exist; such a mistake shows up later, when
// the file is opened.
void link(std::string const& target, std::string const& name)
{
    if (symlink(target.c_str(), name.c_str()) != 0)
        throw std::runtime_error("cannot link " + name);
}

// rm removes symbolic links themselves and not what they point to, so the build's data outlives a
// linked run folder. A failure is reported rather than thrown, since this runs in a destructor.
void remove_tree(std::string const& path)
{
    std::string const command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0)
        ADD_FAILURE() << "could not remove " << path;
}

}  // namespace

// The registry is one object for the whole process, and each run folder calls this, hence the look
// for an existing entry first.
void register_model_filters()
{
    FilterManager* registry = FilterManager::getInstance();
    std::list<std::string> const types = registry->getAllReadTypes();
    if (std::find(types.begin(), types.end(), "*.mm3d") == types.end())
        registry->registerFilter(new Mm3dFilter());
}

void populate_data(std::string const& dir, bool link_data)
{
    make_dir(dir + "/data");
    make_dir(dir + "/data/models");
    register_model_filters();
    std::string const data = KORVANADE_DATA_DIR;
    for (char const* name : MODEL_FILES) {
        std::string const model = "/models/" + std::string(name);
        if (link_data)
            link(data + model, dir + "/data" + model);
        else
            write_box_model(dir + "/data" + model, 1.0f, 0.5f, 1.0f);
    }
    if (link_data)
        for (char const* sub : {"fonts", "scenes", "textures"})
            link(data + "/" + sub, dir + "/data/" + sub);
}

void install_texture_loader()
{
    tg7::Texture2D::set_texture_loader(tg7::texloader2d_internal);
    // The path is relative, so textures are found while a run folder with linked data is the
    // working folder.
    tg7::Texture::set_search_path("data/textures");
}

RunFolder::RunFolder(bool link_data)
{
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        throw std::runtime_error("no working folder");
    previous = cwd;

    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/korvanade-arena-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("cannot make a temporary folder");
    dir = pattern;
    populate_data(dir, link_data);
    if (chdir(dir.c_str()) != 0)
        throw std::runtime_error("cannot enter " + dir);
}

RunFolder::~RunFolder()
{
    // Leaves the folder before deleting it, so that the process is not left in a removed working
    // folder.
    if (chdir(previous.c_str()) != 0)
        ADD_FAILURE() << "could not return to " << previous;
    remove_tree(dir);
}

void write_box_model(std::string const& path, float hx, float hy, float hz)
{
    Model box;
    // Bits 0, 1 and 2 of i pick the sign of x, y and z: corner 5 (binary 101) is (hx, -hy, hz).
    for (int i = 0; i < 8; ++i)
        box.addVertex(i & 1 ? hx : -hx, i & 2 ? hy : -hy, i & 4 ? hz : -hz);
    // Two triangles per face, counter-clockwise seen from outside.
    unsigned int const faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                      {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    int const group = box.addGroup("box");
    for (auto const& f : faces) {
        // Both triangles share the diagonal from f[0] to f[2]: face {0, 4, 6, 2} becomes 0, 4, 6
        // and 0, 6, 2, which keeps the winding.
        box.addTriangleToGroup(group, box.addTriangle(f[0], f[1], f[2]));
        box.addTriangleToGroup(group, box.addTriangle(f[0], f[2], f[3]));
    }
    int const material = box.addColorMaterial("paint");
    float const red[4] = {0.8f, 0.1f, 0.1f, 1.0f};
    box.setTextureDiffuse(material, red);
    box.setGroupTextureId(group, material);
    Mm3dFilter writer;
    if (writer.writeFile(&box, path.c_str()) != Model::ERROR_NONE)
        throw std::runtime_error("cannot write " + path);
}

tg7::Poly* add_poly(tg7::Scene& scene, std::vector<tg7::Vertex3D> const& corners,
                    std::vector<tg7::Vector3D> const& normals, unsigned int flags)
{
    std::vector<tg7::uint> indices;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        tg7::uint const v = scene.add_vert(corners[i]);
        // normals may be shorter than corners, or empty; the remaining vertices keep the normal
        // the scene gave them.
        if (i < normals.size())
            scene.get_normal(v) = normals[i];
        indices.push_back(v);
    }
    std::unique_ptr<tg7::Poly> p(new tg7::Poly(scene, indices));
    p->get_user_data() = static_cast<GLint>(flags);
    // Released after push_back has returned, so the polygon is still freed if the call throws.
    scene.push_back(p.get());
    return p.release();
}

std::unique_ptr<tg7::Scene> make_wall_scene(std::vector<Wall> const& walls)
{
    std::unique_ptr<tg7::Scene> scene(new tg7::Scene());
    // The corners run a to b along the bottom, then back along the top. A wall from (0, 0) to (2,
    // 0) has the edge (2, 0, 0), and its cross product with (0, 1, 0) points to +z.
    for (Wall const& w : walls)
        add_poly(*scene,
                 {tg7::Vertex3D(w.ax, w.y0, w.az), tg7::Vertex3D(w.bx, w.y0, w.bz), tg7::Vertex3D(w.bx, w.y1, w.bz),
                  tg7::Vertex3D(w.ax, w.y1, w.az)},
                 {}, w.flags);
    return scene;
}

// ---- the bodies' fixture

void BodiesTest::SetUp()
{
    GlTest::SetUp();
    folder.reset(new RunFolder());
    game = ArenaTestAccess::unloaded_game();
    logic_time = 1000;
    // Even without walls the marbles' shared resources are built, here from an empty scene.
    use_walls({});
}

void BodiesTest::TearDown()
{
    game.reset();  // deletes the bodies and releases the marble resources
    // Goes after the game, because the marbles' shared resources were built from this scene.
    walls_scene.reset();
    folder.reset();
    model_free_primitives();  // the element pools keep what the models gave back
}

void BodiesTest::use_walls(std::vector<Wall> const& walls, int size)
{
    walls_scene = make_wall_scene(walls);
    Marble::init(walls_scene.get(), Marble::MEDIUM, size);
}

Marble& BodiesTest::free_marble(tg7::Vertex3D const& pos, tg7::Vector3D const& v)
{
    Marble m(pos, *game);
    // The velocity and the free state are set on the body that add_marble returns, not on the
    // local m, which ends with this function.
    Marble* body = game->add_marble(m);
    body->set_velocity(v);
    body->set_free();
    return *body;
}

// ---- the loaded arena's fixture

void ArenaTest::SetUp()
{
    GlTest::SetUp();
    folder.reset(new RunFolder(true));
    install_texture_loader();
}

void ArenaTest::TearDown()
{
    // Does nothing if the test made no game.
    game.reset();
    folder.reset();
    model_free_primitives();  // the element pools keep what the models gave back
}

int ArenaTest::lights_named(std::string const& name)
{
    int n = 0;
    for (tg7::Light const* l : scene().light_list())
        n += l->get_name() == name;
    return n;
}

}  // namespace arena_fixture

// Mesa's software rasteriser keeps a block of its own for display lists that change the texture
// matrix, past their deletion. Leak checks of the sanitizer build leave the driver's blocks alone.
extern "C" char const* __lsan_default_suppressions()
{
    // LeakSanitizer calls this hook by name and skips leaks whose call stack passes through a
    // matching module.
    return "leak:swrast_dri.so\n";
}
