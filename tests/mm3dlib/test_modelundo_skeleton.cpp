// The skeleton's undo records: joint creation and deletion, names, parents, local rotations
// and translations, and vertex bindings.

#include "mm3dlib/modelundo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/mm3dlib/model_fixture.h"
#include "tests/mm3dlib/undo_harness.h"

namespace
{

using undo_harness::counts;
using undo_harness::Counts;
using undo_harness::describe;

using undo_harness::expectRoundTrips;

// The skeleton fixture with its point on the root, which none of the deletions below moves.
void buildSkeletonPointOnRoot(Model& m)
{
    model_fixture::buildSkeleton(m);
    // The fixture's one point sits on the hand, joint 2. The last argument of addPoint is the
    // joint, and joint 0 keeps its index when a later joint is deleted, so the new point's joint
    // index stays right without any adjustment.
    m.deletePoint(0);
    m.addPoint("tip", 0, 0, 0, 0, 0, 0, 0);
}

// The skeleton fixture with vertex 0 bound to the thumb (joint 3).
void buildBoundThumb(Model& m)
{
    // The binding is written straight into the vertex and is part of the starting state, so the
    // edit under test consists of the deletion alone.
    model_fixture::buildSkeleton(m);
    model_fixture::vertices(m)[0]->m_jointIndex = 3;
}

// The skeleton fixture without the arm's keyframe: the arm (joint 1) has two children and
// three bound vertices, and its deletion sends no keyframe records.
void buildBareArm(Model& m)
{
    model_fixture::buildSkeleton(m);
    m.removeSkelAnimKeyframe(0, 1, 1, false, true);
}

// The skeleton fixture with points on the arm (joint 1) between points on an earlier joint
// (the root) and a later one (the hand): 0 "tip" on the hand, 1 on the arm, 2 on the root,
// 3 on the arm.
void buildPointsAroundTheArm(Model& m)
{
    // Deleting joint 1 treats these points in three ways: those on the arm need another joint, the
    // one on the hand must follow it from index 2 to 1, and the one on the root stays. The arm's
    // points are 1 and 3, with point 2 between them, so they do not form one run of indexes.
    model_fixture::buildSkeleton(m);
    m.addPoint("elbow", 0, 1, 0, 0, 0, 0, 1);
    m.addPoint("base", 0, 0, 0, 0, 0, 0, 0);
    m.addPoint("wrist", 0, 2, 0, 0, 0, 0, 1);
}

// An edit of joint values followed by the caller's setupJoints.
std::function<void(Model&)> posed(std::function<void(Model&)> edit)
{
    // The edit is captured by value because the returned function outlives the parameter. Without
    // setupJoints the model would hold new local values beside matrices from before the edit.
    return [edit](Model& m) {
        edit(m);
        m.setupJoints();
    };
}

undo_harness::Case within(undo_harness::Case c, double tolerance)
{
    // The case is a copy, so the tolerance can be added to a brace-initialised row without
    // spelling out the members before it.
    c.tolerance = tolerance;
    return c;
}

undo_harness::Case noOp(undo_harness::Case c)
{
    // Marks an edit after which the model must equal its starting state, the flag that the
    // selection tests set with a trailing true.
    c.noOp = true;
    return c;
}

// Moving goes back by an offset; the skeleton comes back within rounding.
const double MOVE_TOLERANCE = 1e-12;

// The three components differ in size and sign, so a replay that swapped axes or dropped a sign
// would give another pose.
const double ROTATION[3] = {0.25, -0.5, 1.0};
const double TRANSLATION[3] = {3.0, -2.0, 0.5};

TEST(ModelUndoSkeleton, CreationAndDeletionRoundTrips)
{
    // The fixture's joints are root 0, arm 1, hand 2 and thumb 3, with hand and thumb both under
    // the arm. A joint that is added goes to the end of the list and gets index 4.
    expectRoundTrips({
        {"add root joint",
         model_fixture::buildSkeleton,
         [](Model& m) { m.addBoneJoint("new", 1, 2, 3, 0.1, 0.2, 0.3, -1); }},
        {"add joint under a turned parent",
         model_fixture::buildSkeleton,
         [](Model& m) { m.addBoneJoint("nail", 1, 2, 3, 0.1, 0.2, 0.3, 3); }},
        {"add two joints",
         model_fixture::buildSkeleton,
         [](Model& m) {
             // The second joint hangs under the first, so undo must remove b before a, and redo
             // must bring a back before b can name it as parent.
             int a = m.addBoneJoint("a", 1, 0, 0, 0, 0, 0, 0);
             m.addBoneJoint("b", 2, 0, 0, 0, 0, 0, a);
         }},
        {"add joint to an empty model",
         [](Model&) {},
         [](Model& m) { m.addBoneJoint("only", 0, 1, 0, 0, 0, 0, -1); }},
        {"delete leaf joint with a bound vertex", buildBoundThumb,
         [](Model& m) { m.deleteBoneJoint(3); }},
        {"delete joint with two children and three vertices", buildBareArm,
         [](Model& m) { m.deleteBoneJoint(1); }},
        {"delete joint with children, vertices and a keyframe", model_fixture::buildSkeleton,
         [](Model& m) { m.deleteBoneJoint(1); }},
        {"delete leaf joint with two keyframes", buildSkeletonPointOnRoot,
         [](Model& m) { m.deleteBoneJoint(2); }},
        {"delete joint with points on it, on an earlier and on a later joint",
         buildPointsAroundTheArm, [](Model& m) { m.deleteBoneJoint(1); }},
        {"add a joint, bind and key it and delete it",
         model_fixture::buildSkeleton,
         [](Model& m) {
             // Creation, binding, two keys and deletion share one operation. Undo passes them
             // backwards: the deletion has to put the joint back at 4 before the keys and the
             // binding are taken off it.
             int j = m.addBoneJoint("tmp", 0, 0, 1, 0, 0, 0, 2);
             m.setVertexBoneJoint(1, j);  // ends on the hand
             // The keys differ in frame and in their fourth argument, so the deletion has two
             // separate keys of this joint to deal with.
             m.setSkelAnimKeyframe(0, 2, j, true, 0.5, 0, 0);
             m.setSkelAnimKeyframe(0, 4, j, false, 0, 1, 0);
             m.deleteBoneJoint(j);
         }},
        {"delete joint whose ancestors are selected",
         [](Model& m) {
             buildBareArm(m);
             // Root and arm are both marked selected, so the joint that goes and comes back is a
             // selected one under a selected parent.
             model_fixture::joints(m)[0]->m_selected = true;
             model_fixture::joints(m)[1]->m_selected = true;
         },
         [](Model& m) { m.deleteBoneJoint(1); }},
        {"delete two joints",
         [](Model& m) {
             buildBareArm(m);
             // Gives the first of the two deletions a bound vertex to move, in addition to the
             // arm's own vertices.
             model_fixture::vertices(m)[0]->m_jointIndex = 3;
         },
         [](Model& m) {
             // The thumb goes first, so index 1 still means the arm in the next call. Undo runs
             // the other way: root and hand are left, the arm returns at 1 and makes three joints,
             // and then the thumb fits at 3. Put back first, it would lie past the end of a list
             // of two.
             m.deleteBoneJoint(3);
             m.deleteBoneJoint(1);  // the arm, whose children are now the hand alone
         }},
        {"add then delete a joint",
         model_fixture::buildSkeleton,
         [](Model& m) {
             // Two records of one operation refer to the same joint. It is outside the model both
             // after the edit and after the undo, held by the deletion record in the first case
             // and by the creation record in the second.
             int j = m.addBoneJoint("tmp", 0, 0, 1, 0, 0, 0, 3);
             m.setVertexBoneJoint(1, j);
             m.deleteBoneJoint(j);
         }},
    });
}

TEST(ModelUndoSkeleton, PropertyRoundTrips)
{
    expectRoundTrips({
        {"rename", model_fixture::buildSkeleton,
         [](Model& m) { m.setBoneJointName(2, "paw"); }},
        {"rename twice",
         model_fixture::buildSkeleton,
         [](Model& m) {
             // Name records do not merge, so undo goes from "claw" to "paw" and then to the first
             // name. Replayed in the wrong order it would end at "paw".
             m.setBoneJointName(2, "paw");
             m.setBoneJointName(2, "claw");
         }},
        // The joint setters leave the matrices to their caller, which derives them again.
        {"reparent to a sibling", model_fixture::buildSkeleton,
         posed([](Model& m) { m.setBoneJointParent(3, 2); })},
        {"make a root", model_fixture::buildSkeleton,
         posed([](Model& m) { m.setBoneJointParent(2, -1); })},
        {"rotation", model_fixture::buildSkeleton,
         posed([](Model& m) { m.setBoneJointRotation(1, ROTATION); })},
        {"translation", model_fixture::buildSkeleton,
         posed([](Model& m) { m.setBoneJointTranslation(3, TRANSLATION); })},
        {"rotation and translation of two joints",
         model_fixture::buildSkeleton,
         posed([](Model& m) {
             // The edit leaves three records, two for the root and one for the thumb, because
             // rotation and translation records do not merge. The matrices are derived once, after
             // the last of them. TRANSLATION serves as a rotation here simply as another set of
             // three numbers.
             m.setBoneJointRotation(0, ROTATION);
             m.setBoneJointTranslation(0, TRANSLATION);
             m.setBoneJointRotation(3, TRANSLATION);
         })},
        {"bind a vertex", model_fixture::buildSkeleton,
         [](Model& m) { m.setVertexBoneJoint(0, 3); }},
        {"unbind a vertex", model_fixture::buildSkeleton,
         [](Model& m) { m.setVertexBoneJoint(4, -1); }},
        {"bind one vertex twice and another once",
         model_fixture::buildSkeleton,
         [](Model& m) {
             // Binding records do merge. Vertex 5 must end with the joint it had at the start as
             // old and 3 as new, and as vertex 0 comes in between, its entry has to be found by
             // vertex and not by looking at the last one added.
             m.setVertexBoneJoint(5, 2);
             m.setVertexBoneJoint(0, 0);
             m.setVertexBoneJoint(5, 3);
         }},
    });
}

TEST(ModelUndoSkeleton, MoveRoundTrips)
{
    expectRoundTrips({
        within({"move a root", model_fixture::buildSkeleton,
                [](Model& m) { m.moveBoneJoint(0, 0.5, 0.5, 0.5); }},
               MOVE_TOLERANCE),
        within({"move a joint under a turned parent", model_fixture::buildSkeleton,
                [](Model& m) { m.moveBoneJoint(3, -1, 2, 0.25); }},
               MOVE_TOLERANCE),
        within({"move a joint with two children", model_fixture::buildSkeleton,
                [](Model& m) { m.moveBoneJoint(1, 1, 1, 1); }},
               MOVE_TOLERANCE),
        within({"drag a joint in two steps", model_fixture::buildSkeleton,
                [](Model& m) {
                    // Both positions are targets, not offsets: the second call moves the hand from
                    // (1, 2, 3) to (2, 2, 2). Undo must cover the whole way back to the start.
                    m.moveBoneJoint(2, 1, 2, 3);
                    m.moveBoneJoint(2, 2, 2, 2);
                }},
               MOVE_TOLERANCE),
        within({"move a joint and the vertex of the same index", model_fixture::buildSkeleton,
                [](Model& m) {
                    // Joint 1 and vertex 1 are moved in one operation. The records have to keep
                    // the two kinds apart, or the vertex's entry would be taken for the joint's
                    // because the indexes agree.
                    m.moveBoneJoint(1, 0, 3, 0);
                    m.moveVertex(1, 4, 4, 4);
                }},
               MOVE_TOLERANCE),
    });
}

// Edits that send a record although nothing changes; replaying it changes nothing either.
TEST(ModelUndoSkeleton, NoOpRoundTrips)
{
    // The hand's translation as the fixture sets it. If the fixture changes, this has to change
    // with it, or the case below is no longer a no-op.
    const double same[3] = {0.0, 1.0, 0.0};
    expectRoundTrips({
        noOp({"same name", model_fixture::buildSkeleton,
              [](Model& m) { m.setBoneJointName(1, "arm"); }}),
        noOp({"same parent", model_fixture::buildSkeleton,
              [](Model& m) { m.setBoneJointParent(3, 1); }}),
        noOp({"same translation", model_fixture::buildSkeleton,
              [same](Model& m) { m.setBoneJointTranslation(2, same); }}),
        noOp({"same joint for a vertex", model_fixture::buildSkeleton,
              [](Model& m) { m.setVertexBoneJoint(4, 1); }}),
        noOp(within({"move a joint to where it is", model_fixture::buildSkeleton,
                     [](Model& m) {
                         // The target is read from the model when the edit runs, so the case does
                         // not depend on the fixture's numbers. Computing the offset may still
                         // round, which is why a tolerance is added to the no-op mark.
                         double at[3];
                         m.getBoneJointCoords(3, at);
                         m.moveBoneJoint(3, at[0], at[1], at[2]);
                     }},
                    MOVE_TOLERANCE)),
    });
}

// Several skeleton operations in a row, undone one by one and redone: the index shifts of
// one operation must hold for the records of the others.
TEST(ModelUndoSkeleton, Sequences)
{
    using undo_harness::Sequence;
    // A step is an operation of its own and names joints by the index they have at that moment.
    // After "delete the arm" the hand is joint 1, so the next step deletes 1 again; after "delete
    // the hand" the thumb is joint 2, and the nail added under it becomes 3. Undoing must restore
    // these indexes step by step, or an older record would reach the wrong joint.
    const std::vector<Sequence> sequences = {
        {"add a joint, key it and delete it",
         buildSkeletonPointOnRoot,
         {
             {"add", [](Model& m) { m.addBoneJoint("tmp", 0, 0, 1, 0.1, 0, 0, 2); }},
             {"key",
              [](Model& m) {
                  // The steps are separate functions and cannot pass on the index that
                  // addBoneJoint returned. It is written out as 4, the first free one after joints
                  // 0 to 3.
                  m.setSkelAnimKeyframe(0, 2, 4, true, 0.5, 0, 0);
                  m.setSkelAnimKeyframe(0, 4, 4, false, 0, 1, 0);
              }},
             {"bind", [](Model& m) { m.setVertexBoneJoint(0, 4); }},
             {"delete", [](Model& m) { m.deleteBoneJoint(4); }},
         }},
        {"reparent, then delete the old parent",
         buildSkeletonPointOnRoot,
         {
             {"reparent", posed([](Model& m) { m.setBoneJointParent(3, 2); })},
             {"delete the arm", [](Model& m) { m.deleteBoneJoint(1); }},
             {"delete the hand", [](Model& m) { m.deleteBoneJoint(1); }},
         }},
        {"delete a joint, then add one under a joint that moved down",
         buildSkeletonPointOnRoot,
         {
             {"delete the hand", [](Model& m) { m.deleteBoneJoint(2); }},
             {"add under the thumb", [](Model& m) { m.addBoneJoint("nail", 1, 1, 1, 0, 0, 0, 2); }},
             {"bind", [](Model& m) { m.setVertexBoneJoint(3, 3); }},
         }},
        {"move, turn and delete",
         buildSkeletonPointOnRoot,
         {
             {"move the hand", [](Model& m) { m.moveBoneJoint(2, 1, 2, 3); }},
             {"turn the arm", posed([](Model& m) { m.setBoneJointRotation(1, ROTATION); })},
             {"delete the arm", [](Model& m) { m.deleteBoneJoint(1); }},
             {"rename", [](Model& m) { m.setBoneJointName(1, "paw"); }},
         },
         MOVE_TOLERANCE},
    };
    for (const Sequence& seq : sequences)
        undo_harness::expectSequence(seq);
}

// Undo of a move goes back by the offset, so the skeleton comes back within rounding.
TEST(ModelUndoSkeleton, MoveIsUndoneToTheOldOrigins)
{
    ModelProbe m;
    model_fixture::buildSkeleton(m);
    // Enabled after the fixture is built, so the undo below takes back the drag and not the
    // building of the skeleton.
    m.setUndoEnabled(true);
    // The matrices are copied, since the moves change the joints in place.
    std::vector<Matrix> before;
    for (const Model::Joint* j : m.m_joints)
        before.push_back(j->m_absolute);

    m.moveBoneJoint(1, 1, 2, 3);
    // The step from (1, 2, 3) to (-1, 0.5, 2) is an offset of (-2, -1.5, -1). The merged entry has
    // to hold the sum of both offsets; with the second alone, undo would stop at (1, 2, 3).
    m.moveBoneJoint(1, -1, 0.5, 2);  // one drag: merged into one entry
    m.operationComplete("drag");
    std::vector<Matrix> after;
    for (const Model::Joint* j : m.m_joints)
        after.push_back(j->m_absolute);

    // The second pass undoes a state that redo has produced, so an offset applied twice or a
    // rounding error that builds up would show here although the first pass succeeds.
    for (int pass = 0; pass < 2; ++pass)
    {
        m.undo();
        // Element e is read at row e / 4 and column e % 4, for instance 6 at (1, 2), so e from 0
        // to 15 covers the whole matrix.
        for (size_t j = 0; j < before.size(); ++j)
            for (int e = 0; e < 16; ++e)
                EXPECT_NEAR(m.m_joints[j]->m_absolute.get(e / 4, e % 4), before[j].get(e / 4, e % 4),
                            1e-9)
                    << "undo " << pass << " joint " << j;
        m.redo();
        for (size_t j = 0; j < after.size(); ++j)
            for (int e = 0; e < 16; ++e)
                EXPECT_NEAR(m.m_joints[j]->m_absolute.get(e / 4, e % 4), after[j].get(e / 4, e % 4),
                            1e-9)
                    << "redo " << pass << " joint " << j;
    }
}

// A refused edit sends nothing: the operation it stands in holds no record.
TEST(ModelUndoSkeleton, RefusedEditsSendNoRecord)
{
    // The fixture has four joints, so 4 is the first index that names none. Making the thumb the
    // parent of the arm is refused because the thumb already hangs under the arm, and the two
    // would form a loop.
    const struct
    {
        const char* name;
        std::function<void(Model&)> edit;
    } rows[] = {
        {"parent itself", [](Model& m) { m.setBoneJointParent(1, 1); }},
        {"parent a child", [](Model& m) { m.setBoneJointParent(1, 3); }},
        {"parent past the end", [](Model& m) { m.setBoneJointParent(1, 4); }},
        {"add under an absent parent", [](Model& m) { m.addBoneJoint("x", 0, 0, 0, 0, 0, 0, 4); }},
        {"delete a root with children", [](Model& m) { m.deleteBoneJoint(0); }},
        {"empty name", [](Model& m) { m.setBoneJointName(1, ""); }},
        {"bind to an absent joint", [](Model& m) { m.setVertexBoneJoint(0, 4); }},
    };
    for (const auto& row : rows)
    {
        Model m;
        model_fixture::buildSkeleton(m);
        m.setUndoEnabled(true);
        // Read after the fixture is built, so the comparison concerns the edit alone.
        const int records = ModelUndo::s_allocated;
        row.edit(m);
        // Compared before the operation is closed, so that what operationComplete does cannot
        // affect the count.
        EXPECT_EQ(ModelUndo::s_allocated, records) << row.name;
        // Closing an operation without records must not leave an empty step behind, or the user
        // would get an undo that does nothing.
        m.operationComplete(row.name);
        EXPECT_FALSE(m.canUndo()) << row.name;
    }
}

// ---- records on their own --------------------------------------------------------

TEST(ModelUndoSkeleton, SizesAreFixedButForVertexBindings)
{
    MU_AddBoneJoint add;
    MU_DeleteBoneJoint del;
    MU_SetJointName name;
    MU_SetJointParent parent;
    MU_SetJointRotation rot;
    MU_SetJointTranslation trans;
    MU_SetVertexBoneJoint bind;
    // Creation and deletion records report the same size, as do the rotation and translation ones.
    // The tests pin exact numbers, so a change to what size() counts has to be repeated here.
    EXPECT_EQ(add.size(), 468u);
    EXPECT_EQ(del.size(), 468u);
    EXPECT_EQ(name.size(), 16u);
    EXPECT_EQ(parent.size(), 16u);
    EXPECT_EQ(rot.size(), 56u);
    EXPECT_EQ(trans.size(), 56u);
    EXPECT_EQ(bind.size(), 8u);
    // Four different vertices give 8 + 4 * 12 = 56. The fifth call names vertex 2 again and must
    // leave that number alone.
    for (unsigned v = 0; v < 4; ++v)
        bind.setVertexBoneJoint(v, 1, -1);
    bind.setVertexBoneJoint(2, 0, 1);  // held vertex: no new entry
    EXPECT_EQ(bind.size(), 56u);
}

TEST(ModelUndoSkeleton, OnlyVertexBindingsMerge)
{
    MU_AddBoneJoint add, add2;
    MU_DeleteBoneJoint del, del2;
    MU_SetJointName name, name2;
    MU_SetJointParent parent, parent2;
    MU_SetJointRotation rot, rot2;
    MU_SetJointTranslation trans, trans2;
    const struct
    {
        // The partners have the same type, so a refusal comes from the record's own rule and not
        // from a type mismatch.
        const char* name;
        Undo* older;
        Undo* newer;
    } never[] = {
        {"add", &add, &add2},       {"delete", &del, &del2},      {"name", &name, &name2},
        {"parent", &parent, &parent2}, {"rotation", &rot, &rot2}, {"translation", &trans, &trans2},
    };
    for (const auto& row : never)
    {
        EXPECT_FALSE(row.older->combine(row.newer)) << row.name;
        EXPECT_FALSE(row.older->combine(nullptr)) << row.name;
    }

    MU_SetVertexBoneJoint bind;
    // The arguments are vertex, new joint, old joint. Merged with the next record, vertex 5 runs
    // from 0 (old) to 2 (new), and the 1 in between disappears.
    bind.setVertexBoneJoint(5, 1, 0);
    MU_SetVertexBoneJoint* newer = new MU_SetVertexBoneJoint;
    newer->setVertexBoneJoint(5, 2, 1);
    newer->setVertexBoneJoint(6, 2, -1);
    EXPECT_FALSE(bind.combine(nullptr));
    EXPECT_FALSE(bind.combine(&name));
    EXPECT_TRUE(bind.combine(newer));
    // Released before the merged record is replayed, so the entries that were taken over must be
    // copies and not references into this record.
    newer->release();
    EXPECT_EQ(bind.size(), 8u + 2 * 12u);

    // Vertex 5 goes back to the joint it had before the first change.
    Model m;
    model_fixture::buildSkeleton(m);
    // The records are replayed directly on a model whose history was not switched on; undo and
    // redo need nothing from it but the model itself.
    bind.redo(&m);
    EXPECT_EQ(m.getVertexBoneJoint(5), 2);
    EXPECT_EQ(m.getVertexBoneJoint(6), -1);  // out of range: refused by the model
    bind.undo(&m);
    EXPECT_EQ(m.getVertexBoneJoint(5), 0);
}

TEST(ModelUndoSkeleton, RotationAndTranslationSettersSkipNullTriples)
{
    Model m;
    model_fixture::buildSkeleton(m);
    // The pointer stays good across the replays, since they write the joint's values in place and
    // do not replace the joint.
    const Model::Joint* arm = model_fixture::joints(m)[1];
    const double v[3] = {7, 8, 9};
    const std::vector<double> zero = {0, 0, 0};
    const std::vector<double> seven = {7, 8, 9};

    MU_SetJointRotation rot;
    // The arguments are index, new triple, old triple. Redo runs first and writes 7, 8, 9, so the
    // zeros that undo writes next are seen as a change.
    rot.setJointRotation(1, v, nullptr);  // the old triple stays (0, 0, 0)
    rot.redo(&m);
    EXPECT_EQ(std::vector<double>(arm->m_localRotation, arm->m_localRotation + 3), seven);
    rot.undo(&m);
    EXPECT_EQ(std::vector<double>(arm->m_localRotation, arm->m_localRotation + 3), zero);

    MU_SetJointTranslation trans;
    // The other way round from the rotation: the old triple has the values, so undo runs first and
    // redo then has to overwrite them with zeros.
    trans.setJointTranslation(1, nullptr, v);  // the new triple stays (0, 0, 0)
    trans.undo(&m);
    EXPECT_EQ(std::vector<double>(arm->m_localTranslation, arm->m_localTranslation + 3), seven);
    trans.redo(&m);
    EXPECT_EQ(std::vector<double>(arm->m_localTranslation, arm->m_localTranslation + 3), zero);
}

TEST(ModelUndoSkeleton, JointRecordsFreeOnlyTheJointTheyHold)
{
    Model::Joint* held = Model::Joint::get();
    MU_DeleteBoneJoint del;
    // In its done state a deletion record owns the joint, because the model has given it up.
    del.deleteBoneJoint(2, held);
    del.redoRelease();
    // Exactly once: a joint listed twice in the recycle list could be handed out to two owners.
    EXPECT_EQ(std::count(Model::Joint::s_recycle.begin(), Model::Joint::s_recycle.end(), held), 1);

    Model::Joint* inModel = Model::Joint::get();
    MU_AddBoneJoint add;
    add.addBoneJoint(2, inModel);  // done state: the joint is the model's
    // Both release calls are made because neither may free a joint that belongs to the model,
    // whichever way the record is discarded.
    add.undoRelease();
    add.redoRelease();
    EXPECT_EQ(std::count(Model::Joint::s_recycle.begin(), Model::Joint::s_recycle.end(), inModel),
              0);
    // No model has really taken this joint, and the record rightly left it alone, so the test
    // gives it back itself.
    inModel->release();
}

// Undo of a deletion puts the joint's points back once the joint is back, and only then.
// Points send no record, so one may be gone by then: an index out of range is skipped.
TEST(ModelUndoSkeleton, DeletionUndoPutsPointsBackOnlyWithTheJoint)
{
    // The rows isolate the two reasons to refuse. Index 4 is a valid place to insert, directly
    // after joints 0 to 3, so only the animation mode stands in the way; index 9 is refused
    // outside any animation mode because it lies past the end.
    const struct
    {
        const char* name;
        Model::AnimationMode mode;
        unsigned index;
    } refused[] = {
        {"in an animation mode", Model::ANIMMODE_SKELETAL, 4},
        {"past the joint list", Model::ANIMMODE_NONE, 9},
    };
    for (const auto& row : refused)
    {
        ModelProbe m;
        model_fixture::buildSkeleton(m);  // point 0 on the hand
        MU_DeleteBoneJoint del;
        del.deleteBoneJoint(row.index, Model::Joint::get());
        // Tells the record that point 0 was on the deleted joint. The point is really on joint 2,
        // so it changes if the undo goes on to the points after the joint was refused.
        del.addPointJoint(0, row.index);
        // The mode is set in the field directly and just for the undo, so the checks that follow
        // run on a model in its normal mode.
        m.m_animationMode = row.mode;
        del.undo(&m);
        m.m_animationMode = Model::ANIMMODE_NONE;
        EXPECT_EQ(m.getBoneJointCount(), model_fixture::SKELETON_JOINTS) << row.name;
        EXPECT_EQ(m.m_points[0]->m_jointIndex, 2) << row.name;
        // The refused undo left the joint with the record, so it is discarded here like an undone
        // one that still owns its joint.
        del.undoRelease();
    }

    ModelProbe m;
    model_fixture::buildSkeleton(m);
    Model::Joint* fifth = Model::Joint::get();
    MU_DeleteBoneJoint del;
    // Index 4 equals the number of joints, the last position that is accepted, and puts the joint
    // at the end of the list.
    del.deleteBoneJoint(4, fifth);
    // An index far past the single point, entered before the valid one: skipping it must not keep
    // point 0 from being put back.
    del.addPointJoint(1u << 28, 4);
    del.addPointJoint(0, 4);
    // From here on the joint belongs to the model, so in contrast to the refused rows the record
    // is not asked to release it.
    del.undo(&m);
    ASSERT_EQ(m.getBoneJointCount(), model_fixture::SKELETON_JOINTS + 1);
    EXPECT_EQ(m.m_joints[4], fifth);
    // An assertion that ends the test, because the next line reads element 0.
    ASSERT_EQ(m.m_points.size(), 1u);
    EXPECT_EQ(m.m_points[0]->m_jointIndex, 4);
}

// ---- through the model's history ---------------------------------------------------

TEST(ModelUndoSkeleton, TwoRenamesStayTwoRecordsAndUndoEndsAtTheOldestName)
{
    Model m;
    model_fixture::buildSkeleton(m);
    m.setUndoEnabled(true);
    // Both renames fall into one operation but remain two records. Undo has to replay them last to
    // first, b to a to arm, and redo first to last; with the orders swapped they would end at "a".
    m.setBoneJointName(1, "a");
    m.setBoneJointName(1, "b");
    m.operationComplete("rename");
    m.undoCurrent();  // nothing open: no effect
    m.undo();
    EXPECT_STREQ(m.getBoneJointName(1), "arm");
    m.redo();
    EXPECT_STREQ(m.getBoneJointName(1), "b");
}

TEST(ModelUndoSkeleton, DiscardedCreationAndTrimmedDeletionReturnTheirJoints)
{
    // Taken before the model exists and compared after the inner block has destroyed it, so a
    // joint or record that nobody gave back shows as a difference.
    const Counts baseline = counts();
    {
        ModelProbe m;
        model_fixture::buildSkeleton(m);
        m.setUndoEnabled(true);
        m.addBoneJoint("new", 0, 0, 0, 0, 0, 0, -1);
        m.operationComplete("add");
        // The pointer is kept now, because after the undo the joint is no longer in the model's
        // list; the creation record holds it.
        Model::Joint* added = m.m_joints.back();
        m.undo();
        m.setBoneJointName(0, "trunk");  // drops the undone creation
        EXPECT_EQ(Model::Joint::s_recycle.front(), added);

        // Room for one operation. The rename to "trunk" is still open at this point and is closed
        // together with the deletion that follows, so both count as one.
        m.setUndoCountLimit(1);
        Model::Joint* thumb = m.m_joints[3];
        m.deleteBoneJoint(3);
        m.operationComplete("delete");
        // The deletion can still be undone, so the thumb must not be up for reuse yet. It may go
        // back once the next completed operation pushes the deletion out of the history.
        EXPECT_NE(Model::Joint::s_recycle.front(), thumb);
        m.setBoneJointName(0, "stem");
        m.operationComplete("rename");  // trims the deletion
        EXPECT_EQ(Model::Joint::s_recycle.front(), thumb);
    }
    EXPECT_TRUE(counts() == baseline) << describe(counts());
}

// In an animation mode the raw back-ends refuse: the joint stays where it is, and neither
// a later replay nor discarding the record frees or inserts it twice.
TEST(ModelUndoSkeleton, RefusedReplaysLeaveTheJointWhereItIs)
{
    const Counts baseline = counts();
    {
        ModelProbe m;
        model_fixture::buildSkeleton(m);
        m.setUndoEnabled(true);
        m.addBoneJoint("new", 0, 0, 0, 0, 0, 0, -1);
        m.operationComplete("add");
        Model::Joint* added = m.m_joints.back();

        // Set directly around the undo, so the history asks for a replay that the model refuses.
        // The history still moves on: the creation now counts as undone while its joint is in the
        // model.
        m.m_animationMode = Model::ANIMMODE_SKELETAL;
        m.undo();
        m.m_animationMode = Model::ANIMMODE_NONE;
        EXPECT_EQ(m.m_joints.back(), added);
        m.redo();  // nothing to put back
        // Five joints, the fixture's four and the added one. A redo that inserted without checking
        // would make it six, with the same joint listed twice.
        EXPECT_EQ(m.getBoneJointCount(), model_fixture::SKELETON_JOINTS + 1);

        Model::Joint* thumb = m.m_joints[3];
        m.deleteBoneJoint(3);
        m.operationComplete("delete");
        m.m_animationMode = Model::ANIMMODE_FRAME;
        m.undo();  // refused: the record keeps the thumb
        m.m_animationMode = Model::ANIMMODE_NONE;
        // Still four, that is five less the thumb: the refused undo has not put it back.
        EXPECT_EQ(m.getBoneJointCount(), model_fixture::SKELETON_JOINTS);
        m.setBoneJointName(0, "drop the redo side");
        // The deletion counts as undone and is dropped by the rename, yet its joint never returned
        // to the model. The record must therefore free it, going by what it holds and not by which
        // side of the history it was on.
        EXPECT_EQ(Model::Joint::s_recycle.front(), thumb);
    }
    EXPECT_TRUE(counts() == baseline) << describe(counts());
}

}  // namespace
