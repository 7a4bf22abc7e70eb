#include <gtest/gtest.h>

#include <set>

#include "party/party.h"
#include "npcs_fixture.h"

namespace gravindor {
namespace {

using testing_npcs::NpcWorld;

TEST_F(NpcWorld, the_inn_charges_by_level_refuses_the_poor_and_sleeps_to_the_next_morning) {
    struct Case {
        int level, gold;
        std::array<int, 2> arrive;
        bool stays;
        int gold_after;
        int clock_steps;
    };
    for (const Case& c : {Case{1, 0, {12, 0}, true, 0, 108}, Case{2, 20, {5, 50}, true, 0, 1},
                          Case{3, 29, {12, 0}, false, 29, 0}, Case{2, 20, {6, 0}, true, 0, 143}}) {
        SCOPED_TRACE(c.level);
        said.clear();
        player.level = c.level;
        bag.gold = c.gold;
        player.time = c.arrive;
        player.hp = {1, 9};
        int steps = 0;
        auto tick = npc_hooks::ticktock;
        npc_hooks::ticktock = [&](const std::string& what) {
            EXPECT_EQ(what, "inn");
            ++steps;
            tick(what);
        };
        npc& marta = place<npc>(tables::npc_dicts[5]);
        if (c.stays) yes_no = {1};
        marta.innkeeper();
        npc_hooks::ticktock = tick;
        EXPECT_EQ(bag.gold, c.gold_after);
        EXPECT_EQ(steps, c.clock_steps);
        EXPECT_EQ(player.hp[0], c.stays ? 9 : 1);
        EXPECT_EQ(heard("Marta the innkeeper: it costs " + std::to_string(c.level * 10) + " gold per night."),
                  c.level != 1);
    }
}

TEST_F(NpcWorld, the_inn_refills_the_whole_roster_and_only_the_living_say_goodnight) {
    ally_entry alive = ally_entry::from_json(
        {{"name", "Bryn"}, {"hp", 1}, {"max_hp", 30}, {"poison", 2}, {"gender", "male"}});
    ally_entry dead = ally_entry::from_json({{"name", "Cora"}, {"hp", 0}, {"max_hp", 20}, {"alive", false}});
    player.roster.set("Bryn", alive);
    player.roster.set("Cora", dead);
    player.party = {"Bryn", "Cora"};
    std::vector<std::size_t> scenes;
    npc_hooks::cutscene = [&](const std::vector<npc_hooks::SceneLine>& s) {
        scenes.push_back(s.size());
        EXPECT_EQ(s[0].name, "Bryn");
    };
    yes_no = {1};
    place<npc>(tables::npc_dicts[5]).innkeeper();
    EXPECT_EQ(scenes, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(player.roster.find("Cora")->hp->value(), 20);
    EXPECT_FALSE(player.roster.find("Cora")->is_alive());
    EXPECT_EQ(player.roster.find("Bryn")->poison->value(), 0);
}

TEST_F(NpcWorld, buying_takes_only_what_the_gold_allows_and_keys_go_to_the_key_ring) {
    npc& odo = build("shop1");
    const Json& inv = (*odo.dict)["inv"];
    std::size_t key_at = 0;
    for (std::size_t i = 0; i < inv.size(); ++i)
        if (inv[i]["name"] == "an enchanted key") key_at = i;
    ASSERT_TRUE(tables::enchanted_key_dict);
    ASSERT_EQ(inv[key_at], *tables::enchanted_key_dict);
    bag.gold = 105;
    menu_answers = {static_cast<int>(key_at) + 1};
    typed = {4, 3};
    yes_no = {1};
    odo.shopkeeper("buy");
    EXPECT_EQ(errors, (std::vector<std::string>{"You can't afford that many -- you can afford up to 3."}));
    EXPECT_EQ(bag.keys, 3);
    EXPECT_TRUE(bag.items.empty());
    EXPECT_EQ(bag.gold, 0);

    bag.gold = 10;  // exactly one red potion
    menu_answers = {1};
    typed = {0};
    odo.shopkeeper("buy");
    EXPECT_EQ(said.back(), "Odo the merchant: Never mind, then.");
    EXPECT_EQ(bag.gold, 10);
    bag.gold = 9;
    menu_answers = {1};
    odo.shopkeeper("buy");
    EXPECT_EQ(said.back(), "Odo the merchant: Sorry Aria, you don't have enough gold to buy that.");
}

TEST_F(NpcWorld, nothing_sellable_and_the_last_fetch_item_sold_are_handled) {
    npc& odo = build("shop1");
    bag.weapons = {"nothing"};
    odo.sell_menu();
    EXPECT_EQ(said.back(),
              "Odo the merchant: Nice Try Aria. Come back when you actually have something to sell me.");
    bag.items = {"a red potion", "a red potion"};
    menu_answers = {1};
    yes_no = {1};
    odo.sell_menu();
    EXPECT_EQ(bag.items, (std::vector<std::string>{"a red potion"}));
    EXPECT_EQ(items_lost, (std::vector<std::string>{"a red potion"}));
    EXPECT_EQ(bag.gold, 5);
}

TEST_F(NpcWorld, a_recruit_never_takes_a_name_already_in_the_roster_or_the_party) {
    // Every name of the lists is taken: the candidates still come out unique and new.
    std::vector<std::string> taken;
    for (const char* g : {"male", "female"})
        for (const auto& n : tables::ally_names[g]) taken.push_back(n);
    for (const auto& n : taken)
        player.roster.set(n, ally_entry::from_json({{"name", n}, {"special", true}, {"level", 1}}));
    player.level = 5;
    bag.gold = 0;
    menu_answers = {std::nullopt};
    build("recruiter1").recruit_menu();
    ASSERT_EQ(menus.size(), 1u);
    std::vector<std::string> names;
    for (std::size_t i = 0; i + 1 < menus[0].size(); ++i) {
        const std::string& line = menus[0][i];
        names.push_back(line.substr(0, line.find(" -- level ")));
    }
    ASSERT_FALSE(names.empty());
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());
    EXPECT_EQ(menus[0].back(), "Nevermind");
}

TEST_F(NpcWorld, the_recruiter_refuses_a_fourth_hire_and_retired_members_come_back_free) {
    for (const char* n : {"A", "B", "C"})
        player.roster.set(
            n, ally_entry::from_json({{"name", n}, {"level", 2}, {"class", "fighter"}, {"gender", "male"}}));
    player.party = {"A", "B", "C"};
    npc& rowan = build("recruiter1");
    rowan.recruit_menu();
    EXPECT_EQ(said.back(), "Captain Rowan: Your party already has all the hired help it can carry, Aria.");
    menu_answers = {2};
    yes_no = {1};
    rowan.retire_menu();
    EXPECT_EQ(player.party, (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(player.roster.contains("B"));
    menu_answers = {1};
    rowan.call_back_menu();
    EXPECT_EQ(player.party, (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(player.roster.find("B")->level_or_1(), 2);
}

TEST_F(NpcWorld, enter_gives_way_to_map_mode_frogs_curses_and_a_priest_with_nothing_to_lift) {
    npc& odo = build("shop1");
    player.in_map = true;
    odo.press_enter();
    EXPECT_TRUE(said.empty());
    player.in_map = false;
    player.frog = 1;
    player.cursed = 1;
    npc& ilse = build("priest1");
    ilse.press_enter();
    EXPECT_EQ(said, (std::vector<std::string>{"Sister Ilse: " + ilse.subs(gravindor::subs(ilse.frog_msg))}));
    player.frog = 0;
    said.clear();
    odo.press_enter();
    EXPECT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Odo the merchant: " + odo.subs(gravindor::subs(odo.curse_msg)));
    player.cursed = 0;
    said.clear();
    ilse.press_enter();
    EXPECT_EQ(said.back(),
              "Sister Ilse: You don't seem to bear a curse upon your soul. Come back if ever you find "
              "yourself in such "
              "peril.");
}

TEST_F(NpcWorld, the_story_npc_speaks_by_stage_and_gives_a_key_only_when_none_is_held) {
    npc& arbourne = build("chatty18");
    player.level = 2;
    arbourne.press_enter();
    EXPECT_EQ(arbourne.lines, talk_lines(*tables::at_number(tables::arbourne_dict, 0)));
    EXPECT_EQ(bag.keys, 0);
    player.level = 3;
    menu_answers = {};
    arbourne.press_enter();
    EXPECT_EQ(bag.keys, 1);
    arbourne.press_enter();
    EXPECT_EQ(bag.keys, 1);
}

TEST_F(NpcWorld, the_keeper_ends_the_game_when_the_player_will_not_go_on) {
    int exited = -1;
    npc_hooks::game_exit = [&](int where) { exited = where; };
    player.xp = tables::xp_chart[static_cast<std::size_t>(player.level - 1)].xp - 12;
    yes_no = {2, 2};
    build("chronicler").save_and_quit();
    EXPECT_EQ(exited, 0);
    EXPECT_TRUE(
        heard("Chronicler Wend: Before you can advance to the next level, you must acquire twelve experience "
              "points."));
    EXPECT_TRUE(player.restore_items.empty());
}

TEST_F(NpcWorld,
       a_failed_fetch_quest_completes_when_the_item_is_back_and_empty_lines_take_the_built_in_ones) {
    npc& maudie = build("herbalist");
    (*maudie.dict)["quest"]["reminder"] = "";
    player.side_quests["herbalist"] = {{"state", "active"}, {"base", 0}};
    maudie.press_enter();
    EXPECT_EQ(said.back(), "Old Maudie the herbalist: Have you finished the task yet, Aria?");
    player.side_quests["herbalist"]["state"] = "failed";
    maudie.press_enter();
    EXPECT_EQ(player.side_quests["herbalist"]["state"], "failed");
    bag.items = {"a moonpetal bloom"};
    maudie.press_enter();
    EXPECT_EQ(player.side_quests["herbalist"]["state"], "done");
    EXPECT_EQ(rewards_given.size(), 1u);
}

}  // namespace
}  // namespace gravindor
