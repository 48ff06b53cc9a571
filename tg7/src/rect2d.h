#ifndef TG7_RECT2D_H
#define TG7_RECT2D_H

#include "exceptions.h"
#include "types.h"
#include "vertex.h"

namespace tg7 {

// An axis-aligned rectangle given by its full width and height and its centre.
class Rect2D {
public:
    class exInvalidIndex : public exGeneric {};

    Rect2D();                                         // 0 x 0 at (0, 0)
    Rect2D(real w, real h);                           // at (0, 0)
    Rect2D(real w, real h, Vertex2D const& centre);
    Rect2D(Vertex2D const& a, Vertex2D const& b);     // opposite corners, in either order

    real& operator[](int i);  // 0 width, 1 height, else exInvalidIndex
    real const& operator[](int i) const;

    Vertex2D const& get_position() const { return position; }  // the centre
    Vertex2D& get_position() { return position; }

    bool operator*(Vertex2D const& p) const;  // p strictly inside (an edge point is outside)
    bool operator*(Rect2D const& o) const;    // overlap, shared edges and corners included

protected:
    real w;
    real h;
    Vertex2D position;
};

}  // namespace tg7

#endif
