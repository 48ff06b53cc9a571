// Undo records of whole animations: creation, deletion, moves, names, frame counts, frame
// rates and the animation mode, through the round-trip harness and one by one (merging,
// sizes, release of the animations they hold, and what their replay shows).

#include "mm3dlib/modelundo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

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

// The animated fixture, showing an animation at frame 0.
std::function<void(Model&)> showing(Model::AnimationMode kind, unsigned index)
{
    return [kind, index](Model& m) {
        buildAnimations(m);
        m.setCurrentAnimation(kind, index);
    };
}

// A model with one skeletal animation, shown.
void showingOnlySkeletal(Model& m)
{
    build(m);
    m.setCurrentAnimation(SKEL, 0u);
}


// Ends the open operation under a name.
void complete(Model& m)
{
    m.operationComplete("edit");
}

// ---- round trips ------------------------------------------------------------------

// State functions: what an undo or redo shows where it does not give the state before or
// after the edit back.
undo_harness::StateFn show(Model::AnimationMode kind, unsigned index)
{
    return [kind, index](Model& m) { m.setCurrentAnimation(kind, index); };
}

// Shown and left again: no animation mode, with that animation's index kept.
undo_harness::StateFn shownAndLeft(Model::AnimationMode kind, unsigned index)
{
    return [kind, index](Model& m) {
        m.setCurrentAnimation(kind, index);
        m.setNoAnimation();
    };
}

// The animation shown posed at frame 0, then another shown (which does not pose it).
undo_harness::StateFn posedThenShown(Model::AnimationMode kind, unsigned index)
{
    return [kind, index](Model& m) {
        m.setCurrentAnimationFrame(0);
        m.setCurrentAnimation(kind, index);
    };
}

// Shown at a frame: a skeletal animation is posed there.
undo_harness::StateFn showFrame(Model::AnimationMode kind, unsigned index, unsigned frame)
{
    return [kind, index, frame](Model& m) {
        m.setCurrentAnimation(kind, index);
        m.setCurrentAnimationFrame(frame);
    };
}

TEST(ModelUndoAnim, CreationAndDeletionRoundTrips)
{
    expectRoundTrips({
        {"add skeletal animation", buildAnimations, [](Model& m) { m.addAnimation(SKEL, "jump"); }},
        {"add frame animation", buildAnimations, [](Model& m) { m.addAnimation(FRAME, "grow"); }},
        {"add one of each",
         buildAnimations,
         [](Model& m) {
             m.addAnimation(FRAME, "grow");
             m.addAnimation(SKEL, "jump");
         }},
        {"add to a model without joints", [](Model&) {}, [](Model& m) { m.addAnimation(SKEL, "a"); }},
        {"delete skeletal animation with keyframes",
         buildAnimations,
         [](Model& m) { m.deleteAnimation(SKEL, 1); }},
        {"delete first frame animation", buildAnimations, [](Model& m) { m.deleteAnimation(FRAME, 0); }},
        {"delete every animation",
         buildAnimations,
         [](Model& m) {
             while (m.getAnimCount(SKEL) > 0)
                 m.deleteAnimation(SKEL, 0);
             while (m.getAnimCount(FRAME) > 0)
                 m.deleteAnimation(FRAME, m.getAnimCount(FRAME) - 1);
         }},
        {"add then delete", buildAnimations,
         [](Model& m) {
             m.addAnimation(SKEL, "jump");
             m.deleteAnimation(SKEL, 0);
         }},
        // Undo shows it again at its frame, which poses it.
        {"delete the only animation of the kind shown",
         showingOnlySkeletal,
         [](Model& m) { m.deleteAnimation(SKEL, 0); }, false, showFrame(SKEL, 0, 0)},
    });
}

// While an animation is shown, taking one out shows the one now at its place (or the one
// before it) and putting one back shows it, whatever was shown before.
TEST(ModelUndoAnim, CreationAndDeletionRoundTripsWhileAnimating)
{
    expectRoundTrips({
        {"add while an animation is shown", showing(SKEL, 0),
         [](Model& m) { m.addAnimation(SKEL, "jump"); }, false, show(SKEL, 2), show(SKEL, 3)},
        {"delete the animation shown", showing(SKEL, 2), [](Model& m) { m.deleteAnimation(SKEL, 2); }},
        {"delete the first of the kind shown", showing(FRAME, 1),
         [](Model& m) { m.deleteAnimation(FRAME, 0); }, false, show(FRAME, 0)},
        {"delete an animation of another kind", showing(FRAME, 1),
         [](Model& m) { m.deleteAnimation(SKEL, 0); }, false, show(SKEL, 0), show(SKEL, 0)},
    });
}

