/*
 * Checks how a map's JSON record is turned into sets of tiles and flags that tell what kind of
 * place it is. Small maps of ten by ten tiles are made by hand, each bent in one respect, and
 * handed to the MapInfo constructor, which does all its work at once and throws on malformed data.
 * Walls are claimed tile by tile in the order listed, and the solid, water and barrier sets follow
 * from those claims. Exits come in separately and are tied to their map by address. The last test
 * runs the same analysis over the demo world and compares the sizes of the sets.
 */
#include <gtest/gtest.h>

#include "tests/support/demo_world.h"
#include "view3d/map_info.h"

using view3d::MapDataError;
using view3d::MapInfo;
using view3d::PlacedExit;
using view3d::Tile;

namespace {

Json map_of(const char* name, Json border, Json walls = Json::array(), Json extra = Json::object()) {
    Json m = {
        {"name", name}, {"coords", {0, 9, 0, 9}}, {"border", std::move(border)}, {"walls", std::move(walls)}};
    // Extra keys are written last, so they can add a flag or replace one of the four defaults.
    for (auto& [k, v] : extra.items()) m[k] = v;
    return m;
}

// Keeps the order in which the map yields its tiles, so a test can check that order as well as the
// contents.
std::vector<Tile> tiles_of(const view3d::TileMap<std::string>& map) {
    std::vector<Tile> out;
    for (const auto& [tile, key] : map) out.push_back(tile);
    return out;
}

}  // namespace

TEST(MapInfo, tells_indoor_forest_cave_and_sea_maps_apart) {
    struct Case {
        Json map;
        bool indoor, forest, cave, sea;
        double ceiling;
    };
    // The cases set the signs against each other. A sea or tree border keeps a map outdoors though
    // its name says house or shop, and the overworld flag beats both a tavern name and a wall
    // border. With no border, a word inside the name is enough to make a room. Letter case does
    // not matter, and only the tower is raised to 5.0.
    const Case cases[] = {
        {map_of("Yard", "WaLL"), true, false, false, false, 4.2},
        {map_of("Fisher house", "Sea"), false, false, false, true, 4.2},
        {map_of("Old Mine", nullptr, Json::array(), {{"dungeon", 1}}), true, false, true, false, 4.2},
        {map_of("Watch Tower", nullptr), true, false, false, false, 5.0},
        {map_of("Spinning Mill", nullptr), true, false, false, false, 4.2},  // "inn"
        {map_of("Armory Row", nullptr), true, false, false, false, 4.2},     // "armor"
        {map_of("Tavern fields", "wall", Json::array(), {{"overworld", 1}}), false, false, false, false, 4.2},
        {map_of("Shop of the woods", "the trees move to block your path"), false, true, false, false, 4.2},
        {map_of("Crystal Grotto", ""), true, false, true, false, 4.2},
        {map_of("Meadow", nullptr), false, false, false, false, 4.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map.dump());
        MapInfo info(c.map);
        EXPECT_EQ(info.indoor, c.indoor);
        EXPECT_EQ(info.forest, c.forest);
        EXPECT_EQ(info.cave, c.cave);
        EXPECT_EQ(info.sea, c.sea);
        EXPECT_DOUBLE_EQ(info.ceiling_h, c.ceiling);
        // Terrain needs the footstep lists, which the constructor is not given, so it stays empty
        // here.
        EXPECT_TRUE(info.terrain.empty());
    }
    EXPECT_EQ(MapInfo(map_of("Yard", "WaLL")).border, "wall");
    EXPECT_EQ(MapInfo(map_of("Yard", nullptr)).border, "");
}

TEST(MapInfo, lets_the_first_wall_listed_keep_a_shared_tile_and_its_barrier_setting) {
    // Tile (2, 0) is in both of the first two walls, so the counter gets only (3, 0). A barrier of
    // true or an unknown word becomes "counter", a known word is put in lower case, and an empty
    // string means no barrier.
    Json walls = Json::parse(R"([
        ["stone wall", [0, 2, 0, 0]],
        ["counter", [2, 3, 0, 0], {"barrier": true}],
        ["grille", [5, 5, 0, 1], {"barrier": "BARS"}],
        ["hatch", [6, 6, 0, 0], {"barrier": "hatch"}],
        ["stall", [7, 7, 0, 0], {"barrier": ""}]
    ])");
    MapInfo info(map_of("Yard", nullptr, walls));
    EXPECT_EQ(*info.walls.find({2, 0}), "stone wall");
    EXPECT_FALSE(info.barrier.contains({2, 0}));
    EXPECT_EQ(*info.barrier.find({3, 0}), "counter");
    EXPECT_EQ(*info.barrier.find({5, 1}), "bars");
    EXPECT_EQ(*info.barrier.find({6, 0}), "counter");
    EXPECT_FALSE(info.barrier.contains({7, 0}));
    EXPECT_TRUE(info.solid.contains({3, 0}));
    EXPECT_EQ(tiles_of(info.walls),
              (std::vector<Tile>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0}, {5, 1}, {6, 0}, {7, 0}}));
}

