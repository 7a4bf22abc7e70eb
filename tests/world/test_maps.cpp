// Maps: regions, walls and holes, the exits a map lists, the ground of a tile, the random
// encounter roll, and the overworld's zones.

#include <map>
#include <set>

#include "base/pyrules.h"
#include "party/party.h"
#include "tables/tables.h"
#include "tests/support/fight_keys.h"
#include "world_fixture.h"

using namespace world_test;

namespace {

// The standard library's exit() is in the global namespace too.
using gravindor::exit;

// Puts maps under three kinds of question: what lies at or ahead of a tile, whether a step brings
// a fight, and what changes when the hero crosses into another zone. Each group has its own
// fixture over the same global world, with maps built by add_map and the hero placed by stand or
// moved by step. The encounter tests depend on the seeded generator being drawn from in a fixed
// order, and the zone tests on fades, music and scenes being gathered in the order they happen.
class Maps : public World {};

TEST_F(Maps, an_entry_keeps_every_key_and_the_overworld_flag_chooses_the_class) {
    load_maps(Json::array({map_entry("Hall", {{"dim", 0.4}}),
                           map_entry("Vale", {{"overworld", 1}, {"zone_dicts", Json::array()}})}));
    ASSERT_EQ(world_list.size(), 2u);
    EXPECT_EQ(all_maps.size(), 2u);
    EXPECT_EQ(world_list[0].find("dim")->get<double>(), 0.4);
    // The entry without the flag must be a plain map. The cast gives null when the object is not
    // an overworld.
    EXPECT_EQ(dynamic_cast<overworld*>(&world_list[0]), nullptr);
    EXPECT_NE(dynamic_cast<overworld*>(&world_list[1]), nullptr);
    EXPECT_EQ(world_list[1].number(), 1);
    // The map and its entry are one record, so an edit through either shows in both.
    world_list[0].field("dim") = 0.9;
    EXPECT_EQ(all_maps[0]->at("dim"), 0.9);
}

TEST_F(Maps, solid_fixtures_become_walls_when_the_map_is_built) {
    grid_map& hall = add_map(
        "Hall",
        {{"walls", Json::array({Json::array({"old", {1, 1, 1, 1}, {{"fixture", true}}})})},
         {"fixtures", Json::array({{{"kind", "table"}, {"name", "a table"}, {"coords", {3, 4, 5, 5}}}})}});
    const Json& walls = *hall.find("walls");
    // The entry already carried a wall marked as a fixture's. Building drops it and makes the
    // walls anew from the fixtures list, so one wall named after the table is left; keeping the
    // old one would give two.
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls[0][0], "a table");
}

TEST_F(Maps, regions_walls_and_holes_answer_for_the_hero_tile) {
    grid_map& hall = add_map(
        "Hall",
        {{"regions", Json::array({Json::array({"the quiet nook", {0, 3, 0, 3}, {{"announce", false}}}),
                                  Json::array({"the west wing", {0, 5, 0, 5}}),
                                  Json::array({"the dais", {4, 8, 4, 8}})})},
         {"walls", Json::array({Json::array({"Stone Wall", {0, 10, 0, 10}, {{"outline", true}}})})},
         {"wall_holes", Json::array({Json::array({5, 0})})}});
    struct Case {
        Tile at;
        std::string facing;
        std::optional<std::string> region;
        bool wall;
        std::optional<std::string> ahead;  // the wall named in front
    };
    // Boxes list the x range and then the y range, ends included, and facing up raises y. The wall
    // is an outline, so only its border is solid: {5, 9} is free, but the tile ahead, {5, 10}, is
    // wall. That tile is also past the dais, which ends at y 8, and so has no region. The hole at
    // {5, 0} opens the border both for standing on and for looking at.
    const std::vector<Case> cases = {
        {{2, 2}, "up", "the west wing", false, std::nullopt},  // the quiet nook is never named
        {{4, 4}, "up", "the west wing", false, std::nullopt},  // the earlier region wins
        {{7, 7}, "up", "the dais", false, std::nullopt},
        {{5, 9}, "up", std::nullopt, false, "Stone Wall"},
        {{0, 7}, "up", std::nullopt, true, "Stone Wall"},
        {{5, 1}, "down", "the west wing", false, std::nullopt},  // a hole in the wall ahead
        {{5, 0}, "up", "the west wing", false, std::nullopt},    // standing in the hole
    };
    for (const Case& c : cases) {
        stand(0, c.at, c.facing);
        EXPECT_EQ(hall.in_region(), c.region) << c.at[0] << "," << c.at[1];
        EXPECT_EQ(hall.wall_check(), c.wall) << c.at[0] << "," << c.at[1];
        // Emptied for each case, because the callback is not called when no wall is ahead and an
        // old name would then remain.
        std::optional<std::string> named;
        hall.wall_talk([&](const std::string& x) { named = x; });
        EXPECT_EQ(named, c.ahead) << c.at[0] << "," << c.at[1];
    }
    setup.blind_nav_cues = 0;
    // The wall ahead was named from this same tile in the cases above, so the setting alone
    // silences it.
    stand(0, {5, 9});
    EXPECT_FALSE(hall.wall_talk([](const std::string&) {}));
}