TEST(ModelUndoAnim, PropertyRoundTrips)
{
    expectRoundTrips({
        {"move skeletal animation", buildAnimations, [](Model& m) { m.moveAnimation(SKEL, 0, 2); }},
        {"move frame animation", buildAnimations, [](Model& m) { m.moveAnimation(FRAME, 1, 0); }},
        {"move the animation shown", showing(SKEL, 0), [](Model& m) { m.moveAnimation(SKEL, 0, 2); }},
        {"move past the animation shown", showing(SKEL, 1),
         [](Model& m) { m.moveAnimation(SKEL, 2, 0); }},
        {"move two animations",
         buildAnimations,
         [](Model& m) {
             m.moveAnimation(SKEL, 0, 2);
             m.moveAnimation(SKEL, 1, 0);
         }},
        {"rename skeletal animation", buildAnimations, [](Model& m) { m.setAnimName(SKEL, 1, "stroll"); }},
        {"rename frame animation", buildAnimations, [](Model& m) { m.setAnimName(FRAME, 0, ""); }},
        {"rename twice",
         buildAnimations,
         [](Model& m) {
             m.setAnimName(SKEL, 1, "stroll");
             m.setAnimName(SKEL, 1, "amble");
         }},
        {"rename the animation shown", showing(SKEL, 1),
         [](Model& m) { m.setAnimName(SKEL, 1, "stroll"); }},
        {"rename while another kind is shown", showing(FRAME, 0),
         [](Model& m) { m.setAnimName(SKEL, 1, "stroll"); }, false, show(SKEL, 1), show(SKEL, 1)},
        {"lower a skeletal frame count", buildAnimations,
         [](Model& m) { m.setAnimFrameCount(SKEL, 1, 3); }},
        {"skeletal frame count to 0", buildAnimations,
         [](Model& m) { m.setAnimFrameCount(SKEL, 0, 0); }},
        {"raise a skeletal frame count", buildAnimations,
         [](Model& m) { m.setAnimFrameCount(SKEL, 2, 40); }},
        // The edit shows frame 0 of the animation; its undo puts the count back and shows
        // nothing, so the frame stays 0.
        {"lower the frame count below the frame shown",
         [](Model& m) {
             buildAnimations(m);
             m.setCurrentAnimation(SKEL, 2u);
             m.setCurrentAnimationFrame(3);
         },
         [](Model& m) { m.setAnimFrameCount(SKEL, 2, 2); }, false, showFrame(SKEL, 2, 0)},
        // Undo puts the keyframe back and shows its frame again.
        {"lower the frame count below a keyframe shown",
         [](Model& m) {
             buildAnimations(m);
             m.setCurrentAnimation(SKEL, 1u);
             m.setCurrentAnimationFrame(6);
         },
         [](Model& m) { m.setAnimFrameCount(SKEL, 1, 3); }},
        {"skeletal frame rate", buildAnimations, [](Model& m) { m.setAnimFPS(SKEL, 1, 12.5); }},
        {"frame animation rate", buildAnimations, [](Model& m) { m.setAnimFPS(FRAME, 1, 24.0); }},
        {"two rates of one animation",
         buildAnimations,
         [](Model& m) {
             m.setAnimFPS(SKEL, 0, 12.5);
             m.setAnimFPS(SKEL, 0, 60.0);
         }},
        {"rates of two animations",
         buildAnimations,
         [](Model& m) {
             m.setAnimFPS(SKEL, 0, 12.5);
             m.setAnimFPS(FRAME, 0, 60.0);
         }},
        {"rate of the animation shown", showing(SKEL, 1),
         [](Model& m) { m.setAnimFPS(SKEL, 1, 12.5); }},
        {"rate of another animation than the one shown", showing(SKEL, 0),
         [](Model& m) { m.setAnimFPS(SKEL, 2, 12.5); }, false, show(SKEL, 2), show(SKEL, 2)},
    });
}

