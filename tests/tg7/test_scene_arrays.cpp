/*
 * Checks the scene's vertex and normal arrays and what is computed from them: slot numbering,
 * removal and refilling, compaction, the vertex-to-polygon map, smooth normals, searches and
 * bounds. Polygons name vertices by slot number, so removing a vertex leaves a hole and the other
 * numbers stand until a rebuild closes the gaps and renumbers the corners. Changes that remove
 * polygons or renumber slots also have to drop the map. The fixture's vertices lie on the x axis
 * with x equal to the slot number, so a coordinate shows which vertex a slot now holds.
 */
#include <GL/glew.h>

#include "tests/common/headless_gl.h"
#include "tests/tg7/scene_builder.h"
#include "tg7/src/poly.h"
#include "tg7/src/polygroup.h"
#include "tg7/src/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tg7;
using namespace scene_builder;

namespace {

// Uses a fixed margin because unit normals come out of a square root; it suits the small
// coordinates used here.
void expect_vec(Vertex3D const& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x(), x, 1e-6f);
    EXPECT_NEAR(v.y(), y, 1e-6f);
    EXPECT_NEAR(v.z(), z, 1e-6f);
}

// A scene of eight vertices (i, 0, 0) in slots 0 to 7.
class SceneArraysTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        for (uint i = 0; i < 8; ++i)
            ASSERT_EQ(scene.add_vert(Vertex3D(static_cast<real>(i), 0, 0)), i);
    }

    Scene scene;
};

float const ROOT_HALF = std::sqrt(0.5f);

}  // namespace

TEST_F(SceneArraysTest, AppendsGrowByWholeBlocks)
{
    // Fills the first block exactly, so the next append is the one that has to grow the vertices
    // and the normals together and give the new normal a zero value.
    Scene fresh;
    for (uint i = 0; i < Scene::ARRAY_GROW_SIZE; ++i)
        ASSERT_EQ(fresh.add_vert(Vertex3D(0, 0, 0)), i);
    EXPECT_EQ(fresh.add_vert(Vertex3D(1, 2, 3)), Scene::ARRAY_GROW_SIZE);
    expect_vec(fresh.get_vert(Scene::ARRAY_GROW_SIZE), 1, 2, 3);
    expect_vec(fresh.get_normal(Scene::ARRAY_GROW_SIZE), 0, 0, 0);
    EXPECT_EQ(fresh.num_verts(), Scene::ARRAY_GROW_SIZE + 1);

    // Adding nothing accepts a null pointer and returns the slot the next append would take.
    EXPECT_EQ(scene.add_verts(nullptr, 0), 8u);
    EXPECT_EQ(scene.num_verts(), 8u);
}

TEST_F(SceneArraysTest, VertexInUseIsRefusedOrRemovedWithItsPolygons)
{
    PolyGroup* g = give(scene, make_group("g"), &Scene::add_group);
    // Names vertex 5 at two corners, so the removal below meets the same polygon twice and must
    // still remove it just once.
    PolyPos user = append_poly(scene, {5, 6, 5});
    PolyPos other = append_poly(scene, {0, 1, 2});
    g->add(user);

    EXPECT_EQ(removal_refusal([&] { scene.remove_vert(5, false); }), Scene::exInvalidRemoval::IN_USE);
    EXPECT_EQ(scene.size(), 2u);
    expect_vec(scene.get_vert(5), 5, 0, 0);

    scene.generate_vert_to_poly_map();
    scene.remove_vert(5, true);
    EXPECT_EQ(scene.size(), 1u);
    EXPECT_EQ(scene.front(), *other);
    EXPECT_TRUE(g->poly_list().empty());
    EXPECT_THROW(scene.get_vert(5), Scene::exInvalidRetrieval);
    EXPECT_THROW(scene.get_normal(5), Scene::exInvalidRetrieval);
    // The count covers slots up to the append position, holes included, so removing a vertex does
    // not lower it.
    EXPECT_EQ(scene.num_verts(), 8u);
    EXPECT_TRUE(scene.get_vert_to_poly_map().empty());
}

TEST_F(SceneArraysTest, RemoveAndRefillReportTheirReasons)
{
    int const invalid = Scene::exInvalidRemoval::INVALID_ID;
    // A number past the slots in use is INVALID_ID; a slot in range that is already empty is
    // NOT_FOUND.
    EXPECT_EQ(removal_refusal([&] { scene.remove_vert(5000, false); }), invalid);
    scene.remove_vert(5, false);
    EXPECT_EQ(removal_refusal([&] { scene.remove_vert(5, false); }), Scene::exInvalidRemoval::NOT_FOUND);

    scene.add_vert_at(5, Vertex3D(9, 9, 9));
    expect_vec(scene.get_vert(5), 9, 9, 9);
    expect_vec(scene.get_normal(5), 0, 0, 0);
    EXPECT_EQ(insertion_refusal([&] { scene.add_vert_at(5, Vertex3D()); }), Scene::exInvalidInsertion::ID_IN_USE);
    EXPECT_EQ(insertion_refusal([&] { scene.add_vert_at(5000, Vertex3D()); }), Scene::exInvalidInsertion::INVALID_ID);
    // Slots from the append position up are not counted or saved: refused.
    EXPECT_EQ(insertion_refusal([&] { scene.add_vert_at(8, Vertex3D()); }), Scene::exInvalidInsertion::INVALID_ID);
    EXPECT_EQ(scene.num_verts(), 8u);
}

