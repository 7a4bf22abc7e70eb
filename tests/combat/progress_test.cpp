// Experience and levels, the reward dispatcher, catalogue items into the bag, using bag items, curses
// and the gear bonus summary.
#include "combat/rewards.h"
#include "tests/combat/combat_fixture.h"

using namespace combat_test;
using namespace gravindor;

namespace {

// Checks how the hero's lasting state changes: experience and levels, rewards, bag items, curses
// and the wording of gear bonuses. do_reward picks the effect by a kind given as text and applies
// it to a recipient, while do_xp, reward_item and do_item are also called directly. Results are
// read back from the player, the bag, the lines said and the count of sounds played. Adding an
// enemy is enough to put a battle on, which makes do_xp hold its lines back and do_item refuse
// some items.
class Progress : public Combat {};

TEST_F(Progress, experience_levels_up_at_each_threshold_in_order_with_its_gains) {
    player.hp = {12, 30};
    // The first threshold lies at 7, so 6 points fall just short and one more reaches it exactly.
    do_xp(6);
    EXPECT_EQ(player.level, 1);
    EXPECT_EQ(player.xp, 6);
    do_xp(1);
    EXPECT_EQ(player.level, 2);
    EXPECT_EQ(player.hp, (std::array<int, 2>{35, 35})) << "a level-up refills health to the new maximum";
    EXPECT_EQ(player.strength, 7);
    EXPECT_EQ(player.agility, 6);

    lines.clear();
    // Writing the total directly does not touch the level, so a single award can take it from 20
    // to 50 over two thresholds. Each level has to tell all its gains before the next one is
    // announced.
    player.xp = 20;
    do_xp(30);  // passes 23 and 47
    EXPECT_EQ(player.level, 4);
    EXPECT_EQ(player.xp, 50);
    std::vector<std::string> want = {"You have advanced to level 3!",    "Your strength has increased by 2.",
                                     "Your agility has increased by 1.", "Your health has increased by 5.",
                                     "Your magic has increased by 3.",   "You have learned heal!",
                                     "Press any key to continue.",       "You have advanced to level 4!"};
    // Stops the test here if lines are missing, since the loop would otherwise read past the end.
    // Nothing after the first line of level 4 is compared.
    ASSERT_GE(lines.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(lines[i] == want[i] || lines[i] == narrator_case(want[i])) << lines[i];
    EXPECT_EQ(player.spells, (std::vector<std::string>{"heal", "bolt"}));
    // One sound for each level gained, not for each award: levels 3 and 4 came from the same call.
    EXPECT_EQ(plays_of("sfx/levelup.ogg"), 3u);
}

TEST_F(Progress, a_gain_of_0_adds_no_line_and_a_known_spell_is_not_learned_again) {
    // Row 0 is the step from level 1 to 2: its threshold, four gains and the spell it teaches.
    tables::xp_chart[0] = {7, 0, 0, 0, 0, std::string("heal")};
    player.spells = {"heal"};
    player.mp = {1, 10};
    do_xp(7);
    // Magic is refilled from 1 to 10 even though its maximum did not grow.
    EXPECT_EQ(player.mp, (std::array<int, 2>{10, 10}));
    EXPECT_TRUE(said("You have advanced to level 2!"));
    for (const std::string& l : lines) EXPECT_EQ(l.find("increased"), std::string::npos) << l;
    EXPECT_FALSE(said("You have learned heal!"));
    EXPECT_EQ(player.spells.size(), 1u);
}

TEST_F(Progress, the_level_stops_at_30_and_the_rest_of_the_award_is_dropped) {
    // More than the total can hold: it stops at 65535, and at level 30 a further award changes
    // nothing and says nothing.
    do_xp(70000);
    EXPECT_EQ(player.level, 30);
    EXPECT_EQ(player.xp, 65535);
    lines.clear();
    do_xp(100);
    EXPECT_EQ(player.xp, 65535);
    EXPECT_TRUE(lines.empty());
}

TEST_F(Progress, in_battle_the_level_up_lines_wait_for_the_end_of_the_fight) {
    add_enemy(monster_record("Rat", 5));
    // Already waiting, so the test can tell adding to the list from replacing it.
    player.battle_rewards["messages"] = {"An earlier line."};
    do_xp(7);
    // The level itself rises at once; only its lines wait, and no sound is played meanwhile.
    EXPECT_EQ(player.level, 2);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(plays_of("sfx/levelup.ogg"), 0u);
    // The earlier line and five from the level-up.
    ASSERT_EQ(player.battle_rewards["messages"].size(), 6u);
    EXPECT_EQ(player.battle_rewards["messages"][0], "An earlier line.");
    EXPECT_EQ(player.battle_rewards["messages"][1], "You have advanced to level 2!");
}

TEST_F(Progress, keys_gold_health_and_magic_rewards) {
    fighter hero(player);
    struct Key {
        int amount;
        const char* line;
        bool sound;
    };
    int keys = 0;
    for (const Key& k : {Key{1, "You gained 1 key.", true}, Key{3, "You gained 3 keys.", true},
                         Key{-1, "You lost 1 key.", false}, Key{0, "You lost 0 keys.", false}}) {
        // Plays add up over the whole test, so each case compares with the count just before it.
        // An amount of 0 takes the losing branch: plural wording and no sound.
        std::size_t before = plays_of("sfx/special_item.ogg");
        do_reward(hero, "key", k.amount);
        keys += k.amount;
        EXPECT_EQ(bag.keys, keys);
        EXPECT_TRUE(said(k.line)) << k.line;
        EXPECT_EQ(plays_of("sfx/special_item.ogg") - before, k.sound ? 1u : 0u) << k.line;
    }

    bag.gold = 200;
    lines.clear();
    // 200 - 500 would be -300; gold stops at 0, with no line and no sound.
    do_reward(hero, "gold", -500);
    EXPECT_EQ(bag.gold, 0);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(plays_of("sfx/cash.ogg"), 0u);
    do_reward(hero, "gold", 25);
    EXPECT_EQ(bag.gold, 25);
    EXPECT_EQ(plays_of("sfx/cash.ogg"), 1u);

    player.mp = {8, 20};
    // Fills magic exactly, 8 + 12 = 20, with one sound for each point. The next reward finds it
    // full, so the count stays at 12.
    do_reward(hero, "mp", 12);
    EXPECT_EQ(player.mp[0], 20);
    EXPECT_EQ(plays_of("sfx/gain mp.ogg"), 12u);
    do_reward(hero, "mp", 5);
    EXPECT_EQ(plays_of("sfx/gain mp.ogg"), 12u) << "at full magic nothing ticks";
    do_reward(hero, "hp", -40);
    EXPECT_EQ(player.hp[0], 0) << "a health loss here stops at 0 and ends nothing by itself";

    do_reward(fighter(), "gold", 10);
    EXPECT_EQ(bag.gold, 25) << "no recipient, no reward";
    do_reward(hero, "riches", 10);
    EXPECT_EQ(bag.gold, 25);
}

TEST_F(Progress, experience_goes_only_to_the_hero) {
    monster_ptr ally = std::make_shared<monster>(monster_record("Wren", 10), "ally", false);
    do_reward(fighter(ally), "xp", 10);
    EXPECT_EQ(player.xp, 0);
    do_reward(fighter(player), "xp", Json(10));
    EXPECT_EQ(player.xp, 10);
}

TEST_F(Progress, a_monster_reward_fights_a_copy_of_the_monster) {
    Record slime = std::make_shared<Json>(monster_record("Slime", 1, 1, 0));
    tables::monsters_by_id["slime0"] = slime;
    player.agility = 40;
    // The hero's rolls are not seeded and may miss, so far more attacks are queued than a slime
    // with 1 health should need.
    for (int i = 0; i < 20; ++i) in_menu(SDLK_RETURN);  // Attack, until it falls
    do_reward(fighter(player), "monster", Json("slime0"));
    EXPECT_TRUE(player.enemies.empty());
    EXPECT_TRUE(said("Slime draws near!"));
    EXPECT_EQ((*slime)["hp"], 1) << "the table's record is not touched by the fight";
    EXPECT_TRUE(player.last_battle_won);
}

TEST_F(Progress, catalogue_items_go_to_their_bag_lists_with_one_line) {
    // The amount becomes that many separate entries in the bag but a single line, with the number
    // in brackets only when it is above 1. The sound also comes once per call, hence 2 after both
    // rewards.
    reward_item(*tables::bag_items_list[0], 3);
    EXPECT_EQ(std::count(bag.items.begin(), bag.items.end(), "a red potion"), 3);
    EXPECT_TRUE(said("You gained a red potion! (3)"));
    reward_item(*tables::weapon_list[1], 1);
    EXPECT_EQ(bag.weapons, (std::vector<std::string>{"a short sword"}));
    EXPECT_TRUE(said("You gained a short sword!"));
    EXPECT_EQ(plays_of("sfx/special_item.ogg"), 2u);

    // A treasure moves the journal on: the main quest waits for the emerald.
    tables::emerald_dict = tables::treasures_dicts[0];
    // A quest is a name and its stage. The harp's record serves as the emerald here, so receiving
    // it must move the stage from 1 to 2.
    player.quests = {{"Chaos Rising", 1}};
    reward_item(*tables::treasures_dicts[0], 1);
    EXPECT_EQ(bag.treasures, (std::vector<std::string>{"the Silver Harp"}));
    EXPECT_EQ(player.quests[0], (QuestStage{"Chaos Rising", 2}));
}

TEST_F(Progress, using_an_item_speaks_its_line_casts_silently_and_uses_one_up) {
    // Red potions on both sides of the green one show which goes: the first match is removed and
    // the rest keep their order.
    bag.items = {"a red potion", "a green potion", "a red potion"};
    player.hp = {10, 30};
    do_item("a red potion", fighter(player), fighter(player));
    EXPECT_EQ(player.hp[0], 30);
    EXPECT_TRUE(said("Brin drinks a red potion."));
    EXPECT_EQ(plays_of("sfx/potion drink.ogg"), 1u) << "a name with the word potion";
    EXPECT_EQ(bag.items, (std::vector<std::string>{"a green potion", "a red potion"}));
    EXPECT_EQ(plays_of("sfx/spell.ogg"), 0u) << "an item's cast is silent";

    monster_ptr ally = std::make_shared<monster>(monster_record("Wren", 10), "ally", false);
    // This curse would be lifted if the holy water worked on the target handed to do_item, so its
    // staying at 1 shows that the user was taken instead.
    ally->cursed = 1;
    bag.items.push_back("a bottle of holy water");
    do_item("a bottle of holy water", fighter(player), fighter(ally));
    EXPECT_TRUE(said("Brin sprinkles a bottle of holy water over Brin.")) << "anticurse acts on its user";
    EXPECT_EQ(ally->cursed, 1);
}

TEST_F(Progress, quest_items_and_items_for_outside_battle_are_refused) {
    bag.items = {"a sealed letter", "a coil of climbing rope"};
    do_item("a sealed letter", fighter(player), fighter(player));
    EXPECT_TRUE(said("That isn't something you can use."));
    EXPECT_EQ(bag.items.size(), 2u);

    add_enemy(monster_record("Rat", 5));
    // Queued before the call because do_item itself opens the battle menu again after refusing, so
    // a refused item does not cost the hero the turn.
    in_menu(SDLK_RETURN);  // the battle menu comes back: Attack
    do_item("a coil of climbing rope", fighter(player), fighter(player));
    EXPECT_TRUE(said("You can't use that in battle."));
    EXPECT_TRUE(said("Make a selection"));
    EXPECT_EQ(bag.items.size(), 2u);
}

TEST_F(Progress, a_cursed_trinket_curses_the_hero_when_first_asked) {
    fighter hero(player);
    EXPECT_EQ(is_cursed(hero), 0);
    player.trinket = "a skull medallion";
    // The question also writes: finding a cursed trinket sets player.cursed, which is why taking
    // the trinket off later changes nothing.
    EXPECT_EQ(is_cursed(hero), 1);
    EXPECT_EQ(player.cursed, 1);
    player.trinket = "nothing";
    EXPECT_EQ(is_cursed(hero), 1) << "the flag stays until the curse is lifted";
    monster_ptr rat = add_enemy(monster_record("Rat", 5));
    // A monster answers by its own flag alone; the hero's curse does not reach it.
    EXPECT_EQ(is_cursed(fighter(rat)), 0);
    rat->cursed = 1;
    EXPECT_EQ(is_cursed(fighter(rat)), 1);
}

TEST_F(Progress, gear_bonuses_are_summed_up_in_words) {
    struct Case {
        Json gear;
        const char* text;
    };
    // Strength is worded as attack, and agility as defense only where no def is given: def 4 with
    // agi 9 reads +4, not +9 or +13. A bonus of 0 counts as none, and only fractions show
    // decimals.
    for (const Case& c :
         {Case{{{"str", 3}}, "+3 to attack."}, Case{{{"str", 1}, {"agi", 2}}, "+1 to attack, +2 to defense."},
          Case{{{"def", 4}, {"agi", 9}}, "+4 to defense."}, Case{{{"str", 0}}, "No stat bonus."},
          Case{{{"str", 1.5}}, "+1.5 to attack."}})
        EXPECT_EQ(describe_gear_bonuses(c.gear), c.text) << c.gear.dump();
}

TEST_F(Progress, find_dict_gives_the_first_record_of_that_name) {
    tables::Table t =
        table_of(Json::parse(R"([{"name": "a"}, {"name": "b", "n": 1}, {"name": "b", "n": 2}])"));
    EXPECT_EQ((*find_dict("b", t))["n"], 1);
    // An unknown name gives null, so callers must check before reading a field.
    EXPECT_EQ(find_dict("c", t), nullptr);
}

}  // namespace
