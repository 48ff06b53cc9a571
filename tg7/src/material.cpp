/*
 * Sends a material's textures, colours and shader program to OpenGL, by direct calls or by
 * replaying display lists. apply() goes through bind() and apply_mat(), or through one list that
 * replaces both, and then does the shader step. The colour and texture setters rebuild lists that
 * are already compiled, so a change shows at the next use. Static flags shared by all materials
 * carry list building, multitexturing and shader use from one call to the next. The preserve and
 * restore methods form a pair around a draw.
 */
#include "material.h"

#include <algorithm>
#include <utility>

#include "matprocessor.h"
#include "shader.h"
#include "texture.h"

namespace tg7 {

namespace {

constexpr GLenum FACE = GL_FRONT_AND_BACK;
constexpr unsigned int MASK_BITS = 32; // units a processor's texture-unit mask can name

void copy4(float* to, float const* from)
{
    std::copy(from, from + 4, to);
}

// Texture-unit selection is an OpenGL 1.3 entry point reached through GLEW; without
// it only the active unit can be used.
bool can_select_units()
{
    return glActiveTexture != nullptr;
}

} // namespace

// Set while a list is compiled. It makes apply(), bind() and apply_mat() issue their real commands
// instead of calling an existing list.
bool Material::building_list = false;
bool Material::multitexturing_on = false;
bool Material::shaders_on = false;
GLint Material::max_texture_units = 0;

Material::Material(Texture* tex, float const* amb, float const* diff, float const* spec,
                   float const* em, float shininess, MatProcessor* proc)
    : SceneObject("Untitled"), texture(1, tex), shin(shininess), proc(proc)
{
    init(amb, diff, spec, em);
}

Material::Material(Texture* tex, Color const& amb, Color const& diff, Color const& spec,
                   Color const& em, float shininess, MatProcessor* proc)
    : SceneObject("Untitled"), texture(1, tex), shin(shininess), proc(proc)
{
    init(amb.get(), diff.get(), spec.get(), em.get());
}

Material::Material(std::vector<Texture*> textures, float const* amb, float const* diff,
                   float const* spec, float const* em, float shininess, MatProcessor* proc)
    : SceneObject("Untitled"), texture(std::move(textures)), shin(shininess), proc(proc)
{
    // bind() and get_texture() read slot 0 without a check, so there must be at least one slot.
    if (texture.empty())
        texture.push_back(nullptr);
    init(amb, diff, spec, em);
}

void Material::init(float const* a, float const* d, float const* s, float const* e)
{
    copy4(amb, a);
    copy4(diff, d);
    copy4(spec, s);
    copy4(em, e);
    // Zero means no list. The destructor and the refresh methods test for it, so it has to be set
    // before any of them can run.
    dl_both = dl_tex = dl_mat = 0;
    amb_and_diff = false;
    prog = nullptr;
    // The first material built asks for all later ones, and needs a current context to do so.
    if (max_texture_units == 0)
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &max_texture_units);
}

// Frees the display lists only; textures, processor and shader program are left to their owners.
Material::~Material()
{
    delete_list(dl_mat);
    delete_list(dl_tex);
    delete_list(dl_both);
}

void Material::apply()
{
    if (dl_both != 0 && !building_list) {
        glCallList(dl_both);
    } else {
        bind();
        apply_mat();
    }
    // The shader step follows in both cases. A material without a program restores fixed-function
    // drawing only if an earlier one left shaders_on set, which spares the call between plain
    // materials.
    if (prog != nullptr) {
        prog->use();
        shaders_on = true;
    } else if (shaders_on) {
        ShaderProgram::restore_ff();
        shaders_on = false;
    }
}

void Material::apply_mat()
{
    if (dl_mat != 0 && !building_list) {
        glCallList(dl_mat);
        return;
    }
    // With the flag set, diff serves for both colours and amb is ignored, though it stays stored
    // for when the flag is cleared.
    if (amb_and_diff) {
        glMaterialfv(FACE, GL_AMBIENT_AND_DIFFUSE, diff);
    } else {
        glMaterialfv(FACE, GL_AMBIENT, amb);
        glMaterialfv(FACE, GL_DIFFUSE, diff);
    }
    glMaterialfv(FACE, GL_SPECULAR, spec);
    glMaterialfv(FACE, GL_EMISSION, em);
    glMaterialf(FACE, GL_SHININESS, shin);
}

