// The match rules, update by update: goals and unlocks, the score fade and the new puck, the intro
// flight, the lightning schedule, puck placement and the "Pressure!" warning.

#include <GL/glew.h>
#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "src/korvanade.h"
#include "tests/game/match_fixture.h"

using match_fixture::MatchTest;
using M = MatchTestAccess;

namespace {

// One row of the unlock table. Apart from the label and the two expectations, the fields set up
// the match before the winning goal; winner is the index passed to goal().
struct UnlockCase {
    const char* what;
    unsigned int points;
    MarbleShooter::AI_TYPE level;
    int winner;          // 0: player 1, 1: player 2
    bool two_player;
    bool dynamite;
    bool expect_marble_size;
    bool expect_motion;
};

// The first two rows are the qualifying wins: 15 points, player 1 winning against the computer, no
// dynamite, with keen giving marble size and master giving motion mode. Every later row changes
// one condition of one of those two and expects nothing, so a failing row names the condition that
// broke.
const UnlockCase UNLOCK_CASES[] = {
    {"15 vs keen", 15, MarbleShooter::AI_KEEN, 0, false, false, true, false},
    {"15 vs master", 15, MarbleShooter::AI_MASTER, 0, false, false, false, true},
    {"15 vs idiot", 15, MarbleShooter::AI_IDIOT, 0, false, false, false, false},
    {"15 vs insane", 15, MarbleShooter::AI_INSANE, 0, false, false, false, false},
    {"5 vs keen", 5, MarbleShooter::AI_KEEN, 0, false, false, false, false},
    {"10 vs master", 10, MarbleShooter::AI_MASTER, 0, false, false, false, false},
    {"player 2 wins", 15, MarbleShooter::AI_KEEN, 1, false, false, false, false},
    {"two players", 15, MarbleShooter::AI_KEEN, 0, true, false, false, false},
    {"dynamite on", 15, MarbleShooter::AI_KEEN, 0, false, true, false, false},
};

}  // namespace

// Runs the table on one shared game. goal() is called directly, so no puck has to travel and no
// update runs between rows.
TEST_F(MatchTest, WinningGoalUnlocksOnlyTheQualifyingSettings)
{
    for (UnlockCase const& c : UNLOCK_CASES) {
        SCOPED_TRACE(c.what);
        // The previous row ended in WINNER and may have set the unlock flags, so the state and all
        // three flags are put back or they would leak into this row.
        M::state(*game) = GameLoop::PLAY;
        M::new_unlock(*game) = false;
        M::marble_size_unlocked(*game) = false;
        M::motion_mode_unlocked(*game) = false;
        M::dynamite_on(*game) = c.dynamite;
        M::game_point_count(*game) = c.points;
        // Both sides stand one short of the target, so the single goal wins for whichever side the
        // row names: with 15 points, 14 and 14 become 15 to 14.
        M::p1_score(*game) = c.points - 1;
        M::p2_score(*game) = c.points - 1;
        shooter(1).set_ai(c.level);
        shooter(1).set_human(c.two_player);

        game->goal(c.winner);

        EXPECT_EQ(state(), GameLoop::WINNER);
        EXPECT_EQ(M::marble_size_unlocked(*game), c.expect_marble_size);
        EXPECT_EQ(M::motion_mode_unlocked(*game), c.expect_motion);
        EXPECT_EQ(M::new_unlock(*game), c.expect_marble_size || c.expect_motion);
    }
}

// The unlock itself outlives the match, while the notice belongs to the win that first earned it.
// A repeat win must therefore leave new_unlock down although the same conditions hold.
TEST_F(MatchTest, SecondQualifyingWinDoesNotRaiseTheNoticeAgain)
{
    M::game_point_count(*game) = 15;
    shooter(1).set_ai(MarbleShooter::AI_KEEN);
    shooter(1).set_human(false);
    M::p1_score(*game) = 14;
    game->goal(0);
    ASSERT_TRUE(M::new_unlock(*game));
    ASSERT_TRUE(M::marble_size_unlocked(*game));

    M::new_unlock(*game) = false;  // the partial reset after the match clears it
    M::state(*game) = GameLoop::PLAY;
    M::p1_score(*game) = 14;
    game->goal(0);
    EXPECT_FALSE(M::new_unlock(*game));
    EXPECT_TRUE(M::marble_size_unlocked(*game));
}

