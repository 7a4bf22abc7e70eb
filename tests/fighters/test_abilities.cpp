// The nineteen combat abilities: each one's cooldown, its effect on counters, hit points, gold and
// sides, its spoken lines and their order, and the fallbacks when it finds nothing to act on.
#include "tests/fighters/fighters_fixture.h"

using namespace fighters_test;

namespace {

class Abilities : public Fighters {
  protected:
    // Turns the position line_with gives, or npos, into a yes or no. Suited to lines whose speaker
    // depends on the seed, where just a fragment is known beforehand.
    bool said_piece(const std::string& piece) const { return line_with(piece) != std::string::npos; }
};

// The table has twenty rows for nineteen registered abilities: the last, "calm", is the unknown
// one and gets the default of 3. The size check makes anyone who registers another ability come
// here and add its row.
TEST_F(Abilities, every_ability_sets_its_own_cooldown_and_an_unknown_one_gets_three_and_a_plain_attack) {
    const std::vector<std::pair<std::string, int>> table = {
        {"intimidate", 4},     {"guard", 3},         {"rally", 5},        {"group_intimidate", 6},
        {"finishing_blow", 6}, {"steal", 4},         {"feint", 4},        {"vanish", 5},
        {"improved_steal", 4}, {"assassinate", 6},   {"aimed_shot", 3},   {"crippling_shot", 4},
        {"volley", 5},         {"piercing_shot", 6}, {"summon_beast", 5}, {"double_summon", 8},
        {"charm", 6},          {"bulk_order", 5},    {"free_sample", 4},  {"calm", 3}};
    ASSERT_EQ(ABILITY_COOLDOWNS().size(), 19u);
    for (const auto& [name, turns] : table) {
        // Both sides are rebuilt for every row because some abilities, charm among them, change
        // who stands where. Otherwise one row would inherit the sides and counters left by the row
        // before.
        player.allies.clear();
        player.enemies.clear();
        player.hp = {30, 30};
        monster_ptr user = ally("Scout", {{"hp", 500}});
        enemy("Orc", {{"hp", 500}});
        enemy("Imp", {{"hp", 500}});
        user->do_ability(name, user->opposing_side(), user->own_side());
        EXPECT_EQ(user->ability_cooldowns[name], turns) << name;
    }
    // Clearing the lines ties the "Scout hits " check to this one call. Scout is the one the last
    // row fielded, and the target is left out of the check since either foe may be struck.
    lines.clear();
    monster_ptr user = player.allies[0];
    user->do_ability("calm", user->opposing_side(), user->own_side());
    EXPECT_TRUE(said_piece("Scout hits "));
}

TEST_F(Abilities, intimidate_feint_and_crippling_shot_prefer_an_unaffected_opponent_and_renew_to_full) {
    struct Case {
        std::string ability;
        // A pointer to a const member function that returns a mutable int&, so one loop can both
        // set and read whichever counter the case is about. It works through the fighter handle,
        // not on the monster itself.
        int& (fighter::*counter)() const;
        std::string line;
    } cases[] = {{"intimidate", &fighter::intimidated, "Scout intimidates Imp!"},
                 {"feint", &fighter::feinted, "Scout feints, throwing Imp off balance!"},
                 {"crippling_shot", &fighter::crippled, "Scout's shot cripples Imp's defenses!"}};
    for (const Case& c : cases) {
        player.enemies.clear();
        player.allies.clear();
        monster_ptr user = ally("Scout");
        fighter orc = enemy("Orc");
        fighter imp = enemy("Imp");
        for (int s = 1; s <= 8; ++s) {
            // Both counters are set again for every seed, because the call before leaves Imp at 3
            // and then no opponent would be unaffected. With Orc at 2 and Imp at 0, each of the
            // eight seeds has to pick Imp.
            rng::seed(static_cast<std::uint64_t>(s));
            (orc.*c.counter)() = 2;
            (imp.*c.counter)() = 0;
            lines.clear();
            user->do_ability(c.ability, user->opposing_side(), user->own_side());
            EXPECT_EQ((imp.*c.counter)(), 3) << c.ability;
            EXPECT_EQ((orc.*c.counter)(), 2) << c.ability;
            EXPECT_TRUE(said(c.line)) << c.ability;
        }
        (orc.*c.counter)() = 1;
        (imp.*c.counter)() = 2;
        // Now nobody is unaffected, so either foe may be chosen. The counter is set to 3 and not
        // added to: Orc would otherwise go from 1 to 4, and Imp from 2 to 5.
        user->do_ability(c.ability, user->opposing_side(), user->own_side());
        EXPECT_TRUE((orc.*c.counter)() == 3 || (imp.*c.counter)() == 3) << c.ability;
        // The bound shows that just one foe was renewed: Orc renewed gives 3 + 2 = 5, Imp renewed
        // gives 1 + 3 = 4, while both renewed would give 6.
        EXPECT_LE((orc.*c.counter)() + (imp.*c.counter)(), 5) << c.ability;
    }
}

TEST_F(Abilities, group_intimidate_rally_and_vanish_set_their_counters_on_whole_sides_or_the_user) {
    monster_ptr user = ally("Scout");
    monster_ptr tam = ally("Tam");
    monster_ptr orc = enemy("Orc");
    monster_ptr imp = enemy("Imp");
    user->do_ability("group_intimidate", user->opposing_side(), user->own_side());
    // The sum stands for 3 on each of the two foes; a call that reached one of them would leave 3.
    EXPECT_EQ(orc->intimidated + imp->intimidated, 6);
    EXPECT_TRUE(said("Scout intimidates the whole enemy line!"));
    user->do_ability("rally", user->opposing_side(), user->own_side());
    // The hero is part of an ally's own side, so a rally called by Scout has to reach the hero as
    // well as Scout and Tam.
    EXPECT_EQ(player.rallied, 3);
    EXPECT_EQ(user->rallied + tam->rallied, 6);
    EXPECT_TRUE(said("Scout rallies the party!"));
    // Vanish works on its user and not on the sides passed in. An enemy uses it here, with
    // opposing_side() and own_side() taken from its own point of view.
    orc->do_ability("vanish", orc->opposing_side(), orc->own_side());
    EXPECT_EQ(orc->evading, 3);
    EXPECT_TRUE(said("Orc melts into the shadows, harder to hit!"));
}

TEST_F(Abilities, guard_shields_the_most_hurt_other_member_the_hero_first_on_a_tie) {
    monster_ptr user = ally("Scout");
    enemy("Orc");
    // The own side is passed by hand as Scout alone. own_side() would include the hero and there
    // would be somebody to guard, so the fallback line would not be reached.
    user->do_ability("guard", user->opposing_side(), std::vector<fighter>{user});
    EXPECT_TRUE(said("Scout has no one else to guard."));
    EXPECT_FALSE(user->guarding.lock());

    monster_ptr tam = ally("Tam", {{"hp", 100}});
    // Hero and Tam share a maximum of 100, so 40 against 50 makes Tam the more hurt, whether hurt
    // is measured in points or as a share.
    player.hp = {50, 100};
    tam->hp[0] = 40;
    user->do_ability("guard", user->opposing_side(), user->own_side());
    EXPECT_EQ(user->guarding.lock(), fighter(tam));
    EXPECT_TRUE(said("Scout moves to guard Tam!"));
    // Tam at 50 of 100 now ties with the hero, and the tie goes to the hero. The same call shows
    // that a new guard replaces the old one: Scout leaves Tam without any step to release him.
    tam->hp[0] = 50;
    user->do_ability("guard", user->opposing_side(), user->own_side());
    EXPECT_EQ(user->guarding.lock(), fighter(player));
}

TEST_F(Abilities, the_heavy_strikes_multiply_the_rolled_damage_and_truncate) {
    // Attack 10 against defence 10 rolls 1 or 2 before the multiplier.
    struct Case {
        std::string ability;
        // Damage allowed for a rolled 1 and a rolled 2. For finishing_blow these fit a factor of
        // 2.5: 1 gives 2.5, cut to 2, and 2 gives 5. A critical doubles after the cut, hence 4 and
        // 10; doubling first would turn 2.5 into 5. An empty list means no critical may occur.
        std::vector<int> hits, criticals;
        std::string line;
    } cases[] = {
        {"finishing_blow", {2, 5}, {4, 10}, "Scout winds up a devastating blow against Orc!"},
        {"assassinate", {3, 6}, {}, "Scout moves in for a killing strike against Orc!"},
        {"aimed_shot", {1, 2}, {2, 4}, "Scout takes careful aim at Orc!"},
        {"volley", {0, 1}, {0, 2}, "Scout looses a volley of arrows!"},
    };
    for (const Case& c : cases) {
        bool saw_critical = false, saw_hit = false;
        for (int s = 1; s <= 60; ++s) {
            player.enemies.clear();
            player.allies.clear();
            lines.clear();
            rng::seed(static_cast<std::uint64_t>(s));
            monster_ptr user = ally("Scout", {{"ap", 10}});
            monster_ptr orc = enemy("Orc", {{"hp", 500}, {"def", 10}});
            user->do_ability(c.ability, user->opposing_side(), user->own_side());
            EXPECT_TRUE(said(c.line)) << c.ability;
            int dealt = 500 - orc->hp[0];
            bool critical = said("Excellent move!");
            // For the other strikes a hit deals at least 1, so zero without a critical can be
            // skipped as a miss. A volley's reduced damage can truncate to 0, so zero stays in and
            // is checked against its list.
            if (dealt == 0 && !critical && c.ability != "volley") continue;  // a miss
            const std::vector<int>& allowed = critical ? c.criticals : c.hits;
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), dealt), allowed.end())
                << c.ability << " dealt " << dealt << (critical ? " on a critical" : "");
            (critical ? saw_critical : saw_hit) = true;
        }
        EXPECT_TRUE(saw_hit) << c.ability;
        // Works in both directions: the strikes with a critical list must show one within the
        // sixty seeds, and assassinate, whose list is empty, must show none.
        EXPECT_EQ(saw_critical, !c.criticals.empty()) << c.ability;
    }
}

