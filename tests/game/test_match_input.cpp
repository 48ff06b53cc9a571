// The controllers in a match: leaving it with player 1's cancel button (the held press is spent),
// the fade-out and the partial reset, and the menu values applied by their line names.

#include <GL/glew.h>
#include <allegro.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "src/controller.h"
#include "src/korvanade.h"
#include "src/marble.h"
#include "tests/game/match_fixture.h"

using match_fixture::MatchTest;
using M = MatchTestAccess;
using arena_fixture::ArenaTest;
using arena_fixture::FakeLines;

TEST_F(MatchTest, HeldCancelLeavesTheMatchOnceAndSpendsThePress)
{
    key[KEY_ESC] = 1;
    M::input(*game);
    TitleScreen* const title = M::title(*game);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(state(), GameLoop::QUITTING);
    // The title screen must not see the press as its own cancel once the arena has faded.
    EXPECT_FALSE(M::controller1(*game).down(Controller::CANCEL, false));

    for (int u = 0; u < 20; ++u) {  // still held: nothing further
        M::input(*game);
        update();
    }
    EXPECT_EQ(M::title(*game), title);
    EXPECT_EQ(state(), GameLoop::QUITTING);
    EXPECT_FALSE(M::controller1(*game).down(Controller::CANCEL, false));
}

TEST_F(MatchTest, CancelLeavesFromAnyStateButOnlyForPlayerOne)
{
    key[KEY_BACKSPACE] = 1;  // player 2's cancel
    M::input(*game);
    EXPECT_EQ(M::title(*game), nullptr);
    EXPECT_EQ(state(), GameLoop::PLAY);

    key[KEY_BACKSPACE] = 0;
    M::state(*game) = GameLoop::INTRO_1;
    key[KEY_ESC] = 1;
    M::input(*game);
    EXPECT_NE(M::title(*game), nullptr);
    EXPECT_EQ(state(), GameLoop::QUITTING);
}

// The arena fades out over 101 updates behind the title screen and then starts over: intro, no
// score, a fresh puck, player 1 aiming straight and player 2 at angle 1.
TEST_F(MatchTest, FadeOutEndsInAPartialReset)
{
    shooter(1).set_human(true);
    M::p1_score(*game) = 3;
    M::new_unlock(*game) = true;
    M::game_point_count(*game) = 10;
    for (int u = 0; u < 10; ++u)
        shooter(0).aim_left();
    key[KEY_ESC] = 1;
    M::input(*game);
    key[KEY_ESC] = 0;
    int updates_taken = 0;
    while (M::game_alpha(*game) > 0.0f && updates_taken < 200) {
        update();
        ++updates_taken;
    }
    EXPECT_EQ(updates_taken, 101);
    EXPECT_EQ(state(), GameLoop::INTRO_1);
    EXPECT_EQ(M::p1_score(*game), 0u);
    EXPECT_FALSE(M::new_unlock(*game));
    EXPECT_EQ(M::game_point_count(*game), 10u);  // settings are kept
    EXPECT_EQ(ArenaTestAccess::angle(shooter(0)), 0.0f);
    EXPECT_EQ(ArenaTestAccess::angle(shooter(1)), 1.0f);
    ASSERT_EQ(ArenaTestAccess::bodies(*game).size(), 1u);
    EXPECT_NE(game->get_puck(), nullptr);
    EXPECT_NEAR(M::cam(*game).get_position().y(), 1.1f, 1e-6f);
}

TEST_F(MatchTest, PlayerTwosKeysDriveOnlyAHumanSecondShooter)
{
    key[KEY_4_PAD] = 1;
    M::input(*game);
    EXPECT_EQ(ArenaTestAccess::angle(shooter(1)), 0.0f) << "the computer aims by itself";
    shooter(1).set_human(true);
    M::input(*game);
    EXPECT_GT(ArenaTestAccess::angle(shooter(1)), 0.0f);
}

namespace {

// A framebuffer of its own bound for drawing, with or without stencil bits.
class BoundFramebuffer {
public:
    explicit BoundFramebuffer(bool stencil)
    {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(2, rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 16, 16);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24, 16, 16);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
        if (stencil)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    }
    ~BoundFramebuffer()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(2, rb);
    }

private:
    GLuint fbo = 0;
    GLuint rb[2] = {0, 0};
};

struct StencilCase {
    const char* what;
    bool has_stencil;
    bool stencil_before, reflections_before;
    const char* line;
    int value;
    bool stencil_after, reflections_after;
    std::vector<int> current_writes;
    std::vector<std::pair<int, int>> line_writes;
};

