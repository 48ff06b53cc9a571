// Frames of the arena in the game's own window, composed as the game composes them and read back
// from the back buffer: each case sets a state of the match through the game's members, draws the
// frame and compares it with the frame of plain play from the play position, so that what the
// state adds (score digits, the warning, the winner's text, the flash, the title behind a
// cross-fade) stands out as the pixels that changed. The frames are kept as PNG images in the
// build's frames folder.

#include "korvanade.h"
#include "marbleshooter.h"
#include "titlescreen.h"
#include "tests/game/match_fixture.h"
#include "tests/game/title_frame.h"
#include "tests/game/xvfb/game_window.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using title_frame::Picture;
using title_frame::Pixel;

// [x0, x1) x [y0, y1) in overlay units, origin at the bottom left.
struct Rect {
    int x0, y0, x1, y1;
};

const Rect WHOLE = {0, 0, 640, 480};
// Seen from the play position, player 1's end of the field is near and low, player 2's far and high;
// the score digits stand beside the field, player 1's on the left and player 2's on the right.
const Rect P1_SCORE_QUARTER = {0, 0, 320, 240};
const Rect P2_SCORE_QUARTER = {320, 240, 640, 480};
// The bottom and top centre of the overlay, where "Pressure!" stands for player 1 and player 2.
const Rect BOTTOM_CENTRE = {120, 0, 520, 120};
const Rect TOP_CENTRE = {120, 360, 520, 480};
// Corners of the view where only the sky shows.
const Rect SKY_CORNERS[] = {{0, 400, 150, 480}, {490, 400, 640, 480}};

const int CHANGED = 40;  // a channel that moved by more than this was drawn over

bool changed(Pixel a, Pixel b)
{
    return std::abs(a.r - b.r) > CHANGED || std::abs(a.g - b.g) > CHANGED || std::abs(a.b - b.b) > CHANGED;
}

bool blue(Pixel p)
{
    return p.b > p.r + 80 && p.b > p.g + 80;
}

bool red(Pixel p)
{
    return p.r > p.g + 80 && p.r > p.b + 80;
}

bool gold(Pixel p)
{
    return p.r > 150 && p.g > 90 && p.r - p.g < 80 && p.g > p.b + 60;
}

// The pixels of r that the frame drew over the base frame in a colour that passes the test.
template <class Colour>
int drawn(Picture const& base, Picture const& frame, Rect r, Colour colour)
{
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
            n += changed(base.at(x, y), frame.at(x, y)) && colour(frame.at(x, y)) ? 1 : 0;
    return n;
}

// Mean over every channel of every pixel of |frame - expected(pixel, channel)|.
double mean_error(Picture const& frame, std::function<double(int x, int y, int channel)> const& expected)
{
    double sum = 0;
    for (int y = 0; y < WHOLE.y1; ++y)
        for (int x = 0; x < WHOLE.x1; ++x) {
            const Pixel p = frame.at(x, y);
            const int got[3] = {p.r, p.g, p.b};
            for (int c = 0; c < 3; ++c)
                sum += std::abs(got[c] - expected(x, y, c));
        }
    return sum / (3.0 * WHOLE.x1 * WHOLE.y1);
}

int channel(Pixel p, int c)
{
    return c == 0 ? p.r : c == 1 ? p.g : p.b;
}

class ArenaWindowTest : public GameWindowTest {
protected:
    void TearDown() override
    {
        delete MatchTestAccess::title(*game);
        MatchTestAccess::title(*game) = nullptr;
        GameWindowTest::TearDown();
    }

    // Plain play from the play position, as after the intro flight: no score, warning, flash or
    // title; the computer is player 2; the arena's lights as they are once the title has gone.
    void play()
    {
        GameLoop& g = *game;
        delete MatchTestAccess::title(g);
        MatchTestAccess::title(g) = nullptr;
        MatchTestAccess::state(g) = GameLoop::PLAY;
        MatchTestAccess::game_alpha(g) = 1.0f;
        MatchTestAccess::cam(g).set_position(tg7::Vertex3D(0.0f, 20.0f, 32.59f));
        MatchTestAccess::score_alpha(g) = 0.0f;
        MatchTestAccess::show_pressure_text(g) = 0;
        MatchTestAccess::ptext_t(g) = 0.0f;
        MatchTestAccess::lightning_flash(g) = 0;
        MatchTestAccess::p1_score(g) = 0;
        MatchTestAccess::p2_score(g) = 0;
        MatchTestAccess::game_point_count(g) = 5;
        ArenaTestAccess::shooter(g, 1)->set_human(false);
        logic_time = 0;
        ArenaTestAccess::scene(g)->resend_lights();
        glDisable(GL_LIGHT3);
    }

