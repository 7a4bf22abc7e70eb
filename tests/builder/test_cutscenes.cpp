// The builder's cutscene editor: the summary and the completeness check of every kind of step,
// the steps list's safety net, what deleting and copying a cutscene does to the rest of the world,
// and a cutscene made through the pages, started by a step on the map and played through.
#include "audio/sounds.h"
#include "builder/cutscene_steps.h"
#include "builder/cutscenes.h"
#include "builder_fixture.h"
#include "story/scene_triggers.h"
#include "story/scenes.h"
#include "tests/support/fight_keys.h"

namespace builder_test {
namespace {

using builder::step_problem;
using builder::step_text;

class Cutscenes : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        add_map("Vale");
        add_map("Cellar");
        stand(0, {2, 2});
        tables::beastuary = {{"rat", {make_record({{"name", "Giant rat"}, {"hp", 12}}), make_record({{"name", "Rat king"}, {"hp", 40}})}}};
        tables::monsters_by_id = {{"rat0", tables::beastuary[0].monsters[0]}, {"rat1", tables::beastuary[0].monsters[1]}};
        tables::all_quests = {make_record({{"name", "Chaos Rising"}, {"1", "Find the queen."}, {"2", "Go east."}}),
                             make_record({{"name", "Lost Cat"}, {"1", "Find the cat."}, {"3", "Bring it home."}})};
        tables::scenes_list.clear();
    }
    static Json& add_scene(Json scene) { return *tables::scenes_list.emplace_back(make_record(std::move(scene))); }
    static Json plays(const std::string& id) { return {{"type", "scene"}, {"scene", id}}; }
    static Json narrate(const std::string& text) { return {{"type", "narrate"}, {"text", text}}; }
    static void handed_play(const Json& scene) { builder::handed().play_scene(scene); }
};

