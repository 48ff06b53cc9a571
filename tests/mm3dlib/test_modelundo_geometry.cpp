/*
 * Checks that edits to a Model's geometry can be undone and redone. The table tests pair a setup
 * function with an edit and hand them to undo_harness, while others drive a Model directly: set it
 * up, switch undo on, edit, close the operation with operationComplete, then undo or redo and
 * compare positions. A further group builds the MU_ records by hand and checks how they merge,
 * what size they report and what they do to a model, with no history involved. Setup writes the
 * selection flags straight into the model, so that it stays out of the undo history.
 */
#include "mm3dlib/modelundo.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "mm3dlib/glmath.h"
#include "mm3dlib/weld.h"
#include "tests/mm3dlib/model_fixture.h"
#include "tests/mm3dlib/undo_harness.h"

namespace
{

using model_fixture::jointAt;
using model_fixture::rotationZ;
using model_fixture::scaling;
using model_fixture::translation;
using model_fixture::vertexAt;

using Point3 = std::array<double, 3>;

const double EPS = 1e-9;
// Matrix::getInverse works through single-precision cofactors: an inverse rotation is good to
// about this much.
const double INVERSE_EPS = 1e-6;

// Uses EXPECT rather than ASSERT, so one wrong axis does not hide the other two. The default
// tolerance suits plain additions and restored values; callers pass INVERSE_EPS where the position
// came back through an inverted rotation.
void expectNear(const Point3& got, const Point3& want, const char* what, double eps = EPS)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], eps) << what << " axis " << i;
}

void expectMatrixNear(const Matrix& got, const Matrix& want)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got.get(r, c), want.get(r, c), EPS) << "element " << r << ", " << c;
}

// Selects exactly these vertices and joints by their flags, as a file reader would leave them
// (no record).
void selectOnly(Model& m, std::vector<unsigned> vertices, std::vector<unsigned> joints)
{
    // Clearing comes first, so the result does not depend on an earlier selection, and an empty
    // list leaves nothing of that kind selected. Triangle flags are not touched.
    for (Model::Vertex* v : model_fixture::vertices(m))
        v->m_selected = false;
    for (Model::Joint* j : model_fixture::joints(m))
        j->m_selected = false;
    // The indices are not range checked, so they must exist in the model at the time of the call.
    for (unsigned v : vertices)
        model_fixture::vertices(m)[v]->m_selected = true;
    for (unsigned j : joints)
        model_fixture::joints(m)[j]->m_selected = true;
}

// The shared fixture with vertices 1 and 3 and joint 1 selected.
void buildSelected(Model& m)
{
    model_fixture::build(m);
    selectOnly(m, {1, 3}, {1});
}

// The shared fixture with both triangles selected.
void buildTrianglesSelected(Model& m)
{
    model_fixture::build(m);
    // The flags are set directly, as in selectOnly, so an undo of the later edit does not take the
    // selection back too.
    for (Model::Triangle* t : model_fixture::triangles(m))
        t->m_selected = true;
}

void buildLoneTriangleSelected(Model& m)
{
    model_fixture::buildLoneTriangle(m);
    model_fixture::triangles(m)[0]->m_selected = true;
}

// ---- round trips ------------------------------------------------------------------------

