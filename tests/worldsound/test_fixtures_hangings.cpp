/*
 * Checks how the records under a map's "fixtures" and "hangings" become objects the hero can face
 * and have described. The tests write JSON into the map, and fixtures_of and hangings_of turn it
 * into lists, leaving out records without coordinates and building anew when the data changes.
 * Where a thing lies, whether it is in front and what its text says are worked out from the hero's
 * tile, facing, map and clock at the moment of asking, so one list can give different answers as
 * the player changes.
 */
#include "worldsound_fixture.h"

namespace gravindor {
namespace {

using testing_worldsound::SoundWorld;

class MapThings : public SoundWorld {
  protected:
    // Returns a reference into the map's own JSON, so a test that writes through it changes what
    // the next fixtures_of reads.
    Json& fixtures_data() { return map->field("fixtures"); }
    Json& hangings_data() { return map->field("hangings"); }
};

TEST_F(MapThings, a_fixture_is_placed_at_its_tile_nearest_the_hero) {
    fixtures_data() = Json::array(
        {{{"kind", "counter"}, {"coords", {4, 6, 10, 10}}}, {{"kind", "rug"}, {"coords", {20, 22, 19, 21}}}});
    const auto& list = fixtures_of(map);
    ASSERT_EQ(list.size(), 2u);
    // Each coordinate is held within the fixture's box: for x from 4 to 6 and y 10, a hero at (8,
    // 12) gives (6, 10). Inside the rug's box the nearest tile is the hero's own.
    player.coords = {8, 12};
    EXPECT_EQ(list[0]->coords(), (Tile{6, 10}));
    player.coords = {21, 20};
    EXPECT_EQ(list[1]->coords(), (Tile{21, 20}));
    // The hero's position means nothing on another map, so the fixture falls back to the low
    // corner of its box.
    player.location = other;
    EXPECT_EQ(list[0]->coords(), (Tile{4, 10}));
}

TEST_F(MapThings, the_fixture_cache_rebuilds_on_any_change_and_skips_broken_records) {
    fixtures_data() = Json::array({{{"kind", "statue"}, {"coords", {1, 1}}, {"name", "Old king"}},
                                   {{"kind", "statue"}},
                                   {{"kind", "bed"}, {"coords", {3, 3}}}});
    // Copied, unlike the later list, so that the first objects are still at hand to compare after
    // the rebuild. The statue without coordinates is dropped, which leaves two of the three
    // records.
    auto first = fixtures_of(map);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]->name, "Old king");
    EXPECT_EQ(fixtures_of(map)[0], first[0]);

    fixtures_data()[0]["name"] = "New king";
    const auto& second = fixtures_of(map);
    // The edit makes a new object and does not rename the old one, so a fixture kept from before a
    // change to the data is out of date.
    EXPECT_NE(second[0], first[0]);
    EXPECT_EQ(second[0]->name, "New king");
    EXPECT_TRUE(fixtures_of(other).empty());
}

TEST_F(MapThings, only_a_solid_fixture_on_the_heros_map_outside_map_mode_is_in_front) {
    // Both tables cover (20, 21), the tile ahead of the hero, and the earlier record wins.
    fixtures_data() = Json::array({{{"kind", "table"}, {"coords", {20, 21}}, {"name", "First"}},
                                   {{"kind", "table"}, {"coords", {19, 21, 21, 22}}, {"name", "Second"}},
                                   {{"kind", "rug"}, {"coords", {20, 20}}}});
    player.facing = "up";
    ASSERT_TRUE(fixture_in_front());
    EXPECT_EQ(fixture_in_front()->name, "First");
    player.facing = "down";
    EXPECT_FALSE(fixture_in_front());  // the rug under the hero is never in front
    player.facing = "up";
    player.in_map = true;
    EXPECT_FALSE(fixture_in_front());
    player.in_map = false;
    player.location = other;
    // The table is fetched from its own map and asked directly, so the refusal comes from the
    // fixture itself and not from a search of the other map's list.
    EXPECT_FALSE(fixtures_of(map)[0]->in_front());
}

