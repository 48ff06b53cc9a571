// The arena of each theme loaded from the game's data: scene, sky textures, lights and the
// lightning light, shadow matrices, wall list, display lists, shooters and the first puck; theme
// changes; and the floor-shadow matrix.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "tests/game/arena_fixture.h"
#include "tg7/src/light.h"
#include "tg7/src/poly.h"

using arena_fixture::ArenaTest;

namespace {

void expect_arena_built(GameLoop& g)
{
    EXPECT_NE(ArenaTestAccess::sky_tex(g), nullptr);
    EXPECT_NE(ArenaTestAccess::sky_tex_env(g), nullptr);
    GLint const first = ArenaTestAccess::scene_dl(g);
    for (GLint list = first; list < first + 7; ++list)
        EXPECT_EQ(glIsList(list), GL_TRUE) << "list " << list - first;
    EXPECT_FALSE(ArenaTestAccess::walls().empty());
    for (tg7::Poly const* wall : ArenaTestAccess::walls())
        EXPECT_TRUE(wall->get_user_data() & 1);
    EXPECT_EQ(Marble::get_current_resolution(), Marble::MEDIUM);

    Puck const* puck = g.get_puck();
    ASSERT_NE(puck, nullptr);
    EXPECT_EQ(ArenaTestAccess::bodies(g).size(), 1u);
    EXPECT_EQ(puck->distance(tg7::Vertex3D(0, 0, 0)), 0.0f);
    for (int i = 0; i < 2; ++i) {
        MarbleShooter const* s = ArenaTestAccess::shooter(g, i);
        ASSERT_NE(s, nullptr);
        ASSERT_FALSE(ArenaTestAccess::puck_positions(*s).empty());  // the puck is the target
        EXPECT_EQ(ArenaTestAccess::puck_positions(*s).front().distance(*puck), 0.0f);
    }
    EXPECT_FALSE(ArenaTestAccess::shooter(g, 1)->is_human());
    EXPECT_EQ(ArenaTestAccess::shooter(g, 1)->get_ai(), MarbleShooter::AI_KEEN);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

TEST_F(ArenaTest, StormArenaLoadsWithItsSkyLightsAndLightning)
{
    make_game();
    expect_arena_built(*game);
    EXPECT_EQ(game->get_arena_theme(), GameLoop::ARENA_STORM);
    // The scene's three lights cast shadows; the lightning light is the fourth, switched off.
    EXPECT_EQ(ArenaTestAccess::shadowers(*game).size(), 3u);
    EXPECT_EQ(scene().get_num_lights(), 4u);
    EXPECT_EQ(lights_named("lightning"), 1);
    EXPECT_EQ(ArenaTestAccess::lightning(*game), scene().lookup_light("lightning"));
    EXPECT_EQ(ArenaTestAccess::lightning(*game)->get_light_assignment(), static_cast<GLenum>(GL_LIGHT3));
    EXPECT_EQ(glIsEnabled(GL_LIGHT3), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_LIGHT2), GL_TRUE);
}

TEST_F(ArenaTest, IslandArenaLoadsWithoutLightning)
{
    make_game();
    game->set_arena_theme(GameLoop::ARENA_ISLAND);
    expect_arena_built(*game);
    EXPECT_EQ(game->get_arena_theme(), GameLoop::ARENA_ISLAND);
    EXPECT_EQ(lights_named("lightning"), 0);
    EXPECT_EQ(ArenaTestAccess::lightning(*game), nullptr);
    EXPECT_EQ(ArenaTestAccess::shadowers(*game).size(), scene().get_num_lights());
    EXPECT_GE(scene().get_num_lights(), 1u);
}

TEST_F(ArenaTest, StormIslandStormLeavesExactlyOneLightningLight)
{
    make_game();
    game->set_arena_theme(GameLoop::ARENA_ISLAND);
    game->set_arena_theme(GameLoop::ARENA_STORM);
    expect_arena_built(*game);
    EXPECT_EQ(lights_named("lightning"), 1);
    EXPECT_EQ(scene().get_num_lights(), 4u);
    EXPECT_EQ(ArenaTestAccess::shadowers(*game).size(), 3u);
}

TEST_F(ArenaTest, SameThemeDoesNotReload)
{
    make_game();
    tg7::Scene const* before = &scene();
    MarbleShooter const* shooter = ArenaTestAccess::shooter(*game, 1);
    game->set_arena_theme(GameLoop::ARENA_STORM);
    EXPECT_EQ(&scene(), before);
    EXPECT_EQ(ArenaTestAccess::shooter(*game, 1), shooter);
}

TEST_F(ArenaTest, ThemeChangeKeepsPlayerTwosRoleAndLevel)
{
    make_game();
    struct Row {
        int level;
        bool human;
    };
    Row const rows[] = {{MarbleShooter::AI_MASTER, true}, {MarbleShooter::AI_INSANE, false},
                        {MarbleShooter::AI_IDIOT, false}};
    GameLoop::ArenaTheme theme = GameLoop::ARENA_STORM;
    for (Row const& r : rows) {
        SCOPED_TRACE(r.level);
        game->set_game_options(15, r.level, r.human, theme, GameLoop::PP_RANDOM);
        theme = theme == GameLoop::ARENA_STORM ? GameLoop::ARENA_ISLAND : GameLoop::ARENA_STORM;
        game->set_arena_theme(theme);
        int points = 0, level = -1;
        bool human = !r.human;
        GameLoop::ArenaTheme got_theme;
        GameLoop::PuckPos puck_pos;
        game->get_game_options(points, level, human, got_theme, puck_pos);
        EXPECT_EQ(points, 15);
        EXPECT_EQ(level, r.level);
        EXPECT_EQ(human, r.human);
        EXPECT_EQ(got_theme, theme);
        EXPECT_EQ(puck_pos, GameLoop::PP_RANDOM);
    }
}

TEST_F(ArenaTest, EachLoadResetsTheMarbleDetailToMedium)
{
    make_game();
    Marble::init(&scene(), Marble::HIGH, GameLoop::MS_NORMAL);
    game->set_arena_theme(GameLoop::ARENA_ISLAND);
    EXPECT_EQ(Marble::get_current_resolution(), Marble::MEDIUM);
}

TEST_F(ArenaTest, VideoChangeReleasesAndRebuildsTheArena)
{
    make_game();
    game->set_arena_theme(GameLoop::ARENA_ISLAND);
    game->re_init(true);
    EXPECT_EQ(ArenaTestAccess::scene(*game), nullptr);
    EXPECT_EQ(ArenaTestAccess::scene_dl(*game), 0);
    EXPECT_EQ(game->get_puck(), nullptr);
    EXPECT_EQ(game->quadric, nullptr);
    game->re_init(false);
    expect_arena_built(*game);
    EXPECT_NE(game->quadric, nullptr);
    EXPECT_EQ(game->get_arena_theme(), GameLoop::ARENA_ISLAND);
}

TEST_F(ArenaTest, MissingWinnerTextModelThrows)
{
    ASSERT_EQ(std::remove("data/models/winner_text_cpu.mm3d"), 0);
    try {
        make_game();
        FAIL() << "the arena loaded without a winner text";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Error loading winner text models!");
    }
}

// An arena without a floor group has no floor to mask or mirror; it loads with a warning.
TEST_F(ArenaTest, ArenaWithoutFloorGroupLoadsWithAWarning)
{
    ASSERT_EQ(unlink("data/scenes"), 0);
    ASSERT_EQ(mkdir("data/scenes", 0755), 0);
    {
        std::unique_ptr<tg7::Scene> bare = arena_fixture::make_wall_scene({{-10, -5, 10, -5, 0, 1, 1}});
        bare->add_light(new tg7::Light());
        bare->save("data/scenes/korvanade_board.tg7");
    }
    testing::internal::CaptureStderr();
    make_game();
    std::string const err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no group \"floor group\""), std::string::npos) << err;
    EXPECT_EQ(ArenaTestAccess::walls().size(), 1u);
    EXPECT_EQ(glIsList(ArenaTestAccess::scene_dl(*game) + 2), GL_TRUE);  // the floor mask, empty
}