// Refused rates send nothing: the round trip sees only the accepted one. A rate, a name or a
// frame count set to what it is already is recorded and changes nothing.
TEST(ModelUndoAnim, RefusalsAndNoOps)
{
    expectRoundTrips({
        {"refused rates around an accepted one",
         buildAnimations,
         [](Model& m) {
             m.setAnimFPS(SKEL, 1, 0.0);
             m.setAnimFPS(SKEL, 1, -5.0);
             m.setAnimFPS(SKEL, 1, 12.5);
             m.setAnimFPS(SKEL, 1, std::numeric_limits<double>::quiet_NaN());
             m.setAnimFPS(SKEL, 1, std::numeric_limits<double>::infinity());
             m.setAnimFPS(FRAME, 0, 1e300);
             m.setAnimFPS(FRAME, 0, 1e-300);
         }},
        {"refused edits around an accepted one",
         buildAnimations,
         [](Model& m) {
             m.setAnimName(SKEL, 3, "x");
             m.setAnimName(SKEL, 0, nullptr);
             m.moveAnimation(FRAME, 0, 2);
             m.setAnimFrameCount(FRAME, 2, 1);
             m.addAnimation(SKEL, nullptr);
             m.deleteAnimation(FRAME, 2);
             m.setAnimName(FRAME, 1, "beat");
         }},
        {"the rate it has", buildAnimations, [](Model& m) { m.setAnimFPS(SKEL, 1, 20.0); }, true},
        {"the name it has", buildAnimations, [](Model& m) { m.setAnimName(FRAME, 0, "morph"); }, true},
        {"the frame count it has", buildAnimations,
         [](Model& m) { m.setAnimFrameCount(SKEL, 2, 4); }, true},
    });
}

TEST(ModelUndoAnim, AnimationModeRoundTrips)
{
    expectRoundTrips({
        // Undo leaves animation mode and keeps the index; redo also shows frame 0.
        {"show a skeletal animation", buildAnimations,
         [](Model& m) { m.setCurrentAnimation(SKEL, 1u); }, false, shownAndLeft(SKEL, 1),
         showFrame(SKEL, 1, 0)},
        {"show a frame animation by name", buildAnimations,
         [](Model& m) { m.setCurrentAnimation(FRAME, "pulse"); }, false, shownAndLeft(FRAME, 1)},
        // Redo shows the animation at index 0 that the record holds, which exists.
        {"show a missing animation", buildAnimations,
         [](Model& m) { m.setCurrentAnimation(SKEL, "nothing"); }, false, {},
         showFrame(SKEL, 0, 0)},
        {"leave a skeletal animation", showing(SKEL, 2), [](Model& m) { m.setNoAnimation(); },
         false, showFrame(SKEL, 2, 0)},
        {"leave a frame animation at frame 1",
         [](Model& m) {
             buildAnimations(m);
             m.setCurrentAnimation(FRAME, 1u);
             m.setCurrentAnimationFrame(1);
         },
         [](Model& m) { m.setNoAnimation(); }},
        // The frame shown in between stays on undo; redo shows the animation from frame 0.
        {"show, then leave", buildAnimations,
         [](Model& m) {
             m.setCurrentAnimation(FRAME, 0u);
             m.setCurrentAnimationFrame(2);
             m.setNoAnimation();
         },
         false,
         [](Model& m) {
             m.setCurrentAnimation(FRAME, 0u);
             m.setCurrentAnimationFrame(2);
             m.setNoAnimation();
         },
         shownAndLeft(FRAME, 0)},
    });
}

// Several operations undone one by one back to the start and redone to the end.
TEST(ModelUndoAnim, SequencesOfAnimationEdits)
{
    undo_harness::expectSequence({
        "make an animation",
        buildAnimations,
        {
            {"add", [](Model& m) { m.addAnimation(SKEL, "jump"); }},
            {"rename", [](Model& m) { m.setAnimName(SKEL, 3, "leap"); }},
            {"frames", [](Model& m) { m.setAnimFrameCount(SKEL, 3, 12); }},
            {"keyframes",
             [](Model& m) {
                 m.setSkelAnimKeyframe(3, 11, 2, true, 0.1, 0.2, 0.3);
                 m.setSkelAnimKeyframe(3, 11, 0, true, 0.4, 0.5, 0.6);
                 m.setSkelAnimKeyframe(3, 4, 1, false, 1, 2, 3);
             }},
            {"rate", [](Model& m) { m.setAnimFPS(SKEL, 3, 24.0); }},
            {"fewer frames", [](Model& m) { m.setAnimFrameCount(SKEL, 3, 6); }},
            {"move", [](Model& m) { m.moveAnimation(SKEL, 3, 0); }},
            {"delete another", [](Model& m) { m.deleteAnimation(SKEL, 2); }},
            {"delete it", [](Model& m) { m.deleteAnimation(SKEL, 0); }},
        },
    });
    undo_harness::expectSequence({
        "frame animation",
        buildAnimations,
        {
            {"add", [](Model& m) { m.addAnimation(FRAME, "grow"); }},
            {"frames", [](Model& m) { m.setAnimFrameCount(FRAME, 2, 3); }},
            {"positions",
             [](Model& m) {
                 m.setFrameAnimVertexCoords(2, 1, 3, 7, 7, 7);
                 m.setFrameAnimVertexCoords(2, 1, 0, 8, 8, 8);
             }},
            {"fewer frames", [](Model& m) { m.setAnimFrameCount(FRAME, 2, 2); }},
            {"move", [](Model& m) { m.moveAnimation(FRAME, 2, 0); }},
            {"rate", [](Model& m) { m.setAnimFPS(FRAME, 0, 2.5); }},
        },
    });
}

