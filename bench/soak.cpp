// A soak of the whole game: the computer opponent plays match after match against a player 1 who
// touches no key in a match; once a match is decided, player 1 waits a little, leaves it with
// Escape and starts the next one from the title screen, as a person at the keyboard would. It runs
// under the game's real timing: the platform library's logic timer advances logic_time at 85 a
// second and the main loop's catch-up runs the game's own input, update and frame steps.
//
// Usage: bench_soak [MINUTES] (default 30; fractions allowed). Run it under an X server (Xvfb) from
// the build folder, where data/ lies beside it. Every 10 s it samples resident memory, the logic
// updates and frames done and the longest gaps between two updates and between two frames; it
// prints a line a minute and a summary. It also reads the resident memory and the heap in use of
// every match at the same point, 5 s into its play: the first match's figures are the start-up
// figures, and the third match's are the figures once the game has warmed up, with the title
// screen and the arena each built and drawn twice. Resident memory grows by some 10 MiB over the
// first two matches, as the heap in use does: the OpenGL driver keeps the code it compiles for
// what it draws, and the allocator keeps some freed memory; memory sampled at other points
// swings with the title screen's load and release. It exits with status 1, saying why, when a
// later match's resident memory or heap exceeds the warmed-up figure by more than 5%, the logic
// rate was off 85 a second by more than 0.5%, or no logic update ran for more than a second.

#include <GL/glew.h>
#include <allegro.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/game_access.h"
#include "bench/run_folder.h"
#include "src/gameloop.h"
#include "src/gameoptions.h"
#include "src/korvanade.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every effect on, 800x600 in a window, the computer at its default level, matches to 5 points.
char const SETTINGS[] = "2 1 1 1 1 1 0 0 5 1 0 0 1 0 0 0 0 0";

double const DEFAULT_MINUTES = 30.0;
double const SAMPLE_SECONDS = 10.0;
int const SAMPLES_PER_LINE = 6;           // a printed line a minute
double const MATCH_SAMPLE_SECONDS = 5.0;  // each match's memory: this long into its play
int const WARM_UP_MATCHES = 2;            // played before the warmed-up memory figure
int const WINNER_PAUSE_UPDATES = 4 * 85;  // player 1 watches the winner's text this long
double const LOGIC_HZ = 85.0;
double const GROWTH_LIMIT_PERCENT = 5.0;
double const RATE_LIMIT_PERCENT = 0.5;
double const STALL_LIMIT_SECONDS = 1.0;

double seconds_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Resident memory of this process in MiB, or a negative value when it cannot be read.
double resident_mib()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    if (!(statm >> size >> resident))
        return -1.0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The heap memory the program holds, in MiB: what the allocator has handed out and not had back.
