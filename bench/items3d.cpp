// The per-frame item sync on Emberwick, the demo world's busiest map, as the start-up builds it:
//   bench_items3d
// 1. The hero in the market square, the people within range drawn as the game has them: the main
//    thread's CPU time of one sync (glide, seat, turn, pose every person, the party of two behind the
//    hero), median of 600 frames at 60 a second while a few people step from tile to tile.
// 2. The worst case: every one of Emberwick's people brought within range of the hero.
// 3. A whole frame of the renderer at 1280 x 720 in case 2 (update and drawing on this machine's
//    software renderer), and the same without the things and people, for scale.
// Goal of 1 and 2: under 1 ms of main-thread time a frame.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "audio/assets.h"
#include "audio/mixer.h"
#include "audio/sounds.h"
#include "bench/bench_game_folder.h"
#include "base/game_clock.h"
#include "combat/combatant.h"
#include "game/game.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "npcs/npc.h"
#include "options/setup_options.h"
#include "party/entry.h"
#include "sensing/sensing.h"
#include "props/props.h"
#include "speech/screen_reader.h"
#include "tests/support/gl_display.h"
#include "view3d/items3d.h"
#include "view3d/map_record.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"
#include "window/window.h"
#include "window/speech_routing.h"
#include "window/screen.h"

namespace fs = std::filesystem;
using namespace gravindor;

namespace {

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::size_t people(const view3d::Renderer3D& r) {
    std::size_t n = 0;
    for (const auto& [k, rec] : r.items) n += rec.key.kind == "npc";
    return n;
}

// 600 syncs of 1/60 s; every 20th frame one of the people takes a step east or back west.
double sync_median(view3d::Renderer3D& r, std::vector<npc*>& town) {
    std::vector<double> t;
    double now = 1000;
    for (int f = 0; f < 600; ++f) {
        if (f % 20 == 0 && !town.empty()) {
            npc* who = town[static_cast<std::size_t>(f / 20) % town.size()];
            const Tile c = who->coords();
            who->set_coords({c[0] + ((f / 20) % 2 ? -1 : 1), c[1]});
        }
        now += 1.0 / 60;
        const double c0 = cpu_seconds();
        view3d::sync_items(r, player, player.location, 1.0 / 60, now);
        t.push_back((cpu_seconds() - c0) * 1000);
    }
    return median(t);
}

}  // namespace

int main() {
    const fs::path folder = bench_game_folder();
    testsupport::gl_display();
    build_demo_game();
    props::register_furniture();

    if (!view3d::start({1280, 720}, "bench", std::nullopt, true)) {
        std::printf("no 3D window could be opened\n");
        return 1;
    }
    view3d::new_overlay(view3d::engine->size());
    SDL_FillRect(view3d::overlay.get(), nullptr, 0);
    view3d::painted();
    auto* r = new view3d::Renderer3D(*view3d::engine);
    view3d::install_map_geometry(*r);

    player.location = &world_list.at(2);  // Emberwick
    player.map = 2;
    player.coords = {17, 8};
    player.facing = "up";
    // Two of the party walking behind.
    for (const char* name : {"Ada", "Bo"}) {
        player.roster.set(name, ally_entry::from_json({{"name", name}, {"class", "fighter"}}));
        player.party.push_back(name);
    }
    player.trail = {{2, 17, 7}, {2, 17, 6}};
    menu_hooks::game_started = 1;
    // Seen from the hero's eyes: the frames draw the town's people and things, no hero figure.
    game_context().setup.camera_view = "first";
    r->attach(game_context());
    r->update(game_clock::now());

    std::vector<npc*> town;
    for (npc* n : npc_list)
        if (n->location == player.location && !n->destroyed) town.push_back(n);

    const double natural = sync_median(*r, town);
    const std::size_t shown = people(*r);

    // Everyone within range: a ring of tiles round the hero, three to seven tiles out.
    for (std::size_t i = 0; i < town.size(); ++i) {
        const double a = 2 * M_PI * static_cast<double>(i) / static_cast<double>(town.size());
        const double d = 3 + static_cast<double>(i % 5);
        town[i]->set_coords({17 + static_cast<int>(std::lround(d * std::cos(a))),
                             8 + static_cast<int>(std::lround(d * std::sin(a)))});
    }
    const double crowded = sync_median(*r, town);
    const std::size_t all = people(*r);

    std::vector<double> frames;
    for (int i = 0; i < 60; ++i) {
        game_clock::advance(1.0 / 60);
        const auto w0 = std::chrono::steady_clock::now();
        r->draw(true);
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count());
    }

    std::printf("item sync, Emberwick market, %zu people and %zu things drawn: %.3f ms a frame median "
                "(goal: under 1 ms)\n",
                shown, r->items.size() - all, natural);
    std::printf("item sync, all %zu of Emberwick's people in range: %.3f ms a frame median (goal: under 1 ms)\n",
                all, crowded);
    std::vector<double> bare;
    r->item_root.hide();
    for (int i = 0; i < 60; ++i) {
        game_clock::advance(1.0 / 60);
        const auto w0 = std::chrono::steady_clock::now();
        r->draw(true);
        bare.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count());
    }
    r->item_root.show();
    std::size_t tris = 0;
    for (const auto& [k, rec] : r->items)
        if (rec.person.fig)
            for (const avatar::Joint& j : rec.person.fig->tree)
                tris += j.mesh.triangle_count();
    std::printf("whole frame at 1280 x 720 with them all, software renderer: %.1f ms median; the people's "
                "figures hold %zu triangles; %.1f ms without the things and people\n",
                median(frames), tris, median(bare));
    view3d::stop();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
    return natural < 1.0 && crowded < 1.0 ? 0 : 1;
}
