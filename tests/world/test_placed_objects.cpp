// Placed things: footprints and where a thing is heard, facing, placeholders, custom sounds, the
// base Enter, obstacles that speak, and the guardian's fight.

#include "tables/tables.h"
#include "tests/support/fight_keys.h"
#include "world_fixture.h"

using namespace world_test;

namespace {

// Drives placed things through their own methods and checks what they report, speak and change in
// the shared player state. Plain items are built on the spot, while obstacles go through make(),
// which hands back a reference the test keeps using. Hall is map 0 and Yard is map 1, from the
// order they are added, and the hero starts in Hall at 5, 5. The guardian tests add a monster
// table, a scene and a record of music requests, then run a whole fight inside one press_enter()
// call. The builder test at the end starts from the bare World fixture.
class PlacedObjects : public World {
  protected:
    void SetUp() override {
        World::SetUp();
        hall = &add_map("Hall");
        yard = &add_map("Yard");
        stand(0, {5, 5});
    }
    grid_map* hall = nullptr;
    grid_map* yard = nullptr;
};

TEST_F(PlacedObjects, a_footprint_runs_east_and_north_and_bad_sizes_leave_a_single_tile) {
    struct Case {
        Json size;
        std::optional<Rect> rect;
    };
    // Rect holds both ends of each axis, first x then y, so size 3 by 2 at 10, 20 spans x 10 to 12
    // and y 20 to 21. A numeric string is read as a number and 2.9 is cut down to 2, not rounded
    // to 3. Sizes that cannot be read, and 1 by 1, leave rect unset.
    const std::vector<Case> cases = {
        {{1, 1}, std::nullopt},           {{0, 0}, std::nullopt},
        {nullptr, std::nullopt},          {{2}, std::nullopt},
        {{"a", 3}, std::nullopt},         {{3, 2}, Rect{10, 12, 20, 21}},
        {{"2", 1}, Rect{10, 11, 20, 20}}, {{2.9, 1}, Rect{10, 11, 20, 20}},
    };
    for (const Case& c : cases) {
        item thing("a table", hall, {10, 20});
        thing.set_footprint(c.size);
        EXPECT_EQ(thing.rect, c.rect) << c.size.dump();
    }
}

// coords() answers with the hero's position clamped into the footprint, so the result changes as
// the hero walks. From 5, 21 the x is raised to 10 and the y is kept; from 14, 25 both are
// lowered, to 12 and 21.
TEST_F(PlacedObjects, a_footprint_thing_is_heard_at_its_tile_nearest_the_hero_and_cannot_be_moved) {
    item table("a long table", hall, {10, 20});
    table.set_footprint({3, 2});

    stand(0, {5, 21});
    EXPECT_EQ(table.coords(), (Tile{10, 21}));
    stand(0, {14, 25});
    EXPECT_EQ(table.coords(), (Tile{12, 21}));
    // The hero is now on the other map, where nearness means nothing, so coords() falls back to
    // the stored corner.
    stand(1, {14, 25});
    EXPECT_EQ(table.coords(), (Tile{10, 20}));

    // The far edge belongs to the footprint: x 12 is covered and x 13 is the first tile outside.
    EXPECT_TRUE(table.covers(12, 21));
    EXPECT_FALSE(table.covers(13, 21));
    // The comparison is ordered, so tiles() must go column by column, with y running inside x.
    EXPECT_EQ(table.tiles(), (std::vector<Tile>{{10, 20}, {10, 21}, {11, 20}, {11, 21}, {12, 20}, {12, 21}}));

    // Both calls are ignored for a thing with a footprint. The check reads _c, the stored corner,
    // because coords() depends on where the hero stands.
    table.set_coords({1, 1});
    table.move("north", 3);
    EXPECT_EQ(table._c, (Tile{10, 20}));

    item lamp("a lamp", hall, {2, 2});
    lamp.move("east", 2);
    lamp.move("south", 1);
    // An unknown direction changes nothing, whatever the distance. The lamp ends at 2 + 2 = 4 east
    // and 2 - 1 = 1 north.
    lamp.move("sideways", 9);
    EXPECT_EQ(lamp.coords(), (Tile{4, 1}));
}

TEST_F(PlacedObjects, the_hero_faces_a_thing_within_45_degrees_of_the_heading) {
    struct Case {
        std::string facing;
        Tile thing;
        bool faced;
    };
    // Only the angle matters here, not the distance: the thing at 5, 9 is four tiles off and still
    // faced. From 5, 5 the tile 6, 5 lies 90 degrees from "up" and 5, 4 lies 180 degrees from it,
    // while 3, 3 is dead ahead for "downleft".
    const std::vector<Case> cases = {
        {"up", {5, 5}, true},                          // standing on it
        {"up", {6, 6}, true},                          // exactly on the diagonal ahead
        {"up", {5, 9}, true},  {"up", {6, 5}, false},  // beside
        {"up", {5, 4}, false}, {"downleft", {3, 3}, true}, {"sideways", {5, 6}, false},  // no heading vector
    };
    for (const Case& c : cases) {
        stand(0, {5, 5}, c.facing);
        item thing("a stool", hall, c.thing);
        EXPECT_EQ(thing.get_facing(player), c.faced) << c.facing << " " << c.thing[0] << "," << c.thing[1];
    }
}

TEST_F(PlacedObjects, placeholders_name_the_thing_its_map_and_a_late_hour) {
    item lamp("the lamp", hall, {1, 1});
    player.name = "Brin";
    EXPECT_EQ(lamp.subs("%n in %l for %p"), "the lamp in Hall for Brin");
    player.time = {22, 0};
    // The late-hour text brings its own ending and exclamation mark, so punctuation written after
    // %tod in a message would follow that mark.
    EXPECT_EQ(lamp.subs("Good %tod"), "Good evening, you're up late!");
    player.time = {9, 0};
    EXPECT_EQ(lamp.subs("Good %tod"), "Good morning");
}

TEST_F(PlacedObjects, custom_sounds_silence_replace_or_keep_each_side) {
    struct Case {
        Json record;
        bool below_silent;
        std::string above;
    };
    // An empty string and null both silence a side, but a key that is absent leaves that side's
    // usual sound, as the first two rows show for the side above. A file that is not among the
    // loaded sounds also keeps the usual one, so a mistyped name does not silence the thing.
    const std::vector<Case> cases = {
        {{{"sound_below", ""}}, true, "sfx/obj_above.ogg"},
        {{{"sound_below", nullptr}}, true, "sfx/obj_above.ogg"},
        {{{"sound_above", "sfx/beacon.ogg"}}, false, "sfx/beacon.ogg"},
        {{{"sound_below", "sfx/nowhere.ogg"}, {"sound_above", "sfx/nowhere.ogg"}},
         false,
         "sfx/obj_above.ogg"},
    };
    for (const Case& c : cases) {
        item thing("a bell", hall, {1, 1});
        apply_custom_sounds(thing, c.record);
        EXPECT_EQ(!thing.ground1_sound, c.below_silent) << c.record.dump();
        EXPECT_EQ(thing.ground2_sound.name(), c.above) << c.record.dump();
    }
}

TEST_F(PlacedObjects, enter_in_map_mode_gives_name_and_coordinates_and_otherwise_waits_for_a_key) {
    std::vector<int> holdups;
    // Records each wait instead of performing it, so the test can tell that map mode never asks
    // for one and that the other mode asks once, with 0.
    hooks::holdup = [&](int x) { holdups.push_back(x); };
    item lamp("the lamp", hall, {5, 6});

    player.in_map = true;
    lamp.press_enter();
    EXPECT_EQ(spoken(), (std::vector<std::string>{"The lamp:", "Coordinates: 5, 6."}));
    EXPECT_TRUE(holdups.empty());

    player.in_map = false;
    // spoken() would otherwise still hold the two map-mode lines and the exact comparison below
    // would fail.
    lines.clear();
    lamp.press_enter();
    EXPECT_EQ(spoken(), std::vector<std::string>{"The lamp"});
    EXPECT_EQ(holdups, std::vector<int>{0});
}

// The type picks the wrapping around the message: a sign gives its name, "reads:" and the quoted
// text, while an npc gives its name, a colon and the quoted text.
TEST_F(PlacedObjects, signs_and_figures_speak_their_filled_in_lines) {
    player.name = "Brin";
    obstacle& plaque = make<obstacle>({{"name", "a brass plaque"},
                                       {"world", 0},
                                       {"coords", {5, 6}},
                                       {"type", "sign"},
                                       {"passable", 0},
                                       {"msg", "Kept since %elder."}});
    plaque.press_enter();
    // said() takes the line as the code words it. Exact comparisons against spoken() go through
    // narrator_case() first.
    EXPECT_TRUE(said("a brass plaque reads: \"Kept since Corwin.\""));

    obstacle& drunk = make<obstacle>({{"name", "a drunk"},
                                      {"world", 0},
                                      {"coords", {5, 6}},
                                      {"type", "npc"},
                                      {"passable", 0},
                                      {"msg", "Hic."}});
    drunk.frog_msg = "A frog!";
    drunk.curse_msg = "Unclean!";
    struct Case {
        int frog, cursed;
        std::string reply;
    };
    // The last row fixes the precedence: with both conditions set, the curse reply wins over the
    // frog reply.
    for (const Case& c :
         std::vector<Case>{{0, 0, "Hic."}, {1, 0, "A frog!"}, {0, 1, "Unclean!"}, {1, 1, "Unclean!"}}) {
        player.frog = c.frog;
        player.cursed = c.cursed;
        lines.clear();
        drunk.press_enter();
        EXPECT_EQ(spoken(), std::vector<std::string>{narrator_case("a drunk: \"" + c.reply + "\"")});
    }
}

// A null message is a different case from text: Enter must pass over it quietly, without speaking
// an empty line or the name. The type still chooses the sound below.
TEST_F(PlacedObjects, an_obstacle_whose_message_has_no_value_says_nothing) {
    obstacle& swamp = make<obstacle>({{"name", "swamp"},
                                      {"world", 0},
                                      {"coords", {5, 6}},
                                      {"type", "swamp"},
                                      {"passable", 1},
                                      {"msg", nullptr},
                                      {"destroy_msg", nullptr}});
    swamp.press_enter();
    EXPECT_TRUE(spoken().empty());
    EXPECT_EQ(swamp.ground1_sound, sounds::swamp1below);
}

TEST_F(PlacedObjects, obstacles_without_ids_are_numbered_and_always_carry_a_destroy_key) {
    Json rock = {{"name", "rocks"}, {"world", 0}, {"coords", {1, 1}}, {"type", "cave"}, {"passable", 0}};
    obstacle& first = make<obstacle>(rock);
    // The first obstacle is read again after this one is built, so make() must not move earlier
    // obstacles when it adds another.
    obstacle& second = make<obstacle>(rock);
    EXPECT_EQ(first.id, "obstacle1");
    EXPECT_EQ(second.id, "obstacle2");
    EXPECT_TRUE(first.dict->contains("destroy_key"));
    // The key is added to the obstacle's own record as null when the source lacks it, so code that
    // looks it up with at() does not throw.
    EXPECT_TRUE(first.dict->at("destroy_key").is_null());
    // A record with no msg at all gives an empty string here, not an unset optional.
    EXPECT_EQ(first.enter_msg, std::optional<std::string>(""));
    EXPECT_EQ(first.ground1_sound.name(), "sfx/rock_below.ogg");
}

TEST_F(PlacedObjects, destroying_only_counts_obstacles_as_opened) {
    item lamp("the lamp", hall, {1, 1});
    lamp.do_destroy();
    EXPECT_TRUE(lamp.destroyed);
    // An obstacle's id is added to this list when it is destroyed, as the warden's is below. A
    // plain item changes just its own flag.
    EXPECT_TRUE(player.open_chests.empty());
}

// Gives the guardian a fight that can be won and a way to hear its stages. "unholy2" is registered
// as a monster and "ghost9" is left out on purpose, to stand for an unknown id.
class Guardian : public PlacedObjects {
  protected:
    void SetUp() override {
        PlacedObjects::SetUp();
        tables::monsters_by_id["unholy2"] = make_record(test_support::one_blow_creature("a wight"));
        // A hero who strikes first and fells the wight with the first blow that lands.
        player.agility = 1000;
        player.strength = 1000;
        player.hp = {1000, 1000};
        // The boss's track is in the archive, so a boss fight is heard by its music.
        sounds::all_music.push_back("sfx/music/boss battle1.ogg");
        // The story's own scene, which the warden names for its victory; its intro names none.
        tables::scenes_list.push_back(make_record(
            {{"id", "warden_falls"}, {"steps", {{{"type", "narrate"}, {"text", "The crypt falls silent."}}}}}));
        // Each request is kept as the track and the loop number in one string, such as
        // "sfx/music/crypt.ogg -1", so that order and arguments are checked together.
        hooks::background_music = [this](const std::optional<std::string>& track, int loop) {
            music.push_back(track.value_or("<none>") + " " + std::to_string(loop));
        };
    }
    // Each warden shares the id "crypt_warden", which lets a rebuilt one take up the saved state
    // of the first. The monsters list is the part that varies between tests.
    Json warden(Json monsters) {
        return {{"id", "crypt_warden"},
                {"name", "the Hollow Warden"},
                {"world", 0},
                {"coords", {5, 6}},
                {"type", "guardian"},
                {"passable", 0},
                {"msg", ""},
                {"destroy_msg", "%n falls apart."},
                {"monsters", std::move(monsters)},
                {"no_flee", false},
                {"intro_scene", "nowhere"},
                {"victory_scene", "warden_falls"}};
    }
    std::vector<std::string> music;
};

TEST_F(Guardian, with_no_known_monsters_it_only_blocks_the_way) {
    // Capture starts before the obstacle is built, so the warning about the unknown id is caught
    // whether it is written at building or on Enter.
    testing::internal::CaptureStderr();
    obstacle& g = make<obstacle>(warden({"ghost9"}));
    g.press_enter();
    const std::string log = testing::internal::GetCapturedStderr();
    // This line ends with a full stop. The one that opens a real fight ends with an exclamation
    // mark, so the two outcomes can be told apart by ear and by test.
    EXPECT_EQ(spoken(), std::vector<std::string>{narrator_case("the Hollow Warden blocks the way.")});
    EXPECT_TRUE(music.empty()) << "no fight, no fight's music";
    EXPECT_NE(log.find("\"ghost9\""), std::string::npos) << log;
    EXPECT_FALSE(g.destroyed);
}

TEST_F(Guardian, a_won_fight_removes_it_for_good_and_plays_the_victory_scene) {
    // The key script has to be in place first, because press_enter() does not return until the
    // fight is over.
    test_support::attack_every_round(lines);
    // The map's own track is what the music must come back to after the fight; music.back() checks
    // it below.
    hall->field("bg_music") = "sfx/music/crypt.ogg";
    obstacle& g = make<obstacle>(warden({"unholy2", "ghost9"}));
    g.press_enter();

    // The fight: the known monster alone, to the boss's music, with running allowed (Attack,
    // Defend, Run away, Look at the enemy, Quit).
    ASSERT_GE(spoken().size(), 4u);
    EXPECT_EQ(spoken()[0], narrator_case("the Hollow Warden blocks the way!"));
    EXPECT_EQ(spoken()[1], narrator_case("a wight draws near!"));
    // A single opening line shows that the unknown id was dropped from the list and did not stop
    // the known monster.
    EXPECT_EQ(std::count_if(spoken().begin(), spoken().end(), test_support::opens_a_fight), 1);
    EXPECT_TRUE(said("Attack (1 of 5)"));
    EXPECT_EQ(player.kills.value("a wight", Json(0)), 1);
    EXPECT_TRUE(player.boss_music.is_null());
    EXPECT_FALSE(player.no_flee);
    // The order matters: the guardian falls apart before the victory scene speaks. The size check
    // above ensures that there are two lines to take from the end.
    EXPECT_EQ(std::vector<std::string>(spoken().end() - 2, spoken().end()),
              (std::vector<std::string>{narrator_case("the Hollow Warden falls apart."),
                                        narrator_case("The crypt falls silent.")}));
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.front(), "sfx/music/boss battle1.ogg -1");
    EXPECT_EQ(music.back(), "sfx/music/crypt.ogg -1");
    EXPECT_TRUE(g.destroyed);
    EXPECT_EQ(player.open_chests, std::vector<std::string>{"crypt_warden"});

