/*
 * Drives UndoManager with fake records that log their release hooks and their deletion, and checks
 * how records merge, form operations, move between the undo and redo stacks and get dropped. The
 * fakes write to one global event list, emptied before each fixture test, so comparing the whole
 * list shows which hooks ran, in what order, and that no others did. Records become a named
 * operation at operationComplete(); undo() and redo() then hand back a list whose ids are read in
 * the order of adding. Two tests at the end look at UndoList and ModelUndo alone.
 */
#include "mm3dlib/undomgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mm3dlib/undo.h"

namespace
{

// What happened to the fake records, in order: "<event> <id>".
std::vector<std::string> g_events;

// A record with an id and a size; merges a newer record of the same group.
class FakeUndo : public Undo
{
public:
    FakeUndo(const std::string& id, int group = -1, unsigned bytes = 4)
        : m_id(id), m_group(group), m_bytes(bytes)
    {
    }
    // Logged with the id held at that moment, so a record that has absorbed another would report
    // "delete A+B".
    ~FakeUndo() override { g_events.push_back("delete " + m_id); }

    bool combine(Undo* other) override
    {
        // A null pointer or a record of another class gives null here and is refused as a merge
        // partner.
        FakeUndo* fake = dynamic_cast<FakeUndo*>(other);
        // The default group -1 never merges, not even with another -1, so ungrouped records stay
        // separate.
        if (!fake || m_group < 0 || fake->m_group != m_group)
            return false;
        // Only the id is taken over; m_bytes stays as it was, and the absorbed record is left for
        // the caller to free.
        m_id += "+" + fake->m_id;
        return true;
    }
    void undoRelease() override { g_events.push_back("undoRelease " + m_id); }
    void redoRelease() override { g_events.push_back("redoRelease " + m_id); }
    unsigned size() const override { return m_bytes; }

    std::string m_id;
    int m_group;
    unsigned m_bytes;
};

// The cast is unchecked, so the list must not be null and may hold FakeUndo records only.
std::vector<std::string> ids(const UndoList* list)
{
    std::vector<std::string> out;
    for (const Undo* u : *list)
        out.push_back(static_cast<const FakeUndo*>(u)->m_id);
    return out;
}

typedef std::vector<std::string> Strings;

class UndoManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { g_events.clear(); }

    // Completes one operation of one record.
    void addOp(UndoManager& mgr, const std::string& id, unsigned bytes = 4)
    {
        // The manager owns the record from here on, so no test deletes one.
        mgr.addUndo(new FakeUndo(id, -1, bytes));
        mgr.operationComplete(id.c_str());
    }
};

TEST_F(UndoManagerTest, MergesOnlyConsecutiveRecordsOfOneOperation)
{
    UndoManager mgr;
    mgr.addUndo(new FakeUndo("A", 1));
    mgr.addUndo(new FakeUndo("B", 1));  // merges into A
    mgr.addUndo(new FakeUndo("C", 2));  // does not merge: A goes to the list, C pending
    // D shares group 1 with A, but C came between them and A is no longer tried, which keeps the
    // edits in order.
    mgr.addUndo(new FakeUndo("D", 1));  // does not merge with C
    EXPECT_EQ(g_events, Strings({"delete B"}));  // a merged record gets release() alone
    EXPECT_FALSE(mgr.canUndo());                  // an open operation is not counted
    EXPECT_STREQ(mgr.getUndoOpName(), "");

    mgr.operationComplete("x");
    ASSERT_TRUE(mgr.canUndo());
    EXPECT_STREQ(mgr.getUndoOpName(), "x");

    UndoList* list = mgr.undo();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ids(list), Strings({"A+B", "C", "D"}));
    EXPECT_STREQ(list->getOpName(), "x");
    EXPECT_STREQ(mgr.getRedoOpName(), "x");
}

TEST_F(UndoManagerTest, RecordsOfSeparateOperationsNeverMerge)
{
    UndoManager mgr;
    mgr.addUndo(new FakeUndo("A", 1));
    mgr.operationComplete("first");
    // B has A's group, yet the first operation is already closed, so B starts a new one and undo()
    // returns the two separately, newest first.
    mgr.addUndo(new FakeUndo("B", 1));
    mgr.operationComplete("second");
    EXPECT_EQ(ids(mgr.undo()), Strings({"B"}));
    EXPECT_EQ(ids(mgr.undo()), Strings({"A"}));
    EXPECT_EQ(mgr.undo(), nullptr);
}

TEST_F(UndoManagerTest, NewRecordDropsRedoStackWithRedoRelease)
{
    UndoManager mgr;
    mgr.addUndo(new FakeUndo("A", 1));
    mgr.operationComplete("a");
    mgr.undo();
    ASSERT_TRUE(mgr.canRedo());

    // Adding B is enough to drop the redo stack; operationComplete() is not needed for it. A was
    // undone at that point, so it gets redoRelease and not undoRelease.
    mgr.addUndo(new FakeUndo("B", 1));
    mgr.addUndo(new FakeUndo("C", 1));  // merged; redo stack already empty
    EXPECT_FALSE(mgr.canRedo());
    EXPECT_EQ(g_events, Strings({"redoRelease A", "delete A", "delete C"}));
}

