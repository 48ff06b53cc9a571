// The title scene: the picture plane in front of the title camera, its pieces and their texture.

#include "tests/data/data_fixture.h"

#include "tools/make_data/intro.h"
#include "tools/make_data/textures.h"
#include "tools/make_data/world.h"

#include "tg7/src/material.h"
#include "tg7/src/poly.h"
#include "tg7/src/polygroup.h"
#include "tg7/src/texture.h"

#include <cmath>

namespace {

namespace world = make_data::world;

// GoogleTest builds a new fixture object for each test, so both tests load the scene afresh and
// share no state.
class TitleScene : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        scene = data_files::load_scene(make_data::INTRO_FILE);
    }
    std::unique_ptr<tg7::Scene> scene;
};

TEST_F(TitleScene, every_piece_is_textured_with_the_title_picture_through_its_group)
{
    tg7::Texture const* title = scene->lookup_texture("title");
    ASSERT_NE(title, nullptr) << "the title screen looks the picture up by this name";
    ASSERT_GE(scene->size(), 100u) << "each polygon becomes a shatter piece";
    for (tg7::Poly* p : *scene) {
        // An ASSERT, because the next lines read the material through the group.
        ASSERT_NE(p->get_group_assignment(), nullptr);
        EXPECT_EQ(p->get_material(), nullptr);
        tg7::Material const* m = p->get_group_assignment()->get_material();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->get_texture(0), title) << "the intro draws the picture through the group's material";
        // Either is enough: a near-white diffuse colour leaves the picture's colours untinted when
        // light multiplies them, and a strong emissive colour shows it without light. Each channel
        // is tested, so a tint in one fails.
        bool const white = m->get_diffuse()[0] >= 0.99f && m->get_diffuse()[1] >= 0.99f && m->get_diffuse()[2] >= 0.99f;
        bool const glowing = m->get_emissive()[0] >= 0.5f && m->get_emissive()[1] >= 0.5f && m->get_emissive()[2] >= 0.5f;
        EXPECT_TRUE(white || glowing);
        for (tg7::uint c = 0; c < p->size(); ++c)
            ASSERT_EQ(p->get_texcoord(c, 0).dimension(), 2);
    }
    EXPECT_TRUE(scene->light_list().empty()) << "the title screen brings its own light";
}

TEST_F(TitleScene, the_plane_fills_the_camera_view_with_square_texels_and_its_top_at_t_zero)
{
    // The limits start inverted and far outside the plane, so the first vertex replaces all four.
    float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
    // The share of the square texture's height that the picture takes up, and so the t of the
    // plane's bottom edge.
    float const rows = float(make_data::TITLE_ROWS) / make_data::TITLE_SIZE;
    for (tg7::Poly* p : *scene) {
        EXPECT_GT(p->calc_normal(true).z(), 0.999f) << "facing the camera";
        for (tg7::uint c = 0; c < p->size(); ++c) {
            tg7::Vertex3D const& v = (*p)[c];
            EXPECT_EQ(v.z(), 0.0f);
            min_x = std::min(min_x, v.x());
            max_x = std::max(max_x, v.x());
            min_y = std::min(min_y, v.y());
            max_y = std::max(max_y, v.y());
            tg7::Vertex const& t = p->get_texcoord(c, 0);
            EXPECT_NEAR(t[0], v.x() / world::PICTURE_WIDTH, 1e-4f);
            // World y runs up while t runs down the file: y = PICTURE_HEIGHT gives t = 0, half
            // that height gives rows / 2, and y = 0 gives rows.
            EXPECT_NEAR(t[1], (world::PICTURE_HEIGHT - v.y()) / world::PICTURE_HEIGHT * rows, 1e-4f);
        }
    }
    // The checks on single vertices would also pass for a smaller plane; these extremes show that
    // the pieces reach all four edges of the picture.
    EXPECT_NEAR(min_x, 0, 1e-4f);
    EXPECT_NEAR(max_x, world::PICTURE_WIDTH, 1e-3f);
    EXPECT_NEAR(min_y, 0, 1e-4f);
    EXPECT_NEAR(max_y, world::PICTURE_HEIGHT, 1e-3f);
    // Square texels: as many texels per unit across as up.
    EXPECT_NEAR(make_data::TITLE_SIZE / world::PICTURE_WIDTH, make_data::TITLE_ROWS / world::PICTURE_HEIGHT, 0.1f);
}

}  // namespace
