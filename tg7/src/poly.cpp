/*
 * Represents a polygon as indices into its scene's vertex list and draws it corner by corner in
 * immediate mode. Construction picks the OpenGL primitive from the corner count, then sets up the
 * fields, the centre and the texture coordinates. Vertices and their normals are looked up in the
 * scene at each use, but the polygon's own normal, centre and origin are cached and need
 * recalculating after a vertex moves. Texture coordinates and override normals run parallel to the
 * corner indices, so a change of corner order must cover all three.
 */
#include <GL/glew.h>

#include "poly.h"

#include "polygroup.h"
#include "scene.h"
#include "texture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace tg7 {

namespace {

// Seed of the bounds search: the real nearest to 1e12.
real const BOUNDS_SEED = 1e12f;

GLenum primitive_for(std::size_t count)
{
    switch (count) {
    case 1: return GL_POINTS;
    case 2: return GL_LINES;
    case 3: return GL_TRIANGLES;
    case 4: return GL_QUADS;
    // Five or more corners come here, and so does an empty polygon.
    default: return GL_POLYGON;
    }
}

bool is_finite(Vertex3D const& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

} // namespace

bool Poly::GroupSorter::operator()(Poly* a, Poly* b) const
{
    // std::less orders any two pointers consistently, which a plain < does not promise for
    // unrelated objects. Sorting this way puts polygons of one group next to each other; the order
    // of the groups has no meaning.
    return std::less<PolyGroup*>()(a->group_assn, b->group_assn);
}

Poly::Poly(Scene const& o, uint a, uint b, uint c)
    : Indices{a, b, c}, owner(o)
{
    // Computes the centre from the scene's vertices, so add those before building the polygon.
    init_fields(GL_TRIANGLES);
    init_texture_coordinates();
}

Poly::Poly(Scene const& o, uint a, uint b, uint c, uint d)
    : Indices{a, b, c, d}, owner(o)
{
    init_fields(GL_QUADS);
    init_texture_coordinates();
}

Poly::Poly(Scene const& o, uint* first, uint* last)
    : Indices(first, last), owner(o)
{
    init_fields(primitive_for(Indices::size()));
    init_texture_coordinates();
}

Poly::Poly(Scene const& o, std::vector<uint> const& indices)
    : Indices(indices), owner(o)
{
    init_fields(primitive_for(Indices::size()));
    init_texture_coordinates();
}

Poly::Poly(Scene const& o, uint* first, uint* last, NoTexcoords)
    : Indices(first, last), owner(o)
{
    init_fields(primitive_for(Indices::size()));
    // Each corner gets an empty list: get_num_texcoords() returns 0 and send_corner() sends no
    // coordinate until some are added.
    texc.resize(Indices::size());
}

// The owner is bound first, so the scene check in the assignment passes; the assignment then fills
// every other field except the group.
Poly::Poly(Poly const& o)
    : Indices(), owner(o.owner), group_assn(nullptr)
{
    *this = o;
}

// normal, centre and origin start as (0, 0, 0) from their default constructors.
void Poly::init_fields(GLenum type)
{
    group_assn = nullptr;
    mat = nullptr;
    draw_type = type;
    hidden = false;
    normal_override = false;
    user_data_val = 0;
    recalc_properties();
}

// Group membership is never copied: the group's member list holds list
// positions, so this polygon stays in the group it is in.
Poly& Poly::operator=(Poly const& o)
{
    // The indices refer to this scene's vertex list and the owner reference cannot be rebound, so
    // a polygon from another scene is refused before anything changes.
    if (&o.owner != &owner)
        throw exAssnBetweenScenes();
    if (&o == this)
        return *this;
    normal = o.normal;
    mat = o.mat;
    center = o.center;
    origin = o.origin;
    draw_type = o.draw_type;
    hidden = o.hidden;
    normal_override = o.normal_override;
    normal_or = o.normal_or;
    texc = o.texc;
    user_data_val = o.user_data_val;
    Indices::operator=(o);
    return *this;
}

// corners

uint Poly::size() const
{
    return static_cast<uint>(Indices::size());
}

uint Poly::num_verts() const
{
    return size();
}

void Poly::check_corner(uint i) const
{
    if (i >= size())
        throw exInvalidIndex();
}

uint Poly::get_vertex_assignment(uint i) const
{
    check_corner(i);
    return Indices::operator[](i);
}

// The index is not checked against the scene, and the cached normal, centre and origin keep their
// old values until recalculated.
void Poly::set_vertex_assignment(uint i, uint index)
{
    check_corner(i);
    Indices::operator[](i) = index;
}

uint& Poly::operator()(uint i)
{
    check_corner(i);
    return Indices::operator[](i);
}

uint const& Poly::operator()(uint i) const
{
    check_corner(i);
    return Indices::operator[](i);
}

Vertex3D const& Poly::operator[](uint i) const
{
    // at() reports a bad corner with std::out_of_range, not with exInvalidIndex as the call
    // operator does.
    return owner.get_vert(Indices::at(i));
}

void Poly::reverse_vertex_order()
{
    // Corners 0, 1, 2 become 2, 1, 0, which turns the other face to the front. Coordinates and
    // overrides are reversed too, so each stays with its vertex. The cached normal does not turn
    // until calc_normal(true).
    std::reverse(begin(), end());
    std::reverse(texc.begin(), texc.end());
    if (normal_override)
        std::reverse(normal_or.begin(), normal_or.end());
}

// normal, centre, bounds

Vertex3D const* Poly::corner_vertex(uint i) const
{
    uint index = Indices::operator[](i);
    // Null stands both for an index past the end and for an empty slot. The corner number itself
    // is not checked here.
    return index < owner.verts.size() ? owner.verts[index] : nullptr;
}

// Works from the first three corners only, so the result suits flat polygons. Without force a
// stored normal is returned as it is; the zero vector counts as not yet computed, so a degenerate
// polygon is tried again at each call.
Vector3D const& Poly::calc_normal(bool force)
{
    if (size() < 3) {
        normal = Vector3D(0, 1, 0);
        return normal;
    }
    if (!force && normal != Vector3D(0, 0, 0))
        return normal;
    Vertex3D const* p[3];
    for (uint i = 0; i < 3; ++i) {
        p[i] = corner_vertex(i);
        if (!p[i])
            throw Scene::exInvalidRetrieval();
    }
    // Both edges end at the middle corner. For corners (0,0,0), (1,0,0), (1,1,0), a is (1,0,0) and
    // b is (0,-1,0).
    Vertex3D a(p[1]->x() - p[0]->x(), p[1]->y() - p[0]->y(), p[1]->z() - p[0]->z());
    Vertex3D b(p[1]->x() - p[2]->x(), p[1]->y() - p[2]->y(), p[1]->z() - p[2]->z());
    Vector3D n = b | a;
    // Collinear or non-finite corners have no direction: give the zero vector, not NaN.
    real len = n.length();
    if (len > 0 && std::isfinite(len)) {
        n.normalize();
        // Dividing by a very small length can still overflow, hence a second test.
        if (is_finite(n)) {
            normal = n;
            return normal;
        }
    }
    normal = Vector3D(0, 0, 0);
    return normal;
}

// Gives the scene's normal for the corner's vertex, even while overrides are set.
Vector3D const& Poly::get_normal(uint i) const
{
    check_corner(i);
    return owner.get_normal(Indices::operator[](i));
}

void Poly::set_normal_overrides(std::vector<Vector3D> normals)
{
    // send_corner() pairs normals with corners by position, so the counts must agree. A mismatch
    // throws before the old overrides are touched.
    if (normals.size() != Indices::size())
        throw exGeneric();
    normal_or.swap(normals);
    normal_override = true;
}

void Poly::unset_normal_overrides()
{
    normal_or.clear();
    normal_override = false;
}

// Starts inside out, so the first vertex replaces both ends: an x of 5 gives lo 5 and hi 5. This
// holds for coordinates between -1e12 and 1e12.
Poly::Bounds::Bounds()
{
    for (int j = 0; j < 3; ++j) {
        lo[j] = BOUNDS_SEED;
        hi[j] = -BOUNDS_SEED;
    }
}

// Widens b without resetting it, so several polygons can be gathered into one box.
void Poly::extend_bounds(Bounds& b) const
{
    for (uint index : static_cast<Indices const&>(*this)) {
        Vertex3D const& v = owner.get_vert(index);
        real const c[3] = {v.x(), v.y(), v.z()};
        for (int j = 0; j < 3; ++j) {
            b.lo[j] = std::min(b.lo[j], c[j]);
            b.hi[j] = std::max(b.hi[j], c[j]);
        }
    }
}

Vertex3D Poly::Bounds::center() const
{
    real c[3];
    // For lo 2 and hi 6 this is 6 - 0.5 * 4 = 4. With no corners the seeds cancel out and the
    // centre is 0.
    for (int j = 0; j < 3; ++j)
        c[j] = static_cast<real>(double(hi[j]) - 0.5 * (double(hi[j]) - double(lo[j])));
    return Vertex3D(c[0], c[1], c[2]);
}

Box3D Poly::Bounds::box() const
{
    return Box3D(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], center());
}

