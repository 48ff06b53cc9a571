#ifndef TG7_CAMERA_H
#define TG7_CAMERA_H

#include "vertex.h"

namespace tg7 {

// A viewpoint that multiplies the current OpenGL matrix by its viewing transform: either a
// position with rotation angles (orientation mode) or a position, target and up vector (look-at mode).
class Camera {
public:
    Camera();  // at the origin, no rotation, up (0, 1, 0), orientation mode
    Camera(Vertex3D const& position, Vertex3D const& orientation);  // degrees about x, y, z; orientation mode
    Camera(Vertex3D const& position, Vertex3D const& target, Vertex3D const& up);  // look-at mode
    Camera(Camera const& o) = default;
    Camera& operator=(Camera const& o) = default;

    void use_look_at(bool on);
    bool using_look_at() const;

    void set_position(Vertex3D const& p);
    void set_orientation(Vertex3D const& o);
    void set_target(Vertex3D const& t);
    void set_up_vector(Vertex3D const& u);
    void shift_position(float dx, float dy, float dz);
    void shift_orientation(float dx, float dy, float dz);  // degrees

    Vertex3D get_position() const;
    Vertex3D get_target() const;
    Vertex3D get_up_vector() const;
    Vertex3D get_orientation() const;

    // Multiplies the current matrix only: no mode change, identity load, push or pop.
    void apply() const;

private:
    Vertex3D position;
    Vertex3D la_target;
    Vector3D la_up;
    Vector3D orientation;
    bool look_at_mode;
};

}  // namespace tg7

#endif
