/*
 * Builds, combines and applies rotations and translations held as matrices, vectors and
 * quaternions. Euler angles fill a matrix directly, while an axis and angle first become a
 * quaternion, which setRotationQuaternion then expands into a matrix. The float overloads of apply
 * and apply3 widen their input, run the double versions and narrow the result. Determinants are
 * rounded to float, and getInverse is built on them, so an inverse is less exact than a product.
 * Angles are in radians except in the methods whose names say degrees.
 */
#include "glmath.h"

#include <cmath>
#include <cstdio>

namespace
{

// Degrees to radians as 3.1415926 / 180; stored angles depend on this exact factor.
constexpr double DEGREES_TO_RADIANS = 0.017453292222222222;
// Below this |cos y| the Euler decomposition takes its gimbal-lock branch.
constexpr double EULER_DEGENERATE_COS = 0.005;
// Below this |determinant| a matrix counts as singular and inverts to the identity.
constexpr double MATRIX_SINGULAR_DET = 0.0005;
// Below this |sin(angle / 2)| the axis extraction divides by 1 instead.
constexpr double AXIS_ANGLE_MIN_SIN = 0.0005;
// Below this length a cross product counts as zero (parallel directions).
constexpr double PARALLEL_CROSS_LENGTH = 1e-9;
// A direction whose |x| is below this is crossed with the x axis to find a perpendicular.
constexpr double PERPENDICULAR_PICK_X = 0.9;

double clampUnit(double v)
{
    return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
}

// Divides the first n components by their Euclidean length; a zero vector stays unchanged.
void normalizeN(double* v, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += v[i] * v[i];
    const double len = std::sqrt(sum);
    if (len > 0.0)
        for (int i = 0; i < n; ++i)
            v[i] /= len;
}

// The format is used once for each value, so it must hold exactly one conversion that takes a
// double.
void showValues(const double* v, int n, const char* format)
{
    for (int i = 0; i < n; ++i)
        std::printf(format, v[i]);
    std::printf("\n");
}

}  // namespace

// ---- Matrix ----

Matrix::Matrix()
{
    loadIdentity();
}

void Matrix::loadIdentity()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_val[i * 4 + j] = (i == j) ? 1.0 : 0.0;
}

void Matrix::show() const
{
    for (int r = 0; r < 4; ++r)
        showValues(m_val + r * 4, 4, "%0.2f ");
}

void Matrix::set(int row, int col, double v)
{
    m_val[row * 4 + col] = v;
}

double Matrix::get(int row, int col) const
{
    return m_val[row * 4 + col];
}

void Matrix::setTranslation(const double* t)
{
    if (!t)
        return;
    setTranslation(t[0], t[1], t[2]);
}

void Matrix::setTranslation(const double& x, const double& y, const double& z)
{
    m_val[12] = x;
    m_val[13] = y;
    m_val[14] = z;
}

void Matrix::getTranslation(double* t) const
{
    if (!t)
        return;
    t[0] = m_val[12];
    t[1] = m_val[13];
    t[2] = m_val[14];
}

// Equals the product of the x, y and z rotations in that order. With only z set to a quarter turn,
// elements 0 and 1 become 0 and 1, so the row vector (1, 0, 0) turns into (0, 1, 0).
void Matrix::setRotation(const double* r)
{
    if (!r)
        return;
    const double cx = std::cos(r[0]), sx = std::sin(r[0]);
    const double cy = std::cos(r[1]), sy = std::sin(r[1]);
    const double cz = std::cos(r[2]), sz = std::sin(r[2]);

    m_val[0] = cy * cz;
    m_val[1] = cy * sz;
    m_val[2] = -sy;
    m_val[4] = sx * sy * cz - cx * sz;
    m_val[5] = sx * sy * sz + cx * cz;
    m_val[6] = sx * cy;
    m_val[8] = cx * sy * cz + sx * sz;
    m_val[9] = cx * sy * sz - sx * cz;
    m_val[10] = cx * cy;
}

void Matrix::setRotationInDegrees(const double* r)
{
    if (!r)
        return;
    setRotationInDegrees(r[0], r[1], r[2]);
}

