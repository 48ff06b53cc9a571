/*
 * Builds a small known scene and its parts for tests. The make_ functions return free objects in a
 * unique_ptr, and give() or append_poly() passes them on to the scene, letting go of the pointer
 * only once the scene has accepted it. make_small_scene() runs these steps from the bottom up:
 * vertices, textures, materials, groups, then polygons and lights, because each later object
 * refers to earlier ones.
 */
#include "tests/tg7/scene_builder.h"

#include "tests/tg7/fake_texloader.h"

namespace tg7 {

void SceneTestAccess::rebuild(Scene& scene)
{
    scene.rebuild();
}

std::vector<Light*> const& SceneTestAccess::light_slots(Scene const& scene)
{
    return scene.gl_light_assn;
}

}  // namespace tg7

namespace scene_builder {

namespace {

float const GREY[4] = {0.5f, 0.5f, 0.5f, 1.0f};
float const BLACK[4] = {0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

PolyPos append_poly(tg7::Scene& scene, std::vector<tg7::uint> const& corners)
{
    // The unique_ptr keeps the polygon until push_back has returned; if that call throws, the
    // polygon is deleted here and not leaked.
    std::unique_ptr<tg7::Poly> p(new tg7::Poly(scene, corners));
    scene.push_back(p.get());
    p.release();
    return std::prev(scene.end());
}

std::unique_ptr<tg7::PolyGroup> make_group(std::string const& name)
{
    std::unique_ptr<tg7::PolyGroup> g(new tg7::PolyGroup());
    g->set_name(name);
    return g;
}

std::unique_ptr<tg7::Material> make_material(std::string const& name, std::vector<tg7::Texture*> slots)
{
    std::unique_ptr<tg7::Material> m(new tg7::Material(slots, GREY, GREY, BLACK, BLACK, 10.0f, nullptr));
    m->set_name(name);
    return m;
}

std::unique_ptr<tg7::Texture> make_texture(std::string const& name, std::string const& file)
{
    std::unique_ptr<tg7::Texture> t(new tg7::Texture2D(file, 0, false, GL_REPEAT, GL_REPEAT));
    t->set_name(name);
    return t;
}

std::unique_ptr<tg7::Light> make_light(std::string const& name)
{
    std::unique_ptr<tg7::Light> l(new tg7::Light());
    l->set_name(name);
    return l;
}

SmallScene make_small_scene()
{
    // Must come before the first texture is made, so that the fake loader is in place and its log
    // holds this scene's paths alone.
    fake_texloader::install();
    SmallScene s;
    s.scene.reset(new tg7::Scene());
    // The scene lives on the heap, so this reference and the raw pointers in s stay good when s is
    // returned.
    tg7::Scene& scene = *s.scene;

    tg7::Vertex3D const corners[] = {
        {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0},
    };
    scene.add_verts(corners, 6);

    s.rock = give(scene, make_texture("rock", "rock.png"), &tg7::Scene::add_texture);
    s.sky = give(scene, make_texture("sky", "sky.png"), &tg7::Scene::add_texture);
    s.stone = give(scene, make_material("stone", {s.rock}), &tg7::Scene::add_material);
    s.glass = give(scene, make_material("glass", {s.rock, s.sky}), &tg7::Scene::add_material);
    s.floor = give(scene, make_group("floor"), &tg7::Scene::add_group);
    s.walls = give(scene, make_group("walls"), &tg7::Scene::add_group);
    s.floor->set_material(s.stone);
    s.walls->set_material(s.glass);

    // Corners are indices into the array above. The order sets the facing: 0, 2, 1 runs
    // counter-clockwise seen from +y, so the floor faces up, and 0, 1, 5 does so seen from +z.
    s.polys.push_back(append_poly(scene, {0, 2, 1}));
    s.polys.push_back(append_poly(scene, {0, 3, 2}));
    s.polys.push_back(append_poly(scene, {0, 1, 5}));
    s.polys.push_back(append_poly(scene, {0, 5, 4}));
    s.floor->add(s.polys[0]);
    s.floor->add(s.polys[1]);
    s.walls->add(s.polys[2]);

    s.sun = give(scene, make_light("sun"), &tg7::Scene::add_light);
    s.lamp = give(scene, make_light("lamp"), &tg7::Scene::add_light);
    return s;
}

}  // namespace scene_builder