TEST_F(Cutscenes, every_kind_of_step_reads_as_one_line_and_says_why_it_cannot_play) {
    add_scene({{"id", "s1"}, {"name", "Intro"}, {"steps", Json::array()}});
    const std::string seventy(70, 'a'), seventy_one(71, 'b');
    struct Case {
        Json step;
        std::string text;
        std::optional<std::string> problem;
    };
    const Case cases[] = {
        {builder::default_step("say"), "The queen says: ", "Say something first."},
        {{{"type", "say"}, {"voice", "queen"}, {"text", "Hi"}}, "The queen says: Hi", "Pick a voice."},
        {{{"type", "say"}, {"voice", "males"}, {"text", seventy}},
         "A man, random says: " + seventy,
         std::nullopt},
        {{{"type", "narrate"}, {"text", seventy_one}},
         "Narration: " + std::string(67, 'b') + "...",
         std::nullopt},
        {{{"type", "music"}, {"sound", "stop"}}, "The music stops", std::nullopt},
        {builder::default_step("music"), "Music: none", "Pick one first."},
        {{{"type", "sound"}, {"sound", "sfx/doors/creak 2.ogg"}}, "Sound: Creak 2", std::nullopt},
        {{{"type", "delay"}, {"ms", 1000}}, "Pause for 1 second", std::nullopt},
        {{{"type", "delay"}, {"ms", 1500}}, "Pause for 1.5 seconds", std::nullopt},
        {{{"type", "fadeout"}, {"ms", 0}}, "Fade the music out over 0 seconds", std::nullopt},
        {builder::default_step("press_key"), "Wait for a key press", std::nullopt},
        {{{"type", "choice"}, {"prompt", "Well?"}, {"options", {{{"text", "Yes"}, {"then", Json::array()}}}}},
         "Question: Well?, 1 answer",
         std::nullopt},
        {{{"type", "choice"}, {"prompt", "Well?"}, {"options", {{{"text", "Yes"}}, {{"text", ""}}}}},
         "Question: Well?, 2 answers",
         "Every answer needs some words."},
        {builder::default_step("choice"), "Question: How do you respond?, 0 answers",
         "Add at least one answer."},
        {builder::default_step("give"), "Give 50 gold", std::nullopt},
        {{{"type", "give"}, {"what", "item"}, {"amount", 2}, {"item", ""}}, "Give 2 x ", "Pick an item."},
        {builder::default_step("quest"), "Set the quest Chaos Rising to stage 1", std::nullopt},
        {{{"type", "quest"}, {"quest", nullptr}, {"stage", 1}},
         "Set the quest None to stage 1",
         "Pick a quest."},
        {{{"type", "teleport"}, {"map", 0}, {"coords", {12, 7}}}, "Teleport to Vale at 12, 7", std::nullopt},
        {builder::default_step("teleport"), "Teleport, destination not set", "Pick a destination map."},
        {{{"type", "battle"}, {"monsters", {"rat1", "rat0", "bat4"}}},
         "Battle: Rat king, Giant rat, and bat4",
         std::nullopt},
        {builder::default_step("battle"), "Battle: no monsters yet", "Add at least one monster."},
        {{{"type", "rank"}, {"rank", ""}}, "Rank becomes none", std::nullopt},
        {plays("s1"), "Play the cutscene Intro", std::nullopt},
        {plays("gone"), "Play the cutscene a cutscene that no longer exists", "Pick a cutscene."},
        {{{"type", "dance"}}, "Play the cutscene a cutscene that no longer exists", std::nullopt},
        {builder::default_step("concert"), "Concert: none chosen", "Pick a concert first."},
        {{{"type", "flag"}}, "Clear the flag None", std::nullopt},
        {{{"type", "flag"}, {"set", "a"}, {"clear", "b"}}, "Set the flag a", std::nullopt},
        {{{"type", "if"}}, "If : 0 steps, otherwise 0 steps", std::nullopt},
        {{{"type", "if"},
          {"when", {{"night", true}, {"flag", "met"}}},
          {"then", {narrate("a"), narrate("b")}},
          {"else", {narrate("c")}}},
         "If night True, flag met: 2 steps, otherwise 1 step",
         std::nullopt},
        {{{"type", "take"}, {"item", "Key"}}, "Take Key from the player", std::nullopt},
        {{{"type", "xp"}, {"amount", 30}}, "Give 30 experience points", std::nullopt},
        {{{"type", "remove_npc"}, {"npc", "bob"}}, "Remove the person bob for good", std::nullopt},
        {{{"type", "npc_say"}, {"npc", "bob"}}, "bob says: ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step.dump());
        EXPECT_EQ(step_text(c.step), c.text);
        EXPECT_EQ(step_problem(c.step), c.problem);
    }
    // No two new records share a list.
    Json a = builder::default_step("choice"), b = builder::default_step("choice");
    a["options"].push_back({{"text", "x"}});
    EXPECT_TRUE(b["options"].empty());
}

TEST_F(Cutscenes, an_edit_that_leaves_a_step_unplayable_is_dropped_or_undone) {
    Json& scene = add_scene({{"id", "s1"}, {"name", "Ambush"}, {"steps", {{{"type", "battle"}, {"monsters", {"rat0", "rat1"}}}}}});
    Json& steps = scene["steps"];
    // A new battle left without monsters; a new rank left by Escape on its menu, back to the kinds
    // and Escape there, and one left by Escape on its typed rank, back to the ranks, the kinds and
    // out; a rank typed; the old battle's monsters all removed; "Move up" on the first step;
    // "Delete it" answered No.
    answer({2, 12, 2,                                        // add at the end: a battle, Done
            2, 13, std::nullopt, std::nullopt,               // add at the end: a rank, Escape, Escape
            2, 13, 4, std::nullopt, std::nullopt,            // a rank, Type a rank (Escape), Escape, Escape
            2, 13, 4,                                        // add at the end: a rank, Type a rank (Baron)
            1, 1, 1, 1, 1, 1, 1, 2, 2,      // the battle: Change it, Monsters, remove both, Back, Done
            1, 4, 1, 6, std::nullopt});     // Move up, Delete it (No), Back
    answer_yes({false});
    keys->press(SDLK_ESCAPE).type("Baron").press(SDLK_RETURN);
    EXPECT_FALSE(builder::steps_page(steps, scene, "Ambush"));
    EXPECT_EQ(shown[0].prompt, "Ambush, 1 step.");
    EXPECT_EQ(shown[0].entries, (std::vector<std::string>{"1: Battle: Giant rat and Rat king", "Add a step at the end", "Back"}));
    EXPECT_TRUE(said("Add at least one monster. The new step was not added."));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Pick a rank. The new step was not added."), 0);
    // The kinds asked again after each Escape at a rank's question, and the ranks after the typed one.
    const auto asked = [&](const std::string& prompt) {
        return std::count_if(shown.begin(), shown.end(), [&](const ShownMenu& m) { return m.prompt == prompt; });
    };
    EXPECT_EQ(asked("What kind of step?"), 6);
    EXPECT_EQ(asked("What is the player's rank?"), 4);
    EXPECT_TRUE(said("Add at least one monster. The step was left as it was."));
    EXPECT_EQ(questions, std::vector<std::string>{"Delete this step?"});
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0]["monsters"], Json({"rat0", "rat1"}));
    EXPECT_EQ(steps[1], Json({{"type", "rank"}, {"rank", "Baron"}}));

    // A teleport whose spot is to be walked to is set only once the spot is confirmed, and the walk
    // closes every page above it.
    shown.clear();
    answer({11, 1, 2, 2});
    EXPECT_TRUE(builder::add_step(steps, 0, scene));
    EXPECT_TRUE(steps[0]["map"].is_null());
    ASSERT_TRUE(builder::scratch.pending_teleport);
    EXPECT_EQ(player.location, &world_list[1]);
    stand(1, {5, 6});
    EXPECT_TRUE(builder::confirm_teleport_spot());
    EXPECT_EQ(steps[0]["map"], 1);
    EXPECT_EQ(steps[0]["coords"], Json({5, 6}));
    EXPECT_EQ(player.location, &world_list[0]);
    EXPECT_EQ(player.coords, (Tile{2, 2}));
    EXPECT_TRUE(said("Teleport destination set to Cellar at 5, 6."));
}

