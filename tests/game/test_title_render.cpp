// Frames of the title screen rendered off screen from the generated intro scene and textures, as
// the game composes them: the 3D pass, then the overlay. The pictures are checked by their colours;
// with KORVANADE_TITLE_FRAMES set to a folder they are also written there as PPM images.

#include "titlescreen.h"

#include "korvanade.h"
#include "tests/common/headless_gl.h"
#include "tests/game/title_fixture.h"
#include "tests/game/title_frame.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using T = TitleTestAccess;

using title_frame::H;
using title_frame::Pixel;
using title_frame::W;
using title_frame::white;

// A 640 by 480 framebuffer with depth and stencil, current while it lives.
class Frame : public title_frame::Picture {
public:
    Frame()
    {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, W, H);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, W, H);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }
    ~Frame()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, buffers);
        glDeleteFramebuffers(1, &fbo);
    }

    // The frame as the game draws it, on the base state and projection of the game's video set-up.
    void draw(TitleScreen& title)
    {
        glViewport(0, 0, W, H);
        glClearColor(0, 0, 0, 0);
        glEnable(GL_DEPTH_TEST);
        glShadeModel(GL_SMOOTH);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, double(W) / H, 1.0, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        title_frame::compose(title);
        read();
    }

private:
    GLuint fbo = 0;
    GLuint buffers[2] = {};
};

class TitleRenderTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        frame.reset(new Frame());
        title_fixture::RunFolder::Options options;
        options.game_scene = true;
        folder.reset(new title_fixture::RunFolder(options));
        game->quadric = gluNewQuadric();
        gluQuadricNormals(game->quadric, GLU_SMOOTH);
        gluQuadricTexture(game->quadric, GL_TRUE);
        gluQuadricOrientation(game->quadric, GLU_INSIDE);
        title_fixture::load_fonts(*game);
        logic_time = 0;
        title.reset(new TitleScreen(*game, true));
    }
    void TearDown() override
    {
        title.reset();
        folder.reset();
        frame.reset();
        logic_time = 0;
    }

    void run(int updates)
    {
        for (int i = 0; i < updates; ++i) {
            title->processing();
            ++logic_time;
        }
    }

    std::unique_ptr<title_fixture::RunFolder> folder;
    title_fixture::RecordingMusic music;
    std::unique_ptr<GameLoop> game = ArenaTestAccess::unloaded_game();
    std::unique_ptr<TitleScreen> title;
    std::unique_ptr<Frame> frame;  // made once the context exists
};

// The grid's green sheet tints the whole frame.
bool tinted_green(const Frame& f)
{
    return f.mean(0, 0, W, H, 1) > f.mean(0, 0, W, H, 0) + 8.0;
}

bool lit(Pixel p)
{
    return p.r + p.g + p.b > 60;
}

TEST_F(TitleRenderTest, TheIntroShowsTheSceneWithoutTheGrid)
{
    frame->draw(*title);
    frame->save("intro");
    EXPECT_GT(frame->count(0, 0, W, H, lit), W * H / 4);
    EXPECT_FALSE(tinted_green(*frame));
}

TEST_F(TitleRenderTest, TheShatterFadesThePiecesOut)
{
    T::set_shatter_time(*title, 0);
    run(90);
    frame->draw(*title);
    frame->save("shatter_90");
    run(90);
    frame->draw(*title);
    frame->save("shatter_180");
}

TEST_F(TitleRenderTest, TheRootMenuOverTheGrid)
{
    title->skip_to_menu();
    run(10);
    frame->draw(*title);
    frame->save("root_menu");
    EXPECT_TRUE(tinted_green(*frame));
    // The root item in white about (320, 48), the notice line at the bottom right.
    EXPECT_GT(frame->count(240, 40, 400, 75, white), 200);
    EXPECT_GT(frame->count(515, 5, 640, 20, white), 30);
}

TEST_F(TitleRenderTest, TheWindows)
{
    title.reset();
    game = title_fixture::loaded_game();
    game->set_sp_option_locks(true, true, true, true, true);
    struct Case {
        const char* name;
        int item;
    };
    for (const Case& c : {Case{"new_game", 0}, Case{"options", 1}, Case{"about", 2}, Case{"special_options", 4}}) {
        SCOPED_TRACE(c.name);
        title.reset(new TitleScreen(*game, true));
        title->skip_to_menu();
        T::root(*title).set_current(c.item);
        T::root(*title).confirm(true);
        run(10 + 200);
        ASSERT_NE(T::window(*title), nullptr);
        frame->draw(*title);
        frame->save(c.name);
        // The box is lighter than the picture beside it, and holds white text.
        const tg7::Rect2D box = MenuTestAccess::box(*T::window(*title));
        const int x0 = static_cast<int>(box.get_position().x() - box[0] / 2) + 2;
        const int x1 = static_cast<int>(box.get_position().x() + box[0] / 2) - 2;
        const int y0 = static_cast<int>(box.get_position().y() - box[1] / 2) + 2;
        const int y1 = static_cast<int>(box.get_position().y() + box[1] / 2) - 2;
        const int strip = std::min(x0, 60);
        EXPECT_GT(frame->mean(x0, y0, x1, y1, 2), frame->mean(x0 - strip, y0, x0 - 2, y1, 2) + 30.0);
        EXPECT_GT(frame->count(x0, y0, x1, y1, white), 300);
    }
    title.reset(new TitleScreen(*game, true));
    title->skip_to_unlock_screen();
    run(200);
    frame->draw(*title);
    frame->save("unlock_notice");
    EXPECT_GT(frame->count(64, 50, 576, 150, white), 300);
}

TEST_F(TitleRenderTest, AWindowClosing)
{
    title->skip_to_options();
    run(200);
    T::window(*title)->close(true);
    run(40);
    frame->draw(*title);
    frame->save("options_closing");
}

}  // namespace

