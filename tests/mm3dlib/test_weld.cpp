#include "mm3dlib/weld.h"

#include <gtest/gtest.h>

#include <array>
#include <list>
#include <string>
#include <vector>

#include "mm3dlib/model.h"
#include "mm3dlib/modelstatus.h"
#include "tests/mm3dlib/model_fixture.h"
#include "tests/mm3dlib/undo_harness.h"

namespace
{

using Point3 = std::array<double, 3>;
using Corners = std::array<unsigned, 3>;

// A model made of the given vertices and triangles, with the listed vertices and triangles
// selected; undo is off while it is built.
struct Shape
{
    std::vector<Point3> vertices;
    std::vector<Corners> triangles;
    std::vector<unsigned> selectedVertices;
    std::vector<unsigned> selectedTriangles;

    void build(Model& m) const
    {
        for (const Point3& p : vertices)
            m.addVertex(p[0], p[1], p[2]);
        for (const Corners& t : triangles)
            m.addTriangle(t[0], t[1], t[2]);
        for (unsigned v : selectedVertices)
            model_fixture::vertices(m)[v]->m_selected = true;
        for (unsigned t : selectedTriangles)
            model_fixture::triangles(m)[t]->m_selected = true;
    }
};

std::vector<Corners> cornersOf(const Model& m)
{
    std::vector<Corners> list;
    for (int t = 0; t < m.getTriangleCount(); ++t)
        list.push_back({(unsigned)m.getTriangleVertex(t, 0), (unsigned)m.getTriangleVertex(t, 1),
                        (unsigned)m.getTriangleVertex(t, 2)});
    return list;
}

std::vector<Point3> positionsOf(const Model& m)
{
    std::vector<Point3> list;
    for (int v = 0; v < m.getVertexCount(); ++v)
    {
        Point3 p;
        m.getVertexCoords(v, p.data());
        list.push_back(p);
    }
    return list;
}

// The one status message the operation sent.
std::string onlyMessage()
{
    const std::vector<model_fixture::StatusMessage>& list = model_fixture::statusMessages();
    EXPECT_EQ(list.size(), 1u);
    if (list.size() != 1)
        return "";
    EXPECT_EQ(list[0].kind, StatusNormal);
    EXPECT_EQ(list[0].ms, STATUSTIME_SHORT);
    return list[0].text;
}

TEST(Weld, DistanceIsEuclidean)
{
    EXPECT_DOUBLE_EQ(distance(1.0, 2.0, 3.0, 4.0, 6.0, 3.0), 5.0);
    EXPECT_DOUBLE_EQ(distance(-1.0, 0.0, 0.0, -1.0, 0.0, -2.0), 2.0);
}

TEST(Weld, MergesSelectedVerticesWithinTheTolerance)
{
    const struct
    {
        const char* name;
        Shape shape;
        double tolerance;
        std::vector<Corners> corners;
        int vertexCount;
        const char* message;
    } cases[] = {
        // All three within the tolerance: the second and third are replaced by the first.
        {"three at one point",
         {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
          {{0, 3, 4}, {1, 4, 5}, {2, 5, 3}},
          {0, 1, 2},
          {}},
         0.01,
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}},
         4,
         "Welded 3 vertices into 1 vertices"},
        // A-B and B-C close, A-C not: B goes to A and C to B, which stays in use.
        {"chain",
         {{{0, 0, 0}, {0.6, 0, 0}, {1.2, 0, 0}, {0, 5, 0}, {5, 5, 0}},
          {{1, 3, 4}, {2, 3, 4}},
          {0, 1, 2},
          {}},
         1.0,
         {{0, 2, 3}, {1, 2, 3}},
         4,
         "Welded 4 vertices into 2 vertices"},
        {"distance equal to the tolerance",
         {{{0, 0, 0}, {0.5, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {0, 1}, {}},
         0.5,
         {{0, 1, 2}},
         3,
         "Welded 0 vertices into 0 vertices"},
        // The triangle that joined the two goes, and so does its corner nothing else uses.
        {"flattened triangle",
         {{{0, 0, 0}, {0.001, 0, 0}, {0, 1, 0}, {5, 0, 0}, {5, 1, 0}},
          {{0, 1, 2}, {1, 3, 4}},
          {0, 1},
          {}},
         0.01,
         {{0, 1, 2}},
         3,
         "Welded 2 vertices into 1 vertices"},
        // Nothing selected: the clean-up of flattened triangles and unused vertices still runs.
        {"no selection",
         {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {9, 9, 9}},
          {{0, 0, 1}, {1, 2, 3}},
          {},
          {}},
         0.01,
         {{0, 1, 2}},
         3,
         "Welded 0 vertices into 0 vertices"},
        // Unselected vertices are not welded, however close.
        {"unselected neighbour",
         {{{0, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {0, 2}, {}},
         0.01,
         {{0, 1, 2}},
         3,
         "Welded 0 vertices into 0 vertices"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModelProbe m;
        c.shape.build(m);
        model_fixture::clearStatusMessages();
        weldSelectedVertices(&m, c.tolerance);
        EXPECT_EQ(cornersOf(m), c.corners);
        EXPECT_EQ(m.getVertexCount(), c.vertexCount);
        EXPECT_EQ(onlyMessage(), c.message);
    }
}

TEST(Weld, IsUndoneAsOneOperation)
{
    ModelProbe m;
    const Shape shape = {{{0, 0, 0}, {0.001, 0, 0}, {0, 1, 0}, {5, 0, 0}, {5, 1, 0}},
                         {{0, 1, 2}, {1, 3, 4}},
                         {0, 1},
                         {}};
    shape.build(m);
    m.setUndoEnabled(true);
    const std::vector<Model::Vertex*> vertices = m.m_vertices;
    const std::vector<Model::Triangle*> triangles = m.m_triangles;

    weldSelectedVertices(&m, 0.01);
    m.operationComplete("Weld");
    const std::vector<Corners> welded = cornersOf(m);
    m.undo();
    EXPECT_EQ(m.m_vertices, vertices);
    EXPECT_EQ(m.m_triangles, triangles);
    EXPECT_EQ(cornersOf(m), shape.triangles);
    EXPECT_EQ(positionsOf(m), shape.vertices);
    m.redo();
    EXPECT_EQ(cornersOf(m), welded);
    EXPECT_EQ(m.getVertexCount(), 3);
}

// While a frame animation is shown the model refuses every change, and the counts are
// reported all the same (the positions compared are those of the frame, all at the origin).
TEST(Weld, ChangesNothingWhileAnAnimationIsShown)
{
    ModelProbe m;
    const Shape shape = {{{0, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {0, 1}, {}};
    shape.build(m);
    m.m_animationMode = Model::ANIMMODE_FRAME;
    model_fixture::addFrameAnimation(m, 1);
    model_fixture::clearStatusMessages();
    weldSelectedVertices(&m, 0.01);
    m.m_animationMode = Model::ANIMMODE_NONE;
    EXPECT_EQ(cornersOf(m), shape.triangles);
    EXPECT_EQ(m.getVertexCount(), 3);
    EXPECT_EQ(onlyMessage(), "Welded 2 vertices into 1 vertices");
}

// ---- unwelding -----------------------------------------------------------------------

// A fan of three triangles around vertex 0, which is bound to joint 0.
Shape fan(std::vector<unsigned> selectedVertices, std::vector<unsigned> selectedTriangles)
{
    return {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
            {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}},
            selectedVertices,
            selectedTriangles};
}

void buildFan(ModelProbe& m, const Shape& shape)
{
    shape.build(m);
    m.addBoneJoint("centre", 0, 0, 0, 0, 0, 0);
    m.setVertexBoneJoint(0, 0);
}

TEST(Weld, UnweldGivesEveryFurtherUseItsOwnCopy)
{
    ModelProbe m;
    buildFan(m, fan({0}, {}));
    model_fixture::clearStatusMessages();
    unweldSelectedVertices(&m);

    ASSERT_EQ(m.getVertexCount(), 7);
    EXPECT_EQ(cornersOf(m), std::vector<Corners>({{0, 1, 2}, {5, 2, 3}, {6, 3, 4}}));
    for (unsigned v : {5u, 6u})
    {
        EXPECT_EQ(positionsOf(m)[v], Point3({0, 0, 0})) << v;
        EXPECT_EQ(m.getVertexBoneJoint(v), 0) << v;
    }
    // With no triangle selected, the corners of the changed triangles become selected.
    EXPECT_EQ(m.getSelectedVertices(), std::list<int>({0, 2, 3, 4, 5, 6}));
    EXPECT_EQ(onlyMessage(), "Unwelded 2 vertices into 4 vertices");
}

TEST(Weld, UnweldKeepsTheSelectedTriangles)
{
    ModelProbe m;
    buildFan(m, fan({0, 1}, {1}));
    unweldSelectedVertices(&m);
    EXPECT_EQ(cornersOf(m), std::vector<Corners>({{0, 1, 2}, {5, 2, 3}, {6, 3, 4}}));
    EXPECT_EQ(m.getSelectedTriangles(), std::list<int>({1}));
    // The selection is made again from the triangles: their corners, the new one included.
    EXPECT_EQ(m.getSelectedVertices(), std::list<int>({2, 3, 5}));
}

TEST(Weld, UnweldWithoutSelectedVerticesChangesNothing)
{
    ModelProbe m;
    buildFan(m, fan({}, {}));
    model_fixture::clearStatusMessages();
    unweldSelectedVertices(&m);
    EXPECT_EQ(m.getVertexCount(), 5);
    EXPECT_EQ(cornersOf(m), fan({}, {}).triangles);
    EXPECT_TRUE(m.getSelectedVertices().empty());
    EXPECT_EQ(onlyMessage(), "Unwelded 0 vertices into 0 vertices");
}

// Frame animations forbid adding vertices: no corner changes, and the message still counts.
TEST(Weld, UnweldIsRefusedByFrameAnimations)
{
    ModelProbe m;
    buildFan(m, fan({0}, {}));
    model_fixture::addFrameAnimation(m, 1);
    model_fixture::clearStatusMessages();
    unweldSelectedVertices(&m);
    EXPECT_EQ(m.getVertexCount(), 5);
    EXPECT_EQ(cornersOf(m), fan({}, {}).triangles);
    const std::vector<model_fixture::StatusMessage>& list = model_fixture::statusMessages();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().text, "Unwelded 2 vertices into 4 vertices");
}

TEST(Weld, RoundTrips)
{
    const Shape chain = {{{0, 0, 0}, {0.6, 0, 0}, {1.2, 0, 0}, {0, 5, 0}, {5, 5, 0}},
                         {{1, 3, 4}, {2, 3, 4}, {0, 1, 3}},
                         {0, 1, 2},
                         {}};
    const std::vector<undo_harness::Case> cases = {
        {"weld a chain",
         [&chain](Model& m) { chain.build(m); },
         [](Model& m) { weldSelectedVertices(&m, 1.0); }},
        {"unweld a fan",
         [](Model& m) { fan({0, 1, 2, 3, 4}, {}).build(m); },
         [](Model& m) { unweldSelectedVertices(&m); }},
        {"unweld a fan with a triangle selected",
         [](Model& m) { fan({0}, {1}).build(m); },
         [](Model& m) { unweldSelectedVertices(&m); }},
        {"select, then weld",
         [&chain](Model& m) { Shape{chain.vertices, chain.triangles, {}, {}}.build(m); },
         [](Model& m) {
             m.selectVertex(1);
             m.selectVertex(2);
             weldSelectedVertices(&m, 1.0);
         }},
    };
    for (const undo_harness::Case& c : cases)
        undo_harness::expectRoundTrip(c);
}

}  // namespace