TEST_F(MatchTest, GoalScoresAndWaitsWithEveryBodyFading)
{
    M::game_point_count(*game) = 5;
    game->goal(1);
    EXPECT_EQ(M::p2_score(*game), 1u);
    EXPECT_EQ(M::p1_score(*game), 0u);
    EXPECT_EQ(state(), GameLoop::WAIT);
    // The fade takes 0.005 per update, so starting at 2.0 rather than 1.0 is what gives the score
    // its 400 or so updates on screen.
    EXPECT_EQ(M::score_alpha(*game), 2.0f);
    EXPECT_TRUE(game->is_waiting());
}

// The score shows for 400 updates after a goal and is gone on the 401st; the bodies are gone by
// then, and only at that update does the new puck come, fading in, after which play resumes.
TEST_F(MatchTest, ScoreFadesOverFourHundredAndOneUpdatesThenANewPuckFadesIn)
{
    shooter(1).set_human(true);  // no computer fire in the way
    game->goal(0);
    // 400 steps of 0.005 make 2.0 on paper, but the float value of 0.005 lies slightly below it,
    // so a tiny positive rest survives the 400th update. Changing the step or the start value
    // moves this boundary.
    for (int u = 1; u <= 400; ++u) {
        update();
        ASSERT_GT(M::score_alpha(*game), 0.0f) << "update " << u;
        ASSERT_EQ(state(), GameLoop::WAIT);
    }
    // Checked before the next update so that the one body found after it can only be the new puck,
    // not a leftover.
    EXPECT_TRUE(ArenaTestAccess::bodies(*game).empty());
    update();
    EXPECT_EQ(M::score_alpha(*game), 0.0f);
    ASSERT_EQ(ArenaTestAccess::bodies(*game).size(), 1u);
    EXPECT_NE(game->get_puck(), nullptr);
    updates(85 + 2);  // the fade-in lasts a second, then the puck calls ready()
    EXPECT_EQ(state(), GameLoop::PLAY);
}

// The goal takes player 1 from 4 to 5 of 5. The 600 updates run well past the 401st, when an
// ordinary goal would have brought the next puck.
TEST_F(MatchTest, WinnerBringsNoNewPuck)
{
    M::game_point_count(*game) = 5;
    M::p1_score(*game) = 4;
    shooter(1).set_human(true);
    game->goal(0);
    ASSERT_EQ(state(), GameLoop::WINNER);
    updates(600);
    EXPECT_TRUE(ArenaTestAccess::bodies(*game).empty());
    EXPECT_EQ(state(), GameLoop::WINNER);
}

