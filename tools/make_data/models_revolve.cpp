/*
 * Sweeps a closed profile round a spine by cutting each of its segments into steps along the spine
 * and wedges round it. Each end of a step asks the spine for its own frame, so a bent spine is
 * followed in short straight pieces, while the radius runs linearly between the two profile
 * points.
 */
#include "tools/make_data/models_revolve.h"

#include <algorithm>
#include <cmath>

namespace make_data {
namespace {

constexpr double PI = 3.14159265358979323846;

Vec3 ring_point(Frame const& f, double radius, double angle)
{
    return f.centre + f.u * (radius * std::cos(angle)) + f.v * (radius * std::sin(angle));
}

// The surface swept by one profile segment, from a to b.
void sweep_segment(MeshBuilder& mesh, Spine const& spine, ProfilePoint const& a, ProfilePoint const& b,
                   int segments, double max_step)
{
    // Such a segment lies on the spine itself and sweeps no area.
    if (a.radius == 0 && b.radius == 0)
        return;
    // A length of 2.5 with max_step 1 gives 3 steps of about 0.83. A flat end face has no length
    // along the spine, and the lower bound of 1 still gets it drawn.
    int const steps = std::max(1, static_cast<int>(std::ceil(std::fabs(b.along - a.along) / max_step)));
    MeshBuilder::Patch patch = mesh.patch(a.group);
    for (int k = 0; k < steps; ++k) {
        double const t0 = double(k) / steps, t1 = double(k + 1) / steps;
        Frame const f0 = spine(a.along + (b.along - a.along) * t0);
        Frame const f1 = spine(a.along + (b.along - a.along) * t1);
        double const r0 = a.radius + (b.radius - a.radius) * t0;
        double const r1 = a.radius + (b.radius - a.radius) * t1;
        for (int s = 0; s < segments; ++s) {
            double const p0 = 2 * PI * s / segments, p1 = 2 * PI * (s + 1) / segments;
            patch.quad(ring_point(f0, r0, p0), ring_point(f0, r0, p1), ring_point(f1, r1, p1),
                       ring_point(f1, r1, p0));
        }
    }
}

} // namespace

Spine straight_spine(Vec3 const& origin, Vec3 const& u, Vec3 const& w)
{
    Vec3 const v = cross(w, u);
    return [=](double along) { return Frame{origin + w * along, u, v}; };
}

void revolve(MeshBuilder& mesh, Spine const& spine, std::vector<ProfilePoint> const& profile, int segments,
             double max_step)
{
    for (std::size_t i = 0; i < profile.size(); ++i)
        sweep_segment(mesh, spine, profile[i], profile[(i + 1) % profile.size()], segments, max_step);
}

} // namespace make_data