TEST(MapInfo, claims_only_the_edge_ring_of_an_outline_wall) {
    // A 5 by 5 outline claims 25 - 9 = 16 edge tiles and leaves its inside free for the pillar.
    // The narrow one is two tiles wide, so all 2 * 4 = 8 are edge; its 1 counts as true. The last
    // wall runs from 9 down to 8 and claims nothing.
    Json walls = Json::parse(R"([
        ["keep", [0, 4, 0, 4], {"outline": true}],
        ["pillar", [2, 2, 2, 2]],
        ["narrow", [6, 7, 0, 3], {"outline": 1}],
        ["upside down", [9, 8, 0, 0]]
    ])");
    MapInfo info(map_of("Yard", nullptr, walls));
    int ring = 0;
    for (const auto& [tile, key] : info.walls) ring += key == "keep";
    EXPECT_EQ(ring, 16);
    EXPECT_EQ(*info.walls.find({2, 2}), "pillar");
    EXPECT_FALSE(info.walls.contains({1, 1}));
    int narrow = 0;
    for (const auto& [tile, key] : info.walls) narrow += key == "narrow";
    EXPECT_EQ(narrow, 8);
    EXPECT_FALSE(info.walls.contains({8, 0}));
    EXPECT_FALSE(info.walls.contains({9, 0}));
}

TEST(MapInfo, reads_a_wall_bigger_than_its_map_over_the_map_and_its_ring_only) {
    // Hand-made data: a wood far past the map, a tower 2^31 - 1 tiles long and an outline around it all.
    Json walls = Json::parse(R"([
        ["trees", [-400, 400, -400, 400]],
        ["guard tower", [0, 2147483647, 20, 20]],
        ["keep", [-1000, 1000, -1000, 1000], {"outline": true}]
    ])");
    // The map spans 0 to 9 and its ring adds a tile on each side, so walls are read over -1 to 10:
    // 12 tiles each way. The trees come first and claim them all; the tower's row 20 and the
    // outline's edges at 1000 fall outside. Without that limit the loops would run over billions
    // of tiles.
    MapInfo info(map_of("Yard", nullptr, walls));
    EXPECT_EQ(info.walls.size(), 12u * 12u);
    EXPECT_EQ(info.solid.size(), 12u * 12u);
    for (const auto& [tile, key] : info.walls) {
        EXPECT_TRUE(-1 <= tile.x && tile.x <= 10 && -1 <= tile.y && tile.y <= 10) << tile.x << ", " << tile.y;
        EXPECT_EQ(key, "trees");
    }
}

TEST(MapInfo, keeps_water_and_holes_out_of_the_solid_tiles) {
    Json walls = Json::parse(R"([
        ["RIVER", [0, 3, 5, 5]],
        ["stone wall", [0, 3, 7, 7]],
        ["posts", [0, 0, 8, 8], {"fixture": true, "barrier": "bars"}]
    ])");
    // The river gives four water tiles and the stone wall four solid ones. The hole at (2, 7)
    // stays a wall tile but is no longer solid, which leaves three. A hole may carry a third item,
    // and a fixture claims neither wall nor barrier.
    MapInfo info(map_of("Yard", nullptr, walls, {{"wall_holes", {{1, 5}, {2, 7, "door"}}}}));
    EXPECT_TRUE(info.bays.contains({0, 5}));
    EXPECT_TRUE(info.bays.contains({1, 5}));  // a hole in water is still water
    EXPECT_FALSE(info.solid.contains({0, 5}));
    EXPECT_TRUE(info.walls.contains({2, 7}));
    EXPECT_FALSE(info.solid.contains({2, 7}));
    EXPECT_TRUE(info.solid.contains({3, 7}));
    EXPECT_FALSE(info.walls.contains({0, 8}));
    EXPECT_FALSE(info.barrier.contains({0, 8}));
    EXPECT_EQ(info.solid.size(), 3u);
}

