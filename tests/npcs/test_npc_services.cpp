/*
 * Drives the paid and story services of the town's people: the inn, the shop, the recruiter, the
 * priest, the quest givers and the keeper of saved games. A test queues its menu choices, typed
 * amounts and yes or no answers first, then calls the service, which uses them up in that order
 * while it runs. What follows is read from the hero's bag, party, roster and quests, and from the
 * spoken lines and sounds. A missing or surplus answer shifts the ones after it, so the queued
 * keys must match the questions really asked.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "party/party.h"
#include "npcs_fixture.h"

namespace gravindor {
namespace {

using testing_npcs::NpcWorld;

TEST_F(NpcWorld, the_inn_charges_by_level_refuses_the_poor_and_sleeps_to_the_next_morning) {
    // The night runs the clock to 06:00 once, in silence at dusk: one rooster and no wolf, however
    // far from the morning the hero arrives (at 06:00 itself the whole day round).
    struct Case {
        int level, gold;
        std::array<int, 2> arrive;
        bool stays;
        int gold_after;
        std::array<int, 2> leave;
    };
    // A night costs ten gold a level, and level 1 sleeps free without hearing a price. Level 2
    // pays its 20 exactly and ends with 0; level 3 needs 30, so 29 is refused and neither gold,
    // clock nor health changes.
    for (const Case& c : {Case{1, 0, {12, 0}, true, 0, {6, 0}}, Case{2, 20, {5, 50}, true, 0, {6, 0}},
                          Case{3, 29, {12, 0}, false, 29, {12, 0}}, Case{2, 20, {6, 0}, true, 0, {6, 0}}}) {
        SCOPED_TRACE(c.level);
        forget_said();
        mixer::clear_recorded();
        player.level = c.level;
        bag.gold = c.gold;
        player.time = c.arrive;
        player.hp = {1, 9};
        npc& marta = place<npc>(tables::npc_dicts[5]);
        // The refusal comes before the question of a bed, so a yes is queued only for a guest who
        // can stay.
        if (c.stays) yes();
        marta.innkeeper();
        EXPECT_EQ(bag.gold, c.gold_after);
        EXPECT_EQ(player.time, c.leave);
        EXPECT_EQ(plays_of(sounds::rooster_sound), c.stays ? 1u : 0u);
        EXPECT_EQ(plays_of(sounds::wolf_sound), 0u);
        EXPECT_EQ(player.hp[0], c.stays ? 9 : 1);
        EXPECT_EQ(heard("It costs " + std::to_string(c.level * 10) + " gold per night."),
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
    yes();
    place<npc>(tables::npc_dicts[5]).innkeeper();
    // Bryn says one good-night line and one morning line, each led by his name; Cora, fallen, says
    // neither.
    const auto times_from = [this](const std::vector<std::string>& table) {
        std::size_t n = 0;
        // Compares whole lines, name included, so a line from the table spoken by anyone else is
        // not counted.
        for (const std::string& l : lines_said())
            for (const std::string& t : table) n += l == "Bryn: " + t;
        return n;
    };
    EXPECT_EQ(times_from(INN_NIGHT_LINES), 1u);
    EXPECT_EQ(times_from(INN_MORNING_LINES), 1u);
    // The night fills Cora's health to its maximum of 20 but does not revive her: being alive is
    // kept apart from health, so a full bar proves nothing about it.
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
    // The stock entry has to equal the key's own record, or the purchase below would not be
    // testing a key.
    ASSERT_EQ(inv[key_at], *tables::enchanted_key_dict);
    bag.gold = 105;
    // Menu places count from one, the stock list from zero.
    choose_entry(static_cast<int>(key_at) + 1);
    // Keys cost 35 here: four would take 140 of the 105 gold, so the shop sounds the error and
    // asks again, and three use up the purse exactly. They land in the key counter, not among the
    // items.
    type_amount(4);
    type_amount(3);
    yes();
    odo.shopkeeper("buy");
    EXPECT_EQ(times_heard("You can't afford that many -- you can afford up to 3."), 1u);
    EXPECT_EQ(plays_of(sounds::oops), 1u);
    EXPECT_EQ(bag.keys, 3);
    EXPECT_TRUE(bag.items.empty());
    EXPECT_EQ(bag.gold, 0);

    bag.gold = 10;  // exactly one red potion
    choose_entry(1);
    // An amount of zero calls the purchase off and takes no gold.
    type_amount(0);
    odo.shopkeeper("buy");
    EXPECT_EQ(last_said(), "Never mind, then.");
    EXPECT_EQ(bag.gold, 10);
    bag.gold = 9;
    // With one gold too few the refusal comes before any amount is asked, so none is queued.
    choose_entry(1);
    odo.shopkeeper("buy");
    EXPECT_EQ(last_said(), "Sorry Aria, you don't have enough gold to buy that.");
}

TEST_F(NpcWorld, nothing_sellable_and_the_last_fetch_item_sold_are_handled) {
    npc& odo = build("shop1");
    // The entry "nothing" marks an empty hand and is not for sale, so the bag counts as empty and
    // no menu opens.
    bag.weapons = {"nothing"};
    odo.sell_menu();
    EXPECT_EQ(last_said(),
              "Nice Try Aria. Come back when you actually have something to sell me.");
    // Maudie's task asks for a red potion here: selling the first of two leaves it open, selling
    // the last fails it.
    npc& maudie = build("herbalist");
    (*maudie.dict)["quest"]["item"] = "a red potion";
    player.side_quests["herbalist"] = {{"state", "active"}, {"base", 0}};
    bag.items = {"a red potion", "a red potion"};
    // The potion is the first entry although "nothing" is still among the weapons, which shows
    // that the menu leaves it out. It sells for 5, half its price of 10.
    choose_entry(1);
    yes();
    odo.sell_menu();
    EXPECT_EQ(bag.items, (std::vector<std::string>{"a red potion"}));
    EXPECT_EQ(bag.gold, 5);
    EXPECT_EQ(player.side_quests["herbalist"]["state"], "active");
    choose_entry(1);
    yes();
    odo.sell_menu();
    EXPECT_TRUE(bag.items.empty());
    // Selling the last one fails the task at that moment, and the journal notice is heard once
    // over both sales.
    EXPECT_EQ(player.side_quests["herbalist"]["state"], "failed");
    EXPECT_EQ(times_heard("Your Quest Journal has been updated!"), 1u);
}

TEST_F(NpcWorld, a_recruit_never_takes_a_name_already_in_the_roster_or_the_party) {
    // Every name of the lists is taken: the candidates still come out unique and new.
    std::vector<std::string> taken;
    // Gathers the whole supply of names for both genders, so no unused one is left to draw.
    for (const char* g : {"male", "female"})
        for (const auto& n : tables::ally_names[g]) taken.push_back(n);
    for (const auto& n : taken)
        player.roster.set(n, ally_entry::from_json({{"name", n}, {"special", true}, {"level", 1}}));
    player.level = 5;
    bag.gold = 0;
    // The player reads the whole menu with Down, round past its end, then leaves it.
    for (int i = 0; i < 12; ++i) in_menu(SDLK_DOWN);
    back_out();
    build("recruiter1").recruit_menu();
    std::map<int, std::string> menu;  // by place in the menu, from "entry (n of m)"
    int entries = 0;
    for (const std::string& l : menu_lines()) {
        // Searches from the right, because an entry's own text may hold a bracket too. In
        // "Nevermind (4 of 4)" the bracket's space is at 9 and " of " at 12, so one character is
        // read as the place; the closing bracket ends the second number.
        const std::size_t open = l.rfind(" (");
        const std::size_t of = l.find(" of ", open);
        menu[std::stoi(l.substr(open + 2, of - open - 2))] = l.substr(0, open);
        entries = std::stoi(l.substr(of + 4));
    }
    ASSERT_GT(entries, 1);
    // Going round the menu reads some entries twice, and the map folds those together. Equality
    // here proves that the key presses reached every place, so no candidate escapes the check
    // below.
    ASSERT_EQ(menu.size(), static_cast<std::size_t>(entries));
    EXPECT_EQ(menu[entries], "Nevermind");
    std::vector<std::string> names;
    // Stops before the last place, which is the way out of the menu and not a candidate.
    for (int i = 1; i < entries; ++i) names.push_back(menu[i].substr(0, menu[i].find(" -- level ")));
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());
}

TEST_F(NpcWorld, the_recruiter_refuses_a_fourth_hire_and_retired_members_come_back_free) {
    for (const char* n : {"A", "B", "C"})
        player.roster.set(
            n, ally_entry::from_json({{"name", n}, {"level", 2}, {"class", "fighter"}, {"gender", "male"}}));
    player.party = {"A", "B", "C"};
    npc& rowan = build("recruiter1");
    // No answer is queued: a party of three is turned away before a menu opens.
    rowan.recruit_menu();
    EXPECT_EQ(last_said(), "Your party already has all the hired help it can carry, Aria.");
    choose_entry(2);
    yes();
    rowan.retire_menu();
    EXPECT_EQ(player.party, (std::vector<std::string>{"A", "C"}));
    // Retiring takes B out of the party but keeps the roster entry, and with it the level that is
    // checked after the return.
    EXPECT_TRUE(player.roster.contains("B"));
    choose_entry(1);
    rowan.call_back_menu();
    // A returning member joins at the end, not in the old place, so the order of the party
    // changes.
    EXPECT_EQ(player.party, (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(player.roster.find("B")->level_or_1(), 2);
}

TEST_F(NpcWorld, enter_gives_way_to_map_mode_frogs_curses_and_a_priest_with_nothing_to_lift) {
    npc& odo = build("shop1");
    player.in_map = true;
    odo.press_enter();
    EXPECT_TRUE(lines_said().empty());
    player.in_map = false;
    player.frog = 1;
    // Frog and curse are both set on purpose: exactly one line may be said, and it has to be the
    // frog's. The curse has its turn once the frog is cleared.
    player.cursed = 1;
    npc& ilse = build("priest1");
    ilse.press_enter();
    EXPECT_EQ(lines_said(),
              (std::vector<std::string>{ilse.subs(gravindor::subs(ilse.frog_msg))}));
    player.frog = 0;
    forget_said();
    odo.press_enter();
    EXPECT_EQ(lines_said(),
              (std::vector<std::string>{odo.subs(gravindor::subs(odo.curse_msg))}));
    player.cursed = 0;
    forget_said();
    ilse.press_enter();
    EXPECT_EQ(last_said(),
              "You don't seem to bear a curse upon your soul. Come back if ever you find "
              "yourself in such "
              "peril.");
}

TEST_F(NpcWorld, the_story_npc_speaks_by_stage_and_gives_a_key_only_when_none_is_held) {
    npc& arbourne = build("chatty18");
    player.level = 2;
    arbourne.press_enter();
    // Below level 3 the lines are those of stage 0, and no key is given.
    EXPECT_EQ(arbourne.lines, talk_lines(*tables::at_number(tables::arbourne_dict, 0)));
    EXPECT_EQ(bag.keys, 0);
    player.level = 3;
    arbourne.press_enter();
    EXPECT_EQ(bag.keys, 1);
    // The key from the last visit is still held, so a second visit adds none. The rule looks at
    // the keys in the bag.
    arbourne.press_enter();
    EXPECT_EQ(bag.keys, 1);
}

TEST_F(NpcWorld, the_keeper_ends_the_game_when_the_player_will_not_go_on) {
    int exited = -1;
    npc_hooks::game_exit = [&](int where) { exited = where; };
    // Puts the hero twelve points short of the next level. The chart is indexed from zero, hence
    // level - 1, and the number is expected in words.
    player.xp = tables::xp_chart[static_cast<std::size_t>(player.level - 1)].xp - 12;
    no();  // Save your game?
    no();  // Continue?
    build("chronicler").save_and_quit();
    EXPECT_EQ(exited, 0);
    EXPECT_TRUE(
        heard("Before you can advance to the next level, you must acquire twelve experience "
              "points."));
    // Nothing was saved, so no restore point may be left behind.
    EXPECT_TRUE(player.restore_items.empty());
}

TEST_F(NpcWorld,
       a_failed_fetch_quest_completes_when_the_item_is_back_and_empty_lines_take_the_built_in_ones) {
    npc& maudie = build("herbalist");
    (*maudie.dict)["quest"]["reminder"] = "";
    player.side_quests["herbalist"] = {{"state", "active"}, {"base", 0}};
    maudie.press_enter();
    EXPECT_EQ(last_said(), "Have you finished the task yet, Aria?");
    player.side_quests["herbalist"]["state"] = "failed";
    maudie.press_enter();
    // Talking without the bloom leaves the task failed; only carrying the item back reopens the
    // way to done.
    EXPECT_EQ(player.side_quests["herbalist"]["state"], "failed");
    bag.items = {"a moonpetal bloom"};
    // Taken after the earlier visits, so the difference below is the reward alone.
    const int gold = bag.gold;
    maudie.press_enter();
    EXPECT_EQ(player.side_quests["herbalist"]["state"], "done");
    // The task's reward, once: its gold comes with the narrator's word of it.
    const Json& reward = (*maudie.dict)["quest"]["reward"];
    // Stops the test if the reward carries no gold, before the amount is read from it.
    ASSERT_TRUE(reward.contains("gold"));
    EXPECT_EQ(bag.gold, gold + reward["gold"].get<int>());
    EXPECT_EQ(times_heard("You received " + std::to_string(reward["gold"].get<int>()) + " gold!"), 1u);
}

}  // namespace
}  // namespace gravindor
