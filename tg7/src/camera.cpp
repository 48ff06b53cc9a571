/*
 * Holds a viewpoint and multiplies the matching view transform onto the current OpenGL matrix.
 * Setters only change stored values, so apply() must be called again for them to take effect.
 */
#include <GL/glew.h>
#include <GL/glu.h>

#include "camera.h"

namespace tg7 {

Camera::Camera() : la_up(0, 1, 0), look_at_mode(false) {}

Camera::Camera(Vertex3D const& position, Vertex3D const& orientation)
    : position(position), la_up(0, 1, 0), orientation(orientation), look_at_mode(false)
{
}

Camera::Camera(Vertex3D const& position, Vertex3D const& target, Vertex3D const& up)
    : position(position), la_target(target), la_up(up), look_at_mode(true)
{
}

// Target and orientation are stored separately, so switching modes loses neither.
void Camera::use_look_at(bool on)
{
    look_at_mode = on;
}

bool Camera::using_look_at() const
{
    return look_at_mode;
}

void Camera::set_position(Vertex3D const& p)
{
    position = p;
}

void Camera::set_orientation(Vertex3D const& o)
{
    orientation = o;
}

void Camera::set_target(Vertex3D const& t)
{
    la_target = t;
}

void Camera::set_up_vector(Vertex3D const& u)
{
    la_up = u;
}

// Moves along the world axes, whatever way the camera faces.
void Camera::shift_position(float dx, float dy, float dz)
{
    position.x() += dx;
    position.y() += dy;
    position.z() += dz;
}

void Camera::shift_orientation(float dx, float dy, float dz)
{
    orientation.x() += dx;
    orientation.y() += dy;
    orientation.z() += dz;
}

Vertex3D Camera::get_position() const
{
    return position;
}

Vertex3D Camera::get_target() const
{
    return la_target;
}

Vertex3D Camera::get_up_vector() const
{
    return la_up;
}

Vertex3D Camera::get_orientation() const
{
    return orientation;
}

// Neither selects a matrix mode nor loads the identity; the caller must do both as needed.
void Camera::apply() const
{
    if (look_at_mode) {
        gluLookAt(position.x(), position.y(), position.z(), la_target.x(), la_target.y(), la_target.z(),
                  la_up.x(), la_up.y(), la_up.z());
        return;
    }
    // This is the inverse of the camera's placement, hence the negated values. Points are
    // transformed in reverse call order, so the translation comes last to make the rotations turn
    // about the camera.
    glRotatef(-orientation.x(), 1, 0, 0);
    glRotatef(-orientation.y(), 0, 1, 0);
    glRotatef(-orientation.z(), 0, 0, 1);
    glTranslatef(-position.x(), -position.y(), -position.z());
}

}  // namespace tg7
