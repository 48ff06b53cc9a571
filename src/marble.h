#ifndef KORVANADE_MARBLE_H
#define KORVANADE_MARBLE_H

#include <GL/glew.h>
#include <GL/glu.h>

#include <list>

#include "tg7/src/vertex.h"

namespace tg7 {
class Material;
class Poly;
class Scene;
}  // namespace tg7

class GameLoop;

// A ball moving through the arena: the base vertex is its centre. Its physics (processing and
// the collision code) makes no OpenGL calls; the class-wide sphere lists, material and wall list
// are built by init() from the arena scene and shared by every marble.
class Marble : public tg7::Vertex3D {
public:
    enum Resolution { LOW = 0, MEDIUM = 1, HIGH = 2 };  // sphere detail: 8, 16 or 32 slices and stacks

    Marble(tg7::Vertex3D const& pos, GameLoop& parent);  // throws std::runtime_error before init()
    Marble(Marble const& other) = default;
    Marble& operator=(Marble const&) = delete;
    ~Marble() override;

    virtual void processing();                        // one logic update of a free body
    virtual void draw(bool shadow);                   // the sphere, or its shadow form
    virtual bool done() const;                        // its life has run out
    virtual void set_remaining_time(float rtime);     // dies rtime seconds from now, unless fading already
    virtual void collision_reaction(Marble& other);   // separates two touching bodies, exchanges momentum

    // Class-wide resources: the sphere lists, the material and the wall list of this scene.
    static void init(tg7::Scene const* scene, Resolution res, int size);
    static void shutdown();                           // the wall list keeps its entries
    static Resolution get_current_resolution();

    void set_velocity(tg7::Vertex3D const& v);
    void set_free();
    bool is_free() const;
    tg7::Vector3D const& get_delta() const;
    float get_radius() const;
    bool colliding(Marble const& other) const;        // centres nearer than the sum of the radii
    void setup_env();                                 // environment mapping and material for a drawing pass

protected:
    GameLoop& parent;
    float remaining_time;        // seconds of life left
    float mass;
    float radius;                // collision radius, wall footprint half-size, speed limit after a hit
    float height;                // from the centre down to the floor contact
    float drawing_scale_factor;  // 0: no scaling
    bool free;                   // false while the marble is in a shooter's barrel
    bool is_puck;
    int start_time;              // logic_time at which the life started
    tg7::Vector3D delta;         // displacement per logic update

    static tg7::Material* mat;

    // The state of a fading body's drawing: a shadow takes the colour of its alpha; the body itself
    // is blended without depth writes inside saved texture, enable and lighting state.
    static void begin_fade(bool shadow, float alpha);
    static void end_fade(bool shadow);

private:
    friend struct ArenaTestAccess;

    static constexpr float DECELLERATION = 0.005f;  // damping per update 1 - this; slower bodies stop
    static constexpr float LIFE_TIME = 10.0f;       // seconds

    tg7::Poly* intersect_poly() const;              // the first wall the body overlaps, or null
    bool line_int_xz_plane(float const* v) const;   // the body's square footprint against (x1, z1, x2, z2)
    float get_height(tg7::Poly* p) const;           // p's plane height at the body's x and z

    void bounce_off(tg7::Poly& wall);
    static void build_wall_list(tg7::Scene const& scene);
    static void compile_sphere(GLuint list, float radius, int detail);

    static GLUquadric* quadric;
    static GLuint dl;          // sphere of the current marble radius
    static GLuint normal_dl;   // sphere of the normal radius, when the current size is another
    static Resolution res;
    static std::list<tg7::Poly*> coll_polys;
};

#endif
