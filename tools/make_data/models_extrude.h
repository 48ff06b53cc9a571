#ifndef MAKE_DATA_MODELS_EXTRUDE_H
#define MAKE_DATA_MODELS_EXTRUDE_H

#include <array>
#include <string>
#include <vector>

#include "tools/make_data/models_mesh.h"

namespace make_data {

// A closed polygon of the x-y plane; the last point joins the first.
using Contour = std::vector<Vec2>;

// A flat shape of the x-y plane as a set of contours: counter-clockwise around filled areas,
// clockwise around holes. Contours may cross or overlap; a point is inside where the contours
// wind round it a positive number of times, so overlapping fills stay filled and small loops
// turned the wrong way round (as growing an outline leaves in sharp notches) stay empty.
using Outline = std::vector<Contour>;

using Triangle2 = std::array<Vec2, 3>;

// The boundary of the filled area as contours that neither cross nor touch each other, found
// with GLU's tessellator: outer contours counter-clockwise, holes clockwise (the filled area
// always on the left), without repeated or collinear points. Empty when GLU reports an error,
// with the reason in error.
Outline outline_boundary(Outline const& outline, std::string& error);

// Triangles covering the area inside boundary contours (as outline_boundary gives them), each
// counter-clockwise, made by GLU's tessellator from the contours' own points.
std::vector<Triangle2> triangulate(Outline const& boundary, std::string& error);

// The solid swept by a flat shape along z from z_back to z_front: a cap facing +z at z_front,
// one facing -z at z_back and the sides, each cap and the sides a patch of its own in group.
// Returns false with the reason in error when GLU fails.
bool extrude(MeshBuilder& mesh, int group, Outline const& outline, double z_back, double z_front,
             std::string& error);

// Twice the signed area of a contour: positive when it turns counter-clockwise.
double signed_area2(Contour const& contour);

} // namespace make_data

#endif
