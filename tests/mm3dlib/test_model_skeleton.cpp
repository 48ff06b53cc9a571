// The skeleton edits of Model: creating, deleting, moving and relocating joints, their
// names, parents and local values, and binding vertices to joints.

#include "mm3dlib/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mm3dlib/log.h"
#include "mm3dlib/modelundo.h"
#include "tests/mm3dlib/model_fixture.h"

namespace
{

// Tolerance for local values that come from plain subtraction. Full matrices that pass through
// stored angles are compared with a looser 1e-6 further down.
const double EPS = 1e-9;

// Reads the model-space position out of m_absolute, so the result is only current once the
// matrices have been computed. After a call that leaves m_validJoints false, run setupJoints
// before using it.
std::vector<double> origin(const Model::Joint* j)
{
    double t[3];
    j->m_absolute.getTranslation(t);
    return {t[0], t[1], t[2]};
}

// The size check guards the indexing below it. A failed ASSERT returns from this helper only, so
// the calling test carries on with its next line.
void expectNear3(const std::vector<double>& got, const std::vector<double>& want, double eps,
                 const std::string& what)
{
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], eps) << what << " [" << i << "]";
}

// Compares element by element, so a failure names the row and column. An eps of 0 asks for equal
// values, which the undo test relies on.
void expectSameMatrix(const Matrix& got, const Matrix& want, double eps, const std::string& what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got.get(r, c), want.get(r, c), eps) << what << " (" << r << "," << c << ")";
}

// Snapshot of the hierarchy in joint order, with -1 for a root. Comparing whole vectors also
// catches a change to a joint the test did not mean to touch.
std::vector<int> parents(const ModelProbe& m)
{
    std::vector<int> out;
    for (const Model::Joint* j : m.m_joints)
        out.push_back(j->m_parent);
    return out;
}

// Snapshot of the vertex bindings in vertex order, with -1 for an unbound vertex. The values are
// joint indices, so they shift when a joint with a lower index is deleted.
std::vector<int> vertexJoints(const ModelProbe& m)
{
    std::vector<int> out;
    for (const Model::Vertex* v : m.m_vertices)
        out.push_back(v->m_jointIndex);
    return out;
}

// Only compares addresses and never dereferences j, so it can be asked about a joint that has
// already left the model.
bool pooled(const Model::Joint* j)
{
    return std::find(Model::Joint::s_recycle.begin(), Model::Joint::s_recycle.end(), j) !=
           Model::Joint::s_recycle.end();
}

// ---- creation ------------------------------------------------------------------

TEST(ModelSkeleton, AddBoneJointStoresThePositionInTheParentsFrame)
{
    ModelProbe m;
    EXPECT_EQ(m.addBoneJoint("a", 1, 2, 3, 0, 0, 0, -1), 0);
    EXPECT_EQ(m.addBoneJoint("b", 1, 2, 4, 0, 0, 0, 0), 1);
    const double* root = m.m_joints[0]->m_localTranslation;
    const double* child = m.m_joints[1]->m_localTranslation;
    // A root has no parent frame to convert into, so its values must match exactly. The child goes
    // through a conversion: (1,2,4) under a parent at (1,2,3) gives the local offset (0,0,1).
    EXPECT_EQ(std::vector<double>(root, root + 3), std::vector<double>({1, 2, 3}));
    expectNear3(std::vector<double>(child, child + 3), {0, 0, 1}, EPS, "child");
    EXPECT_EQ(m.m_joints[1]->m_parent, 0);
    EXPECT_EQ(m.m_joints[1]->m_name, "b");
    EXPECT_TRUE(m.m_validJoints);
}