// Undo and redo of edits made while an animation is shown select what the records say; the
// selection made by one replay stays while the steps after it in the walk are replayed.
TEST(ModelUndoAnim, SequenceWhileAnimating)
{
    undo_harness::expectSequence({
        "animating",
        buildAnimations,
        {
            // Undo leaves the mode with the index the walk left current; redo poses frame 0.
            {"show", [](Model& m) { m.setCurrentAnimation(SKEL, 0u); }, false,
             shownAndLeft(SKEL, 2), posedThenShown(SKEL, 0)},
            {"rate of another", [](Model& m) { m.setAnimFPS(SKEL, 2, 15.0); }, false,
             posedThenShown(SKEL, 2), posedThenShown(SKEL, 2)},
            {"add", [](Model& m) { m.addAnimation(SKEL, "jump"); }, false,
             posedThenShown(SKEL, 2), posedThenShown(SKEL, 3)},
            // Undo shows animation 0 at frame 0 again; redo leaves from the one the walk showed.
            {"leave", [](Model& m) { m.setNoAnimation(); }, false, posedThenShown(SKEL, 0),
             shownAndLeft(SKEL, 3)},
        },
    });
}

// ---- what the replay shows ----------------------------------------------------------

// Taking an animation out shows the one now at its place, or the one before it, while an
// animation is shown; putting it back shows it.
TEST(ModelUndoAnim, TakingAnAnimationOutShowsItsNeighbour)
{
    ModelProbe m;
    buildAnimations(m);  // three skeletal animations
    showQuietly(m, SKEL, 0);
    m.setUndoEnabled(true);
    m.addAnimation(SKEL, "jump");  // index 3
    complete(m);
    m.undo();
    EXPECT_EQ(shown(m), (Shown{SKEL, 2, 0}));
    m.redo();
    EXPECT_EQ(shown(m), (Shown{SKEL, 3, 0}));
    m.undo();

    m.deleteAnimation(SKEL, 0);
    complete(m);
    m.undo();
    EXPECT_EQ(shown(m), (Shown{SKEL, 0, 0}));
    EXPECT_STREQ(m.getAnimName(SKEL, 0), "wave");
    m.m_currentAnim = 2;
    m.redo();
    EXPECT_EQ(shown(m), (Shown{SKEL, 0, 0})) << "the former second one";
    EXPECT_STREQ(m.getAnimName(SKEL, 0), "walk");

    // A frame animation put back while a skeletal one is shown switches to its kind.
    m.undo();
    m.deleteAnimation(FRAME, 1);
    complete(m);
    m.undo();
    EXPECT_EQ(shown(m), (Shown{FRAME, 1, 0}));
}

TEST(ModelUndoAnim, TakingAnAnimationOutWithoutAnimationModeShowsNothing)
{
    ModelProbe m;
    buildAnimations(m);
    m.setUndoEnabled(true);
    m.m_currentAnim = 1;
    m.m_currentFrame = 3;
    m.addAnimation(SKEL, "jump");
    complete(m);
    m.undo();
    EXPECT_EQ(shown(m), (Shown{NONE, 1, 3}));
    m.redo();
    EXPECT_EQ(shown(m), (Shown{NONE, 1, 3}));
}

