// The twelve kinds of trigger action, the teleport they share with scripts, and the script
// registry.

#include <fstream>

#include "combat/combat.h"
#include "story_fixture.h"

using namespace story_test;

namespace {

using gravindor::exit;

// Feeds single trigger actions, written as JSON, to run_trigger_action and checks what they leave
// behind: spoken lines, recorded sounds and music, flags, the bag, the hero and the error log. The
// returned bool tells whether the trigger should end; a successful teleport or a script answering
// true gives true, while the other kinds tested for it give false. Each test starts from three
// maps, with the hero on the first, and adds the objects, scenes or table records it needs. Data
// faults are expected to be logged or ignored, leaving the game state as it was.
class Actions : public Story {
  protected:
    void SetUp() override {
        Story::SetUp();
        // This track is what the fight test expects to hear again once its battle is won.
        add_map("Cellar", {{"bg_music", "sfx/music/cave1.ogg"}});
        add_map("Attic");
        // A second map of the same name, at index 2, shows that a lookup by name settles on index
        // 1.
        add_map("Attic");
        stand(0, {3, 3});
        player.name = "Aric";
    }
    static bool act(const Json& a) { return run_trigger_action(a); }
    // Places a locked exit on map 0; small_key and lock_msg are the two fields an unlock has to
    // reset.
    static exit& door(const std::string& id) {
        return make<exit>({{"name", "a door"},
                           {"world", 0},
                           {"coords", {1, 1}},
                           {"id", id},
                           {"dest", 1},
                           {"dx", 2},
                           {"dy", 2},
                           {"msg", ""},
                           {"lock_msg", "Locked tight."},
                           {"small_key", true},
                           {"type", Json::array()}});
    }
    // Counts over the whole recording, so a second teleport in one test is expected to bring the
    // count to 2, not back to 1.
    static int stop_alls() {
        int n = 0;
        for (const mixer::Action& a : mixer::recorded()) n += a.kind == mixer::Action::Kind::stop_all;
        return n;
    }
};

TEST_F(Actions, a_message_is_said_by_the_narrator_with_its_placeholders_filled) {
    // %p becomes the hero's name set in SetUp, and %boss becomes Vizoveviv.
    EXPECT_FALSE(act({{"type", "message"}, {"text", "Welcome, %p, to the court of %boss."}}));
    EXPECT_TRUE(said("Welcome, Aric, to the court of Vizoveviv."));
}

TEST_F(Actions, a_sound_plays_from_the_sound_archive_only) {
    EXPECT_FALSE(act({{"type", "sound"}, {"sound", "sfx/unlock.ogg"}}));
    ASSERT_EQ(plays_of("sfx/unlock.ogg"), 1u);
    EXPECT_EQ(mixer::last_play_of("sfx/unlock.ogg")->left, 1.0);

    // A file on the disk is no sound of the game, whatever its name.
    std::filesystem::create_directories("sfx");
    { std::ofstream("sfx/local.wav") << "RIFF"; }
    LogCapture log;
    // The file was just written to disk, so a refusal here proves that the lookup does not fall
    // back to the file system.
    EXPECT_FALSE(act({{"type", "sound"}, {"sound", "sfx/local.wav"}}));
    EXPECT_FALSE(act({{"type", "sound"}, {"sound", ""}}));
    const std::string text = log.text();
    EXPECT_EQ(plays_of("sfx/local.wav"), 0u);
    EXPECT_NE(text.find("[story] trigger sound: sound 'sfx/local.wav' is not in the sound archive"),
              std::string::npos);
}

TEST_F(Actions, a_flag_action_clears_first_and_then_sets) {
    set_flag("torch_lit");
    // Naming one flag in both keys reveals the order: setting first and clearing second would
    // leave it off.
    act({{"type", "flag"}, {"clear", "torch_lit"}, {"set", "torch_lit"}});
    EXPECT_TRUE(has_flag("torch_lit"));
    act({{"type", "flag"}, {"clear", "torch_lit"}});
    EXPECT_FALSE(has_flag("torch_lit"));
}

TEST_F(Actions, an_unlock_opens_the_object_and_remembers_it_with_or_without_its_sound) {
    exit& x = door("vault_door");
    // A sound of false silences the unlock, yet the lock, its message and the flag change as
    // usual.
    act({{"type", "unlock"}, {"target", "vault_door"}, {"sound", false}});
    EXPECT_FALSE(x.small_key);
    EXPECT_EQ(x.lock_msg, "");
    EXPECT_EQ(plays_of("sfx/unlock.ogg"), 0u);
    EXPECT_EQ(player.flags, (std::vector<std::string>{"unlocked:vault_door"}));

    // Unlocking again replays the default sound each time, but the flag must not be stored twice.
    act({{"type", "unlock"}, {"target", "vault_door"}});
    act({{"type", "unlock"}, {"target", "vault_door"}});
    EXPECT_EQ(plays_of("sfx/unlock.ogg"), 2u);
    EXPECT_EQ(player.flags.size(), 1u);

    // A target that matches no object gives neither sound nor flag, so both counts stay put.
    act({{"type", "unlock"}, {"target", "nothing_here"}});
    EXPECT_EQ(plays_of("sfx/unlock.ogg"), 2u);
    EXPECT_EQ(player.flags.size(), 1u);
}

TEST_F(Actions, a_remove_destroys_the_object_once_and_ids_match_as_text) {
    obstacle& rocks = make<obstacle>({{"name", "fallen rocks"},
                                      {"world", 0},
                                      {"coords", {5, 5}},
                                      {"id", "12"},
                                      {"type", "rock"},
                                      {"passable", 0},
                                      {"msg", "Rocks block the way."}});
    EXPECT_EQ(find_item_by_id("12"), &rocks);
    EXPECT_EQ(find_item_by_id(12), &rocks);
    // The number 12 and the text "12" name the same object, so the second removal must not add
    // another entry to open_chests.
    act({{"type", "remove"}, {"target", 12}});
    act({{"type", "remove"}, {"target", "12"}});
    EXPECT_TRUE(rocks.destroyed);
    EXPECT_EQ(player.open_chests, (std::vector<std::string>{"12"}));
}

TEST_F(Actions, a_teleport_goes_to_the_first_map_of_the_name_stops_the_sounds_and_offers_its_scenes) {
    // The 3D view, which gets the picture of the new place ready ahead.
    struct ViewUp : sensing_hooks::View3d {
        std::vector<grid_map*> prewarmed;
        bool active() override { return true; }
        void prewarm(grid_map* map) override { prewarmed.push_back(map); }
    } view;
    sensing_hooks::view3d_link.set(&view);
    // With once set to false the scene may play again, which the second teleport below relies on.
    add_scene({{"id", "attic_arrival"},
               {"once", false},
               {"trigger", {{"on", "map"}, {"map", 1}}},
               {"steps", {{{"type", "narrate"}, {"text", "Dust everywhere."}}}}});
    // Set beforehand so that the false checked below has to come from the teleport.
    player.in_menu = true;
    // Coordinates may be text or fractions: "4" is read as 4 and 6.7 is cut to 6, giving tile (4,
    // 6).
    EXPECT_TRUE(act({{"type", "teleport"}, {"world", "Attic"}, {"x", "4"}, {"y", 6.7}}));
    EXPECT_EQ(player.location, &world_list[1]);
    EXPECT_EQ(player.map, 1);
    EXPECT_EQ(player.coords, (Tile{4, 6}));
    EXPECT_FALSE(player.in_menu);
    EXPECT_EQ(stop_alls(), 1);
    EXPECT_EQ(view.prewarmed, std::vector<grid_map*>{&world_list[1]});
    EXPECT_TRUE(said("Dust everywhere."));

    // The map the hero is on already: the sounds stop and its entry scenes come again.
    EXPECT_TRUE(teleport_hero(1, 0, 0));
    EXPECT_EQ(stop_alls(), 2);
    EXPECT_EQ(times_said("Dust everywhere."), 2u);
}

TEST_F(Actions, a_teleport_to_no_map_leaves_the_hero_where_it_is) {
    LogCapture log;
    EXPECT_FALSE(teleport_hero("Nowhere", 1, 1));
    // Three maps have indices 0 to 2, so 3 is the first number out of range.
    EXPECT_FALSE(teleport_hero(3, 1, 1));
    EXPECT_FALSE(teleport_hero(-1, 1, 1));
    EXPECT_FALSE(teleport_hero(nullptr, 1, 1));
    // The map is valid here but a coordinate is not; the hero must not be moved halfway.
    EXPECT_FALSE(teleport_hero(1, "east", 1));
    const std::string text = log.text();
    EXPECT_EQ(player.location, &world_list[0]);
    EXPECT_EQ(player.coords, (Tile{3, 3}));
    // The destination has to be checked before the sounds are stopped, or a refused teleport would
    // silence the current map.
    EXPECT_EQ(stop_alls(), 0);
    EXPECT_NE(text.find("[story] teleport to map 3: there are only 3 maps; the hero stays"),
              std::string::npos);
    EXPECT_NE(text.find("[story] teleport to map -1:"), std::string::npos);
}

TEST_F(Actions, a_fight_takes_copies_of_the_known_monsters_and_restarts_the_map_music_after) {
    tables::monsters_by_id["wolf0"] = make_record(test_support::one_blow_creature("Grey Wolf"));
    tables::monsters_by_id["wolf1"] = make_record(test_support::one_blow_creature("Dire Wolf"));
    // The boss's track is in the archive, so a boss fight is heard by its music.
    sounds::all_music.push_back("sfx/music/boss.ogg");
    // Holds the map's own track beforehand, so the empty value checked after the fight shows that
    // the action cleared it.
    player.last_bg_music = "sfx/music/cave1.ogg";
    fight_by_key();

    // The unknown ghost9 is dropped and the other three ids fight, wolf0 twice. The number 1
    // counts as true for no_flee.
    act({{"type", "monster"},
         {"monsters", {"wolf0", "ghost9", "wolf0", "wolf1"}},
         {"no_flee", 1},
         {"boss_music", "sfx/music/boss.ogg"}});
    // Two of one name are numbered apart in the fight.
    EXPECT_EQ(fights(), std::vector<std::string>{"Grey Wolf 1, Grey Wolf 2 and Dire Wolf draw near!"});
    // The fight numbers the wolves and takes their health, so it must work on copies; shared
    // records would come back renamed or dead in the next fight.
    EXPECT_EQ((*tables::monsters_by_id["wolf0"])["name"], "Grey Wolf") << "the table is untouched";
    EXPECT_EQ((*tables::monsters_by_id["wolf0"])["hp"], 1);
    EXPECT_EQ(player.kills.value("Dire Wolf", Json(0)), 1);
    // Without Run away the menu has four entries, so the line "Attack (1 of 5)" is not spoken.
    EXPECT_FALSE(running_offered());
    EXPECT_EQ(player.boss_music, nullptr);
    EXPECT_FALSE(player.no_flee);
    EXPECT_FALSE(player.last_bg_music.has_value());
    ASSERT_FALSE(music.empty());
    // The boss track comes first and the map's track last; -1 is the loop argument passed for
    // both.
    EXPECT_EQ(music.front(), (std::pair<std::optional<std::string>, int>{"sfx/music/boss.ogg", -1}));
    EXPECT_EQ(music.back(), (std::pair<std::optional<std::string>, int>{"sfx/music/cave1.ogg", -1}));

    // Plain trigger fights have the ordinary music and allow running.
    lines.clear();
    music.clear();
    act({{"type", "monster"}, {"monsters", {"wolf1"}}});
    EXPECT_EQ(fights(), std::vector<std::string>{"Dire Wolf draws near!"});
    EXPECT_TRUE(running_offered());
    ASSERT_FALSE(music.empty());
    // The boss track of the earlier fight must not leak into one that names none.
    EXPECT_NE(music.front().first, std::optional<std::string>("sfx/music/boss.ogg"));

    lines.clear();
    music.clear();
    // When no id is known, no fight opens and the music is left alone.
    act({{"type", "monster"}, {"monsters", {"ghost9"}}});
    EXPECT_TRUE(fights().empty());
    EXPECT_TRUE(music.empty());
}

TEST_F(Actions, a_fight_lost_passes_the_game_over_on_with_the_fight_settings_reset) {
    // This has to come before lose_the_next_fight, since it sets health to 1000 and the other then
    // lowers it to 1.
    fight_by_key();
    lose_the_next_fight("warden0", "Hollow Warden");
    // Losing ends in Quit, which throws ProgramExit from inside the fight. The exception must
    // reach the caller, and the fight settings must still be reset on the way out.
    EXPECT_THROW(
        act({{"type", "monster"}, {"monsters", {"warden0"}}, {"no_flee", true}, {"boss_music", true}}),
        window::ProgramExit);
    EXPECT_TRUE(said("Hollow Warden draws near!"));
    EXPECT_TRUE(said("Game Over!"));
    EXPECT_EQ(player.boss_music, nullptr);
    EXPECT_FALSE(player.no_flee);
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.back(), (std::pair<std::optional<std::string>, int>{sounds::menu_music, -1}))
        << "the map's music is not started again after a lost fight";
}

