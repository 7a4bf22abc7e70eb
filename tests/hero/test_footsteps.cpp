// Footsteps and terrain: which list a tile takes, lists that keep their place as they turn, the
// frog's steps, the zone's steps on the overworld, and the terrain words.
#include "core/game_reset.h"
#include "hero_fixture.h"

namespace hero_test {
namespace {

const std::string A = "sfx/data/a.ogg", B = "sfx/data/b.ogg", C = "sfx/data/c.ogg", D = "sfx/data/d.ogg";

// The field layers its sources on purpose: the porch lies inside the footstep area and the inner
// porch inside the porch, so one tile can be claimed by three lists at once. Each source holds a
// different sound file, which shows whose list was played.
class Footsteps : public Hero {
  protected:
    void SetUp() override {
        Hero::SetUp();
        add_map("Field",
                {{"coords", {0, 20, 0, 20}},
                 {"foot_sounds", {A}},
                 {"walls", Json::array({entry("Mossy wall", {15, 15, 0, 20})})},
                 {"footstep_areas", {{{"coords", {0, 9, 10, 20}}, {"foot_sounds", {B}}}}},
                 {"regions", Json::array({entry("porch", {5, 9, 15, 20}, {{"foot_sounds", {C}}}),
                                          entry("inner porch", {8, 9, 18, 20}, {{"foot_sounds", {D}}}),
                                          entry("quiet", {0, 2, 10, 12}, {{"foot_sounds", Json::array()}}),
                                          entry("bare", {3, 4, 10, 12})})}});
        add_map("Cellar");
        stand(0, {1, 1});
    }
    // Returns a reference into the live map data, so assigning to it changes what the next step
    // hears.
    Json& list_of_field() { return world_list[0].field("foot_sounds"); }
};

// At (8,19) the area, the porch and the inner porch all apply, and the inner porch wins as the
// last. The regions at (1,11) and (3,11) have an empty list and no options, so they claim nothing
// and the area's list stays in force.
TEST_F(Footsteps, each_tile_takes_the_last_source_that_holds_it) {
    obstacle& bog = rock({17, 1}, "swamp", 1);
    all_swamps.add(&bog);
    Json& info = *world_list[0].info;
    struct Case {
        Tile at;
        // The lists are compared by address, not content. A list's place in its turn belongs to
        // that very list, so an equal copy would not do. The variant is needed because map lists
        // are JSON while the built-in ones are vectors of sounds.
        std::variant<Json*, std::vector<mixer::Sound>*> list;
        std::optional<std::string> terrain;
    };
    const Case cases[] = {
        {{1, 1}, &info["foot_sounds"], std::nullopt},
        {{1, 14}, &info["footstep_areas"][0]["foot_sounds"], std::nullopt},
        {{1, 11}, &info["footstep_areas"][0]["foot_sounds"], std::nullopt},  // empty or missing options
        {{3, 11}, &info["footstep_areas"][0]["foot_sounds"], std::nullopt},
        {{6, 16}, &info["regions"][0][2]["foot_sounds"], std::nullopt},
        {{8, 19}, &info["regions"][1][2]["foot_sounds"], std::nullopt},
        {{17, 1}, &sounds::foot_swamp, "swamp"},
    };
    for (const Case& c : cases) {
        player.coords = c.at;
        EXPECT_TRUE(player.get_foot_list().list == c.list) << c.at[0] << "," << c.at[1];
        EXPECT_EQ(player.get_terrain(), c.terrain) << c.at[0] << "," << c.at[1];
    }
    stand(1, {3, 3});
    // The cellar names no foot_sounds of its own, so it falls back to the built-in list and its
    // terrain reads as "floor". Wrapping the pointer in the variant type makes the comparison
    // check the kind of list as well as its address.
    EXPECT_TRUE(player.get_foot_list().list == decltype(cases[0].list)(&sounds::foot_basic));
    EXPECT_EQ(player.get_terrain(), "floor");
}

// Both tiles lie in the wall strip at x = 15. At (15,2) the wall is named in map mode and nothing
// is named outside it; at (15,3) the swamp is named either way.
TEST_F(Footsteps, walls_name_the_terrain_only_in_map_mode_and_a_swamp_wins_over_them) {
    obstacle& bog = rock({15, 3}, "swamp", 1);
    all_swamps.add(&bog);
    stand(0, {15, 2});
    EXPECT_EQ(player.get_terrain(), std::nullopt);
    player.in_map = true;
    EXPECT_EQ(player.get_terrain(), "Mossy wall");
    player.coords = {15, 3};
    EXPECT_EQ(player.get_terrain(), "swamp");
    player.in_map = false;
    EXPECT_EQ(player.get_terrain(), "swamp");
}

TEST_F(Footsteps, a_list_keeps_its_place_when_the_hero_leaves_it_and_comes_back) {
    list_of_field() = {A, B, C};
    stand(0, {1, 5}, "up");
    for (int i = 0; i < 4; ++i) walk();  // (1, 6) to (1, 9)
    walk();                              // into the area at (1, 10)
    walk("walk", -1);                    // back to (1, 9)
    walk("walk", -1);
    // The map's list plays A, B, C, A and then B. One of the two neighbouring B steps is the
    // area's own single sound, and the closing C shows that the map's list went on from where it
    // stopped instead of starting again at A.
    EXPECT_EQ(steps_heard(), (std::vector<std::string>{A, B, C, A, B, B, C}));
}

// The first plain step plays foot1 and the last plays foot2, although three frog hops and a change
// of map lie between them. The hops alternate on a turn of their own and leave the built-in list
// where it was.
TEST_F(Footsteps, plain_floor_alternates_across_maps_and_a_frog_hops_without_turning_the_list) {
    stand(1, {3, 3}, "up");
    walk();
    stand(1, {3, 3}, "up");
    player.frog = 1;
    walk();
    walk();
    walk();
    player.frog = 0;
    // An empty list on the map counts as none, so the field now uses the same built-in list as the
    // cellar.
    list_of_field() = Json::array();
    stand(0, {1, 1}, "up");
    walk();
    EXPECT_EQ(steps_heard(), (std::vector<std::string>{"sfx/foot1.ogg", "sfx/footsteps/frog/frog1.ogg",
                                                       "sfx/footsteps/frog/frog2.ogg",
                                                       "sfx/footsteps/frog/frog1.ogg", "sfx/foot2.ogg"}));
}

// The built-in lists are loaded once for the process; the walk's place in them is one game's.
TEST_F(Footsteps, a_new_game_after_steps_hears_the_same_first_footsteps_as_the_first_game) {
    const auto first_steps = [this] {
        // The record of steps keeps growing within a test, so the lambda notes its length and
        // returns just the three steps it adds.
        const std::size_t before = steps_heard().size();
        stand(1, {3, 3}, "up");
        walk();
        walk();
        walk();
        const std::vector<std::string> all = steps_heard();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    };
    const std::vector<std::string> first_game = first_steps();
    EXPECT_EQ(first_game, (std::vector<std::string>{"sfx/foot1.ogg", "sfx/foot2.ogg", "sfx/foot1.ogg"}));
    // Three steps leave a list of two sounds in mid-turn, with foot2 due next. The second game can
    // therefore begin with foot1 only if the reset also puts the list's place back.
    gravindor::game_reset::new_game();
    EXPECT_EQ(first_steps(), first_game);
}

// The first step still plays the map's own D, because the zone takes over only after a step has
// been made in it. From then on the zone's list runs A, B, C and wraps to A without starting over
// at each tile.
TEST_F(Footsteps, the_zones_steps_go_on_in_turn_while_the_hero_stays_in_the_zone) {
    // Removes the maps added by the setup, so the overworld added next becomes map 0, which
    // stand() relies on.
    clear_world();
    add_map("Overworld",
            {{"overworld", 1},
             {"foot_sounds", {D}},
             {"zone_dicts", {{{"name", "meadow"}, {"coords", {0, 20, 0, 20}}, {"foot_sounds", {A, B, C}}}}}});
    stand(0, {5, 5}, "up");
    for (int i = 0; i < 5; ++i) walk();
    EXPECT_EQ(steps_heard(), (std::vector<std::string>{D, A, B, C, A}));
    EXPECT_EQ(player.time, (std::array<int, 2>{6, 50})) << "every overworld step is ten minutes";
}

// Going right from x = 3, the steps leave x = 3 and 4 with D, then 5, 6 and 7 inside the zone with
// A, then 8 with D again. The region covers the same tiles, so it is announced on the way in and
// on the way out.
TEST_F(Footsteps, stepping_out_of_a_zone_brings_the_maps_own_steps_back) {
    clear_world();
    add_map("Overworld", {{"overworld", 1},
                          {"foot_sounds", {D}},
                          {"regions", Json::array({entry("the marsh", {5, 7, 0, 20})})},
                          {"zone_dicts", {{{"name", "marsh"}, {"coords", {5, 7, 0, 20}}, {"foot_sounds", {A}}}}}});
    stand(0, {3, 5}, "right");
    for (int i = 0; i < 6; ++i) walk();
    // A step sounds as the ground left behind; the zone's ground ends where the zone ends.
    EXPECT_EQ(steps_heard(), (std::vector<std::string>{D, D, A, A, A, D}));
    EXPECT_TRUE(said("Entering the marsh"));
    EXPECT_TRUE(said("Leaving the marsh"));
}

}  // namespace
}  // namespace hero_test
