// The map build inside the running game: the footstep lists come from the game's own maps, so the
// ground under the demo maps shows the terrain the hero hears there.
#include <gtest/gtest.h>

#include "world/maps.h"
#include "world/world_lists.h"
#include "tests/support/demo_world.h"
#include "view3d/map_build.h"

using namespace view3d;

TEST(MapGameSide, the_ground_follows_the_footsteps_of_the_games_maps) {
    gravindor::load_maps(demo_world::file("worlds.json"));
    ASSERT_GT(gravindor::world_list.size(), 0u);
    MapBuild b;
    b.game = game_map_game();
    std::map<std::string, int> grounds;
    for (gravindor::grid_map* m : gravindor::world_list) {
        MapGeometry g = b.build_map(*m->info);
        for (const MapPiece& p : g.pieces)
            if (p.mesh.name.rfind("floor ", 0) == 0) grounds[p.texture] += p.mesh.count / 4;
    }
    EXPECT_GT(grounds["grasslands"], 0);
    EXPECT_GT(grounds.size(), 2u) << "more than one ground across the demo world";
    const Json stranger = *gravindor::world_list[0].info;
    EXPECT_FALSE(b.game.foot_list_at(stranger, Tile{0, 0})) << "a record that is no map of the game";
}
