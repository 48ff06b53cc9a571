// The pose engine: the bind pose of joints and points, choosing the current
// animation, frame and time (loop seam, normalisation of times, rates that
// give no usable length), keyframe interpolation down the joint chain, frame
// animations and the skinned normals of the pose.

#include "mm3dlib/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "tests/mm3dlib/model_fixture.h"

namespace
{
using namespace model_fixture;

const double PI = 3.14159265358979323846;
// Ordered comparisons with NaN are false, so a check such as time > length lets it through. The
// tests below pass it on purpose as a time and as a rate.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();
const double ZERO[3] = {0.0, 0.0, 0.0};
const double UP[3] = {0.0, 1.0, 0.0};
const Model::AnimationMode SKEL = Model::ANIMMODE_SKELETAL;
const Model::AnimationMode FRAME = Model::ANIMMODE_FRAME;

// A turn of `angle` radians about z followed by a move, in the row-vector
// convention ((1, 0, 0) turns towards (0, 1, 0)).
Matrix zTurn(double angle, double x, double y, double z)
{
    // The third row, the third column and the corner element are left as the default constructor
    // sets them. The helper therefore relies on a fresh Matrix being the identity, as do the tests
    // that compare a pose with Matrix().
    Matrix m;
    m.set(0, 0, std::cos(angle));
    m.set(0, 1, std::sin(angle));
    m.set(1, 0, -std::sin(angle));
    m.set(1, 1, std::cos(angle));
    m.set(3, 0, x);
    m.set(3, 1, y);
    m.set(3, 2, z);
    return m;
}

// Compares element by element with non-fatal checks, so one wrong matrix reports each element that
// differs. A NaN in the result fails too, because it is not within any tolerance.
void expectMatrixNear(const Matrix& got, const Matrix& want, const char* what,
                      double tol = 1e-9)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got.get(r, c), want.get(r, c), tol)
                << what << ": element (" << r << ", " << c << ")";
}

// Joint 0 at the origin, joint 1 one unit above it, and a skeletal animation
// "swing" of 10 frames at 10 frames per second (1 second long) without keyframes.
struct Rig
{
    ModelProbe model;

    Rig()
    {
        appendJoint(model, -1, ZERO, ZERO);
        appendJoint(model, 0, ZERO, UP);
        // The animation is added after both joints and so has a keyframe list for each of them. A
        // joint that a test appends later has no list, which is a different case from an empty
        // list.
        appendSkelAnim(model, "swing", 10, 10.0);
        // Computes the bind pose, so before any animation is posed joint 0 is at the identity and
        // joint 1 is moved by (0, 1, 0).
        model.setupJoints();
    }

    // Adds a key to animation 0, in the rotation channel (radians) or the translation channel.
    // ASSERT_TRUE needs a function returning void and leaves only this helper: after a failure the
    // test is marked failed but runs on.
    void key(int joint, unsigned frame, bool rotation, double x, double y, double z)
    {
        ASSERT_TRUE(appendKeyframe(model, 0, joint, frame, rotation, x, y, z));
    }

    // Makes "swing" current and poses it at a frame's time.
    bool poseAt(unsigned frame, bool loop = true)
    {
        model.setAnimationLooping(loop);
        // The suffix in 0u matters: a plain 0 converts equally well to unsigned and to a null
        // const char*, so the call would be ambiguous. EXPECT_TRUE is used because ASSERT_TRUE
        // cannot stand in a function that returns bool.
        EXPECT_TRUE(model.setCurrentAnimation(SKEL, 0u));
        // Frames are turned into times by the rig's fixed 0.1 seconds per frame, so frame 4
        // becomes 0.4. Posing by time leaves the current frame at the 0 that choosing the
        // animation gave it.
        return model.setCurrentAnimationTime(frame * 0.1);
    }

    // Returns a reference into the model, so a later pose changes what an earlier result shows.
    // Copy the matrix to keep a state for comparison.
    const Matrix& final(int joint) const { return model.m_joints[joint]->m_final; }
};

// A model of three vertices and one triangle with a frame animation "morph"
// of 4 frames at 10 frames per second (0.4 seconds long).
struct Morph
{
    ModelProbe model;