TEST_F(Abilities, an_assassination_never_rolls_to_hit_and_always_finds_its_opening) {
    for (int s = 1; s <= 40; ++s) {
        player.enemies.clear();
        player.allies.clear();
        lines.clear();
        // The recorded sounds are cleared for each seed along with the lines, so the count below
        // belongs to this one strike.
        mixer::clear_recorded();
        rng::seed(static_cast<std::uint64_t>(s));
        monster_ptr user = ally("Scout");
        // The target's speed of 5000 is there to defeat any roll to hit. Since Orc still loses hit
        // points under all forty seeds, the strike can't have rolled.
        monster_ptr orc = enemy("Orc", {{"hp", 500}, {"as", 5000}});
        user->do_ability("assassinate", user->opposing_side(), user->own_side());
        EXPECT_LT(orc->hp[0], 500);
        EXPECT_TRUE(said("Scout finds a perfect opening!"));
        // Adding the three counts lets one comparison rule out both miss sounds and the critical
        // sound.
        EXPECT_EQ(plays_of("sfx/miss1.ogg") + plays_of("sfx/miss2.ogg") + plays_of("sfx/critical.ogg"), 0u);
    }
}

TEST_F(Abilities, a_piercing_shot_counts_half_the_defence_and_never_does_less_than_one) {
    ASSERT_TRUE(first_seed_where([&] {
        player.enemies.clear();
        player.allies.clear();
        monster_ptr user = ally("Scout", {{"ap", 1}, {"as", 500}});
        // Even half of a defence of 40 is 20, far above an attack of 1, so the minimum decides the
        // damage and not the subtraction.
        monster_ptr orc = enemy("Orc", {{"hp", 500}, {"def", 40}});
        user->do_ability("piercing_shot", user->opposing_side(), user->own_side());
        // Misses and criticals are both passed over: a miss proves nothing about damage, and a
        // critical would raise the minimum of 1. The checks below read the state left by the seed
        // that was accepted.
        return orc->hp[0] < 500 && !said("Excellent move!");
    }));
    EXPECT_TRUE(said("Scout's shot pierces straight through Orc's defenses!"));
    EXPECT_EQ(player.enemies[0]->hp[0], 499);
}

