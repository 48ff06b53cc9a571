// Animation sets, frame rates and counts, keyframes, frame vertices and the raw
// animation back-ends of Model, outside undo and redo (those are in the
// test_modelundo_* files).

#include "mm3dlib/model.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <set>
#include <vector>

#include "mm3dlib/modelundo.h"
#include "tests/mm3dlib/model_fixture.h"
#include "tests/mm3dlib/undo_harness.h"

namespace
{
using namespace model_fixture;

const Model::AnimationMode SKEL = Model::ANIMMODE_SKELETAL;
const Model::AnimationMode FRAME = Model::ANIMMODE_FRAME;
// NaN equals nothing, itself included, so a coordinate left at NaN fails a comparison with any
// expected value.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// True when the calls of `edit`, made with undo on, sent no record.
template <typename Edit>
bool sendsNoRecord(Model& m, Edit edit)
{
    // Undo stays on after the call. The answer comes from the model's whole history, so the helper
    // fits a model that has recorded nothing so far; a record of an earlier edit would make it
    // return false.
    m.setUndoEnabled(true);
    edit();
    // Closes the operation first, so that whatever the edit sent stands as a finished operation
    // when canUndo is asked.
    m.operationComplete("edit");
    return !m.canUndo();
}

struct Coord
{
    double x, y, z;
    // Exact comparison without a tolerance: the tests store whole values and expect them back
    // unchanged. A NaN on either side makes it false.
    bool operator==(const Coord& o) const { return x == o.x && y == o.y && z == o.z; }
};

// Lets a failed EXPECT_EQ print both coordinates.
std::ostream& operator<<(std::ostream& out, const Coord& c)
{
    return out << "(" << c.x << ", " << c.y << ", " << c.z << ")";
}

Coord frameCoord(const Model& m, unsigned anim, unsigned frame, unsigned vertex)
{
    // Starting from NaN exposes a getter that returns true without writing its outputs: the
    // caller's comparison then fails.
    Coord c = {NaN, NaN, NaN};
    EXPECT_TRUE(m.getFrameAnimVertexCoords(anim, frame, vertex, c.x, c.y, c.z));
    return c;
}

// Reads the stored vertex directly and not through a getter, so that expected values do not depend
// on the animation code under test.
Coord baseCoord(Model& m, unsigned vertex)
{
    const double* c = vertices(m)[vertex]->m_coord;
    return {c[0], c[1], c[2]};
}

// Frames and kinds of a joint's keyframe list, in list order ("2t" = translation at frame 2).
std::vector<std::string> keyframeOrder(Model& m, unsigned anim, unsigned joint)
{
    std::vector<std::string> out;
    for (const Model::Keyframe* k : skelAnims(m)[anim]->m_keyframesByJoint[joint])
        out.push_back(std::to_string(k->m_frame) + (k->m_isRotation ? "r" : "t"));
    return out;
}

// A skeletal animation starts at 30 frames per second with one frame and an empty keyframe list
// for each joint; a frame animation starts at 10 with no frames. A null name or any other kind
// gives -1.
TEST(ModelAnim, NewAnimationsGetTheDefaultsOfTheirKind)
{
    ModelProbe m;
    build(m);  // three joints and the skeletal animation "wave"
    // Index 1, as "wave" already holds index 0 among the skeletal animations.
    ASSERT_EQ(m.addAnimation(SKEL, "walk"), 1);
    const Model::SkelAnim* walk = m.m_skelAnims[1];
    EXPECT_EQ(walk->m_name, "walk");
    EXPECT_EQ(walk->m_framesPerSecond, 30.0);
    EXPECT_EQ(walk->m_secondsPerFrame, 1.0 / 30.0);
    EXPECT_EQ(walk->m_frameCount, 1u);
    EXPECT_FALSE(walk->m_normalsValid);
    ASSERT_EQ(walk->m_keyframesByJoint.size(), (size_t)JOINTS);
    for (const Model::KeyframeList& list : walk->m_keyframesByJoint)
        EXPECT_TRUE(list.empty());

    // Indexes are counted for each kind apart: the first frame animation gets 0 although two
    // skeletal ones exist.
    ASSERT_EQ(m.addAnimation(FRAME, "blink"), 0);
    EXPECT_EQ(m.getAnimName(FRAME, 0), std::string("blink"));
    EXPECT_EQ(m.getAnimFPS(FRAME, 0), 10.0);
    EXPECT_EQ(m.getAnimFrameCount(FRAME, 0), 0u);

    EXPECT_TRUE(sendsNoRecord(m, [&] {
        EXPECT_EQ(m.addAnimation(SKEL, nullptr), -1);
        EXPECT_EQ(m.addAnimation(Model::ANIMMODE_FRAMERELATIVE, "x"), -1);
        EXPECT_EQ(m.addAnimation(Model::ANIMMODE_NONE, "x"), -1);
    }));
    EXPECT_EQ(m.getAnimCount(SKEL), 2u);
    EXPECT_EQ(m.getAnimCount(FRAME), 1u);
    EXPECT_EQ(m.getAnimCount(Model::ANIMMODE_FRAMERELATIVE), 0u);
}

// The refused calls run as one operation, so a single record from any of them would fail the test.
// Index 1 is the first one out of range for both kinds, as the model holds one animation of each.
TEST(ModelAnim, RefusedAnimationEditsChangeNothingAndSendNoRecord)
{
    ModelProbe m;
    build(m);
    appendFrameAnim(m, "morph", 2, 10.0);
    // The text form of the whole model, taken before the edits, also catches a change that the
    // return values do not show.
    const std::string before = undo_harness::snapshot(m).text;
    EXPECT_TRUE(sendsNoRecord(m, [&] {
        EXPECT_FALSE(m.setAnimName(SKEL, 1, "x"));
        EXPECT_FALSE(m.setAnimName(SKEL, 0, nullptr));
        EXPECT_FALSE(m.setAnimName(Model::ANIMMODE_NONE, 0, "x"));
        EXPECT_FALSE(m.setAnimFrameCount(FRAME, 1, 3));
        EXPECT_FALSE(m.setAnimFrameCount(Model::ANIMMODE_FRAMERELATIVE, 0, 3));
        EXPECT_FALSE(m.setAnimFPS(SKEL, 1, 12.0));
        EXPECT_FALSE(m.moveAnimation(SKEL, 0, 1));
        EXPECT_FALSE(m.moveAnimation(Model::ANIMMODE_NONE, 0, 1));
        EXPECT_TRUE(m.setAnimFrameCount(FRAME, 0, 2));  // unchanged: nothing to record
        EXPECT_TRUE(m.moveAnimation(SKEL, 0, 0));
        // The result of a delete is not looked at here; the equal snapshot and the empty history
        // show that it did nothing.
        m.deleteAnimation(SKEL, 1);
        m.deleteAnimation(Model::ANIMMODE_NONE, 0);
    }));
    EXPECT_EQ(undo_harness::snapshot(m).text, before);
    // Out of range, the getters answer with a null name, a rate of 0 and a count of 0.
    EXPECT_EQ(m.getAnimName(SKEL, 1), nullptr);
    EXPECT_EQ(m.getAnimFPS(FRAME, 1), 0.0);
    EXPECT_EQ(m.getAnimFrameCount(SKEL, 1), 0u);
}

// Both file formats store a rate as a single-precision float: a rate must stay finite and
// above 0 there.
TEST(ModelAnim, RatesMustBeFiniteAndAbove0AsFloats)
{
    // The bounds are those of float, not of double. 1e39 is a finite double but lies above FLT_MAX
    // (about 3.4e38); 1e-50 and DBL_MIN are above 0 as doubles but round to 0 as floats.
    const double refused[] = {0.0, -0.0, -1.0, NaN, INF, -INF, 1e39, (double)FLT_MAX * 2.0,
                              1e-50, DBL_MIN};
    // 1e-40 lies below FLT_MIN but is still above 0 as a denormal float, so it is accepted.
    const double accepted[] = {15.0, 1e-40, (double)FLT_MAX, (double)FLT_MIN};
    for (Model::AnimationMode kind : {SKEL, FRAME})
    {
        SCOPED_TRACE(kind);
        ModelProbe m;
        build(m);
        appendFrameAnim(m, "morph", 1, 10.0);
        const double old = m.getAnimFPS(kind, 0);
        // The refused rates come first: the accepted ones below are set with undo still on, and
        // after them sendsNoRecord could no longer tell whether a refused call had recorded
        // something.
        for (double fps : refused)
        {
            SCOPED_TRACE(fps);
            EXPECT_TRUE(sendsNoRecord(m, [&] { EXPECT_FALSE(m.setAnimFPS(kind, 0, fps)); }));
            EXPECT_EQ(m.getAnimFPS(kind, 0), old);
        }
        for (double fps : accepted)
        {
            SCOPED_TRACE(fps);
            EXPECT_TRUE(m.setAnimFPS(kind, 0, fps));
            // The rate reads back as the exact double that was set; the conversion to float serves
            // for the check alone.
            EXPECT_EQ(m.getAnimFPS(kind, 0), fps);
            EXPECT_GT(static_cast<float>(m.getAnimFPS(kind, 0)), 0.0f);
        }
    }
}

// A keyframe's time is its frame divided by the rate, so a new rate must rewrite the stored times.
// Frame 3 is at 3 / 30 = 0.1 s and moves to 3 / 15 = 0.2 s when the rate is halved.
TEST(ModelAnim, SkeletalRateChangeRetimesEveryKeyframe)
{
    ModelProbe m;
    build(m);
    ASSERT_EQ(m.addAnimation(SKEL, "walk"), 1);
    // A new skeletal animation has one frame, so the count must be raised before a keyframe at
    // frame 3 is accepted.
    ASSERT_TRUE(m.setAnimFrameCount(SKEL, 1, 10));
    ASSERT_GE(m.setSkelAnimKeyframe(1, 3, 0, true, 0.5, 0, 0), 0);
    EXPECT_DOUBLE_EQ(m.m_skelAnims[1]->m_keyframesByJoint[0][0]->m_time, 0.1);
    ASSERT_TRUE(m.setAnimFPS(SKEL, 1, 15.0));
    EXPECT_DOUBLE_EQ(m.m_skelAnims[1]->m_secondsPerFrame, 1.0 / 15.0);
    EXPECT_DOUBLE_EQ(m.m_skelAnims[1]->m_keyframesByJoint[0][0]->m_time, 0.2);
    // The fixture's keyframe at frame 2 of "wave" is retimed as well.
    ASSERT_TRUE(m.setAnimFPS(SKEL, 0, 4.0));
    // Frame 2 at 4 frames per second: 2 / 4 = 0.5 s.
    EXPECT_DOUBLE_EQ(m.m_skelAnims[0]->m_keyframesByJoint[2][0]->m_time, 0.5);
}

// With a count of 2, frames 0 and 1 remain, so both keyframes of joint 2 go and those of joints 0
// and 1 stay.
TEST(ModelAnim, LoweringASkeletalFrameCountDeletesTheKeyframesPastTheEnd)
{
    ModelProbe m;
    build(m);  // "wave": 5 frames, keyframes at frames 0 (joint 0), 1 (joint 1), 2 and 3 (joint 2)
    ASSERT_TRUE(m.setCurrentAnimation(SKEL, 0u));
    // Shows a frame that the lower count will cut off.
    ASSERT_TRUE(m.setCurrentAnimationFrame(3));
    ASSERT_TRUE(m.setAnimFrameCount(SKEL, 0, 2));
    EXPECT_EQ(m.getAnimFrameCount(SKEL, 0), 2u);
    EXPECT_EQ(keyframeOrder(m, 0, 0), std::vector<std::string>({"0r"}));
    EXPECT_EQ(keyframeOrder(m, 0, 1), std::vector<std::string>({"1t"}));
    EXPECT_TRUE(keyframeOrder(m, 0, 2).empty());
    // The frame shown was 3, past the new end; it goes to 0 and not to the new last frame, 1.
    EXPECT_EQ(m.getCurrentAnimationFrame(), 0u);

    // Raising it again brings no keyframe back and keeps the frame shown.
    ASSERT_TRUE(m.setCurrentAnimationFrame(1));
    ASSERT_TRUE(m.setAnimFrameCount(SKEL, 0, 8));
    EXPECT_EQ(m.getCurrentAnimationFrame(), 1u);
    EXPECT_TRUE(keyframeOrder(m, 0, 2).empty());
}

// A keyframe that stands past the frame count (none of the edits makes one) cannot be deleted;
// lowering the count passes it instead of trying it for ever.
TEST(ModelAnim, LoweringAFrameCountPassesAKeyframeItCannotDelete)
{
    ModelProbe m;
    build(m);
    // Built and inserted by hand, as the checked ways of adding a keyframe refuse a frame at or
    // past the count. Once in the list it belongs to the animation.
    Model::Keyframe* stray = Model::Keyframe::get();
    stray->m_jointIndex = 1;
    stray->m_frame = 9;
    stray->m_isRotation = true;
    m.m_skelAnims[0]->m_keyframesByJoint[1].insert_sorted(stray);

    // The lowered count asks for every keyframe from frame 1 on to go. The stray at frame 9 stays,
    // while joint 1's keyframe at frame 1 and both of joint 2 are still deleted, so the walk goes
    // on past the one it could not delete.
    ASSERT_TRUE(m.setAnimFrameCount(SKEL, 0, 1));
    EXPECT_EQ(keyframeOrder(m, 0, 1), std::vector<std::string>({"9r"}));
    EXPECT_EQ(keyframeOrder(m, 0, 0), std::vector<std::string>({"0r"}));
    EXPECT_TRUE(keyframeOrder(m, 0, 2).empty());
}

// Added frames hold one entry per vertex, a copy of its base position, and mark the animation's
// normals as out of date.
TEST(ModelAnim, FrameCountAddsFramesAtTheBasePositionsAndRemovesThemFromTheEnd)
{
    ModelProbe m;
    build(m);
    ASSERT_EQ(m.addAnimation(FRAME, "morph"), 0);
    // Counted once the animation exists, so the comparison at the end covers just the frames and
    // their vertices.
    const undo_harness::Counts before = undo_harness::counts();
    ASSERT_TRUE(m.setAnimFrameCount(FRAME, 0, 2));
    ASSERT_EQ(m.getAnimFrameCount(FRAME, 0), 2u);
    for (unsigned f = 0; f < 2; ++f)
    {
        ASSERT_EQ(m.m_frameAnims[0]->m_frames[f]->size(), (size_t)VERTICES);
        for (unsigned v = 0; v < VERTICES; ++v)
            EXPECT_EQ(frameCoord(m, 0, f, v), baseCoord(m, v)) << "frame " << f << " vertex " << v;
    }
    EXPECT_FALSE(m.m_frameAnims[0]->m_normalsValid);

    ASSERT_TRUE(m.setAnimFrameCount(FRAME, 0, 0));
    EXPECT_EQ(m.getAnimFrameCount(FRAME, 0), 0u);
    EXPECT_TRUE(undo_harness::counts() == before) << "removed frames go back to the pools";
}

// The current animation is kept as an index, so a move must adjust it to go on naming the same
// animation. That holds when the moved animation is the current one, passes over it, or leaves it
// untouched.
TEST(ModelAnim, MovingAnAnimationKeepsTheCurrentAnimation)
{
    struct Row
    {
        unsigned current, from, to, after;
    };
    // With a, b, c, the row {2, 0, 2, 1} shows c and moves a to the end: the order becomes b, c, a
    // and c is now at 1. The row {0, 2, 0, 1} shows a and moves c to the front: c, a, b puts a at
    // 1. In {2, 0, 1, 2} the move ends before c, whose index stays.
    const Row rows[] = {
        {0, 0, 2, 2}, {2, 0, 2, 1}, {1, 0, 2, 0}, {1, 2, 0, 2},
        {0, 2, 0, 1}, {2, 2, 0, 0}, {0, 1, 2, 0}, {2, 0, 1, 2},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "current " << r.current << ", " << r.from << " to "
                                        << r.to);
        ModelProbe m;
        for (const char* name : {"a", "b", "c"})
            appendSkelAnim(m, name, 4, 10.0);
        ASSERT_TRUE(m.setCurrentAnimation(SKEL, r.current));
        // Copied into a string, so that the check after the move compares text and does not lean
        // on the pointer returned before it.
        const std::string shown = m.getAnimName(SKEL, r.current);
        ASSERT_TRUE(m.moveAnimation(SKEL, r.from, r.to));
        EXPECT_EQ(m.getCurrentAnimation(), r.after);
        EXPECT_EQ(m.getAnimName(SKEL, m.getCurrentAnimation()), shown);
    }