    // The triangle's edges (1, 0, 0) and (0, 1, 0) give it the normal (0, 0, 1). Passing 0 frames
    // makes an animation that exists but has nothing to show.
    explicit Morph(unsigned frames = 4, double fps = 10.0)
    {
        appendVertex(model, 0.0, 0.0, 0.0);
        appendVertex(model, 1.0, 0.0, 0.0);
        appendVertex(model, 0.0, 1.0, 0.0);
        appendTriangle(model, 0, 1, 2);
        appendFrameAnim(model, "morph", frames, fps);
    }
};

// ---- bind pose ---------------------------------------------------------------------

TEST(Pose, SetupJointsChainsTheBindPoseAndMovesPointsIntoTheirJoints)
{
    ModelProbe model;
    const double quarter[3] = {0.0, 0.0, PI / 2};
    const double along[3] = {1.0, 0.0, 0.0};
    appendJoint(model, -1, quarter, along);
    appendJoint(model, 0, ZERO, along);
    model.m_localMatrix.setTranslation(0.0, 0.0, 5.0);  // no part in the bind pose

    Model::Point* onJoint = Model::Point::get();
    onJoint->m_jointIndex = 1;
    const double at[3] = {1.0, 2.0, 0.0};
    for (int i = 0; i < 3; ++i)
    {
        onJoint->m_translation[i] = at[i];
        onJoint->m_rotation[i] = quarter[i];
    }
    ASSERT_TRUE(model.insertPoint(0, onJoint));
    // This point is given no joint index. The test expects its local position and turn to equal
    // the ones set here, while the point on joint 1 is carried into that joint's frame.
    Model::Point* loose = Model::Point::get();
    for (int i = 0; i < 3; ++i)
    {
        loose->m_translation[i] = at[i];
        loose->m_rotation[i] = quarter[i];
    }
    ASSERT_TRUE(model.insertPoint(1, loose));

    // Cleared by hand so that the check after setupJoints() proves that the call itself sets the
    // flag.
    model.m_validJoints = false;
    model.setupJoints();

    EXPECT_TRUE(model.m_validJoints);
    expectMatrixNear(model.m_joints[0]->m_absolute, zTurn(PI / 2, 1.0, 0.0, 0.0), "root");
    // The child's offset (1, 0, 0) turns with its parent to (0, 1, 0).
    expectMatrixNear(model.m_joints[1]->m_absolute, zTurn(PI / 2, 1.0, 1.0, 0.0), "child");
    // With no animation the final matrices are the bind pose itself, so they must equal the
    // absolute ones.
    for (int j = 0; j < 2; ++j)
        expectMatrixNear(model.m_joints[j]->m_final, model.m_joints[j]->m_absolute, "final");

    // (1, 2, 0) is one unit along the child's turned x axis; the point's own turn cancels.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(model.m_points[0]->m_localTranslation[i], along[i], 1e-6);
        EXPECT_NEAR(model.m_points[0]->m_localRotation[i], 0.0, 1e-6);
        EXPECT_DOUBLE_EQ(model.m_points[1]->m_localTranslation[i], at[i]);
        EXPECT_DOUBLE_EQ(model.m_points[1]->m_localRotation[i], quarter[i]);
    }
}

TEST(Pose, SetupJointsInAnimationModeOnlyMarksTheJointsValid)
{
    Rig rig;
    // A copy, not a reference, because setupJoints() could otherwise change both sides of the
    // comparison.
    const Matrix before = rig.model.m_joints[1]->m_absolute;
    // Moving the local offset without a recompute makes the difference visible: if setupJoints()
    // rebuilt the bind pose in this mode, joint 1 would end up at x = 4 instead of 0.
    rig.model.m_joints[1]->m_localTranslation[0] = 4.0;
    rig.model.m_animationMode = SKEL;
    rig.model.m_validJoints = false;
    rig.model.setupJoints();

    EXPECT_TRUE(rig.model.m_validJoints);
    expectMatrixNear(rig.model.m_joints[1]->m_absolute, before, "absolute");
    expectMatrixNear(rig.final(1), before, "final");
}

// ---- choosing the animation ---------------------------------------------------------

