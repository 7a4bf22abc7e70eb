// The 3D geometry record of every demo map: the build (analysis, ground, walls, barriers, border),
// the batching into drawables and their scene nodes, median of 9 rounds per map, with the
// triangles and draw calls left after batching; and, once per map, painting the textures it needs
// that no earlier map needed, on 4 workers, as a first visit pays for them. Goal: the largest map
// under 300 ms.
#include "view3d/map_build.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "props/art.h"
#include "tests/support/data_footsteps.h"
#include "view3d/map_node.h"

using Clock = std::chrono::steady_clock;
using namespace view3d;

int main() {
    std::ifstream in(GRAVINDOR_SOURCE_DIR "/content/world/assets/worlds.json");
    const Json worlds = Json::parse(in);
    const MapGame game = test_support::data_footsteps();
    double worst = 0;
    std::string worst_name;
    std::set<std::string> painted;
    std::printf("%-28s %8s %7s %9s %6s %5s %6s\n", "map", "tiles", "ms", "triangles", "draws", "new",
                "tex ms");
    for (const Json& m : worlds) {
        std::vector<double> rounds;
        size_t tris = 0, draws = 0;
        for (int i = 0; i < 9; ++i) {
            MapBuild b;
            b.game = game;
            auto start = Clock::now();
            MapGeometry g = b.build_map(m);
            MapNodes nodes = map_nodes(g, {});
            rounds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            tris = nodes.triangles;
            draws = nodes.drawables;
        }
        MapBuild b;
        b.game = game;
        std::vector<art::TextureRequest> wanted;
        for (const MapPiece& p : batch(b.build_map(m)))
            if (painted.insert(p.texture).second) wanted.push_back({p.texture, {}});
        auto start = Clock::now();
        art::make_textures(wanted, 128, 4);
        const double tex_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::sort(rounds.begin(), rounds.end());
        const double ms = rounds[rounds.size() / 2];
        const auto& c = m.at("coords");
        const long tiles =
            (c[1].get<long>() - c[0].get<long>() + 1) * (c[3].get<long>() - c[2].get<long>() + 1);
        std::printf("%-28s %8ld %7.2f %9zu %6zu %5zu %6.1f\n", m.at("name").get<std::string>().c_str(), tiles,
                    ms, tris, draws, wanted.size(), tex_ms);
        if (ms > worst) worst = ms, worst_name = m.at("name").get<std::string>();
    }
    std::printf("slowest: %s %.2f ms (goal: under 300 ms)\n", worst_name.c_str(), worst);
    return 0;
}
