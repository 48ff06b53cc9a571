/*
 * Checks how hiding and showing elements changes a model, and which undo records bring the earlier
 * visibility back. The table-driven tests build a fresh fixture model per row, set its state from
 * digit strings, turn undo on, make the call, and compare the resulting digit string and list of
 * records. Rows for the whole-model operations go through expectHides, which also replays undo and
 * redo. The single switches and the propagation calls send no records, so beginHideDifference and
 * endHideDifference have to enclose such changes to make them undoable. An animation mode blocks
 * the switches, the whole-model operations and the undo of a hide record, but not propagation.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mm3dlib/model.h"
#include "tests/mm3dlib/model_fixture.h"
#include "tests/mm3dlib/selection_records.h"

// The selection fixture (model_fixture::buildSelection): triangles t0 (0,1,2), t1 (1,3,2),
// t2 (1,4,3), t3 (4,5,3); vertex 6 is used by no triangle; joints 0 <- 1 <- 2.

namespace
{

using selection_records::describe;
using selection_records::expectReplays;
using selection_records::selected;
using selection_records::setSelected;
using selection_records::setShown;
using selection_records::shown;
using selection_records::takeOperation;

// One digit per element in index order, 1 for visible: seven vertices, four triangles, three
// joints. Hiding vertex 6 alone gives "v 1111110".
const char* const ALL_SHOWN = "v 1111111 t 1111 j 111";

// Joins selection and visibility into one string, so a single comparison in a replay catches a
// change in either.
std::string state(Model& m)
{
    return selected(m) + " | " + shown(m);
}

// The number after a kind in records is a count of elements, not an index: "hide t1, select v3" is
// one triangle and three vertices.
struct HideRow
{
    const char* name;
    const char* selection;
    const char* visibility;
    std::function<bool(Model&)> call;
    const char* after;    // visibility afterwards
    const char* records;
};

// Each call's visibility afterwards, the records it sent, and undo and redo of its operation
// putting back exactly the selection and visibility from before and after it.
void expectHides(const std::vector<HideRow>& rows)
{
    for (const HideRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        ModelProbe m;
        model_fixture::buildSelection(m);
        setSelected(m, row.selection);
        setShown(m, row.visibility);
        // Undo goes on only after the setup, so the records compared below come from the call
        // alone.
        m.setUndoEnabled(true);
        const std::string before = state(m);

        EXPECT_TRUE(row.call(m));
        EXPECT_EQ(shown(m), row.after);
        // Must be read before expectReplays moves the model back and forth, since it is the state
        // that redo has to reach.
        const std::string after = state(m);
        EXPECT_EQ(describe(takeOperation(m)), row.records);
        expectReplays(m, state, before, after);
    }
}

// ---- single elements ---------------------------------------------------------------------

TEST(ModelHide, SingleElementSwitches)
{
    // The refused indices 7, 4 and 3 equal the element counts, so each is the first one past the
    // end of its list.
    const struct
    {
        const char* name;
        bool (Model::*call)(unsigned int);
        unsigned index;
        const char* start;
        const char* after;  // empty when refused
    } rows[] = {
        {"hide vertex", &Model::hideVertex, 6, "", "v 1111110 t 1111 j 111"},
        {"unhide vertex", &Model::unhideVertex, 0, "v 0111111", ALL_SHOWN},
        {"hide triangle", &Model::hideTriangle, 3, "", "v 1111111 t 1110 j 111"},
        {"unhide triangle", &Model::unhideTriangle, 0, "t 0111", ALL_SHOWN},
        {"hide joint", &Model::hideJoint, 1, "", "v 1111111 t 1111 j 101"},
        {"unhide joint", &Model::unhideJoint, 2, "j 110", ALL_SHOWN},
        {"hide vertex out of range", &Model::hideVertex, 7, "", ""},
        {"unhide vertex out of range", &Model::unhideVertex, 7, "", ""},
        {"hide triangle out of range", &Model::hideTriangle, 4, "", ""},
        {"unhide triangle out of range", &Model::unhideTriangle, 4, "", ""},
        {"hide joint out of range", &Model::hideJoint, 3, "", ""},
        {"unhide joint out of range", &Model::unhideJoint, 3, "", ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ModelProbe m;
        model_fixture::buildSelection(m);
        setShown(m, row.start);
        m.setUndoEnabled(true);
        const std::string before = shown(m);
        const bool refused = row.after[0] == '\0';
        EXPECT_EQ((m.*row.call)(row.index), !refused);
        EXPECT_EQ(shown(m), refused ? before : row.after);
        // Undo is on here, so the missing records come from the switches themselves and not from
        // recording being off.
        EXPECT_EQ(describe(takeOperation(m)), "") << "the switches record nothing";

        m.m_animationMode = Model::ANIMMODE_SKELETAL;
        // The first call may have changed the visibility. Without setting it back, the "hide
        // vertex" row would still have vertex 6 hidden and could not match before.
        setShown(m, row.start);
        EXPECT_FALSE((m.*row.call)(row.index)) << "refused while an animation is shown";
        EXPECT_EQ(shown(m), before);
    }
}

// ---- whole-model operations -------------------------------------------------------------------

TEST(ModelHide, HideSelected)
{
    // Vertices end up visible only if a visible triangle uses them. In the first row t1 (1,3,2)
    // hides, yet vertices 1, 2 and 3 stay because t0, t2 and t3 use them; vertex 6 hides since no
    // triangle does, hence "hide v1". In the third row vertex 4 takes t2 and t3 with it, and
    // vertices 5 and 6 follow, hence "hide v3". Triangles and joints are recorded even if already
    // hidden: joints 1 and 2 give "hide j2" although joint 1 was hidden before. The select records
    // come from clearing the selection.
    expectHides({
        {"a triangle whose corners other triangles use", "v 0111000 t 0100", "",
         [](Model& m) { return m.hideSelected(); }, "v 1111110 t 1011 j 111",
         "hide t1, hide v1, select v3, select t1"},
        {"a triangle with a corner of its own", "v 1110000 t 1000", "",
         [](Model& m) { return m.hideSelected(); }, "v 0111110 t 0111 j 111",
         "hide t1, hide v2, select v3, select t1"},
        {"a vertex alone hides its triangles", "v 0000100", "",
         [](Model& m) { return m.hideSelected(); }, "v 1111000 t 1100 j 111",
         "hide t2, hide v3, select v1"},
        {"a corner of a selected triangle does not hide other triangles", "v 1110000 t 1000",
         "v 1111110", [](Model& m) { return m.hideSelected(); }, "v 0111110 t 0111 j 111",
         "hide t1, hide v1, select v3, select t1"},
        {"selected joints, hidden or not", "j 011", "j 101",
         [](Model& m) { return m.hideSelected(); }, "v 1111110 t 1111 j 100",
         "hide v1, hide j2, select j2"},
        {"a hidden selected triangle stays hidden on undo", "t 0100", "t 1011",
         [](Model& m) { return m.hideSelected(); }, "v 1111110 t 1011 j 111",
         "hide t1, hide v1, select t1"},
    });
}

TEST(ModelHide, HideUnselected)
{
    // A triangle stays if it is selected or all its corners are, so vertices 1, 2 and 3 alone keep
    // t1. In the third row the records differ by kind: t0, already hidden, is counted again in
    // "hide t3", while hidden vertex 6 and hidden joint 0 are left out, giving "hide v3" for 0, 4,
    // 5 and "hide j2" for 1, 2.
    expectHides({
        {"one selected triangle", "v 0111000 t 0100", "",
         [](Model& m) { return m.hideUnselected(); }, "v 0111000 t 0100 j 000",
         "hide t3, hide v4, hide j3, select v3, select t1"},
        {"a triangle whose corners are all selected stays", "v 0111000", "",
         [](Model& m) { return m.hideUnselected(); }, "v 0111000 t 0100 j 000",
         "hide t3, hide v4, hide j3, select v3"},
        {"a hidden triangle is recorded again and stays hidden on undo", "v 0111000 t 0100",
         "v 1111110 t 0111 j 011", [](Model& m) { return m.hideUnselected(); },
         "v 0111000 t 0100 j 000", "hide t3, hide v3, hide j2, select v3, select t1"},
        {"a selected joint stays", "j 010", "",
         [](Model& m) { return m.hideUnselected(); }, "v 0000000 t 0000 j 010",
         "hide t4, hide v7, hide j2, select j1"},
    });
}

TEST(ModelHide, UnhideAllShowsEverythingAndKeepsTheSelection)
{
    // Only hidden elements are recorded: "v 0101101" has three zeros, so "hide v3".
    expectHides({
        {"everything", "v 1000000 t 0010", "v 0101101 t 1010 j 010",
         [](Model& m) { return m.unhideAll(); }, ALL_SHOWN, "hide v3, hide t2, hide j2"},
    });
}

TEST(ModelHide, HideSelectedThenUnhideAllAreUndoneTogether)
{
    ModelProbe m;
    model_fixture::buildSelection(m);
    setSelected(m, "v 0000100");
    m.setUndoEnabled(true);
    const std::string before = state(m);
    m.hideSelected();
    // No operationComplete comes between the two calls, so a single undo has to take back both,
    // including the selection that hideSelected cleared.
    m.unhideAll();
    EXPECT_EQ(state(m), "v 0000000 t 0000 g 000 j 000 | " + std::string(ALL_SHOWN));
    m.operationComplete("hide and show");
    m.undo();
    EXPECT_EQ(state(m), before);
}

TEST(ModelHide, WholeModelOperationsAreRefusedInAnimationModes)
{
    const std::function<bool(Model&)> calls[] = {
        [](Model& m) { return m.hideSelected(); },
        [](Model& m) { return m.hideUnselected(); },
        [](Model& m) { return m.unhideAll(); },
    };
    for (Model::AnimationMode mode : {Model::ANIMMODE_SKELETAL, Model::ANIMMODE_FRAME,
                                      Model::ANIMMODE_FRAMERELATIVE})
    {
        for (const auto& call : calls)
        {
            SCOPED_TRACE(mode);
            ModelProbe m;
            model_fixture::buildSelection(m);
            setSelected(m, "v 0111000 t 0100 j 100");
            // Some elements are hidden and some visible ones are selected or unselected, so each
            // of the three calls would have something to change if it were not refused.
            setShown(m, "v 1111110 t 1110 j 110");
            m.setUndoEnabled(true);
            m.m_animationMode = mode;
            const std::string before = state(m);
            EXPECT_FALSE(call(m));
            EXPECT_EQ(state(m), before);
            EXPECT_EQ(describe(takeOperation(m)), "");
        }
    }
}

TEST(ModelHide, UndoOfAHideRecordInAnimationModeChangesNothing)
{
    ModelProbe m;
    model_fixture::buildSelection(m);
    setSelected(m, "t 0100");
    m.setUndoEnabled(true);
    m.hideSelected();
    m.operationComplete("hide");
    const std::string hidden = shown(m);
    // The record was made outside animation mode; only its undo runs inside it. If it applied, t1
    // and vertex 6 would show again.
    m.m_animationMode = Model::ANIMMODE_SKELETAL;
    m.undo();
    EXPECT_EQ(shown(m), hidden);
}

// ---- propagation between triangles and vertices ------------------------------------------------

TEST(ModelHide, Propagation)
{
    // The first two calls work in one direction only: hiding vertex 2 hides t0 and t1, but t3
    // stays hidden although its corners are all visible. hideVerticesFromTriangles works in both:
    // with t1 and t3 visible, vertices 1 to 4 appear while 0 and 6 stay or become hidden.
    // unhideVerticesFromTriangles only shows, so t2 brings up 1, 3 and 4, and vertices 0 and 6
    // stay visible.
    const struct
    {
        const char* name;
        const char* start;
        std::function<void(ModelProbe&)> call;
        const char* after;
    } rows[] = {
        {"triangles with a hidden corner hide", "v 1101111 t 1110",
         [](ModelProbe& m) { m.hideTrianglesFromVertices(); }, "v 1101111 t 0010 j 111"},
        {"triangles with all corners visible show", "v 1111101 t 0000",
         [](ModelProbe& m) { m.unhideTrianglesFromVertices(); }, "v 1111101 t 1110 j 111"},
        {"exactly the vertices of visible triangles stay", "v 1000011 t 0101",
         [](ModelProbe& m) { m.hideVerticesFromTriangles(); }, "v 0111110 t 0101 j 111"},
        {"corners of visible triangles show, others keep", "v 1000001 t 0010",
         [](ModelProbe& m) { m.unhideVerticesFromTriangles(); }, "v 1101101 t 0010 j 111"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ModelProbe m;
        model_fixture::buildSelection(m);
        setShown(m, row.start);
        m.m_animationMode = Model::ANIMMODE_FRAME;  // they act in any mode
        m.setUndoEnabled(true);
        row.call(m);
        EXPECT_EQ(shown(m), row.after);
        EXPECT_EQ(describe(takeOperation(m)), "");
    }
}

// ---- recording an arbitrary change of visibility ------------------------------------------------

TEST(ModelHide, HideDifferenceRecordsTheKindOfTheSelectionMode)
{
    // Between begin and end, vertex 0 appears and vertex 6 hides, so changes in both directions
    // count towards "hide v2". Triangle 2 and joint 0 change as well, but one kind at most is
    // recorded: group mode records triangles, and joint mode records nothing even though a joint
    // changed.
    const struct
    {
        Model::SelectionMode mode;
        const char* records;
    } rows[] = {
        {Model::SelectVertices, "hide v2"},
        {Model::SelectTriangles, "hide t1"},
        {Model::SelectGroups, "hide t1"},
        {Model::SelectJoints, ""},
        {Model::SelectNone, ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mode);
        ModelProbe m;
        model_fixture::buildSelection(m);
        setShown(m, "v 0111111");
        m.m_selectionMode = row.mode;
        m.setUndoEnabled(true);
        m.beginHideDifference();
        setShown(m, "v 1111110 t 1101 j 011");
        m.endHideDifference();
        EXPECT_EQ(describe(takeOperation(m)), row.records);
    }
}

TEST(ModelHide, HideDifferenceWithoutChangeSendsAnEmptyRecord)
{
    ModelProbe m;
    model_fixture::buildSelection(m);
    m.setUndoEnabled(true);
    m.beginHideDifference();
    m.endHideDifference();
    // A vertex record with zero entries, not a record about vertex 0.
    EXPECT_EQ(describe(takeOperation(m)), "hide v0");
}

TEST(ModelHide, HideDifferenceWithUndoOffRecordsNothing)
{
    ModelProbe m;
    model_fixture::buildSelection(m);
    m.beginHideDifference();
    setShown(m, "v 0111111");
    m.endHideDifference();
    // Turned on only after the difference has ended, so that the operation can be read; the change
    // itself was made with undo off.
    m.setUndoEnabled(true);
    EXPECT_EQ(describe(takeOperation(m)), "");
}

TEST(ModelHide, ElementHiddenAndShownInOneOperationIsVisibleAfterUndo)
{
    // Two differences of the same kind merge; the triangle keeps the visibility it had before
    // the first one.
    ModelProbe m;
    model_fixture::buildSelection(m);
    // The mode picks the kind that gets recorded, so the triangle switches below would be missing
    // from the undo records in vertex mode.
    m.m_selectionMode = Model::SelectTriangles;
    m.setUndoEnabled(true);
    m.beginHideDifference();
    m.hideTriangle(0);
    m.endHideDifference();
    m.beginHideDifference();
    // The second difference sees triangle 0 as hidden beforehand. If undo used that value,
    // triangle 0 would end up hidden; redo in turn needs the last values, 0 visible and 1 hidden.
    m.unhideTriangle(0);
    m.hideTriangle(1);
    m.endHideDifference();
    m.operationComplete("hide and show");
    EXPECT_EQ(shown(m), "v 1111111 t 1011 j 111");
    m.undo();
    EXPECT_EQ(shown(m), ALL_SHOWN);
    m.redo();
    EXPECT_EQ(shown(m), "v 1111111 t 1011 j 111");
}

}  // namespace
