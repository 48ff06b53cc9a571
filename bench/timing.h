#ifndef KORVANADE_BENCH_TIMING_H
#define KORVANADE_BENCH_TIMING_H

#include <algorithm>
#include <chrono>
#include <functional>
#include <numeric>
#include <vector>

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

// The mean and the largest of a non-empty series of figures.
struct MeanWorst {
    double mean;
    double worst;
};

inline MeanWorst mean_and_worst(std::vector<double> const& figures)
{
    double const sum = std::accumulate(figures.begin(), figures.end(), 0.0);
    return {sum / static_cast<double>(figures.size()), *std::max_element(figures.begin(), figures.end())};
}

}  // namespace timing

#endif