    // The order itself; and a frame animation shown is not the one moved.
    ModelProbe m;
    for (const char* name : {"a", "b", "c"})
        appendSkelAnim(m, name, 4, 10.0);
    appendFrameAnim(m, "morph", 1, 10.0);
    // The current index is 0 for the frame kind. Moving skeletal animation 0 to 2 must not carry
    // that index along, although the numbers match.
    ASSERT_TRUE(m.setCurrentAnimation(FRAME, 0u));
    ASSERT_TRUE(m.moveAnimation(SKEL, 0, 2));
    EXPECT_STREQ(m.getAnimName(SKEL, 0), "b");
    EXPECT_STREQ(m.getAnimName(SKEL, 1), "c");
    EXPECT_STREQ(m.getAnimName(SKEL, 2), "a");
    EXPECT_EQ(m.getCurrentAnimation(), 0u);
}

// The return value is the keyframe's place in its joint's list at that moment, so it shifts as
// earlier keyframes arrive. The rotation at frame 2 first lands at 1, behind the translation of
// the same frame; once the keyframe at frame 0 is in front, setting it again answers 2.
TEST(ModelAnim, KeyframesRunByFrameWithTranslationBeforeRotation)
{
    ModelProbe m;
    build(m);
    ASSERT_EQ(m.addAnimation(SKEL, "walk"), 1);
    ASSERT_TRUE(m.setAnimFrameCount(SKEL, 1, 10));
    EXPECT_EQ(m.setSkelAnimKeyframe(1, 2, 1, false, 1, 2, 3), 0);
    EXPECT_EQ(m.setSkelAnimKeyframe(1, 2, 1, true, 4, 5, 6), 1);
    EXPECT_EQ(m.setSkelAnimKeyframe(1, 7, 1, false, 0, 0, 0), 2);
    EXPECT_EQ(m.setSkelAnimKeyframe(1, 0, 1, true, 0, 0, 0), 0);
    EXPECT_EQ(m.setSkelAnimKeyframe(1, 2, 1, true, 4, 5, 6), 2);  // the 2r again
    EXPECT_EQ(keyframeOrder(m, 1, 1), std::vector<std::string>({"0r", "2t", "2r", "7t"}));

    // Setting it again replaces its values in the same object.
    const Model::Keyframe* rotation = m.m_skelAnims[1]->m_keyframesByJoint[1][2];
    EXPECT_EQ(m.setSkelAnimKeyframe(1, 2, 1, true, -1, -2, -3), 2);
    // The same pointer: no second keyframe of that frame and kind is added, and pointers to the
    // first one stay good.
    EXPECT_EQ(m.m_skelAnims[1]->m_keyframesByJoint[1][2], rotation);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(m.getSkelAnimKeyframe(1, 2, 1, true, x, y, z));
    EXPECT_EQ(Coord({x, y, z}), Coord({-1, -2, -3}));
    ASSERT_TRUE(m.getSkelAnimKeyframe(1, 2, 1, false, x, y, z));
    // The translation at the same frame is a keyframe of its own and keeps its values.
    EXPECT_EQ(Coord({x, y, z}), Coord({1, 2, 3}));
    EXPECT_EQ(rotation->m_jointIndex, 1);
    EXPECT_DOUBLE_EQ(rotation->m_time, 2.0 / 30.0);
    EXPECT_TRUE(m.hasSkelAnimKeyframe(1, 7, 1, false));
    EXPECT_FALSE(m.hasSkelAnimKeyframe(1, 7, 1, true));
    EXPECT_FALSE(m.hasSkelAnimKeyframe(1, 7, 0, false));
}

