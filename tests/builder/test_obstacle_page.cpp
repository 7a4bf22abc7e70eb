// The obstacle page, its kinds with their usual wording, and a guardian's fight.
#include "builder_fixture.h"
#include "tables/tables.h"
#include "tests/support/demo_world.h"

namespace builder_test {
namespace {

// Drives the obstacle editor with scripted menu choices, typed text and yes-or-no answers, then
// checks the returned record and the menus it showed. Each test starts from the record built by
// sign(), and SetUp supplies the map, the two treasures and the one cutscene the pages look up.
// Choices passed to answer() count from 1, with nullopt standing for Escape, while shown and its
// entries are indexed from 0. Answers are used up in order, so a row added to a page shifts both
// the scripted choices and the checked indexes.
class ObstaclePage : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        add_map("Hall");
        stand(0, {1, 1});
        // The emerald is second and oddly capitalised, so a test that expects it proves a match by
        // name whatever the case, with the table's own spelling kept.
        tables::treasures_dicts = {make_record({{"name", "The Sun Ruby"}}), make_record({{"name", "The Earth EMERALD"}})};
        tables::scenes_list = {make_record({{"id", "s_intro"}, {"name", "The challenge"}})};
    }
    // Unset values come in several forms here: an empty msg reads as "none", a null destroy_key as
    // "nothing", and with no size given the page says "one tile".
    static Json sign() {
        return {{"name", "A sign"}, {"world", 0}, {"coords", {3, 3}}, {"id", "obstacle_MBSx"}, {"type", "sign"},
                {"msg", ""}, {"destroy_msg", "It cannot be destroyed."}, {"passable", 0}, {"destroy_key", nullptr}};
    }
};

TEST_F(ObstaclePage, a_new_sign_shows_its_lines_and_escape_drops_the_copy) {
    answer({std::nullopt});
    const builder::EditResult r = builder::edit_obstacle(sign());
    EXPECT_EQ(r.outcome, "cancel");
    // Escape hands back the record as it was passed in, so a caller can tell the two endings apart
    // only by the outcome.
    EXPECT_EQ(r.record, sign());
    EXPECT_EQ(shown[0].prompt, "Obstacle.");
    EXPECT_EQ(shown[0].entries,
              (std::vector<std::string>{"Name: A sign", "Position: 3, 3", "Size: one tile", "Kind: Sign", "Message: none",
                                        "Message if destroyed: It cannot be destroyed.",
                                        "Passable, can be walked through: no", "Talk across it: no",
                                        "Destroyed by: nothing", "Below sound: the default for its kind",
                                        "Above sound: the default for its kind", "Done"}));
}

TEST_F(ObstaclePage, a_stone_blocker_takes_its_usual_wording_and_the_stone_that_clears_it) {
    // Kind: cave, Escape at the offer of its usual wording, which goes back to the kinds; cave, yes.
    // Kind: ice, no. Done.
    answer({4, 1, std::nullopt, 1, 1, 4, 2, 2, 12});
    const builder::EditResult r = builder::edit_obstacle(sign());
    EXPECT_EQ(r.outcome, "done");
    EXPECT_EQ(r.record.at("type"), "ice");
    // Declining the ice wording changes the type alone. The name, destroy message and stone
    // accepted with the cave stay.
    EXPECT_EQ(r.record.at("name"), "A large pile of fallen rocks");
    EXPECT_EQ(r.record.at("destroy_msg"), "The boulders crumble into dust!");
    EXPECT_EQ(r.record.at("destroy_key"), Json({{"name", "The Earth EMERALD"}}));
    EXPECT_EQ(shown[1].entries[4], "Sign, current");
    EXPECT_EQ(shown[3].prompt, "What kind of obstacle is it?");
    // The menus run page, kinds, offer, kinds, offer, page, so index 5 is the page right after the
    // cave wording was accepted.
    EXPECT_EQ(shown[5].entries[8], "Destroyed by: The Earth EMERALD");
}