double heap_in_use_mib()
{
    struct mallinfo2 const m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// Counts and longest gaps over one stretch of time.
struct Stretch {
    long updates = 0;
    long frames = 0;
    double longest_update_gap = 0.0;  // seconds between two logic updates
    double longest_frame_gap = 0.0;   // seconds between two frames

    void add(Stretch const& s)
    {
        updates += s.updates;
        frames += s.frames;
        longest_update_gap = std::max(longest_update_gap, s.longest_update_gap);
        longest_frame_gap = std::max(longest_frame_gap, s.longest_frame_gap);
    }
};

struct Sample {
    double at;  // seconds since the loop began
    double rss_mib;
    Stretch stretch;  // since the sample before
    int matches;      // decided so far
};

// Watches the loop: the times of updates and frames, the samples, and the matches played.
class Soak {
public:
    explicit Soak(double seconds) : duration(seconds), start(Clock::now()), last_update(start), last_frame(start),
                                    next_sample(SAMPLE_SECONDS) {}

    void updated(GameLoop const& g)
    {
        Clock::time_point const now = Clock::now();
        if (counting) {
            ++window.updates;
            window.longest_update_gap = std::max(window.longest_update_gap, seconds_between(last_update, now));
        }
        last_update = now;

        // A match begins when the title screen is gone; its play, when the puck is first in play.
        bool const in_match = !BenchAccess::title(g);
        if (in_match && !was_in_match)
            awaiting_play = true;
        was_in_match = in_match;
        if (awaiting_play && BenchAccess::state(g) == GameLoop::PLAY) {
            awaiting_play = false;
            match_sample_due = seconds_between(start, now) + MATCH_SAMPLE_SECONDS;
        }
        bool const decided = BenchAccess::state(g) == GameLoop::WINNER;
        if (decided && !was_decided)
            ++matches;
        was_decided = decided;
    }

    // After each frame; false once the run is over.
    bool framed()
    {
        Clock::time_point const now = Clock::now();
        if (!counting) {
            // The first pass caught up with the updates owed since start-up; timing starts here.
            counting = true;
            start = last_update = now;
            last_frame = now;
            return true;
        }
        ++window.frames;
        window.longest_frame_gap = std::max(window.longest_frame_gap, seconds_between(last_frame, now));
        last_frame = now;

        double const at = seconds_between(start, now);
        if (match_sample_due >= 0.0 && at >= match_sample_due) {
            match_rss.push_back(resident_mib());
            match_heap.push_back(heap_in_use_mib());
            match_sample_due = -1.0;
        }
        if (at >= next_sample || at >= duration) {
            take_sample(at);
            next_sample += SAMPLE_SECONDS;
        }
        return at < duration;
    }

    int report() const
    {
        Stretch all;
        double peak = 0.0;
        for (Sample const& s : samples) {
            all.add(s.stretch);
            peak = std::max(peak, s.rss_mib);
        }
        double const elapsed = samples.empty() ? 0.0 : samples.back().at;
        double const final_rss = samples.empty() ? -1.0 : samples.back().rss_mib;
        double const rate = elapsed > 0.0 ? static_cast<double>(all.updates) / elapsed : 0.0;
        double const deviation = (rate / LOGIC_HZ - 1.0) * 100.0;
        std::size_t const warm = WARM_UP_MATCHES;
        Growth const rss = growth_after_warm_up(match_rss);
        Growth const heap = growth_after_warm_up(match_heap);

        std::printf("summary over %.1f s (%.1f min)\n", elapsed, elapsed / 60.0);
        print_series("resident memory", match_rss);
        print_series("heap in use", match_heap);
        for (auto const& [name, g] : {std::make_pair("resident memory", rss), std::make_pair("heap in use", heap)})
            std::printf("  %s: start-up (match 1) %.1f MiB, warmed up (match %zu) %.1f MiB, highest later %.1f MiB: "
                        "%+.2f%% over the warmed-up figure, %+.2f%% over start-up\n",
                        name, g.startup, warm + 1, g.warm, g.latest_peak, g.over_warm, g.over_startup);
        std::printf("  resident memory sampled every %.0f s: peak %.1f MiB, final %.1f MiB\n", SAMPLE_SECONDS, peak,
                    final_rss);
        std::printf("  logic rate: %ld updates in %.1f s = %.3f/s against %.0f/s, deviation %+.3f%%\n", all.updates,
                    elapsed, rate, LOGIC_HZ, deviation);
        std::printf("  frames: %ld = %.1f/s\n", all.frames, elapsed > 0.0 ? all.frames / elapsed : 0.0);
        std::printf("  longest stall: %.3f s between two logic updates, %.3f s between two frames\n",
                    all.longest_update_gap, all.longest_frame_gap);
        std::printf("  matches played: %d\n", matches);

        std::vector<std::string> failures;
        char why[160];
        if (match_rss.size() < warm + 2) {
            failures.push_back("too few matches for a memory figure after the warm-up");
        } else {
            for (auto const& [name, g] : {std::make_pair("resident memory", rss), std::make_pair("the heap", heap)}) {
                if (g.over_warm <= GROWTH_LIMIT_PERCENT)
                    continue;
                std::snprintf(why, sizeof why, "%s grew %.2f%% over the warmed-up figure (limit %.0f%%)", name,
                              g.over_warm, GROWTH_LIMIT_PERCENT);
                failures.push_back(why);
            }
        }
        if (std::fabs(deviation) > RATE_LIMIT_PERCENT) {
            std::snprintf(why, sizeof why, "the logic rate was off by %.3f%% (limit %.1f%%)", deviation,
                          RATE_LIMIT_PERCENT);
            failures.push_back(why);
        }
        if (all.longest_update_gap > STALL_LIMIT_SECONDS) {
            std::snprintf(why, sizeof why, "a stall: no logic update for %.3f s (limit %.0f s)",
                          all.longest_update_gap, STALL_LIMIT_SECONDS);
            failures.push_back(why);
        }
        if (failures.empty()) {
            std::printf("result: ok\n");
            return 0;
        }
        for (std::string const& f : failures) {
            std::printf("result: FAILED, %s\n", f.c_str());
            std::fprintf(stderr, "bench_soak: %s\n", f.c_str());
        }
        return 1;
    }

private:
    // A memory series of the matches: its start-up and warmed-up figures, the highest figure
    // after the warmed-up match, and that figure's growth in per cent over both.
    struct Growth {
        double startup = -1.0;
        double warm = -1.0;
        double latest_peak = 0.0;
        double over_warm = 0.0;
        double over_startup = 0.0;
    };

    static Growth growth_after_warm_up(std::vector<double> const& series)
    {
        Growth g;
        std::size_t const warm = WARM_UP_MATCHES;
        if (series.empty())
            return g;
        g.startup = series.front();
        if (series.size() <= warm + 1)
            return g;
        g.warm = series[warm];
        g.latest_peak = *std::max_element(series.begin() + warm + 1, series.end());
        g.over_warm = (g.latest_peak / g.warm - 1.0) * 100.0;
        g.over_startup = (g.latest_peak / g.startup - 1.0) * 100.0;
        return g;
    }

    static void print_series(char const* name, std::vector<double> const& series)
    {
        std::printf("  %s %.0f s into each match's play, MiB:", name, MATCH_SAMPLE_SECONDS);
        for (double m : series)
            std::printf(" %.1f", m);
        std::printf("\n");
    }

    void take_sample(double at)
    {
        samples.push_back({at, resident_mib(), window, matches});
        window = Stretch();
        std::fflush(stdout);
        if (samples.size() % SAMPLES_PER_LINE == 0)
            print_line(samples.size() - SAMPLES_PER_LINE);
    }

    void print_line(std::size_t first) const
    {
        Stretch minute;
        for (std::size_t i = first; i < samples.size(); ++i)
            minute.add(samples[i].stretch);
        Sample const& last = samples.back();
        double const span = last.at - (first == 0 ? 0.0 : samples[first - 1].at);
        std::printf("%6.1f min  rss %7.1f MiB  %7.2f updates/s  %6.1f frames/s  longest gap %.3f s (updates) "
                    "%.3f s (frames)  matches %d\n",
                    last.at / 60.0, last.rss_mib, minute.updates / span, minute.frames / span,
                    minute.longest_update_gap, minute.longest_frame_gap, last.matches);
        std::fflush(stdout);
    }

    double const duration;
    Clock::time_point start;
    Clock::time_point last_update;
    Clock::time_point last_frame;
    double next_sample;
    bool counting = false;
    Stretch window;
    std::vector<Sample> samples;
    bool was_in_match = false;
    bool awaiting_play = false;
    double match_sample_due = -1.0;
    std::vector<double> match_rss;   // MiB, each match's memory at the same point of its play
    std::vector<double> match_heap;  // MiB, the heap in use at those points
    int matches = 0;
    bool was_decided = false;
};

}  // namespace