// Switches texturing off on units 1 and up, left on by a multi-texture material,
// and selects unit 0 again.
void Material::disable_upper_units() const
{
    multitexturing_on = false;
    if (!can_select_units())
        return;
    for (GLint i = 1; i < max_texture_units; ++i) {
        glActiveTexture(GL_TEXTURE0 + GLenum(i));
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_3D);
    }
    glActiveTexture(GL_TEXTURE0);
}

void Material::bind()
{
    if (dl_tex != 0 && !building_list) {
        glCallList(dl_tex);
        return;
    }
    // An empty slot 0 makes the whole material untextured: slots above it are ignored even if they
    // are filled.
    if (texture.size() == 1 || texture[0] == nullptr || !can_select_units()) {
        if (multitexturing_on)
            disable_upper_units();
        if (texture[0] == nullptr)
            glDisable(GL_TEXTURE_2D);
        else
            texture[0]->bind();
        return;
    }
    // One slot per unit; slots beyond the units OpenGL has are left out.
    multitexturing_on = true;
    // Three slots on a system with two units bind the first two. The inner max keeps a zero or
    // negative limit from becoming a huge unsigned number.
    std::size_t const units = std::min(texture.size(), std::size_t(std::max(max_texture_units, 1)));
    for (std::size_t i = 0; i < units; ++i) {
        glActiveTexture(GL_TEXTURE0 + GLenum(i));
        if (texture[i] != nullptr)
            texture[i]->bind();
        else
            glDisable(GL_TEXTURE_2D);
    }
}

// Does nothing without a processor. Passes true to announce a draw, where processing() passes
// false.
void Material::draw_proc() const
{
    if (proc != nullptr)
        proc->process(true);
}

void Material::processing()
{
    if (proc != nullptr)
        proc->process(false);
}

// Pushes (or pops) the texture matrix of every unit in the processor's mask.
void Material::walk_texture_matrices(bool push) const
{
    glPushAttrib(GL_TEXTURE_BIT); // keeps the active unit
    // Capped at 32 because shifting a 32-bit value by 32 or more is undefined.
    unsigned int const units = std::min(unsigned(std::max(max_texture_units, 0)), MASK_BITS);
    for (unsigned int i = 0; i < units; ++i) {
        // A mask of 0x5 handles units 0 and 2 and skips unit 1.
        if ((proc->tex_unit_mask & (std::uint32_t(1) << i)) == 0)
            continue;
        // Without unit selection only unit 0 is reachable, so the loop stops at the first higher
        // bit that is set.
        if (can_select_units())
            glActiveTexture(GL_TEXTURE0 + i);
        else if (i != 0)
            break;
        glPushAttrib(GL_TRANSFORM_BIT); // keeps the matrix mode
        glMatrixMode(GL_TEXTURE);
        if (push)
            glPushMatrix();
        else
            glPopMatrix();
        // Brings back the matrix mode only. Matrices have a stack of their own, so the texture
        // matrix just pushed or popped stays that way.
        glPopAttrib();
    }
    glPopAttrib();
}

// Each call needs a matching post_draw_restore() with the same processor and unchanged masks,
// otherwise the OpenGL stacks lose their balance.
void Material::pre_draw_preserve() const
{
    if (proc == nullptr)
        return;
    if (proc->tex_unit_mask != 0)
        walk_texture_matrices(true);
    if (proc->attrib_mask != 0)
        glPushAttrib(proc->attrib_mask);
}

void Material::post_draw_restore() const
{
    if (proc == nullptr)
        return;
    // The walk pops every attribute group it pushes, so the processor's group is on top of the
    // attribute stack again for the glPopAttrib() below.
    if (proc->tex_unit_mask != 0)
        walk_texture_matrices(false);
    if (proc->attrib_mask != 0)
        glPopAttrib();
}

void Material::delete_list(GLuint& list)
{
    if (list != 0)
        glDeleteLists(list, 1);
    list = 0;
}

// Records what the operation sends without executing it, and stores the new list's name through
// the reference. The field must hold no list on entry, since its old name is overwritten and could
// no longer be deleted.
void Material::compile(GLuint& list, void (Material::*operation)())
{
    building_list = true;
    list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    try {
        (this->*operation)();
    } catch (...) {
        // The list must be closed before the error leaves, or OpenGL would go on recording later
        // commands. Zeroing the name sends the material back to direct calls.
        glEndList();
        delete_list(list);
        building_list = false;
        throw;
    }
    glEndList();
    building_list = false;
}

