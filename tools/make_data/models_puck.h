#ifndef MAKE_DATA_MODELS_PUCK_H
#define MAKE_DATA_MODELS_PUCK_H

class Model;

namespace make_data::puck {

// The puck's star before the game's rescale by 0.12474808, which brings OUTER_RADIUS to the
// puck's radius of 0.8.
constexpr double OUTER_RADIUS = 6.4;     // centre to the tip of a point
constexpr double INNER_RADIUS = 2.7;     // centre to the notch between two points
constexpr double EDGE_HEIGHT = 1.2;      // height of the upright sides
constexpr double TOP_HEIGHT = 3.0;       // the raised centre of the faceted top
constexpr int POINTS = 5;

// Builds the star: five points in the x-z plane about the y axis, a flat bottom at y = 0,
// upright sides and a top of flat facets rising from the edges to the centre, a ridge along
// each point. Every face has vertices of its own, so the star is drawn faceted.
void build(Model& model);

} // namespace make_data::puck

#endif
