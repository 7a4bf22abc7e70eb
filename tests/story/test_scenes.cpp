// The scene interpreter: every step kind, conditions, choices that come back, nested scenes to
// their depth limit, and the cutscene frame closed however a scene ends.

#include "combat/combat.h"
#include "story_fixture.h"

using namespace story_test;

namespace {

// Most tests here build a list of steps and run it at once through play(), then check the player,
// the bag, the spoken lines and the recorded sound. The second map is there as a target for
// teleports.
class Scenes : public Story {
  protected:
    void SetUp() override {
        Story::SetUp();
        add_map("Hall", {{"bg_music", "sfx/music/castle.ogg"}});
        add_map("Vault");
        stand(0, {5, 5});
        player.name = "Aric";
    }
    // The steps go straight to the interpreter without any trigger, so nothing enters the seen
    // list. The id "test" is what log messages name as the scene.
    static void play(Json steps) { play_scene(Json{{"id", "test"}, {"steps", std::move(steps)}}); }
    static Json narrate(const std::string& text) { return {{"type", "narrate"}, {"text", text}}; }
    // The comparison yields true or false, which is added as 1 or 0.
    static int count(mixer::Action::Kind kind) {
        int n = 0;
        for (const mixer::Action& a : mixer::recorded()) n += a.kind == kind;
        return n;
    }
};

TEST_F(Scenes, lines_sounds_music_and_waits_play_in_order) {
    // With automatic scrolling off, the narrated line waits for a key with 0, while the
    // "press_key" step waits with 1. The character's line waits for none.
    setup.auto_scroll = 0;
    player.gender = "female";
    const double start = game_clock::now();
    // The last step has an unknown type. It must pass without an error and without any trace in
    // what is checked below.
    play({{{"type", "say"}, {"text", "_he found his way, %p."}, {"name", "Queen Elowen"}},
          narrate("The fire gutters."),
          {{"type", "sound"}, {"sound", "sfx/unlock.ogg"}, {"left", 0.5}, {"right", 0.25}},
          {{"type", "music"}, {"sound", "sfx/music/story1.ogg"}},
          {{"type", "delay"}, {"ms", 1500}},
          {{"type", "fadeout"}, {"ms", 2500}},
          {{"type", "music"}, {"sound", "stop"}},
          {{"type", "press_key"}},
          {{"type", "a_step_no_one_knows"}}});
    // Only the first character of a character's line is raised.
    EXPECT_EQ(spoken(), (std::vector<std::string>{"She found his way, Aric.", "The fire gutters."}));
    EXPECT_EQ(holdups, (std::vector<int>{0, 1}));
    // From here on this variable hides the fixture's play() for the rest of the test.
    auto play = mixer::last_play_of("sfx/unlock.ogg");
    ASSERT_TRUE(play);
    EXPECT_EQ(play->left, 0.5);
    EXPECT_EQ(play->right, 0.25);
    // The Hall's own track does not appear although the scene has ended by now, so ending a scene
    // does not start the map's music again.
    EXPECT_EQ(music, (std::vector<std::pair<std::optional<std::string>, int>>{{"sfx/music/story1.ogg", -1}}));
    EXPECT_GE(game_clock::now() - start, 1.5);
    EXPECT_EQ(count(mixer::Action::Kind::music_fadeout), 1);
    EXPECT_EQ(count(mixer::Action::Kind::music_stop), 1);
}

TEST_F(Scenes, narration_goes_straight_on_while_story_text_scrolls_by_itself) {
    // The same step type that waited for a key in the test above asks for none once the text
    // scrolls by itself.
    setup.auto_scroll = 1;
    play({narrate("One."), narrate("Two.")});
    EXPECT_TRUE(holdups.empty());
}

TEST_F(Scenes, gifts_takings_ranks_flags_quests_and_experience) {
    player.roster.set("Wren", ally_entry{.name = "Wren"});
    player.party = {"Wren"};
    setup.ally_chatter = false;
    tables::weapon_list.push_back(make_record({{"name", "a silver blade"}}));
    tables::all_quests.push_back(make_record({{"name", "The Prince's Trail"}, {"1", "Find him."}}));
    // The letter lies in two parts of the bag. A "take" removes a single copy, here the one among
    // the treasures, and the one among the weapons stays.
    bag.treasures = {"a sealed letter"};
    bag.weapons = {"a sealed letter"};
    player.rank = "Squire";
    // An empty rank clears the rank. A flag that is set and cleared in the same step ends up
    // cleared, so setting comes first. Experience may come as a string of digits, and a fraction
    // is cut off and not rounded: "25" and 7.9 give 25 + 7 = 32.
    play({{{"type", "give"}, {"what", "gold"}, {"amount", 50}},
          {{"type", "give"}, {"what", "item"}, {"item", "a silver blade"}, {"amount", 2}},
          {{"type", "give"}, {"what", "item"}, {"item", "a unicorn"}},
          {{"type", "take"}, {"item", "a sealed letter"}},
          {{"type", "take"}, {"item", "a dragon's egg"}},
          {{"type", "rank"}, {"rank", ""}},
          {{"type", "flag"}, {"set", "lit"}, {"clear", "lit"}},
          {{"type", "flag"}, {"set", "kept"}},
          {{"type", "quest"}, {"quest", "The Prince's Trail"}, {"stage", 1}},
          {{"type", "xp"}, {"amount", "25"}},
          {{"type", "xp"}, {"amount", 7.9}}});
    EXPECT_EQ(bag.gold, 50);
    EXPECT_EQ(player.xp, 32);
    EXPECT_EQ(player.roster.find("Wren")->gold->as_int(), 50);
    EXPECT_TRUE(bag.treasures.empty());
    EXPECT_EQ(bag.weapons, (std::vector<std::string>{"a sealed letter", "a silver blade", "a silver blade"}));
    EXPECT_FALSE(player.rank.has_value());
    EXPECT_EQ(player.flags, (std::vector<std::string>{"kept"}));
    EXPECT_EQ(player.quests.back(), (QuestStage{"The Prince's Trail", 1}));
    // Eleven steps give six lines. The unknown item, the item the hero does not have, the rank and
    // both flag steps pass in silence, and the two blades share one line with their number.
    EXPECT_EQ(spoken(), (std::vector<std::string>{
                            narrator_case("You found 50 gold!"),
                            narrator_case("You gained a silver blade! (2)"),
                            narrator_case("You handed over a sealed letter."),
                            narrator_case("Your Quest Journal has been updated!"),
                            narrator_case("You earned 25 experience points!"),
                            narrator_case("You earned 7 experience points!"),
                        }));
    EXPECT_EQ(plays_of("sfx/logo boom.ogg"), 1u);
}

TEST_F(Scenes, a_teleport_moves_the_hero_without_firing_what_waits_on_the_new_map) {
    // The tile trigger lies exactly where the hero will land, and the scene below waits for the
    // map itself. Walking in could set off both; being set down by a scene must set off neither.
    world_list[1].field("triggers") =
        Json::array({{{"id", "vault_step"},
                      {"coords", {2, 3}},
                      {"actions", {{{"type", "message"}, {"text", "Trap!"}}}}}});
    add_scene(
        {{"id", "vault_entry"}, {"trigger", {{"on", "map"}, {"map", 1}}}, {"steps", {narrate("Entered.")}}});
    // The flag is raised beforehand so that the check below shows the teleport lowering it.
    player.in_menu = true;
    play({{{"type", "teleport"}, {"map", 1}, {"coords", {2, 3}}}});
    EXPECT_EQ(player.location, &world_list[1]);
    EXPECT_EQ(player.map, 1);
    EXPECT_EQ(player.coords, (Tile{2, 3}));
    EXPECT_FALSE(player.in_menu);
    // Only where it has set the hero down is said: the map's name (this map has no parts).
    EXPECT_EQ(spoken(), (std::vector<std::string>{narrator_case(world_list[1].name())}));
    EXPECT_TRUE(player.seen_scenes.empty());
    EXPECT_TRUE(player.flags.empty());
}

TEST_F(Scenes, a_teleport_or_battle_naming_nothing_is_reported_and_skipped) {
    // Only "skeleton0" is known, so the battle step below mixes an id that can be found with one
    // that cannot.
    tables::monsters_by_id["skeleton0"] = make_record(test_support::one_blow_creature("Skeleton"));
    fight_by_key();
    LogCapture log;
    // Only maps 0 and 1 exist, "here" is no tile, and "lots" is no number. Each faulty step has to
    // leave the scene running up to its last line.
    play({{{"type", "teleport"}, {"map", 7}, {"coords", {2, 3}}},
          {{"type", "teleport"}, {"map", 1}, {"coords", "here"}},
          {{"type", "battle"}, {"monsters", {"skeleton0", "dragon9"}}},
          {{"type", "xp"}, {"amount", "lots"}},
          narrate("After.")});
    const std::string text = log.text();
    EXPECT_EQ(player.location, &world_list[0]);
    // The battle is not dropped as a whole: the unknown id is left out and the skeleton fights
    // alone.
    EXPECT_EQ(fights(), std::vector<std::string>{"Skeleton draws near!"});
    EXPECT_TRUE(said("After."));
    EXPECT_NE(
        text.find(
            "[story] scene 'test', step {\"type\":\"teleport\",\"map\":7,\"coords\":[2,3]}: map 7 is not in "
            "the list of maps; the step is skipped"),
        std::string::npos);
    EXPECT_NE(text.find("no monster has the id 'dragon9'"), std::string::npos);
    EXPECT_NE(text.find("\"amount\" is no whole number"), std::string::npos);
}

TEST_F(Scenes, a_battle_fights_copies_and_a_lost_one_leaves_the_frame_closed) {
    // This record is the pattern for every skeleton. A fight has to work on copies, or the second
    // skeleton and all later fights would start with the hit points the first one lost.
    tables::monsters_by_id["skeleton0"] = make_record(test_support::one_blow_creature("Skeleton"));
    fight_by_key();
    // Whether the cutscene's frame stood while a fight was on.
    bool framed = false;
    // A fight reads events while the scene is still inside its battle step, so the reader is the
    // place to see both states together. Passing the read on keeps the keys coming.
    events::add_read_wrapper([&](const events::Read& read, const events::Reader& previous) {
        if (!player.enemies.empty() && player.in_cutscene) framed = true;
        return previous(read);
    });
    play({{{"type", "battle"}, {"monsters", {"skeleton0", "skeleton0"}}}, narrate("The bones fall still.")});
    EXPECT_EQ(fights(), std::vector<std::string>{"Skeleton 1 and Skeleton 2 draw near!"});
    EXPECT_TRUE(framed);
    // The two are announced as "Skeleton 1" and "Skeleton 2", but the kills are counted under the
    // name without the number, which is the name a kill quest asks for.
    EXPECT_EQ(player.kills.value("Skeleton", Json(0)), 2);
    EXPECT_EQ((*tables::monsters_by_id["skeleton0"])["hp"], 1) << "the fight's copies took the blows";
    EXPECT_TRUE(said("The bones fall still."));

    lose_the_next_fight("skeleton0", "Skeleton");
    lines.clear();
    // This gives the dialogue box a rectangle, so the check that it is gone afterwards has
    // something to show.
    window::render_text("A line in the box.");
    // The exception leaves play_scene() in the middle of its steps, so the line after the battle
    // is never reached; the frame has to be closed all the same.
    EXPECT_THROW(play({{{"type", "battle"}, {"monsters", {"skeleton0"}}}, narrate("Never said.")}),
                 window::ProgramExit);
    EXPECT_TRUE(said("Game Over!"));
    EXPECT_FALSE(player.in_cutscene);
    EXPECT_FALSE(window::dialogue_box_rect.has_value());
    EXPECT_FALSE(said("Never said."));
}

TEST_F(Scenes, people_speak_through_their_own_chat_or_the_narrator_and_can_leave_for_good) {
    npc& ghost = person("aldwin_ghost", "the ghost of Sir Aldwin", 0, {6, 6});
    std::vector<std::string> concerts;
    // The hook only notes the id, so the step can be checked without a concert being performed.
    story_hooks::concert_perform = [&](const std::string& id) { concerts.push_back(id); };
    // Whether the person is there is decided anew at each "npc_say" step. The ghost speaks before
    // the removal and is no longer found after it, but in no case is the text lost.
    play({{{"type", "npc_say"}, {"npc", "aldwin_ghost"}, {"text", "Free at last."}},
          {{"type", "npc_say"}, {"npc", "nobody"}, {"text", "Nobody answers."}},
          {{"type", "remove_npc"}, {"npc", "aldwin_ghost"}},
          {{"type", "npc_say"}, {"npc", "aldwin_ghost"}, {"text", "Gone now."}},
          {{"type", "concert"}, {"concert", "emberwick_reel"}}});
    EXPECT_TRUE(said("Free at last."));
    EXPECT_TRUE(said("Nobody answers."));
    EXPECT_TRUE(said("Gone now."));  // the narrator says it: the ghost is no longer present
    // The flag is made of "gone:" and the person's id. It keeps the departure among the player's
    // flags, apart from the list of objects.
    EXPECT_TRUE(has_flag("gone:aldwin_ghost"));
    EXPECT_FALSE(item_list.contains(&ghost));
    EXPECT_EQ(concerts, (std::vector<std::string>{"emberwick_reel"}));
}

TEST_F(Scenes, conditions_join_their_keys_and_each_key_tests_as_it_should) {
    bag.items = {"a moonpetal bloom"};
    set_flag("a");
    player.time = {12, 0};
    bool concert = true;
    // The hook reads a local by reference and is therefore valid only within this test.
    story_hooks::concert_active = [&] { return concert; };
    struct Case {
        Json when;
        bool holds;
    };
    // All keys of a condition must hold together. "night", "day" and "concert_playing" compare
    // with the value given, so {"night": false} holds at noon. A list under "flag" needs all of
    // its flags, one under "not_flag" needs none of them set. Emptiness differs by key: an empty
    // flag name fails, while an empty item name, an empty flag list and an empty "any" all hold.
    const std::vector<Case> cases = {
        {Json::object(), true},
        {{{"night", false}}, true},
        {{{"night", true}}, false},
        {{{"day", false}}, false},
        {{{"day", true}, {"concert_playing", true}}, true},
        {{{"concert_playing", false}}, false},
        {{{"flag", "a"}}, true},
        {{{"flag", {"a"}}}, true},
        {{{"flag", {"a", "b"}}}, false},
        {{{"flag", ""}}, false},
        {{{"flag", Json::array()}}, true},
        {{{"not_flag", {"b", "c"}}}, true},
        {{{"not_flag", {"b", "a"}}}, false},
        {{{"has", "a moonpetal bloom"}}, true},
        {{{"has", "a sealed letter"}}, false},
        {{{"has", ""}}, true},
        {{{"any", Json::array()}}, true},
        {{{"any", {{{"flag", "b"}}, {{"night", true}}}}}, false},
        {{{"any", {{{"flag", "b"}}, {{"has", "a moonpetal bloom"}}}}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(scene_condition(c.when), c.holds) << c.when.dump();
    // At 18:00 it already counts as night, so the answers for "day" and "night" turn round.
    player.time = {18, 0};
    EXPECT_TRUE(scene_condition({{"day", false}}));
    EXPECT_FALSE(scene_condition({{"night", false}}));
}

TEST_F(Scenes, if_steps_take_their_branch_and_nest) {
    set_flag("a");
    // The first step has no "when", which counts as a condition that holds. In the second, "a" is
    // set, so the inner step runs; "b" is not, so only the inner "else" is spoken.
    play({{{"type", "if"}, {"then", {narrate("No condition holds always.")}}},
          {{"type", "if"},
           {"when", {{"flag", "a"}}},
           {"then",
            {{{"type", "if"},
              {"when", {{"flag", "b"}}},
              {"then", {narrate("Wrong.")}},
              {"else", {narrate("Inner else.")}}}}},
           {"else", {narrate("Wrong too.")}}}});
    EXPECT_EQ(spoken(),
              (std::vector<std::string>{narrator_case("No condition holds always."), "Inner else."}));
}

TEST_F(Scenes, a_scene_that_plays_itself_runs_nine_times_and_each_level_goes_on_after) {
    // The flag is never cleared, so the scene would call itself without end; only the depth limit
    // stops it. The call below is the first level and eight nested ones follow. The tenth is
    // refused, and each level then goes on with its own "Out.", after which an unknown scene id is
    // passed over.
    add_scene(
        {{"id", "echo"},
         {"steps",
          {{{"type", "flag"}, {"set", "x"}},
           narrate("In."),
           {{"type", "if"}, {"when", {{"flag", "x"}}}, {"then", {{{"type", "scene"}, {"scene", "echo"}}}}},
           narrate("Out."),
           {{"type", "scene"}, {"scene", "no_such_scene"}}}}});
    play_scene_by_id("echo");
    EXPECT_EQ(times_said("In."), 9u);
    EXPECT_EQ(times_said("Out."), 9u);
    EXPECT_EQ(spoken().front(), "In.");
    EXPECT_EQ(spoken().back(), "Out.");
    // Scenes played by id do not count as seen; that list belongs to scenes set off by triggers.
    EXPECT_TRUE(player.seen_scenes.empty());
    EXPECT_FALSE(player.in_cutscene);
}

TEST_F(Scenes, a_choice_comes_back_after_an_option_that_asks_again) {
    keys->after_reads(3).press(SDLK_ESCAPE);  // Escape does nothing here: the player must pick
    // The picks are queued ahead and used up one for each showing of the menu: twice the option
    // that asks again, then the one that ends the choice. Without the last pick the menu would go
    // on asking.
    choose(1);
    choose(1);
    choose(0);
    // After an option marked "ask_again" has run its "then" steps, the same menu opens again. Any
    // other option lets the scene go on to the step behind the choice.
    play({{{"type", "choice"},
           {"prompt", "How do you answer the queen?"},
           {"options",
            {{{"text", "I will go."}, {"then", {narrate("Go, then.")}}},
             {{"text", "Why me?"}, {"then", {narrate("Because.")}}, {"ask_again", true}}}}},
          narrate("Done.")});
    // What was said besides the menu's own prompt and entries.
    std::vector<std::string> story;
    int prompts = 0;
    // Menu entries are announced with their place, such as "(1 of 2)", and are dropped by that
    // ending. The prompt is counted instead, once for each showing of the menu, hence three.
    for (const std::string& line : spoken()) {
        if (line == "How do you answer the queen?")
            ++prompts;
        else if (line.find(" of 2)") == std::string::npos)
            story.push_back(line);
    }
    EXPECT_EQ(prompts, 3);
    // Each pick is first spoken as the hero's own words and then answered by its steps, so the
    // repeated option appears twice in full. "Done." comes once, after the final pick.
    EXPECT_EQ(story, (std::vector<std::string>{narrator_case("Aric: \"Why me?\""), "Because.",
                                               narrator_case("Aric: \"Why me?\""), "Because.",
                                               narrator_case("Aric: \"I will go.\""), "Go, then.", "Done."}));
}

}  // namespace
