// The median wall time of a piece of work run several times, for the benchmarks that time one thing
// on the main thread.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

template <class F>
double median_ms(F&& f, int rounds = 21) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> runs;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        f();
        runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}