const int ON = 0;
const int OFF = 1;

}  // namespace

TEST_F(MatchTest, StencilingAndReflectionsLinesKeepEachOtherTrue)
{
    StencilCase const cases[] = {
        {"reflections on without stencil bits flips back", false, false, false, "Reflections", ON, false, false,
         {OFF}, {}},
        {"stenciling on without stencil bits flips back", false, false, false, "Stenciling", ON, false, false,
         {OFF}, {{2, OFF}}},
        {"stenciling off takes reflections with it", true, true, true, "Stenciling", OFF, false, false, {},
         {{2, OFF}}},
        {"reflections on turns stenciling on", true, false, false, "Reflections", ON, true, true, {}, {{1, ON}}},
        {"reflections off leaves stenciling on", true, true, true, "Reflections", OFF, true, false, {},
         {{1, ON}}},
        {"stenciling on with stencil bits", true, false, false, "Stenciling", ON, true, false, {}, {}},
    };
    for (StencilCase const& c : cases) {
        SCOPED_TRACE(c.what);
        BoundFramebuffer fb(c.has_stencil);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        M::stenciling_on(*game) = c.stencil_before;
        M::reflections_on(*game) = c.reflections_before;
        FakeLines lines(c.line, c.value);
        M::apply_menu_line(*game, lines);
        EXPECT_EQ(M::stenciling_on(*game), c.stencil_after);
        EXPECT_EQ(M::reflections_on(*game), c.reflections_after);
        EXPECT_EQ(lines.current_writes, c.current_writes);
        EXPECT_EQ(lines.line_writes, c.line_writes);
    }
}

namespace {

// Records what reset_game_speed asks of the platform timer, as "remove" and "install 40 Hz".
class TimerRecorder : public LogicTimerBackend {
public:
    TimerRecorder() { set_logic_timer_backend(this); }
    ~TimerRecorder() override { set_logic_timer_backend(nullptr); }
    TimerRecorder(TimerRecorder const&) = delete;
    TimerRecorder& operator=(TimerRecorder const&) = delete;

    void remove(void (*proc)()) override { calls += proc == logic_timer ? "remove " : "remove another "; }
    void install(void (*proc)(), long period) override
    {
        calls += proc == logic_timer ? "install " : "install another ";
        calls += std::to_string(TIMER_CLOCK_HZ / period) + " Hz";
    }

    std::string calls;
};

// The video configuration of the process, given back when the test ends.
class VideoConfigKept {
public:
    VideoConfigKept() { get_video_config(resolution, windowed); }
    ~VideoConfigKept() { set_video_config(resolution, windowed); }
    VideoConfigKept(VideoConfigKept const&) = delete;
    VideoConfigKept& operator=(VideoConfigKept const&) = delete;

private:
    ScreenResolution resolution;
    bool windowed;
};

// Everything a menu line can change, as the game holds it: the next video set-up's mode, the
// settings, the marbles in force (detail, and the radius of a marble made now), player 2's role,
// the arena loaded and what the logic timer was asked to do since the last snapshot.
struct Held {
    ScreenResolution resolution;
    bool windowed;
    bool shadows, stenciling, reflections, lightning, env_mapping, vsync, dynamite, beach_balls;
    Marble::Resolution detail;
    float marble_radius;
    bool walls;  // the marbles bounce off the arena's walls
    GameLoop::MarbleSize size;
    GameLoop::MotionType motion;
    std::string timer;
    int points, p2_level;
    bool p2_human;
    GameLoop::ArenaTheme theme;
    bool lightning_light;  // the storm's flash light is in the loaded scene
    GameLoop::PuckPos puck_pos;
    GameLoop::ElementType element_p1, element_p2;

    static Held of(GameLoop& g, std::string const& timer_calls)
    {
        Held h;
        get_video_config(h.resolution, h.windowed);
        h.shadows = g.shadows_enabled();
        h.stenciling = g.stenciling_enabled();
        h.reflections = g.reflections_enabled();
        h.lightning = g.lightning_enabled();
        h.env_mapping = g.env_mapping_enabled();
        h.vsync = g.vsync_enabled();
        h.dynamite = g.dynamite_enabled();
        h.beach_balls = g.beach_balls_enabled();
        h.detail = Marble::get_current_resolution();
        h.marble_radius = Marble(tg7::Vertex3D(0, 0, 0), g).get_radius();
        h.walls = !ArenaTestAccess::walls().empty();
        h.size = g.get_marble_size();
        h.motion = g.get_motion_type();
        h.timer = timer_calls;
        bool p2_human = false;
        g.get_game_options(h.points, h.p2_level, p2_human, h.theme, h.puck_pos);
        h.p2_human = p2_human;
        h.lightning_light = ArenaTestAccess::lightning(g) != nullptr;
        g.get_element_type(h.element_p1, h.element_p2);
        return h;
    }

