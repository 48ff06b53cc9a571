#ifndef MM3D_DIRNAME_H
#define MM3D_DIRNAME_H

#include <string>

// Everything before the last component of path, ending in one separator ('/' or '\\'):
// "data/models/ball.mm3d" gives "data/models/", "a//b" gives "a/". A path of one component
// (or an empty path) gives "."; a component right below the root gives the root separator.
std::string dirname(const std::string& path);

#endif
