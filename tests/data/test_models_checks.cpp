// The model lint's own checks find the faults they look for: a unit cube, sound and then broken
// in one way at a time.

#include "tests/data/model_checks.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using model_checks::Report;

// The eight corners of the unit cube and its twelve triangles, counter-clockwise from outside.
double const CORNERS[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// The order matters: the faults below and the expected messages name triangles by their index
// here.
int const FACES[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};

// One row of the table: a change to a fresh cube and the verdict expected from each of the two
// checks, so a fault must trip its own check and leave the other passing.
struct CubeFault {
    char const* name;
    std::function<void(Model&)> spoil;   // applied to the sound cube after it is built
    bool closed, normals;                // which checks still pass
};

// The cube with shared corners in one group whose angle keeps its 90° creases sharp.
std::unique_ptr<Model> cube()
{
    std::unique_ptr<Model> model(new Model());
    for (auto const& c : CORNERS)
        model->addVertex(c[0], c[1], c[2]);
    int const group = model->addGroup("cube");
    model->setGroupTextureId(group, model->addColorMaterial("paint"));
    model->setGroupAngle(group, 40);
    for (auto const& f : FACES)
        model->addTriangleToGroup(group, model->addTriangle(f[0], f[1], f[2]));
    return model;
}

void flip(Model& model, int triangle)
{
    // Swapping the last two corners reverses the winding and keeps the shape: triangle 3 goes from
    // 4, 6, 7 to 4, 7, 6.
    model.setTriangleVertices(triangle, model.getTriangleVertex(triangle, 0), model.getTriangleVertex(triangle, 2),
                              model.getTriangleVertex(triangle, 1));
}

// Turning one triangle breaks the match with its neighbours' edges, while turning all twelve keeps
// every edge matched, so only the test for facing outwards can catch that row.
std::vector<CubeFault> const FAULTS = {
    {"sound", [](Model&) {}, true, true},
    {"one_triangle_turned", [](Model& m) { flip(m, 3); }, false, true},
    {"one_triangle_missing", [](Model& m) { m.deleteTriangle(5); }, false, true},
    {"inside_out", [](Model& m) { for (int t = 0; t < 12; ++t) flip(m, t); }, false, true},
    {"a_zero_area_triangle",
     [](Model& m) {
         // The three points lie on one line, and the two triangles run opposite ways round, so
         // their edges pair off with each other and only the missing area is left to find.
         int const a = m.addVertex(0, 0, 0), b = m.addVertex(2, 0, 0), c = m.addVertex(4, 0, 0);
         m.addTriangleToGroup(0, m.addTriangle(a, b, c));
         m.addTriangleToGroup(0, m.addTriangle(a, c, b));
     },
     false, true},
    {"creases_smoothed_over", [](Model& m) { m.setGroupAngle(0, 180); }, true, false},
    {"creases_smoothed_but_not_blended", [](Model& m) { m.setGroupAngle(0, 180); m.setGroupSmooth(0, 0); },
     true, true},
};

class CubeChecks : public ::testing::TestWithParam<CubeFault> {};

TEST_P(CubeChecks, find_the_fault)
{
    std::unique_ptr<Model> model = cube();
    GetParam().spoil(*model);
    Report const closed = model_checks::check_closed_and_outward(*model);
    EXPECT_EQ(closed.ok(), GetParam().closed) << closed.text();
    // With the angle at 180 the three faces at corner 0 blend into a normal along the diagonal,
    // about 54.7 degrees from each face and so beyond the limit of 45.
    Report const normals = model_checks::check_drawn_normals(*model, 45);
    EXPECT_EQ(normals.ok(), GetParam().normals) << normals.text();
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cube, CubeChecks, ::testing::ValuesIn(FAULTS),
                         [](::testing::TestParamInfo<CubeFault> const& info) { return std::string(info.param.name); });

TEST(CubeGroups, a_triangle_outside_every_group_and_a_group_without_material_are_named)
{
    std::unique_ptr<Model> model = cube();
    EXPECT_TRUE(model_checks::check_groups_and_materials(*model).ok());
    // The triangle leaves the group but stays in the model, so it is still there to be reported.
    model->removeTriangleFromGroup(0, 4);
    Report report = model_checks::check_groups_and_materials(*model);
    ASSERT_EQ(report.problems.size(), 1u) << report.text();
    EXPECT_EQ(report.problems[0], "triangle in no group: triangle 4");

    // Triangle 4 has a group again, which clears the first problem and leaves only the new group's
    // lack of a material.
    model->addTriangleToGroup(model->addGroup("bare"), 4);
    report = model_checks::check_groups_and_materials(*model);
    ASSERT_EQ(report.problems.size(), 1u) << report.text();
    EXPECT_EQ(report.problems[0], "group without a material: \"bare\"");
}

TEST(CubeGeometry, distances_and_rays_meet_the_faces)
{
    std::unique_ptr<Model> model = cube();
    std::vector<model_checks::Point> const corners = model_checks::triangle_corners(*model);
    EXPECT_NEAR(model_checks::distance_to_mesh(corners, {0.5, 0.5, 0.5}), 0.5, 1e-12);
    EXPECT_NEAR(model_checks::distance_to_mesh(corners, {3, 0.5, 0.5}), 2, 1e-12);
    // The nearest place is the upright edge at x = 1, y = 1, one unit off in both x and y, hence
    // the root of 2.
    EXPECT_NEAR(model_checks::distance_to_mesh(corners, {2, 2, 0.5}), std::sqrt(2.0), 1e-12);
    // This ray meets the face x = 1 on the diagonal its two triangles share, so a hit on an edge
    // must count.
    EXPECT_NEAR(model_checks::ray_hit(corners, {0.5, 0.5, 0.5}, {1, 0, 0}), 0.5, 1e-12);
    EXPECT_NEAR(model_checks::ray_hit(corners, {-1, 0.25, 0.75}, {1, 0, 0}), 1, 1e-12);
    // Pointing away from the cube, the ray meets nothing, which a negative distance reports.
    EXPECT_LT(model_checks::ray_hit(corners, {-1, 0.5, 0.5}, {-1, 0, 0}), 0);
    model_checks::Box const box = model_checks::bounds(*model);
    EXPECT_EQ(box.min, (model_checks::Point{0, 0, 0}));
    EXPECT_EQ(box.max, (model_checks::Point{1, 1, 1}));
}

} // namespace
