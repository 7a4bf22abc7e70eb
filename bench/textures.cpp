// Painting the whole texture table as the renderer's cache makes it: each of the 45 names painted,
// graded and reduced to 128 pixels, on one thread and on the worker pool; the median of 5 rounds
// of each, and the slowest painters of one round.
//   bench_textures [WORKERS]   WORKERS defaults to 4
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "props/art.h"

using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median_ms(const std::vector<art::TextureRequest>& all, int workers) {
    std::vector<double> rounds;
    for (int i = 0; i < 5; ++i) {
        auto start = Clock::now();
        std::vector<art::PaintedTexture> out = art::make_textures(all, 128, workers);
        rounds.push_back(ms_since(start));
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int workers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    std::vector<art::TextureRequest> all;
    for (const art::TextureEntry& e : art::TEXTURES) all.push_back({std::string(e.name), {}});

    std::vector<std::pair<double, std::string>> each;
    for (const art::TextureRequest& r : all) {
        auto start = Clock::now();
        art::make_texture(r.name, {}, 128);
        each.push_back({ms_since(start), r.name});
    }
    std::sort(each.rbegin(), each.rend());

    const double one = median_ms(all, 1);
    const double pool = median_ms(all, workers);
    std::printf("whole texture table (45 names) painted, graded, reduced to 128 px, median of 5:\n");
    std::printf("  one thread: %.1f ms\n", one);
    std::printf("  %d workers: %.1f ms (goal: under 500 ms)\n", workers, pool);
    std::printf("slowest names:");
    for (size_t i = 0; i < 6 && i < each.size(); ++i)
        std::printf(" %s %.1f ms;", each[i].second.c_str(), each[i].first);
    std::printf("\n");
    return 0;
}