TEST(Pose, SetCurrentAnimationFindsByIndexOrExactNameWithoutPosing)
{
    Rig rig;
    // The list becomes swing (0), Walk (1), walk (2), walk (3). Looking up "walk" must pass over
    // index 1 because case counts, and stop at 2 rather than go on to 3.
    appendSkelAnim(rig.model, "Walk", 4, 10.0);
    appendSkelAnim(rig.model, "walk", 4, 10.0);
    appendSkelAnim(rig.model, "walk", 4, 10.0);
    // This key would move the root to x = 3 if choosing the animation also posed it. The identity
    // expected for joint 0 below shows that it does not.
    rig.key(0, 0, false, 3.0, 0.0, 0.0);
    appendVertex(rig.model, 1.0, 2.0, 3.0, 1);
    // Stale values, so that the zeros expected after the call prove a reset.
    rig.model.m_currentFrame = 6;
    rig.model.m_currentTime = 0.6;

    EXPECT_TRUE(rig.model.setCurrentAnimation(SKEL, "walk"));
    EXPECT_EQ(rig.model.getAnimationMode(), SKEL);
    EXPECT_EQ(rig.model.getCurrentAnimation(), 2u);  // first exact match
    EXPECT_EQ(rig.model.getCurrentAnimationFrame(), 0u);
    EXPECT_EQ(rig.model.getCurrentAnimationTime(), 0.0);
    // The skinned data is filled, but no pose is computed.
    ASSERT_EQ(rig.model.m_keyframeVertices.size(), 1u);
    // Joint 1 sits at (0, 1, 0) without a turn, so the vertex (1, 2, 3) has y = 2 - 1 = 1 in its
    // frame.
    EXPECT_DOUBLE_EQ(rig.model.m_keyframeVertices[0].m_coord[1], 1.0);  // joint 1 frame
    expectMatrixNear(rig.final(0), Matrix(), "not posed");

    EXPECT_TRUE(rig.model.setCurrentAnimation(SKEL, 1u));
    EXPECT_EQ(rig.model.getCurrentAnimation(), 1u);
    EXPECT_TRUE(rig.model.setCurrentAnimation(SKEL, "swing"));
    EXPECT_EQ(rig.model.getCurrentAnimation(), 0u);
}

// A failed lookup is not free of side effects: the mode changes and the animation and frame go to
// 0, but the time is kept. A successful choice sets the time to 0 as well.
TEST(Pose, SetCurrentAnimationWithoutMatchStillEntersTheAskedMode)
{
    struct Case
    {
        Model::AnimationMode mode;
        const char* name;  // null: by index 7
    };
    // The cases cover wrong case, an index past the end, an unknown name, and a skeletal
    // animation's name asked for in two other modes. Names are matched within the list of the
    // asked mode only.
    for (const Case& c : {Case{SKEL, "Swing"}, Case{SKEL, nullptr}, Case{SKEL, "missing"},
                          Case{FRAME, "swing"}, Case{Model::ANIMMODE_FRAMERELATIVE, "swing"}})
    {
        Rig rig;
        rig.model.m_currentAnim = 3;
        rig.model.m_currentFrame = 5;
        rig.model.m_currentTime = 0.7;
        const bool found = c.name ? rig.model.setCurrentAnimation(c.mode, c.name)
                                  : rig.model.setCurrentAnimation(c.mode, 7u);
        EXPECT_FALSE(found) << (c.name ? c.name : "index 7");
        EXPECT_EQ(rig.model.getAnimationMode(), c.mode);
        EXPECT_EQ(rig.model.getCurrentAnimation(), 0u);
        EXPECT_EQ(rig.model.getCurrentAnimationFrame(), 0u);
        EXPECT_EQ(rig.model.getCurrentAnimationTime(), 0.7);
    }
    Rig rig;
    // The cast picks the overload that takes a name, since a bare nullptr in a conditional or a 0
    // would not say which is meant. A null name is refused like an unknown one.
    EXPECT_FALSE(rig.model.setCurrentAnimation(SKEL, static_cast<const char*>(nullptr)));
}

TEST(Pose, SetCurrentFrameAnimationComputesItsNormals)
{
    Morph morph;
    EXPECT_TRUE(morph.model.setCurrentAnimation(FRAME, "morph"));
    EXPECT_EQ(morph.model.getAnimationMode(), FRAME);
    EXPECT_TRUE(morph.model.m_frameAnims[0]->m_normalsValid);
    // Looks at the last of the four frames, so normals computed for the first frame alone would
    // not pass.
    const double* n = (*morph.model.m_frameAnims[0]->m_frames[3])[0]->m_normal;
    EXPECT_NEAR(n[2], 1.0, 1e-6);
}