TEST_F(ObstaclePage, each_stone_blocker_names_in_its_kind_the_world_treasure_that_clears_it) {
    // With the world's own treasures: each kind a stone clears, its usual wording taken; the kind's
    // line and the "Destroyed by" line name one stone, the one of the world's table.
    tables::treasures_dicts.clear();
    for (const Json& t : demo_world::file("treasures.json")) tables::treasures_dicts.push_back(make_record(t));
    for (int kind = 1; kind <= 4; ++kind) {
        shown.clear();
        answer({4, kind, 1, std::nullopt});
        builder::edit_obstacle(sign());
        // Page, kinds, offer and page again make four menus; the check also guards the indexing of
        // shown[3] below.
        ASSERT_EQ(shown.size(), 4u);
        const std::string kind_line = shown[3].entries[3], destroyed_by = shown[3].entries[8];
        ASSERT_TRUE(destroyed_by.starts_with("Destroyed by: the ")) << destroyed_by;
        // Only the label is cut off, so the stone keeps its leading "the" and can be compared with
        // the end of the kind's line.
        const std::string stone = destroyed_by.substr(std::string("Destroyed by: ").size());
        EXPECT_TRUE(kind_line.ends_with(" by " + stone)) << kind_line << " / " << destroyed_by;
        EXPECT_TRUE(shown[1].entries[static_cast<std::size_t>(kind - 1)].ends_with(" by " + stone))
            << shown[1].entries[static_cast<std::size_t>(kind - 1)];
    }
}

TEST_F(ObstaclePage, a_guardian_has_its_fight_lines_and_keeps_them_as_another_kind) {
    tables::beastuary = {{"rat", {make_record({{"name", "Giant rat"}, {"hp", 12}})}}};
    Json d = sign();
    d["type"] = "guardian";
    d["barrier"] = "bars";
    // Fights: add a monster, the rats, the giant rat, back; Can run: yes; Battle music: usual;
    // Cutscene before: the challenge; Done.
    answer({10, 1, 1, 1, -1, 12, 11, 2, 13, 1, 17});
    answer_yes({true});
    const builder::EditResult r = builder::edit_obstacle(d);
    const std::vector<std::string>& first = shown[0].entries;
    // Entries 7 to 13: the five fight rows sit between "Destroyed by" and the two sound rows,
    // which moves Done from choice 12 to 17.
    EXPECT_EQ(std::vector<std::string>(first.begin() + 7, first.begin() + 14),
              (std::vector<std::string>{"Talk across it: yes, as iron bars", "Destroyed by: nothing",
                                        "Fights: no monsters yet", "Battle music: the stock boss music",
                                        "Can the player run away: no", "Cutscene before the fight: none",
                                        "Cutscene after the win: none"}));
    const std::vector<std::string>& last = shown.back().entries;
    EXPECT_EQ(std::vector<std::string>(last.begin() + 9, last.begin() + 13),
              (std::vector<std::string>{"Fights: Giant rat", "Battle music: the usual battle music",
                                        "Can the player run away: yes", "Cutscene before the fight: The challenge"}));
    // A monster is stored as its family key plus its index in that family, so the first rat is
    // "rat0".
    EXPECT_EQ(r.record.at("monsters"), Json({"rat0"}));
    // The yes to running away is stored inverted. It has to be an explicit false, because a
    // guardian without the key reads as "no"; boss_music likewise falls back to the stock boss
    // music when absent.
    EXPECT_EQ(r.record.at("no_flee"), false);
    EXPECT_EQ(r.record.at("boss_music"), false);
    EXPECT_EQ(r.record.at("intro_scene"), "s_intro");

    // As a sign the fight lines go, the keys stay; "No cutscene" removes the intro.
    Json as_sign = r.record;
    as_sign["type"] = "sign";
    answer({std::nullopt});
    EXPECT_EQ(builder::edit_obstacle(as_sign).record, as_sign);
    EXPECT_EQ(shown.back().entries.size(), 12u);
    Json g = r.record;
    // With one cutscene in the table, choice 1 is that scene and choice 2 is "No cutscene".
    answer({2});
    builder::pick_scene_for(g, "intro_scene", "Which cutscene plays before the fight?");
    EXPECT_FALSE(g.contains("intro_scene"));
    EXPECT_EQ(builder::scene_name_for("gone"), "missing");
}

TEST_F(ObstaclePage, the_destroy_message_line_is_never_taken_for_the_message_line) {
    // Both rows begin with "Message", and the later one is edited first, so the typed texts must
    // land in destroy_msg and then msg.
    answer({6, 5, 12});
    keys->type("It falls.").press(SDLK_RETURN).type("Read me.").press(SDLK_RETURN);
    const builder::EditResult r = builder::edit_obstacle(sign());
    EXPECT_EQ(r.record.at("destroy_msg"), "It falls.");
    EXPECT_EQ(r.record.at("msg"), "Read me.");
    EXPECT_TRUE(said("What is said if it is destroyed? Currently: It cannot be destroyed."));
}

}  // namespace
}  // namespace builder_test