TEST_F(Cutscenes, a_teleport_keeps_its_destination_until_a_new_one_is_whole) {
    const Json before = {{"type", "teleport"}, {"map", 0}, {"coords", {7, 8}}};
    Json& scene = add_scene({{"id", "s1"}, {"name", "Away"}, {"steps", {before}}});
    Json& steps = scene["steps"];
    // The step, Change it; each time Destination and Cellar, then: Escape at "Where in Cellar?",
    // which goes back to the maps, and Escape there; Type the coordinates, an x far off; Type the
    // coordinates, Escape on the x; Type the coordinates, an x and Escape on the y, which goes back
    // to the x, then Escape there. Then Done, Back.
    answer({1, 1,
            1, 2, std::nullopt, std::nullopt,
            1, 2, 3,
            1, 2, 3,
            1, 2, 3,
            2, -1});
    // The far x is asked again and left by Escape.
    keys->type("999").press(SDLK_RETURN).press(SDLK_ESCAPE).press(SDLK_ESCAPE).type("3").press(SDLK_RETURN).press(
        SDLK_ESCAPE).press(SDLK_ESCAPE);
    EXPECT_FALSE(builder::steps_page(steps, scene, "Away"));
    EXPECT_EQ(steps[0], before);
    EXPECT_TRUE(said("Cellar runs x 0 to 20. 999 won't do."));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Which y?"), 1);
    EXPECT_TRUE(keys->finished());
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const ShownMenu& m) { return m.prompt == "Teleport to which map?"; }), 5);
    for (const ShownMenu& m : shown) {
        if (m.prompt != "Teleport the player.") continue;
        EXPECT_EQ(m.entries[0], "Destination: Vale at 7, 8");
    }
}