// A joint added under a turned parent lands where it was asked, turned as asked, in model space.
TEST(ModelSkeleton, AddBoneJointUnderATurnedParentKeepsItsModelSpacePose)
{
    ModelProbe m;
    model_fixture::buildSkeleton(m);
    const double rot[3] = {0.3, -0.2, 0.1};
    int j = m.addBoneJoint("new", 1.5, 2.5, -0.5, rot[0], rot[1], rot[2], 3);
    ASSERT_EQ(j, model_fixture::SKELETON_JOINTS);
    expectNear3(origin(m.m_joints[j]), {1.5, 2.5, -0.5}, 1e-9, "origin");
    // The expected matrix is built straight from the requested angles and position, without going
    // through the parent. The joint itself stores only parent-relative values, so a match shows
    // that the conversion into the parent's frame and back cancels out.
    Matrix want;
    want.setRotation(rot);
    want.setTranslation(1.5, 2.5, -0.5);
    expectSameMatrix(m.m_joints[j]->m_absolute, want, 1e-6, "absolute");
}

TEST(ModelSkeleton, AddBoneJointRefusesAnAbsentParentAndAnimationModes)
{
    struct Row
    {
        const char* name;
        int parent;
        Model::AnimationMode mode;
    };
    // Each row has a single reason to be refused: the first two use no animation mode, and the
    // last two name a parent that would otherwise be accepted.
    const Row rows[] = {
        {"parent at the joint count", model_fixture::JOINTS, Model::ANIMMODE_NONE},
        {"parent past the joint count", 99, Model::ANIMMODE_NONE},
        {"skeletal mode", 0, Model::ANIMMODE_SKELETAL},
        {"frame mode", -1, Model::ANIMMODE_FRAME},
    };
    for (const Row& row : rows)
    {
        ModelProbe m;
        model_fixture::build(m);
        m.setUndoEnabled(true);
        m.m_animationMode = row.mode;
        // The counter is static and shared by all models, so it is sampled after the fixture is
        // built and compared with that value, not with zero.
        const int records = ModelUndo::s_allocated;
        EXPECT_EQ(m.addBoneJoint("x", 0, 0, 0, 0, 0, 0, row.parent), -1) << row.name;
        EXPECT_EQ(m.getBoneJointCount(), model_fixture::JOINTS) << row.name;
        EXPECT_EQ(ModelUndo::s_allocated, records) << row.name << ": a record was made";
        m.m_animationMode = Model::ANIMMODE_NONE;
    }
}

// The raw append leaves the new joint without matrices: the joints are marked not valid.
TEST(ModelSkeleton, AppendingAJointMarksTheJointsNotValid)
{
    ModelProbe m;
    model_fixture::build(m);
    // The flag has to be true beforehand, or the check after the insertion would prove nothing.
    ASSERT_TRUE(m.m_validJoints);
    Model::Joint* j = Model::Joint::get();
    j->m_parent = 2;
    // An index equal to the joint count puts the joint at the end, so no existing joint changes
    // its index.
    ASSERT_TRUE(m.insertBoneJoint(model_fixture::JOINTS, j));
    EXPECT_FALSE(m.m_validJoints);
}

// ---- parents ---------------------------------------------------------------------

// Joints of the skeleton fixture: 0 root, 1 arm (0), 2 hand (1), 3 thumb (1).
TEST(ModelSkeleton, SetBoneJointParentRefusesParentsThatWouldLoop)
{
    struct Row
    {
        const char* name;
        unsigned joint;
        int parent;
        bool accepted;
    };
    // The refused loops are those where following parents from the new parent reaches the joint
    // itself: for joint 0 under 3 the chain is 3, 1, 0. For joint 2 under its sibling 3 the chain
    // is 3, 1, 0, -1, which never meets 2, so it is accepted.
    const Row rows[] = {
        {"root of the hand", 2, -1, true},
        {"sibling", 2, 3, true},
        {"grandparent", 3, 0, true},
        {"same parent again", 2, 1, true},
        {"below -1", 2, -2, false},
        {"at the joint count", 2, model_fixture::SKELETON_JOINTS, false},
        {"past the joint count", 2, 1000, false},
        {"itself", 1, 1, false},
        {"its child", 1, 2, false},
        {"its grandchild", 0, 3, false},
        {"joint out of range", model_fixture::SKELETON_JOINTS, 0, false},
    };
    for (const Row& row : rows)
    {
        // A fresh model for each row keeps an accepted change from altering the hierarchy the next
        // row expects.
        ModelProbe m;
        model_fixture::buildSkeleton(m);
        m.setUndoEnabled(true);
        const std::vector<int> before = parents(m);
        const int records = ModelUndo::s_allocated;
        EXPECT_EQ(m.setBoneJointParent(row.joint, row.parent), row.accepted) << row.name;
        if (row.accepted)
        {
            EXPECT_EQ(m.getBoneJointParent(row.joint), row.parent) << row.name;
            // This holds for the row that sets the same parent again too: an accepted call clears
            // the flag even when the parent does not change.
            EXPECT_FALSE(m.m_validJoints) << row.name;
        }
        else
        {
            EXPECT_EQ(parents(m), before) << row.name;
            EXPECT_EQ(ModelUndo::s_allocated, records) << row.name << ": a record was made";
        }
    }
}

