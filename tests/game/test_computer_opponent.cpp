// The computer opponent at each level: its firing rhythm on the shared counter, its aim at a
// puck held still or moved by the test, its random draws, and its rest while the game waits.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "src/korvanade.h"
#include "tests/game/match_fixture.h"

using match_fixture::MatchTest;
using M = MatchTestAccess;

namespace {

class ComputerTest : public MatchTest {
protected:
    // Both shooters' updates in the game loop's order; true when the computer fired.
    bool step()
    {
        std::size_t const before = ArenaTestAccess::bodies(*game).size();
        shooter(0).processing();
        shooter(1).processing();
        return ArenaTestAccess::bodies(*game).size() > before;
    }

    // The updates at which the computer fired, over n updates.
    std::vector<int> fire_updates(int n)
    {
        std::vector<int> fired;
        for (int u = 0; u < n; ++u)
            if (step())
                fired.push_back(u);
        return fired;
    }

    void place_puck(float x, float z)
    {
        puck().x() = x;
        puck().z() = z;
        shooter(1).set_target_puck(game->get_puck());
    }

    float angle() { return ArenaTestAccess::angle(shooter(1)); }
};

struct Level {
    MarbleShooter::AI_TYPE level;
    int interval;  // updates between shots: half the firing period
};

const Level LEVELS[] = {{MarbleShooter::AI_IDIOT, 26},
                        {MarbleShooter::AI_KEEN, 25},
                        {MarbleShooter::AI_MASTER, 21},
                        {MarbleShooter::AI_INSANE, 21}};

}  // namespace

TEST_F(ComputerTest, EachLevelFiresEveryHalfPeriodUpdates)
{
    shooter(0).set_human(true);
    for (Level const& l : LEVELS) {
        SCOPED_TRACE(l.level);
        shooter(1).set_ai(l.level);
        place_puck(0.0f, 0.0f);
        std::vector<int> const fired = fire_updates(300);
        ASSERT_GE(fired.size(), 300u / l.interval - 1);
        for (std::size_t i = 1; i < fired.size(); ++i)
            EXPECT_EQ(fired[i] - fired[i - 1], l.interval);
    }
}

TEST_F(ComputerTest, EveryLevelAimsAtAStillPuck)
{
    for (Level const& l : LEVELS) {
        SCOPED_TRACE(l.level);
        shooter(1).set_angle(0.0f);
        shooter(1).set_ai(l.level);
        place_puck(5.0f, 0.0f);
        float const bearing = shooter(1).angle_to_puck(game->get_puck());
        ASSERT_NEAR(bearing, std::atan2(5.0f, 14.0f) * 57.29578f, 1e-3f);
        float sum = 0.0f;
        for (int u = 0; u < 300; ++u) {
            step();
            if (u >= 200)
                sum += angle();
        }
        // The levels with a random error wobble around the bearing; the others settle on it.
        bool const exact = l.level == MarbleShooter::AI_KEEN || l.level == MarbleShooter::AI_INSANE;
        EXPECT_NEAR(sum / 100.0f, bearing, exact ? 1.0f : 4.0f);
        if (exact) {
            EXPECT_NEAR(angle(), bearing, 1.0f);
        }
    }
}

// The insane level leads a moving puck by 45 / 10 of its last nine steps; the keen level aims
// at the centre.
TEST_F(ComputerTest, InsaneLeadsAMovingPuckAndKeenDoesNot)
{
    for (MarbleShooter::AI_TYPE level : {MarbleShooter::AI_INSANE, MarbleShooter::AI_KEEN}) {
        SCOPED_TRACE(level);
        shooter(1).set_angle(0.0f);
        shooter(1).set_ai(level);
        place_puck(-3.0f, 0.0f);
        for (int u = 0; u < 80; ++u) {
            puck().x() += 0.05f;
            step();
        }
        tg7::Vertex3D lead = *game->get_puck();
        lead.x() += level == MarbleShooter::AI_INSANE ? 0.05f * 9.0f * 45.0f / 10.0f : 0.0f;
        EXPECT_NEAR(angle(), shooter(1).angle_to_puck(&lead), 1.5f);
    }
}

TEST_F(ComputerTest, GunHeldAtItsLimitDoesNotFire)
{
    shooter(1).set_ai(MarbleShooter::AI_KEEN);
    place_puck(30.0f, -13.0f);
    std::vector<int> fired = fire_updates(40);  // swivelling out to the limit
    fired = fire_updates(200);
    EXPECT_EQ(angle(), 40.0f);
    EXPECT_TRUE(fired.empty());
}

TEST_F(ComputerTest, RestsWhileTheGameWaits)
{
    shooter(1).set_ai(MarbleShooter::AI_IDIOT);
    place_puck(6.0f, 0.0f);
    M::state(*game) = GameLoop::WAIT;
    game_srand(5);
    int const next = game_rand();
    game_srand(5);
    EXPECT_TRUE(fire_updates(200).empty());
    EXPECT_EQ(angle(), 0.0f);
    EXPECT_EQ(game_rand(), next) << "no random numbers drawn";
}

TEST_F(ComputerTest, IdiotAndMasterDrawTwoRandomNumbersAnUpdateKeenAndInsaneNone)
{
    struct Case {
        MarbleShooter::AI_TYPE level;
        int draws;
    } const cases[] = {{MarbleShooter::AI_IDIOT, 2},
                       {MarbleShooter::AI_KEEN, 0},
                       {MarbleShooter::AI_MASTER, 2},
                       {MarbleShooter::AI_INSANE, 0}};
    shooter(0).set_human(true);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.level);
        shooter(1).set_ai(c.level);
        game_srand(9);
        std::vector<int> seq;
        for (int i = 0; i < 3; ++i)
            seq.push_back(game_rand());
        game_srand(9);
        shooter(1).processing();
        EXPECT_EQ(game_rand(), seq[c.draws]);
    }
}

// The shared counter keeps its rhythm across the points where it wraps.
TEST_F(ComputerTest, RhythmHoldsOverAVeryLongRun)
{
    shooter(0).set_human(true);
    shooter(1).set_ai(MarbleShooter::AI_KEEN);
    place_puck(0.0f, 0.0f);
    int last = -1;
    for (int u = 0; u < 60000; ++u) {
        bool const fired = step();
        if (fired) {
            if (last >= 0) {
                ASSERT_EQ(u - last, 25) << "update " << u;
            }
            last = u;
        }
        shooter(1).clear_marbles();
        while (ArenaTestAccess::bodies(*game).size() > 1) {
            delete ArenaTestAccess::bodies(*game).back();
            ArenaTestAccess::bodies(*game).pop_back();
        }
    }
}
