// The OpenGL side of the vertex types, kept apart from their arithmetic.
#include <GL/glew.h>

#include "vertex.h"

namespace tg7 {

// The calls ending in fv below read v directly as an array of GLfloat.
static_assert(sizeof(GLfloat) == sizeof(real), "real must be GLfloat");

void Vertex3D::transform()
{
    GLfloat m[16];
    // Needs a current OpenGL context and takes the matrix as it stands at this moment. The 16
    // values arrive column by column, as transform(m) indexes them.
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    transform(m);
}

void Vertex3D::gl_specify() const
{
    glVertex3fv(v);
}

void Vertex3D::gl_specify_normal() const
{
    glNormal3fv(v);
}

void Vertex3D::gl_specify_texcoord() const
{
    glTexCoord3fv(v);
}

void Vertex3D::gl_translate() const
{
    glTranslatef(v[0], v[1], v[2]);
}

void Vertex3D::gl_scale() const
{
    glScalef(v[0], v[1], v[2]);
}

void Vertex2D::gl_specify() const
{
    glVertex2fv(v);
}

void Vertex2D::gl_specify_texcoord() const
{
    glTexCoord2fv(v);
}

}  // namespace tg7
