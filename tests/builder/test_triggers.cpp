// Triggers in the builder: the words for actions and triggers, the trigger page with its flags and
// actions, the action editor, a map's list of triggers, a fixture's trigger, the flag picker, and a
// renamed item followed into hidden finds and trigger actions.
#include "builder/triggers.h"
#include "builder_fixture.h"
#include "story/flags.h"
#include "story/triggers.h"
#include "tables/tables.h"
#include "audio/sounds.h"

namespace builder_test {
namespace {

using Lines = std::vector<std::string>;

class Triggers : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        add_map("Hall", {{"coords", {0, 20, 0, 20}}});
        add_map("Cellar", {{"coords", {0, 9, 0, 9}}}, 9);
        // Facing up from 10, 5 puts the tile ahead at 10, 6, where the tests expect a newly placed
        // trigger to lie. Up is the greater y.
        stand(0, {10, 5}, "up");
    }
};

TEST(TriggerWords, each_action_and_trigger_in_one_line) {
    // The short records pin what stands in for a missing field: 5 damage for a trap, 0 for gold, 1
    // for an item's count. A flag action with both clear and set reads as a clear. A kind that
    // describe does not know gives its bare type, and no type at all gives None.
    const std::pair<const char*, const char*> actions[] = {
        {R"({"type": "message", "text": "Welcome."})", "Say: Welcome."},
        {R"({"type": "message"})", "Say: nothing yet"},
        {R"({"type": "sound", "sound": "sfx/bell.ogg"})", "Play Bell"},
        {R"({"type": "sound"})", "Play no sound yet"},
        {R"({"type": "flag", "set": "gate_open", "clear": "gate_shut"})", "Clear flag gate_shut"},
        {R"({"type": "flag", "set": "gate_open"})", "Set flag gate_open"},
        {R"({"type": "flag"})", "Set flag none yet"},
        {R"({"type": "unlock", "target": "exit_MBS1"})", "Unlock exit_MBS1"},
        {R"({"type": "remove"})", "Remove nothing chosen yet"},
        {R"({"type": "teleport", "world": 2, "x": 5, "y": 6})", "Teleport to map 2 at 5, 6"},
        {R"({"type": "teleport", "world": "Cellar"})", "Teleport to map Cellar at None, None"},
        {R"({"type": "monster", "monsters": ["goblin0", "goblin1"]})", "Fight: goblin0, goblin1"},
        {R"({"type": "monster", "monsters": []})", "Fight: no monsters yet"},
        {R"({"type": "scene"})", "Cutscene none chosen yet"},
        {R"({"type": "trap"})", "Trap, 5 damage"},
        {R"({"type": "gold", "amount": -10})", "-10 gold"},
        {R"({"type": "gold"})", "0 gold"},
        {R"({"type": "item", "item": "a rope"})", "Give 1 x a rope"},
        {R"({"type": "item", "amount": 3})", "Give 3 x nothing chosen yet"},
        {R"({"type": "script", "name": "open_vault"})", "Script open_vault"},
        {R"({"type": "dance"})", "dance"},
        {R"({})", "None"},
    };
    for (const auto& [rec, words] : actions) EXPECT_EQ(triggers::describe(Json::parse(rec)), words) << rec;
    // A missing moment and an unknown one both read as "when stepped on", while a written "step"
    // has words of its own. Once is the default, and a count of 1 takes the singular where 0 and 2
    // do not.
    const std::pair<const char*, const char*> whole[] = {
        {"{}", "when stepped on, 0 actions, once"},
        {R"({"when": "interact", "once": false, "actions": [{"type": "trap"}]})", "when the hero uses it, 1 action, every time"},
        {R"({"when": "step", "actions": [{}, {}]})", "when the hero steps on it, 2 actions, once"},
        {R"({"when": "never"})", "when stepped on, 0 actions, once"},
    };
    for (const auto& [rec, words] : whole) EXPECT_EQ(triggers::summary(Json::parse(rec)), words) << rec;
}