// Edits whose undo gives back the very same numbers: moves, corners, windings, subdivision,
// and transforms whose inverse is exact in floating point or that cannot be inverted at all.
TEST(ModelUndoGeometry, RoundTrips)
{
    // The rotation case captures this array by reference, so it has to outlive the loop that runs
    // the cases.
    double centre[3] = {1, 1, 0};
    const std::vector<undo_harness::Case> cases = {
        {"move vertex", model_fixture::build, [](Model& m) { m.moveVertex(2, 4, 5, 6); }},
        {"drag vertex",
         model_fixture::build,
         [](Model& m) {
             // Vertex 2 moves twice and vertex 0 once. Undo must take vertex 2 back to where it
             // stood before the first move, not to (4, 5, 6).
             m.moveVertex(2, 4, 5, 6);
             m.moveVertex(2, 7, 8, 9);
             m.moveVertex(0, -1, 0, 0);
         }},
        {"set triangle vertices",
         model_fixture::build,
         [](Model& m) { m.setTriangleVertices(1, 0, 3, 2); }},
        {"set triangle vertices twice",
         model_fixture::build,
         [](Model& m) {
             // Triangle 1 is set twice with another triangle in between, so its first old corners
             // have to survive the later call. Repeated corners such as 3, 3, 3 are accepted and
             // must round trip as well.
             m.setTriangleVertices(1, 0, 3, 2);
             m.setTriangleVertices(0, 3, 3, 3);
             m.setTriangleVertices(1, 2, 2, 1);
         }},
        {"invert normals", model_fixture::build, [](Model& m) { m.invertNormals(1); }},
        {"invert two triangles",
         model_fixture::build,
         [](Model& m) {
             // Triangle 1 is inverted three times and triangle 0 once, so both end up inverted and
             // undo has to flip each of them exactly once.
             m.invertNormals(1);
             m.invertNormals(0);
             m.invertNormals(1);
             m.invertNormals(1);
         }},
        {"translate vertices and joint",
         buildSelected,
         [](Model& m) { m.translateSelectedVertices(translation(1, -2, 4)); }},
        {"translate in steps",
         buildSelected,
         [](Model& m) {
             // Both moves cover the same selection and add up to (1, 2, 0); one undo has to take
             // back the sum.
             m.translateSelectedVertices(translation(1, 0, 0));
             m.translateSelectedVertices(translation(0, 2, 0));
         }},
        {"apply scale", buildSelected, [](Model& m) { m.applyMatrix(scaling(2)); }},
        {"apply flattening matrix", buildSelected, [](Model& m) { m.applyMatrix(scaling(0)); }},
        {"translate by a flattening matrix",
         buildSelected,
         [](Model& m) { m.translateSelectedVertices(scaling(0) * translation(0, 1, 0)); }},
        {"rotate by a flattening matrix",
         buildSelected,
         [&centre](Model& m) { m.rotateSelectedVerticesOnPoint(scaling(0.01), centre); }},
        {"subdivide lone triangle", buildLoneTriangleSelected,
         [](Model& m) { m.subdivideSelectedTriangles(); }},
        {"subdivide two triangles", buildTrianglesSelected,
         [](Model& m) { m.subdivideSelectedTriangles(); }},
        {"subdivide twice",
         buildLoneTriangleSelected,
         [](Model& m) {
             // The second call works on whatever selection the first one leaves, so undo has to
             // remove two generations of triangles and vertices in reverse order.
             m.subdivideSelectedTriangles();
             m.subdivideSelectedTriangles();
         }},
        // The selection calls record themselves in the same operation.
        {"select, then translate",
         model_fixture::build,
         [](Model& m) {
             m.selectVertex(2);
             m.selectBoneJoint(2);
             m.translateSelectedVertices(translation(0, 3, 0));
         }},
        {"select, then subdivide",
         model_fixture::build,
         [](Model& m) {
             m.selectTriangle(1);
             m.subdivideSelectedTriangles();
         }},
        {"select, then delete",
         model_fixture::build,
         [](Model& m) {
             m.selectTriangle(1);
             m.deleteSelected();
         }},
    };
    for (const undo_harness::Case& c : cases)
        undo_harness::expectRoundTrip(c);
}

// The fixture with its root joint turned a quarter about z, so that offsets have to be taken
// into the parents' frames; vertices 1 and 3 and joint 1 are selected.
void buildTurnedSelected(Model& m)
{
    buildSelected(m);
    // After a quarter turn about z, a world offset along y lies along x in the root's frame. A
    // translation that stored the world offset unconverted in joint 1's local values would put the
    // joint in the wrong place.
    model_fixture::joints(m)[0]->m_localRotation[2] = M_PI / 2;
    // Needed after writing m_localRotation directly: the joints' absolute matrices are derived
    // from the local values and would otherwise still describe the unturned root.
    m.setupJoints();
}

