/*
 * Checks a rectangle that is kept as a size and a centre, with index 0 for the width and 1 for the
 * height. Building one from two corners has to give the same result whichever corner comes first.
 * The multiplication operator tests containment for a point and overlap for another rectangle, and
 * the two differ at the border: a point on the edge is outside, while rectangles that just touch
 * do overlap.
 */
#include "tg7/src/rect2d.h"

#include <gtest/gtest.h>

#include <vector>

using tg7::Rect2D;
using tg7::Vertex2D;

namespace {

void expect_rect(Rect2D const& r, float w, float h, float cx, float cy)
{
    EXPECT_FLOAT_EQ(r[0], w);
    EXPECT_FLOAT_EQ(r[1], h);
    EXPECT_FLOAT_EQ(r.get_position().x(), cx);
    EXPECT_FLOAT_EQ(r.get_position().y(), cy);
}

}  // namespace

TEST(Rect2D, ConstructorsAndIndexedSize)
{
    expect_rect(Rect2D(), 0, 0, 0, 0);
    expect_rect(Rect2D(3, 4), 3, 4, 0, 0);
    expect_rect(Rect2D(3, 4, Vertex2D(1, -1)), 3, 4, 1, -1);

    Rect2D r(3, 4);
    // Indexing and get_position give references, so both writes must show up in the rectangle
    // itself.
    r[0] = 5;
    r.get_position().y() = 2;
    expect_rect(r, 5, 4, 0, 2);
    EXPECT_THROW(r[2], Rect2D::exInvalidIndex);
    EXPECT_THROW(r[-1], Rect2D::exInvalidIndex);
    // The const overload of the index operator is separate code and needs its own range check.
    Rect2D const& k = r;
    EXPECT_THROW(k[2], Rect2D::exInvalidIndex);
}

TEST(Rect2D, FromCornersInEitherOrder)
{
    struct Case {
        Vertex2D a, b;
        float w, h, cx, cy;
    };
    // In the first three rows x spans 0 to 4 and y spans 1 to 3: size 4 by 2, centre (2, 2). Equal
    // corners give size 0 at that point.
    std::vector<Case> const cases = {
        {Vertex2D(4, 1), Vertex2D(0, 3), 4, 2, 2, 2},
        {Vertex2D(0, 3), Vertex2D(4, 1), 4, 2, 2, 2},
        {Vertex2D(0, 1), Vertex2D(4, 3), 4, 2, 2, 2},
        {Vertex2D(-1, -1), Vertex2D(-1, -1), 0, 0, -1, -1},
        // Corners far out still give their own bounds.
        {Vertex2D(2e12f, 3e12f), Vertex2D(4e12f, 5e12f), 2e12f, 2e12f, 3e12f, 4e12f},
        {Vertex2D(-4e12f, -2e12f), Vertex2D(-3e12f, -5e12f), 1e12f, 3e12f, -3.5e12f, -3.5e12f},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x() << "," << c.a.y() << " " << c.b.x() << "," << c.b.y());
        expect_rect(Rect2D(c.a, c.b), c.w, c.h, c.cx, c.cy);
    }
}

TEST(Rect2D, PointContainmentIsStrict)
{
    Rect2D const r(2, 2);
    struct Case {
        Vertex2D p;
        bool inside;
    };
    // The rectangle spans -1 to 1 on both axes, so 0.99 is inside and exactly 1 is not.
    std::vector<Case> const cases = {
        {Vertex2D(0, 0), true},      {Vertex2D(0.99f, 0), true},  {Vertex2D(1, 0), false},
        {Vertex2D(-1, 0), false},    {Vertex2D(0, 1), false},     {Vertex2D(0, -1), false},
        {Vertex2D(0, -0.99f), true}, {Vertex2D(1.5f, 0), false},  {Vertex2D(0, 3), false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        EXPECT_EQ(r * c.p, c.inside);
    }
    // Spans 9 to 11 on each axis; a test that ignored the centre would reject this point.
    EXPECT_TRUE(Rect2D(2, 2, Vertex2D(10, 10)) * Vertex2D(10.5f, 9.5f));
}

TEST(Rect2D, OverlapIncludesTouching)
{
    Rect2D const r(2, 2);
    struct Case {
        Rect2D o;
        bool overlap;
    };
    // Two squares of size 2 meet when their centres are 2 apart and leave a gap at 2.01. The last
    // two rows have one rectangle wholly inside the other, where no edges cross.
    std::vector<Case> const cases = {
        {Rect2D(2, 2, Vertex2D(2, 0)), true},      {Rect2D(2, 2, Vertex2D(2.01f, 0)), false},
        {Rect2D(2, 2, Vertex2D(-2, 0)), true},     {Rect2D(2, 2, Vertex2D(-2.01f, 0)), false},
        {Rect2D(2, 2, Vertex2D(0, 2)), true},      {Rect2D(2, 2, Vertex2D(0, 2.01f)), false},
        {Rect2D(2, 2, Vertex2D(0, -2.01f)), false}, {Rect2D(2, 2, Vertex2D(2, 2)), true},
        {Rect2D(0.5f, 0.5f), true},                {Rect2D(10, 10), true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.o.get_position().x() << "," << c.o.get_position().y());
        EXPECT_EQ(r * c.o, c.overlap);
        // Overlap must not depend on which rectangle stands on the left.
        EXPECT_EQ(c.o * r, c.overlap);
    }
}
