/*
 * Checks that edits to a model's groups, group membership, triangles and background views can be
 * undone and redone, and tests the undo records for them directly. buildGroups makes the starting
 * state, and selecting adds a triangle selection to it. Most tables hand expectRoundTrips a name,
 * a setup function and an edit function; the last test gives expectSequence several edits to run
 * as separate operations. Tests that count records compare ModelUndo::s_allocated before and after
 * an edit, so they build the model first and enable undo afterwards.
 */
#include "mm3dlib/modelundo.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <list>
#include <string>
#include <typeinfo>
#include <vector>

#include "tests/mm3dlib/model_fixture.h"
#include "tests/mm3dlib/undo_harness.h"

namespace
{

// The shared fixture plus triangles 2 to 6 and groups 2 "pair" and 3 "shared":
//   group 0 "body"   = {0, 1, 3}   smooth 255, angle 180
//   group 1 "empty"  = {5}         smooth 40, angle 90
//   group 2 "pair"   = {2, 4, 4}   (triangle 4 listed twice)
//   group 3 "shared" = {4}
//   triangle 6 in no group; background view 2 shows "side.png" at scale 12, centre (1, 2, 3).
void buildGroups(Model& m)
{
    // The indices in all tables rest on the order of these calls. The fixture brings triangles 0
    // and 1 and groups 0 and 1, so the five additions become triangles 2 to 6 and the two addGroup
    // calls give groups 2 and 3. One more triangle in the fixture would shift them all.
    model_fixture::build(m);
    m.addTriangle(0, 2, 3);
    m.addTriangle(0, 1, 3);
    m.addTriangle(2, 3, 1);
    m.addTriangle(3, 0, 2);
    m.addTriangle(1, 2, 0);
    m.addTriangleToGroup(0, 3);
    m.addTriangleToGroup(1, 5);
    m.setGroupSmooth(1, 40);
    m.setGroupAngle(1, 90);
    m.addGroup("pair");
    m.addTriangleToGroup(2, 2);
    m.addTriangleToGroup(2, 4);
    // The repeat is deliberate: a group list can hold a triangle more than once, and the deletion
    // and selection cases need such a triangle. With its entry in group 3, triangle 4 has three
    // occurrences.
    m.addTriangleToGroup(2, 4);
    m.addGroup("shared");
    m.addTriangleToGroup(3, 4);
    m.setBackgroundImage(2, "side.png");
    m.setBackgroundScale(2, 12.0f);
    m.setBackgroundCenter(2, 1.0f, 2.0f, 3.0f);
}

// buildGroups with the given triangles selected.
std::function<void(Model&)> selecting(std::initializer_list<unsigned> triangles)
{
    // The values are copied into a vector because an initializer_list only refers to a temporary
    // array, while the returned function may run after that array is gone.
    const std::vector<unsigned> selected(triangles);
    return [selected](Model& m) {
        buildGroups(m);
        for (unsigned t : selected)
            m.selectTriangle(t);
    };
}

using undo_harness::expectRoundTrips;

// Rows that change one value several times check that undo returns to the value before the first
// change. Smoothness of group 0 goes 255, 100, 200, so undo has to give 255 and redo 200.
TEST(ModelUndoGroup, GroupPropertiesRoundTrip)
{
    expectRoundTrips({
        {"smoothness", buildGroups, [](Model& m) { m.setGroupSmooth(0, 100); }},
        {"smoothness twice",
         buildGroups,
         [](Model& m) {
             m.setGroupSmooth(0, 100);
             m.setGroupSmooth(0, 200);
         }},
        {"smoothness of group 3, then group 1",
         buildGroups,
         [](Model& m) {
             // Group 3 is changed on both sides of group 1, so a merged record has to find the
             // earlier entry for group 3 again. Redo must end with 30 there, not 10.
             m.setGroupSmooth(3, 10);
             m.setGroupSmooth(1, 20);
             m.setGroupSmooth(3, 30);
         }},
        {"angle", buildGroups, [](Model& m) { m.setGroupAngle(2, 45); }},
        {"angles of two groups",
         buildGroups,
         [](Model& m) {
             // Group 1 goes from 90 to 30 to 0 with an edit of group 0 in between. The final 0 has
             // to be replayed as a real value and not be taken for "not set".
             m.setGroupAngle(1, 30);
             m.setGroupAngle(0, 60);
             m.setGroupAngle(1, 0);
         }},
        {"smoothness and angle of one group",
         buildGroups,
         [](Model& m) {
             // An angle edit separates the two smoothness edits of the same group. Undo has to
             // bring back both 40 and 90, whatever way the records are divided.
             m.setGroupSmooth(1, 0);
             m.setGroupAngle(1, 179);
             m.setGroupSmooth(1, 128);
         }},
        {"rename", buildGroups, [](Model& m) { m.setGroupName(1, "arms"); }},
        {"rename twice",
         buildGroups,
         [](Model& m) {
             m.setGroupName(1, "arms");
             m.setGroupName(1, "legs");
         }},
        {"rename two groups",
         buildGroups,
         [](Model& m) {
             m.setGroupName(1, "arms");
             m.setGroupName(0, "torso");
         }},
    });
}

// View 2 is the one that buildGroups fills, so its rows start from known values, and the row
// passing nullptr checks that a removed image gets its file name back. The other views start as
// the fixture leaves them.
TEST(ModelUndoGroup, BackgroundPropertiesRoundTrip)
{
    expectRoundTrips({
        {"image", buildGroups, [](Model& m) { m.setBackgroundImage(0, "front.png"); }},
        {"image removed", buildGroups, [](Model& m) { m.setBackgroundImage(2, nullptr); }},
        {"image twice, then another view",
         buildGroups,
         [](Model& m) {
             // Undo has to bring back "side.png" for view 2, not the "a.png" in between, and to
             // restore view 5 separately, since a background record holds one view.
             m.setBackgroundImage(2, "a.png");
             m.setBackgroundImage(2, "b.png");
             m.setBackgroundImage(5, "c.png");
         }},
        {"scale", buildGroups, [](Model& m) { m.setBackgroundScale(2, 0.5f); }},
        {"scale twice",
         buildGroups,
         [](Model& m) {
             m.setBackgroundScale(4, 2.0f);
             m.setBackgroundScale(4, 3.0f);
         }},
        {"centre", buildGroups, [](Model& m) { m.setBackgroundCenter(2, -1.0f, 0.5f, 9.0f); }},
        {"centre of view 2, view 3, view 2",
         buildGroups,
         [](Model& m) {
             // These stay three records, because the edit of view 3 comes between the two of view
             // 2. Undo walks them newest first: view 2 goes from (0, 0, 0) to (4, 5, 6) and then
             // to (1, 2, 3).
             m.setBackgroundCenter(2, 4.0f, 5.0f, 6.0f);
             m.setBackgroundCenter(3, 7.0f, 8.0f, 9.0f);
             m.setBackgroundCenter(2, 0.0f, 0.0f, 0.0f);
         }},
        {"background during an animation",
         [](Model& m) {
             buildGroups(m);
             // The mode is set after buildGroups because the group setters refuse to work while an
             // animation is shown. The background setters in this row are accepted in that mode.
             undo_harness::animationMode(m) = Model::ANIMMODE_SKELETAL;
         },
         [](Model& m) {
             m.setBackgroundImage(1, "top.png");
             m.setBackgroundScale(1, 4.0f);
             m.setBackgroundCenter(1, 1.0f, 1.0f, 1.0f);
         }},
    });
}

// Membership records are replayed with the triangle and group indices of the moment; the
// group lists are compared as multisets.
TEST(ModelUndoGroup, MembershipMovesRoundTrip)
{
    expectRoundTrips({
        // Ungrouped triangle 6 goes into group 1, then addSelectedToGroup moves it on to group 2:
        // undo leaves it ungrouped, redo leaves it in group 2 only.
        {"ungrouped, to group 1, to group 2",
         selecting({6}),
         [](Model& m) {
             m.addTriangleToGroup(1, 6);
             m.addSelectedToGroup(2);
         }},
        {"to groups 0 and 3, out of 0 again",
         buildGroups,
         [](Model& m) {
             // Triangle 6 ends in group 3 alone. Undoing the removal first puts it back into group
             // 0, so that undoing the additions finds it in both groups and leaves it in neither.
             m.addTriangleToGroup(0, 6);
             m.addTriangleToGroup(3, 6);
             m.removeTriangleFromGroup(0, 6);
         }},
        {"add a member again", buildGroups, [](Model& m) { m.addTriangleToGroup(2, 2); }},
        // Triangle 3 is in group 0 already; triangle 5 leaves group 1 for group 0.
        {"add selected to group", selecting({3, 5}), [](Model& m) { m.addSelectedToGroup(0); }},
        {"add selected listed twice elsewhere",
         selecting({4, 6}),
         [](Model& m) { m.addSelectedToGroup(1); }},
        {"add selected through every group",
         selecting({2, 4, 6}),
         [](Model& m) {
             // The selected triangles are handed on from group to group, so each pass has to take
             // them out of the place where the pass before put them, all within one operation.
             for (unsigned g = 0; g < 4; ++g)
                 m.addSelectedToGroup(g);
         }},
    });
}

// Deleting a triangle moves all higher indices down by one, in the group lists as well. Deleting
// triangle 2 turns both entries for 4 in group 2 into 3, and undo has to turn them back. When the
// deleted triangle was itself a member, its memberships leave first and so come back last, after
// the triangle has its old index again.
TEST(ModelUndoGroup, TriangleDeletionRoundTrips)
{
    expectRoundTrips({
        {"delete triangle listed twice and in another group",
         buildGroups,
         [](Model& m) { m.deleteTriangle(4); }},
        {"delete triangle below a repeated one",
         buildGroups,
         [](Model& m) { m.deleteTriangle(2); }},
        {"delete every triangle",
         buildGroups,
         [](Model& m) {
             // The remaining triangles move down after each call, so index 0 names a new triangle
             // every time, and the loop ends only because the count drops. Undo has to insert all
             // seven again in reverse order.
             while (m.getTriangleCount() > 0)
                 m.deleteTriangle(0);
         }},
        {"delete after adding a second time",
         buildGroups,
         [](Model& m) {
             // Group 0 becomes {0, 1, 3, 3}. Deleting triangle 3 takes out both entries and leaves
             // {0, 1}; deleting triangle 0 then leaves {0}, which is the former triangle 1.
             m.addTriangleToGroup(0, 3);
             m.deleteTriangle(3);
             m.deleteTriangle(0);
         }},
    });
}

// ---- records on their own --------------------------------------------------------

TEST(ModelUndoGroup, SizesCountEntries)
{
    MU_SetGroupSmooth smooth;
    smooth.setGroupSmooth(0, 100, 255);
    smooth.setGroupSmooth(0, 200, 100);  // held group
    smooth.setGroupSmooth(4, 1, 2);
    // Three calls make two entries, because the second change of group 0 updates the entry already
    // held: 8 + 2 * 8 = 24.
    EXPECT_EQ(smooth.size(), 8u + 2 * 8u);
    MU_SetGroupAngle angle;
    angle.setGroupAngle(1, 30, 180);
    EXPECT_EQ(angle.size(), 8u + 8u);

    MU_SetGroupName name;
    name.setGroupName(1, "new", "old");
    MU_SetGroupName* newer = new MU_SetGroupName;
    newer->setGroupName(1, "newer", "new");
    EXPECT_TRUE(name.combine(newer));
    // A successful combine does not take over the record it was given, so the caller still has to
    // release it. The size checked next is 16, as for a record that never merged.
    newer->release();
    EXPECT_EQ(name.size(), 16u);

    // These records hold a single element, so their size is fixed and does not depend on a value
    // having been set.
    MU_SetBackgroundImage image;
    MU_SetBackgroundScale scale;
    MU_SetBackgroundCenter center;
    EXPECT_EQ(image.size(), 16u);
    EXPECT_EQ(scale.size(), 16u);
    EXPECT_EQ(center.size(), 32u);
}

TEST(ModelUndoGroup, CombineTakesOnlyItsOwnKind)
{
    MU_SetGroupSmooth smooth;
    MU_SetGroupAngle angle;
    MU_SetGroupName name;
    MU_SetBackgroundImage image;
    MU_SetBackgroundScale scale;
    MU_SetBackgroundCenter center;
    MU_NoOp noop;
    // The four single-element records all get element 0, so a refusal between them can come only
    // from the difference in kind and not from a different group or view.
    name.setGroupName(0, "b", "a");
    image.setBackgroundImage(0, "b", "a");
    scale.setBackgroundScale(0, 2, 1);
    center.setBackgroundCenter(0, 1, 1, 1, 0, 0, 0);

    ModelUndo* const records[] = {&smooth, &angle, &name, &image, &scale, &center};
    for (ModelUndo* r : records)
    {
        EXPECT_FALSE(r->combine(nullptr));
        EXPECT_FALSE(r->combine(&noop));
        for (ModelUndo* o : records)
        {
            if (o == r)
                continue;
            EXPECT_FALSE(r->combine(o)) << typeid(*r).name() << " took " << typeid(*o).name();
        }
    }
}

// Single-element records merge only for the same element and keep their first old value.
TEST(ModelUndoGroup, SingleElementRecordsMergeForTheSameElementOnly)
{
    Model m;
    buildGroups(m);

    MU_SetBackgroundCenter first;
    // The arguments are the view, the new centre and the old centre. sameView starts at (4, 5, 6),
    // where this record ends, as two edits in a row would. Merged, the record leads from (1, 2, 3)
    // to (-1, -2, -3), and (4, 5, 6) drops out.
    first.setBackgroundCenter(2, 4, 5, 6, 1, 2, 3);
    MU_SetBackgroundCenter otherView;
    otherView.setBackgroundCenter(3, 7, 8, 9, 0, 0, 0);
    MU_SetBackgroundCenter sameView;
    sameView.setBackgroundCenter(2, -1, -2, -3, 4, 5, 6);
    EXPECT_FALSE(first.combine(&otherView));
    EXPECT_TRUE(first.combine(&sameView));
    // The records were filled by hand and the setters never ran, so the model still has its old
    // values. That is why redo comes before undo here.
    first.redo(&m);
    float x, y, z;
    m.getBackgroundCenter(2, x, y, z);
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({-1, -2, -3}));
    first.undo(&m);
    m.getBackgroundCenter(2, x, y, z);
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({1, 2, 3}));

    MU_SetGroupName name;
    name.setGroupName(1, "arms", "empty");
    MU_SetGroupName otherGroup;
    otherGroup.setGroupName(0, "torso", "body");
    MU_SetGroupName sameGroup;
    sameGroup.setGroupName(1, "legs", "arms");
    EXPECT_FALSE(name.combine(&otherGroup));
    EXPECT_TRUE(name.combine(&sameGroup));
    name.redo(&m);
    EXPECT_STREQ(m.getGroupName(1), "legs");
    name.undo(&m);
    EXPECT_STREQ(m.getGroupName(1), "empty");
}