TEST_F(MapThings, a_sundial_reads_the_shadow_at_the_game_time) {
    struct Case {
        std::array<int, 2> time;
        const char* reading;
    };
    // The hour is cut, not rounded: 9:59 still reads 9, and 15:40 reads 3 in the afternoon.
    for (const Case& c : {Case{{12, 0}, "Its shadow lies along the noon line."},
                          Case{{9, 59}, "Its shadow falls on the mark for about 9 in the morning."},
                          Case{{15, 40}, "Its shadow falls on the mark for about 3 in the afternoon."},
                          Case{{19, 0}, "There is no sun, so it casts no shadow."}}) {
        player.time = c.time;
        EXPECT_EQ(sundial_reading(), c.reading);
    }
    fixtures_data() = Json::array({{{"kind", "sundial"}, {"coords", {1, 1}}, {"description", "A dial."}}});
    player.time = {12, 0};
    // The reading follows the record's own description, unlike the fireplace's note in the next
    // test, which such a description keeps out.
    EXPECT_EQ(fixtures_of(map)[0]->text(), "A dial. Its shadow lies along the noon line.");
}

TEST_F(MapThings, a_fireplace_gets_the_seasons_note_only_without_its_own_description) {
    world_sound_hooks::fireplace_note = [] { return std::string(" Cobwebs drape its mantel."); };
    fixtures_data() = Json::array({{{"kind", "fireplace"}, {"coords", {1, 1}}},
                                   {{"kind", "fireplace"}, {"coords", {2, 2}}, {"description", "Warm."}}});
    const auto& list = fixtures_of(map);
    // The end alone is compared, because the first fireplace has no description and its text opens
    // with wording that the record does not give.
    EXPECT_TRUE(list[0]->text().ends_with(" Cobwebs drape its mantel."));
    EXPECT_EQ(list[1]->text(), "Warm.");
}

TEST_F(MapThings, a_solid_fixture_makes_a_wall_with_its_barrier) {
    fixtures_data() =
        Json::array({{{"kind", "table"}, {"coords", {5, 5}}}, {{"kind", "rug"}, {"coords", {6, 6}}}});
    sync_fixture_walls(*map);
    const Json& walls = map->field("walls");
    ASSERT_EQ(walls.size(), 1u);
    // A wall is a list of name, box and options. The single tile (5, 5) becomes the box 5, 5, 5,
    // 5, and the rug, which is not solid, adds no wall.
    EXPECT_EQ(walls[0][1], (Json{5, 5, 5, 5}));
    EXPECT_EQ(walls[0][2]["barrier"], "table");
}

TEST_F(MapThings, a_hanging_is_seen_only_from_the_three_tiles_before_its_face) {
    hangings_data() = Json::array({{{"type", "painting"}, {"coords", {5, 9}}, {"face", "n"}}});
    ASSERT_EQ(hangings_of(map).size(), 1u);
    // North is the way y grows, so a face of "n" at (5, 9) looks onto (5, 10).
    EXPECT_EQ(hangings_of(map)[0]->front, (Tile{5, 10}));
    struct Case {
        Tile at;
        const char* facing;
        bool seen;
    };
    // Besides the front tile, the tiles to its left and right count. From (6, 10) the hero sees
    // the hanging looking down, down and left, or left along the wall. From the front tile he must
    // look at the wall, straight or aslant. Two tiles away, or behind the wall, he sees nothing.
    for (const Case& c :
         {Case{{5, 10}, "down", true}, Case{{5, 10}, "downright", true}, Case{{5, 10}, "downleft", true},
          Case{{5, 10}, "right", false}, Case{{5, 10}, "up", false}, Case{{6, 10}, "downleft", true},
          Case{{6, 10}, "down", true}, Case{{6, 10}, "left", true}, Case{{5, 11}, "down", false},
          Case{{5, 8}, "up", false}}) {
        player.coords = c.at;
        player.facing = c.facing;
        EXPECT_EQ(hanging_in_front() != nullptr, c.seen) << c.at[0] << "," << c.at[1] << " " << c.facing;
    }
    player.coords = {5, 10};
    player.facing = "down";
    player.in_map = true;
    EXPECT_FALSE(hanging_in_front());
}

