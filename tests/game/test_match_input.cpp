// The controllers in a match: leaving it with player 1's cancel button (the held press is spent),
// the fade-out and the partial reset, and the menu values applied by their line names.

#include <GL/glew.h>
#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "src/controller.h"
#include "src/korvanade.h"
#include "tests/game/match_fixture.h"

using match_fixture::MatchTest;
using M = MatchTestAccess;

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

// The open window's lines as the title screen would report and rewrite them.
class FakeLines : public MenuLines {
public:
    FakeLines(std::string n, int v) : name(std::move(n)), value(v) {}
    void get_current_menu_value(std::string& n, int& v) const override
    {
        n = name;
        v = value;
    }
    void set_current_menu_value(int v) override { current_writes.push_back(v); }
    void set_menu_value(int pos, int v) override { line_writes.emplace_back(pos, v); }

    std::string name;
    int value;
    std::vector<int> current_writes;
    std::vector<std::pair<int, int>> line_writes;
};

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

TEST_F(MatchTest, MenuLinesApplyByTheirNames)
{
    struct Case {
        const char* line;
        int value;
    };
    {
        FakeLines l("Play to", 2);
        M::apply_menu_line(*game, l);
        EXPECT_EQ(M::game_point_count(*game), 15u);
        FakeLines l2("Play to", 0);
        M::apply_menu_line(*game, l2);
        EXPECT_EQ(M::game_point_count(*game), 5u);
    }
    {
        FakeLines l("Opponent Level", MarbleShooter::AI_MASTER);
        M::apply_menu_line(*game, l);
        EXPECT_EQ(shooter(1).get_ai(), MarbleShooter::AI_MASTER);
        FakeLines human("Opponent", 1);
        M::apply_menu_line(*game, human);
        EXPECT_TRUE(shooter(1).is_human());
        FakeLines cpu("Opponent", 0);
        M::apply_menu_line(*game, cpu);
        EXPECT_FALSE(shooter(1).is_human());
    }
    for (Case const& c : {Case{"Shadows", OFF}, Case{"Flash Lightning", OFF}, Case{"Environment Mapping", OFF},
                          Case{"Dynamite", ON}, Case{"Beach balls", ON}}) {
        SCOPED_TRACE(c.line);
        FakeLines l(c.line, c.value);
        M::apply_menu_line(*game, l);
    }
    EXPECT_FALSE(game->shadows_enabled());
    EXPECT_FALSE(game->lightning_enabled());
    EXPECT_FALSE(game->env_mapping_enabled());
    EXPECT_TRUE(game->dynamite_enabled());
    EXPECT_TRUE(game->beach_balls_enabled());
    {
        // The puck waiting in the arena is replaced at once.
        Puck const* before = game->get_puck();
        FakeLines l("Puck position", GameLoop::PP_RANDOM);
        M::apply_menu_line(*game, l);
        EXPECT_EQ(M::puck_position(*game), GameLoop::PP_RANDOM);
        EXPECT_NE(game->get_puck(), before);
        EXPECT_EQ(ArenaTestAccess::bodies(*game).size(), 1u);
    }
    {
        // Lines the game does not apply change nothing.
        bool const shadows = game->shadows_enabled();
        for (const char* name : {"Player1 element", "Player2 element", "Start", "Ok", "shadows"}) {
            FakeLines l(name, 0);
            M::apply_menu_line(*game, l);
            EXPECT_TRUE(l.current_writes.empty());
            EXPECT_TRUE(l.line_writes.empty());
        }
        EXPECT_EQ(game->shadows_enabled(), shadows);
        GameLoop::ElementType p1, p2;
        game->get_element_type(p1, p2);
        EXPECT_EQ(p1, GameLoop::EL_NEUTRAL);
        EXPECT_EQ(p2, GameLoop::EL_NEUTRAL);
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
