// The scene's vertex and normal slot arrays, the vertex-to-polygon map,
// smooth normals and the geometric queries over the slots.

#include "scene.h"

#include "poly.h"
#include "polygroup.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace tg7 {

namespace {

// Seed of the bounding-region search.
real const REGION_SEED = 1e12f;

bool is_finite(Vector3D const& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

bool is_zero(Vector3D const& v)
{
    return v.x() == 0 && v.y() == 0 && v.z() == 0;
}

} // namespace

// appending and removing

void Scene::grow_if_full()
{
    if (verts_end_pos < verts.size())
        return;
    // Both arrays grow or neither does: add_vert fills the same slot of each, so a
    // failed allocation must not leave them of different lengths. Once both hold
    // the capacity, the resizes cannot throw.
    std::size_t const grown = verts.size() + ARRAY_GROW_SIZE;
    verts.reserve(grown);
    normals.reserve(grown);
    verts.resize(grown, nullptr);
    normals.resize(grown, nullptr);
}

uint Scene::add_vert(Vertex3D const& vertex)
{
    grow_if_full();
    std::unique_ptr<Vertex3D> v(new Vertex3D(vertex));
    std::unique_ptr<Vertex3D> n(new Vertex3D(0, 0, 0));
    verts[verts_end_pos] = v.release();
    normals[verts_end_pos] = n.release();
    return verts_end_pos++;
}

uint Scene::add_verts(Vertex3D const* vertices, uint count)
{
    uint first = verts_end_pos;
    for (uint i = 0; i < count; ++i)
        add_vert(vertices[i]);
    return first;
}

// Only a slot emptied by remove_vert can be refilled: slots from the append
// position up are neither counted, compacted nor saved.
void Scene::add_vert_at(uint index, Vertex3D const& vertex)
{
    if (index >= verts.size() || index >= verts_end_pos)
        throw exInvalidInsertion(exInvalidInsertion::INVALID_ID);
    if (verts[index])
        throw exInvalidInsertion(exInvalidInsertion::ID_IN_USE);
    std::unique_ptr<Vertex3D> v(new Vertex3D(vertex));
    std::unique_ptr<Vertex3D> n(new Vertex3D(0, 0, 0));
    verts[index] = v.release();
    normals[index] = n.release();
    if (num_invalid_verts > 0)
        --num_invalid_verts;
}

namespace {

bool uses_vertex(Poly const& p, uint index)
{
    for (uint i = 0; i < p.size(); ++i) {
        if (p(i) == index)
            return true;
    }
    return false;
}

} // namespace

void Scene::remove_vert(uint index, bool remove_polys)
{
    if (index >= verts.size())
        throw exInvalidRemoval(exInvalidRemoval::INVALID_ID);
    if (!verts[index])
        throw exInvalidRemoval(exInvalidRemoval::NOT_FOUND);
    if (!remove_polys) {
        for (Poly const* p : static_cast<PolyList&>(*this)) {
            if (uses_vertex(*p, index))
                throw exInvalidRemoval(exInvalidRemoval::IN_USE);
        }
    }
    for (PolyList::iterator it = begin(); it != end();) {
        PolyList::iterator next = std::next(it);
        if (uses_vertex(**it, index)) {
            Poly* p = *it;
            next = erase(it);
            delete p;
        }
        it = next;
    }
    delete verts[index];
    delete normals[index];
    verts[index] = nullptr;
    normals[index] = nullptr;
    ++num_invalid_verts;
    vert_to_poly_map.clear();
}

uint Scene::num_verts() const
{
    return verts_end_pos;
}

// Moves every vertex down over the empty slots below it and renumbers the
// corners: an index drops by one for each empty slot below it.
void Scene::rebuild()
{
    std::vector<Vertex3D*> new_verts(verts.size(), nullptr);
    std::vector<Vertex3D*> new_normals(normals.size(), nullptr);
    std::vector<uint> empties_below(verts_end_pos + std::size_t(1), 0);
    uint c = 0;
    for (uint i = 0; i < verts_end_pos; ++i) {
        empties_below[i + 1] = empties_below[i];
        if (verts[i]) {
            new_verts[c] = verts[i];
            new_normals[c] = normals[i];
            ++c;
        } else {
            ++empties_below[i + 1];
        }
    }
    for (Poly* p : static_cast<PolyList&>(*this)) {
        for (uint& index : static_cast<Poly::Indices&>(*p)) {
            // Strictly below: an empty slot does not shift an index that names it.
            uint below = index < verts_end_pos ? empties_below[index] : empties_below[verts_end_pos];
            index -= below;
        }
    }
    verts.swap(new_verts);
    normals.swap(new_normals);
    verts_end_pos = c;
    vert_to_poly_map.clear();
}

// vertex-to-polygon map

void Scene::generate_vert_to_poly_map()
{
    vert_to_poly_map.clear();
    for (PolyList::iterator it = begin(); it != end(); ++it) {
        for (uint i = 0; i < (*it)->size(); ++i)
            vert_to_poly_map.emplace((**it)(i), it);
    }
    if (vert_to_poly_map.empty())
        vert_to_poly_map.emplace(std::numeric_limits<uint>::max(), end());
}

Scene::VertToPolyMap const& Scene::get_vert_to_poly_map() const
{
    return vert_to_poly_map;
}

void Scene::release_vert_to_poly_map()
{
    vert_to_poly_map.clear();
}

// smooth normals

// The face normal a polygon adds to its corners' sums, or false when it adds
// none: a corner it is measured by names no filled slot, or the normal is not
// finite.
bool Scene::face_normal(Poly& p, Vector3D& out) const
{
    for (uint i = 0; i < 3 && i < p.size(); ++i) {
        if (!slot_filled(p(i)))
            return false;
    }
    out = p.calc_normal(true);
    return is_finite(out);
}

void Scene::smooth_group(PolyGroup const* group, std::vector<Vertex3D>& sums)
{
    sums.assign(verts_end_pos, Vertex3D(0, 0, 0));
    for (Poly* p : static_cast<PolyList&>(*this)) {
        if (p->get_group_assignment() != group)
            continue;
        Vector3D n;
        if (!face_normal(*p, n))
            continue;
        for (uint i = 0; i < p->size(); ++i) {
            uint v = (*p)(i);
            if (v < verts_end_pos && verts[v])
                sums[v] += n;
        }
    }
    for (uint v = 0; v < verts_end_pos; ++v) {
        if (!is_zero(sums[v])) {
            sums[v].normalize();
            *normals[v] = sums[v];
        }
    }
}

// Group by group, the registered groups in order and then the polygons
// without group: a vertex shared between groups keeps the last result.
void Scene::calc_smooth_normals()
{
    std::vector<Vertex3D> sums;
    for (PolyGroup const* g : groups)
        smooth_group(g, sums);
    smooth_group(nullptr, sums);
}

void Scene::calc_smooth_normals(PolyList::iterator poly)
{
    PolyGroup const* group = (*poly)->get_group_assignment();
    std::vector<std::pair<Poly*, Vector3D>> faces;
    for (Poly* q : static_cast<PolyList&>(*this)) {
        Vector3D n;
        if (q->get_group_assignment() == group && face_normal(*q, n))
            faces.emplace_back(q, n);
    }
    Poly const& p = **poly;
    for (uint i = 0; i < p.size(); ++i) {
        uint v = p(i);
        Vector3D sum(0, 0, 0);
        for (auto const& face : faces) {
            for (uint j = 0; j < face.first->size(); ++j) {
                if ((*face.first)(j) == v)
                    sum += face.second;
            }
        }
        if (!is_zero(sum) && slot_filled(v)) {
            sum.normalize();
            *normals[v] = sum;
        }
    }
}

// queries

bool Scene::duplicate_polys_exist() const
{
    std::set<Poly const*> seen;
    for (Poly const* p : static_cast<PolyList const&>(*this)) {
        if (!seen.insert(p).second)
            return true;
    }
    return false;
}

// Emptied slots below the append position count as unassigned vertices.
bool Scene::unassigned_verts_exist() const
{
    std::vector<bool> used(verts_end_pos, false);
    for (Poly const* p : static_cast<PolyList const&>(*this)) {
        for (uint i = 0; i < p->size(); ++i) {
            if ((*p)(i) < verts_end_pos)
                used[(*p)(i)] = true;
        }
    }
    for (bool u : used) {
        if (!u)
            return true;
    }
    return false;
}

bool Scene::vert_within(Vertex3D const& point, float distance, uint& index) const
{
    float d2 = distance * distance;
    for (uint i = 0; i < verts_end_pos; ++i) {
        if (verts[i] && verts[i]->distance_squared(point) < d2) {
            index = i;
            return true;
        }
    }
    return false;
}

Box3D Scene::get_bounding_region(std::list<PolyList::const_iterator> const& polys) const
{
    Vertex3D lo(REGION_SEED, REGION_SEED, REGION_SEED);
    Vertex3D hi(-REGION_SEED, -REGION_SEED, -REGION_SEED);
    for (PolyList::const_iterator it : polys) {
        Poly const& p = **it;
        if (&p.owner != this)
            throw exNotOwned();
        for (uint j = 0; j < p.size(); ++j) {
            Vertex3D const& v = p[j];
            for (int k = 0; k < 3; ++k) {
                if (v[k] < lo[k])
                    lo[k] = v[k];
                if (v[k] > hi[k])
                    hi[k] = v[k];
            }
        }
    }
    Vertex3D centre(hi.x() - (hi.x() - lo.x()) * 0.5f,
                    hi.y() - (hi.y() - lo.y()) * 0.5f,
                    hi.z() - (hi.z() - lo.z()) * 0.5f);
    return Box3D(hi.x() - lo.x(), hi.y() - lo.y(), hi.z() - lo.z(), centre);
}

} // namespace tg7