    g.do_save();
    // Loading is imitated with a fresh object: it starts undestroyed and takes the flag from what
    // do_save() left in the player. Its shorter monster list does not prevent the match. One entry
    // remains in restore_items afterwards.
    obstacle& rebuilt = make<obstacle>(warden({"unholy2"}));
    rebuilt.do_restore();
    EXPECT_TRUE(rebuilt.destroyed);
    EXPECT_EQ(player.restore_items.size(), 1u);
}

TEST_F(Guardian, a_fight_not_won_leaves_it_standing_and_the_battle_flags_clear) {
    // The hero runs from the fight.
    test_support::run_from_every_fight(lines);
    obstacle& g = make<obstacle>(warden({"unholy2"}));
    g.press_enter();
    EXPECT_TRUE(said("a wight draws near!"));
    EXPECT_TRUE(std::any_of(spoken().begin(), spoken().end(),
                            [](const std::string& l) { return l.ends_with(" managed to escape."); }));
    EXPECT_FALSE(g.destroyed);
    EXPECT_TRUE(player.open_chests.empty());
    EXPECT_FALSE(said("The crypt falls silent."));
    EXPECT_TRUE(player.boss_music.is_null());
    EXPECT_FALSE(player.no_flee);

    // The hero falls: at 1 health against a creature too tough to fell and quick enough to strike
    // before the hero could run, and the game over's Quit ends the program from inside the fight.
    Json ogre = test_support::creature_that_fells_the_hero("an ogre");
    ogre["as"] = 100000;
    // The same id now leads to the ogre, so the warden built next meets a different creature. This
    // must come before that warden's fight.
    tables::monsters_by_id["unholy2"] = make_record(ogre);
    obstacle& again = make<obstacle>(warden({"unholy2"}));
    player.hp = {1, 1000};
    lines.clear();
    test_support::quit_at_the_game_over(*keys, lines);
    // The exit is an exception that passes through press_enter(), so statements placed after the
    // fight are skipped on this path. The battle flags checked below must therefore be cleared
    // during unwinding as well as on a normal return.
    EXPECT_THROW(again.press_enter(), window::ProgramExit);
    EXPECT_TRUE(said("Game Over!"));
    EXPECT_FALSE(again.destroyed);
    EXPECT_TRUE(player.boss_music.is_null());
    EXPECT_FALSE(player.no_flee);
}

}  // namespace

