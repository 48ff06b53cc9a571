#include "tools/make_data/models_extrude.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>

namespace make_data {
namespace {

// What the tessellator's callbacks collect. Points handed to GLU live in storage, whose
// elements keep their address while it grows.
struct Tessellation {
    std::deque<std::array<GLdouble, 3>> storage;
    Outline contours;          // boundary pass: one contour per GL_LINE_LOOP
    std::vector<Vec2> corners; // triangle pass: three corners per triangle
    GLenum error = 0;
};

Tessellation& state(void* data)
{
    return *static_cast<Tessellation*>(data);
}

void GLAPIENTRY on_begin(GLenum type, void* data)
{
    if (type == GL_LINE_LOOP)
        state(data).contours.emplace_back();
}

void GLAPIENTRY on_vertex(void* vertex, void* data)
{
    GLdouble const* p = static_cast<GLdouble const*>(vertex);
    state(data).corners.push_back(Vec2(p[0], p[1]));
}

void GLAPIENTRY on_boundary_vertex(void* vertex, void* data)
{
    GLdouble const* p = static_cast<GLdouble const*>(vertex);
    Tessellation& t = state(data);
    if (!t.contours.empty())
        t.contours.back().push_back(Vec2(p[0], p[1]));
}

// Only the triangle pass sets an edge-flag callback; its presence makes GLU emit separate
// triangles instead of fans and strips. The flag itself is of no use here.
void GLAPIENTRY on_edge_flag(GLboolean, void*)
{
}

// Crossing contours meet in new points: GLU asks for them to be made.
void GLAPIENTRY on_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data)
{
    Tessellation& t = state(data);
    t.storage.push_back({coords[0], coords[1], coords[2]});
    *out = t.storage.back().data();
}

void GLAPIENTRY on_error(GLenum code, void* data)
{
    state(data).error = code;
}

struct TessDeleter {
    void operator()(GLUtesselator* tess) const { gluDeleteTess(tess); }
};
using TessPtr = std::unique_ptr<GLUtesselator, TessDeleter>;

TessPtr new_tessellator(bool boundary_only)
{
    TessPtr tess(gluNewTess());
    if (!tess)
        return tess;
    GLUtesselator* t = tess.get();
    gluTessProperty(t, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);
    gluTessProperty(t, GLU_TESS_BOUNDARY_ONLY, boundary_only ? GL_TRUE : GL_FALSE);
    gluTessNormal(t, 0, 0, 1);
    gluTessCallback(t, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(on_begin));
    gluTessCallback(t, GLU_TESS_VERTEX_DATA,
                    reinterpret_cast<_GLUfuncptr>(boundary_only ? on_boundary_vertex : on_vertex));
    gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(on_combine));
    gluTessCallback(t, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(on_error));
    if (!boundary_only)
        gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(on_edge_flag));
    return tess;
}

