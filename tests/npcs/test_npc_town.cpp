#include <gtest/gtest.h>

#include "party/party.h"
#include "npcs_fixture.h"

namespace gravindor {
namespace {

using testing_npcs::NpcWorld;

// A catalog weapon with a price, for selling.
Record priced_weapon() {
    for (const auto& r : tables::weapon_list)
        if (r->contains("price") && (*r)["price"].is_number_integer() && (*r)["price"].get<int>() > 1 &&
            (*r)["name"] != "nothing")
            return r;
    return nullptr;
}

TEST_F(NpcWorld, a_visit_to_the_demo_town_buys_sells_rests_hires_and_saves) {
    player.level = 3;
    player.hp = {5, 30};
    player.poison = 1;
    player.time = {14, 0};
    bag.gold = 200;
    Record weapon = priced_weapon();
    ASSERT_TRUE(weapon);
    const std::string weapon_name = (*weapon)["name"];
    const int sale = (*weapon)["price"].get<int>() / 2;
    bag.weapons.push_back(weapon_name);

    // The shop: two red potions, then the weapon sold back.
    npc& odo = build("shop1");
    choose_entry(1);  // Buy
    choose_entry(1);  // a red potion
    type_amount(2);
    yes();            // Is this OK?
    choose_entry(2);  // Sell
    choose_entry(1);  // the weapon
    yes();            // Is this acceptable?
    choose_entry(3);  // Cancel
    odo.press_enter();
    EXPECT_TRUE(
        heard("Potions, ropes, holy water, keys that open any honest lock. Odo's Sundries "
              "has it."));
    EXPECT_TRUE(heard("2 a red potions, eh? That will cost 20 gold coins.") ||
                heard("2 red potions, eh? That will cost 20 gold coins."));
    EXPECT_TRUE(heard("You paid 20 gold."));
    EXPECT_TRUE(heard("How many red potions would you like? You can afford up to 20."));
    EXPECT_EQ(std::count(bag.items.begin(), bag.items.end(), "a red potion"), 2);
    EXPECT_TRUE(bag.weapons.empty());
    EXPECT_TRUE(heard("Come back and visit us at Emberwick any time!"));
    EXPECT_EQ(bag.gold, 200 - 20 + sale);

    // The inn at level 3: 30 gold, everything restored, the next 06:00.
    int gold = bag.gold;
    npc& marta = build("innkeep1");
    yes();
    marta.press_enter();
    EXPECT_TRUE(heard("It costs 30 gold per night."));
    EXPECT_EQ(bag.gold, gold - 30);
    EXPECT_EQ(player.hp[0], 30);
    EXPECT_EQ(player.poison, 0);
    EXPECT_EQ(player.time, (std::array<int, 2>{6, 0}));
    EXPECT_EQ(
        last_said(),
        "Good morning Aria, we trust you had a restful stay. Come back again any time, "
        "we'll always have a bed for you here at Emberwick Inn!");

    // The recruiter: hire the first candidate, then dismiss them.
    gold = bag.gold;
    npc& rowan = build("recruiter1");
    choose_entry(1);  // Recruit a party member
    choose_entry(1);  // the first candidate
    yes();            // Recruit ...?
    choose_entry(4);  // Dismiss a party member
    choose_entry(1);  // the new member
    yes();            // Dismiss ... for good?
    choose_entry(5);  // Cancel
    rowan.press_enter();
    EXPECT_TRUE(keys->finished());
    EXPECT_TRUE(player.party.empty());
    EXPECT_TRUE(player.roster.empty());
    int paid = gold - bag.gold;
    EXPECT_TRUE(paid == 10 || paid == 20 || paid == 30) << paid;
    EXPECT_TRUE(heard("Safe travels, Aria!"));

    // A kill quest and a fetch quest, taken and finished.
    npc& hobb = build("chatty10");
    yes();
    hobb.press_enter();
    EXPECT_EQ(player.side_quests["chatty10"], (Json{{"state", "active"}, {"base", 0}}));
    player.kills["Green Slime"] = 3;
    hobb.press_enter();
    EXPECT_EQ(last_said(), "You have defeated 3 of 5.");
    player.kills["Green Slime"] = 5;
    gold = bag.gold;
    hobb.press_enter();
    EXPECT_EQ(player.side_quests["chatty10"]["state"], "done");
    EXPECT_EQ(bag.gold, gold + 60);  // the task's reward, once
    EXPECT_EQ(std::count(bag.items.begin(), bag.items.end(), "a red potion"), 4);

    npc& maudie = build("herbalist");
    yes();
    maudie.press_enter();
    bag.items.push_back("a moonpetal bloom");
    bag.items.push_back("a moonpetal bloom");
    maudie.press_enter();
    EXPECT_TRUE(heard("You handed over a moonpetal bloom."));
    EXPECT_EQ(std::count(bag.items.begin(), bag.items.end(), "a moonpetal bloom"), 1);
    EXPECT_EQ(player.side_quests["herbalist"]["state"], "done");
    std::size_t before = lines_said().size();
    maudie.press_enter();
    EXPECT_EQ(lines_said().size(), before + 1);  // only the after-completion line
    EXPECT_EQ(times_heard("Your Quest Journal has been updated!"), 4u);

    // The keeper saves (twice: one restore entry per NPC) and the hero goes on.
    npc& wend = build("chronicler");
    std::filesystem::create_directories(root() / "saves");
    npc_hooks::game_exit = [](int) { FAIL() << "the game must go on"; };
    for (int i = 0; i < 2; ++i) {
        yes();  // Save your game?
        yes();  // Continue?
        wend.press_enter();
    }
    EXPECT_EQ(times_heard("Aria's adventure has been saved."), 2u);
    EXPECT_EQ(player.restore_items.size(), npc_list.size());
    EXPECT_TRUE(std::filesystem::is_regular_file(root() / "saves" / "Aria.mbs"));
}

TEST_F(NpcWorld, a_restore_puts_back_tile_lines_and_removal_of_a_standing_npc) {
    npc& odo = build("shop1");
    odo.set_coords({1, 2});
    odo.lines = {"Changed."};
    odo.destroyed = true;
    odo.do_save();
    odo.set_coords({16, 18});
    odo.lines = {};
    odo.destroyed = false;
    odo.do_restore();
    EXPECT_EQ(odo.coords(), (Tile{1, 2}));
    EXPECT_EQ(odo.lines, (std::vector<std::string>{"Changed."}));
    EXPECT_TRUE(odo.destroyed);
}

TEST_F(NpcWorld, the_shop_offers_no_unpriced_stock_and_says_when_it_has_none) {
    npc& odo = build("shop1");
    (*odo.dict)["inv"] =
        Json::array({{{"name", "a free thing"}, {"price", 0}}, {{"name", "a priceless thing"}}});
    bag.gold = 50;
    odo.shopkeeper("buy");
    EXPECT_TRUE(menu_lines().empty());
    EXPECT_EQ(last_said(), "Sorry Aria, I have nothing to sell right now.");
    (*odo.dict)["inv"] = nullptr;
    forget_said();
    odo.shopkeeper("buy");
    EXPECT_TRUE(menu_lines().empty());
}

TEST_F(NpcWorld, selling_takes_the_copy_from_the_list_the_chosen_line_came_from) {
    // A name in two lists: the line from the items list sells from the items list only.
    Record weapon = priced_weapon();
    const std::string n = (*weapon)["name"];
    auto item = std::make_shared<Json>(Json{{"name", n}, {"price", 100}, {"type", ""}});
    tables::bag_items_list.push_back(item);
    bag.weapons = {n};
    bag.items = {n};
    npc& odo = build("shop1");
    // A task that asks for that name fails once the bag's items no longer hold it.
    npc& maudie = build("herbalist");
    (*maudie.dict)["quest"]["item"] = n;
    player.side_quests["herbalist"] = {{"state", "active"}, {"base", 0}};
    choose_entry(2);
    yes();
    odo.sell_menu();
    const std::vector<std::string> entries = menu_lines();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[1], narrator_case(n + " 50 gold. (2 of 2)"));
    EXPECT_EQ(bag.weapons, (std::vector<std::string>{n}));
    EXPECT_TRUE(bag.items.empty());
    EXPECT_EQ(bag.gold, 50);
    EXPECT_EQ(player.side_quests["herbalist"]["state"], "failed");
}

}  // namespace
}  // namespace gravindor
