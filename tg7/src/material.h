#ifndef TG7_MATERIAL_H
#define TG7_MATERIAL_H

#include <GL/glew.h>

#include <vector>

#include "color.h"
#include "exceptions.h"
#include "sceneobject.h"

namespace tg7 {

class MatProcessor;
class ShaderProgram;
class Texture;

// Textures (one per texture unit), fixed-function colours, shininess, an optional
// shader program and processor hook, applied to OpenGL directly or from display lists.
class Material : public SceneObject {
public:
    class exInvalidIndex : public exGeneric {};

    Material(Texture* tex, float const* amb, float const* diff, float const* spec, float const* em,
             float shininess, MatProcessor* proc);
    Material(Texture* tex, Color const& amb, Color const& diff, Color const& spec, Color const& em,
             float shininess, MatProcessor* proc);
    Material(std::vector<Texture*> textures, float const* amb, float const* diff, float const* spec,
             float const* em, float shininess, MatProcessor* proc); // no textures: one empty slot
    ~Material();

    Material(Material const&) = delete; // the display lists have one owner
    Material& operator=(Material const&) = delete;

    void apply();     // textures, colours and the shader step
    void apply_mat(); // colours and shininess only
    void bind();      // textures only
    void draw_proc() const;
    void processing();
    void pre_draw_preserve() const;  // saves the state the processor declares it changes
    void post_draw_restore() const;  // restores it

    void use_list(bool on);                              // compile apply() into one list, or drop it
    void use_list_separate(bool textures, bool colours); // compile bind() and/or apply_mat()

    void set_texture(Texture* t);
    void set_texture(unsigned int i, Texture* t); // throws exInvalidIndex when i >= texture_count()
    void set_ambience(float const* c);
    void set_diffuse(float const* c);
    void set_amb_and_diff(float const* c);
    void set_specular(float const* c);
    void set_emissive(float const* c);
    void set_shininess(float s);
    void set_all(float const* amb, float const* diff, float const* spec, float const* em,
                 float shininess, bool amb_and_diff);
    void use_diffuse_for_ambience(bool b);
    void set_proc(MatProcessor* p);
    void set_shader_program(ShaderProgram* p);

    unsigned int texture_count() const;
    Texture const* get_texture() const;
    Texture const* get_texture(unsigned int i) const; // null when i >= texture_count()
    float const* get_ambience() const;
    float const* get_diffuse() const;
    float const* get_specular() const;
    float const* get_emissive() const;
    float get_shininess() const;
    MatProcessor* get_proc() const;
    ShaderProgram* get_shader_program() const;

private:
    void init(float const* amb, float const* diff, float const* spec, float const* em);
    void disable_upper_units() const;
    void walk_texture_matrices(bool push) const;
    void compile(GLuint& list, void (Material::*operation)());
    static void delete_list(GLuint& list);
    void refresh_colour_lists();
    void refresh_texture_lists();

    std::vector<Texture*> texture;
    float amb[4];
    float diff[4];
    float spec[4];
    float em[4];
    float shin;
    GLuint dl_both;
    GLuint dl_tex;
    GLuint dl_mat;
    bool amb_and_diff;
    MatProcessor* proc;
    ShaderProgram* prog;

    static bool building_list;
    static bool multitexturing_on;
    static bool shaders_on;
    static GLint max_texture_units;
};

} // namespace tg7

#endif
