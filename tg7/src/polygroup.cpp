#include "polygroup.h"

#include "poly.h"
#include "scene.h"

#include <algorithm>

namespace tg7 {

namespace {

// Seed of the bounds search: the real nearest to 1e12.
real const BOUNDS_SEED = 1e12f;

} // namespace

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
    Members::push_back(it);
    p->set_group_assignment(this);
}

void PolyGroup::remove(PolyPosition it)
{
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
    Vertex3D lo(BOUNDS_SEED, BOUNDS_SEED, BOUNDS_SEED);
    Vertex3D hi(-BOUNDS_SEED, -BOUNDS_SEED, -BOUNDS_SEED);
    for (PolyPosition it : static_cast<Members const&>(*this)) {
        Poly const& p = **it;
        for (uint i = 0; i < p.size(); ++i) {
            Vertex3D const& v = p[i];
            for (int j = 0; j < 3; ++j) {
                if (v[j] < lo[j])
                    lo[j] = v[j];
                if (v[j] > hi[j])
                    hi[j] = v[j];
            }
        }
    }
    Vertex3D c;
    for (int j = 0; j < 3; ++j)
        c[j] = static_cast<real>(double(hi[j]) - 0.5 * (double(hi[j]) - double(lo[j])));
    return Box3D(hi.x() - lo.x(), hi.y() - lo.y(), hi.z() - lo.z(), c);
}

std::list<PolyGroup::PolyPosition> const PolyGroup::poly_list() const
{
    return Members(*this);
}

} // namespace tg7
