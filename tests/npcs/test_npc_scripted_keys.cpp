// The demo town played with scripted keys through the game's own menus, questions and typed entry.
#include <gtest/gtest.h>

#include "world/maps.h"
#include "npcs/npc.h"
#include "npcs/greetings.h"
#include "world/world_lists.h"
#include "tables/tables.h"
#include "tests/game/game_fixture.h"
#include "tests/npcs/npcs_fixture.h"

namespace gravindor {
namespace {

class TownByKeys : public game_test::Game {
  protected:
    void SetUp() override {
        Game::SetUp();
        tables::load([](const std::string& name) { return testing_npcs::read_asset(name); });
        testing_npcs::no_level_within_reach();
        for (int i = 0; i < 6; ++i)
            place<grid_map>(
                std::make_shared<Json>(Json{{"name", i == 2 ? "Emberwick" : "Map " + std::to_string(i)},
                                            {"coords", {0, 40, 0, 60}},
                                            {"walls", Json::array()},
                                            {"wall_holes", Json::array()}}));
        player.name = "Aria";
        player.location = &world_list[2];
        player.map = 2;
    }
    void TearDown() override {
        clear_world();
        Game::TearDown();
    }
    npc& build(const std::string& id) {
        for (const auto& r : tables::npc_dicts)
            if ((*r)["id"] == id) return place<npc>(r);
        throw std::runtime_error("no npc " + id);
    }
    void typed(const std::string& text) {
        keys->after_reads(2).type(text);
        keys->after_reads(2).press(SDLK_RETURN);
    }
};

TEST_F(TownByKeys, buys_two_potions_sells_gear_rests_and_hires_and_dismisses) {
    bag.gold = 100;
    bag.weapons = {"a rusty dagger"};
    Record dagger;
    for (const auto& r : tables::weapon_list)
        if ((*r).value("price", Json(nullptr)).is_number_integer() && (*r)["price"].get<int>() > 1 &&
            (*r)["name"] != "nothing") {
            dagger = r;
            break;
        }
    ASSERT_TRUE(dagger);
    bag.weapons = {(*dagger)["name"].get<std::string>()};
    const int sale = (*dagger)["price"].get<int>() / 2;

    npc& odo = build("shop1");
    choose(0);  // Buy
    choose(0);  // a red potion
    typed("2");
    choose(0);  // Is this OK? Yes
    choose(1);  // Sell
    choose(0);  // the weapon
    choose(0);  // Is this acceptable? Yes
    choose(2);  // Cancel
    odo.press_enter();
    EXPECT_EQ(std::count(bag.items.begin(), bag.items.end(), "a red potion"), 2);
    EXPECT_TRUE(bag.weapons.empty());
    EXPECT_EQ(bag.gold, 100 - 20 + sale);
    EXPECT_TRUE(said("Thank you very much Aria. We always appreciate your patronage!"));
    EXPECT_TRUE(said("Come back and visit us at Emberwick any time!"));

    player.level = 2;
    player.hp = {3, 20};
    player.time = {21, 30};
    int gold = bag.gold;
    npc& marta = build("innkeep1");
    choose(0);  // Will you be needing a bed? Yes
    marta.press_enter();
    EXPECT_TRUE(said("It costs 20 gold per night."));
    EXPECT_EQ(bag.gold, gold - 20);
    EXPECT_EQ(player.hp[0], 20);
    EXPECT_EQ(player.time, (std::array<int, 2>{6, 0}));

    gold = bag.gold;
    npc& rowan = build("recruiter1");
    choose(0);  // Recruit a party member
    choose(0);  // the first candidate
    choose(0);  // Recruit ...? Yes
    choose(3);  // Dismiss a party member
    choose(0);  // the new member
    choose(0);  // Dismiss ... for good? Yes
    choose(4);  // Cancel
    rowan.press_enter();
    EXPECT_TRUE(player.party.empty());
    EXPECT_TRUE(player.roster.empty());
    EXPECT_TRUE(gold - bag.gold == 10 || gold - bag.gold == 20) << gold - bag.gold;
    EXPECT_TRUE(said("Safe travels, Aria!"));
}

}  // namespace
}  // namespace gravindor

namespace gravindor {
namespace {

TEST_F(TownByKeys, takes_and_finishes_a_kill_and_a_fetch_quest_and_saves_with_the_keeper) {
    npc& hobb = build("chatty10");
    choose(0);  // Will you accept this task? Yes
    hobb.press_enter();
    player.kills["Green Slime"] = 5;
    hobb.press_enter();
    EXPECT_TRUE(said(
        "Five fewer slimes! My turnips thank you, and so do I. Take these for your trouble."));
    EXPECT_EQ(player.side_quests["chatty10"]["state"], "done");

    npc& maudie = build("herbalist");
    choose(1);  // No: offered again next time
    maudie.press_enter();
    EXPECT_FALSE(player.side_quests.contains("herbalist"));
    choose(0);
    maudie.press_enter();
    bag.items = {"a moonpetal bloom"};
    maudie.press_enter();
    // The bloom handed over for her holy water.
    EXPECT_EQ(bag.items, (std::vector<std::string>{"a bottle of holy water", "a bottle of holy water"}));
    EXPECT_EQ(player.side_quests["herbalist"]["state"], "done");

    npc& wend = build("chronicler");
    std::filesystem::create_directories(root() / "saves");
    choose(0);  // Save your game? Yes
    choose(0);  // Continue? Yes
    wend.press_enter();
    EXPECT_TRUE(said("The bards shall sing of thee Aria, for many decades to come."));
    EXPECT_EQ(player.restore_items.size(), 3u);
    EXPECT_TRUE(std::filesystem::is_regular_file(root() / "saves" / "Aria.mbs"));
}

}  // namespace
}  // namespace gravindor
