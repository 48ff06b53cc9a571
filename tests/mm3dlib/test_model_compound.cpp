// Compound animation edits: copying, splitting, joining and merging animations, sampling a
// skeletal animation into a frame animation and clearing a frame. Results are checked by
// their keyframes and frame positions and by posing the chain fixture at chosen frames,
// against positions worked out by hand; each edit is undone through the round-trip harness.

#include "mm3dlib/model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "tests/mm3dlib/model_fixture.h"
#include "tests/mm3dlib/undo_harness.h"

namespace
{
using namespace model_fixture;

const Model::AnimationMode NONE = Model::ANIMMODE_NONE;
const Model::AnimationMode SKEL = Model::ANIMMODE_SKELETAL;
const Model::AnimationMode FRAME = Model::ANIMMODE_FRAME;

using Point3 = std::array<double, 3>;

const double EPS = 1e-9;
const double QUARTER = M_PI / 2;
const double R2 = std::sqrt(2.0);
const double H2 = std::sqrt(2.0) / 2;

// ---- reading the results -----------------------------------------------------------------

// One keyframe: joint, frame, rotation or not, values.
using Key = std::tuple<unsigned, unsigned, bool, double, double, double>;

Key rot(unsigned joint, unsigned frame, double z)
{
    return Key(joint, frame, true, 0, 0, z);
}

Key trans(unsigned joint, unsigned frame, double x, double y, double z)
{
    return Key(joint, frame, false, x, y, z);
}

// Every keyframe of a skeletal animation, joint by joint in list order; also checks that each
// keyframe is timed at its frame in the animation's rate.
std::vector<Key> keysOf(Model& m, unsigned anim)
{
    std::vector<Key> keys;
    const Model::SkelAnim* a = skelAnims(m)[anim];
    for (unsigned j = 0; j < a->m_keyframesByJoint.size(); ++j)
        for (const Model::Keyframe* k : a->m_keyframesByJoint[j])
        {
            EXPECT_EQ(k->m_jointIndex, (int)j);
            EXPECT_NEAR(k->m_time, k->m_frame / a->m_framesPerSecond, EPS);
            keys.emplace_back(j, k->m_frame, k->m_isRotation, k->m_values[0], k->m_values[1],
                              k->m_values[2]);
        }
    return keys;
}

void expectKeys(Model& m, unsigned anim, const std::vector<Key>& want)
{
    const std::vector<Key> got = keysOf(m, anim);
    ASSERT_EQ(got.size(), want.size()) << "keyframes of skeletal animation " << anim;
    for (size_t i = 0; i < want.size(); ++i)
    {
        SCOPED_TRACE("keyframe " + std::to_string(i));
        EXPECT_EQ(std::get<0>(got[i]), std::get<0>(want[i])) << "joint";
        EXPECT_EQ(std::get<1>(got[i]), std::get<1>(want[i])) << "frame";
        EXPECT_EQ(std::get<2>(got[i]), std::get<2>(want[i])) << "rotation";
        EXPECT_NEAR(std::get<3>(got[i]), std::get<3>(want[i]), EPS) << "x";
        EXPECT_NEAR(std::get<4>(got[i]), std::get<4>(want[i]), EPS) << "y";
        EXPECT_NEAR(std::get<5>(got[i]), std::get<5>(want[i]), EPS) << "z";
    }
}

void expectNear(const Point3& got, const Point3& want, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], EPS) << what << " axis " << i;
}

// Where the chain's vertices 0 and 1 stand with skeletal animation `anim` posed at `frame`
// (vertex 2 is on no joint and must stay at (0,0,1)).
struct Pose
{
    unsigned frame;
    Point3 v0, v1;
};

void expectPoses(Model& m, unsigned anim, const std::vector<Pose>& poses)
{
    for (const Pose& p : poses)
    {
        const std::string at = "skeletal " + std::to_string(anim) + " frame " +
                               std::to_string(p.frame);
        showQuietly(m, SKEL, anim, p.frame);
        ASSERT_EQ(m.getCurrentAnimationFrame(), p.frame) << at << ": not posed";
        expectNear(vertexAt(m, 0), p.v0, at + " vertex 0");
        expectNear(vertexAt(m, 1), p.v1, at + " vertex 1");
        expectNear(vertexAt(m, 2), {0, 0, 1}, at + " vertex 2");
    }
    const bool undo = m.setUndoEnabled(false);
    m.setNoAnimation();
    m.setUndoEnabled(undo);
}

