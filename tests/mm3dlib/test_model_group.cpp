#include "mm3dlib/model.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <vector>

#include "mm3dlib/undo.h"
#include "tests/mm3dlib/model_fixture.h"

namespace
{

// The shared fixture plus triangles 2 to 5 (none in a group).
void buildTriangles(Model& m)
{
    model_fixture::build(m);
    m.addTriangle(0, 2, 3);
    m.addTriangle(0, 1, 3);
    m.addTriangle(2, 3, 1);
    m.addTriangle(3, 0, 2);
}

std::vector<int> members(const Model& m, unsigned group)
{
    const std::list<int> tris = m.getGroupTriangles(group);
    return std::vector<int>(tris.begin(), tris.end());
}

// Smoothing works per group: every change of membership or smoothing makes normals stale.
TEST(ModelGroup, MembershipAndSmoothingChangesInvalidateNormals)
{
    const struct
    {
        const char* name;
        std::function<void(Model&)> edit;
        bool invalidates;
    } cases[] = {
        {"add triangle to group", [](Model& m) { m.addTriangleToGroup(1, 0); }, true},
        {"remove triangle from group", [](Model& m) { m.removeTriangleFromGroup(0, 1); }, true},
        {"remove a triangle the group does not list",
         [](Model& m) { m.removeTriangleFromGroup(1, 1); }, false},
        {"add selected to group", [](Model& m) { m.addSelectedToGroup(1); }, true},
        {"set selected as group", [](Model& m) { m.setSelectedAsGroup(1); }, true},
        {"smoothness", [](Model& m) { m.setGroupSmooth(0, 3); }, true},
        {"angle", [](Model& m) { m.setGroupAngle(0, 3); }, true},
        {"name", [](Model& m) { m.setGroupName(0, "n"); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModelProbe m;
        buildTriangles(m);
        m.selectTriangle(1);
        m.m_validNormals = true;
        c.edit(m);
        EXPECT_EQ(m.m_validNormals, !c.invalidates);
    }
}

// A group may list a triangle twice; deleting the triangle takes every occurrence out, so no
// entry is left to name the next triangle once the indices move down.
TEST(ModelGroup, DeletingATriangleTakesEveryOccurrenceOut)
{
    Model m;
    buildTriangles(m);
    m.addTriangleToGroup(1, 3);
    m.addTriangleToGroup(1, 4);
    m.addTriangleToGroup(1, 3);
    m.addTriangleToGroup(0, 3);
    m.deleteTriangle(3);
    EXPECT_EQ(members(m, 0), std::vector<int>({0, 1}));
    EXPECT_EQ(members(m, 1), std::vector<int>({3}));  // triangle 4, moved down
    EXPECT_EQ(m.getTriangleGroup(3), 1);
}

TEST(ModelGroup, AddingTwiceListsTwiceAndRemovalTakesTheFirst)
{
    ModelProbe m;
    buildTriangles(m);
    m.addTriangleToGroup(1, 4);
    m.addTriangleToGroup(1, 2);
    m.addTriangleToGroup(1, 4);
    EXPECT_EQ(members(m, 1), std::vector<int>({4, 2, 4}));
    m.removeTriangleFromGroup(1, 4);
    EXPECT_EQ(members(m, 1), std::vector<int>({2, 4}));
}

// Triangles 3 and 5 selected, 3 in group 0 and 5 in group 1: only 5 moves, with one addition
// and one removal recorded.
TEST(ModelGroup, AddSelectedMovesOnlyNewMembers)
{
    Model m;
    buildTriangles(m);
    m.addTriangle(1, 2, 3);
    m.addTriangleToGroup(0, 3);
    m.addTriangleToGroup(1, 5);
    m.selectTriangle(3);
    m.selectTriangle(5);
    m.setUndoEnabled(true);
    m.addSelectedToGroup(0);
    EXPECT_EQ(members(m, 0), std::vector<int>({0, 1, 3, 5}));
    EXPECT_EQ(members(m, 1), std::vector<int>());
    m.operationComplete("move");
    m.undo();
    EXPECT_EQ(members(m, 0), std::vector<int>({0, 1, 3}));
    EXPECT_EQ(members(m, 1), std::vector<int>({5}));
}

// Triangles 0 and 2 selected, group 0 = (0, 1, 2, 2): group 1 takes them, group 0 keeps 1;
// nothing is recorded.
TEST(ModelGroup, SetSelectedAsGroupTakesTheSelectionFromEveryOtherGroup)
{
    Model m;
    buildTriangles(m);
    m.addTriangleToGroup(0, 2);
    m.addTriangleToGroup(0, 2);
    m.addTriangleToGroup(1, 3);
    m.selectTriangle(0);
    m.selectTriangle(2);
    m.setUndoEnabled(true);
    const int records = ModelUndo::s_allocated;
    m.setSelectedAsGroup(1);
    EXPECT_EQ(members(m, 0), std::vector<int>({1}));
    EXPECT_EQ(members(m, 1), std::vector<int>({0, 2}));
    EXPECT_EQ(ModelUndo::s_allocated, records);
}

TEST(ModelGroup, QueriesOutOfRangeGiveTheirDefaults)
{
    Model m;
    buildTriangles(m);
    EXPECT_EQ(m.getGroupAngle(2), 180);
    EXPECT_EQ(m.getGroupSmooth(2), 0);
    EXPECT_EQ(m.getGroupName(2), nullptr);
    EXPECT_TRUE(m.getGroupTriangles(2).empty());
    EXPECT_EQ(m.getGroupTextureId(2), -1);
}

}  // namespace