TEST_F(Abilities, a_volley_shoots_every_opponent_once) {
    ASSERT_TRUE(first_seed_where([&] {
        player.enemies.clear();
        player.allies.clear();
        // An attack of 40 keeps the volley's reduced damage from truncating to 0, which the
        // predicate would take for a miss.
        monster_ptr user = ally("Scout", {{"ap", 40}, {"as", 500}});
        for (const char* n : {"Orc", "Imp", "Rat"}) enemy(n, {{"hp", 500}});
        user->do_ability("volley", user->opposing_side(), user->own_side());
        return std::all_of(player.enemies.begin(), player.enemies.end(),
                           [](const monster_ptr& m) { return m->hp[0] < 500; });
    }));
    // The opening line belongs to the call and not to each arrow: three targets, one line.
    EXPECT_EQ(times_said("Scout looses a volley of arrows!"), 1u);
}

TEST_F(Abilities, a_volley_stops_when_a_counter_blow_has_won_the_battle) {
    player.hp = {500, 500};
    ally_entry& guard = hire("fighter");
    ally_entry& other = hire("fighter");
    fielded(guard.name);
    fielded(other.name);
    // The victory summary of every battle won on the way waits for a key.
    for (int k = 0; k < 400; ++k)
        keys->when([this] { return !lines.empty() && lines.back() == "Press any key to continue."; })
            .press(SDLK_SPACE);
    ASSERT_TRUE(first_seed_where([&] {
        player.enemies.clear();
        // The search may fight many battles before a seed fits, so the hero and both allies are
        // restored each time; wounds from earlier seeds would otherwise add up.
        player.hp = {500, 500};
        for (const monster_ptr& a : player.allies) a->hp = {500, 500};
        // With one hit point, a single counter that does damage kills the archer, and as the only
        // enemy its death wins the battle. Zero xp and gold keep the victories won during the
        // search from paying anything out.
        monster_ptr archer = enemy("Archer", {{"hp", 1}, {"ap", 40}, {"as", 500}, {"xp", 0}, {"gold", 0}});
        archer->do_ability("volley", archer->opposing_side(), archer->own_side());
        // The first of the two allies strikes back, so the second still stands to be shot at.
        return line_with(guard.name + " counters!") != std::string::npos && player.enemies.empty();
    }));
    // The dead archer's arrow that was countered lands on no one, and no arrow follows it.
    const std::size_t counter = line_with(guard.name + " counters!");
    std::size_t arrows = 0;
    // Starts after the counter's line, since arrows that landed earlier in the volley are allowed.
    // From there on, no damage by the archer may be reported.
    for (std::size_t i = counter + 1; i < lines.size(); ++i)
        if (lines[i].find("Archer's attack caused") != std::string::npos) ++arrows;
    EXPECT_EQ(arrows, 0u) << "arrows after the battle was won";
}

