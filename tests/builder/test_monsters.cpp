// The builder's monsters manager: families and their tiers, ids that never move, the places that use
// an id, and the record page.
#include "builder/monsters.h"
#include "builder_fixture.h"

namespace builder_test {
namespace {

class Monsters : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        add_map("Field", {{"monsters", {"goblin1"}}});
        stand(0, {1, 1});
        tables::beastuary.clear();
        tables::monster_list.clear();
        tables::monsters_by_id.clear();
        tables::harp_monsters.clear();
        tables::sea_monsters.clear();
        tables::beastuary.push_back({"goblin", {}});
        tables::beastuary.push_back({"ghost", {}});
        for (const char* name : {"Goblin", "Goblin chief", "Goblin king"}) builder::add_monster_tier("goblin", builder::new_monster("goblin", name));
        builder::add_monster_tier("ghost", builder::new_monster("ghost", "Wisp"));
    }
    static Record& goblin(std::size_t i) { return tables::beastuary[0].monsters[i]; }
};

TEST_F(Monsters, a_new_family_is_named_with_its_first_monster_and_a_clashing_name_is_refused) {
    // Two refusals, each asked again, then Cave Bats with its first monster; the record page left
    // at once.
    answer({3, std::nullopt, std::nullopt});
    keys->type(" Goblin ").press(SDLK_RETURN).type("orc2").press(SDLK_RETURN);
    keys->type("  Cave Bats ").press(SDLK_RETURN).type("Cave Bat").press(SDLK_RETURN);
    EXPECT_FALSE(builder::monsters_manager());
    EXPECT_EQ(shown[0].entries, (std::vector<std::string>{"Goblin, 3", "Ghost, 1", "Add a new family of monsters", "Back"}));
    EXPECT_TRUE(said("There is already a family called goblin. Give the new one a name of its own."));
    EXPECT_TRUE(said("A family's name can't end in a digit, since a monster's id is the family's name followed by its number."));
    ASSERT_EQ(tables::beastuary.size(), 3u);
    EXPECT_EQ(tables::beastuary[2].key, "cave bats");
    EXPECT_TRUE(said("Cave Bat added as cave bats0. It will use a plain gray portrait until you add a picture named "
                     "portrait_monster_cave_bat.png."));
    EXPECT_EQ(tables::monsters_by_id.at("cave bats0"), tables::beastuary[2].monsters[0]);
    EXPECT_EQ(tables::harp_monsters.back(), tables::beastuary[2].monsters[0]);
    EXPECT_EQ(builder::portrait_file("Sir Grub's Pet!"), "portrait_monster_sir_grub_s_pet.png");
}

TEST_F(Monsters, only_a_familys_last_unused_monster_goes_and_an_undead_family_keeps_one) {
    EXPECT_FALSE(builder::remove_monster_tier("goblin", goblin(0)));
    EXPECT_TRUE(said("Only the last in a family can be removed, since the ones after it would change their ids and "
                     "every place that uses them. Edit this one into something else instead, or remove the later "
                     "ones first."));
    EXPECT_FALSE(builder::remove_monster_tier("ghost", tables::beastuary[1].monsters[0]));
    EXPECT_TRUE(said("The game depends on the ghost family, so its last monster stays."));

    // goblin2 used in five places; goblin1 only inside a longer text is no use.
    add_map("Hill", {{"zone_dicts", {{{"name", "crest"}, {"coords", {0, 1, 0, 1}}, {"monsters", {"goblin2"}}}}}});
    make_chest("Box", 0, {3, 3});
    chest_list[0].dict->at("type") = {"monster", "goblin2"};
    make<obstacle>({{"name", "Warden"}, {"world", 0}, {"coords", {5, 5}}, {"id", "o1"}, {"type", "guardian"},
                    {"passable", 0}, {"monsters", {"goblin2"}}, {"msg", nullptr}, {"destroy_msg", nullptr}});
    tables::scenes_list = {make_record({{"id", "s1"}, {"name", "Raid"}, {"steps", {{{"type", "battle"}, {"monsters", {"goblin2"}}}}}})};
    EXPECT_EQ(builder::monster_uses("goblin2"),
              (std::vector<std::string>{"the map Hill", "the chest Box", "the guardian Warden", "the cutscene Raid",
                                        "the obstacle Warden"}));
    EXPECT_FALSE(builder::remove_monster_tier("goblin", goblin(2)));
    EXPECT_TRUE(said("Goblin king is still used by the map Hill, the chest Box, the guardian Warden, and the cutscene "
                     "Raid and more. Take it out of those first."));
    EXPECT_EQ(builder::monster_uses("goblin1"), (std::vector<std::string>{"the map Field"}));
    world_list[0].field("monsters") = {"goblin10", "a goblin1 sentence"};
    EXPECT_TRUE(builder::monster_uses("goblin1").empty());

    // Once nothing uses it: asked, removed from every table.
    world_list[1].field("zone_dicts") = Json::array();
    chest_list[0].dict->at("type") = Json::array();
    obstacles_list[0].dict->at("monsters") = Json::array();
    tables::scenes_list.clear();
    const Record king = goblin(2);
    answer({});
    answer_yes({true});
    EXPECT_TRUE(builder::remove_monster_tier("goblin", king));
    EXPECT_EQ(tables::beastuary[0].monsters.size(), 2u);
    EXPECT_FALSE(tables::monsters_by_id.count("goblin2"));
    EXPECT_EQ(std::count(tables::monster_list.begin(), tables::monster_list.end(), king), 0);
    EXPECT_EQ(std::count(tables::harp_monsters.begin(), tables::harp_monsters.end(), king), 0);
    EXPECT_TRUE(said("Goblin king removed."));
}

