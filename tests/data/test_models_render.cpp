// The models in the arena as the game draws them, seen from the play camera: each gun, the puck
// and the winner text show where the game puts them.

#include "tests/data/data_fixture.h"

#include "tools/make_data/content.h"
#include "tools/make_data/image.h"
#include "tools/make_data/models_preview.h"
#include "tools/make_data/render.h"
#include "tools/make_data/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using make_data::Image;
using make_data::Theme;
namespace world = make_data::world;

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr float CHANGED = 0.1f;    // a pixel counts as changed when a channel moves this much

// How many pixels within half_w by half_h of a point of the arena the models change.
int changed_near(Image const& with, Image const& without, float const point[3], int half_w, int half_h)
{
    make_data::ScreenPoint const p = make_data::PlayProjection(WIDTH, HEIGHT)(point[0], point[1], point[2]);
    EXPECT_TRUE(p.in_front);
    int changed = 0;
    for (int y = int(p.y) - half_h; y <= int(p.y) + half_h; ++y)
        for (int x = int(p.x) - half_w; x <= int(p.x) + half_w; ++x) {
            make_data::Rgba const a = with.get(x, y), b = without.get(x, y);
            changed += std::fabs(a.r - b.r) > CHANGED || std::fabs(a.g - b.g) > CHANGED || std::fabs(a.b - b.b) > CHANGED;
        }
    return changed;
}

class ArenaModels : public DataTest, public ::testing::WithParamInterface<Theme> {};

TEST_P(ArenaModels, show_where_the_game_puts_them)
{
    make_data::DataFolders const data{data_files::root()};
    std::string error;
    Image const with = make_data::render_arena_models(data, GetParam(), true, WIDTH, HEIGHT, error);
    ASSERT_FALSE(with.empty()) << error;
    Image const without = make_data::render_arena_models(data, GetParam(), false, WIDTH, HEIGHT, error);
    ASSERT_FALSE(without.empty()) << error;

    // A point inside each gun's carriage, over its pivot.
    for (float z : {world::SHOOTER_Z, -world::SHOOTER_Z}) {
        float const gun[3] = {0, world::SHOOTER_Y + 1.2f, z};
        EXPECT_GE(changed_near(with, without, gun, 2, 2), 20) << "the gun at z = " << z;
    }
    float const puck[3] = {make_data::PREVIEW_PUCK_X, 0.2f, make_data::PREVIEW_PUCK_Z};
    EXPECT_GE(changed_near(with, without, puck, 2, 2), 20) << "the puck";
    float const text[3] = {0, 5, 0};
    EXPECT_GE(changed_near(with, without, text, 60, 10), 500) << "the winner text";
}

INSTANTIATE_TEST_SUITE_P(Themes, ArenaModels, ::testing::Values(Theme::STORM, Theme::ISLAND),
                         [](::testing::TestParamInfo<Theme> const& info) {
                             return std::string(info.param == Theme::STORM ? "storm" : "island");
                         });

} // namespace