TEST_F(Actions, a_scene_action_plays_its_scene_and_never_ends_the_trigger) {
    add_scene({{"id", "whisk"},
               {"steps",
                {{{"type", "teleport"}, {"map", 1}, {"coords", {2, 2}}},
                 {{"type", "narrate"}, {"text", "Whoosh."}}}}});
    // The scene teleports the hero and then goes on to its narration, yet the action returns
    // false, unlike a direct teleport action.
    EXPECT_FALSE(act({{"type", "scene"}, {"scene", "whisk"}}));
    EXPECT_EQ(player.location, &world_list[1]);
    EXPECT_TRUE(said("Whoosh."));
    // An unknown scene must not leave the hero marked as being in a cutscene.
    EXPECT_FALSE(act({{"type", "scene"}, {"scene", "no_such_scene"}}));
    EXPECT_FALSE(player.in_cutscene);
}

TEST_F(Actions, a_trap_bumps_and_hurts_by_a_whole_number_and_a_bad_number_is_refused) {
    player.hp = {100, 100};
    struct Case {
        Json trap;
        int hp;
    };
    // The cases share one hero, so health adds up: 100 less the default 5 is 95, less "7" is 88,
    // less 2.9 cut to 2 is 86.
    const std::vector<Case> cases = {
        {{{"type", "trap"}}, 95},
        {{{"type", "trap"}, {"damage", "7"}}, 88},
        {{{"type", "trap"}, {"damage", 2.9}}, 86},
    };
    for (const Case& c : cases) {
        act(c.trap);
        EXPECT_EQ(player.hp[0], c.hp) << c.trap.dump();
    }
    EXPECT_EQ(plays_of("sfx/block.ogg"), 3u);
    EXPECT_TRUE(spoken().empty()) << "a trap is no attacker";

    LogCapture log;
    // Text that is no number does not fall back to the default damage of 5; health stays at 86.
    EXPECT_FALSE(act({{"type", "trap"}, {"damage", "lots"}}));
    const std::string text = log.text();
    EXPECT_EQ(player.hp[0], 86);
    EXPECT_NE(text.find("\"damage\" \"lots\" is no whole number; the action does nothing"),
              std::string::npos);
}