TEST_F(Maps, the_exit_list_leaves_out_silent_and_destroyed_exits) {
    add_map("Hall");
    add_map("Yard");
    // One record serves for all four exits, with only the id, and for the last one the map,
    // changed before each build.
    Json d = {{"name", "a door"}, {"world", 0}, {"coords", {1, 1}}, {"dest", 1},          {"dx", 1},
              {"dy", 1},          {"msg", ""},  {"lock_msg", ""},   {"small_key", false}, {"type", "gate"}};
    d["id"] = "a";
    exit& a = make<exit>(d);
    d["id"] = "b";
    exit& b = make<exit>(d);
    d["id"] = "c";
    exit& c = make<exit>(d);
    d["id"] = "elsewhere";
    d["world"] = 1;
    make<exit>(d);
    b.silent = 1;
    c.do_destroy();
    // Of the three exits built on map 0, one is silent and one destroyed; the fourth stands on the
    // other map.
    EXPECT_EQ(world_list[0].workout_exits(), std::vector<exit*>{&a});
}

TEST_F(Maps, the_ground_of_a_tile_comes_from_walls_areas_regions_and_swamps) {
    sounds::foot_basic = {tone("sfx/foot1.ogg"), tone("sfx/foot2.ogg")};
    sounds::foot_water = {tone("sfx/footsteps/water 1.ogg"), tone("sfx/footsteps/water 2.ogg")};
    // The swamp is given the water sounds, which is why its tile is called "water" below: terrain
    // is told by which known set of sounds a tile has.
    sounds::foot_swamp = sounds::foot_water;
    const Json grass = {"sfx/footsteps/grass 1.ogg", "sfx/footsteps/grass 2.ogg"};
    grid_map& hall = add_map(
        "Hall",
        {{"walls", Json::array({Json::array({"Oak Hedge", {0, 0, 0, 20}})})},
         {"wall_holes", Json::array({Json::array({0, 5})})},
         {"footstep_areas", Json::array({{{"coords", {10, 12, 0, 2}}, {"foot_sounds", grass}}})},
         {"regions", Json::array({Json::array(
                         {"the lawn", {14, 16, 0, 2}, {{"announce", false}, {"foot_sounds", grass}}})})}});
    make<obstacle>({{"name", "swamp"},
                    {"world", 0},
                    {"coords", {3, 3}},
                    {"type", "swamp"},
                    {"passable", 1},
                    {"msg", nullptr}});
    // Puts the obstacle among the swamps by hand, so that the ground lookup finds it at {3, 3}.
    all_swamps.add(&obstacles_list[0]);

    EXPECT_EQ(hall.workout_terrain({0, 5}), "oak hedge");  // holes do not count here
    EXPECT_EQ(hall.workout_terrain({5, 5}), "floor");
    EXPECT_EQ(hall.workout_terrain({3, 3}), "water");
    EXPECT_EQ(hall.workout_terrain({11, 1}), std::nullopt) << "sounds named by the data have no terrain";
    EXPECT_EQ(hall.workout_terrain({15, 1}), std::nullopt);

    // Swaps the two basic sounds. They are the same sounds in another order, and the floor is no
    // longer recognised, so the lists are compared in order.
    std::rotate(sounds::foot_basic.begin(), sounds::foot_basic.begin() + 1, sounds::foot_basic.end());
    EXPECT_EQ(hall.workout_terrain({5, 5}), std::nullopt) << "a turned list matches no set";
}