TEST_F(MapThings, the_nearer_hanging_wins_and_an_equal_one_keeps_the_earlier) {
    // From (5, 10) the near banner is one tile away and the other two are both about 1.41. With
    // the near one erased those two tie, and the earlier record is kept.
    hangings_data() =
        Json::array({{{"type", "banner"}, {"coords", {4, 9}}, {"face", "n"}, {"name", "Far"}},
                     {{"type", "banner"}, {"coords", {6, 9}}, {"face", "n"}, {"name", "Also far"}},
                     {{"type", "banner"}, {"coords", {5, 9}}, {"face", "n"}, {"name", "Near"}}});
    player.coords = {5, 10};
    player.facing = "down";
    EXPECT_EQ(hanging_in_front()->name, "Near");
    hangings_data().erase(2);
    EXPECT_EQ(hanging_in_front()->name, "Far");
}

TEST_F(MapThings, a_hanging_without_a_face_looks_onto_the_first_open_side) {
    // The wall fills y from 0 to 8 except for the hole at (11, 7). The hanging at (11, 8) has an
    // open tile on both its south and its north and gets "s", so south is tried before north. The
    // one at (5, 3) has no open side and falls back to "s".
    map->field("walls") = Json::array({{"Wall", {0, 40, 0, 8}, Json::object()}});
    map->field("wall_holes") = Json::array({{11, 7}});
    hangings_data() = Json::array({{{"coords", {5, 8}}},   // floor to the north
                                   {{"coords", {5, 3}}},   // walled all round
                                   {{"coords", {11, 8}}},  // south is a hole in the wall
                                   {{"coords", {11, 6}}},  // north is that hole
                                   {{"type", "dragon"}, {"coords", {2, 20}}},
                                   {{"type", "clock"}}});
    const auto& list = hangings_of(map);
    // Six records give five hangings: the clock without coordinates is dropped, while the unknown
    // type "dragon" is kept as a painting.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0]->face, "n");
    EXPECT_EQ(list[1]->face, "s");
    EXPECT_EQ(list[2]->face, "s");
    EXPECT_EQ(list[3]->face, "n");
    EXPECT_EQ(list[4]->kind, "painting");
    EXPECT_EQ(list[4]->name, "Painting");
}

TEST_F(MapThings, a_hangings_text_adds_the_flame_the_clock_and_the_daylight) {
    // A description of its own keeps out the torch's flame and the window's light, but the clock
    // still adds its time after one: 15:05 reads as 3:05 P.M.
    hangings_data() =
        Json::array({{{"type", "torch"}, {"coords", {1, 1}}, {"flame", "blue"}},
                     {{"type", "torch"}, {"coords", {2, 1}}, {"flame", "blue"}, {"description", "Lit."}},
                     {{"type", "clock"}, {"coords", {3, 1}}, {"description", "Tall."}},
                     {{"type", "window"}, {"coords", {4, 1}}},
                     {{"type", "window"}, {"coords", {5, 1}}, {"description", "Glass."}}});
    player.time = {15, 5};
    const auto& list = hangings_of(map);
    EXPECT_TRUE(list[0]->text().ends_with(" Its flame burns blue.")) << list[0]->text();
    EXPECT_EQ(list[1]->text(), "Lit.");
    EXPECT_EQ(list[2]->text(), "Tall. The clock reads 3:05 P.M.");
    EXPECT_TRUE(list[3]->text().ends_with(" Daylight comes through the glass."));
    // The list is not fetched again, so this shows that the text is put together when asked for
    // and follows the clock.
    player.time = {22, 0};
    EXPECT_TRUE(list[3]->text().ends_with(" It is dark outside."));
    EXPECT_EQ(list[4]->text(), "Glass.");
}

}  // namespace
}  // namespace gravindor