TEST_F(SceneArraysTest, RebuildCompactsAndRenumbersCorners)
{
    PolyPos p = append_poly(scene, {3, 6, 7});
    scene.remove_vert(2, false);
    scene.remove_vert(5, false);
    scene.generate_vert_to_poly_map();
    // Slots 2 and 5 are empty, so vertex 3 moves to slot 2, 6 to 4 and 7 to 5. The corners 3, 6, 7
    // must become 2, 4, 5 to keep naming the same points.
    SceneTestAccess::rebuild(scene);

    EXPECT_EQ(scene.num_verts(), 6u);
    float const expected_x[] = {0, 1, 3, 4, 6, 7};
    for (uint i = 0; i < 6; ++i)
        EXPECT_EQ(scene.get_vert(i).x(), expected_x[i]);
    EXPECT_THROW(scene.get_vert(6), Scene::exInvalidRetrieval);
    EXPECT_EQ((**p)(0), 2u);
    EXPECT_EQ((**p)(1), 4u);
    EXPECT_EQ((**p)(2), 5u);
    EXPECT_TRUE(scene.get_vert_to_poly_map().empty());
    EXPECT_EQ(scene.add_vert(Vertex3D()), 6u);
}

TEST_F(SceneArraysTest, VertexToPolygonMap)
{
    // With no polygons the map gets one placeholder, the largest key with the end position. A map
    // that was built is thus never empty, while one that was released is.
    scene.generate_vert_to_poly_map();
    ASSERT_EQ(scene.get_vert_to_poly_map().size(), 1u);
    EXPECT_EQ(scene.get_vert_to_poly_map().begin()->first, std::numeric_limits<uint>::max());
    EXPECT_EQ(scene.get_vert_to_poly_map().begin()->second, scene.end());

    PolyPos p = append_poly(scene, {0, 1, 2});
    scene.generate_vert_to_poly_map();
    auto const& map = scene.get_vert_to_poly_map();
    ASSERT_EQ(map.size(), 3u);
    // Entries are expected in ascending vertex order, one for each corner of the polygon.
    uint key = 0;
    for (auto const& entry : map) {
        EXPECT_EQ(entry.first, key++);
        EXPECT_EQ(entry.second, p);
    }
    scene.release_vert_to_poly_map();
    EXPECT_TRUE(scene.get_vert_to_poly_map().empty());
}

// Two triangles of one group meet at a right angle along the edge from
// vertex 0 to vertex 1: the floor faces +y, the wall faces +z.
TEST_F(SceneArraysTest, SmoothNormalsSumUnitFaceNormalsPerGroup)
{
    scene.get_vert(2) = Vertex3D(0, 0, 1);
    scene.get_vert(3) = Vertex3D(0, 1, 0);
    PolyGroup* g = give(scene, make_group("g"), &Scene::add_group);
    g->add(append_poly(scene, {0, 2, 1}));
    g->add(append_poly(scene, {0, 1, 3}));
    // At vertices 0 and 1 the unit normals (0, 1, 0) and (0, 0, 1) add up to (0, 1, 1), which has
    // length root 2 and so becomes (0, 0.707, 0.707). Vertices 2 and 3 belong to one face each,
    // and vertex 4 to none.
    scene.calc_smooth_normals();

    expect_vec(scene.get_normal(0), 0, ROOT_HALF, ROOT_HALF);
    expect_vec(scene.get_normal(1), 0, ROOT_HALF, ROOT_HALF);
    expect_vec(scene.get_normal(2), 0, 1, 0);
    expect_vec(scene.get_normal(3), 0, 0, 1);
    expect_vec(scene.get_normal(4), 0, 0, 0);
}

TEST_F(SceneArraysTest, PolygonsWithoutGroupDecideLast)
{
    scene.get_vert(2) = Vertex3D(0, 0, 1);
    scene.get_vert(3) = Vertex3D(0, 1, 0);
    PolyGroup* g = give(scene, make_group("g"), &Scene::add_group);
    append_poly(scene, {0, 1, 3});  // no group, faces +z
    g->add(append_poly(scene, {0, 2, 1}));
    // The polygon without a group comes first in the list, yet its +z replaces the group's +y at
    // the shared vertex 0. Vertex 2 is used by the group alone and keeps +y.
    scene.calc_smooth_normals();
    expect_vec(scene.get_normal(0), 0, 0, 1);
    expect_vec(scene.get_normal(2), 0, 1, 0);

    PolyPos lone = append_poly(scene, {4, 6, 5});  // collinear: adds nothing
    // A face without area has no direction to normalise, so a normal set beforehand must survive
    // both forms of the call.
    scene.get_normal(4) = Vertex3D(1, 0, 0);
    scene.calc_smooth_normals();
    expect_vec(scene.get_normal(4), 1, 0, 0);
    scene.calc_smooth_normals(lone);
    expect_vec(scene.get_normal(4), 1, 0, 0);
}

