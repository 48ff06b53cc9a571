/*
 * Implements a centred box whose extents are halved on the fly to get its bounds, for point and
 * overlap tests and for scaling the current OpenGL matrix.
 */
#include <GL/glew.h>

#include "box3d.h"

namespace tg7 {

Box3D::Box3D() : w(0), h(0), l(0) {}

Box3D::Box3D(real w, real h, real l) : w(w), h(h), l(l) {}

Box3D::Box3D(real w, real h, real l, Vertex3D const& centre) : w(w), h(h), l(l), position(centre) {}

real& Box3D::operator[](int i)
{
    switch (i) {
    case 0:
        return w;
    case 1:
        return h;
    case 2:
        return l;
    default:
        throw exInvalidIndex();
    }
}

real const& Box3D::operator[](int i) const
{
    // Dropping const is harmless here, as the other overload only selects a reference and writes
    // nothing.
    return const_cast<Box3D&>(*this)[i];
}

// A zero or negative extent contains no point, because no value lies strictly between its bounds.
bool Box3D::operator*(Vertex3D const& p) const
{
    Vertex const& q = p;
    return q[0] > position.x() - 0.5f * w && q[0] < position.x() + 0.5f * w
        && q[1] > position.y() - 0.5f * h && q[1] < position.y() + 0.5f * h
        && q[2] > position.z() - 0.5f * l && q[2] < position.z() + 0.5f * l;
}

// The boxes overlap if their intervals meet on all three axes. Widths of 2 centred at x = 0 and x
// = 2 meet at 1 and count.
bool Box3D::operator*(Box3D const& o) const
{
    return position.x() - 0.5f * w <= o.position.x() + 0.5f * o.w
        && o.position.x() - 0.5f * o.w <= position.x() + 0.5f * w
        && position.y() - 0.5f * h <= o.position.y() + 0.5f * o.h
        && o.position.y() - 0.5f * o.h <= position.y() + 0.5f * h
        && position.z() - 0.5f * l <= o.position.z() + 0.5f * o.l
        && o.position.z() - 0.5f * o.l <= position.z() + 0.5f * l;
}

void Box3D::gl_scale(float f) const
{
    glScalef(w * f, h * f, l * f);
}

}  // namespace tg7