void Matrix::setRotationInDegrees(double x, double y, double z)
{
    const double r[3] = {x * DEGREES_TO_RADIANS, y * DEGREES_TO_RADIANS, z * DEGREES_TO_RADIANS};
    setRotation(r);
}

// Reverses setRotation for a block that is a pure rotation. The cosine of y is taken as the
// positive root, so y comes back between -90 and 90 degrees and other inputs return as an
// equivalent triple: a y of 120 degrees with x and z at 0 gives a y of 60 with half turns about x
// and z.
void Matrix::getRotation(double* r) const
{
    if (!r)
        return;
    // Rounding can push |m2| a little past 1; clamp so the cosine stays real.
    const double sy = clampUnit(-m_val[2]);
    const double cy = std::sqrt(1.0 - sy * sy);
    if (std::fabs(cy) > EULER_DEGENERATE_COS)
    {
        r[0] = std::atan2(m_val[6] / cy, m_val[10] / cy);
        r[2] = std::atan2(m_val[1] / cy, m_val[0] / cy);
    }
    else
    {
        // With y at a quarter turn, x and z turn about the same line and only their combination
        // can be recovered. Z is set to 0 and x takes it all: at y = 90 degrees, x = 50 and z = 20
        // come back as x = 30 and z = 0.
        r[0] = std::atan2(-m_val[9], m_val[5]);
        r[2] = 0.0;
    }
    r[1] = std::atan2(sy, cy);
}

void Matrix::setInverseRotation(const double* r)
{
    if (!r)
        return;
    const double neg[3] = {-r[0], -r[1], -r[2]};
    setRotation(neg);
}

void Matrix::setInverseRotationInDegrees(const double* r)
{
    if (!r)
        return;
    const double neg[3] = {-r[0] * DEGREES_TO_RADIANS, -r[1] * DEGREES_TO_RADIANS,
                           -r[2] * DEGREES_TO_RADIANS};
    setRotation(neg);
}

// The axis need not have unit length, as the quaternion normalises it. A zero axis gives the
// identity, and a null one leaves the matrix as it was.
void Matrix::setRotationOnAxis(const double* axis, double angle)
{
    if (!axis)
        return;
    Quaternion q;
    q.setRotationOnAxis(axis, angle);
    setRotationQuaternion(q);
}

// Expects a unit quaternion, since the formulas do not divide by its length. For (0, 0, 0.7071,
// 0.7071), zz and zw are both 0.5, so element 0 becomes 0 and element 1 becomes 1: a quarter turn
// from x towards y.
void Matrix::setRotationQuaternion(Quaternion q)
{
    const double x = q.get(0), y = q.get(1), z = q.get(2), w = q.get(3);
    // The products are kept in single precision, the sums in double.
    const float xx = x * x, xy = x * y, xz = x * z, xw = x * w;
    const float yy = y * y, yz = y * z, yw = y * w;
    const float zz = z * z, zw = z * w;

    m_val[0] = 1.0 - 2.0 * (double(yy) + zz);
    m_val[1] = 2.0 * (double(xy) + zw);
    m_val[2] = 2.0 * (double(xz) - yw);
    m_val[4] = 2.0 * (double(xy) - zw);
    m_val[5] = 1.0 - 2.0 * (double(xx) + zz);
    m_val[6] = 2.0 * (double(yz) + xw);
    m_val[8] = 2.0 * (double(xz) + yw);
    m_val[9] = 2.0 * (double(yz) - xw);
    m_val[10] = 1.0 - 2.0 * (double(xx) + yy);

    // The translation is cleared too, so setTranslation has to come after this call, not before
    // it.
    m_val[3] = m_val[7] = m_val[11] = 0.0;
    m_val[12] = m_val[13] = m_val[14] = 0.0;
    m_val[15] = 1.0;
}

// The transpose undoes the 3x3 block only when that block is a pure rotation; with scaling in it
// the result is not the inverse. The pointer must not be null.
void Matrix::inverseRotateVector(double* v) const
{
    const double x = v[0], y = v[1], z = v[2];
    for (int i = 0; i < 3; ++i)
        v[i] = x * m_val[i * 4 + 0] + y * m_val[i * 4 + 1] + z * m_val[i * 4 + 2];
}