    Picture frame(std::string const& name)
    {
        MatchTestAccess::compose_frame(*game);
        read_back_buffer();
        game_window::save_png(picture, "arena_" + name);
        return picture;
    }
};

// Each case: the state set over plain play, and what its frame must show against plain play's.
struct Case {
    const char* name;
    std::function<void(GameLoop&)> set;
    std::function<void(Picture const& play, Picture const& frame)> expect;
};

TEST_F(ArenaWindowTest, WhatEachStateOfTheMatchDraws)
{
    using A = MatchTestAccess;
    const float PULSE_FULL = 1.5707963f;  // sin = 1: the warning at full strength

    auto scores = [](unsigned int p1, unsigned int p2) {
        return [p1, p2](GameLoop& g) {
            A::score_alpha(g) = 1.0f;
            A::p1_score(g) = p1;
            A::p2_score(g) = p2;
        };
    };
    // Player 1's digit in blue beside the near end on the left, player 2's in red beside the far
    // end on the right. Which digit each side shows is told after the table, by the ink of a 1
    // against that of an 8 in the same place.
    std::map<unsigned int, int> p1_ink, p2_ink;  // by the digit shown
    auto expect_scores = [&p1_ink, &p2_ink](unsigned int p1, unsigned int p2) {
        return [&p1_ink, &p2_ink, p1, p2](Picture const& play, Picture const& f) {
            p1_ink[p1] = drawn(play, f, P1_SCORE_QUARTER, blue);
            p2_ink[p2] = drawn(play, f, P2_SCORE_QUARTER, red);
            EXPECT_GT(p1_ink[p1], 150);
            EXPECT_LT(drawn(play, f, WHOLE, blue) - p1_ink[p1], 10);
            EXPECT_GT(p2_ink[p2], 60);
            EXPECT_LT(drawn(play, f, WHOLE, red) - p2_ink[p2], 10);
        };
    };
    auto pressure = [PULSE_FULL](unsigned int side) {
        return [side, PULSE_FULL](GameLoop& g) {
            A::show_pressure_text(g) = side;
            A::ptext_t(g) = PULSE_FULL;
        };
    };
    auto expect_pressure_at = [](Rect shown, Rect hidden) {
        return [shown, hidden](Picture const& play, Picture const& f) {
            EXPECT_GT(drawn(play, f, shown, red), 500);
            EXPECT_LT(drawn(play, f, hidden, red), 10);
        };
    };
    auto winner = [](unsigned int p1, unsigned int p2, bool p2_human) {
        return [p1, p2, p2_human](GameLoop& g) {
            A::state(g) = GameLoop::WINNER;
            A::p1_score(g) = p1;
            A::p2_score(g) = p2;
            ArenaTestAccess::shooter(g, 1)->set_human(p2_human);
        };
    };
    // The words before "wins" in the winner's colour: "Player 1 " blue, "Player 2 " red, each with
    // some 1.7 times the gold pixels of "wins"; "CPU " red, with about as many as "wins".
    auto expect_winner = [](bool (*colour)(Pixel), double lo, double hi) {
        return [colour, lo, hi](Picture const& play, Picture const& f) {
            const int words = drawn(play, f, WHOLE, colour), wins = drawn(play, f, WHOLE, gold);
            const int other = drawn(play, f, WHOLE, colour == blue ? red : blue);
            EXPECT_GT(wins, 300);
            EXPECT_LT(other, words / 20);
            EXPECT_GT(words, lo * wins) << words << " pixels of the name, " << wins << " of \"wins\"";
            EXPECT_LT(words, hi * wins) << words << " pixels of the name, " << wins << " of \"wins\"";
        };
    };

    const std::vector<Case> cases = {
        {"scores_1_8", scores(1, 8), expect_scores(1, 8)},
        {"scores_8_1", scores(8, 1), expect_scores(8, 1)},
        {"pressure_player_1", pressure(1), expect_pressure_at(BOTTOM_CENTRE, TOP_CENTRE)},
        {"pressure_player_2", pressure(2), expect_pressure_at(TOP_CENTRE, BOTTOM_CENTRE)},
        {"winner_player_1", winner(5, 3, true), expect_winner(blue, 1.3, 3.0)},
        {"winner_player_1_against_the_cpu", winner(5, 3, false), expect_winner(blue, 1.3, 3.0)},
        {"winner_player_2", winner(3, 5, true), expect_winner(red, 1.3, 3.0)},
        {"winner_cpu", winner(3, 5, false), expect_winner(red, 0.6, 1.3)},
        // Light 3 stays off, so only the flash's rectangle changes the sky: a white source with
        // the factors DST_COLOR and ONE_MINUS_DST_COLOR gives d + d (1 - d) = 2d - d².
        {"lightning_flash", [](GameLoop& g) { A::lightning_flash(g) = 1; },
         [](Picture const& play, Picture const& f) {
             for (Rect const& r : SKY_CORNERS) {
                 int off = 0, mid = 0;
                 for (int y = r.y0; y < r.y1; ++y)
                     for (int x = r.x0; x < r.x1; ++x)
                         for (int c = 0; c < 3; ++c) {
                             const double d = channel(play.at(x, y), c) / 255.0;
                             off += std::abs(channel(f.at(x, y), c) - 255.0 * (2 * d - d * d)) > 3.0 ? 1 : 0;
                             mid += d > 0.15 && d < 0.85 ? 1 : 0;
                         }
                 EXPECT_GT(mid, 1000);  // enough sky of middle brightness to tell the blend apart
                 EXPECT_EQ(off, 0);
             }
         }},
    };

    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        play();
        const Picture plain = frame("play");
        c.set(*game);
        c.expect(plain, frame(c.name));
    }
    EXPECT_GT(p1_ink[8], 1.25 * p1_ink[1]) << "player 1's side shows player 2's score";
    EXPECT_GT(p2_ink[8], 1.25 * p2_ink[1]) << "player 2's side shows player 1's score";
}