TEST_F(Cutscenes, a_question_emptied_of_its_answers_gets_them_back_whole_with_their_own_steps) {
    const Json question = {{"type", "choice"},
                           {"prompt", "Open?"},
                           {"options",
                            {{{"text", "Yes"}, {"then", {narrate("y1"), narrate("y2")}}, {"ask_again", false}},
                             {{"text", "No"}, {"then", {narrate("n")}}, {"ask_again", true}}}}};
    Json& scene = add_scene({{"id", "gate"}, {"name", "Gate"}, {"steps", {narrate("a"), question}}});
    Json& steps = scene["steps"];
    answer({3, std::nullopt,              // add at the end, Escape at the kind
            2, 1, 2,                      // the question: Change it, Answers
            1, 2, 2, 7, 4,                // Yes: its steps, the second previewed, Back
            6, 1, 6,                      // delete Yes, then No
            2, 3,                         // Back, Done
            2, 5,                         // Move down on the last step
            2, 2, 2, 1, 2,                // a narration added before it
            std::nullopt});
    answer_yes({true, true});
    // Typed only once the preview is over, which drops the keys waiting when it starts.
    keys->when([this] { return said("y2"); }).type("b").press(SDLK_RETURN);
    EXPECT_FALSE(builder::steps_page(steps, scene, "Gate"));
    EXPECT_EQ(shown[2].prompt, "Gate, 2 steps.");
    EXPECT_EQ(questions, (std::vector<std::string>{"Delete this answer?", "Delete this answer?"}));
    EXPECT_TRUE(said("Add at least one answer. The step was left as it was."));
    // The preview plays the rest of the answer's own list, nothing before it and nothing after.
    EXPECT_TRUE(said("y2"));
    EXPECT_FALSE(said("y1"));
    EXPECT_FALSE(said("a"));
    EXPECT_EQ(shown.back().prompt, "Gate, 3 steps.");
    EXPECT_EQ(shown.back().entries, (std::vector<std::string>{"1: Narration: a", "2: Narration: b",
                                                              "3: Question: Open?, 2 answers", "Add a step at the end", "Back"}));
    EXPECT_EQ(steps[2], question);
}

TEST_F(Cutscenes, a_walk_asked_for_inside_an_answer_closes_every_page_and_its_spot_lands_in_that_answer) {
    Json& scene = add_scene({{"id", "road"}, {"name", "Road"}, {"steps", Json::array()}});
    answer({1, 8,             // add at the end: a question
            2, 1,             // Answers, Add an answer
            1, 2,             // Go: its steps
            1, 11, 1, 2, 2}); // a teleport to Cellar, walked to
    keys->type("Go").press(SDLK_RETURN);
    EXPECT_TRUE(builder::steps_page(scene["steps"], scene, "Road"));
    ASSERT_TRUE(builder::scratch.pending_teleport);
    EXPECT_EQ(player.location, &world_list[1]);
    stand(1, {5, 6});
    EXPECT_TRUE(builder::confirm_teleport_spot());
    EXPECT_EQ(scene["steps"], Json::parse(R"([{"type": "choice", "prompt": "How do you respond?", "options": [
        {"text": "Go", "then": [{"type": "teleport", "map": 1, "coords": [5, 6]}], "ask_again": false}]}])"));
    EXPECT_EQ(player.location, &world_list[0]);
}

