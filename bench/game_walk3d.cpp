// The whole game in its own 3D window at 1280 x 720 (or the size GRAVINDOR_W and GRAVINDOR_H give,
// as a player on a small machine chooses it) on this machine's OpenGL (under Xvfb, Mesa's
// software renderer), on the virtual clock, so the designed waits cost nothing and every main-loop
// frame runs back to back. A new game is started as a player starts it; then the hero is taken to
// each demo map in turn, as a way through takes them (the map's 3D record got ready, then back to
// the main loop), and walks and turns from a few open tiles spread over it. Prints, per map, the
// whole frame (the game's loop, the renderer's update and the GL frame, swap included) as median
// and 95th percentile, the game's own main-thread work per frame (everything but the GL frame),
// the CPU time all of the process's threads spent on a frame (the rasterizer's own too: on a busy
// machine it moves much less than the wall clock, so it is the figure to compare two builds by),
// and the map change (from the hero's arrival to the end of the first frame that shows the map);
// then the busiest map's figures against their goals. Given today's all-threads CPU per frame of the
// busiest map as measured by a reference build in the same sitting (GRAVINDOR_TODAY_CPU_MS), it
// holds this build's against a third of it. One picture of each map goes to
// build/pictures/walk3d_<map>.png.
#include <time.h>

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/assets.h"
#include "audio/mixer.h"
#include "bench/bench_game_folder.h"
#include "base/game_clock.h"
#include "game/game.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "base/rng.h"
#include "core/speaking.h"
#include "world/world_lists.h"
#include "tests/support/gl_display.h"
#include "view3d/map_info.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"
#include "window/events.h"
#include "window/window.h"
#include "window/speech_routing.h"

namespace fs = std::filesystem;
using namespace gravindor;

