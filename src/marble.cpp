/*
 * Moves, collides and draws the game's round bodies. Marble::init must run first, with an OpenGL
 * context: it builds the sphere lists, the material and the wall list that all bodies share, and
 * the constructor throws without them. Once set_free has been called, each processing call moves a
 * body by one logic step, applies floor, friction and walls, and works out the life it has left.
 * Contact between two bodies is separate: colliding tests a pair and collision_reaction changes
 * both. draw only reads the results, fading a body during its last second.
 */
#include "marble.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "arena_constants.h"
#include "gameloop.h"
#include "korvanade.h"
#include "tg7/src/material.h"
#include "tg7/src/poly.h"
#include "tg7/src/scene.h"

// RADIUS and MASS of the current marble size; every marble made afterwards copies them.
static float RADIUS = arena::NORMAL_MARBLE_RADIUS;
static float MASS = arena::NORMAL_MARBLE_MASS;

GLUquadric* Marble::quadric = nullptr;
GLuint Marble::dl = 0;
// Second list of the pair that starts at dl, holding a sphere of normal radius; 0 while the
// current size is the normal one, when dl serves for pucks too.
GLuint Marble::normal_dl = 0;
Marble::Resolution Marble::res = Marble::MEDIUM;
// Borrowed from the scene given to init and not deleted here, so that scene must outlive every
// later processing call.
std::list<tg7::Poly*> Marble::coll_polys;
tg7::Material* Marble::mat = nullptr;

