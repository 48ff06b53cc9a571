#ifndef KORVANADE_TESTS_TG7_SCENE_BUILDER_H
#define KORVANADE_TESTS_TG7_SCENE_BUILDER_H

#include <GL/glew.h>

#include "tg7/src/light.h"
#include "tg7/src/material.h"
#include "tg7/src/poly.h"
#include "tg7/src/polygroup.h"
#include "tg7/src/scene.h"
#include "tg7/src/texture.h"

#include <memory>
#include <string>
#include <vector>

namespace tg7 {

// Test access to the scene's private members.
struct SceneTestAccess {
    static void rebuild(Scene& scene);
    static std::vector<Light*> const& light_slots(Scene const& scene);
};

}  // namespace tg7

// Small scenes made in code, for tests that need a current OpenGL context.
namespace scene_builder {

using PolyPos = std::list<tg7::Poly*>::iterator;

// Appends a new polygon with the given corners and returns its list position.
PolyPos append_poly(tg7::Scene& scene, std::vector<tg7::uint> const& corners);

// Free objects with a name; the caller hands them to a scene or deletes them.
std::unique_ptr<tg7::PolyGroup> make_group(std::string const& name);
std::unique_ptr<tg7::Material> make_material(std::string const& name, std::vector<tg7::Texture*> slots);
std::unique_ptr<tg7::Texture> make_texture(std::string const& name, std::string const& file); // fake loader
std::unique_ptr<tg7::Light> make_light(std::string const& name);

// The reason code of the scene's refusal of a call, or -1 when the call was accepted.
template <class F>
int insertion_refusal(F call)
{
    try {
        call();
    } catch (tg7::Scene::exInvalidInsertion const& e) {
        return e.r;
    }
    return -1;
}

template <class F>
int removal_refusal(F call)
{
    try {
        call();
    } catch (tg7::Scene::exInvalidRemoval const& e) {
        return e.r;
    }
    return -1;
}

// Registers a free object with the scene and returns it; the scene owns it then.
template <class T>
T* give(tg7::Scene& scene, std::unique_ptr<T> object, void (tg7::Scene::*add)(T*))
{
    (scene.*add)(object.get());
    return object.release();
}

// Six vertices on the unit square and one raised corner, four triangles:
// two of group "floor" (material "stone", slot "rock"), one of group "walls"
// (material "glass", slots "rock" and "sky"), one in no group; lights "sun"
// and "lamp" on the first two OpenGL lights. The fake texture loader is
// installed and records the textures' paths.
struct SmallScene {
    std::unique_ptr<tg7::Scene> scene;
    tg7::PolyGroup* floor = nullptr;
    tg7::PolyGroup* walls = nullptr;
    tg7::Material* stone = nullptr;
    tg7::Material* glass = nullptr;
    tg7::Texture* rock = nullptr;
    tg7::Texture* sky = nullptr;
    tg7::Light* sun = nullptr;
    tg7::Light* lamp = nullptr;
    std::vector<PolyPos> polys;  // in list order: floor, floor, walls, none
};

SmallScene make_small_scene();

}  // namespace scene_builder

#endif
