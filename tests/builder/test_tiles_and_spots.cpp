// The tile tests and the safe-spot searches, on small maps written inline.
#include "builder_fixture.h"

namespace builder_test {
namespace {

using builder::Spot;

class Tiles : public Builder {};

TEST_F(Tiles, rectangles_walls_and_bounds_follow_their_edges) {
    using builder::in_rect;
    // A rectangle is x1, x2, y1, y2 with both ends inside, so {3, 3, 5, 5} is the single tile 3,
    // 5.
    EXPECT_TRUE(in_rect({3, 5}, {3, 3, 5, 5}));
    EXPECT_FALSE(in_rect({3, 5}, {4, 2, 0, 9})) << "a rectangle with x1 above x2 holds nothing";

    struct Case {
        const char* wall;
        Tile tile;
        bool blocks;
    };
    // The main wall covers x 2 to 6 and y 3 to 8. A tile of it is rim when its x is 2 or 6 or its
    // y is 3 or 8, so 4, 3 blocks, 4, 5 is hollow and 7, 5 lies outside.
    const Case cases[] = {
        // An outline blocks its rim only.
        {R"(["w", [2, 6, 3, 8], {"outline": true}])", {2, 5}, true},
        {R"(["w", [2, 6, 3, 8], {"outline": true}])", {6, 5}, true},
        {R"(["w", [2, 6, 3, 8], {"outline": true}])", {4, 3}, true},
        {R"(["w", [2, 6, 3, 8], {"outline": true}])", {4, 8}, true},
        {R"(["w", [2, 6, 3, 8], {"outline": true}])", {6, 8}, true},
        {R"(["w", [2, 6, 3, 8], {"outline": true}])", {4, 5}, false},
        {R"(["w", [2, 6, 3, 8], {"outline": true}])", {5, 7}, false},
        {R"(["w", [2, 6, 3, 8], {"outline": true}])", {7, 5}, false},
        // Two tiles wide: nothing lies strictly inside.
        {R"(["w", [2, 3, 0, 9], {"outline": true}])", {3, 4}, true},
        // Options without an outline: solid.
        {R"(["w", [2, 6, 3, 8], {"style": "tent"}])", {4, 5}, true},
        {R"(["w", [2, 6, 3, 8]])", {4, 5}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(builder::in_wall(c.tile, Json::parse(c.wall)), c.blocks)
            << c.wall << " at " << c.tile[0] << ", " << c.tile[1];

    // The corners may come in either order: the smaller and the larger number are taken for each
    // axis apart, giving x 2 to 5 and y 1 to 7.
    EXPECT_EQ(builder::get_bounds({{5, 1}, {2, 7}}), (Rect{2, 5, 1, 7}));
    EXPECT_EQ(builder::get_bounds({{4, 4}}), (Rect{4, 4, 4, 4}));
}

TEST_F(Tiles, standing_needs_the_map_no_object_and_a_hole_or_no_wall) {
    // The hole at 5, 5 lies within the wall from 4 to 6, and the one at 12, 3 beyond the map's 0
    // to 9, so each case below sets another rule against a hole.
    grid_map& room = add_map("Room", {{"coords", {0, 9, 0, 9}},
                                      {"walls", Json::parse(R"([["stone", [4, 6, 4, 6]]])")},
                                      {"wall_holes", Json::parse("[[5, 5], [12, 3]]")}},
                             9);
    add_map("Other");
    make_chest("a box", 0, {5, 5});
    make_chest("a crate", 0, {2, 2});
    make_chest("elsewhere", 1, {3, 3});

    struct Case {
        Tile tile;
        bool standable;
        const char* why;
    };
    const Case cases[] = {
        {{5, 5}, false, "a hole with an object on it"},
        {{12, 3}, false, "a hole outside the map"},
        {{4, 4}, false, "wall"},
        {{0, 9}, true, "the border row is inside"},
        {{9, 0}, true, "the border column is inside"},
        {{10, 0}, false, "past the border"},
        {{3, 3}, true, "another map's object at the same numbers"},
        {{2, 2}, false, "an object"},
    };
    for (const Case& c : cases) EXPECT_EQ(builder::is_standable(room, c.tile[0], c.tile[1]), c.standable) << c.why;

    make_chest("a second box", 0, {5, 5});
    const std::vector<item*> both = builder::items_at(room, {5, 5});
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0]->name, "a box");
    EXPECT_EQ(both[1]->name, "a second box");
}

TEST_F(Tiles, a_tile_shut_in_on_its_four_sides_has_no_way_out_even_with_an_open_diagonal) {
    grid_map& room = add_map("Room");
    make_chest("n", 0, {5, 6});
    make_chest("s", 0, {5, 4});
    make_chest("e", 0, {6, 5});
    // West is still open here. Once the fourth chest stands there, 6, 6 is free to stand on but
    // out of reach, because a way out is looked for along the four sides and not across a corner.
    EXPECT_TRUE(builder::has_way_out(room, 5, 5));
    make_chest("w", 0, {4, 5});
    EXPECT_TRUE(builder::is_standable(room, 6, 6));
    EXPECT_FALSE(builder::has_way_out(room, 5, 5));
}

TEST_F(Tiles, facings_and_preferences_by_offset) {
    struct Facing {
        Tile from, to;
        const char* word;
    };
    // The axis with the larger offset decides, so -4, 3 is left. Equal offsets go to up or down,
    // and no offset at all gives down.
    const Facing facings[] = {{{0, 0}, {3, 3}, "up"},     {{0, 0}, {-3, -3}, "down"}, {{0, 0}, {-4, 3}, "left"},
                              {{0, 0}, {4, -3}, "right"}, {{2, 2}, {2, 2}, "down"}};
    for (const Facing& f : facings) EXPECT_EQ(builder::facing_toward(f.from, f.to), f.word);

    struct Preference {
        int dx, dy, value;
    };
    // Lower is tried sooner: straight south, east, west, north, then the southern diagonals, then
    // the rest. Direction counts and distance does not, so 0, -2 ranks as 0 though it is two tiles
    // off.
    const Preference preferences[] = {{0, -2, 0}, {3, 0, 1}, {-1, 0, 2}, {0, 1, 3},
                                      {-1, -1, 4}, {1, -1, 4}, {1, 1, 5}, {0, 0, 5}};
    for (const Preference& p : preferences) EXPECT_EQ(builder::preference(p.dx, p.dy), p.value) << p.dx << "," << p.dy;
}

// The spots a search finds one after another when each found tile is walled off in turn.
std::vector<Spot> spots_in_turn(grid_map& loc, const std::function<std::optional<Spot>()>& search, std::size_t n) {
    std::vector<Spot> out;
    for (std::size_t i = 0; i < n; ++i) {
        const std::optional<Spot> s = search();
        if (!s) break;
        out.push_back(*s);
        // A wall of one tile makes the spot just found unstandable, so the same search, run again
        // on the changed map, gives its next best tile instead of the same one.
        loc.field("walls").push_back(Json::array({"pin", {s->x, s->x, s->y, s->y}}));
    }
    return out;
}

TEST_F(Tiles, the_spot_near_a_thing_is_tried_ring_by_ring_south_first_facing_the_thing) {
    grid_map& field = add_map("Field", {}, 30);
    const std::vector<Spot> found =
        spots_in_turn(field, [&] { return builder::find_spot(field, {10, 10}); }, 24);
    // Ring 1 has 8 tiles and ring 2 has 16, hence 24. Within a ring fewer steps come first, then
    // the order of preference: 10, 8 is two steps off and 9, 8 three. The facing follows the
    // larger offset to the thing, so 8, 9 looks right.
    const std::vector<Spot> expected = {
        {10, 9, "up"},     {11, 10, "left"},  {9, 10, "right"}, {10, 11, "down"}, {9, 9, "up"},     {11, 9, "up"},
        {9, 11, "down"},   {11, 11, "down"},  {10, 8, "up"},    {12, 10, "left"}, {8, 10, "right"}, {10, 12, "down"},
        {9, 8, "up"},      {11, 8, "up"},     {8, 9, "right"},  {12, 9, "left"},  {9, 12, "down"},  {11, 12, "down"},
        {8, 11, "right"},  {12, 11, "left"},  {8, 8, "up"},     {12, 8, "up"},    {8, 12, "down"},  {12, 12, "down"},
    };
    EXPECT_EQ(found, expected);
    EXPECT_FALSE(builder::find_spot(field, {10, 10}, 0));
}

TEST_F(Tiles, the_spot_search_skips_shut_in_tiles_and_tiles_off_the_map) {
    grid_map& room = add_map("Room", {{"coords", {0, 4, 0, 4}}}, 4);
    // Walls at 1, 0, at 2, 1 and at 0, 1, with the chest at 1, 2, close all four sides of 1, 1.
    room.field("walls") = Json::parse(R"([["w", [1, 1, 0, 0]], ["w", [2, 2, 1, 1]], ["w", [0, 0, 1, 1]]])");
    make_chest("target", 0, {1, 2});
    // (1, 1), straight south of the chest, is open floor with no open side.
    EXPECT_TRUE(builder::is_standable(room, 1, 1));
    EXPECT_EQ(builder::find_spot(room, {1, 2}), (Spot{2, 2, "left"}));
    // In the map's corner, west and north lie off the map.
    make_chest("south", 0, {0, 3});
    make_chest("east", 0, {1, 4});
    // South and east hold chests, west and north are off the map, and so is the south-west
    // diagonal, which leaves the south-east one.
    EXPECT_EQ(builder::find_spot(room, {0, 4}), (Spot{1, 3, "up"}));
}

TEST_F(Tiles, spots_inside_and_beside_a_rectangle_go_by_steps_from_its_centre) {
    grid_map& field = add_map("Field", {}, 30);
    const std::vector<Spot> inside =
        spots_in_turn(field, [&] { return builder::find_spot_in_rect(field, {2, 5, 1, 3}); }, 12);
    // The centre of x 2 to 5 and y 1 to 3 is 3, 2, as 3.5 goes down to 3. Equal steps go by x and
    // then by y, so 2, 2 comes before 3, 1. Spots inside have no facing.
    const std::vector<Spot> expected_inside = {
        {3, 2, {}}, {2, 2, {}}, {3, 1, {}}, {3, 3, {}}, {4, 2, {}}, {2, 1, {}},
        {2, 3, {}}, {4, 1, {}}, {4, 3, {}}, {5, 2, {}}, {5, 1, {}}, {5, 3, {}},
    };
    EXPECT_EQ(inside, expected_inside);

    grid_map& other = add_map("Other", {}, 30);
    const std::vector<Spot> beside =
        spots_in_turn(other, [&] { return builder::find_spot_beside_rect(other, {5, 5, 5, 5}); }, 8);
    // The three tiles of the southern row come before the rest, corners included; then the
    // straight north, west and east, and the northern corners last.
    const std::vector<Spot> expected_beside = {{5, 4, "up"},   {4, 4, "up"},   {6, 4, "up"},    {5, 6, "down"},
                                               {4, 5, "right"}, {6, 5, "left"}, {4, 6, "down"}, {6, 6, "down"}};
    EXPECT_EQ(beside, expected_beside);
    EXPECT_FALSE(builder::find_spot_in_rect(other, {4, 2, 0, 9}));
}

TEST_F(Tiles, the_centre_of_a_rectangle_rounds_toward_minus_infinity) {
    grid_map& field = add_map("Field", {{"coords", {-10, 10, -10, 10}}});
    // The middle of -3 and 0 is -1.5, which goes to -2; whole-number division in C++ would cut it
    // to -1. From 0 to 3 both ways give 1.
    EXPECT_EQ(builder::find_spot_in_rect(field, {-3, 0, 0, 0}), (Spot{-2, 0, {}}));
    EXPECT_EQ(builder::find_spot_in_rect(field, {0, 3, 0, 0}), (Spot{1, 0, {}}));
}

TEST_F(Tiles, going_to_a_spot_moves_the_hero_onto_its_map_and_says_where) {
    add_map("Hall");
    grid_map& cellar = add_map("Cellar");
    stand(0, {1, 1}, "left");
    EXPECT_TRUE(builder::go_to_spot(cellar, Spot{4, 7, std::nullopt}, "the barrel"));
    EXPECT_EQ(player.location, &cellar);
    EXPECT_EQ(player.map, 1);
    EXPECT_EQ(player.coords, (std::array<int, 2>{4, 7}));
    EXPECT_EQ(player.facing, "left") << "no facing keeps the hero's";
    EXPECT_TRUE(said("Standing at 4, 7 near the barrel, in Cellar."));

    EXPECT_FALSE(builder::go_to_spot(cellar, std::nullopt, "the well"));
    EXPECT_TRUE(said("I couldn't find a safe spot near the well. Try going to coordinates instead."));
    EXPECT_EQ(player.coords, (std::array<int, 2>{4, 7}));
}

TEST_F(Tiles, placing_the_hero_on_an_outdoor_map_takes_up_its_zones_afresh_every_time) {
    Json zones = Json::parse(R"([{"name": "Meadow", "coords": [0, 9, 0, 9], "bg_music": "sfx/music/meadow.ogg"}])");
    grid_map& outside = add_map("Outside", {{"overworld", 1}, {"zone_dicts", zones}, {"bg_music", "sfx/music/out.ogg"}});
    auto& outdoor = dynamic_cast<overworld&>(outside);
    stand(0, {1, 1});
    // In the second round the hero already stands on the tile, with the old zone state put back by
    // hand, and placing it there has to clear that as well.
    for (int i = 0; i < 2; ++i) {
        outdoor._zone_music = "sfx/music/meadow.ogg";
        player.last_zone = "Meadow";
        builder::place_player(outside, {2, 2}, "down");
        // 2, 2 lies inside Meadow, yet the map's own music is put back and no zone is remembered:
        // placing drops the old zone without entering the new one.
        EXPECT_EQ(outdoor._zone_music, std::optional<std::string>("sfx/music/out.ogg"));
        EXPECT_EQ(player.last_zone, std::nullopt);
        EXPECT_EQ(player.facing, "down");
    }
}

}  // namespace
}  // namespace builder_test