TEST_F(UndoManagerTest, UndoAndRedoMoveOperationsBetweenStacks)
{
    UndoManager mgr;
    addOp(mgr, "one");
    addOp(mgr, "two");

    UndoList* undone = mgr.undo();
    EXPECT_EQ(ids(undone), Strings({"two"}));
    EXPECT_STREQ(mgr.getUndoOpName(), "one");
    EXPECT_STREQ(mgr.getRedoOpName(), "two");

    // The same pointer comes back: the operation moves between the stacks without being copied or
    // freed, which is why the event list stays empty.
    EXPECT_EQ(mgr.redo(), undone);
    EXPECT_STREQ(mgr.getUndoOpName(), "two");
    EXPECT_FALSE(mgr.canRedo());
    EXPECT_EQ(mgr.redo(), nullptr);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(UndoManagerTest, UndoWithOpenOperationUndoesItUnnamed)
{
    UndoManager mgr;
    addOp(mgr, "done");
    mgr.addUndo(new FakeUndo("open"));

    UndoList* list = mgr.undo();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ids(list), Strings({"open"}));
    // The list itself has no name and answers null, while the manager's name getters turn that
    // into an empty string.
    EXPECT_EQ(list->getOpName(), nullptr);
    EXPECT_STREQ(mgr.getRedoOpName(), "");
    EXPECT_STREQ(mgr.getUndoOpName(), "done");
}

TEST_F(UndoManagerTest, RedoWithOpenOperationClosesItAndReturnsNull)
{
    UndoManager mgr;
    addOp(mgr, "a");
    mgr.undo();
    mgr.addUndo(new FakeUndo("b"));  // clears the redo stack
    // Nothing is left to redo, but the call still closes the open operation, so b becomes
    // undoable.
    EXPECT_EQ(mgr.redo(), nullptr);
    EXPECT_TRUE(mgr.canUndo());
    EXPECT_STREQ(mgr.getUndoOpName(), "");  // closed unnamed
}

TEST_F(UndoManagerTest, UndoCurrentTakesOnlyTheOpenOperation)
{
    UndoManager mgr;
    addOp(mgr, "done");
    // With no open operation this returns null and leaves the finished one in place, where undo()
    // would have taken it.
    EXPECT_EQ(mgr.undoCurrent(), nullptr);
    EXPECT_STREQ(mgr.getUndoOpName(), "done");
    EXPECT_FALSE(mgr.canRedo());

    mgr.addUndo(new FakeUndo("open"));
    UndoList* list = mgr.undoCurrent();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ids(list), Strings({"open"}));
    EXPECT_STREQ(mgr.getRedoOpName(), "Partial operation");
    EXPECT_STREQ(mgr.getUndoOpName(), "done");
}

TEST_F(UndoManagerTest, CompletingNothingLeavesStacksAlone)
{
    UndoManager mgr;
    addOp(mgr, "a");
    // Without a pending record no empty operation is pushed, and the name "b" does not replace
    // "a".
    mgr.operationComplete("b");
    EXPECT_STREQ(mgr.getUndoOpName(), "a");
    EXPECT_EQ(ids(mgr.undo()), Strings({"a"}));
    EXPECT_FALSE(mgr.canUndo());
}

