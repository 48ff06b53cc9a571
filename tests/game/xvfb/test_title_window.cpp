// The title screen in the game's own window on a real X server: the video set-up's OpenGL mode,
// projection and converted platform font, the game object with its arena and fonts, and the title
// drawn as the game composes a frame (the 3D pass, then the overlay). This is where the blinking
// "Press start!" is drawn, in the platform's font. With KORVANADE_TITLE_FRAMES set to a folder the
// frames are written there as PPM images.

#include "korvanade.h"
#include "titlescreen.h"
#include "tests/game/title_frame.h"
#include "tests/game/xvfb/game_window.h"

#include <gtest/gtest.h>

// After GoogleTest: AllegroGL brings in Xlib, whose None macro GoogleTest's headers define as a name.
#include <allegro.h>

#include <memory>
#include <string>

namespace {

// The game's window and its game object, with a title screen of the test's own.
class TitleWindowTest : public GameWindowTest {
protected:
    void TearDown() override
    {
        title.reset();
        GameWindowTest::TearDown();
    }

    // One frame as the game draws it, read back before the flip.
    void draw_frame(const std::string& name)
    {
        title_frame::compose(*title);
        read_back_buffer();
        picture.save("window_" + name);
    }

    int white(int x0, int y0, int x1, int y1) const { return picture.count(x0, y0, x1, y1, title_frame::white); }

    void run(int updates)
    {
        for (int i = 0; i < updates; ++i)
            title->processing();
    }

    std::unique_ptr<TitleScreen> title;
};

// "Press start!" shows for 20 ticks and hides for 20, at (210, 60) scaled by 2.5.
TEST_F(TitleWindowTest, PressStartBlinksOverTheIntro)
{
    ASSERT_NE(glfont, nullptr);
    title.reset(new TitleScreen(*game, false));
    logic_time = 0;
    title->processing();
    draw_frame("intro");
    const int shown = white(205, 30, 460, 90);
    logic_time = 20;
    title->processing();
    draw_frame("intro_prompt_hidden");
    const int hidden = white(205, 30, 460, 90);
    EXPECT_GT(shown, hidden + 300) << shown << " white pixels shown, " << hidden << " hidden";
}

TEST_F(TitleWindowTest, TheRootMenuAndTheWindows)
{
    struct Case {
        const char* name;
        int item;
    };
    for (const Case& c : {Case{"new_game", 0}, Case{"options", 1}, Case{"about", 2}}) {
        SCOPED_TRACE(c.name);
        title.reset(new TitleScreen(*game, true));
        title->skip_to_menu();
        run(10);
        if (c.item == 0) {
            draw_frame("root_menu");
            EXPECT_GT(white(240, 40, 400, 75), 200);  // "New Game"
        }
        // Roll to the item and confirm it as the player would; the window opens once it has shrunk.
        Controller contr(1);
        for (int i = 0; i < c.item; ++i) {
            key[KEY_RIGHT] = 1;
            contr.poll();
            title->input(contr);
            key[KEY_RIGHT] = 0;
            contr.poll();
            run(10);
        }
        key[KEY_ENTER] = 1;
        contr.poll();
        title->input(contr);
        key[KEY_ENTER] = 0;
        contr.poll();
        run(10 + 200);
        draw_frame(c.name);
        EXPECT_GT(white(150, 150, 490, 420), 300);
    }
}

}  // namespace