// To undo a whole rotation and translation, call this before inverseRotateVector, because apply
// rotates first and adds the translation last.
void Matrix::inverseTranslateVector(double* v) const
{
    for (int i = 0; i < 3; ++i)
        v[i] -= m_val[12 + i];
}

void Matrix::apply(double* v) const
{
    if (!v)
        return;
    // Every result needs all four inputs, so they are collected here before v is overwritten.
    double r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = v[0] * m_val[j] + v[1] * m_val[4 + j] + v[2] * m_val[8 + j] + v[3] * m_val[12 + j];
    for (int j = 0; j < 4; ++j)
        v[j] = r[j];
}

void Matrix::apply(float* v) const
{
    if (!v)
        return;
    double d[4] = {v[0], v[1], v[2], v[3]};
    apply(d);
    for (int j = 0; j < 4; ++j)
        v[j] = static_cast<float>(d[j]);
}

// Leaves out the translation, which suits directions; points need apply with a w of 1.
void Matrix::apply3(double* v) const
{
    if (!v)
        return;
    double r[3];
    for (int j = 0; j < 3; ++j)
        r[j] = v[0] * m_val[j] + v[1] * m_val[4 + j] + v[2] * m_val[8 + j];
    for (int j = 0; j < 3; ++j)
        v[j] = r[j];
}

void Matrix::apply3(float* v) const
{
    if (!v)
        return;
    double d[3] = {v[0], v[1], v[2]};
    apply3(d);
    for (int j = 0; j < 3; ++j)
        v[j] = static_cast<float>(d[j]);
}

void Matrix::postMultiply(const Matrix& b)
{
    *this = b * *this;
}

// Expands along the first column: elements 0, 4 and 8 are each multiplied by their 2x2 minor.
float Matrix::getDeterminant3() const
{
    const double* m = m_val;
    const double det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[4] * (m[1] * m[10] - m[2] * m[9])
                       + m[8] * (m[1] * m[6] - m[2] * m[5]);
    return static_cast<float>(det);
}

// Expands along the first row with alternating signs. The running sum is rounded to float at each
// step.
float Matrix::getDeterminant() const
{
    float det = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        const float minor = getSubMatrix(0, i).getDeterminant3();
        const double sign = (i % 2 == 0) ? 1.0 : -1.0;
        det = static_cast<float>(det + sign * m_val[i] * minor);
    }
    return det;
}

Matrix Matrix::getSubMatrix(int row, int col) const
{
    Matrix sub;
    // Indices at or past the removed row or column move up by one: with row 1 removed, source rows
    // 0, 2 and 3 are used.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            sub.m_val[i * 4 + j] = get(i < row ? i : i + 1, j < col ? j : j + 1);
    return sub;
}

// Divides the transposed cofactors by the determinant. The threshold depends on scale: a uniform
// scale of 0.05 has the determinant 0.000125 and so yields the identity, although it could be
// inverted. The caller cannot tell this from a true identity result.
Matrix Matrix::getInverse() const
{
    Matrix inv;
    const float det = getDeterminant();
    if (std::fabs(det) < MATRIX_SINGULAR_DET)
        return inv;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            const double sign = ((i + j) % 2 == 0) ? 1.0 : -1.0;
            const double cofactor = sign * getSubMatrix(i, j).getDeterminant3();
            // Row and column are swapped here; writing to [i * 4 + j] would give the inverse of
            // the transpose.
            inv.m_val[j * 4 + i] = cofactor / det;
        }
    return inv;
}

Matrix operator*(const Matrix& a, const Matrix& b)
{
    // The product is built in a separate matrix, so callers such as postMultiply can assign it
    // back to an operand.
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a.m_val[i * 4 + k] * b.m_val[k * 4 + j];
            r.m_val[i * 4 + j] = sum;
        }
    return r;
}

