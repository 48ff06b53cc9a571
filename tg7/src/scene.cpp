/*
 * Tears scenes down and keeps their registries of groups, materials, textures, lights and shader
 * programs. A registry pairs a list, which holds the objects, with a table from name to list
 * position. Removing a material, texture, light or shader program first clears what polygons,
 * materials or light slots hold of it, then takes it out of its registry. Lights share a row of
 * slots sized at construction, where slot i is GL_LIGHT0 + i and null means free; dimming keeps
 * copies of lit lights in old_lights until undimming. GLEW comes first because it refuses to
 * follow gl.h.
 */
#include <GL/glew.h>

#include "scene.h"

#include "light.h"
#include "material.h"
#include "poly.h"
#include "polygroup.h"
#include "scene_registry.h"
#include "shader.h"
#include "texture.h"

#include <algorithm>
#include <memory>

namespace tg7 {

char const* Scene::exInvalidInsertion::what() const noexcept
{
    return r == INVALID_ID ? "Invalid ID" : "ID in use";
}

char const* Scene::exInvalidRemoval::what() const noexcept
{
    switch (r) {
    case INVALID_ID: return "Invalid ID";
    case IN_USE: return "Still in use";
    case NOT_EMPTY: return "Not empty";
    // Covers NOT_FOUND and gives a text for values outside the enumeration too.
    default: return "Not found";
    }
}

// construction and destruction

Scene::Scene()
    : num_invalid_verts(0),
      gl_light_assn(static_cast<std::size_t>(std::max(Light::get_max_lights(), 0)), nullptr),
      verts(ARRAY_GROW_SIZE, nullptr),
      normals(ARRAY_GROW_SIZE, nullptr),
      verts_end_pos(0)
{
}

// The OpenGL lights are left as they are: every scene numbers its slots from
// GL_LIGHT0, so another scene still in use may be lighting through them.
Scene::~Scene()
{
    // Groups must go while the polygons are alive: a group's destructor writes null into each
    // member's group pointer. Deleting the polygons first would turn those writes into accesses to
    // freed memory.
    destruct_helper();
    delete_polys();
    delete_old_lights();
}

// Deletes the vertices, normals and registered objects; the containers keep
// their (now dangling) pointers for the caller to empty or destroy.
void Scene::destruct_helper()
{
    // One index serves both arrays, so they must have the same length. Empty slots hold null,
    // which delete ignores.
    for (std::size_t i = 0; i < verts.size(); ++i) {
        delete verts[i];
        delete normals[i];
    }
    for (PolyGroup* g : groups)
        delete g;
    for (Material* m : materials)
        delete m;
    for (Texture* t : textures)
        delete t;
    for (Light* l : lights)
        delete l;
    // GLEW sets this flag only when OpenGL 2.0 is available, so older contexts skip the call. It
    // runs while the programs still exist.
    if (GLEW_VERSION_2_0)
        ShaderProgram::restore_ff();
    for (ShaderProgram* p : shader_programs)
        delete p;
}

void Scene::delete_polys()
{
    for (Poly* p : static_cast<PolyList&>(*this))
        delete p;
    // Qualified because Scene::clear hides the list's own clear and calls this function, so a
    // plain clear() would recurse.
    PolyList::clear();
}

void Scene::delete_old_lights()
{
    for (Light* l : old_lights)
        delete l;
    old_lights.clear();
}

void Scene::drop_old_lights_of(unsigned int gl_light)
{
    // Erasing a node does not delete the light it points to, so the copy is deleted first. erase
    // returns the next node, which is why only the other branch advances.
    for (auto copy = old_lights.begin(); copy != old_lights.end();) {
        if ((*copy)->get_light_assignment() == gl_light) {
            delete *copy;
            copy = old_lights.erase(copy);
        } else {
            ++copy;
        }
    }
}

// Frees every slot and disables its OpenGL light, lit or not.
void Scene::switch_off_light_slots()
{
    for (std::size_t i = 0; i < gl_light_assn.size(); ++i) {
        gl_light_assn[i] = nullptr;
        glDisable(static_cast<GLenum>(GL_LIGHT0 + i));
    }
}

// Overwrites the pointers without deleting anything, so the vertices and normals must already be
// gone, as they are after destruct_helper.
void Scene::reset_vert_arrays()
{
    verts.assign(ARRAY_GROW_SIZE, nullptr);
    normals.assign(ARRAY_GROW_SIZE, nullptr);
    num_invalid_verts = 0;
    verts_end_pos = 0;
}

// destruct_helper leaves dangling pointers behind, so the arrays, lists and tables are all emptied
// here before the scene is used again. It has to run before delete_polys, for the same reason as
// in the destructor.
void Scene::clear()
{
    destruct_helper();
    reset_vert_arrays();
    delete_polys();
    groups.clear();
    group_table.clear();
    materials.clear();
    mat_table.clear();
    textures.clear();
    tex_table.clear();
    lights.clear();
    light_table.clear();
    shader_programs.clear();
    shader_table.clear();
    delete_old_lights();
    // The map's values are iterators into the polygon list, which delete_polys has just emptied.
    vert_to_poly_map.clear();
    switch_off_light_slots();
}

// The group goes first, since its remove finds the member by this position and reads the polygon
// through it, which needs the list node intact. The whole vertex map is dropped because it may
// hold this position; it has to be generated again before its next use.
Scene::PolyList::iterator Scene::erase(PolyList::iterator position)
{
    if (PolyGroup* g = (*position)->get_group_assignment())
        g->remove(position);
    vert_to_poly_map.clear();
    return PolyList::erase(position);
}

// ids

bool Scene::valid_id(std::string const& id)
{
    // At least one character must be something other than a space, so "a b" passes while an empty
    // name or one made of spaces does not.
    bool any_visible = false;
    for (char ch : id) {
        // Plain char may be signed. As unsigned values, the bytes of multi-byte UTF-8 characters
        // are 0x80 or more and fail the upper bound.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7e)
            return false;
        if (c != ' ')
            any_visible = true;
    }
    return any_visible;
}

// groups

void Scene::add_group(PolyGroup* group)
{
    add_to_list(group, groups, group_table);
}

void Scene::remove_group(PolyGroup* group)
{
    rm_from_list(group, groups, group_table);
}

void Scene::remove_group(std::string const& name)
{
    rm_from_list<PolyGroup>(name, groups, group_table);
}

uint Scene::get_num_groups() const
{
    return static_cast<uint>(groups.size());
}

PolyGroup* Scene::lookup_group(std::string const& name)
{
    // The type is spelled out because the compiler cannot deduce it from the iterator type inside
    // the table.
    return lookup_in<PolyGroup>(name, group_table);
}

PolyGroup const* Scene::lookup_group(std::string const& name) const
{
    return lookup_in<PolyGroup>(name, group_table);
}

std::list<PolyGroup*> const& Scene::group_list() const
{
    return groups;
}

void Scene::rename_group(std::string const& old_name, std::string const& new_name)
{
    PolyGroup* g = lookup_group(old_name);
    if (!g)
        throw exInvalidRetrieval();
    rename_group(g, new_name);
}

void Scene::rename_group(PolyGroup* group, std::string const& new_name)
{
    // Only the table is passed, since it is keyed by name; the list is not involved.
    rename_in_list(group, new_name, group_table);
}

// materials

void Scene::add_material(Material* material)
{
    add_to_list(material, materials, mat_table);
}

// A material that a group uses is refused before anything changes; otherwise
// the polygons that have it as their own material are left without one.
void Scene::remove_material(Material* material)
{
    if (!registered(material, mat_table))
        throw exInvalidRemoval(exInvalidRemoval::NOT_FOUND);
    for (PolyGroup const* g : groups) {
        if (g->get_material() == material)
            throw exInvalidRemoval(exInvalidRemoval::IN_USE);
    }
    for (Poly* p : static_cast<PolyList&>(*this)) {
        if (p->get_material() == material)
            p->set_material(static_cast<Material const*>(nullptr));
    }
    rm_from_list(material, materials, mat_table);
}

void Scene::remove_material(std::string const& name)
{
    Material* m = lookup_material(name);
    if (!m)
        throw exInvalidRemoval(exInvalidRemoval::NOT_FOUND);
    // Going through the pointer version applies the check for groups that use the material.
    remove_material(m);
}

uint Scene::get_num_materials() const
{
    return static_cast<uint>(materials.size());
}

Material* Scene::lookup_material(std::string const& name)
{
    return lookup_in<Material>(name, mat_table);
}

Material const* Scene::lookup_material(std::string const& name) const
{
    return lookup_in<Material>(name, mat_table);
}

std::list<Material*> const& Scene::material_list() const
{
    return materials;
}

void Scene::rename_material(std::string const& old_name, std::string const& new_name)
{
    Material* m = lookup_material(old_name);
    if (!m)
        throw exInvalidRetrieval();
    rename_material(m, new_name);
}

void Scene::rename_material(Material* material, std::string const& new_name)
{
    rename_in_list(material, new_name, mat_table);
}

// textures

void Scene::add_texture(Texture* texture)
{
    add_to_list(texture, textures, tex_table);
}

void Scene::remove_texture(Texture* texture)
{
    if (!registered(texture, tex_table))
        throw exInvalidRemoval(exInvalidRemoval::NOT_FOUND);
    // A material may hold the texture in several slots, so the search goes on after a match.
    for (Material* m : materials) {
        for (uint i = 0; i < m->texture_count(); ++i) {
            if (m->get_texture(i) == texture)
                m->set_texture(i, nullptr);
        }
    }
    rm_from_list(texture, textures, tex_table);
}

void Scene::remove_texture(std::string const& name)
{
    Texture* t = lookup_texture(name);
    if (!t)
        throw exInvalidRemoval(exInvalidRemoval::NOT_FOUND);
    remove_texture(t);
}

// The new texture is checked as add_texture would check it before the old
// one is deleted, so a refused replacement leaves the registered one alive.
// Replacing a texture with itself changes nothing.
void Scene::replace_texture(std::string const& name, Texture* texture)
{
    if (!texture)
        throw exInvalidInsertion(exInvalidInsertion::INVALID_ID);
    // The existing table key is kept, so the new texture must already carry that name, or key and
    // object would disagree.
    if (texture->get_name() != name)
        throw exGeneric();
    auto entry = tex_table.find(name);
    if (entry == tex_table.end())
        throw exInvalidRemoval(exInvalidRemoval::NOT_FOUND);
    Texture* old = *entry->second;
    if (old == texture)
        return;
    if (texture->owner)
        throw exInvalidInsertion(exInvalidInsertion::ID_IN_USE);
    if (!valid_id(name))
        throw exInvalidInsertion(exInvalidInsertion::INVALID_ID);

    // push_back can fail for lack of memory, so it precedes the first change to the registry.
    // Other list positions stay valid, and only this entry is pointed at the new last element. The
    // replacement therefore moves to the end of the texture order.
    textures.push_back(texture);
    textures.erase(entry->second);
    entry->second = std::prev(textures.end());
    texture->owner = this;
    for (Material* m : materials) {
        for (uint i = 0; i < m->texture_count(); ++i) {
            if (m->get_texture(i) == old)
                m->set_texture(i, texture);
        }
    }
    // Deleted only after the materials have been switched over, so none is left pointing at it.
    delete old;
}

uint Scene::get_num_textures() const
{
    return static_cast<uint>(textures.size());
}

Texture* Scene::lookup_texture(std::string const& name)
{
    return lookup_in<Texture>(name, tex_table);
}

Texture const* Scene::lookup_texture(std::string const& name) const
{
    return lookup_in<Texture>(name, tex_table);
}

std::list<Texture*> const& Scene::texture_list() const
{
    return textures;
}

void Scene::rename_texture(std::string const& old_name, std::string const& new_name)
{
    Texture* t = lookup_texture(old_name);
    if (!t)
        throw exInvalidRetrieval();
    rename_texture(t, new_name);
}

void Scene::rename_texture(Texture* texture, std::string const& new_name)
{
    rename_in_list(texture, new_name, tex_table);
}

// lights

int Scene::light_slot(Light const* light) const
{
    // Given null, the search finds the first free slot, which is how add_light uses it.
    auto slot = std::find(gl_light_assn.begin(), gl_light_assn.end(), light);
    return slot == gl_light_assn.end() ? -1 : static_cast<int>(slot - gl_light_assn.begin());
}

void Scene::add_light(Light* light)
{
    // Registering first means that a light refused with an exception takes no slot.
    add_to_list(light, lights, light_table);
    int free_slot = light_slot(nullptr);
    // With no slot free the light stays registered but unlit, such as the ninth light where OpenGL
    // offers eight. remove_light does not pass a freed slot on to it.
    if (free_slot < 0)
        return;
    GLenum gl_light = static_cast<GLenum>(GL_LIGHT0 + free_slot);
    // The parameters are sent before the light is enabled, so it does not shine with those left by
    // a previous holder.
    light->send_to(gl_light, Light::SEND_ALL);
    gl_light_assn[free_slot] = light;
    glEnable(gl_light);
}

// A light of another scene is refused before any OpenGL light is touched.
void Scene::remove_light(Light* light)
{
    if (!registered(light, light_table))
        throw exInvalidRemoval(exInvalidRemoval::NOT_FOUND);
    // An unlit light has no slot, so only its registration is removed.
    int slot = light_slot(light);
    if (slot >= 0) {
        glDisable(static_cast<GLenum>(GL_LIGHT0 + slot));
        gl_light_assn[slot] = nullptr;
        // A saved copy of this light must not later restore the next light on its slot.
        drop_old_lights_of(static_cast<GLenum>(GL_LIGHT0 + slot));
    }
    rm_from_list(light, lights, light_table);
}

void Scene::remove_light(std::string const& name)
{
    Light* l = lookup_light(name);
    if (!l)
        throw exInvalidRemoval(exInvalidRemoval::NOT_FOUND);
    remove_light(l);
}

uint Scene::get_num_lights() const
{
    return static_cast<uint>(lights.size());
}

Light* Scene::lookup_light(std::string const& name)
{
    return lookup_in<Light>(name, light_table);
}

Light const* Scene::lookup_light(std::string const& name) const
{
    return lookup_in<Light>(name, light_table);
}

std::list<Light*> const& Scene::light_list() const
{
    return lights;
}

void Scene::rename_light(std::string const& old_name, std::string const& new_name)
{
    Light* l = lookup_light(old_name);
    if (!l)
        throw exInvalidRetrieval();
    rename_light(l, new_name);
}

void Scene::rename_light(Light* light, std::string const& new_name)
{
    rename_in_list(light, new_name, light_table);
}

void Scene::resend_lights()
{
    // Free slots are passed over, not disabled.
    for (std::size_t i = 0; i < gl_light_assn.size(); ++i) {
        if (gl_light_assn[i]) {
            gl_light_assn[i]->send(Light::SEND_ALL);
            glEnable(static_cast<GLenum>(GL_LIGHT0 + i));
        }
    }
}

bool Scene::has_old_light_of(unsigned int gl_light) const
{
    for (Light const* copy : old_lights) {
        if (copy->get_light_assignment() == gl_light)
            return true;
    }
    return false;
}

// The colours saved by an earlier dim_lights are kept until undim_lights, so
// dimming twice dims further and undim_lights still restores the originals.
void Scene::dim_lights(float factor)
{
    for (std::size_t i = 0; i < gl_light_assn.size(); ++i) {
        Light* l = gl_light_assn[i];
        if (!l)
            continue;
        // The test is per slot: a light added after the first dimming still gets its copy, while
        // one already dimmed keeps its earlier copy.
        if (!has_old_light_of(static_cast<unsigned int>(GL_LIGHT0 + i))) {
            // The copy must be made before dim changes the colours. The unique_ptr frees it if
            // push_back throws; after release, old_lights owns it.
            std::unique_ptr<Light> copy(new Light(*l)); // carries the slot's OpenGL light
            old_lights.push_back(copy.get());
            copy.release();
        }
        l->dim(factor);
    }
}

// A saved copy whose slot has no light any more is dropped.
void Scene::undim_lights()
{
    for (Light const* copy : old_lights) {
        // A copy from GL_LIGHT0 + 2 gives slot 2. An index beyond the array counts as a slot
        // without a light.
        std::size_t slot = copy->get_light_assignment() - GL_LIGHT0;
        Light* l = slot < gl_light_assn.size() ? gl_light_assn[slot] : nullptr;
        if (l) {
            float c[4];
            // Colours are carried over one by one instead of assigning the whole copy, so a
            // position changed while dimmed is kept.
            copy->get_ambience(c);
            l->set_ambience(c);
            copy->get_diffuse(c);
            l->set_diffuse(c);
            copy->get_specular(c);
            l->set_specular(c);
            l->send(Light::AMBIENCE | Light::DIFFUSE | Light::SPECULAR);
        }
    }
    // Emptying the list lets the next dim_lights save the colours afresh.
    delete_old_lights();
}

// shader programs

void Scene::add_shader_program(ShaderProgram* program)
{
    add_to_list(program, shader_programs, shader_table);
}

void Scene::remove_shader_program(ShaderProgram* program)
{
    if (!registered(program, shader_table))
        throw exInvalidRemoval(exInvalidRemoval::NOT_FOUND);
    // Materials refer to the program by pointer, so they are detached before it leaves the
    // registry.
    for (Material* m : materials) {
        if (m->get_shader_program() == program)
            m->set_shader_program(nullptr);
    }
    rm_from_list(program, shader_programs, shader_table);
}

void Scene::remove_shader_program(std::string const& name)
{
    ShaderProgram* p = lookup_shader_program(name);
    if (!p)
        throw exInvalidRemoval(exInvalidRemoval::NOT_FOUND);
    remove_shader_program(p);
}

uint Scene::get_num_shader_programs() const
{
    return static_cast<uint>(shader_programs.size());
}

ShaderProgram* Scene::lookup_shader_program(std::string const& name)
{
    return lookup_in<ShaderProgram>(name, shader_table);
}

ShaderProgram const* Scene::lookup_shader_program(std::string const& name) const
{
    return lookup_in<ShaderProgram>(name, shader_table);
}

std::list<ShaderProgram*> const& Scene::shader_program_list() const
{
    return shader_programs;
}

void Scene::rename_shader_program(std::string const& old_name, std::string const& new_name)
{
    ShaderProgram* p = lookup_shader_program(old_name);
    if (!p)
        throw exInvalidRetrieval();
    rename_shader_program(p, new_name);
}

void Scene::rename_shader_program(ShaderProgram* program, std::string const& new_name)
{
    // Materials hold the program itself and not its name, so renaming leaves them attached.
    rename_in_list(program, new_name, shader_table);
}

} // namespace tg7
