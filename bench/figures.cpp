// Building every figure of the demo world on the main thread: its 27 people and the 10 person-shaped
// creatures, as figure data alone and with their scene nodes (no GL context needed), the median of 21
// rounds. Goal: under 5 ms a figure, so a map's people and a battle's party build within a frame or two.
//   bench_figures
#include <cstdio>
#include <vector>

#include "bench/bench_median.h"
#include "figures/avatar_figure.h"
#include "figures/avatar_figure_node.h"
#include "tests/support/demo_people.h"

int main() {
    auto people = demo_world::people();
    const auto creatures = demo_world::creatures();
    people.insert(people.end(), creatures.begin(), creatures.end());
    const double n = double(people.size());

    size_t tris = 0, joints = 0;
    const double data = median_ms([&] {
        tris = joints = 0;
        for (const auto& p : people) {
            const avatar::Figure f(p.look, p.name);
            joints += f.tree.size();
            for (const auto& j : f.tree) tris += j.mesh.triangle_count();
        }
    });
    std::printf("%zu figures as data: %.3f ms median, %.3f ms a figure (%zu joints, %zu triangles in all)\n",
                people.size(), data, data / n, joints, tris);

    const double nodes = median_ms([&] {
        for (const auto& p : people) {
            const avatar::Figure f(p.look, p.name);
            const avatar::FigureNode node(f, {});
        }
    });
    std::printf("%zu figures with their scene nodes: %.3f ms median, %.3f ms a figure\n", people.size(),
                nodes, nodes / n);
    std::printf("goal: under 5 ms a figure\n");
    return 0;
}
