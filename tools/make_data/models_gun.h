#ifndef MAKE_DATA_MODELS_GUN_H
#define MAKE_DATA_MODELS_GUN_H

#include <string>

#include "tools/make_data/world.h"

class Model;

namespace make_data::gun {

// The marble shooter in world units about its swivel pivot (y up, the barrel along +x): the
// game draws it unscaled at the pivot and carries each marble along y = 3·5^(-x/2) - 1 from
// x = 0 to its release near MUZZLE_X.
constexpr double MUZZLE_X = 4.47;
constexpr double BREECH_X = -0.25;       // the barrel starts a little behind the marbles' start
constexpr double BORE_RADIUS = 0.3;      // marbles of the normal size have radius 0.2
constexpr double BARREL_RADIUS = 0.45;
constexpr double FOOT_Y = world::PLATFORM_TOP - world::SHOOTER_Y;   // it stands on the shooter platform

double path_y(double x);                 // the marble path's height at x
double path_slope(double x);             // its slope dy/dx

// Builds the gun: a turntable base standing on the platform, a swivel column, a carriage of two
// cheek plates and the curved barrel whose bore follows the marble path, open at both ends.
// False with the reason in error when GLU fails.
bool build(Model& model, std::string& error);

} // namespace make_data::gun

#endif
