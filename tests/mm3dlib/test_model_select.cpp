/*
 * Runs the model's selection calls on a small flat mesh and compares the resulting flags and the
 * undo records they send. A test usually sets flags through prepare(), makes a call, reads the
 * flags back as a string with selected() and takes the recorded operation with takeOperation().
 * Selections of triangles and groups also change the flags of the elements below them, so expected
 * strings cover all four kinds. Calls that only derive flags or clear one kind are expected to
 * record nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mm3dlib/model.h"
#include "mm3dlib/undo.h"
#include "tests/mm3dlib/model_fixture.h"
#include "tests/mm3dlib/selection_records.h"

// The selection fixture (model_fixture::buildSelection), in the x-y plane:
//
//   v2 (0,1)  v3 (1,1)  v5 (2,1)          t0 (0,1,2)  t1 (1,3,2)   group 0 = {t0, t1}
//   v0 (0,0)  v1 (1,0)  v4 (2,0)          t2 (1,4,3)  t3 (4,5,3)   group 2 = {t2, t3}
//   v6 (5,5) alone; joints 0, 1, 2 at (0,1,0), (0,2,0), (0,3,0)   group 1 = {}

namespace
{

using selection_records::describe;
using selection_records::expectReplays;
using selection_records::selected;
using selection_records::setSelected;
using selection_records::setShown;
using selection_records::takeOperation;

// The flag strings hold one digit per element in index order: 7 vertices, 4 triangles, 3 groups
// and 3 joints. "v 0001000" thus means that vertex 3 alone is selected. Setup strings may leave
// kinds out, but selected() writes all four, so expected strings have to be complete.
const char* const NOTHING = "v 0000000 t 0000 g 000 j 000";

// A selection fixture with the given flags and undo on.
void prepare(ModelProbe& m, const std::string& selection, const std::string& visibility = "")
{
    model_fixture::buildSelection(m);
    setSelected(m, selection);
    setShown(m, visibility);
    // Undo goes on last, so the operation a test takes later holds the records of its own calls
    // and none from building the fixture. An empty visibility string leaves everything shown.
    m.setUndoEnabled(true);
}

struct CallRow
{
    const char* name;
    const char* before;
    std::function<bool(Model&)> call;
    const char* after;
    // The number after the letter is how many elements a record covers, not an index: selecting
    // vertex 3 gives "select v1". Records are listed in the order they were sent.
    const char* records;
};

// Each call's flags afterwards, the records it sent, and undo and redo of its operation
// putting back exactly the flags from before and after it.
void expectCalls(const std::vector<CallRow>& rows)
{
    for (const CallRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        ModelProbe m;
        prepare(m, row.before);
        // Read back from the model because row.before may name only some kinds, while the replay
        // check compares complete strings.
        const std::string before = selected(m);
        EXPECT_TRUE(row.call(m));
        // Captured ahead of the replay, since undo and redo change the flags again.
        const std::string after = selected(m);
        EXPECT_EQ(after, row.after);
        EXPECT_EQ(describe(takeOperation(m)), row.records);
        expectReplays(m, selected, before, after);
    }
}

// ---- single elements ---------------------------------------------------------------------

TEST(ModelSelect, SingleElementCallsRecordEveryFlagTheyChange)
{
    // selectTriangle only adds corners, so vertex 6 stays selected. unselectTriangle and the group
    // calls rebuild the vertices from the triangles left selected. Unselecting triangle 1 from "v
    // 1111001 t 1100" leaves the corners of triangle 0 and clears vertices 3 and 6, hence v2.
    // Selecting group 2 from "v 1110000 t 1000" turns triangle 0 off and 2 and 3 on (t3), and
    // vertices 0 and 2 off and 3, 4 and 5 on (v5). Selecting something already selected still
    // sends a record.
    expectCalls({
        {"select vertex", "", [](Model& m) { return m.selectVertex(3); },
         "v 0001000 t 0000 g 000 j 000", "select v1"},
        {"select a selected vertex", "v 0001000", [](Model& m) { return m.selectVertex(3); },
         "v 0001000 t 0000 g 000 j 000", "select v1"},
        {"unselect vertex", "v 0001001", [](Model& m) { return m.unselectVertex(3); },
         "v 0000001 t 0000 g 000 j 000", "select v1"},
        {"select triangle selects its corners", "v 0000001",
         [](Model& m) { return m.selectTriangle(1); }, "v 0111001 t 0100 g 000 j 000",
         "select t1, select v3"},
        {"select triangle with a corner selected", "v 0100000",
         [](Model& m) { return m.selectTriangle(1); }, "v 0111000 t 0100 g 000 j 000",
         "select t1, select v2"},
        {"select a selected triangle", "v 0111000 t 0100",
         [](Model& m) { return m.selectTriangle(1); }, "v 0111000 t 0100 g 000 j 000",
         "select t1"},
        {"unselect triangle clears a vertex selected alone", "v 1111001 t 1100",
         [](Model& m) { return m.unselectTriangle(1); }, "v 1110000 t 1000 g 000 j 000",
         "select t1, select v2"},
        {"select group replaces the triangles selected alone", "v 1110000 t 1000",
         [](Model& m) { return m.selectGroup(2); }, "v 0101110 t 0011 g 001 j 000",
         "select g1, select v5, select t3"},
        {"unselect group", "v 1111110 t 1011 g 001",
         [](Model& m) { return m.unselectGroup(2); }, "v 1110000 t 1000 g 000 j 000",
         "select g1, select v3, select t2"},
        {"unselect group that lists no triangle", "v 0000001 t 0000 g 010",
         [](Model& m) { return m.unselectGroup(1); }, "v 0000000 t 0000 g 000 j 000",
         "select g1, select v1"},
        {"select joint", "", [](Model& m) { return m.selectBoneJoint(2); },
         "v 0000000 t 0000 g 000 j 001", "select j1"},
        {"unselect joint", "j 011", [](Model& m) { return m.unselectBoneJoint(1); },
         "v 0000000 t 0000 g 000 j 001", "select j1"},
    });
}

TEST(ModelSelect, UndoOfATriangleKeepsOtherSelectionsAsTheyWere)
{
    // Triangle 1 is selected while vertex 6 (no corner) is selected alone and triangle 0 is
    // selected with its corners: undo takes back triangle 1 and vertex 3, nothing else.
    ModelProbe m;
    // Corners 1 and 2 of triangle 1 are already selected through triangle 0. The call must record
    // only vertex 3 as changed. If it recorded all three corners as newly selected, the undo would
    // clear two vertices that belong to the earlier selection.
    prepare(m, "v 1110001 t 1000");
    m.selectTriangle(1);
    m.operationComplete("select");
    m.undo();
    EXPECT_EQ(selected(m), "v 1110001 t 1000 g 000 j 000");
}

TEST(ModelSelect, IndexOutOfRangeIsRefusedWithoutRecord)
{
    // 7, 4, 3 and 3 are the element counts of the fixture, so each index is the first one past the
    // end.
    const std::vector<std::function<bool(Model&)>> calls = {
        [](Model& m) { return m.selectVertex(7); },   [](Model& m) { return m.unselectVertex(7); },
        [](Model& m) { return m.selectTriangle(4); }, [](Model& m) { return m.unselectTriangle(4); },
        [](Model& m) { return m.selectGroup(3); },    [](Model& m) { return m.unselectGroup(3); },
        [](Model& m) { return m.selectBoneJoint(3); },
        [](Model& m) { return m.unselectBoneJoint(3); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
    {
        SCOPED_TRACE(i);
        ModelProbe m;
        // Triangle 3 is selected without its corners on purpose. A refused call that still rebuilt
        // the vertices from the triangles would give "v 0001110" and be noticed.
        prepare(m, "v 1000000 t 0001 g 001 j 100");
        const std::string before = selected(m);
        EXPECT_FALSE(calls[i](m));
        EXPECT_EQ(selected(m), before);
        EXPECT_EQ(describe(takeOperation(m)), "");
    }
}

TEST(ModelSelect, SelectGroupTakesOnlyVisibleTriangles)
{
    ModelProbe m;
    // Triangle 2 is hidden, so of group 2 only triangle 3 is selected, with its corners 3, 4 and
    // 5. The group's own flag is set even though part of it is left out.
    prepare(m, "", "t 1101");
    m.selectGroup(2);
    EXPECT_EQ(selected(m), "v 0001110 t 0001 g 001 j 000");
}

TEST(ModelSelect, SelectionStateSetsOneFlagAndNothingElse)
{
    ModelProbe m;
    prepare(m, "v 1110000 t 1000");
    // Nothing is derived here, in contrast to unselectTriangle and selectGroup: vertices 0 to 2
    // stay selected without triangle 0, and group 2 is flagged while its triangles are not.
    EXPECT_TRUE(m.setSelectionState(Model::SelectTriangles, 0, false));
    EXPECT_TRUE(m.setSelectionState(Model::SelectGroups, 2, true));
    EXPECT_TRUE(m.setSelectionState(Model::SelectJoints, 1, true));
    EXPECT_TRUE(m.setSelectionState(Model::SelectVertices, 6, true));
    EXPECT_EQ(selected(m), "v 1110001 t 0000 g 001 j 010");
    // The index past the end, the mode without elements and a value that is no named mode are each
    // refused. The successful calls above send no undo record either.
    EXPECT_FALSE(m.setSelectionState(Model::SelectVertices, 7, true));
    EXPECT_FALSE(m.setSelectionState(Model::SelectNone, 0, true));
    EXPECT_FALSE(m.setSelectionState(static_cast<Model::SelectionMode>(9), 0, true));
    EXPECT_EQ(describe(takeOperation(m)), "");
}

// ---- selection mode ------------------------------------------------------------------------

TEST(ModelSelect, SelectionModeIsRecordedOnlyWhenItChanges)
{
    ModelProbe m;
    prepare(m, "");
    m.setSelectionMode(Model::SelectVertices);  // the mode of a new model
    EXPECT_EQ(describe(takeOperation(m)), "");

    // The mode goes from vertices through triangles to joints. The merged record has to keep the
    // old value of the first change and the new value of the last, so that undo skips the triangle
    // mode and returns to vertices.
    m.setSelectionMode(Model::SelectTriangles);
    m.setSelectionMode(Model::SelectJoints);
    EXPECT_EQ(m.m_selectionMode, Model::SelectJoints);
    EXPECT_EQ(describe(takeOperation(m)), "mode");  // two changes merge into one record
    m.redo();
    m.undo();
    EXPECT_EQ(m.m_selectionMode, Model::SelectVertices);
    m.redo();
    EXPECT_EQ(m.m_selectionMode, Model::SelectJoints);
}

// ---- rectangle hit test for triangles -------------------------------------------------------

struct HitRow
{
    const char* name;
    double corners[3][2];
    double rect[4];  // x1, y1, x2, y2
    // Touching counts as a hit, the rectangle's border included.
    bool hit;
};

// One triangle with the given corners in a model in triangle selection mode.
void buildTriangle(ModelProbe& m, const double corners[3][2])
{
    for (int i = 0; i < 3; ++i)
        m.addVertex(corners[i][0], corners[i][1], 0.0);
    // The model is new, so the three vertices just added have the indices 0, 1 and 2.
    m.addTriangle(0, 1, 2);
    m.setSelectionMode(Model::SelectTriangles);
}

TEST(ModelSelect, TriangleHitTest)
{
    // Looking for corners inside the rectangle is not enough. In "edge crossing" all corners are
    // outside, but the edge from (-3,-2) to (3,2) runs through the origin. In "rectangle inside
    // the triangle" no edge reaches the rectangle either: at y = -1 the right edge is at x = 5.5.
    // The rows with vertical edges matter because such an edge has no finite slope, and the values
    // of 1.01 pin the border down from outside.
    const HitRow rows[] = {
        {"corner inside", {{0, 0}, {4, 0}, {0, 4}}, {-1, -1, 1, 1}, true},
        {"corner on the border", {{1, 1}, {5, 1}, {5, 5}}, {-1, -1, 1, 1}, true},
        {"corner just outside", {{1.01, 1.01}, {5, 1.01}, {5, 5}}, {-1, -1, 1, 1}, false},
        {"edge crossing", {{-3, -2}, {3, 2}, {-3, 3}}, {-1, -1, 1, 1}, true},
        {"rectangle inside the triangle", {{-10, -10}, {10, -10}, {0, 10}}, {-1, -1, 1, 1}, true},
        {"horizontal edge through it", {{-5, 0}, {5, 0}, {0, 10}}, {-1, -1, 1, 1}, true},
        {"horizontal edge on the border", {{-5, -1}, {5, -1}, {0, -10}}, {-1, -1, 1, 1}, true},
        {"horizontal edge just below", {{-5, -1.01}, {5, -1.01}, {0, -10}}, {-1, -1, 1, 1},
         false},
        {"vertical edge through it", {{0, -5}, {0, 5}, {10, 0}}, {-1, -1, 1, 1}, true},
        {"vertical edge on the border", {{1, -5}, {1, 5}, {10, 0}}, {-1, -1, 1, 1}, true},
        {"vertical edge just beside", {{1.01, -5}, {1.01, 5}, {10, 0}}, {-1, -1, 1, 1}, false},
        // The lines of two edges pass above and below the left side, but the edges end
        // before they reach it.
        {"wholly to the right", {{3, 0.5}, {4, 5.5}, {4, -4.5}}, {0, 0, 1, 1}, false},
        {"wholly to the left", {{-3, 0.5}, {-4, 5.5}, {-4, -4.5}}, {0, 0, 1, 1}, false},
        {"wholly above", {{-2, 5}, {2, 5}, {0, 8}}, {-1, -1, 1, 1}, false},
        {"all corners at one point inside", {{0, 0}, {0, 0}, {0, 0}}, {-1, -1, 1, 1}, true},
        {"all corners at one point outside", {{2, 0}, {2, 0}, {2, 0}}, {-1, -1, 1, 1}, false},
    };
    for (const HitRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const double x1 = row.rect[0], y1 = row.rect[1], x2 = row.rect[2], y2 = row.rect[3];
        // The four ways to name a rectangle by two opposite corners, as when it is dragged in
        // different directions. All must give the same answer, so the limits may not be taken as
        // sorted.
        const double orders[4][4] = {
            {x1, y1, x2, y2}, {x2, y1, x1, y2}, {x1, y2, x2, y1}, {x2, y2, x1, y1}};
        for (const auto& r : orders)
        {
            SCOPED_TRACE(testing::Message() << r[0] << "," << r[1] << " " << r[2] << "," << r[3]);
            ModelProbe m;
            buildTriangle(m, row.corners);
            EXPECT_TRUE(m.selectInVolumeXY(r[0], r[1], r[2], r[3]));
            EXPECT_EQ(m.isTriangleSelected(0), row.hit);

            // Selects the triangle whatever the first pass did, so that the unselect pass is
            // tested for misses too: a hit clears the flag and a miss leaves it set.
            m.selectTriangle(0);
            m.unselectInVolumeXY(r[0], r[1], r[2], r[3]);
            EXPECT_EQ(m.isTriangleSelected(0), !row.hit) << "unselect";
        }
    }
}

TEST(ModelSelect, HiddenTriangleIsNotHit)
{
    ModelProbe m;
    const double corners[3][2] = {{0, 0}, {4, 0}, {0, 4}};
    buildTriangle(m, corners);
    // These are the corners of the "corner inside" row above, so only the hiding keeps the
    // triangle from being hit.
    m.hideTriangle(0);
    m.selectInVolumeXY(-1, -1, 1, 1);
    EXPECT_FALSE(m.isTriangleSelected(0));
}

// ---- rectangle selection by mode -------------------------------------------------------------

TEST(ModelSelect, RectangleUsesTheAxesOfItsView)
{
    const struct
    {
        const char* name;
        bool (Model::*call)(double, double, double, double);
        // The first and third values limit the view's first axis, the second and fourth its second
        // axis. For yz, {4, 6, 6, 8} means y from 4 to 6 and z from 6 to 8.
        double rect[4];
        bool selected;
    } rows[] = {
        {"xy", &Model::selectInVolumeXY, {-1, 4, 1, 6}, true},
        {"xy misses z", &Model::selectInVolumeXY, {-1, 6, 1, 8}, false},
        {"xz", &Model::selectInVolumeXZ, {-1, 6, 1, 8}, true},
        {"xz misses y", &Model::selectInVolumeXZ, {-1, 4, 1, 6}, false},
        {"yz", &Model::selectInVolumeYZ, {4, 6, 6, 8}, true},
        {"yz misses x", &Model::selectInVolumeYZ, {-1, 4, 1, 6}, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Model m;
        // Three different coordinates, so a view that read the wrong axis would miss the vertex or
        // hit it by mistake. A new model is in vertex mode and needs no setup for that.
        m.addVertex(0, 5, 7);
        (m.*row.call)(row.rect[0], row.rect[1], row.rect[2], row.rect[3]);
        EXPECT_EQ(m.isVertexSelected(0), row.selected);
    }
}

TEST(ModelSelect, RectangleSelectsVisibleVerticesAndRecordsThem)
{
    ModelProbe m;
    prepare(m, "v 0000001", "v 1101111");
    // The rectangle adds to the selection: vertex 6 lies outside and keeps its flag. Only vertices
    // 0, 1 and 3 change, which gives v3.
    EXPECT_TRUE(m.selectInVolumeXY(-0.5, -0.5, 1.5, 1.5));  // vertices 0 to 3, 2 hidden
    EXPECT_EQ(selected(m), "v 1101001 t 0000 g 000 j 000");
    EXPECT_EQ(describe(takeOperation(m)), "select v3");

    // The xz view ignores y and all vertices have z = 0, so x alone decides. Vertex 6 at x = 5
    // stays selected.
    EXPECT_TRUE(m.unselectInVolumeXZ(-0.5, -0.5, 1.5, 0.5));  // x in [-0.5, 1.5], z = 0
    EXPECT_EQ(selected(m), "v 0000001 t 0000 g 000 j 000");
}

TEST(ModelSelect, RectangleInFrameAnimationUsesFramePositionsOfEveryVertex)
{
    ModelProbe m;
    prepare(m, "", "v 0111111");
    model_fixture::addFrameAnimation(m, 2);
    // In frame 1 vertex 0 sits at (10, 10) while its base position is the origin, so a hit shows
    // which of the two was used.
    Model::FrameAnimVertex* v0 = (*m.m_frameAnims[0]->m_frames[1])[0];
    v0->m_coord[0] = 10;
    v0->m_coord[1] = 10;
    m.m_animationMode = Model::ANIMMODE_FRAME;
    m.m_currentAnim = 0;
    m.m_currentFrame = 1;

    m.selectVerticesInVolume(true, 0, 1, 9, 9, 11, 11);
    EXPECT_TRUE(m.isVertexSelected(0)) << "hidden vertex 0 at its frame position";
    // Vertices 1 to 6 are hit here although their base positions differ, vertex 6 even having (5,
    // 5). Vertex 0 keeps its flag from the call before.
    m.selectVerticesInVolume(true, 0, 1, -0.5, -0.5, 0.5, 0.5);
    EXPECT_EQ(selected(m), "v 1111111 t 0000 g 000 j 000")
        << "the other frame positions are at the origin";

    m.m_currentAnim = 5;  // no such animation: the base positions
    // The false unselects. At their base positions vertices 4 (2,0) and 5 (2,1) lie in this
    // rectangle and lose their flags. Had the frame positions still been used, nothing would have
    // been inside.
    m.selectVerticesInVolume(false, 0, 1, 1.5, -0.5, 2.5, 1.5);
    EXPECT_EQ(selected(m), "v 1111001 t 0000 g 000 j 000");
}

TEST(ModelSelect, RectangleInSkeletalAnimationUsesPosedPositions)
{
    ModelProbe m;
    prepare(m, "", "v 0111111");
    m.m_animationMode = Model::ANIMMODE_SKELETAL;
    m.selectInVolumeXY(-100, -100, 100, 100);
    EXPECT_EQ(selected(m), NOTHING) << "no vertex is posed yet";

    // Vertex 0 is unbound and stays where it is; vertex 1 rides joint 0, moved by (10, 0, 0).
    m.m_keyframeVertices.assign(model_fixture::SELECTION_VERTICES, Model::KeyframeVertex());
    for (int v = 0; v < model_fixture::SELECTION_VERTICES; ++v)
        for (int i = 0; i < 3; ++i)
            m.m_keyframeVertices[v].m_coord[i] = 50.0;  // far away unless set below
    // Only x and y are set. z stays at 50, which the xy view does not look at.
    m.m_keyframeVertices[0].m_coord[0] = 0.0;
    m.m_keyframeVertices[0].m_coord[1] = 0.0;
    m.m_keyframeVertices[1].m_coord[0] = 1.0;
    m.m_keyframeVertices[1].m_coord[1] = -1.0;  // in joint 0's frame, which sits at (0, 1, 0)
    m.m_keyframeVertices[1].m_coord[2] = 0.0;
    // The posed position is the joint-space coordinate moved by the joint's final matrix: (1, -1,
    // 0) + (10, 1, 0) = (11, 0, 0), the middle of the second rectangle below.
    m.m_joints[0]->m_final.setTranslation(10.0, 1.0, 0.0);

    m.selectInVolumeXY(-0.5, -0.5, 0.5, 0.5);
    EXPECT_TRUE(m.isVertexSelected(0)) << "hidden unbound vertex at its own position";
    m.selectInVolumeXY(10.5, -0.5, 11.5, 0.5);
    EXPECT_TRUE(m.isVertexSelected(1)) << "bound vertex where its joint shows it";
    // This rectangle surrounds (1, 0), the base position of vertex 1. The flag survives because
    // the vertex is now shown at x = 11.
    m.unselectInVolumeXY(0.5, -0.5, 1.5, 0.5);
    EXPECT_TRUE(m.isVertexSelected(1)) << "not at its base position";
}

TEST(ModelSelect, RectangleSelectsVisibleJointsAtTheirCurrentPositions)
{
    ModelProbe m;
    prepare(m, "");
    m.setSelectionMode(Model::SelectJoints);
    // y from 1.5 to 3.5 takes in the joints at y = 2 and y = 3 and leaves out joint 0 at y = 1.
    m.selectInVolumeXY(-0.5, 1.5, 0.5, 3.5);
    EXPECT_EQ(selected(m), "v 0000000 t 0000 g 000 j 011");

    m.hideJoint(0);
    m.unselectAll();
    m.m_joints[1]->m_final.setTranslation(8.0, 8.0, 0.0);
    // The rectangle covers the bind positions of all three joints, so joint 1 is missed only
    // because m_final, which was moved to (8, 8), is what counts.
    m.selectInVolumeXY(-0.5, 0.5, 0.5, 3.5);
    EXPECT_EQ(selected(m), "v 0000000 t 0000 g 000 j 001") << "0 hidden, 1 moved away";
}

TEST(ModelSelect, RectangleOfTrianglesDerivesTheVertices)
{
    ModelProbe m;
    prepare(m, "v 0000001");
    m.setSelectionMode(Model::SelectTriangles);
    // Discards the record of the mode change, which would otherwise appear in the description
    // below.
    takeOperation(m);
    // Triangle 3 brings in vertices 3, 4 and 5. The vertices are rebuilt from the triangles, so
    // vertex 6, selected alone before, is dropped. Those four changes make v4.
    m.selectInVolumeXY(1.9, 0.9, 2.1, 1.1);  // around vertex 5: only triangle 3
    EXPECT_EQ(selected(m), "v 0001110 t 0001 g 000 j 000");
    EXPECT_EQ(describe(takeOperation(m)), "select v4, select t1");
}

TEST(ModelSelect, RectangleOfGroupsSelectsAndUnselectsWholeGroups)
{
    ModelProbe m;
    prepare(m, "");
    m.setSelectionMode(Model::SelectGroups);
    takeOperation(m);

    // The triangle pass turns on triangle 3 and its three corners (t1, v3). The group pass then
    // extends this to all of group 2, triangles 2 and 3 with vertices 1, 3, 4 and 5, and its
    // records count from the state before the call (t2, v4).
    m.selectInVolumeXY(1.9, 0.9, 2.1, 1.1);  // hits triangle 3 of group 2
    EXPECT_EQ(selected(m), "v 0101110 t 0011 g 001 j 000");
    // The triangle pass sends its own records; the group pass sends them again with the group.
    EXPECT_EQ(describe(takeOperation(m)), "select v3, select t1, select v4, select t2, select g1");

    // Hitting one triangle of the group is enough to unselect all of it. Group 1 has no triangles,
    // so the condition that all of them are selected holds for it, as it does for
    // selectGroupsFromTriangles(true) in the table of derived selections.
    m.unselectInVolumeXY(1.9, 0.9, 2.1, 1.1);
    EXPECT_EQ(selected(m), "v 0000000 t 0000 g 010 j 000")
        << "group 2 goes with all its triangles; the empty group is selected";
}

TEST(ModelSelect, RectangleWithoutSelectionModeDoesNothing)
{
    ModelProbe m;
    prepare(m, "v 1000000");
    m.setSelectionMode(Model::SelectNone);
    takeOperation(m);
    // The rectangle covers the whole fixture, yet without a mode there is no kind of element to
    // test. Both calls still return true.
    EXPECT_TRUE(m.selectInVolumeXY(-10, -10, 10, 10));
    EXPECT_TRUE(m.unselectInVolumeYZ(-10, -10, 10, 10));
    EXPECT_EQ(selected(m), "v 1000000 t 0000 g 000 j 000");
    EXPECT_EQ(describe(takeOperation(m)), "");
}

// ---- derived selections ---------------------------------------------------------------------

TEST(ModelSelect, DerivedSelections)
{
    // Deriving replaces the target flags instead of adding to them. With true,
    // selectTrianglesFromVertices also rebuilds the vertices, so vertex 6 is dropped from "v
    // 0111001". With false the vertices stay as they were and one corner is enough: vertex 4
    // selects triangle 2, and triangle 3 is skipped as hidden. With true, "t 1101" gives group 0
    // and the empty group 1, and triangle 3 goes because group 2 is incomplete. With false,
    // triangle 3 alone brings in all of group 2.
    const struct
    {
        const char* name;
        const char* before;
        const char* shown;
        std::function<void(ModelProbe&)> derive;
        const char* after;
    } rows[] = {
        {"vertices from triangles, hidden ones too", "v 0000001 t 0001", "t 1110",
         [](ModelProbe& m) { m.selectVerticesFromTriangles(); }, "v 0001110 t 0001 g 000 j 000"},
        {"triangles from groups", "v 1000000 t 1000 g 001", "t 1110",
         [](ModelProbe& m) { m.selectTrianglesFromGroups(); }, "v 0101100 t 0010 g 001 j 000"},
        {"triangles with all corners selected", "v 0111001", "",
         [](ModelProbe& m) { m.selectTrianglesFromVertices(true); },
         "v 0111000 t 0100 g 000 j 000"},
        {"triangles with all corners selected, visible only", "v 0111001", "t 1011",
         [](ModelProbe& m) { m.selectTrianglesFromVertices(true); }, NOTHING},
        {"triangles with any corner selected", "v 0000100 t 1000", "t 1110",
         [](ModelProbe& m) { m.selectTrianglesFromVertices(false); },
         "v 0000100 t 0010 g 000 j 000"},
        {"groups with all triangles selected", "t 1101", "",
         [](ModelProbe& m) { m.selectGroupsFromTriangles(true); },
         "v 1111000 t 1100 g 110 j 000"},
        {"groups with any triangle selected", "t 0001", "",
         [](ModelProbe& m) { m.selectGroupsFromTriangles(false); },
         "v 0101110 t 0011 g 001 j 000"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ModelProbe m;
        prepare(m, row.before, row.shown);
        row.derive(m);
        EXPECT_EQ(selected(m), row.after);
        EXPECT_EQ(describe(takeOperation(m)), "") << "derived selections record nothing";
    }
}

// ---- whole selection --------------------------------------------------------------------------

TEST(ModelSelect, InvertSelectionByMode)
{
    // Hidden vertices and triangles are left unselected, but joints are inverted whether shown or
    // not: joint 0 is hidden and still becomes selected. In triangle mode 0 and 2 go on and 3 goes
    // off (t3). The vertices are then rebuilt from triangles 0 and 2, which changes 0, 2, 3, 4 and
    // 6 (v5). Group mode rebuilds both triangles and vertices.
    const struct
    {
        Model::SelectionMode mode;
        const char* shown;
        const char* after;
        const char* records;
    } rows[] = {
        {Model::SelectVertices, "v 0111111", "v 0011110 t 0001 g 100 j 010", "select v6"},
        {Model::SelectTriangles, "t 1011", "v 1111100 t 1010 g 100 j 010",
         "select v5, select t3"},
        {Model::SelectGroups, "t 1011", "v 0101110 t 0011 g 011 j 010",
         "select v4, select t1, select g3"},
        {Model::SelectJoints, "j 011", "v 0100001 t 0001 g 100 j 101", "select j3"},
        {Model::SelectNone, "", "v 0100001 t 0001 g 100 j 010", ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mode);
        ModelProbe m;
        prepare(m, "v 0100001 t 0001 g 100 j 010", row.shown);
        // Written directly, so no mode record mixes with the records of the inversion.
        m.m_selectionMode = row.mode;
        EXPECT_TRUE(m.invertSelection());
        EXPECT_EQ(selected(m), row.after);
        EXPECT_EQ(describe(takeOperation(m)), row.records);
    }
}

TEST(ModelSelect, UnselectAllRecordsOneRecordPerKindThatChanged)
{
    ModelProbe m;
    prepare(m, "");
    EXPECT_TRUE(m.unselectAll());
    EXPECT_EQ(describe(takeOperation(m)), "");

    // No triangle is selected here, so the records below name vertices, groups and joints but no
    // triangles.
    setSelected(m, "v 1100000 g 001 j 111");
    EXPECT_TRUE(m.unselectAll());
    EXPECT_EQ(selected(m), NOTHING);
    EXPECT_EQ(describe(takeOperation(m)), "select v2, select g1, select j3");
    m.redo();
    m.undo();
    EXPECT_EQ(selected(m), "v 1100000 t 0000 g 001 j 111");
}

TEST(ModelSelect, UnselectAllOfOneKindRecordsNothing)
{
    ModelProbe m;
    prepare(m, "v 1111111 t 1111 g 111 j 111");
    // Each of these calls clears its own kind and derives nothing: the triangles stay selected
    // without their corners, and without the groups that list them.
    EXPECT_TRUE(m.unselectAllVertices());
    EXPECT_TRUE(m.unselectAllGroups());
    EXPECT_EQ(selected(m), "v 0000000 t 1111 g 000 j 111");
    EXPECT_TRUE(m.unselectAllTriangles());
    EXPECT_TRUE(m.unselectAllBoneJoints());
    EXPECT_EQ(selected(m), NOTHING);
    EXPECT_EQ(describe(takeOperation(m)), "");
}

// ---- queries ----------------------------------------------------------------------------------

TEST(ModelSelect, ListsAndCountsIncludeHiddenElements)
{
    ModelProbe m;
    // Vertex 1, triangle 0 and joint 0 are selected and hidden at once, and the lists and counts
    // below include them. The lists run in ascending index order.
    prepare(m, "v 0101001 t 1001 g 010 j 101", "v 0001111 t 0111 j 011");
    EXPECT_EQ(m.getSelectedVertices(), (std::list<int>{1, 3, 6}));
    EXPECT_EQ(m.getSelectedTriangles(), (std::list<int>{0, 3}));
    EXPECT_EQ(m.getSelectedGroups(), (std::list<int>{1}));
    EXPECT_EQ(m.getSelectedBoneJoints(), (std::list<int>{0, 2}));
    EXPECT_EQ(m.getSelectedVertexCount(), 3u);
    EXPECT_EQ(m.getSelectedTriangleCount(), 2u);
    EXPECT_EQ(m.getSelectedBoneJointCount(), 2u);
    EXPECT_TRUE(m.isVertexSelected(1));
    EXPECT_FALSE(m.isVertexSelected(2));
    EXPECT_FALSE(m.isVertexSelected(7));
    EXPECT_TRUE(m.isTriangleSelected(3));
    EXPECT_FALSE(m.isTriangleSelected(4));
    EXPECT_TRUE(m.isGroupSelected(1));
    EXPECT_FALSE(m.isGroupSelected(3));
    EXPECT_TRUE(m.isBoneJointSelected(2));
    EXPECT_FALSE(m.isBoneJointSelected(3));
}

TEST(ModelSelect, SelectedBoundingRegion)
{
    ModelProbe m;
    prepare(m, "");
    // Filled with 9 so that a write can be told from no write. A null argument leaves the values
    // alone, while an empty selection also returns false but writes zeros.
    double b[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(m.getSelectedBoundingRegion(&b[0], &b[1], &b[2], &b[3], &b[4], nullptr));
    EXPECT_EQ(b[0], 9.0) << "nothing written for a null pointer";

    EXPECT_FALSE(m.getSelectedBoundingRegion(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]));
    for (double v : b)
        EXPECT_EQ(v, 0.0);

    setSelected(m, "v 0100011");
    setShown(m, "v 1111110");  // vertex 6 (5, 5, 0) is hidden and does not count
    // The results are the smallest x, y and z followed by the largest. Vertices 1 at (1,0,0) and 5
    // at (2,1,0) span the box. With vertex 6 included the maximum would be (5, 5, 0).
    EXPECT_TRUE(m.getSelectedBoundingRegion(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]));
    EXPECT_EQ(std::vector<double>(b, b + 6), (std::vector<double>{1, 0, 0, 2, 1, 0}));

    // Kinds missing from the string are unselected, so vertices 1 and 5 no longer widen the box.
    setSelected(m, "j 001");
    setShown(m, "j 110");  // a hidden joint counts, at its bind-pose position
    // Rectangle selection goes by m_final, but the region must ignore it: the expected box is the
    // single point (0, 3, 0) and not (50, 50, 50).
    m.m_joints[2]->m_final.setTranslation(50, 50, 50);
    EXPECT_TRUE(m.getSelectedBoundingRegion(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]));
    EXPECT_EQ(std::vector<double>(b, b + 6), (std::vector<double>{0, 3, 0, 0, 3, 0}));
}

TEST(ModelSelect, ParentJointSelected)
{
    ModelProbe m;
    prepare(m, "j 100");
    EXPECT_FALSE(m.parentJointSelected(0)) << "a root";
    // The joints form a chain from 0 through 1 to 2. parentJointSelected looks at all ancestors
    // and finds joint 0, while directParentJointSelected looks only at joint 1, which is not
    // selected.
    EXPECT_TRUE(m.parentJointSelected(2)) << "grandparent selected";
    EXPECT_FALSE(m.directParentJointSelected(2));
    EXPECT_TRUE(m.directParentJointSelected(1));
    setSelected(m, "j 001");
    EXPECT_FALSE(m.parentJointSelected(2)) << "the joint itself does not count";
    // Indices past the end or below zero give false.
    EXPECT_FALSE(m.parentJointSelected(3));
    EXPECT_FALSE(m.directParentJointSelected(-1));
}

}  // namespace
