// What the title screen draws: the scrolling grid, which overlay parts show when, the intro scene
// whole and then as fading pieces, the 3D title from start on, and the OpenGL state it leaves.

#include "titlescreen.h"

#include "korvanade.h"
#include "tests/common/headless_gl.h"
#include "tests/game/title_fixture.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using T = TitleTestAccess;
using title_fixture::Primitive;

class TitleDrawTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        folder.reset(new title_fixture::RunFolder());
        game->quadric = gluNewQuadric();
        logic_time = 0;
        title.reset(new TitleScreen(*game, true));
    }
    void TearDown() override
    {
        title.reset();
        folder.reset();
        logic_time = 0;
    }

    std::vector<Primitive> overlay()
    {
        title_fixture::set_overlay();
        return title_fixture::capture([&] { title->draw2d(); });
    }

    std::vector<Primitive> scene_pass()
    {
        glViewport(0, 0, 640, 480);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 640.0 / 480.0, 1.0, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return title_fixture::capture([&] { title->draw(); });
    }

    static std::vector<Primitive> of_kind(const std::vector<Primitive>& all, Primitive::Kind kind)
    {
        std::vector<Primitive> some;
        for (const Primitive& p : all)
            if (p.kind == kind)
                some.push_back(p);
        return some;
    }

    static int with_alpha(const std::vector<Primitive>& all, float alpha)
    {
        int n = 0;
        for (const Primitive& p : all)
            if (p.kind == Primitive::POLYGON && std::abs(p.vertices[0].a - alpha) < 1e-4f)
                ++n;
        return n;
    }

    std::unique_ptr<title_fixture::RunFolder> folder;
    title_fixture::RecordingMusic music;
    std::unique_ptr<GameLoop> game = ArenaTestAccess::unloaded_game();
    std::unique_ptr<TitleScreen> title;
};

TEST_F(TitleDrawTest, NothingOnTheOverlayBeforeStartButThePrompt)
{
    EXPECT_TRUE(overlay().empty());  // the prompt needs the platform's converted font
}

// At tick 0 the vertical lines lie at x = 640, 630, ... 0 and the horizontal ones at y = 0 ... 480,
// over a dark green sheet.
TEST_F(TitleDrawTest, TheGridAtTickZero)
{
    title->skip_to_menu();
    const std::vector<Primitive> drawn = overlay();
    const std::vector<Primitive> sheets = of_kind(drawn, Primitive::POLYGON);  // one rectangle
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_FLOAT_EQ(sheets[0].vertices[0].g, 0.5f);
    EXPECT_FLOAT_EQ(sheets[0].vertices[0].a, 0.1f);
    const std::vector<Primitive> lines = of_kind(drawn, Primitive::LINE);
    ASSERT_EQ(lines.size(), 65u + 49u);
    for (int k = 0; k < 65; ++k) {
        const Primitive& l = lines[k];
        EXPECT_FLOAT_EQ(l.vertices[0].x, 640.0f - 10.0f * k);
        EXPECT_FLOAT_EQ(l.vertices[1].x, 640.0f - 10.0f * k);
        EXPECT_FLOAT_EQ(l.vertices[0].y, 0.0f);
        EXPECT_FLOAT_EQ(l.vertices[1].y, 480.0f);
    }
    for (int k = 0; k < 49; ++k) {
        const Primitive& l = lines[65 + k];
        EXPECT_FLOAT_EQ(l.vertices[0].y, 10.0f * k);
        EXPECT_FLOAT_EQ(l.vertices[0].x, 0.0f);
        EXPECT_FLOAT_EQ(l.vertices[1].x, 640.0f);
        EXPECT_FLOAT_EQ(l.vertices[0].g, 1.0f);
        EXPECT_FLOAT_EQ(l.vertices[0].a, 0.1f);
    }
}

