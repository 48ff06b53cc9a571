/*
 * Builds scene content piece by piece: textures, materials, groups and lights are named and
 * registered with the scene, then polygons are added to a group. Boxes are made of grids and grids
 * of single polygons, so vertices, normals and texture coordinates are written in one place. A
 * material needs its texture and a group its material, which sets the order of calls.
 */
#include "tools/make_data/scene_maker.h"

#include <GL/glew.h>

#include "tg7/src/light.h"
#include "tg7/src/material.h"
#include "tg7/src/poly.h"
#include "tg7/src/polygroup.h"
#include "tg7/src/texture.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace make_data {

// The winding decides the direction: (0,0,0), (1,0,0), (1,1,0) give b = (0,-1,0) and a = (1,0,0),
// hence the normal (0,0,1), towards a viewer who sees the corners counter-clockwise.
tg7::Vertex3D face_normal(tg7::Vertex3D const& c0, tg7::Vertex3D const& c1, tg7::Vertex3D const& c2)
{
    tg7::Vertex3D const b(c1.x() - c2.x(), c1.y() - c2.y(), c1.z() - c2.z());
    tg7::Vertex3D const a(c1.x() - c0.x(), c1.y() - c0.y(), c1.z() - c0.z());
    tg7::Vertex3D n(b.y() * a.z() - b.z() * a.y(), b.z() * a.x() - b.x() * a.z(), b.x() * a.y() - b.y() * a.x());
    float const length = std::sqrt(n.x() * n.x() + n.y() * n.y() + n.z() * n.z());
    // Corners in one line give a zero vector, which is returned as it is rather than divided by
    // zero.
    if (length > 0)
        n = tg7::Vertex3D(n.x() / length, n.y() / length, n.z() / length);
    return n;
}

tg7::Texture* SceneMaker::texture(std::string const& name, std::string const& file, bool mipmaps)
{
    std::unique_ptr<tg7::Texture> texture(new tg7::Texture2D(file, 0, mipmaps, GL_REPEAT, GL_REPEAT));
    texture->set_name(name);
    scene.add_texture(texture.get());
    // Ownership is let go only once the scene has recorded the pointer; an exception while naming
    // or adding the texture frees it. The other makers follow the same pattern.
    return texture.release();
}

tg7::Material* SceneMaker::material(std::string const& name, tg7::Texture* texture, Surface const& s)
{
    std::unique_ptr<tg7::Material> material(
        new tg7::Material(texture, s.ambient, s.diffuse, s.specular, s.emission, s.shininess, nullptr));
    material->set_name(name);
    scene.add_material(material.get());
    return material.release();
}

tg7::PolyGroup* SceneMaker::group(std::string const& name, tg7::Material* material)
{
    std::unique_ptr<tg7::PolyGroup> group(new tg7::PolyGroup());
    group->set_name(name);
    group->set_material(material);
    scene.add_group(group.get());
    return group.release();
}

void SceneMaker::light(std::string const& name, float const position[4], float const ambient[4],
                       float const diffuse[4], float const specular[4])
{
    std::unique_ptr<tg7::Light> light(new tg7::Light(position, ambient, diffuse, specular));
    light->set_name(name);
    scene.add_light(light.get());
    light.release();
}

