// Geometric edits while an animation is shown: translating and rotating the selection write
// keyframes of the selected joints in a skeletal animation and positions of the current frame
// in a frame animation; moving a vertex in a frame animation moves its frame position. Checked
// on the chain fixture against positions worked out by hand, and undone through the harness.

#include "mm3dlib/model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "mm3dlib/glmath.h"
#include "tests/mm3dlib/model_fixture.h"
#include "tests/mm3dlib/undo_harness.h"

namespace
{
using namespace model_fixture;

const Model::AnimationMode SKEL = Model::ANIMMODE_SKELETAL;
const Model::AnimationMode FRAME = Model::ANIMMODE_FRAME;

using Point3 = std::array<double, 3>;

const double EPS = 1e-9;
const double QUARTER = M_PI / 2;

void expectNear(const Point3& got, const Point3& want, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], EPS) << what << " axis " << i;
}

// The chain showing an animation at a frame, with the given joints or vertices selected.
std::function<void(Model&)> chainShowing(Model::AnimationMode kind, unsigned anim,
                                         unsigned frame, std::vector<unsigned> selectedJoints,
                                         std::vector<unsigned> selectedVertices = {})
{
    return [=](Model& m) {
        buildChain(m);
        for (unsigned j : selectedJoints)
            joints(m)[j]->m_selected = true;
        for (unsigned v : selectedVertices)
            vertices(m)[v]->m_selected = true;
        showQuietly(m, kind, anim, frame);
    };
}

Point3 keyframe(const Model& m, unsigned anim, unsigned frame, unsigned joint, bool rotation)
{
    Point3 k = {0, 0, 0};
    EXPECT_TRUE(m.getSkelAnimKeyframe(anim, frame, joint, rotation, k[0], k[1], k[2]))
        << "no keyframe of joint " << joint << " at frame " << frame;
    return k;
}

using undo_harness::expectRoundTrips;

// ---- skeletal animation ----------------------------------------------------------------------

