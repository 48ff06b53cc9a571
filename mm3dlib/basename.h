#ifndef MM3D_BASENAME_H
#define MM3D_BASENAME_H

#include <string>

// The last component of path, without separators ('/' or '\\'): "a/b/" gives "b". An empty
// path gives "."; a path of separators only gives its first separator.
// Takes a std::string: the C library's basename(char*) splits differently.
std::string basename(const std::string& path);

#endif