// Each row breaks one limit, the last one all three. The values ANIM_FRAMES and JOINTS are the
// first ones out of range.
TEST(ModelAnim, KeyframeEditsAndQueriesRefuseWhatIsOutOfRange)
{
    ModelProbe m;
    build(m);  // "wave": 5 frames, 3 joints
    const std::string before = undo_harness::snapshot(m).text;
    // Pool counts show a keyframe that was taken for a refused edit and not given back, which the
    // snapshot text might not.
    const undo_harness::Counts pools = undo_harness::counts();
    struct Row
    {
        unsigned anim, frame, joint;
    };
    const Row rows[] = {{1, 0, 0}, {0, ANIM_FRAMES, 0}, {0, 0, JOINTS}, {7, 99, 99}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.anim << ", " << r.frame << ", " << r.joint);
        EXPECT_TRUE(sendsNoRecord(m, [&] {
            EXPECT_EQ(m.setSkelAnimKeyframe(r.anim, r.frame, r.joint, true, 1, 1, 1), -1);
            EXPECT_FALSE(m.deleteSkelAnimKeyframe(r.anim, r.frame, r.joint, true));
        }));
        EXPECT_FALSE(m.hasSkelAnimKeyframe(r.anim, r.frame, r.joint, true));
        // Values that no keyframe here holds: a failed read must leave the caller's variables as
        // they were.
        double x = 7, y = 7, z = 7;
        EXPECT_FALSE(m.getSkelAnimKeyframe(r.anim, r.frame, r.joint, true, x, y, z));
        EXPECT_EQ(Coord({x, y, z}), Coord({7, 7, 7}));
        // The raw back end refuses the same ranges, even when asked to release what it removes.
        EXPECT_FALSE(m.removeSkelAnimKeyframe(r.anim, r.frame, r.joint, true, true));
    }
    EXPECT_EQ(undo_harness::snapshot(m).text, before);
    EXPECT_TRUE(undo_harness::counts() == pools) << "no keyframe taken from or given to the pool";
}

