#include "tools/make_data/models_gun.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mm3dlib/model.h"
#include "tools/make_data/models_extrude.h"
#include "tools/make_data/models_mesh.h"
#include "tools/make_data/models_revolve.h"

namespace make_data::gun {
namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double LN5 = 1.6094379124341003;

// Creases sharper than this stay sharp; the round parts turn by 15 degrees or less per facet.
constexpr unsigned char SMOOTH_ANGLE = 40;
constexpr int ROUND_SEGMENTS = 24;
constexpr double MAX_STEP = 0.12;        // ring spacing along the barrel

// Rings and plates around the barrel.
constexpr double SWELL_RADIUS = 0.54;    // the reinforced ends
constexpr double SWELL_LENGTH = 0.25;
constexpr double CHAMFER = 0.05;
constexpr double BAND_RADIUS = 0.5;
constexpr double BAND_HALF_WIDTH = 0.07;

// The carriage: two cheek plates either side of the barrel on a column above the base.
constexpr double CHEEK_INNER_Z = 0.5;
constexpr double CHEEK_OUTER_Z = 0.66;
constexpr double CHEEK_BACK = -0.55, CHEEK_FRONT = 0.45;   // the plates' foot along x
constexpr double CHEEK_ARC = 0.55;       // radius of the plates' rounded tops about the hubs
constexpr int CHEEK_ARC_STEPS = 16;
constexpr double HUB_X = 0.0;            // the hubs sit on the barrel's line over the pivot
constexpr double COLUMN_TOP = 0.7;       // under the saddle, clear of the barrel in front
constexpr double BASE_RADIUS = 0.85;
constexpr double BASE_HEIGHT = 0.25;

// A red lacquered barrel, brass fittings and a dark iron carriage. The arenas blend their
// environment maps over the gun towards red, which deepens the lacquer and warms the brass.
ModelColours const LACQUER = {{0.2f, 0.03f, 0.03f, 1}, {0.62f, 0.09f, 0.07f, 1}, {0.9f, 0.8f, 0.8f, 1},
                              {0, 0, 0, 1}, 60};
ModelColours const BRASS = {{0.28f, 0.2f, 0.07f, 1}, {0.82f, 0.6f, 0.22f, 1}, {1, 0.9f, 0.6f, 1},
                            {0, 0, 0, 1}, 36};
ModelColours const IRON = {{0.1f, 0.09f, 0.09f, 1}, {0.2f, 0.19f, 0.19f, 1}, {0.5f, 0.5f, 0.5f, 1},
                           {0, 0, 0, 1}, 24};
ModelColours const BORE = {{0.02f, 0.02f, 0.02f, 1}, {0.05f, 0.05f, 0.06f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0};

struct Groups {
    int lacquer, brass, iron, bore;
};

Groups add_groups(MeshBuilder& mesh)
{
    Groups g;
    g.lacquer = mesh.group("barrel", mesh.material("lacquer", LACQUER), SMOOTH_ANGLE);
    g.brass = mesh.group("fittings", mesh.material("brass", BRASS), SMOOTH_ANGLE);
    g.iron = mesh.group("carriage", mesh.material("iron", IRON), SMOOTH_ANGLE);
    g.bore = mesh.group("bore", mesh.material("bore", BORE), SMOOTH_ANGLE);
    return g;
}

// The marble path as a spine parameterised by its length from the breech.
class PathSpine {
public:
    PathSpine()
    {
        int const n = 4000;
        double length = 0;
        for (int i = 0; i <= n; ++i) {
            double const x = BREECH_X + (MUZZLE_X - BREECH_X) * i / n;
            if (i > 0)
                length += std::hypot(x - xs.back(), path_y(x) - path_y(xs.back()));
            xs.push_back(x);
            lengths.push_back(length);
        }
    }

    double length() const { return lengths.back(); }

    double x_at(double along) const
    {
        along = std::clamp(along, 0.0, length());
        std::size_t const i = std::upper_bound(lengths.begin(), lengths.end(), along) - lengths.begin();
        if (i >= xs.size())
            return xs.back();
        double const t = (along - lengths[i - 1]) / (lengths[i] - lengths[i - 1]);
        return xs[i - 1] + (xs[i] - xs[i - 1]) * t;
    }

    // The cross-section at a distance along the path: v across the barrel (z), u in the path's
    // plane, so that u × v is the path's direction.
    Frame operator()(double along) const
    {
        double const x = x_at(along);
        Vec3 const w = normalized(Vec3(1, path_slope(x), 0));
        Vec3 const v(0, 0, 1);
        return Frame{Vec3(x, path_y(x), 0), cross(v, w), v};
    }

private:
    std::vector<double> xs, lengths;
};

void add_barrel(MeshBuilder& mesh, Groups const& g)
{
    PathSpine const path;
    Spine const spine = [&path](double along) { return path(along); };
    double const l = path.length();
    revolve(mesh, spine,
            {{0, BORE_RADIUS, g.brass},
             {0, SWELL_RADIUS, g.brass},
             {SWELL_LENGTH, SWELL_RADIUS, g.brass},
             {SWELL_LENGTH + CHAMFER, BARREL_RADIUS, g.lacquer},
             {l - SWELL_LENGTH - CHAMFER, BARREL_RADIUS, g.brass},
             {l - SWELL_LENGTH, SWELL_RADIUS, g.brass},
             {l, SWELL_RADIUS, g.brass},
             {l, BORE_RADIUS, g.bore}},
            ROUND_SEGMENTS, MAX_STEP);
    for (double share : {0.42, 0.66}) {
        double const at = l * share;
        double const inner = BARREL_RADIUS - 0.03;
        revolve(mesh, spine,
                {{at - BAND_HALF_WIDTH, inner, g.brass},
                 {at - BAND_HALF_WIDTH, BAND_RADIUS, g.brass},
                 {at + BAND_HALF_WIDTH, BAND_RADIUS, g.brass},
                 {at + BAND_HALF_WIDTH, inner, g.brass}},
                ROUND_SEGMENTS, MAX_STEP);
    }
}

// The turntable on the platform and the column that carries the cheeks.
void add_base(MeshBuilder& mesh, Groups const& g)
{
    Spine const up = straight_spine(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0));
    double const top = FOOT_Y + BASE_HEIGHT;
    revolve(mesh, up,
            {{FOOT_Y, 0, g.iron},
             {FOOT_Y, BASE_RADIUS, g.iron},
             {top - 0.08, BASE_RADIUS, g.iron},
             {top, BASE_RADIUS - 0.08, g.iron},
             {top, 0, g.iron}},
            32, 1);
    revolve(mesh, up,
            {{top - 0.05, 0, g.lacquer},
             {top - 0.05, 0.3, g.lacquer},
             {COLUMN_TOP, 0.3, g.lacquer},
             {COLUMN_TOP, 0, g.lacquer}},
            ROUND_SEGMENTS, 1);
    revolve(mesh, up,
            {{top - 0.05, 0.25, g.brass},
             {top - 0.05, 0.4, g.brass},
             {top + 0.06, 0.4, g.brass},
             {top + 0.12, 0.34, g.brass},
             {top + 0.12, 0.25, g.brass}},
            ROUND_SEGMENTS, 1);
}

// Two cheek plates with rounded tops either side of the barrel, and a hub on each.
bool add_carriage(MeshBuilder& mesh, Groups const& g, std::string& error)
{
    double const hub_y = path_y(HUB_X);
    double const foot = COLUMN_TOP - 0.05;
    Contour cheek = {Vec2(CHEEK_BACK, foot), Vec2(CHEEK_FRONT, foot)};
    // The top runs round the hub from 30 degrees below its front to 30 degrees below its back.
    for (int i = 0; i <= CHEEK_ARC_STEPS; ++i) {
        double const a = -PI / 6 + (PI + PI / 3) * i / CHEEK_ARC_STEPS;
        cheek.push_back(Vec2(HUB_X + CHEEK_ARC * std::cos(a), hub_y + CHEEK_ARC * std::sin(a)));
    }
    cheek.push_back(Vec2(CHEEK_BACK, hub_y - CHEEK_ARC));
    // The saddle joins the cheeks on the column, clear of the barrel diving past in front.
    Contour const saddle = {Vec2(CHEEK_BACK, COLUMN_TOP - 0.16), Vec2(0.2, COLUMN_TOP - 0.16), Vec2(0.2, COLUMN_TOP),
                            Vec2(CHEEK_BACK, COLUMN_TOP)};
    if (!extrude(mesh, g.iron, {saddle}, -CHEEK_OUTER_Z, CHEEK_OUTER_Z, error))
        return false;
    for (double side : {1.0, -1.0}) {
        double const z0 = side > 0 ? CHEEK_INNER_Z : -CHEEK_OUTER_Z;
        double const z1 = side > 0 ? CHEEK_OUTER_Z : -CHEEK_INNER_Z;
        if (!extrude(mesh, g.iron, {cheek}, z0, z1, error))
            return false;
        Spine const out = straight_spine(Vec3(HUB_X, hub_y, side * CHEEK_OUTER_Z), Vec3(1, 0, 0), Vec3(0, 0, side));
        revolve(mesh, out,
                {{-0.02, 0, g.brass}, {-0.02, 0.2, g.brass}, {0.08, 0.2, g.brass}, {0.12, 0.14, g.brass},
                 {0.12, 0, g.brass}},
                16, 1);
    }
    return true;
}

} // namespace

double path_y(double x)
{
    return 3 * std::pow(5.0, -x / 2) - 1;
}

double path_slope(double x)
{
    return -1.5 * LN5 * std::pow(5.0, -x / 2);
}

bool build(Model& model, std::string& error)
{
    MeshBuilder mesh(model);
    Groups const g = add_groups(mesh);
    add_barrel(mesh, g);
    add_base(mesh, g);
    return add_carriage(mesh, g, error);
}

} // namespace make_data::gun