class Encounters : public World {
  protected:
    void SetUp() override {
        // The base set-up goes first so that the hero's strength and the monsters set below are
        // not undone by it.
        World::SetUp();
        tables::monsters_by_id["slime0"] = make_record(test_support::one_blow_creature("a slime"));
        tables::monsters_by_id["wolf0"] = make_record(test_support::one_blow_creature("a wolf"));
        // A hero who strikes first and fells each creature with the first blow that lands.
        player.agility = 1000;
        player.strength = 1000;
        player.hp = {1000, 1000};
        test_support::attack_every_round(lines);
        keys->fail_when_exhausted_after(10'000'000);  // hundreds of fights, each waiting on its lines
    }
    // The fights opened since the lines were last cleared, by their opening lines.
    std::vector<std::string> fights() const { return test_support::fights_opened(lines); }
    // The enemies an opening line names.
    static std::vector<std::string> named_in(std::string line) {
        line = line.substr(0, line.rfind(line.ends_with(" draws near!") ? " draws near!" : " draw near!"));
        std::vector<std::string> out;
        for (std::size_t from = 0;;) {
            std::size_t comma = line.find(", ", from), last = line.find(" and ", from);
            // A separator that is not found has the largest possible position, so the smaller of
            // the two is the next real one. When neither is left, the rest of the line is the last
            // name.
            std::size_t at = std::min(comma, last);
            out.push_back(line.substr(from, at - from));
            if (at == std::string::npos) break;
            // Steps over the separator itself: two characters for a comma and space, five for "
            // and ".
            from = at + (at == comma ? 2 : 5);
        }
        return out;
    }
    // The line a fight against `names` opens with: a name that two share is numbered in each.
    static std::string opening_line(const std::vector<std::string>& names) {
        // The names are counted first, since the first of a pair already needs its number. {"a
        // slime", "a wolf", "a wolf"} becomes "a slime, a wolf 1 and a wolf 2 draw near!" before
        // narrator_case.
        std::map<std::string, int> count, seen;
        for (const std::string& n : names) ++count[n];
        std::string out;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
            out += names[i];
            if (count[names[i]] > 1) out += " " + std::to_string(++seen[names[i]]);
        }
        return narrator_case(out + (names.size() == 1 ? " draws near!" : " draw near!"));
    }
};