// ---- frames ------------------------------------------------------------------------

TEST(Pose, SetCurrentAnimationFrameInFrameModeKeepsTheTime)
{
    Morph morph;
    ASSERT_TRUE(morph.model.setCurrentAnimation(FRAME, 0u));
    // The time 0.25 belongs to frame 2, yet frame 3 is asked for. In this mode the frame is set on
    // its own and the time is not moved to 0.3.
    morph.model.m_currentTime = 0.25;
    // Marks the normals stale again, since choosing the animation already computed them. The check
    // below then shows that setting a frame also brings them up to date.
    morph.model.m_frameAnims[0]->m_normalsValid = false;

    EXPECT_TRUE(morph.model.setCurrentAnimationFrame(3));
    EXPECT_EQ(morph.model.getCurrentAnimationFrame(), 3u);
    EXPECT_EQ(morph.model.getCurrentAnimationTime(), 0.25);
    EXPECT_TRUE(morph.model.m_frameAnims[0]->m_normalsValid);

    // Valid frames are 0 to 3. The frame count itself is refused and the frame chosen before stays
    // current.
    EXPECT_FALSE(morph.model.setCurrentAnimationFrame(4));
    EXPECT_EQ(morph.model.getCurrentAnimationFrame(), 3u);
}

TEST(Pose, SetCurrentAnimationFrameInSkeletalModePosesAtTheFrameTime)
{
    Rig rig;
    // The keys move the root one unit per frame, from x = 0 at frame 0 to x = 4 at frame 4, so x
    // reads directly as the posed frame.
    rig.key(0, 0, false, 0.0, 0.0, 0.0);
    rig.key(0, 4, false, 4.0, 0.0, 0.0);
    ASSERT_TRUE(rig.model.setCurrentAnimation(SKEL, 0u));

    EXPECT_TRUE(rig.model.setCurrentAnimationFrame(3));
    EXPECT_EQ(rig.model.getCurrentAnimationFrame(), 3u);
    EXPECT_DOUBLE_EQ(rig.model.getCurrentAnimationTime(), 0.3);
    EXPECT_NEAR(rig.final(0).get(3, 0), 3.0, 1e-12);

    // A frame equal to the frame count is refused and poses nothing.
    EXPECT_FALSE(rig.model.setCurrentAnimationFrame(10));
    EXPECT_EQ(rig.model.getCurrentAnimationFrame(), 3u);
    EXPECT_NEAR(rig.final(0).get(3, 0), 3.0, 1e-12);

    // Without an animation mode there is no frame to show, so even frame 0 is refused.
    rig.model.setNoAnimation();
    EXPECT_FALSE(rig.model.setCurrentAnimationFrame(0));
}

// ---- times -------------------------------------------------------------------------

struct TimeCase
{
    Model::AnimationMode mode;  // of "swing" (1 s long) or "morph" (0.4 s long)
    bool loop;
    double in;
    // The expected return value. Where it is false, the time goes to 0 and the frame keeps its
    // value of 2.
    bool ok;
    double time;     // current time afterwards
    unsigned frame;  // current frame afterwards, 2 before
};

// GoogleTest prints the parameter with this operator when a case fails. It stands in the same
// namespace as TimeCase so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const TimeCase& c)
{
    return os << (c.mode == SKEL ? "skeletal, " : "frame, ")
              << (c.loop ? "looping" : "not looping") << ", time " << c.in;
}

class PoseTime : public testing::TestWithParam<TimeCase>
{
};

// The skeletal branch wraps only past the length, so a multiple of the length
// stays at the length; the frame branch wraps at the length itself. Posing a
// skeletal animation at a time leaves the frame alone.
TEST_P(PoseTime, TimesAreNormalisedIntoTheAnimation)
{
    const TimeCase c = GetParam();
    Rig rig;
    Morph morph;
    ModelProbe& model = c.mode == SKEL ? rig.model : morph.model;
    model.setAnimationLooping(c.loop);
    ASSERT_TRUE(model.setCurrentAnimation(c.mode, 0u));
    // Set after choosing the animation, which resets both to 0. The values 2 and 0.9 then show
    // whether the call wrote the frame and the time or left them alone.
    model.m_currentFrame = 2;
    model.m_currentTime = 0.9;
    EXPECT_EQ(model.setCurrentAnimationTime(c.in), c.ok);
    EXPECT_NEAR(model.getCurrentAnimationTime(), c.time, 1e-12);
    EXPECT_EQ(model.getCurrentAnimationFrame(), c.frame);
}

