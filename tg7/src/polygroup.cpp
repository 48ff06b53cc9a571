/*
 * Keeps group membership consistent in two places: the group's list of positions in the scene's
 * polygon list, and the group pointer inside each polygon. Adding, removing and clearing update
 * both sides, so the polygons must outlive the group or be removed from it first.
 */
#include "polygroup.h"

#include "poly.h"
#include "scene.h"

#include <algorithm>

namespace tg7 {

PolyGroup::PolyGroup()
    : Members(), SceneObject("Untitled"), mat(nullptr), max_smoothing_ang(0)
{
}

PolyGroup::~PolyGroup()
{
    clear();
}

void PolyGroup::set_material(Material* m)
{
    mat = m;
    if (!mat)
        throw exInvalidMaterial();
}

void PolyGroup::set_material(Scene* scene, std::string const& name)
{
    set_material(scene ? scene->lookup_material(name) : nullptr);
}

Material* PolyGroup::get_material() const
{
    return mat;
}

void PolyGroup::set_max_smoothing_angle(float angle)
{
    max_smoothing_ang = angle;
}

float PolyGroup::get_max_smoothing_angle() const
{
    return max_smoothing_ang;
}

void PolyGroup::add(PolyPosition it)
{
    Poly* p = *it;
    if (p->get_group_assignment())
        throw exPolyAlreadyAssigned();
    // The position is stored first, so if the list cannot grow the polygon stays unassigned.
    Members::push_back(it);
    p->set_group_assignment(this);
}

void PolyGroup::remove(PolyPosition it)
{
    // A linear search by position, so a polygon of another group is not found.
    Members::iterator m = std::find(Members::begin(), Members::end(), it);
    if (m == Members::end())
        throw exNotInGroup();
    (**m)->set_group_assignment(nullptr);
    Members::erase(m);
}

void PolyGroup::clear()
{
    for (PolyPosition it : static_cast<Members const&>(*this))
        (*it)->set_group_assignment(nullptr);
    Members::clear();
}

Box3D PolyGroup::bounding_box() const
{
    Poly::Bounds b;
    for (PolyPosition it : static_cast<Members const&>(*this))
        (*it)->extend_bounds(b);
    return b.box();
}

std::list<PolyGroup::PolyPosition> const PolyGroup::poly_list() const
{
    // Callers can remove members while walking this copy.
    return Members(*this);
}

} // namespace tg7