namespace {

// Builds on World and not on PlacedObjects, so no map exists yet and the first one the builder
// makes becomes world_list[0].
class BuilderDoor : public World {};

TEST_F(BuilderDoor, opens_only_in_developer_mode_and_says_when_the_build_has_no_builder) {
    open_builder(false);
    EXPECT_TRUE(spoken().empty());
    open_builder(true);
    EXPECT_EQ(spoken(),
              std::vector<std::string>{narrator_case("The world builder isn't included in this build.")});

    // Stays null unless the hook runs. Afterwards it is only compared with null, because the kit
    // may not outlive the call.
    const BuilderKit* handed = nullptr;
    hooks::run_builder = [&](const BuilderKit& kit) {
        handed = &kit;
        EXPECT_EQ(kit.player, &player);
        EXPECT_TRUE(kit.scroll_menu && kit.text_box && kit.ask_y_or_n && kit.talk && kit.rand_code);
        EXPECT_TRUE(kit.return_to_main && kit.play_scene);
        // The map has to be made before the chest, whose record refers to world 0. Both calls must
        // return the registered object itself, not a copy, since the checks compare addresses.
        grid_map& made = kit.grid_map(make_record(map_entry("New map")));
        EXPECT_EQ(&world_list[0], &made);
        chest& box = kit.chest(make_record({{"name", "a box"},
                                            {"world", 0},
                                            {"coords", {1, 1}},
                                            {"id", "box"},
                                            {"small_key", false},
                                            {"type", Json::array()}}));
        EXPECT_TRUE(chest_list.contains(&box));
    };
    lines.clear();
    open_builder(true);
    EXPECT_NE(handed, nullptr);
    EXPECT_TRUE(spoken().empty());
}

}  // namespace
