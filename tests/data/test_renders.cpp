// Headless renders of the content as the game draws it: the arenas and the title are not blank,
// the score digits' places show only sky, and each sky shows its pictures the right way up.

#include "tests/data/data_fixture.h"

#include "tools/make_data/content.h"
#include "tools/make_data/glyphs.h"
#include "tools/make_data/intro.h"
#include "tools/make_data/render.h"
#include "tools/make_data/world.h"

#include "tg7/src/texture.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using make_data::Image;
using make_data::Rgba;
using make_data::Theme;
namespace world = make_data::world;

// Draws arenas, sky markers and the title off screen and judges them by pixel statistics instead
// of stored reference pictures. The arena tests render the same view with and without the scene,
// so whatever differs is scenery, and score_ink tells which pixels must not differ. The marker
// tests read the direction of colour ramps, and the title tests check brightness and compare
// sampled pixels with the source picture. Most sizes are the two constants here; one title test
// sets its own.
constexpr int WIDTH = 640, HEIGHT = 480;

// Standard deviation of the pixels' brightness, the mean of the three channels. One flat colour
// gives 0, and a half black, half white image gives sqrt(0.5 - 0.25) = 0.5.
float spread(Image const& image)
{
    double sum = 0, sum2 = 0;
    int const n = image.width() * image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            Rgba const c = image.get(x, y);
            float const l = (c.r + c.g + c.b) / 3;
            sum += l;
            sum2 += l * l;
        }
    double const mean = sum / n;
    // Rounding can bring the variance of a flat image slightly below zero, and the square root
    // would then be NaN.
    return float(std::sqrt(std::max(0.0, sum2 / n - mean * mean)));
}

// The screen pixels that the inked part of any score from 0 to 15 covers for one side, as the game
// draws it: each glyph bitmap from the pen, at the side's corner, leaning back 20°, 0.1 units per
// font pixel; one pixel more around it for the outline drawn 0.1 units off.
std::vector<bool> score_ink(make_data::Font const& font, int side)
{
    std::vector<bool> ink(std::size_t(WIDTH) * HEIGHT, false);
    make_data::PlayProjection const project(WIDTH, HEIGHT);
    float const lean = world::SCORE_LEAN * 3.14159265f / 180;
    // Maps font pixels to the screen. The height y is split into y·cos(lean) upwards and
    // y·sin(lean) along z, so the digits tilt without growing taller.
    auto to_screen = [&](float fx, float fy) {
        float const x = fx * world::SCORE_SCALE, y = fy * world::SCORE_SCALE;
        return project(world::SCORE_ORIGIN[side][0] + x, world::SCORE_ORIGIN[side][1] + y * std::cos(lean),
                       world::SCORE_ORIGIN[side][2] + y * std::sin(lean));
    };
    for (int score = 0; score <= 15; ++score) {
        int pen = 0;
        for (char c : std::to_string(score)) {
            make_data::GameGlyph const g = font.game_glyph(static_cast<unsigned char>(c), world::MAIN_FONT_SIZE);
            // The left offset stays in the pen when the advance is added below, so it moves the
            // later digits too.
            pen += g.left;
            for (int j = 0; j < g.rows; ++j)
                for (int i = 0; i < g.width; ++i) {
                    // Any coverage above zero counts as ink, however faint.
                    if (g.coverage[std::size_t(j) * g.width + i] == 0)
                        continue;
                    // Each font pixel is marked as the screen box around its four projected
                    // corners, so the mask may cover slightly more than the glyph but not less.
                    float lo_x = 1e9f, lo_y = 1e9f, hi_x = -1e9f, hi_y = -1e9f;
                    for (int di = 0; di <= 1; ++di)
                        for (int dj = 0; dj <= 1; ++dj) {
                            // Glyph rows run downwards from g.top while y points up: with top 30,
                            // row 2 spans heights 28 and 27.
                            make_data::ScreenPoint const p = to_screen(float(pen + i + di), float(g.top - j - dj));
                            // A point behind the camera has no meaningful place on the screen, and
                            // the box built from it would be wrong.
                            EXPECT_TRUE(p.in_front);
                            lo_x = std::min(lo_x, p.x);
                            hi_x = std::max(hi_x, p.x);
                            lo_y = std::min(lo_y, p.y);
                            hi_y = std::max(hi_y, p.y);
                        }
                    // The extra pixel for the outline is clipped to the frame, which keeps the
                    // index into ink in range.
                    for (int y = std::max(0, int(lo_y) - 1); y <= std::min(HEIGHT - 1, int(hi_y) + 1); ++y)
                        for (int x = std::max(0, int(lo_x) - 1); x <= std::min(WIDTH - 1, int(hi_x) + 1); ++x)
                            ink[std::size_t(y) * WIDTH + x] = true;
                }
            pen += g.advance;
        }
    }
    return ink;
}