// The grid moves one unit about every 3.3 ticks, the vertical lines left and the horizontal lines
// up, and never draws more than 65 vertical and 49 horizontal lines.
TEST_F(TitleDrawTest, TheGridScrolls)
{
    title->skip_to_menu();
    struct Row {
        int tick;
        int offset;
    };
    const Row rows[] = {{3, 0}, {4, 1}, {10, 3}, {33, 9}, {34, 0}, {850, 5}, {100003, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE("tick " + std::to_string(r.tick));
        logic_time = r.tick;
        const std::vector<Primitive> lines = of_kind(overlay(), Primitive::LINE);
        int vertical = 0, horizontal = 0;
        float first_x = -1, first_y = -1;
        for (const Primitive& l : lines) {
            if (l.vertices[0].x == l.vertices[1].x) {
                if (vertical++ == 0)
                    first_x = l.vertices[0].x;
                EXPECT_GE(l.vertices[0].x, 0.0f);
            } else {
                if (horizontal++ == 0)
                    first_y = l.vertices[0].y;
                EXPECT_LE(l.vertices[0].y, 480.0f);
            }
        }
        EXPECT_NEAR(first_x, 640.0f - r.offset, 1e-3f);
        EXPECT_NEAR(first_y, static_cast<float>(r.offset), 1e-3f);
        EXPECT_LE(vertical, 65);
        EXPECT_LE(horizontal, 49);
        EXPECT_GE(vertical, 64);
        EXPECT_GE(horizontal, 48);
    }
}

// The root menu and the notice line appear with the complete grid.
TEST_F(TitleDrawTest, RootMenuAndNoticeOnlyWithTheCompleteGrid)
{
    title_fixture::load_fonts(*game);
    title->skip_to_menu();
    T::set_grid_alpha(*title, 0.095f);
    const std::size_t fading = of_kind(overlay(), Primitive::POLYGON).size();
    EXPECT_EQ(fading, 2u);  // the grid's sheet alone
    T::set_grid_alpha(*title, 0.1f);
    const std::vector<Primitive> complete = of_kind(overlay(), Primitive::POLYGON);
    ASSERT_GT(complete.size(), 2u);
    // The notice line sits at the bottom right, the root item about y 48 in the middle.
    bool notice = false, item = false;
    for (const Primitive& p : complete) {
        if (p.vertices[0].x > 515.0f && p.vertices[0].y < 30.0f)
            notice = true;
        if (p.vertices[0].x > 200.0f && p.vertices[0].x < 440.0f && p.vertices[0].y > 30.0f && p.vertices[0].y < 90.0f)
            item = true;
    }
    EXPECT_TRUE(notice);
    EXPECT_TRUE(item);
    EXPECT_LE(515 + game->text_length("2026 Korvanade team", GameLoop::FT_NORMAL), 640);
}

// Before start the whole scene and no 3D title; from start on the title too and the pieces in the
// alpha of the shatter: opaque to update 59, half at 120, gone at 180.
TEST_F(TitleDrawTest, TheSceneWholeThenAsFadingPiecesWithTheTitle)
{
    for (auto& piece : T::pieces(*title))  // pieces that barely move, so that none leaves the view
        piece.second = tg7::Vertex3D(-0.001f, -0.001f, -0.001f);
    const std::vector<Primitive> before = of_kind(scene_pass(), Primitive::POLYGON);
    const int quads = title_fixture::RunFolder::QUADS;

    struct Row {
        int shatter_time;
        float alpha;
    };
    const Row rows[] = {{0, 1.0f}, {59, 1.0f}, {60, 1.0f}, {90, 0.75f}, {120, 0.5f}, {180, 0.0f}};
    for (const Row& r : rows) {
        SCOPED_TRACE("shatter time " + std::to_string(r.shatter_time));
        T::set_shatter_time(*title, r.shatter_time);
        const std::vector<Primitive> after = of_kind(scene_pass(), Primitive::POLYGON);
        EXPECT_EQ(after.size(), before.size() + 1);  // the title's one triangle
        if (r.alpha < 1.0f) {
            EXPECT_EQ(with_alpha(after, r.alpha), 2 * quads);  // each quad as two triangles
        }
    }
}

// Each pass leaves the matrices and the state it changed as it found them.
TEST_F(TitleDrawTest, DrawingLeavesTheStateBalanced)
{
    title_fixture::load_fonts(*game);
    struct Stage {
        const char* what;
        int shatter_time;
        bool env_mapping;
        bool window;
    };
    const Stage stages[] = {
        {"intro", -1, true, false},
        {"shatter", 30, true, false},
        {"menus without environment mapping", 320, false, true},
    };
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.what);
        game->enable_env_mapping(s.env_mapping);
        T::set_shatter_time(*title, s.shatter_time);
        if (s.window) {
            title->skip_to_options();
            for (int i = 0; i < 200; ++i)
                title->processing();
        }
        GLint depth_before = 0, depth_after = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);
        scene_pass();
        overlay();
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
        EXPECT_EQ(depth_after, depth_before);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        GLint texture_depth = 0;
        glMatrixMode(GL_TEXTURE);
        glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &texture_depth);
        glMatrixMode(GL_MODELVIEW);
        EXPECT_EQ(texture_depth, 1);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        GLboolean depth_writes = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
        EXPECT_TRUE(depth_writes);
        GLint env_mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env_mode);
        EXPECT_EQ(env_mode, GL_MODULATE);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

}  // namespace
