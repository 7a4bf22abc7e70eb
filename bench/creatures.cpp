// The creatures of a fight: building every base type through the factory (as a battle begins), and
// posing a battle's worth of them once a frame with the copy onto their scene nodes (no GL context
// needed), a hundred frames at 60 a second while one strikes; medians of 21 rounds. Also prints the
// joint and part counts of every base type. Goals: a creature built in under 5 ms, so a battle of
// six begins within two frames; posing under 10 microseconds a creature a frame with its nodes.
//   bench_creatures
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_median.h"
#include "npcs/avatar.h"
#include "figures/creatures_node.h"
#include "figures/creatures.h"

int main() {
    std::vector<std::string> bases;
    for (const auto& [key, c] : creatures::GROUND) bases.push_back(key);
    for (auto it = avatar::CREATURE_LOOKS.begin(); it != avatar::CREATURE_LOOKS.end(); ++it) bases.push_back(it.key());

    std::printf("%-12s %-8s %6s %6s %9s\n", "base type", "kind", "joints", "parts", "vertices");
    for (const std::string& base : bases) {
        const creatures::Creature c = *creatures::make(base);
        size_t joints = 0, parts = 0, verts = 0;
        if (c.rig) {
            joints = c.rig->tree.size();
            for (const auto& j : c.rig->tree) {
                parts += !j.mesh.parts.empty();
                verts += j.mesh.vertex_count();
            }
        } else {
            joints = c.person->fig.tree.size();
            for (const auto& j : c.person->fig.tree) {
                parts += !j.mesh.parts.empty();
                verts += j.mesh.vertex_count();
            }
        }
        std::printf("%-12s %-8s %6zu %6zu %9zu\n", base.c_str(), c.rig ? c.rig->archetype.c_str() : "person",
                    joints, parts, verts);
    }

    const double build = median_ms([&] {
        for (const std::string& base : bases) creatures::make(base);
    });
    std::printf("building all %zu base types: %.3f ms median, %.3f ms a creature\n", bases.size(), build,
                build / double(bases.size()));

    std::vector<creatures::Creature> fight;
    for (const char* name : {"Grey Wolf", "Cave Bat", "Skeleton", "Wailing Ghost", "dragon", "spider"})
        fight.push_back(creatures::make_for_fight(name));
    std::vector<creatures::CreatureNode> nodes;
    for (const auto& c : fight) nodes.emplace_back(c, view3d::MaterialTextures{});
    const int frames = 100;
    const double dt = 1.0 / 60;
    double now = 0;
    const double pose = median_ms([&] {
        for (int k = 0; k < frames; ++k) {
            now += dt;
            for (size_t i = 0; i < fight.size(); ++i) {
                if (i == 0) fight[i].set_atk(double(k % 40) / 40);
                fight[i].pose(now, dt, i % 2 ? 1.2 * dt : 0.0);
                nodes[i].sync(fight[i]);
            }
        }
    });
    const double n = double(fight.size()) * frames;
    std::printf("%zu creatures posed %d frames with their nodes: %.3f ms median, %.2f us a creature a frame\n",
                fight.size(), frames, pose, pose * 1000 / n);
    std::printf("goals: under 5 ms a creature built; under 10 us a creature a frame with its nodes\n");
    return 0;
}