// A combatant that a counter-blow kills in the middle of its own turn does nothing more, though the
// battle goes on: its bite lands on no one and its volley stops.
TEST_F(Abilities, a_combatant_killed_by_a_counter_in_its_own_turn_lands_nothing_more) {
    struct Case {
        std::string label;
        Json abilities;
        std::string sign;  // the line that shows the turn took this way
    } cases[] = {
        {"a bite", Json::array(), "Wolf hits "},
        {"a volley", {"volley"}, "Wolf looses a volley of arrows!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        monster_ptr wolf;
        ASSERT_TRUE(first_seed_where([&] {
            // Each seed hires two new fighters, so without a full reset the roster would grow with
            // every attempt.
            reset_game_state();
            player.hp = {500, 500};
            for (int i = 0; i < 2; ++i) fielded(hire("fighter").name)->hp = {500, 500};
            wolf = enemy("Wolf", {{"hp", 1}, {"ap", 5}, {"as", 500}, {"abilities", c.abilities}});
            // A second enemy that outlives the wolf. Without it the wolf's death would win the
            // battle, and the turn would end for that reason instead of because the wolf is dead.
            enemy("Orc", {{"hp", 500}});
            // The whole turn is run, so the wolf chooses its own action. That is why the predicate
            // also asks for the case's sign: a wolf that has volley may still choose to bite.
            wolf->workout_pattern();
            return line_with(" counters!") != std::string::npos && line_with(c.sign) != std::string::npos &&
                   wolf->hp[0] == 0;
        }));
        EXPECT_FALSE(player.enemies.empty()) << "the battle goes on";
        const std::size_t dead = line_with("Wolf is DEAD!");
        // This has to stop the case, because npos + 1 wraps to 0 and the loop below would then
        // scan the lines from before the death as well.
        ASSERT_NE(dead, std::string::npos);
        for (std::size_t i = dead + 1; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].find("Wolf's attack caused"), std::string::npos)
                << "after its death: " << lines[i];
    }
}

