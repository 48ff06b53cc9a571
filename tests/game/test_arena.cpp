// The arena of each theme loaded from the game's data: scene, sky textures, lights and the
// lightning light, shadow matrices, wall list, display lists, shooters and the first puck; theme
// changes; the sky sphere, sky textures and guns of each theme; and the floor-shadow matrix.

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/game/arena_fixture.h"
#include "tg7/src/light.h"
#include "tg7/src/poly.h"
#include "tg7/src/texture.h"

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

// ---- the arena's look: the sky sphere and the guns of each theme

namespace {

struct ThemeLook {
    GameLoop::ArenaTheme theme;
    float sky_turn;        // degrees about the vertical axis, before the poles go onto it
    float tex_scale[2];    // the sky's texture coordinates scaled by these,
    float tex_offset[2];   // after they are moved by these
    GLint sky_wrap[2];     // s, t
    GLint env_wrap[2];
    float gun_colour[4];   // the gun's environment colour
};

// Storm again last: the gun's colour is a static that each drawing sets anew.
ThemeLook const LOOKS[] = {
    {GameLoop::ARENA_STORM, 0.0f, {2, 2}, {0, 0}, {GL_REPEAT, GL_REPEAT}, {GL_REPEAT, GL_REPEAT},
     {1.0f, 0.2f, 0.2f, 1.0f}},
    {GameLoop::ARENA_ISLAND, 45.0f, {7, 5}, {-0.3f, -0.3f}, {GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE},
     {GL_REPEAT, GL_REPEAT}, {0.5f, 0.0f, 0.0f, 1.0f}},
    {GameLoop::ARENA_STORM, 0.0f, {2, 2}, {0, 0}, {GL_REPEAT, GL_REPEAT}, {GL_REPEAT, GL_REPEAT},
     {1.0f, 0.2f, 0.2f, 1.0f}},
};

// What a drawing sends down the pipeline, as feedback: each polygon's vertices with their window
// position, colour and texture coordinates after the texture matrix (these only while texturing
// is on), seen through an orthographic view that holds the whole sky.
std::vector<GLfloat> feedback_of(std::function<void()> const& draw)
{
    std::vector<GLfloat> buffer(400000);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_4D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-1000, 1000, -1000, 1000, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    draw();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    GLint const used = glRenderMode(GL_RENDER);
    buffer.resize(used > 0 ? static_cast<std::size_t>(used) : 0);
    return buffer;
}

// The sky as the theme's figures make it: a sphere of radius 900 and 32 slices and stacks seen
// from inside, turned about the vertical axis and then with its poles onto it, its texture
// coordinates moved and then scaled.
void draw_expected_sky(ThemeLook const& look, tg7::Texture2D& sky)
{
    GLUquadric* const q = gluNewQuadric();
    gluQuadricNormals(q, GLU_SMOOTH);
    gluQuadricTexture(q, GL_TRUE);
    gluQuadricOrientation(q, GLU_INSIDE);
    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    sky.bind();
    glRotatef(look.sky_turn, 0, 1, 0);
    glRotatef(-90, 1, 0, 0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(look.tex_scale[0], look.tex_scale[1], 1);
    glTranslatef(look.tex_offset[0], look.tex_offset[1], 0);
    gluSphere(q, 900, 32, 32);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    gluDeleteQuadric(q);
}

GLint wrap_of(tg7::Texture2D& texture, GLenum which)
{
    texture.bind();
    GLint mode = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, which, &mode);
    glDisable(GL_TEXTURE_2D);
    return mode;
}

}  // namespace

TEST_F(ArenaTest, SkySphereAndSkyTexturesFollowTheTheme)
{
    make_game();
    for (ThemeLook const& look : LOOKS) {
        SCOPED_TRACE(look.theme == GameLoop::ARENA_ISLAND ? "island" : "storm");
        game->set_arena_theme(look.theme);
        tg7::Texture2D& sky = *ArenaTestAccess::sky_tex(*game);
        tg7::Texture2D& env = *ArenaTestAccess::sky_tex_env(*game);
        EXPECT_EQ(wrap_of(sky, GL_TEXTURE_WRAP_S), look.sky_wrap[0]);
        EXPECT_EQ(wrap_of(sky, GL_TEXTURE_WRAP_T), look.sky_wrap[1]);
        EXPECT_EQ(wrap_of(env, GL_TEXTURE_WRAP_S), look.env_wrap[0]);
        EXPECT_EQ(wrap_of(env, GL_TEXTURE_WRAP_T), look.env_wrap[1]);

        // The list as compiled: its bind turns texturing on.
        std::vector<GLfloat> const got = feedback_of([&] { glCallList(ArenaTestAccess::sky_sphere_dl(*game)); });
        // It leaves lighting on, texturing and culling off and depth writes on for the scene.
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), GL_TRUE);
        GLboolean depth_writes = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
        EXPECT_EQ(depth_writes, GL_TRUE);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        std::vector<GLfloat> const want = feedback_of([&] { draw_expected_sky(look, sky); });
        ASSERT_GT(want.size(), 1000u);
        ASSERT_EQ(got.size(), want.size());
        int wrong = 0;
        for (std::size_t i = 0; i < got.size() && wrong < 5; ++i)
            if (std::fabs(got[i] - want[i]) > 1e-3f * std::max(1.0f, std::fabs(want[i]))) {
                ADD_FAILURE() << "feedback value " << i << ": " << got[i] << ", expected " << want[i];
                ++wrong;
            }
    }
}

// The environment colour that the gun's surface blends towards, set only with environment mapping on.
TEST_F(ArenaTest, GunsTakeTheThemesEnvironmentColour)
{
    make_game();
    ASSERT_TRUE(game->env_mapping_enabled());
    for (ThemeLook const& look : LOOKS) {
        SCOPED_TRACE(look.theme == GameLoop::ARENA_ISLAND ? "island" : "storm");
        game->set_arena_theme(look.theme);
        for (int i = 0; i < 2; ++i) {
            float const none[4] = {0, 0, 0, 0};
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, none);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            ArenaTestAccess::shooter(*game, i)->draw();
            float colour[4];
            glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(colour[k], look.gun_colour[k], 1e-6f) << "shooter " << i << ", component " << k;
            GLint mode = 0;
            glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
            EXPECT_EQ(mode, GL_BLEND);
        }
    }
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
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