TEST_F(Cutscenes, a_question_made_in_the_pages_leads_each_answer_to_its_own_steps) {
    Json& scene = add_scene({{"id", "gate"}, {"name", "Gate"}, {"steps", Json::array()}});
    answer({1, 8,                      // Add a step at the end: a question
            1, 2,                      // the words; Answers
            1, 2,                      // add Yes, add No
            1, 2, 1, 2, 1, 2, 3, 3, 3, 7,  // Yes: afterward a narration; asks again: no, flipped twice; Back
            2, 2, 1, 2, 1, 2, 3, 7,    // No: afterward a narration; Back
            4, 3, 3});                 // Back, Done, Back
    keys->type("Open the gate?").press(SDLK_RETURN).type("Yes").press(SDLK_RETURN).type("No").press(SDLK_RETURN);
    keys->type("The gate opens.").press(SDLK_RETURN).type("You stay.").press(SDLK_RETURN);
    EXPECT_FALSE(builder::steps_page(scene["steps"], scene, "Gate"));
    EXPECT_EQ(shown.back().entries[0], "1: Question: Open the gate?, 2 answers");
    bool titled = false;
    for (const ShownMenu& m : shown) titled = titled || m.prompt == "After \"Yes\", 0 steps.";
    EXPECT_TRUE(titled);
    EXPECT_EQ(scene["steps"], Json::parse(R"([{"type": "choice", "prompt": "Open the gate?", "options": [
        {"text": "Yes", "then": [{"type": "narrate", "text": "The gate opens."}], "ask_again": false},
        {"text": "No", "then": [{"type": "narrate", "text": "You stay."}], "ask_again": false}]}])"));

    // Played as the game plays it, once with each answer.
    for (int pick : {0, 1}) {
        choose(*keys, pick);
        handed_play(scene);
    }
    EXPECT_TRUE(said("The gate opens."));
    EXPECT_TRUE(said("You stay."));
}

TEST_F(Cutscenes, a_spoken_line_and_a_sound_are_set_with_their_voice_side_and_name) {
    Json say = builder::default_step("say");
    Json scene = {{"id", "x"}, {"name", "X"}, {"steps", Json::array()}};
    answer({1, 2,     // Who speaks: a woman
            2,        // What is said
            3, 2,     // Heard from the left
            4, 2,     // Shown name: typed
            5});
    keys->type("Hello there.").press(SDLK_RETURN).type("Mara").press(SDLK_RETURN);
    builder::STEP_EDITORS().at("say")(say, scene);
    EXPECT_EQ(shown[1].entries, (std::vector<std::string>{"A man, random", "A woman, random", "A boy, random", "A girl, random"}));
    EXPECT_EQ(shown.back().entries, (std::vector<std::string>{"Who speaks: A woman, random", "What is said: Hello there.",
                                                              "Heard from: From the left", "Shown name: Mara", "Done"}));
    EXPECT_EQ(say, Json({{"type", "say"}, {"voice", "females"}, {"text", "Hello there."}, {"left", 1}, {"right", 0.5}, {"name", "Mara"}}));
    EXPECT_EQ(step_problem(say), std::nullopt);

    // The sound chooser lists folders with their counts; the pick is heard once.
    sounds::all_sfx.add("zz/bell.ogg", test_support::tone("zz/bell.ogg"));
    Json sound = builder::default_step("sound");
    shown.clear();
    answer({1, std::nullopt, 4});
    builder::STEP_EDITORS().at("sound")(sound, scene);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[1].prompt, "Which folder of sounds?");
    EXPECT_EQ(shown[1].entries.back(), "zz, 1 sounds");
    EXPECT_TRUE(sound["sound"].is_null());
    answer({1, int(shown[1].entries.size()), 1, 2, 3, 4});
    const std::size_t before = plays_of("zz/bell.ogg");
    builder::STEP_EDITORS().at("sound")(sound, scene);
    EXPECT_EQ(sound, Json({{"type", "sound"}, {"sound", "zz/bell.ogg"}, {"left", 0}, {"right", 1}}));
    EXPECT_EQ(plays_of("zz/bell.ogg"), before + 1);
    EXPECT_EQ(shown.back().entries[1], "Heard from: From the right");
}