// From the start height 1.1 the camera rises 0.1 per update and the spiral begins on the 109th;
// three seconds of 85 updates later the camera stands at the play position.
TEST_F(MatchTest, IntroRisesFor109UpdatesThenSpiralsForThreeSeconds)
{
    M::state(*game) = GameLoop::INTRO_1;
    // 108 rises of 0.1 take the camera from 1.1 to about 11.9; the next one brings it to about
    // 12.0, where the state changes.
    for (int u = 1; u <= 108; ++u) {
        update();
        ASSERT_EQ(state(), GameLoop::INTRO_1) << "update " << u;
    }
    update();
    ASSERT_EQ(state(), GameLoop::INTRO_2);
    int const spiral_start = logic_time;

    update();
    EXPECT_EQ(M::score_alpha(*game), 1.0f - 0.005f);  // set by the spiral, then one fade step
    tg7::Vertex3D p = M::cam(*game).get_position();
    EXPECT_GT(p.y(), 12.0f);
    EXPECT_LT(p.y(), 12.1f);

    // The limit is exclusive: at 255 ticks t is exactly 255 / 85 = 3 and the spiral must still be
    // running, so the loop asserts INTRO_2 on that tick too.
    while (logic_time < spiral_start + 255) {
        update();
        ASSERT_EQ(state(), GameLoop::INTRO_2);
    }
    update();  // t = 256 / 85 > 3
    EXPECT_EQ(state(), GameLoop::PLAY);
    p = M::cam(*game).get_position();
    // The coordinates are compared exactly, so the flight has to finish on the play position
    // itself and not on a spiral point close to it.
    EXPECT_EQ(p.x(), 0.0f);
    EXPECT_EQ(p.y(), 20.0f);
    EXPECT_EQ(p.z(), 32.59f);
}

// game_alpha is the arena's opacity. At 0 the intro must stand still, and the smallest visible
// amount is enough to let it take one 0.1 step, from 1.1 to 1.2.
TEST_F(MatchTest, CameraRisesDuringTheCrossFadeButNothingMovesWhileOnlyTheTitleShows)
{
    M::state(*game) = GameLoop::INTRO_1;
    M::game_alpha(*game) = 0.0f;
    update();
    EXPECT_NEAR(M::cam(*game).get_position().y(), 1.1f, 1e-6f);
    M::game_alpha(*game) = 0.01f;
    update();
    EXPECT_NEAR(M::cam(*game).get_position().y(), 1.2f, 1e-5f);
}

// With a seeded generator over many bursts: every flash lasts six ticks, the first flash of a
// burst starts only in the first ten ticks of each 200, a burst has one to four flashes, and light
// 3 is lit exactly while a flash is.
TEST_F(MatchTest, LightningFollowsItsSchedule)
{
    M::arena_theme(*game) = GameLoop::ARENA_STORM;
    M::lightning_on(*game) = true;
    shooter(1).set_human(true);
    logic_time = 2000;
    game_srand(12345);
    // lit_since holds the tick at which the current flash was first seen, or -1 while it is dark;
    // the loop uses it to spot both edges of a flash.
    int flashes = 0, bursts = 0, lit_since = -1, burst_left = 0;
    for (int u = 0; u < 40000; ++u) {
        // Read before the update: a zero here together with a flash afterwards means a new burst
        // has begun, whereas a non-zero count means the flash continues a burst already under way.
        int const before = M::num_lgtn_flashes(*game);
        update();
        int const flash = M::lightning_flash(*game);
        bool const lit = glIsEnabled(GL_LIGHT3) == GL_TRUE;
        ASSERT_EQ(lit, flash != 0);
        if (flash != 0 && lit_since < 0) {
            lit_since = logic_time;
            ++flashes;
            if (before == 0) {
                ++bursts;
                ASSERT_LE(logic_time % 200, 9);
                burst_left = M::num_lgtn_flashes(*game);
                ASSERT_GE(burst_left, 1);
                ASSERT_LE(burst_left, 4);
            }
        } else if (flash == 0 && lit_since >= 0) {
            // Measured from the first lit tick to the first dark one, so a flash seen from 2003 to
            // 2008 goes dark at 2009 and gives 6.
            ASSERT_EQ(logic_time - lit_since, 6);
            lit_since = -1;
        }
    }
    // 40000 updates span 200 windows of 200 ticks, so this asks for a burst in just over a tenth
    // of them. The next check needs at least one burst with more than one flash.
    EXPECT_GT(bursts, 20);
    EXPECT_GT(flashes, bursts);
    EXPECT_EQ(M::game_point_count(*game), 5u);
}

