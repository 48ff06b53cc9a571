#ifndef TG7_BOX3D_H
#define TG7_BOX3D_H

#include "exceptions.h"
#include "types.h"
#include "vertex.h"

namespace tg7 {

// An axis-aligned box given by its full extents along x, y and z and its centre.
// Sizes may be negative (the bounds of an empty polygon).
class Box3D {
public:
    class exInvalidIndex : public exGeneric {};

    Box3D();                                                 // 0 x 0 x 0 at (0, 0, 0)
    Box3D(real w, real h, real l);                           // at (0, 0, 0)
    Box3D(real w, real h, real l, Vertex3D const& centre);

    real& operator[](int i);  // 0 w, 1 h, 2 l, else exInvalidIndex
    real const& operator[](int i) const;

    Vertex3D const& get_position() const { return position; }  // the centre
    Vertex3D& get_position() { return position; }

    bool operator*(Vertex3D const& p) const;  // p strictly inside (a face point is outside)
    bool operator*(Box3D const& o) const;     // overlap, touching included

    void gl_scale(float f) const;  // glScalef by the extents times f

protected:
    real w;
    real h;
    real l;
    Vertex3D position;
};

}  // namespace tg7

#endif
