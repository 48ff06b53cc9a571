/*
 * Checks that creating, deleting and regrouping vertices, triangles, groups and materials can be
 * undone and redone, and that each element is owned by exactly one side, model or undo record, at
 * a time. Table-driven edits go through the round-trip harness first; later tests drive single
 * records or a model's history by hand. Ownership is observed through the recycle pools, whose
 * front is the element released last, and through allocation counts taken before and after a
 * model's lifetime. The last tests force a replay to be refused, after which the record must still
 * know which side holds the element.
 */
#include "mm3dlib/modelundo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "mm3dlib/texture.h"
#include "tests/mm3dlib/model_fixture.h"
#include "tests/mm3dlib/undo_harness.h"

namespace
{

using undo_harness::counts;
using undo_harness::Counts;
using undo_harness::describe;

// The shared fixture plus vertices 4 (in no triangle), 5, 6 and 7 (in no triangle) and
// triangle 2 (5, 6, 3) in group 1: groups 0 = {0, 1} with material 0 and 1 = {2}.
void buildFixture(Model& m)
{
    // The calls rely on the base fixture's four vertices, 0 to 3, and its two triangles: the
    // additions take the next free indices, and the triangle can only name 5 and 6 once they
    // exist.
    model_fixture::build(m);
    m.addVertex(2, 0, 0);
    m.addVertex(2, 1, 0);
    m.addVertex(2, 2, 0.5);
    m.addVertex(3, 3, 3);
    m.addTriangle(5, 6, 3);
    m.addTriangleToGroup(1, 2);
}

using undo_harness::expectRoundTrips;

TEST(ModelUndoCreate, CreationRoundTrips)
{
    // Declared outside the table because the lambda captures it by reference and the models keep a
    // pointer to it, so it has to outlive every round trip.
    Texture image;  // the texture manager's image: the model points to it, never owns it
    image.m_name = strdup("stone");
    image.m_filename = strdup("textures/stone.png");
    expectRoundTrips({
        {"add vertex", buildFixture, [](Model& m) { m.addVertex(7, 8, 9); }},
        {"add two vertices",
         buildFixture,
         [](Model& m) {
             // The fixture ends at vertex 7, so these become 8 and 9, and one undo has to take out
             // both.
             m.addVertex(7, 8, 9);
             m.addVertex(-1, -2, -3);
         }},
        {"add triangle", buildFixture, [](Model& m) { m.addTriangle(4, 7, 0); }},
        {"add vertex and triangle",
         buildFixture,
         [](Model& m) { m.addTriangle(0, 5, m.addVertex(1, 1, 1)); }},
        {"add two triangles",
         buildFixture,
         [](Model& m) {
             m.addTriangle(4, 7, 0);
             m.addTriangle(7, 4, 1);
         }},
        {"add group", buildFixture, [](Model& m) { m.addGroup("new"); }},
        {"add colour material", buildFixture, [](Model& m) { m.addColorMaterial("green"); }},
        {"add textured material", buildFixture, [&image](Model& m) { m.addTexture(&image); }},
        {"add to empty model", [](Model&) {}, [](Model& m) { m.addVertex(1, 2, 3); }},
    });
}

TEST(ModelUndoCreate, DeletionRoundTrips)
{
    expectRoundTrips({
        {"delete vertex", buildFixture, [](Model& m) { m.deleteVertex(4); }},
        {"delete vertices 7 then 4",
         buildFixture,
         [](Model& m) {
             // Highest first, so the first deletion does not shift the index used by the second.
             m.deleteVertex(7);
             m.deleteVertex(4);
         }},
        {"delete vertices 4 then 6",  // 7 has moved down to 6
         buildFixture,
         [](Model& m) {
             // Undo has to reinsert in reverse: the former 7 goes back at 6, then 4 at 4, which
             // pushes it to 7 again. In the other order the former 7 would land before the former
             // 6.
             m.deleteVertex(4);
             m.deleteVertex(6);
         }},
        {"delete grouped triangle", buildFixture, [](Model& m) { m.deleteTriangle(0); }},
        {"delete two triangles",
         buildFixture,
         [](Model& m) {
             // The two triangles belong to different groups, so undo has to restore membership in
             // both.
             m.deleteTriangle(2);
             m.deleteTriangle(0);
         }},
        {"delete group", buildFixture, [](Model& m) { m.deleteGroup(0); }},
        {"delete unused material", buildFixture, [](Model& m) { m.deleteTexture(1); }},
        {"delete everything",
         buildFixture,
         [](Model& m) {
             // Triangles go first so that no corner refers to a vertex being deleted. Deleting at
             // index 0 each time records the same index for every triangle, so only a replay in
             // reverse order restores their sequence.
             while (m.getTriangleCount() > 0)
                 m.deleteTriangle(0);
             while (m.getVertexCount() > 0)
                 m.deleteVertex(m.getVertexCount() - 1);
             while (m.getGroupCount() > 0)
                 m.deleteGroup(0);
         }},
    });
}

TEST(ModelUndoCreate, MembershipRoundTrips)
{
    expectRoundTrips({
        {"add to group", buildFixture, [](Model& m) { m.addTriangleToGroup(1, 0); }},
        {"add two to group",
         buildFixture,
         [](Model& m) {
             // Adding does not take a triangle out of its other group: 0 and 1 end up in both
             // groups, and undo may only touch group 1.
             m.addTriangleToGroup(1, 0);
             m.addTriangleToGroup(1, 1);
         }},
        {"remove from group", buildFixture, [](Model& m) { m.removeTriangleFromGroup(0, 1); }},
        {"move between groups",
         buildFixture,
         [](Model& m) {
             // A move takes two calls, which leave records of different classes in one operation;
             // undo has to replay both.
             m.removeTriangleFromGroup(0, 0);
             m.addTriangleToGroup(1, 0);
         }},
    });
}

// ---- records on their own --------------------------------------------------------

TEST(ModelUndoCreate, CombineMergesOnlyTheSameClass)
{
    // Taken straight from the pool and never given to a model, so the test itself has to release
    // it at the end.
    Model::Vertex* v = Model::Vertex::get();
    MU_AddVertex add;
    MU_AddVertex* newer = new MU_AddVertex;
    newer->addVertex(0, v);
    EXPECT_TRUE(add.combine(newer));  // takes newer's entry
    newer->release();
    // Checked after the newer record is gone: the merged entry must live on in the older one, 8
    // bytes of base plus 48 for one vertex.
    EXPECT_EQ(add.size(), 8u + 48u);

    MU_DeleteVertex del;
    MU_AddTriangle other;
    MU_NoOp noop;
    // A refused merge must leave the record as it was, hence the second size check after null, a
    // deletion, another element type and a no-op.
    EXPECT_FALSE(add.combine(nullptr));
    EXPECT_FALSE(add.combine(&del));
    EXPECT_FALSE(add.combine(&other));
    EXPECT_FALSE(add.combine(&noop));
    EXPECT_EQ(add.size(), 8u + 48u);

    MU_NoOp noop2;
    EXPECT_TRUE(noop.combine(&noop2));
    EXPECT_FALSE(noop.combine(&add));
    EXPECT_FALSE(noop.combine(nullptr));
    EXPECT_EQ(noop.size(), 4u);

    add.undoRelease();  // done state: the vertex counts as the model's, nothing is freed
    // The emptiness test comes first because front() on an empty container is undefined.
    EXPECT_TRUE(Model::Vertex::s_recycle.empty() || Model::Vertex::s_recycle.front() != v);
    v->release();
}

TEST(ModelUndoCreate, SizesCountEntries)
{
    MU_AddVertex av;
    MU_AddTriangle at;
    MU_AddGroup ag;
    MU_AddTexture am;
    MU_AddToGroup tg;
    MU_RemoveFromGroup rg;
    EXPECT_EQ(av.size(), 8u);
    // Skipping null keeps later replay and release from meeting an entry without an element.
    av.addVertex(0, nullptr);  // a null element adds no entry
    at.addTriangle(0, nullptr);
    ag.addGroup(0, nullptr);
    am.addTexture(0, nullptr);
    EXPECT_EQ(av.size(), 8u);
    EXPECT_EQ(at.size(), 8u);
    EXPECT_EQ(ag.size(), 8u);
    EXPECT_EQ(am.size(), 8u);

    tg.addToGroup(1, 4);
    tg.addToGroup(2, 4);  // every addition is an entry, of the same triangle too
    tg.addToGroup(2, 5);
    // Three entries of 8 bytes on a base of 8 give 32; merging the two entries of triangle 4 would
    // give 24 and lose a group.
    EXPECT_EQ(tg.size(), 8u + 3 * 8u);
    rg.removeFromGroup(1, 4);
    rg.removeFromGroup(1, 4);  // every removal is an entry
    EXPECT_EQ(rg.size(), 8u + 2 * 8u);

    // Pairs a record, through its base class, with the bytes one entry adds, so that four deletion
    // classes share one loop.
    struct Deleted
    {
        Undo* record;
        unsigned perEntry;
    };
    Model::Triangle* t = Model::Triangle::get();
    Model::Group* g = Model::Group::get();
    Model::Material* mat = Model::Material::get();
    Model::Vertex* v = Model::Vertex::get();
    MU_DeleteVertex dv;
    MU_DeleteTriangle dt;
    MU_DeleteGroup dg;
    MU_DeleteTexture dm;
    // The index is arbitrary, as these records are sized and discarded but never replayed against
    // a model.
    dv.deleteVertex(3, v);
    dt.deleteTriangle(3, t);
    dg.deleteGroup(3, g);
    dm.deleteTexture(3, mat);
    for (const Deleted& d : {Deleted{&dv, 48}, Deleted{&dt, 200}, Deleted{&dg, 40},
                             Deleted{&dm, 124}})
    {
        EXPECT_EQ(d.record->size(), 8 + d.perEntry);
        // Discarding a deletion that is still done sends its element to the pool, the opposite of
        // a creation record, whose element then belongs to the model.
        d.record->undoRelease();  // deletion records own their elements
    }
    EXPECT_EQ(Model::Material::s_recycle.front(), mat);
    EXPECT_EQ(Model::Vertex::s_recycle.front(), v);
}

TEST(ModelUndoCreate, AddToGroupKeepsEveryAddition)
{
    Model m;
    buildFixture(m);
    // Switched on only after the fixture is built, so undo goes back to the fixture and no
    // further.
    m.setUndoEnabled(true);
    m.addTriangleToGroup(0, 2);
    // Triangle 2 is already in group 1, so this makes a duplicate. Undo must remove one occurrence
    // per entry: removing all of them would leave group 1 empty instead of {2}.
    m.addTriangleToGroup(1, 2);  // merged into one record that keeps both additions
    m.operationComplete("add");
    EXPECT_EQ(m.getGroupTriangles(0), std::list<int>({0, 1, 2}));
    EXPECT_EQ(m.getGroupTriangles(1), std::list<int>({2, 2}));
    m.undo();  // both additions are taken back
    EXPECT_EQ(m.getGroupTriangles(0), std::list<int>({0, 1}));
    EXPECT_EQ(m.getGroupTriangles(1), std::list<int>({2}));
    m.redo();
    EXPECT_EQ(m.getGroupTriangles(0), std::list<int>({0, 1, 2}));
    EXPECT_EQ(m.getGroupTriangles(1), std::list<int>({2, 2}));
}

TEST(ModelUndoCreate, DeletedVerticesComeBackInOrder)
{
    Model m;
    buildFixture(m);
    m.setUndoEnabled(true);
    // A reference to the model's live list, so it follows each edit, undo and redo, while the
    // snapshots below are copies. They hold pointers, so equality means the very same vertices
    // came back, not equal ones.
    std::vector<Model::Vertex*>& v = model_fixture::vertices(m);
    const std::vector<Model::Vertex*> before = v;
    const std::vector<Model::Vertex*> after = {before[0], before[1], before[2], before[3],
                                               before[5], before[6]};
    m.deleteVertex(7);
    m.deleteVertex(4);
    m.operationComplete("delete");
    EXPECT_EQ(v, after);
    EXPECT_EQ(m.getTriangleVertex(2, 1), 5);  // corner 6 moved down
    // The last deletion is undone first: 4 returns to a list of six, then 7 fits at the end of
    // seven. Starting with 7 would ask for an index beyond the list.
    m.undo();
    EXPECT_EQ(v, before);
    EXPECT_EQ(m.getTriangleVertex(2, 1), 6);
    m.redo();
    EXPECT_EQ(v, after);
}

TEST(ModelUndoCreate, UndoOffReleasesDeletedElementsAtOnce)
{
    // Undo is never enabled on this model, so no history can keep the deleted elements alive.
    Model m;
    buildFixture(m);
    Model::Vertex* v = model_fixture::vertices(m)[7];
    Model::Group* g = model_fixture::groups(m)[1];
    const Counts before = counts();
    m.deleteVertex(7);
    m.deleteGroup(1);
    EXPECT_EQ(Model::Vertex::s_recycle.front(), v);
    EXPECT_EQ(Model::Group::s_recycle.front(), g);

    m.addVertex(1, 1, 1);  // a creation record frees nothing: the vertex is in the model
    EXPECT_EQ(model_fixture::vertices(m).back(), v);  // the pool hands out the latest first
    // Neither the deletions nor the creation may leave an additional record allocated.
    EXPECT_EQ(ModelUndo::s_allocated, before.records);
}

// ---- replays the model refuses -----------------------------------------------------

// While an animation is shown the raw back-ends refuse to act; a record whose replay was
// refused keeps the elements where they are, and discarding it later frees only what it holds.
TEST(ModelUndoCreate, RefusedUndoOfCreationKeepsElementInModel)
{
    // Taken before the model exists and compared after the inner scope closes, so the model and
    // its history have been torn down by then; a leaked element or record shows as a difference.
    const Counts baseline = counts();
    {
        Model m;
        buildFixture(m);
        m.setUndoEnabled(true);
        m.addVertex(7, 8, 9);
        m.operationComplete("add");
        Model::Vertex* added = model_fixture::vertices(m).back();

        // The mode is set directly because entering animation mode through the model would itself
        // be recorded while undo is on.
        undo_harness::animationMode(m) = Model::ANIMMODE_SKELETAL;
        m.undo();  // refused: the vertex stays in the model
        undo_harness::animationMode(m) = Model::ANIMMODE_NONE;
        ASSERT_EQ(m.getVertexCount(), 9);
        // The history steps back even though the model refused the change, so the record now sits
        // on the redo side.
        EXPECT_TRUE(m.canRedo());

        // A new edit drops the redo side. A record that took its undo for done would release the
        // vertex here while the model still uses it, so the whole pool is searched for it below.
        m.addGroup("drop the redo side");  // the undone record is discarded
        EXPECT_EQ(model_fixture::vertices(m).back(), added);
        EXPECT_EQ(std::count(Model::Vertex::s_recycle.begin(), Model::Vertex::s_recycle.end(),
                             added),
                  0);
    }
    EXPECT_TRUE(counts() == baseline) << describe(counts());
}

TEST(ModelUndoCreate, RefusedUndoOfDeletionKeepsElementWithRecord)
{
    const Counts baseline = counts();
    {
        Model m;
        buildFixture(m);
        m.setUndoEnabled(true);
        Model::Vertex* deleted = model_fixture::vertices(m)[7];
        m.deleteVertex(7);
        m.operationComplete("delete");

        undo_harness::animationMode(m) = Model::ANIMMODE_FRAME;
        m.undo();  // refused: the record still holds the vertex
        undo_harness::animationMode(m) = Model::ANIMMODE_NONE;
        ASSERT_EQ(m.getVertexCount(), 7);

        // The vertex never went back, so the record must notice that it still holds it and leave
        // the seven others alone. The undo that follows can then hand it over normally.
        m.redo();  // nothing to take out again
        EXPECT_EQ(m.getVertexCount(), 7);
        m.undo();  // now the model takes it back
        ASSERT_EQ(m.getVertexCount(), 8);
        EXPECT_EQ(model_fixture::vertices(m)[7], deleted);
    }
    EXPECT_TRUE(counts() == baseline) << describe(counts());
}

TEST(ModelUndoCreate, RefusedUndoOfDeletionReleasesHeldElementWhenDiscarded)
{
    const Counts baseline = counts();
    {
        Model m;
        buildFixture(m);
        m.setUndoEnabled(true);
        // Remembered by address, since the index means nothing once the triangle has left the
        // model.
        Model::Triangle* deleted = model_fixture::triangles(m)[1];
        m.deleteTriangle(1);
        m.operationComplete("delete");

        undo_harness::animationMode(m) = Model::ANIMMODE_SKELETAL;
        m.undo();
        undo_harness::animationMode(m) = Model::ANIMMODE_NONE;
        m.addVertex(0, 0, 0);  // discards the undone record, which still holds the triangle
        // Here the record is the only owner left, so dropping it has to release the triangle,
        // unlike the refused creation, whose vertex stays with the model.
        EXPECT_EQ(Model::Triangle::s_recycle.front(), deleted);
    }
    EXPECT_TRUE(counts() == baseline) << describe(counts());
}

}  // namespace