// A chain that already loops (as a damaged model could hold) is not joined, and the walk ends.
TEST(ModelSkeleton, SetBoneJointParentRefusesAChainThatAlreadyLoops)
{
    ModelProbe m;
    model_fixture::buildSkeleton(m);
    // Written directly to the field, because the setter refuses to put joint 1 under its own
    // child.
    m.m_joints[1]->m_parent = 2;  // 1 -> 2 -> 1
    // Joint 3 is not part of the loop, so looking for joint 3 along the chain 2, 1, 2, 1 would
    // never end the walk. The call has to give up by other means and refuse.
    EXPECT_FALSE(m.setBoneJointParent(3, 2));
    EXPECT_FALSE(m.setBoneJointParent(3, 1));
    EXPECT_EQ(m.getBoneJointParent(3), 1);
    // The chain from joint 0 goes straight to -1, so joint 3 can still be moved out from under the
    // looping pair.
    EXPECT_TRUE(m.setBoneJointParent(3, 0));
}

// ---- deletion --------------------------------------------------------------------

TEST(ModelSkeleton, DeletingARootWithChildrenChangesNothing)
{
    ModelProbe m;
    model_fixture::buildSkeleton(m);
    m.setUndoEnabled(true);
    const int records = ModelUndo::s_allocated;
    m.deleteBoneJoint(0);
    EXPECT_EQ(m.getBoneJointCount(), model_fixture::SKELETON_JOINTS);
    // These are the bindings the fixture starts with; the later deletion tests derive their
    // expected values from them.
    EXPECT_EQ(vertexJoints(m), std::vector<int>({-1, 0, 1, 2, 1, 1}));
    EXPECT_EQ(ModelUndo::s_allocated, records);
}

TEST(ModelSkeleton, DeletingAJointInAnAnimationModeOrOutOfRangeChangesNothing)
{
    for (Model::AnimationMode mode : {Model::ANIMMODE_SKELETAL, Model::ANIMMODE_FRAME})
    {
        ModelProbe m;
        model_fixture::buildSkeleton(m);
        m.m_animationMode = mode;
        m.deleteBoneJoint(2);
        EXPECT_EQ(m.getBoneJointCount(), model_fixture::SKELETON_JOINTS) << mode;
        m.m_animationMode = Model::ANIMMODE_NONE;
    }
    // Uses a separate model in no animation mode, so that the index, one past the last joint, is
    // the only reason for the refusal.
    ModelProbe m;
    model_fixture::buildSkeleton(m);
    m.deleteBoneJoint(model_fixture::SKELETON_JOINTS);
    EXPECT_EQ(m.getBoneJointCount(), model_fixture::SKELETON_JOINTS);
}

