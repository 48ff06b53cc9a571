/*
 * Pins down the conventions of the matrix, vector and quaternion code. Points are row vectors, so
 * the translation sits in row 3 and in a * b the transform a acts first. Matrices are built from
 * angles or literal rows and compared entry by entry, while quaternions are checked through their
 * components, their axis and angle, or the matrix made from them. Null pointers, zero vectors,
 * singular matrices and opposite directions are tested for finite, defined results.
 */
#include "mm3dlib/glmath.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{

constexpr double PI = 3.14159265358979323846;
constexpr double EXACT = 1e-12;
constexpr double SINGLE = 1e-6;  // results that pass through single-precision steps

// A matrix with the rotation r (radians) and the translation t.
Matrix rotationTranslation(double rx, double ry, double rz, double tx, double ty, double tz)
{
    Matrix m;
    const double r[3] = {rx, ry, rz};
    // The order of the two setters does not matter, because setRotation leaves the translation row
    // as it is.
    m.setRotation(r);
    m.setTranslation(tx, ty, tz);
    return m;
}

// A tolerance of 0.0 asks for equal values, and a NaN entry fails at any tolerance because its
// difference compares false.
void expectMatrixNear(const Matrix& a, const Matrix& b, double tol)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.get(r, c), b.get(r, c), tol) << "row " << r << " col " << c;
}

void expectFinite(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(std::isfinite(v[i])) << "component " << i;
}

void expectQuaternionFinite(const Quaternion& q)
{
    const double v[4] = {q.get(0), q.get(1), q.get(2), q.get(3)};
    expectFinite(v, 4);
}

// Taking a reference to the array keeps both dimensions in the type, so a table of another size
// does not compile.
Matrix fromRows(const double (&rows)[4][4])
{
    Matrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.set(r, c, rows[r][c]);
    return m;
}

// Where the rotation of q takes the point p.
Vector rotated(const Quaternion& q, const Vector& p)
{
    Matrix m;
    m.setRotationQuaternion(q);
    return p * m;
}

}  // namespace

TEST(MatrixTest, DefaultIsIdentityAndRotationKeepsTranslation)
{
    Matrix m;
    expectMatrixNear(m, Matrix(), 0.0);
    // Filled with 9 so that a getTranslation that wrote nothing would be noticed.
    double t[3] = {9, 9, 9};
    m.getTranslation(t);
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(t[2], 0.0);

    m.setTranslation(1.0, 2.0, 3.0);
    const double r[3] = {0.3, 0.2, 0.1};
    m.setRotation(r);
    EXPECT_EQ(m.get(3, 0), 1.0);
    EXPECT_EQ(m.get(3, 1), 2.0);
    EXPECT_EQ(m.get(3, 2), 3.0);

    const double axis[3] = {0.0, 0.0, 2.0};
    // Unlike setRotation, this clears the translation, so a caller who wants both has to set the
    // translation afterwards.
    m.setRotationOnAxis(axis, 0.5);
    EXPECT_EQ(m.get(3, 0), 0.0);
    EXPECT_EQ(m.get(3, 2), 0.0);
    EXPECT_EQ(m.get(3, 3), 1.0);
}

TEST(MatrixTest, RotationConventionIsRowVectorsXThenYThenZ)
{
    // (1, 0, 0) turned a quarter about z lands on (0, 1, 0).
    Matrix rz;
    const double quarterZ[3] = {0.0, 0.0, PI / 2};
    rz.setRotation(quarterZ);
    double p[4] = {1.0, 0.0, 0.0, 1.0};
    rz.apply(p);
    EXPECT_NEAR(p[0], 0.0, EXACT);
    EXPECT_NEAR(p[1], 1.0, EXACT);

    // The combined rotation equals Rx * Ry * Rz.
    Matrix rx, ry, rzOnly, all;
    const double ax[3] = {0.3, 0, 0}, ay[3] = {0, -0.7, 0}, az[3] = {0, 0, 1.1};
    // Three different angles, one of them negative, so that a swapped order or a lost sign changes
    // the product.
    const double axyz[3] = {0.3, -0.7, 1.1};
    rx.setRotation(ax);
    ry.setRotation(ay);
    rzOnly.setRotation(az);
    all.setRotation(axyz);
    expectMatrixNear(all, rx * ry * rzOnly, EXACT);

    // An axis rotation about x matches setRotation about x.
    Matrix q;
    const double xAxis[3] = {1.0, 0.0, 0.0};
    q.setRotationOnAxis(xAxis, 0.3);
    expectMatrixNear(q, rx, SINGLE);
}