// When a take-out leaves no animation of the kind shown, the model leaves animation mode and
// shows the bind pose; when another kind is shown, it stays.
TEST(ModelUndoAnim, TakingTheLastAnimationOfTheKindShownLeavesAnimationMode)
{
    ModelProbe m;
    build(m);
    m.deleteAnimation(SKEL, 0);
    m.setCurrentAnimation(SKEL, 0u);  // no skeletal animation: skeletal mode all the same
    ASSERT_EQ(m.getAnimationMode(), SKEL);
    m.setUndoEnabled(true);
    m.addAnimation(SKEL, "a");
    complete(m);
    m.m_joints[0]->m_final.set(3, 0, 9.0);  // a pose away from the bind pose
    m.undo();
    EXPECT_EQ(m.getAnimationMode(), NONE);
    EXPECT_EQ(m.m_joints[0]->m_final.get(3, 0), m.m_joints[0]->m_absolute.get(3, 0));
    m.redo();
    EXPECT_EQ(m.getAnimationMode(), NONE) << "put back without animation mode: nothing shown";

    ModelProbe f;
    build(f);
    f.deleteAnimation(SKEL, 0);
    appendFrameAnim(f, "morph", 2, 10.0);
    showQuietly(f, FRAME, 0, 1);
    f.setUndoEnabled(true);
    f.addAnimation(SKEL, "a");
    complete(f);
    f.undo();  // takes "a" out, which leaves no skeletal animation
    EXPECT_EQ(f.getAnimCount(SKEL), 0u);
    EXPECT_EQ(shown(f), (Shown{FRAME, 0, 1})) << "another kind is shown: nothing changes";
}

// Renaming selects by index, and only while the model shows an animation, so that the
// records replayed after it in the same undo are not refused.
TEST(ModelUndoAnim, RenameShowsItsAnimationByIndexOnlyInAnimationMode)
{
    ModelProbe m;
    buildAnimations(m);
    m.setUndoEnabled(true);
    m.setAnimName(SKEL, 1, "wave");  // now two animations are called "wave"
    complete(m);
    m.undo();
    EXPECT_EQ(shown(m), (Shown{NONE, 0, 0}));
    EXPECT_STREQ(m.getAnimName(SKEL, 1), "walk");

    showQuietly(m, SKEL, 0, 3);
    m.redo();
    EXPECT_EQ(shown(m), (Shown{SKEL, 1, 0})) << "by index, not the first of that name";
    m.setCurrentAnimationFrame(5);
    m.undo();
    EXPECT_EQ(shown(m), (Shown{SKEL, 1, 5})) << "already shown: only the name changes";
    showQuietly(m, FRAME, 1);
    m.redo();
    EXPECT_EQ(shown(m), (Shown{SKEL, 1, 0})) << "another kind shown: selected";

    // The operation also added a vertex: undo takes it out after the name (no animation
    // mode entered in between).
    m.setNoAnimation();
    complete(m);
    m.forceAddOrDelete(true);
    const int vertices = m.getVertexCount();
    m.addVertex(5, 5, 5);
    m.setAnimName(SKEL, 2, "sprint");
    complete(m);
    m.undo();
    EXPECT_EQ(m.getVertexCount(), vertices);
    EXPECT_STREQ(m.getAnimName(SKEL, 2), "run");
    EXPECT_EQ(m.getAnimationMode(), NONE);
}

TEST(ModelUndoAnim, RateChangeShowsItsAnimationOnlyInAnimationMode)
{
    ModelProbe m;
    buildAnimations(m);
    m.setUndoEnabled(true);
    m.setAnimFPS(SKEL, 1, 12.5);
    m.setAnimFPS(SKEL, 1, 50.0);  // merged: undo goes back to 20
    complete(m);
    m.undo();
    EXPECT_EQ(m.getAnimFPS(SKEL, 1), 20.0);
    EXPECT_EQ(shown(m), (Shown{NONE, 0, 0}));
    m.redo();
    EXPECT_EQ(m.getAnimFPS(SKEL, 1), 50.0);

    showQuietly(m, FRAME, 1, 1);
    m.undo();
    EXPECT_EQ(shown(m), (Shown{SKEL, 1, 0}));
    m.setCurrentAnimationFrame(4);
    m.redo();
    EXPECT_EQ(shown(m), (Shown{SKEL, 1, 4})) << "already shown";
}