TEST_F(Triggers, the_trigger_page_toggles_its_moment_and_once_and_keeps_only_lists_with_flags) {
    // "sometimes" is no known moment. The page shows it as stepping, and one pick of the Fires
    // line writes a real "step" over it.
    Json t = {{"id", "trig_x"}, {"when", "sometimes"}, {"coords", {4, 6, 2, 3}}};
    // Fires, Works twice, requires: a new flag, then Back; unless: a new flag, remove it, Back; Done.
    answer({1, 2, 2, 3, 1, 1, 3, 4, 1, 2, 1, 1, 2, 6});
    // Typed names are cleaned into flags, so "Gate Open!" is stored as gate_open. The new-flag
    // line is pick 1 in the first flag picker but pick 2 in the second, below the flag the trigger
    // now holds.
    keys->type("Gate Open!").press(SDLK_RETURN).type("North door 2").press(SDLK_RETURN);
    // The result goes with the actions the trigger has: false here, where it has none in spite of
    // its other changes, and true in the next test, where one remains.
    EXPECT_FALSE(builder::edit_trigger(t));
    EXPECT_EQ(shown[0].entries[0], "Fires: when the hero steps on it");
    EXPECT_EQ(shown[0].entries[1], "Works: once only");
    // The page says where the trigger lies, and its summary as a sentence of its own.
    EXPECT_EQ(shown[0].prompt, "Trigger. At 4, 2 to 6, 3. When stepped on, 0 actions, once.");
    EXPECT_EQ(t.at("when"), "step");
    EXPECT_EQ(t.at("once"), true);
    EXPECT_EQ(shown[2].entries[1], "Works: every time");
    EXPECT_EQ(t.at("requires"), Json({"gate_open"}));
    EXPECT_FALSE(t.contains("unless")) << "an emptied list is not kept";
    EXPECT_EQ(shown.back().entries[2], "Only if these flags are set: gate_open");
    EXPECT_EQ(shown.back().entries[3], "Only if these flags are not set: no conditions");

    // Without the moment line the page starts at Works; the action page leaves an empty list.
    Json step = {{"id", "trig_y"}};
    answer({4, 2, 5});
    // Passing false takes away the Fires line, so the later lines move up by one: the actions
    // become pick 4 instead of 5, and Done pick 5 instead of 6.
    EXPECT_FALSE(builder::edit_trigger(step, false));
    EXPECT_EQ(shown[shown.size() - 3].entries[0], "Works: once only");
    EXPECT_EQ(step.at("actions"), Json::array());
}

TEST_F(Triggers, actions_are_added_through_their_questions_and_removed_from_the_list) {
    Json t = {{"id", "trig_x"}, {"actions", Json::array()}};
    // Add: Say something; add: Give or take gold, -10; remove the first; Back; Done.
    answer({4, 1, 1, 2, 10, 6, 1, 1, 3, 5});
    keys->type("  Mind the step.  ").press(SDLK_RETURN);
    // Picks in turn: 4 opens the actions, 1 and 1 add a line of speech, 2 and 10 start a gold
    // action, 6 chooses -10, 1 and 1 open the first action and remove it, 3 goes back and 5 is
    // Done.
    EXPECT_TRUE(builder::edit_trigger(t, false));
    EXPECT_EQ(t.at("actions"), Json::parse(R"([{"type": "gold", "amount": -10}])"));
    EXPECT_EQ(shown[1].prompt, "Actions, in order. Pick one to remove it.");
    EXPECT_EQ(shown[3].entries, (Lines{"1. Say: Mind the step.", "Add an action", "Back"}));
    // The amount menu marks the value a new gold action starts with. Picks count from 1 and
    // entries from 0, so pick 6 is entries[5], the -10.
    EXPECT_EQ(shown[5].entries[1], "25, current");
    EXPECT_EQ(shown[5].entries[5], "-10");
    EXPECT_EQ(shown[6].entries, (Lines{"1. Say: Mind the step.", "2. -10 gold", "Add an action", "Back"}));
    EXPECT_EQ(shown[7].prompt, "Say: Mind the step.");
}