TEST(MatrixTest, GetRotationReturnsTheAnglesSet)
{
    struct Case
    {
        double r[3];
        double tol;
    };
    // Angle triples are not unique: (x, y, z) and (x + PI, PI - y, z + PI) give the same matrix.
    // The cases keep y within PI / 2 of zero so that the angles can be compared directly. At y =
    // PI / 2 the matrix fixes only one combination of x and z, so those rows set z to 0 and expect
    // the whole turn in x.
    const Case cases[] = {
        {{0.3, -0.7, 1.1}, EXACT},
        {{-2.5, 1.2, 3.0}, EXACT},
        {{0.4, PI / 2, 0.0}, 1e-9},  // gimbal lock: the degenerate branch
        {{0.0, -PI / 2, 0.0}, 1e-9},
    };
    for (const Case& c : cases)
    {
        Matrix m;
        m.setRotation(c.r);
        double back[3] = {9, 9, 9};
        m.getRotation(back);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], c.r[i], c.tol) << "angle " << i << " of " << c.r[0];
    }
}

TEST(MatrixTest, GetRotationStaysFiniteWhenRoundingExceedsUnit)
{
    Matrix m;
    // The arcsine of 1.0000001 is NaN, so the value has to be limited before an angle is taken;
    // the expected angle is that of exactly 1.
    m.set(0, 2, -1.0000001);  // sin y a hair above 1
    // This entry is cos y * cos z, which is 0 at a right angle. Left at the identity's 1, the
    // first row would not resemble a rotation.
    m.set(0, 0, 0.0);
    double r[3];
    m.getRotation(r);
    expectFinite(r, 3);
    EXPECT_NEAR(r[1], PI / 2, 1e-9);
}

TEST(MatrixTest, DegreesUseTheShortPiFactor)
{
    Matrix m;
    m.setRotationInDegrees(90.0, 0.0, 0.0);
    // The factor is slightly less than PI / 180, so 90 degrees falls about 2.7e-8 radians short of
    // PI / 2. The cosine is therefore about 2.7e-8, which the next check tells apart from the
    // roughly 6e-17 that the full constant would give.
    EXPECT_NEAR(m.get(1, 1), std::cos(90 * 0.017453292222222222), 1e-15);
    EXPECT_GT(std::fabs(m.get(1, 1)), 2e-8);
    EXPECT_NEAR(m.get(2, 2), m.get(1, 1), 1e-15);
}

TEST(MatrixTest, InverseOfAnAffineMatrix)
{
    const Matrix a = rotationTranslation(0.3, -0.7, 1.1, 4.0, -2.0, 7.5);
    expectMatrixNear(a * a.getInverse(), Matrix(), 1e-6);
    expectMatrixNear(a.getInverse() * a, Matrix(), 1e-6);
}

TEST(MatrixTest, NearSingularMatrixInvertsToIdentity)
{
    Matrix refused;
    // With the rest of the identity in place, this entry is the determinant. 0.0004 is refused and
    // 0.0005 further down is accepted, giving 1 / 0.0005 = 2000, so the cut-off lies between them.
    refused.set(0, 0, 0.0004);
    expectMatrixNear(refused.getInverse(), Matrix(), 0.0);

    Matrix accepted;
    accepted.set(0, 0, 0.0005);
    EXPECT_NEAR(accepted.getInverse().get(0, 0), 2000.0, 1e-3);

    Matrix zero;
    for (int i = 0; i < 4; ++i)
        zero.set(i, i, 0.0);
    expectMatrixNear(zero.getInverse(), Matrix(), 0.0);
}

