/*
 * Fades a model by changing the alpha of its materials and hands one material at a time to OpenGL.
 * A changed alpha reaches OpenGL only through a later apply_material, which needs a current
 * context.
 */
#include "extendedmodel.h"

#include <GL/glew.h>

ExtendedModel::ExtendedModel() = default;

ExtendedModel::~ExtendedModel() = default;

void ExtendedModel::set_alpha(float alpha)
{
    for (int i = 0; i < static_cast<int>(m_materials.size()); ++i)
        set_material_alpha(i, alpha);
}

void ExtendedModel::set_material_alpha(int index, float alpha)
{
    if (index < 0 || index >= static_cast<int>(m_materials.size()))
        return;
    // With OpenGL lighting on, a lit vertex takes its alpha from the diffuse colour, so the other
    // colours can stay.
    m_materials[index]->m_diffuse[3] = alpha;
}

void ExtendedModel::apply_material(int index)
{
    if (index < 0 || index >= static_cast<int>(m_materials.size()))
        return;
    Material const& m = *m_materials[index];
    glMaterialfv(GL_FRONT, GL_AMBIENT, m.m_ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, m.m_diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, m.m_specular);
    glMaterialfv(GL_FRONT, GL_EMISSION, m.m_emissive);
    glMaterialf(GL_FRONT, GL_SHININESS, m.m_shininess);
}