TEST_F(Encounters, a_step_fights_when_the_roll_is_below_the_threshold) {
    struct Case {
        Json chance;
        bool calm;
        int threshold;
    };
    // The threshold is 100 less the chance, held between 0 and 100: 90 gives 10, and -20 gives 100
    // and not 120. A calming companion takes off 20 more, so 50 gives 30, while 90 would give -10
    // and stops at 0. A chance of null never leads to a fight.
    const std::vector<Case> cases = {
        {90, false, 10}, {50, false, 50},   {50, true, 30},  {90, true, 0},
        {0, false, 100}, {-20, false, 100}, {100, false, 0}, {nullptr, false, 0},
    };
    // Must match the map's monster list entry for entry. The wolf is listed twice and so is picked
    // twice as often as the slime.
    const std::vector<std::string> roaming = {"a slime", "a wolf", "a wolf"};
    // A seed for each first roll of a hundred.
    std::map<int, std::uint64_t> seed_for_roll;
    // Runs until each of the 100 possible rolls has a seed; emplace keeps the first one found and
    // ignores later ones.
    for (std::uint64_t seed = 1; seed_for_roll.size() < 100; ++seed) {
        rng::seed(seed);
        seed_for_roll.emplace(static_cast<int>(rng::randint(0, 99)), seed);
    }
    for (const Case& c : cases) {
        clear_world();
        grid_map& moor =
            add_map("Moor", {{"monsters", {"slime0", "wolf0", "wolf0"}}, {"monster_chance", c.chance}});
        stand(0, {1, 1});
        // A travelling monster caller who knows how to calm them.
        player.party.clear();
        if (c.calm) {
            tables::party_classes["monster_caller"] = {{"abilities", {"calm"}}};
            ally_entry caller{.name = "Moss"};
            caller.cls = std::string("monster_caller");
            player.roster.set("Moss", caller);
            player.party = {"Moss"};
        }
        const int companions = static_cast<int>(player.party.size());

        // The step's roll on either side of the threshold and across the range, each from a seed
        // whose first draw is that roll; the draws after it are made again here: the size of the
        // group (the companions and one, two or three more) and its picks.
        std::set<int> rolls = {0, 25, 50, 75, 99};
        // A threshold of 10 adds 9, which must fight, and 10, which must not. At the ends of the
        // range one of the two is not a possible roll and is dropped: -1 for a threshold of 0, and
        // 100 for one of 100.
        for (int r : {c.threshold - 1, c.threshold})
            if (r >= 0 && r <= 99) rolls.insert(r);
        std::vector<std::string> expected, got;
        for (int roll : rolls) {
            const std::uint64_t seed = seed_for_roll.at(roll);
            rng::seed(seed);
            // The result is known already. The draw is made only to bring the generator to the
            // point where battle_calc goes on after its own roll.
            rng::randint(0, 99);
            std::string opening;
            if (roll < c.threshold) {
                const std::int64_t draw = rng::randint(0, 99);
                // Draws 0 to 49 add one creature, 50 to 79 two and 80 to 99 three. With one
                // companion the group is thus two to four strong.
                const int group = companions + (draw < 50 ? 1 : draw < 80 ? 2 : 3);
                std::vector<std::string> names;
                for (int i = 0; i < group; ++i) names.push_back(roaming[rng::below(3)]);
                opening = opening_line(names);
            }
            // A roll without a fight adds an empty string, which keeps both lists in step, one
            // entry per roll.
            expected.push_back(opening);

            // Seeded again so that battle_calc makes the very draws predicted above. Any extra
            // draw inside it, or a changed order, would alter the group and fail the comparison.
            rng::seed(seed);
            lines.clear();
            std::optional<bool> result = moor.battle_calc();
            const std::vector<std::string> opened = fights();
            ASSERT_LE(opened.size(), 1u);
            got.push_back(opened.empty() ? "" : opened[0]);
            // True means that a fight was opened and false that the roll passed without one.
            EXPECT_EQ(result, std::optional<bool>(!opened.empty()));
            EXPECT_TRUE(player.enemies.empty()) << "the fight is played to its end";
        }
        EXPECT_EQ(got, expected) << c.chance.dump() << (c.calm ? " calm" : "");
    }
}

TEST_F(Encounters, map_mode_an_empty_list_and_a_repel_make_no_roll) {
    // A chance of 0 makes every roll a fight, so silence in this test cannot come from a lucky
    // roll.
    grid_map& moor = add_map("Moor", {{"monsters", {"slime0"}}, {"monster_chance", 0}});
    grid_map& empty = add_map("Hall", {{"monsters", Json::array()}, {"monster_chance", 0}});
    stand(0, {1, 1});
    player.in_map = true;
    // An empty result means there was nothing to roll for, which differs from the false that a
    // repelled step gives further down.
    EXPECT_EQ(moor.battle_calc(), std::nullopt);
    player.in_map = false;
    EXPECT_EQ(empty.battle_calc(), std::nullopt);
    player.repelling = 3;
    EXPECT_EQ(moor.battle_calc(), std::optional<bool>(false));
    EXPECT_TRUE(fights().empty());
}

TEST_F(Encounters, unknown_monster_ids_are_left_out_and_logged_once) {
    grid_map& moor = add_map("Moor", {{"monsters", {"slime0", "dragon9"}}, {"monster_chance", 0}});
    grid_map& haunt = add_map("Haunt", {{"monsters", {"dragon9"}}, {"monster_chance", 0}});
    stand(0, {1, 1});
    testing::internal::CaptureStderr();
    // The chance of 0 turns all five steps into fights, each filled from the slime alone once the
    // unknown id is dropped.
    for (int i = 0; i < 5; ++i) moor.battle_calc();
    // Nothing is left of this list without its unknown id, so the map behaves like one with no
    // monsters.
    EXPECT_EQ(haunt.battle_calc(), std::nullopt);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(fights().size(), 5u);
    // Names are compared by their beginning because slimes in a group are numbered, and through
    // narrator_case because only the first name in a line has a capital.
    for (const std::string& f : fights())
        for (const std::string& name : named_in(f)) EXPECT_EQ(narrator_case(name).rfind("A slime", 0), 0u) << f;
    const std::string moor_line = "map \"Moor\" encounters: monster id \"dragon9\" names no monster";
    ASSERT_NE(log.find(moor_line), std::string::npos) << log;
    // Searches again from just past the first hit; five steps must not give five reports.
    EXPECT_EQ(log.find(moor_line, log.find(moor_line) + 1), std::string::npos) << "logged once: " << log;
    EXPECT_NE(log.find("map \"Haunt\" encounters"), std::string::npos) << log;
}

