// Flat shapes made solid for the models: GLU's boundary and triangles of outlines with holes,
// overlaps, loops turned the wrong way and runs of points on one straight edge, and the solids
// extruded from them, closed and facing outwards.

#include "tests/data/model_checks.h"

#include "tools/make_data/models_extrude.h"
#include "tools/make_data/models_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using make_data::Contour;
using make_data::Outline;
using make_data::Triangle2;
using make_data::Vec2;

Contour rectangle(double x0, double y0, double x1, double y1)
{
    return {Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)};
}

Contour reversed(Contour c)
{
    return Contour(c.rbegin(), c.rend());
}

struct Shape {
    char const* name;
    Outline outline;
    double area;           // of the filled part
    std::size_t contours;  // of its boundary
};

std::vector<Shape> const SHAPES = {
    {"square", {rectangle(0, 0, 2, 2)}, 4, 1},
    {"square_with_a_hole", {rectangle(0, 0, 3, 3), reversed(rectangle(1, 1, 2, 2))}, 8, 2},
    {"overlapping_squares", {rectangle(0, 0, 2, 2), rectangle(1, 1, 3, 3)}, 7, 1},
    {"repeated_points", {{Vec2(0, 0), Vec2(0, 0), Vec2(2, 0), Vec2(2, 1), Vec2(2, 1), Vec2(0, 1)}}, 2, 1},
    // A bow tie: the right lobe turns clockwise, so only the left one is filled.
    {"bow_tie", {{Vec2(0, 0), Vec2(2, 1), Vec2(2, 0), Vec2(0, 1)}}, 0.5, 1},
    // A comb whose teeth leave several corners on one straight line, the shape of an E, on
    // which GLU forms triangles without area.
    {"comb",
     {{Vec2(0, 0), Vec2(3, 0), Vec2(3, 1), Vec2(1, 1), Vec2(1, 2), Vec2(3, 2), Vec2(3, 3), Vec2(1, 3), Vec2(1, 4),
       Vec2(3, 4), Vec2(3, 5), Vec2(0, 5)}},
     11, 1},
    {"points_along_the_edges",
     {{Vec2(0, 0), Vec2(1, 0), Vec2(2, 0), Vec2(3, 0), Vec2(3, 1), Vec2(3, 2), Vec2(1.5, 2), Vec2(0, 2), Vec2(0, 1)}},
     6, 1},
};

double triangle_area(Triangle2 const& t)
{
    return ((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x)) / 2;
}

class Shapes : public ::testing::TestWithParam<Shape> {};

TEST_P(Shapes, have_a_boundary_turning_round_the_filled_area)
{
    std::string error;
    Outline const boundary = make_data::outline_boundary(GetParam().outline, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(boundary.size(), GetParam().contours);
    double area = 0;
    for (Contour const& c : boundary) {
        area += make_data::signed_area2(c) / 2;
        for (std::size_t i = 0; i < c.size(); ++i) {
            Vec2 const &a = c[i], &b = c[(i + 1) % c.size()], &n = c[(i + 2) % c.size()];
            EXPECT_GT(std::fabs((b.x - a.x) * (n.y - a.y) - (b.y - a.y) * (n.x - a.x)), 1e-9)
                << "a point on the line through its neighbours";
        }
    }
    EXPECT_NEAR(area, GetParam().area, 1e-9);
}

TEST_P(Shapes, are_covered_by_counter_clockwise_triangles_with_area)
{
    std::string error;
    std::vector<Triangle2> const triangles =
        make_data::triangulate(make_data::outline_boundary(GetParam().outline, error), error);
    EXPECT_EQ(error, "");
    double area = 0;
    for (Triangle2 const& t : triangles) {
        EXPECT_GT(triangle_area(t), 1e-6);
        area += triangle_area(t);
    }
    EXPECT_NEAR(area, GetParam().area, 1e-9);
}

TEST_P(Shapes, extrude_into_closed_solids_of_their_area_times_depth)
{
    Model model;
    make_data::MeshBuilder mesh(model);
    int const group = mesh.group("solid", mesh.material("paint", {}), 40);
    std::string error;
    ASSERT_TRUE(make_data::extrude(mesh, group, GetParam().outline, -0.25, 0.5, error)) << error;
    model_checks::Report const report = model_checks::check_closed_and_outward(model);
    EXPECT_TRUE(report.ok()) << report.text();
    EXPECT_NEAR(model_checks::enclosed_volume(model), GetParam().area * 0.75, 1e-9);
    model_checks::Box const box = model_checks::bounds(model);
    EXPECT_DOUBLE_EQ(box.min[2], -0.25);
    EXPECT_DOUBLE_EQ(box.max[2], 0.5);
}

INSTANTIATE_TEST_SUITE_P(Extrude, Shapes, ::testing::ValuesIn(SHAPES),
                         [](::testing::TestParamInfo<Shape> const& info) { return std::string(info.param.name); });

TEST(Extrude, an_empty_outline_makes_nothing)
{
    Model model;
    make_data::MeshBuilder mesh(model);
    std::string error;
    EXPECT_TRUE(make_data::extrude(mesh, mesh.group("solid", mesh.material("paint", {})), {}, 0, 1, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(model.getTriangleCount(), 0);
}

} // namespace