// Transforms undone through the inverse of their matrix come back within its precision.
TEST(ModelUndoGeometry, TransformRoundTripsWithinTolerance)
{
    double centre[3] = {1, 1, 0};
    double origin[3] = {0, 0, 0};
    // This is where the fixture puts joint 1, so turning the joint about this point changes its
    // orientation but leaves its position alone.
    double armOrigin[3] = {0, 2, 0};
    // Makes a setup function for a case with its own selection. The inner lambda copies both lists
    // because it runs after select has returned and its parameters are gone.
    auto select = [](std::vector<unsigned> vertices, std::vector<unsigned> joints) {
        return [vertices, joints](Model& m) {
            model_fixture::build(m);
            selectOnly(m, vertices, joints);
        };
    };
    std::vector<undo_harness::Case> cases = {
        {"translate by fractions",
         buildSelected,
         [](Model& m) { m.translateSelectedVertices(translation(0.1, -0.2, 0.3)); }},
        {"translate under a turned parent",
         buildTurnedSelected,
         [](Model& m) { m.translateSelectedVertices(translation(0, 1, 0.5)); }},
        {"rotate vertices about a point",
         select({0, 1, 3}, {}),
         [&centre](Model& m) { m.rotateSelectedVerticesOnPoint(rotationZ(M_PI / 2), centre); }},
        {"rotate the root with everything on it",
         select({0, 1, 2, 3}, {0, 1}),
         [&origin](Model& m) { m.rotateSelectedVerticesOnPoint(rotationZ(0.3), origin); }},
        {"rotate a child joint about its origin",
         select({}, {1}),
         [&armOrigin](Model& m) { m.rotateSelectedVerticesOnPoint(rotationZ(-0.7), armOrigin); }},
        {"rotate about two centres",
         select({2, 3}, {2}),
         [&centre, &origin](Model& m) {
             // The second turn has another centre than the first and cannot merge with it. The
             // third shares the second's centre and selection, so those two can merge into a turn
             // of 0.5 about the origin, which has to be undone before the turn about centre.
             m.rotateSelectedVerticesOnPoint(rotationZ(0.5), centre);
             m.rotateSelectedVerticesOnPoint(rotationZ(0.25), origin);
             m.rotateSelectedVerticesOnPoint(rotationZ(0.25), origin);
         }},
        {"apply a rotation and scale",
         buildSelected,
         [](Model& m) { m.applyMatrix(rotationZ(1.1) * scaling(1.5) * translation(0, 0, 2)); }},
    };
    for (undo_harness::Case& c : cases)
    {
        c.tolerance = INVERSE_EPS;
        undo_harness::expectRoundTrip(c);
    }
}

// With nothing selected the transforms still send their record, which changes nothing when
// it replays; so does an operation that inverts a triangle twice.
TEST(ModelUndoGeometry, NoOpRoundTrips)
{
    double centre[3] = {1, 1, 0};
    std::vector<undo_harness::Case> cases = {
        {"translate nothing",
         model_fixture::build,
         [](Model& m) { m.translateSelectedVertices(translation(1, 0, 0)); }},
        {"rotate nothing",
         model_fixture::build,
         [&centre](Model& m) { m.rotateSelectedVerticesOnPoint(rotationZ(1), centre); }},
        {"apply a matrix to nothing",
         model_fixture::build,
         [](Model& m) { m.applyMatrix(scaling(2)); }},
        {"invert a triangle twice",
         model_fixture::build,
         [](Model& m) {
             // The second call cancels the first, so the winding is already back where it started
             // before the undo and must stay there after it.
             m.invertNormals(0);
             m.invertNormals(0);
         }},
        {"subdivide nothing",
         model_fixture::build,
         [](Model& m) { m.subdivideSelectedTriangles(); }},
    };
    for (undo_harness::Case& c : cases)
    {
        // Tells the harness that the states before and after the edit are the same here.
        c.noOp = true;
        undo_harness::expectRoundTrip(c);
    }
}

