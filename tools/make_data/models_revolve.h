#ifndef MAKE_DATA_MODELS_REVOLVE_H
#define MAKE_DATA_MODELS_REVOLVE_H

#include <functional>
#include <vector>

#include "tools/make_data/models_mesh.h"

namespace make_data {

// A cross-section plane along a spine: its centre and two unit axes; the spine runs along
// u × v there.
struct Frame {
    Vec3 centre;
    Vec3 u, v;
};

// The frame at a distance along a spine.
using Spine = std::function<Frame(double along)>;

// A straight spine from origin along the unit axis w, with u given (v = w × u).
Spine straight_spine(Vec3 const& origin, Vec3 const& u, Vec3 const& w);

// A point of a profile: a circle of this radius about the spine, so far along it. The surface
// from this point to the next is drawn in group.
struct ProfilePoint {
    double along;
    double radius;
    int group;
};

// The solid of revolution of a closed profile about a spine: each segment of the profile sweeps
// a ring surface of its own patch (the profile's corners are creases), with `segments` quads
// round and as many steps along the spine as keep each step within max_step. The profile runs
// clockwise when drawn with the distance along the spine to the right and the radius up (the
// solid on its right): out from the spine at the back end, forward along the outside, back in
// at the front end, and for a hollow solid back along the inside. The last point joins the
// first; points of radius 0 close the solid at the spine.
void revolve(MeshBuilder& mesh, Spine const& spine, std::vector<ProfilePoint> const& profile, int segments,
             double max_step);

} // namespace make_data

#endif