TEST_F(Encounters, settings_come_from_the_zone_then_the_map_by_day_and_night) {
    grid_map& vale = add_map(
        "Vale",
        {{"overworld", 1},
         {"monsters", {"wolf0"}},
         {"monster_chance", 90},
         {"night_monsters", {"slime0"}},
         {"zone_dicts",
          Json::array({{{"name", "fields"}, {"coords", {0, 5, 0, 5}}, {"monsters", {"slime0", "wolf0"}}},
                       {{"name", "barren"}, {"coords", {6, 9, 0, 5}}, {"monsters", Json::array()}},
                       {{"name", "void"}, {"coords", {10, 12, 0, 5}}, {"monster_chance", nullptr}}})}});
    struct Case {
        Tile at;
        int hour;
        std::vector<std::string> monsters;
        double chance;
    };
    // Each setting is looked up by itself, in the zone and then in the map: the fields have their
    // own monsters but take the map's chance of 90. An empty list counts as a value, so the barren
    // zone has no monsters at all. Outside the zones the night list replaces the day list at hour
    // 2.
    const std::vector<Case> cases = {
        {{1, 1}, 12, {"slime0", "wolf0"}, 90},
        {{1, 1}, 23, {"slime0", "wolf0"}, 90},  // the zone's day list beats the map's night list
        {{7, 1}, 12, {}, 90},
        {{11, 1}, 12, {"wolf0"}, 105},  // a key without a value stops the search
        {{15, 15}, 12, {"wolf0"}, 90},
        {{15, 15}, 2, {"slime0"}, 90},
    };
    for (const Case& c : cases) {
        stand(0, c.at);
        player.time = {c.hour, 0};
        gravindor::Encounters e = vale.current_encounters();
        EXPECT_EQ(e.monsters, c.monsters) << c.at[0] << " at " << c.hour;
        EXPECT_EQ(e.chance, c.chance) << c.at[0] << " at " << c.hour;
    }
    grid_map& hall = add_map("Hall");
    // The value for a map that sets no chance. As 100 less 105 is below 0, no step there brings a
    // fight.
    EXPECT_EQ(hall.current_encounters().chance, 105);
}

class Zones : public World {
  protected:
    void SetUp() override {
        World::SetUp();
        // The zones cover x 0 to 4, 3 to 9 and 10 to 12. A and B overlap at 3 and 4, so the tests
        // step on 1, 2 and 5, where only one of them applies. B sets neither music nor footsteps
        // and has to fall back on the map's.
        vale = dynamic_cast<overworld*>(&add_map(
            "Vale", {{"overworld", 1},
                     {"bg_music", "sfx/music/vale.ogg"},
                     {"foot_sounds", {"sfx/footsteps/grass 1.ogg"}},
                     {"zone_dicts",
                      Json::array({{{"name", "A"},
                                    {"coords", {0, 4, 0, 9}},
                                    {"bg_music", "sfx/music/a.ogg"},
                                    {"foot_sounds", {"sfx/footsteps/sand/sand 1.ogg"}}},
                                   {{"name", "B"}, {"coords", {3, 9, 0, 9}}},
                                   {{"name", "Hush"}, {"coords", {10, 12, 0, 9}}, {"bg_music", ""}}})}}));
        stand(0, {20, 20});
        hooks::background_music = [this](const std::optional<std::string>& track, int loop) {
            // A fade recorded before this call must be listed ahead of the music, so it is
            // collected first.
            take_fades();
            events.push_back("music " + track.value_or("<none>") + " " + std::to_string(loop));
        };
        // Each zone's scene of the story says its name when it plays.
        for (const char* zone : {"A", "B", "Hush"})
            tables::scenes_list.push_back(
                make_record({{"id", std::string("in ") + zone},
                             {"once", false},
                             {"trigger", {{"on", "zone"}, {"map", 0}, {"zone", zone}}},
                             {"steps", {{{"type", "narrate"}, {"text", std::string("Scene zone ") + zone + "."}}}}}));
        // Starts from the state of a hero who has just arrived, standing at {20, 20} outside every
        // zone.
        vale->zone_arrived();
    }
    // The music fades the mixer saw and the scenes' lines said since the last look, as events.
    void take_fades() {
        for (const mixer::Action& a : mixer::recorded())
            if (a.kind == mixer::Action::Kind::music_fadeout)
                events.push_back("fade " + std::to_string(a.fade_ms));
        // Without this the same fade would be added again at the next look.
        mixer::clear_recorded();
        // lines_seen is a position in the whole list of spoken lines, so a test that cleared the
        // lines between steps would lose events.
        for (; lines_seen < spoken().size(); ++lines_seen)
            if (spoken()[lines_seen].starts_with("Scene ")) events.push_back(spoken()[lines_seen]);
    }
    // A step onto `at`: the zone check comes after the step.
    void step(Tile at) {
        // Moves the hero directly, without walking, so the tests can jump between distant tiles.
        player.coords = at;
        vale->update();
        take_fades();
    }
    overworld* vale = nullptr;
    std::vector<std::string> events;
    std::size_t lines_seen = 0;
};