// Loads one theme's scene and sky afresh for each test and owns both.
class ArenaRender : public DataTest, public ::testing::WithParamInterface<Theme> {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        scene = data_files::load_scene(data_files::arena_scene(GetParam()));
        sky.reset(make_data::load_arena_sky(make_data::sky_file(GetParam()), GetParam()));
    }
    // Frames from two calls differ only by the flags passed, which is what lets the tests subtract
    // one from the other.
    Image render(bool with_scene, bool reflections = false)
    {
        make_data::ArenaFrame frame;
        frame.width = WIDTH;
        frame.height = HEIGHT;
        frame.scene = with_scene;
        frame.reflections = reflections;
        return make_data::render_arena(*scene, GetParam(), *sky, frame);
    }
    std::unique_ptr<tg7::Scene> scene;
    std::unique_ptr<tg7::Texture> sky;
};

TEST_P(ArenaRender, the_arena_from_the_play_camera_is_not_blank)
{
    Image const sky_only = render(false);
    Image const arena = render(true);
    Image const mirrored = render(true, true);
    ASSERT_FALSE(arena.empty());
    EXPECT_GT(spread(sky_only), 0.02f);
    EXPECT_GT(spread(arena), 0.05f);
    // the arena covers the middle of the view
    int changed = 0;
    // The middle half each way is 320 × 240 = 76800 pixels, and more than 38400 of them, half,
    // must differ in red from the bare sky.
    for (int y = HEIGHT / 4; y < 3 * HEIGHT / 4; ++y)
        for (int x = WIDTH / 4; x < 3 * WIDTH / 4; ++x)
            changed += std::fabs(arena.get(x, y).r - sky_only.get(x, y).r) > 0.02f;
    EXPECT_GT(changed, WIDTH * HEIGHT / 8);
    EXPECT_GT(spread(mirrored), 0.05f);
}

TEST_P(ArenaRender, the_score_digits_places_show_only_sky)
{
    make_data::Font font;
    ASSERT_TRUE(font.open(data_files::path("fonts/game_font.ttf")));
    Image const sky_only = render(false);
    Image const arena = render(true);
    // Each side has its own origin, so scenery may be clear of one score and still cover the
    // other.
    for (int side = 0; side < 2; ++side) {
        std::vector<bool> const ink = score_ink(font, side);
        int inked = 0, covered = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                if (!ink[std::size_t(y) * WIDTH + x])
                    continue;
                ++inked;
                Rgba const a = arena.get(x, y), s = sky_only.get(x, y);
                // The three differences are summed, which allows one step of 1/255 per channel for
                // rounding.
                if (std::fabs(a.r - s.r) + std::fabs(a.g - s.g) + std::fabs(a.b - s.b) > 3.0f / 255) {
                    // Keeps the first covered pixel, so that a failure tells where to look.
                    if (covered++ == 0) {
                        first_x = x;
                        first_y = y;
                    }
                }
            }
        // An empty mask would make the next check pass without testing anything.
        EXPECT_GT(inked, 500) << "side " << side;
        EXPECT_EQ(covered, 0) << "scenery drawn after the score covers it, side " << side << ", first at " << first_x
                              << "," << first_y;
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, ArenaRender, ::testing::Values(Theme::STORM, Theme::ISLAND),
                         [](::testing::TestParamInfo<Theme> const& info) {
                             return info.param == Theme::STORM ? std::string("storm") : std::string("island");
                         });

