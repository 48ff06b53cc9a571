// The game's X error handler on a real X server: an error about any other resource goes on to the
// handler it replaced and leaves the game running; an error about the game's own window, once that
// window is gone, ends the game with its message and status 1.

#include "korvanade.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

// After GoogleTest: Xlib's None macro is a name in GoogleTest's headers.
#include <allegro.h>
#include <alleggl.h>
#include <xalleg.h>

#include <atomic>
#include <cstdlib>

#include "temp_dir.h"

namespace {

// No client of a fresh server owns this id.
const Window NO_SUCH_WINDOW = 0x0bad0001;

std::atomic<int> passed_on{0};

int count_error(Display*, XErrorEvent*)
{
    ++passed_on;
    return 0;
}

// A request about the window, and its error (if any) handled before this returns.
void touch_window(Window w)
{
    XLOCK();
    XClearWindow(_xwin.display, w);
    XSync(_xwin.display, False);
    XUNLOCK();
}

class LostWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_EQ(allegro_init(), 0);
        ASSERT_EQ(install_allegro_gl(), 0);
        ASSERT_EQ(install_timer(), 0);
        set_video_config(SR_640_480, 1);
        set_video_mode();
        // A recorder where the OpenGL library's handler stood, with the game's in front of it.
        passed_on = 0;
        XSetErrorHandler(count_error);
        watch_game_window();
    }
    void TearDown() override
    {
        set_video_config(SR_800_600, 1);
        allegro_exit();
    }
};

}  // namespace

TEST_F(LostWindowTest, OtherErrorsArePassedOnAndTheGameGoesOn)
{
    touch_window(NO_SUCH_WINDOW);
    EXPECT_EQ(passed_on.load(), 1);
    touch_window(_xwin.window);  // still there: no error at all
    EXPECT_EQ(passed_on.load(), 1);
    end_if_window_lost();  // returns
}

TEST_F(LostWindowTest, TheGameWindowGoneEndsTheGame)
{
    ScopedTempCwd cwd;
    EXPECT_EXIT(
        {
            const Window w = _xwin.window;
            XLOCK();
            XDestroyWindow(_xwin.display, w);
            XUNLOCK();
            touch_window(w);
            if (passed_on != 0)
                std::exit(3);  // the game's own error went to the other handler
            end_if_window_lost();
            std::exit(4);  // not noticed
        },
        testing::ExitedWithCode(1), "^The game's window was destroyed from outside; the game ends.\n$");
}