namespace {

struct SizeClass {
    float radius;
    float mass;
};

// By GameLoop::MarbleSize; any other value counts as normal.
SizeClass size_class(int size)
{
    switch (size) {
    case GameLoop::MS_SMALL:
        return {0.15f, 0.5f};
    case GameLoop::MS_BIG:
        return {0.4f, 4.0f};
    case GameLoop::MS_HUGE:
        return {1.5f, 20.0f};
    default:
        return {arena::NORMAL_MARBLE_RADIUS, arena::NORMAL_MARBLE_MASS};
    }
}

// The number serves as both the slices and the stacks of the sphere, so doubling it makes four
// times as many faces.
int slices_for(Marble::Resolution res)
{
    switch (res) {
    case Marble::LOW:
        return 8;
    case Marble::HIGH:
        return 32;
    default:
        return 16;
    }
}

float const MARBLE_AMBIENT[4] = {0.5f, 0.5f, 0.5f, 1.0f};
float const MARBLE_DIFFUSE[4] = {0.9f, 0.9f, 0.9f, 1.0f};
float const MARBLE_SPECULAR[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float const MARBLE_EMISSION[4] = {0.0f, 0.0f, 0.0f, 1.0f};
float const MARBLE_SHININESS = 84.0f;

// The shadows' colour is black at this alpha; a fading body's shadow fades with it.
float const SHADOW_ALPHA = 0.2f;

// Two bodies whose centres coincide have no direction between them; they are pushed apart along x.
tg7::Vector3D const COINCIDENT_NORMAL(1.0f, 0.0f, 0.0f);

unsigned int flags_of(tg7::Poly const& p)
{
    return static_cast<unsigned int>(p.get_user_data());
}

void limit_speed(tg7::Vector3D& v, float limit)
{
    // With a positive limit, only a vector longer than zero gets here, so normalize has a
    // direction to work with.
    if (v.length() > limit) {
        v.normalize();
        v *= limit;
    }
}

// The wall's footprint in the x-z plane: from corner 0 to the first later corner with another
// x or z. False when every corner stands above corner 0, so that the wall has no footprint.
bool wall_footprint(tg7::Poly const& p, float* v)
{
    if (p.size() == 0)
        return false;
    tg7::Vertex3D const& first = p[0];
    // With corners (2,0,5), (2,3,5) and (6,3,5), the second stands above the first and is passed
    // over; the footprint runs from (2,5) to (6,5).
    for (tg7::uint i = 1; i < p.size(); ++i) {
        tg7::Vertex3D const& c = p[i];
        if (c.x() != first.x() || c.z() != first.z()) {
            v[0] = first.x();
            v[1] = first.z();
            v[2] = c.x();
            v[3] = c.z();
            return true;
        }
    }
    return false;
}

// Per-corner normals of a triangle along the pit edges: upright at |z| = 12, where the field
// floor meets the pit, and the scene's own normal elsewhere.
void set_flat_edge_normals(tg7::Scene const& scene, tg7::Poly& p)
{
    std::vector<tg7::Vector3D> normals;
    for (tg7::uint i = 0; i < 3; ++i) {
        tg7::Vertex3D const& corner = p[i];
        // The inner fabs lets one test serve the edges at both ends of the field, positive and
        // negative z.
        if (std::fabs(std::fabs(corner.z()) - arena::PIT_START_Z) < arena::PIT_EDGE_TOLERANCE)
            normals.push_back(tg7::Vector3D(0.0f, 1.0f, 0.0f));
        else
            normals.push_back(scene.get_normal(p(i)));
    }
    p.set_normal_overrides(normals);
}

}  // namespace

// Radius and mass are copied here, so a later init with another size leaves this body's physics
// alone. Life is counted from construction, not from set_free: time spent waiting is taken off at
// the first processing call after release.
Marble::Marble(tg7::Vertex3D const& pos, GameLoop& parent)
    : tg7::Vertex3D(pos),
      parent(parent),
      remaining_time(LIFE_TIME),
      mass(MASS),
      radius(RADIUS),
      height(RADIUS),
      drawing_scale_factor(1.0f),
      free(false),
      is_puck(false),
      start_time(logic_time),
      delta(0.0f, 0.0f, 0.0f)
{
    if (!quadric || !dl)
        throw std::runtime_error("Marble::init() must be called before using this class!!");
}

Marble::~Marble() = default;

// ---- class-wide resources

void Marble::init(tg7::Scene const* scene, Resolution detail, int size)
{
    // Makes a repeated init release the previous quadric, lists and material; on the first call
    // there is nothing to release.
    shutdown();

    quadric = gluNewQuadric();
    if (!quadric)
        throw std::runtime_error("Memory allocation failure (gluNewQuadric)!");
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluQuadricOrientation(quadric, GLU_OUTSIDE);

    SizeClass const sc = size_class(size);
    RADIUS = sc.radius;
    MASS = sc.mass;
    // Exact comparison works because size_class returns this same constant for the normal size.
    bool const second_list = RADIUS != arena::NORMAL_MARBLE_RADIUS;

    res = detail;
    int const slices = slices_for(res);

    mat = new tg7::Material(nullptr, MARBLE_AMBIENT, MARBLE_DIFFUSE, MARBLE_SPECULAR, MARBLE_EMISSION,
                            MARBLE_SHININESS, nullptr);
    mat->use_list(true);

    // glGenLists reserves consecutive names, which is why the second list can be dl + 1.
    dl = glGenLists(second_list ? 2 : 1);
    compile_sphere(dl, RADIUS, slices);
    if (second_list) {
        normal_dl = dl + 1;
        compile_sphere(normal_dl, arena::NORMAL_MARBLE_RADIUS, slices);
    }

    build_wall_list(*scene);
}

// The enable and disable calls are recorded in the list, not executed here. Each glCallList
// therefore leaves face culling off, and 2D texturing off on the texture unit active at that
// moment.
void Marble::compile_sphere(GLuint list, float r, int detail)
{
    glNewList(list, GL_COMPILE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    gluSphere(quadric, r, detail, detail);
    glDisable(GL_CULL_FACE);
    glEndList();
}

// The walls in scene order, and the normal overrides of the pit-edge triangles. A wall without a
// footprint and a flagged polygon that is not a triangle are left out with a warning.
void Marble::build_wall_list(tg7::Scene const& scene)
{
    coll_polys.clear();
    // Counts every polygon of the scene, walls or not, so the number in a warning is the position
    // in the scene.
    int index = 0;
    for (tg7::Poly* p : scene) {
        unsigned int const flags = flags_of(*p);
        if (flags & arena::WALL_FLAG) {
            float footprint[4];
            if (wall_footprint(*p, footprint))
                coll_polys.push_back(p);
            else
                std::cerr << "Warning: wall polygon " << index
                          << " has no two corners apart in x or z; it stops nothing\n";
        }
        if (flags & arena::FLAT_EDGE_NORMALS_FLAG) {
            if (p->size() == 3)
                set_flat_edge_normals(scene, *p);
            else
                std::cerr << "Warning: polygon " << index << " has " << p->size()
                          << " corners; only a triangle gets pit-edge normals\n";
        }
        ++index;
    }
}

// May be called repeatedly, since each handle is cleared after release. The lists belong to an
// OpenGL context, so call this while that context is still current. The wall list is left for the
// next init to clear.
void Marble::shutdown()
{
    if (quadric) {
        gluDeleteQuadric(quadric);
        quadric = nullptr;
    }
    if (dl) {
        glDeleteLists(dl, normal_dl ? 2 : 1);
        dl = 0;
        normal_dl = 0;
    }
    delete mat;
    mat = nullptr;
}

Marble::Resolution Marble::get_current_resolution()
{
    return res;
}

// ---- state

void Marble::set_velocity(tg7::Vertex3D const& v)
{
    // processing adds the whole vector once per call, so v is a distance per logic step, not per
    // second.
    delta = v;
}

void Marble::set_free()
{
    free = true;
}

bool Marble::is_free() const
{
    return free;
}

tg7::Vector3D const& Marble::get_delta() const
{
    return delta;
}

float Marble::get_radius() const
{
    return radius;
}

bool Marble::done() const
{
    // The exact test is reliable because processing clamps the time at exactly 0.
    return remaining_time == 0.0f;
}

// Shifts start_time so that the next processing call arrives at rtime; remaining_time itself is
// unchanged until then. For rtime 1 the start moves to LIFE_TIME - 1 seconds before now. A body
// already in its last second is left alone, so its fade never jumps back. Adding 0.5 makes the
// cast round a positive sum to the nearest tick.
void Marble::set_remaining_time(float rtime)
{
    if (remaining_time > 1.0f)
        start_time = static_cast<int>(logic_time + (static_cast<double>(rtime) - LIFE_TIME) *
                                                       arena::UPDATES_PER_SECOND + 0.5);
}

// ---- physics

void Marble::processing()
{
    if (!free)
        return;

    *this += delta;

    // The floor depends only on z, so a body that crosses the pit's edge gets the other floor
    // height in the same step.
    float const floor = std::fabs(z()) >= arena::PIT_START_Z ? arena::PIT_FLOOR_Y : arena::FIELD_FLOOR_Y;
    // This holds for a resting body too, as its top is above the floor; the clamp below then lifts
    // it back, changing the position but not delta.
    if (y() + height > floor)
        delta.y() -= GameLoop::GRAVITY;
    if (y() - height < floor)
        y() = floor + height;

    float const speed = delta.length();
    if (speed > 0.0f)
        delta *= 1.0f - DECELLERATION;
    // Friction only scales the velocity and would never bring it to zero, so a body this slow is
    // stopped outright.
    if (speed <= DECELLERATION)
        delta = tg7::Vector3D(0.0f, 0.0f, 0.0f);

    // Tested after the move and the friction; at most one wall, the first touching one in list
    // order, acts per step.
    if (tg7::Poly* wall = intersect_poly())
        bounce_off(*wall);

    // Age is counted in logic ticks, so changing the timer's rate changes how long a life lasts on
    // the clock.
    float const age = static_cast<float>(logic_time - start_time) / arena::UPDATES_PER_SECOND;
    remaining_time = std::max(0.0f, LIFE_TIME - age);
}

// Pushes the body out along the wall's face normal by its radius times its horizontal speed
// and reflects its horizontal velocity. A body already moving out of the wall keeps its velocity:
// reflecting it would send it back in.
void Marble::bounce_off(tg7::Poly& wall)
{
    tg7::Vector3D n = wall.calc_normal(true);
    tg7::Vector3D i(-delta.x(), 0.0f, -delta.z());
    // Without horizontal movement there is no direction to normalize or reflect, so the body is
    // left where it is.
    float const speed = i.length();
    if (speed == 0.0f)
        return;
    i.normalize();
    *this += n * (radius * speed);

    float const into = n * i;
    if (into < 0.0f)
        return;
    // i is the reversed direction of travel, mirrored here about the normal. With n = (1,0,0) and
    // delta = (-0.3,0,0.4), speed is 0.5, i is (0.6,0,-0.8) and into is 0.6, giving (0.6,0,0.8)
    // and, once scaled by speed, (0.3,0,0.4).
    delta = n * (2.0f * into) - i;
    if (delta.length() != 0.0f) {
        delta.normalize();
        delta *= speed;
    }
}

tg7::Poly* Marble::intersect_poly() const
{
    bool const above_pit = y() >= arena::PIT_BODY_MAX_Y;
    for (tg7::Poly* p : coll_polys) {
        // A cheap rejection measured from the wall's centre: however long a wall is, it stops only
        // bodies within this radius of that centre.
        if (distance_squared(p->get_center()) >= arena::WALL_SEARCH_RADIUS_SQ)
            continue;
        if ((flags_of(*p) & arena::PIT_WALL_FLAG) && above_pit)
            continue;
        float footprint[4];
        if (wall_footprint(*p, footprint) && line_int_xz_plane(footprint))
            return p;
    }
    return nullptr;
}

// Separating axes of the body's square footprint (half-size radius, axis-aligned) and the segment.
bool Marble::line_int_xz_plane(float const* v) const
{
    float const x1 = v[0], z1 = v[1], x2 = v[2], z2 = v[3];
    float nx = x1 - x2, nz = z1 - z2, ny = 0.0f;
    // Taken before the next line turns nx and nz into a unit direction and loses the length.
    float const half = tg7::vector_length_f(nx, 0.0f, nz) / 2.0f;
    tg7::normalize_vector_f(&nx, &ny, &nz);

    float const cx = std::min(x1, x2) + std::fabs(x1 - x2) / 2.0f;
    float const cz = std::min(z1, z2) + std::fabs(z1 - z2) / 2.0f;
    float const mx = x() - cx, mz = z() - cz;
    float const r = radius;

    // The first two tests compare extents along x and z, the third the distance across the
    // segment, which matters for slanted walls. For a wall from (0,0) to (4,0) and radius 0.25, a
    // body at (3,0.2) gives 1 <= 2.25, 0.2 <= 0.25 and 0.2 <= 0.25, so it touches; at (5,0) the
    // first test fails with 3.
    return std::fabs(mx) <= half * std::fabs(nx) + r && std::fabs(mz) <= half * std::fabs(nz) + r &&
           std::fabs(mx * nz - mz * nx) <= r * std::fabs(nx) + r * std::fabs(nz);
}

// Solves the polygon's plane for y at the body's x and z. With normal (-0.6,0.8,0), corner (0,1,0)
// and x = 4, the height is 1 + 2.4 / 0.8 = 4. The polygon must not be vertical, as n.y() is the
// divisor.
float Marble::get_height(tg7::Poly* p) const
{
    tg7::Vector3D const& n = p->calc_normal(true);
    tg7::Vertex3D const& c = (*p)[0];
    return c.y() - (n.x() * (x() - c.x()) + n.z() * (z() - c.z())) / n.y();
}

bool Marble::colliding(Marble const& other) const
{
    float const reach = radius + other.radius;
    return distance_squared(other) < reach * reach;
}

// Meant for a pair that colliding has accepted: the absolute values below would push separated
// bodies further apart as well. n points from other towards this body.
void Marble::collision_reaction(Marble& other)
{
    tg7::Vector3D n = *this - other;
    if (n.length() == 0.0f)
        n = COINCIDENT_NORMAL;
    else
        n.normalize();

    // Impulse of a fully elastic hit. With both masses 1 and other arriving at 0.2 against a body
    // at rest, k is 1 and the impulse 0.2: other stops and this body leaves at 0.2.
    float const k = 2.0f * mass * other.mass / (mass + other.mass);
    float const impulse = std::fabs(k * ((delta - other.delta) * n));

    // Measured once, before either body moves. Each is then shifted by the full overlap: centres
    // 0.5 apart with radii adding up to 0.6 end 0.7 apart, clear of each other.
    float const overlap = std::fabs(distance(other) - (radius + other.radius));
    *this += n * overlap;
    other -= n * overlap;

    delta += n * (impulse / mass);
    other.delta -= n * (impulse / other.mass);
    delta.y() = 0.0f;
    other.delta.y() = 0.0f;

    // Speed is distance per step, so a hit sends no body further than its own radius in one step,
    // which helps keep it from jumping over a wall between two tests.
    limit_speed(delta, radius);
    limit_speed(other.delta, other.radius);
}

// ---- drawing

void Marble::draw(bool shadow)
{
    if (shadow && (!free || y() < 0.0f))
        return;

    bool const fading = remaining_time <= 1.0f;
    if (fading) {
        begin_fade(shadow, remaining_time);
        if (!shadow) {
            // These settings and the material below must follow begin_fade, whose attribute push
            // lets end_fade restore them. Alpha is taken from the lit colour instead of a texture,
            // and the lit colour's alpha is that of the diffuse material, here the remaining time.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
            float const* d = mat->get_diffuse();
            float const faded[4] = {d[0], d[1], d[2], remaining_time};
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, faded);
        }
    }

    glPushMatrix();
    glTranslatef(x(), y(), z());
    if (drawing_scale_factor != 0.0f)
        glScalef(drawing_scale_factor, drawing_scale_factor, drawing_scale_factor);
    // The list switches 2D texturing off on the active unit; running it on unit 1 keeps unit 0's
    // texture on the body. A shadow is drawn on the current unit and so loses its texture.
    bool const second_unit = !shadow && glActiveTexture;
    if (second_unit)
        glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    // A puck keeps the normal size on screen whatever size the marbles have.
    glCallList(is_puck && normal_dl ? normal_dl : dl);
    if (second_unit)
        glActiveTexture(GL_TEXTURE0);
    glPopMatrix();

    if (fading)
        end_fade(shadow);
}

// end_fade must get the same shadow value, because only the body's branch pushes attributes. A
// shadow with half a second left is drawn at alpha 0.2 * 0.5 = 0.1.
void Marble::begin_fade(bool shadow, float alpha)
{
    if (shadow) {
        glColor4f(0.0f, 0.0f, 0.0f, SHADOW_ALPHA * alpha);
        return;
    }
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The depth mask is in none of the pushed groups, so end_fade has to switch it back on itself.
    glDepthMask(GL_FALSE);
}

void Marble::end_fade(bool shadow)
{
    if (shadow) {
        // Back to the full shadow alpha, so that the next body's shadow does not inherit the faded
        // one.
        glColor4f(0.0f, 0.0f, 0.0f, SHADOW_ALPHA);
        return;
    }
    glPopAttrib();
    glDepthMask(GL_TRUE);
}

// The state set here stays in force after the return, for the bodies drawn next.
void Marble::setup_env()
{
    bool const env = parent.cref_env_mapping_on;
    if (env) {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        if (parent.get_arena_theme() == GameLoop::ARENA_ISLAND) {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE0);
        } else {
            // Replace shows the environment texture alone, without the lit colour; the island
            // arena multiplies the texture in instead.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        }
    }
    mat->apply();
    if (env)
        glEnable(GL_TEXTURE_2D);
}
