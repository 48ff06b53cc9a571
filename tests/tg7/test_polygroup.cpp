/*
 * Checks the two-way link between a polygon and its group: the group lists the polygon's place in
 * a polygon list, and the polygon points back at the group. The fixture puts two triangles over
 * the same three vertices into a scene and keeps one group outside it, so a test can fill, clear
 * or destroy that group while the scene goes on owning the polygons. Refused calls are followed by
 * a look at both sides of the link, because a failed add or remove must change neither. The last
 * test leaves the scene's own list alone and sorts a separate list of polygons by group.
 */
#include <GL/glew.h>

#include "tests/common/headless_gl.h"
#include "tests/tg7/scene_builder.h"
#include "tg7/src/poly.h"
#include "tg7/src/polygroup.h"
#include "tg7/src/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

using namespace tg7;
using scene_builder::append_poly;
using scene_builder::give;
using scene_builder::make_group;
using scene_builder::PolyPos;

static_assert(!std::is_copy_constructible<PolyGroup>::value, "a group copy would share its members");
static_assert(!std::is_copy_assignable<PolyGroup>::value, "a group copy would share its members");

namespace {

// The triangle (0, 0, 0), (2, 0, 0), (0, 4, 0) twice in a scene, and a free group.
class PolyGroupTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        scene.reset(new Scene());
        Vertex3D const corners[] = {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}};
        scene->add_verts(corners, 3);
        first = append_poly(*scene, {0, 1, 2});
        second = append_poly(*scene, {2, 1, 0});
        group = make_group("g");
    }

    std::unique_ptr<Scene> scene;
    PolyPos first;
    PolyPos second;
    // Declared after the scene, so it is destroyed before it: members go in reverse order, and the
    // group's destructor still finds the polygons it has to detach.
    std::unique_ptr<PolyGroup> group;
};

}  // namespace

TEST_F(PolyGroupTest, NewGroupIsUntitledAndEmpty)
{
    PolyGroup g;
    EXPECT_EQ(g.get_name(), "Untitled");
    EXPECT_EQ(g.get_owner(), nullptr);
    EXPECT_EQ(g.get_material(), nullptr);
    EXPECT_EQ(g.get_max_smoothing_angle(), 0.0f);
    EXPECT_TRUE(g.poly_list().empty());
}

TEST_F(PolyGroupTest, AddAssignsAndAPolygonJoinsOneGroupOnly)
{
    group->add(first);
    EXPECT_EQ((*first)->get_group_assignment(), group.get());
    // The group that already holds the polygon refuses it as well, so a repeated add cannot list
    // it twice.
    EXPECT_THROW(group->add(first), PolyGroup::exPolyAlreadyAssigned);
    PolyGroup other;
    EXPECT_THROW(other.add(first), PolyGroup::exPolyAlreadyAssigned);
    EXPECT_EQ(group->poly_list().size(), 1u);
    EXPECT_TRUE(other.poly_list().empty());
}

TEST_F(PolyGroupTest, RemoveOfNonMemberChangesNothing)
{
    group->add(first);
    EXPECT_THROW(group->remove(second), PolyGroup::exNotInGroup);
    // This one must stop the test on failure, since front() on an empty list is undefined.
    ASSERT_EQ(group->poly_list().size(), 1u);
    EXPECT_EQ(group->poly_list().front(), first);
    group->remove(first);
    EXPECT_EQ((*first)->get_group_assignment(), nullptr);
    EXPECT_TRUE(group->poly_list().empty());
}

TEST_F(PolyGroupTest, ClearAndDestructionLeaveMembersInNoGroup)
{
    group->add(first);
    group->add(second);
    group->clear();
    EXPECT_TRUE(group->poly_list().empty());
    EXPECT_EQ((*first)->get_group_assignment(), nullptr);
    EXPECT_EQ((*second)->get_group_assignment(), nullptr);

    // Joining again works only because clear reset the back pointer; a polygon that still names a
    // group is refused.
    group->add(second);
    group.reset();
    EXPECT_EQ((*second)->get_group_assignment(), nullptr);
}