TEST(ModelUndoAnim, LeavingAnimationModeIsUndoneToTheAnimationAndFrameShown)
{
    ModelProbe m;
    buildAnimations(m);
    m.setCurrentAnimation(FRAME, 1u);
    m.setCurrentAnimationFrame(1);
    m.setUndoEnabled(true);
    m.setNoAnimation();
    complete(m);
    m.undo();
    EXPECT_EQ(shown(m), (Shown{FRAME, 1, 1}));
    m.redo();
    EXPECT_EQ(m.getAnimationMode(), NONE);

    // Switching between animations is not recorded; entering a mode from none is.
    m.setCurrentAnimation(SKEL, 2u);
    m.setCurrentAnimation(SKEL, 1u);
    complete(m);
    m.undo();
    EXPECT_EQ(m.getAnimationMode(), NONE);
    m.redo();
    EXPECT_EQ(shown(m), (Shown{SKEL, 2, 0}));
}

// Deleting the only animation of the kind shown records leaving animation mode first, so
// that undo shows it again at the frame it was at.
TEST(ModelUndoAnim, DeletingTheOnlyAnimationShownIsUndoneIntoIt)
{
    ModelProbe m;
    build(m);
    m.setCurrentAnimation(SKEL, 0u);
    m.setCurrentAnimationFrame(3);
    m.setUndoEnabled(true);
    m.deleteAnimation(SKEL, 0);
    complete(m);
    EXPECT_EQ(m.getAnimationMode(), NONE);
    m.undo();
    EXPECT_EQ(shown(m), (Shown{SKEL, 0, 3}));
    m.redo();
    EXPECT_EQ(m.getAnimationMode(), NONE);
    EXPECT_EQ(m.getAnimCount(SKEL), 0u);
}

TEST(ModelUndoAnim, UndoOfAMoveKeepsTheCurrentAnimation)
{
    ModelProbe m;
    buildAnimations(m);
    m.setCurrentAnimation(SKEL, 0u);
    m.setUndoEnabled(true);
    m.moveAnimation(SKEL, 0, 2);
    complete(m);
    EXPECT_EQ(m.getCurrentAnimation(), 2u);
    m.undo();
    EXPECT_EQ(m.getCurrentAnimation(), 0u);
    EXPECT_STREQ(m.getAnimName(SKEL, 0), "wave");
    m.redo();
    EXPECT_STREQ(m.getAnimName(SKEL, m.getCurrentAnimation()), "wave");
}

// ---- release of the animations held ---------------------------------------------------

TEST(ModelUndoAnim, DiscardedRecordsFreeTheAnimationsTheyHold)
{
    const Counts baseline = counts();
    {
        ModelProbe m;
        buildAnimations(m);
        m.setUndoEnabled(true);
        Model::SkelAnim* walk = m.m_skelAnims[1];
        const int keyframes = Model::Keyframe::s_allocated - (int)Model::Keyframe::s_recycle.size();

        // A done deletion trimmed away by the count limit frees the animation and its keyframes.
        m.setUndoCountLimit(1);
        m.deleteAnimation(SKEL, 1);
        complete(m);
        EXPECT_TRUE(std::find(Model::SkelAnim::s_recycle.begin(), Model::SkelAnim::s_recycle.end(),
                              walk) == Model::SkelAnim::s_recycle.end());
        m.setAnimName(SKEL, 0, "x");
        complete(m);  // the deletion is trimmed
        EXPECT_EQ(Model::SkelAnim::s_recycle.front(), walk);
        EXPECT_EQ(Model::Keyframe::s_allocated - (int)Model::Keyframe::s_recycle.size(),
                  keyframes - 2);

        // An undone creation dropped by a new edit frees the animation.
        m.setUndoCountLimit(0);
        m.addAnimation(FRAME, "grow");
        m.setAnimFrameCount(FRAME, 2, 2);
        complete(m);
        Model::FrameAnim* grow = m.m_frameAnims[2];
        m.undo();
        EXPECT_EQ(m.getAnimCount(FRAME), 2u);
        m.setAnimName(SKEL, 0, "y");
        EXPECT_EQ(Model::FrameAnim::s_recycle.front(), grow);
        EXPECT_TRUE(grow->m_frames.empty()) << "its frames went back with it";
    }
    EXPECT_TRUE(counts() == baseline) << describe(counts());
}