// With a length of 1 second, 2.5 wraps to 0.5, but 2.0 stays at 1.0. With 0.4 seconds, 0.45 wraps
// to 0.05 in frame 0 and 0.4 wraps to 0. Finite negative times are raised to 0 rather than
// wrapped, looping or not, while NaN and both infinities are refused. 1e15 + 0.5 is still exact in
// a double, so its half second must survive the wrap.
INSTANTIATE_TEST_SUITE_P(
    Pose, PoseTime,
    testing::Values(TimeCase{SKEL, false, 0.5, true, 0.5, 2},
                    TimeCase{SKEL, false, 1.0, true, 1.0, 2},
                    TimeCase{SKEL, false, 1.01, false, 0.0, 2},
                    TimeCase{SKEL, true, 1.0, true, 1.0, 2},
                    TimeCase{SKEL, true, 2.5, true, 0.5, 2},
                    TimeCase{SKEL, true, 2.0, true, 1.0, 2},
                    TimeCase{SKEL, true, 1e15 + 0.5, true, 0.5, 2},
                    TimeCase{SKEL, true, 1e300, true, 1.0, 2},
                    TimeCase{SKEL, true, -0.5, true, 0.0, 2},
                    TimeCase{SKEL, false, -3.0, true, 0.0, 2},
                    TimeCase{SKEL, true, NaN, false, 0.0, 2},
                    TimeCase{SKEL, true, INF, false, 0.0, 2},
                    TimeCase{SKEL, true, -INF, false, 0.0, 2},
                    TimeCase{FRAME, true, 0.39, true, 0.39, 3},
                    TimeCase{FRAME, true, 0.45, true, 0.05, 0},
                    TimeCase{FRAME, true, 0.4, true, 0.0, 0},
                    TimeCase{FRAME, true, 0.8, true, 0.0, 0},
                    TimeCase{FRAME, true, 0.15, true, 0.15, 1},
                    TimeCase{FRAME, false, 0.39, true, 0.39, 3},
                    TimeCase{FRAME, false, 0.4, false, 0.0, 2},
                    TimeCase{FRAME, true, -1.0, true, 0.0, 0},
                    TimeCase{FRAME, true, NaN, false, 0.0, 2},
                    TimeCase{FRAME, true, INF, false, 0.0, 2}));

TEST(Pose, HugeFrameTimeWrapsIntoTheAnimation)
{
    Morph morph;
    ASSERT_TRUE(morph.model.setCurrentAnimation(FRAME, 0u));
    // Subtracting the length repeatedly would never end here, as 1e300 - 0.4 rounds back to 1e300.
    // Only the range is checked, because the remainder depends on how 0.4 is rounded.
    EXPECT_TRUE(morph.model.setCurrentAnimationTime(1e300));
    EXPECT_GE(morph.model.getCurrentAnimationTime(), 0.0);
    EXPECT_LT(morph.model.getCurrentAnimationTime(), 0.4);
    EXPECT_LT(morph.model.getCurrentAnimationFrame(), 4u);
}

TEST(Pose, TimeJustBelowTheLengthShowsTheLastFrame)
{
    // 3 frames at 3 fps: just below 1 s, t / (1/3) rounds to 3.
    Morph morph(3, 3.0);
    ASSERT_TRUE(morph.model.setCurrentAnimation(FRAME, 0u));
    // The time is below the length and so does not wrap, but the rounded division would give frame
    // 3 of an animation whose last frame is 2. The result has to be limited to the last frame.
    EXPECT_TRUE(morph.model.setCurrentAnimationTime(std::nextafter(1.0, 0.0)));
    EXPECT_EQ(morph.model.getCurrentAnimationFrame(), 2u);
}

TEST(Pose, FrameAnimationWithoutFramesRefusesEveryTime)
{
    for (bool loop : {true, false})
    {
        Morph morph(0);
        morph.model.setAnimationLooping(loop);
        // Choosing an animation without frames succeeds; it is the time that is refused. A length
        // of 0 leaves nothing to wrap into, so looping makes no difference.
        ASSERT_TRUE(morph.model.setCurrentAnimation(FRAME, 0u));
        EXPECT_FALSE(morph.model.setCurrentAnimationTime(0.0));
        EXPECT_FALSE(morph.model.setCurrentAnimationTime(0.5));
    }
}

