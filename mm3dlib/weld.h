#ifndef MM3D_WELD_H
#define MM3D_WELD_H

// Welding and unwelding the selected vertices of a model. Both change the model only through
// its public edits, so every change they make is recorded for undo, and both report what they
// did through the status sink.

#include <cmath>

class Model;

// Merges selected vertices that lie closer together than the tolerance: a later vertex of the
// selection is replaced by an earlier one in every triangle; triangles that end up using one
// vertex twice and vertices no triangle uses any more are deleted.
void weldSelectedVertices(Model* model, double tolerance);

// Gives every further triangle corner that uses a selected vertex a copy of its own, at the
// same position and bound to the same joint.
void unweldSelectedVertices(Model* model);

// Euclidean distance of (x1, y1, z1) and (x2, y2, z2).
template <typename T>
T distance(const T& x1, const T& y1, T z1, const T& x2, const T& y2, T z2)
{
    const T dx = x1 - x2;
    const T dy = y1 - y2;
    const T dz = z1 - z2;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

#endif // MM3D_WELD_H