TEST_F(Cutscenes, deleting_a_cutscene_takes_away_what_plays_it_and_the_game_own_ones_stay) {
    add_scene({{"id", "opening_2"}, {"name", "Opening"}, {"steps", Json::array()}});
    add_scene({{"id", "a"}, {"name", "A"}, {"trigger", {{"on", "map"}, {"map", 0}}}, {"once", false}, {"steps", {narrate("A")}}});
    const Json answer_steps = {narrate("x"), plays("a"),
                               {{"type", "choice"}, {"prompt", "Again?"}, {"options", {{{"text", "Yes"}, {"then", {plays("a"), narrate("y")}}}}}}};
    add_scene({{"id", "b"}, {"name", "B"}, {"steps", {narrate("1"), narrate("2"), plays("a"), plays("opening_2"),
                                                     {{"type", "choice"}, {"prompt", "Go?"}, {"options", {{{"text", "Go"}, {"then", answer_steps}}}}},
                                                     {{"type", "if"}, {"when", {{"night", true}}}, {"then", {plays("a")}}, {"else", Json::array()}}}}});
    obstacle& guard = make<obstacle>({{"name", "Warden"}, {"world", 0}, {"coords", {4, 4}}, {"passable", 0}, {"type", "guardian"}, {"intro_scene", "b"}, {"victory_scene", "a"}});
    world_list[0].field("triggers") = Json::array({{{"coords", {1, 1}}, {"actions", {plays("a")}}}});
    world_list[1].field("fixtures") =
        Json::array({{{"kind", "lever"}, {"coords", {3, 3, 3, 3}}, {"trigger", {{"when", "interact"}, {"actions", {plays("a")}}}}}});

    // The opening is refused; A is copied, then deleted.
    answer({6, std::nullopt, 6, 7});
    answer_yes({true});
    builder::scene_page(*tables::scenes_list[0]);
    EXPECT_TRUE(said("The game starts this one itself when a new game begins, so it can be edited but not deleted."));
    builder::scene_page(*tables::scenes_list[1]);
    EXPECT_EQ(shown[2].entries[2], "Plays: every time");
    EXPECT_TRUE(said("Copied. The copy has no trigger, so it can't play twice at once."));
    EXPECT_TRUE(said("Deleted."));
    EXPECT_TRUE(
        said("Triggers on Vale and Cellar still play it and will now do nothing there. Change them in the "
             "triggers page and the furniture page."));

    ASSERT_EQ(tables::scenes_list.size(), 3u);
    const Json& b = *tables::scenes_list[1];
    const Json& copy = *tables::scenes_list[2];
    EXPECT_EQ(copy["name"], "A copy");
    EXPECT_TRUE(copy["trigger"].is_null());
    EXPECT_EQ(copy["once"], false);
    EXPECT_EQ(copy["id"].get<std::string>().rfind("scene_MBS", 0), 0u);
    EXPECT_EQ(copy["id"].get<std::string>().size(), 15u);
    EXPECT_EQ(b["steps"].size(), 5u);
    EXPECT_EQ(b["steps"][2], plays("opening_2"));
    EXPECT_EQ(b["steps"][3]["options"][0]["then"].size(), 2u);
    EXPECT_EQ(b["steps"][3]["options"][0]["then"][1]["options"][0]["then"], Json::array({narrate("y")}));
    EXPECT_TRUE(b["steps"][4]["then"].empty());
    EXPECT_FALSE(guard.dict->contains("victory_scene"));
    EXPECT_EQ((*guard.dict)["intro_scene"], "b");
}