// Into the match, the frame blends the title and the arena in the window's accumulation buffer,
// showing more of the one its weight favours. The blend is compared by its place between the two
// pictures rather than by its exact values: llvmpipe accumulates in linear light, not in the
// buffer's sRGB values.
TEST_F(ArenaWindowTest, TheCrossFadeShowsMoreOfWhatItsWeightFavours)
{
    GLint accum_bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &accum_bits);
    ASSERT_GT(accum_bits, 0) << "the window has no accumulation buffer";

    play();
    const Picture arena = frame("play");
    MatchTestAccess::title(*game) = new TitleScreen(*game, false);
    MatchTestAccess::game_alpha(*game) = 0.0f;
    const Picture title = frame("title");

    for (float weight : {0.2f, 0.8f}) {
        SCOPED_TRACE("weight " + std::to_string(weight));
        MatchTestAccess::game_alpha(*game) = weight;
        const Picture fade = frame("cross_fade_" + std::to_string(int(weight * 10)));
        int outside = 0;
        for (int y = 0; y < WHOLE.y1; ++y)
            for (int x = 0; x < WHOLE.x1; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int t = channel(title.at(x, y), c), a = channel(arena.at(x, y), c);
                    const int f = channel(fade.at(x, y), c);
                    outside += f < std::min(t, a) - 4 || f > std::max(t, a) + 4 ? 1 : 0;
                }
        EXPECT_LT(outside, WHOLE.x1 * WHOLE.y1 * 3 / 200) << "values beyond both pictures";
        const double to_title = mean_error(fade, [&](int x, int y, int c) { return channel(title.at(x, y), c); });
        const double to_arena = mean_error(fade, [&](int x, int y, int c) { return channel(arena.at(x, y), c); });
        if (weight < 0.5f)
            EXPECT_LT(to_title * 1.5, to_arena) << "more of the arena than of the title";
        else
            EXPECT_LT(to_arena * 1.5, to_title) << "more of the title than of the arena";
    }
}

}  // namespace