// Feeds the contours to a new tessellator as one polygon, filled where they wind round a point a
// positive number of times; false with the reason in error.
bool tessellate(bool boundary_only, Outline const& outline, Tessellation& t, std::string& error)
{
    TessPtr const owner = new_tessellator(boundary_only);
    GLUtesselator* tess = owner.get();
    if (!tess) {
        error = "GLU tessellator: out of memory";
        return false;
    }
    gluTessBeginPolygon(tess, &t);
    for (Contour const& contour : outline) {
        gluTessBeginContour(tess);
        for (Vec2 const& p : contour) {
            t.storage.push_back({p.x, p.y, 0});
            gluTessVertex(tess, t.storage.back().data(), t.storage.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    if (t.error != 0) {
        error = std::string("GLU tessellator: ") + reinterpret_cast<char const*>(gluErrorString(t.error));
        return false;
    }
    return true;
}

// Size of the outline's bounding box, the scale of its tolerances.
double extent(Outline const& outline)
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (Contour const& c : outline)
        for (Vec2 const& p : c) {
            if (first) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                first = false;
            }
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    return std::max(x1 - x0, y1 - y0);
}

double cross2(Vec2 const& o, Vec2 const& a, Vec2 const& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double distance2(Vec2 const& a, Vec2 const& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Drops repeated points and points on the straight line through their neighbours (within
// tolerance); what is left of fewer than three points is dropped too.
Contour simplified(Contour contour, double tolerance)
{
    bool changed = true;
    while (changed && contour.size() >= 3) {
        changed = false;
        for (std::size_t i = 0; i < contour.size() && contour.size() >= 3; ++i) {
            Vec2 const& prev = contour[(i + contour.size() - 1) % contour.size()];
            Vec2 const& next = contour[(i + 1) % contour.size()];
            double const base = distance2(prev, next);
            bool const repeated = distance2(prev, contour[i]) <= tolerance;
            bool const straight = base > tolerance && std::fabs(cross2(prev, contour[i], next)) / base <= tolerance &&
                                  (contour[i].x - prev.x) * (next.x - contour[i].x) +
                                          (contour[i].y - prev.y) * (next.y - contour[i].y) >= 0;
            if (repeated || straight) {
                contour.erase(contour.begin() + i);
                changed = true;
                --i;
            }
        }
    }
    if (contour.size() < 3)
        contour.clear();
    return contour;
}

// A triangle whose height is below this share of its longest edge has no area to speak of.
constexpr double SLIVER = 1e-4;
// Each pass mends every sliver whose long edge has a sound neighbour; a run of slivers along
// one straight edge needs a pass per sliver.
constexpr int MAX_SLIVER_PASSES = 64;

bool same(Vec2 const& a, Vec2 const& b)
{
    return a.x == b.x && a.y == b.y;
}

// The corner index of the longest edge's start (the edge runs to the next corner).
int longest_edge(Triangle2 const& t)
{
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (distance2(t[k], t[(k + 1) % 3]) > distance2(t[best], t[(best + 1) % 3]))
            best = k;
    return best;
}

bool is_sliver(Triangle2 const& t)
{
    int const k = longest_edge(t);
    double const base = distance2(t[k], t[(k + 1) % 3]);
    return base == 0 || std::fabs(cross2(t[0], t[1], t[2])) / base < SLIVER * base;
}

Triangle2 counter_clockwise(Vec2 const& a, Vec2 const& b, Vec2 const& c)
{
    return cross2(a, b, c) < 0 ? Triangle2{a, c, b} : Triangle2{a, b, c};
}

// GLU may join three points of one straight edge into a triangle without area. Such a sliver
// is taken out by cutting the triangle on the other side of its long edge in two at the
// sliver's middle point, which keeps every edge matched.
void mend_slivers(std::vector<Triangle2>& triangles)
{
    for (int pass = 0; pass < MAX_SLIVER_PASSES; ++pass) {
        bool changed = false;
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            if (!is_sliver(triangles[i]))
                continue;
            int const k = longest_edge(triangles[i]);
            Vec2 const p = triangles[i][k], q = triangles[i][(k + 1) % 3], m = triangles[i][(k + 2) % 3];
            for (std::size_t j = 0; j < triangles.size(); ++j) {
                Triangle2 const& n = triangles[j];
                if (j == i || is_sliver(n))
                    continue;
                int shared = 0, apex = 0;
                for (int c = 0; c < 3; ++c) {
                    if (same(n[c], p) || same(n[c], q))
                        ++shared;
                    else
                        apex = c;
                }
                if (shared != 2)
                    continue;
                Vec2 const r = n[apex];
                triangles[j] = counter_clockwise(p, m, r);
                triangles[i] = counter_clockwise(m, q, r);
                changed = true;
                break;
            }
        }
        if (!changed)
            return;
    }
}

} // namespace

double signed_area2(Contour const& contour)
{
    double sum = 0;
    for (std::size_t i = 0; i < contour.size(); ++i) {
        Vec2 const& a = contour[i];
        Vec2 const& b = contour[(i + 1) % contour.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

Outline outline_boundary(Outline const& outline, std::string& error)
{
    double const tolerance = extent(outline) * 1e-7;
    Outline input;
    for (Contour const& c : outline) {
        Contour s = simplified(c, tolerance);
        if (!s.empty())
            input.push_back(s);
    }
    Tessellation t;
    if (!tessellate(true, input, t, error))
        return {};
    Outline boundary;
    for (Contour const& c : t.contours) {
        Contour s = simplified(c, tolerance);
        if (!s.empty())
            boundary.push_back(s);
    }
    return boundary;
}

std::vector<Triangle2> triangulate(Outline const& boundary, std::string& error)
{
    Tessellation t;
    if (!tessellate(false, boundary, t, error))
        return {};
    std::vector<Triangle2> triangles;
    for (std::size_t i = 0; i + 2 < t.corners.size(); i += 3) {
        Triangle2 tri = {t.corners[i], t.corners[i + 1], t.corners[i + 2]};
        if (cross2(tri[0], tri[1], tri[2]) < 0)
            std::swap(tri[1], tri[2]);
        triangles.push_back(tri);
    }
    mend_slivers(triangles);
    return triangles;
}

bool extrude(MeshBuilder& mesh, int group, Outline const& outline, double z_back, double z_front,
             std::string& error)
{
    Outline const boundary = outline_boundary(outline, error);
    if (boundary.empty())
        return error.empty();
    std::vector<Triangle2> const triangles = triangulate(boundary, error);
    if (!error.empty())
        return false;

    MeshBuilder::Patch front = mesh.patch(group);
    MeshBuilder::Patch back = mesh.patch(group);
    for (Triangle2 const& t : triangles) {
        front.triangle(Vec3(t[0].x, t[0].y, z_front), Vec3(t[1].x, t[1].y, z_front), Vec3(t[2].x, t[2].y, z_front));
        back.triangle(Vec3(t[0].x, t[0].y, z_back), Vec3(t[2].x, t[2].y, z_back), Vec3(t[1].x, t[1].y, z_back));
    }
    // The filled area lies left of every boundary edge, so each side quad faces to its right.
    MeshBuilder::Patch sides = mesh.patch(group);
    for (Contour const& c : boundary)
        for (std::size_t i = 0; i < c.size(); ++i) {
            Vec2 const& a = c[i];
            Vec2 const& b = c[(i + 1) % c.size()];
            sides.quad(Vec3(a.x, a.y, z_back), Vec3(b.x, b.y, z_back), Vec3(b.x, b.y, z_front),
                       Vec3(a.x, a.y, z_front));
        }
    return true;
}

} // namespace make_data