TEST_F(Triggers, each_kind_of_action_asks_what_it_needs_and_gives_up_on_a_back_out_or_nothing) {
    tables::weapon_list = {make_record({{"name", "a sword"}})};
    make<gravindor::exit>({{"name", "A door"}, {"id", "exit_b"}, {"world", 1}, {"coords", {2, 2}}, {"dest", 0}, {"dx", 1},
                {"dy", 1}, {"lock_msg", ""}, {"msg", ""}, {"small_key", false}, {"type", Json::array()}});
    // Zed's chest comes last by name but stands on the hero's map, so finding it at the top of the
    // target list shows that the map counts before the name.
    make_chest("Zed's chest", 0, {3, 3}, "chest_z");
    make_chest("Amber chest", 1, {4, 4}, "chest_a");
    // One call of new_action: the kind, the menu picks in turn with an empty one standing for
    // Escape, the yes or no replies, the text typed, and the action expected, where null means it
    // was given up.
    struct Case {
        const char* kind;
        std::vector<std::optional<int>> menus;
        std::vector<bool> replies;
        const char* typed;
        Json made;
        bool then_escape = false;  // Escape on the question after what was typed
    };
    // In the teleport cases pick 1 of the first menu is Hall and pick 2 Cellar. {1, 1} then
    // accepts the hero's tile 10, 5. {2, 3, 2} goes to Cellar and picks x and y from lists. {1, 2}
    // followed by three Escapes declines the tile, backs out of x to that question, then to the
    // maps, and then out altogether.
    const Case cases[] = {
        {"message", {}, {}, "   ", nullptr, true},
        {"message", {}, {}, " Hello. ", Json::parse(R"({"type": "message", "text": "Hello."})")},
        {"teleport", {1, 1}, {}, "", Json::parse(R"({"type": "teleport", "world": 0, "x": 10, "y": 5})")},
        {"teleport", {2, 3, 2}, {}, "", Json::parse(R"({"type": "teleport", "world": 1, "x": 10, "y": 5})")},
        {"teleport", {1, 2, std::nullopt, std::nullopt, std::nullopt}, {}, "", nullptr},
        {"trap", {std::nullopt}, {}, "", nullptr},
        {"item", {1, 1, 2}, {}, "", Json::parse(R"({"type": "item", "item": "a sword", "amount": 2})")},
        {"unlock", {3}, {}, "", Json::parse(R"({"type": "unlock", "target": "chest_a"})")},
        {"flag", {2, 1}, {}, "Bell rung", Json::parse(R"({"type": "flag", "clear": "bell_rung"})")},
        {"script", {}, {}, "open_vault", Json::parse(R"({"type": "script", "name": "open_vault"})")},
    };
    for (const Case& c : cases) {
        answer(c.menus);
        answer_yes(c.replies);
        if (*c.typed) keys->type(c.typed).press(SDLK_RETURN);
        if (c.then_escape) keys->press(SDLK_ESCAPE);
        EXPECT_EQ(builder::new_action(c.kind), c.made) << c.kind << " " << c.typed;
    }
    // Blanks alone were said to be no line; Escape on "Which x, across?" left without the y.
    EXPECT_TRUE(said("A line of blanks only would say nothing. Type some words."));
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const ShownMenu& m) { return m.prompt == "Which y, up?"; }), 1);
    // The teleport to another map never asked about the place the hero stands, and Escape at the x
    // went back to that question; the unlock list put the hero's map first, marked.
    const ShownMenu& targets = *std::find_if(shown.begin(), shown.end(), [](const ShownMenu& m) { return m.prompt == "Which one?"; });
    EXPECT_EQ(targets.entries, (Lines{"Zed's chest on Hall, here", "A door on Cellar", "Amber chest on Cellar"}));
    // Three times from two cases: once for {1, 1}, and twice for the one given up, which meets the
    // question again after Escape at x.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const ShownMenu& m) { return m.prompt == "Use the place I am standing now?"; }),
              3);
    EXPECT_TRUE(questions.empty());

    // The chests and the door can be unlocked but are not things to remove, so this kind has
    // nothing to offer and gives null.
    EXPECT_TRUE(builder::new_action("remove").is_null());
    EXPECT_TRUE(said("There is nothing of that kind to pick."));
}

