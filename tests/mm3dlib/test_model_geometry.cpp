/*
 * Exercises the edits that reshape a model with no animation shown: scaling, moving, turning,
 * applying a matrix, splitting and merging triangles, measuring bounds and reversing winding. A
 * typical test builds a small fixture model, sets selection and state flags directly on its
 * members, makes the edit, then compares positions and corner lists with values worked out by
 * hand. Where undo matters, recording is switched on after the setup, so that the recorded check
 * speaks for the edit and not for the building. Validity and saved flags are set to true
 * beforehand for the same reason: a later false can only come from the edit. Other tests make
 * calls that must be refused and check that nothing changed.
 */
#include "mm3dlib/model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "mm3dlib/glmath.h"
#include "tests/mm3dlib/model_fixture.h"

namespace
{

using model_fixture::jointAt;
using model_fixture::recorded;
using model_fixture::rotationZ;
using model_fixture::scaling;
using model_fixture::translation;
using model_fixture::vertexAt;

using Point3 = std::array<double, 3>;

// Absolute tolerance. Turned coordinates carry rounding, since the cosine of M_PI / 2 is about
// 6e-17 in doubles and not 0, so exact comparison would fail.
const double EPS = 1e-9;
const double QUARTER_TURN = M_PI / 2;

void expectNear(const Point3& got, const Point3& want, const char* what)
{
    // EXPECT does not end the test, so a wrong point reports all its bad axes at once.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], EPS) << what << " axis " << i;
}

Point3 minus(const Point3& a, const Point3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

double dot(const Point3& a, const Point3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A quarter turn about `centre` keeps the distance to it and turns the offset at right angles.
void expectQuarterTurnAbout(const Point3& before, const Point3& after, const Point3& centre,
                            const char* what)
{
    // Work on offsets from the centre. For (0,1,0) about (1,0,0) the offset is (-1,1,0) with
    // squared length 2; a turn to (0,-1,0) gives (-1,-1,0), again 2, and a dot product of 1 - 1 =
    // 0. A point on the centre has a zero offset, and the distance check then demands that it
    // stayed there.
    const Point3 from = minus(before, centre);
    const Point3 to = minus(after, centre);
    EXPECT_NEAR(dot(to, to), dot(from, from), EPS) << what << ": distance to the centre";
    EXPECT_NEAR(dot(from, to), 0.0, EPS) << what << ": turned by a quarter";
    // Equal length and a right angle still leave a whole circle of points in space; the unchanged
    // z narrows it to a turn about an axis parallel to z.
    EXPECT_NEAR(after[2], before[2], EPS) << what << ": stays in its plane";
}

// The order of the three corners is kept because it is the winding; sorting them here would hide a
// flipped triangle.
std::vector<unsigned> corners(const Model& m, unsigned t)
{
    return {(unsigned)m.getTriangleVertex(t, 0), (unsigned)m.getTriangleVertex(t, 1),
            (unsigned)m.getTriangleVertex(t, 2)};
}

// ---- rescale ---------------------------------------------------------------------

TEST(ModelGeometry, RescaleScalesEveryVertexAndNothingElse)
{
    ModelProbe m;
    model_fixture::build(m);
    model_fixture::addFrameAnimation(m, 1);
    // The fixture puts vertex 0 at the origin, where no factor would show, so it gets values of
    // both signs and a fraction.
    m.m_vertices[0]->m_coord[0] = 1;
    m.m_vertices[0]->m_coord[1] = -2;
    m.m_vertices[0]->m_coord[2] = 0.5;
    (*m.m_frameAnims[0]->m_frames[0])[0]->m_coord[0] = 7;
    const Point3 joint = jointAt(m, 2);
    m.setUndoEnabled(true);
    m.m_saved = true;
    m.m_validNormals = true;

    m.rescale(2.0);
    expectNear(vertexAt(m, 0), {2, -4, 1}, "vertex 0");
    expectNear(vertexAt(m, 3), {2, 2, 0}, "vertex 3");
    expectNear(jointAt(m, 2), joint, "joint");
    // Frame positions are not scaled with the base vertices: this stays 7 and does not become 14.
    EXPECT_EQ((*m.m_frameAnims[0]->m_frames[0])[0]->m_coord[0], 7);
    EXPECT_TRUE(m.m_saved);
    EXPECT_TRUE(m.m_validNormals);  // a uniform factor keeps unit normals
    EXPECT_FALSE(recorded(m));
}

// ---- translation --------------------------------------------------------------------

TEST(ModelGeometry, TranslateMovesTheSelectedVerticesOnly)
{
    ModelProbe m;
    model_fixture::build(m);
    m.m_vertices[1]->m_selected = true;
    m.m_vertices[3]->m_selected = true;
    m.m_vertices[3]->m_visible = false;  // hidden but selected: moves all the same
    m.m_validNormals = true;

    m.translateSelectedVertices(translation(1, 2, 3));
    expectNear(vertexAt(m, 0), {0, 0, 0}, "vertex 0");
    expectNear(vertexAt(m, 1), {2, 2, 3}, "vertex 1");
    expectNear(vertexAt(m, 2), {0, 1, 0}, "vertex 2");
    expectNear(vertexAt(m, 3), {2, 3, 3}, "vertex 3");
    EXPECT_FALSE(m.m_validNormals);
}

// The record and the saved flag follow the call itself, while normals are invalidated only if a
// vertex moved. An empty selection separates the two.
TEST(ModelGeometry, TranslateWithNothingSelectedStillRecords)
{
    ModelProbe m;
    model_fixture::build(m);
    m.setUndoEnabled(true);
    m.m_saved = true;
    m.m_validNormals = true;
    m.translateSelectedVertices(translation(1, 0, 0));
    expectNear(vertexAt(m, 1), {1, 0, 0}, "vertex 1");
    EXPECT_TRUE(m.m_validNormals);
    EXPECT_FALSE(m.m_saved);
    EXPECT_TRUE(recorded(m));
}

// Each selected joint moves by the offset in model space and each unselected one stays,
// whether or not its parent moved; the root is turned so that the offset has to be taken
// into each parent's frame.
TEST(ModelGeometry, TranslateMovesSelectedJointsAndKeepsTheOthers)
{
    const struct
    {
        const char* name;
        std::vector<unsigned> selected;
    } cases[] = {
        {"parent without its child", {1}},
        {"parent and child", {1, 2}},
        {"root only", {0}},
        {"every joint", {0, 1, 2}},
        {"root and grandchild", {0, 2}},
    };
    // With the root turned a quarter about z, this model-space offset reads (1,0,0.5) in the
    // root's frame. An offset added to the arm's local translation without that conversion would
    // therefore miss on x and y.
    const Point3 offset = {0, 1, 0.5};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModelProbe m;
        model_fixture::build(m);
        m.m_joints[0]->m_localRotation[2] = QUARTER_TURN;
        // Joint positions are derived from the local values, so the changed rotation has to be
        // worked through before the starting positions are read.
        m.setupJoints();
        std::vector<Point3> before;
        for (unsigned j = 0; j < 3; ++j)
            before.push_back(jointAt(m, j));
        for (unsigned j : c.selected)
            m.m_joints[j]->m_selected = true;

        m.translateSelectedVertices(translation(offset[0], offset[1], offset[2]));
        EXPECT_TRUE(m.m_validJoints);
        for (unsigned j = 0; j < 3; ++j)
        {
            // The wanted position depends on the joint's own selection alone. In the root and
            // grandchild case the middle joint must stay although its parent moves, so its local
            // translation has to absorb the opposite of the offset.
            Point3 want = before[j];
            if (m.m_joints[j]->m_selected)
                for (int i = 0; i < 3; ++i)
                    want[i] += offset[i];
            expectNear(jointAt(m, j), want, m.m_joints[j]->m_name.c_str());
        }
    }
}

// ---- rotation about a point ---------------------------------------------------------

TEST(ModelGeometry, RotateTurnsTheSelectedVerticesAboutThePoint)
{
    ModelProbe m;
    model_fixture::build(m);
    for (unsigned v : {1u, 2u, 3u})
        m.m_vertices[v]->m_selected = true;
    // Vertex 1 stands exactly here, which tests the zero offset along with the two that really
    // turn.
    double centre[3] = {1, 0, 0};
    m.rotateSelectedVerticesOnPoint(rotationZ(QUARTER_TURN), centre);

    expectNear(vertexAt(m, 0), {0, 0, 0}, "unselected vertex");
    expectNear(vertexAt(m, 1), {1, 0, 0}, "vertex at the centre");
    expectQuarterTurnAbout({0, 1, 0}, vertexAt(m, 2), {1, 0, 0}, "vertex 2");
    expectQuarterTurnAbout({1, 1, 0}, vertexAt(m, 3), {1, 0, 0}, "vertex 3");
}

// A rotated joint carries its children along; a selected joint below a selected one is not
// turned a second time.
TEST(ModelGeometry, RotateTurnsJointsWithTheirChildren)
{
    // The joints form a chain, so turning one also moves those below it. In the root and arm case
    // a second turn would take the arm from (0,2,0) to (0,-2,0), whose dot product with its start
    // is -4 instead of 0. Turning the arm about its own origin leaves its position alone but still
    // swings the hand.
    const struct
    {
        const char* name;
        std::vector<unsigned> selected;
        Point3 centre;
        std::vector<bool> turns;  // per joint
    } cases[] = {
        {"root about the origin", {0}, {0, 0, 0}, {true, true, true}},
        {"root and arm", {0, 1}, {0, 0, 0}, {true, true, true}},
        {"arm about its own origin", {1}, {0, 2, 0}, {false, true, true}},
        {"hand about the root", {2}, {0, 1, 0}, {false, false, true}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModelProbe m;
        model_fixture::build(m);
        for (unsigned j : c.selected)
            m.m_joints[j]->m_selected = true;
        double centre[3] = {c.centre[0], c.centre[1], c.centre[2]};
        m.rotateSelectedVerticesOnPoint(rotationZ(QUARTER_TURN), centre);

        for (unsigned j = 0; j < 3; ++j)
        {
            // In the fixture the chain stands upright on the y axis, at heights 1, 2 and 3.
            const Point3 before = {0, 1.0 + j, 0};
            if (c.turns[j])
                expectQuarterTurnAbout(before, jointAt(m, j), c.centre,
                                       m.m_joints[j]->m_name.c_str());
            else
                expectNear(jointAt(m, j), before, m.m_joints[j]->m_name.c_str());
        }
        // The joints were derived again from their local values.
        EXPECT_TRUE(m.m_validJoints);
    }
}

TEST(ModelGeometry, RotateRefusesANullPointAndIgnoresFrameRelativeMode)
{
    ModelProbe m;
    model_fixture::build(m);
    m.m_vertices[2]->m_selected = true;
    m.setUndoEnabled(true);
    m.rotateSelectedVerticesOnPoint(rotationZ(QUARTER_TURN), nullptr);
    double centre[3] = {0, 0, 0};
    // Rotation does nothing in this mode, unlike translation, which does write frame positions in
    // it. The mode is put back before the vertex is read, so the check is made with no animation
    // shown.
    m.m_animationMode = Model::ANIMMODE_FRAMERELATIVE;
    m.rotateSelectedVerticesOnPoint(rotationZ(QUARTER_TURN), centre);
    m.m_animationMode = Model::ANIMMODE_NONE;
    expectNear(vertexAt(m, 2), {0, 1, 0}, "vertex 2");
    EXPECT_FALSE(recorded(m));
}

// ---- any matrix -------------------------------------------------------------------------

TEST(ModelGeometry, ApplyMatrixTransformsSelectedVerticesButNoJoint)
{
    ModelProbe m;
    model_fixture::build(m);
    m.m_vertices[3]->m_selected = true;
    m.m_joints[1]->m_selected = true;
    m.setUndoEnabled(true);

    // The left factor acts first: (1,1,0) is scaled to (3,3,0) and then raised to (3,3,1). The
    // opposite order would give (3,3,3).
    m.applyMatrix(scaling(3) * translation(0, 0, 1));
    expectNear(vertexAt(m, 3), {3, 3, 1}, "vertex 3");
    expectNear(vertexAt(m, 1), {1, 0, 0}, "vertex 1");
    expectNear(jointAt(m, 1), {0, 2, 0}, "selected joint");
    EXPECT_TRUE(recorded(m));

    m.m_animationMode = Model::ANIMMODE_SKELETAL;
    m.applyMatrix(scaling(2));
    m.m_animationMode = Model::ANIMMODE_NONE;
    expectNear(vertexAt(m, 3), {3, 3, 1}, "after the refused call");
    // An earlier check already found a record, so false here means that recorded() tells of what
    // happened since that check and that the refused call added nothing.
    EXPECT_FALSE(recorded(m));
}

// ---- subdivision ------------------------------------------------------------------------

TEST(ModelGeometry, SubdivideSplitsALoneTriangleIntoFour)
{
    ModelProbe m;
    model_fixture::buildLoneTriangle(m);
    m.m_triangles[0]->m_selected = true;
    m.m_validNormals = true;
    m.subdivideSelectedTriangles();

    // Fatal checks, because the lines below index vertices and triangles that exist only if the
    // split worked.
    ASSERT_EQ(m.getVertexCount(), 6);
    ASSERT_EQ(m.getTriangleCount(), 4);
    // Midpoints of the edges 0-1, 1-2 and 2-0, in that order.
    expectNear(vertexAt(m, 3), {1, 0, 0}, "midpoint 0-1");
    expectNear(vertexAt(m, 4), {1, 1, 0}, "midpoint 1-2");
    expectNear(vertexAt(m, 5), {0, 1, 0}, "midpoint 2-0");
    // Triangle 0 keeps its index and its first corner, the next two pieces start at old corners 1
    // and 2, and the middle piece comes last. All four keep the winding of the original, and
    // unsubdivideTriangles relies on this order of indices.
    EXPECT_EQ(corners(m, 0), std::vector<unsigned>({0, 3, 5}));
    EXPECT_EQ(corners(m, 1), std::vector<unsigned>({1, 4, 3}));
    EXPECT_EQ(corners(m, 2), std::vector<unsigned>({2, 5, 4}));
    EXPECT_EQ(corners(m, 3), std::vector<unsigned>({3, 4, 5}));
    for (unsigned v = 3; v < 6; ++v)
        EXPECT_TRUE(m.isVertexSelected(v)) << v;
    for (unsigned t = 0; t < 4; ++t)
        EXPECT_TRUE(m.isTriangleSelected(t)) << t;
    EXPECT_FALSE(m.isVertexSelected(0));
    EXPECT_FALSE(m.m_validNormals);
}

TEST(ModelGeometry, SubdivideSharesTheMidpointOfACommonEdge)
{
    ModelProbe m;
    model_fixture::build(m);  // triangles (0, 1, 2) and (1, 3, 2) share the edge 1-2
    m.m_triangles[0]->m_selected = true;
    m.m_triangles[1]->m_selected = true;
    m.subdivideSelectedTriangles();

    // Two triangles have six sides but five distinct edges, so five midpoints are made. Each split
    // turns one triangle into four and so adds three to the count.
    EXPECT_EQ(m.getVertexCount(), 4 + 5);
    EXPECT_EQ(m.getTriangleCount(), 2 + 6);
    // The midpoint of 1-2 (vertex 5, made for triangle 0) is used by triangle 1 too.
    expectNear(vertexAt(m, 5), {0.5, 0.5, 0}, "shared midpoint");
    // Triangle 1 was (1, 3, 2). Its edge 1-3 gets new vertex 7, after 4, 5 and 6 made for triangle
    // 0, and its edge 2-1 finds vertex 5 although it runs the other way.
    EXPECT_EQ(corners(m, 1), std::vector<unsigned>({1, 7, 5}));
    // Group "body" still lists only the two split triangles.
    EXPECT_EQ(m.getGroupTriangles(0), std::list<int>({0, 1}));
    // Triangle 7 is the last of the added pieces; they join no group, not even that of the
    // triangle they came from.
    EXPECT_EQ(m.getTriangleGroup(7), -1);
}

TEST(ModelGeometry, SubdivideLeavesUnselectedTrianglesAlone)
{
    ModelProbe m;
    model_fixture::build(m);
    m.m_triangles[1]->m_selected = true;
    m.subdivideSelectedTriangles();
    EXPECT_EQ(m.getVertexCount(), 7);
    EXPECT_EQ(m.getTriangleCount(), 5);
    // The neighbour keeps its three corners even though its edge 1-2 now has a midpoint vertex on
    // it.
    EXPECT_EQ(corners(m, 0), std::vector<unsigned>({0, 1, 2}));
}

// Subdividing adds vertices, so frame animations forbid it unless adding is forced, like
// every other edit that adds them; with an animation shown it does nothing at all.
TEST(ModelGeometry, SubdivideObeysTheAddAndDeleteGuard)
{
    ModelProbe m;
    model_fixture::buildLoneTriangle(m);
    model_fixture::addFrameAnimation(m, 1);
    m.m_triangles[0]->m_selected = true;
    m.setUndoEnabled(true);
    model_fixture::clearStatusMessages();

    m.subdivideSelectedTriangles();
    EXPECT_EQ(m.getTriangleCount(), 1);
    EXPECT_FALSE(recorded(m));
    ASSERT_EQ(model_fixture::statusMessages().size(), 1u);
    EXPECT_EQ(model_fixture::statusMessages()[0].text,
              "Cannot add or delete because you have frame animations.  Try \"Merge...\" instead.");

    // Forcing lifts the ban that comes from having frame animations, but not the one that comes
    // from showing an animation. Forcing stays on, so the last call succeeds once the mode is back
    // to none.
    m.m_animationMode = Model::ANIMMODE_SKELETAL;
    m.forceAddOrDelete(true);
    m.subdivideSelectedTriangles();
    m.m_animationMode = Model::ANIMMODE_NONE;
    EXPECT_EQ(m.getTriangleCount(), 1);
    EXPECT_FALSE(recorded(m));

    m.subdivideSelectedTriangles();
    EXPECT_EQ(m.getTriangleCount(), 4);
    EXPECT_TRUE(recorded(m));
}

TEST(ModelGeometry, UnsubdivideMergesOneSplitBack)
{
    ModelProbe m;
    model_fixture::buildLoneTriangle(m);
    m.m_triangles[0]->m_selected = true;
    m.subdivideSelectedTriangles();
    // The merge must reuse this object at index 0, not put a new triangle in its place.
    Model::Triangle* kept = m.m_triangles[0];

    m.unsubdivideTriangles(0, 1, 2, 3);
    ASSERT_EQ(m.getTriangleCount(), 1);
    EXPECT_EQ(m.m_triangles[0], kept);
    EXPECT_EQ(corners(m, 0), std::vector<unsigned>({0, 1, 2}));
    EXPECT_EQ(m.getVertexCount(), 6);  // the midpoints are the caller's to delete
}

// Indices that one split cannot have produced are refused instead of reaching past the list.
TEST(ModelGeometry, UnsubdivideRefusesIndicesOfNoSplit)
{
    // After the split the valid indices are 0 to 3, and a split yields them in strictly rising
    // order. Each row breaks one of these two rules.
    const unsigned cases[][4] = {
        {0, 1, 2, 4},  // beyond the last triangle
        {0, 1, 2, 9},
        {1, 0, 2, 3},  // out of order
        {0, 2, 1, 3},
        {0, 1, 1, 3},  // repeated
        {3, 3, 3, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2] << " " << c[3]);
        ModelProbe m;
        model_fixture::buildLoneTriangle(m);
        m.m_triangles[0]->m_selected = true;
        m.subdivideSelectedTriangles();
        m.unsubdivideTriangles(c[0], c[1], c[2], c[3]);
        EXPECT_EQ(m.getTriangleCount(), 4);
        EXPECT_EQ(corners(m, 0), std::vector<unsigned>({0, 3, 5}));
    }
}

TEST(ModelGeometry, UnsubdivideObeysTheGuard)
{
    ModelProbe m;
    model_fixture::buildLoneTriangle(m);
    m.m_triangles[0]->m_selected = true;
    m.subdivideSelectedTriangles();
    // Added after the split, since a frame animation would have forbidden the split as well.
    model_fixture::addFrameAnimation(m, 1);
    m.unsubdivideTriangles(0, 1, 2, 3);
    EXPECT_EQ(m.getTriangleCount(), 4);
    m.m_animationMode = Model::ANIMMODE_SKELETAL;
    m.forceAddOrDelete(true);
    m.unsubdivideTriangles(0, 1, 2, 3);
    EXPECT_EQ(m.getTriangleCount(), 4);
    m.m_animationMode = Model::ANIMMODE_NONE;
    m.unsubdivideTriangles(0, 1, 2, 3);
    EXPECT_EQ(m.getTriangleCount(), 1);
}

// ---- bounding region ----------------------------------------------------------------------

TEST(ModelGeometry, BoundingRegionOfVisibleVerticesAndEveryJoint)
{
    // Nine is none of the expected results, so an output that was left unwritten stands out.
    double lo[3] = {9, 9, 9};
    double hi[3] = {9, 9, 9};
    {
        ModelProbe m;
        m.addVertex(1, 2, 3);
        m.addVertex(-5, 5, 5);
        m.hideVertex(1);
        EXPECT_TRUE(m.getBoundingRegion(&lo[0], &lo[1], &lo[2], &hi[0], &hi[1], &hi[2]));
        expectNear({lo[0], lo[1], lo[2]}, {1, 2, 3}, "minimum");
        expectNear({hi[0], hi[1], hi[2]}, {1, 2, 3}, "maximum");

        // With nothing to measure the call returns false yet still writes zeros, unlike the call
        // with a null output below, which returns false before writing.
        m.hideVertex(0);
        EXPECT_FALSE(m.getBoundingRegion(&lo[0], &lo[1], &lo[2], &hi[0], &hi[1], &hi[2]));
        expectNear({lo[0], lo[1], lo[2]}, {0, 0, 0}, "minimum of nothing");
        expectNear({hi[0], hi[1], hi[2]}, {0, 0, 0}, "maximum of nothing");
    }
    {
        ModelProbe m;
        model_fixture::build(m);
        m.m_joints[2]->m_visible = false;  // a hidden joint counts
        m.m_vertices[0]->m_visible = false;
        EXPECT_TRUE(m.getBoundingRegion(&lo[0], &lo[1], &lo[2], &hi[0], &hi[1], &hi[2]));
        expectNear({lo[0], lo[1], lo[2]}, {0, 0, 0}, "minimum");
        // The 3 in y comes from the hidden joint at (0,3,0); without it the maximum would be 2.
        // The 1 in x comes from the vertices.
        expectNear({hi[0], hi[1], hi[2]}, {1, 3, 0}, "maximum");

        lo[0] = 9;
        EXPECT_FALSE(m.getBoundingRegion(&lo[0], &lo[1], nullptr, &hi[0], &hi[1], &hi[2]));
        EXPECT_EQ(lo[0], 9);  // nothing written
    }
}

// ---- winding ------------------------------------------------------------------------------

TEST(ModelGeometry, InvertNormalsReversesTheWinding)
{
    ModelProbe m;
    // Seven vertices let the triangle use 4, 5 and 6, which cannot be confused with the corner
    // slots 0 to 2.
    for (int v = 0; v < 7; ++v)
        m.addVertex(v, 0, 0);
    m.addTriangle(4, 5, 6);
    // These fractions are exact in binary, so the values can be compared for equality after the
    // swap.
    const float s[3] = {0.0f, 0.5f, 1.0f};
    const float t[3] = {0.25f, 0.5f, 0.75f};
    for (int c = 0; c < 3; ++c)
    {
        m.m_triangles[0]->m_s[c] = s[c];
        m.m_triangles[0]->m_t[c] = t[c];
    }
    m.setUndoEnabled(true);
    m.m_validNormals = true;

    m.invertNormals(0);
    // The first and last corners trade places and take their texture coordinates with them, so s
    // goes from (0, 0.5, 1) to (1, 0.5, 0); the middle corner stays.
    EXPECT_EQ(corners(m, 0), std::vector<unsigned>({6, 5, 4}));
    EXPECT_EQ(m.m_triangles[0]->m_s[0], 1.0f);
    EXPECT_EQ(m.m_triangles[0]->m_s[1], 0.5f);
    EXPECT_EQ(m.m_triangles[0]->m_s[2], 0.0f);
    EXPECT_EQ(m.m_triangles[0]->m_t[0], 0.75f);
    EXPECT_EQ(m.m_triangles[0]->m_t[2], 0.25f);
    EXPECT_FALSE(m.m_validNormals);
    EXPECT_TRUE(recorded(m));

    m.invertNormals(0);
    EXPECT_EQ(corners(m, 0), std::vector<unsigned>({4, 5, 6}));
    EXPECT_EQ(m.m_triangles[0]->m_s[0], 0.0f);

    // Closes the two inversions as one named operation. If the out-of-range call below recorded
    // anything, the next operationComplete would put its own name on top in place of this one.
    m.operationComplete("twice");

    m.invertNormals(1);  // out of range: nothing, no record
    EXPECT_EQ(corners(m, 0), std::vector<unsigned>({4, 5, 6}));
    m.operationComplete("out of range");
    EXPECT_STREQ(m.getUndoOpName(), "twice");
}

}  // namespace
