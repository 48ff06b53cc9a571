/*
 * Builds RGBA colours from the current OpenGL state, from components or from an array, and hands
 * them to OpenGL as the primary colour.
 */
#include "color.h"

namespace tg7 {

Color::Color() : col{0, 0, 0, 1}, use_alpha(false)
{
    glGetFloatv(GL_CURRENT_COLOR, col);
}

Color::Color(real r, real g, real b, real a) : col{r, g, b, a}, use_alpha(true) {}

Color::Color(real r, real g, real b) : col{r, g, b, 1}, use_alpha(false) {}

Color::Color(real const* c, unsigned int n) : col{0, 0, 0, 1}, use_alpha(n == 4)
{
    // Tested before the loop, which would write past col for n above 4.
    if (n != 3 && n != 4)
        throw exInvalidConstruction();
    for (unsigned int i = 0; i < n; ++i)
        col[i] = c[i];
}

void Color::gl_specify_primary() const
{
    glColor4fv(col);
}

}  // namespace tg7