// An animation may hold fewer keyframe lists than the model has joints: a joint without a
// list has no keyframes. Queries leave the lists as they are; setting a keyframe adds them.
TEST(ModelAnim, QueriesAddNoKeyframeLists)
{
    ModelProbe m;
    build(m);
    std::vector<Model::KeyframeList>& lists = m.m_skelAnims[0]->m_keyframesByJoint;
    // Released by hand first: the lists hold plain pointers, and shrinking the vector would drop
    // them without giving the keyframes back.
    for (size_t j = 1; j < lists.size(); ++j)
        for (Model::Keyframe* k : lists[j])
            k->release();
    lists.resize(1);  // no lists for joints 1 and 2
    // A const reference, so that the queries are made the way a reader without write access makes
    // them.
    const Model& reader = m;
    double x = 0, y = 0, z = 0;
    EXPECT_FALSE(reader.hasSkelAnimKeyframe(0, 1, 2, false));
    EXPECT_FALSE(reader.getSkelAnimKeyframe(0, 1, 2, false, x, y, z));
    EXPECT_TRUE(reader.hasSkelAnimKeyframe(0, 0, 0, true));
    EXPECT_EQ(m.m_skelAnims[0]->m_keyframesByJoint.size(), 1u);

    // The keyframe is for joint 2, so the single list grows to three; joint 1 gets an empty list
    // on the way.
    EXPECT_EQ(m.setSkelAnimKeyframe(0, 1, 2, false, 1, 1, 1), 0);
    EXPECT_EQ(m.m_skelAnims[0]->m_keyframesByJoint.size(), 3u);
    EXPECT_TRUE(m.m_skelAnims[0]->m_keyframesByJoint[1].empty());
}