TEST_F(Monsters, the_record_page_sets_numbers_tiers_lists_and_copies) {
    const Record chief = goblin(1);
    // Defense: another number, -5, refused, Escape back to the numbers and out of them, the 6 it had
    // kept; tier 2; weak to: back with nothing; copy as
    // Goblin chief, a name the family has, so refused, then as Goblin captain; back twice.
    answer({5, 15, std::nullopt, 8, 2, 10, 2, 17, 19});
    keys->type("-5").press(SDLK_RETURN).press(SDLK_ESCAPE).type("Goblin chief").press(SDLK_RETURN);
    keys->type("Goblin captain").press(SDLK_RETURN);
    EXPECT_FALSE(builder::monster_page("goblin", chief));
    EXPECT_EQ(shown[0].prompt, "Goblin chief, goblin1.");
    EXPECT_EQ(shown[0].entries[1], "Hit points: 10");
    for (const std::string& e : shown[1].entries) EXPECT_EQ(e.find(", current"), std::string::npos) << e;  // 6 is no preset
    EXPECT_EQ((*chief)["def"], 6);
    EXPECT_EQ((*chief)["tier"], 2);
    EXPECT_EQ(std::count(tables::harp_monsters.begin(), tables::harp_monsters.end(), chief), 0);
    EXPECT_FALSE(chief->contains("weaknesses"));
    EXPECT_EQ(shown[2].entries, shown[1].entries) << "Escape at the typed number did not go back to the numbers";
    EXPECT_EQ(shown[6].prompt, "Weak to, none.");
    EXPECT_EQ(shown[7].entries[9], "Weak to: nothing");
    // The copy is the family's new last tier with its own id, and not a harp monster at tier 2.
    ASSERT_EQ(tables::beastuary[0].monsters.size(), 4u);
    const Record copy = goblin(3);
    EXPECT_NE(copy, chief);
    EXPECT_TRUE(said("There is already a monster called Goblin chief in the goblin family. Give the new one a name "
                     "of its own."));
    EXPECT_EQ(copy->at("name"), "Goblin captain");
    Json same = *copy;
    same["name"] = "Goblin chief";
    EXPECT_EQ(same, *chief);
    EXPECT_EQ(tables::monsters_by_id.at("goblin3"), copy);
    EXPECT_EQ(std::count(tables::harp_monsters.begin(), tables::harp_monsters.end(), copy), 0);
    EXPECT_TRUE(said("Goblin captain added to the goblin family as goblin3."));
    EXPECT_EQ(shown[8].prompt, "Goblin captain, goblin3.");
    // Back at tier 1 the record joins the harp's pool at its end.
    answer({8, 1, 19});
    builder::monster_page("goblin", chief);
    EXPECT_EQ(tables::harp_monsters.back(), chief);
}

}  // namespace
}  // namespace builder_test