TEST(MapInfo, finds_the_gates_of_its_own_exits_outside_the_bounds_and_every_exit_tile) {
    const Json map = map_of("Yard", nullptr);
    const Json other = map_of("Elsewhere", nullptr);
    // With bounds of 0 to 9, x = 10 and x = -1 lie outside and make gates, while (9, 4) is still
    // inside. The last exit belongs to another map and must appear in neither set.
    const PlacedExit exits[] = {{&map, {10, 4}}, {&map, {9, 4}}, {&map, {-1, 0}}, {&other, {12, 12}}};
    MapInfo info(map, exits);
    EXPECT_EQ(info.gates, (view3d::TileSet{{10, 4}, {-1, 0}}));
    // A door inside the bounds (in the hole it opens in its wall) still stops the cameras.
    EXPECT_EQ(info.exit_tiles, (view3d::TileSet{{10, 4}, {9, 4}, {-1, 0}}));
}

TEST(MapInfo, refuses_a_malformed_map_naming_what_is_wrong) {
    struct Case {
        Json map;
        const char* says;
    };
    Json no_border = map_of("Yard", nullptr);
    // A null border is allowed and means none, but the key itself has to be there.
    no_border.erase("border");
    Json bad_coords = map_of("Yard", nullptr);
    bad_coords["coords"] = {0, 9, 0};
    // The text to find is the path to the bad value: "walls/0/1" is the second item of the first
    // wall, here a box with three numbers instead of four.
    const Case cases[] = {
        {no_border, "border"},
        {bad_coords, "coords"},
        {map_of("Yard", nullptr, Json::parse(R"([["w", [0, 1, 2]]])")), "walls/0/1"},
        {map_of("Yard", nullptr, Json::parse(R"([["w", [0, 1, 2, 2], "outline"]])")), "walls/0/2"},
        {map_of("Yard", nullptr, Json::array(), {{"wall_holes", {{4}}}}), "wall_holes/0"},
    };
    for (const auto& c : cases) {
        try {
            MapInfo info(c.map);
            // Records the failure and goes on, so one accepted map does not hide the cases after
            // it.
            ADD_FAILURE() << "accepted " << c.map.dump();
        } catch (const MapDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Yard"), std::string::npos) << e.what();
        }
    }
    const Json map = map_of("Yard", nullptr);
    const PlacedExit bad_exit[] = {{&map, {1, 2, 3}}};
    EXPECT_THROW(MapInfo(map, bad_exit), MapDataError);
}

TEST(MapInfo, analyses_the_demo_maps) {
    const Json worlds = demo_world::file("worlds.json");
    const Json exits = demo_world::file("exits.json");
    std::vector<PlacedExit> placed;
    // Each exit names its world by index and is stored with a pointer into worlds, so that list
    // has to stay alive and unchanged while placed is used.
    for (const Json& e : exits) placed.push_back({&worlds.at(e.at("world").get<size_t>()), e.at("coords")});

    struct Expect {
        const char* name;
        bool indoor, cave;
        size_t walls, solid, bays, barrier, gates, rooms;
    };
    // Wall tiles split into solid, water and holes: the Vale has 357 - 61 = 296 solid, and the
    // Crypt's 132 against 131 leaves one hole. Its seven barriers still count as solid. The indoor
    // maps here list no rooms; Emberwick's are the tiles under its roofs.
    const Expect cases[] = {
        {"Throne room", true, false, 44, 44, 0, 0, 0, 0},       // "throne" makes it a room
        {"Brandkeep Castle", true, false, 84, 84, 0, 0, 0, 0},  // its hall is walled in: a room
        // Six doorways; under roofs the inn, three shops, the chapel and the tent, not the palisade's
        // whole town.
        {"Emberwick", false, false, 266, 260, 0, 0, 0, 64 + 25 + 25 + 25 + 30 + 9},
        // The river Ember is water, its bridge's two tiles too; the hedge rings open ground.
        {"The Vale of Gravindor", false, false, 357, 296, 61, 0, 0, 0},
        {"Hollowmere Crypt", true, true, 132, 131, 0, 7, 0, 0},
        // The still pool is water, not a block of the cave's rock.
        {"Glimmerdeep Cave", true, true, 121, 106, 15, 0, 0, 0},
        {"Vault of the Emerald", true, true, 36, 36, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapInfo info(demo_world::map_named(worlds, c.name), placed);
        EXPECT_EQ(info.indoor, c.indoor);
        EXPECT_EQ(info.cave, c.cave);
        EXPECT_EQ(info.walls.size(), c.walls);
        EXPECT_EQ(info.solid.size(), c.solid);
        EXPECT_EQ(info.bays.size(), c.bays);
        EXPECT_EQ(info.barrier.size(), c.barrier);
        EXPECT_EQ(info.gates.size(), c.gates);
        EXPECT_EQ(info.rooms.size(), c.rooms);
    }
}
