// Drawing of Model with OpenGL, and the model's normals.
//
// Drawing and the normal calculation are still minimal here: they draw and
// compute nothing until the drawing and normals are built. Invalidating the
// normals works.

#include "model.h"

void Model::draw(unsigned int, unsigned int)
{
}

void Model::drawLines()
{
}

void Model::drawPoints()
{
}

void Model::drawJoints()
{
}

void Model::calculateNormals()
{
}

void Model::calculateSkelNormals()
{
}

void Model::calculateFrameNormals(const unsigned int&)
{
}

// Marks every normal stale: the model's and each animation's.
void Model::invalidateNormals()
{
    if (!m_validNormals)
        return;
    for (size_t a = 0; a < m_skelAnims.size(); ++a)
        m_skelAnims[a]->m_normalsValid = false;
    for (size_t a = 0; a < m_frameAnims.size(); ++a)
        m_frameAnims[a]->m_normalsValid = false;
    m_validNormals = false;
}
