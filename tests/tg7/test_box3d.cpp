/*
 * Checks the box's indexed sizes and the two meanings of its * operator: with a point it tests
 * containment, with another box it tests overlap. The two treat the boundary differently, so the
 * case tables put values on, just inside and just outside it. Sizes are full edge lengths around
 * the centre position.
 */
#include "tg7/src/box3d.h"

#include <gtest/gtest.h>

#include <vector>

using tg7::Box3D;
using tg7::Vertex3D;

TEST(Box3D, ConstructorsAndIndexedSize)
{
    Box3D b(1, 2, 3, Vertex3D(4, 5, 6));
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 2);
    EXPECT_EQ(b[2], 3);
    EXPECT_EQ(b.get_position(), Vertex3D(4, 5, 6));
    EXPECT_THROW(b[3], Box3D::exInvalidIndex);
    EXPECT_THROW(b[-1], Box3D::exInvalidIndex);
    // The non-const operator[] gives a writable reference, and a negative size is stored as it is.
    b[2] = -1;
    Box3D const& k = b;
    EXPECT_EQ(k[2], -1);
    EXPECT_THROW(k[3], Box3D::exInvalidIndex);

    Box3D const zero;
    EXPECT_EQ(zero[0], 0);
    EXPECT_EQ(zero.get_position(), Vertex3D());
    EXPECT_EQ(Box3D(1, 2, 3).get_position(), Vertex3D());
}

TEST(Box3D, PointContainmentIsStrictOnEveryAxis)
{
    // Edge 2 around the origin spans -1 to 1 on each axis, so a coordinate of exactly 1 or -1 is
    // outside.
    Box3D const b(2, 2, 2);
    struct Case {
        Vertex3D p;
        bool inside;
    };
    std::vector<Case> const cases = {
        {Vertex3D(0, 0, 0.5f), true}, {Vertex3D(0, 0, 1), false},   {Vertex3D(0, 0, -1), false},
        {Vertex3D(1, 0, 0), false},   {Vertex3D(0, -1, 0), false},  {Vertex3D(0.9f, -0.9f, 0.9f), true},
        {Vertex3D(0, 0, 5), false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y() << "," << c.p.z());
        EXPECT_EQ(b * c.p, c.inside);
    }
}

TEST(Box3D, OverlapIncludesTouchingOnEveryAxis)
{
    Box3D const b(2, 2, 2);
    struct Case {
        Vertex3D centre;
        bool overlap;
    };
    // Both boxes reach 1 from their centres, so they touch at a distance of 2 on an axis and part
    // at 2.01. The centre (2, 2, 2) leaves just one shared corner, which still counts.
    std::vector<Case> const cases = {
        {Vertex3D(0, 0, 2), true},    {Vertex3D(0, 0, 2.01f), false}, {Vertex3D(0, 0, -2.01f), false},
        {Vertex3D(2, 0, 0), true},    {Vertex3D(0, -2.01f, 0), false}, {Vertex3D(2, 2, 2), true},
        {Vertex3D(1, 1, 1), true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre.x() << "," << c.centre.y() << "," << c.centre.z());
        Box3D const o(2, 2, 2, c.centre);
        EXPECT_EQ(b * o, c.overlap);
        // The answer must not depend on which box is on the left.
        EXPECT_EQ(o * b, c.overlap);
    }
}
