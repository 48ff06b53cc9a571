/*
 * Reads MM3D models and measures their meshes, collecting what is wrong as lines of text. Most of
 * the geometry works on the flat corner list from triangle_corners, where corner c of triangle t
 * sits at 3 * t + c. Each check fills a Report through Tally objects, which name a few offenders
 * and count the rest. The closedness check first welds corners by position, since neighbouring
 * triangles need not share vertices. The normals check differs in that it makes the model
 * recompute its normals, so it changes the model.
 */
#include "tests/data/model_checks.h"

#include "tests/data/data_fixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <sstream>

#include "mm3dlib/filtermgr.h"
#include "mm3dlib/mm3dfilter.h"
#include "mm3dlib/model.h"

#include <gtest/gtest.h>

namespace model_checks {
namespace {

constexpr double PI = 3.14159265358979323846;
// Positions closer than this are the same point of the surface.
constexpr double WELD = 1e-4;
constexpr double MIN_AREA = 1e-7;          // square model units
constexpr double UNIT_TOLERANCE = 1e-3;
// How many triangles of one kind of problem are named before they are only counted.
constexpr int NAMED = 5;

Point sub(Point const& a, Point const& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

double dot(Point const& a, Point const& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Point cross(Point const& a, Point const& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double norm(Point const& a)
{
    return std::sqrt(dot(a, a));
}

Point vertex(Model const& model, int triangle, int corner)
{
    double c[3] = {0, 0, 0};
    model.getVertexCoords(model.getTriangleVertex(triangle, corner), c);
    return {c[0], c[1], c[2]};
}

// The count is the index of the first material whose file name is null; a material without a
// texture must therefore give an empty string, not null, to be counted.
int material_count(Model const& model)
{
    int n = 0;
    while (model.getTextureFilename(n) != nullptr)
        ++n;
    return n;
}

// Counts problems of one kind and names the first few.
class Tally {
public:
    // The tally holds a reference to the report, so the report has to outlive it.
    Tally(Report& report, std::string what) : report(report), what(std::move(what)) {}
    // The total is written on destruction, and only when some were left unnamed: seven add calls
    // give five named lines, then "7 in all".
    ~Tally()
    {
        if (count > NAMED)
            report.problems.push_back(what + ": " + std::to_string(count) + " in all");
    }
    void add(std::string const& detail)
    {
        if (++count <= NAMED)
            report.problems.push_back(what + ": " + detail);
    }

private:
    Report& report;
    std::string what;
    int count = 0;
};

using Key = std::array<long long, 3>;

// Rounds each coordinate to a whole number of WELD steps so that points can be compared exactly as
// map keys: 0.50004 / 1e-4 is 5000.4 and becomes 5000.
Key key(Point const& p)
{
    return {std::llround(p[0] / WELD), std::llround(p[1] / WELD), std::llround(p[2] / WELD)};
}

// Corner positions welded into point ids: three ids per triangle.
std::vector<int> welded_corners(std::vector<Point> const& corners)
{
    // An id is the map's size before insertion, so new points get 0, 1, 2 and so on; emplace
    // leaves a known key alone and returns its earlier id.
    std::map<Key, int> ids;
    std::vector<int> out;
    out.reserve(corners.size());
    for (Point const& p : corners)
        out.push_back(ids.emplace(key(p), (int)ids.size()).first->second);
    return out;
}

// Root lookup of a union-find forest, where a root is its own parent. Each step also links the
// node to its grandparent, which shortens later walks: in the chain 3, 2, 1, 0 a lookup of 3
// relinks 3 to 1 and ends at 0.
int find(std::vector<int>& parent, int i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

std::string triangle_name(int t)
{
    return "triangle " + std::to_string(t);
}

// Empties the model library's element pools once every test has run: pooled elements live for
// the whole process, and the sanitizer build's leak check would report them at exit.
class FlushPools : public ::testing::Environment {
public:
    void TearDown() override { model_free_primitives(); }
};

::testing::Environment* const flush_pools = ::testing::AddGlobalTestEnvironment(new FlushPools);

std::unique_ptr<Model> read_model(std::string const& path, Model::ModelError& result)
{
    // A function static is initialised once, so the filter is registered on the first read and not
    // again.
    static bool const registered = FilterManager::getInstance()->registerFilter(new Mm3dFilter());
    (void)registered;
    std::unique_ptr<Model> model(new Model());
    // The model is returned even when reading fails, because the caller passes it to errorToString
    // for the message.
    result = FilterManager::getInstance()->readFile(model.get(), path.c_str());
    return model;
}

} // namespace

::testing::AssertionResult read_data_model(std::string const& file, std::unique_ptr<Model>& model)
{
    Model::ModelError result = Model::ERROR_NONE;
    model = read_model(data_files::path("models/" + file), result);
    if (result != Model::ERROR_NONE)
        return ::testing::AssertionFailure() << file << ": " << Model::errorToString(result, model.get());
    // An empty mesh must fail here, since the loops over triangles in the checks would find
    // nothing to complain about.
    if (model->getTriangleCount() == 0)
        return ::testing::AssertionFailure() << file << " has no triangles";
    return ::testing::AssertionSuccess();
}

std::string Report::text() const
{
    // Every problem starts with a line break, so the text can be appended directly to a failure
    // message and is empty when there are none.
    std::ostringstream out;
    for (std::string const& p : problems)
        out << "\n  " << p;
    return out.str();
}

Box bounds(Model const& model)
{
    // The box starts inside out, so the first corner replaces both limits. A model without
    // triangles gets this inverted box back.
    double const big = std::numeric_limits<double>::max();
    Box box{{big, big, big}, {-big, -big, -big}};
    for (Point const& p : triangle_corners(model))
        for (int k = 0; k < 3; ++k) {
            box.min[k] = std::min(box.min[k], p[k]);
            box.max[k] = std::max(box.max[k], p[k]);
        }
    return box;
}

std::vector<Point> triangle_corners(Model const& model)
{
    std::vector<Point> corners;
    for (int t = 0; t < model.getTriangleCount(); ++t)
        for (int c = 0; c < 3; ++c)
            corners.push_back(vertex(model, t, c));
    return corners;
}

Report check_groups_and_materials(Model const& model)
{
    Report report;
    // Counts how many groups list each triangle; the check wants exactly 1 everywhere.
    std::vector<int> membership(model.getTriangleCount(), 0);
    int const materials = material_count(model);
    {
        Tally no_material(report, "group without a material");
        for (int g = 0; g < model.getGroupCount(); ++g) {
            // Indices outside the model are skipped, as they would write past the end of
            // membership.
            for (int t : model.getGroupTriangles(g))
                if (t >= 0 && t < (int)membership.size())
                    ++membership[t];
            int const m = model.getGroupTextureId(g);
            // Both a negative index and one past the last material mean that the group has no
            // usable material.
            if (m < 0 || m >= materials)
                no_material.add(std::string("\"") + model.getGroupName(g) + "\"");
        }
    }
    {
        Tally ungrouped(report, "triangle in no group");
        Tally twice(report, "triangle in more than one group");
        for (std::size_t t = 0; t < membership.size(); ++t) {
            if (membership[t] == 0)
                ungrouped.add(triangle_name((int)t));
            if (membership[t] > 1)
                twice.add(triangle_name((int)t));
        }
    }
    Tally textured(report, "material with a texture");
    // Either sign is enough to report a material: type 0 or a non-empty texture file name.
    for (int m = 0; m < materials; ++m)
        if (model.getMaterialType(m) == 0 || model.getTextureFilename(m)[0] != '\0')
            textured.add(std::string("\"") + model.getTextureName(m) + "\"");
    return report;
}

Report check_closed_and_outward(Model const& model)
{
    Report report;
    std::vector<Point> const corners = triangle_corners(model);
    std::vector<int> const ids = welded_corners(corners);
    int const triangles = model.getTriangleCount();
    {
        Tally flat(report, "zero-area triangle");
        for (int t = 0; t < triangles; ++t) {
            Point const& a = corners[3 * t];
            // Half the length of the cross product of two edges is the triangle's area; edges of
            // length 1 and 2 at a right angle give 1.
            double const area = norm(cross(sub(corners[3 * t + 1], a), sub(corners[3 * t + 2], a))) / 2;
            if (area < MIN_AREA)
                flat.add(triangle_name(t));
        }
    }

    // Each directed edge must be matched by the same number of edges running the other way.
    std::map<std::pair<int, int>, int> edges;
    // Corner 2 wraps round to corner 0, so each triangle adds three directed edges in its winding
    // order.
    for (int t = 0; t < triangles; ++t)
        for (int c = 0; c < 3; ++c)
            ++edges[{ids[3 * t + c], ids[3 * t + (c + 1) % 3]}];
    {
        Tally open(report, "edge not met by an opposite edge");
        for (int t = 0; t < triangles; ++t)
            for (int c = 0; c < 3; ++c) {
                int const a = ids[3 * t + c], b = ids[3 * t + (c + 1) % 3];
                auto back = edges.find({b, a});
                // Two neighbours wound the same way run their shared edge in opposite directions,
                // so a->b and b->a both count 1. If one is flipped, a->b counts 2 and b->a is
                // missing, and both triangles are named. The lookup of {a, b} adds nothing to the
                // map, because the loop above counted that edge.
                if (back == edges.end() || back->second != edges[{a, b}])
                    open.add(triangle_name(t) + " corners " + std::to_string(c) + "-" + std::to_string((c + 1) % 3));
            }
    }

    // Pieces joined by shared points, and the volume each encloses (positive when its faces
    // point outwards).
    std::vector<int> parent(corners.size());
    // Every corner starts as a piece of its own.
    std::iota(parent.begin(), parent.end(), 0);
    std::map<int, int> first_corner_of_point;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The first corner seen at a point stands for it, and later corners there join its piece.
        // Pieces that touch in a single point are therefore treated as one.
        auto inserted = first_corner_of_point.emplace(ids[i], (int)i);
        parent[find(parent, (int)i)] = find(parent, inserted.first->second);
        // Corners 1 and 2 join corner 0 of their triangle: for i = 8, i % 3 is 2 and the partner
        // is 6.
        if (i % 3 != 0)
            parent[find(parent, (int)i)] = find(parent, (int)(i - i % 3));
    }
    std::map<int, double> volume;
    std::map<int, int> first_triangle;
    for (int t = 0; t < triangles; ++t) {
        int const piece = find(parent, 3 * t);
        // Signed volume of the tetrahedron from the origin to the triangle: (1,0,0), (0,1,0),
        // (0,0,1) gives +1/6, and the reverse winding -1/6. Over a closed piece the parts outside
        // it cancel, so the origin's place does not matter.
        volume[piece] += dot(corners[3 * t], cross(corners[3 * t + 1], corners[3 * t + 2])) / 6;
        // Emplace keeps the lowest triangle number of the piece, which the message uses to point
        // at it.
        first_triangle.emplace(piece, t);
    }
    Tally inside_out(report, "piece enclosing no positive volume");
    for (auto const& v : volume)
        if (v.second <= 0)
            inside_out.add("with " + triangle_name(first_triangle[v.first]) + ", volume " + std::to_string(v.second));
    return report;
}

Report check_drawn_normals(Model& model, double max_crease_degrees)
{
    Report report;
    // Must come before the getNormal calls below, which read what it computes.
    model.calculateNormals();
    // Cosine falls as the angle grows, so a corner is too far turned when its cosine is below
    // this: a limit of 60 degrees gives 0.5.
    double const min_cos = std::cos(max_crease_degrees * PI / 180);
    // Triangles in no group keep 0 and are judged by their flat face normal; for one in several
    // groups the last group wins.
    std::vector<int> smooth_of(model.getTriangleCount(), 0);
    for (int g = 0; g < model.getGroupCount(); ++g)
        for (int t : model.getGroupTriangles(g))
            smooth_of[t] = model.getGroupSmooth(g);
    Tally not_unit(report, "drawn normal not of unit length");
    Tally smeared(report, "drawn normal turned away from its face");
    for (int t = 0; t < model.getTriangleCount(); ++t) {
        Point const a = vertex(model, t, 0);
        Point face = cross(sub(vertex(model, t, 1), a), sub(vertex(model, t, 2), a));
        double const len = norm(face);
        // A zero-area triangle has no face direction to compare with, and dividing by its length
        // would spoil the result.
        if (len == 0)
            continue;
        for (double& f : face)
            f /= len;
        // Smoothness 0 draws the face normal and 255 the smoothed one; 51 moves a fifth of the way
        // from the first to the second.
        double const blend = smooth_of[t] / 255.0;
        for (int c = 0; c < 3; ++c) {
            float smooth[3];
            model.getNormal(t, c, smooth);
            Point n;
            for (int k = 0; k < 3; ++k)
                n[k] = face[k] + (smooth[k] - face[k]) * blend;
            double const nl = norm(n);
            // The unit length is asked of the library's own normal, since blending two unit
            // vectors shortens them. A blend of length zero is caught here too, before the
            // division by nl.
            if (std::fabs(norm({smooth[0], smooth[1], smooth[2]}) - 1) > UNIT_TOLERANCE || nl == 0) {
                not_unit.add(triangle_name(t) + " corner " + std::to_string(c));
                continue;
            }
            // The face is already of unit length, so only the blended normal's length is divided
            // out.
            double const cosine = dot(n, face) / nl;
            if (cosine < min_cos)
                smeared.add(triangle_name(t) + " corner " + std::to_string(c) + " at " +
                            std::to_string(std::acos(std::min(1.0, cosine)) * 180 / PI) + " degrees");
        }
    }
    return report;
}

double enclosed_volume(Model const& model)
{
    std::vector<Point> const corners = triangle_corners(model);
    double volume = 0;
    // Sums the signed tetrahedra over the whole mesh, so a piece that is inside out takes away
    // from the total.
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3)
        volume += dot(corners[i], cross(corners[i + 1], corners[i + 2])) / 6;
    return volume;
}

namespace {

// Closest point of triangle abc to p (Ericson, Real-Time Collision Detection, 5.1.5).
Point closest_on_triangle(Point const& p, Point const& a, Point const& b, Point const& c)
{
    Point const ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
    // These products tell which region p projects into: a corner, an edge or the inside. The
    // corners and edges are ruled out in turn, each with an early return.
    double const d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    Point const bp = sub(p, b);
    double const d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    auto along = [](Point const& o, Point const& d, double t) {
        return Point{o[0] + d[0] * t, o[1] + d[1] * t, o[2] + d[2] * t};
    };
    // Not above zero when p projects on or beyond edge ab. For a (0,0,0), b (2,0,0), c (0,2,0) and
    // p (1,-1,0), d1 is 2, d3 is -2 and vc is -8, so the answer lies 2 / 4 along ab, at (1,0,0).
    double const vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return along(a, ab, d1 / (d1 - d3));
    Point const cp = sub(p, c);
    double const d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    double const vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return along(a, ac, d2 / (d2 - d6));
    double const va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return along(b, sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Only a projection inside the triangle gets here; va, vb and vc, divided by their sum, become
    // the weights of a, b and c.
    double const denom = 1 / (va + vb + vc);
    double const v = vb * denom, w = vc * denom;
    return {a[0] + ab[0] * v + ac[0] * w, a[1] + ab[1] * v + ac[1] * w, a[2] + ab[2] * v + ac[2] * w};
}

} // namespace

double distance_to_mesh(std::vector<Point> const& corners, Point const& p)
{
    // An empty corner list leaves this huge value as the answer.
    double best = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3)
        best = std::min(best, norm(sub(p, closest_on_triangle(p, corners[i], corners[i + 1], corners[i + 2]))));
    return best;
}

// Möller-Trumbore intersection against every triangle.
double ray_hit(std::vector<Point> const& corners, Point const& origin, Point const& direction)
{
    double best = -1;
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
        Point const e1 = sub(corners[i + 1], corners[i]), e2 = sub(corners[i + 2], corners[i]);
        Point const h = cross(direction, e2);
        double const det = dot(e1, h);
        // A determinant near zero means the ray runs parallel to the triangle's plane. Its sign is
        // not tested, so triangles are hit from both sides.
        if (std::fabs(det) < 1e-12)
            continue;
        Point const s = sub(origin, corners[i]);
        // u and v are the hit's weights for the second and third corner; outside 0 to 1, or with a
        // sum above 1, the ray misses the triangle.
        double const u = dot(s, h) / det;
        if (u < 0 || u > 1)
            continue;
        Point const q = cross(s, e1);
        double const v = dot(direction, q) / det;
        if (v < 0 || u + v > 1)
            continue;
        double const t = dot(e2, q) / det;
        // Hits at or behind the origin do not count, and the negative start value of best means
        // that none has been found yet.
        if (t > 0 && (best < 0 || t < best))
            best = t;
    }
    return best;
}

} // namespace model_checks