TEST(Pose, RatesWithoutAUsableLengthAreRefused)
{
    // A rate of 0 gives an infinite frame time, an infinite rate gives a frame time of 0, and the
    // negative and NaN rates give no positive length.
    for (double fps : {0.0, -0.0, -10.0, NaN, INF})
    {
        Morph morph;
        morph.model.m_frameAnims[0]->m_framesPerSecond = fps;
        ASSERT_TRUE(morph.model.setCurrentAnimation(FRAME, 0u));
        EXPECT_FALSE(morph.model.setCurrentAnimationTime(0.1)) << "frame fps " << fps;
        EXPECT_EQ(morph.model.getCurrentAnimationTime(), 0.0);
    }
    // 1e308 is finite itself, but ten frames of it overflow to infinity. The length has to be
    // checked, not just the time per frame.
    for (double spf : {INF, 0.0, -0.1, NaN, 1e308})
    {
        Rig rig;
        rig.model.m_skelAnims[0]->m_secondsPerFrame = spf;
        ASSERT_TRUE(rig.model.setCurrentAnimation(SKEL, 0u));
        EXPECT_FALSE(rig.model.setCurrentAnimationTime(5.0)) << "seconds per frame " << spf;
        // The frame is shown although its pose is refused.
        EXPECT_TRUE(rig.model.setCurrentAnimationFrame(1));
        EXPECT_EQ(rig.model.getCurrentAnimationTime(), 0.0);
    }
}

TEST(Pose, TimeOutsideAnAnimationModeIsRefused)
{
    Rig rig;
    // A stale time, so the 0 expected below shows that a refused call clears it.
    rig.model.m_currentTime = 0.5;
    EXPECT_FALSE(rig.model.setCurrentAnimationTime(0.5));  // no animation mode
    EXPECT_EQ(rig.model.getCurrentAnimationTime(), 0.0);

    rig.model.m_skelAnims[0]->m_frameCount = 0;
    ASSERT_TRUE(rig.model.setCurrentAnimation(SKEL, 0u));
    EXPECT_FALSE(rig.model.setCurrentAnimationTime(0.0));  // no frames

    // Frames are restored so that the index is the only reason left for refusing the time. The
    // list holds one animation, so index 1 is just past its end.
    rig.model.m_skelAnims[0]->m_frameCount = 10;
    rig.model.m_currentAnim = 1;  // out of range
    EXPECT_FALSE(rig.model.setCurrentAnimationTime(0.0));
}

// ---- interpolation -----------------------------------------------------------------

TEST(Pose, ChannelsInterpolateAcrossTheLoopSeamAndDownTheChain)
{
    // Rotation and translation keys are separate channels with their own neighbours. At frame 1
    // the root's rotation lies before its first key while its translation lies between two, so one
    // pose needs the seam for one channel and not for the other.
    Rig rig;
    rig.key(0, 2, true, 0.0, 0.0, 0.2);
    rig.key(0, 5, true, 0.0, 0.0, 0.5);
    rig.key(0, 0, false, 0.0, 0.0, 0.0);
    rig.key(0, 3, false, 3.0, 0.0, 0.0);
    rig.key(1, 0, true, 0.0, 0.0, 0.0);
    rig.key(1, 4, true, 0.0, 0.0, 0.4);
    ASSERT_TRUE(rig.poseAt(1));

    // Rotation: from frame 5 round the seam towards frame 2, (1 + 10 - 5) / 7 of the way.
    const double a0 = 0.5 + (0.2 - 0.5) * 6.0 / 7.0;
    // Translation: a third of the way from frame 0 to frame 3.
    expectMatrixNear(rig.final(0), zTurn(a0, 1.0, 0.0, 0.0), "root");
    // The child's channel sees the unchanged time: a quarter of 0.4. Its offset
    // (0, 1, 0) turns with the root.
    const double a1 = 0.1;
    // The offset (0, 1, 0) turned by a0 is (-sin a0, cos a0, 0), and the root's move adds 1 to x.
    // The angles add up because both turns are about z.
    expectMatrixNear(rig.final(1), zTurn(a0 + a1, 1.0 - std::sin(a0), std::cos(a0), 0.0),
                     "child");
}

