// Start-up, the video mode and shutdown on a real X server: the window, its OpenGL context and
// state and the timers. The whole program, from its command line to its configuration file, is
// played through in the end-to-end tests.

#include "korvanade.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

// After GoogleTest: AllegroGL brings in Xlib, whose None macro GoogleTest's headers define as a name.
#include <allegro.h>
#include <alleggl.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"
#include "tg7/src/texture.h"
#include "x11_windows.h"

namespace {

const char* const TITLE = "Korvanade";

bool shows_one_window(int width, int height)
{
    const std::vector<x11_windows::Window> w = x11_windows::viewable(TITLE);
    return w.size() == 1 && w[0].width == width && w[0].height == height;
}

bool shows_no_window()
{
    return x11_windows::viewable(TITLE).empty();
}

void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The projection of a 45 degree vertical field of view, near plane 1 and far plane 1000.
void expect_projection(double aspect)
{
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    const double f = 1.0 / std::tan(45.0 / 2.0 * M_PI / 180.0);
    const double tolerance = 1e-5;
    EXPECT_NEAR(m[0], f / aspect, tolerance);
    EXPECT_NEAR(m[5], f, tolerance);
    EXPECT_NEAR(m[10], -1001.0 / 999.0, tolerance);
    EXPECT_NEAR(m[11], -1.0, tolerance);
    EXPECT_NEAR(m[14], -2000.0 / 999.0, tolerance);
    EXPECT_NEAR(m[15], 0.0, tolerance);
}

// Starts only what the video mode needs.
class VideoModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(allegro_init(), 0);
        ASSERT_EQ(install_allegro_gl(), 0);
        ASSERT_EQ(install_timer(), 0);
    }
    void TearDown() override { allegro_exit(); }
};

}  // namespace

TEST(Startup, OpensTheGameWindowWithItsBuffersAndShutdownClosesIt)
{
    ScopedTempCwd cwd;
    CommandLine cl;
    cl.mute = true;
    apply_command_line(cl);
    testing::internal::CaptureStderr();
    init_prog();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("capabilities are missing"), std::string::npos) << err;

    EXPECT_TRUE(x11_windows::eventually([] { return shows_one_window(800, 600); }))
        << x11_windows::describe();
    ASSERT_NE(glfont, nullptr);

    GLint depth = 0, stencil = 0, accum = 0;
    GLboolean double_buffer = GL_FALSE;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_ACCUM_RED_BITS, &accum);
    glGetBooleanv(GL_DOUBLEBUFFER, &double_buffer);
    EXPECT_GE(depth, 8);
    EXPECT_GE(stencil, 8);
    EXPECT_GT(accum, 0);  // this server offers one
    EXPECT_TRUE(double_buffer);

    // The base state of setup_gl.
    GLfloat clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(std::vector<GLfloat>(clear, clear + 4), std::vector<GLfloat>(4, 0.0f));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint value = 0;
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
    EXPECT_EQ(value, GL_NICEST);
    glGetIntegerv(GL_LINE_SMOOTH_HINT, &value);
    EXPECT_EQ(value, GL_NICEST);
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    expect_projection(800.0 / 600.0);
    EXPECT_NE(glActiveTexture, nullptr);  // the OpenGL 2.0 entry points are loaded
    EXPECT_NE(glCreateShader, nullptr);

    // The scene library's textures come from data/textures through the installed loader.
    GLuint name = 0;
    glGenTextures(1, &name);
    tg7::Texture2D adopted(name);
    EXPECT_EQ(adopted.get_full_path(false), "data/textures/");
    EXPECT_THROW(tg7::Texture2D("no_such_file.png", 0, false, GL_REPEAT, GL_REPEAT),
                 tg7::Texture::exBadTexFile);

    // Both timers run.
    const int start = logic_time.load();
    EXPECT_TRUE(x11_windows::eventually([start] { return logic_time.load() >= start + 10; }));
    frame_count = 42;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (fps.load() != 42 && std::chrono::steady_clock::now() < deadline)
        sleep_ms(5);
    EXPECT_EQ(fps.load(), 42);

    shutdown_prog();
    allegro_exit();
    EXPECT_TRUE(x11_windows::eventually(shows_no_window)) << x11_windows::describe();
}

TEST_F(VideoModeTest, ANewModeReplacesTheWindowAndTheFont)
{
    set_video_config(SR_640_480, 1);
    set_video_mode();
    EXPECT_TRUE(x11_windows::eventually([] { return shows_one_window(640, 480); }))
        << x11_windows::describe();
    ASSERT_NE(glfont, nullptr);
    expect_projection(640.0 / 480.0);

    set_video_config(SR_320_240, -1);
    set_video_mode();
    EXPECT_TRUE(x11_windows::eventually([] { return shows_one_window(320, 240); }))
        << x11_windows::describe();
    EXPECT_NE(glfont, nullptr);
    expect_projection(320.0 / 240.0);
    GLint stencil = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_GE(stencil, 8);
    set_video_config(SR_800_600, 1);
}

TEST_F(VideoModeTest, ResettingWithoutAGameChangesNothing)
{
    set_video_config(SR_640_480, 1);
    set_video_mode();
    FONT* const font_before = glfont;
    set_video_config(SR_320_240, -1);
    reset_video_mode();
    EXPECT_EQ(glfont, font_before);
    sleep_ms(100);
    EXPECT_TRUE(shows_one_window(640, 480)) << x11_windows::describe();
    set_video_config(SR_800_600, 1);
}

namespace {

// The ticks counted over about a second, against the rate times the time that passed.
void expect_rate(int hz)
{
    const auto t0 = std::chrono::steady_clock::now();
    const int start = logic_time.load();
    sleep_ms(1000);
    const int ticks = logic_time.load() - start;
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - t0;
    // Allegro counts the ticks that fell due, so a busy machine runs late but loses none.
    EXPECT_NEAR(ticks, hz * seconds.count(), hz * seconds.count() / 5 + 2) << hz << " Hz";
}

}  // namespace

TEST_F(VideoModeTest, ARateChangeKeepsTheTickCount)
{
    install_int_ex(logic_timer, START_LOGIC_PERIOD);
    logic_time = 5000;
    sleep_ms(200);
    const int before = logic_time.load();
    EXPECT_GT(before, 5000);
    reset_game_speed(40);
    EXPECT_GE(logic_time.load(), before);  // no reset
    expect_rate(40);
    const int slow_end = logic_time.load();
    reset_game_speed(120);
    EXPECT_GE(logic_time.load(), slow_end);
    expect_rate(120);
    reset_game_speed(START_LOGIC_HZ);
    expect_rate(START_LOGIC_HZ);
}