TEST(MatrixTest, DeterminantAndInverseOfGeneralMatrices)
{
    struct Case
    {
        double rows[4][4];
        float det;
    };
    // In the third matrix a single product is nonzero, 2 * 3 * 4 * 5 = 120, and its column order
    // 3, 2, 1, 0 has six inversions, so the sign stays positive. In the fourth, row 1 is twice row
    // 0, which makes the determinant 0.
    const Case cases[] = {
        {{{2, 0, 1, 3}, {1, 1, 0, 2}, {0, 3, 1, 1}, {1, 0, 2, 1}}, -1.0f},
        {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}}, 1.0f},  // two swaps
        {{{0, 0, 0, 2}, {0, 0, 3, 0}, {0, 4, 0, 0}, {5, 0, 0, 0}}, 120.0f},  // only the last term of row 0
        {{{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 1}, {1, 0, 1, 0}}, 0.0f},   // singular
    };
    for (const Case& c : cases)
    {
        const Matrix m = fromRows(c.rows);
        EXPECT_FLOAT_EQ(m.getDeterminant(), c.det) << "det " << c.det;
        // A singular matrix has no inverse to multiply by, so the identity that getInverse falls
        // back to is compared instead.
        if (c.det == 0.0f)
            expectMatrixNear(m.getInverse(), Matrix(), 0.0);
        else
            expectMatrixNear(m * m.getInverse(), Matrix(), 1e-6);
    }
}

TEST(MatrixTest, SubMatrixHoldsTheMinorInAnIdentity)
{
    const double rows[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    // Row 1 and column 2 drop out and the remaining entries close the gap: 12 moves from (2, 3) to
    // (1, 2). The freed last row and column hold identity values.
    const Matrix sub = fromRows(rows).getSubMatrix(1, 2);
    const double expected[4][4] = {{1, 2, 4, 0}, {9, 10, 12, 0}, {13, 14, 16, 0}, {0, 0, 0, 1}};
    expectMatrixNear(sub, fromRows(expected), 0.0);
    // The block left is 1 2 3, 5 6 7, 9 10 11. Its outer rows add up to twice the middle one, so
    // the determinant is 0.
    EXPECT_FLOAT_EQ(fromRows(rows).getSubMatrix(3, 3).getDeterminant3(), 0.0f);
}

TEST(MatrixTest, InverseRotationNegatesTheAnglesInTheSameAxisOrder)
{
    // With a single angle the result is the inverse rotation.
    const double single[3] = {0.0, 0.8, 0.0};
    Matrix r, inv;
    r.setRotation(single);
    inv.setInverseRotation(single);
    expectMatrixNear(r * inv, Matrix(), EXACT);

    // With several angles it is the same formula on the negated angles, not the inverse.
    const double several[3] = {0.3, -0.7, 1.1}, negated[3] = {-0.3, 0.7, -1.1};
    Matrix neg, viaNeg;
    // The true inverse would also reverse the order, Rz(-z) * Ry(-y) * Rx(-x), whereas this gives
    // Rx(-x) * Ry(-y) * Rz(-z). The two agree when only one angle is nonzero.
    neg.setInverseRotation(several);
    viaNeg.setRotation(negated);
    expectMatrixNear(neg, viaNeg, 0.0);

    const double degrees[3] = {30.0, 0.0, 0.0};
    // Repeats the library's own degree factor so that the comparison can be exact; PI / 180 would
    // shift the angle by about 9e-9 radians.
    const double radians[3] = {-30.0 * 0.017453292222222222, 0.0, 0.0};
    Matrix d, e;
    d.setInverseRotationInDegrees(degrees);
    e.setRotation(radians);
    expectMatrixNear(d, e, 0.0);
}

TEST(MatrixTest, NullArgumentsLeaveEverythingAlone)
{
    const Matrix before = rotationTranslation(0.3, -0.7, 1.1, 4.0, -2.0, 7.5);
    Matrix m = before;
    m.setRotation(nullptr);
    m.setRotationInDegrees(nullptr);
    m.setInverseRotation(nullptr);
    m.setInverseRotationInDegrees(nullptr);
    m.setRotationOnAxis(nullptr, 1.0);
    m.setTranslation(static_cast<const double*>(nullptr));
    m.getTranslation(nullptr);
    m.getRotation(nullptr);
    expectMatrixNear(m, before, 0.0);

    Quaternion q;
    q.setRotationOnAxis(nullptr, 1.0);
    EXPECT_EQ(q.get(3), 1.0);
}

TEST(MatrixTest, ShowPrintsRowsWithTwoDecimals)
{
    Matrix m;
    m.setTranslation(1.5, -2.0, 3.25);
    testing::internal::CaptureStdout();
    m.show();
    // A Vector built from three numbers gets w 1, hence the 1.00 that ends its line.
    Vector(1, 2, 3).show();
    Quaternion().show();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "1.00 0.00 0.00 0.00 \n"
              "0.00 1.00 0.00 0.00 \n"
              "0.00 0.00 1.00 0.00 \n"
              "1.50 -2.00 3.25 1.00 \n"
              "1.00 2.00 3.00 1.00 \n"
              "0.00 0.00 0.00 1.00 \n");
}