    auto tied() const
    {
        return std::tie(resolution, windowed, shadows, stenciling, reflections, lightning, env_mapping, vsync,
                        dynamite, beach_balls, detail, marble_radius, walls, size, motion, timer, points,
                        p2_level, p2_human, theme, lightning_light, puck_pos, element_p1, element_p2);
    }
    bool operator==(Held const& o) const { return tied() == o.tied(); }
    bool operator!=(Held const& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& os, Held const& h)
{
    return os << "resolution " << h.resolution << ", windowed " << h.windowed << ", shadows " << h.shadows
              << ", stenciling " << h.stenciling << ", reflections " << h.reflections << ", lightning "
              << h.lightning << ", env mapping " << h.env_mapping << ", vsync " << h.vsync << ", dynamite "
              << h.dynamite << ", beach balls " << h.beach_balls << ", detail " << h.detail << ", radius "
              << h.marble_radius << ", walls " << h.walls << ", size " << h.size << ", motion " << h.motion
              << ", timer \"" << h.timer << "\", points " << h.points << ", p2 level " << h.p2_level
              << ", p2 human " << h.p2_human << ", theme " << h.theme << ", lightning light "
              << h.lightning_light << ", puck " << h.puck_pos << ", elements " << h.element_p1 << " "
              << h.element_p2;
}

// What a line leaves of the puck waiting in the arena.
enum PuckAfter { SAME_PUCK, NEW_PUCK, NEW_ARENA };

struct LineCase {
    const char* line;
    int value;
    void (*changes)(Held&);  // what the game holds afterwards, against before; null: nothing changes
    PuckAfter puck;
};

}  // namespace

// Every line that GameLoop::input applies, in a sequence on one loaded game, each value chosen to
// differ from what the game holds before it; the stenciling and reflections lines have their own
// table above, on framebuffers with and without stencil bits.
TEST_F(ArenaTest, MenuLinesApplyByTheirNames)
{
    LineCase const cases[] = {
        // Each of the two video lines keeps what the other set, in both window modes.
        {"Video mode", 1, [](Held& h) { h.windowed = false; }, SAME_PUCK},
        {"Video resolution", SR_1024_768, [](Held& h) { h.resolution = SR_1024_768; }, SAME_PUCK},
        {"Video mode", 0, [](Held& h) { h.windowed = true; }, SAME_PUCK},
        {"Video resolution", SR_320_240, [](Held& h) { h.resolution = SR_320_240; }, SAME_PUCK},
        {"Shadows", OFF, [](Held& h) { h.shadows = false; }, SAME_PUCK},
        {"Shadows", ON, [](Held& h) { h.shadows = true; }, SAME_PUCK},
        {"Marble detail", Marble::HIGH, [](Held& h) { h.detail = Marble::HIGH; }, SAME_PUCK},
        {"Marble detail", Marble::LOW, [](Held& h) { h.detail = Marble::LOW; }, SAME_PUCK},
        {"Flash Lightning", OFF, [](Held& h) { h.lightning = false; }, SAME_PUCK},
        {"Environment Mapping", OFF, [](Held& h) { h.env_mapping = false; }, SAME_PUCK},
        {"Vertical retrace sync", ON, [](Held& h) { h.vsync = true; }, SAME_PUCK},
        {"Opponent Level", MarbleShooter::AI_MASTER, [](Held& h) { h.p2_level = MarbleShooter::AI_MASTER; },
         SAME_PUCK},
        {"Opponent", 1, [](Held& h) { h.p2_human = true; }, SAME_PUCK},
        {"Opponent", 0, [](Held& h) { h.p2_human = false; }, SAME_PUCK},
        {"Play to", 2, [](Held& h) { h.points = 15; }, SAME_PUCK},
        {"Play to", 1, [](Held& h) { h.points = 10; }, SAME_PUCK},
        {"Play to", 0, [](Held& h) { h.points = 5; }, SAME_PUCK},
        {"Puck position", GameLoop::PP_MOVING, [](Held& h) { h.puck_pos = GameLoop::PP_MOVING; }, NEW_PUCK},
        {"Puck position", GameLoop::PP_CENTER, [](Held& h) { h.puck_pos = GameLoop::PP_CENTER; }, NEW_PUCK},
        {"Motion speed", GameLoop::MT_SLOW,
         [](Held& h) {
             h.motion = GameLoop::MT_SLOW;
             h.timer = "remove install 40 Hz";
         },
         SAME_PUCK},
        {"Motion speed", GameLoop::MT_FAST,
         [](Held& h) {
             h.motion = GameLoop::MT_FAST;
             h.timer = "remove install 120 Hz";
         },
         SAME_PUCK},
        {"Motion speed", GameLoop::MT_NORMAL,
         [](Held& h) {
             h.motion = GameLoop::MT_NORMAL;
             h.timer = "remove install 85 Hz";
         },
         SAME_PUCK},
        {"Dynamite", ON, [](Held& h) { h.dynamite = true; }, SAME_PUCK},
        {"Beach balls", ON, [](Held& h) { h.beach_balls = true; }, SAME_PUCK},
        // The size keeps the detail in force (low, from above); the detail keeps the size.
        {"Marble size", GameLoop::MS_HUGE,
         [](Held& h) {
             h.size = GameLoop::MS_HUGE;
             h.marble_radius = 1.5f;
         },
         SAME_PUCK},
        {"Marble size", GameLoop::MS_SMALL,
         [](Held& h) {
             h.size = GameLoop::MS_SMALL;
             h.marble_radius = 0.15f;
         },
         SAME_PUCK},
        {"Marble detail", Marble::HIGH, [](Held& h) { h.detail = Marble::HIGH; }, SAME_PUCK},
        {"Marble size", GameLoop::MS_BIG,
         [](Held& h) {
             h.size = GameLoop::MS_BIG;
             h.marble_radius = 0.4f;
         },
         SAME_PUCK},
        // A new arena: its own lights and walls, medium detail, the marble size and player 2 kept.
        {"Arena theme", GameLoop::ARENA_ISLAND,
         [](Held& h) {
             h.theme = GameLoop::ARENA_ISLAND;
             h.lightning_light = false;
             h.detail = Marble::MEDIUM;
         },
         NEW_ARENA},
        {"Arena theme", GameLoop::ARENA_STORM,
         [](Held& h) {
             h.theme = GameLoop::ARENA_STORM;
             h.lightning_light = true;
         },
         NEW_ARENA},
        // Lines the game does not apply, and a name in another case.
        {"Player1 element", 0, nullptr, SAME_PUCK},
        {"Player2 element", 2, nullptr, SAME_PUCK},
        {"Start", 0, nullptr, SAME_PUCK},
        {"Ok", 0, nullptr, SAME_PUCK},
        {"shadows", OFF, nullptr, SAME_PUCK},
    };
    VideoConfigKept kept;
    set_video_config(SR_800_600, 1);
    TimerRecorder timer;
    make_game();

    for (LineCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.line << "\" " << c.value);
        Held expected = Held::of(*game, "");
        Held const before = expected;
        if (c.changes) {
            c.changes(expected);
            ASSERT_NE(expected, before) << "the case must ask for a change";
        }
        Puck const* const puck = game->get_puck();
        timer.calls.clear();

        FakeLines lines(c.line, c.value);
        M::apply_menu_line(*game, lines);

        EXPECT_EQ(Held::of(*game, timer.calls), expected);
        EXPECT_TRUE(lines.current_writes.empty());
        EXPECT_TRUE(lines.line_writes.empty());
        ASSERT_NE(game->get_puck(), nullptr);
        EXPECT_EQ(ArenaTestAccess::bodies(*game).size(), 1u);
        if (c.puck == SAME_PUCK) {
            EXPECT_EQ(game->get_puck(), puck);
        } else if (c.puck == NEW_PUCK) {
            EXPECT_NE(game->get_puck(), puck);
        }
    }
}

// A held Escape that left the match reaches the title screen once the arena has faded out, and
// must not quit the game there; a new press does.
TEST_F(MatchTest, HeldCancelThatLeftTheMatchDoesNotQuitFromTheTitle)
{
    key[KEY_ESC] = 1;
    for (int u = 0; u < 400; ++u) {  // the fade-out takes about 100 updates
        M::input(*game);
        update();
    }
    ASSERT_NE(M::title(*game), nullptr);
    EXPECT_EQ(M::game_alpha(*game), 0.0f);
    EXPECT_TRUE(ArenaTestAccess::loop_go(*game));

    key[KEY_ESC] = 0;
    M::input(*game);
    update();
    key[KEY_ESC] = 1;
    for (int u = 0; u < 50 && ArenaTestAccess::loop_go(*game); ++u) {
        M::input(*game);
        update();
    }
    EXPECT_FALSE(ArenaTestAccess::loop_go(*game));  // the root menu's cancel quits
}
