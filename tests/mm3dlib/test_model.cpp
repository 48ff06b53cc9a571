// The Model object: construction and destruction, error texts, the undo
// hand-off, the add/delete guard, format data and the read-only queries.

#include "mm3dlib/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <string>

#include "mm3dlib/log.h"
#include "mm3dlib/modelundo.h"
#include "mm3dlib/undo.h"
#include "tests/mm3dlib/model_fixture.h"

namespace
{
// Counts the release hooks a record receives.
class CountingUndo : public ModelUndo
{
public:
    // The counter belongs to the test and is only borrowed, so it must outlive the model that
    // holds the record.
    explicit CountingUndo(int* log) : m_log(log) {}
    // Each hook adds its own power of ten, so one number tells which hooks ran and how often. A
    // total of 1100 means one undo, one redo and no release.
    void undo(Model*) override { *m_log += 100; }
    void redo(Model*) override { *m_log += 1000; }
    bool combine(Undo*) override { return false; }
    void undoRelease() override { *m_log += 1; }
    void redoRelease() override { *m_log += 10; }

private:
    int* m_log;
};

// The statistics are written as debug log output on stderr, so debug logging is on just for this
// call. It is then switched off outright, not put back to its earlier setting.
std::string allocStats()
{
    log_enable_debug(true);
    testing::internal::CaptureStderr();
    model_show_alloc_stats();
    std::string out = testing::internal::GetCapturedStderr();
    log_enable_debug(false);
    return out;
}

// Reads the number that follows the label in the statistics text; stoi stops at the first
// character that is not a digit. The result is -1 if the label is absent, so a changed text format
// shows up as a wrong count.
int liveModels()
{
    const std::string out = allocStats();
    const std::string key = "Model: none/";
    size_t at = out.find(key);
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + key.size()));
}

// The caller owns the block until addFormatData takes it. The index is the block's number within
// its own format, not its position in the model.
Model::FormatData* block(const char* format, unsigned index)
{
    Model::FormatData* fd = new Model::FormatData();
    fd->m_formatName = format;
    fd->m_index = index;
    fd->m_length = 3;
    fd->m_data = new unsigned char[3];
    return fd;
}
}  // namespace

TEST(Model, NewModelIsEmptyWithUndoOff)
{
    ModelProbe m;
    EXPECT_TRUE(m.m_initialized);
    EXPECT_EQ(m.getVertexCount(), 0);
    EXPECT_EQ(m.getTriangleCount(), 0);
    EXPECT_EQ(m.getGroupCount(), 0);
    EXPECT_EQ(m.getBoneJointCount(), 0);
    EXPECT_FALSE(m.m_undoEnabled);
    EXPECT_FALSE(m.m_saved);
    EXPECT_FALSE(m.m_validNormals);
    EXPECT_EQ(m.getAnimationMode(), Model::ANIMMODE_NONE);
    EXPECT_EQ(m.m_selectionMode, Model::SelectVertices);
    EXPECT_EQ(m.m_drawJoints, Model::JOINTMODE_BONES);
    EXPECT_TRUE(m.isAnimationLooping());
    // The index i / 4 is the row and i % 4 the column, so the loop expects an identity matrix: i =
    // 5 is cell (1, 1) and must be 1, while i = 6 is cell (1, 2) and must be 0.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m_localMatrix.get(i / 4, i % 4), i / 4 == i % 4 ? 1.0 : 0.0);
    for (unsigned v = 0; v < Model::MAX_BACKGROUND_IMAGES; ++v)
    {
        EXPECT_STREQ(m.getBackgroundImage(v), "");
        EXPECT_EQ(m.getBackgroundScale(v), 30.0f);
        // Starting from 1 makes the check depend on the call writing its outputs: if they were
        // left alone, the sum would be 3.
        float x = 1, y = 1, z = 1;
        m.getBackgroundCenter(v, x, y, z);
        EXPECT_EQ(x + y + z, 0.0f);
    }
    EXPECT_FALSE(m.setUndoEnabled(true));  // returns the previous setting
    EXPECT_TRUE(m.setUndoEnabled(false));
}