// The fourth argument picks rotation or translation, the fifth says whether the removed keyframe
// is released to the pool or left to the caller. Frame, joint and kind must all match for a
// removal.
TEST(ModelAnim, KeyframeRemovalAnswersWhetherAKeyframeLeftItsList)
{
    ModelProbe m;
    build(m);  // joint 2: rotation at frame 2, translation at frame 3
    Model::Keyframe* translation = m.m_skelAnims[0]->m_keyframesByJoint[2][1];
    EXPECT_FALSE(m.removeSkelAnimKeyframe(0, 3, 2, true, true)) << "no rotation at frame 3";
    EXPECT_FALSE(m.removeSkelAnimKeyframe(0, 2, 1, true, true)) << "no keyframe of joint 1 there";
    EXPECT_EQ(m.m_skelAnims[0]->m_keyframesByJoint[2].size(), 2u);

    // Not released: from here the test owns the keyframe and must release it itself.
    EXPECT_TRUE(m.removeSkelAnimKeyframe(0, 3, 2, false, false));
    EXPECT_EQ(keyframeOrder(m, 0, 2), std::vector<std::string>({"2r"}));
    EXPECT_EQ(std::count(Model::Keyframe::s_recycle.begin(), Model::Keyframe::s_recycle.end(),
                         translation),
              0) << "kept by the caller";
    translation->release();

    Model::Keyframe* rotation = m.m_skelAnims[0]->m_keyframesByJoint[2][0];
    EXPECT_TRUE(m.removeSkelAnimKeyframe(0, 2, 2, true, true));
    // A released keyframe goes to the front of the pool, which is where to look for it.
    EXPECT_EQ(Model::Keyframe::s_recycle.front(), rotation) << "released to the pool";

    // deleteSkelAnimKeyframe records only a keyframe it took out.
    EXPECT_TRUE(sendsNoRecord(m, [&] { EXPECT_FALSE(m.deleteSkelAnimKeyframe(0, 2, 2, true)); }));
    // The removals above went through the raw back end; this delete is the first one that should
    // leave a record, which makes canUndo meaningful.
    m.setUndoEnabled(true);
    EXPECT_TRUE(m.deleteSkelAnimKeyframe(0, 1, 1, false));
    m.operationComplete("delete");
    EXPECT_TRUE(m.canUndo());
    EXPECT_TRUE(m.m_skelAnims[0]->m_keyframesByJoint[1].empty());
}