TEST_F(UndoManagerTest, CountLimitDropsOldestWithUndoRelease)
{
    // The kept names stand newest first, as undo() returns them; the events are those logged while
    // the operations were added.
    struct Case { unsigned limit; unsigned ops; Strings kept; Strings events; };
    // With limit 1, adding b pushes out a and adding c pushes out b. A limit of 0 keeps
    // everything.
    const Case cases[] = {
        {2, 3, {"c", "b"}, {"undoRelease a", "delete a"}},
        {1, 3, {"c"}, {"undoRelease a", "delete a", "undoRelease b", "delete b"}},
        {0, 3, {"c", "b", "a"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.limit);
        // The manager of the case before deleted its remaining records when its scope ended, and
        // those events must not count here.
        g_events.clear();
        UndoManager mgr;
        mgr.setCountLimit(c.limit);
        for (unsigned i = 0; i < c.ops; ++i)
            addOp(mgr, std::string(1, char('a' + i)));
        EXPECT_EQ(g_events, c.events);
        Strings kept;
        while (UndoList* list = mgr.undo())
            kept.push_back(list->getOpName());
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(UndoManagerTest, SizeLimitDropsOldestButKeepsNewest)
{
    // Sizes are added left to right and the kept names read newest first. With 10, 20 and 90 the
    // sum is 120; dropping 10 leaves 110, still above 100, so 20 goes too and 90 remains.
    struct Case { unsigned limit; Strings sizes; Strings kept; };
    // Each operation is one record whose size is its name's number.
    const Case cases[] = {
        {100, {"60", "40"}, {"40", "60"}},            // 100 is not above the limit
        {100, {"60", "41"}, {"41"}},
        {100, {"10", "20", "90"}, {"90"}},
        {100, {"500"}, {"500"}},                      // the newest survives however large
        {0, {"19999999", "1"}, {"1", "19999999"}},    // fixed cap: 20000000 is not above it
        {0, {"19999999", "2"}, {"2"}},
        {0, {"30000000"}, {"30000000"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.limit);
        UndoManager mgr;
        mgr.setSizeLimit(c.limit);
        for (const std::string& s : c.sizes)
            addOp(mgr, s, std::stoul(s));
        Strings kept;
        while (UndoList* list = mgr.undo())
            kept.push_back(list->getOpName());
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(UndoManagerTest, SizeCountsOnlyTheUndoStack)
{
    UndoManager mgr;
    mgr.setSizeLimit(100);
    addOp(mgr, "big", 90);
    mgr.undo();                          // 90 bytes now on the redo stack
    mgr.addUndo(new FakeUndo("open", -1, 90));  // drops the redo stack
    addOp(mgr, "small", 20);             // 90 + 20 on the undo stack: the oldest goes
    EXPECT_STREQ(mgr.getUndoOpName(), "small");
    // No operationComplete() came between the last two records, so both belong to the operation
    // named "small" and one undo empties the stack.
    mgr.undo();
    EXPECT_FALSE(mgr.canUndo());
}

TEST_F(UndoManagerTest, ClearReleasesEachSideWithItsHook)
{
    UndoManager mgr;
    addOp(mgr, "done");
    addOp(mgr, "undone");
    mgr.undo();
    g_events.clear();
    mgr.clear();
    // The redo side is freed first, and each record gets the hook of the stack it stands on just
    // before its deletion.
    EXPECT_EQ(g_events, Strings({"redoRelease undone", "delete undone", "undoRelease done",
                                 "delete done"}));
    EXPECT_FALSE(mgr.canUndo());
    EXPECT_FALSE(mgr.canRedo());
}

TEST_F(UndoManagerTest, ClearKeepsTheOpenOperation)
{
    UndoManager mgr;
    addOp(mgr, "done");
    mgr.addUndo(new FakeUndo("open"));
    g_events.clear();
    mgr.clear();
    EXPECT_EQ(g_events, Strings({"undoRelease done", "delete done"}));
    // The open operation outlived clear() and can still be completed and undone as usual.
    mgr.operationComplete("kept");
    ASSERT_STREQ(mgr.getUndoOpName(), "kept");
    EXPECT_EQ(ids(mgr.undo()), Strings({"open"}));
}

TEST_F(UndoManagerTest, DestructionFreesEverythingIncludingOpenOperation)
{
    {
        UndoManager mgr;
        addOp(mgr, "done");
        addOp(mgr, "undone");
        mgr.undo();
        // This drops "undone" from the redo stack before the events are cleared, so it is missing
        // from the expected list. The different groups keep x and y apart, so both must be freed.
        mgr.addUndo(new FakeUndo("x", 1));
        mgr.addUndo(new FakeUndo("y", 2));
        g_events.clear();
    }
    EXPECT_EQ(g_events, Strings({"undoRelease done", "delete done", "undoRelease x", "delete x",
                                 "undoRelease y", "delete y"}));
}

TEST_F(UndoManagerTest, NullRecordIsIgnored)
{
    UndoManager mgr;
    // A null record opens no operation, so the completion that follows has nothing to push.
    mgr.addUndo(nullptr);
    mgr.operationComplete("nothing");
    EXPECT_FALSE(mgr.canUndo());
}

TEST(UndoList, OwnsACopyOfItsName)
{
    UndoList list;
    EXPECT_EQ(list.getOpName(), nullptr);
    std::string name = "move";
    list.setOpName(name.c_str());
    // Changing the caller's buffer after the call must not reach the stored name.
    name[0] = 'X';
    EXPECT_STREQ(list.getOpName(), "move");
    list.setOpName(nullptr);
    EXPECT_EQ(list.getOpName(), nullptr);
}

TEST(ModelUndo, CountsLiveRecords)
{
    struct Rec : ModelUndo
    {
        bool combine(Undo*) override { return false; }
        void undo(Model*) override {}
        void redo(Model*) override {}
    };
    // The counter is shared by the whole process, so the test compares with its value at the start
    // and not with zero.
    const int before = ModelUndo::s_allocated;
    Undo* r = new Rec;
    EXPECT_EQ(ModelUndo::s_allocated, before + 1);
    // Rec does not override size(), so the 4 comes from ModelUndo's own answer.
    EXPECT_EQ(r->size(), 4u);
    r->release();
    EXPECT_EQ(ModelUndo::s_allocated, before);
}

}  // namespace
