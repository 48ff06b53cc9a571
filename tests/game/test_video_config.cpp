// The video configuration and the pure parts of the mode set: sizes, colour depth and the list of
// missing OpenGL capabilities.

#include "korvanade.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Config {
    ScreenResolution sr;
    bool windowed;
};

// Starts from SR_NO_CHANGE, which no case expects, so a getter that left its arguments untouched
// would fail the comparison.
Config current()
{
    Config c{SR_NO_CHANGE, false};
    get_video_config(c.sr, c.windowed);
    return c;
}

}  // namespace

TEST(VideoConfig, SetKeepsWhatItIsToldToKeep)
{
    struct Case {
        Config start;
        ScreenResolution sr;
        // The switch has three outcomes: negative keeps the current setting (-1 and -5), zero
        // turns windowed off, and positive turns it on (1 and 7).
        int windowed;
        Config expected;
    };
    const Case cases[] = {
        {{SR_800_600, true}, SR_NO_CHANGE, -1, {SR_800_600, true}},
        {{SR_800_600, true}, SR_1024_768, -1, {SR_1024_768, true}},
        {{SR_800_600, false}, SR_1024_768, -1, {SR_1024_768, false}},
        {{SR_640_480, true}, SR_NO_CHANGE, 0, {SR_640_480, false}},
        {{SR_640_480, false}, SR_NO_CHANGE, 1, {SR_640_480, true}},
        {{SR_640_480, false}, SR_NO_CHANGE, 7, {SR_640_480, true}},
        {{SR_640_480, true}, SR_NO_CHANGE, -5, {SR_640_480, true}},
        {{SR_1280_1024, true}, SR_320_240, 0, {SR_320_240, false}},
    };
    for (const Case& c : cases) {
        // Setting both values first makes a case independent of the one before it; the second call
        // is the one under test.
        set_video_config(c.start.sr, c.start.windowed ? 1 : 0);
        set_video_config(c.sr, c.windowed);
        const Config got = current();
        EXPECT_EQ(got.sr, c.expected.sr) << c.sr << ", " << c.windowed;
        EXPECT_EQ(got.windowed, c.expected.windowed) << c.sr << ", " << c.windowed;
    }
    // The configuration outlives this test, so it is left at a definite state instead of the last
    // case's 320 by 240.
    set_video_config(SR_800_600, 1);
}

TEST(VideoConfig, ScreenSizes)
{
    struct Case {
        // A plain int, so that values outside the listed modes, 6 and -1, can be cast and passed
        // in.
        int code;
        bool is_mode;
        int width, height;
    };
    const Case cases[] = {
        {SR_320_240, true, 320, 240},     {SR_640_480, true, 640, 480},
        {SR_800_600, true, 800, 600},     {SR_1024_768, true, 1024, 768},
        {SR_1280_1024, true, 1280, 1024}, {SR_NO_CHANGE, false, 0, 0},
        {6, false, 0, 0},                 {-1, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The -1 start values prove that a code that is no mode has both sizes written as 0, not
        // merely left alone.
        int w = -1, h = -1;
        EXPECT_EQ(screen_size(static_cast<ScreenResolution>(c.code), w, h), c.is_mode) << c.code;
        EXPECT_EQ(w, c.width) << c.code;
        EXPECT_EQ(h, c.height) << c.code;
    }
}

TEST(VideoConfig, ColourDepthIsTheDesktopsAboveSixteenBits)
{
    // Pairs of desktop depth and expected depth: 16 is the floor, so 15 gives 16, while 24 stays
    // 24.
    const int cases[][2] = {{0, 16}, {8, 16}, {15, 16}, {16, 16}, {24, 24}, {32, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(mode_color_depth(c[0]), c[1]) << c[0];
}

TEST(VideoConfig, MissingCapabilitiesInTheirOrder)
{
    // A buffer counts as missing at 0 bits, and 1 bit is enough. The last case lacks everything
    // and so fixes the order of the lines: extension, stencil, accumulation, version.
    struct Case {
        bool mirrored;
        int stencil, accum;
        float version;
        std::string expected;
    };
    const Case cases[] = {
        {true, 8, 16, 4.5f, ""},
        {true, 8, 16, 1.3f, ""},  // exactly 1.3 passes
        {true, 8, 16, 1.2f, "OpenGL version 1.3 or better!\n"},
        {true, 8, 0, 2.1f, "Accumulation Buffer\n"},
        {true, 0, 16, 2.1f, "Stencil Buffer\n"},
        {false, 1, 1, 1.3f, "Extension: ARB_texture_mirrored_repeat\n"},
        {false, 0, 0, 1.1f,
         "Extension: ARB_texture_mirrored_repeat\nStencil Buffer\nAccumulation Buffer\n"
         "OpenGL version 1.3 or better!\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(missing_gl_capabilities(c.mirrored, c.stencil, c.accum, c.version), c.expected)
            << c.mirrored << " " << c.stencil << " " << c.accum << " " << c.version;
}
