// Posing the demo world's people once a frame, as the 3D view does: every person of the demo world
// with a few set to walk, dance, bow or play at their station, a hundred frames at 60 a second, the
// median of 21 rounds; the figure data alone, then with the copy onto its scene nodes (no GL context
// needed). Goal: under 10 microseconds a figure a frame with its nodes, so a map's fifty people pose
// in half a millisecond of a 16 ms frame.
//   bench_figure_pose
#include <cstdio>
#include <vector>

#include "bench/bench_median.h"
#include "figures/avatar_figure.h"
#include "figures/avatar_figure_node.h"
#include "tests/support/demo_people.h"

int main() {
    std::vector<avatar::Figure> figures;
    for (const auto& p : demo_world::people()) figures.emplace_back(p.look, p.name);
    for (size_t i = 0; i < figures.size(); ++i) {
        avatar::Figure& f = figures[i];
        f.station = true;
        f.dancing = i % 3 == 0;
        f.dance_style = int(i % 3);
        f.bowing = i % 7 == 0;
    }
    std::vector<avatar::FigureNode> nodes;
    for (const auto& f : figures) nodes.emplace_back(f, view3d::MaterialTextures{});
    const int frames = 100;
    const double dt = 1.0 / 60;
    double now = 0;
    auto step = [&](bool sync) {
        for (int k = 0; k < frames; ++k) {
            now += dt;
            for (size_t i = 0; i < figures.size(); ++i) {
                figures[i].pose(now, dt, i % 2 ? 1.4 * dt : 0.0);
                if (sync) nodes[i].sync(figures[i]);
            }
        }
    };
    const double n = double(figures.size()) * frames;
    const double data = median_ms([&] { step(false); });
    std::printf("%zu figures posed %d frames: %.3f ms median, %.2f us a figure a frame\n", figures.size(), frames,
                data, data * 1000 / n);
    const double with_nodes = median_ms([&] { step(true); });
    std::printf("with the copy onto their scene nodes: %.3f ms median, %.2f us a figure a frame\n", with_nodes,
                with_nodes * 1000 / n);
    std::printf("goal: under 10 us a figure a frame with its nodes\n");
    return 0;
}
