#ifndef KORVANADE_BENCH_TIMING_H
#define KORVANADE_BENCH_TIMING_H

#include <algorithm>
#include <chrono>
#include <functional>

// Wall-clock timing of the benchmark programs.
namespace timing {

int const RUNS = 5;  // each best figure is the best of this many

inline double seconds(std::function<void()> const& run)
{
    auto const start = std::chrono::steady_clock::now();
    run();
    std::chrono::duration<double> const took = std::chrono::steady_clock::now() - start;
    return took.count();
}

inline double best_seconds(std::function<void()> const& run)
{
    double best = 1e30;
    for (int i = 0; i < RUNS; ++i)
        best = std::min(best, seconds(run));
    return best;
}

}  // namespace timing

#endif