// "swing" as the fixture has it: a quarter turn of the root reached at frame 2, the arm
// pushed up by 2 from frame 1 to frame 3 (looping off: no push before frame 1).
const std::vector<Pose> SWING = {
    {0, {2, 0, 0}, {0, 1, 0}},
    {1, {R2, R2, 0}, {-H2, H2, 0}},
    {2, {-1, 2, 0}, {-1, 0, 0}},
    {3, {-2, 2, 0}, {-1, 0, 0}},
};

// Frame `frame` of frame animation `anim` holds, for every vertex, `want(vertex)`.
void expectFrame(const Model& m, unsigned anim, unsigned frame,
                 const std::function<Point3(unsigned)>& want)
{
    for (unsigned v = 0; v < (unsigned)m.getVertexCount(); ++v)
        expectNear(frameVertexAt(m, anim, frame, v), want(v),
                   "frame animation " + std::to_string(anim) + " frame " +
                       std::to_string(frame) + " vertex " + std::to_string(v));
}

std::vector<std::string> names(const Model& m, Model::AnimationMode kind)
{
    std::vector<std::string> list;
    for (unsigned a = 0; a < m.getAnimCount(kind); ++a)
        list.push_back(m.getAnimName(kind, a));
    return list;
}

// ---- copying -----------------------------------------------------------------------------

TEST(ModelCompound, CopyOfASkeletalAnimationPosesLikeTheSource)
{
    ModelProbe m;
    buildChain(m);
    EXPECT_EQ(m.copyAnimation(SKEL, 2, "nod again"), 3);
    EXPECT_EQ(names(m, SKEL), (std::vector<std::string>{"swing", "lift", "nod", "nod again"}));
    EXPECT_EQ(m.getAnimFrameCount(SKEL, 3), 4u);
    EXPECT_EQ(m.getAnimFPS(SKEL, 3), 24.0);
    expectKeys(m, 3, {rot(0, 2, -QUARTER), rot(1, 2, QUARTER)});

    EXPECT_EQ(m.copyAnimation(SKEL, 0, "swing again"), 4);
    EXPECT_EQ(m.getAnimFPS(SKEL, 4), 10.0);
    expectKeys(m, 4, keysOf(m, 0));
    expectPoses(m, 4, SWING);
    expectKeys(m, 0, keysOf(m, 4));  // the source is left as it was
}

TEST(ModelCompound, CopyOfAFrameAnimationHoldsTheSourcePositions)
{
    ModelProbe m;
    buildChain(m);
    EXPECT_EQ(m.copyAnimation(FRAME, 1, "stretch again"), 2);
    EXPECT_STREQ(m.getAnimName(FRAME, 2), "stretch again");
    EXPECT_EQ(m.getAnimFrameCount(FRAME, 2), 2u);
    EXPECT_EQ(m.getAnimFPS(FRAME, 2), 8.0);
    for (unsigned f = 0; f < 2; ++f)
        expectFrame(m, 2, f, [f](unsigned v) { return chainFrame(1, f, v); });
    EXPECT_NE(m.m_frameAnims[2]->m_frames[0], m.m_frameAnims[1]->m_frames[0]) << "own frames";
}

// ---- splitting ---------------------------------------------------------------------------

// Splitting "swing" at frame 1 keeps frame 0 in the source and puts frames 1 to 3, shifted
// down by one, into a new animation right after it. Posed, the new animation's frames 1 and 2
// are the source's frames 2 and 3; its frame 0 has no turn, as the turn keyframe of the old
// frame 0 stayed behind.
TEST(ModelCompound, SplitMovesTheLaterFramesIntoANewAnimationAfterTheSource)
{
    ModelProbe m;
    buildChain(m);
    EXPECT_EQ(m.splitAnimation(SKEL, 0, "swing end", 1), 3) << "the index it was created at";
    EXPECT_EQ(names(m, SKEL),
              (std::vector<std::string>{"swing", "swing end", "lift", "nod"}));
    EXPECT_EQ(m.getAnimFrameCount(SKEL, 0), 1u);
    EXPECT_EQ(m.getAnimFrameCount(SKEL, 1), 3u);
    EXPECT_EQ(m.getAnimFPS(SKEL, 1), 10.0);
    expectKeys(m, 0, {rot(0, 0, 0)});
    expectKeys(m, 1, {rot(0, 1, QUARTER), trans(1, 0, 0, 0, 0), trans(1, 2, 0, 2, 0)});
    expectPoses(m, 0, {{0, {2, 0, 0}, {0, 1, 0}}});
    expectPoses(m, 1, {
                          {0, {2, 0, 0}, {0, 1, 0}},
                          {1, SWING[2].v0, SWING[2].v1},
                          {2, SWING[3].v0, SWING[3].v1},
                      });
}