Vector operator*(const Vector& v, const Matrix& m)
{
    Vector r;
    for (int j = 0; j < 4; ++j)
    {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k)
            sum += v.m_val[k] * m.m_val[k * 4 + j];
        r.m_val[j] = sum;
    }
    return r;
}

// ---- Vector ----

Vector::Vector(const double* p)
{
    m_val[0] = p ? p[0] : 0.0;
    m_val[1] = p ? p[1] : 0.0;
    m_val[2] = p ? p[2] : 0.0;
    m_val[3] = 1.0;
}

Vector::Vector(const double& x, const double& y, const double& z, const double& w)
{
    m_val[0] = x;
    m_val[1] = y;
    m_val[2] = z;
    m_val[3] = w;
}

void Vector::show() const
{
    showValues(m_val, 4, "%.2f ");
}

void Vector::set(int i, double v)
{
    m_val[i] = v;
}

// The stored w scales the translation: a vector with w = 1 is moved, one with w = 0 is only
// turned.
void Vector::translate(const Matrix& m)
{
    *this = *this * m;
}

void Vector::transform(const Matrix& m)
{
    m_val[3] = 1.0;
    *this = *this * m;
}

void Vector::transform3(const Matrix& m)
{
    m.apply3(m_val);
    m_val[3] = 1.0;
}

// W counts towards the length, so (3, 0, 0, 4) becomes (0.6, 0, 0, 0.8). Use normalize3 for a
// direction.
void Vector::normalize()
{
    normalizeN(m_val, 4);
}

void Vector::normalize3()
{
    normalizeN(m_val, 3);
}

// The operators treat w like the other components. Doubling a point or adding two points gives w =
// 2, and subtracting two points gives w = 0, which changes how a later translate moves the result.
Vector operator*(const Vector& v, const double& s)
{
    return Vector(v.m_val[0] * s, v.m_val[1] * s, v.m_val[2] * s, v.m_val[3] * s);
}

Vector operator+(const Vector& a, const Vector& b)
{
    return Vector(a.m_val[0] + b.m_val[0], a.m_val[1] + b.m_val[1], a.m_val[2] + b.m_val[2],
                  a.m_val[3] + b.m_val[3]);
}

Vector operator-(const Vector& a, const Vector& b)
{
    return Vector(a.m_val[0] - b.m_val[0], a.m_val[1] - b.m_val[1], a.m_val[2] - b.m_val[2],
                  a.m_val[3] - b.m_val[3]);
}