TEST_F(Actions, gold_found_is_shared_and_said_and_gold_lost_is_taken_silently) {
    player.roster.set("Wren", ally_entry{.name = "Wren"});
    player.party = {"Wren"};
    setup.ally_chatter = false;
    bag.gold = 30;
    // Shared means each gets the full amount, not a split: the bag goes from 30 to 55 and Wren
    // receives 25 as well.
    act({{"type", "gold"}, {"amount", 25}});
    EXPECT_EQ(bag.gold, 55);
    EXPECT_EQ(player.roster.find("Wren")->gold->as_int(), 25);
    EXPECT_TRUE(said("You found 25 gold!"));

    lines.clear();
    bag.gold = 30;
    // Taking 50 from a bag of 30 stops at 0 and does not go negative.
    act({{"type", "gold"}, {"amount", -50}});
    EXPECT_EQ(bag.gold, 0);
    EXPECT_EQ(player.roster.find("Wren")->gold->as_int(), 25) << "a loss is not shared";
    EXPECT_TRUE(spoken().empty());
}

TEST_F(Actions, an_item_is_looked_up_among_the_bag_items_first) {
    // The same name stands in two tables with different kinds, so the list it lands in shows which
    // table was searched first.
    tables::treasures_dicts.push_back(make_record({{"name", "a moonstone"}, {"kind", "treasure"}}));
    tables::bag_items_list.push_back(make_record({{"name", "a moonstone"}, {"kind", "usable"}}));
    tables::weapon_list.push_back(make_record({{"name", "a short sword"}}));
    act({{"type", "item"}, {"item", "a moonstone"}});
    // An amount given as text is accepted: two swords go into the bag, but one line announces them
    // with the count in brackets.
    act({{"type", "item"}, {"item", "a short sword"}, {"amount", "2"}});
    // A name found in no table adds nothing and says nothing, as the exact list of spoken lines
    // confirms.
    act({{"type", "item"}, {"item", "a unicorn"}});
    EXPECT_EQ(bag.items, std::vector<std::string>{"a moonstone"});
    EXPECT_TRUE(bag.treasures.empty());
    EXPECT_EQ(bag.weapons, (std::vector<std::string>{"a short sword", "a short sword"}));
    EXPECT_EQ(spoken(), (std::vector<std::string>{"You gained a moonstone!", "You gained a short sword! (2)"}));
}