// Selecting, transforming, subdividing, welding and deleting, one operation each, undone step
// by step to the start and redone to the end.
TEST(ModelUndoGeometry, EditSequences)
{
    double corner[3] = {1, 0, 1};
    // Each step is an operation of its own and starts from the result of the one before. In the
    // first sequence the fixture's four vertices make 4 the first index the subdivision adds. The
    // translation has put vertex 1 at (1, 0, 1), so moving vertex 4 to (1.001, 0, 1) leaves a gap
    // of 0.001, inside the weld distance of 0.01. The sequences contain transforms undone through
    // an inverse, hence INVERSE_EPS.
    const std::vector<undo_harness::Sequence> sequences = {
        {"select, translate, subdivide, weld, delete",
         model_fixture::build,
         {
             {"select triangle 1", [](Model& m) { m.selectTriangle(1); }},
             {"translate", [](Model& m) { m.translateSelectedVertices(translation(0, 0, 1)); }},
             {"subdivide", [](Model& m) { m.subdivideSelectedTriangles(); }},
             {"move a midpoint next to vertex 1",
              [](Model& m) { m.moveVertex(4, 1.001, 0, 1); }},
             {"weld", [](Model& m) { weldSelectedVertices(&m, 0.01); }},
             {"select vertex 0", [](Model& m) { m.selectVertex(0); }},
             {"delete", [](Model& m) { m.deleteSelected(); }},
         },
         INVERSE_EPS},
        {"select joints, rotate, select vertices, translate, unweld, subdivide",
         model_fixture::build,
         {
             {"select the arm", [](Model& m) { m.selectBoneJoint(1); }},
             {"rotate",
              [&corner](Model& m) { m.rotateSelectedVerticesOnPoint(rotationZ(0.4), corner); }},
             {"select vertices 1 and 2",
              [](Model& m) {
                  // Drops the arm joint selected in the first step, so that the translation after
                  // this covers vertices 1 and 2 alone.
                  m.unselectAll();
                  m.selectVertex(1);
                  m.selectVertex(2);
              }},
             {"translate", [](Model& m) { m.translateSelectedVertices(translation(0.5, 0, 0)); }},
             {"unweld", [](Model& m) { unweldSelectedVertices(&m); }},
             {"select both triangles",
              [](Model& m) {
                  // The two triangles shared vertices 1 and 2 until the unweld. The triangle
                  // indices still hold, because unwelding splits vertices and not triangles.
                  m.selectTriangle(0);
                  m.selectTriangle(1);
              }},
             {"subdivide", [](Model& m) { m.subdivideSelectedTriangles(); }},
             {"apply", [](Model& m) { m.applyMatrix(scaling(2)); }},
         },
         INVERSE_EPS},
    };
    for (const undo_harness::Sequence& s : sequences)
        undo_harness::expectSequence(s);
}

// ---- transforms replay on what they covered -------------------------------------------------

TEST(ModelUndoGeometry, TranslateReplaysOnTheVerticesAndJointsItMoved)
{
    Model m;
    model_fixture::build(m);
    selectOnly(m, {1}, {1});
    // Switched on only after the setup, so the history starts at the finished fixture and the
    // first undo reaches the edit under test.
    m.setUndoEnabled(true);
    m.translateSelectedVertices(translation(0, 0, 2));
    // Closes the operation, which makes the move one step for undo.
    m.operationComplete("move");
    selectOnly(m, {2}, {2});  // another selection by the time of the undo

    // The record has to work from the vertices and joints it noted when the move was made. Going
    // by the current flags would pull vertex 2 and joint 2 down by 2 and leave vertex 1 and joint
    // 1 where they were.
    m.undo();
    expectNear(vertexAt(m, 1), {1, 0, 0}, "vertex 1 back");
    expectNear(vertexAt(m, 2), {0, 1, 0}, "vertex 2 untouched");
    expectNear(jointAt(m, 1), {0, 2, 0}, "joint 1 back");
    expectNear(jointAt(m, 2), {0, 3, 0}, "joint 2 untouched");
    // Replaying a transform must not bring back the old selection either: the one made after the
    // move stays.
    EXPECT_EQ(m.getSelectedVertices(), std::list<int>({2}));
    EXPECT_EQ(m.getSelectedBoneJoints(), std::list<int>({2}));

    // Redo follows the same rule, adding 2 along z to vertex 1 and joint 1 while vertex 2 is the
    // one selected.
    m.redo();
    expectNear(vertexAt(m, 1), {1, 0, 2}, "vertex 1 again");
    expectNear(vertexAt(m, 2), {0, 1, 0}, "vertex 2 still");
    expectNear(jointAt(m, 1), {0, 2, 2}, "joint 1 again");
    EXPECT_EQ(m.getSelectedVertices(), std::list<int>({2}));
}

// Each transform is made under its own selection and replayed under a third, so neither record can
// get the right result by reading the flags.
TEST(ModelUndoGeometry, RotateAndApplyMatrixReplayOnTheVerticesTheyMoved)
{
    double centre[3] = {0, 0, 0};
    Model m;
    model_fixture::build(m);
    selectOnly(m, {1}, {});
    m.setUndoEnabled(true);
    m.rotateSelectedVerticesOnPoint(rotationZ(M_PI / 2), centre);
    m.operationComplete("rotate");
    selectOnly(m, {3}, {});
    m.applyMatrix(scaling(2));
    m.operationComplete("scale");
    selectOnly(m, {0}, {});

    // Undo runs newest first: the scale goes back first, taking vertex 3 from (2, 2, 0) to (1, 1,
    // 0), then the quarter turn, taking vertex 1 from (0, 1, 0) to (1, 0, 0).
    m.undo();
    m.undo();
    expectNear(vertexAt(m, 1), {1, 0, 0}, "rotated vertex", INVERSE_EPS);
    // Keeps the tight tolerance, since the inverse of a scale by 2 is exactly 0.5; the rotated
    // vertex needs the wider one.
    expectNear(vertexAt(m, 3), {1, 1, 0}, "scaled vertex");
    // One redo repeats the older operation alone, so vertex 3 stays unscaled.
    m.redo();
    expectNear(vertexAt(m, 1), {0, 1, 0}, "rotated vertex", INVERSE_EPS);  // a quarter turn
    expectNear(vertexAt(m, 3), {1, 1, 0}, "not scaled yet");
    EXPECT_EQ(m.getSelectedVertices(), std::list<int>({0}));
}

