/*
 * Pins down the behaviour of the vertex types: a general Vertex whose dimension can change on
 * assignment, and Vertex2D and Vertex3D, whose dimension is fixed. The tests go from construction,
 * copying and arithmetic to the guards against mixed dimensions, then to the virtual table layout
 * and calls through a base reference. Those at the end use an OpenGL fixture, because they read or
 * change the matrix and the current normal.
 */
#include "tg7/src/vertex.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "tests/common/headless_gl.h"

using tg7::real;
using tg7::Vertex;
using tg7::Vertex2D;
using tg7::Vertex3D;

namespace {

// The vertex must have its final size before the assignment: a bare pointer carries no count, so
// the vertex's own dimension decides how many values are read.
Vertex make(std::vector<real> const& values)
{
    Vertex r(static_cast<int>(values.size()));
    r = values.data();
    return r;
}

// EXPECT_FLOAT_EQ allows a difference of 4 units in the last place, so rounding in the computed
// coordinates does not fail a test.
void expect_xyz(Vertex3D const& p, real x, real y, real z)
{
    EXPECT_FLOAT_EQ(p.x(), x);
    EXPECT_FLOAT_EQ(p.y(), y);
    EXPECT_FLOAT_EQ(p.z(), z);
}

// A body that derives from Vertex3D the way the game's marbles do.
class Body : public Vertex3D {
public:
    using Vertex3D::Vertex3D;
    using Vertex3D::operator=;
    // Virtual and declared only here, so it takes the first slot after those of Vertex3D;
    // VirtualSlotOrder relies on that.
    virtual void step() { x() += 1; }
};

}  // namespace

