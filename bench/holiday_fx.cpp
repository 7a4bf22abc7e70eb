// Making the holiday effects' heavy things at 44100 Hz, the median of 5 rounds. The weather
// textures are painted inside a frame of the 3D view, goal under 16 ms (one frame); the fly-past
// sounds are synthesised on a worker from the first seasonal frame out of doors, at least 12 s
// before the first fly-past needs them, goal each well under a second.
//   bench_holiday_fx
#include <cstdio>

#include "bench/bench_median.h"
#include "holiday/holiday_fx.h"

int main() {
    const int sr = 44100;
    size_t n = 0;
    std::printf("jingle0: %.1f ms median\n", median_ms([&] { n += holiday_fx::jingle_signal(0, sr).size(); }, 5));
    std::printf("ho: %.1f ms median\n", median_ms([&] { n += holiday_fx::hohoho_signal(sr).size(); }, 5));
    std::printf("cackle: %.1f ms median\n", median_ms([&] { n += holiday_fx::cackle_signal(sr).size(); }, 5));
    std::printf("snow texture 256: %.1f ms median\n", median_ms([&] { n += holiday_fx::noise_image("snow", 256, 3).size(); }, 5));
    std::printf("mist texture 256: %.1f ms median\n", median_ms([&] { n += holiday_fx::noise_image("mist", 256, 9).size(); }, 5));
    std::printf("goal: textures under 16 ms, sounds under 1000 ms on their worker  [%zu]\n", n);
    return 0;
}
