// Making the holiday effects' heavy things at 44100 Hz: each synthesised sound and each weather
// texture, the median of 5 rounds. They are made once, on first need, inside a frame of the 3D
// view; goal: each under 120 ms, the frame time the renderer reports as slow.
//   bench_holiday_fx
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "holiday/holiday_fx.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double median_ms(F&& f) {
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        f();
        runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

int main() {
    const int sr = 44100;
    size_t n = 0;
    std::printf("jingle0: %.1f ms median\n", median_ms([&] { n += holiday_fx::jingle_signal(0, sr).size(); }));
    std::printf("ho: %.1f ms median\n", median_ms([&] { n += holiday_fx::hohoho_signal(sr).size(); }));
    std::printf("cackle: %.1f ms median\n", median_ms([&] { n += holiday_fx::cackle_signal(sr).size(); }));
    std::printf("snow texture 256: %.1f ms median\n", median_ms([&] { n += holiday_fx::noise_image("snow", 256, 3).size(); }));
    std::printf("mist texture 256: %.1f ms median\n", median_ms([&] { n += holiday_fx::noise_image("mist", 256, 9).size(); }));
    std::printf("goal: each under 120 ms (a frame the renderer reports as slow)  [%zu]\n", n);
    return 0;
}
