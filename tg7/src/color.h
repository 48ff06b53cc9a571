#ifndef TG7_COLOR_H
#define TG7_COLOR_H

#include <GL/glew.h>

#include "types.h"

namespace tg7 {

// An RGBA colour laid out as OpenGL's material and light calls take it.
class Color {
public:
    // Not part of the exGeneric family: a handler for exGeneric does not catch it.
    class exInvalidConstruction {};

    Color();                                // the current OpenGL colour; needs a current context
    Color(real r, real g, real b, real a);
    Color(real r, real g, real b);          // alpha 1
    Color(real const* c, unsigned int n);   // n is 3 (alpha 1) or 4, else exInvalidConstruction

    GLfloat& r() { return col[0]; }
    GLfloat& g() { return col[1]; }
    GLfloat& b() { return col[2]; }
    GLfloat& a()  // marks the alpha as used
    {
        use_alpha = true;
        return col[3];
    }
    GLfloat const& r() const { return col[0]; }
    GLfloat const& g() const { return col[1]; }
    GLfloat const& b() const { return col[2]; }
    GLfloat const& a() const { return col[3]; }

    GLfloat const* get() const { return col; }  // r, g, b, a

    void gl_specify_primary() const;  // glColor4fv

protected:
    GLfloat col[4];
    bool use_alpha;  // alpha given explicitly or reached for writing; informational only
};

}  // namespace tg7

#endif
