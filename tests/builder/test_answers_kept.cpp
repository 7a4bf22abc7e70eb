// What a designer has typed on a page stays: a refused number is asked again with what came before
// it kept, Escape pressed while the builder still speaks leaves the question that follows, a
// trigger's size stays on its map, a monster's name is its own in its family, a message may be
// digits, every leaving says so, and a page shown again stands on the line just edited.
#include <algorithm>
#include <filesystem>

#include "audio/mixer.h"
#include "base/game_clock.h"
#include "builder/monsters.h"
#include "builder/place_settings.h"
#include "props/fixtures.h"
#include "world/containers.h"
#include "builder_fixture.h"
#include "speech/voice.h"
#include "tables/tables.h"
#include "tests/support/build_dirs.h"
#include "tests/support/menu_keys.h"
#include "tests/support/voice_engine.h"
#include "window/speech_routing.h"

namespace builder_test {
namespace {

using Picks = std::vector<std::optional<std::string>>;
const std::optional<std::string> esc;

class AnswersKept : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        std::filesystem::copy_file(std::filesystem::path(test_support::game_dir()) / "data" / "assets.7z",
                                   "data/assets.7z", std::filesystem::copy_options::overwrite_existing);
        add_map("Fernhollow", {{"coords", {0, 20, 0, 20}}});
        stand(0, {10, 12});
        player.facing = "up";
        tables::bag_items_list = {make_record({{"name", "a moss tonic"}, {"price", 20}, {"type", ""}})};
        tables::beastuary.clear();
        tables::monster_list.clear();
        tables::monsters_by_id.clear();
        tables::beastuary.push_back({"slime", {}});
        builder::add_monster_tier("slime", builder::new_monster("slime", "Green Slime"));
    }
    void TearDown() override {
        window::speech = nullptr;
        engine.reset();
        Builder::TearDown();
    }
    // The narrator's lines spoken by the fake voice engine, so that they take time as in the game.
    void speak_through_the_fake_engine() {
        engine = voice_test::fake_narrator(std::filesystem::current_path());
        window::speech = engine.get();
    }
    // From now on each menu chooses the entry that begins with the next of `picks` (nothing:
    // Escape); the typed questions read the scripted keys.
    void pick(const Picks& picks) {
        picks_.assign(picks.begin(), picks.end());
        BuilderKit kit = builder::handed();
        kit.scroll_menu = [this](const std::vector<std::string>& l, bool, const std::optional<std::string>& msg,
                                 SDL_Surface*) -> std::optional<int> {
            shown.push_back({l, msg.value_or("")});
            if (picks_.empty()) throw NoMoreAnswers{};
            const std::optional<std::string> next = picks_.front();
            picks_.pop_front();
            if (!next) return std::nullopt;
            for (std::size_t i = 0; i < l.size(); ++i)
                if (l[i].starts_with(*next)) return static_cast<int>(i + 1);
            ADD_FAILURE() << "no entry begins with \"" << *next << "\" in " << ::testing::PrintToString(l);
            return std::nullopt;
        };
        builder::attach(kit);
    }
    void type(const std::string& text) { keys->type(text).press(SDLK_RETURN); }
    bool heard(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    long times_heard(const std::string& part) const {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    static Json villager() {
        return {{"name", "Mira"},  {"world", 0},          {"coords", {3, 4}},
                {"id", "npc_mira"}, {"types", {"chatty"}}, {"talk", Json::array()},
                {"inv", nullptr}};
    }
    static Json exit_record() {
        return {{"name", "West gate"}, {"world", 0},     {"coords", {0, 10}}, {"dest", 0},
                {"dx", 5},             {"dy", 5},        {"msg", "You pass."}, {"small_key", false},
                {"lock_msg", ""},      {"open_time", nullptr}};
    }

    std::unique_ptr<voice::PiperSpeech> engine;

  private:
    std::deque<std::optional<std::string>> picks_;
};

TEST_F(AnswersKept, a_refused_number_is_asked_again_and_what_was_typed_before_it_on_the_page_stays) {
    // A new fetch quest: its title and item typed, 99999 refused as the price, then 40.
    Json mira = villager();
    pick({"A fetch quest", "Another amount", esc});
    type("Moss for the well");
    type("a well moss");
    type("99999");
    type("40");
    builder::edit_quest(mira);
    EXPECT_TRUE(heard("A price is a whole number of gold from 0 to 9999, and no shop sells an item priced 0. "
                      "99999 won't do."));
    ASSERT_TRUE(mira.contains("quest")) << ::testing::PrintToString(lines);
    EXPECT_EQ(mira.at("quest").at("name"), "Moss for the well");
    EXPECT_EQ(mira.at("quest").at("item"), "a well moss");
    EXPECT_TRUE(keys->finished());

    // A chest's item, then "How many?" refused at 0 and answered 2: the item is kept with its count.
    lines.clear();
    pick({"Contents", "An item", "Bag item", "a moss tonic", "Another amount", esc});
    type("0");
    type("2");
    const Json box = {{"name", "Oak box"}, {"world", 0}, {"coords", {4, 4}}, {"small_key", false}, {"type", Json::array()}};
    const Json kept = builder::edit_chest(box).record.at("type");
    EXPECT_TRUE(heard("An amount is a whole number from 1 to 9999. 0 won't do."));
    ASSERT_EQ(kept.size(), 2u) << kept.dump();
    EXPECT_EQ(kept[0].at("name"), "a moss tonic");
    EXPECT_EQ(kept[1], 2);
    EXPECT_TRUE(keys->finished());
}

// The fake voice holds each line for its length, so the Escape lands while the line still plays.
TEST_F(AnswersKept, escape_pressed_while_the_builder_still_speaks_leaves_the_question_after_the_line) {
    add_map("Throne room");
    speak_through_the_fake_engine();
    const std::string taken = "There is already a map called Throne room. Give the new one a name of its own.";
    const std::string reach = "Fernhollow runs x 0 to 20, y 0 to 20. It is now at 10, 10.";
    // Each line is held for its length, as the voice holds it: a key pressed while it plays is read
    // by the wait for the line, not by the question after it.
    voice_test::cache_line(*engine, narrator_case(taken), 1.0);
    voice_test::cache_line(*engine, narrator_case(reach), 1.0);
    for (const char* q : {"What is the new map called?", "Which x?", "Which y?", "Exit."})
        voice_test::cache_line(*engine, q, 0.2);
    const auto held_while_escape_was_pressed = [](const std::string& line, double escape_at) {
        const std::optional<mixer::Action> play = mixer::last_play_of(narrator_case(line));
        return play && play->time < escape_at && escape_at < play->time + 1.0;
    };
    const auto run = [&](const std::function<void()>& page) -> ::testing::AssertionResult {
        try {
            page();
        } catch (const events::ScriptExhausted&) {
            return ::testing::AssertionFailure() << "the question after the line stayed open: "
                                                 << ::testing::PrintToString(voice_test::speech_channel_plays());
        }
        return ::testing::AssertionSuccess();
    };

    // The taken name refused, Escape half a second into the refusal: the question is left, asked no
    // more, and no map is made.
    pick({});
    double escape_at = 0;
    keys->after(0.1).type("Throne room").press(SDLK_RETURN).after(0.5).when([&] {
        escape_at = game_clock::now();
        return true;
    }).press(SDLK_ESCAPE);
    bool made = true;
    EXPECT_TRUE(run([&] { made = builder::new_world(); }));
    EXPECT_FALSE(made);
    EXPECT_TRUE(held_while_escape_was_pressed(taken, escape_at)) << "the refusal was not heard through the voice";
    const std::vector<std::string> voiced = voice_test::speech_channel_plays();
    EXPECT_EQ(std::count(voiced.begin(), voiced.end(), "What is the new map called?"), 2)
        << ::testing::PrintToString(voiced);
    EXPECT_EQ(world_list.size(), 2u);
    EXPECT_TRUE(keys->finished());

    // The exit's Position: Escape 0.3 s into the map's extents line leaves "Which x?", the page is
    // back, and the exit stays where it was.
    lines.clear();
    shown.clear();
    pick({"Position", esc});
    keys->after(0.3).when([&] {
        escape_at = game_clock::now();
        return true;
    }).press(SDLK_ESCAPE);
    Json gate = exit_record();
    gate["coords"] = {10, 10};
    Json left;
    EXPECT_TRUE(run([&] { left = builder::edit_exit(gate).record; }));
    EXPECT_EQ(left.value("coords", Json()), Json({10, 10}));
    EXPECT_TRUE(held_while_escape_was_pressed(reach, escape_at)) << "the extents were not heard through the voice";
    EXPECT_EQ(shown.size(), 2u) << "the page was not shown again after the question was left";
    EXPECT_TRUE(keys->finished());
}

// The key that cuts a line is the first of the answer after it, Enter as well as a letter: Enter
// pressed while a refusal is heard answers the question asked again, which refuses it as empty.
TEST_F(AnswersKept, enter_pressed_while_a_refusal_is_heard_is_the_first_key_of_the_answer_after_it) {
    speak_through_the_fake_engine();
    const std::string refusal =
        "Fernhollow runs x 0 to 20, and an exit may stand one tile past its edge. -3 won't do.";
    voice_test::cache_line(*engine, narrator_case(refusal), 1.0);
    for (const char* q : {"Which x?", "Which y?", "Exit.", "You must enter something."})
        voice_test::cache_line(*engine, q, 0.2);
    pick({"Position", esc});
    double enter_at = 0;
    keys->after(0.3).type("-3").press(SDLK_RETURN).after(0.4).when([&] {
        enter_at = game_clock::now();
        return true;
    }).press(SDLK_RETURN);
    keys->after(0.5).type("5").press(SDLK_RETURN).after(0.3).type("6").press(SDLK_RETURN);
    Json gate = exit_record();
    gate["coords"] = {10, 10};
    const Json left = builder::edit_exit(gate).record;
    const std::optional<mixer::Action> play = mixer::last_play_of(narrator_case(refusal));
    ASSERT_TRUE(play) << "the refusal was not heard through the voice";
    EXPECT_TRUE(play->time < enter_at && enter_at < play->time + 1.0) << "Enter came after the refusal";
    const std::vector<std::string> voiced = voice_test::speech_channel_plays();
    const auto refused = std::find(voiced.begin(), voiced.end(), narrator_case(refusal));
    ASSERT_NE(refused, voiced.end()) << ::testing::PrintToString(voiced);
    EXPECT_NE(std::find(refused, voiced.end(), "You must enter something."), voiced.end())
        << "the Enter was dropped: " << ::testing::PrintToString(voiced);
    EXPECT_EQ(left.value("coords", Json()), Json({5, 6}));
    EXPECT_TRUE(keys->finished());
}

TEST_F(AnswersKept, a_new_triggers_depth_is_held_to_the_map_from_its_first_tile) {
    // From 10, 12 facing up the trigger starts at 10, 13: y runs to 20, so 8 tiles deep at most.
    grid_map& loc = world_list[0];
    pick({"Place a new invisible trigger", "1", "Another amount", "Done", "Back"});
    type("21");
    type("8");
    builder::triggers_menu(loc);
    EXPECT_TRUE(heard("Fernhollow runs x 0 to 20, y 0 to 20, so from 10, 13 it can be from 1 to 8 tiles deep. "
                      "21 won't do."))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const ShownMenu& m) { return m.prompt.starts_with("Trigger. At 10, 13 to 10, 20."); }));
    // Left with no action, it is taken away, and the page says so.
    EXPECT_TRUE(heard("It had nothing to do, so it was removed."));
    EXPECT_TRUE(builder::tr_list(loc).empty());
    EXPECT_TRUE(keys->finished());
}

