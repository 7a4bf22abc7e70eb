// A frame of the largest demo map, the Vale of Gravindor, at 1280 x 720 on this machine's
// software renderer: its record built by the game's own map builder and painters (prewarm), the
// overlay clear, the hero stood on open tiles spread over the map and turned to the eight
// facings, the camera placed at once. Prints the build's time, the median and the slowest view's
// median of the whole frame (the renderer's update and the GL work, swap included), against 60
// frames a second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/assets.h"
#include "audio/mixer.h"
#include "audio/sounds.h"
#include "bench/bench_game_folder.h"
#include "base/game_clock.h"
#include "game/game.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "sensing/sensing.h"
#include "world/world_lists.h"
#include "tables/tables.h"
#include "tests/support/gl_display.h"
#include "view3d/map_record.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"

namespace {

double wall_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    using namespace gravindor;
    const std::filesystem::path folder = bench_game_folder();
    testsupport::gl_display();
    game_clock::use_virtual_clock();
    mixer::use_recording_mixer();
    mixer::init(44100, -16, 2, 2048);
    sounds::load();
    tables::load();
    load_maps(assets::load_json("worlds.json"));
    pop_game();
    grid_map* vale = nullptr;
    for (grid_map* m : world_list)
        if (m->name() == "The Vale of Gravindor") vale = m;
    if (!vale) {
        std::printf("the demo world has no Vale of Gravindor\n");
        return 1;
    }

    if (!view3d::start({1280, 720}, "bench", std::nullopt, true)) {
        std::printf("no 3D window could be opened\n");
        return 1;
    }
    view3d::new_overlay(view3d::engine->size());
    auto* r = new view3d::Renderer3D(*view3d::engine);
    view3d::install_map_geometry(*r);
    player.location = vale;
    player.time = {12, 0};
    menu_hooks::game_started = 1;
    r->attach(game_context());

    const double b0 = wall_ms();
    r->prewarm(*vale);
    const double build_ms = wall_ms() - b0;
    if (!r->maps.count(vale)) {
        std::printf("the Vale's record could not be built\n");
        return 1;
    }
    const view3d::MapInfo& info = *r->maps.at(vale)->info;

    // Open tiles on a 5 by 5 grid over the map, each the nearest open one to its grid point.
    std::vector<std::array<int, 2>> spots;
    for (int gy = 0; gy < 5; ++gy)
        for (int gx = 0; gx < 5; ++gx) {
            const int x = info.x1 + (info.x2 - info.x1) * (2 * gx + 1) / 10;
            const int y = info.y1 + (info.y2 - info.y1) * (2 * gy + 1) / 10;
            for (int d = 0; d < 6; ++d) {
                const std::array<int, 2> at{x + d, y};
                if (!info.solid.contains({at[0], at[1]})) {
                    spots.push_back(at);
                    break;
                }
            }
        }
    const char* facings[] = {"up", "upright", "right", "downright", "down", "downleft", "left", "upleft"};

    view3d::clear_overlay();
    std::vector<double> frames, view_medians;
    for (const auto& at : spots) {
        for (const char* facing : facings) {
            player.coords = {at[0], at[1]};
            player.facing = facing;
            r->cam_pos.reset();
            std::vector<double> view;
            for (int i = 0; i < 12; ++i) {
                game_clock::advance(1.0 / 60);
                const double t0 = wall_ms();
                r->draw(true);
                // The first frames of a view settle the camera's heading; they count like any other.
                view.push_back(wall_ms() - t0);
            }
            frames.insert(frames.end(), view.begin(), view.end());
            view_medians.push_back(median(view));
        }
    }
    const double whole = median(frames);
    const double worst = *std::max_element(view_medians.begin(), view_medians.end());
    std::printf("the Vale of Gravindor (%d x %d tiles): record built in %.0f ms (textures painted included)\n",
                info.x2 - info.x1 + 1, info.y2 - info.y1 + 1, build_ms);
    std::printf("frame at 1280x720 on the software renderer over %zu views: median %.2f ms, slowest view's median "
                "%.2f ms (goal: under 16.7 ms, 60 frames a second)\n",
                view_medians.size(), whole, worst);
    view3d::stop();
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
    return worst < 1000.0 / 60 ? 0 : 1;
}