TEST_F(MatchTest, NoLightningWhenOffOrInTheFirstIntroStage)
{
    M::lightning_on(*game) = false;
    shooter(1).set_human(true);
    for (int u = 0; u < 2000; ++u)
        update();
    EXPECT_EQ(M::lightning_flash(*game), 0);
    M::lightning_on(*game) = true;
    M::state(*game) = GameLoop::INTRO_1;
    // 100 updates stay below the 109 that the rise takes from its start height, so the run does
    // not reach the spiral.
    for (int u = 0; u < 100; ++u)
        update();
    EXPECT_EQ(M::num_lgtn_flashes(*game), 0);
}

TEST_F(MatchTest, NewPuckIsPlacedByTheSetting)
{
    struct Case {
        GameLoop::PuckPos setting;
        bool random_x;
        bool drifts;
    } const cases[] = {{GameLoop::PP_CENTER, false, false},
                       {GameLoop::PP_RANDOM, true, false},
                       {GameLoop::PP_MOVING, true, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.setting);
        game_srand(77);
        // Draws the two numbers in advance, then seeds again so that reset_puck gets the same
        // ones. This ties the test to the order of the draws: the first places the puck, the
        // second sets its drift.
        float const r1 = static_cast<float>(game_rand()) / GAME_RAND_MAX;
        float const r2 = static_cast<float>(game_rand()) / GAME_RAND_MAX;
        game_srand(77);
        M::puck_position(*game) = c.setting;
        M::reset_puck(*game, false);
        Puck const& p = *game->get_puck();
        // The draw from 0 to 1 maps to x from -8 to 8, so 0.5 is the centre; the drift below maps
        // likewise to -0.15 to 0.15.
        EXPECT_NEAR(p.x(), c.random_x ? 16.0f * r1 - 8.0f : 0.0f, 1e-5f);
        EXPECT_EQ(p.y(), 0.0f);
        EXPECT_EQ(p.z(), 0.0f);
        EXPECT_NEAR(p.get_delta().x(), c.drifts ? 0.3f * r2 - 0.15f : 0.0f, 1e-6f);
        EXPECT_EQ(ArenaTestAccess::bodies(*game).size(), 1u);  // the old puck is gone
        // Shooter 0 keeps its own list of puck positions, whose front must match the new puck and
        // not the replaced one.
        EXPECT_EQ(ArenaTestAccess::puck_positions(shooter(0)).front().distance(p), 0.0f);
    }
}

TEST_F(MatchTest, MovingPuckDriftsFromTheFirstUpdate)
{
    M::puck_position(*game) = GameLoop::PP_MOVING;
    shooter(1).set_human(true);
    // A draw near the middle can give a drift of zero, which would make the final check
    // meaningless, so seeds are tried until the puck really moves sideways.
    for (unsigned int seed = 1; seed < 50; ++seed) {
        game_srand(seed);
        M::reset_puck(*game, false);
        if (game->get_puck()->get_delta().x() != 0.0f)
            break;
    }
    float const x0 = game->get_puck()->x();
    update();
    EXPECT_NE(game->get_puck()->x(), x0);
}

namespace {

// expect_show is 0 for no warning, otherwise the number of the player being warned. Positive z is
// player 1's half, negative z player 2's.
struct PressureCase {
    const char* what;
    bool two_player;
    unsigned int p1, p2, points;
    float z;
    unsigned int expect_show;
};

// A player is warned when the opponent needs one more point and the puck is more than 5 deep in
// the warned player's half. Player 2 is warned only when human. With both at match point, the
// puck's side decides.
const PressureCase PRESSURE_CASES[] = {
    {"cpu at match point, puck deep in p1's half", false, 0, 4, 5, 8.0f, 1},
    {"cpu at match point, puck just inside 5", false, 0, 4, 5, 5.0f, 0},
    {"cpu not at match point", false, 0, 3, 5, 8.0f, 0},
    {"p1 at match point against the cpu: never warned", false, 4, 0, 5, -8.0f, 0},
    {"p1 at match point, puck in p2's half, vs cpu", false, 4, 3, 5, -8.0f, 0},
    {"two players, p1 at match point, puck in p2's half", true, 4, 0, 5, -8.0f, 2},
    {"two players, p2 at match point, puck in p1's half", true, 0, 4, 5, 8.0f, 1},
    {"two players, both at match point, p2's half", true, 4, 4, 5, -10.0f, 2},
    {"two players, both at match point, p1's half", true, 4, 4, 5, 10.0f, 1},
    {"two players, nobody at match point", true, 3, 3, 5, 10.0f, 0},
};

}  // namespace

