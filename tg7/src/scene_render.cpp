// Drawing a whole scene with OpenGL immediate mode; everything here may be compiled into a display list.
#include "scene.h"

#include "light.h"
#include "material.h"
#include "poly.h"
#include "polygroup.h"
#include "texture.h"

#include <cstddef>

namespace tg7 {

namespace {

// The initial values of the OpenGL material.
float const DEFAULT_DIFFUSE[4] = {0.8f, 0.8f, 0.8f, 1.0f};
float const DEFAULT_AMBIENT[4] = {0.2f, 0.2f, 0.2f, 1.0f};
float const DEFAULT_SPECULAR[4] = {0.0f, 0.0f, 0.0f, 1.0f};
float const DEFAULT_EMISSION[4] = {0.0f, 0.0f, 0.0f, 1.0f};
float const DEFAULT_SHININESS = 0.0f;

// The texture of the default material: binding it switches 2-D texturing off.
class NoTexture : public Texture {
public:
    NoTexture() : Texture(0u) {}
    void get_dimensions(int* stored, int* gl_size) override
    {
        stored[0] = stored[1] = gl_size[0] = gl_size[1] = 0;
    }
    void bind() override { glDisable(GL_TEXTURE_2D); }
};

// The default material as a material of its own, so that applying it also leaves a shader
// program and the upper texture units the way any single-texture material does. Made on first
// use, with the OpenGL context current.
struct DefaultMaterial {
    NoTexture texture;
    Material material{&texture, DEFAULT_AMBIENT, DEFAULT_DIFFUSE, DEFAULT_SPECULAR, DEFAULT_EMISSION,
                      DEFAULT_SHININESS, nullptr};
};

Material& default_material()
{
    static DefaultMaterial instance;
    return instance.material;
}

}  // namespace

void reset_default_material()
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, DEFAULT_DIFFUSE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, DEFAULT_AMBIENT);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, DEFAULT_SPECULAR);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, DEFAULT_EMISSION);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, DEFAULT_SHININESS);
}

// The material state one walk over polygons has put into OpenGL, so that a material is applied
// once for a run of polygons that share it.
class Scene::Renderer {
public:
    explicit Renderer(Material* in_effect = nullptr) : applied(in_effect) {}

    // Draws one polygon; group is the group it is drawn as a member of, group_changed tells
    // whether the polygon before it was drawn as a member of another group.
    void draw(Poly& poly, PolyGroup* group, bool group_changed);

private:
    void apply(Material* material);
    static void draw_with_hooks(Poly& poly, Material const& material);

    Material* applied;  // the material whose state is in effect; null when unknown
};

void Scene::Renderer::apply(Material* material)
{
    material->apply();
    applied = material;
}

void Scene::Renderer::draw_with_hooks(Poly& poly, Material const& material)
{
    if (!material.get_proc()) {
        poly.draw();
        return;
    }
    material.pre_draw_preserve();
    material.draw_proc();
    poly.draw();
    material.post_draw_restore();
}

void Scene::Renderer::draw(Poly& poly, PolyGroup* group, bool group_changed)
{
    // A polygon's own material takes precedence over its group's; materials are owned by the
    // scene (or the application) as modifiable objects, the polygon only holds a read-only view.
    Material* own = const_cast<Material*>(poly.mat);
    Material* group_material = group ? group->get_material() : nullptr;
    if (own) {
        if (applied != own)
            apply(own);
        draw_with_hooks(poly, *own);
    } else if (group_material) {
        if (group_changed || applied != group_material)
            apply(group_material);
        draw_with_hooks(poly, *group_material);
    } else {
        // No material, or a group without one: the default material.
        Material* fallback = &default_material();
        if (applied != fallback)
            apply(fallback);
        poly.draw();
    }
}

void Scene::render() const
{
    for (std::size_t i = 0; i < gl_light_assn.size(); ++i)
        if (gl_light_assn[i])
            gl_light_assn[i]->send_to(GLenum(GL_LIGHT0 + i), Light::POSITION | Light::SPOT_DIRECTION);

    Renderer renderer;
    PolyGroup* last_group = nullptr;
    for (Poly* poly : *this) {
        PolyGroup* group = poly->group_assn;
        renderer.draw(*poly, group, group != last_group);
        last_group = group;
    }
}

void Scene::render_one_poly(PolyList::iterator poly, PolyGroup* group, PolyGroup* previous_group) const
{
    // The caller has drawn the polygon before with previous_group: a polygon of that same group
    // finds its group's material in effect.
    bool const same_group = group && group == previous_group;
    Renderer renderer(same_group ? group->get_material() : nullptr);
    renderer.draw(**poly, group, !same_group);
}

void Scene::specify_verts()
{
    for (uint i = 0; i < verts_end_pos; ++i)
        if (verts[i])
            glVertex3fv(&verts[i]->x());
}

void Scene::sort_by_group()
{
    sort(Poly::GroupSorter());
}

}  // namespace tg7