// Deleting a keyframe at the frame shown re-poses the animation.
TEST(ModelAnim, DeletingAKeyframeAtTheFrameShownPosesAgain)
{
    ModelProbe m;
    build(m);
    ASSERT_TRUE(m.setCurrentAnimation(SKEL, 0u));
    ASSERT_TRUE(m.setCurrentAnimationFrame(1));
    // Makes sure the keyframe moves joint 1 along x at this frame. Without that, the check after
    // the deletion would pass even if nothing were posed again.
    ASSERT_NE(m.m_joints[1]->m_final.get(3, 0), m.m_joints[1]->m_relative.get(3, 0) +
                                                     m.m_joints[0]->m_final.get(3, 0));
    ASSERT_TRUE(m.deleteSkelAnimKeyframe(0, 1, 1, false));
    // Without its keyframe, joint 1 stands at its own relative matrix times its parent's posed
    // one, in that order.
    const Matrix want = m.m_joints[1]->m_relative * m.m_joints[0]->m_final;
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(m.m_joints[1]->m_final.get(i / 4, i % 4), want.get(i / 4, i % 4));
}

// Every keyframe of a removed joint is released once: each either goes to its deletion record
// or, when it cannot be deleted, straight back to the pool.
TEST(ModelAnim, RemovingAJointReleasesEachOfItsKeyframesOnce)
{
    for (bool undoOn : {false, true})
    {
        SCOPED_TRACE(undoOn ? "undo on" : "undo off");
        // Taken outside the inner block, so that the model, its history and the keyframes held
        // there are gone before the counts are compared.
        const undo_harness::Counts baseline = undo_harness::counts();
        {
            ModelProbe m;
            build(m);
            // Like a keyframe left over past the end: deleting it by the normal way fails, so the
            // joint's removal must release it by itself.
            Model::Keyframe* stray = Model::Keyframe::get();  // past the frame count
            stray->m_jointIndex = 2;
            stray->m_frame = 9;
            stray->m_isRotation = false;
            m.m_skelAnims[0]->m_keyframesByJoint[2].insert_sorted(stray);
            m.setUndoEnabled(undoOn);
            m.deleteBoneJoint(2);
            m.operationComplete("delete joint");
            ASSERT_EQ(m.getBoneJointCount(), JOINTS - 1);
            // The lists are matched to joints by index, so the removed joint's list must go too.
            EXPECT_EQ(m.m_skelAnims[0]->m_keyframesByJoint.size(), (size_t)JOINTS - 1);
            // A set holds each pointer once. A keyframe released twice would stand twice in the
            // pool and make the set smaller than the pool.
            const std::set<Model::Keyframe*> pooled(Model::Keyframe::s_recycle.begin(),
                                                    Model::Keyframe::s_recycle.end());
            EXPECT_EQ(pooled.size(), Model::Keyframe::s_recycle.size()) << "released twice";
        }
        EXPECT_TRUE(undo_harness::counts() == baseline) << undo_harness::describe(
            undo_harness::counts());
    }
}

TEST(ModelAnim, FrameVertexSetPastTheEndOfItsListGrowsItAtTheBasePositions)
{
    ModelProbe m;
    build(m);
    appendFrameAnim(m, "morph", 2, 10.0);
    // Refers to the frame's own list object, which is grown in place, so it shows the later
    // changes as well.
    Model::FrameAnimVertexList& list = *m.m_frameAnims[0]->m_frames[1];
    // Cuts the list down to vertex 0 by hand, releasing each entry before its pointer is dropped.
    while (list.size() > 1)
    {
        list.back()->release();
        list.pop_back();
    }
    // A short list reads the base position beyond its end, and its normals not at all.
    EXPECT_EQ(frameCoord(m, 0, 1, 2), baseCoord(m, 2));
    double x = 0, y = 0, z = 0;
    EXPECT_FALSE(m.getFrameAnimVertexNormal(0, 1, 2, x, y, z));
    EXPECT_TRUE(m.getFrameAnimVertexNormal(0, 1, 0, x, y, z));
    // A missing frame still reads as the base position and succeeds, unlike a missing animation or
    // vertex, which fail further down.
    EXPECT_EQ(frameCoord(m, 0, 7, 3), baseCoord(m, 3)) << "no such frame: the base position";

    // Set to true so that the edit has something to clear.
    m.m_frameAnims[0]->m_normalsValid = true;
    // The list holds one entry and vertex 3 is set: entries 1 and 2 must be filled in first, at
    // their base positions, so that they read the same as before.
    ASSERT_TRUE(m.setFrameAnimVertexCoords(0, 1, 3, 5, 6, 7));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(frameCoord(m, 0, 1, 1), baseCoord(m, 1));
    EXPECT_EQ(frameCoord(m, 0, 1, 2), baseCoord(m, 2));
    EXPECT_EQ(frameCoord(m, 0, 1, 3), Coord({5, 6, 7}));
    EXPECT_FALSE(m.m_frameAnims[0]->m_normalsValid);

    const std::string before = undo_harness::snapshot(m).text;
    EXPECT_TRUE(sendsNoRecord(m, [&] {
        EXPECT_FALSE(m.setFrameAnimVertexCoords(1, 0, 0, 1, 1, 1));
        EXPECT_FALSE(m.setFrameAnimVertexCoords(0, 2, 0, 1, 1, 1));
        EXPECT_FALSE(m.setFrameAnimVertexCoords(0, 0, VERTICES, 1, 1, 1));
    }));
    EXPECT_EQ(undo_harness::snapshot(m).text, before);
    // Failed reads must leave these values alone.
    x = y = z = 9;
    EXPECT_FALSE(m.getFrameAnimVertexCoords(0, 0, VERTICES, x, y, z));
    EXPECT_FALSE(m.getFrameAnimVertexCoords(1, 0, 0, x, y, z));
    EXPECT_EQ(Coord({x, y, z}), Coord({9, 9, 9}));
}