TEST_F(Cutscenes, the_line_about_triggers_left_playing_a_deleted_cutscene_names_the_page_that_holds_them) {
    struct Case {
        bool invisible, lever;
        const char* line;
    };
    const std::vector<Case> cases = {
        {true, false,
         "Triggers on Vale still play it and will now do nothing there. Change them in the triggers page."},
        {false, true,
         "Triggers on Cellar still play it and will now do nothing there. Change them in the furniture "
         "page."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        tables::scenes_list.clear();
        add_scene({{"id", "a"},
                   {"name", "A"},
                   {"trigger", {{"on", "map"}, {"map", 0}}},
                   {"once", false},
                   {"steps", {narrate("A")}}});
        world_list[0].field("triggers") =
            c.invisible ? Json::array({{{"coords", {1, 1}}, {"actions", {plays("a")}}}}) : Json::array();
        world_list[1].field("fixtures") =
            c.lever ? Json::array({{{"kind", "lever"},
                                    {"coords", {3, 3, 3, 3}},
                                    {"trigger", {{"when", "interact"}, {"actions", {plays("a")}}}}}})
                    : Json::array();
        answer({7});
        answer_yes({true});
        builder::scene_page(*tables::scenes_list[0]);
        EXPECT_TRUE(said(c.line));
    }
}

TEST_F(Cutscenes, a_tile_or_area_trigger_asked_for_off_every_map_is_typed_and_names_its_map) {
    builder::handed().player->location = nullptr;
    const Json before = {{"on", "map"}, {"map", 1}};
    Json& scene = add_scene({{"id", "a"}, {"name", "A"}, {"trigger", before}, {"steps", {narrate("A")}}});
    const char* offer = "You are not on a map, so there are no corners to walk. Type the area instead?";

    answer({5, 1, 2});
    EXPECT_FALSE(builder::trigger_page(scene));
    EXPECT_EQ(shown.back().prompt, offer);
    EXPECT_EQ(shown[shown.size() - 2].prompt, "Which area?");
    EXPECT_EQ(scene["trigger"], before);

    // Escape at the offer, and at the map after it, goes back to the ways of giving the area.
    shown.clear();
    answer({5, 1, std::nullopt, 1, 1, std::nullopt, 1, 1, 2});
    for (const char* n : {"1", "4", "2", "5"}) keys->type(n).press(SDLK_RETURN);
    EXPECT_FALSE(builder::trigger_page(scene));
    ASSERT_EQ(shown.size(), 9u);
    EXPECT_EQ(shown[3].prompt, "Which area?");
    EXPECT_EQ(shown[6].prompt, "Which area?");
    EXPECT_EQ(shown.back().prompt, "You are not on a map. Which map is the area on?");
    EXPECT_EQ(scene["trigger"], Json({{"on", "step"}, {"map", 1}, {"coords", {1, 4, 2, 5}}}));

    // A single tile: there is none to stand on, so its map is asked and its place typed.
    answer({4, 1});
    for (const char* n : {"7", "8"}) keys->type(n).press(SDLK_RETURN);
    EXPECT_FALSE(builder::trigger_page(scene));
    EXPECT_EQ(shown.back().prompt, "You are not on a map. Which map is the tile on?");
    EXPECT_EQ(scene["trigger"], Json({{"on", "step"}, {"map", 0}, {"coords", {7, 8}}}));

    // Escape at the map goes back to the kinds, and Escape there keeps the trigger as it was.
    shown.clear();
    answer({4, std::nullopt, std::nullopt});
    EXPECT_FALSE(builder::trigger_page(scene));
    EXPECT_EQ(scene["trigger"], Json({{"on", "step"}, {"map", 0}, {"coords", {7, 8}}}));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].prompt, shown[0].prompt);
}

TEST_F(Cutscenes, escape_at_the_one_talked_to_or_what_follows_it_goes_back_to_the_question_before) {
    make<npc>({{"name", "Gorm"}, {"world", 0}, {"coords", {3, 4}}, {"id", "npc_gorm"},
               {"types", {"chatty"}}, {"talk", Json::array()}, {"inv", nullptr}});
    Json& scene = add_scene({{"id", "a"}, {"name", "A"}, {"trigger", nullptr}, {"steps", {narrate("A")}}});
    // Talking to an NPC: the first map, Gorm, Escape at what follows and at Gorm, then the map,
    // Gorm and skipping the usual action.
    answer({7, 1, 1, std::nullopt, std::nullopt, 1, 1, 2});
    EXPECT_FALSE(builder::trigger_page(scene));
    std::vector<std::string> asked;
    for (std::size_t i = 1; i < shown.size(); ++i) asked.push_back(shown[i].prompt);
    EXPECT_EQ(asked, (std::vector<std::string>{"Which map is it on?", "Which one?", "After the cutscene plays?",
                                               "Which one?", "Which map is it on?", "Which one?",
                                               "After the cutscene plays?"}));
    EXPECT_EQ(scene["trigger"], Json({{"on", "npc"}, {"id", "npc_gorm"}, {"after", "skip"}}));
}

