// Escape on a typed question leaves it and changes nothing, on every page of the builder, even after
// an empty answer was refused; questions that used to ask again whatever was pressed let go too.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "base/pyrules.h"
#include "builder/catalogs.h"
#include "builder/cutscenes.h"
#include "builder/place_settings.h"
#include "builder/quests.h"
#include "builder/walls.h"
#include "builder_fixture.h"
#include "tables/tables.h"
#include "tests/support/build_dirs.h"

namespace builder_test {
namespace {

using Picks = std::vector<std::optional<std::string>>;
// An empty optional. Put in a list of picks, it makes the faked menu return nothing, which is how
// a page sees Escape pressed on a menu.
const std::optional<std::string> esc;

// Menus and typed questions are answered from two separate queues: pick() loads the menu choices
// by the words an entry begins with, and `keys` holds the key presses for typed lines. A test
// therefore needs an `esc` pick to leave a menu, but an SDLK_ESCAPE press to leave a typed
// question.
class LeftByEscape : public Builder {
  protected:
    // The names seeded here are tied to the records below and to the picks. "a silver comb" is
    // also the quest item in npc_record(), "Lost comb" is both the second journal quest and that
    // person's quest, and the three steps of "Ambush" are what the picks "1: ", "2: " and "3: "
    // reach. Change one and the others must follow.
    void SetUp() override {
        Builder::SetUp();
        // A new map starts from the blank one in the game's archive.
        std::filesystem::copy_file(std::filesystem::path(test_support::game_dir()) / "data" / "assets.7z",
                                   "data/assets.7z", std::filesystem::copy_options::overwrite_existing);
        add_map("Willowmere", {{"coords", {0, 20, 0, 20}}});
        stand(0, {10, 10});
        player.facing = "up";
        tables::bag_items_list = {make_record({{"name", "a silver comb"}, {"price", 25}, {"type", "quest"}})};
        tables::all_quests = {make_record({{"name", "The main quest"}, {"1", "It begins."}}),
                              make_record({{"name", "Lost comb"}, {"1", "Mira lost her comb."}})};
        tables::scenes_list = {make_record(
            {{"id", "scene_1"},
             {"name", "Ambush"},
             {"trigger", nullptr},
             {"once", true},
             {"steps",
              {{{"type", "narrate"}, {"text", "Night falls."}},
               {{"type", "choice"},
                {"prompt", "Fight or flee?"},
                {"options", {{{"text", "Fight"}, {"then", Json::array()}, {"ask_again", false}}}}},
               {{"type", "say"}, {"text", "Halt!"}}}}})};
    }