TEST(ModelCompound, SplitOfAFrameAnimationMovesItsLaterFrames)
{
    ModelProbe m;
    buildChain(m);
    EXPECT_EQ(m.splitAnimation(FRAME, 0, "bend end", 2), 2);
    EXPECT_EQ(names(m, FRAME), (std::vector<std::string>{"bend", "bend end", "stretch"}));
    EXPECT_EQ(m.getAnimFrameCount(FRAME, 0), 2u);
    EXPECT_EQ(m.getAnimFrameCount(FRAME, 1), 1u);
    EXPECT_EQ(m.getAnimFPS(FRAME, 1), 5.0);
    expectFrame(m, 1, 0, [](unsigned v) { return chainFrame(0, 2, v); });
    for (unsigned f = 0; f < 2; ++f)
        expectFrame(m, 0, f, [f](unsigned v) { return chainFrame(0, f, v); });
}

// At frame 0 everything moves; at the frame count nothing does and the new animation has no
// frames.
TEST(ModelCompound, SplitAtEitherEnd)
{
    ModelProbe m;
    buildChain(m);
    EXPECT_EQ(m.splitAnimation(SKEL, 1, "all of lift", 0), 3);
    EXPECT_EQ(m.getAnimFrameCount(SKEL, 1), 0u);
    expectKeys(m, 1, {});
    EXPECT_EQ(m.getAnimFrameCount(SKEL, 2), 2u);
    expectKeys(m, 2, {trans(0, 0, 0, 0, 0), trans(0, 1, 0, 0, 3)});

    EXPECT_EQ(m.splitAnimation(SKEL, 0, "nothing of swing", 4), 4);
    EXPECT_STREQ(m.getAnimName(SKEL, 1), "nothing of swing");
    EXPECT_EQ(m.getAnimFrameCount(SKEL, 1), 0u);
    expectKeys(m, 1, {});
    EXPECT_EQ(m.getAnimFrameCount(SKEL, 0), 4u);
    expectPoses(m, 0, SWING);
}

// ---- joining and merging -------------------------------------------------------------------

// "lift" after "swing": its root lift lands on frames 4 and 5, after the turn and the push
// have come to rest.
TEST(ModelCompound, JoinAppendsTheSecondAnimationAndDeletesIt)
{
    ModelProbe m;
    buildChain(m);
    EXPECT_TRUE(m.joinAnimations(SKEL, 0, 1));
    EXPECT_EQ(names(m, SKEL), (std::vector<std::string>{"swing", "nod"}));
    EXPECT_EQ(m.getAnimFrameCount(SKEL, 0), 6u);
    EXPECT_EQ(m.getAnimFPS(SKEL, 0), 10.0);
    expectKeys(m, 0, {rot(0, 0, 0), rot(0, 2, QUARTER), trans(0, 4, 0, 0, 0),
                      trans(0, 5, 0, 0, 3), trans(1, 1, 0, 0, 0), trans(1, 3, 0, 2, 0)});
    std::vector<Pose> joined = SWING;
    joined.push_back({4, {-2, 2, 0}, {-1, 0, 0}});
    joined.push_back({5, {-2, 2, 3}, {-1, 0, 3}});
    expectPoses(m, 0, joined);
}

// "swing" after "lift": the first animation comes after the deleted one and ends at index 0.
// At frame 3 the turn is half way and the lift holds; at frame 1 only the lift acts.
TEST(ModelCompound, JoinIntoALaterAnimationLowersItsIndex)
{
    ModelProbe m;
    buildChain(m);
    EXPECT_TRUE(m.joinAnimations(SKEL, 1, 0));
    EXPECT_EQ(names(m, SKEL), (std::vector<std::string>{"lift", "nod"}));
    EXPECT_EQ(m.getAnimFrameCount(SKEL, 0), 6u);
    expectPoses(m, 0, {
                          {1, {2, 0, 3}, {0, 1, 3}},
                          {3, {R2, R2, 3}, {-H2, H2, 3}},
                          {5, {-2, 2, 3}, {-1, 0, 3}},
                      });
}