TEST_F(Triggers, a_sound_action_takes_a_sound_of_the_table_by_folder_and_plays_it_once) {
    sounds::all_sfx.add("sfx/zz/bell one.ogg", test_support::tone("sfx/zz/bell one.ogg"));
    sounds::all_sfx.add("sfx/zz/bell two.ogg", test_support::tone("sfx/zz/bell two.ogg"));
    // The first call is left by Escape and serves to read the folder list, as the place of sfx/zz
    // depends on the other folders in the table.
    answer({std::nullopt});
    EXPECT_TRUE(builder::new_action("sound").is_null());
    const std::vector<std::string>& folders = shown[0].entries;
    const auto zz = std::find(folders.begin(), folders.end(), "sfx/zz, 2 sounds");
    ASSERT_NE(zz, folders.end());
    // Picks count from 1 and the iterator distance from 0, hence the added 1. It is worked out
    // before the next call, as folders refers into the list of shown menus, which that call
    // extends.
    answer({static_cast<int>(zz - folders.begin()) + 1, 2});
    EXPECT_EQ(builder::new_action("sound"), Json::parse(R"({"type": "sound", "sound": "sfx/zz/bell two.ogg"})"));
    EXPECT_EQ(shown.back().prompt, "Which sound?");
    EXPECT_EQ(shown.back().entries, (Lines{"Bell one", "Bell two"}));
    EXPECT_EQ(plays_of("sfx/zz/bell two.ogg"), 1u);
}