// Zero is a valid dimension, and only negative counts are refused.
TEST(Vertex, ConstructionGivesZerosAndNegativeCountsAreRefused)
{
    Vertex v(4);
    ASSERT_EQ(v.dimension(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v[i], 0);
    EXPECT_EQ(Vertex(0).dimension(), 0);
    EXPECT_THROW((void)Vertex(-1), Vertex::exBadConstruction);
}

// The const and non-const operators are separate overloads, so both are tested at -1 and at the
// dimension itself. A vertex of dimension 0 has no valid index, not even 0.
TEST(Vertex, IndexIsBoundsChecked)
{
    Vertex v = make({1, 2, 3});
    Vertex const& c = v;
    EXPECT_EQ(v[2], 3);
    EXPECT_EQ(c[2], 3);
    EXPECT_THROW(v[-1], Vertex::exInvalidIndex);
    EXPECT_THROW(v[3], Vertex::exInvalidIndex);
    EXPECT_THROW(c[-1], Vertex::exInvalidIndex);
    EXPECT_THROW(c[3], Vertex::exInvalidIndex);
    EXPECT_THROW(Vertex(0)[0], Vertex::exInvalidIndex);
}

TEST(Vertex, CopiesNeverShareStorage)
{
    Vertex a = make({1, 2});
    Vertex b(a);
    b[0] = 9;
    EXPECT_EQ(a[0], 1);

    Vertex c(2);
    c = a;
    c[1] = 9;
    EXPECT_EQ(a[1], 2);

    // Self-assignment through an alias: storage released or overwritten before it is read would
    // lose the values 1 and 9.
    Vertex const& same = c;
    c = same;
    EXPECT_EQ(c, make({1, 9}));
}

// A plain Vertex grows from 2 to 5 components and then shrinks to none, where the fixed-dimension
// types would throw.
TEST(Vertex, AssignmentTakesTheSourceDimension)
{
    Vertex target = make({7, 8});
    target = make({1, 2, 3, 4, 5});
    ASSERT_EQ(target.dimension(), 5);
    EXPECT_EQ(target, make({1, 2, 3, 4, 5}));
    target = Vertex(0);
    EXPECT_EQ(target.dimension(), 0);
}

// Small vertices keep their components inside the object and large ones on the heap:
// assignments that cross between the two, in either direction, keep every value.
TEST(Vertex, AssignmentsAcrossStorageSizesKeepTheValues)
{
    std::vector<std::vector<real>> const sequence = {
        {1}, {1, 2, 3, 4}, {1, 2, 3, 4, 5}, {6, 7}, {1, 2, 3, 4, 5, 6, 7, 8}, {}, {9, 8, 7, 6, 5}};
    // The same target runs through the whole sequence, so a step starts from the storage the
    // previous one left, including the step from empty back to 5 components.
    Vertex target(3);
    for (std::vector<real> const& values : sequence) {
        Vertex const source = make(values);
        target = source;
        Vertex const copy(target);
        // This has to be an ASSERT placed before the comparisons, since == throws when the
        // dimensions differ.
        ASSERT_EQ(target.dimension(), int(values.size()));
        EXPECT_EQ(target, source);
        EXPECT_EQ(copy, source);
    }
}

// The operand decides what * means: a number scales, another vertex gives the dot product, here 4
// - 10 + 18 = 12. The component-wise product has its own name, ew_prod. Small whole numbers are
// exact in floating point, so == is usable.
TEST(Vertex, ArithmeticIsComponentWise)
{
    Vertex const a = make({1, 2, 3});
    Vertex const b = make({4, -5, 6});
    EXPECT_EQ(a + b, make({5, -3, 9}));
    EXPECT_EQ(a - b, make({-3, 7, -3}));
    EXPECT_EQ(a * 2, make({2, 4, 6}));
    EXPECT_EQ(a.ew_prod(b), make({4, -10, 18}));
    EXPECT_FLOAT_EQ(a * b, 4 - 10 + 18);

    Vertex c = a;
    c += b;
    EXPECT_EQ(c, make({5, -3, 9}));
    c -= b;
    EXPECT_EQ(c, a);
    c *= -1;
    EXPECT_EQ(c, make({-1, -2, -3}));
}

// The sum of two Vertex3D is a plain Vertex and needs the checked conversion to become 3D again.
// Scaling keeps the type for Vertex3D but not for Vertex2D.
TEST(Vertex, ResultsOfDerivedOperandsArePlainVertices)
{
    Vertex3D const a(1, 2, 3), b(1, 1, 1);
    static_assert(std::is_same<decltype(a + b), Vertex>::value, "");
    static_assert(std::is_same<decltype(a * real(2)), Vertex3D>::value, "a scaled Vertex3D stays 3D");
    static_assert(std::is_same<decltype(Vertex2D(1, 2) * real(2)), Vertex>::value, "");
    Vertex3D const sum(a + b);
    expect_xyz(sum, 2, 3, 4);
    expect_xyz(a * 2, 2, 4, 6);
}

TEST(Vertex, OperationsOnDifferentDimensionsThrowAndChangeNothing)
{
    Vertex const two = make({1, 2});
    Vertex three = make({1, 2, 3});
    // The lambdas capture by reference, so += and -= work on the very object that is compared
    // after each case. A dimension check made after the first write would be caught there.
    std::vector<std::pair<char const*, std::function<void()>>> const cases = {
        {"+", [&] { (void)(three + two); }},
        {"-", [&] { (void)(three - two); }},
        {"+=", [&] { three += two; }},
        {"-=", [&] { three -= two; }},
        {"dot", [&] { (void)(three * two); }},
        {"==", [&] { (void)(three == two); }},
        {"!=", [&] { (void)(three != two); }},
        {"ew_prod", [&] { (void)three.ew_prod(two); }},
        {"distance", [&] { (void)three.distance(two); }},
        {"distance_squared", [&] { (void)three.distance_squared(two); }},
        {"distance (shorter this)", [&] { (void)two.distance(three); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_THROW(c.second(), Vertex::exDiffDimensions);
        EXPECT_EQ(three, make({1, 2, 3}));
    }
}

// There is no tolerance: 2 and 2.0001 are unequal. Comparing nan with itself also rules out a
// shortcut that treats the same object as equal.
TEST(Vertex, EqualityIsExactAndNanIsUnequal)
{
    EXPECT_TRUE(Vertex(4) == Vertex(4));
    EXPECT_FALSE(Vertex(4) != Vertex(4));
    EXPECT_TRUE(make({1, 2}) != make({1, 2.0001f}));
    Vertex const nan = make({1, std::nanf("")});
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
}

// The sums of squares are perfect squares: 1 + 4 + 4 = 9 gives 3, and 1 + 4 + 4 + 16 = 25 gives 5.
TEST(Vertex, DistanceAndLength)
{
    Vertex3D const origin, p(1, 2, 2);
    EXPECT_FLOAT_EQ(origin.distance(p), 3);
    EXPECT_FLOAT_EQ(origin.distance_squared(p), 9);
    EXPECT_FLOAT_EQ(make({1, 2, 2, 4}).length(), 5);
    EXPECT_FLOAT_EQ(make({3, 4}).distance(make({0, 0})), 5);
}

// The length of (0, 3, 0, 4) is 5, hence 0.6 and 0.8. A zero vertex divides 0 by 0 and becomes
// NaN, so callers must rule it out themselves. With no components there is nothing to divide.
TEST(Vertex, NormalizeScalesToUnitLengthWithoutAZeroTest)
{
    Vertex a = make({0, 3, 0, 4});
    a.normalize();
    EXPECT_EQ(a, make({0, 0.6f, 0, 0.8f}));

    Vertex zero(2);
    zero.normalize();
    EXPECT_TRUE(std::isnan(zero[0]) && std::isnan(zero[1]));

    Vertex empty(0);
    EXPECT_NO_THROW(empty.normalize());
    EXPECT_EQ(empty.dimension(), 0);
}

// A wrong dimension is refused, never padded with zeros or cut short.
TEST(Vertex3D, ConstructionFromVerticesChecksTheDimension)
{
    expect_xyz(Vertex3D(), 0, 0, 0);
    expect_xyz(Vertex3D(make({1, 2, 3})), 1, 2, 3);
    EXPECT_THROW((void)Vertex3D(Vertex2D(1, 2)), Vertex::exDiffDimensions);
    EXPECT_THROW((void)Vertex3D(Vertex(4)), Vertex::exDiffDimensions);

    EXPECT_EQ(Vertex2D(make({5, 6})), make({5, 6}));
    EXPECT_THROW((void)Vertex2D(Vertex3D()), Vertex::exDiffDimensions);
    EXPECT_THROW((void)Vertex2D(Vertex(0)), Vertex::exDiffDimensions);
}

// The dimension is checked before anything is written, so a refused assignment leaves the old
// coordinates in place.
TEST(Vertex3D, OwnAssignmentRefusesOtherDimensions)
{
    Vertex3D p(1, 2, 3);
    EXPECT_THROW(p = Vertex(4), Vertex::exDiffDimensions);
    EXPECT_THROW(p = Vertex2D(7, 8), Vertex::exDiffDimensions);
    expect_xyz(p, 1, 2, 3);
    p = make({4, 5, 6});
    expect_xyz(p, 4, 5, 6);

    Vertex2D q(1, 2);
    EXPECT_THROW(q = Vertex3D(), Vertex::exDiffDimensions);
    EXPECT_EQ(q, make({1, 2}));
}

// Vertex::operator= is not virtual, so it must guard the fixed dimension itself.
TEST(Vertex3D, AssignmentThroughABaseReferenceKeepsTheFixedDimension)
{
    Vertex3D p(1, 2, 3);
    Vertex2D q(4, 5);
    Body body(7, 8, 9);
    struct Case {
        char const* name;
        // Being a Vertex reference, the target makes the assignment below pick Vertex::operator=
        // at compile time, whatever the object really is.
        Vertex& target;
        Vertex source;
    };
    std::vector<Case> cases;
    cases.push_back({"3D from 5", p, Vertex(5)});
    cases.push_back({"3D from 2D", p, Vertex2D(1, 1)});
    cases.push_back({"2D from 3D", q, Vertex3D()});
    cases.push_back({"2D from 0", q, Vertex(0)});
    cases.push_back({"derived body from 2", body, Vertex(2)});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        int const before = c.target.dimension();
        EXPECT_THROW(c.target = c.source, Vertex::exDiffDimensions);
        EXPECT_EQ(c.target.dimension(), before);
    }
    expect_xyz(p, 1, 2, 3);
    expect_xyz(body, 7, 8, 9);
    EXPECT_EQ(q, make({4, 5}));

    // The guard refuses only a change of dimension; three components still go through the base
    // reference.
    Vertex& ref = p;
    ref = make({6, 5, 4});
    expect_xyz(p, 6, 5, 4);
}

// The order of the operands sets the sign, and parallel vectors give zero. For (1, 2, 3) and (4,
// 5, 6), x is 2*6 - 3*5 = -3, y is 3*4 - 1*6 = 6 and z is 1*5 - 2*4 = -3.
TEST(Vertex3D, CrossProduct)
{
    expect_xyz(Vertex3D(1, 0, 0) | Vertex3D(0, 1, 0), 0, 0, 1);
    expect_xyz(Vertex3D(0, 1, 0) | Vertex3D(1, 0, 0), 0, 0, -1);
    expect_xyz(Vertex3D(1, 2, 3) | Vertex3D(2, 4, 6), 0, 0, 0);
    expect_xyz(Vertex3D(1, 2, 3) | Vertex3D(4, 5, 6), -3, 6, -3);

    real x, y, z;
    tg7::cross_product_f(0, 0, 1, 1, 0, 0, &x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(z, 0);
}

TEST(Vertex3D, LengthNormalizeAndDot)
{
    Vertex3D p(3, 4, 0);
    EXPECT_EQ(p.length(), 5);
    p.normalize();
    EXPECT_EQ(p.x(), 0.6f);
    EXPECT_EQ(p.y(), 0.8f);
    EXPECT_EQ(p.z(), 0);

    Vertex3D zero;
    zero.normalize();
    EXPECT_TRUE(std::isnan(zero.x()) && std::isnan(zero.y()) && std::isnan(zero.z()));

    Vertex3D a(1, 2, 3), b(-4, 5, 0.5f);
    EXPECT_FLOAT_EQ(a * b, 7.5f);
    // Through the base reference the call resolves to the operator taking a Vertex, while a * b
    // can use the Vertex3D one. Both must give -4 + 10 + 1.5 = 7.5.
    Vertex& base = a;
    EXPECT_FLOAT_EQ(base * b, 7.5f);
    EXPECT_FLOAT_EQ(base.length(), std::sqrt(14.0f));
}

// Writing through x(), y() or z() must be visible by index and in comparisons, so these cannot
// return copies.
TEST(Vertex3D, NamedCoordinatesAreReferencesIntoTheComponents)
{
    Vertex3D p;
    p.x() = 1;
    p.y() = 2;
    p.z() = 3;
    EXPECT_EQ(p, make({1, 2, 3}));
    Vertex2D q;
    q.y() = 7;
    EXPECT_EQ(q[1], 7);

    Vertex3D s(1, 2, 3);
    s *= 2;
    expect_xyz(s, 2, 4, 6);
}

TEST(Vertex3D, TransformByAMatrixUsesWOneAndDoesNotDivide)
{
    // Column-major: scale x by 2, translate by (1, 2, 3), and a bottom row that would give w = 5.
    real const m[16] = {2, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 2, 3, 2};
    Vertex3D p(1, 1, 1);
    p.transform(m);
    // x is 2*1 + 1 = 3, y is 1 + 2 = 3 and z is 1 + 3 = 4. Dividing by w = 5 would give 0.6, 0.6
    // and 0.8 instead.
    expect_xyz(p, 3, 3, 4);
}

// The virtual slot order is part of the vertex types' contract: classes derived from Vertex3D
// (the game's bodies) append theirs after it. On the Itanium C++ ABI a pointer to a virtual
// member holds 1 + the byte offset of its slot in the virtual table.
namespace {

// Returns the slot number, or -1 for a member that is not virtual: there ptr holds the function's
// address, whose lowest bit is clear.
template <class F>
long virtual_slot(F f)
{
    struct Rep {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    };
    static_assert(sizeof(F) == sizeof(Rep), "Itanium member pointer layout");
    Rep r;
    // Copying the bytes reads the member pointer's representation without breaking the aliasing
    // rules.
    std::memcpy(&r, &f, sizeof r);
    if ((r.ptr & 1) == 0)
        return -1;
    // With 8-byte pointers, a ptr of 17 means byte offset 16 and so slot 2.
    return static_cast<long>((r.ptr - 1) / sizeof(void*));
}

}  // namespace

// An override reuses the slot of its base, so length and normalize stay at 5 and 6 in the derived
// types. A new virtual placed before an existing one would shift the later slots and fail here.
// The casts pick one overload of operator*.
TEST(Vertex, VirtualSlotOrder)
{
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_EQ(virtual_slot(static_cast<real (Vertex::*)(Vertex const&) const>(&Vertex::operator*)), 2);
    EXPECT_EQ(virtual_slot(&Vertex::distance), 3);
    EXPECT_EQ(virtual_slot(&Vertex::distance_squared), 4);
    EXPECT_EQ(virtual_slot(&Vertex::length), 5);
    EXPECT_EQ(virtual_slot(&Vertex::normalize), 6);

    EXPECT_EQ(virtual_slot(&Vertex3D::length), 5);
    EXPECT_EQ(virtual_slot(&Vertex3D::normalize), 6);
    EXPECT_EQ(virtual_slot(static_cast<real (Vertex3D::*)(Vertex3D const&)>(&Vertex3D::operator*)), 7);
    EXPECT_EQ(virtual_slot(&Body::step), 8);

    EXPECT_EQ(virtual_slot(&Vertex2D::length), 5);
    EXPECT_EQ(virtual_slot(&Vertex2D::normalize), 6);
#else
    // ARM keeps the virtual flag in adj instead of ptr, so the decoding above would not work
    // there.
    GTEST_SKIP() << "member pointer layout checked on x86 only";
#endif
}

// The length and normalize calls go through a Vertex reference yet act on the body's coordinates;
// step() then moves x from 0.6 to 1.6.
TEST(Vertex, DerivedBodiesDispatchThroughTheBase)
{
    Body body(3, 4, 0);
    Vertex& base = body;
    EXPECT_EQ(base.length(), 5);
    base.normalize();
    expect_xyz(body, 0.6f, 0.8f, 0);
    body.step();
    expect_xyz(body, 1.6f, 0.8f, 0);
}

using Vertex3DGl = GlTest;

TEST_F(Vertex3DGl, TransformReadsTheModelViewMatrix)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Vertex3D p(1, 2, 3);
    p.transform();
    expect_xyz(p, 1, 2, 3);

    // The translation is multiplied onto the identity matrix, so transforming (1, 2, 3) adds the
    // same amounts again.
    Vertex3D(1, 2, 3).gl_translate();
    p.transform();
    expect_xyz(p, 2, 4, 6);

    // Without this reset the rotation would be combined with the translation above.
    glLoadIdentity();
    glRotatef(90, 0, 0, 1);
    Vertex3D q(1, 0, 0);
    q.transform();
    // The cosine of 90 degrees is not exactly 0 in floating point, hence a tolerance.
    EXPECT_NEAR(q.x(), 0, 1e-6);
    EXPECT_NEAR(q.y(), 1, 1e-6);
    EXPECT_NEAR(q.z(), 0, 1e-6);
    glLoadIdentity();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The vector is not of unit length, so the check also shows that it is passed on unscaled. Its
// values are exact in binary and can be compared with ==.
TEST_F(Vertex3DGl, SpecifyNormalSetsTheCurrentNormal)
{
    Vertex3D(0.25f, -0.5f, 1).gl_specify_normal();
    GLfloat n[3];
    glGetFloatv(GL_CURRENT_NORMAL, n);
    EXPECT_EQ(n[0], 0.25f);
    EXPECT_EQ(n[1], -0.5f);
    EXPECT_EQ(n[2], 1);
}
