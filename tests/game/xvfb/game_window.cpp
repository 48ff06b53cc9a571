/*
 * Brings up the real game window for a test and takes it down again. Set-up enters the run folder,
 * starts the platform libraries, sets the video mode and only then builds the game; tear-down
 * releases the game before the platform. Between them, a drawn frame is read into the picture,
 * which can be saved as PNG.
 */
#include "tests/game/xvfb/game_window.h"

#include "korvanade.h"
#include "mm3dlib/model.h"
#include "mm3d_filters.h"
#include "mm3d_texfilters.h"
#include "music.h"
#include "tests/game/game_content.h"

#include <GL/glew.h>

// After GoogleTest: AllegroGL brings in Xlib, whose None macro GoogleTest's headers define as a name.
#include <allegro.h>
#include <alleggl.h>
#include <aldumb.h>
#include <loadpng.h>

void GameWindowTest::SetUp()
{
    previous = std::filesystem::current_path();
    std::filesystem::current_path(game_content::run_folder());
    ASSERT_EQ(allegro_init(), 0);
    ASSERT_EQ(install_keyboard(), 0);
    ASSERT_EQ(install_allegro_gl(), 0);
    ASSERT_EQ(install_timer(), 0);
    dumb_register_packfiles();  // the title's music is read through the platform's files
    // Static, so the filters are registered once per process although set-up runs for every test.
    static const int filters = std_texture_filters_init() + std_filters_init();
    (void)filters;
    // set_video_mode takes no arguments, so the configuration must be set first.
    set_video_config(SR_640_480, 1);
    set_video_mode();
    game.reset(new GameLoop(nullptr));
}

void GameWindowTest::TearDown()
{
    game.reset();
    model_free_primitives();  // the element pools keep what the models gave back
    music_shutdown();
    allegro_exit();
    std::filesystem::current_path(previous);
}

void GameWindowTest::read_back_buffer()
{
    // Read before the flip, after which the back buffer's contents are undefined.
    glReadBuffer(GL_BACK);
    picture.read();
    allegro_gl_flip();
}

namespace game_window {

void save_png(title_frame::Picture const& picture, std::string const& name)
{
    std::filesystem::create_directories(KORVANADE_FRAMES_DIR);
    BITMAP* bmp = create_bitmap_ex(24, title_frame::W, title_frame::H);
    ASSERT_NE(bmp, nullptr);
    for (int y = 0; y < title_frame::H; ++y)
        for (int x = 0; x < title_frame::W; ++x) {
            const title_frame::Pixel p = picture.at(x, y);
            // Picture rows count from the bottom and bitmap rows from the top: y = 0 goes to row
            // 479.
            putpixel(bmp, x, title_frame::H - 1 - y, makecol24(p.r, p.g, p.b));
        }
    const std::string path = std::string(KORVANADE_FRAMES_DIR) + "/" + name + ".png";
    EXPECT_EQ(save_png(path.c_str(), bmp, nullptr), 0) << path;
    destroy_bitmap(bmp);
}

}  // namespace game_window
