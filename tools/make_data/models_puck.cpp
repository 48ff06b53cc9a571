#include "tools/make_data/models_puck.h"

#include <cmath>
#include <vector>

#include "mm3dlib/model.h"
#include "tools/make_data/models_mesh.h"

namespace make_data::puck {
namespace {

constexpr double PI = 3.14159265358979323846;

// Polished gold; its diffuse alpha is the puck's fade.
ModelColours const GOLD = {{0.3f, 0.22f, 0.04f, 1}, {0.95f, 0.72f, 0.12f, 1}, {1, 0.95f, 0.7f, 1},
                           {0.06f, 0.04f, 0, 1}, 56};

// The star's outline at height y, counter-clockwise seen from above: tips at even indices,
// notches at odd ones, the first tip on the +x axis.
std::vector<Vec3> outline(double y)
{
    std::vector<Vec3> points;
    for (int i = 0; i < 2 * POINTS; ++i) {
        double const a = PI * i / POINTS;
        double const r = i % 2 == 0 ? OUTER_RADIUS : INNER_RADIUS;
        // Seen from above (looking down -y) counter-clockwise runs from +x towards -z.
        points.push_back(Vec3(r * std::cos(a), y, -r * std::sin(a)));
    }
    return points;
}

} // namespace

void build(Model& model)
{
    MeshBuilder mesh(model);
    int const group = mesh.group("star", mesh.material("gold", GOLD));
    std::vector<Vec3> const bottom = outline(0), edge = outline(EDGE_HEIGHT);
    std::size_t const n = bottom.size();
    MeshBuilder::Patch base = mesh.patch(group);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t const j = (i + 1) % n;
        base.triangle(Vec3(0, 0, 0), bottom[j], bottom[i]);
        mesh.patch(group).quad(bottom[i], bottom[j], edge[j], edge[i]);
        mesh.patch(group).triangle(edge[i], edge[j], Vec3(0, TOP_HEIGHT, 0));
    }
}

} // namespace make_data::puck