// Deleting the arm: its vertices go to the root, its children hang on the root where they were.
TEST(ModelSkeleton, DeletingAJointRebindsItsVerticesAndKeepsItsChildrenInPlace)
{
    struct Row
    {
        const char* name;
        std::vector<unsigned> selected;
    };
    // With every ancestor selected the children are re-expressed in the parent's frame too.
    const Row rows[] = {
        {"nothing selected", {}},
        {"the joint and every ancestor selected", {0, 1}},
    };
    for (const Row& row : rows)
    {
        ModelProbe m;
        model_fixture::buildSkeleton(m);
        for (unsigned j : row.selected)
            m.m_joints[j]->m_selected = true;
        // Copied by value before the deletion, since afterwards the hand and thumb sit at indices
        // 1 and 2 and their local values have been rewritten.
        const Matrix hand = m.m_joints[2]->m_absolute;
        const Matrix thumb = m.m_joints[3]->m_absolute;
        // The pointer is kept because index 1 will belong to the hand after the deletion; it is
        // then only looked up in the pool.
        Model::Joint* arm = m.m_joints[1];

        m.deleteBoneJoint(1);
        ASSERT_EQ(m.getBoneJointCount(), 3) << row.name;
        EXPECT_EQ(parents(m), std::vector<int>({-1, 0, 0})) << row.name;
        // Traced from {-1, 0, 1, 2, 1, 1}: vertices on the arm (1) go to the root (0), and the one
        // on the hand (2) follows it down to index 1.
        EXPECT_EQ(vertexJoints(m), std::vector<int>({-1, 0, 0, 1, 0, 0})) << row.name;
        expectSameMatrix(m.m_joints[1]->m_absolute, hand, 1e-6, std::string(row.name) + " hand");
        expectSameMatrix(m.m_joints[2]->m_absolute, thumb, 1e-6,
                         std::string(row.name) + " thumb");
        EXPECT_TRUE(m.m_validJoints) << row.name;
        EXPECT_TRUE(pooled(arm)) << row.name << ": undo is off, the joint goes back to its pool";
        // The keyframe table is indexed by joint, so it has to lose the deleted joint's entry to
        // stay in step with the joint list.
        EXPECT_EQ(m.m_skelAnims[0]->m_keyframesByJoint.size(), 3u) << row.name;
    }
}

// A point on a deleted joint moves to the joint's parent, never to the joint that takes over
// the index; the deletion's record puts it back on undo (see the skeleton undo tests).
TEST(ModelSkeleton, DeletingAJointMovesItsPointsToItsParent)
{
    ModelProbe m;
    model_fixture::buildSkeleton(m);
    ASSERT_EQ(m.m_points[0]->m_jointIndex, 2);
    m.deleteBoneJoint(2);
    // The thumb has moved down to index 2, so a point left at 2 would now hang on the thumb
    // instead of the arm.
    EXPECT_EQ(m.m_points[0]->m_jointIndex, 1);
    m.deleteBoneJoint(1);
    EXPECT_EQ(m.m_points[0]->m_jointIndex, 0);
}

// The debug line names the nearest ancestor of the deleted joint that is not selected.
TEST(ModelSkeleton, DeletingAJointLogsTheNearestUnselectedAncestor)
{
    struct Row
    {
        std::vector<unsigned> selected;
        const char* line;
    };
    // The chain above joint 2 is 1, 0, -1. With joint 1 selected the search passes on to 0, and
    // with both selected it runs out at -1. The newline in each string pins the whole number.
    const Row rows[] = {
        {{}, "parent was 1\n"},
        {{1}, "parent was 0\n"},
        {{0, 1, 2}, "parent was -1\n"},
    };
    for (const Row& row : rows)
    {
        ModelProbe m;
        model_fixture::buildSkeleton(m);
        for (unsigned j : row.selected)
            m.m_joints[j]->m_selected = true;
        // Debug output is switched on only around the deletion and off again afterwards, so it
        // does not spill into the other tests.
        log_enable_debug(true);
        testing::internal::CaptureStderr();
        m.deleteBoneJoint(2);
        const std::string out = testing::internal::GetCapturedStderr();
        log_enable_debug(false);
        EXPECT_NE(out.find(row.line), std::string::npos) << row.line << out;
    }
}

// Local values changed without setupJoints: the children keep the pose those values give.
TEST(ModelSkeleton, DeletingAJointUsesTheSkeletonItsLocalValuesGive)
{
    ModelProbe m;
    model_fixture::buildSkeleton(m);
    const double turn[3] = {0.0, 0.4, 0.0};
    ASSERT_TRUE(m.setBoneJointRotation(0, turn));
    // The control model gets the same rotation and a full recompute but no deletion. Its hand and
    // thumb stay at 2 and 3, while in the edited model they end up at 1 and 2.
    ModelProbe want;
    model_fixture::buildSkeleton(want);
    want.setBoneJointRotation(0, turn);
    want.setupJoints();

    // Called while the matrices still show the pose from before the turn. Children placed from
    // those old matrices would miss the root's rotation and differ from the control model.
    m.deleteBoneJoint(1);
    expectSameMatrix(m.m_joints[1]->m_absolute, want.m_joints[2]->m_absolute, 1e-6, "hand");
    expectSameMatrix(m.m_joints[2]->m_absolute, want.m_joints[3]->m_absolute, 1e-6, "thumb");
}

