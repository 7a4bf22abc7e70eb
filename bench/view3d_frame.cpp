// A frame of the 3D view at 1280 x 720 with a menu-like overlay over it (opaque panel, the rest
// see-through), the hero in a room of the demo world's kind. Prints the median main-thread CPU
// time of the renderer's own update (what the renderer does besides the GL work), the median of a
// whole frame with the GL work on this machine's software renderer, and the median extra time of
// a frame whose overlay was all painted again (its upload), each against its goal.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/bench_game_folder.h"
#include "base/game_clock.h"
#include "game/game.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "tests/support/gl_display.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"
#include "window/raster.h"

namespace {

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    bench_game_folder();
    testsupport::gl_display();
    if (!view3d::start({1280, 720}, "bench", std::nullopt, true)) {
        std::printf("no 3D window could be opened\n");
        return 1;
    }
    view3d::new_overlay(view3d::engine->size());
    auto* r = new view3d::Renderer3D(*view3d::engine);
    Json room = {{"name", "Bench Room"}, {"coords", {0, 20, 0, 20}}, {"border", "wall"}, {"walls", Json::array()}};
    gravindor::grid_map& map = gravindor::build_map(std::make_shared<Json>(room));
    gravindor::player.location = &map;
    gravindor::player.coords = {10, 10};
    gravindor::menu_hooks::game_started = 1;
    r->attach(gravindor::game_context());

    SDL_Surface* o = view3d::overlay.get();
    auto paint = [o](int shade) {
        SDL_FillRect(o, nullptr, 0);
        SDL_Rect panel{80, 60, 560, 600};
        raster::fill(o, {static_cast<Uint8>(shade), 40, 90, 255}, &panel);
        view3d::painted();
    };
    paint(30);
    for (int i = 0; i < 30; ++i) r->draw(true);  // warm up: shaders, textures

    std::vector<double> update_cpu, clean_frame, dirty_frame, clean_cpu, dirty_cpu;
    for (int i = 0; i < 200; ++i) {
        game_clock::advance(1.0 / 60);
        double c0 = cpu_seconds();
        r->update(game_clock::now());
        update_cpu.push_back(cpu_seconds() - c0);
        view3d::engine->step(true);
        // A frame with the overlay unchanged, then one with it all painted again.
        const double w0 = wall_seconds(), c1 = cpu_seconds();
        r->draw(true);
        clean_frame.push_back(wall_seconds() - w0);
        clean_cpu.push_back(cpu_seconds() - c1);
        paint(30 + i % 100);
        const double w1 = wall_seconds(), c2 = cpu_seconds();
        r->draw(true);
        dirty_frame.push_back(wall_seconds() - w1);
        dirty_cpu.push_back(cpu_seconds() - c2);
    }
    const double upd = median(update_cpu) * 1000, clean = median(clean_frame) * 1000,
                 dirty = median(dirty_frame) * 1000;
    std::printf("renderer update, main-thread CPU: median %.3f ms (goal < 2 ms besides the GL work)\n", upd);
    std::printf("whole frame with overlay at 1280x720, GL included (software renderer): median %.3f ms\n", clean);
    std::printf("full dirty overlay upload (extra time of a repainted frame): median %.3f ms wall, %.3f ms "
                "main-thread CPU (goal < 2 ms)\n",
                std::max(0.0, dirty - clean), std::max(0.0, median(dirty_cpu) - median(clean_cpu)) * 1000);
    view3d::stop();
    return upd < 2.0 ? 0 : 1;
}