TEST_F(Triggers, a_map_trigger_is_placed_in_front_of_the_hero_kept_only_with_an_action_and_fires_by_steps) {
    grid_map& hall = world_list[0];
    answer({std::nullopt});
    EXPECT_FALSE(builder::triggers_menu(hall));
    EXPECT_EQ(hall.info->at("triggers"), Json::array());
    EXPECT_EQ(shown[0].entries, (Lines{"Place a new invisible trigger at the tile I am facing", "Back"}));

    // Place 3 by 2, left without an action: nothing kept. Then place 1 by 1 with a line and a flag.
    answer({1, 3, 2, 5, 1, 1, 1, 4, 1, 1, 2, 3, 1, 1, 4, 5, 3});
    keys->type("A cold draught.").press(SDLK_RETURN).type("draught felt").press(SDLK_RETURN);
    // In picks, 1, 3, 2 place the 3 by 2 trigger and 5 leaves its page, which has no Fires line.
    // 1, 1, 1 place the second; 4 opens its actions, 1, 1 add the line, 2, 3, 1, 1 add an action
    // that sets a new flag, 4 goes back, 5 is Done and 3 leaves the list.
    EXPECT_FALSE(builder::triggers_menu(hall));
    ASSERT_EQ(hall.info->at("triggers").size(), 1u);
    const Json& t = hall.info->at("triggers")[0];
    EXPECT_EQ(t.at("coords"), Json({10, 10, 6, 6}));
    EXPECT_EQ(t.at("id").get<std::string>().substr(0, 8), "trig_MBS");
    EXPECT_EQ(t.at("actions"), Json::parse(R"([{"type": "message", "text": "A cold draught."}, {"type": "flag", "set": "draught_felt"}])"));
    EXPECT_EQ(builder::tr_label(t), "Trigger at x 10, y 6, when the hero steps on it, 2 actions, once");

    stand(0, {10, 6});
    // False here does not mean that nothing fired: the line is said and the flag set all the same.
    EXPECT_FALSE(fire_step_triggers());
    EXPECT_TRUE(said("A cold draught."));
    EXPECT_TRUE(has_flag("draught_felt"));

    // Change it and remove both actions: it goes, with a word. A label orders stored coords and
    // names both corners of a trigger of several tiles, as the list says it.
    hall.info->at("triggers").push_back(Json::parse(R"({"id": "t2", "coords": [12, 10, 9, 7], "actions": [{"type": "trap"}]})"));
    EXPECT_EQ(builder::tr_label(hall.info->at("triggers")[1]),
              "Trigger at x 10 to 12, y 7 to 9, when stepped on, 1 action, once");
    hall.info->at("triggers").push_back(Json::parse(R"({"id": "t3", "coords": [15, 15, 9, 11], "actions": [{"type": "trap"}]})"));
    answer({std::nullopt});
    builder::triggers_menu(hall);
    EXPECT_EQ(shown.back().entries.at(2), "Trigger at x 15, y 9 to 11, when stepped on, 1 action, once");
    // Takes t3 out again, as the picks below count on a list of two triggers.
    hall.info->at("triggers").erase(2);
    answer({1, 1, 4, 1, 1, 1, 1, 2, 5, 1, 3, 1, 3, 2});
    // The first trigger loses both actions and goes at Done without a question. The second is
    // picked for deletion twice, kept by the no and deleted by the yes, so "Delete it?" is asked
    // two times.
    answer_yes({false, true});
    EXPECT_FALSE(builder::triggers_menu(hall));
    EXPECT_TRUE(said("It had nothing to do, so it was removed."));
    EXPECT_EQ(questions, (Lines{"Delete it?", "Delete it?"}));
    EXPECT_TRUE(hall.info->at("triggers").empty());

    stand(0, {10, 5}, "upright");
    answer({1, 2});
    builder::triggers_menu(hall);
    EXPECT_TRUE(said("Face straight up, down, left or right, then try again."));
}

TEST_F(Triggers, a_fixture_trigger_fires_on_use_for_a_solid_fixture_and_is_removed_without_a_question) {
    Json lever = {{"kind", "lever"}, {"coords", {3, 3, 3, 3}}, {"solid", true}};
    Json plate = {{"kind", "plate"}, {"coords", {4, 4, 4, 4}}};
    EXPECT_EQ(builder::fix_trigger_text(lever), "none");
    // Add a trigger, add an action (a trap, 10), back, done.
    answer({1, 5, 1, 9, 3, 3, 6});
    builder::edit_fixture_trigger(world_list[0], lever);
    // A new trigger takes its moment from the fixture: the solid lever fires on use, and the
    // plate, which has no solid entry, on stepping.
    EXPECT_EQ(lever.at("trigger").at("when"), "interact");
    EXPECT_FALSE(lever.at("trigger").contains("coords"));
    EXPECT_EQ(builder::fix_trigger_text(lever), "when the hero uses it, 1 action, once");
    answer({1, 6});
    builder::edit_fixture_trigger(world_list[0], plate);
    EXPECT_FALSE(plate.contains("trigger")) << "a new trigger with nothing to do is not kept";
    EXPECT_EQ(shown[shown.size() - 1].entries[0], "Fires: when the hero steps on it");
    answer({2});
    builder::edit_fixture_trigger(world_list[0], lever);
    EXPECT_FALSE(lever.contains("trigger"));
    EXPECT_TRUE(questions.empty());
}