// ---- moving ------------------------------------------------------------------------

TEST(ModelSkeleton, RelocateMovesTheJointAndLeavesItsChildren)
{
    ModelProbe m;
    model_fixture::buildSkeleton(m);
    m.setUndoEnabled(true);
    const std::vector<double> hand = origin(m.m_joints[2]);
    const std::vector<double> thumb = origin(m.m_joints[3]);
    const int records = ModelUndo::s_allocated;

    EXPECT_TRUE(m.relocateBoneJoint(1, 0.5, 1.5, 0.25));
    EXPECT_FALSE(m.m_validJoints);
    EXPECT_EQ(ModelUndo::s_allocated, records) << "relocating sends no record";
    // Relocating changes local values and leaves the matrices out of date, so the origins below
    // would be the old ones without this call.
    m.setupJoints();
    expectNear3(origin(m.m_joints[1]), {0.5, 1.5, 0.25}, 1e-9, "arm");
    expectNear3(origin(m.m_joints[2]), hand, 1e-9, "hand");
    expectNear3(origin(m.m_joints[3]), thumb, 1e-9, "thumb");

    EXPECT_FALSE(m.relocateBoneJoint(model_fixture::SKELETON_JOINTS, 0, 0, 0));
}

// Unlike relocateBoneJoint, this call leaves the matrices current, so the test reads the origins
// without calling setupJoints. It also refuses to act in an animation mode.
TEST(ModelSkeleton, MoveBoneJointRecomputesTheSkeleton)
{
    ModelProbe m;
    model_fixture::buildSkeleton(m);
    const std::vector<double> thumb = origin(m.m_joints[3]);
    EXPECT_TRUE(m.moveBoneJoint(1, -1, 2, 3));
    EXPECT_TRUE(m.m_validJoints);
    expectNear3(origin(m.m_joints[1]), {-1, 2, 3}, 1e-9, "arm");
    expectNear3(origin(m.m_joints[3]), thumb, 1e-9, "thumb");

    EXPECT_FALSE(m.moveBoneJoint(model_fixture::SKELETON_JOINTS, 0, 0, 0));
    m.m_animationMode = Model::ANIMMODE_SKELETAL;
    EXPECT_FALSE(m.moveBoneJoint(1, 0, 0, 0));
    m.m_animationMode = Model::ANIMMODE_NONE;
    // Both refused calls asked for (0,0,0), so a move that slipped through would show up here.
    expectNear3(origin(m.m_joints[1]), {-1, 2, 3}, 1e-9, "arm after the refusals");
}

// ---- properties and bindings ---------------------------------------------------

TEST(ModelSkeleton, SettersRefuseBadArguments)
{
    ModelProbe m;
    model_fixture::buildSkeleton(m);
    m.setUndoEnabled(true);
    const unsigned out = model_fixture::SKELETON_JOINTS;
    const double v[3] = {1, 2, 3};
    const int records = ModelUndo::s_allocated;

    EXPECT_FALSE(m.setBoneJointName(0, ""));
    EXPECT_FALSE(m.setBoneJointName(0, nullptr));
    EXPECT_FALSE(m.setBoneJointName(out, "x"));
    EXPECT_FALSE(m.setBoneJointRotation(0, nullptr));
    EXPECT_FALSE(m.setBoneJointRotation(out, v));
    EXPECT_FALSE(m.setBoneJointTranslation(0, nullptr));
    EXPECT_FALSE(m.setBoneJointTranslation(out, v));
    // -1 is a valid argument that unbinds the vertex, so -2 is the first value below the accepted
    // range.
    EXPECT_FALSE(m.setVertexBoneJoint(0, -2));
    EXPECT_FALSE(m.setVertexBoneJoint(0, (int)out));
    EXPECT_FALSE(m.setVertexBoneJoint(model_fixture::SKELETON_VERTICES, 0));
    // One check covers all the calls above: none of the refusals may leave an undo record behind.
    EXPECT_EQ(ModelUndo::s_allocated, records);
    EXPECT_STREQ(m.getBoneJointName(0), "root");
    EXPECT_EQ(m.getVertexBoneJoint(0), -1);
}

