// Building prop geometry on the main thread: 1,000 boxes and 100 lathes into fresh Builders, the
// median of 21 rounds. Goal: both well under a frame (16 ms), since a map builds hundreds of props.
//   bench_mesh_builder
#include <cstdio>
#include <vector>

#include "bench/bench_median.h"
#include "props/props.h"

int main() {
    size_t verts = 0;
    const double boxes = median_ms([&] {
        props::Builder b(1);
        for (int i = 0; i < 1000; ++i)
            b.box("wood", i * 0.1, i * 0.1 + 0.08, 0, 0.5, 0, 1, props::vary(props::OAK, b.rng));
        verts = b.vertex_count();
    });
    std::printf("1000 boxes: %.3f ms median (%zu vertices)\n", boxes, verts);

    const props::Profile vase = {{0.1, 0}, {0.2, 0.1}, {0.25, 0.3}, {0.12, 0.55}, {0.1, 0.7}, {0.14, 0.8}};
    const double lathes = median_ms([&] {
        props::Builder b(2);
        for (int i = 0; i < 100; ++i) b.lathe("plain", i * 0.5, 0, 0, vase, props::vary(props::BRASS, b.rng));
        verts = b.vertex_count();
    });
    std::printf("100 lathes of 6 points: %.3f ms median (%zu vertices)\n", lathes, verts);
    std::printf("goal: each under 16 ms (one frame)\n");
    return 0;
}