namespace {

struct Done {};

double wall_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpu_ms(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// What one map gave.
struct MapFigures {
    std::string name;
    std::vector<double> frame, own, update, cpu, all_cpu;
    double change_ms = -1;
    int drawn = 0;
    bool shot = false;
};

class Reader : public screen_reader::Output {
  public:
    explicit Reader(std::vector<std::string>& lines) : lines_(lines) {}
    void output(std::string_view text, bool) override { lines_.emplace_back(text); }
    std::string name() const override { return "silent"; }

  private:
    std::vector<std::string>& lines_;
};

// Open tiles near `spots` points spread over the map, each the nearest open one to its point.
std::vector<std::array<int, 2>> open_spots(const view3d::MapInfo& info, int spots) {
    std::vector<std::array<int, 2>> out;
    for (int i = 0; i < spots; ++i) {
        const double tx = info.x1 + (info.x2 - info.x1) * (0.25 + 0.5 * (i % 2));
        const double ty = info.y1 + (info.y2 - info.y1) * (0.25 + 0.5 * ((i / 2) % 2));
        std::array<int, 2> best{(info.x1 + info.x2) / 2, (info.y1 + info.y2) / 2};
        double best_d = 1e18;
        for (int x = info.x1 + 1; x < info.x2; ++x)
            for (int y = info.y1 + 1; y < info.y2; ++y) {
                if (info.solid.contains(view3d::Tile{x, y}) || info.walls.contains(view3d::Tile{x, y})) continue;
                const double d = (x - tx) * (x - tx) + (y - ty) * (y - ty);
                if (d < best_d) best_d = d, best = {x, y};
            }
        out.push_back(best);
    }
    return out;
}

}  // namespace

int main() {
    const fs::path folder = bench_game_folder();
    testsupport::gl_display();
    write_no_update_settings();
    game_clock::use_virtual_clock();
    rng::seed(24);
    mixer::use_recording_mixer();
    std::vector<std::string> lines;
    window::use_screen_reader(std::make_unique<Reader>(lines));
    window::speech_hooks.startup = nullptr;
    window::piper_on = [] { return false; };
    unsetenv("GRAVINDOR_FLAT");
    unsetenv("GRAVINDOR_OFFSCREEN");
    setenv("GRAVINDOR_W", "1280", 0);
    setenv("GRAVINDOR_H", "720", 0);

    auto said = [&lines](const std::string& line) {
        for (const std::string& l : lines)
            if (l == line || l == narrator_case(line)) return true;
        return false;
    };
    events::ScriptedSource& keys = events::use_scripted_source();
    press_at_start_prompt(keys);
    keys.when([&] { return said("Please choose an option."); }).after(0.3).press(SDLK_RETURN);
    keys.when([&] { return said("What is your name?"); }).after(0.3).type("Bench");
    keys.after(0.2).press(SDLK_RETURN);
    keys.when([&] { return said("Select your gender"); }).after(0.3).press(SDLK_RETURN);
    keys.when([&] { return said("Are you ready to go?"); }).after(0.3).press(SDLK_RETURN);
    keys.when([&] { return said("How do you answer the queen?"); }).after(0.3).press(SDLK_RETURN);
    keys.when([&] { return said("Press any key to continue."); }).after(0.3).press(SDLK_RETURN);

    // Which map the hero is on now, for the frames to be counted against; -1 before the walk.
    std::vector<MapFigures> maps;
    int on = -1;
    double arrived = -1;  // wall time of the arrival on a map, until its first frame is over
    constexpr int SPOTS = 2;

    view3d::Renderer3D* r = nullptr;
    std::function<void()> timed;
    view3d::Size size{0, 0};
    bool software = false, multisampled = false;
    double last = -1, last_cpu = 0, last_all = 0, last_step = 0, last_update = 0;
    long last_drawn = 0;
    int last_on = -1;
    // The view draws its frames from the window's pump, which it takes over as its window opens: the
    // timer goes in after it at the first arrival, and counts each frame once it is drawn.
    events::PumpFn pump;
    auto install_timer = [&] {
        pump = events::replace_pump([&] {
            pump();
            timed();
        });
    };
    timed = [&] {
        if (!r && view3d::engine && view3d::engine->renderer) {
            r = view3d::engine->renderer;
            size = view3d::engine->size();
            software = view3d::engine->software_renderer();
            multisampled = view3d::engine->multisampled();
        }
        if (!r) return;
        const long drawn = view3d::engine->frames_drawn;
        // The window's waits pump too: a pump that drew nothing ends no frame.
        if (drawn == last_drawn) return;
        const double now = wall_ms(), cpu = cpu_ms(), all = cpu_ms(CLOCK_PROCESS_CPUTIME_ID);
        const double step = view3d::engine->frame_seconds * 1000, update = r->update_seconds * 1000;
        if (on >= 0 && on == last_on && last >= 0) {
            MapFigures& m = maps[static_cast<std::size_t>(on)];
            const double frame = now - last;
            if (arrived >= 0) {
                // The arrival's frame: the map change, not one of the walk's frames.
                m.change_ms = now - arrived;
                arrived = -1;
            } else if (drawn > last_drawn && r->cur_loc == player.location) {
                m.frame.push_back(frame);
                m.own.push_back(frame - (step - last_step));
                m.update.push_back(update - last_update);
                m.cpu.push_back(cpu - last_cpu);
                m.all_cpu.push_back(all - last_all);
                ++m.drawn;
            }
        } else if (on >= 0 && arrived >= 0) {
            maps[static_cast<std::size_t>(on)].change_ms = now - arrived;
            arrived = -1;
        }
        if (on >= 0 && maps[static_cast<std::size_t>(on)].drawn == 40 && !maps[static_cast<std::size_t>(on)].shot) {
            // One picture of each map as the walk shows it, outside the timed frames.
            maps[static_cast<std::size_t>(on)].shot = true;
            const fs::path pictures = fs::path(GRAVINDOR_BINARY_DIR) / "pictures";
            fs::create_directories(pictures);
            IMG_SavePNG(view3d::engine->grab_frame().get(),
                        (pictures / ("walk3d_" + view3d::slug(player.location->name()) + ".png")).c_str());
            last = wall_ms(), last_cpu = cpu_ms(), last_all = cpu_ms(CLOCK_PROCESS_CPUTIME_ID);
            last_step = view3d::engine->frame_seconds * 1000;
            last_update = r->update_seconds * 1000, last_drawn = view3d::engine->frames_drawn, last_on = on;
            return;
        }
        last = now, last_cpu = cpu, last_all = all, last_step = step;
        last_update = update, last_drawn = drawn, last_on = on;
    };
    const double started = wall_ms();
    auto arrive = [&](int map, int spot) {
        grid_map& loc = world_list[static_cast<std::size_t>(map)];
        const view3d::MapInfo info(*loc.info);
        const std::array<int, 2> at = open_spots(info, SPOTS)[static_cast<std::size_t>(spot)];
        const bool first = spot == 0;
        if (first) {
            arrived = wall_ms();
            std::fprintf(stderr, "%.1f s: %s\n", (arrived - started) / 1000, loc.name().c_str());
        }
        player.map = map;
        player.location = &loc;
        player.coords = at;
        player.facing = "up";
        player.time = {12, 0};
        // No fight breaks into the walk: a fight is a scene of its own.
        player.repelling = 1000000;
        on = map;
        // As a way through does: the map's picture got ready, then back to the main loop.
        if (first) prewarm_screen();
        return_to_main();
    };
    // The walk: every map in turn, from the first frame of the throne room's main loop on.
    const std::size_t map_count = assets::load_json("worlds.json").size();
    for (std::size_t m = 0; m < map_count; ++m)
        for (int s = 0; s < SPOTS; ++s) {
            keys.when([&, m, s] {
                    if (m == 0 && s == 0 &&
                        !(menu_hooks::game_started && player.location && window::menu_mode_depth == 0 &&
                          !player.in_cutscene && !player.in_menu))
                        return false;
                    if (m == 0 && s == 0) install_timer();
                    if (maps.size() <= m) maps.push_back({world_list[m].name(), {}, {}, {}, {}, {}, -1, 0, false});
                    arrive(static_cast<int>(m), s);
                    return true;
                })
                .press(SDLK_UNKNOWN);
            keys.after(0.2).hold(SDLK_UP, 0.4).after(0.1).press(SDLK_RIGHT).after(0.25).press(SDLK_RIGHT);
            keys.after(0.25).hold(SDLK_UP, 0.4).after(0.1).press(SDLK_LEFT).after(0.3);
        }
    // Thrown from the key script, so it ends the run in whatever loop reads the keys.
    keys.when([] { throw Done{}; return true; }).press(SDLK_UNKNOWN);

    try {
        run({.lock_port = 0});
    } catch (const Done&) {
    }
    if (!r) {
        std::printf("the 3D window did not open\n");
        return 1;
    }
    std::printf("the game in its 3D window at %dx%d (%s, multisampled: %s), load average at the end: ", size.first,
                size.second, software ? "software renderer" : "graphics card", multisampled ? "yes" : "no");
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        char buf[64] = {};
        if (std::fgets(buf, sizeof buf, f)) std::printf("%s", buf);
        std::fclose(f);
    }
    const MapFigures* busiest = nullptr;
    double worst_change = 0;
    for (const MapFigures& m : maps) {
        if (m.frame.empty()) {
            std::printf("%-24s no frames\n", m.name.c_str());
            continue;
        }
        std::printf("%-24s frame median %6.2f ms, 95th %6.2f ms; own work median %5.2f ms, 95th %5.2f ms "
                    "(renderer update %5.2f ms, CPU %5.2f ms, all threads' CPU %6.2f ms); map change %6.1f ms "
                    "(%d frames)\n",
                    m.name.c_str(), quantile(m.frame, 0.5), quantile(m.frame, 0.95), quantile(m.own, 0.5),
                    quantile(m.own, 0.95), quantile(m.update, 0.5), quantile(m.cpu, 0.5), quantile(m.all_cpu, 0.5),
                    m.change_ms, m.drawn);
        if (!busiest || quantile(m.frame, 0.5) > quantile(busiest->frame, 0.5)) busiest = &m;
        worst_change = std::max(worst_change, m.change_ms);
    }
    if (!busiest) return 1;
    const double med = quantile(busiest->frame, 0.5), p95 = quantile(busiest->frame, 0.95),
                 own = quantile(busiest->own, 0.5);
    const bool met = med < 16.7 && p95 < 25 && own < 3 && worst_change < 500;
    std::printf("busiest: %s: frame median %.2f ms (goal < 16.7), 95th percentile %.2f ms (goal < 25), own "
                "main-thread work median %.2f ms (goal < 3); slowest map change %.0f ms (goal < 500): %s\n",
                busiest->name.c_str(), med, p95, own, worst_change, met ? "met" : "MISSED");
    if (const char* today = std::getenv("GRAVINDOR_TODAY_CPU_MS")) {
        const double then = std::atof(today), all = quantile(busiest->all_cpu, 0.5);
        std::printf(
            "busiest: %s: all threads' CPU per frame median %.1f ms (goal <= %.1f, a third of today's %.1f): "
            "%s\n",
            busiest->name.c_str(), all, then / 3, then, all <= then / 3 ? "met" : "MISSED");
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
    return met ? 0 : 1;
}