TEST_F(Triggers, the_flag_picker_offers_every_flag_in_use_once_and_cleans_a_typed_one) {
    grid_map& hall = world_list[0];
    // The flags are spread over requires, unless, set and clear in one map's trigger and a
    // fixture's trigger on the other map. a_flag stands in two of these places but is listed once.
    hall.field("triggers") = Json::parse(R"([{"requires": ["b_flag", "a_flag"], "unless": ["z"],
        "actions": [{"type": "flag", "set": "a_flag"}, {"type": "flag", "clear": "1st"}]}])");
    world_list[1].field("fixtures") = Json::parse(R"([{"kind": "lever", "coords": [1, 1, 1, 1],
        "trigger": {"actions": [{"type": "flag", "set": "_under"}]}}])");
    // Sorted by character code, in which digits come before the underscore and the underscore
    // before small letters.
    EXPECT_EQ(builder::known_flags(), (Lines{"1st", "_under", "a_flag", "b_flag", "z"}));
    // Letters are lower-cased and digits kept, each run of other characters becomes one
    // underscore, and underscores at the ends go. "!!! ..." has nothing left, which gives no flag
    // instead of an empty name.
    const std::pair<const char*, std::optional<std::string>> typed[] = {
        {"Gate Open!", "gate_open"}, {"North door 2", "north_door_2"}, {"!!! ...", std::nullopt},
        {"__x__", "x"},
    };
    for (const auto& [text, flag] : typed) {
        answer({6});
        keys->type(text).press(SDLK_RETURN);
        EXPECT_EQ(builder::pick_flag("Which flag?"), flag) << text;
    }
    answer({3});
    EXPECT_EQ(builder::pick_flag("Which flag?"), std::optional<std::string>("a_flag"));
    world_list[0].info->erase("triggers");
    world_list[1].info->erase("fixtures");
    answer({std::nullopt});
    EXPECT_EQ(builder::pick_flag("Which flag?"), std::nullopt);
    EXPECT_EQ(shown.back().entries, (Lines{"A new flag"}));
}

TEST_F(Triggers, a_renamed_item_is_followed_into_hidden_finds_and_every_trigger_that_gives_it) {
    tables::hidden_list = {make_record(Json::parse(R"({"map": 0, "coords": [1, 1], "reward": {"kind": "item", "name": "a rope", "amount": 1}})")),
                          make_record(Json::parse(R"({"map": 0, "coords": [2, 2], "reward": {"kind": "gold", "amount": 5}})"))};
    world_list[0].field("triggers") = Json::parse(R"([{"actions": [{"type": "item", "item": "a rope"}, {"type": "message", "text": "a rope"}]}])");
    world_list[1].field("fixtures") = Json::parse(R"([{"kind": "lever", "coords": [1, 1, 1, 1],
        "trigger": {"actions": [{"type": "item", "item": "a rope", "amount": 2}]}}])");
    // Three records name the rope as an item: the first hidden find, the action of Hall's trigger
    // and the one inside Cellar's lever. The gold find and the spoken line are neither changed nor
    // counted.
    EXPECT_EQ(builder::rename_item_refs("a rope", "a silk rope"), 3u);
    EXPECT_EQ(tables::hidden_list[0]->at("reward").at("name"), "a silk rope");
    EXPECT_EQ(world_list[0].info->at("triggers")[0].at("actions")[0].at("item"), "a silk rope");
    EXPECT_EQ(world_list[0].info->at("triggers")[0].at("actions")[1].at("text"), "a rope") << "only item names";
    EXPECT_EQ(world_list[1].info->at("fixtures")[0].at("trigger").at("actions")[0].at("item"), "a silk rope");
}