// Like edits of one operation merge into one record; others stay apart.
TEST(ModelUndoGroup, LikeEditsMergeAndOtherKindsStayApart)
{
    typedef std::function<void(Model&)> Edit;
    const struct
    {
        const char* name;
        std::vector<Edit> edits;
        int records;
    } cases[] = {
        {"smoothness of two groups",
         {[](Model& m) { m.setGroupSmooth(3, 1); }, [](Model& m) { m.setGroupSmooth(1, 2); }},
         1},
        {"smoothness, then angle",
         {[](Model& m) { m.setGroupSmooth(1, 1); }, [](Model& m) { m.setGroupAngle(1, 2); }},
         2},
        {"renames of one group",
         {[](Model& m) { m.setGroupName(1, "a"); }, [](Model& m) { m.setGroupName(1, "b"); }},
         1},
        {"renames of two groups",
         {[](Model& m) { m.setGroupName(1, "a"); }, [](Model& m) { m.setGroupName(0, "b"); }},
         2},
        {"the same scale twice",
         {[](Model& m) { m.setBackgroundScale(0, 2); },
          [](Model& m) { m.setBackgroundScale(0, 2); }},
         1},
        {"centres of view 2, view 3, view 2",
         {[](Model& m) { m.setBackgroundCenter(2, 0, 0, 0); },
          [](Model& m) { m.setBackgroundCenter(3, 0, 0, 0); },
          [](Model& m) { m.setBackgroundCenter(2, 1, 1, 1); }},
         3},
        // One addition of triangle 5 to group 0 and its removal from group 1.
        {"add selected to group", {[](Model& m) { m.addSelectedToGroup(0); }}, 2},
        // The three occurrences leave their groups in one record, then the deletion.
        {"delete a triangle listed three times", {[](Model& m) { m.deleteTriangle(4); }}, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Model m;
        selecting({3, 5})(m);
        // Undo is enabled only now so that the setup leaves no records in the count. There is no
        // operationComplete between the edits, so they belong to one operation and may merge; the
        // difference in s_allocated is the number of records left after merging.
        m.setUndoEnabled(true);
        const int before = ModelUndo::s_allocated;
        for (const Edit& edit : c.edits)
            edit(m);
        EXPECT_EQ(ModelUndo::s_allocated - before, c.records);
    }
}

// The index rows use the first index past the end: group 4 where groups 0 to 3 exist, and view 6
// where view 5 is still accepted. The other rows are refused for the animation mode, a null name
// or a triangle that is no member.
TEST(ModelUndoGroup, RefusedSettersSendNoRecord)
{
    const struct
    {
        const char* name;
        Model::AnimationMode mode;
        std::function<void(Model&)> edit;
    } cases[] = {
        {"smoothness while animated", Model::ANIMMODE_SKELETAL,
         [](Model& m) { EXPECT_FALSE(m.setGroupSmooth(0, 1)); }},
        {"smoothness out of range", Model::ANIMMODE_NONE,
         [](Model& m) { EXPECT_FALSE(m.setGroupSmooth(4, 1)); }},
        {"angle while animated", Model::ANIMMODE_FRAME,
         [](Model& m) { EXPECT_FALSE(m.setGroupAngle(0, 1)); }},
        {"angle out of range", Model::ANIMMODE_NONE,
         [](Model& m) { EXPECT_FALSE(m.setGroupAngle(4, 1)); }},
        {"name while animated", Model::ANIMMODE_SKELETAL,
         [](Model& m) { EXPECT_FALSE(m.setGroupName(0, "x")); }},
        {"null name", Model::ANIMMODE_NONE,
         [](Model& m) { EXPECT_FALSE(m.setGroupName(0, nullptr)); }},
        {"background image of view 6", Model::ANIMMODE_NONE,
         [](Model& m) { m.setBackgroundImage(6, "x.png"); }},
        {"background scale of view 6", Model::ANIMMODE_NONE,
         [](Model& m) { m.setBackgroundScale(6, 2.0f); }},
        {"background centre of view 6", Model::ANIMMODE_NONE,
         [](Model& m) { m.setBackgroundCenter(6, 1, 1, 1); }},
        {"remove a triangle not in the group", Model::ANIMMODE_NONE,
         [](Model& m) { m.removeTriangleFromGroup(1, 0); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Model m;
        buildGroups(m);
        m.setUndoEnabled(true);
        const std::string before = undo_harness::snapshot(m).text;
        undo_harness::animationMode(m) = c.mode;
        const int records = ModelUndo::s_allocated;
        c.edit(m);
        EXPECT_EQ(ModelUndo::s_allocated, records);
        // The mode goes back to normal before the second snapshot, so that both are taken in the
        // same mode and differ only if the edit changed something.
        undo_harness::animationMode(m) = Model::ANIMMODE_NONE;
        EXPECT_EQ(undo_harness::snapshot(m).text, before);
    }
}

// Replayed group changes are refused while an animation is shown; background changes are not.
TEST(ModelUndoGroup, ReplayDuringAnimationChangesOnlyBackgrounds)
{
    Model m;
    buildGroups(m);
    m.setUndoEnabled(true);
    m.setGroupSmooth(0, 1);
    m.setGroupAngle(0, 2);
    m.setGroupName(0, "renamed");
    m.setBackgroundScale(2, 99.0f);
    m.operationComplete("edits");

    undo_harness::animationMode(m) = Model::ANIMMODE_FRAME;
    // All four edits are undone as one operation, but only the scale moves, from 99 back to 12.
    // The group values keep the edited state 1, 2 and "renamed", which the checks read in normal
    // mode.
    m.undo();
    undo_harness::animationMode(m) = Model::ANIMMODE_NONE;
    EXPECT_EQ(m.getGroupSmooth(0), 1);
    EXPECT_EQ(m.getGroupAngle(0), 2);
    EXPECT_STREQ(m.getGroupName(0), "renamed");
    EXPECT_EQ(m.getBackgroundScale(2), 12.0f);
}

}  // namespace

// A setter given the value the group or background already has still sends its record; so
// do membership moves that end where they began. None of them changes anything.
TEST(ModelUndoGroup, UnchangedValuesRecordNoOps)
{
    // Builds a table row with its noOp flag set, which marks an edit that leaves the model as it
    // was. The flag is set by name, after the fields given in order.
    auto noOp = [](const char* name, std::function<void(Model&)> edit) {
        undo_harness::Case c{name, buildGroups, std::move(edit)};
        c.noOp = true;
        return c;
    };
    expectRoundTrips({
        noOp("same smoothness", [](Model& m) { m.setGroupSmooth(1, 40); }),
        noOp("same angle", [](Model& m) { m.setGroupAngle(1, 90); }),
        noOp("same name", [](Model& m) { m.setGroupName(2, "pair"); }),
        noOp("same background image", [](Model& m) { m.setBackgroundImage(2, "side.png"); }),
        noOp("same background scale", [](Model& m) { m.setBackgroundScale(2, 12.0f); }),
        noOp("same background centre", [](Model& m) { m.setBackgroundCenter(2, 1.0f, 2.0f, 3.0f); }),
        noOp("to groups 0 and 3, out of both",
             [](Model& m) {
                 m.addTriangleToGroup(0, 6);
                 m.addTriangleToGroup(3, 6);
                 m.removeTriangleFromGroup(0, 6);
                 m.removeTriangleFromGroup(3, 6);
             }),
    });
}

// The group moves of one triangle as separate operations, then a deletion that shifts the
// triangle indices the earlier records hold.
TEST(ModelUndoGroup, GroupMovesReplayInSequence)
{
    // Triangle 6 stays selected all the way. Deleting triangle 4 makes it triangle 5, so the later
    // move to group 0 works on index 5 while the first two records hold 6. Undo has to put
    // triangle 4 back before it reaches those records.
    undo_harness::expectSequence({"ungrouped, to group 1, to group 2, deleted before, regrouped",
                                  selecting({6}),
                                  {
                                      {"to group 1", [](Model& m) { m.addTriangleToGroup(1, 6); }},
                                      {"selected to group 2", [](Model& m) { m.addSelectedToGroup(2); }},
                                      {"delete triangle 4", [](Model& m) { m.deleteTriangle(4); }},
                                      {"selected to group 0", [](Model& m) { m.addSelectedToGroup(0); }},
                                      {"rename group 2", [](Model& m) { m.setGroupName(2, "moved"); }},
                                  }});
}