// The share of neighbouring pixel pairs, among those that differ smoothly, whose channel grows
// to the right (dx) or downwards (dy).
float growing_share(Image const& image, int channel, int dx, int dy)
{
    // Steps from 0.40 to 0.42 count as growing. A jump from 0.95 to 0.05, where the picture starts
    // again, is skipped, as it would count against the right direction.
    int grow = 0, fall = 0;
    for (int y = 0; y + dy < image.height(); ++y)
        for (int x = 0; x + dx < image.width(); ++x) {
            Rgba const a = image.get(x, y), b = image.get(x + dx, y + dy);
            float const va = channel == 0 ? a.r : a.g, vb = channel == 0 ? b.r : b.g;
            float const d = vb - va;
            if (std::fabs(d) > 0.15f || d == 0)  // a seam or a flat stretch
                continue;
            (d > 0 ? grow : fall) += 1;
        }
    // With no smooth steps at all the share is 0, so a blank frame fails the callers' 0.9 limit.
    return grow + fall == 0 ? 0.0f : float(grow) / float(grow + fall);
}

// Marker renders write their stored marker pictures into a scratch folder, removed afterwards.
class SkyMarker : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/korvanade_markers_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        scratch = pattern;
    }
    // rmdir removes only an empty folder, so the files go first. A marker picture under a new name
    // must be added to this list, or the folder stays behind; names that were not written do no
    // harm.
    void TearDown() override
    {
        for (char const* file : {"marker_storm_sky.png", "marker_island_sky.png", "marker_city_sky.png"})
            std::remove((scratch + "/" + file).c_str());
        ::rmdir(scratch.c_str());
    }
    std::string const& folder() const { return scratch; }
    std::string scratch;
};

// The marker's red grows left to right and its green top to bottom, as painted upright.
TEST_F(SkyMarker, the_storm_and_city_skies_show_their_pictures_upright_and_unmirrored)
{
    std::string const where = folder();
    for (make_data::SkyKind kind : {make_data::SkyKind::STORM, make_data::SkyKind::CITY}) {
        Image const frame = make_data::render_sky_marker(kind, where, WIDTH, HEIGHT);
        ASSERT_FALSE(frame.empty());
        // Channel 0 is red, compared with the pixel to the right; the next line compares channel
        // 1, green, with the pixel below.
        EXPECT_GT(growing_share(frame, 0, 1, 0), 0.9f) << "mirrored left to right";
        EXPECT_GT(growing_share(frame, 1, 0, 1), 0.9f) << "upside down";
    }
}

// Only the vertical direction is checked for this sky.
TEST_F(SkyMarker, the_island_band_shows_its_top_row_at_the_horizon)
{
    Image const frame = make_data::render_sky_marker(make_data::SkyKind::ISLAND, folder(), WIDTH, HEIGHT);
    ASSERT_FALSE(frame.empty());
    EXPECT_GT(growing_share(frame, 1, 0, 1), 0.9f) << "upside down";
}

class TitleRender : public DataTest {};

