// An ally's experience and levels, the rewards of a won fight, the tending after a fight, ally gear,
// purses and the shopping pass.
#include "tests/fighters/fighters_fixture.h"

using namespace fighters_test;

namespace {

// Adds helpers that find gear in the catalogs or place new gear there. Tests use them to get
// records that match the catalogs by content.
class Progress : public Fighters {
  protected:
    std::size_t level_up_sounds() const { return plays_of("sfx/levelup.ogg"); }
    // The slot has to be one listed in PARTY_GEAR_SLOTS. A name that is not in the catalog throws,
    // so a misspelt item fails the test at once. The result is a copy, and changing it leaves the
    // catalog alone.
    static Json gear(const std::string& slot, const std::string& name) {
        const std::vector<Record>* catalog = nullptr;
        for (const GearSlot& s : PARTY_GEAR_SLOTS())
            if (s.slot == slot) catalog = s.catalog;
        for (const Record& r : *catalog)
            if (r->value("name", Json()) == name) return *r;
        throw std::runtime_error("no " + slot + " named " + name);
    }
    static Json add_gear(const std::string& slot, Json item) {
        // PARTY_GEAR_SLOTS offers its catalogs for reading only, so the cast is what lets a test
        // append to the real table. The item is returned so the caller can hand over the same
        // content later.
        for (const GearSlot& s : PARTY_GEAR_SLOTS())
            if (s.slot == slot) const_cast<std::vector<Record>*>(s.catalog)->push_back(make_record(item));
        return item;
    }
};

TEST_F(Progress, an_allys_experience_needed_and_the_level_cap) {
    ally_entry& e = hire("fighter", 5);
    // Level 6 begins at 220, and a new level 5 ally stands at 110.
    EXPECT_EQ(ally_xp_needed(e), 220 - 110);
    e.level = Number(30);
    EXPECT_FALSE(ally_xp_needed(e));
    // At the last level an award is ignored altogether: the total neither grows nor gets cut, and
    // no line appears.
    e.xp = Number(70000);
    do_ally_xp(e.name, 50);
    EXPECT_EQ(e.xp->as_int(), 70000);
    EXPECT_TRUE(lines.empty());
}

TEST_F(Progress, a_level_29_ally_stops_at_level_30_and_loses_the_rest) {
    answer_holdups(1);
    ally_entry& e = hire("thief");
    e.level = Number(29);
    e.xp = Number(65000);
    do_ally_xp(e.name, 1000);
    EXPECT_EQ(e.level_or_1(), 30);
    // 65000 + 1000 would be 66000, but the total stops at 65535 when level 30 is reached, so 465
    // points are lost.
    EXPECT_EQ(e.xp->as_int(), 65535);
    EXPECT_TRUE(said(e.name + " has advanced to level 30!"));
}

TEST_F(Progress, one_award_across_three_thresholds_gives_three_level_ups_each_announced_and_growing) {
    // One answer for each of the three announcements, as outside a fight every level-up waits for
    // a key.
    answer_holdups(3);
    ally_entry& e = hire("archer", 1);
    // Stripped of magic, the archer shows how growth treats missing values: magic points are
    // created, spell power is not.
    e.attunement.reset();
    e.spell_power.reset();
    e.max_mp.reset();
    double before = game_clock::now();
    do_ally_xp(e.name, 47);
    EXPECT_EQ(e.level_or_1(), 4);
    EXPECT_EQ(e.xp->as_int(), 47);
    EXPECT_EQ(level_up_sounds(), 3u);
    // The announcements play one after another, each taking at least 1.25 on the game clock.
    EXPECT_GE(game_clock::now() - before, 3 * 1.25);
    for (int level : {2, 3, 4})
        EXPECT_TRUE(said(e.name + " has advanced to level " + std::to_string(level) + "!"));
    EXPECT_DOUBLE_EQ(e.max_hp->value(), 15 + 3 * 3.5);
    // Growth by 3.5 is kept exactly, giving 25.5 here; rounding at each level would let the error
    // add up.
    EXPECT_FALSE(e.max_hp->is_whole());
    EXPECT_DOUBLE_EQ(e.max_mp->value(), 3 * 1.5);  // created from nothing
    EXPECT_DOUBLE_EQ(e.mp->value(), 4.5);
    // A level-up also refills the points to the new maximum.
    EXPECT_DOUBLE_EQ(e.hp->value(), e.max_hp->value());
    EXPECT_FALSE(e.spell_power);  // no attunement, so no spell power grows

    do_ally_xp(e.name, 0);
    EXPECT_EQ(e.xp->as_int(), 47);
    // A name without a roster entry is passed over without an error.
    do_ally_xp("Nobody", 100);
}

TEST_F(Progress, level_ups_in_a_fight_wait_in_the_reward_book) {
    ally_entry& e = hire("mage", 1);
    double power = e.spell_power->value();
    // A living enemy is what makes this a fight. The growth applies at once, while the
    // announcement and its sound are held back, so no answer needs to be prepared.
    enemy("Orc");
    do_ally_xp(e.name, 7);
    EXPECT_EQ(e.level_or_1(), 2);
    EXPECT_DOUBLE_EQ(e.spell_power->value(), power + 0.5);
    EXPECT_EQ(level_up_sounds(), 0u);
    EXPECT_EQ(player.battle_rewards["messages"], Json::array({e.name + " has advanced to level 2!"}));
}

TEST_F(Progress, a_won_fight_pays_every_kill_to_the_hero_and_whole_to_each_ally_fighting_then) {
    answer_holdups(1);
    ally_entry& a = hire("fighter");
    ally_entry& b = hire("thief");
    // The book is written by hand and applied with no enemy present. "Wolf" stands for a summon:
    // it is named in the kill but has no roster entry, so it must be skipped.
    player.battle_rewards = {
        {"xp", 3},
        {"gold", 12},
        {"messages", {"Someone has advanced to level 9!"}},
        {"pending_kills", {{{"xp", 3}, {"gold", 12}, {"eligible", {a.name, b.name, "Wolf"}}}}}};
    apply_pending_battle_rewards();
    EXPECT_TRUE(player.last_battle_won);
    EXPECT_EQ(bag.gold, 12);
    // Each ally gets the full 12, and so does the bag; the reward is not divided.
    EXPECT_EQ(a.gold->as_int(), 12);
    EXPECT_EQ(b.gold->as_int(), 12);
    EXPECT_EQ(a.xp->as_int(), 3);
    EXPECT_EQ(player.xp, 3);
    std::size_t summary = line_with("You gained 3 experience points and 12 gold coins.");
    std::size_t queued = line_with("Someone has advanced to level 9!");
    ASSERT_NE(summary, std::string::npos);
    // Held-back level-ups come right after the summary, in front of the closing prompt.
    EXPECT_EQ(queued, summary + 1);
    EXPECT_EQ(level_up_sounds(), 1u);
    EXPECT_EQ(lines.back(), "Press any key to continue.");
}

TEST_F(Progress, a_fight_of_goldless_kills_plays_no_cash_and_still_names_the_totals) {
    answer_holdups(1);
    // One kill worth nothing: the coin sound depends on the gold, the summary line does not.
    player.battle_rewards["pending_kills"] = {{{"xp", 0}, {"gold", 0}, {"eligible", Json::array()}}};
    apply_pending_battle_rewards();
    EXPECT_EQ(plays_of("sfx/cash.ogg"), 0u);
    EXPECT_TRUE(said("You gained 0 experience points and 0 gold coins."));
}

TEST_F(Progress, recovery_with_the_hero_alone_does_nothing) {
    player.hp = {5, 30};
    // The potion is there and the hero badly hurt, so only the lack of companions can explain that
    // nothing is used.
    bag.items = {"a red potion"};
    post_combat_party_recovery();
    EXPECT_EQ(player.hp[0], 5);
    EXPECT_EQ(bag.items.size(), 1u);
}

TEST_F(Progress, without_a_healer_an_ally_hands_the_hero_a_red_potion_and_gets_none_itself) {
    ally_entry& tam = hire("fighter");
    tam.hp = Number(3);
    player.hp = {5, 30};
    bag.items = {"a red potion", "a red potion"};
    post_combat_party_recovery();
    // One red potion is worth 20 points, taking the hero from 5 to 25. The second stays in the bag
    // although he is not yet full.
    EXPECT_EQ(player.hp[0], 25);
    // Without a healer the potions are kept for the hero, even with the ally at 3 points.
    EXPECT_EQ(tam.hp->as_int(), 3);
    EXPECT_EQ(bag.items.size(), 1u);
    EXPECT_TRUE(said(tam.name + " gives " + player.title() + " a red potion."));
    EXPECT_EQ(plays_of("sfx/potion drink.ogg"), 1u);
    EXPECT_EQ(plays_of("sfx/gain hp.ogg"), 1u);
}

TEST_F(Progress, a_healer_out_of_magic_who_is_the_one_hurt_drinks_the_red_potion_himself) {
    ally_entry& healer = hire("healer", 8);
    healer.mp = Number(0);
    healer.hp = Number(1);
    bag.items = {"a red potion"};
    post_combat_party_recovery();
    // Giver and receiver are the same here, which changes the wording from giving to drinking.
    EXPECT_TRUE(said(healer.name + " drinks a red potion."));
    EXPECT_FALSE(said(healer.name + " gives " + healer.name + " a red potion."));
    EXPECT_TRUE(bag.items.empty());
}

TEST_F(Progress, a_healer_heals_the_most_hurt_until_nobody_is_then_falls_back_to_heal_and_potions) {
    ally_entry& healer = hire("healer", 8);
    ally_entry& tam = hire("fighter", 10);
    healer.mp = Number(14);  // healmore (10) once, then heal (4) once, then potions
    // 1 of the level 10 fighter's larger maximum is a lower ratio than the hero's 1 of 30, so the
    // fighter is served first and gets the stronger spell.
    tam.hp = Number(1);
    player.hp = {1, 30};
    bag.items = {"a red potion", "a red potion", "a red potion", "a red potion"};
    int tam_max = static_cast<int>(tam.max_hp->as_int());
    post_combat_party_recovery();
    std::size_t more = line_with(healer.name + " casts healmore on " + tam.name + ".");
    std::size_t plain = line_with(healer.name + " casts heal on ");
    ASSERT_NE(more, std::string::npos);
    ASSERT_NE(plain, std::string::npos);
    EXPECT_LT(more, plain);
    // 14 - 10 - 4 leaves nothing, which is why potions have to finish the work.
    EXPECT_EQ(healer.mp->as_int(), 0);
    EXPECT_EQ(player.hp[0], 30);
    EXPECT_EQ(tam.hp->as_int(), tam_max);
    // Just one of the four potions is used: healing stops once everybody is full.
    EXPECT_EQ(bag.items.size(), 3u);
    EXPECT_TRUE(said(healer.name + " gives " + player.title() + " a red potion."));
    EXPECT_EQ(plays_of("sfx/spells/healmore.ogg"), 1u);
}

TEST_F(Progress, equal_ratios_heal_the_hero_first_and_a_fallen_ally_takes_no_part) {
    ally_entry& healer = hire("healer", 1);
    ally_entry& fallen = hire("thief");
    // Enough for a single heal at 4, so the one cast shows who came first.
    healer.mp = Number(4);
    // Dividing by 2.0 keeps a possible half, so the ratio is exactly 0.5 and ties with the hero's
    // 15 of 30.
    healer.hp = Number(healer.max_hp->as_int() / 2.0);
    fallen.alive = false;
    fallen.hp = Number(0);
    player.hp = {15, 30};
    healer.max_hp = Number(healer.max_hp->as_int());
    post_combat_party_recovery();
    EXPECT_TRUE(said(healer.name + " casts heal on " + player.title() + "."));
    // Zero points would be the lowest ratio of all, yet the fallen ally is not considered; nor
    // does a fallen thief look for gold.
    EXPECT_EQ(fallen.hp->as_int(), 0);
    EXPECT_EQ(line_with("found "), std::string::npos);
}

TEST_F(Progress, an_ally_short_of_magic_drinks_one_green_potion_after_the_healing) {
    ally_entry& healer = hire("healer", 1);
    ally_entry& tam = hire("fighter");
    // One heal costs 4 and leaves 1, so the healer ends up short of magic only by treating the
    // hero first.
    healer.mp = Number(5);
    player.hp = {20, 30};
    bag.items = {"a green potion", "a green potion"};
    post_combat_party_recovery();
    EXPECT_EQ(healer.mp->as_int(), healer.max_mp->as_int());
    // A single potion fills the magic completely, so the second one is left.
    EXPECT_EQ(bag.items.size(), 1u);
    // With a maximum of 0 the fighter is not short of magic and drinks nothing.
    EXPECT_EQ(tam.mp->as_int(), 0);
    std::size_t heal = line_with(" casts heal on ");
    std::size_t drink = line_with(healer.name + " drinks a green potion to recover their mana.");
    ASSERT_NE(drink, std::string::npos);
    EXPECT_LT(heal, drink);
}

TEST_F(Progress, a_thief_may_find_gold_for_the_bag_and_every_living_purse) {
    ally_entry& thief = hire("thief");
    ally_entry& tam = hire("fighter");
    int found = 0;
    ASSERT_TRUE(first_seed_where([&] {
        // Bag and purses go back to zero on each try, so that the amounts compared afterwards come
        // from one find alone.
        bag.gold = 0;
        thief.gold = tam.gold = Number(0);
        post_combat_party_recovery();
        found = bag.gold;
        return found > 0;
    }));
    EXPECT_GE(found, 5);
    EXPECT_LE(found, 7);
    // The bag and each purse get the whole find, not a share of it.
    EXPECT_EQ(thief.gold->as_int(), found);
    EXPECT_EQ(tam.gold->as_int(), found);
    EXPECT_TRUE(said(thief.name + " found " + std::to_string(found) + " gold left behind after the fight!"));
}

TEST_F(Progress, gear_is_wanted_only_by_a_hired_ally_of_its_class_and_only_when_better) {
    ally_entry& tam = hire("fighter");
    tam.weapon = "nothing";
    Json sword = gear("weapon", "a militia sword");
    EXPECT_TRUE(ally_wants_item(tam, "weapon", sword));
    tam.weapon = "a militia sword";
    // Equal is not better, so the piece already worn is refused.
    EXPECT_FALSE(ally_wants_item(tam, "weapon", sword));
    Json better =
        add_gear("weapon", {{"name", "a keen sword"}, {"class", "fighter"}, {"str", 4}, {"price", 40}});
    EXPECT_TRUE(ally_wants_item(tam, "weapon", better));
    tam.weapon = "a lost heirloom";  // in no catalog: worth nothing
    EXPECT_TRUE(ally_wants_item(tam, "weapon", sword));

    ally_entry& thief = hire("thief");
    EXPECT_FALSE(ally_wants_item(thief, "weapon", better));
    ASSERT_TRUE(recruit_special("Princess Hilda"));
    // A story ally refuses any gear, whatever its strength.
    EXPECT_FALSE(ally_wants_item(*player.roster.find("Princess Hilda"), "weapon", better));

    // The replaced piece goes to the stash even though no catalog knows it; it is stored by name.
    give_item_to_ally(tam, "weapon", "a keen sword");
    EXPECT_EQ(bag.party_weapons, std::vector<std::string>{"a lost heirloom"});
    tam.armor = "nothing";
    // "nothing" marks an empty slot and must not land in the stash as if it were an item.
    give_item_to_ally(tam, "armor", "a padded jack");
    EXPECT_EQ(bag.party_armor.size(), 0u);
}

TEST_F(Progress, found_gear_goes_to_the_first_ally_who_wants_it_or_else_to_the_stash) {
    Json better =
        add_gear("weapon", {{"name", "a keen sword"}, {"class", "fighter"}, {"str", 4}, {"price", 40}});
    ally_entry& first = hire("fighter");
    ally_entry& second = hire("fighter");
    // Copied first, because the reward overwrites the slot and moves this piece to the stash.
    std::string worn = first.slot("weapon");
    give_party_item_reward(better);
    EXPECT_EQ(first.slot("weapon"), "a keen sword");
    // Both fighters want the sword, and party order decides: the one hired first gets it.
    EXPECT_NE(second.slot("weapon"), "a keen sword");
    EXPECT_TRUE(said(first.name + " takes a keen sword for their weapon."));
    EXPECT_EQ(bag.party_weapons, std::vector<std::string>{worn});

    lines.clear();
    give_party_item_reward(better);
    EXPECT_EQ(second.slot("weapon"), "a keen sword");
    // By now both fighters carry one, so the third copy is better for nobody and is kept in the
    // stash.
    give_party_item_reward(better);
    EXPECT_EQ(bag.party_weapons.back(), "a keen sword");
    EXPECT_TRUE(said("You obtained a keen sword and are holding onto it for your party."));

    Json stranger = better;
    // A price changed by one makes it an item no catalog holds. It has no slot, so the reward does
    // nothing and the stash stays at three: two replaced weapons and the spare sword.
    stranger["price"] = 41;
    give_party_item_reward(stranger);
    EXPECT_FALSE(which_party_slot(stranger));
    EXPECT_EQ(bag.party_weapons.size(), 3u);
}

TEST_F(Progress, a_record_in_two_catalogs_belongs_to_the_earlier_slot) {
    Json both = {{"name", "a shield-blade"}, {"class", "fighter"}, {"str", 1}, {"def", 1}};
    // Added to the shields first, to show that the order of the slots decides and not the order of
    // adding.
    add_gear("shield", both);
    add_gear("weapon", both);
    EXPECT_EQ(which_party_slot(both), "weapon");
}

TEST_F(Progress, party_gear_is_known_by_its_keys_and_values_whatever_their_order) {
    add_gear("shield", {{"name", "a buckler"}, {"class", "fighter"}, {"def", 2}, {"price", 30}});
    struct Case {
        Json item;
        std::optional<std::string> slot;
    };
    const Case cases[] = {
        {{{"price", 30}, {"def", 2}, {"class", "fighter"}, {"name", "a buckler"}}, "shield"},
        {{{"name", "a buckler"}, {"class", "fighter"}, {"def", 2.0}, {"price", 30}}, "shield"},
        {{{"name", "a buckler"}, {"class", "fighter"}, {"def", 2}}, std::nullopt},
        {{{"name", "a buckler"}, {"class", "fighter"}, {"def", 3}, {"price", 30}}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(which_party_slot(c.item), c.slot) << c.item.dump();
}

TEST_F(Progress, found_gold_reaches_the_living_sharers_only) {
    ally_entry& up = hire("fighter");
    ally_entry& down = hire("thief");
    down.alive = false;
    player.party.push_back("Nobody");
    distribute_gold_to_party(9);
    EXPECT_EQ(up.gold->as_int(), 9);
    EXPECT_EQ(down.gold->as_int(), 0);
    distribute_gold_to_party(0);
    // A negative amount is taken away, 9 - 4 = 5, while zero changes nothing.
    distribute_gold_to_party(-4);
    EXPECT_EQ(up.gold->as_int(), 5);

    monster_ptr fielded_up = fielded(up.name);
    enemy("Orc");
    // During a fight the combatant's points decide who shares. The roster entry still counts as
    // alive, yet the purse stays at 5.
    fielded_up->hp[0] = 0;
    distribute_gold_to_party(10);
    EXPECT_EQ(up.gold->as_int(), 5);
}

TEST_F(Progress, allies_shop_for_better_gear_and_green_potions_and_hand_the_shop_over) {
    Json keen =
        add_gear("weapon", {{"name", "a keen sword"}, {"class", "fighter"}, {"str", 4}, {"price", 40}});
    // Cheaper than the keen sword at the same strength, and still not the one bought: price alone
    // does not win.
    Json fine =
        add_gear("weapon", {{"name", "a fine sword"}, {"class", "fighter"}, {"str", 4}, {"price", 35}});
    // Out of reach even with the trade-in, so the strongest sword is passed over.
    Json dear =
        add_gear("weapon", {{"name", "a royal sword"}, {"class", "fighter"}, {"str", 9}, {"price", 900}});
    ally_entry& tam = hire("fighter");
    ASSERT_EQ(tam.slot("weapon"), "a militia sword");
    // Enough for the sword and, with 12 back for the old one, 37 left: one potion at 25, not two.
    tam.gold = Number(40 + 25);
    ASSERT_TRUE(recruit_special("Princess Hilda"));
    player.roster.find("Princess Hilda")->gold = Number(1000);
    bag.items = {"a green potion"};
    ally_shopping_pass(Json::array({dear, keen, fine}), Json::array({{{"name", "a green potion"}}}));

    EXPECT_EQ(tam.slot("weapon"), "a keen sword");
    EXPECT_EQ(tam.gold->as_int(), 65 - 40 + 12 - 25);  // half the militia sword's 25 back, then one potion
    // One was in the bag already and the purse allowed one more; otherwise the stock would have
    // been raised to three.
    EXPECT_EQ(std::count(bag.items.begin(), bag.items.end(), "a green potion"), 2);
    EXPECT_TRUE(said(tam.name + " sells a militia sword and buys a keen sword for 40 gold."));
    EXPECT_TRUE(said(tam.name + " picks up 1 green potion for the party, for 25 gold."));
    EXPECT_TRUE(
        said("Its your turn " + player.title() + ", get what you need so we can get back to the adventure!"));
    // The princess can afford anything on sale and buys nothing, as gear is not for story allies.
    EXPECT_EQ(player.roster.find("Princess Hilda")->gold->as_int(), 1000);
}

TEST_F(Progress,
       a_shop_with_nothing_for_the_party_plays_no_scene_and_a_voiceless_buyer_gets_no_closing_line) {
    ally_entry& tam = hire("fighter");
    tam.gold = Number(500);
    // The fighter has money, but there is no gear and a red potion is not something allies buy, so
    // not even an opening line is spoken.
    ally_shopping_pass(Json::array(), Json::array({{{"name", "a red potion"}}}));
    EXPECT_TRUE(lines.empty());

    tam.piper.reset();
    // Three green potions are a full stock, so nothing is bought although the shop has them.
    bag.items = {"a green potion", "a green potion", "a green potion"};
    ally_shopping_pass(Json::array(), Json::array({{{"name", "a green potion"}}}));
    EXPECT_TRUE(lines.empty());
    bag.items.clear();
    ally_shopping_pass(Json::array(), Json::array({{{"name", "a green potion"}}}));
    // From an empty bag the stock is filled to three at 25 each.
    EXPECT_TRUE(said(tam.name + " picks up 3 green potions for the party, for 75 gold."));
    EXPECT_EQ(line_with("Its your turn"), std::string::npos);
    // Speaking would give the buyer a voice and store it, so the closing line has to be skipped
    // before that happens.
    EXPECT_FALSE(tam.piper);
}

}  // namespace
