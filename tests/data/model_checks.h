#ifndef KORVANADE_TESTS_DATA_MODEL_CHECKS_H
#define KORVANADE_TESTS_DATA_MODEL_CHECKS_H

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "mm3dlib/model.h"

#include <gtest/gtest.h>

// What the game's drawing needs of a model's mesh, measured on a Model as it was read.
namespace model_checks {

using Point = std::array<double, 3>;

// Reads a model of data/models into model as the game does, through the filter registry with
// the MM3D filter registered; a failure says why.
::testing::AssertionResult read_data_model(std::string const& file, std::unique_ptr<Model>& model);

struct Box {
    Point min, max;
};

// Bounding box of every vertex that a triangle uses.
Box bounds(Model const& model);

// Corner positions of every triangle, three per triangle.
std::vector<Point> triangle_corners(Model const& model);

// The problems found, one line each (empty when the mesh is sound); each kind of problem is
// listed for a few triangles and then counted.
struct Report {
    std::vector<std::string> problems;
    bool ok() const { return problems.empty(); }
    std::string text() const;
};

// Every triangle lies in exactly one group, every group names a material, and no material
// carries a texture.
Report check_groups_and_materials(Model const& model);

// The mesh is closed and wound counter-clockwise seen from outside: with corners matched by
// position, every edge a->b of a triangle is met by exactly as many edges b->a of other
// triangles, and each connected piece encloses a positive volume. No triangle has (nearly)
// zero area.
Report check_closed_and_outward(Model const& model);

// The normals the game draws with (smoothed by each group's angle and blended by its
// smoothness, computed by the model library) are unit vectors within max_crease_degrees of
// their triangle's face, so creases are not smeared over and no face looks turned inside out.
Report check_drawn_normals(Model& model, double max_crease_degrees);

// The volume the triangles enclose, positive when they face outwards.
double enclosed_volume(Model const& model);

// Smallest distance from point p to the triangles' surface.
double distance_to_mesh(std::vector<Point> const& corners, Point const& p);

// Where the ray from origin along direction first meets a triangle: the distance along the
// (unit) direction, or a negative value when it meets none.
double ray_hit(std::vector<Point> const& corners, Point const& origin, Point const& direction);

} // namespace model_checks

#endif
