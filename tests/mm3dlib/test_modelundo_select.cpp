/*
 * Checks the undo records for selection, visibility and selection mode in two ways. The first
 * tests fill a record by hand, replay it on a fixture model and compare the flags as strings such
 * as "v 0100010 t 0000", where digits stand for elements in index order. The later ones hand build
 * and edit functions to undo_harness, which runs the model's own calls and checks undo and redo.
 * The strings spell out the kinds a record does not concern as well, so a replay that reaches
 * beyond its own kind fails the comparison.
 */
#include "mm3dlib/modelundo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mm3dlib/log.h"
#include "tests/mm3dlib/model_fixture.h"
#include "tests/mm3dlib/selection_records.h"
#include "tests/mm3dlib/undo_harness.h"

// The selection fixture (model_fixture::buildSelection): vertices 0 to 6, triangles 0 to 3,
// groups 0 to 2, joints 0 to 2.

namespace
{

using selection_records::selected;
using selection_records::setSelected;
using selection_records::setShown;
using selection_records::shown;

// What the record's replay wrote to the debug log.
std::string logOf(const std::function<void()>& replay)
{
    // Debug output is switched on just around the replay and the text is taken from stderr, so
    // lines logged while a test sets up its model stay out of the result. Debug logging is off
    // afterwards, whatever it was before.
    log_enable_debug(true);
    testing::internal::CaptureStderr();
    replay();
    const std::string out = testing::internal::GetCapturedStderr();
    log_enable_debug(false);
    return out;
}

// ---- MU_Select ---------------------------------------------------------------------------

TEST(ModelUndoSelect, SelectKeepsTheFirstOldStateAndTheLastNewState)
{
    // The arguments are index, new state, old state. Vertex 5 ends with old false and new true.
    // Vertex 1 ends with old false and new false, and keeps its entry although its two states are
    // now equal.
    MU_Select record(Model::SelectVertices);
    record.setSelectionDifference(5, true, false);
    record.setSelectionDifference(1, true, false);
    record.setSelectionDifference(5, true, true);   // old state of a later call: ignored
    record.setSelectionDifference(1, false, true);
    EXPECT_EQ(record.diffCount(), 2u);
    // A fixed part of 24 plus 8 for an entry: the four calls name two vertices, so the size is 40
    // and not 56.
    EXPECT_EQ(record.size(), 24u + 2 * 8u);

    ModelProbe m;
    model_fixture::buildSelection(m);
    // Both vertices start selected, so undo has to write false to both of them to reach all zeros.
    setSelected(m, "v 0100010");
    record.undo(&m);
    EXPECT_EQ(selected(m), "v 0000000 t 0000 g 000 j 000");
    // Selected again because after the undo vertex 1 would already be clear, and the false that
    // redo writes to it could not be seen. From 0100010, redo clears 1 and leaves 5 set.
    setSelected(m, "v 0100010");
    record.redo(&m);
    EXPECT_EQ(selected(m), "v 0000010 t 0000 g 000 j 000");
}

TEST(ModelUndoSelect, SelectReplaysEachKindWithoutDerivingOtherKinds)
{
    // A row gives the whole selection after a replay of one entry for index 1. In the triangle
    // row, redo sets triangle 1 and leaves the vertices at 0, so the record restores flags and
    // does not work out what a selected triangle implies for its corners.
    const struct
    {
        Model::SelectionMode mode;
        const char* undone;  // from everything selected
        const char* redone;  // from nothing selected
    } rows[] = {
        {Model::SelectVertices, "v 1011111 t 1111 g 111 j 111", "v 0100000 t 0000 g 000 j 000"},
        {Model::SelectTriangles, "v 1111111 t 1011 g 111 j 111", "v 0000000 t 0100 g 000 j 000"},
        {Model::SelectGroups, "v 1111111 t 1111 g 101 j 111", "v 0000000 t 0000 g 010 j 000"},
        {Model::SelectJoints, "v 1111111 t 1111 g 111 j 101", "v 0000000 t 0000 g 000 j 010"},
        {Model::SelectNone, "v 1111111 t 1111 g 111 j 111", "v 0000000 t 0000 g 000 j 000"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mode);
        MU_Select record(row.mode);
        // New state true, old state false: undo clears index 1 and redo sets it. The two replays
        // therefore start from opposite selections, or their writes would change nothing. With
        // SelectNone the same entry has no flags to act on.
        record.setSelectionDifference(1, true, false);
        ModelProbe m;
        model_fixture::buildSelection(m);
        setSelected(m, "v 1111111 t 1111 g 111 j 111");
        record.undo(&m);
        EXPECT_EQ(selected(m), row.undone);
        setSelected(m, "");
        record.redo(&m);
        EXPECT_EQ(selected(m), row.redone);
    }
}

TEST(ModelUndoSelect, SelectEntriesOutOfRangeAreSkipped)
{
    MU_Select record(Model::SelectTriangles);
    // The record takes any index and checks nothing; the bounds test belongs to the replay. With
    // four triangles, -1 and 40 fall outside on either side, and the valid 2 stands between them,
    // so a bad entry must be passed over without ending the loop.
    record.setSelectionDifference(-1, true, false);
    record.setSelectionDifference(2, true, false);
    record.setSelectionDifference(40, true, false);
    EXPECT_EQ(record.diffCount(), 3u);
    ModelProbe m;
    model_fixture::buildSelection(m);
    record.redo(&m);
    EXPECT_EQ(selected(m), "v 0000000 t 0010 g 000 j 000");
}

TEST(ModelUndoSelect, SelectNeverMerges)
{
    MU_Select record(Model::SelectVertices);
    record.setSelectionDifference(0, true, false);
    // Type and mode both match here, so the refusal cannot come from a mismatch. The other two
    // attempts cover a different record type and a null pointer.
    MU_Select same(Model::SelectVertices);
    same.setSelectionDifference(1, true, false);
    MU_Hide other(Model::SelectVertices);
    EXPECT_EQ(logOf([&] { EXPECT_FALSE(record.combine(&same)); }),
              "debug:   couldn't combine with select\n");
    EXPECT_FALSE(record.combine(&other));
    EXPECT_FALSE(record.combine(nullptr));
    // Still one entry: a refused merge must not have copied vertex 1 from the other record first.
    EXPECT_EQ(record.diffCount(), 1u);
}

TEST(ModelUndoSelect, SelectDebugLines)
{
    ModelProbe m;
    model_fixture::buildSelection(m);
    // With no entries the 2 in the log line cannot be a count; it is the number of the mode. The
    // line is written by redo alone, even when there is nothing to replay, while undo stays
    // silent.
    MU_Select empty(Model::SelectTriangles);
    EXPECT_EQ(empty.size(), 24u);
    EXPECT_EQ(logOf([&] { empty.redo(&m); }), "debug:   redo select 2\n");
    EXPECT_EQ(logOf([&] { empty.undo(&m); }), "");
    EXPECT_EQ(selected(m), "v 0000000 t 0000 g 000 j 000");
}

// ---- MU_Hide -------------------------------------------------------------------------------

TEST(ModelUndoSelect, HideKeepsTheFirstOldVisibility)
{
    MU_Hide record(Model::SelectTriangles);
    EXPECT_EQ(record.getSelectionMode(), Model::SelectTriangles);
    // The arguments are index, new visibility, old visibility. Triangle 2 gets old true from this
    // call and new true from the third one, so undo and redo both show it. Triangle 0 has false
    // for both states.
    record.setHideDifference(2, false, true);
    record.setHideDifference(0, false, false);  // hidden already
    record.setHideDifference(2, true, false);   // shown again in the same operation
    EXPECT_EQ(record.size(), 12u + 2 * 8u);

    ModelProbe m;
    model_fixture::buildSelection(m);
    // Triangle 0 starts visible and 2 hidden, the opposite of what the record writes to them, so
    // 1101 must turn into 0111. The same start is set again before redo for the same reason.
    setShown(m, "t 1101");
    record.undo(&m);
    EXPECT_EQ(shown(m), "v 1111111 t 0111 j 111") << "0 stays hidden, 2 was visible";
    setShown(m, "t 1101");
    record.redo(&m);
    EXPECT_EQ(shown(m), "v 1111111 t 0111 j 111");
}

TEST(ModelUndoSelect, HideReplaysTheSwitchesOfItsKind)
{
    // The group row matches the SelectNone row: a hide record of either mode changes no vertex,
    // triangle or joint, and the visibility strings have no group part.
    const struct
    {
        Model::SelectionMode mode;
        const char* undone;  // from everything shown
    } rows[] = {
        {Model::SelectVertices, "v 1011111 t 1111 j 111"},
        {Model::SelectTriangles, "v 1111111 t 1011 j 111"},
        {Model::SelectGroups, "v 1111111 t 1111 j 111"},
        {Model::SelectJoints, "v 1111111 t 1111 j 101"},
        {Model::SelectNone, "v 1111111 t 1111 j 111"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mode);
        MU_Hide record(row.mode);
        // New state true, old state false, so undo hides index 1 of the record's kind and redo
        // shows it again, which brings the model back to everything visible.
        record.setHideDifference(1, true, false);
        ModelProbe m;
        model_fixture::buildSelection(m);
        record.undo(&m);
        EXPECT_EQ(shown(m), row.undone);
        record.redo(&m);
        EXPECT_EQ(shown(m), "v 1111111 t 1111 j 111");
    }
}

TEST(ModelUndoSelect, HideMergesOnlyTheSameKind)
{
    MU_Hide record(Model::SelectVertices);
    record.setHideDifference(3, false, true);
    MU_Hide newer(Model::SelectVertices);
    // The newer record's old state for vertex 3 is false, the value the first record had written.
    // After the merge vertex 3 must hold old true from the first record and new true from this
    // one, while vertex 4 comes over unchanged.
    newer.setHideDifference(3, true, false);
    newer.setHideDifference(4, false, true);
    MU_Hide triangles(Model::SelectTriangles);
    triangles.setHideDifference(0, false, true);
    MU_Select select(Model::SelectVertices);

    EXPECT_TRUE(record.combine(&newer));
    // Two entries and not three, 28 in all, because vertex 3 is in both records and shares one
    // entry.
    EXPECT_EQ(record.size(), 12u + 2 * 8u);
    EXPECT_EQ(logOf([&] { EXPECT_FALSE(record.combine(&triangles)); }),
              "debug:   couldn't combine with hide\n");
    EXPECT_FALSE(record.combine(&select));
    EXPECT_FALSE(record.combine(nullptr));
    EXPECT_EQ(record.size(), 12u + 2 * 8u);

    ModelProbe m;
    model_fixture::buildSelection(m);
    // Vertices 3 and 4 start hidden, so undo must show both. Had the merge taken the newer old
    // state for vertex 3, it would stay hidden here.
    setShown(m, "v 1110011");
    EXPECT_EQ(logOf([&] { record.undo(&m); }), "debug:   undo hide\n");
    EXPECT_EQ(shown(m), "v 1111111 t 1111 j 111") << "both back to their first old state";
    // For hide records it is undo that logs and redo that is silent, the other way round from
    // MU_Select.
    EXPECT_EQ(logOf([&] { record.redo(&m); }), "");
    EXPECT_EQ(shown(m), "v 1111011 t 1111 j 111") << "3 shown again, 4 hidden";
}

// ---- MU_SelectionMode -------------------------------------------------------------------------

TEST(ModelUndoSelect, SelectionModeMergesKeepingTheFirstOldMode)
{
    MU_SelectionMode record;
    // New mode first, old mode second. Merged with the next record, this one runs from vertices
    // (old) to joints (new), and the triangle mode in between is gone; the two log lines below
    // show that as 1 and 4.
    record.setSelectionMode(Model::SelectTriangles, Model::SelectVertices);
    MU_SelectionMode newer;
    newer.setSelectionMode(Model::SelectJoints, Model::SelectTriangles);
    MU_Select other(Model::SelectVertices);
    EXPECT_EQ(record.size(), 12u);
    EXPECT_TRUE(record.combine(&newer));
    EXPECT_EQ(logOf([&] { EXPECT_FALSE(record.combine(&other)); }),
              "debug:   couldn't combine with select\n");
    EXPECT_FALSE(record.combine(nullptr));

    ModelProbe m;
    EXPECT_EQ(logOf([&] { record.undo(&m); }), "debug:   undo selection mode 1\n");
    EXPECT_EQ(m.m_selectionMode, Model::SelectVertices);
    EXPECT_EQ(logOf([&] { record.redo(&m); }), "debug:   redo selection mode 4\n");
    EXPECT_EQ(m.m_selectionMode, Model::SelectJoints);
}

// ---- round trips of the model's selection and hiding calls ------------------------------------

// A build function: the selection fixture with the given selection and visibility.
std::function<void(Model&)> fixture(std::string selection, std::string visibility = "",
                                    Model::SelectionMode mode = Model::SelectVertices)
{
    // The captures are copies, since the returned function is called after the parameters of
    // fixture() have gone.
    return [=](Model& m) {
        model_fixture::buildSelection(m);
        setSelected(m, selection);
        setShown(m, visibility);
        m.setSelectionMode(mode);
    };
}

using undo_harness::expectRoundTrips;

TEST(ModelUndoSelect, SelectionRoundTrips)
{
    const auto triangles = Model::SelectTriangles;
    const auto groups = Model::SelectGroups;
    const auto joints = Model::SelectJoints;
    // A trailing true marks an edit that must leave the model as it was. Several starts keep
    // vertex 6 selected beside a triangle: with the four triangles on, the strings read v 1111110,
    // so 6 belongs to none of them and would be lost if a replay derived vertices from triangles.
    expectRoundTrips({
        {"select vertex", fixture("v 0000001"), [](Model& m) { m.selectVertex(3); }},
        {"select a selected vertex", fixture("v 0001000"), [](Model& m) { m.selectVertex(3); },
         true},
        {"unselect an unselected vertex", fixture("v 0001000"),
         [](Model& m) { m.unselectVertex(2); }, true},
        {"unselect vertex", fixture("v 0001001"), [](Model& m) { m.unselectVertex(6); }},
        {"select two vertices",
         fixture(""),
         [](Model& m) {
             // The higher index comes first, so the operation holds its vertices out of index
             // order.
             m.selectVertex(4);
             m.selectVertex(0);
         }},
        {"select triangle", fixture("v 1110001 t 1000"), [](Model& m) { m.selectTriangle(1); }},
        {"select a selected triangle", fixture("v 0111000 t 0100"),
         [](Model& m) { m.selectTriangle(1); }, true},
        {"unselect triangle", fixture("v 1111001 t 1100"),
         [](Model& m) { m.unselectTriangle(0); }},
        {"select group", fixture("v 1110001 t 1000 j 010"), [](Model& m) { m.selectGroup(2); }},
        {"select hidden group", fixture("v 0000001", "t 1101"),
         [](Model& m) { m.selectGroup(2); }},
        {"unselect group", fixture("v 1111110 t 1011 g 101"),
         [](Model& m) { m.unselectGroup(2); }},
        {"select joint", fixture("j 100"), [](Model& m) { m.selectBoneJoint(2); }},
        {"unselect joint", fixture("j 101"), [](Model& m) { m.unselectBoneJoint(0); }},
        {"selection mode", fixture(""), [](Model& m) { m.setSelectionMode(Model::SelectJoints); }},
        {"selection mode twice",
         fixture(""),
         [](Model& m) {
             // Two mode changes within one operation: undo has to go back past SelectGroups to the
             // SelectVertices that the fixture set.
             m.setSelectionMode(Model::SelectGroups);
             m.setSelectionMode(Model::SelectNone);
         }},
        {"select vertices in rectangle", fixture("v 0000001", "v 1011111"),
         [](Model& m) { m.selectInVolumeXY(-0.5, -0.5, 1.5, 1.5); }},
        {"unselect vertices in rectangle", fixture("v 1111111"),
         [](Model& m) { m.unselectInVolumeXZ(0.5, -1, 2.5, 1); }},
        {"select triangles in rectangle", fixture("v 0000001 t 1000", "", triangles),
         [](Model& m) { m.selectInVolumeXY(1.9, 0.9, 2.1, 1.1); }},
        {"unselect triangles in rectangle", fixture("v 1111110 t 1111", "", triangles),
         [](Model& m) { m.unselectInVolumeXY(-0.1, -0.1, 0.1, 0.1); }},
        {"select groups in rectangle", fixture("v 0000001", "", groups),
         [](Model& m) { m.selectInVolumeXY(1.9, 0.9, 2.1, 1.1); }},
        {"unselect groups in rectangle", fixture("v 1111110 t 1111 g 101", "", groups),
         [](Model& m) { m.unselectInVolumeXY(1.9, 0.9, 2.1, 1.1); }},
        {"select joints in rectangle", fixture("j 100", "", joints),
         [](Model& m) { m.selectInVolumeYZ(1.5, -1, 3.5, 1); }},
        {"invert vertices", fixture("v 0100001 t 0001 g 100 j 010", "v 0111111"),
         [](Model& m) { m.invertSelection(); }},
        {"invert triangles", fixture("v 0100001 t 0001", "t 1011", triangles),
         [](Model& m) { m.invertSelection(); }},
        {"invert groups", fixture("v 0100001 t 0001 g 100", "t 1011", groups),
         [](Model& m) { m.invertSelection(); }},
        {"invert joints", fixture("j 010", "j 011", joints),
         [](Model& m) { m.invertSelection(); }},
        {"unselect all", fixture("v 1100000 t 0010 g 001 j 111"),
         [](Model& m) { m.unselectAll(); }},
    });
}

TEST(ModelUndoSelect, HidingRoundTrips)
{
    // The no-op cases differ in kind: hiding a wholly hidden model finds nothing to hide, whereas
    // the empty MU_Hide is a record that does reach the history and must replay without effect.
    expectRoundTrips({
        {"hide selected triangle", fixture("v 0111000 t 0100"),
         [](Model& m) { m.hideSelected(); }},
        {"hide selected vertex", fixture("v 0000100"), [](Model& m) { m.hideSelected(); }},
        {"hide selected joints", fixture("j 011", "j 101"), [](Model& m) { m.hideSelected(); }},
        {"hide a hidden selected triangle", fixture("t 0100", "v 1111110 t 1011"),
         [](Model& m) { m.hideSelected(); }},
        {"hide unselected", fixture("v 0111000 t 0100"), [](Model& m) { m.hideUnselected(); }},
        {"hide unselected with hidden triangles", fixture("v 0111000 t 0100", "t 0111 j 011"),
         [](Model& m) { m.hideUnselected(); }},
        {"hide unselected of a hidden model", fixture("", "v 0000000 t 0000 j 000"),
         [](Model& m) { m.hideUnselected(); }, true},
        {"an empty hide record", fixture(""),
         [](Model& m) { undo_harness::sendUndo(m, new MU_Hide(Model::SelectVertices)); }, true},
        {"unhide all", fixture("v 1000000 t 0010", "v 0101101 t 1010 j 010"),
         [](Model& m) { m.unhideAll(); }},
        {"hide selected, then show everything",
         fixture("v 0000100 j 100"),
         [](Model& m) {
             // Vertex 4 and joint 0 are hidden and shown again within one operation, so undo must
             // end at the visibility before the hiding, not at the hidden state in between.
             m.hideSelected();
             m.unhideAll();
         }},
        {"select and hide",
         fixture("v 0000001"),
         [](Model& m) {
             // The hiding works on the selection made one call earlier. Undo has to take back
             // both, the visibility and the selection of triangle 3.
             m.selectTriangle(3);
             m.hideSelected();
         }},
    });
}

TEST(ModelUndoSelect, SelectionChangesUndoneStepByStep)
{
    // The steps are undone one at a time, so a record meets the state its neighbours leave behind.
    // Order matters: vertex 1 is already selected through triangle 0 when it is selected again,
    // and the mode steps decide which kind the rectangle and invert steps work on.
    undo_harness::expectSequence({
        "selection changes",
        fixture("v 0000001"),
        {
            {"select triangle", [](Model& m) { m.selectTriangle(0); }},
            {"select group", [](Model& m) { m.selectGroup(2); }},
            {"select vertex again", [](Model& m) { m.selectVertex(1); }, true},
            {"unselect triangle", [](Model& m) { m.unselectTriangle(2); }},
            {"triangle mode", [](Model& m) { m.setSelectionMode(Model::SelectTriangles); }},
            {"rectangle", [](Model& m) { m.selectInVolumeXY(-0.1, -0.1, 0.1, 0.1); }},
            {"invert", [](Model& m) { m.invertSelection(); }},
            {"hide selected", [](Model& m) { m.hideSelected(); }},
            {"select joint", [](Model& m) { m.selectBoneJoint(1); }},
            {"hide unselected", [](Model& m) { m.hideUnselected(); }},
            {"unhide all", [](Model& m) { m.unhideAll(); }},
            {"group mode", [](Model& m) { m.setSelectionMode(Model::SelectGroups); }},
            {"unselect groups in rectangle",
             [](Model& m) { m.unselectInVolumeXY(-10, -10, 10, 10); }},
            {"unselect all", [](Model& m) { m.unselectAll(); }},
        },
    });
}

}  // namespace