// A take-out refused by the model (the index is gone) leaves the animation with the model;
// a put-back refused leaves it with the record, which frees it when dropped.
TEST(ModelUndoAnim, RecordsMoveAnAnimationOnlyWhenTheModelTookIt)
{
    const Counts baseline = counts();
    {
        ModelProbe m;
        buildAnimations(m);
        Model::SkelAnim* run = m.m_skelAnims[2];
        Model::SkelAnim* walk = m.m_skelAnims[1];
        MU_DeleteAnimation* del = new MU_DeleteAnimation();
        ASSERT_TRUE(m.removeSkelAnim(2));
        del->deleteAnimation(2, run);
        ASSERT_TRUE(m.removeSkelAnim(1));  // "walk" leaves too: index 2 no longer fits
        del->undo(&m);  // refused: the record keeps "run"
        EXPECT_EQ(m.getAnimCount(SKEL), 1u);
        del->redo(&m);  // nothing to take out
        EXPECT_EQ(m.getAnimCount(SKEL), 1u);
        del->undoRelease();
        EXPECT_EQ(Model::SkelAnim::s_recycle.front(), run);
        del->release();
        walk->release();

        MU_AddAnimation* add = new MU_AddAnimation();
        add->addAnimation(5, m.m_skelAnims[0]);
        add->undo(&m);  // index 5 is not in the model: nothing taken
        EXPECT_EQ(m.getAnimCount(SKEL), 1u);
        add->redoRelease();  // holds nothing
        EXPECT_EQ(m.getAnimName(SKEL, 0), std::string("wave"));
        add->release();
    }
    EXPECT_TRUE(counts() == baseline) << describe(counts());
}

// ---- records on their own ---------------------------------------------------------

TEST(ModelUndoAnim, OnlyRateChangesOfOneAnimationMerge)
{
    MU_SetAnimFPS fps;
    fps.setFPS(SKEL, 1, 12.0, 30.0);
    MU_SetAnimFPS sameAnim, otherAnim, otherKind;
    sameAnim.setFPS(SKEL, 1, 15.0, 12.0);
    otherAnim.setFPS(SKEL, 0, 15.0, 12.0);
    otherKind.setFPS(FRAME, 1, 15.0, 12.0);
    EXPECT_FALSE(fps.combine(nullptr));
    EXPECT_FALSE(fps.combine(&otherAnim));
    EXPECT_FALSE(fps.combine(&otherKind));
    MU_SetAnimFrameCount count;
    EXPECT_FALSE(fps.combine(&count));
    EXPECT_TRUE(fps.combine(&sameAnim));

    MU_AddAnimation add, add2;
    MU_DeleteAnimation del, del2;
    MU_MoveAnimation move, move2;
    MU_SetAnimName name, name2;
    MU_SetAnimFrameCount count2;
    MU_ChangeAnimState state, state2;
    const std::vector<std::pair<ModelUndo*, ModelUndo*>> never = {
        {&add, &add2}, {&del, &del2}, {&move, &move2}, {&name, &name2}, {&count, &count2},
        {&state, &state2}};
    for (const auto& p : never)
    {
        EXPECT_FALSE(p.first->combine(p.second)) << typeid(*p.first).name();
        EXPECT_FALSE(p.first->combine(nullptr)) << typeid(*p.first).name();
    }
}

TEST(ModelUndoAnim, SizesFollowTheAnimationsHeld)
{
    ModelProbe m;
    buildAnimations(m);
    MU_AddAnimation skel;
    skel.addAnimation(1, m.m_skelAnims[1]);  // 3 lists: 0, 2 and 0 keyframes
    EXPECT_EQ(skel.size(), 16u + 4u + 3 * 28u + 2 * 56u);
    MU_DeleteAnimation frame;
    MU_AddAnimation none;
    EXPECT_EQ(none.size(), 16u);
    Model::FrameAnim* pulse = m.m_frameAnims[1];  // 2 frames of 4 vertices
    frame.deleteAnimation(1, pulse);  // sized only; the record is never replayed
    EXPECT_EQ(frame.size(), 16u + 4u + 2 * (12u + 4 * 56u));

    MU_MoveAnimation move;
    MU_SetAnimName name;
    MU_SetAnimFrameCount count;
    MU_SetAnimFPS fps;
    MU_ChangeAnimState state;
    EXPECT_EQ(move.size(), 16u);
    EXPECT_EQ(name.size(), 20u);
    EXPECT_EQ(count.size(), 20u);
    EXPECT_EQ(fps.size(), 32u);
    EXPECT_EQ(state.size(), 20u);
}
}  // namespace
