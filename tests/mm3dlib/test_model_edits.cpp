/*
 * Checks vertex moves, triangle re-cornering and deletion of the selection on small meshes built
 * by the shared fixture. Each test sets selection, visibility or animation mode straight on the
 * probe's fields, makes the edit, then reads the geometry back. Where undo is tested, recording is
 * switched on after the mesh is built, and operationComplete closes the edits into one step before
 * undo or redo is called. Refused edits must return false and leave both the mesh and the undo
 * record untouched.
 */
#include "mm3dlib/model.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/mm3dlib/model_fixture.h"

namespace
{

using model_fixture::recorded;
using model_fixture::vertexAt;
using Point3 = std::array<double, 3>;

// Flattens the triangles into one list, three entries each in index order, so triangle t starts at
// entry 3 * t. A single comparison then covers triangle count, order and winding: the fixture's
// (0, 1, 2), (1, 3, 2) gives {0, 1, 2, 1, 3, 2}.
std::vector<int> corners(const Model& m)
{
    std::vector<int> list;
    for (int t = 0; t < m.getTriangleCount(); ++t)
        for (unsigned c = 0; c < 3; ++c)
            list.push_back(m.getTriangleVertex(t, c));
    return list;
}

// ---- moving vertices ----------------------------------------------------------------

TEST(ModelEdits, MoveVertexKeepsThePositionFromBeforeTheFirstMove)
{
    ModelProbe m;
    model_fixture::build(m);
    m.setUndoEnabled(true);
    // Forced to true so that the false seen after the move can only come from the move itself.
    m.m_validNormals = true;
    EXPECT_TRUE(m.moveVertex(3, 5, 5, 5));
    EXPECT_FALSE(m.m_validNormals);
    // Further moves of the same vertex inside one operation must not replace the saved start: undo
    // has to give (1, 1, 0), not (5, 5, 5) or (6, 6, 6), while redo gives the last position.
    EXPECT_TRUE(m.moveVertex(3, 6, 6, 6));
    EXPECT_TRUE(m.moveVertex(3, 7, 8, 9));
    m.operationComplete("drag");

    m.undo();
    EXPECT_EQ(vertexAt(m, 3), Point3({1, 1, 0}));
    m.redo();
    EXPECT_EQ(vertexAt(m, 3), Point3({7, 8, 9}));
}

TEST(ModelEdits, MoveVertexRefusesBadIndicesAndTheSkeletalMode)
{
    ModelProbe m;
    model_fixture::build(m);
    m.setUndoEnabled(true);
    // The fixture has vertices 0 to 3, so 4 is the first index out of range.
    EXPECT_FALSE(m.moveVertex(4, 1, 1, 1));
    m.m_animationMode = Model::ANIMMODE_SKELETAL;
    // Vertex 1 is a valid index, which leaves the skeletal mode as the reason for the refusal.
    EXPECT_FALSE(m.moveVertex(1, 9, 9, 9));
    m.m_animationMode = Model::ANIMMODE_NONE;
    EXPECT_EQ(vertexAt(m, 1), Point3({1, 0, 0}));
    EXPECT_FALSE(recorded(m));
}

// In a frame animation the vertex moves in the current frame, and the result says whether
// it did: a frame the animation does not have moves nothing and gives false.
TEST(ModelEdits, MoveVertexInAFrameAnimationReportsWhetherItMoved)
{
    const struct
    {
        const char* name;
        unsigned frame;
    } cases[] = {{"existing frame", 0}, {"frame past the end", 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModelProbe m;
        model_fixture::build(m);
        model_fixture::addFrameAnimation(m, 2);
        m.m_animationMode = Model::ANIMMODE_FRAME;
        m.m_currentAnim = 0;
        m.m_currentFrame = c.frame;
        const bool moved = m.moveVertex(2, 4, 5, 6);
        // Zeros differ from the target (4, 5, 6), so if the read fills nothing in for a frame that
        // does not exist, the comparison below comes out false, matching a refused move.
        double x = 0, y = 0, z = 0;
        m.getFrameAnimVertexCoords(0, c.frame, 2, x, y, z);
        EXPECT_EQ(moved, x == 4 && y == 5 && z == 6);
        EXPECT_EQ(m.m_vertices[2]->m_coord[0], 0);  // the base position stays
        if (c.frame >= 2)
        {
            EXPECT_FALSE(moved);
        }
    }
}

// ---- re-cornering triangles -------------------------------------------------------------

TEST(ModelEdits, SetTriangleVerticesIsUndoneToTheFirstCorners)
{
    ModelProbe m;
    model_fixture::build(m);
    m.setUndoEnabled(true);
    m.m_validNormals = true;
    EXPECT_TRUE(m.setTriangleVertices(1, 0, 3, 2));
    EXPECT_FALSE(m.m_validNormals);
    // Repeated corners are accepted. This is also the second change to triangle 1 in the same
    // operation, so undo must skip (0, 3, 2) and return to (1, 3, 2).
    EXPECT_TRUE(m.setTriangleVertices(1, 3, 3, 3));
    EXPECT_TRUE(m.setTriangleVertices(0, 2, 1, 0));
    m.operationComplete("corners");
    EXPECT_EQ(corners(m), std::vector<int>({2, 1, 0, 3, 3, 3}));
    m.undo();
    EXPECT_EQ(corners(m), std::vector<int>({0, 1, 2, 1, 3, 2}));
    m.redo();
    EXPECT_EQ(corners(m), std::vector<int>({2, 1, 0, 3, 3, 3}));
}

TEST(ModelEdits, SetTriangleVerticesRefusesWithoutRecording)
{
    // Each row breaks one condition and keeps the rest valid. The two animation rows ask for
    // corners (3, 1, 2), which differ from the present (0, 1, 2), so a write that slipped through
    // would show in the list.
    const struct
    {
        const char* name;
        unsigned t, a, b, c;
        Model::AnimationMode mode;
    } cases[] = {
        {"triangle out of range", 2, 0, 1, 2, Model::ANIMMODE_NONE},
        {"first vertex out of range", 0, 4, 1, 2, Model::ANIMMODE_NONE},
        {"second vertex out of range", 0, 0, 9, 2, Model::ANIMMODE_NONE},
        {"third vertex out of range", 0, 0, 1, 4, Model::ANIMMODE_NONE},
        {"skeletal animation shown", 0, 3, 1, 2, Model::ANIMMODE_SKELETAL},
        {"frame animation shown", 0, 3, 1, 2, Model::ANIMMODE_FRAME},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModelProbe m;
        model_fixture::build(m);
        m.setUndoEnabled(true);
        m.m_animationMode = c.mode;
        EXPECT_FALSE(m.setTriangleVertices(c.t, c.a, c.b, c.c));
        m.m_animationMode = Model::ANIMMODE_NONE;
        EXPECT_EQ(corners(m), std::vector<int>({0, 1, 2, 1, 3, 2}));
        EXPECT_FALSE(recorded(m));
    }
}

// ---- deleting the selection ---------------------------------------------------------------

// Vertices 0 to 3 and triangles (0, 1, 2), (1, 3, 2) of the shared fixture, plus a lone
// triangle (4, 5, 6) that shares nothing.
void buildWithLoneTriangle(Model& m)
{
    model_fixture::build(m);
    m.addVertex(5, 0, 0);
    m.addVertex(6, 0, 0);
    m.addVertex(5, 1, 0);
    m.addTriangle(4, 5, 6);
}

TEST(ModelEdits, DeleteSelectedTakesTheSelectionAndWhatDependsOnIt)
{
    const struct
    {
        const char* name;
        std::vector<unsigned> vertices, triangles, hidden;
        int vertexCount;
        // Expected corners use the indices after deletion, when later vertices have moved down.
        // Deleting triangle 0 removes just vertex 0, so (1, 3, 2) becomes (0, 2, 1) and (4, 5, 6)
        // becomes (3, 4, 5).
        std::vector<int> corners;
    } cases[] = {
        // A triangle whose corners nothing else uses goes with its three vertices.
        {"lone triangle", {}, {2}, {}, 4, {0, 1, 2, 1, 3, 2}},
        // A vertex takes every triangle that uses it, and the vertices those leave unused.
        {"shared vertex", {1}, {}, {}, 3, {0, 1, 2}},
        // A triangle leaves the corners that another triangle still uses.
        {"shared triangle", {}, {0}, {}, 6, {0, 2, 1, 3, 4, 5}},
        // A hidden triangle that uses a deleted vertex is deleted too, rather than being
        // left pointing at another vertex.
        {"vertex of a hidden triangle", {3}, {}, {1}, 6, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModelProbe m;
        buildWithLoneTriangle(m);
        for (unsigned v : c.vertices)
            m.m_vertices[v]->m_selected = true;
        for (unsigned t : c.triangles)
            m.m_triangles[t]->m_selected = true;
        for (unsigned t : c.hidden)
            m.m_triangles[t]->m_visible = false;
        m.setUndoEnabled(true);
        const std::vector<int> before = corners(m);

        m.deleteSelected();
        m.operationComplete("delete");
        EXPECT_EQ(m.getVertexCount(), c.vertexCount);
        EXPECT_EQ(corners(m), c.corners);
        // No survivor may be left selected, including the corners that a deleted triangle shared
        // with a remaining one.
        for (int v = 0; v < m.getVertexCount(); ++v)
            EXPECT_FALSE(m.isVertexSelected(v)) << v;

        m.undo();
        // Four fixture vertices plus the three of the lone triangle; the corner list must also
        // return to its old numbering.
        EXPECT_EQ(m.getVertexCount(), 7);
        EXPECT_EQ(corners(m), before);
    }
}

TEST(ModelEdits, DeleteSelectedDeletesSelectedJoints)
{
    ModelProbe m;
    model_fixture::build(m);
    // Only a joint is selected, so the mesh keeps its four vertices and the one bound to the
    // deleted joint needs a new binding.
    m.m_joints[2]->m_selected = true;
    m.deleteSelected();
    EXPECT_EQ(m.getBoneJointCount(), 2);
    EXPECT_EQ(m.getVertexCount(), 4);
    EXPECT_EQ(m.getVertexBoneJoint(3), 1);  // rebound to the parent
}

TEST(ModelEdits, DeleteSelectedDoesNothingInAFrameAnimation)
{
    ModelProbe m;
    model_fixture::build(m);
    model_fixture::addFrameAnimation(m, 1);
    m.m_animationMode = Model::ANIMMODE_FRAME;
    m.m_triangles[0]->m_selected = true;
    m.deleteSelected();
    m.m_animationMode = Model::ANIMMODE_NONE;
    EXPECT_EQ(m.getTriangleCount(), 2);
    // The refused deletion also keeps the selection, so the user's choice is still there after
    // leaving the animation.
    EXPECT_TRUE(m.isTriangleSelected(0));
}

}  // namespace