int main(int argc, char** argv)
{
    double minutes = DEFAULT_MINUTES;
    if (argc > 1) {
        char* end = nullptr;
        minutes = std::strtod(argv[1], &end);
        if (end == argv[1] || *end != '\0' || !(minutes > 0.0)) {
            std::fprintf(stderr, "usage: bench_soak [MINUTES]  (a positive number, default %.0f)\n", DEFAULT_MINUTES);
            return 2;
        }
    }
    RunFolder folder(argv[0], "soak");
    if (!folder.ok() || !folder.write_settings(SETTINGS)) {
        std::fprintf(stderr, "bench_soak: cannot make a run folder with %s/data\n", folder.build_dir().c_str());
        return 1;
    }

    CommandLine cl;
    cl.mute = true;
    apply_command_line(cl);
    init_prog();

    int status = 0;
    {
        GameOptions* options = new GameOptions();
        GameLoop* game = new GameLoop(options);
        std::printf("soak of %.1f min at %dx%d, every effect on, the computer against an idle player 1, "
                    "matches to 5 points\n",
                    minutes, SCREEN_W, SCREEN_H);
        std::fflush(stdout);

        TitlePlayer player(WINNER_PAUSE_UPDATES, true);
        Soak soak(minutes * 60.0);
        BenchAccess::open_title(*game);
        bool go = true;
        while (go) {
            catch_up_and_draw(
                BenchAccess::processed(*game), [] { return logic_time.load(); },
                [&] {
                    player.step(*game);
                    BenchAccess::update(*game);
                    soak.updated(*game);
                },
                [&] {
                    BenchAccess::draw(*game);
                    ++frame_count;
                    go = soak.framed();
                });
        }
        status = soak.report();
        // As at the game's exit: the options read the live settings before the game goes.
        delete options;
        delete game;
    }
    shutdown_prog();
    allegro_exit();
    return status;
}