// Pool and live counts of one class; an object is live while pooled too.
template <typename T>
struct Census
{
    // Both counts are taken when the object is constructed, so a census has to be declared before
    // the objects it is meant to watch.
    long pooled = (long)T::s_recycle.size();
    long live = T::s_allocated;
    // Every object made since the census is back in the pool.
    bool allReturned() const
    {
        // The pool must have grown by exactly as many objects as were newly allocated. Say the
        // census saw 5 pooled and 8 live, and 7 are then needed: 5 come from the pool and 2 are
        // new. While they are in use the change is -5 against 2; once they are released the pool
        // holds 7 of 10, and both sides are 2.
        return (long)T::s_recycle.size() - pooled == T::s_allocated - live;
    }
};

TEST(Model, DestructionReturnsEveryElementAndFreesEverythingItOwns)
{
    const int models = liveModels();
    Census<Model::Vertex> vertices;
    Census<Model::Triangle> triangles;
    Census<Model::Group> groups;
    Census<Model::Material> materials;
    Census<Model::Joint> joints;
    Census<Model::Point> points;
    Census<Model::Keyframe> keyframes;
    Census<Model::SkelAnim> skels;
    Census<Model::FrameAnim> frames;
    Census<Model::FrameAnimVertex> frameVertices;
    {
        // The inner scope makes the model's destructor run before the checks below, while the
        // censuses stay alive around it.
        ModelProbe m;
        EXPECT_EQ(liveModels(), models + 1);
        model_fixture::build(m);
        model_fixture::addFrameAnimation(m, 2);
        EXPECT_EQ(m.addFormatData(block("mm3d", 0)), 0);  // blocks and contexts are deleted
        m.getTextureContext(7);                            // (the leak checker sees them)
        // With the model still alive its point is out of the pool, which shows that the census
        // does notice elements in use.
        EXPECT_FALSE(points.allReturned());
    }
    EXPECT_EQ(liveModels(), models);
    EXPECT_TRUE(vertices.allReturned());
    EXPECT_TRUE(triangles.allReturned());
    EXPECT_TRUE(groups.allReturned());
    EXPECT_TRUE(materials.allReturned());
    EXPECT_TRUE(joints.allReturned());
    EXPECT_TRUE(points.allReturned());
    EXPECT_TRUE(keyframes.allReturned());
    EXPECT_TRUE(skels.allReturned());
    EXPECT_TRUE(frames.allReturned());
    EXPECT_TRUE(frameVertices.allReturned());
    // The fixture's points may have come from the pool; either way they are back in it.
    EXPECT_GE((long)Model::Point::s_recycle.size(), std::max<long>(points.pooled, model_fixture::POINTS));
}