// The centre is the middle of the bounding box, not the average of the corners: x values 0, 0, 0,
// 6 give 3, not 1.5.
void Poly::recalc_center()
{
    Bounds b;
    extend_bounds(b);
    center = b.center();
}

void Poly::recalc_origin()
{
    origin = center;
}

void Poly::recalc_properties()
{
    // The origin is copied from the cached centre, so the centre has to be computed first.
    recalc_center();
    recalc_origin();
}

Vertex3D const& Poly::get_center() const
{
    return center;
}

Vertex3D const& Poly::get_origin() const
{
    return origin;
}

Box3D Poly::bounding_box() const
{
    Bounds b;
    extend_bounds(b);
    return b.box();
}

// group, material, drawing

PolyGroup* Poly::get_group_assignment() const
{
    return group_assn;
}

void Poly::set_group_assignment(PolyGroup* g)
{
    // Sets this polygon's side of the link only; the group's member list is not touched here.
    group_assn = g;
}

bool Poly::set_material(std::string const& name)
{
    // The result is stored even when it is null, so a failed lookup clears the previous material.
    mat = owner.lookup_material(name);
    return mat != nullptr;
}

void Poly::set_material(Material const* m)
{
    mat = m;
}

Material const* Poly::get_material() const
{
    return mat;
}

