// Undo records of edits inside animations: keyframes, frame vertex positions, frames of frame
// animations and the frame vertex count, through the round-trip harness and one by one
// (merging, sizes, the objects they keep, and what their replay shows).

#include "mm3dlib/modelundo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "mm3dlib/log.h"
#include "tests/mm3dlib/model_fixture.h"
#include "tests/mm3dlib/undo_harness.h"

namespace
{
using namespace model_fixture;
using undo_harness::counts;
using undo_harness::Counts;
using undo_harness::describe;

const Model::AnimationMode NONE = Model::ANIMMODE_NONE;
const Model::AnimationMode SKEL = Model::ANIMMODE_SKELETAL;
const Model::AnimationMode FRAME = Model::ANIMMODE_FRAME;

using undo_harness::expectRoundTrips;

// Returns a setup function that builds the animated fixture and shows one frame. The animation has
// to become current first, because the frame number applies to the current animation.
std::function<void(Model&)> showing(Model::AnimationMode kind, unsigned index, unsigned frame)
{
    return [kind, index, frame](Model& m) {
        buildAnimations(m);
        m.setCurrentAnimation(kind, index);
        m.setCurrentAnimationFrame(frame);
    };
}

// Like showing, but for a model that is already built: it describes the view a case expects after
// a replay. The tables pass two of these at the end of a row, the first for undo and the second
// for redo.
undo_harness::StateFn showFrame(Model::AnimationMode kind, unsigned index, unsigned frame)
{
    return [kind, index, frame](Model& m) {
        m.setCurrentAnimation(kind, index);
        m.setCurrentAnimationFrame(frame);
    };
}

// Cuts a frame's vertex list to `length` entries.
void shorten(Model& m, unsigned anim, unsigned frame, unsigned length)
{
    // Works on the model's own list, past the setters, so no undo record arises and the other
    // frames keep their length. A list that is already short enough stays as it is.
    Model::FrameAnimVertexList& list = *frameAnims(m)[anim]->m_frames[frame];
    while (list.size() > length)
    {
        // The list holds plain pointers, so the vertex has to go back to its pool before pop_back
        // drops the pointer. Otherwise it would still count as in use.
        list.back()->release();
        list.pop_back();
    }
}

// The animated fixture with short lists in "morph": frame 1 holds 1 entry, frame 2 holds 3.
void buildShortLists(Model& m)
{
    buildAnimations(m);
    // Vertex 3 is now past the end of both shortened lists. Moving it makes frame 1 grow by three
    // entries and frame 2 by one.
    shorten(m, 0, 1, 1);
    shorten(m, 0, 2, 3);
}

// Closes the current operation. Edits made afterwards form an undo step of their own, and one call
// of undo takes back no more than one such step.
void complete(Model& m)
{
    m.operationComplete("edit");
}


// Counts the frame vertices that a model or an undo record still holds. The allocation count alone
// would not show a release, because a released vertex stays allocated and waits in s_recycle for
// its next use.
int frameVerticesInUse()
{
    return Model::FrameAnimVertex::s_allocated - (int)Model::FrameAnimVertex::s_recycle.size();
}

// Tells whether a vertex has been released to the pool. Only the address is compared, so this can
// be asked of a vertex that has left the model.
bool pooled(const Model::FrameAnimVertex* v)
{
    return std::find(Model::FrameAnimVertex::s_recycle.begin(),
                     Model::FrameAnimVertex::s_recycle.end(),
                     v) != Model::FrameAnimVertex::s_recycle.end();
}

// ---- round trips ------------------------------------------------------------------

TEST(ModelUndoKeyframe, KeyframeRoundTrips)
{
    // The arguments of setSkelAnimKeyframe are animation, frame, joint, true for rotation or false
    // for translation, and three values. Rows that give no view at the end leave that part to the
    // harness; the others name the frame to be shown after undo and redo.
    expectRoundTrips({
        {"new rotation keyframe", buildAnimations,
         [](Model& m) { m.setSkelAnimKeyframe(1, 4, 0, true, 0.1, 0.2, 0.3); }},
        {"existing keyframe", buildAnimations,
         [](Model& m) { m.setSkelAnimKeyframe(1, 2, 1, true, 9, 8, 7); }},
        {"keyframes of three joints at one frame",
         buildAnimations,
         [](Model& m) {
             // The joints come as 2, 0, 1 on purpose. The three edits share animation, frame and
             // kind, so they fit in one record, whose result must not depend on the order of the
             // calls.
             m.setSkelAnimKeyframe(1, 5, 2, true, 1, 1, 1);
             m.setSkelAnimKeyframe(1, 5, 0, true, 2, 2, 2);
             m.setSkelAnimKeyframe(1, 5, 1, true, 3, 3, 3);
         }},
        {"new keyframe set twice",
         buildAnimations,
         [](Model& m) {
             m.setSkelAnimKeyframe(1, 4, 0, true, 0.1, 0.2, 0.3);
             m.setSkelAnimKeyframe(1, 4, 0, true, 0.4, 0.5, 0.6);
         }},
        {"existing keyframe set twice",
         buildAnimations,
         [](Model& m) {
             // This keyframe exists in the fixture, so undo has to restore the fixture's values.
             // Going back to 5, 5, 5 or removing the keyframe would both be wrong.
             m.setSkelAnimKeyframe(0, 3, 2, false, 5, 5, 5);
             m.setSkelAnimKeyframe(0, 3, 2, false, 6, 6, 6);
         }},
        {"translation and rotation at one frame",
         buildAnimations,
         [](Model& m) {
             // Animation, frame and joint agree but the kind does not, so these edits need two
             // records. Undoing one must leave the keyframe of the other kind alone.
             m.setSkelAnimKeyframe(1, 2, 1, false, 1, 2, 3);
             m.setSkelAnimKeyframe(1, 2, 1, true, 4, 5, 6);
         }},
        {"keyframe insertion order",
         buildAnimations,
         [](Model& m) {
             // Joint 0 receives keyframes of both kinds at frames 3, 1, 3, 0 and 1. They do not
             // arrive in ascending order, so redo has to arrive at the same lists as the original
             // calls did.
             m.setSkelAnimKeyframe(2, 3, 0, true, 1, 0, 0);
             m.setSkelAnimKeyframe(2, 1, 0, false, 2, 0, 0);
             m.setSkelAnimKeyframe(2, 3, 0, false, 3, 0, 0);
             m.setSkelAnimKeyframe(2, 0, 0, true, 4, 0, 0);
             m.setSkelAnimKeyframe(2, 1, 0, true, 5, 0, 0);
         }},
        {"keyframe at the frame shown", showing(SKEL, 1, 4),
         [](Model& m) { m.setSkelAnimKeyframe(1, 4, 0, true, 0.5, 0, 0); }, false,
         showFrame(SKEL, 1, 4), showFrame(SKEL, 1, 4)},
        {"keyframe of another animation than the one shown", showing(FRAME, 0, 2),
         [](Model& m) { m.setSkelAnimKeyframe(1, 3, 2, false, 1, 1, 1); }, false,
         showFrame(SKEL, 1, 3), showFrame(SKEL, 1, 3)},
        {"the values it has", buildAnimations,
         [](Model& m) { m.setSkelAnimKeyframe(1, 6, 1, true, -0.5, 0, 0); }, true},
        {"refused keyframes around an accepted one",
         buildAnimations,
         [](Model& m) {
             // Frame 8, joint JOINTS and animation 3 are each one past the last valid index. Only
             // the rotation of joint 2 at frame 7 is accepted. The deletions fail because that
             // frame has no translation for the joint and because frame 8 does not exist.
             m.setSkelAnimKeyframe(1, 8, 0, true, 1, 1, 1);
             m.setSkelAnimKeyframe(1, 0, JOINTS, true, 1, 1, 1);
             m.setSkelAnimKeyframe(3, 0, 0, true, 1, 1, 1);
             m.setSkelAnimKeyframe(1, 7, 2, true, 1, 1, 1);
             m.deleteSkelAnimKeyframe(1, 7, 2, false);
             m.deleteSkelAnimKeyframe(1, 8, 2, true);
         }},
    });
}

TEST(ModelUndoKeyframe, KeyframeDeletionRoundTrips)
{
    expectRoundTrips({
        {"delete keyframe", buildAnimations,
         [](Model& m) { m.deleteSkelAnimKeyframe(1, 2, 1, true); }},
        {"delete two keyframes of one animation",
         buildAnimations,
         [](Model& m) {
             // Two deletions in one animation merge into one record even though their frames
             // differ. The next row uses two animations, which keeps the records apart.
             m.deleteSkelAnimKeyframe(1, 2, 1, true);
             m.deleteSkelAnimKeyframe(1, 6, 1, true);
         }},
        {"delete keyframes of two animations",
         buildAnimations,
         [](Model& m) {
             m.deleteSkelAnimKeyframe(0, 0, 0, true);
             m.deleteSkelAnimKeyframe(1, 6, 1, true);
         }},
        {"delete, then set again",
         buildAnimations,
         [](Model& m) {
             // The new keyframe takes the place of the deleted one. Undo has to remove it before
             // it puts the old one back, or two keyframes would claim frame 2 of joint 1.
             m.deleteSkelAnimKeyframe(1, 2, 1, true);
             m.setSkelAnimKeyframe(1, 2, 1, true, 3, 3, 3);
         }},
        {"set a new one, then delete it",
         buildAnimations,
         [](Model& m) {
             m.setSkelAnimKeyframe(1, 4, 0, true, 0.1, 0.2, 0.3);
             m.deleteSkelAnimKeyframe(1, 4, 0, true);
         },
         true},
        {"delete the selected joints' keyframes at the frame shown",
         [](Model& m) {
             // showing returns a function, which is called here at once. The joints are selected
             // after the frame is set, as deleteSelected needs both to know which keyframes to
             // delete.
             showing(SKEL, 0, 2)(m);
             m.selectBoneJoint(1);
             m.selectBoneJoint(2);
         },
         [](Model& m) { m.deleteSelected(); }},
        // Undo and redo end on the frame of the keyframe they walked last.
        {"delete keyframes of another animation", showing(SKEL, 0, 1),
         [](Model& m) {
             m.deleteSkelAnimKeyframe(1, 2, 1, true);
             m.deleteSkelAnimKeyframe(1, 6, 1, true);
         },
         false, showFrame(SKEL, 1, 2), showFrame(SKEL, 1, 6)},
    });
}

// The arguments of setFrameAnimVertexCoords are animation, frame, vertex and position. Moves
// within one frame can share a record, while moves in different frames cannot, so the rows cover
// both.
TEST(ModelUndoKeyframe, FrameVertexRoundTrips)
{
    expectRoundTrips({
        {"move frame vertex", buildAnimations,
         [](Model& m) { m.setFrameAnimVertexCoords(0, 1, 2, 5, 5, 5); }},
        {"move one vertex twice",
         buildAnimations,
         [](Model& m) {
             m.setFrameAnimVertexCoords(0, 1, 2, 5, 5, 5);
             m.setFrameAnimVertexCoords(0, 1, 2, 6, 6, 6);
         }},
        {"move vertices of one frame",
         buildAnimations,
         [](Model& m) {
             m.setFrameAnimVertexCoords(1, 0, 3, 5, 5, 5);
             m.setFrameAnimVertexCoords(1, 0, 0, 6, 6, 6);
         }},
        {"move vertices of two frames",
         buildAnimations,
         [](Model& m) {
             m.setFrameAnimVertexCoords(0, 0, 3, 5, 5, 5);
             m.setFrameAnimVertexCoords(0, 2, 3, 6, 6, 6);
         }},
        {"move past the end of a short list", buildShortLists,
         [](Model& m) { m.setFrameAnimVertexCoords(0, 1, 3, 5, 5, 5); }},
        {"move within and past the end of a short list",
         buildShortLists,
         [](Model& m) {
             // Frame 2 holds three entries here, so vertex 1 is inside the list and vertex 3 makes
             // it grow to four. Undo has to return vertex 1 to its position before the first of
             // its two moves and cut the list back to three.
             m.setFrameAnimVertexCoords(0, 2, 1, 4, 4, 4);
             m.setFrameAnimVertexCoords(0, 2, 3, 5, 5, 5);
             m.setFrameAnimVertexCoords(0, 2, 1, 6, 6, 6);
         }},
        {"move through the frame shown", showing(FRAME, 1, 1),
         [](Model& m) { m.moveVertex(2, 7, 8, 9); }},
        {"move while a skeletal animation is shown", showing(SKEL, 1, 3),
         [](Model& m) { m.setFrameAnimVertexCoords(1, 1, 0, 5, 5, 5); }, false,
         showFrame(FRAME, 1, 1), showFrame(FRAME, 1, 1)},
        {"the position it has", buildAnimations,
         [](Model& m) { m.setFrameAnimVertexCoords(0, 2, 1, 21, 2, -1); }, true},
        {"refused moves around an accepted one",
         buildAnimations,
         [](Model& m) {
             // The first three calls each go one past a valid index: there are two frame
             // animations, three frames in animation 0, and VERTICES vertices. Only the last call
             // makes a record.
             m.setFrameAnimVertexCoords(2, 0, 0, 1, 1, 1);
             m.setFrameAnimVertexCoords(0, 3, 0, 1, 1, 1);
             m.setFrameAnimVertexCoords(0, 0, VERTICES, 1, 1, 1);
             m.setFrameAnimVertexCoords(0, 0, 1, 1, 1, 1);
         }},
    });
}

// The fixture has three frames in animation 0 and two in animation 1. A count of 5 for animation 0
// therefore adds two frames and a count of 1 removes two, while 0 leaves an animation that has no
// frames at all.
TEST(ModelUndoKeyframe, FrameRoundTrips)
{
    expectRoundTrips({
        {"add frames", buildAnimations, [](Model& m) { m.setAnimFrameCount(FRAME, 0, 5); }},
        {"remove frames", buildAnimations, [](Model& m) { m.setAnimFrameCount(FRAME, 0, 1); }},
        {"remove every frame", buildAnimations, [](Model& m) { m.setAnimFrameCount(FRAME, 1, 0); }},
        {"frames for a new animation",
         buildAnimations,
         [](Model& m) {
             // The new animation gets index 2, behind the two of the fixture, and has to have
             // frames before a vertex can be moved. Undo runs the other way: first the position,
             // then the frames, then the animation.
             m.addAnimation(FRAME, "grow");
             m.setAnimFrameCount(FRAME, 2, 2);
             m.setFrameAnimVertexCoords(2, 1, 1, 3, 3, 3);
         }},
        {"more frames, then fewer",
         buildAnimations,
         [](Model& m) {
             // Two frames become four and then one, so the second call removes both new frames and
             // one of the old ones. Records for adding and deleting do not merge, and undo has to
             // insert all three again before it takes the two new ones out.
             m.setAnimFrameCount(FRAME, 1, 4);
             m.setAnimFrameCount(FRAME, 1, 1);
         }},
        // Undo and redo show frame 0 of the animation.
        {"remove frames while one is shown", showing(FRAME, 0, 2),
         [](Model& m) { m.setAnimFrameCount(FRAME, 0, 1); }, false, showFrame(FRAME, 0, 0),
         showFrame(FRAME, 0, 0)},
        {"add frames while another kind is shown", showing(SKEL, 2, 1),
         [](Model& m) { m.setAnimFrameCount(FRAME, 1, 3); }, false, showFrame(FRAME, 1, 0),
         showFrame(FRAME, 1, 0)},
    });
}

// The vertex count applies to the frames of both frame animations, not to a single list. With the
// short lists, a count of 2 lengthens the frame that has one entry while it shortens the others.
TEST(ModelUndoKeyframe, FrameVertexCountRoundTrips)
{
    expectRoundTrips({
        {"fewer frame vertices", buildAnimations, [](Model& m) { m.setFrameAnimVertexCount(2); }},
        {"more frame vertices", buildAnimations, [](Model& m) { m.setFrameAnimVertexCount(6); }},
        {"none", buildAnimations, [](Model& m) { m.setFrameAnimVertexCount(0); }},
        {"lists of several lengths", buildShortLists,
         [](Model& m) { m.setFrameAnimVertexCount(2); }},
        {"fewer, then more",
         buildAnimations,
         [](Model& m) {
             // Going from 4 to 1 cuts original entries, and going to 5 then fills their places
             // with new ones. Count records do not merge, so undo first removes the new entries
             // and then brings the original ones back.
             m.setFrameAnimVertexCount(1);
             m.setFrameAnimVertexCount(5);
         }},
        {"the count they have", buildAnimations,
         [](Model& m) { m.setFrameAnimVertexCount(VERTICES); }, true},
    });
}

TEST(ModelUndoKeyframe, SequenceOfEditsInsideAnimations)
{
    // Each row is an operation of its own, and later rows build on earlier ones. Vertex 2 of frame
    // 1 is past the end of a list with one entry, and frame 3 of animation 0 exists only after
    // "more frames". A replay that left one step half done would show up in the steps after it.
    undo_harness::expectSequence({
        "inside animations",
        buildShortLists,
        {
            {"keyframes",
             [](Model& m) {
                 m.setSkelAnimKeyframe(2, 3, 1, true, 1, 2, 3);
                 m.setSkelAnimKeyframe(2, 3, 0, true, 4, 5, 6);
             }},
            {"more keyframes", [](Model& m) { m.setSkelAnimKeyframe(2, 1, 1, true, 7, 8, 9); }},
            {"delete one", [](Model& m) { m.deleteSkelAnimKeyframe(2, 3, 1, true); }},
            {"set it again", [](Model& m) { m.setSkelAnimKeyframe(2, 3, 1, true, 0, 0, 1); }},
            {"fewer frames", [](Model& m) { m.setAnimFrameCount(SKEL, 2, 2); }},
            {"positions", [](Model& m) { m.setFrameAnimVertexCoords(0, 1, 2, 9, 9, 9); }},
            {"fewer vertices", [](Model& m) { m.setFrameAnimVertexCount(2); }},
            {"more frames", [](Model& m) { m.setAnimFrameCount(FRAME, 0, 4); }},
            {"more vertices", [](Model& m) { m.setFrameAnimVertexCount(5); }},
            {"positions past the old end", [](Model& m) { m.setFrameAnimVertexCoords(0, 3, 3, 1, 1, 1); }},
            {"no frames", [](Model& m) { m.setAnimFrameCount(FRAME, 0, 0); }},
        },
    });
}

// ---- replay order and what it shows --------------------------------------------------

TEST(ModelUndoKeyframe, KeyframeEntriesAreReplayedInAscendingJointOrder)
{
    Model m;
    buildAnimations(m);
    // These zero keyframes are made before undo is enabled, so they become the old values. Without
    // them the later keyframes would be new, and undo would remove them instead of writing the
    // zeros that the log is searched for.
    for (unsigned j = 0; j < JOINTS; ++j)
        m.setSkelAnimKeyframe(1, 5, j, true, 0, 0, 0);
    m.setUndoEnabled(true);
    for (unsigned j : {2u, 0u, 1u})
        m.setSkelAnimKeyframe(1, 5, j, true, j, j, j);
    complete(m);

    // The order of the replay cannot be seen in the final state, so it is read from the debug log
    // on stderr. Debug output is turned off again before the first ASSERT, which could leave the
    // test early.
    log_enable_debug(true);
    testing::internal::CaptureStderr();
    m.undo();
    const std::string out = testing::internal::GetCapturedStderr();
    log_enable_debug(false);
    // The position of each message stands for its turn in the replay. The text must match the log
    // exactly, so a change to the wording of that message has to be made here too.
    const size_t j0 = out.find("set rotation of 0 (0.000000,0.000000,0.000000) at frame 5");
    const size_t j1 = out.find("set rotation of 1 (0.000000,0.000000,0.000000) at frame 5");
    const size_t j2 = out.find("set rotation of 2 (0.000000,0.000000,0.000000) at frame 5");
    // npos is the largest size_t value, so a message that was not found would pass as the greater
    // side of the comparisons below. The presence of all three is checked first for that reason.
    ASSERT_NE(j0, std::string::npos) << out;
    ASSERT_NE(j1, std::string::npos) << out;
    ASSERT_NE(j2, std::string::npos) << out;
    EXPECT_LT(j0, j1);
    EXPECT_LT(j1, j2);
}

// A new keyframe set twice stays new: undo removes it and gives it back to its pool, redo
// makes it again with the latest values.
TEST(ModelUndoKeyframe, NewKeyframeSetTwiceIsUndoneByRemovingIt)
{
    ModelProbe m;
    buildAnimations(m);
    m.setUndoEnabled(true);
    m.setSkelAnimKeyframe(1, 4, 0, true, 1, 1, 1);
    // The address is kept to show later that undo releases this very object.
    const Model::Keyframe* made = m.m_skelAnims[1]->m_keyframesByJoint[0][0];
    m.setSkelAnimKeyframe(1, 4, 0, true, 2, 2, 2);
    complete(m);
    m.undo();
    EXPECT_FALSE(m.hasSkelAnimKeyframe(1, 4, 0, true));
    // The front of s_recycle is the keyframe released last. Had undo only put back the values 1,
    // 1, 1, the keyframe would still be in the model.
    EXPECT_EQ(Model::Keyframe::s_recycle.front(), made);
    m.redo();
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(m.getSkelAnimKeyframe(1, 4, 0, true, x, y, z));
    EXPECT_EQ(x, 2.0);
}

// Two deletions in one operation merge; undo puts the later one back first and shows the
// frame of the earlier one, redo ends on the later one.
TEST(ModelUndoKeyframe, DeletedKeyframesComeBackLastFirst)
{
    ModelProbe m;
    buildAnimations(m);
    // Animation 0 is shown at the start, so the view can reach animation 1 only through the
    // replay.
    showQuietly(m, SKEL, 0, 1);
    m.setUndoEnabled(true);
    ASSERT_TRUE(m.deleteSkelAnimKeyframe(1, 2, 1, true));
    ASSERT_TRUE(m.deleteSkelAnimKeyframe(1, 6, 1, true));
    complete(m);

    log_enable_debug(true);
    testing::internal::CaptureStderr();
    m.undo();
    const std::string out = testing::internal::GetCapturedStderr();
    log_enable_debug(false);
    const size_t six = out.find("inserted keyframe for anim 1 frame 6 joint 1");
    const size_t two = out.find("inserted keyframe for anim 1 frame 2 joint 1");
    ASSERT_NE(six, std::string::npos) << out;
    ASSERT_NE(two, std::string::npos) << out;
    EXPECT_LT(six, two);
    // When the message is in the log, equal positions mean that the line ends right after it, with
    // nothing appended.
    EXPECT_EQ(out.find("undo delete keyframe\n"), out.find("undo delete keyframe"));
    EXPECT_EQ(shown(m), (Shown{SKEL, 1, 2}));
    m.redo();
    EXPECT_EQ(shown(m), (Shown{SKEL, 1, 6}));
    // The two deleted rotations were the only keyframes joint 1 had in this animation, so redo has
    // to leave its list empty.
    EXPECT_TRUE(m.m_skelAnims[1]->m_keyframesByJoint[1].empty());
}

// While a deletion stands undone its keyframe belongs to the model: undoing the edit that made
// it gives it back to the pool, and redoing that edit may hand it to another joint. Redoing
// the deletion takes out the keyframe of the place it deleted from, not that object.
TEST(ModelUndoKeyframe, RedoOfADeletionTakesTheKeyframeAtItsPlace)
{
    ModelProbe m;
    buildAnimations(m);
    m.setUndoEnabled(true);
    m.setSkelAnimKeyframe(2, 3, 0, true, 1, 1, 1);
    m.setSkelAnimKeyframe(2, 3, 1, true, 2, 2, 2);
    complete(m);
    // Kept only to recognise the object again. Once it has been through the pool, it may belong to
    // another joint.
    const Model::Keyframe* ofJoint1 = m.m_skelAnims[2]->m_keyframesByJoint[1][0];
    m.deleteSkelAnimKeyframe(2, 3, 1, true);
    complete(m);
    m.undo();
    m.undo();  // both keyframes back to the pool, joint 1's last
    m.redo();  // joint 0 is set first and takes joint 1's former object
    // This makes sure the situation under test has come about: the pool hands out the last
    // released keyframe first, so joint 0 now holds the object that joint 1 had when the deletion
    // was recorded.
    ASSERT_EQ(m.m_skelAnims[2]->m_keyframesByJoint[0][0], ofJoint1);
    // Going by the remembered object, this redo would remove the keyframe of joint 0. Going by
    // animation, frame, joint and kind, it removes that of joint 1, which the next two checks
    // confirm.
    m.redo();
    EXPECT_TRUE(m.hasSkelAnimKeyframe(2, 3, 0, true));
    EXPECT_FALSE(m.hasSkelAnimKeyframe(2, 3, 1, true));
    // Each joint has to come back with its own value, 2 for joint 1 and 1 for joint 0, although
    // joint 0 now uses the other's former object.
    m.undo();
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(m.getSkelAnimKeyframe(2, 3, 1, true, x, y, z));
    EXPECT_EQ(x, 2.0);
    ASSERT_TRUE(m.getSkelAnimKeyframe(2, 3, 0, true, x, y, z));
    EXPECT_EQ(x, 1.0);
}

// The mode at the time of the replay decides about the view. With no animation shown, undo and
// redo change the position and leave the view alone. With one shown, they switch to the frame that
// holds the moved vertex.
TEST(ModelUndoKeyframe, FrameVertexMovesShowTheirFrameOnlyInAnimationMode)
{
    ModelProbe m;
    buildAnimations(m);
    m.setUndoEnabled(true);
    m.setFrameAnimVertexCoords(1, 1, 0, 5, 5, 5);
    complete(m);
    m.undo();
    EXPECT_EQ(shown(m), (Shown{NONE, 0, 0}));
    m.redo();
    EXPECT_EQ(shown(m), (Shown{NONE, 0, 0}));

    showQuietly(m, SKEL, 0, 2);
    m.undo();
    EXPECT_EQ(shown(m), (Shown{FRAME, 1, 1}));
    // The first switch came from a skeletal animation. This one starts in another animation of the
    // same kind, so the index and the frame both have to change.
    showQuietly(m, FRAME, 0, 2);
    m.redo();
    EXPECT_EQ(shown(m), (Shown{FRAME, 1, 1}));
}

// Moves in frame 1 and frame 2 stay two records, each of which writes its own frame back.
TEST(ModelUndoKeyframe, MovesInTwoFramesStayApart)
{
    MU_MoveFrameVertex one, two, same;
    one.setAnimationData(0, 1);
    two.setAnimationData(0, 2);
    same.setAnimationData(0, 1);
    // The arguments are the vertex, the new position and the old one. Vertex 3 goes from 0 to 1
    // here and from 9 to 4 in same, so the merged entry leads from 0 to 4. Vertex 1 occurs only in
    // same and is taken over whole, from 9 to 5.
    one.addVertex(3, 1, 1, 1, 0, 0, 0);
    two.addVertex(3, 2, 2, 2, 0, 0, 0);
    same.addVertex(3, 4, 4, 4, 9, 9, 9);
    same.addVertex(1, 5, 5, 5, 9, 9, 9);
    EXPECT_FALSE(one.combine(&two));
    EXPECT_TRUE(one.combine(&same));
    EXPECT_EQ(one.size(), 28u + 2 * 56u) << "vertex 3 is held once";

    ModelProbe m;
    buildAnimations(m);
    // The model never saw these moves. The record writes its old positions without regard to the
    // present ones, so it can be replayed on a fresh fixture.
    one.undo(&m);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(m.getFrameAnimVertexCoords(0, 1, 3, x, y, z));
    EXPECT_EQ(x, 0.0) << "the old position from before the first change";
    ASSERT_TRUE(m.getFrameAnimVertexCoords(0, 1, 1, x, y, z));
    EXPECT_EQ(x, 9.0);
    one.redo(&m);
    ASSERT_TRUE(m.getFrameAnimVertexCoords(0, 1, 3, x, y, z));
    EXPECT_EQ(x, 4.0) << "the new position of the last change";
    ASSERT_TRUE(m.getFrameAnimVertexCoords(0, 2, 3, x, y, z));
    EXPECT_EQ(x, 23.0) << "frame 2 untouched";
}

// ---- the objects the records keep --------------------------------------------------

// Undo cuts a list grown by a move back to its old length; the cut entries stay with the record
// and come back on redo.
TEST(ModelUndoKeyframe, MovePastTheEndKeepsTheAddedEntriesForRedo)
{
    // The baseline is taken before the model exists and compared after the inner block has
    // destroyed the model with its undo records. An object that was leaked, or released too often,
    // would change the counts.
    const Counts baseline = counts();
    {
        ModelProbe m;
        buildShortLists(m);
        m.setUndoEnabled(true);
        Model::FrameAnimVertexList& list = *m.m_frameAnims[0]->m_frames[1];
        m.setFrameAnimVertexCoords(0, 1, 3, 5, 5, 5);
        complete(m);
        ASSERT_EQ(list.size(), 4u);
        // A copy of the four pointers. Comparing it after redo asks for the same vertex objects in
        // the same order, not just for equal positions.
        const Model::FrameAnimVertexList grown = list;
        const int inUse = frameVerticesInUse();
        m.undo();
        EXPECT_EQ(list.size(), 1u);
        EXPECT_EQ(frameVerticesInUse(), inUse) << "kept by the record, not released";
        m.redo();
        EXPECT_EQ(list, grown);
        m.undo();
        m.setAnimName(SKEL, 0, "x");  // drops the undone move, which frees the entries
        // inUse was taken while the list had four entries, one from the fixture and three added by
        // the move. The three were held by the undone record alone, so they go to the pool with
        // it.
        EXPECT_EQ(frameVerticesInUse(), inUse - 3);
        EXPECT_TRUE(pooled(grown[3]));
    }
    EXPECT_TRUE(counts() == baseline) << describe(counts());
}

// A shrinking vertex count keeps the entries it cuts, so undo brings them back with their
// positions; undoing a growth keeps the added entries for redo.
TEST(ModelUndoKeyframe, VertexCountKeepsTheEntriesOnBothSides)
{
    const Counts baseline = counts();
    {
        ModelProbe m;
        buildShortLists(m);  // morph: 4, 1 and 3 entries; pulse: 4 and 4
        m.setUndoEnabled(true);
        // Copies of the lists, and so of the vertex pointers. After undo each frame must hold its
        // original objects again, which a check of lengths or positions would not prove.
        std::vector<Model::FrameAnimVertexList> before;
        for (Model::FrameAnim* a : m.m_frameAnims)
            for (Model::FrameAnimVertexList* list : a->m_frames)
                before.push_back(*list);
        const int inUse = frameVerticesInUse();

        m.setFrameAnimVertexCount(2);
        complete(m);
        // The seven cut entries, two and one from morph and two from each frame of pulse, are held
        // by the record and still count as in use. Only the entry added to morph's frame 1 raises
        // the number.
        EXPECT_EQ(frameVerticesInUse(), inUse + 1)
            << "cut entries go to the record; morph's frame 1 gained one";
        m.undo();
        size_t i = 0;
        for (Model::FrameAnim* a : m.m_frameAnims)
            for (Model::FrameAnimVertexList* list : a->m_frames)
                EXPECT_EQ(*list, before[i++]) << "each list back at its own length";
        double x = 0, y = 0, z = 0;
        ASSERT_TRUE(m.getFrameAnimVertexCoords(0, 2, 2, x, y, z));
        // In frame 2 the fixture gives vertex v the x value 20 + v, so vertex 2 has 22.
        EXPECT_EQ(x, 22.0) << "with its position";

        m.redo();
        m.undo();
        // This edit drops the undone count record. The entries it had cut are back in the lists by
        // then, so it may free only the one it had added; the extra redo and undo before make sure
        // of that after a second round.
        m.setFrameAnimVertexCount(6);
        complete(m);
        const Model::FrameAnimVertexList grown = *m.m_frameAnims[1]->m_frames[0];
        ASSERT_EQ(grown.size(), 6u);
        m.undo();
        EXPECT_EQ(m.m_frameAnims[1]->m_frames[0]->size(), 4u);
        EXPECT_FALSE(pooled(grown[5])) << "kept for redo";
        m.redo();
        EXPECT_EQ(*m.m_frameAnims[1]->m_frames[0], grown);
    }
    EXPECT_TRUE(counts() == baseline) << describe(counts());
}

// The count record is sent during a replay too, and is dropped there: the replay must not let
// it free the entries it cuts.
TEST(ModelUndoKeyframe, VertexCountReplayKeepsItsOwnEntries)
{
    const Counts baseline = counts();
    {
        ModelProbe m;
        buildAnimations(m);
        m.setUndoEnabled(true);
        m.setFrameAnimVertexCount(1);
        complete(m);
        m.undo();
        // Vertex 3 of the last frame is one of the entries that the count of 1 cuts. Redo has to
        // hand it to the record again, and the second undo has to return the same object with its
        // x of 23.
        const Model::FrameAnimVertex* kept = (*m.m_frameAnims[0]->m_frames[2])[3];
        m.redo();
        EXPECT_FALSE(pooled(kept));
        m.undo();
        EXPECT_EQ((*m.m_frameAnims[0]->m_frames[2])[3], kept);
        EXPECT_EQ(kept->m_coord[0], 23.0);
    }
    EXPECT_TRUE(counts() == baseline) << describe(counts());
}

// Shrinking a frame animation from 5 to 3 frames records frames 4 and 3 in that order; undo
// inserts 3 and then 4 and shows frame 0 of the animation.
TEST(ModelUndoKeyframe, RemovedFramesComeBackInAscendingOrder)
{
    ModelProbe m;
    buildAnimations(m);
    // Grown before undo is enabled, so the removal below is the only recorded edit. Frames 0 to 2
    // come from the fixture, and 3 and 4 are new.
    ASSERT_TRUE(m.setAnimFrameCount(FRAME, 0, 5));
    const std::vector<Model::FrameAnimVertexList*> frames = m.m_frameAnims[0]->m_frames;
    // The frame shown is one of those about to be removed, so the replay cannot simply keep the
    // view.
    showQuietly(m, FRAME, 0, 4);
    m.setUndoEnabled(true);
    ASSERT_TRUE(m.setAnimFrameCount(FRAME, 0, 3));
    complete(m);

    log_enable_debug(true);
    testing::internal::CaptureStderr();
    m.undo();
    const std::string out = testing::internal::GetCapturedStderr();
    log_enable_debug(false);
    EXPECT_NE(out.find("undo delete frame anim frame\n"), std::string::npos) << out;
    // With frames 0 to 2 left, position 3 is the next free place. Inserting frame 4 first would
    // lie beyond the end, so this message in the log would point to the wrong order.
    EXPECT_EQ(out.find("out of range"), std::string::npos) << out;
    // Compares pointers, so undo has to put back the same lists and not copies of them.
    EXPECT_EQ(m.m_frameAnims[0]->m_frames, frames);
    EXPECT_EQ(shown(m), (Shown{FRAME, 0, 0}));
}

// Who owns the frames depends on the state of the record. An undone addition holds the frames it
// took out of the model, and so does a removal that stands done. Each of them has to free its
// frames when it is discarded, and the two halves of this test cover one case each.
TEST(ModelUndoKeyframe, DiscardedFrameRecordsFreeTheFramesTheyHold)
{
    const Counts baseline = counts();
    {
        ModelProbe m;
        buildAnimations(m);
        m.setUndoEnabled(true);
        const int inUse = frameVerticesInUse();
        m.setAnimFrameCount(FRAME, 1, 4);  // two frames of 4 vertices added
        complete(m);
        m.undo();
        EXPECT_EQ(frameVerticesInUse(), inUse + 8) << "held by the undone record";
        m.setAnimName(FRAME, 1, "x");
        EXPECT_EQ(frameVerticesInUse(), inUse) << "released with the undone record";

        // With a limit of one operation, completing the rename further down pushes the removal out
        // of the undo list. Its frames can then no longer come back, and their 8 vertices have to
        // be released.
        m.setUndoCountLimit(1);
        m.setAnimFrameCount(FRAME, 0, 1);  // two frames of 4 vertices removed
        complete(m);
        EXPECT_EQ(frameVerticesInUse(), inUse);
        m.setAnimName(FRAME, 1, "y");
        complete(m);  // trims the removal away
        EXPECT_EQ(frameVerticesInUse(), inUse - 8);
    }
    EXPECT_TRUE(counts() == baseline) << describe(counts());
}

// ---- records on their own ---------------------------------------------------------

TEST(ModelUndoKeyframe, MergingNeedsTheSameAnimationFrameAndKind)
{
    MU_SetAnimKeyframe key;
    key.setAnimationData(1, 5, true);
    key.addBoneJoint(3, true, 1, 1, 1, 0, 0, 0);
    struct Row
    {
        unsigned anim, frame;
        bool rotation;
        bool merges;
    };
    // Each of the first three rows differs from key in one point only: kind, frame or animation.
    // The matching row stands last, so the size check after the loop also shows whether a refused
    // record left entries behind.
    for (const Row& r : {Row{1, 5, false, false}, Row{1, 6, true, false}, Row{0, 5, true, false},
                         Row{1, 5, true, true}})
    {
        MU_SetAnimKeyframe other;
        other.setAnimationData(r.anim, r.frame, r.rotation);
        other.addBoneJoint(3, false, 2, 2, 2, 1, 1, 1);
        other.addBoneJoint(0, true, 3, 3, 3, 0, 0, 0);
        EXPECT_EQ(key.combine(&other), r.merges) << r.anim << " " << r.frame << " " << r.rotation;
    }
    // The accepted record brought joints 3 and 0, and joint 3 was held already, so two entries
    // remain: 32 + 2 * 56 = 144.
    EXPECT_EQ(key.size(), 32u + 2 * 56u);

    // A deletion record can hold keyframes of several frames, so only the animation has to agree
    // for a merge.
    MU_DeleteKeyframe del, delSame, delOther;
    del.setAnimationData(1);
    delSame.setAnimationData(1);
    delOther.setAnimationData(2);
    EXPECT_FALSE(del.combine(&delOther));
    EXPECT_TRUE(del.combine(&delSame));

    MU_AddFrameAnimFrame add, addSame, addOther;
    MU_DeleteFrameAnimFrame rem, remSame, remOther;
    add.setAnimationData(0);
    addSame.setAnimationData(0);
    addOther.setAnimationData(1);
    rem.setAnimationData(0);
    remSame.setAnimationData(0);
    remOther.setAnimationData(1);
    EXPECT_FALSE(add.combine(&addOther));
    // Same animation but opposite edits: neither an addition nor a removal of frames may take in
    // the other.
    EXPECT_FALSE(add.combine(&rem));
    EXPECT_TRUE(add.combine(&addSame));
    EXPECT_FALSE(rem.combine(&remOther));
    EXPECT_FALSE(rem.combine(&add));
    EXPECT_TRUE(rem.combine(&remSame));

    MU_SetFrameAnimVertexCount count, count2;
    // Two count records stay apart even when both are empty, so successive changes of the count
    // are replayed one by one.
    EXPECT_FALSE(count.combine(&count2));
    MU_MoveFrameVertex move;
    for (ModelUndo* u : std::vector<ModelUndo*>{&key, &del, &move, &add, &rem, &count})
        EXPECT_FALSE(u->combine(nullptr)) << typeid(*u).name();
    EXPECT_EQ(count.size(), 12u);
}

TEST(ModelUndoKeyframe, SizesCountEntriesAndFrameVertices)
{
    MU_DeleteKeyframe del;
    EXPECT_EQ(del.size(), 12u);
    Model::Keyframe* a = Model::Keyframe::get();
    Model::Keyframe* b = Model::Keyframe::get();
    del.deleteKeyframe(a);
    del.deleteKeyframe(b);
    EXPECT_EQ(del.size(), 12u + 2 * 56u);
    // Releases what the record holds in the undone state. The keyframes go back in the order they
    // were added, a and then b, which leaves b at the front of the pool.
    del.undoRelease();  // holds both
    EXPECT_EQ(Model::Keyframe::s_recycle.front(), b);

    MU_AddFrameAnimFrame add;
    add.addFrame(0, nullptr);  // ignored
    EXPECT_EQ(add.size(), 12u);
    // The size depends only on the number of entries, so three null pointers will do. Both lists
    // live on the stack, and undoRelease is not called on this record.
    Model::FrameAnimVertexList three(3), none;
    add.addFrame(0, &three);
    add.addFrame(1, &none);
    // A frame costs 16 plus 56 for each vertex, and an empty frame still costs its 16: 12 + 184 +
    // 16 = 212.
    EXPECT_EQ(add.size(), 12u + (16 + 3 * 56u) + 16u);
    MU_DeleteFrameAnimFrame rem;
    // Allocated with new because the record takes over the list and frees it in undoRelease. The
    // variable two must not be used after that, which is why the last vertex is remembered
    // separately.
    Model::FrameAnimVertexList* two = new Model::FrameAnimVertexList();
    two->push_back(Model::FrameAnimVertex::get());
    two->push_back(Model::FrameAnimVertex::get());
    Model::FrameAnimVertex* last = two->back();
    rem.deleteFrame(4, two);
    EXPECT_EQ(rem.size(), 12u + 20 + 2 * 56u);
    rem.undoRelease();  // releases the vertices and the list
    EXPECT_EQ(Model::FrameAnimVertex::s_recycle.front(), last);
    // The entry for frame 4 is still there after the release, but its vertices no longer count, so
    // the size falls from 144 to 32.
    EXPECT_EQ(rem.size(), 12u + 20);
}
}  // namespace