// ---- the floor-shadow matrix

TEST(ShadowMatrix, ProjectsPointsOntoTheFloorAwayFromTheLight)
{
    struct Row {
        float light[4];
        float point[3];
        float shadow[3];
    };
    Row const rows[] = {
        {{0, 1, 0, 0}, {2, 3, -1}, {2, 0, -1}},           // straight above, far away
        {{1, 2, 0, 0}, {0, 4, 0}, {-2, 0, 0}},            // slanted, far away
        {{0, 10, 0, 1}, {1, 5, 0}, {2, 0, 0}},            // a lamp above the centre
        {{3, 6, -3, 1}, {3, 2, -3}, {3, 0, -3}},          // a lamp straight above the point
        {{0.2f, 1, 0.1f, 0}, {0, 0, 0}, {0, 0, 0}},       // a point on the floor stays there
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(testing::Message() << r.light[0] << " " << r.light[1] << " " << r.light[2] << " " << r.light[3]);
        float m[16];
        gen_shadow_matrix(r.light[0], r.light[1], r.light[2], r.light[3], 0, 1, 0, 0, m);
        float out[4];
        float const in[4] = {r.point[0], r.point[1], r.point[2], 1};
        for (int i = 0; i < 4; ++i)
            out[i] = m[i] * in[0] + m[4 + i] * in[1] + m[8 + i] * in[2] + m[12 + i] * in[3];
        ASSERT_NE(out[3], 0.0f);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i] / out[3], r.shadow[i], 1e-5f) << "component " << i;
    }
}
