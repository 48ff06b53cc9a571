/*
 * Stores full extents and a centre, and works out the edges as centre plus or minus half an extent
 * for each point or overlap test.
 */
#include "rect2d.h"

namespace tg7 {

Rect2D::Rect2D() : w(0), h(0) {}

Rect2D::Rect2D(real w, real h) : w(w), h(h) {}

Rect2D::Rect2D(real w, real h, Vertex2D const& centre) : w(w), h(h), position(centre) {}

Rect2D::Rect2D(Vertex2D const& a, Vertex2D const& b)
{
    // The bounds start at corner a, so corners of any magnitude give the right rectangle.
    real lo[2] = {a.x(), a.y()};
    real hi[2] = {a.x(), a.y()};
    for (int i = 0; i < 2; ++i) {
        if (b[i] < lo[i])
            lo[i] = b[i];
        if (b[i] > hi[i])
            hi[i] = b[i];
    }
    // Corners (4, 1) and (0, 3) give lo (0, 1) and hi (4, 3), so width 4, height 2 and centre (2,
    // 2).
    w = hi[0] - lo[0];
    h = hi[1] - lo[1];
    position = Vertex2D(lo[0] + 0.5f * w, lo[1] + 0.5f * h);
}

real& Rect2D::operator[](int i)
{
    if (i == 0)
        return w;
    if (i == 1)
        return h;
    throw exInvalidIndex();
}

real const& Rect2D::operator[](int i) const
{
    return const_cast<Rect2D&>(*this)[i];
}

bool Rect2D::operator*(Vertex2D const& p) const
{
    Vertex const& q = p;
    return q[0] > position.x() - 0.5f * w && q[0] < position.x() + 0.5f * w
        && q[1] > position.y() - 0.5f * h && q[1] < position.y() + 0.5f * h;
}

bool Rect2D::operator*(Rect2D const& o) const
{
    // On each axis both intervals must start no later than the other ends. Two 2 x 2 rectangles
    // centred at x 0 and 2 meet at 1 <= 1.
    return position.x() - 0.5f * w <= o.position.x() + 0.5f * o.w
        && o.position.x() - 0.5f * o.w <= position.x() + 0.5f * w
        && position.y() - 0.5f * h <= o.position.y() + 0.5f * o.h
        && o.position.y() - 0.5f * o.h <= position.y() + 0.5f * h;
}

}  // namespace tg7