TEST(ModelCompound, JoinOfFrameAnimationsAppendsTheFrames)
{
    ModelProbe m;
    buildChain(m);
    EXPECT_TRUE(m.joinAnimations(FRAME, 0, 1));
    EXPECT_EQ(names(m, FRAME), (std::vector<std::string>{"bend"}));
    EXPECT_EQ(m.getAnimFrameCount(FRAME, 0), 5u);
    EXPECT_EQ(m.getAnimFPS(FRAME, 0), 5.0);
    for (unsigned f = 0; f < 5; ++f)
        expectFrame(m, 0, f, [f](unsigned v) {
            return f < 3 ? chainFrame(0, f, v) : chainFrame(1, f - 3, v);
        });
}

// "nod" over "swing": its root turn replaces the one at frame 2 and its arm turn is added.
// Frame 1 turns the root half way to minus a quarter; frame 2 adds the arm's quarter turn
// about its own origin (1,0,0) after the push by 1.
TEST(ModelCompound, MergeOverlaysTheSecondSkeletalAnimation)
{
    ModelProbe m;
    buildChain(m);
    EXPECT_TRUE(m.mergeAnimations(SKEL, 0, 2));
    EXPECT_EQ(names(m, SKEL), (std::vector<std::string>{"swing", "lift"}));
    EXPECT_EQ(m.getAnimFPS(SKEL, 0), 10.0);
    expectKeys(m, 0, {rot(0, 0, 0), rot(0, 2, -QUARTER), trans(1, 1, 0, 0, 0),
                      rot(1, 2, QUARTER), trans(1, 3, 0, 2, 0)});
    expectPoses(m, 0, {
                          {0, {2, 0, 0}, {0, 1, 0}},
                          {1, {R2, -R2, 0}, {H2, H2, 0}},
                          {2, {2, -1, 0}, {1, 0, 0}},
                          {3, {3, -1, 0}, {1, 0, 0}},
                      });
}

// ---- refusals --------------------------------------------------------------------------------