TEST(MatrixTest, PostMultiplyPutsTheArgumentFirst)
{
    const Matrix a = rotationTranslation(0.1, 0.2, 0.3, 1, 2, 3);
    const Matrix b = rotationTranslation(-0.5, 0.4, 0.0, -4, 0, 1);
    Matrix m = a;
    // With row vectors, b * a means that b now acts before the transform already held in m.
    m.postMultiply(b);
    expectMatrixNear(m, b * a, EXACT);
}

TEST(MatrixTest, ApplyAndInverseHelpers)
{
    const Matrix a = rotationTranslation(0.3, -0.7, 1.1, 4.0, -2.0, 7.5);
    double p[4] = {1.0, 2.0, 3.0, 1.0};
    a.apply(p);
    // apply turns first and moves second, so the translation has to come off before the rotation
    // is turned back. In the other order, the point would be turned back with the translation
    // still in it.
    a.inverseTranslateVector(p);
    a.inverseRotateVector(p);
    EXPECT_NEAR(p[0], 1.0, EXACT);
    EXPECT_NEAR(p[1], 2.0, EXACT);
    EXPECT_NEAR(p[2], 3.0, EXACT);

    float f[4] = {1.0f, 2.0f, 3.0f, 0.0f};  // w 0: a direction, translation ignored
    float f3[3] = {1.0f, 2.0f, 3.0f};
    a.apply(f);
    a.apply3(f3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(f[i], f3[i]);

    // apply takes double and float arrays, so a bare nullptr could not select an overload; the
    // cast names one.
    a.apply(static_cast<double*>(nullptr));
    a.apply3(static_cast<float*>(nullptr));
}

TEST(VectorTest, ConstructionTransformAndArithmetic)
{
    const Vector origin(nullptr);
    EXPECT_EQ(origin.get(3), 1.0);
    EXPECT_EQ(origin.get(0), 0.0);

    const Matrix move = rotationTranslation(0, 0, 0, 10, 20, 30);
    Vector t(1, 2, 3, 0);
    t.translate(move);  // uses w 0: no translation
    EXPECT_EQ(t.get(0), 1.0);
    Vector p(1, 2, 3, 0);
    p.transform(move);  // ignores the stored w
    EXPECT_EQ(p.get(0), 11.0);
    EXPECT_EQ(p.get(3), 1.0);

    const Vector a(1, 2, 3), b(4, 6, 3);
    // The arithmetic includes w: 1 - 1 = 0 makes the difference of two points a direction, while
    // the sum below ends up with w 2.
    EXPECT_EQ((b - a).get(3), 0.0);
    EXPECT_EQ((a + b).get(3), 2.0);
    EXPECT_EQ((a * 2.0).get(1), 4.0);
    // The w values 1 and 7 do not count: the distance is sqrt(9 + 16) = 5.
    EXPECT_DOUBLE_EQ(distance(Vector(0, 0, 0, 1), Vector(3, 4, 0, 7)), 5.0);

    // transform3 uses the 3x3 block only and sets w to 1.
    const Matrix turnMove = rotationTranslation(0, 0, PI / 2, 10, 20, 30);
    Vector d(1, 0, 0, 0);
    d.transform3(turnMove);
    EXPECT_NEAR(d.get(0), 0.0, EXACT);
    EXPECT_NEAR(d.get(1), 1.0, EXACT);
    EXPECT_EQ(d.get(2), 0.0);
    EXPECT_EQ(d.get(3), 1.0);
}

TEST(VectorTest, NormalisingZeroLeavesItUnchanged)
{
    // Dividing by the zero length would fill the components with NaN, so the length has to be
    // tested first.
    Vector v(0, 0, 0, 0);
    v.normalize();
    expectFinite(v.getVector(), 4);
    Vector v3(0, 0, 0, 5);
    v3.normalize3();
    expectFinite(v3.getVector(), 4);
    EXPECT_EQ(v3.get(3), 5.0);

    // The length comes from x, y and z alone, sqrt(9 + 16) = 5, which gives 0.6 and 0.8 and leaves
    // w at 7.
    Vector unit(3, 0, 4, 7);
    unit.normalize3();
    EXPECT_DOUBLE_EQ(unit.get(0), 0.6);
    EXPECT_DOUBLE_EQ(unit.get(2), 0.8);
    EXPECT_EQ(unit.get(3), 7.0);

    const double zeros[4] = {0, 0, 0, 0};
    Quaternion q(zeros);
    q.normalize();
    expectQuaternionFinite(q);
}

TEST(QuaternionTest, RotationToPointQuarterTurn)
{
    Quaternion q;
    // The lengths 2 and 5 show that the directions need not be unit vectors. The quaternion stores
    // the sine and cosine of half the angle, so a quarter turn about z gives PI / 4 in the checks
    // below.
    q.setRotationToPoint(Vector(2, 0, 0), Vector(0, 5, 0));
    EXPECT_NEAR(q.get(0), 0.0, SINGLE);
    EXPECT_NEAR(q.get(1), 0.0, SINGLE);
    EXPECT_NEAR(q.get(2), std::sin(PI / 4), SINGLE);
    EXPECT_NEAR(q.get(3), std::cos(PI / 4), SINGLE);
}

TEST(QuaternionTest, RotationToPointDegenerateDirections)
{
    struct Case
    {
        Vector from, to;
    };
    const Case cases[] = {
        {Vector(1, 1, 1), Vector(2, 2, 2)},      // same direction (rounded dot may pass 1)
        {Vector(0, 0, 1), Vector(0, 0, -3)},     // opposite
        {Vector(1, 0, 0), Vector(-1, 0, 0)},     // opposite along x
        {Vector(0.3, -0.2, 0.9), Vector(-0.3, 0.2, -0.9)},
    };
    for (const Case& c : cases)
    {
        Quaternion q;
        q.setRotationToPoint(c.from, c.to);
        expectQuaternionFinite(q);
        Vector f = c.from, t = c.to;
        f.normalize3();
        t.normalize3();
        // Opposite directions have a zero cross product and many valid axes, so the test checks
        // where the rotation takes the start direction, not the quaternion's components.
        const Vector r = rotated(q, f);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(r.get(i), t.get(i), 1e-5) << "component " << i;
    }

    Quaternion fromZero;
    // A zero vector has no direction to turn from, so the quaternion stays the identity with w 1.
    fromZero.setRotationToPoint(Vector(0, 0, 0), Vector(1, 0, 0));
    expectQuaternionFinite(fromZero);
    EXPECT_EQ(fromZero.get(3), 1.0);
}

TEST(QuaternionTest, AxisAngleAndProducts)
{
    Quaternion identity;
    double axis[3] = {9, 9, 9};
    double angle = 9;
    identity.getRotationOnAxis(axis, angle);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(axis[0], 0.0);
    EXPECT_EQ(axis[2], 0.0);

    // The axis has length 3 but is read back with length 1, so setRotationOnAxis must not let its
    // length affect the angle.
    const double a[3] = {0.0, 3.0, 0.0};
    Quaternion q;
    q.setRotationOnAxis(a, 1.2);
    q.getRotationOnAxis(axis, angle);
    EXPECT_NEAR(angle, 1.2, EXACT);
    EXPECT_NEAR(axis[1], 1.0, EXACT);

    // A quaternion so small that normalising it rounds w a little past 1: still angle 0.
    const double tiny[4] = {0.0, 0.0, 0.0, 1e-155};
    // The square of 1e-155 is about 1e-310, a subnormal number with fewer digits, so the computed
    // length is slightly off. An arccosine of a w above 1 would be NaN.
    Quaternion small(tiny);
    small.getRotationOnAxis(axis, angle);
    EXPECT_EQ(angle, 0.0);
    expectFinite(axis, 3);

    const Quaternion p = Quaternion(nullptr) * q;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.get(i), q.get(i));

    // Euler angles give the reverse axis order of Matrix::setRotation: Rz * Ry * Rx.
    const double e[3] = {0.3, -0.7, 1.1};
    Quaternion qe;
    qe.setEulerAngles(e);
    Matrix fromQ, rx, ry, rz;
    fromQ.setRotationQuaternion(qe);
    const double ax[3] = {0.3, 0, 0}, ay[3] = {0, -0.7, 0}, az[3] = {0, 0, 1.1};
    rx.setRotation(ax);
    ry.setRotation(ay);
    rz.setRotation(az);
    // For row vectors this product turns about z first, then y, then x.
    expectMatrixNear(fromQ, rz * ry * rx, SINGLE);
}