TEST(ModelSkeleton, SettersActInAnyModeAndMarkTheJointsNotValid)
{
    ModelProbe m;
    model_fixture::buildSkeleton(m);
    m.m_animationMode = Model::ANIMMODE_SKELETAL;
    const double rot[3] = {0.5, 0.25, 0.125};
    const double trans[3] = {4, 5, 6};
    EXPECT_TRUE(m.setBoneJointRotation(2, rot));
    EXPECT_FALSE(m.m_validJoints);
    // Set by hand, without recomputing anything, so that the next check shows the translation
    // setter clearing the flag by itself.
    m.m_validJoints = true;
    EXPECT_TRUE(m.setBoneJointTranslation(2, trans));
    EXPECT_FALSE(m.m_validJoints);
    EXPECT_TRUE(m.setBoneJointName(2, "paw"));
    EXPECT_TRUE(m.setVertexBoneJoint(0, 3));
    EXPECT_TRUE(m.setVertexBoneJoint(3, -1));
    m.m_animationMode = Model::ANIMMODE_NONE;

    const Model::Joint* j = m.m_joints[2];
    EXPECT_EQ(std::vector<double>(j->m_localRotation, j->m_localRotation + 3),
              std::vector<double>(rot, rot + 3));
    EXPECT_EQ(std::vector<double>(j->m_localTranslation, j->m_localTranslation + 3),
              std::vector<double>(trans, trans + 3));
    EXPECT_EQ(j->m_name, "paw");
    // Starting from {-1, 0, 1, 2, 1, 1}, only vertex 0 (now on joint 3) and vertex 3 (now unbound)
    // differ.
    EXPECT_EQ(vertexJoints(m), std::vector<int>({3, 0, 1, -1, 1, 1}));
}

// Undo of a skeleton edit in no animation mode leaves the matrices of the restored skeleton.
TEST(ModelSkeleton, UndoRecomputesTheRestoredSkeleton)
{
    ModelProbe m;
    model_fixture::buildSkeleton(m);
    m.setUndoEnabled(true);
    const Matrix thumb = m.m_joints[3]->m_absolute;
    const double rot[3] = {1.0, 0.0, 0.0};
    const double trans[3] = {0.0, 3.0, 0.0};
    m.setBoneJointRotation(1, rot);
    m.setBoneJointTranslation(1, trans);
    m.setBoneJointParent(3, 2);
    // Closes the three edits into one operation, so the single undo and redo below cover all of
    // them.
    m.operationComplete("pose");
    // Brings the matrices to the edited pose first, so that undo has to replace them and cannot
    // pass with values left over from before the edits.
    m.setupJoints();

    m.undo();
    EXPECT_TRUE(m.m_validJoints);
    // A tolerance of 0 works because the same local values go through the same computation again.
    // The thumb is the joint to check: its pose depends on the arm's rotation and translation and
    // on its own changed parent.
    expectSameMatrix(m.m_joints[3]->m_absolute, thumb, 0, "after undo");
    expectSameMatrix(m.m_joints[3]->m_final, thumb, 0, "final after undo");
    m.redo();
    // The control model receives the same edits directly. The redone model is read without a
    // setupJoints call, so redo has to recompute the matrices just as undo does.
    ModelProbe want;
    model_fixture::buildSkeleton(want);
    want.setBoneJointRotation(1, rot);
    want.setBoneJointTranslation(1, trans);
    want.setBoneJointParent(3, 2);
    want.setupJoints();
    expectSameMatrix(m.m_joints[3]->m_absolute, want.m_joints[3]->m_absolute, 0, "after redo");
}

}  // namespace