    // From now on each menu chooses the entry that begins with the next of `picks` (nothing:
    // Escape), and yes-or-no questions answer `yes_to` in turn. `lenient`: an entry not found is
    // Escape, as a designer who finds no such line leaves the page.
    void pick(const Picks& picks, bool lenient = false) {
        // Replaces whatever an earlier call left unused, so each call starts a fresh script.
        picks_.assign(picks.begin(), picks.end());
        // Works on a copy of the kit already handed over and swaps two of its functions, so
        // everything else the fixture set up stays as it was.
        BuilderKit kit = builder::handed();
        kit.scroll_menu = [this, lenient](const std::vector<std::string>& l, bool,
                                          const std::optional<std::string>& msg,
                                          SDL_Surface*) -> std::optional<int> {
            // Recorded before the answer is looked up, so a menu that finds no answer is still in
            // `shown`.
            shown.push_back({l, msg.value_or("")});
            // Running out of picks throws instead of answering Escape. A page that keeps asking
            // after Escape thus ends the test rather than looping for ever.
            if (picks_.empty()) throw NoMoreAnswers{};
            const std::optional<std::string> next = picks_.front();
            picks_.pop_front();
            if (!next) return std::nullopt;
            // The first entry with the prefix wins, and the result counts from 1: a match at index
            // 0 is returned as 1. A pick must be long enough to tell its entry from those listed
            // above it.
            for (std::size_t i = 0; i < l.size(); ++i)
                if (l[i].starts_with(*next)) return static_cast<int>(i + 1);
            // A strict miss is reported as a failure but still answered as Escape, so the page can
            // unwind and the remaining checks run.
            if (!lenient)
                ADD_FAILURE() << "no entry begins with \"" << *next << "\" in "
                              << ::testing::PrintToString(l);
            return std::nullopt;
        };
        // Answers 1 for yes and 2 for no, and like the menu throws when nothing is queued.
        kit.ask_y_or_n = [this](const std::string& question) {
            questions.push_back(question);
            if (yes_to.empty()) throw NoMoreAnswers{};
            const bool yes = yes_to.front();
            yes_to.pop_front();
            return yes ? 1 : 2;
        };
        builder::attach(kit);
    }
    // Return on the empty line ("You must enter something."), then Escape on it.
    void refuse_then_leave() { keys->press(SDLK_RETURN).press(SDLK_ESCAPE); }
    // Looks for a part of any line spoken since `lines` was last cleared. Tests that care which
    // page spoke must clear it first.
    bool heard(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    // Built anew on each call, so an edit made in one case can't leak into the next.
    static Json exit_record() {
        return {{"name", "West gate"},
                {"world", 0},
                {"coords", {0, 10}},
                {"dest", 0},
                {"dx", 5},
                {"dy", 5},
                {"msg", "You pass."},
                {"small_key", false},
                {"lock_msg", ""},
                {"open_time", nullptr}};
    }
    static Json npc_record() {
        return {{"name", "Mira"},
                {"world", 0},
                {"coords", {3, 4}},
                {"id", "npc_mira"},
                {"types", {"chatty", "quest"}},
                {"talk", {"Hello."}},
                {"inv", nullptr},
                {"quest",
                 {{"name", "Lost comb"},
                  {"kind", "fetch"},
                  {"item", "a silver comb"},
                  {"offer", "Find my comb."},
                  {"reminder", ""},
                  {"thanks", ""},
                  {"reward", Json::object()}}}};
    }
    static Json obstacle_record() {
        return {{"name", "Old sign"},
                {"world", 0},
                {"coords", {5, 5}},
                {"type", "sign"},
                {"msg", "Keep out."},
                {"passable", 0},
                {"destroy_msg", "It cannot be destroyed."},
                {"destroy_key", nullptr}};
    }

    // The tests here leave this empty, so a yes-or-no question asked through the kit throws. A
    // confirmation shown as a menu is answered by a pick instead.
    std::deque<bool> yes_to;

  private:
    std::deque<std::optional<std::string>> picks_;
};

// Each case walks to one typed question, has the empty answer refused, escapes, and compares what
// the page holds with `kept`. The trailing `esc` picks leave the menus passed through on the way.
// For {"Quest", "Title", esc, esc}, the key press leaves the title question, the first `esc` the
// quest page and the second the person's page.
TEST_F(LeftByEscape, every_typed_question_left_by_escape_after_a_refused_empty_answer_keeps_its_value) {
    Json hanging = {{"type", "painting"},
                    {"coords", {10, 21}},
                    {"face", "s"},
                    {"name", "Old king"},
                    {"description", "A stern old king."}};
    // A reference into the live cutscene, not a copy: the cases hand it to steps_page and then
    // read the same steps back. A change let through by one case would still be there for the
    // later ones.
    Json& steps = (*tables::scenes_list[0])["steps"];
    struct Case {
        const char* question;
        Picks picks;
        std::function<Json()> run;  // the page, and what it holds afterwards
        Json kept;
    };
    const auto npc = [](const Picks&) { return builder::edit_npc(npc_record()).record; };
    // Returns a copy of the quest as it stands when called, so it has to be called after the menu
    // has run. Index 1 is "Lost comb".
    const auto quest = [] { return *tables::all_quests[1]; };
    const Case cases[] = {
        {"What is the exit called?",
         {"Name", esc},
         [] { return builder::edit_exit(exit_record()).record.at("name"); },
         "West gate"},
        {"What is said when the exit is used?",
         {"Message when used", esc},
         [] { return builder::edit_exit(exit_record()).record.at("msg"); },
         "You pass."},
        {"What is the NPC called?", {"Name", esc}, [&] { return npc({}).at("name"); }, "Mira"},
        {"What do they say?",
         {"What they say", "Add a line", esc, esc},
         [&] { return npc({}).at("talk"); },
         Json({"Hello."})},
        {"What do they say instead?",
         {"What they say", "1: Hello.", "Change the text", esc, esc},
         [&] { return npc({}).at("talk"); },
         Json({"Hello."})},
        {"What is the quest called?",
         {"Quest", "Title", esc, esc},
         [&] { return npc({}).at("quest").at("name"); },
         "Lost comb"},
        {"What do they say when they ask for help?",
         {"Quest", "What they ask", esc, esc},
         [&] { return npc({}).at("quest").at("offer"); },
         "Find my comb."},
        {"What is the bag item called?",
         {"Quest", "Item", esc, esc},
         [&] {
             // Checks both ends of the link: the name in the person's quest and the name of the
             // bag item itself.
             return Json({npc({}).at("quest").at("item"), tables::bag_items_list[0]->at("name")});
         },
         Json({"a silver comb", "a silver comb"})},
        {"What is it called?",
         {"Name", esc},
         [] { return builder::edit_obstacle(obstacle_record()).record.at("name"); },
         "Old sign"},
        {"What is said when it is examined?",
         {"Message:", esc},
         [] { return builder::edit_obstacle(obstacle_record()).record.at("msg"); },
         "Keep out."},
        {"What is said if it is destroyed?",
         {"Message if destroyed", esc},
         [] { return builder::edit_obstacle(obstacle_record()).record.at("destroy_msg"); },
         "It cannot be destroyed."},
        {"What is the quest called?",
         {"Lost comb", "Name", esc, esc},
         [&] {
             builder::quests_menu();
             return quest().at("name");
         },
         "Lost comb"},
        {"What does the journal say at this stage?",
         {"Lost comb", "Stage 1", "Journal entry", esc, esc, esc},
         [&] {
             builder::quests_menu();
             return quest().at("1");
         },
         "Mira lost her comb."},
        {"What is the new quest called?",
         {"Add a new quest", esc},
         [] {
             builder::quests_menu();
             // Nothing is being edited here, so the count stands in for the kept value: the two
             // seeded quests and no third.
             return Json(tables::all_quests.size());
         },
         2},
        {"What is said?",
         {"1: ", "Change it", "What is said", esc, esc},
         [&] {
             builder::steps_page(steps, *tables::scenes_list[0], "Ambush");
             return steps[0].at("text");
         },
         "Night falls."},
        {"What is the question?",
         {"2: ", "Change it", "Question", esc, esc},
         [&] {
             builder::steps_page(steps, *tables::scenes_list[0], "Ambush");
             return steps[1].at("prompt");
         },
         "Fight or flee?"},
        {"What does the player say?",
         {"2: ", "Change it", "Answers", "Add an answer", esc, esc, esc},
         [&] {
             builder::steps_page(steps, *tables::scenes_list[0], "Ambush");
             return Json(steps[1].at("options").size());
         },
         1},
        {"What does the player say?",
         {"2: ", "Change it", "Answers", "Fight", "Change the words", esc, esc, esc, esc},
         [&] {
             builder::steps_page(steps, *tables::scenes_list[0], "Ambush");
             // One `esc` more than the case before, because "Fight" opens a page of its own below
             // the list of answers.
             return steps[1].at("options")[0].at("text");
         },
         "Fight"},
        {"What is said?",
         {"3: ", "Change it", "What is said", esc, esc},
         [&] {
             builder::steps_page(steps, *tables::scenes_list[0], "Ambush");
             return steps[2].at("text");
         },
         "Halt!"},
        {"What is the cutscene called?",
         {"A new cutscene", esc},
         [] {
             builder::cutscenes_menu();
             return Json(tables::scenes_list.size());
         },
         1},
        {"What is the new map called?",
         {},
         [] {
             builder::new_world();
             // The picks are empty because the name is asked before any menu. Were a menu to come
             // first, it would throw.
             return Json(world_list.size());
         },
         1},
        {"Describe it for players who cannot see it.",
         {"Description", esc},
         [&] {
             builder::edit_hanging(world_list[0], hanging);
             return hanging.at("description");
         },
         "A stern old king."},
        {"What is it called?",
         {"Name", esc},
         [&] {
             builder::edit_hanging(world_list[0], hanging);
             return hanging.at("name");
         },
         "Old king"},
    };
    // Picks and keys must both be queued before run(), since the page reads them while it runs.
    for (const Case& c : cases) {
        lines.clear();
        pick(c.picks);
        refuse_then_leave();
        EXPECT_EQ(c.run(), c.kept) << c.question;
        // Without this a case could pass for nothing: a page left before its question was reached
        // keeps its value too.
        EXPECT_TRUE(heard(c.question)) << c.question << " was not asked: " << ::testing::PrintToString(lines);
        EXPECT_TRUE(heard("You must enter something.")) << c.question;
        // Both presses must have been taken. One left over would mean the question closed on the
        // refused Return, and the stray key would reach the next case.
        EXPECT_TRUE(keys->finished()) << c.question;
    }
}

TEST_F(LeftByEscape, a_text_of_blanks_only_is_refused_by_every_question_that_asks_for_one) {
    tables::bag_items_list[0]->at("type") = "";
    (*tables::bag_items_list[0])["use"] = "%p combs her hair.";
    Json& steps = (*tables::scenes_list[0])["steps"];
    // Becomes the fourth step, which is what the pick "4: " and steps[3] refer to. `steps` names
    // the array itself, so it stays valid when the array grows.
    steps.push_back({{"type", "rank"}, {"rank", "Knight"}});
    const std::vector<builder::Catalog> all = builder::catalogs();
    // Finds the catalog by the address of its table, so the test doesn't depend on its title or
    // place in the list. `all` has to outlive `bag`, which points into it.
    const auto bag = std::find_if(
        all.begin(), all.end(), [](const builder::Catalog& c) { return c.items == &tables::bag_items_list; });
    ASSERT_NE(bag, all.end());
    struct Case {
        const char* question;
        Picks picks;
        std::function<Json()> run;  // the page, and what it holds afterwards
        Json kept;
    };
    const Case cases[] = {
        {"Message when used?",
         {"a silver comb", "Message when used", esc, esc},
         [&] {
             builder::catalog_page(*bag);
             return tables::bag_items_list[0]->at("use");
         },
         "%p combs her hair."},
        {"What is said when the exit is used?",
         {"Message when used", esc},
         [] { return builder::edit_exit(exit_record()).record.at("msg"); },
         "You pass."},
        {"What is said when it is examined?",
         {"Message:", esc},
         [] { return builder::edit_obstacle(obstacle_record()).record.at("msg"); },
         "Keep out."},
        {"What is said if it is destroyed?",
         {"Message if destroyed", esc},
         [] { return builder::edit_obstacle(obstacle_record()).record.at("destroy_msg"); },
         "It cannot be destroyed."},
        {"What is the rank?",
         {"4: ", "Change it", "Type a rank", esc, esc},
         [&] {
             builder::steps_page(steps, *tables::scenes_list[0], "Ambush");
             return steps[3].at("rank");
         },
         "Knight"},
    };
    for (const Case& c : cases) {
        lines.clear();
        pick(c.picks);
        // Two blanks are not an empty line, so this reaches a different refusal from a bare
        // Return, with its own message. The Escape after it must still leave the old value.
        keys->type("  ").press(SDLK_RETURN).press(SDLK_ESCAPE);
        EXPECT_EQ(c.run(), c.kept) << c.question;
        EXPECT_TRUE(heard(c.question)) << c.question << " was not asked: " << ::testing::PrintToString(lines);
        EXPECT_TRUE(heard("A line of blanks only would say nothing. Type some words.")) << c.question;
        EXPECT_TRUE(keys->finished()) << c.question;
    }
}

TEST_F(LeftByEscape, a_new_item_or_quest_left_unnamed_is_only_said_to_be_cancelled) {
    const std::vector<builder::Catalog> all = builder::catalogs();
    const auto bag = std::find_if(
        all.begin(), all.end(), [](const builder::Catalog& c) { return c.items == &tables::bag_items_list; });
    ASSERT_NE(bag, all.end());
    pick({"Add a new", esc});
    keys->press(SDLK_ESCAPE);
    builder::catalog_page(*bag);
    pick({"Add a new quest", esc});
    keys->press(SDLK_ESCAPE);
    builder::quests_menu();
    // Compares whole lines, so "Cancelled. No quest was made." is not counted as "Cancelled." as
    // well. `lines` is not cleared between the two pages, so each message must come exactly once
    // over both.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Cancelled."), 1) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Cancelled. No quest was made."), 1)
        << ::testing::PrintToString(lines);
    EXPECT_FALSE(heard("It needs a name"));
    EXPECT_EQ(tables::bag_items_list.size(), 1u);
}

TEST_F(LeftByEscape, the_map_name_question_lets_go_after_a_taken_name) {
    // A map already called by blanks (an older world file), and one called Willowmere: each taken
    // name is refused, and Escape then leaves.
    add_map(" ");
    // No picks at all: the test expects only typed questions, and a menu would throw.
    pick({});
    keys->type("Willowmere").press(SDLK_RETURN).type(" ").press(SDLK_RETURN).press(SDLK_ESCAPE);
    EXPECT_FALSE(builder::new_world());
    EXPECT_TRUE(heard("There is already a map called Willowmere."));
    // Willowmere and the map called by a blank, with no third added.
    EXPECT_EQ(world_list.size(), 2u);
    EXPECT_TRUE(keys->finished());
    EXPECT_FALSE(heard("Created"));
}

TEST_F(LeftByEscape, a_wall_hanging_left_without_a_description_is_not_hung) {
    // A wall to the north of the hero, a painting, no name, then Escape on the description, which
    // goes back to the name, and Escape there.
    builder::shape_list(world_list[0], "wall").push_back(Json::array({"Stone wall", {0, 20, 11, 11}}));
    // A single pick for the kind of hanging. The wall lies along row 11, just above the hero, who
    // stands at 10, 10 facing up.
    pick({"Painting"});
    keys->press(SDLK_RETURN).press(SDLK_ESCAPE).press(SDLK_ESCAPE);
    builder::add_hanging_here(world_list[0]);
    EXPECT_TRUE(builder::hang_list(world_list[0]).empty());
    EXPECT_TRUE(heard("Cancelled. Nothing hung."));
    EXPECT_FALSE(heard("Every wall hanging needs a description."));
    EXPECT_TRUE(keys->finished());
}

TEST_F(LeftByEscape, the_quest_page_changes_its_item_only_by_the_items_own_rename_and_says_so) {
    chest& box = make_chest("box", 0, {5, 5});
    // The chest gets its own copy of the item's data, so it shows a new name only if the rename
    // writes it there too.
    box.dict->at("type") = Json::array({*tables::bag_items_list[0], 1});
    item& mira = builder::classes().at("npc")(make_record(npc_record()));
    // Quest, Item, Escape on the name, then what used to be the price (25), and Escape out.
    pick({"Quest", "Item", "25", esc, esc}, true);
    // One key only, for the name question. The "25" pick may match nothing, and as the script is
    // lenient that counts as Escape. Picks left over are not checked, and the next pick() drops
    // them.
    keys->press(SDLK_ESCAPE);
    item* after = builder::edit_asset(mira);
    // Stops here on null, because `after` is dereferenced below and is the person edited the
    // second time.
    ASSERT_TRUE(after);
    EXPECT_TRUE(heard("No changes made."));
    EXPECT_EQ(tables::bag_items_list[0]->at("name"), "a silver comb");
    EXPECT_EQ(tables::bag_items_list[0]->at("price"), 25);
    EXPECT_EQ(box.dict->at("type")[0].at("name"), "a silver comb");
    EXPECT_EQ(after->dict->at("quest").at("item"), "a silver comb");

    // Renamed there, by its own question and "Rename it?": the chest follows, and leaving the
    // person's page by Escape says the item's change stays.
    lines.clear();
    pick({"Quest", "Item", "Yes", "25, current", esc, esc});
    keys->type("a gold comb").press(SDLK_RETURN);
    builder::edit_asset(*after);
    EXPECT_TRUE(heard("What is the bag item called?")) << ::testing::PrintToString(lines);
    // Guards the index below: with fewer than four menus the unsigned subtraction would wrap round
    // to a huge number.
    ASSERT_GE(shown.size(), 4u);
    // `shown` still holds the menus of the first edit, so this counts from the end. The last four
    // were answered by "Yes", "25, current", `esc` and `esc`, which makes the fourth from the end
    // the one that got "Yes".
    EXPECT_TRUE(shown[shown.size() - 4].prompt.starts_with("Rename it?"));
    EXPECT_EQ(box.dict->at("type")[0].at("name"), "a gold comb");
    EXPECT_TRUE(heard("No changes made to Mira. The item's changes stay."));
    // A whole-line count again: the longer message about Mira begins with the same words but must
    // not be taken for the plain one, which would deny the rename.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "No changes made."), 0);
}

}  // namespace
}  // namespace builder_test