double distance(const Vector& a, const Vector& b)
{
    const double dx = b.get(0) - a.get(0);
    const double dy = b.get(1) - a.get(1);
    const double dz = b.get(2) - a.get(2);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// ---- Quaternion ----

Quaternion::Quaternion(const double* p)
{
    m_val[0] = p ? p[0] : 0.0;
    m_val[1] = p ? p[1] : 0.0;
    m_val[2] = p ? p[2] : 0.0;
    m_val[3] = p ? p[3] : 1.0;
}

void Quaternion::show() const
{
    showValues(m_val, 4, "%.2f ");
}

void Quaternion::set(int i, double v)
{
    m_val[i] = v;
}

void Quaternion::normalize()
{
    normalizeN(m_val, 4);
}

void Quaternion::setRotationOnAxis(const double* axis, double angle)
{
    if (!axis)
        return;
    m_val[0] = axis[0];
    m_val[1] = axis[1];
    m_val[2] = axis[2];
    // W must be 0 while normalising, so that only the axis sets the length. Axis (0, 0, 2) with a
    // quarter turn becomes (0, 0, 1), is scaled by the sine of 45 degrees and ends as (0, 0,
    // 0.7071, 0.7071).
    m_val[3] = 0.0;
    normalize();
    const double s = std::sin(angle / 2.0);
    m_val[0] *= s;
    m_val[1] *= s;
    m_val[2] *= s;
    m_val[3] = std::cos(angle / 2.0);
}

// As the right-hand factor acts first, the result turns about z, then y, then x.
void Quaternion::setEulerAngles(const double* a)
{
    if (!a)
        return;
    static const double X_AXIS[3] = {1.0, 0.0, 0.0};
    static const double Y_AXIS[3] = {0.0, 1.0, 0.0};
    static const double Z_AXIS[3] = {0.0, 0.0, 1.0};
    Quaternion qx, qy, qz;
    qx.setRotationOnAxis(X_AXIS, a[0]);
    qy.setRotationOnAxis(Y_AXIS, a[1]);
    qz.setRotationOnAxis(Z_AXIS, a[2]);
    *this = (qx * qy) * qz;
}

void Quaternion::setRotationToPoint(const Vector& from, const Vector& to)
{
    setRotationToPoint(from.get(0), from.get(1), from.get(2), to.get(0), to.get(1), to.get(2));
}

// The angle comes from the dot product of the unit directions and the axis from their cross
// product. From (1, 0, 0) to (0, 1, 0) the dot product is 0 and the cross product (0, 0, 1),
// giving a quarter turn about z.
void Quaternion::setRotationToPoint(const double& fx, const double& fy, const double& fz,
                                    const double& tx, const double& ty, const double& tz)
{
    Vector a(fx, fy, fz);
    Vector b(tx, ty, tz);
    a.normalize3();
    b.normalize3();

    const float d = a.get(0) * b.get(0) + a.get(1) * b.get(1) + a.get(2) * b.get(2);
    const double angle = std::acos(clampUnit(d));

    const float cx = a.get(1) * b.get(2) - a.get(2) * b.get(1);
    const float cy = a.get(2) * b.get(0) - a.get(0) * b.get(2);
    const float cz = a.get(0) * b.get(1) - a.get(1) * b.get(0);
    Vector axis(cx, cy, cz);

    const double crossLength = std::sqrt(double(cx) * cx + double(cy) * cy + double(cz) * cz);
    if (crossLength < PARALLEL_CROSS_LENGTH)
    {
        // Same direction, or a zero direction: no turn. Opposite directions: a half turn
        // about any axis perpendicular to the start direction.
        if (d >= 0.0f)
        {
            *this = Quaternion();
            return;
        }
        // Crossing with an axis far from the start direction keeps the result well away from zero.
        // For a start of (1, 0, 0) the y axis is picked and the turn is about (0, 0, 1).
        const bool useX = std::fabs(a.get(0)) < PERPENDICULAR_PICK_X;
        const double e[3] = {useX ? 1.0 : 0.0, useX ? 0.0 : 1.0, 0.0};
        axis = Vector(a.get(1) * e[2] - a.get(2) * e[1], a.get(2) * e[0] - a.get(0) * e[2],
                      a.get(0) * e[1] - a.get(1) * e[0]);
    }
    axis.normalize3();
    setRotationOnAxis(axis.getVector(), angle);
}

// The axis has unit length unless the sine is below the limit: the identity gives angle 0 and the
// axis (0, 0, 0), so callers must not rely on a usable direction there.
void Quaternion::getRotationOnAxis(double* axis, double& angle)
{
    normalize();
    const double w = clampUnit(m_val[3]);
    angle = 2.0 * std::acos(w);
    double s = std::sqrt(1.0 - w * w);
    if (std::fabs(s) < AXIS_ANGLE_MIN_SIN)
        s = 1.0;
    axis[0] = m_val[0] / s;
    axis[1] = m_val[1] / s;
    axis[2] = m_val[2] / s;
}

// The product turns by b first and then by a, the opposite order to the matrix product.
Quaternion operator*(const Quaternion& a, const Quaternion& b)
{
    const double* p = a.m_val;
    const double* q = b.m_val;
    Quaternion r;
    r.m_val[0] = p[3] * q[0] + p[0] * q[3] + p[1] * q[2] - p[2] * q[1];
    r.m_val[1] = p[3] * q[1] + p[1] * q[3] + p[2] * q[0] - p[0] * q[2];
    r.m_val[2] = p[3] * q[2] + p[2] * q[3] + p[0] * q[1] - p[1] * q[0];
    r.m_val[3] = p[3] * q[3] - p[0] * q[0] - p[1] * q[1] - p[2] * q[2];
    return r;
}