// Drops the separate lists as well, so afterwards the material has one combined list or none.
void Material::use_list(bool on)
{
    delete_list(dl_mat);
    delete_list(dl_tex);
    delete_list(dl_both);
    if (on)
        compile(dl_both, &Material::apply);
}

void Material::use_list_separate(bool textures, bool colours)
{
    // Equal flags mean all or nothing: (true, true) compiles the combined list, (false, false)
    // deletes all three. Unequal flags rebuild the one named list and leave the others alone.
    if (textures == colours) {
        use_list(textures);
    } else if (textures) {
        delete_list(dl_tex);
        compile(dl_tex, &Material::bind);
    } else {
        delete_list(dl_mat);
        compile(dl_mat, &Material::apply_mat);
    }
}

// Rebuilds only what was compiled before, as an old list would keep replaying the old colours. A
// material without lists stays without them.
void Material::refresh_colour_lists()
{
    if (dl_both != 0)
        use_list(true);
    else if (dl_mat != 0)
        use_list_separate(false, true);
}

void Material::refresh_texture_lists()
{
    if (dl_both != 0)
        use_list(true);
    else if (dl_tex != 0)
        use_list_separate(true, false);
}

void Material::set_texture(Texture* t)
{
    set_texture(0, t);
}

void Material::set_texture(unsigned int i, Texture* t)
{
    if (i >= texture.size())
        throw exInvalidIndex();
    // Setting the same texture again would rebuild the list for nothing.
    if (texture[i] == t)
        return;
    texture[i] = t;
    refresh_texture_lists();
}

void Material::set_ambience(float const* c)
{
    copy4(amb, c);
    // Were the flag left on, apply_mat() would send diff for ambience and ignore the colour just
    // set.
    amb_and_diff = false;
    refresh_colour_lists();
}

void Material::set_diffuse(float const* c)
{
    copy4(diff, c);
    amb_and_diff = false;
    refresh_colour_lists();
}

void Material::set_amb_and_diff(float const* c)
{
    // Both arrays are filled, so get_ambience() agrees with what is sent and clearing the flag
    // later changes nothing visible.
    copy4(amb, c);
    copy4(diff, c);
    amb_and_diff = true;
    refresh_colour_lists();
}

void Material::set_specular(float const* c)
{
    copy4(spec, c);
    refresh_colour_lists();
}

void Material::set_emissive(float const* c)
{
    copy4(em, c);
    refresh_colour_lists();
}

void Material::set_shininess(float s)
{
    shin = s;
    refresh_colour_lists();
}

void Material::set_all(float const* a, float const* d, float const* s, float const* e,
                       float shininess, bool use_amb_and_diff)
{
    // All fields are set before the single refresh, so a compiled list is rebuilt once rather than
    // once per value.
    copy4(amb, a);
    copy4(diff, d);
    copy4(spec, s);
    copy4(em, e);
    shin = shininess;
    amb_and_diff = use_amb_and_diff;
    refresh_colour_lists();
}

void Material::use_diffuse_for_ambience(bool b)
{
    amb_and_diff = b;
    refresh_colour_lists();
}

void Material::set_proc(MatProcessor* p) { proc = p; }
void Material::set_shader_program(ShaderProgram* p) { prog = p; }

unsigned int Material::texture_count() const { return unsigned(texture.size()); }
// Slot 0 exists in every material, since the constructors guarantee it and no method removes
// slots.
Texture const* Material::get_texture() const { return texture[0]; }

// Null can mean an empty slot or an index out of range; compare with texture_count() to tell them
// apart.
Texture const* Material::get_texture(unsigned int i) const
{
    return i < texture.size() ? texture[i] : nullptr;
}

// The colour getters return pointers into the material: they show later changes and end with the
// object.
float const* Material::get_ambience() const { return amb; }
float const* Material::get_diffuse() const { return diff; }
float const* Material::get_specular() const { return spec; }
float const* Material::get_emissive() const { return em; }
float Material::get_shininess() const { return shin; }
MatProcessor* Material::get_proc() const { return proc; }
ShaderProgram* Material::get_shader_program() const { return prog; }

} // namespace tg7