TEST_F(Abilities, a_steal_takes_a_share_of_the_gold_for_the_bag_and_every_living_purse) {
    struct Case {
        std::string ability;
        int gold;
        // What leaves a purse of 4: steal takes half, 2, and improved_steal three quarters, 3.
        int taken;
    } cases[] = {{"steal", 4, 2}, {"improved_steal", 4, 3}};
    for (const Case& c : cases) {
        reset_game_state();
        player.hp = {30, 30};
        ally_entry& thief = hire("thief");
        ally_entry& other = hire("fighter");
        monster_ptr user = fielded(thief.name);
        fielded(other.name);
        monster_ptr orc;
        ASSERT_TRUE(first_seed_where([&] {
            player.enemies.clear();
            orc = enemy("Orc", {{"gold", c.gold}});
            bag.gold = 0;
            // Both purses and the bag start from zero for every seed, so the sums checked
            // afterwards come from a single theft.
            thief.gold = other.gold = Number(0);
            user->do_ability(c.ability, user->opposing_side(), user->own_side());
            // A failed attempt leaves Orc's gold at 4, so any drop marks the seed where the theft
            // worked.
            return orc->gold < c.gold;
        }));
        EXPECT_EQ(orc->gold, c.gold - c.taken);
        EXPECT_EQ(bag.gold, c.taken);
        EXPECT_EQ(thief.gold->as_int(), c.taken);
        // The amount is credited in full to each and not divided: when 2 gold is stolen, the bag,
        // the thief and the fighter who did nothing all gain 2.
        EXPECT_EQ(other.gold->as_int(), c.taken);
        EXPECT_TRUE(said(thief.name + " steals " + std::to_string(c.taken) + " gold from Orc!"));
    }
}

TEST_F(Abilities, a_steal_from_a_purse_too_small_to_share_always_fails) {
    monster_ptr user = ally("Scout");
    // Half of 1 truncates to 0, so there is nothing to take whatever is rolled.
    monster_ptr orc = enemy("Orc", {{"gold", 1}});
    for (int s = 1; s <= 30; ++s) {
        rng::seed(static_cast<std::uint64_t>(s));
        user->do_ability("steal", user->opposing_side(), user->own_side());
    }
    EXPECT_EQ(orc->gold, 1);
    EXPECT_TRUE(said("Scout tries to steal from Orc, but comes up empty."));
}

TEST_F(Abilities, charm_turns_a_foe_with_a_chance_that_grows_as_it_is_hurt) {
    monster_ptr user = ally("Scout");
    user->do_ability("charm", user->opposing_side(), user->own_side());  // nobody to charm
    // The cooldown is set even though there was nobody to charm; an ability that finds no target
    // is still spent.
    EXPECT_EQ(user->ability_cooldowns["charm"], 6);

    auto rate = [&](int hp) {
        int won = 0;
        for (int s = 1; s <= 400; ++s) {
            player.enemies.clear();
            // Puts the party back to Scout alone, dropping any foe charmed under an earlier seed,
            // so the size of 2 below means one new member.
            player.allies = {user};
            rng::seed(static_cast<std::uint64_t>(s));
            monster_ptr a = enemy("Orc", {{"hp", 40}});
            monster_ptr b = enemy("Imp", {{"hp", 40}});
            // Lowers current hit points and leaves the maximum at 40, so rate(10) measures foes at
            // a quarter of their health. Both get the same value, so it doesn't matter which one
            // is picked.
            a->hp[0] = b->hp[0] = hp;
            user->do_ability("charm", user->opposing_side(), user->own_side());
            if (player.enemies.size() == 1) {
                ++won;
                EXPECT_EQ(player.allies.size(), 2u);
                EXPECT_EQ(player.allies.back()->side, "ally");
            }
        }
        return won / 400.0;
    };
    // Over 400 trials a chance of 0.3 has a standard deviation near 0.023, so 0.07 is about three
    // of them. The seeds are fixed, so the result moves only when the code's use of its draws
    // does.
    EXPECT_NEAR(rate(40), 0.3, 0.07);
    EXPECT_NEAR(rate(10), 0.6, 0.07);
    EXPECT_TRUE(said_piece(" is charmed, and fights alongside the party for the rest of this battle!"));
    EXPECT_TRUE(said_piece(" resists the charm!"));
}

