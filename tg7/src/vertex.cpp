/*
 * Implements arithmetic on vectors of floats reached through one pointer, v, which leads either to
 * the array inside the object or to a heap block. Construction and assignment settle where v
 * points; the loops then run over dim components, and operations on two vertices test the
 * dimensions before they change anything. Vertex's sum, difference and scaling copy the left
 * operand and apply the compound operator to the copy. Vertex3D writes its own operations out for
 * three components, partly through the free functions, while both fixed-size classes pass
 * assignment on to Vertex, which alone manages storage.
 */
#include "vertex.h"

#include <algorithm>
#include <cmath>

namespace tg7 {

namespace {

// Vertex2D and Vertex3D (and classes derived from them) hold a fixed number of components.
bool has_fixed_dimension(Vertex const* p)
{
    // The casts go by the run-time type, so a Vertex3D reached through a Vertex& is still
    // recognised.
    return dynamic_cast<Vertex3D const*>(p) != nullptr || dynamic_cast<Vertex2D const*>(p) != nullptr;
}

}  // namespace

// Vertex

Vertex::Vertex(int n) : v(nullptr), dim(0)
{
    // A negative n would pass the inline test in storage_for and give std::fill an end before its
    // start.
    if (n < 0)
        throw exBadConstruction();
    v = storage_for(n);
    std::fill(v, v + n, real(0));
    dim = n;
}

// The null v tells operator= that there is no old storage and no dimension to keep yet.
Vertex::Vertex(Vertex const& o) : v(nullptr), dim(0)
{
    *this = o;
}

Vertex::~Vertex()
{
    release_storage();
}

real* Vertex::storage_for(int n)
{
    // Four components still fit inside the object, five are the first to allocate. The values are
    // left unset, so the caller must fill them.
    return n <= INLINE_COMPONENTS ? inline_v : new real[n];
}

void Vertex::release_storage()
{
    // Only a heap array may be deleted. A copy under construction arrives with a null v, which
    // delete[] ignores.
    if (v != inline_v)
        delete[] v;
}

Vertex& Vertex::operator=(Vertex const& o)
{
    if (this == &o)
        return *this;
    // Equal dimensions reuse the storage. The null test matters when a vertex of dimension 0 is
    // copied: the dimensions agree, yet v still has to be set.
    if (dim != o.dim || v == nullptr) {
        // Assigning through a Vertex& must not resize a 2D or 3D vertex.
        if (v != nullptr && has_fixed_dimension(this))
            throw exDiffDimensions();
        // Allocating before releasing leaves the vertex unchanged if new throws. Going from 2 to 3
        // components yields inline_v again and frees nothing; going from 6 to 3 frees the heap
        // array.
        real* fresh = storage_for(o.dim);
        if (fresh != v)
            release_storage();
        v = fresh;
        dim = o.dim;
    }
    for (int i = 0; i < dim; ++i)
        v[i] = o.v[i];
    return *this;
}

Vertex& Vertex::operator=(real const* a)
{
    if (v == nullptr)
        throw exBadConstruction();
    for (int i = 0; i < dim; ++i)
        v[i] = a[i];
    return *this;
}

void Vertex::dim_test(Vertex const& o) const
{
    if (dim != o.dim)
        throw exDiffDimensions();
}

Vertex Vertex::operator+(Vertex const& o) const
{
    Vertex r(*this);
    r += o;
    return r;
}

Vertex Vertex::operator-(Vertex const& o) const
{
    Vertex r(*this);
    r -= o;
    return r;
}

Vertex Vertex::operator*(real f) const
{
    Vertex r(*this);
    r *= f;
    return r;
}

Vertex& Vertex::operator+=(Vertex const& o)
{
    dim_test(o);
    for (int i = 0; i < dim; ++i)
        v[i] += o.v[i];
    return *this;
}

Vertex& Vertex::operator-=(Vertex const& o)
{
    dim_test(o);
    for (int i = 0; i < dim; ++i)
        v[i] -= o.v[i];
    return *this;
}

Vertex& Vertex::operator*=(real f)
{
    for (int i = 0; i < dim; ++i)
        v[i] *= f;
    return *this;
}

real Vertex::operator*(Vertex const& o) const
{
    dim_test(o);
    real sum = 0;
    for (int i = 0; i < dim; ++i)
        sum += v[i] * o.v[i];
    return sum;
}

real& Vertex::operator[](int i)
{
    if (i < 0 || i >= dim)
        throw exInvalidIndex();
    return v[i];
}

real const& Vertex::operator[](int i) const
{
    if (i < 0 || i >= dim)
        throw exInvalidIndex();
    return v[i];
}

bool Vertex::operator==(Vertex const& o) const
{
    // Different dimensions throw here instead of comparing as unequal.
    dim_test(o);
    for (int i = 0; i < dim; ++i)
        if (!(v[i] == o.v[i]))
            return false;
    return true;
}

bool Vertex::operator!=(Vertex const& o) const
{
    return !(*this == o);
}

Vertex Vertex::ew_prod(Vertex const& o) const
{
    dim_test(o);
    Vertex r(*this);
    for (int i = 0; i < dim; ++i)
        r.v[i] *= o.v[i];
    return r;
}

real Vertex::distance(Vertex const& o) const
{
    // The qualified call bypasses virtual dispatch, so an override of distance_squared does not
    // affect this result.
    return std::sqrt(Vertex::distance_squared(o));
}

real Vertex::distance_squared(Vertex const& o) const
{
    dim_test(o);
    real sum = 0;
    for (int i = 0; i < dim; ++i) {
        real const d = v[i] - o.v[i];
        sum += d * d;
    }
    return sum;
}

real Vertex::length() const
{
    real sum = 0;
    for (int i = 0; i < dim; ++i)
        sum += v[i] * v[i];
    return std::sqrt(sum);
}

void Vertex::normalize()
{
    real const f = 1 / length();
    *this *= f;
}

// Free functions on three reals

void cross_product_f(real x1, real y1, real z1, real x2, real y2, real z2, real* rx, real* ry, real* rz)
{
    *rx = y1 * z2 - z1 * y2;
    *ry = z1 * x2 - x1 * z2;
    *rz = x1 * y2 - y1 * x2;
}

real vector_length_f(real x, real y, real z)
{
    return std::sqrt(x * x + y * y + z * z);
}

void normalize_vector_f(real* x, real* y, real* z)
{
    // Computed before any component is scaled: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    real const f = 1 / vector_length_f(*x, *y, *z);
    *x *= f;
    *y *= f;
    *z *= f;
}

// Vertex3D

Vertex3D::Vertex3D() : Vertex(3) {}

Vertex3D::Vertex3D(real x, real y, real z) : Vertex(3)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

Vertex3D::Vertex3D(Vertex const& o) : Vertex(3)
{
    *this = o;
}

Vertex3D::Vertex3D(Vertex3D const& o) : Vertex(o) {}

Vertex3D::~Vertex3D() = default;

Vertex3D& Vertex3D::operator=(Vertex3D const& o)
{
    Vertex::operator=(o);
    return *this;
}

Vertex3D& Vertex3D::operator=(Vertex const& o)
{
    if (o.dimension() != 3)
        throw exDiffDimensions();
    Vertex::operator=(o);
    return *this;
}

Vertex3D Vertex3D::operator|(Vertex3D const& o) const
{
    Vertex3D r;
    // The result goes into a separate r, so the operands stay intact; (1, 0, 0) | (0, 1, 0) gives
    // (0, 0, 1).
    cross_product_f(v[0], v[1], v[2], o[0], o[1], o[2], &r.v[0], &r.v[1], &r.v[2]);
    return r;
}

real Vertex3D::length() const
{
    return vector_length_f(v[0], v[1], v[2]);
}

void Vertex3D::normalize()
{
    normalize_vector_f(&v[0], &v[1], &v[2]);
}

// An overload with its own virtual slot, not an override: through a Vertex&, * still runs the base
// class's loop.
real Vertex3D::operator*(Vertex3D const& o)
{
    Vertex const& b = o;
    real const xx = v[0] * b[0];
    real const yy = v[1] * b[1];
    real const zz = v[2] * b[2];
    return (xx + yy) + zz;
}

Vertex3D Vertex3D::operator*(real f) const
{
    return Vertex3D(v[0] * f, v[1] * f, v[2] * f);
}

Vertex3D& Vertex3D::operator*=(real f)
{
    v[0] *= f;
    v[1] *= f;
    v[2] *= f;
    return *this;
}

void Vertex3D::transform(real const* m)
{
    // Every output needs all three old coordinates, so they are copied before v is written. The
    // fourth value, 1, brings in the translation.
    real const in[4] = {v[0], v[1], v[2], 1};
    real out[3];
    for (int j = 0; j < 3; ++j) {
        real sum = 0;
        // Column i starts at m[4 * i]; for j = 0 the sum is m[0] * x + m[4] * y + m[8] * z +
        // m[12].
        for (int i = 0; i < 4; ++i)
            sum += m[4 * i + j] * in[i];
        out[j] = sum;
    }
    v[0] = out[0];
    v[1] = out[1];
    v[2] = out[2];
}

// Vertex2D

Vertex2D::Vertex2D() : Vertex(2) {}

Vertex2D::Vertex2D(real x, real y) : Vertex(2)
{
    v[0] = x;
    v[1] = y;
}

Vertex2D::Vertex2D(Vertex const& o) : Vertex(2)
{
    *this = o;
}

Vertex2D::Vertex2D(Vertex2D const& o) : Vertex(o) {}

Vertex2D& Vertex2D::operator=(Vertex2D const& o)
{
    Vertex::operator=(o);
    return *this;
}

Vertex2D& Vertex2D::operator=(Vertex const& o)
{
    if (o.dimension() != 2)
        throw exDiffDimensions();
    Vertex::operator=(o);
    return *this;
}

}  // namespace tg7