// A refused edit changes nothing and records nothing; joining or merging an animation with
// itself does nothing and succeeds.
TEST(ModelCompound, RefusedEditsChangeNothing)
{
    const struct
    {
        const char* name;
        std::function<int(Model&)> edit;
        int result;
    } cases[] = {
        {"copy out of range", [](Model& m) { return m.copyAnimation(SKEL, 3, "x"); }, -1},
        {"copy a frame animation out of range",
         [](Model& m) { return m.copyAnimation(FRAME, 2, "x"); }, -1},
        {"copy without a name", [](Model& m) { return m.copyAnimation(SKEL, 0, nullptr); }, -1},
        {"copy of another kind", [](Model& m) { return m.copyAnimation(NONE, 0, "x"); }, -1},
        {"split past the end", [](Model& m) { return m.splitAnimation(SKEL, 0, "x", 5); }, -1},
        {"split a frame animation past the end",
         [](Model& m) { return m.splitAnimation(FRAME, 1, "x", 3); }, -1},
        {"split out of range", [](Model& m) { return m.splitAnimation(SKEL, 3, "x", 0); }, -1},
        {"split without a name",
         [](Model& m) { return m.splitAnimation(SKEL, 0, nullptr, 1); }, -1},
        {"join out of range", [](Model& m) { return (int)m.joinAnimations(SKEL, 0, 3); }, 0},
        {"join of another kind",
         [](Model& m) { return (int)m.joinAnimations(NONE, 0, 1); }, 0},
        {"join with itself", [](Model& m) { return (int)m.joinAnimations(SKEL, 1, 1); }, 1},
        {"merge of different lengths",
         [](Model& m) { return (int)m.mergeAnimations(SKEL, 0, 1); }, 0},
        {"merge of frame animations",
         [](Model& m) { return (int)m.mergeAnimations(FRAME, 0, 1); }, 0},
        {"merge out of range", [](Model& m) { return (int)m.mergeAnimations(SKEL, 3, 0); }, 0},
        {"merge with itself", [](Model& m) { return (int)m.mergeAnimations(SKEL, 2, 2); }, 1},
        {"convert a frame animation",
         [](Model& m) { return m.convertAnimToFrame(FRAME, 0, "x", 4); }, -1},
        {"convert without a name",
         [](Model& m) { return m.convertAnimToFrame(SKEL, 0, nullptr, 4); }, -1},
        {"convert out of range",
         [](Model& m) { return m.convertAnimToFrame(SKEL, 3, "x", 4); }, -1},
        {"clear a frame past the end",
         [](Model& m) { return (int)m.clearAnimFrame(SKEL, 1, 2); }, 0},
        {"clear a frame of a frame animation past the end",
         [](Model& m) { return (int)m.clearAnimFrame(FRAME, 1, 2); }, 0},
        {"clear out of range", [](Model& m) { return (int)m.clearAnimFrame(SKEL, 3, 0); }, 0},
        {"clear of another kind", [](Model& m) { return (int)m.clearAnimFrame(NONE, 0, 0); }, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Model m;
        buildChain(m);
        showQuietly(m, SKEL, 0, 2);
        m.setUndoEnabled(true);
        const std::string before = undo_harness::snapshot(m).text;
        EXPECT_EQ(c.edit(m), c.result);
        EXPECT_EQ(undo_harness::snapshot(m).text, before);
        EXPECT_FALSE(recorded(m));
    }
}

// Frame counts whose sum does not fit are not joined: the first animation would be cut short
// and lose its keyframes.
TEST(ModelCompound, JoinRefusesFrameCountsThatDoNotAddUp)
{
    Model m;
    buildChain(m);
    const unsigned most = std::numeric_limits<unsigned>::max();
    m.setAnimFrameCount(SKEL, 1, most - 3);
    m.setAnimFrameCount(SKEL, 2, 3);
    m.setUndoEnabled(true);
    const std::string before = undo_harness::snapshot(m).text;
    EXPECT_FALSE(m.joinAnimations(SKEL, 0, 1)) << "4 frames and all but 3";
    EXPECT_EQ(undo_harness::snapshot(m).text, before);
    EXPECT_FALSE(recorded(m));
    EXPECT_TRUE(m.joinAnimations(SKEL, 1, 2)) << "a sum that just fits";
    EXPECT_EQ(m.getAnimFrameCount(SKEL, 1), most);
}

// ---- sampling into a frame animation ---------------------------------------------------------

// Eight frames over the 0.4 s of "swing" sample it every half frame at 20 frames per second:
// odd frames fall between the keyframes (the turn at an eighth and three eighths of a full
// half turn, the push not yet begun and half way to 1).
TEST(ModelCompound, ConvertSamplesTheSkeletalPoses)
{
    ModelProbe m;
    buildChain(m);
    EXPECT_EQ(m.convertAnimToFrame(SKEL, 0, "swing frames", 8), 2);
    EXPECT_STREQ(m.getAnimName(FRAME, 2), "swing frames");
    EXPECT_EQ(m.getAnimFrameCount(FRAME, 2), 8u);
    EXPECT_NEAR(m.getAnimFPS(FRAME, 2), 20.0, EPS);

    const double a1 = M_PI / 8, a3 = 3 * M_PI / 8;
    const struct
    {
        unsigned frame;
        Point3 v0, v1;
    } samples[] = {
        {0, SWING[0].v0, SWING[0].v1},
        {1, {2 * std::cos(a1), 2 * std::sin(a1), 0}, {-std::sin(a1), std::cos(a1), 0}},
        {2, SWING[1].v0, SWING[1].v1},
        {3,
         {2 * std::cos(a3) - 0.5 * std::sin(a3), 2 * std::sin(a3) + 0.5 * std::cos(a3), 0},
         {-std::sin(a3), std::cos(a3), 0}},
        {4, SWING[2].v0, SWING[2].v1},
        {6, SWING[3].v0, SWING[3].v1},
        {7, SWING[3].v0, SWING[3].v1},
    };
    for (const auto& s : samples)
    {
        const std::string at = "frame " + std::to_string(s.frame);
        expectNear(frameVertexAt(m, 2, s.frame, 0), s.v0, at + " vertex 0");
        expectNear(frameVertexAt(m, 2, s.frame, 1), s.v1, at + " vertex 1");
        expectNear(frameVertexAt(m, 2, s.frame, 2), {0, 0, 1}, at + " vertex 2");
    }

    // The model is left without an animation, in the bind pose.
    EXPECT_EQ(m.getAnimationMode(), NONE);
    expectNear(vertexAt(m, 0), {2, 0, 0}, "vertex 0 after");
    expectNear(jointAt(m, 1), {1, 0, 0}, "joint 1 after");
}

// Whatever the model showed, it ends without an animation; the source keeps its keyframes.
TEST(ModelCompound, ConvertLeavesAnimationModeWhateverWasShown)
{
    const struct
    {
        const char* name;
        Model::AnimationMode kind;
        unsigned anim, frame;
    } cases[] = {{"nothing shown", NONE, 0, 0},
                 {"another skeletal animation posed", SKEL, 1, 1},
                 {"a frame animation", FRAME, 1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModelProbe m;
        buildChain(m);
        if (c.kind != NONE)
            showQuietly(m, c.kind, c.anim, c.frame);
        EXPECT_EQ(m.convertAnimToFrame(SKEL, 2, "nod frames", 4), 2);
        EXPECT_EQ(m.getAnimationMode(), NONE);
        EXPECT_NEAR(m.getAnimFPS(FRAME, 2), 24.0, EPS);
        expectNear(frameVertexAt(m, 2, 0, 0), {2, 0, 0}, "frame 0 vertex 0");
        expectNear(frameVertexAt(m, 2, 2, 0), {1, -1, 0}, "frame 2 vertex 0");
        expectNear(frameVertexAt(m, 2, 3, 1), {1, 0, 0}, "frame 3 vertex 1");
        expectNear(vertexAt(m, 0), {2, 0, 0}, "bind pose");
        expectKeys(m, 2, {rot(0, 2, -QUARTER), rot(1, 2, QUARTER)});
    }
}

// No frames asked: an empty frame animation at 10 frames per second; nothing is posed and the
// animation shown stays.
TEST(ModelCompound, ConvertToNoFramesPosesNothing)
{
    ModelProbe m;
    buildChain(m);
    showQuietly(m, SKEL, 1, 1);
    EXPECT_EQ(m.convertAnimToFrame(SKEL, 0, "empty", 0), 2);
    EXPECT_EQ(m.getAnimFrameCount(FRAME, 2), 0u);
    EXPECT_EQ(m.getAnimFPS(FRAME, 2), 10.0);
    EXPECT_EQ(shown(m), (Shown{SKEL, 1, 1}));
    expectNear(vertexAt(m, 0), {2, 0, 3}, "still posed by lift");
}

// A source without frames cannot be posed: the frames keep the base positions, whatever pose
// the joints held before.
TEST(ModelCompound, ConvertOfASourceWithoutFramesKeepsTheBasePositions)
{
    ModelProbe m;
    buildChain(m);
    m.setAnimFrameCount(SKEL, 1, 0);
    showQuietly(m, SKEL, 0, 3);  // a pose far from the bind pose
    EXPECT_EQ(m.convertAnimToFrame(SKEL, 1, "lift frames", 2), 2);
    EXPECT_EQ(m.getAnimFrameCount(FRAME, 2), 2u);
    for (unsigned f = 0; f < 2; ++f)
        expectFrame(m, 2, f, [&m](unsigned v) {
            const double* c = m.m_vertices[v]->m_coord;
            return Point3{c[0], c[1], c[2]};
        });
}

// ---- clearing a frame --------------------------------------------------------------------------

// Every keyframe at the frame goes, of every joint and both kinds; the others stay.
TEST(ModelCompound, ClearRemovesTheKeyframesOfOneFrame)
{
    ModelProbe m;
    buildChain(m);
    appendKeyframe(m, 2, 1, 2, false, 0, 5, 0);  // the arm has both kinds at frame 2 now
    appendKeyframe(m, 2, 1, 3, false, 0, 6, 0);
    EXPECT_TRUE(m.clearAnimFrame(SKEL, 2, 2));
    expectKeys(m, 2, {trans(1, 3, 0, 6, 0)});

    EXPECT_TRUE(m.clearAnimFrame(SKEL, 0, 2));
    expectKeys(m, 0, {rot(0, 0, 0), trans(1, 1, 0, 0, 0), trans(1, 3, 0, 2, 0)});
    expectPoses(m, 0, {{2, {2, 1, 0}, {0, 1, 0}}, {3, {2, 2, 0}, {0, 1, 0}}});

    EXPECT_TRUE(m.clearAnimFrame(SKEL, 0, 2)) << "a frame without keyframes";
    EXPECT_EQ(keysOf(m, 0).size(), 3u);
}

// Clearing the frame shown poses it again at once.
TEST(ModelCompound, ClearOfTheFrameShownPosesItAgain)
{
    ModelProbe m;
    buildChain(m);
    showQuietly(m, SKEL, 0, 2);
    expectNear(vertexAt(m, 0), SWING[2].v0, "before");
    EXPECT_TRUE(m.clearAnimFrame(SKEL, 0, 2));
    EXPECT_EQ(shown(m), (Shown{SKEL, 0, 2}));
    expectNear(vertexAt(m, 0), {2, 1, 0}, "after");
}

TEST(ModelCompound, ClearOfAFrameAnimationFrameGoesBackToTheBasePositions)
{
    ModelProbe m;
    buildChain(m);
    m.m_frameAnims[0]->m_normalsValid = true;
    EXPECT_TRUE(m.clearAnimFrame(FRAME, 0, 1));
    expectFrame(m, 0, 1, [&m](unsigned v) {
        const double* c = m.m_vertices[v]->m_coord;
        return Point3{c[0], c[1], c[2]};
    });
    for (unsigned f : {0u, 2u})
        expectFrame(m, 0, f, [f](unsigned v) { return chainFrame(0, f, v); });
    EXPECT_FALSE(m.m_frameAnims[0]->m_normalsValid);
}

// ---- undo ----------------------------------------------------------------------------------

// The chain showing a skeletal animation at a frame.
std::function<void(Model&)> chainShowing(unsigned anim, unsigned frame)
{
    return [anim, frame](Model& m) {
        buildChain(m);
        showQuietly(m, SKEL, anim, frame);
    };
}

// Each edit, closed as one operation, is undone and redone as a whole.
TEST(ModelCompound, EditsRoundTripThroughUndo)
{
    const std::vector<undo_harness::Case> cases = {
        {"copy skeletal", buildChain, [](Model& m) { m.copyAnimation(SKEL, 0, "copy"); }},
        {"copy frame", buildChain, [](Model& m) { m.copyAnimation(FRAME, 1, "copy"); }},
        {"split skeletal", buildChain, [](Model& m) { m.splitAnimation(SKEL, 0, "end", 1); }},
        {"split skeletal at its end", buildChain,
         [](Model& m) { m.splitAnimation(SKEL, 2, "end", 4); }},
        {"split the last skeletal at 0", buildChain,
         [](Model& m) { m.splitAnimation(SKEL, 2, "end", 0); }},
        {"split frame", buildChain, [](Model& m) { m.splitAnimation(FRAME, 0, "end", 2); }},
        {"join skeletal", buildChain, [](Model& m) { m.joinAnimations(SKEL, 0, 1); }},
        {"join skeletal into a later one", buildChain,
         [](Model& m) { m.joinAnimations(SKEL, 2, 0); }},
        {"join frame", buildChain, [](Model& m) { m.joinAnimations(FRAME, 1, 0); }},
        {"merge", buildChain, [](Model& m) { m.mergeAnimations(SKEL, 0, 2); }},
        {"clear skeletal frame", buildChain, [](Model& m) { m.clearAnimFrame(SKEL, 0, 2); }},
        {"clear frame animation frame", buildChain,
         [](Model& m) { m.clearAnimFrame(FRAME, 0, 1); }},
        {"convert to no frames", buildChain,
         [](Model& m) { m.convertAnimToFrame(SKEL, 0, "empty", 0); }},
    };
    for (const undo_harness::Case& c : cases)
        undo_harness::expectRoundTrip(c);
}

// State functions for what a replay shows where it does not give the state before or after
// the edit back.

// Posed at a frame, then another animation shown (which does not pose it).
undo_harness::StateFn posedThenShown(unsigned anim, unsigned frame, Model::AnimationMode kind,
                                     unsigned shownAnim)
{
    return [anim, frame, kind, shownAnim](Model& m) {
        m.setCurrentAnimation(SKEL, anim);
        m.setCurrentAnimationFrame(frame);
        m.setCurrentAnimation(kind, shownAnim);
    };
}

// A skeletal animation shown and posed at a frame.
undo_harness::StateFn posedAt(unsigned anim, unsigned frame)
{
    return [anim, frame](Model& m) {
        m.setCurrentAnimation(SKEL, anim);
        m.setCurrentAnimationFrame(frame);
    };
}

// The bind pose, with a skeletal animation shown but not posed.
undo_harness::StateFn bindPoseShowing(unsigned anim)
{
    return [anim](Model& m) {
        m.setNoAnimation();
        m.setCurrentAnimation(SKEL, anim);
    };
}

// Shown at a frame, then left: no animation mode, with that animation and frame kept.
undo_harness::StateFn leftFrom(Model::AnimationMode kind, unsigned anim, unsigned frame)
{
    return [kind, anim, frame](Model& m) {
        m.setCurrentAnimation(kind, anim);
        m.setCurrentAnimationFrame(frame);
        m.setNoAnimation();
    };
}

// Edits made while an animation is shown: the replay of their records shows what each record
// changed, so the walk ends on the animation the first record (for undo) or the last one (for
// redo) names.
TEST(ModelCompound, EditsWhileAnimatingRoundTripThroughUndo)
{
    const std::vector<undo_harness::Case> cases = {
        // The keyframes come back and their frame, the one shown, is posed again.
        {"clear the frame shown", chainShowing(0, 2),
         [](Model& m) { m.clearAnimFrame(SKEL, 0, 2); }, false, {}, {}, EPS},
        // Undo ends taking out the new animation at the end, which shows the one before it,
        // last posed while the new one was emptied; redo ends moving it after the source,
        // which stays shown at frame 0 as the cut left it.
        {"split the animation shown", chainShowing(0, 3),
         [](Model& m) { m.splitAnimation(SKEL, 0, "end", 1); }, false, bindPoseShowing(2), {},
         EPS},
        // Undo ends restoring the source's keyframes at frame 2 and shows it there; redo ends
        // taking out the merged animation, which shows the one now before its place.
        {"merge into the animation shown", chainShowing(0, 1),
         [](Model& m) { m.mergeAnimations(SKEL, 0, 2); }, false, posedAt(0, 2),
         posedThenShown(0, 2, SKEL, 1), EPS},
    };
    for (const undo_harness::Case& c : cases)
        undo_harness::expectRoundTrip(c);
}

// Sampling shows the source, poses it and leaves it. Undo replays the frame positions, which
// show the new frame animation, then leaves animation mode as the model was; redo ends on the
// last frame written and leaves again.
TEST(ModelCompound, ConvertRoundTripsThroughUndo)
{
    const std::vector<undo_harness::Case> cases = {
        {"convert", buildChainSkeleton,
         [](Model& m) { m.convertAnimToFrame(SKEL, 0, "baked", 8); }, false, {},
         leftFrom(FRAME, 0, 7), EPS},
        // Undo takes the frame animation out last, which shows the one before it.
        {"convert while posed", chainShowing(1, 1),
         [](Model& m) { m.convertAnimToFrame(SKEL, 0, "baked", 4); }, false,
         posedThenShown(0, 0, FRAME, 1), leftFrom(FRAME, 2, 3), EPS},
    };
    for (const undo_harness::Case& c : cases)
        undo_harness::expectRoundTrip(c);
}

// Several compound edits in a row, undone one by one and redone.
TEST(ModelCompound, SequenceOfCompoundEdits)
{
    undo_harness::expectSequence({
        "rework swing",
        buildChain,
        {
            {"copy", [](Model& m) { m.copyAnimation(SKEL, 0, "copy"); }},
            {"split", [](Model& m) { m.splitAnimation(SKEL, 3, "tail", 2); }},
            {"join", [](Model& m) { m.joinAnimations(SKEL, 3, 4); }},
            {"merge", [](Model& m) { m.mergeAnimations(SKEL, 3, 2); }},
            {"clear", [](Model& m) { m.clearAnimFrame(SKEL, 2, 2); }},
            {"join frames", [](Model& m) { m.joinAnimations(FRAME, 0, 1); }},
            {"clear frame", [](Model& m) { m.clearAnimFrame(FRAME, 0, 4); }},
        },
        EPS,
    });
}

}  // namespace