TEST_F(Abilities, a_supply_order_costs_a_foe_its_next_turn_unless_it_resists_sleep) {
    struct Case {
        Json resistances;
        int sleeping;
        // The order raises sleep to at least one turn and never shortens it: 0 becomes 1, and 3
        // stays 3. Resistance to sleep leaves 0 as it is.
        int after;
        std::string line;
    } cases[] = {
        {Json::array(), 0, 1,
         "Orc completely loses track of what they were doing, and misses their next turn!"},
        {Json::array(), 3, 3,
         "Orc completely loses track of what they were doing, and misses their next turn!"},
        {{"sleep"}, 0, 0, "Orc tunes it out completely."},
    };
    for (const Case& c : cases) {
        player.enemies.clear();
        lines.clear();
        monster_ptr user = ally("Boss");
        monster_ptr orc = enemy("Orc", {{"resistances", c.resistances}});
        orc->sleeping = c.sleeping;
        user->do_ability("bulk_order", user->opposing_side(), user->own_side());
        EXPECT_EQ(orc->sleeping, c.after);
        EXPECT_TRUE(said("Boss launches into an extremely long supply order!"));
        EXPECT_TRUE(said(c.line));
    }
}

TEST_F(Abilities, a_free_sample_refreshes_the_most_hurt_up_to_the_maximum) {
    monster_ptr user = ally("Boss", {{"hp", 100}});
    enemy("Orc");
    user->do_ability("free_sample", user->opposing_side(), user->own_side());
    EXPECT_TRUE(said("Boss offers everyone a free sample, but nobody needs one right now!"));
    // The hero lacks 1 of 30 and Boss 5 of 100, so Boss is worse off both in points and as a
    // share. The giver may therefore be the one who receives.
    player.hp = {29, 30};
    user->hp[0] = 95;
    user->do_ability("free_sample", user->opposing_side(), user->own_side());
    EXPECT_EQ(user->hp[0], 100);
    // One member is served per call, so the hero keeps the missing point.
    EXPECT_EQ(player.hp[0], 29);
    EXPECT_TRUE(said("Boss gives Boss a free sample of lemonade, restoring a little HP!"));
}

TEST_F(Abilities, a_beast_summon_from_an_empty_pool_fizzles_once_per_call) {
    monster_ptr user = ally("Caller");
    enemy("Orc");
    user->do_ability("double_summon", user->opposing_side(), user->own_side());
    // double_summon makes two separate attempts, and the first one's failure doesn't stop the
    // second, hence two lines.
    EXPECT_EQ(times_said("Caller's summoning fizzles -- nothing answers the call."), 2u);
    EXPECT_EQ(player.allies.size(), 1u);
}

TEST_F(Abilities, a_roster_allys_own_line_comes_before_the_narrators_and_others_say_none) {
    ally_entry& fighter_entry = hire("fighter");
    monster_ptr user = fielded(fighter_entry.name);
    enemy("Orc");
    user->do_ability("intimidate", user->opposing_side(), user->own_side());
    std::size_t narrator = line_with(" intimidates Orc!");
    ASSERT_NE(narrator, std::string::npos);
    // Guards the index below: with the narrator first, narrator - 1 would wrap around.
    ASSERT_GE(narrator, 1u);
    const std::vector<std::string> shouts = {"Back off!", "You don't want this fight!", "Stand down!"};
    EXPECT_NE(std::find(shouts.begin(), shouts.end(), lines[narrator - 1]), shouts.end());

    lines.clear();
    monster_ptr wolf = ally("Wolf");
    wolf->do_ability("intimidate", wolf->opposing_side(), wolf->own_side());
    // Wolf is fielded without being hired, so it has no roster entry and no shout; the narrator's
    // line is the only one.
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
