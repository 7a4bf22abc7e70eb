// What free look costs a frame on the demo town: one ray of the probe (cast every second frame,
// about thirty a second) and the scene index it looks things up in (made again every half second).
// Goal: a ray under 0.2 ms and an index under 1 ms, so free look takes well under a hundredth of a
// 60 Hz frame on average.

#include <benchmark/benchmark.h>

#include <fstream>

#include "game/game.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "sensing/sensing.h"
#include "world/world_lists.h"
#include "tables/tables.h"
#include "view3d/map_build.h"
#include "view3d/probe.h"

namespace {

using namespace gravindor;

Json demo(const std::string& name) {
    std::ifstream in(std::string(GRAVINDOR_SOURCE_DIR) + "/content/world/assets/" + name);
    return Json::parse(in);
}

struct Town {
    grid_map* map = nullptr;
    std::unique_ptr<view3d::MapInfo> info;
    view3d::MapBuild terrain;
    view3d::ViewWorld world;
};

Town& town() {
    static Town t;
    if (t.map) return t;
    tables::load([](const std::string& name) { return demo(name); });
    const Json pool = Json::array({{{"model", "voice"}, {"speaker", 0}}});
    tables::piper_npc_voices = {{"males", pool}, {"females", pool}, {"boys", pool}, {"girls", pool}};
    load_maps(demo("worlds.json"));
    take_exported_world({{"chests.json", demo("chests.json")}});
    pop_game();
    for (grid_map* m : world_list)
        if (m->name() == "Emberwick") t.map = m;
    player.location = t.map;
    player.coords = {16, 12};
    player.facing = "up";
    t.info = std::make_unique<view3d::MapInfo>(*t.map->info);
    t.terrain.game = view3d::game_map_game();
    t.world.g = &game_context();
    t.world.loc = t.map;
    t.world.info = t.info.get();
    t.world.test_hour = 12.0;
    t.world.camera = {16, 12, 1.9};
    t.world.terrain_key = [](const view3d::MapInfo& info, int x, int y) {
        return town().terrain.terrain_key(*info.loc, x, y);
    };
    return t;
}

void BM_probe_ray_town(benchmark::State& state) {
    Town& t = town();
    const probe::SceneIndex idx = probe::scene_index(t.world);
    double yaw = 0;
    for (auto _ : state) {
        // A sweep round the square at a slight downward tilt, as the view starts out.
        benchmark::DoNotOptimize(probe::probe(t.world, idx, {16, 12, 1.9}, yaw, -2.0));
        yaw = yaw >= 359 ? 0 : yaw + 1;
    }
    state.SetLabel("goal under 0.2 ms a ray");
}
BENCHMARK(BM_probe_ray_town)->Unit(benchmark::kMicrosecond);

void BM_scene_index_town(benchmark::State& state) {
    Town& t = town();
    for (auto _ : state) benchmark::DoNotOptimize(probe::scene_index(t.world));
    state.SetLabel("goal under 1 ms an index");
}
BENCHMARK(BM_scene_index_town)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