// Two transforms of different selections in one operation stay two records; merged, the
// undo of their product would move both selections back by the product.
TEST(ModelUndoGeometry, TransformsOfDifferentSelectionsStayApart)
{
    Model m;
    model_fixture::build(m);
    m.setUndoEnabled(true);
    // selectOnly leaves no record between the moves, so nothing but their different coverage keeps
    // them from merging.
    selectOnly(m, {1}, {});
    m.translateSelectedVertices(translation(1, 0, 0));
    selectOnly(m, {2}, {});
    m.translateSelectedVertices(translation(0, 5, 0));
    // Covering both vertices is again a different selection from vertex 2 alone, so this move
    // stays separate too. Vertex 1 ends at (1, 0, 0) + (1, 0, 0) + (0, 0, 3) = (2, 0, 3), and
    // vertex 2 at (0, 1, 0) + (0, 5, 0) + (0, 0, 3) = (0, 6, 3).
    selectOnly(m, {1, 2}, {});
    m.translateSelectedVertices(translation(0, 0, 3));
    m.operationComplete("moves");
    expectNear(vertexAt(m, 1), {2, 0, 3}, "vertex 1");
    expectNear(vertexAt(m, 2), {0, 6, 3}, "vertex 2");

    // The three moves form one operation, so a single undo takes them all back. Had the first two
    // merged, both vertices would move back by (1, 5, 0).
    m.undo();
    expectNear(vertexAt(m, 1), {1, 0, 0}, "vertex 1 back");
    expectNear(vertexAt(m, 2), {0, 1, 0}, "vertex 2 back");
    m.redo();
    expectNear(vertexAt(m, 1), {2, 0, 3}, "vertex 1 again");
    expectNear(vertexAt(m, 2), {0, 6, 3}, "vertex 2 again");
}

// Turns about different points do not commute, so taking back the older one first would leave the
// vertices somewhere else.
TEST(ModelUndoGeometry, RotationsAboutTwoCentresAreUndoneNewestFirst)
{
    double first[3] = {1, 0, 0};
    double second[3] = {0, 1, 0};
    Model m;
    model_fixture::build(m);
    selectOnly(m, {0, 3}, {});
    m.setUndoEnabled(true);
    m.rotateSelectedVerticesOnPoint(rotationZ(M_PI / 2), first);
    m.rotateSelectedVerticesOnPoint(rotationZ(M_PI / 3), second);
    // Has the same centre and coverage as the turn before it, so the two can merge into one of
    // 8/15 pi; the turn about first has to remain separate.
    m.rotateSelectedVerticesOnPoint(rotationZ(M_PI / 5), second);
    m.operationComplete("turns");
    // Kept as the reference for the redo, which must lead back to the same place.
    const Point3 turned = vertexAt(m, 0);
    m.undo();
    expectNear(vertexAt(m, 0), {0, 0, 0}, "vertex 0", INVERSE_EPS);
    expectNear(vertexAt(m, 3), {1, 1, 0}, "vertex 3", INVERSE_EPS);
    m.redo();
    // The redo starts from positions that came back through an inverse, so their small error
    // carries over and the wider tolerance applies.
    expectNear(vertexAt(m, 0), turned, "vertex 0 again", INVERSE_EPS);
}

