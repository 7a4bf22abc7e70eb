// The builder's journal quests: the stages of a record and the file form the export writes, which
// cutscenes set a quest, and the quests pages with what they refuse because the game or a cutscene
// still relies on it.
#include "builder/quests.h"
#include "builder_fixture.h"
#include "story/quests.h"

namespace builder_test {
namespace {

using builder::quest_stages;
using builder::scenes_using;

// Drives the quest helpers and pages with input prepared in advance. The fixture starts its tests
// from two quests of two stages each, in slots 0 and 1, and an empty scene list. A page test first
// queues its input: menu picks with answer, counted from 1 and with nullopt to leave a menu,
// yes-or-no replies with answer_yes, and typed text on keys. It then calls the page, which works
// through that input until it returns, and checks the menus kept in shown, the spoken lines and
// the changed tables.
class Quests : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        tables::all_quests = {make_record({{"name", "Chaos Rising"}, {"1", "Find the queen."}, {"2", "Go east."}}),
                             make_record({{"name", "Lost Cat"}, {"1", "Find the cat."}, {"2", "Bring it home."}})};
        tables::scenes_list.clear();
    }
    // The stage is taken as Json, not as a number, so a test can also store it as the text "2" and
    // check that it doesn't count as stage 2.
    static Json quest_step(const std::string& quest, Json stage) {
        return {{"type", "quest"}, {"quest", quest}, {"stage", stage}};
    }
    static void add_scene(Json scene) { tables::scenes_list.push_back(make_record(std::move(scene))); }
    // Looks up slot 1 at each call, so it is valid only while the list still has its second quest.
    // Once a test has deleted that quest or cleared the list, it must not be called.
    static Json& cat() { return *tables::all_quests[1]; }
};

TEST(QuestFile, stages_go_in_numeric_order_and_only_name_and_stages_are_written) {
    // As text "10" would sort before "2", so this record tells numeric order from text order. "2b"
    // is no whole number and is left out. In the next record "01" and "1" come to the same stage,
    // and the later text wins.
    tables::all_quests = {make_record(tables::_int_keys(Json::parse(R"({"name": "Q", "10": "ten", "2": "two", "2b": "x"})"))),
                         make_record(tables::_int_keys(Json::parse(R"({"name": "R", "1": "first", "01": "later"})"))),
                         make_record({{"name", "Empty"}})};
    EXPECT_EQ(quest_stages(*tables::all_quests[0]), (std::vector<std::int64_t>{2, 10}));
    EXPECT_EQ(quest_stages(*tables::all_quests[2]), std::vector<std::int64_t>{});
    // Comparing the dumped text also checks the order of the keys: the name first, then the stages
    // ascending.
    EXPECT_EQ(builder::quests_for_export().dump(),
              R"([{"name":"Q","2":"two","10":"ten"},{"name":"R","1":"later"},{"name":"Empty"}])");
    EXPECT_TRUE(builder::is_main_quest(*tables::all_quests[0]));
    // The main quest is known by being the record in the list, not by its content: an equal copy
    // doesn't count. The copy also outlives the clear below, where the question is asked with no
    // first quest to compare with.
    const Json copy = *tables::all_quests[0];
    EXPECT_FALSE(builder::is_main_quest(copy));
    tables::all_quests.clear();
    EXPECT_FALSE(builder::is_main_quest(copy));
}