TEST(Pose, WithoutLoopingAChannelIsEmptyBeforeItsFirstKeyAndHoldsItsLast)
{
    struct Case
    {
        bool loop;
        unsigned frame;
        double angle;  // about z
        double x;      // translation
    };
    const double seam = 0.6 + (0.3 - 0.6) * 6.0 / 7.0;  // frame 2 from frame 6 towards 3
    // At frame 2 without looping, the rotation has no key yet and is 0, while the translation
    // holds the 2.0 of frame 1. At frame 0 both are empty. With looping, frame 0 is 4 of the 7
    // frames from key 6 round to key 3, and the single translation key applies at once.
    for (const Case& c : {Case{false, 2, 0.0, 2.0}, Case{false, 0, 0.0, 0.0},
                          Case{false, 8, 0.6, 2.0}, Case{false, 4, 0.4, 2.0},
                          Case{true, 2, seam, 2.0}, Case{true, 0, 0.6 - 0.3 * 4.0 / 7.0, 2.0}})
    {
        Rig rig;
        rig.key(0, 3, true, 0.0, 0.0, 0.3);
        rig.key(0, 6, true, 0.0, 0.0, 0.6);
        rig.key(0, 1, false, 2.0, 0.0, 0.0);
        ASSERT_TRUE(rig.poseAt(c.frame, c.loop));
        expectMatrixNear(rig.final(0), zTurn(c.angle, c.x, 0.0, 0.0),
                         c.loop ? "looping" : "not looping");
    }
}

TEST(Pose, RotationKeysAreNormalisedAndTakeTheShortWay)
{
    struct Case
    {
        double a[3];
        double b[3];
        double mid[3];
    };
    // In the first case (3, 0.2, -3) becomes about (-0.142, 2.942, 0.142) and the other key its
    // mirror in x and z, so the middle is a turn about y only. In the second, -3 is taken as
    // 3.2831852, whose middle with 3 is 3.1415926. Half a turn is written as 3.1415926 here, and
    // at a tolerance of 1e-12 a pi with more digits would not match.
    const Case cases[] = {
        // Turned past 90 degrees about x and z: both keys become their equivalents first.
        {{3.0, 0.2, -3.0}, {-3.0, 0.2, 3.0}, {0.0, 2.9415926, 0.0}},
        // A jump of more than half a turn goes round the other way.
        {{0.0, 0.0, 3.0}, {0.0, 0.0, -3.0}, {0.0, 0.0, 3.1415926}},
        {{0.0, 0.0, -3.0}, {0.0, 0.0, 3.0}, {0.0, 0.0, -3.1415926}},
        {{0.2, 0.0, 0.0}, {0.4, 0.0, 0.0}, {0.3, 0.0, 0.0}},
    };
    for (const Case& c : cases)
    {
        Rig rig;
        rig.key(0, 0, true, c.a[0], c.a[1], c.a[2]);
        rig.key(0, 2, true, c.b[0], c.b[1], c.b[2]);
        ASSERT_TRUE(rig.poseAt(1, false));
        Matrix want;
        want.setRotation(c.mid);
        expectMatrixNear(rig.final(0), want, "midpoint", 1e-12);
    }
}

TEST(Pose, JointsWithoutKeysFollowTheirParentAndJointsWithoutListsKeepTheirPose)
{
    Rig rig;
    const double along[3] = {2.0, 0.0, 0.0};
    appendJoint(rig.model, 1, ZERO, along);  // joint 2, beyond the animation's lists
    rig.model.setupJoints();
    rig.key(0, 0, true, 0.0, 0.0, PI / 2);
    // A matrix that no pose in this rig produces, so finding it unchanged proves that joint 2 was
    // not written. It is set after setupJoints(), which would overwrite it.
    const Matrix marker = zTurn(1.0, 7.0, 7.0, 7.0);
    rig.model.m_joints[2]->m_final = marker;
    ASSERT_TRUE(rig.poseAt(0));

    expectMatrixNear(rig.final(0), zTurn(PI / 2, 0.0, 0.0, 0.0), "keyed root");
    // Joint 1 has an empty list: its bind offset (0, 1, 0) turned by the root.
    expectMatrixNear(rig.final(1), zTurn(PI / 2, -1.0, 0.0, 0.0), "empty list");
    expectMatrixNear(rig.final(2), marker, "no list");

    // Lists beyond the joints are not visited.
    rig.model.m_skelAnims[0]->m_keyframesByJoint.resize(6);
    EXPECT_TRUE(rig.model.setCurrentAnimationTime(0.1));
}