// A matrix that cannot be inverted is undone by putting back what it changed: the positions
// of the vertices and the local values of the joints, children of moved joints included.
TEST(ModelUndoGeometry, FlatteningTransformsAreUndone)
{
    double centre[3] = {0, 1, 0};
    const struct
    {
        const char* name;
        // Joints selected along with the four vertices: none, a child joint, or the root, whose
        // move carries its children with it.
        std::vector<unsigned> joints;
        std::function<void(Model&)> edit;
    } cases[] = {
        {"apply", {}, [](Model& m) { m.applyMatrix(scaling(0)); }},
        {"translate",
         {1},
         [](Model& m) { m.translateSelectedVertices(scaling(0.05) * translation(0, 1, 0)); }},
        {"rotate",
         {0},
         [&centre](Model& m) { m.rotateSelectedVerticesOnPoint(scaling(0), centre); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // ModelProbe lets the test reach m_joints and m_validJoints directly.
        ModelProbe m;
        model_fixture::build(m);
        // Gives joint 1 a local rotation other than zero, so that an undo which loses or resets it
        // shows up in the snapshot.
        m.m_joints[1]->m_localRotation[0] = 0.25;
        m.setupJoints();
        selectOnly(m, {0, 1, 2, 3}, c.joints);
        const undo_harness::Snapshot before = undo_harness::snapshot(m);
        m.setUndoEnabled(true);
        c.edit(m);
        m.operationComplete(c.name);
        // Guards the comparison below, which would also pass if the edit had done nothing.
        EXPECT_NE(undo_harness::snapshot(m).text, before.text);
        m.undo();
        // An exact text comparison with no tolerance: the old values are put back, not computed.
        EXPECT_EQ(undo_harness::snapshot(m).text, before.text);
        // The derived joint state has to be up to date after the undo, not just the local values.
        EXPECT_TRUE(m.m_validJoints);
    }
}

// ---- records on their own -----------------------------------------------------------------

TEST(ModelUndoGeometry, MoveVertexKeepsOneEntryPerVertexOrJoint)
{
    MU_MoveVertex move;
    EXPECT_EQ(move.size(), 20u);
    // The index comes first, then the new position, then the old one. After the next call the
    // entry for vertex 3 holds (2, 2, 2) as new and still (0, 0, 0) as old.
    move.addVertex(3, 1, 1, 1, 0, 0, 0);
    move.addVertex(3, 2, 2, 2, 1, 1, 1);  // same vertex: new position only
    EXPECT_EQ(move.size(), 20u + 64u);
    move.addBoneJoint(3, 5, 5, 5, 4, 4, 4);  // a joint with the same index is its own key
    EXPECT_EQ(move.size(), 20u + 2 * 64u);

    MU_MoveVertex* newer = new MU_MoveVertex;
    newer->addVertex(3, 7, 7, 7, 2, 2, 2);
    newer->addVertex(1, 6, 6, 6, 0, 0, 0);
    // Merging takes the later new position for vertex 3, adds an entry for vertex 1 and leaves the
    // joint alone, which makes three entries. The caller still owns newer afterwards and has to
    // release it.
    EXPECT_TRUE(move.combine(newer));
    newer->release();
    EXPECT_EQ(move.size(), 20u + 3 * 64u);

    MU_SetTriangleVertices other;
    // Records of another kind, or no record at all, are refused.
    EXPECT_FALSE(move.combine(&other));
    EXPECT_FALSE(move.combine(nullptr));

    // Undo puts vertex 3 where it was before the first move, redo where the last one left it.
    Model m;
    model_fixture::build(m);
    // The record writes its stored positions as they are, whatever the model holds: vertex 3 goes
    // from the fixture's (1, 1, 0) to (0, 0, 0).
    move.undo(&m);
    expectNear(vertexAt(m, 3), {0, 0, 0}, "vertex 3 undone");
    expectNear(vertexAt(m, 1), {0, 0, 0}, "vertex 1 undone");
    move.redo(&m);
    expectNear(vertexAt(m, 3), {7, 7, 7}, "vertex 3 redone");
    expectNear(vertexAt(m, 1), {6, 6, 6}, "vertex 1 redone");
}

TEST(ModelUndoGeometry, SetTriangleVerticesKeepsTheFirstOldCorners)
{
    MU_SetTriangleVertices set;
    EXPECT_EQ(set.size(), 8u);
    // The triangle comes first, then the new corners, then the old ones. The next call replaces 3,
    // 3, 3 with 0, 0, 0 but must keep 1, 3, 2 as the old corners, or undo would stop at a state
    // inside the operation.
    set.setTriangleVertices(1, 3, 3, 3, 1, 3, 2);
    set.setTriangleVertices(1, 0, 0, 0, 3, 3, 3);
    EXPECT_EQ(set.size(), 8u + 28u);
    MU_SetTriangleVertices* newer = new MU_SetTriangleVertices;
    newer->setTriangleVertices(0, 2, 2, 2, 0, 1, 2);
    newer->setTriangleVertices(1, 2, 1, 0, 0, 0, 0);
    // Triangle 1 gets 2, 1, 0 as its final corners and keeps its first old ones; triangle 0 is new
    // to the record and gets the second entry.
    EXPECT_TRUE(set.combine(newer));
    newer->release();
    EXPECT_EQ(set.size(), 8u + 2 * 28u);
    MU_MoveVertex other;
    EXPECT_FALSE(set.combine(&other));

    Model m;
    model_fixture::build(m);
    set.redo(&m);
    EXPECT_EQ(m.getTriangleVertex(1, 0), 2);
    EXPECT_EQ(m.getTriangleVertex(0, 0), 2);
    // Triangle 1 returns to 1, 3, 2, the old corners of the first call, and not to the 3, 3, 3 or
    // 0, 0, 0 passed as old later.
    set.undo(&m);
    EXPECT_EQ(m.getTriangleVertex(1, 0), 1);
    EXPECT_EQ(m.getTriangleVertex(1, 1), 3);
    EXPECT_EQ(m.getTriangleVertex(0, 1), 1);
}

TEST(ModelUndoGeometry, InvertNormalTogglesItsEntries)
{
    MU_InvertNormal invert;
    invert.addTriangle(1);
    invert.addTriangle(0);
    invert.addTriangle(1);  // inverted twice: no entry left
    EXPECT_EQ(invert.size(), 8u + 4u);
    MU_InvertNormal* newer = new MU_InvertNormal;
    newer->addTriangle(0);
    newer->addTriangle(1);
    // Merging toggles too: the record held 0, so 0 drops out and 1 goes in, which leaves one entry
    // again.
    EXPECT_TRUE(invert.combine(newer));
    newer->release();
    EXPECT_EQ(invert.size(), 8u + 4u);  // 0 cancelled, 1 added
    MU_SetTriangleVertices other;
    EXPECT_FALSE(invert.combine(&other));

    Model m;
    model_fixture::build(m);
    // An inversion is its own reverse, so undo simply flips what is listed. Triangle 1 now starts
    // with corner 2 instead of 1, while triangle 0, which cancelled out, still starts with 0.
    invert.undo(&m);
    EXPECT_EQ(m.getTriangleVertex(1, 0), 2);
    EXPECT_EQ(m.getTriangleVertex(0, 0), 0);
}

TEST(ModelUndoGeometry, TransformRecordsMergeOnlyOverTheSameCoverage)
{
    const double v0[3] = {0, 0, 0};
    const double rot[3] = {0, 0, 0};
    const double centre[3] = {1, 2, 3};
    // Differs from centre in z alone. Turns about z have the same effect around either point, but
    // the records compare the points and not the effect, so they must not merge.
    const double elsewhere[3] = {1, 2, 3.5};

    MU_TranslateSelectedVertices translate;
    translate.setMatrix(translation(1, 0, 0));
    translate.addVertex(4, v0);
    translate.addSelectedJoint(2);
    translate.addJointState(2, rot, v0);
    // The base size, then one vertex, one selected joint and one joint state.
    EXPECT_EQ(translate.size(), 136u + 28u + 4u + 52u);

    MU_TranslateSelectedVertices* same = new MU_TranslateSelectedVertices;
    same->setMatrix(translation(0, 2, 0));
    same->addVertex(4, v0);
    same->addSelectedJoint(2);
    // The newer record has no joint state and still merges: what has to agree is the vertices and
    // the selected joints.
    EXPECT_TRUE(translate.combine(same));
    same->release();
    expectMatrixNear(translate.getMatrix(), translation(1, 2, 0));

    // These two differ from translate in one respect each: the first covers vertex 5 instead of 4,
    // the second has no selected joint.
    MU_TranslateSelectedVertices otherVertices;
    otherVertices.addVertex(5, v0);
    otherVertices.addSelectedJoint(2);
    MU_TranslateSelectedVertices otherJoints;
    otherJoints.addVertex(4, v0);
    MU_ApplyMatrix apply;
    EXPECT_FALSE(translate.combine(&otherVertices));
    EXPECT_FALSE(translate.combine(&otherJoints));
    EXPECT_FALSE(translate.combine(&apply));
    EXPECT_FALSE(translate.combine(nullptr));
    // A refused merge must leave the record as it was, since the other one is then kept beside it.
    expectMatrixNear(translate.getMatrix(), translation(1, 2, 0));

    MU_RotateSelectedVerticesOnPoint rotate;
    rotate.setMatrixPoint(rotationZ(0.5), centre);
    EXPECT_EQ(rotate.size(), 160u);
    MU_RotateSelectedVerticesOnPoint* sameCentre = new MU_RotateSelectedVerticesOnPoint;
    sameCentre->setMatrixPoint(rotationZ(0.25), centre);
    EXPECT_TRUE(rotate.combine(sameCentre));
    sameCentre->release();
    // Turns about one centre add up: 0.5 + 0.25 = 0.75.
    expectMatrixNear(rotate.getMatrix(), rotationZ(0.75));
    MU_RotateSelectedVerticesOnPoint otherCentre;
    otherCentre.setMatrixPoint(rotationZ(0.25), elsewhere);
    EXPECT_FALSE(rotate.combine(&otherCentre));
    MU_RotateSelectedVerticesOnPoint otherCoverage;
    otherCoverage.setMatrixPoint(rotationZ(0.25), centre);
    // One covered vertex against none is enough to refuse, although the centres agree.
    otherCoverage.addVertex(0, v0);
    EXPECT_FALSE(rotate.combine(&otherCoverage));
    EXPECT_FALSE(rotate.combine(&translate));

    MU_ApplyMatrix* scale = new MU_ApplyMatrix;
    scale->setMatrix(scaling(3));
    apply.setMatrix(scaling(2));
    EXPECT_EQ(apply.size(), 136u);
    EXPECT_TRUE(apply.combine(scale));
    scale->release();
    // Scales multiply when merged, 2 * 3 = 6. Both records have empty coverage, which counts as
    // equal.
    expectMatrixNear(apply.getMatrix(), scaling(6));
    EXPECT_FALSE(apply.combine(&rotate));
}

TEST(ModelUndoGeometry, SubdivisionRecordsMoveTheirEntriesTogether)
{
    MU_SubdivideSelected selected;
    MU_SubdivideSelected another;
    // Two of these must stay two records, so that subdividing twice in one operation is also
    // redone twice.
    EXPECT_FALSE(selected.combine(&another));
    EXPECT_EQ(selected.size(), 4u);

    MU_SubdivideTriangle older;
    older.subdivide(0, 1, 2, 3);
    MU_SubdivideTriangle* newer = new MU_SubdivideTriangle;
    newer->subdivide(4, 5, 6, 7);
    newer->addVertex(8);
    newer->addVertex(9);
    // Each split adds 16 to the size and each added vertex 4, on a base of 12.
    EXPECT_EQ(newer->size(), 12u + 16u + 8u);
    // The entries are moved and not copied, so older alone answers for both splits and both
    // vertices when it is undone.
    EXPECT_TRUE(older.combine(newer));
    EXPECT_EQ(newer->size(), 12u);  // left empty
    newer->release();
    EXPECT_EQ(older.size(), 12u + 2 * 16u + 2 * 4u);
    EXPECT_FALSE(older.combine(&selected));

    // Redo of the split list alone changes nothing.
    Model m;
    model_fixture::build(m);
    const std::string before = undo_harness::snapshot(m).text;
    // The record names triangles up to 7 and vertices 8 and 9, which this model with two triangles
    // and four vertices does not have, so a redo that used its entries would go out of range.
    older.redo(&m);
    EXPECT_EQ(undo_harness::snapshot(m).text, before);
}

// After a subdivision is undone, the redo subdivides what is selected then.
TEST(ModelUndoGeometry, SubdivisionRedoesOnTheSelection)
{
    ModelProbe m;
    model_fixture::build(m);
    m.m_triangles[1]->m_selected = true;
    m.setUndoEnabled(true);
    m.subdivideSelectedTriangles();
    m.operationComplete("subdivide");
    // The selected triangle becomes four and the other stays whole: 4 + 1 = 5.
    EXPECT_EQ(m.getTriangleCount(), 5);
    m.undo();
    EXPECT_EQ(m.getTriangleCount(), 2);
    // The added midpoints have to go as well, not just the extra triangles.
    EXPECT_EQ(m.getVertexCount(), 4);
    // Triangle 1 is selected again after the undo, so setting this flag makes both triangles
    // selected for the redo.
    m.m_triangles[0]->m_selected = true;
    m.redo();
    // Both triangles are split, 2 * 4 = 8; a redo limited to the original triangle would give 5.
    EXPECT_EQ(m.getTriangleCount(), 8);
}

}  // namespace
