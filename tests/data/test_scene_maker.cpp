// The generator's polygons face the side their corners give, mirrored or not, with one unit-0
// coordinate per corner.

#include "tests/data/data_fixture.h"

#include "tools/make_data/scene_maker.h"

#include "tg7/src/poly.h"
#include "tg7/src/polygroup.h"

#include <utility>
#include <vector>

namespace {

// Builds small scenes through SceneMaker and reads the resulting polygons back: their facing,
// stored normals, texture coordinates, group and user data. One test adds a wall and its mirror
// image from the same corners, the other cuts a rectangle into a grid.
class Polygons : public DataTest {};

TEST_F(Polygons, a_polygon_and_its_mirror_image_face_the_sides_their_corners_give)
{
    tg7::Scene scene;
    make_data::SceneMaker maker(scene);
    make_data::Surface const grey{{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0};
    tg7::PolyGroup* group = maker.group("g", maker.material("m", nullptr, grey));
    // A wall at z = 12 facing -z, corners counter-clockwise seen from the field.
    std::vector<make_data::Corner> const corners = {
        {tg7::Vertex3D(2, 0, 12), 0, 0}, {tg7::Vertex3D(-2, 0, 12), 1, 0},
        {tg7::Vertex3D(-2, 1, 12), 1, 1}, {tg7::Vertex3D(2, 1, 12), 0, 1}};
    maker.polygon(group, corners, 5);
    // The last argument asks for the image across the plane z = 0, so the wall at z = 12 gets a
    // partner at z = -12.
    maker.polygon(group, corners, 5, true);
    ASSERT_EQ(scene.size(), 2u);
    tg7::Poly& wall = *scene.front();
    tg7::Poly& mirrored = *scene.back();
    EXPECT_NEAR(wall.calc_normal(true).z(), -1, 1e-6f);
    EXPECT_NEAR(mirrored.calc_normal(true).z(), 1, 1e-6f) << "the mirror image faces its own field side";
    EXPECT_EQ(mirrored[0].z(), -12.0f);
    for (tg7::Poly* p : scene) {
        EXPECT_EQ(p->get_user_data(), 5);
        EXPECT_EQ(p->get_group_assignment(), group);
        for (tg7::uint c = 0; c < p->size(); ++c) {
            EXPECT_EQ(p->get_num_texcoords(c), 1u) << "one coordinate, for unit 0";
            // The normal stored at each corner must agree with the one worked out from the corner
            // order, or lighting and facing would contradict each other.
            EXPECT_NEAR(p->get_normal(c).z(), p->calc_normal(false).z(), 1e-6f);
        }
    }
    // Mirrored corners keep their own texture coordinates.
    EXPECT_EQ(mirrored.get_texcoord(0, 0)[0], 0.0f);
    // Only the last corner given has (0, 1), so the mirror image starts with that one. With z
    // negated but the order kept, the normal would stay at -z and point away from the field.
    EXPECT_EQ(mirrored.get_texcoord(0, 0)[1], 1.0f);
}

TEST_F(Polygons, a_grid_cuts_its_rectangle_into_cells_no_larger_than_asked)
{
    tg7::Scene scene;
    make_data::SceneMaker maker(scene);
    make_data::Surface const grey{{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0};
    tg7::PolyGroup* group = maker.group("g", maker.material("m", nullptr, grey));
    maker.grid(group, tg7::Vertex3D(0, 0, 0), tg7::Vertex3D(0, 0, 10), tg7::Vertex3D(3, 0, 0), 4,
               [](tg7::Vertex3D const& p) { return std::make_pair(p.x(), p.z()); });
    // Cells may be at most 4 long: 10 / 4 rounds up to three, and 3 / 4 to one.
    ASSERT_EQ(scene.size(), 3u);  // 10 along a in three cells of 3.33, 3 along b in one
    for (tg7::Poly* p : scene) {
        // (0, 0, 10) × (3, 0, 0) = (0, 30, 0), so swapping the two edges would turn the grid face
        // down.
        EXPECT_NEAR(p->calc_normal(true).y(), 1, 1e-6f) << "a × b points up";
        tg7::Box3D const box = p->bounding_box();
        EXPECT_NEAR(box[2], 10.0f / 3, 1e-4f);
        EXPECT_NEAR(box[0], 3, 1e-4f);
        for (tg7::uint c = 0; c < p->size(); ++c) {
            // The mapping returns x and z unchanged, so the coordinates must match exactly, which
            // shows it is applied to each corner's own position.
            EXPECT_EQ(p->get_texcoord(c, 0)[0], (*p)[c].x());
            EXPECT_EQ(p->get_texcoord(c, 0)[1], (*p)[c].z());
        }
    }
}

}  // namespace
