/*
 * Vector arithmetic and the step that turns corner positions into model triangles. Materials come
 * first, since a group takes a material's index, and a patch then takes the group's. A quad splits
 * into triangles, and each triangle looks its corners up in its patch's map before it joins the
 * group.
 */
#include "tools/make_data/models_mesh.h"

#include <cmath>

#include "mm3dlib/model.h"

namespace make_data {

Vec3 operator+(Vec3 const& a, Vec3 const& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec3 operator-(Vec3 const& a, Vec3 const& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 operator*(Vec3 const& a, double f)
{
    return {a.x * f, a.y * f, a.z * f};
}

double dot(Vec3 const& a, Vec3 const& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 cross(Vec3 const& a, Vec3 const& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double length(Vec3 const& a)
{
    return std::sqrt(dot(a, a));
}

Vec3 normalized(Vec3 const& a)
{
    double const l = length(a);
    return l > 0 ? a * (1 / l) : Vec3();
}

int MeshBuilder::material(std::string const& name, ModelColours const& colours)
{
    int const index = model.addColorMaterial(name.c_str());
    model.setTextureAmbient(index, colours.ambient.data());
    model.setTextureDiffuse(index, colours.diffuse.data());
    model.setTextureSpecular(index, colours.specular.data());
    model.setTextureEmissive(index, colours.emissive.data());
    model.setTextureShininess(index, colours.shininess);
    return index;
}

int MeshBuilder::group(std::string const& name, int material, unsigned char angle)
{
    int const index = model.addGroup(name.c_str());
    model.setGroupTextureId(index, material);
    model.setGroupAngle(index, angle);
    return index;
}

// Positions are matched on a grid of a millionth of a unit, far below any feature of the models.
int MeshBuilder::Patch::vertex(Vec3 const& p)
{
    double const grid = 1e6;
    std::array<long long, 3> const key = {std::llround(p.x * grid), std::llround(p.y * grid),
                                          std::llround(p.z * grid)};
    // The first point to reach a grid cell sets the vertex's exact position: x = 1 and then x =
    // 1.0000004 both give key 1000000 and share the vertex at 1.
    auto found = vertices.find(key);
    if (found != vertices.end())
        return found->second;
    int const index = mesh.model.addVertex(p.x, p.y, p.z);
    vertices.emplace(key, index);
    return index;
}

void MeshBuilder::Patch::triangle(Vec3 const& a, Vec3 const& b, Vec3 const& c)
{
    // Tested before any vertex lookup, so a triangle rejected here leaves no unused vertices in
    // the model.
    if (length(cross(b - a, c - a)) / 2 < MIN_TRIANGLE_AREA)
        return;
    int const va = vertex(a), vb = vertex(b), vc = vertex(c);
    // A long thin triangle can pass the area test and still collapse on the grid: corners at 0 and
    // 4e-7 with a third 10 away have area 2e-6 but only two keys.
    if (va == vb || vb == vc || va == vc)
        return;
    int const t = mesh.model.addTriangle(va, vb, vc);
    mesh.model.addTriangleToGroup(group, t);
}

void MeshBuilder::Patch::quad(Vec3 const& a, Vec3 const& b, Vec3 const& c, Vec3 const& d)
{
    // When one side shrinks to a point, as a == b, this half is dropped and the other still fills
    // the surface.
    triangle(a, b, c);
    triangle(a, c, d);
}

} // namespace make_data
