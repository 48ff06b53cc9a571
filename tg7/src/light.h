#ifndef TG7_LIGHT_H
#define TG7_LIGHT_H

#include <GL/glew.h>

#include "color.h"
#include "exceptions.h"
#include "sceneobject.h"
#include "vertex.h"

namespace tg7 {

// Parameters of one fixed-function OpenGL light and the OpenGL light it is assigned to.
class Light : public SceneObject {
public:
    class exInvalidLight : public exGeneric {};

    // Send-mask bits, one per parameter, in the order they are sent.
    static const unsigned int POSITION = 0x1;
    static const unsigned int AMBIENCE = 0x2;
    static const unsigned int DIFFUSE = 0x4;
    static const unsigned int SPECULAR = 0x8;
    static const unsigned int SPOT_DIRECTION = 0x10;
    static const unsigned int SPOT_EXPONENT = 0x20;
    static const unsigned int SPOT_CUTOFF = 0x40;
    static const unsigned int CONSTANT_ATTENUATION = 0x80;
    static const unsigned int LINEAR_ATTENUATION = 0x100;
    static const unsigned int QUADRATIC_ATTENUATION = 0x200;
    static const unsigned int SEND_ALL = 0x3ff;

    static constexpr GLenum NO_LIGHT = 0x500; // GL_INVALID_ENUM: not assigned

    Light(); // OpenGL's GL_LIGHT0 defaults
    Light(float const* position, float const* ambient, float const* diffuse, float const* specular);
    Light(Vertex3D const& position, float w, Color const& ambient, Color const& diffuse,
          Color const& specular);
    Light(Light const& other);            // copies name and owner too
    Light& operator=(Light const& other); // copies the parameters and assignment; name and owner stay

    void set_position(float const* position);
    void set_position(Vertex3D const& position, float w);
    void set_ambience(float const* color);
    void set_diffuse(float const* color);
    void set_specular(float const* color);
    void set_spot_direction(float const* direction);
    void set_spot_direction(Vertex3D const& direction);
    void set_spot_exponent(float exponent);
    void set_spot_cutoff(float cutoff);
    void set_constant_attenuation(float c);
    void set_linear_attenuation(float l);
    void set_quadratic_attenuation(float q);
    void set_attenuation(float c, float l, float q);

    void get_position(float* out) const; // four floats
    void get_ambience(float* out) const;
    void get_diffuse(float* out) const;
    void get_specular(float* out) const;
    void get_spot_direction(float* out) const; // three floats
    Vertex3D get_spot_direction() const;
    float get_spot_exponent() const;
    float get_spot_cutoff() const;
    float get_constant_attenuation() const;
    float get_linear_attenuation() const;
    float get_quadratic_attenuation() const;
    void get_attenuation(float* out) const; // constant, linear, quadratic

    GLenum get_light_assignment() const { return light_assn; } // NO_LIGHT when unassigned

    void send(unsigned int mask);                     // throws exInvalidLight when unassigned
    void send_to(unsigned int light, unsigned int mask); // throws exInvalidLight for a light OpenGL lacks
    void remove_light_assignment();                   // OpenGL is not touched
    void dim(float factor);                           // scales ambient and diffuse, clears specular

    static int get_max_lights(); // GL_MAX_LIGHTS, queried once

private:
    void set_defaults();
    void copy_parameters(Light const& other);

    float pos[4];
    float ambience[4];
    float diff[4];
    float spec[4];
    float spot_dir[3];
    float spot_exp;
    float spot_cutoff;
    float atten_c;
    float atten_l;
    float atten_q;
    GLenum light_assn;

    static GLint max_lights;
};

} // namespace tg7

#endif
