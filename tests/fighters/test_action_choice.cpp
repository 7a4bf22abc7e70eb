// A combatant's turn: sleep, the cooldown tick, the candidates and their weights, the green-potion
// fallback, the targets of status and healing spells, and the plain attack with its guard.
#include "tests/fighters/fighters_fixture.h"
#include "tests/support/seeds.h"

using namespace fighters_test;

namespace {

class ActionChoice : public Fighters {
  protected:
    bool attacked(const monster& m) const { return line_with(m.name + " hits ") != std::string::npos; }
    bool said_piece(const std::string& piece) const { return line_with(piece) != std::string::npos; }
};

TEST_F(ActionChoice, a_sleeper_snores_then_wakes_and_only_then_acts_with_its_cooldowns_still) {
    monster_ptr orc = enemy("Orc");
    // Two turns of sleep cost two whole turns: the first snores and takes the count to 1, the
    // second takes it to 0 and wakes. The blow comes on the third.
    orc->sleeping = 2;
    orc->ability_cooldowns["guard"] = 2;
    orc->workout_pattern();
    EXPECT_TRUE(said("Orc is asleep."));
    EXPECT_EQ(plays_of("sfx/snoring.ogg"), 1u);
    orc->workout_pattern();
    EXPECT_TRUE(said("Orc wakes up!"));
    EXPECT_EQ(orc->sleeping, 0);
    // The tick belongs to a turn spent awake, so guard is still at 2 after both sleeping turns and
    // drops to 1 on the next.
    EXPECT_EQ(orc->ability_cooldowns["guard"], 2);
    EXPECT_FALSE(said_piece("Orc hits"));
    orc->workout_pattern();
    EXPECT_TRUE(said_piece("Orc hits"));
    EXPECT_EQ(orc->ability_cooldowns["guard"], 1);
}

TEST_F(ActionChoice, a_heal_weighs_four_and_doubles_while_a_member_is_at_a_quarter_or_less) {
    // [attack 3, heal 4] attacks below 3/7; [attack 3, heal 8] only below 3/11.
    const std::uint64_t seed = test_seeds::drawing(3.0 / 11, 3.0 / 7);
    struct Case {
        // Orc's maximum is 20. At 8 the heal weighs 4 and the draw, below 3/7 (0.429), falls to
        // the attack. At 4 the heal weighs 8, the attack ends at 3/11 (0.273), and the same draw
        // now heals.
        int partner_hp;
        bool heals;
    } cases[] = {{8, false}, {4, true}};
    for (const Case& c : cases) {
        player.enemies.clear();
        lines.clear();
        monster_ptr healer = enemy("Shaman", {{"spells", {"heal"}}});
        monster_ptr partner = enemy("Orc");
        monster_ptr worse = enemy("Imp");
        partner->hp[0] = c.partner_hp;
        // Imp is always one point better off than Orc, so the heal has to go to the lowest and
        // leave Imp unchanged.
        worse->hp[0] = c.partner_hp + 1;
        rng::seed(seed);
        healer->workout_pattern();
        // The heal names whom it mends.
        EXPECT_EQ(said("Shaman casts heal on Orc."), c.heals) << c.partner_hp;
        if (c.heals) {
            EXPECT_GT(partner->hp[0], c.partner_hp);
        }
        EXPECT_EQ(worse->hp[0], c.partner_hp + 1);
    }
}

TEST_F(ActionChoice, a_prayer_is_offered_with_nobody_hurt_and_weighs_double_at_exactly_a_quarter) {
    // [attack 3, pray 1] prays from 3/4 on; [attack 3, pray 2] from 3/5.
    const std::uint64_t seed = test_seeds::drawing(0.6, 0.75);
    // At 20 nobody is hurt and the prayer weighs 1, so a draw below 0.75 attacks. At 5 of 20,
    // exactly a quarter, it weighs 2 and the same draw, 0.6 or more, prays. The quarter itself
    // therefore counts as low.
    for (int partner_hp : {20, 5}) {
        player.enemies.clear();
        lines.clear();
        monster_ptr priest = enemy("Priest", {{"spells", {"pray"}}});
        enemy("Orc")->hp[0] = partner_hp;
        rng::seed(seed);
        priest->workout_pattern();
        EXPECT_EQ(said_piece("prays, and the whole party"), partner_hp == 5) << partner_hp;
    }
    // A draw of 0.75 or more reaches even the single weight, which proves that the prayer is a
    // candidate with everyone at full health.
    rng::seed(test_seeds::drawing(0.75, 1.0));
    lines.clear();
    player.enemies[0]->hp = {20, 20};
    player.enemies[1]->hp = {20, 20};
    player.enemies[0]->workout_pattern();
    EXPECT_TRUE(said_piece("prays, and the whole party"));
}

TEST_F(ActionChoice, a_curse_is_offered_only_while_an_opponent_is_free_of_it_and_goes_to_that_one) {
    const std::uint64_t seed = test_seeds::drawing(0.75, 1.0);  // curse, when it is a candidate
    monster_ptr witch = enemy("Witch", {{"spells", {"curse"}}});
    monster_ptr tam = ally("Tam");
    // With both opponents cursed the spell drops out of the candidates, and a draw that would pick
    // it falls to the attack instead.
    player.cursed = 1;
    tam->cursed = 1;
    rng::seed(seed);
    witch->workout_pattern();
    EXPECT_FALSE(said_piece("casts curse"));
    EXPECT_TRUE(attacked(*witch));

    tam->cursed = 0;
    lines.clear();
    // Seeding again repeats the same draw, so the different action can only come from Tam being
    // free of the curse.
    rng::seed(seed);
    witch->workout_pattern();
    EXPECT_TRUE(said_piece("Witch casts curse"));
    EXPECT_NE(tam->cursed, 0);
}

TEST_F(ActionChoice, banish_and_charm_are_never_offered_against_a_single_opponent) {
    monster_ptr caller = ally("Caller", {{"spells", {"banish"}}, {"abilities", {"charm"}}});
    enemy("Orc");
    monster_ptr foe = enemy("Warlock", {{"spells", {"banish"}}, {"abilities", {"charm"}}});
    // The dead Orc stays in the list on purpose: counting entries would give two opponents,
    // counting the living gives one.
    player.enemies[0]->hp[0] = 0;  // the caller faces only the warlock
    for (int s = 1; s <= 40; ++s) {
        rng::seed(static_cast<std::uint64_t>(s));
        caller->hp[0] = 20;
        foe->hp[0] = 500;
        caller->workout_pattern();
    }
    EXPECT_FALSE(said_piece("tries to charm"));
    EXPECT_FALSE(said_piece("'s recall!"));
    // Using an ability leaves an entry in this map, as the cooldown test shows with vanish. An
    // empty map thus proves charm was not used, whatever its lines say.
    EXPECT_TRUE(caller->ability_cooldowns.empty());
}

TEST_F(ActionChoice, an_enemy_facing_the_hero_and_an_ally_banishes_and_charms_but_nobody_leaves_the_party) {
    monster_ptr foe = enemy("Warlock", {{"spells", {"banish"}}, {"abilities", {"charm"}}});
    monster_ptr tam = ally("Tam", {{"hp", 500}});
    bool banished = false, charmed = false;
    for (int s = 1; s <= 200 && !(banished && charmed); ++s) {
        rng::seed(static_cast<std::uint64_t>(s));
        lines.clear();
        // Without this, one charm would keep the ability off the list for the next seeds; clearing
        // it makes charm a candidate again on each turn.
        foe->ability_cooldowns.clear();
        foe->mp = std::nullopt;
        player.hp = {500, 500};
        // Sleep is cleared on both, so a count of 1 after the turn comes from this charm. It also
        // has to be 1 for the charm to count: a party member loses a turn and doesn't change
        // sides.
        player.sleeping = 0;
        tam->sleeping = 0;
        foe->workout_pattern();
        banished = banished || said_piece(" is pulled from the battle, banished without a trace!");
        if (said_piece(" is charmed, and stands idle for a turn!"))
            charmed = charmed || player.sleeping == 1 || tam->sleeping == 1;
        // Checked after every seed, because the lines alone would mislead: "pulled from the
        // battle" is spoken, yet Tam must still be in the party.
        ASSERT_EQ(player.allies.size(), 1u);
        ASSERT_EQ(player.enemies.size(), 1u);
        EXPECT_EQ(tam->side, "ally");
    }
    EXPECT_TRUE(banished) << "an enemy with banish never cast it at the party";
    EXPECT_TRUE(charmed) << "an enemy with charm never charmed anyone of the party";
}

TEST_F(ActionChoice, a_stopped_combatant_only_attacks_and_drinks_no_potion) {
    monster_ptr mage = ally("Mage", {{"spells", {"bolt"}}, {"abilities", {"vanish"}}});
    // No magic for bolt and a potion in the bag are what normally sends an ally to drink; being
    // stopped has to override that.
    mage->mp = std::array<int, 2>{0, 10};
    mage->stopped = 1;
    enemy("Orc", {{"hp", 500}});
    bag.items = {"a green potion"};
    for (int s = 1; s <= 10; ++s) {
        rng::seed(static_cast<std::uint64_t>(s));
        mage->workout_pattern();
    }
    EXPECT_EQ(bag.items, std::vector<std::string>{"a green potion"});
    EXPECT_FALSE(said_piece("melts into the shadows"));
    EXPECT_FALSE(said_piece("casts bolt"));
}

TEST_F(ActionChoice, an_ally_short_of_magic_for_every_wanted_spell_drinks_a_green_potion) {
    struct Case {
        Json spells;
        Json abilities;
        bool drinks;
    } cases[] = {
        {{"heal", "bolt"}, Json::array(), true},  // bolt wanted, nothing affordable
        {{"heal", "bolt"}, {"vanish"}, false},    // a ready ability makes more than "attack"
        {{"heal"}, Json::array(), false},         // nobody hurt: no spell is wanted
    };
    for (const Case& c : cases) {
        player.allies.clear();
        player.enemies.clear();
        lines.clear();
        monster_ptr mage = ally("Mage", {{"spells", c.spells}, {"abilities", c.abilities}});
        // Zero magic makes both spells unaffordable, so the cases differ in whether a spell is
        // wanted and whether an ability offers another choice. Heal isn't wanted here, as nobody
        // is hurt.
        mage->mp = std::array<int, 2>{0, 10};
        enemy("Orc", {{"hp", 500}});
        bag.items = {"a green potion"};
        rng::seed(3);
        mage->workout_pattern();
        EXPECT_EQ(bag.items.empty(), c.drinks) << c.spells.dump() << c.abilities.dump();
        EXPECT_EQ(said_piece("quaffs a green potion"), c.drinks);
    }
}

TEST_F(ActionChoice, a_potion_gone_from_the_bag_turns_the_drink_into_an_attack) {
    monster_ptr mage = ally("Mage");
    enemy("Orc", {{"hp", 500}});
    // The potion is asked for directly and the test never puts one in the bag. The turn isn't
    // lost: the mage attacks.
    mage->drink_potion("a green potion");
    EXPECT_TRUE(attacked(*mage));
}

TEST_F(ActionChoice,
       a_cooldown_ticks_before_the_choice_so_an_ability_used_is_offered_again_on_the_third_turn) {
    const std::uint64_t seed = test_seeds::drawing(0.75, 1.0);  // the ability, when it is a candidate
    monster_ptr orc = enemy("Orc", {{"abilities", {"vanish"}}});
    // The tick comes first: 1 becomes 0, vanish is offered on this very turn, and using it sets
    // the full 5.
    orc->ability_cooldowns["vanish"] = 1;
    rng::seed(seed);
    orc->workout_pattern();
    EXPECT_TRUE(said_piece("melts into the shadows"));
    EXPECT_EQ(orc->ability_cooldowns["vanish"], 5);

    // Three turns follow from 3: the ticks give 2, then 1, then 0, so vanish is offered on the
    // last one only. Choosing before the tick would delay it by a turn.
    orc->ability_cooldowns["vanish"] = 3;
    std::vector<bool> offered;
    for (int turn = 0; turn < 3; ++turn) {
        lines.clear();
        rng::seed(seed);
        orc->workout_pattern();
        offered.push_back(said_piece("melts into the shadows"));
    }
    EXPECT_EQ(offered, (std::vector<bool>{false, false, true}));
}

TEST_F(ActionChoice, a_combatant_with_no_spells_or_abilities_always_attacks) {
    monster_ptr orc = enemy("Orc");
    for (int s = 1; s <= 5; ++s) {
        rng::seed(static_cast<std::uint64_t>(s));
        lines.clear();
        // The hero is healed before each blow so that Orc's hits don't add up and end the battle.
        player.hp[0] = 30;
        orc->workout_pattern();
        EXPECT_TRUE(attacked(*orc));
    }
}

TEST_F(ActionChoice, a_guard_steps_in_once_and_then_the_guarded_can_be_hit) {
    monster_ptr orc = enemy("Orc", {{"as", 500}});
    monster_ptr first = ally("Brute", {{"hp", 500}});
    monster_ptr second = ally("Squire", {{"hp", 500}});
    ASSERT_TRUE(first_seed_where([&] {
        player.hp = {30, 30};
        // Orc may strike someone other than the hero, so the search sets up both guards and the
        // hero's health again for each seed.
        first->guarding = fighter(player);
        second->guarding = fighter(player);
        orc->do_attack();
        return said("Brute steps in to protect Ayla!");
    }));
    EXPECT_FALSE(first->guarding.lock());
    // One blow uses up one guard. Brute's is spent, while Squire's stays in place for a later
    // attack, without a line of his own.
    EXPECT_EQ(second->guarding.lock(), fighter(player));
    EXPECT_EQ(player.hp[0], 30);
    EXPECT_FALSE(said("Squire steps in to protect Ayla!"));
}

TEST_F(ActionChoice, a_thief_taunts_the_guardian_and_backstabs_only_with_a_blade) {
    ally_entry& thief = hire("thief");
    std::string name = thief.name;
    monster_ptr m = fielded(name);
    m->attack_speed = 500;
    monster_ptr orc = enemy("Orc", {{"hp", 5000}});
    monster_ptr guard = enemy("Guard", {{"hp", 5000}});
    ASSERT_TRUE(first_seed_where([&] {
        // Stepping in spends the guard, so it is renewed for every seed. The taunt is one of three
        // lines, and any of them will do.
        guard->guarding = fighter(orc);
        m->do_attack();
        return said("Guard steps in to protect Orc!") &&
               (said("Too slow, Guard!") || said("Guard, you're finished!") || said("Say goodnight, Guard!"));
    }));

    struct Case {
        std::string weapon;
        bool can_backstab;
    } cases[] = {
        {"a bone dagger", true}, {"a long Blade", false}, {"nothing", false}, {"a kitchen knife", true}};
    for (const Case& c : cases) {
        // The weapon changes on the roster entry while the thief is already fielded, so the attack
        // must read the entry at the moment of the blow. The name decides: dagger and knife
        // qualify, "a long Blade" does not.
        thief.weapon = c.weapon;
        bool seen = false;
        for (int s = 1; s <= 60 && !seen; ++s) {
            lines.clear();
            rng::seed(static_cast<std::uint64_t>(s));
            // An empty reference takes Guard out of the way, so that the blows reach their target
            // and a missing backstab is down to the weapon.
            guard->guarding = fighter_ref();
            m->do_attack();
            seen = line_with("finds an opening and backstabs") != std::string::npos;
        }
        // The loop ends at the first backstab, whereas a weapon that allows none has to get
        // through all sixty seeds without one.
        EXPECT_EQ(seen, c.can_backstab) << c.weapon;
    }
}

TEST_F(ActionChoice, enemies_and_summons_never_shout_or_backstab) {
    monster_ptr wolf = ally("Wolf", {{"hp", 500}});
    monster_ptr orc = enemy("Orc", {{"hp", 500}});
    for (int s = 1; s <= 40; ++s) {
        rng::seed(static_cast<std::uint64_t>(s));
        // Restores the hero so that forty rounds of Orc's blows don't end the battle early.
        player.hp[0] = 30;
        wolf->do_attack();
        orc->do_attack();
    }
    // The lines are not cleared between rounds, so these checks cover all forty at once, for wolf
    // and orc alike.
    for (const char* cry : {"For the party!", "Have at you!", "Stand and fight!"}) EXPECT_FALSE(said(cry));
    EXPECT_EQ(line_with("backstabs"), std::string::npos);
}

}  // namespace