// Entries are added and removed at the end of each list. New ones start at 0, not at a base
// position, and the entries that remain keep their values, as the 42 at vertex 1 shows after going
// to 6 and back to 2.
TEST(ModelAnim, FrameVertexCountResizesEveryFrameOfEveryFrameAnimation)
{
    ModelProbe m;
    build(m);
    appendFrameAnim(m, "a", 2, 10.0);
    appendFrameAnim(m, "b", 1, 10.0);
    appendFrameAnim(m, "empty", 0, 10.0);
    (*m.m_frameAnims[0]->m_frames[0])[1]->m_coord[0] = 42.0;

    m.setFrameAnimVertexCount(6);
    for (unsigned a = 0; a < 2; ++a)
        for (const Model::FrameAnimVertexList* list : m.m_frameAnims[a]->m_frames)
        {
            ASSERT_EQ(list->size(), 6u);
            EXPECT_EQ((*list)[5]->m_coord[0], 0.0);
        }
    m.setFrameAnimVertexCount(2);
    for (unsigned a = 0; a < 2; ++a)
        for (const Model::FrameAnimVertexList* list : m.m_frameAnims[a]->m_frames)
            EXPECT_EQ(list->size(), 2u);
    EXPECT_EQ((*m.m_frameAnims[0]->m_frames[0])[1]->m_coord[0], 42.0);
    EXPECT_TRUE(m.m_frameAnims[2]->m_frames.empty());
}

// The raw back ends move objects in and out without copying them. A refused insert leaves the
// object with the caller, so the test offers the same one again; an accepted insert hands it over,
// and a removal hands it back.
TEST(ModelAnim, RawAnimationBackEndsAnswerWhetherTheyActed)
{
    ModelProbe m;
    build(m);
    Model::SkelAnim* skel = Model::SkelAnim::get();
    Model::FrameAnim* frame = Model::FrameAnim::get();
    EXPECT_FALSE(m.insertSkelAnim(0, nullptr));
    // With one animation present, 0 and 1 are the places to insert at; 2 would leave a gap.
    EXPECT_FALSE(m.insertSkelAnim(2, skel));
    EXPECT_FALSE(m.insertFrameAnim(0, nullptr));
    EXPECT_FALSE(m.insertFrameAnim(1, frame));
    EXPECT_FALSE(m.removeSkelAnim(1));
    EXPECT_FALSE(m.removeFrameAnim(0));
    EXPECT_EQ(m.getAnimCount(SKEL), 1u);
    EXPECT_TRUE(m.insertSkelAnim(0, skel));
    EXPECT_EQ(m.m_skelAnims[0], skel);
    EXPECT_TRUE(m.insertFrameAnim(0, frame));
    EXPECT_TRUE(m.removeSkelAnim(0));
    EXPECT_EQ(m.getAnimName(SKEL, 0), std::string("wave"));
    // The removal took it out of the model without releasing it, so that is left to the test.
    skel->release();

    Model::FrameAnimVertexList* list = new Model::FrameAnimVertexList();
    EXPECT_FALSE(m.insertFrameAnimFrame(0, 0, nullptr));
    EXPECT_FALSE(m.insertFrameAnimFrame(0, 1, list));
    EXPECT_FALSE(m.insertFrameAnimFrame(1, 0, list));
    EXPECT_FALSE(m.removeFrameAnimFrame(0, 0));
    EXPECT_TRUE(m.insertFrameAnimFrame(0, 0, list));
    EXPECT_EQ(m.getAnimFrameCount(FRAME, 0), 1u);

    Model::FrameAnimVertexList moved;
    EXPECT_FALSE(m.insertFrameAnimVertices(0, 0, moved)) << "nothing to move";
    moved.push_back(nullptr);
    EXPECT_FALSE(m.insertFrameAnimVertices(0, 0, moved)) << "a null entry";
    moved[0] = Model::FrameAnimVertex::get();
    moved.push_back(Model::FrameAnimVertex::get());
    // Remembered here because the insert empties the vector.
    Model::FrameAnimVertex* second = moved[1];
    EXPECT_FALSE(m.insertFrameAnimVertices(0, 1, moved));
    EXPECT_TRUE(m.insertFrameAnimVertices(0, 0, moved));
    // The entries were moved, not copied: the source vector ends empty and the frame owns them.
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(list->size(), 2u);
    // The third argument is the length to keep. The list has 2 entries, so keeping 2 removes
    // nothing and answers false; keeping 1 moves the second entry out to the caller.
    EXPECT_FALSE(m.removeFrameAnimVertices(0, 0, 2, moved)) << "not longer than that";
    EXPECT_FALSE(m.removeFrameAnimVertices(0, 1, 0, moved));
    EXPECT_TRUE(m.removeFrameAnimVertices(0, 0, 1, moved));
    EXPECT_EQ(moved, Model::FrameAnimVertexList({second}));
    EXPECT_EQ(list->size(), 1u);
    second->release();

    EXPECT_TRUE(m.removeFrameAnimFrame(0, 0));
    EXPECT_TRUE(m.m_frameAnims[0]->m_frames.empty());
    (*list)[0]->release();
    // Out of the model, the list belongs to the test, which releases the vertex in it first and
    // then deletes the list.
    delete list;

    Model::Keyframe* key = Model::Keyframe::get();
    key->m_jointIndex = 0;
    // Frames run from 0 to ANIM_FRAMES - 1, so this is the first one refused. The same keyframe is
    // then corrected step by step until it is accepted.
    key->m_frame = ANIM_FRAMES;
    key->m_isRotation = false;
    EXPECT_FALSE(m.insertSkelAnimKeyframe(0, nullptr));
    EXPECT_FALSE(m.insertSkelAnimKeyframe(0, key)) << "past the frame count";
    key->m_frame = 4;
    key->m_jointIndex = JOINTS;
    EXPECT_FALSE(m.insertSkelAnimKeyframe(0, key)) << "no such joint";
    key->m_jointIndex = 0;
    EXPECT_FALSE(m.insertSkelAnimKeyframe(1, key)) << "no such animation";
    EXPECT_TRUE(m.insertSkelAnimKeyframe(0, key));
    // Inserted in order of frame, behind the rotation at frame 0.
    EXPECT_EQ(keyframeOrder(m, 0, 0), std::vector<std::string>({"0r", "4t"}));
}