TEST_F(Quests, the_cutscenes_setting_a_quest_are_found_at_any_depth_and_named_once) {
    add_scene({{"id", "a"}, {"name", "Ask"}, {"steps", {{{"type", "choice"}, {"options", {{{"text", "Yes"},
                                                            {"then", {quest_step("Lost Cat", 2), quest_step("Lost Cat", 2)}}}}}}}}});
    add_scene({{"id", "b"}, {"steps", {quest_step("Lost Cat", 3)}}});
    // Quest name and stage are both matched exactly. For stage 2 neither step here counts, one for
    // its letter case and one for its text stage. Without a stage the second step does match, so
    // this scene is listed, as "?" because it has neither name nor id. The next scene gives
    // another "?": a scene is listed once however many steps match, but two scenes with the same
    // label both appear.
    add_scene({{"steps", {quest_step("lost cat", 2), quest_step("Lost Cat", "2")}}});
    add_scene({{"steps", {quest_step("Lost Cat", 1)}}});
    EXPECT_EQ(scenes_using("Lost Cat", 2), std::vector<std::string>{"Ask"});
    EXPECT_EQ(scenes_using("Lost Cat"), (std::vector<std::string>{"Ask", "b", "?", "?"}));
}

TEST_F(Quests, a_new_quest_needs_its_own_name_and_takes_stages_numbered_past_the_highest) {
    // Refused (a name in other letter case) and asked again: Sea Voyage; on its page: add a
    // stage, Back.
    answer({3, 3, std::nullopt, std::nullopt});
    keys->type("lost CAT").press(SDLK_RETURN);
    keys->type("Sea Voyage").press(SDLK_RETURN).type("Find a ship.").press(SDLK_RETURN);
    keys->type("Sail west.").press(SDLK_RETURN);
    EXPECT_FALSE(builder::quests_menu());
    // This is the list as first shown, before the new quest was added, so "Add a new quest" is
    // pick 3.
    EXPECT_EQ(shown[0].entries, (std::vector<std::string>{"Chaos Rising, 2 stages", "Lost Cat, 2 stages", "Add a new quest", "Back"}));
    EXPECT_TRUE(said("There is already a quest called lost CAT. Give the new one a name of its own."));
    EXPECT_TRUE(said("Sea Voyage added. Cutscenes can now start it, from \"Advance a quest\"."));
    ASSERT_EQ(tables::all_quests.size(), 3u);
    EXPECT_EQ(shown[1].prompt, "Sea Voyage, 1 stage.");
    EXPECT_EQ(shown[1].entries[1], "Stage 1: Find a ship.");
    EXPECT_TRUE(said("Stage 2 added."));
    EXPECT_EQ(tables::all_quests[2]->dump(), R"({"name":"Sea Voyage","1":"Find a ship.","2":"Sail west."})");

    // Gaps stay: after 1, 2 and 5 comes 6, and a removed 6 is given out again.
    cat()["5"] = "Feed it.";
    shown.clear();
    answer({5, 5, 2, 5, std::nullopt});
    answer_yes({true});
    keys->type("Pet it.").press(SDLK_RETURN).type("Pet it again.").press(SDLK_RETURN);
    builder::quest_page(cat());
    EXPECT_EQ(shown[2].prompt, "Lost Cat, stage 6.");
    EXPECT_TRUE(said("Removed."));
    EXPECT_EQ(quest_stages(cat()), (std::vector<std::int64_t>{1, 2, 5, 6}));
    EXPECT_EQ(cat()["6"], "Pet it again.");
}

