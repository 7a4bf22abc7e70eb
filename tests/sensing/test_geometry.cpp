// Tile geometry, walls, barriers, reach and the line of sight, checked with tables of tiles.

#include "sensing/sensing.h"
#include "tests/sensing/sensing_fixture.h"

using namespace sensing_test;

namespace {

// Holds the map builder these tests share. A test adds its map, places the hero on map 0 with
// stand, and then asks its questions, which read the world and the player left by those calls.
// Tests that run through a table of maps call clear_world before each case, so that the new map is
// map 0 again.
class Geometry : public Sensing {
  protected:
    // A lone wall or hole given in braces arrives unwrapped; wrap it back into its list.
    grid_map& map_with(Json walls, Json holes = Json::array()) {
        // Wall names must differ when all the entries have two elements: in object form the name
        // is a key, and a second wall of the same name would be lost. A single entry of another
        // length keeps the whole list an array.
        if (walls.is_object()) {  // two-element entries in braces read as key and value
            Json entries = Json::array();
            for (auto it = walls.begin(); it != walls.end(); ++it) entries.push_back({it.key(), it.value()});
            walls = entries;
        }
        // The empty check comes first because indexing an empty Json array at 0 adds a null entry
        // to it. A string at the front means that walls is itself one wall, not a list of walls.
        if (!walls.empty() && walls[0].is_string()) walls = Json::array({walls});
        if (!holes.empty() && holes[0].is_number()) holes = Json::array({holes});
        return add_map("Hall", {{"walls", std::move(walls)}, {"wall_holes", std::move(holes)}});
    }
};

// A rectangle is given as first x, last x, first y, last y, with both ends inside: {3, 9, 4, 8}
// takes in {9, 8} but not {6, 9}. With outline set the wall is one tile thick, so {4, 5}, one step
// in from both edges, is already free.
TEST_F(Geometry, rectangles_and_outline_walls_cover_their_tiles) {
    struct Case {
        Tile t;
        bool in_rect;
        bool outline;
    };
    const Json plain = wall("stone wall", {3, 9, 4, 8});
    const Json ring = wall("stone wall", {3, 9, 4, 8}, {{"outline", true}});
    for (const Case& c : std::vector<Case>{{{3, 4}, true, true},
                                           {{9, 8}, true, true},
                                           {{6, 6}, true, false},
                                           {{4, 5}, true, false},
                                           {{3, 6}, true, true},
                                           {{6, 8}, true, true},
                                           {{2, 6}, false, false},
                                           {{6, 9}, false, false}}) {
        EXPECT_EQ(in_rect(c.t, {3, 9, 4, 8}), c.in_rect) << c.t[0] << "," << c.t[1];
        EXPECT_EQ(in_wall(c.t, plain), c.in_rect);
        EXPECT_EQ(in_wall(c.t, ring), c.outline) << c.t[0] << "," << c.t[1];
    }
    // Halves are cut toward zero: 5 / 2 gives 2 and 3 / 2 gives 1, and -5 / 2 gives -2 where
    // rounding down would give -3.
    EXPECT_EQ(center({0, 5, 0, 3}), (Tile{2, 1}));
    EXPECT_EQ(center({-5, 0, 0, 0}), (Tile{-2, 0}));
}

TEST_F(Geometry, nearest_wall_skips_holes_and_gives_the_earlier_entry_on_overlap) {
    struct Case {
        Json walls;
        Json holes;
        std::string facing;
        // Wall name and the number of tiles between it and the hero, so a wall on the very next
        // tile has distance 0.
        std::optional<std::pair<std::string, int>> want;
    };
    // From {5, 5}, "right" tries {6, 5}, {7, 5} and so on, and "upright" {6, 6}, {7, 7}, {8, 8}. A
    // wall at distance 2 is still found, as diag shows, but far at distance 3 is not. In the third
    // case the hole takes A out at {6, 5} and the search goes on to B. In the fifth both walls
    // cover {6, 5}, and the one listed first wins.
    const std::vector<Case> cases = {
        {{wall("A", {6, 6, 5, 5})}, {}, "right", std::pair<std::string, int>{"A", 0}},
        {{wall("A", {7, 7, 5, 5})}, {}, "right", std::pair<std::string, int>{"A", 1}},
        {{wall("A", {6, 6, 5, 5}), wall("B", {7, 7, 5, 5})},
         {{6, 5}},
         "right",
         std::pair<std::string, int>{"B", 1}},
        {{wall("far", {9, 9, 5, 5})}, {}, "right", std::nullopt},
        {{wall("first", {6, 8, 5, 5}), wall("second", {6, 6, 5, 5})},
         {},
         "right",
         std::pair<std::string, int>{"first", 0}},
        {{wall("diag", {8, 8, 8, 8})}, {}, "upright", std::pair<std::string, int>{"diag", 2}},
        {{wall("beside", {7, 7, 6, 6})}, {}, "upright", std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        clear_world();
        // Braces left empty in the table make a null Json, not an empty list, so an array is put
        // in its place.
        map_with(cases[i].walls, cases[i].holes.is_null() ? Json::array() : cases[i].holes);
        stand(0, {5, 5}, cases[i].facing);
        EXPECT_EQ(nearest_wall(cases[i].facing), cases[i].want) << "case " << i;
        EXPECT_EQ(workout_wall_distance(cases[i].facing),
                  cases[i].want ? std::optional<int>(cases[i].want->second) : std::nullopt);
    }
}

// Two views of one hole: tile_is_wall still counts the tile, while facing_wall_name finds nothing
// there. At {5, 6} the tile in front is {6, 6}, which has no hole, and the name comes back.
TEST_F(Geometry, a_hole_in_a_wall_is_still_wall_tile_but_nothing_in_front) {
    grid_map& m = map_with({wall("stone wall", {6, 6, 0, 10})}, {{6, 5}});
    stand(0, {5, 5}, "right");
    EXPECT_TRUE(tile_is_wall(m, {6, 5}));
    EXPECT_EQ(facing_wall_name(), std::nullopt);
    player.coords = {5, 6};
    EXPECT_EQ(facing_wall_name(), "stone wall");
}

// From {18, 5} on a field of 0 to 20 by 0 to 15, right has 20 - 18 = 2 tiles left and up 15 - 5 =
// 10. A diagonal takes the smaller of its two sides, so upright gives 2 and downleft min(18, 5) =
// 5.
TEST_F(Geometry, border_distance_measures_to_the_nearer_edge_and_knows_only_heading_words) {
    add_map("Field", {{"coords", {0, 20, 0, 15}}});
    stand(0, {18, 5});
    struct Case {
        Direction d;
        std::optional<int> want;
    };
    // "east" works as a second word for right, but "north east" and "all" give no distance. A Tile
    // is read as an offset, not as a place: {3, 0} gives the same 2 as right, and {0, 0} points
    // nowhere and gives nothing.
    for (const Case& c : std::vector<Case>{{std::string("right"), 2},
                                           {std::string("up"), 10},
                                           {std::string("upright"), 2},
                                           {std::string("left"), 18},
                                           {std::string("downleft"), 5},
                                           {std::string("east"), 2},
                                           {std::string("north east"), std::nullopt},
                                           {std::string("all"), std::nullopt},
                                           {Tile{0, 0}, std::nullopt},
                                           {Tile{3, 0}, 2}})
        EXPECT_EQ(workout_border_distance(c.d), c.want);
    player.coords = {20, 5};
    // On the edge itself the answer is 0, which differs from the empty result for an unknown
    // direction.
    EXPECT_EQ(workout_border_distance(std::string("right")), 0);
}

TEST_F(Geometry, list_coords_walks_away_from_the_hero) {
    add_map("Hall");
    stand(0, {4, 4});
    // The list starts on the tile next to the hero and runs nearest first. Up means that y grows.
    EXPECT_EQ(list_coords(3, "up"), (std::vector<Tile>{{4, 5}, {4, 6}, {4, 7}}));
    EXPECT_EQ(list_coords(2, "left"), (std::vector<Tile>{{3, 4}, {2, 4}}));
    EXPECT_TRUE(list_coords(0, "down").empty());
}

// A barrier field of true gives the style "counter". A string is matched without regard to case,
// so "Bars" gives "bars", and "gate", which is no style, falls back to "counter". Tile {5, 6}
// carries both a wall and an obstacle with different styles, to show that the wall is asked first.
TEST_F(Geometry, barrier_styles_come_from_walls_before_obstacles) {
    grid_map& m = map_with(
        {wall("Counter", {5, 5, 6, 6}, {{"barrier", true}}),
         wall("Bars", {1, 1, 1, 1}, {{"barrier", "Bars"}}),
         wall("Hatch", {2, 2, 1, 1}, {{"barrier", "window"}}),
         wall("Gate", {3, 3, 1, 1}, {{"barrier", "gate"}}), wall("Holed", {4, 4, 1, 1}, {{"barrier", true}})},
        {{4, 1}});
    // This is map 1, home of the last obstacle, which shows that barriers on another map do not
    // count here.
    add_map("Other");
    make<obstacle>({{"world", 0},
                    {"coords", {5, 6}},
                    {"name", "bars"},
                    {"passable", 0},
                    {"type", "x"},
                    {"barrier", "bars"}});
    make<obstacle>({{"world", 0},
                    {"coords", {8, 8}},
                    {"name", "table"},
                    {"passable", 0},
                    {"type", "x"},
                    {"barrier", "table"}});
    obstacle& gone = make<obstacle>(
        {{"world", 0}, {"coords", {9, 9}}, {"name", "t"}, {"passable", 0}, {"type", "x"}, {"barrier", true}});
    gone.destroyed = true;
    make<obstacle>(
        {{"world", 1}, {"coords", {7, 7}}, {"name", "t"}, {"passable", 0}, {"type", "x"}, {"barrier", true}});
    struct Case {
        std::array<double, 2> t;
        std::optional<std::string> want;
    };
    // Positions may be fractional and are cut to their tile: {8.7, 8.2} finds the table on {8, 8},
    // where rounding would look at {9, 8}. The hole at {4, 1} takes the barrier away along with
    // the wall.
    for (const Case& c : std::vector<Case>{{{5, 6}, "counter"},
                                           {{1, 1}, "bars"},
                                           {{2, 1}, "window"},
                                           {{3, 1}, "counter"},
                                           {{4, 1}, std::nullopt},
                                           {{8.7, 8.2}, "table"},
                                           {{9, 9}, std::nullopt},
                                           {{7, 7}, std::nullopt}})
        EXPECT_EQ(barrier_at(m, c.t), c.want) << c.t[0] << "," << c.t[1];
    // is_barrier_obstacle still says yes for a destroyed obstacle; leaving it out is up to
    // barrier_at, which gave nothing for {9, 9}.
    EXPECT_TRUE(is_barrier_obstacle(&gone));
}

TEST_F(Geometry, reach_grows_across_a_barrier_in_front_and_with_a_persons_own_reach) {
    struct Case {
        std::string facing;
        bool counter;  // a counter on [5, 6] (facing up) or [6, 6] (facing upright)
        bool in_map;
        Tile at;
        int own;
        bool want;
    };
    // With nothing between, facing up with reach 1 covers {5, 6} but not {6, 6} beside it. A
    // counter on {5, 6} lets the hero reach over it to {5, 7} and one tile aside to {6, 7}, though
    // not to {5, 8} or {7, 7}. An own reach of 3 takes in {5, 8} facing up, and {5, 9} only when
    // facing upright. In the last case map mode cancels what the counter adds.
    const std::vector<Case> cases = {
        {"up", false, false, {5, 6}, 1, true},       {"up", false, false, {6, 6}, 1, false},
        {"up", true, false, {5, 7}, 1, true},        {"up", true, false, {6, 7}, 1, true},
        {"up", true, false, {5, 8}, 1, false},       {"up", true, false, {7, 7}, 1, false},
        {"upright", true, false, {8, 5}, 1, true},   {"upright", true, false, {8, 6}, 1, true},
        {"upright", false, false, {7, 7}, 1, false}, {"up", false, false, {5, 8}, 3, true},
        {"up", false, false, {5, 9}, 3, false},      {"upright", false, false, {5, 9}, 3, true},
        {"up", true, true, {5, 7}, 1, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        clear_world();
        Tile counter = c.facing == "up" ? Tile{5, 6} : Tile{6, 6};
        Json walls = Json::array();
        if (c.counter)
            walls.push_back(
                wall("counter", {counter[0], counter[0], counter[1], counter[1]}, {{"barrier", true}}));
        map_with(walls);
        stand(0, {5, 5}, c.facing);
        player.in_map = c.in_map;
        EXPECT_EQ(in_reach_at(c.at, c.own), c.want) << "case " << i;
    }
}

// The hero at {5, 5} faces left, away from the counter on {5, 6}, so the true answer shows that
// facing it is not needed. {5, 7} has the counter exactly halfway. {6, 7} has no whole tile as its
// middle, the middle of {7, 7} is the bare {6, 6}, and {5, 6} is the counter itself, not a place
// beyond it.
TEST_F(Geometry, across_barrier_needs_a_barrier_on_the_middle_tile) {
    map_with({wall("counter", {5, 5, 6, 6}, {{"barrier", true}})});
    stand(0, {5, 5}, "left");
    struct Case {
        Tile at;
        bool want;
    };
    for (const Case& c :
         std::vector<Case>{{{5, 7}, true}, {{6, 7}, false}, {{7, 7}, false}, {{5, 6}, false}}) {
        item& x = thing("p", c.at);
        EXPECT_EQ(across_barrier(x), c.want) << c.at[0] << "," << c.at[1];
        // Retire this thing before the next one is placed, so that each case is judged with one
        // live thing.
        x.destroyed = true;
        x.location = nullptr;
    }
}

// Without a flag the wall's name decides. "Wooden Fence" and "Counter top" show that a low-wall
// word may stand at either end of a longer name and in capitals. Water is stricter: "River" lets
// sight pass but "river bank" blocks it. "barrel" shows that "bar" does not match as the mere
// beginning of a word.
TEST_F(Geometry, sight_passes_over_low_walls_water_barriers_and_fixture_footprints) {
    struct Case {
        Json walls;
        bool blocks;
    };
    // The last two cases put two walls on one tile, and the earlier entry decides: barrier first
    // is open, stone first blocks.
    const std::vector<Case> cases = {
        {{wall("stone wall", {5, 5, 5, 5})}, true},
        {{wall("Wooden Fence", {5, 5, 5, 5})}, false},
        {{wall("tables", {5, 5, 5, 5})}, false},
        {{wall("Counter top", {5, 5, 5, 5})}, false},
        {{wall("River", {5, 5, 5, 5})}, false},
        {{wall("bar", {5, 5, 5, 5})}, false},
        {{wall("river bank", {5, 5, 5, 5})}, true},
        {{wall("barrel", {5, 5, 5, 5})}, true},
        {{wall("bed", {5, 5, 5, 5}, {{"fixture", true}})}, false},
        {{wall("c", {5, 5, 5, 5}, {{"barrier", true}}), wall("stone wall", {5, 5, 5, 5})}, false},
        {{wall("stone wall", {5, 5, 5, 5}), wall("c", {5, 5, 5, 5}, {{"barrier", true}})}, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        clear_world();
        grid_map& m = map_with(cases[i].walls);
        EXPECT_EQ(blocks_sight(m, {5, 5}), cases[i].blocks) << "case " << i;
    }
}

TEST_F(Geometry, things_are_seen_past_clear_tiles_and_hangings_only_from_their_front) {
    // The two walls need different names, because map_with gets them as an object keyed by name.
    // The column at x = 10 stands between the hero at {8, 8} and the far thing at {12, 8}.
    map_with({wall("stone wall", {0, 20, 5, 5}), wall("brick wall", {10, 10, 0, 20})}, Json::array({{7, 5}}));
    grid_map& m = world_list[0];
    m.field("hangings") =
        Json::array({{{"type", "painting"}, {"coords", {5, 5}}, {"face", "n"}, {"name", "Portrait"}}});
    add_map("Elsewhere");
    item& far_side = thing("far", {12, 8});
    item& near = thing("near", {8, 9});
    item& in_wall_tile = thing("in the wall", {10, 8});
    item& other_map = make<nicknack>({{"world", 1},
                                      {"coords", {1, 1}},
                                      {"name", "away"},
                                      {"range", 8},
                                      {"passable", 1},
                                      {"reward", 0},
                                      {"type", "thing"},
                                      {"silent", 0}});
    stand(0, {8, 8});
    // Only tiles between the two block the view: the line to {12, 8} crosses the wall at {10, 8},
    // while a thing lying on {10, 8} itself is seen. A thing on another map counts as seen too, so
    // a true answer does not mean that it is on the hero's map.
    EXPECT_FALSE(can_see(Thing(&far_side)));
    EXPECT_TRUE(can_see(Thing(&near)));
    EXPECT_TRUE(can_see(Thing(&in_wall_tile)));
    EXPECT_TRUE(can_see(Thing(&other_map)));
    player.in_map = true;
    EXPECT_TRUE(can_see(Thing(&far_side)));
    // Map mode has just let the far thing be seen through a wall, so it must be off before the
    // portrait is judged.
    player.in_map = false;

    const auto& hangs = hangings_of(&m);
    ASSERT_EQ(hangs.size(), 1u);
    const Thing portrait(hangs[0]);
    struct Case {
        Tile hero;
        bool want;
    };
    // North is the side where y grows, so {5, 6} and {5, 9} lie in front of the painting on {5,
    // 5}. {7, 5} is level with the wall, in its hole, and {5, 4} is behind it; both give false.
    for (const Case& c :
         std::vector<Case>{{{5, 6}, true}, {{5, 9}, true}, {{7, 5}, false}, {{5, 4}, false}}) {
        player.coords = c.hero;
        EXPECT_EQ(can_see(portrait), c.want) << c.hero[0] << "," << c.hero[1];
    }
}

}  // namespace
