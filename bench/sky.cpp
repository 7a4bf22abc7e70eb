// The sky's costs on the main thread, without a graphics context (what is measured is our own
// work, not the driver's):
//   bench_sky
// 1. The per-frame update at 60 frames a second while the game's clock runs a game minute a
//    second, so the gradient is repainted now and then as in play: median of 21 rounds of 600
//    frames, per frame. The sky's own cost has no set goal; it is a small part of a frame's
//    16.7 ms at 60 a second, and we hold it under 0.05 ms.
// 2. The same with the gradient repainted on every frame (the hour jumping), its worst case.
// 3. Building the sky (painting its sun, moon, glows and four clouds, the dome, the stars), which
//    the renderer does once when it starts: median of 5.
#include "props/sky.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Cache {
    std::map<std::string, osg::ref_ptr<osg::Texture2D>> textures;
    sky::MakeTex maker() {
        return [this](const std::string& name, const std::function<sky::Picture()>& painter) {
            if (auto it = textures.find(name); it != textures.end()) return it->second.get();
            painter();
            return (textures[name] = new osg::Texture2D).get();
        };
    }
};

}  // namespace

int main() {
    Cache cache;
    sky::Sky s(cache.maker());
    std::vector<double> steady, jumping;
    double hour = 17.5, now = 1000.0;
    for (int round = 0; round < 21; ++round) {
        const auto t0 = Clock::now();
        for (int f = 0; f < 600; ++f) {
            hour += 1.0 / 60 / 60;  // a game minute each second
            now += 1.0 / 60;
            s.update({10, 10, 1.9}, hour, now);
        }
        steady.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / 600);
        const auto t1 = Clock::now();
        for (int f = 0; f < 600; ++f) {
            now += 1.0 / 60;
            s.update({10, 10, 1.9}, f % 2 ? 6.0 : 18.0, now);
        }
        jumping.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t1).count() / 600);
    }
    std::printf("sky update, clock running: %.4f ms a frame median (goal: under 0.05 ms)\n", median(steady));
    std::printf("sky update, gradient repainted every frame: %.4f ms a frame median\n", median(jumping));

    std::vector<double> builds;
    for (int i = 0; i < 5; ++i) {
        Cache fresh;
        const auto t0 = Clock::now();
        sky::Sky built(fresh.maker());
        builds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::printf("sky build with its pictures painted: %.1f ms median (once, as the renderer starts)\n",
                median(builds));
    return 0;
}