TEST_F(Quests, what_the_game_or_a_cutscene_still_needs_is_kept) {
    for (const char* name : {"One", "Two", "Three", "Four", "Five"}) add_scene({{"name", name}, {"steps", {quest_step("Lost Cat", 2)}}});
    // The main quest: rename, stage 1 removal, delete. Then the cat's stage 2 (used) and its delete.
    answer({1, 2, 2, std::nullopt, 5, std::nullopt});
    // A refusal returns to the menu it came from. Pick 1 is refused on the quest's page, 2 opens
    // stage 1, 2 tries to remove it, nullopt leaves the stage, 5 tries the delete and the last
    // nullopt leaves the page.
    builder::quest_page(*tables::all_quests[0]);
    EXPECT_TRUE(said("The game itself refers to Chaos Rising by name, so it keeps it."));
    EXPECT_TRUE(said("The game itself sets stage 1 of Chaos Rising, so it stays."));
    EXPECT_TRUE(said("The game itself starts and advances Chaos Rising, so it stays."));
    answer({3, 2, std::nullopt, 5, std::nullopt});
    builder::quest_page(cat());
    // Five scenes set this stage, but the message names only the first four.
    EXPECT_TRUE(said("Stage 2 is set by the cutscene One, Two, Three, and Four. Change that first."));
    EXPECT_TRUE(said("Lost Cat is set by the cutscene One, Two, Three, and Four. Change those first."));
    // A quest's last stage is kept even when no cutscene sets it.
    Json& lone = *tables::all_quests.emplace_back(make_record({{"name", "Lone"}, {"3", "Only."}}));
    answer({2, 2, std::nullopt, std::nullopt});
    builder::quest_page(lone);
    EXPECT_TRUE(said("A quest needs at least one stage. Delete the quest instead."));
    EXPECT_EQ(tables::all_quests.size(), 3u);
    EXPECT_EQ(quest_stages(cat()), (std::vector<std::int64_t>{1, 2}));
}

TEST_F(Quests, a_rename_rewrites_the_cutscenes_and_a_delete_takes_the_quest_out_of_the_journal) {
    add_scene({{"name", "Lost Cat"}, {"steps", {quest_step("Lost Cat", 1), {{"type", "narrate"}, {"text", "Lost Cat is sad"}}}}});
    answer({1, 1, std::nullopt});
    keys->type("Stray Cat").press(SDLK_RETURN);
    builder::quest_page(cat());
    // The menus shown are the page, this question and the page again, so the question is the last
    // but one.
    EXPECT_EQ(shown[shown.size() - 2].prompt, "Rename it? Games already saved with this quest in their journal will no longer find it. "
                                "Cutscenes that set it are updated.");
    EXPECT_EQ(cat()["name"], "Stray Cat");
    const Json& scene = *tables::scenes_list[0];
    // The scene's own name was the same as the quest's and changes with it, while the narrated
    // text keeps the old words although they contain the name.
    EXPECT_EQ(scene["name"], "Stray Cat");
    EXPECT_EQ(scene["steps"][0]["quest"], "Stray Cat");
    EXPECT_EQ(scene["steps"][1]["text"], "Lost Cat is sad");

    // A scene that still sets the quest would have the delete refused.
    tables::scenes_list.clear();
    // No nullopt follows, since the page ends by itself once its quest is gone.
    answer({5});
    answer_yes({true});
    builder::quest_page(cat());
    EXPECT_TRUE(said("Deleted."));
    EXPECT_EQ(tables::all_quests.size(), 1u);
}

TEST_F(Quests, a_quest_made_in_the_pages_is_read_back_from_its_file_into_the_journal_at_its_stage) {
    answer({3, 3, std::nullopt, std::nullopt});
    keys->type("Sea Voyage").press(SDLK_RETURN).type("Find a ship.").press(SDLK_RETURN);
    keys->type("Sail west.").press(SDLK_RETURN);
    builder::quests_menu();
    // The file as the export writes it, read back as the game's start-up reads it.
    const Json file = Json::parse(builder::quests_for_export().dump(4));
    tables::all_quests.clear();
    for (const Json& q : file) tables::all_quests.push_back(make_record(tables::_int_keys(q)));
    ASSERT_EQ(tables::all_quests.size(), 3u);
    EXPECT_EQ(quest_stages(*tables::all_quests[2]), (std::vector<std::int64_t>{1, 2}));
    // Stage 2 must be read out as "Sail west.", which can only come from the parsed file, because
    // the table was emptied and filled again from it.
    player.quests = {{"Chaos Rising", 1}, {"Sea Voyage", 2}};
    choose(*keys, 1);
    keys->after(0.5).press(SDLK_RETURN);
    test_support::leave(*keys);
    quest_menu();
    EXPECT_TRUE(said("Sail west."));
}

}  // namespace
}  // namespace builder_test