TEST(ModelAnim, RemovingAnAnimationKeepsTheCurrentIndexWithinItsKind)
{
    ModelProbe m;
    for (const char* name : {"a", "b", "c"})
        appendSkelAnim(m, name, 4, 10.0);
    ASSERT_TRUE(m.setCurrentAnimation(SKEL, 2u));
    // Kept because the removal does not release the animation and the model no longer points to
    // it.
    Model::SkelAnim* c = m.m_skelAnims[2];
    ASSERT_TRUE(m.removeSkelAnim(2));
    // Index 2 would be past the end of the two that remain, so it drops to the last one.
    EXPECT_EQ(m.getCurrentAnimation(), 1u);
    c->release();

    appendFrameAnim(m, "only", 1, 10.0);
    // Unlike deleteAnimation, the raw removal below is tested for the index alone; with no
    // animation left there is no lower index to go to.
    ASSERT_TRUE(m.setCurrentAnimation(FRAME, 0u));
    Model::FrameAnim* only = m.m_frameAnims[0];
    ASSERT_TRUE(m.removeFrameAnim(0));
    EXPECT_EQ(m.getCurrentAnimation(), 0u) << "none left: the index stays";
    only->release();
}

// Deleting the only animation of the kind shown leaves animation mode first; other deletions
// keep the mode.
TEST(ModelAnim, DeletingTheOnlyAnimationOfTheKindShownLeavesAnimationMode)
{
    ModelProbe m;
    build(m);
    appendFrameAnim(m, "morph", 2, 10.0);
    ASSERT_TRUE(m.setCurrentAnimation(FRAME, 0u));
    // This takes the last skeletal animation away while the frame kind is shown, so the mode must
    // stay.
    m.deleteAnimation(SKEL, 0);
    EXPECT_EQ(m.getAnimationMode(), FRAME) << "another kind is shown";

    ASSERT_EQ(m.addAnimation(SKEL, "a"), 0);
    ASSERT_EQ(m.addAnimation(SKEL, "b"), 1);
    ASSERT_TRUE(m.setCurrentAnimation(SKEL, 1u));
    m.deleteAnimation(SKEL, 1);
    EXPECT_EQ(m.getAnimationMode(), SKEL);
    // The deleted animation was the last of two, so the one before it becomes current.
    EXPECT_EQ(m.getCurrentAnimation(), 0u);

    m.m_joints[0]->m_final = Matrix();  // a pose that is not the bind pose
    m.m_joints[0]->m_final.set(3, 0, 9.0);
    m.deleteAnimation(SKEL, 0);
    EXPECT_EQ(m.getAnimationMode(), Model::ANIMMODE_NONE);
    // Leaving animation mode puts the joints back to their bind pose: the 9 set above is replaced
    // by the absolute matrix's value.
    EXPECT_EQ(m.m_joints[0]->m_final.get(3, 0), m.m_joints[0]->m_absolute.get(3, 0));
}
}  // namespace