TEST_F(Zones, entering_a_zone_fades_to_its_music_and_fires_its_scenes) {
    step({1, 1});
    step({2, 1});
    step({5, 1});
    step({15, 15});  // outside every zone: nothing changes
    step({5, 1});
    step({1, 1});
    // Six steps give three changes. The second step stays in A, and the return to B from outside
    // counts as no change, since leaving all zones does not forget the last one. Going back to A
    // plays its scene again.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "fade 1234", "music sfx/music/a.ogg -1", "Scene zone A.",
                          "fade 1234", "music sfx/music/vale.ogg -1", "Scene zone B.",
                          "fade 1234", "music sfx/music/a.ogg -1", "Scene zone A."}));
    EXPECT_EQ(player.last_zone, "A");
}

TEST_F(Zones, a_zone_with_the_same_track_or_an_empty_one_and_a_fresh_arrival) {
    step({5, 1});  // B plays the map's own track, already chosen on arrival
    EXPECT_EQ(events, (std::vector<std::string>{"Scene zone B."}));
    events.clear();
    // Having no track to play is still a change from the vale's music, so the fade and the call
    // happen as for any other track.
    step({11, 1});
    EXPECT_EQ(events,
              (std::vector<std::string>{"fade 1234", "music  -1", "Scene zone Hush."}));

    events.clear();
    // Forgets the last zone and the chosen track, so the next step inside the same zone brings the
    // fade, the music and the scene once more.
    vale->zone_arrived();
    EXPECT_FALSE(player.last_zone);
    step({11, 2});
    EXPECT_EQ(events,
              (std::vector<std::string>{"fade 1234", "music  -1", "Scene zone Hush."}));
}

TEST_F(Zones, footsteps_follow_the_zone_and_fall_back_to_the_map_as_built) {
    step({1, 1});
    // The map's own entry is overwritten while the hero is in the zone.
    EXPECT_EQ(*vale->find("foot_sounds"), Json({"sfx/footsteps/sand/sand 1.ogg"}));
    step({5, 1});
    // B names no footsteps, so they come from the copy of the settings kept in zone_base and not
    // from what A left in the entry.
    EXPECT_EQ(*vale->find("foot_sounds"), Json({"sfx/footsteps/grass 1.ogg"}));
    step({15, 15});
    EXPECT_EQ(*vale->find("foot_sounds"), Json({"sfx/footsteps/grass 1.ogg"}));
    // The map sets neither the chance nor the combat music, yet both are in zone_base with their
    // defaults. The night list has no default and stays absent.
    EXPECT_EQ(vale->zone_base.at("monster_chance"), 105);
    EXPECT_EQ(vale->zone_base.at("combat_music"), Json::array());
    EXPECT_FALSE(vale->zone_base.contains("night_monsters"));
}

}  // namespace
