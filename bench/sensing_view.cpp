// How long one frame of the flat map view takes on the demo town at the default radius.

#include <benchmark/benchmark.h>

#include <fstream>

#include "core/game_state.h"
#include "world/maps.h"
#include "sensing/sensing.h"
#include "world/world_lists.h"
#include "window/raster.h"
#include "window/screen.h"

namespace {

using namespace gravindor;

Json demo(const std::string& name) {
    std::ifstream in(std::string(GRAVINDOR_SOURCE_DIR) + "/content/world/assets/" + name);
    return Json::parse(in);
}

void BM_render_landscape_town(benchmark::State& state) {
    static bool built = false;
    if (!built) {
        load_maps(demo("worlds.json"));
        for (const Json& r : demo("chests.json")) place<chest>(std::make_shared<Json>(r));
        for (const Json& r : demo("exits.json")) place<gravindor::exit>(std::make_shared<Json>(r));
        for (const Json& r : demo("obstacles.json")) place<obstacle>(std::make_shared<Json>(r));
        built = true;
    }
    grid_map* town = &world_list[0];
    for (grid_map* m : world_list)
        if (m->flag("town")) town = m;
    player.location = town;
    player.map = town->number();
    const Json* c = town->find("coords");
    player.coords = {((*c)[0].get<int>() + (*c)[1].get<int>()) / 2,
                     ((*c)[2].get<int>() + (*c)[3].get<int>()) / 2};
    // The frames go to the headless screen, which keeps no copy of them.
    screen::use_headless();
    screen::keep_presented_frames(false);
    raster::Surface w = raster::make_surface(1200, 1200, false);
    for (auto _ : state) render_landscape(w.get(), 1200, 1200);
    state.SetLabel(town->name());
}
BENCHMARK(BM_render_landscape_town)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
