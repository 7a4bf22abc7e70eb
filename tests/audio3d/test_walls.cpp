// Walls between the listener and a sound, the muffling and loudness they give, and the anchor
// points worked out from the listener.

#include "audio3d_fixture.h"

namespace audio3d_test {
namespace {

// Builds one entry of a map's "walls" list. The four numbers are x low, x high, y low, y high, so
// {12, 12, 0, 30} is a column of wall at x 12 over the room's full height. The options become a
// third element when given; without them the entry has two elements.
Json wall(const std::string& name, std::array<int, 4> r, Json options = nullptr) {
    Json w = Json::array({name, {r[0], r[1], r[2], r[3]}});
    if (!options.is_null()) w.push_back(options);
    return w;
}

// The cases share a room whose x and y both run from 0 to 30 inclusive, 31 tiles each way. A new
// map is built for each set of walls because the engine keeps its first reading of a map, so
// editing the walls of one already read would change nothing.
class Walls : public Placed {
  protected:
    // A map of its own holding `walls` (and `holes`), with the hero on it.
    grid_map& map_with(const std::vector<Json>& walls, Json holes = Json::array()) {
        Json list = Json::array();
        for (const Json& w : walls) list.push_back(w);
        grid_map& m = place<grid_map>(std::make_shared<Json>(
            Json{{"name", "Room"}, {"coords", {0, 30, 0, 30}}, {"walls", list}, {"wall_holes", holes}}));
        // Occlusion is worked out on the map the hero stands on, so without this line the new
        // walls would not be counted.
        player.location = &m;
        return m;
    }
    // A voice with no sound of its own, standing at `p`.
    std::shared_ptr<audio3d::Voice> bare_voice(WorldPoint p) {
        auto v = std::make_shared<audio3d::Voice>(*audio3d::spatial, nullptr, mixer::Sound(), at(p[0], p[1]),
                                                  1.0, audio3d::SOURCE_Z);
        // The anchor alone does not put the voice in position. A test that changes the anchor
        // later calls place() again before it asks for occlusion.
        v->place();
        return v;
    }
};

// Tiles strictly between the two ends are summed, so a wall under the listener or the sound adds
// nothing. A plain wall tile weighs 1.0 and a rail or banister 0.3, told by the name in upper or
// lower case. Where two walls share a tile the heavier counts, not their sum.
TEST_F(Walls, occlusion_sums_the_weights_on_the_grid_line_between_the_ends) {
    audio3d::Spatial& sp = start();
    struct Case {
        const char* what;
        std::vector<Json> walls;
        Json holes;
        WorldPoint listener, sound;
        double sum;
    };
    const Json none = Json::array();
    // An outline blocks on its rim alone: from (2, 2) to (6, 2) the line crosses x 3, 4 and 5, and
    // just the rim at 4 counts. The last two rows pin rounding of halves to the even tile: 4.5
    // becomes 4, leaving the post at 5 in between, while 5.5 becomes 6, already past it.
    const std::vector<Case> cases{
        {"same tile", {wall("Wall", {12, 12, 0, 30})}, none, {10, 10}, {10, 10}, 0.0},
        {"neighbour on the wall", {wall("Wall", {11, 11, 0, 30})}, none, {10, 10}, {11, 10}, 0.0},
        {"diagonal neighbour", {wall("Wall", {11, 11, 0, 30})}, none, {10, 10}, {11, 11}, 0.0},
        {"a wall between", {wall("Wall", {12, 12, 0, 30})}, none, {10, 10}, {14, 10}, 1.0},
        {"the line slips between two corners",
         {wall("A", {1, 1, 0, 0}), wall("B", {0, 0, 1, 1})},
         none,
         {0, 0},
         {2, 2},
         0.0},
        {"a stair rail", {wall("Stair Rail", {12, 12, 0, 30})}, none, {10, 10}, {14, 10}, 0.3},
        {"an iron railing", {wall("iron railing", {12, 12, 0, 30})}, none, {10, 10}, {14, 10}, 0.3},
        {"a banister", {wall("BANISTER", {12, 12, 0, 30})}, none, {10, 10}, {14, 10}, 0.3},
        {"two rails",
         {wall("rail", {12, 12, 0, 30}), wall("rail", {13, 13, 0, 30})},
         none,
         {10, 10},
         {15, 10},
         0.6},
        {"a rail drawn over a wall",
         {wall("Rail", {12, 12, 0, 30}), wall("Wall", {12, 12, 0, 30})},
         none,
         {10, 10},
         {14, 10},
         1.0},
        {"a wall and a rail",
         {wall("Wall", {12, 12, 0, 30}), wall("Rail", {13, 13, 0, 30})},
         none,
         {10, 10},
         {15, 10},
         1.3},
        {"a wall two tiles thick", {wall("Wall", {12, 13, 0, 30})}, none, {10, 10}, {15, 10}, 2.0},
        {"a hole in the wall", {wall("Wall", {12, 12, 0, 30})}, {{12, 10}}, {10, 10}, {14, 10}, 0.0},
        {"a barrier",
         {wall("Counter", {12, 12, 0, 30}, {{"barrier", "counter"}})},
         none,
         {10, 10},
         {14, 10},
         0.0},
        {"a fixture's wall",
         {wall("Hearth", {12, 12, 0, 30}, {{"fixture", true}})},
         none,
         {10, 10},
         {14, 10},
         0.0},
        {"an outline's rim", {wall("Keep", {0, 4, 0, 4}, {{"outline", true}})}, none, {2, 2}, {6, 2}, 1.0},
        {"inside an outline", {wall("Keep", {0, 4, 0, 4}, {{"outline", true}})}, none, {1, 1}, {3, 3}, 0.0},
        {"reversed bounds", {wall("Wall", {13, 12, 30, 0})}, none, {10, 10}, {15, 10}, 2.0},
        {"listener at x 4.5 is on tile 4", {wall("Post", {5, 5, 10, 10})}, none, {4.5, 10}, {8, 10}, 1.0},
        {"listener at x 5.5 is on tile 6", {wall("Post", {5, 5, 10, 10})}, none, {5.5, 10}, {8, 10}, 0.0},
    };
    for (const Case& c : cases) {
        map_with(c.walls, c.holes);
        // The listener has to be moved before occlusion() is asked, since that call takes the
        // sound's place alone and measures from the last update.
        sp.update(c.listener[0], c.listener[1], 0);
        EXPECT_NEAR(sp.occlusion(c.sound), c.sum, 1e-9) << c.what;
    }
    // A sound with no position, or a hero on no map, gives a sum of exactly 0 rather than an
    // error.
    EXPECT_EQ(sp.occlusion(std::nullopt), 0.0);
    player.location = nullptr;
    EXPECT_EQ(sp.occlusion(WorldPoint{14, 10}), 0.0);
}

TEST_F(Walls, the_wall_map_normalises_rectangles_and_keeps_the_first_reading_of_a_map) {
    audio3d::Spatial& sp = start();
    // Both pairs are given high to low. Put in order they cover x 3 to 7 and y 2 to 9, which is 5
    // by 8, or 40 tiles.
    grid_map& m = map_with({wall("Wall", {7, 3, 9, 2})});
    const audio3d::WallMap& tiles = sp.wall_map(m);
    EXPECT_EQ(tiles.size(), 5u * 8u);
    EXPECT_TRUE(tiles.contains(audio3d::tile_key(3, 2)));
    EXPECT_TRUE(tiles.contains(audio3d::tile_key(7, 9)));
    EXPECT_FALSE(tiles.contains(audio3d::tile_key(8, 9)));
    // Emptying the walls after the first reading leaves the count at 40, because the tiles already
    // read for this map are reused.
    m.field("walls") = Json::array();
    EXPECT_EQ(sp.wall_map(m).size(), 40u);
}

TEST_F(Walls, the_wall_map_holds_a_rectangle_bigger_than_its_map_over_the_map_and_its_ring_only) {
    audio3d::Spatial& sp = start();
    // Hand-made data: a row of wall 200,001 tiles long across a map 31 tiles wide.
    grid_map& m = map_with({wall("Wall", {-100000, 100000, 5, 5})});
    const audio3d::WallMap& tiles = sp.wall_map(m);
    // The row is cut to x -1 through 31, the map's 31 columns plus one tile beyond each side,
    // hence 33. Without the cut, the size of the tile set would follow the data and not the map.
    EXPECT_EQ(tiles.size(), 33u);
    EXPECT_TRUE(tiles.contains(audio3d::tile_key(-1, 5)));
    EXPECT_TRUE(tiles.contains(audio3d::tile_key(31, 5)));
    EXPECT_FALSE(tiles.contains(audio3d::tile_key(32, 5)));
    sp.update(10, 0, 0);
    EXPECT_NEAR(sp.occlusion(WorldPoint{10, 10}), 1.0, 1e-9) << "the wall on the map still muffles";
}

// The muffle target is the sum capped at 1, and the gain target is 0.5 to the power of the sum, no
// lower than 0.15. A wall and a rail sum to 1.3, giving muffle 1.0 and gain about 0.406.
TEST_F(Walls, occlusion_sets_the_targets_and_eases_a_fifth_of_the_way_each_frame) {
    audio3d::Spatial& sp = start();
    struct Case {
        std::vector<Json> walls;
        double muffle, gain;
    };
    // Three walls would give 0.125; the floor is 0.15.
    for (const Case& c : {Case{{}, 0.0, 1.0}, Case{{wall("rail", {12, 12, 0, 30})}, 0.3, 0.812},
                          Case{{wall("Wall", {12, 12, 0, 30})}, 1.0, 0.5},
                          Case{{wall("Wall", {12, 12, 0, 30}), wall("Rail", {13, 13, 0, 30})}, 1.0, 0.406},
                          Case{{wall("Wall", {12, 13, 0, 30})}, 1.0, 0.25},
                          Case{{wall("Wall", {11, 13, 0, 30})}, 1.0, 0.15}}) {
        map_with(c.walls);
        auto v = bare_voice({15, 10});
        // Passing true puts the voice on its targets at once; without it a single call would move
        // it just a fifth of the way.
        sp.occlude(*v, true);
        EXPECT_NEAR(*v->muffle, c.muffle, 1e-9) << c.walls.size() << " walls, muffle " << c.muffle;
        EXPECT_NEAR(v->occ_gain, c.gain, 5e-4) << c.walls.size() << " walls, muffle " << c.muffle;
    }

    map_with({wall("Wall", {12, 12, 0, 30})});
    // Starting next to the listener, short of the wall, gives a known beginning of muffle 0 and
    // gain 1 before the voice moves behind the wall.
    auto v = bare_voice({11, 10});
    sp.occlude(*v);
    EXPECT_EQ(*v->muffle, 0.0);
    v->anchor = at(14, 10);
    v->place();
    std::vector<double> muffles, gains;
    for (int frame = 0; frame < 3; ++frame) {
        sp.occlude(*v);
        muffles.push_back(*v->muffle);
        gains.push_back(v->occ_gain);
    }
    // Each frame covers a fifth of what remains. Muffle heads for 1: 0.2, then 0.2 + 0.8 / 5 =
    // 0.36, then 0.36 + 0.64 / 5 = 0.488. Gain heads for 0.5 in the same way: 0.9, 0.82, 0.756.
    EXPECT_NEAR(muffles[0], 0.2, 1e-12);
    EXPECT_NEAR(muffles[1], 0.36, 1e-12);
    EXPECT_NEAR(muffles[2], 0.488, 1e-12);
    EXPECT_NEAR(gains[0], 0.9, 1e-12);
    EXPECT_NEAR(gains[1], 0.82, 1e-12);
    EXPECT_NEAR(gains[2], 0.756, 1e-12);
}

TEST_F(Walls, with_muffling_switched_off_only_the_callers_own_muffle_stays) {
    audio3d::Spatial& sp = start();
    Json cfg = {{"muffle", false}};
    // The hook hands out a pointer to the local cfg, so it must be cleared before this test
    // returns.
    audio3d::view_link::settings = [&cfg] { return &cfg; };
    map_with({wall("Wall", {12, 12, 0, 30})});
    auto v = bare_voice({14, 10});
    v->extra_muffle = 0.12;
    sp.occlude(*v, true);
    EXPECT_NEAR(*v->muffle, 0.12, 1e-12);
    EXPECT_EQ(v->occ_gain, 1.0);
    audio3d::view_link::settings = nullptr;
    // With no settings hook in place, muffling counts as on.
    EXPECT_TRUE(sp.muffling_on());
}

// Heading 0 faces up the y axis and -90 faces along positive x. A place level with the listener is
// not behind, and a small margin absorbs near misses: at x 5.005 facing positive x, tile 5 lies
// 0.005 back and does not count, while at 5.4 it lies 0.4 back and does.
TEST_F(Walls, behind_measures_from_the_listeners_exact_place_along_its_heading) {
    audio3d::Spatial& sp = start();
    struct Case {
        double x, y, heading;
        audio3d::Coords coords;
        bool behind;
    };
    using gravindor::Rect;
    using gravindor::Tile;
    for (const Case& c :
         {Case{5, 5, 0, Tile{5, 4}, true}, Case{5, 5, 0, Tile{5, 5}, false}, Case{5, 5, 0, Tile{6, 5}, false},
          Case{5, 5, 0, Tile{5, 6}, false}, Case{5, 5, -90, Tile{4, 5}, true},
          Case{5, 5, 45, Tile{4, 4}, false}, Case{5, 5, 0, Tile{6, 4}, true},
          Case{5.4, 5, -90, Rect{5, 5, 5, 5}, true}, Case{5.4, 5, 0, Rect{5, 5, 5, 5}, false},
          Case{5.005, 5, -90, Tile{5, 5}, false}, Case{4.4, 3, 180, Rect{2, 6, 10, 12}, true},
          Case{4.4, 3, 0, Rect{2, 6, 10, 12}, false}, Case{4.4, 13, 0, Rect{2, 6, 10, 12}, true}}) {
        sp.update(c.x, c.y, c.heading);
        EXPECT_EQ(sp.behind(c.coords), c.behind) << c.x << "," << c.y << " heading " << c.heading;
    }
}

TEST_F(Walls, edge_points_lie_beyond_the_border_or_on_the_wall_level_with_the_listener) {
    audio3d::Spatial& sp = start();
    map_with({wall("Wall", {10, 10, 12, 12})});
    player.coords = {25, 10};
    sp.update(25.3, 10, 0);
    // The border point is one tile past the last, x 31, shifted by the listener's 0.3 lead over
    // the hero's tile at 25. The other coordinate is the listener's own, which keeps the sound
    // level with it.
    EXPECT_EQ(sp.edge_point("border", "right"), (WorldPoint{31.3, 10}));
    EXPECT_EQ(sp.edge_point("border", "down"), (WorldPoint{25.3, -1}));
    player.coords = {30, 10};
    sp.update(30, 10, 0);
    EXPECT_EQ(sp.edge_point("border", "right"), (WorldPoint{31, 10}));

    player.coords = {10, 10};
    sp.update(10, 10, 0);
    EXPECT_EQ(sp.edge_point("wall", "up"), (WorldPoint{10, 12}));
    // A kind other than "border" is searched for as a wall.
    EXPECT_EQ(sp.edge_point("anything", "up"), (WorldPoint{10, 12}));
    // No wall lies below the hero, and the map's border does not stand in for one, so there is no
    // point to return.
    EXPECT_EQ(sp.edge_point("wall", "down"), std::nullopt);
}

}  // namespace
}  // namespace audio3d_test
