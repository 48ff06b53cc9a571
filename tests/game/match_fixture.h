#ifndef KORVANADE_TESTS_GAME_MATCH_FIXTURE_H
#define KORVANADE_TESTS_GAME_MATCH_FIXTURE_H

// A match without an arena: the bodies' fixture with both shooters and a puck in the game, and
// access to the match's private state and steps.

#include <memory>

#include "tests/game/arena_fixture.h"

struct MatchTestAccess {
    static void processing(GameLoop& g) { g.processing(); }
    static void compose_frame(GameLoop& g) { g.compose_frame(); }  // the frame, without the flip
    static void input(GameLoop& g) { g.input(); }
    static void reset_puck(GameLoop& g, bool fade_in) { g.reset_puck(fade_in); }
    static void apply_menu_line(GameLoop& g, MenuLines& lines) { g.apply_menu_line(lines); }
    static void set_shooters(GameLoop& g, MarbleShooter* p1, MarbleShooter* p2)
    {
        g.marble_shooter[0] = p1;
        g.marble_shooter[1] = p2;
    }

    static GameLoop::State& state(GameLoop& g) { return g.game_state; }
    static float& game_alpha(GameLoop& g) { return g.game_alpha; }
    static float& score_alpha(GameLoop& g) { return g.score_alpha; }
    static float& ptext_t(GameLoop& g) { return g.ptext_t; }
    static float& ptext_dt(GameLoop& g) { return g.ptext_dt; }
    static unsigned int& show_pressure_text(GameLoop& g) { return g.show_pressure_text; }
    static unsigned int& p1_score(GameLoop& g) { return g.p1_score; }
    static unsigned int& p2_score(GameLoop& g) { return g.p2_score; }
    static unsigned int& game_point_count(GameLoop& g) { return g.game_point_count; }
    static int& lightning_flash(GameLoop& g) { return g.lightning_flash; }
    static int& num_lgtn_flashes(GameLoop& g) { return g.num_lgtn_flashes; }
    static bool& lightning_on(GameLoop& g) { return g.lightning_on; }
    static bool& new_unlock(GameLoop& g) { return g.new_unlock; }
    static bool& marble_size_unlocked(GameLoop& g) { return g.marble_size_unlocked; }
    static bool& motion_mode_unlocked(GameLoop& g) { return g.motion_mode_unlocked; }
    static bool& dynamite_on(GameLoop& g) { return g.dynamite_on; }
    static bool& stenciling_on(GameLoop& g) { return g.stenciling_on; }
    static bool& reflections_on(GameLoop& g) { return g.reflections_on; }
    static GameLoop::PuckPos& puck_position(GameLoop& g) { return g.puck_position; }
    static GameLoop::ArenaTheme& arena_theme(GameLoop& g) { return g.arena_theme; }
    static tg7::Camera& cam(GameLoop& g) { return g.cam; }
    static TitleScreen*& title(GameLoop& g) { return g.title; }
    static Controller& controller1(GameLoop& g) { return g.controller1; }
};

namespace match_fixture {

// The bodies' fixture with shooters at both ends, a puck at the centre and the arena shown
// (game_alpha 1), in play unless a test sets another state.
class MatchTest : public arena_fixture::BodiesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One logic update at the next logic_time.
    void update();
    void updates(int n);

    MarbleShooter& shooter(int i) { return *ArenaTestAccess::shooter(*game, i); }
    Puck& puck() { return const_cast<Puck&>(*game->get_puck()); }
    GameLoop::State state() { return MatchTestAccess::state(*game); }
};

}  // namespace match_fixture

#endif