TEST_F(PolyGroupTest, PolyListIsACopy)
{
    group->add(first);
    std::list<PolyPos> copy = group->poly_list();
    copy.push_back(second);
    copy.clear();
    ASSERT_EQ(group->poly_list().size(), 1u);
    EXPECT_EQ(group->poly_list().front(), first);
}

TEST_F(PolyGroupTest, RefusedMaterialLeavesNone)
{
    Material* m = give(*scene, scene_builder::make_material("m", {}), &Scene::add_material);
    group->set_material(scene.get(), "m");
    EXPECT_EQ(group->get_material(), m);
    // A failed lookup does not keep the earlier material: m was set two lines above and is gone
    // afterwards.
    EXPECT_THROW(group->set_material(scene.get(), "missing"), PolyGroup::exInvalidMaterial);
    EXPECT_EQ(group->get_material(), nullptr);

    group->set_material(m);
    EXPECT_THROW(group->set_material(nullptr), PolyGroup::exInvalidMaterial);
    EXPECT_EQ(group->get_material(), nullptr);
}

TEST_F(PolyGroupTest, BoundingBoxCoversMembers)
{
    group->add(first);
    // Indexing gives the size per axis and the position is the centre: y runs from 0 to 4, so the
    // size is 4 and the centre 2.
    Box3D box = group->bounding_box();
    EXPECT_FLOAT_EQ(box[0], 2);
    EXPECT_FLOAT_EQ(box[1], 4);
    EXPECT_FLOAT_EQ(box[2], 0);
    EXPECT_FLOAT_EQ(box.get_position().x(), 1);
    EXPECT_FLOAT_EQ(box.get_position().y(), 2);
    EXPECT_FLOAT_EQ(box.get_position().z(), 0);

    // Without members the size is negative on each axis, which tells an empty group from a flat
    // one, whose size is 0 as on z above.
    Box3D empty = PolyGroup().bounding_box();
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_FLOAT_EQ(empty[axis], -2e12f);
}

// Groups sort by address, so only adjacency and the order within a group
// are fixed; the polygons without group come first.
TEST_F(PolyGroupTest, SorterGathersGroupsStably)
{
    std::vector<std::unique_ptr<Poly>> owned;
    std::list<Poly*> polys;
    std::unique_ptr<PolyGroup> a = make_group("a");  // destroyed before the polygons
    std::unique_ptr<PolyGroup> b = make_group("b");
    // Polygons 0 and 4 go to b, 1 and 3 to a, 2 and 5 to none. The sorted order is therefore 2, 5
    // and then either 1, 3, 0, 4 or 0, 4, 1, 3.
    PolyGroup* pattern[] = {b.get(), a.get(), nullptr, a.get(), b.get(), nullptr};
    for (PolyGroup* g : pattern) {
        owned.emplace_back(new Poly(*scene, 0, 1, 2));
        polys.push_back(owned.back().get());
        // The position of the polygon just appended. List positions survive later appends and the
        // sort, which relinks nodes without moving them, so the groups can still detach their
        // members at the end.
        if (g)
            g->add(std::prev(polys.end()));
    }
    polys.sort(Poly::GroupSorter());

    std::vector<Poly*> sorted(polys.begin(), polys.end());
    EXPECT_EQ(sorted[0], owned[2].get());
    EXPECT_EQ(sorted[1], owned[5].get());
    // Compares places 2 with 3 and 4 with 5, which holds whichever group has the lower address.
    for (std::size_t i = 2; i < sorted.size(); i += 2)
        EXPECT_EQ(sorted[i]->get_group_assignment(), sorted[i + 1]->get_group_assignment());
    auto before = [&](std::size_t x, std::size_t y) {
        return std::find(sorted.begin(), sorted.end(), owned[x].get()) <
               std::find(sorted.begin(), sorted.end(), owned[y].get());
    };
    EXPECT_TRUE(before(1, 3));
    EXPECT_TRUE(before(0, 4));
}