// At frame 2 of "swing" the root is turned a quarter and the arm pushed up by 1 in the root's
// frame: the arm's origin stands at (-1,1,0), vertex 0 at (-1,2,0) and vertex 1 at (-1,0,0).
// Moving the selection by (1,0,0) in model space writes a translation keyframe at frame 2 for
// each selected joint that no selected ancestor carries; everything that joint carries moves
// by (1,0,0). For the arm the offset is taken into the turned root's frame, where it is
// (0,-1,0), and cancels the push: its keyframe is (0,0,0).
TEST(ModelGeometryAnim, TranslateInASkeletalAnimationKeysTheSelectedJoints)
{
    const struct
    {
        const char* name;
        std::vector<unsigned> selected;
        bool rootKeyed, armKeyed;
        Point3 arm, v0, v1;
    } cases[] = {
        {"arm", {1}, false, true, {0, 1, 0}, {0, 2, 0}, {-1, 0, 0}},
        {"root", {0}, true, false, {0, 1, 0}, {0, 2, 0}, {0, 0, 0}},
        {"root and arm: the arm goes with the root", {0, 1}, true, false, {0, 1, 0}, {0, 2, 0},
         {0, 0, 0}},
        {"nothing", {}, false, false, {-1, 1, 0}, {-1, 2, 0}, {-1, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Model m;
        chainShowing(SKEL, 0, 2, c.selected)(m);
        expectNear(jointAt(m, 1), {-1, 1, 0}, "arm before");
        m.setUndoEnabled(true);

        m.translateSelectedVertices(translation(1, 0, 0));
        EXPECT_EQ(m.hasSkelAnimKeyframe(0, 2, 0, false), c.rootKeyed);
        EXPECT_EQ(m.hasSkelAnimKeyframe(0, 2, 1, false), c.armKeyed);
        if (c.rootKeyed)
            expectNear(keyframe(m, 0, 2, 0, false), {1, 0, 0}, "root keyframe");
        if (c.armKeyed)
            expectNear(keyframe(m, 0, 2, 1, false), {0, 0, 0}, "arm keyframe");
        EXPECT_EQ(shown(m), (Shown{SKEL, 0, 2}));
        expectNear(jointAt(m, 1), c.arm, "arm");
        expectNear(vertexAt(m, 0), c.v0, "vertex 0");
        expectNear(vertexAt(m, 1), c.v1, "vertex 1");
        expectNear(vertexAt(m, 2), {0, 0, 1}, "vertex 2");
        EXPECT_EQ(recorded(m), !c.selected.empty());
        m.setNoAnimation();
        expectNear(vertexAt(m, 0), {2, 0, 0}, "base position of vertex 0");
    }
}

// At frame 0 the chain stands in its bind pose. Turning the selection a quarter about z
// writes a rotation keyframe at frame 0 for the first selected joint only, which turns about
// its own origin: the point given plays no part.
TEST(ModelGeometryAnim, RotateInASkeletalAnimationKeysTheFirstSelectedJoint)
{
    const struct
    {
        const char* name;
        std::vector<unsigned> selected;
        Point3 point;
        bool rootKeyed, armKeyed;
        Point3 arm, v0, v1;
    } cases[] = {
        {"arm, about the origin", {1}, {0, 0, 0}, false, true, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {"arm, about a far point", {1}, {5, 5, 5}, false, true, {1, 0, 0}, {1, 1, 0},
         {0, 1, 0}},
        {"root and arm: only the root", {0, 1}, {3, 0, 0}, true, false, {0, 1, 0}, {0, 2, 0},
         {-1, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Model m;
        chainShowing(SKEL, 0, 0, c.selected)(m);
        m.setUndoEnabled(true);

        double point[3] = {c.point[0], c.point[1], c.point[2]};
        m.rotateSelectedVerticesOnPoint(rotationZ(QUARTER), point);
        if (c.rootKeyed)
            expectNear(keyframe(m, 0, 0, 0, true), {0, 0, QUARTER}, "root keyframe");
        else
            expectNear(keyframe(m, 0, 0, 0, true), {0, 0, 0}, "root keyframe as built");
        EXPECT_EQ(m.hasSkelAnimKeyframe(0, 0, 1, true), c.armKeyed);
        if (c.armKeyed)
            expectNear(keyframe(m, 0, 0, 1, true), {0, 0, QUARTER}, "arm keyframe");
        EXPECT_EQ(shown(m), (Shown{SKEL, 0, 0}));
        expectNear(jointAt(m, 1), c.arm, "arm");
        expectNear(vertexAt(m, 0), c.v0, "vertex 0");
        expectNear(vertexAt(m, 1), c.v1, "vertex 1");
        expectNear(vertexAt(m, 2), {0, 0, 1}, "vertex 2");
        EXPECT_TRUE(recorded(m));
    }
}

// A key already at the frame takes the new values; undo gives the old ones back.
TEST(ModelGeometryAnim, TranslateOverAnExistingKeyframe)
{
    Model m;
    chainShowing(SKEL, 0, 3, {1})(m);  // the arm pushed up by 2 at frame 3, root turned
    m.setUndoEnabled(true);
    m.translateSelectedVertices(translation(0, 0, 2));
    expectNear(keyframe(m, 0, 3, 1, false), {0, 2, 2}, "arm keyframe");
    expectNear(vertexAt(m, 0), {-2, 2, 2}, "vertex 0");
    m.operationComplete("move");
    m.undo();
    expectNear(keyframe(m, 0, 3, 1, false), {0, 2, 0}, "arm keyframe undone");
    expectNear(vertexAt(m, 0), {-2, 2, 0}, "vertex 0 undone");
}

TEST(ModelGeometryAnim, SkeletalEditsRoundTripThroughUndo)
{
    expectRoundTrips({
        {"translate the arm", chainShowing(SKEL, 0, 2, {1}),
         [](Model& m) { m.translateSelectedVertices(translation(1, 0, 0)); }, false, {}, {},
         EPS},
        {"translate root and arm", chainShowing(SKEL, 0, 2, {0, 1}),
         [](Model& m) { m.translateSelectedVertices(translation(0, 1, 2)); }, false, {}, {},
         EPS},
        {"translate over a keyframe", chainShowing(SKEL, 0, 3, {1}),
         [](Model& m) { m.translateSelectedVertices(translation(0, 0, 2)); }, false, {}, {},
         EPS},
        {"rotate the arm", chainShowing(SKEL, 0, 0, {1}),
         [](Model& m) {
             double point[3] = {5, 5, 5};
             m.rotateSelectedVerticesOnPoint(rotationZ(QUARTER), point);
         },
         false, {}, {}, EPS},
        {"rotate the root over its keyframe", chainShowing(SKEL, 0, 0, {0, 1}),
         [](Model& m) {
             double point[3] = {0, 0, 0};
             m.rotateSelectedVerticesOnPoint(rotationZ(QUARTER), point);
         },
         false, {}, {}, EPS},
        {"translate then rotate", chainShowing(SKEL, 2, 2, {1}),
         [](Model& m) {
             double point[3] = {0, 0, 0};
             m.translateSelectedVertices(translation(0, 1, 0));
             m.rotateSelectedVerticesOnPoint(rotationZ(QUARTER), point);
         },
         false, {}, {}, EPS},
    });
}

// ---- frame animation ---------------------------------------------------------------------

// The selected vertices move in the current frame, through the frame-animation branch for
// the frame-relative mode too; other vertices, other frames and the base positions stay.
TEST(ModelGeometryAnim, TranslateInAFrameAnimationMovesTheCurrentFrame)
{
    for (Model::AnimationMode mode : {FRAME, Model::ANIMMODE_FRAMERELATIVE})
    {
        SCOPED_TRACE("mode " + std::to_string(mode));
        ModelProbe m;
        chainShowing(FRAME, 0, 1, {}, {0, 2})(m);
        m.m_animationMode = mode;
        m.setUndoEnabled(true);
        m.translateSelectedVertices(translation(1, 2, 3));
        expectNear(frameVertexAt(m, 0, 1, 0), {11, 3, 3}, "vertex 0");
        expectNear(frameVertexAt(m, 0, 1, 1), chainFrame(0, 1, 1), "vertex 1");
        expectNear(frameVertexAt(m, 0, 1, 2), {13, 3, 1}, "vertex 2");
        for (unsigned f : {0u, 2u})
            for (unsigned v = 0; v < 3; ++v)
                expectNear(frameVertexAt(m, 0, f, v), chainFrame(0, f, v), "another frame");
        expectNear({m.m_vertices[0]->m_coord[0], m.m_vertices[0]->m_coord[1],
                    m.m_vertices[0]->m_coord[2]},
                   {2, 0, 0}, "base position");
        EXPECT_TRUE(recorded(m));
    }
}

// A quarter turn about (10,1,0), where vertex 0 stands in frame 1: vertex 0 stays, vertex 1
// at (11,1,-1) turns to (10,2,-1).
TEST(ModelGeometryAnim, RotateInAFrameAnimationTurnsTheCurrentFrameAboutThePoint)
{
    Model m;
    chainShowing(FRAME, 0, 1, {}, {0, 1})(m);
    m.setUndoEnabled(true);
    double point[3] = {10, 1, 0};
    m.rotateSelectedVerticesOnPoint(rotationZ(QUARTER), point);
    expectNear(frameVertexAt(m, 0, 1, 0), {10, 1, 0}, "vertex 0");
    expectNear(frameVertexAt(m, 0, 1, 1), {10, 2, -1}, "vertex 1");
    expectNear(frameVertexAt(m, 0, 1, 2), chainFrame(0, 1, 2), "vertex 2");
    expectNear(frameVertexAt(m, 0, 2, 1), chainFrame(0, 2, 1), "frame 2");
    expectNear(vertexAt(m, 1), {10, 2, -1}, "shown");
    EXPECT_TRUE(recorded(m));
}

// A vertex without an entry in the frame stands at its base position there, and turns from it.
TEST(ModelGeometryAnim, RotateInAFrameAnimationTurnsAVertexWithoutAnEntryFromItsBase)
{
    ModelProbe m;
    chainShowing(FRAME, 0, 1, {}, {1})(m);
    Model::FrameAnimVertexList& list = *m.m_frameAnims[0]->m_frames[1];
    while (list.size() > 1)
    {
        list.back()->release();
        list.pop_back();
    }
    double point[3] = {0, 0, 0};
    m.rotateSelectedVerticesOnPoint(rotationZ(QUARTER), point);
    EXPECT_EQ(list.size(), 2u);
    expectNear(frameVertexAt(m, 0, 1, 1), {-1, 0, 0}, "vertex 1 from its base (0,1,0)");
}

// Without a current frame to write to, nothing moves and nothing is recorded.
TEST(ModelGeometryAnim, FrameEditsPastTheLastFrameDoNothing)
{
    ModelProbe m;
    chainShowing(FRAME, 1, 0, {}, {0, 1, 2})(m);
    m.m_currentFrame = 2;  // "stretch" has frames 0 and 1
    m.setUndoEnabled(true);
    const std::string before = undo_harness::snapshot(m).text;
    double point[3] = {0, 0, 0};
    m.translateSelectedVertices(translation(1, 0, 0));
    m.rotateSelectedVerticesOnPoint(rotationZ(QUARTER), point);
    EXPECT_FALSE(m.moveVertex(0, 1, 1, 1));
    EXPECT_EQ(undo_harness::snapshot(m).text, before);
    EXPECT_FALSE(recorded(m));
}

TEST(ModelGeometryAnim, MoveVertexInAFrameAnimationMovesTheFramePosition)
{
    ModelProbe m;
    chainShowing(FRAME, 1, 1, {})(m);
    m.setUndoEnabled(true);
    EXPECT_TRUE(m.moveVertex(2, 4, 5, 6));
    expectNear(frameVertexAt(m, 1, 1, 2), {4, 5, 6}, "moved");
    expectNear(vertexAt(m, 2), {4, 5, 6}, "shown");
    expectNear(frameVertexAt(m, 1, 0, 2), chainFrame(1, 0, 2), "frame 0");
    expectNear(frameVertexAt(m, 1, 1, 1), chainFrame(1, 1, 1), "vertex 1");
    EXPECT_EQ(m.m_vertices[2]->m_coord[2], 1) << "base position";
    EXPECT_TRUE(recorded(m));
}

TEST(ModelGeometryAnim, FrameEditsRoundTripThroughUndo)
{
    expectRoundTrips({
        {"translate in a frame", chainShowing(FRAME, 0, 1, {}, {0, 2}),
         [](Model& m) { m.translateSelectedVertices(translation(1, 2, 3)); }},
        {"rotate in a frame", chainShowing(FRAME, 0, 2, {}, {0, 1, 2}),
         [](Model& m) {
             double point[3] = {20, 2, -1};
             m.rotateSelectedVerticesOnPoint(rotationZ(QUARTER), point);
         },
         false, {}, {}, EPS},
        {"move a vertex in a frame", chainShowing(FRAME, 1, 1, {}),
         [](Model& m) { m.moveVertex(2, 4, 5, 6); }},
        {"move a vertex twice", chainShowing(FRAME, 1, 0, {}),
         [](Model& m) {
             m.moveVertex(0, 1, 1, 1);
             m.moveVertex(0, 2, 2, 2);
         }},
        {"translate, rotate and move", chainShowing(FRAME, 1, 1, {}, {1}),
         [](Model& m) {
             double point[3] = {0, 0, 0};
             m.translateSelectedVertices(translation(0, 0, 5));
             m.rotateSelectedVerticesOnPoint(rotationZ(QUARTER), point);
             m.moveVertex(0, 7, 7, 7);
         },
         false, {}, {}, EPS},
    });
}

}  // namespace