TEST_F(SceneArraysTest, SmoothNormalsOfOnePolygon)
{
    scene.get_vert(2) = Vertex3D(0, 0, 1);
    scene.get_vert(3) = Vertex3D(0, 1, 0);
    PolyGroup* g = give(scene, make_group("g"), &Scene::add_group);
    PolyPos floor = append_poly(scene, {0, 2, 1});
    g->add(floor);
    g->add(append_poly(scene, {0, 1, 3}));
    // Faces -z; if it counted, it would cancel the wall's +z and leave (0, 1, 0) at vertex 0.
    append_poly(scene, {1, 0, 3});  // no group: left out
    scene.calc_smooth_normals(floor);
    expect_vec(scene.get_normal(0), 0, ROOT_HALF, ROOT_HALF);
    expect_vec(scene.get_normal(2), 0, 1, 0);
    // Vertex 3 is a corner of the wall but not of the floor. The wall adds to the sums at the
    // floor's corners, yet its other corner is not written.
    expect_vec(scene.get_normal(3), 0, 0, 0);
}

TEST_F(SceneArraysTest, VertWithinFindsTheFirstSlotStrictlyInRange)
{
    // A value no search here returns, to show that a miss leaves the argument alone.
    uint index = 99;
    // The distance is exactly 1, which is out of range.
    EXPECT_FALSE(scene.vert_within(Vertex3D(-1, 0, 0), 1.0f, index));
    EXPECT_EQ(index, 99u);
    EXPECT_TRUE(scene.vert_within(Vertex3D(-0.999f, 0, 0), 1.0f, index));
    EXPECT_EQ(index, 0u);
    // Vertices 2 to 5 are within 2 of x = 3.5. Slot 2 wins at distance 1.5 although slots 3 and 4
    // are nearer: the first match counts, not the closest.
    EXPECT_TRUE(scene.vert_within(Vertex3D(3.5f, 0, 0), 2.0f, index));
    EXPECT_EQ(index, 2u);
    scene.remove_vert(2, false);
    EXPECT_TRUE(scene.vert_within(Vertex3D(3.5f, 0, 0), 2.0f, index));
    EXPECT_EQ(index, 3u);
}

TEST_F(SceneArraysTest, BoundingRegionOfPolygons)
{
    scene.get_vert(1) = Vertex3D(2, 0, 0);
    scene.get_vert(2) = Vertex3D(0, 4, 6);
    std::list<Scene::PolyList::const_iterator> polys{append_poly(scene, {0, 1, 2})};
    Box3D box = scene.get_bounding_region(polys);
    EXPECT_FLOAT_EQ(box[0], 2);
    EXPECT_FLOAT_EQ(box[1], 4);
    EXPECT_FLOAT_EQ(box[2], 6);
    expect_vec(box.get_position(), 1, 2, 3);

    // An empty list gives a negative size on each axis, centred on the origin.
    Box3D empty = scene.get_bounding_region({});
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_FLOAT_EQ(empty[axis], -2e12f);
    expect_vec(empty.get_position(), 0, 0, 0);

    // The position comes from another scene's list, which must be refused even though its corner
    // numbers are valid in this scene too.
    Scene other;
    other.add_verts(&scene.get_vert(0), 1);
    std::list<Scene::PolyList::const_iterator> foreign{append_poly(other, {0, 0, 0})};
    EXPECT_THROW(scene.get_bounding_region(foreign), Scene::exNotOwned);
}

TEST_F(SceneArraysTest, ConsistencyChecks)
{
    Scene empty;
    EXPECT_FALSE(empty.unassigned_verts_exist());
    EXPECT_FALSE(empty.duplicate_polys_exist());

    PolyPos p = append_poly(scene, {0, 1, 2, 3});
    append_poly(scene, {4, 5, 6, 7});
    EXPECT_FALSE(scene.unassigned_verts_exist());
    EXPECT_FALSE(scene.duplicate_polys_exist());

    scene.push_back(*p);  // the same polygon listed twice
    EXPECT_TRUE(scene.duplicate_polys_exist());
    // Takes the second entry off again before the removal below and the scene's destruction can
    // meet the same pointer twice.
    scene.pop_back();

    // This also removes the polygon 4, 5, 6, 7, which leaves vertices 4, 5 and 6 without any
    // polygon.
    scene.remove_vert(7, true);
    EXPECT_TRUE(scene.unassigned_verts_exist());
}