TEST_F(Cutscenes, a_cutscene_made_in_the_pages_plays_when_its_tile_is_stepped_on) {
    answer({1,                       // A new cutscene
            1, 1,                    // Steps, Add a step at the end
            2, 1, 2,                 // narration: What is said, Done
            2, 9, 1, 1, 4, 2,        // give: What, Gold, 100, Done
            3, 10, 1, 2, 2, 2, 3,    // quest: Lost Cat, stage 3, Done
            4, 13, 2,                // rank: Knight
            5, 12, 1, 1, 1, 1, 3, 2,  // battle: Giant rat
            6, 11, 1, 2, 3, 2,       // teleport: Cellar, typed 3, 4, Done
            8,                       // Back
            2, 4, 1,                 // Trigger: a tile of this map, the one stood on
            8, 3});                  // Back, Back
    keys->type("Gate").press(SDLK_RETURN).type("Halt!").press(SDLK_RETURN);
    keys->type("3").press(SDLK_RETURN).type("4").press(SDLK_RETURN);
    EXPECT_FALSE(builder::cutscenes_menu());
    EXPECT_TRUE(said("Trigger: when stepping on 2, 2 in Vale."));
    ASSERT_EQ(tables::scenes_list.size(), 1u);
    const Json& scene = *tables::scenes_list[0];
    EXPECT_EQ(shown.back().entries[0], "Gate, when stepping on 2, 2 in Vale, 6 steps");
    EXPECT_EQ(scene["trigger"], Json({{"on", "step"}, {"map", 0}, {"coords", {2, 2}}}));
    EXPECT_EQ(scene["steps"], Json::parse(R"([{"type": "narrate", "text": "Halt!"},
        {"type": "give", "what": "gold", "amount": 100}, {"type": "quest", "quest": "Lost Cat", "stage": 3},
        {"type": "rank", "rank": "Knight"}, {"type": "battle", "monsters": ["rat0"]},
        {"type": "teleport", "map": 1, "coords": [3, 4]}])"));

    // The scene's fight is played by key, by a hero who strikes first and fells the rat at a blow.
    *tables::monsters_by_id["rat0"] = test_support::one_blow_creature("Giant rat");
    player.agility = 1000;
    player.strength = 1000;
    player.hp = {1000, 1000};
    test_support::attack_every_round(lines);
    fire_scenes("step", {{"map", 0}, {"coords", {2, 2}}});
    EXPECT_TRUE(said("Halt!"));
    EXPECT_TRUE(said("You found 100 gold!"));
    EXPECT_EQ(bag.gold, 100);
    EXPECT_TRUE(said("Your Quest Journal has been updated!"));
    EXPECT_EQ(player.quests.back(), (QuestStage{"Lost Cat", 3}));
    EXPECT_EQ(player.rank, std::optional<std::string>("Knight"));
    EXPECT_EQ(test_support::fights_opened(lines), std::vector<std::string>{"Giant rat draws near!"});
    EXPECT_EQ(player.kills.value("Giant rat", Json(0)), 1);
    EXPECT_EQ(player.location, &world_list[1]);
    EXPECT_EQ(player.coords, (Tile{3, 4}));
    EXPECT_EQ(player.seen_scenes, std::vector<std::string>{scene["id"].get<std::string>()});
}

}  // namespace
}  // namespace builder_test