TEST_F(MatchTest, PressureWarningTable)
{
    for (PressureCase const& c : PRESSURE_CASES) {
        SCOPED_TRACE(c.what);
        shooter(0).set_human(true);
        shooter(1).set_human(c.two_player);
        M::p1_score(*game) = c.p1;
        M::p2_score(*game) = c.p2;
        M::game_point_count(*game) = c.points;
        // The text's phase grows by ptext_dt, so it restarts at zero for each row; after one
        // processing call it must equal exactly one step.
        M::ptext_t(*game) = 0.0f;
        M::state(*game) = GameLoop::PLAY;
        Puck& p = puck();
        p.z() = c.z;
        p.set_velocity(tg7::Vertex3D(0, 0, 0));
        M::processing(*game);  // same logic_time: the puck barely moves
        float const z = game->get_puck()->z();
        EXPECT_EQ(M::show_pressure_text(*game), c.expect_show);
        if (c.expect_show != 0) {
            float const d = std::fabs(z);
            // The step grows with depth, from 0.02 at distance 5 to 0.37 at 12.5. For a puck at 8:
            // (12.5 - 8) / 7.5 = 0.6, and 0.4 * 0.35 + 0.02 = 0.16.
            float const dt = (1.0f - (12.5f - d) / (0.6f * 12.5f)) * 0.35f + 0.02f;
            EXPECT_NEAR(M::ptext_dt(*game), dt, 1e-5f);
            EXPECT_NEAR(M::ptext_t(*game), dt, 1e-5f);
        } else {
            EXPECT_EQ(M::ptext_t(*game), 0.0f);
        }
    }
}

// The score and the puck still meet the warning's conditions after the switch to WAIT, so the
// state alone must take the text down and rewind its phase.
TEST_F(MatchTest, PressureWarningOnlyInPlay)
{
    M::p2_score(*game) = 4;
    puck().z() = 10.0f;
    M::processing(*game);
    ASSERT_EQ(M::show_pressure_text(*game), 1u);
    M::state(*game) = GameLoop::WAIT;
    M::processing(*game);
    EXPECT_EQ(M::show_pressure_text(*game), 0u);
    EXPECT_EQ(M::ptext_t(*game), 0.0f);
}

TEST_F(MatchTest, ShootersAimButCannotFireWhileWaiting)
{
    shooter(1).set_human(true);
    M::state(*game) = GameLoop::WAIT;
    key[KEY_LEFT] = 1;
    key[KEY_SPACE] = 1;
    std::size_t const bodies = ArenaTestAccess::bodies(*game).size();
    M::input(*game);
    EXPECT_GT(ArenaTestAccess::angle(shooter(0)), 0.0f);
    EXPECT_EQ(ArenaTestAccess::bodies(*game).size(), bodies);
    // The press was spent: back in play, holding fire does not shoot.
    M::state(*game) = GameLoop::PLAY;
    M::input(*game);
    EXPECT_EQ(ArenaTestAccess::bodies(*game).size(), bodies);
    // Fire acts on a fresh press, so input() has to see the key up once before the next press
    // counts; without this pass the key would still look held.
    key[KEY_SPACE] = 0;
    M::input(*game);
    key[KEY_SPACE] = 1;
    M::input(*game);
    EXPECT_EQ(ArenaTestAccess::bodies(*game).size(), bodies + 1);
}
