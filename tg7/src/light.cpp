/*
 * Keeps a client-side copy of one fixed-function light's parameters and passes chosen ones to
 * OpenGL. Setters change the stored values only; OpenGL sees them when send() or send_to() runs,
 * or dim() on an assigned light. send_to() checks and stores the light number, and send() then
 * uses it for each parameter whose mask bit is set. The number of lights is shared by all objects
 * and read from OpenGL when first needed, which takes a current context.
 */
#include "light.h"

#include <algorithm>

namespace tg7 {

namespace {

// OpenGL's defaults of GL_LIGHT0, which the default constructor takes over.
constexpr float DEFAULT_POSITION[4] = {0.0f, 0.0f, 1.0f, 0.0f};
constexpr float DEFAULT_AMBIENT[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float DEFAULT_DIFFUSE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float DEFAULT_SPECULAR[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float DEFAULT_SPOT_DIRECTION[3] = {0.0f, 0.0f, -1.0f};
constexpr float DEFAULT_SPOT_CUTOFF = 180.0f; // degrees: no spot

void copy4(float* to, float const* from)
{
    std::copy(from, from + 4, to);
}

void copy3(float* to, float const* from)
{
    std::copy(from, from + 3, to);
}

} // namespace

GLint Light::max_lights = 0;

Light::Light()
    : SceneObject("Untitled")
{
    set_defaults();
    copy4(pos, DEFAULT_POSITION);
    copy4(ambience, DEFAULT_AMBIENT);
    copy4(diff, DEFAULT_DIFFUSE);
    copy4(spec, DEFAULT_SPECULAR);
    // May query OpenGL, so a context must be current here. The constructor taking Color objects
    // skips this and leaves the query to send_to().
    get_max_lights();
}

Light::Light(float const* position, float const* ambient, float const* diffuse,
             float const* specular)
    : SceneObject("Untitled")
{
    set_defaults();
    copy4(pos, position);
    copy4(ambience, ambient);
    copy4(diff, diffuse);
    copy4(spec, specular);
    get_max_lights();
}

Light::Light(Vertex3D const& position, float w, Color const& ambient, Color const& diffuse,
             Color const& specular)
    : SceneObject("Untitled")
{
    set_defaults();
    set_position(position, w);
    copy4(ambience, ambient.get());
    copy4(diff, diffuse.get());
    copy4(spec, specular.get());
}

Light::Light(Light const& other)
    : SceneObject(other)
{
    copy_parameters(other);
}

// SceneObject's own assignment is not called, which is why name and owner stay. Afterwards both
// objects address the same OpenGL light, so the later send overwrites the earlier one.
Light& Light::operator=(Light const& other)
{
    if (this != &other)
        copy_parameters(other);
    return *this;
}

// Fills the fields that the constructors take no arguments for. Position and colours are still
// uninitialised when it returns; the constructor has to set them next.
void Light::set_defaults()
{
    copy3(spot_dir, DEFAULT_SPOT_DIRECTION);
    spot_exp = 0.0f;
    spot_cutoff = DEFAULT_SPOT_CUTOFF;
    atten_c = 1.0f;
    atten_l = 0.0f;
    atten_q = 0.0f;
    light_assn = NO_LIGHT;
}

void Light::copy_parameters(Light const& other)
{
    copy4(pos, other.pos);
    copy4(ambience, other.ambience);
    copy4(diff, other.diff);
    copy4(spec, other.spec);
    copy3(spot_dir, other.spot_dir);
    spot_exp = other.spot_exp;
    spot_cutoff = other.spot_cutoff;
    atten_c = other.atten_c;
    atten_l = other.atten_l;
    atten_q = other.atten_q;
    light_assn = other.light_assn;
}

// The array setters copy the values, four floats for position and colours and three for the spot
// direction, so the caller's array need not outlive the call.
void Light::set_position(float const* position) { copy4(pos, position); }

void Light::set_position(Vertex3D const& position, float w)
{
    pos[0] = position.x();
    pos[1] = position.y();
    pos[2] = position.z();
    // With w at 0 OpenGL treats x, y, z as a direction to a distant light, otherwise as a point.
    pos[3] = w;
}

void Light::set_ambience(float const* color) { copy4(ambience, color); }
void Light::set_diffuse(float const* color) { copy4(diff, color); }
void Light::set_specular(float const* color) { copy4(spec, color); }
void Light::set_spot_direction(float const* direction) { copy3(spot_dir, direction); }

void Light::set_spot_direction(Vertex3D const& direction)
{
    spot_dir[0] = direction.x();
    spot_dir[1] = direction.y();
    spot_dir[2] = direction.z();
}

void Light::set_spot_exponent(float exponent) { spot_exp = exponent; }
void Light::set_spot_cutoff(float cutoff) { spot_cutoff = cutoff; }
void Light::set_constant_attenuation(float c) { atten_c = c; }
void Light::set_linear_attenuation(float l) { atten_l = l; }
void Light::set_quadratic_attenuation(float q) { atten_q = q; }

void Light::set_attenuation(float c, float l, float q)
{
    atten_c = c;
    atten_l = l;
    atten_q = q;
}

void Light::get_position(float* out) const { copy4(out, pos); }
void Light::get_ambience(float* out) const { copy4(out, ambience); }
void Light::get_diffuse(float* out) const { copy4(out, diff); }
void Light::get_specular(float* out) const { copy4(out, spec); }
void Light::get_spot_direction(float* out) const { copy3(out, spot_dir); }

Vertex3D Light::get_spot_direction() const
{
    return Vertex3D(spot_dir[0], spot_dir[1], spot_dir[2]);
}

float Light::get_spot_exponent() const { return spot_exp; }
float Light::get_spot_cutoff() const { return spot_cutoff; }
float Light::get_constant_attenuation() const { return atten_c; }
float Light::get_linear_attenuation() const { return atten_l; }
float Light::get_quadratic_attenuation() const { return atten_q; }

void Light::get_attenuation(float* out) const
{
    out[0] = atten_c;
    out[1] = atten_l;
    out[2] = atten_q;
}

// Mask bits combine: 0x41 sends the position and the spot cutoff. OpenGL transforms position and
// spot direction by the modelview matrix current at the call, so send them again after the view
// changes.
void Light::send(unsigned int mask)
{
    if (light_assn == NO_LIGHT)
        throw exInvalidLight();
    if (mask & POSITION)
        glLightfv(light_assn, GL_POSITION, pos);
    if (mask & AMBIENCE)
        glLightfv(light_assn, GL_AMBIENT, ambience);
    if (mask & DIFFUSE)
        glLightfv(light_assn, GL_DIFFUSE, diff);
    if (mask & SPECULAR)
        glLightfv(light_assn, GL_SPECULAR, spec);
    if (mask & SPOT_DIRECTION)
        glLightfv(light_assn, GL_SPOT_DIRECTION, spot_dir);
    if (mask & SPOT_EXPONENT)
        glLightf(light_assn, GL_SPOT_EXPONENT, spot_exp);
    if (mask & SPOT_CUTOFF)
        glLightf(light_assn, GL_SPOT_CUTOFF, spot_cutoff);
    if (mask & CONSTANT_ATTENUATION)
        glLightf(light_assn, GL_CONSTANT_ATTENUATION, atten_c);
    if (mask & LINEAR_ATTENUATION)
        glLightf(light_assn, GL_LINEAR_ATTENUATION, atten_l);
    if (mask & QUADRATIC_ATTENUATION)
        glLightf(light_assn, GL_QUADRATIC_ATTENUATION, atten_q);
}

void Light::send_to(unsigned int light, unsigned int mask)
{
    // Unsigned arithmetic: a number below GL_LIGHT0 wraps round and is refused too.
    if (light - GL_LIGHT0 >= static_cast<unsigned int>(get_max_lights()))
        throw exInvalidLight();
    // Stored only after the check, so a refused number leaves the earlier assignment in place.
    // With 8 lights, GL_LIGHT0 + 7 passes and GL_LIGHT0 + 8 throws.
    light_assn = light;
    send(mask);
}

void Light::remove_light_assignment()
{
    // The OpenGL light keeps its last values; send() throws from here on until send_to() assigns a
    // light again.
    light_assn = NO_LIGHT;
}

void Light::dim(float factor)
{
    // Alpha is scaled along with the colour, and repeated calls multiply: a diffuse value of 1
    // dimmed twice by 0.5 ends at 0.25. The old specular colour is lost, so a factor above 1
    // cannot bring it back.
    for (int i = 0; i < 4; ++i) {
        ambience[i] *= factor;
        diff[i] *= factor;
        spec[i] = 0.0f;
    }
    // send() would throw for an unassigned light; its dimmed values simply wait for a later
    // send_to().
    if (light_assn != NO_LIGHT)
        send(AMBIENCE | DIFFUSE | SPECULAR);
}

int Light::get_max_lights()
{
    // Zero stands for not yet asked, so the query is repeated until OpenGL has given a nonzero
    // limit.
    if (max_lights == 0)
        glGetIntegerv(GL_MAX_LIGHTS, &max_lights);
    return max_lights;
}

} // namespace tg7