TEST_F(AnswersKept, a_second_monster_of_one_name_in_a_family_is_refused) {
    pick({"Add another to this family", "Back"});
    type("green slime");
    keys->press(SDLK_ESCAPE);
    builder::family_page("slime");
    EXPECT_TRUE(heard("There is already a monster called green slime in the slime family. Give the new one a "
                      "name of its own."));
    EXPECT_EQ(tables::beastuary.at(0).monsters.size(), 1u);
    EXPECT_FALSE(heard("added as slime"));
    EXPECT_TRUE(keys->finished());
}

TEST_F(AnswersKept, a_message_of_digits_is_taken) {
    pick({"Message when used", esc});
    type("123");
    EXPECT_EQ(builder::edit_exit(exit_record()).record.at("msg"), "123");
    EXPECT_FALSE(heard("Invalid entry! Please try again!"));
    EXPECT_TRUE(keys->finished());
}

TEST_F(AnswersKept, escape_at_a_custom_map_size_or_a_new_quests_title_says_cancelled) {
    // Each Escape goes back to the question before, the menus among them left by Escape too, until
    // the first is left: only then is it cancelled, once.
    struct Case {
        const char* what;
        Picks picks;
        std::vector<std::string> typed;  // before the Escapes
        int escapes;                     // at the typed questions
        std::function<bool()> run;       // whether anything was made
    };
    Json mira = villager();
    const Case cases[] = {
        {"the custom map's east", {"A town", "A custom size", esc, esc}, {"Hollow"}, 2, [] { return builder::new_world(); }},
        {"the custom map's north", {"A town", "A custom size", esc, esc}, {"Hollow", "30"}, 3,
         [] { return builder::new_world(); }},
        {"the quest's title", {"A fetch quest", esc}, {}, 1, [&] {
             builder::edit_quest(mira);
             return mira.contains("quest");
         }},
    };
    for (const Case& c : cases) {
        lines.clear();
        pick(c.picks);
        for (const std::string& t : c.typed) type(t);
        for (int i = 0; i < c.escapes; ++i) keys->press(SDLK_ESCAPE);
        EXPECT_FALSE(c.run()) << c.what;
        EXPECT_EQ(times_heard("Cancelled."), 1) << c.what << ": " << ::testing::PrintToString(lines);
        EXPECT_TRUE(keys->finished()) << c.what;
    }
    EXPECT_EQ(world_list.size(), 1u);
}

