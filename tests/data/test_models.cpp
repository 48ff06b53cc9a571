// The six models of data/models, read through the game's MM3D reader: every triangle in one
// group with a colour material (the game binds no texture coordinates for them), closed meshes
// wound counter-clockwise from outside (the fading puck culls back faces), no zero-area
// triangles, and the normals the game draws with keep the creases and face outwards.

#include "tests/data/model_checks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

char const* const MODEL_FILES[] = {"ball_gun.mm3d", "star_puck.mm3d", "winner_text_p1.mm3d",
                                   "winner_text_p2.mm3d", "winner_text_cpu.mm3d", "korvanade_text.mm3d"};

// Smoothing may turn a drawn normal this far from its face before a crease counts as smeared:
// faces are smoothed with those within the group's angle (about 40 degrees) of their own.
constexpr double MAX_NORMAL_TURN = 45;

class EveryModel : public ::testing::TestWithParam<char const*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(model_checks::read_data_model(GetParam(), model));
    }
    std::unique_ptr<Model> model;
};

TEST_P(EveryModel, puts_every_triangle_in_one_group_with_an_untextured_material)
{
    model_checks::Report const report = model_checks::check_groups_and_materials(*model);
    EXPECT_TRUE(report.ok()) << report.text();
    // The winner texts send material 0 themselves; every model has one.
    EXPECT_NE(model->getTextureFilename(0), nullptr);
}

TEST_P(EveryModel, is_closed_and_wound_counter_clockwise_from_outside)
{
    model_checks::Report const report = model_checks::check_closed_and_outward(*model);
    EXPECT_TRUE(report.ok()) << report.text();
}

TEST_P(EveryModel, draws_with_unit_normals_that_keep_its_creases)
{
    model_checks::Report const report = model_checks::check_drawn_normals(*model, MAX_NORMAL_TURN);
    EXPECT_TRUE(report.ok()) << report.text();
}

INSTANTIATE_TEST_SUITE_P(Models, EveryModel, ::testing::ValuesIn(MODEL_FILES),
                         [](::testing::TestParamInfo<char const*> const& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
