// The hero's starting state, the reset of a new game, the gender words and the title; the bag's
// empty start.
#include <gtest/gtest.h>

#include <set>

#include "hero/bag.h"
#include "hero/hero.h"
#include "base/rng.h"
#include "tables/tables.h"

using gravindor::hero;

namespace {

TEST(Hero, a_new_hero_starts_with_the_table_values_and_lists_of_its_own) {
    rng::seed(7);
    hero first;
    EXPECT_EQ(first.coords, (std::array<int, 2>{5, 9}));
    EXPECT_EQ(first.facing, "up");
    EXPECT_EQ(first.last_facing, "down");
    EXPECT_EQ(first.last_exit, (gravindor::MapPoint{2, {5, 4}}));
    EXPECT_EQ(first.last_save, (gravindor::SavePoint{"Throne room", 0, {5, 9}}));
    EXPECT_EQ(first.quests, (std::vector<gravindor::QuestStage>{{"Chaos Rising", 1}}));
    EXPECT_EQ(first.time, (std::array<int, 2>{6, 0}));
    EXPECT_EQ(first.last_zone, "zone0");
    EXPECT_EQ(first.battle_rewards.dump(), R"({"xp":0,"gold":0,"messages":[],"pending_kills":[]})");
    for (const std::string& slot : first.quick_items) EXPECT_EQ(slot, "nothing");
    EXPECT_EQ(first.weapon, "nothing");
    EXPECT_EQ(first.trinket, "nothing");
    EXPECT_EQ(first.mp, (std::array<int, 2>{0, 0}));
    EXPECT_TRUE(first.maps.empty()) << "no map given, none carried";
    EXPECT_TRUE(first.moving);

    first.quests.push_back({"Side", 2});
    first.flags.push_back("met_elder");
    first.kills["slime"] = 3;
    hero second;
    EXPECT_EQ(second.quests.size(), 1u);
    EXPECT_TRUE(second.flags.empty());
    EXPECT_TRUE(second.kills.empty());
}

TEST(Hero, the_dice_give_equal_hit_points_and_separate_agility_and_strength_in_range) {
    std::set<int> hp_seen, agility_seen, strength_seen;
    bool differ = false;
    for (int seed = 0; seed < 200; ++seed) {
        rng::seed(seed);
        hero h;
        EXPECT_EQ(h.hp[0], h.hp[1]);
        hp_seen.insert(h.hp[0]);
        agility_seen.insert(h.agility);
        strength_seen.insert(h.strength);
        differ = differ || h.agility != h.strength;
    }
    EXPECT_EQ(hp_seen, (std::set<int>{13, 14, 15}));
    EXPECT_EQ(agility_seen, (std::set<int>{4, 5, 6}));
    EXPECT_EQ(strength_seen, (std::set<int>{4, 5, 6}));
    EXPECT_TRUE(differ);
}

TEST(Hero, the_identity_code_is_mbs_and_36_letters_or_digits_drawn_anew_each_time) {
    hero a, b;
    ASSERT_EQ(a.id_code.size(), 39u);
    EXPECT_EQ(a.id_code.substr(0, 3), "MBS");
    for (char c : a.id_code.substr(3)) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
    EXPECT_NE(a.id_code, b.id_code);
    EXPECT_EQ(gravindor::rand_code(0), "MBS");
    EXPECT_EQ(gravindor::rand_code(8).size(), 11u);
}

TEST(Hero, a_new_game_resets_the_constructed_fields_and_keeps_the_ones_set_later) {
    hero h;
    h.name = "Brin";
    h.level = 9;
    h.in_menu = true;
    h.party = {"Hilda"};
    h.run_boost = 0.25;
    h.no_flee = true;
    h.battle_track = "sfx/music/battle2.ogg";
    std::string old_code = h.id_code;
    auto* place = reinterpret_cast<gravindor::grid_map*>(&h);  // any address stands for a map here
    h.reset(place, "Throne room");
    EXPECT_EQ(h.name, "");
    EXPECT_EQ(h.level, 1);
    EXPECT_FALSE(h.in_menu);
    EXPECT_TRUE(h.party.empty());
    EXPECT_NE(h.id_code, old_code);
    EXPECT_EQ(h.location, place);
    EXPECT_EQ(h.maps, (std::vector<std::string>{"Throne room"}));
    EXPECT_EQ(h.run_boost, 0.25);
    EXPECT_TRUE(h.no_flee);
    EXPECT_EQ(h.battle_track, "sfx/music/battle2.ogg");
}

TEST(Hero, gender_words_follow_the_table_and_other_keys_give_nothing) {
    hero h;
    const char* keys[] = {"_he", "_his", "_him", "_self", "%son"};
    struct Row {
        const char* gender;
        const char* words[5];
    } rows[] = {
        {"male", {"he", "his", "him", "himself", "son"}},
        {"female", {"she", "her", "her", "herself", "daughter"}},
        {"non-binary", {"they", "their", "they", "themself", "descendant"}},
        {"unknown", {"they", "their", "they", "themself", "descendant"}},
    };
    for (const Row& row : rows) {
        h.gender = row.gender;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(h.genderize(keys[i]), row.words[i]) << row.gender << " " << keys[i];
    }
    EXPECT_EQ(h.genderize("_her"), std::nullopt);
}

TEST(Hero, the_title_puts_the_rank_first_and_the_frog_and_the_curse_after_the_name) {
    tables::cursed_list = {std::make_shared<Json>(Json{{"name", "Skull Medallion"}})};
    hero h;
    h.name = "Brin";
    EXPECT_EQ(h.title(), "Brin");
    h.rank = "Captain";
    h.frog = 1;
    EXPECT_EQ(h.title(), "Captain Brin the frog");
    h.cursed = 1;
    EXPECT_EQ(h.title(), "Captain Brin the frog the damned");

    hero wearer;
    wearer.name = "Ash";
    wearer.trinket = "Skull Medallion";
    EXPECT_EQ(wearer.title(), "Ash the damned");
    EXPECT_EQ(wearer.cursed, 1) << "wearing a cursed trinket curses the hero";

    hero nameless;
    nameless.rank = "Squire";
    EXPECT_EQ(nameless.title(), "Squire ");
}

TEST(Bag, a_new_bag_is_empty_with_the_inventory_menus_entries) {
    gravindor::bag_item b;
    EXPECT_EQ(b.gold, 0);
    EXPECT_EQ(b.keys, 0);
    EXPECT_TRUE(b.weapons.empty() && b.armor.empty() && b.shields.empty() && b.trinkets.empty());
    EXPECT_TRUE(b.items.empty() && b.treasures.empty());
    EXPECT_TRUE(b.party_weapons.empty() && b.party_armor.empty() && b.party_shields.empty() &&
                b.party_trinkets.empty());
    EXPECT_EQ(b.menu_list,
              (std::vector<std::string>{"Equipment", "Items", "Treasures", "Party gear", "Go back"}));
}

}  // namespace