TEST_F(TitleRender, the_title_fills_its_camera_view_and_keeps_the_prompt_band_dark)
{
    std::unique_ptr<tg7::Scene> intro = data_files::load_scene(make_data::INTRO_FILE);
    tg7::Texture* picture = intro->lookup_texture(make_data::TITLE_TEXTURE);
    ASSERT_NE(picture, nullptr);
    // Nearest filtering keeps neighbouring texels from being blended into the pixels measured
    // below.
    picture->set_tex_filters(GL_NEAREST, GL_NEAREST, true);
    std::unique_ptr<tg7::Texture> sky(make_data::load_title_sky("sky_city_night.png"));
    // The two sizes differ in shape as well, 4:3 and 5:4, so the view must hold for both.
    for (auto size : {std::make_pair(640, 480), std::make_pair(1280, 1024)}) {
        make_data::TitleFrame frame;
        frame.width = size.first;
        frame.height = size.second;
        Image const title = make_data::render_title(*intro, *sky, frame);
        frame.scene = false;
        Image const sky_only = make_data::render_title(*intro, *sky, frame);
        ASSERT_FALSE(title.empty());
        EXPECT_GT(spread(title), 0.05f);
        EXPECT_GT(spread(sky_only), 0.02f);
        // The start prompt is blended white over this band of the overlay.
        float const sx = size.first / 640.0f, sy = size.second / 480.0f;
        float brightest = 0;
        // The band is measured from the bottom of a 640 × 480 overlay, while image rows count from
        // the top. It covers rows 396 to 423 at 640 × 480, and 844 to 903 at 1280 × 1024.
        for (int y = int((480 - 84) * sy); y < int((480 - 56) * sy); ++y)
            for (int x = int(204 * sx); x < int(456 * sx); ++x) {
                Rgba const c = title.get(x, y);
                brightest = std::max({brightest, c.r, c.g, c.b});
            }
        EXPECT_LT(brightest, 0.35f) << size.first << "x" << size.second;
    }
}

// The title frame shows the picture upright and unmirrored: sampled across the screen, the render
// matches the stored picture at the plane points the camera sees there.
TEST_F(TitleRender, the_picture_shows_upright_where_the_camera_looks)
{
    std::unique_ptr<tg7::Scene> intro = data_files::load_scene(make_data::INTRO_FILE);
    intro->lookup_texture(make_data::TITLE_TEXTURE)->set_tex_filters(GL_NEAREST, GL_NEAREST, true);
    std::unique_ptr<tg7::Texture> sky(make_data::load_title_sky("sky_city_night.png"));
    Image picture;
    ASSERT_TRUE(make_data::read_png(data_files::path("textures/title.png"), picture));
    make_data::TitleFrame frame;
    frame.width = WIDTH;
    frame.height = HEIGHT;
    Image const title = make_data::render_title(*intro, *sky, frame);
    // Half the height the camera sees on the plane z = 0: the eye's distance times the tangent of
    // half the vertical angle.
    float const half_h = world::TITLE_EYE[2] * std::tan(world::FOV_Y / 2 * 3.14159265f / 180);
    float const half_w = half_h * WIDTH / HEIGHT;
    float const texels = make_data::TITLE_SIZE / world::PICTURE_WIDTH;
    int matched = 0, samples = 0;
    for (int sy = 10; sy < HEIGHT; sy += 23)
        for (int sx = 10; sx < WIDTH; sx += 29) {
            // Takes the pixel's centre, hence the 0.5, from the left edge of the view to the
            // right. The next line runs from the top edge down, as y points up and rows go down.
            float const x = world::TITLE_EYE[0] - half_w + (sx + 0.5f) / WIDTH * 2 * half_w;
            float const y = world::TITLE_EYE[1] + half_h - (sy + 0.5f) / HEIGHT * 2 * half_h;
            int const column = int(x * texels), row = int((world::PICTURE_HEIGHT - y) * texels);
            // The best of 3 × 3 texels is taken, since rounding can land one texel off. The start
            // of 1 is the largest mean difference there can be.
            float best = 1;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    Rgba const a = title.get(sx, sy), b = picture.get(column + i, row + j);
                    best = std::min(best, (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b)) / 3);
                }
            ++samples;
            matched += best < 0.03f;
        }
    // The grid gives 21 rows of 22 samples, 462 in all, so at least 416 must match. The rest
    // leaves room for edges where neighbouring texels differ strongly.
    EXPECT_GT(matched, samples * 9 / 10) << matched << " of " << samples;
}

}  // namespace