void SceneMaker::polygon(tg7::PolyGroup* group, std::vector<Corner> corners, int user_data, bool mirrored)
{
    // Negating z alone would turn the winding round and make the polygon face backwards; reversing
    // the corners makes up for it. Texture coordinates travel with their corners.
    if (mirrored) {
        for (Corner& c : corners)
            c.position.z() = -c.position.z();
        std::reverse(corners.begin(), corners.end());
    }
    // Needs at least three corners. Only the first three set the normal, so they must not lie in
    // one line and the rest should share their plane.
    tg7::Vertex3D const normal = face_normal(corners[0].position, corners[1].position, corners[2].position);
    std::vector<tg7::uint> indices;
    for (Corner const& c : corners) {
        // Normals are stored per vertex index, so sharing a vertex between faces would let the
        // last face overwrite the normal of the others.
        tg7::uint const index = scene.add_vert(c.position);
        scene.get_normal(index) = normal;
        indices.push_back(index);
    }
    std::unique_ptr<tg7::Poly> poly(new tg7::Poly(scene, indices));
    for (std::size_t i = 0; i < corners.size(); ++i)  // unit 0 only: the only unit that is drawn
        poly->get_texcoords(tg7::uint(i)).assign(1, tg7::Vertex2D(corners[i].u, corners[i].v));
    poly->get_user_data() = user_data;
    scene.push_back(poly.release());
    // The group takes the position of the polygon just appended, so nothing may be added to the
    // scene between these two lines.
    group->add(std::prev(scene.end()));
}

void SceneMaker::grid(tg7::PolyGroup* group, tg7::Vertex3D const& origin, tg7::Vertex3D const& a,
                      tg7::Vertex3D const& b, float cell, UvMap const& uv, int user_data, bool mirrored)
{
    // Rounds up so no cell exceeds the limit: length 5 with cell 2 gives 3 cells of about 1.67.
    // The small tolerance keeps a ratio like 4.00001 at 4 cells, and a zero length still gives
    // one. The cell size must be positive.
    int const na = std::max(1, int(std::ceil(a.length() / cell - 1e-4f)));
    int const nb = std::max(1, int(std::ceil(b.length() / cell - 1e-4f)));
    auto at = [&](int i, int j) {
        // Neighbouring cells compute a shared corner from the same i and j, so their positions
        // agree exactly and leave no cracks.
        float const fa = float(i) / na, fb = float(j) / nb;
        tg7::Vertex3D const p(origin.x() + a.x() * fa + b.x() * fb, origin.y() + a.y() * fa + b.y() * fb,
                              origin.z() + a.z() * fa + b.z() * fb);
        std::pair<float, float> const t = uv(p);
        return Corner{p, t.first, t.second};
    };
    for (int j = 0; j < nb; ++j)
        for (int i = 0; i < na; ++i)
            polygon(group, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}, user_data, mirrored);
}

void SceneMaker::box(tg7::PolyGroup* group, tg7::Vertex3D const& lo, tg7::Vertex3D const& hi, float cell, UvMap const& uv)
{
    using tg7::Vertex3D;
    float const dx = hi.x() - lo.x(), dy = hi.y() - lo.y(), dz = hi.z() - lo.z();
    // Each face picks its origin and edge order so that a × b points outwards; here (0,dy,0) ×
    // (0,0,dz) gives +x. This holds only while lo is below hi on each axis: a negative dx alone
    // would turn the faces inwards. The same uv function serves all six faces.
    grid(group, Vertex3D(hi.x(), lo.y(), lo.z()), Vertex3D(0, dy, 0), Vertex3D(0, 0, dz), cell, uv);
    grid(group, Vertex3D(lo.x(), lo.y(), hi.z()), Vertex3D(0, dy, 0), Vertex3D(0, 0, -dz), cell, uv);
    grid(group, Vertex3D(lo.x(), lo.y(), hi.z()), Vertex3D(dx, 0, 0), Vertex3D(0, dy, 0), cell, uv);
    grid(group, Vertex3D(hi.x(), lo.y(), lo.z()), Vertex3D(-dx, 0, 0), Vertex3D(0, dy, 0), cell, uv);
    grid(group, Vertex3D(lo.x(), hi.y(), lo.z()), Vertex3D(0, 0, dz), Vertex3D(dx, 0, 0), cell, uv);
    grid(group, Vertex3D(lo.x(), lo.y(), lo.z()), Vertex3D(dx, 0, 0), Vertex3D(0, 0, dz), cell, uv);
}

} // namespace make_data
