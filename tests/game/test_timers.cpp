// The timer callbacks and periods, and the game's random numbers.

#include "korvanade.h"

#include <gtest/gtest.h>

#include <vector>

// Calls the timer callbacks directly and checks the globals they change, then draws from the
// seeded generator. Counters and generator state are shared by the whole program, so each test
// sets what it needs first.
TEST(Timers, LogicPeriodsInTimerClockTicks)
{
    struct Case {
        int hz, period;
    };
    // Periods are 1193181 / hz with the fraction dropped: 40 Hz gives 29829.5, hence 29829, which
    // rounding would miss.
    const Case cases[] = {{40, 29829}, {85, 14037}, {120, 9943}, {1, 1193181}, {1193181, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(logic_timer_period(c.hz), c.period) << c.hz << " Hz";
    EXPECT_EQ(logic_timer_period(START_LOGIC_HZ), START_LOGIC_PERIOD);
}

TEST(Timers, FpsTickTakesTheFrameCountAndRestartsIt)
{
    frame_count = 57;
    fps = 3;
    fps_proc();
    EXPECT_EQ(fps.load(), 57);
    EXPECT_EQ(frame_count.load(), 0);
    // A second with no frames shows 0.
    fps_proc();
    EXPECT_EQ(fps.load(), 0);
}

TEST(Timers, LogicTickCountsOnAndIsNeverReset)
{
    logic_time = 1000;
    for (int i = 0; i < 5; ++i)
        logic_timer();
    EXPECT_EQ(logic_time.load(), 1005);
    fps_proc();
    EXPECT_EQ(logic_time.load(), 1005);
}

TEST(GameRand, StaysWithinItsRangeAndReachesBothEnds)
{
    game_srand(12345);
    int lowest = GAME_RAND_MAX;
    int highest = 0;
    std::vector<int> histogram(8, 0);
    const int draws = 400000;
    for (int i = 0; i < draws; ++i) {
        const int r = game_rand();
        // These stop the test before an out-of-range draw can index the histogram.
        ASSERT_GE(r, 0);
        ASSERT_LE(r, GAME_RAND_MAX);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
        // The + 1 keeps the top draw in bucket 7; without it GAME_RAND_MAX would give index 8,
        // past the end.
        ++histogram[r * 8 / (GAME_RAND_MAX + 1)];
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, GAME_RAND_MAX);
    // rand() / 32767 spreads evenly over 0 to 1: every eighth gets its share within 5%.
    for (int count : histogram)
        EXPECT_NEAR(count, draws / 8, draws / 8 / 20);
}

TEST(GameRand, TheSeedFixesTheSequence)
{
    // Reseeds on each call, so every sequence starts afresh from its seed.
    auto sequence = [](unsigned int seed) {
        game_srand(seed);
        std::vector<int> s;
        for (int i = 0; i < 16; ++i)
            s.push_back(game_rand());
        return s;
    };
    EXPECT_EQ(sequence(7), sequence(7));
    EXPECT_NE(sequence(7), sequence(8));
}