TEST_F(Actions, a_script_runs_by_name_and_its_answer_can_end_the_trigger) {
    std::vector<std::string> seen;
    // The script holds this case's locals, so it goes with them.
    struct Unregister {
        // The registry outlives the test, and the lambda refers to the local seen; left
        // registered, it would hold a dangling reference and also break the empty registry check
        // below.
        ~Unregister() { triggers::SCRIPTS().erase("ring_bell"); }
    } unregister;
    triggers::script("ring_bell", [&](const TriggerApi& api) {
        api.set_flag("bell_rung");
        seen.push_back(api.player.name + " " + std::to_string(api.bag.gold));
        return true;
    });
    // The trigger lies on tile (3, 3), where SetUp put the hero, so firing the step triggers finds
    // it without a move.
    world_list[0].field("triggers") = Json::array(
        {{{"id", "belfry"},
          {"coords", {3, 3}},
          {"actions",
           {{{"type", "script"}, {"name", "ring_bell"}}, {{"type", "message"}, {"text", "Not said."}}}}}});
    // The script answers true, which ends the trigger before its message action and is passed on
    // as the result.
    EXPECT_TRUE(fire_step_triggers());
    EXPECT_EQ(seen, (std::vector<std::string>{"Aric 0"}));
    EXPECT_TRUE(has_flag("bell_rung"));
    EXPECT_FALSE(said("Not said."));

    // An unknown script, an unknown kind and a missing type each return false without throwing.
    EXPECT_FALSE(act({{"type", "script"}, {"name", "no_such_script"}}));
    EXPECT_FALSE(act({{"type", "dance"}}));
    EXPECT_FALSE(act({{"text", "no type"}}));
}

TEST_F(Actions, the_game_registers_no_script_of_its_own) {
    // Holds just as long as tests that register a script also erase it, because the registry is
    // shared within the process.
    EXPECT_TRUE(triggers::SCRIPTS().empty());
}

}  // namespace