void Poly::set_hidden(bool h)
{
    hidden = h;
}

// Sends corner i's unit-0 texture coordinate (by its dimension), its normal
// and its vertex. A corner whose index names no filled slot sends nothing.
void Poly::send_corner(uint i) const
{
    uint index = Indices::operator[](i);
    if (index >= owner.verts.size() || !owner.verts[index])
        return;
    if (i < texc.size() && !texc[i].empty()) {
        Vertex const& t = texc[i].front();
        GLfloat c[4] = {0, 0, 0, 1};
        // At most four components fit. Those the coordinate lacks keep the defaults 0, 0, 0, 1.
        int n = std::min(t.dimension(), 4);
        for (int k = 0; k < n; ++k)
            c[k] = t[k];
        switch (n) {
        case 1: glTexCoord1fv(c); break;
        case 2: glTexCoord2fv(c); break;
        case 3: glTexCoord3fv(c); break;
        case 4: glTexCoord4fv(c); break;
        default: break;
        }
    }
    // The scene's normals are read by vertex index, so there must be one for each filled vertex
    // slot.
    Vector3D const& nv = normal_override && i < normal_or.size() ? normal_or[i] : *owner.normals[index];
    GLfloat nf[3] = {nv.x(), nv.y(), nv.z()};
    glNormal3fv(nf);
    Vertex3D const& v = *owner.verts[index];
    GLfloat vf[3] = {v.x(), v.y(), v.z()};
    // Must come last: glVertex emits the corner with the texture coordinate and normal current at
    // that moment.
    glVertex3fv(vf);
}

// Applies no material, so the OpenGL state has to be set beforehand. If a corner is skipped,
// OpenGL drops the incomplete primitive, and a triangle with two corners left draws nothing.
void Poly::draw()
{
    if (hidden)
        return;
    glBegin(draw_type);
    for (uint i = 0; i < size(); ++i)
        send_corner(i);
    glEnd();
}

// texture coordinates

void Poly::init_texture_coordinates()
{
    // Every corner gets one (0, 0) per texture unit, so a quad with 8 units holds 32 coordinates.
    std::size_t units = static_cast<std::size_t>(Texture::get_max_texture_units(false));
    texc.resize(Indices::size());
    for (std::vector<Vertex>& corner : texc)
        corner.assign(units, Vertex2D(0, 0));
}

std::vector<Vertex>& Poly::get_texcoords(uint i)
{
    check_corner(i);
    // texc has a size of its own, so a valid corner number alone does not prove that an entry
    // exists.
    if (i >= texc.size())
        throw exInvalidIndex();
    return texc[i];
}

Vertex& Poly::get_texcoord(uint i, uint unit)
{
    check_corner(i);
    if (i >= texc.size() || unit >= texc[i].size())
        throw exInvalidIndex();
    return texc[i][unit];
}

Vertex const& Poly::get_texcoord(uint i, uint unit) const
{
    check_corner(i);
    if (i >= texc.size() || unit >= texc[i].size())
        throw exInvalidIndex();
    return texc[i][unit];
}

uint Poly::get_num_texcoords(uint i) const
{
    check_corner(i);
    // A corner without an entry counts as having none, while a corner number out of range has
    // already thrown above.
    if (texc.empty() || i >= texc.size())
        return 0;
    return static_cast<uint>(texc[i].size());
}

GLint Poly::get_user_data() const
{
    return user_data_val;
}

GLint& Poly::get_user_data()
{
    return user_data_val;
}

} // namespace tg7
