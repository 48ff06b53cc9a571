#ifndef MAKE_DATA_SCENE_MAKER_H
#define MAKE_DATA_SCENE_MAKER_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tg7/src/scene.h"
#include "tg7/src/vertex.h"

namespace tg7 {
class Light;
class Material;
class PolyGroup;
class Texture;
}

namespace make_data {

// The four colours and shininess of a scene material.
struct Surface {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emission[4];
    float shininess;
};

// One corner of a polygon: position and unit-0 texture coordinates.
struct Corner {
    tg7::Vertex3D position;
    float u, v;
};

// Texture coordinates of a point of a surface.
using UvMap = std::function<std::pair<float, float>(tg7::Vertex3D const&)>;

// Builds a scene through the scene library. Every polygon gets vertices of its own, each with the
// polygon's face normal, one unit-0 texture coordinate per corner, and a group.
class SceneMaker {
public:
    explicit SceneMaker(tg7::Scene& scene) : scene(scene) {}

    // A texture record for an image in the texture search folder (read through the installed loader).
    tg7::Texture* texture(std::string const& name, std::string const& file, bool mipmaps);
    tg7::Material* material(std::string const& name, tg7::Texture* texture, Surface const& surface);
    tg7::PolyGroup* group(std::string const& name, tg7::Material* material);
    void light(std::string const& name, float const position[4], float const ambient[4],
               float const diffuse[4], float const specular[4]);

    // A polygon with corners counter-clockwise seen from its front; its face normal
    // normalize((c1 - c2) × (c1 - c0)) becomes every corner's normal. Mirrored polygons have their
    // z negated and their corner order reversed, so they still face their front.
    void polygon(tg7::PolyGroup* group, std::vector<Corner> corners, int user_data = 0, bool mirrored = false);

    // A parallelogram from origin along the edges a and b, cut into quads of at most cell units a
    // side; its front is the side that a × b points to. uv gives each corner's texture coordinates
    // from its position (before mirroring).
    void grid(tg7::PolyGroup* group, tg7::Vertex3D const& origin, tg7::Vertex3D const& a,
              tg7::Vertex3D const& b, float cell, UvMap const& uv, int user_data = 0, bool mirrored = false);

    // An axis-aligned box from lo to hi, its six faces facing out, cut into quads of at most cell units.
    void box(tg7::PolyGroup* group, tg7::Vertex3D const& lo, tg7::Vertex3D const& hi, float cell, UvMap const& uv);

private:
    tg7::Scene& scene;
};

// The face normal the game computes for the polygon: normalize((c1 - c2) × (c1 - c0)).
tg7::Vertex3D face_normal(tg7::Vertex3D const& c0, tg7::Vertex3D const& c1, tg7::Vertex3D const& c2);

} // namespace make_data

#endif