TEST(Model, ErrorTextsByCode)
{
    const struct
    {
        // Kept as a plain int so that the table can hold values such as -1 and 14, which get a
        // text of their own when cast to the enum.
        int code;
        const char* text;
    } cases[] = {
        {0, "Success"},
        {1, "File is an unknown type"},
        {2, "Operation not supported for this file type"},
        {3, "Invalid argument (internal error, probably null pointer argument)"},
        {4, "File does not exist"},
        {5, "Permission denied"},
        {6, "Could not open file"},
        {7, "Could not read from file"},
        {8, "File is the wrong type or corrupted"},
        {9, "Unsupported version"},
        {10, "File contains invalid data"},
        {11, "Unexpected end of file"},
        {13, "Unknown error"},
        {14, "Invalid error code"},
        {-1, "Invalid error code"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Model::errorToString((Model::ModelError)c.code, nullptr), c.text) << c.code;
}

TEST(Model, FilterSpecificErrorComesFromTheModelOrTheLastOne)
{
    Model a;
    Model b;
    // The text is stored twice: with this model and as the last one set by any model. The second
    // copy is what a null model falls back to.
    a.setFilterSpecificError("Bone joints must have unique names.");
    EXPECT_STREQ(Model::errorToString(Model::ERROR_FILTER_SPECIFIC, &a),
                 "Bone joints must have unique names.");
    EXPECT_STREQ(Model::errorToString(Model::ERROR_FILTER_SPECIFIC, nullptr),
                 "Bone joints must have unique names.");
    // A model that has no text of its own gives an empty string; the last text is used only when
    // no model is passed.
    EXPECT_STREQ(Model::errorToString(Model::ERROR_FILTER_SPECIFIC, &b), "");
    b.setFilterSpecificError("x");
    EXPECT_STREQ(Model::getLastFilterSpecificError(), "x");
    EXPECT_STREQ(a.getFilterSpecificError(), "Bone joints must have unique names.");
}

TEST(Model, SendUndoWithUndoOffReleasesTheRecordAtOnce)
{
    ModelProbe m;
    // Set by hand so that the change to false below can be seen. Sending a record marks the model
    // as changed even when undo is off.
    m.m_saved = true;
    int log = 0;
    // Taken before the record is created, so an equal count afterwards means that sendUndo has
    // destroyed it.
    const int records = ModelUndo::s_allocated;
    m.sendUndo(new CountingUndo(&log));
    EXPECT_EQ(log, 1);  // undoRelease only
    EXPECT_EQ(ModelUndo::s_allocated, records);
    EXPECT_FALSE(m.m_saved);
    EXPECT_FALSE(m.canUndo());
}

TEST(Model, UndoAndRedoReplayAndKeepTheUndoSwitch)
{
    ModelProbe m;
    int log = 0;
    m.setUndoEnabled(true);
    m.sendUndo(new CountingUndo(&log));
    // Closes the group of records sent so far and gives it the name that the undo and redo queries
    // return.
    m.operationComplete("op");
    EXPECT_TRUE(m.canUndo());
    EXPECT_STREQ(m.getUndoOpName(), "op");

    // Records already stored can still be replayed with the switch off. The replay must leave the
    // switch as it found it, off here and on in the last part of the test.
    m.setUndoEnabled(false);
    m.undo();
    EXPECT_EQ(log, 100);
    EXPECT_FALSE(m.m_undoEnabled);  // not switched on by the replay
    EXPECT_STREQ(m.getRedoOpName(), "op");
    m.redo();
    EXPECT_EQ(log, 1100);
    EXPECT_FALSE(m.m_undoEnabled);

    m.setUndoEnabled(true);
    m.sendUndo(new CountingUndo(&log));
    // This record was never closed by operationComplete. Undoing the open operation adds 100 to
    // the 1100 from before, and the operation can then be redone under a stock name.
    m.undoCurrent();
    EXPECT_EQ(log, 1200);
    EXPECT_TRUE(m.m_undoEnabled);
    EXPECT_STREQ(m.getRedoOpName(), "Partial operation");
}

TEST(Model, FrameAnimationsGuardAddingAndDeleting)
{
    ModelProbe m;
    model_fixture::build(m);
    model_fixture::addFrameAnimation(m, 1);
    EXPECT_EQ(m.addVertex(0, 0, 0), -1);
    EXPECT_EQ(m.addGroup("g"), -1);
    // The delete calls return nothing, so a refusal can only be seen in the counts that follow.
    m.deleteVertex(0);
    m.deleteTriangle(0);
    EXPECT_EQ(m.getVertexCount(), 4);
    EXPECT_EQ(m.getTriangleCount(), 2);

    // The override lets the edit through even though the frame animation is still there. The new
    // vertex gets index 4 because the fixture has four vertices, 0 to 3.
    m.forceAddOrDelete(true);
    EXPECT_EQ(m.addVertex(0, 0, 0), 4);
    m.forceAddOrDelete(false);

    // The animation is taken out by hand, so the next refusal comes from the animation mode alone.
    // It has to leave the list as well as be released, or the model would release it a second
    // time.
    m.m_frameAnims.back()->release();
    m.m_frameAnims.pop_back();
    m.m_animationMode = Model::ANIMMODE_SKELETAL;
    EXPECT_EQ(m.addVertex(0, 0, 0), -1);
    m.m_animationMode = Model::ANIMMODE_NONE;
}

// A deletion record owns its element only once the element has left the
// model; an index out of range sends no record at all.
TEST(Model, DeletionsSendTheirRecordAfterTheRemovalAndRefuseBadIndices)
{
    ModelProbe m;
    model_fixture::build(m);
    m.setUndoEnabled(true);
    const int records = ModelUndo::s_allocated;

    // Each of these indices equals the element count, which makes it the first one out of range.
    m.deleteTexture(2);
    m.deleteGroup(2);
    m.deleteVertex(4);
    m.deleteTriangle(2);
    EXPECT_EQ(ModelUndo::s_allocated, records);
    // Completing an operation that has no records leaves nothing to undo.
    m.operationComplete("nothing");
    EXPECT_FALSE(m.canUndo());

    // The two groups now use materials 0 and 1. Deleting material 0 turns the first reference into
    // -1 and moves the second from 1 to 0, so it still names the same material.
    m.m_groups[1]->m_materialIndex = 1;
    m.deleteTexture(0);  // groups using 0 lose it, those above move down
    EXPECT_EQ((int)m.m_materials.size(), 1);
    EXPECT_EQ(m.m_groups[0]->m_materialIndex, -1);
    EXPECT_EQ(m.m_groups[1]->m_materialIndex, 0);
    m.deleteGroup(1);
    EXPECT_EQ(m.getGroupCount(), 1);
    m.operationComplete("delete");
    // Both deletions came before a single operationComplete, so one undo brings back the material
    // and the group together.
    m.undo();
    EXPECT_EQ((int)m.m_materials.size(), 2);
    EXPECT_EQ(m.getGroupCount(), 2);
    EXPECT_STREQ(m.getTextureName(0), "red");
}

// Every element edit that takes an index refuses one out of range, and refuses
// to act while an animation is shown, without sending a record.
TEST(Model, RefusedElementEditsSendNoRecord)
{
    struct Case
    {
        const char* name;
        Model::AnimationMode mode;
        std::function<void(Model&)> edit;
    };
    const Model::AnimationMode NONE = Model::ANIMMODE_NONE;
    const Model::AnimationMode SKEL = Model::ANIMMODE_SKELETAL;
    const Model::AnimationMode FRAME = Model::ANIMMODE_FRAME;
    // The out of range rows use the first index past the end, for example vertex 4 of 4. The rows
    // with an animation mode use indices that exist, and the "not a member" row names a valid
    // group and triangle that do not belong together.
    const Case cases[] = {
        {"delete vertex out of range", NONE, [](Model& m) { m.deleteVertex(4); }},
        {"delete triangle out of range", NONE, [](Model& m) { m.deleteTriangle(2); }},
        {"delete group out of range", NONE, [](Model& m) { m.deleteGroup(2); }},
        {"delete material out of range", NONE, [](Model& m) { m.deleteTexture(2); }},
        {"add to group, group out of range", NONE, [](Model& m) { m.addTriangleToGroup(2, 0); }},
        {"add to group, triangle out of range", NONE,
         [](Model& m) { m.addTriangleToGroup(1, 2); }},
        {"remove from group out of range", NONE,
         [](Model& m) { m.removeTriangleFromGroup(2, 0); }},
        {"remove from group, not a member", NONE,
         [](Model& m) { m.removeTriangleFromGroup(1, 0); }},
        {"add triangle, vertex out of range", NONE, [](Model& m) { m.addTriangle(0, 1, 4); }},
        {"add vertex while animated", SKEL, [](Model& m) { m.addVertex(0, 0, 0); }},
        {"add triangle while animated", FRAME, [](Model& m) { m.addTriangle(0, 1, 2); }},
        {"add group while animated", SKEL, [](Model& m) { m.addGroup("g"); }},
        {"add material while animated", FRAME, [](Model& m) { m.addColorMaterial("c"); }},
        {"delete vertex while animated", SKEL, [](Model& m) { m.deleteVertex(0); }},
        {"delete triangle while animated", FRAME, [](Model& m) { m.deleteTriangle(0); }},
        {"delete group while animated", SKEL, [](Model& m) { m.deleteGroup(0); }},
        {"delete material while animated", FRAME, [](Model& m) { m.deleteTexture(0); }},
        {"add to group while animated", SKEL, [](Model& m) { m.addTriangleToGroup(1, 0); }},
        {"remove from group while animated", FRAME,
         [](Model& m) { m.removeTriangleFromGroup(0, 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModelProbe m;
        model_fixture::build(m);
        m.setUndoEnabled(true);
        // Setting the mode directly is enough to trigger the guard; no animation has to exist for
        // it.
        m.m_animationMode = c.mode;
        const int records = ModelUndo::s_allocated;
        // Sending any record would clear this flag. It catches a record that was sent and
        // destroyed at once, which the allocation count below would miss.
        m.m_saved = true;
        c.edit(m);
        EXPECT_EQ(ModelUndo::s_allocated, records);
        EXPECT_TRUE(m.m_saved);
        m.m_animationMode = Model::ANIMMODE_NONE;
        EXPECT_EQ(m.getVertexCount(), model_fixture::VERTICES);
        EXPECT_EQ(m.getTriangleCount(), model_fixture::TRIANGLES);
        EXPECT_EQ(m.getGroupCount(), model_fixture::GROUPS);
        EXPECT_EQ((int)m.m_materials.size(), model_fixture::MATERIALS);
        EXPECT_EQ(m.getGroupTriangles(0), std::list<int>({0, 1}));
        EXPECT_TRUE(m.getGroupTriangles(1).empty());
        m.operationComplete("nothing");
        EXPECT_FALSE(m.canUndo());
    }
}

// Deleting a vertex that a triangle still uses is refused in every build.
// When the back-end refuses, no record takes the element: it stays in the
// model and is released once, by the model.
TEST(Model, RefusedRemovalSendsNoDeletionRecord)
{
    // Vertex 0 is a corner of the first triangle only, vertex 1 of both, so the refusal is tried
    // with one user and with two.
    for (unsigned vertex : {0u, 1u})
    {
        SCOPED_TRACE(vertex);
        ModelProbe m;
        model_fixture::build(m);
        m.setUndoEnabled(true);
        m.m_saved = true;
        // Comparing the pointers checks that the same objects are still there in the same order,
        // which a count would not show.
        const std::vector<Model::Vertex*> before = m.m_vertices;
        const int records = ModelUndo::s_allocated;
        m.deleteVertex(vertex);
        EXPECT_EQ(ModelUndo::s_allocated, records);
        EXPECT_TRUE(m.m_saved);
        EXPECT_EQ(m.m_vertices, before);
        EXPECT_EQ(m.getTriangleCount(), model_fixture::TRIANGLES);
        // Three corners for each triangle in turn: c = 4 is triangle 1, corner 1, which is vertex
        // 3. If the vertex had gone, later indices would have shifted and these values would
        // differ.
        const int corners[] = {0, 1, 2, 1, 3, 2};
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(m.getTriangleVertex(c / 3, c % 3), corners[c]) << "corner " << c;
        m.operationComplete("delete");
        EXPECT_FALSE(m.canUndo());
    }
}

TEST(Model, DeletingAVertexInUseByATriangleNeedsTheTriangleGoneFirst)
{
    ModelProbe m;
    model_fixture::build(m);
    m.setUndoEnabled(true);
    // The order matters: with triangle 1 still present, deleting vertex 3 would be refused.
    m.deleteTriangle(1);
    m.deleteVertex(3);  // only triangle 1 used it
    EXPECT_EQ(m.getVertexCount(), 3);
    m.operationComplete("delete");
    m.undo();
    EXPECT_EQ(m.getVertexCount(), 4);
    // Undo has to restore the triangle with its old corner indices and its place in the group, not
    // just the two counts.
    EXPECT_EQ(m.getTriangleVertex(1, 1), 3);
    EXPECT_EQ(m.getGroupTriangles(0), std::list<int>({0, 1}));
}

TEST(Model, FormatDataBlocks)
{
    Model m;
    EXPECT_EQ(m.addFormatData(nullptr), -1);
    // Position and index differ: the ms3d block is number 0 of its format but sits at position 2
    // in the model. The add call returns the position.
    Model::FormatData* a = block("mm3d", 0);
    Model::FormatData* b = block("mm3d", 1);
    Model::FormatData* c = block("ms3d", 0);
    EXPECT_EQ(m.addFormatData(a), 0);
    EXPECT_EQ(m.addFormatData(b), 1);
    EXPECT_EQ(m.addFormatData(c), 2);
    EXPECT_FALSE(m.deleteFormatData(3));
    EXPECT_EQ(m.getFormatDataCount(), 3u);
    // The format name is matched without regard to case, as the blocks were stored under "mm3d".
    EXPECT_EQ(m.getFormatDataByFormat("MM3D", 0), a);
    EXPECT_EQ(m.getFormatDataByFormat("MM3D", 1), b);
    EXPECT_EQ(m.getFormatDataByFormat("obj", 0), nullptr);
    EXPECT_TRUE(m.deleteFormatData(1));
    // Later blocks move down to close the gap, so positions held from before a deletion may no
    // longer fit.
    EXPECT_EQ(m.getFormatData(1), c);
    EXPECT_EQ(m.getFormatData(2), nullptr);
    EXPECT_EQ(m.getFormatDataByFormat("MM3D", 1), nullptr);
}

TEST(Model, ElementQueriesRefuseIndicesOutOfRange)
{
    ModelProbe m;
    model_fixture::build(m);
    EXPECT_EQ(m.getTriangleVertex(1, 1), 3);
    EXPECT_EQ(m.getTriangleVertex(1, 3), -1);
    EXPECT_EQ(m.getTriangleVertex(2, 0), -1);

    // The first subscript is the corner and the second the axis, so this sets the y part of the
    // normal at corner 2.
    m.m_triangles[0]->m_smoothNormals[2][1] = 0.5;
    // Filled with 9 to show that a refused call leaves the caller's array alone.
    float n[3] = {9, 9, 9};
    EXPECT_FALSE(m.getNormal(0, 3, n));
    EXPECT_EQ(n[0], 9.0f);
    EXPECT_TRUE(m.getNormal(0, 2, n));
    EXPECT_EQ(n[1], 0.5f);

    EXPECT_EQ(m.getBoneJointParent(2), 1);
    EXPECT_EQ(m.getBoneJointParent(3), -1);
    EXPECT_STREQ(m.getBoneJointName(0), "root");
    EXPECT_EQ(m.getBoneJointName(3), nullptr);
    EXPECT_EQ(m.getVertexBoneJoint(3), 2);
    EXPECT_EQ(m.getVertexBoneJoint(4), -1);
    // Here -1 is a valid request and means the vertices bound to no joint. Other values outside
    // the joint list, such as -2 and 3, give an empty list.
    EXPECT_EQ(m.getBoneJointVertices(-1), std::list<int>({0}));
    EXPECT_EQ(m.getBoneJointVertices(1), std::list<int>({2}));
    EXPECT_TRUE(m.getBoneJointVertices(-2).empty());
    EXPECT_TRUE(m.getBoneJointVertices(3).empty());
    EXPECT_EQ(m.getNumFrames(), (int)model_fixture::ANIM_FRAMES);

    double c[3];
    EXPECT_FALSE(m.getVertexCoords(4, c));
    EXPECT_FALSE(m.getVertexCoords(0, nullptr));
    EXPECT_FALSE(m.getBoneJointCoords(3, c));
    Matrix mat;
    EXPECT_FALSE(m.getBoneJointFinalMatrix(3, mat));
    EXPECT_FALSE(m.getPointFinalMatrix(1, mat));
}

TEST(Model, ProjectionForEditingViews)
{
    ModelProbe m;
    model_fixture::build(m);
    // Points into the model's own vertex, so the assignments below move the vertex itself.
    double* c = m.m_vertices[3]->m_coord;
    c[0] = 1;
    c[1] = 2;
    c[2] = 3;
    // The coordinates 1, 2 and 3 differ in size, so each result shows which axis was picked and
    // whether it was flipped. The left view, for example, gives (-3, 2), which is -z and y.
    const struct
    {
        Model::ProjectionDirection view;
        double a, b;
    } cases[] = {
        {Model::ViewFront, 1, 2}, {Model::ViewBack, -1, 2}, {Model::ViewLeft, -3, 2},
        {Model::ViewRight, 3, 2}, {Model::ViewTop, 1, -3}, {Model::ViewBottom, 1, 3},
    };
    for (const auto& k : cases)
    {
        double out[2];
        ASSERT_TRUE(m.getVertexCoords2d(3, k.view, out)) << k.view;
        EXPECT_EQ(out[0], k.a) << k.view;
        EXPECT_EQ(out[1], k.b) << k.view;
    }
    // A view with no flat projection, a value outside the tested views and a bad vertex index are
    // all refused with false.
    double out[2];
    EXPECT_FALSE(m.getVertexCoords2d(3, Model::View3d, out));
    EXPECT_FALSE(m.getVertexCoords2d(3, (Model::ProjectionDirection)7, out));
    EXPECT_FALSE(m.getVertexCoords2d(4, Model::ViewFront, out));
}

TEST(Model, VertexCoordsFollowTheSkeletalPose)
{
    ModelProbe m;
    model_fixture::build(m);
    // Vertex 3 gets no keyframe entry, so asking for its position further down must return false
    // and not read past the end of the list.
    m.m_keyframeVertices.resize(3);  // shorter than the vertex list
    for (Model::KeyframeVertex& kv : m.m_keyframeVertices)
        kv.m_coord[0] = kv.m_coord[1] = kv.m_coord[2] = 1.0;
    // A joint's final matrix is applied to the keyframe position: for a vertex on joint 1, x = 1
    // becomes 1 + 10 = 11, while y stays 1.
    m.m_joints[1]->m_final.setTranslation(10.0, 0.0, 0.0);
    m.m_animationMode = Model::ANIMMODE_SKELETAL;

    double c[3];
    ASSERT_TRUE(m.getVertexCoords(2, c));  // bound to joint 1
    EXPECT_EQ(c[0], 11.0);
    EXPECT_EQ(c[1], 1.0);
    ASSERT_TRUE(m.getVertexCoords(0, c));  // unbound: the keyframe position itself
    EXPECT_EQ(c[0], 1.0);
    EXPECT_FALSE(m.getVertexCoords(3, c));
    ASSERT_TRUE(m.getBoneJointCoords(1, c));
    EXPECT_EQ(c[0], 10.0);

    m.m_animationMode = Model::ANIMMODE_FRAMERELATIVE;
    // Vertex 0 had a position in skeletal mode but has none here. The call refuses and does not
    // fall back to the unanimated coordinates.
    EXPECT_FALSE(m.getVertexCoords(0, c));
    m.m_animationMode = Model::ANIMMODE_NONE;
}

TEST(Model, PointTransformUsesTheModelOrTheJointFrame)
{
    ModelProbe m;
    model_fixture::build(m);
    Model::Point* p = m.m_points[0];
    // The point has two placements, one in model space and one relative to its joint. They differ
    // on purpose, x = 2 against y = 3, so the result shows which was used.
    p->m_translation[0] = 2.0;
    p->m_translation[1] = p->m_translation[2] = 0.0;
    p->m_rotation[0] = p->m_rotation[1] = p->m_rotation[2] = 0.0;
    p->m_localTranslation[0] = 0.0;
    p->m_localTranslation[1] = 3.0;
    p->m_localTranslation[2] = 0.0;
    m.m_joints[2]->m_final.setTranslation(0.0, 0.0, 5.0);

    Matrix out;
    ASSERT_TRUE(m.getPointFinalMatrix(0, out));
    // Row 3 of the matrix holds the translation. Without animation it comes from the model space
    // placement, and the joint plays no part.
    EXPECT_EQ(out.get(3, 0), 2.0);
    m.m_animationMode = Model::ANIMMODE_SKELETAL;
    ASSERT_TRUE(m.getPointFinalMatrix(0, out));
    // In skeletal mode the placement relative to the joint is combined with the joint's final
    // matrix: y = 3 comes from the point and z = 5 from the joint.
    EXPECT_EQ(out.get(3, 1), 3.0);
    EXPECT_EQ(out.get(3, 2), 5.0);
    p->m_jointIndex = -1;  // no joint: the model's local matrix
    ASSERT_TRUE(m.getPointFinalMatrix(0, out));
    EXPECT_EQ(out.get(3, 2), 0.0);
    m.m_animationMode = Model::ANIMMODE_NONE;
}

TEST(Model, AllocationStatsListEveryPool)
{
    const std::string out = allocStats();
    for (const char* word : {"primitive allocation stats (recycler/total)", "Model: none/",
                             "Vertex: ", "Triangle: ", "Group: ", "Material: ", "Keyframe: ",
                             "Joint: ", "Point: ", "SkelAnim: ", "FrameAnim: ",
                             "FrameAnimVertex: ", "Textures: none/", "GlTextures: none/",
                             "ModelUndo: none/"})
        EXPECT_NE(out.find(word), std::string::npos) << word;

    // Puts at least one triangle in the pool, so the check for an empty pool below cannot pass
    // merely because nothing was ever released.
    Model::Triangle::get()->release();
    model_free_primitives();
    EXPECT_TRUE(Model::Triangle::s_recycle.empty());
    EXPECT_TRUE(Model::Keyframe::s_recycle.empty());
}