TEST_F(Triggers, a_triggers_actions_name_targets_maps_monsters_and_cutscenes_as_the_designer_named_them) {
    // One name of its own and one shared by two chests on different maps. A shared name is listed
    // with its id in brackets, to tell which chest is meant; an unshared one stays bare.
    make_chest("Iron chest", 0, {3, 3}, "chest_a");
    make_chest("A chest", 0, {4, 4}, "chest_b");
    make_chest("A chest", 1, {4, 4}, "chest_c");
    // A monster's id is its family and its place in that family counted from 0, so goblin1 is the
    // chief. cave0 has the same name as goblin0 in the other family, and is therefore listed with
    // its id.
    tables::beastuary = {{"goblin",
                         {make_record({{"name", "a goblin"}, {"hp", 12}}),
                          make_record({{"name", "a goblin chief"}, {"hp", 40}})}},
                        {"cave", {make_record({{"name", "a goblin"}, {"hp", 9}})}}};
    tables::scenes_list = {
        make_record({{"id", "scene_mbs5isnun"}, {"name", "The old king"}, {"steps", Json::array()}}),
        make_record({{"id", "scene_a"}, {"name", "Dawn"}, {"steps", Json::array()}}),
        make_record({{"id", "scene_b"}, {"name", "Dawn"}, {"steps", Json::array()}})};
    world_list[0].field("triggers") = Json::parse(R"([{"id": "t", "coords": [1, 1, 1, 1], "actions": [
        {"type": "unlock", "target": "chest_a"}, {"type": "unlock", "target": "chest_c"},
        {"type": "teleport", "world": 1, "x": 2, "y": 3}, {"type": "monster", "monsters": ["goblin1", "cave0"]},
        {"type": "scene", "scene": "scene_mbs5isnun"}, {"type": "scene", "scene": "scene_b"},
        {"type": "remove", "target": "gone_1"}]}])");
    // The trigger, Change it, its actions; then out of each page.
    answer({1, 1, 4, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_FALSE(builder::triggers_menu(world_list[0]));
    ASSERT_GE(shown.size(), 4u);
    // gone_1 belongs to nothing made here, so its raw id is shown in place of a name.
    EXPECT_EQ(shown[3].entries,
              (Lines{"1. Unlock Iron chest", "2. Unlock A chest (chest_c)", "3. Teleport to Cellar at 2, 3",
                     "4. Fight: a goblin chief, a goblin (cave0)", "5. Cutscene The old king",
                     "6. Cutscene Dawn (scene_b)", "7. Remove gone_1", "Add an action", "Back"}));
}

TEST_F(Triggers, a_hand_made_trigger_without_tiles_is_listed_at_no_tile_and_can_be_placed_or_deleted) {
    grid_map& hall = world_list[0];
    hall.field("triggers") =
        Json::parse(R"([{"id": "hand", "actions": [{"type": "message", "text": "Hello."}]},
        {"id": "odd", "coords": "here", "actions": [{"type": "trap"}]}])");
    // The first: placed 1 by 1 on the tile ahead, then seen with its tile; the list left.
    answer({1, 2, 1, 1, 1, 4, std::nullopt});
    EXPECT_FALSE(builder::triggers_menu(hall));
    ASSERT_GE(shown.size(), 6u);
    EXPECT_EQ(shown[0].entries, (Lines{"Trigger at no tile, when stepped on, 1 action, once",
                                       "Trigger at no tile, when stepped on, 1 action, once",
                                       "Place a new invisible trigger at the tile I am facing", "Back"}));
    EXPECT_EQ(shown[1].entries,
              (Lines{"Change it", "Place it at the tile I am facing", "Delete it", "Back"}));
    EXPECT_EQ(hall.info->at("triggers")[0].at("coords"), Json({10, 10, 6, 6}));
    EXPECT_EQ(shown[4].entries[0], "Trigger at x 10, y 6, when stepped on, 1 action, once");
    // The second line depends on the tiles: placing is offered while there are none, jumping once
    // there are.
    EXPECT_EQ(shown[5].entries[1], "Jump to it");
    stand(0, {10, 6});
    EXPECT_FALSE(fire_step_triggers());
    EXPECT_TRUE(said("Hello."));

    // The second, whose coords are no tiles at all, is deleted.
    answer({2, 3, std::nullopt});
    answer_yes({true});
    EXPECT_FALSE(builder::triggers_menu(hall));
    ASSERT_EQ(hall.info->at("triggers").size(), 1u);
    EXPECT_EQ(hall.info->at("triggers")[0].at("id"), "hand");
}

}  // namespace
}  // namespace builder_test
