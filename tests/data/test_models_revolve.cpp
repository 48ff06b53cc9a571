// Solids of revolution for the models: turned about a straight axis or swept along a curved
// spine, closed, facing outwards and of the volume their profile and spine give.

#include "tests/data/model_checks.h"

#include "tools/make_data/models_mesh.h"
#include "tools/make_data/models_revolve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using make_data::Frame;
using make_data::ProfilePoint;
using make_data::Vec3;

constexpr double PI = 3.14159265358979323846;
constexpr int SEGMENTS = 24;
// The share of a circle's area that a regular polygon of SEGMENTS corners on it covers.
double const POLYGON_SHARE = SEGMENTS * std::sin(2 * PI / SEGMENTS) / (2 * PI);

struct Solid {
    Model model;
    make_data::MeshBuilder mesh{model};
    int group = mesh.group("solid", mesh.material("paint", {}), 40);

    void expect_closed_and_outward()
    {
        model_checks::Report const report = model_checks::check_closed_and_outward(model);
        EXPECT_TRUE(report.ok()) << report.text();
    }
};

TEST(Revolve, a_profile_about_a_straight_axis_makes_a_closed_cylinder)
{
    Solid s;
    make_data::Spine const up = make_data::straight_spine(Vec3(1, 2, 3), Vec3(1, 0, 0), Vec3(0, 1, 0));
    make_data::revolve(s.mesh, up, {{0, 0, s.group}, {0, 0.5, s.group}, {2, 0.5, s.group}, {2, 0, s.group}},
                       SEGMENTS, 10);
    s.expect_closed_and_outward();
    EXPECT_NEAR(model_checks::enclosed_volume(s.model), PI * 0.25 * 2 * POLYGON_SHARE, 1e-9);
    model_checks::Box const box = model_checks::bounds(s.model);
    EXPECT_NEAR(box.min[1], 2, 1e-12);
    EXPECT_NEAR(box.max[1], 4, 1e-12);
    EXPECT_NEAR(box.max[0], 1.5, 1e-12);
}

TEST(Revolve, a_hollow_profile_along_a_curve_makes_a_closed_bent_tube)
{
    // A quarter circle of radius 5 in the x-y plane, its frames' u pointing away from the centre.
    double const bend = 5, length = bend * PI / 2;
    make_data::Spine const arc = [bend](double along) {
        double const a = along / bend;
        Vec3 const out(std::cos(a), std::sin(a), 0);
        return Frame{out * bend, out, Vec3(0, 0, -1)};
    };
    Solid s;
    make_data::revolve(s.mesh, arc,
                       {{0, 0.3, s.group}, {0, 0.45, s.group}, {length, 0.45, s.group}, {length, 0.3, s.group}},
                       SEGMENTS, 0.1);
    s.expect_closed_and_outward();
    double const ring = PI * (0.45 * 0.45 - 0.3 * 0.3) * POLYGON_SHARE;
    EXPECT_NEAR(model_checks::enclosed_volume(s.model), ring * length, ring * length * 0.01);
    // The bore stays open: its centre line is 0.3 from the inner wall.
    std::vector<model_checks::Point> const corners = model_checks::triangle_corners(s.model);
    EXPECT_NEAR(model_checks::distance_to_mesh(corners, {bend * std::cos(0.7), bend * std::sin(0.7), 0}),
                0.3 * std::cos(PI / SEGMENTS), 1e-3);
}

TEST(MeshBuilder, shares_vertices_within_a_patch_only_and_leaves_out_flat_triangles)
{
    Solid s;
    make_data::MeshBuilder::Patch a = s.mesh.patch(s.group);
    a.quad(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0));
    EXPECT_EQ(s.model.getVertexCount(), 4);
    s.mesh.patch(s.group).triangle(Vec3(1, 0, 0), Vec3(1, 0, -1), Vec3(1, 1, 0));
    EXPECT_EQ(s.model.getVertexCount(), 7);
    a.triangle(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0));
    EXPECT_EQ(s.model.getTriangleCount(), 3);
    EXPECT_EQ(s.model.getGroupTriangles(s.group).size(), 3u);
    EXPECT_EQ(s.model.getGroupAngle(s.group), 40);
    EXPECT_EQ(s.model.getGroupTextureId(s.group), 0);
}

} // namespace