TEST_F(AnswersKept, a_page_shown_again_after_an_edit_stands_on_the_line_just_edited) {
    // By keys on the exit's page: Down three times to "Message when used", a new message, then
    // Return again, which asks for the message once more; Escape leaves it, and the page.
    for (int i = 0; i < 3; ++i) test_support::in_menu(*keys, SDLK_DOWN);
    test_support::in_menu(*keys, SDLK_RETURN);
    keys->after(0.5).type("Mind the step.");
    keys->after(0.2).press(SDLK_RETURN);
    test_support::in_menu(*keys, SDLK_RETURN);
    keys->after(0.5).press(SDLK_ESCAPE);
    test_support::leave(*keys);
    const Json after = builder::edit_exit(exit_record()).record;
    EXPECT_EQ(after.at("msg"), "Mind the step.");
    EXPECT_EQ(times_heard("What is said when the exit is used?"), 2) << ::testing::PrintToString(lines);
    EXPECT_FALSE(heard("What is the exit called?"));
    EXPECT_TRUE(keys->finished());
}

TEST_F(AnswersKept, a_dialog_gone_back_out_of_and_forward_again_offers_every_answer_given_in_it) {
    // Answers given in a question asked after a list (a tile after its map, a size after its kind)
    // stay when the designer goes back to the list, chooses it again and comes forward.
    struct Case {
        const char* what;
        Picks picks;
        std::function<void()> keys_pressed;
        std::function<void()> run;
        std::function<void()> check;
    };
    Json exit_to = exit_record();
    for (const char* key : {"dest", "dx", "dy"}) exit_to.erase(key);
    grid_map& here = world_list[0];
    const Case cases[] = {
        {"an exit's typed destination: x 7, Escape at y and at x, the map again",
         {"Fernhollow", "Fernhollow"},
         [&] {
             type("7");
             keys->press(SDLK_ESCAPE).press(SDLK_ESCAPE);
             keys->press(SDLK_RETURN);
             type("6");
         },
         [&] { builder::type_exit_destination(exit_to); },
         [&] {
             EXPECT_EQ(times_heard("Which x does the player arrive at? Currently: 7"), 2);
             EXPECT_EQ(exit_to.value("dx", Json()), 7);
             EXPECT_EQ(exit_to.value("dy", Json()), 6);
         }},
        {"furniture: width 1, Escape at the depth and the width, the kind again",
         {"Table", "1", esc, esc, "Table", "1, current", "1"},
         [&] {
             keys->press(SDLK_RETURN);
             keys->press(SDLK_RETURN);
         },
         [&] { builder::add_fixture_here(here); },
         [&] {
             ASSERT_GE(shown.size(), 6u);
             EXPECT_EQ(shown[5].entries.at(0), "1, current") << ::testing::PrintToString(shown[5].entries);
             ASSERT_EQ(builder::fix_list(here).size(), 1u);
             EXPECT_EQ(fixtures::size_text(builder::fix_list(here).at(0)), "1 by 1");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        shown.clear();
        pick(c.picks);
        c.keys_pressed();
        try {
            c.run();
        } catch (const NoMoreAnswers&) {
            ADD_FAILURE() << "asked more than was answered: " << ::testing::PrintToString(lines);
        } catch (const events::ScriptExhausted&) {
            ADD_FAILURE() << "asked more than was typed: " << ::testing::PrintToString(lines);
        }
        c.check();
        EXPECT_TRUE(keys->finished()) << ::testing::PrintToString(lines);
    }
}

TEST_F(AnswersKept, no_place_the_builder_takes_is_one_a_thing_already_holds) {
    // A chest stands where each question would put something, and is refused with what stands there
    // before the questions after it are asked.
    const std::string taken = "Something is already standing here. Step to an empty tile first.";
    struct Case {
        const char* what;
        Tile box_at;
        Picks picks;
        std::function<void()> keys_pressed;
        std::function<void()> run;
        std::function<void()> check;
    };
    Json exit_to = exit_record();
    for (const char* key : {"dest", "dx", "dy"}) exit_to.erase(key);
    grid_map& here = world_list[0];
    // The hero stands at 10, 12 facing up.
    const Case cases[] = {
        {"an exit's arrival on the chest, its y asked again",
         {5, 10},
         {"Fernhollow"},
         [&] {
             type("5");
             type("10");
             type("11");
         },
         [&] { builder::type_exit_destination(exit_to); },
         [&] {
             EXPECT_TRUE(heard("Oak box stands at 5, 10, so the player could not arrive there."));
             EXPECT_EQ(times_heard("Which y does the player arrive at?"), 2);
             EXPECT_EQ(exit_to.value("dy", Json()), 11);
         }},
        {"furniture starting on the chest, before its kind",
         {10, 13},
         {},
         [] {},
         [&] { builder::add_fixture_here(here); },
         [&] {
             EXPECT_TRUE(heard(taken));
             EXPECT_TRUE(shown.empty()) << "asked " << shown.front().prompt;
             EXPECT_TRUE(builder::fix_list(here).empty());
         }},
        {"furniture reaching the chest, at its depth, asked again",
         {10, 14},
         {"Table", "1", "2", "1"},
         [&] {
             keys->press(SDLK_RETURN);
             keys->press(SDLK_RETURN);
         },
         [&] { builder::add_fixture_here(here); },
         [&] {
             EXPECT_TRUE(heard(taken));
             ASSERT_EQ(shown.size(), 4u);
             EXPECT_EQ(shown[2].prompt, shown[3].prompt);
             ASSERT_EQ(builder::fix_list(here).size(), 1u);
             EXPECT_EQ(fixtures::size_text(builder::fix_list(here).at(0)), "1 by 1");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        shown.clear();
        builder::fix_list(here).clear();
        chest& box = make_chest("Oak box", 0, c.box_at);
        pick(c.picks);
        c.keys_pressed();
        try {
            c.run();
        } catch (const NoMoreAnswers&) {
            ADD_FAILURE() << "asked more than was answered: " << ::testing::PrintToString(lines);
        } catch (const events::ScriptExhausted&) {
            ADD_FAILURE() << "asked more than was typed: " << ::testing::PrintToString(lines);
        }
        c.check();
        EXPECT_TRUE(keys->finished()) << ::testing::PrintToString(lines);
        builder::drop(box);
    }
}

TEST_F(AnswersKept, a_list_of_values_opens_on_the_current_one_so_enter_keeps_it) {
    // By keys, Enter as each list opens: every container kind, and every strength and height of a
    // fire's flames, stays as it was.
    for (const containers::Style& style : containers::STYLES) {
        Json d = {{"name", "Box"}, {"world", 0}, {"coords", {3, 4}}, {"small_key", false}, {"type", Json::array()}};
        if (style.key != "chest") d["style"] = std::string(style.key);
        test_support::in_menu(*keys, SDLK_RETURN);
        builder::pick_container_kind(d);
        EXPECT_EQ(containers::style_of(d), style.key);
    }
    grid_map& here = world_list[0];
    const auto each_level = [&](const auto& levels, const char* key, const char* line,
                                std::string (*text)(const Json&)) {
        for (const builder::Level& level : levels) {
            Json fire = {{"kind", "campfire"}, {"name", "Camp"}, {"coords", {16, 16, 4, 4}}, {key, level.value}};
            const std::string before = text(fire);
            test_support::pick_by_ear(*keys, lines, line);
            test_support::in_menu(*keys, SDLK_RETURN);
            test_support::pick_by_ear(*keys, lines, "Back");
            builder::edit_fixture(here, fire);
            EXPECT_EQ(text(fire), before) << line << " " << level.name;
            EXPECT_TRUE(keys->finished());
        }
    };
    each_level(builder::GLOWS, "glow", "Flame strength", builder::glow_text);
    each_level(builder::LIFTS, "lift", "Stands at", builder::lift_text);
}

}  // namespace
}  // namespace builder_test