TEST(Pose, RootPoseIncludesTheLocalMatrixButTheBindPoseDoesNot)
{
    Rig rig;
    rig.model.m_localMatrix.setTranslation(0.0, 0.0, 5.0);
    rig.model.setupJoints();
    EXPECT_EQ(rig.model.m_joints[0]->m_absolute.get(3, 2), 0.0);
    ASSERT_TRUE(rig.poseAt(0));
    expectMatrixNear(rig.final(0), zTurn(0.0, 0.0, 0.0, 5.0), "root");
    // The child has no local matrix of its own; the 5 in z reaches it through the root's final
    // matrix.
    expectMatrixNear(rig.final(1), zTurn(0.0, 0.0, 1.0, 5.0), "child");
}

TEST(Pose, BoundVertexNormalsTurnWithTheirJoint)
{
    Rig rig;
    appendVertex(rig.model, 0.0, 0.0, 0.0, 0);
    appendVertex(rig.model, 0.0, 1.0, 0.0, 0);
    appendVertex(rig.model, 0.0, 0.0, 1.0);     // unbound
    appendVertex(rig.model, 3.0, 3.0, 3.0, 1);  // bound, in no triangle
    // The edges (0, 1, 0) and (0, 0, 1) give the normal (1, 0, 0), which the root's quarter turn
    // carries to (0, 1, 0).
    appendTriangle(rig.model, 0, 1, 2);         // facing +x
    rig.key(0, 0, true, 0.0, 0.0, PI / 2);
    rig.model.setAnimationLooping(true);
    ASSERT_TRUE(rig.model.setCurrentAnimation(SKEL, 0u));
    // Written between choosing the animation, which fills the skinned data, and posing, which
    // turns the normals. Any earlier and it would be overwritten; still finding it afterwards
    // shows that posing passes over the unbound vertex.
    const double sentinel[3] = {4.0, 5.0, 6.0};
    for (int i = 0; i < 3; ++i)
        rig.model.m_keyframeVertices[2].m_rotatedNormal[i] = sentinel[i];
    ASSERT_TRUE(rig.model.setCurrentAnimationTime(0.0));

    const double want[3] = {0.0, 1.0, 0.0};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(rig.model.m_keyframeVertices[0].m_rotatedNormal[i], want[i], 1e-6);
        EXPECT_NEAR(rig.model.m_keyframeVertices[1].m_rotatedNormal[i], want[i], 1e-6);
        EXPECT_EQ(rig.model.m_keyframeVertices[2].m_rotatedNormal[i], sentinel[i]);
        // A vertex in no triangle has a zero normal, and turning it with joint 1 must leave
        // exactly zero.
        EXPECT_EQ(rig.model.m_keyframeVertices[3].m_rotatedNormal[i], 0.0);
    }
}

TEST(Pose, SetNoAnimationRestoresTheBindPoseAndKeepsTheState)
{
    Rig rig;
    rig.key(0, 0, false, 3.0, 0.0, 0.0);
    ASSERT_TRUE(rig.poseAt(4));
    // Set by hand because posing by time left the frame at 0, and a kept 0 could not be told from
    // a reset.
    rig.model.m_currentFrame = 4;
    ASSERT_NEAR(rig.final(0).get(3, 0), 3.0, 1e-12);

    rig.model.setNoAnimation();
    EXPECT_EQ(rig.model.getAnimationMode(), Model::ANIMMODE_NONE);
    // The root returns from x = 3 to the identity, so leaving the animation recomputes the joints
    // and does not just change the mode.
    expectMatrixNear(rig.final(0), Matrix(), "root");
    expectMatrixNear(rig.final(1), zTurn(0.0, 0.0, 1.0, 0.0), "child");
    EXPECT_EQ(rig.model.getCurrentAnimation(), 0u);
    EXPECT_EQ(rig.model.getCurrentAnimationFrame(), 4u);
    EXPECT_DOUBLE_EQ(rig.model.getCurrentAnimationTime(), 0.4);
}
}  // namespace
