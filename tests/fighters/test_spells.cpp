// The fighters' own spells: prayers for the whole side, summons by tier with their backfire, the
// necromancer's calls, drain fractions, banishing, and elemental tree spells by spell power.
#include "tests/fighters/fighters_fixture.h"

using namespace fighters_test;

namespace {

// Several tests rewrite figures in the shared spell tables first, so that the expected numbers
// follow from values visible in the test and not from the game's balance.
class Spells : public Fighters {
  protected:
    // The spell_list record of `name`, changed in place for the test.
    static Json& spell(const std::string& name) {
        // The records are held by pointer and the result is a reference, so a write through it
        // changes the very spell the fighters cast. An unknown name throws, which keeps a misspelt
        // one from passing unnoticed.
        for (const Record& r : tables::spell_list)
            if (r->value("name", Json()) == name) return *r;
        throw std::runtime_error("no spell " + name);
    }
    // Summoning picks from a pool by tier, so a creature needs this field on top of the usual
    // record.
    static Record tiered(const std::string& name, int tier) {
        return make_record(record(name, {{"tier", tier}}));
    }
};

TEST_F(Spells, a_prayer_heals_every_living_member_up_to_its_maximum_and_stops_the_magic_at_zero) {
    spell("pray")["effects"] = {"hp", 12};
    spell("pray")["cost"] = 5;
    ally_entry& healer = hire("healer");
    monster_ptr priest = fielded(healer.name);
    // The priest has 3 MP for a prayer that costs 5. The prayer still works and the magic stops at
    // 0 instead of going to -2.
    priest->mp = std::array<int, 2>{3, 20};
    monster_ptr tam = ally("Tam");
    monster_ptr fallen = ally("Wren");
    enemy("Orc");
    // 28 + 12 would be 40, so the hero stops at 30, while Tam goes from 1 to 13 without reaching a
    // limit. Wren at 0 HP must not be brought back.
    player.hp = {28, 30};
    tam->hp[0] = 1;
    fallen->hp[0] = 0;
    priest->do_prayer(priest->own_side(), "pray");
    EXPECT_EQ((*priest->mp)[0], 0);
    EXPECT_EQ(player.hp[0], 30);
    EXPECT_EQ(tam->hp[0], 13);
    EXPECT_EQ(priest->hp[0], priest->hp[1]);
    EXPECT_EQ(fallen->hp[0], 0);
    std::size_t own = line_with(" prays, and the whole party feels a little better.");
    ASSERT_NE(own, std::string::npos);
    const std::vector<std::string> blessings = {"The divine watches over us!", "Grant us your strength!",
                                                "Blessings upon this party!"};
    // The blessing is the line just before the announcement. Both ASSERTs protect the index own -
    // 1, which would wrap round if the announcement came first.
    ASSERT_GE(own, 1u);
    EXPECT_NE(std::find(blessings.begin(), blessings.end(), lines[own - 1]), blessings.end());
}

TEST_F(Spells, an_enemy_prays_for_free_and_without_a_line_of_its_own) {
    monster_ptr shaman = enemy("Shaman");
    monster_ptr orc = enemy("Orc");
    ally("Tam");
    orc->hp[0] = 2;
    shaman->do_prayer(shaman->own_side(), "benediction");
    EXPECT_EQ(orc->hp[0], 20);
    // Comparing the whole list proves that nothing else was spoken, so an enemy gets no blessing
    // line. The sound is likewise played once, although two fighters are on that side.
    EXPECT_EQ(lines, std::vector<std::string>{
                         narrator_case("Shaman prays, and the whole party feels a little better.")});
    EXPECT_EQ(plays_of("sfx/spell.ogg"), 1u);
}

TEST_F(Spells, a_summon_takes_the_callers_tier_steps_down_when_it_must_and_fizzles_above_the_pool) {
    std::vector<Record> low = {tiered("Wolf", 1)};
    std::vector<Record> mixed = {tiered("Wolf", 1), tiered("Bear", 2)};
    std::vector<Record> high = {tiered("Wyrm", 3)};
    monster_ptr stranger = enemy("Shaman");
    ally_entry& caller = hire("monster_caller", 11);
    monster_ptr summoner = fielded(caller.name);

    // A level 1 caller gets the Wolf even though a Bear is in the pool. At level 11 the Bear
    // comes, and the Wolf answers only when the pool has nothing higher.
    EXPECT_EQ(stranger->summon_creature(mixed, false)->dict["name"], "Wolf");  // not in the roster: level 1
    EXPECT_EQ(summoner->summon_creature(mixed, false)->dict["name"], "Bear");
    EXPECT_EQ(summoner->summon_creature(low, false)->dict["name"], "Wolf");
    // The level is changed on the roster entry after the combatant was made, so the summon must
    // look it up at the moment of the call. The search goes down in tiers but never up: a pool
    // with just tier 3 gives null, as does an empty pool.
    caller.level = Number(5);
    EXPECT_EQ(summoner->summon_creature(high, false), nullptr);
    EXPECT_TRUE(said(caller.name + "'s summoning fizzles -- nothing answers the call."));
    EXPECT_EQ(summoner->summon_creature({}, false), nullptr);
}

TEST_F(Spells, a_summon_without_backfire_draws_nothing_for_it_and_always_joins_the_party) {
    std::vector<Record> pool = {tiered("Wolf", 1)};
    monster_ptr caller = ally("Caller");
    // If the three in ten chance of backfire applied here, sixty calls in a row without one would
    // have odds of about 5 in ten billion, so a single enemy Wolf means the flag was ignored.
    for (int s = 1; s <= 60; ++s) {
        rng::seed(static_cast<std::uint64_t>(s));
        EXPECT_EQ(caller->summon_creature(pool, false)->side, "ally");
    }
    EXPECT_TRUE(player.enemies.empty());
    monster_ptr wolf = player.allies.back();
    ASSERT_TRUE(wolf);
    EXPECT_EQ(wolf->side, "ally");
    EXPECT_EQ(player.allies.back(), wolf);
    EXPECT_TRUE(said("Caller calls forth Wolf to fight alongside the party!"));

    // Both wolves come from one pool record. Hurting the twin must leave the first wolf and the
    // record at 20, otherwise later summons would arrive already wounded.
    monster_ptr twin = caller->summon_creature(pool, false);
    twin->take_damage(5, std::nullopt, fighter(player));
    EXPECT_EQ(wolf->hp[0], 20);
    EXPECT_EQ((*pool[0])["hp"], 20);
}

TEST_F(Spells, a_summon_allowed_to_backfire_turns_against_the_party_about_three_times_in_ten) {
    // With a single adjective to draw from, the turned creature's full name is certain to be "a
    // grey Wolf".
    std::vector<Record> pool = {make_record(record("Wolf", {{"tier", 1}, {"adjectives", {"grey"}}}))};
    monster_ptr caller = ally("Caller");
    int turned = 0;
    for (int s = 1; s <= 400; ++s) {
        rng::seed(static_cast<std::uint64_t>(s));
        // Emptying the list on each pass lets the check below demand that the turned wolf is the
        // one and only enemy.
        player.enemies.clear();
        monster_ptr wolf = caller->summon_creature(pool, true);
        if (wolf->side == "enemy") {
            ++turned;
            EXPECT_EQ(player.enemies, std::vector<monster_ptr>{wolf});
            EXPECT_EQ(wolf->name, "a grey Wolf");
        }
    }
    // About 120 of the 400 calls should turn, and 92 to 148 are accepted. The seeds are fixed, so
    // the result changes only when the odds or the order of random draws do.
    EXPECT_NEAR(turned / 400.0, 0.3, 0.07);
    EXPECT_TRUE(said("Something goes wrong -- a grey Wolf turns against the party!"));
}

TEST_F(Spells, a_necromancers_call_pays_once_and_summons_the_spells_count_from_the_undead) {
    spell("mass_summon_undead")["effects"] = {"summon", 3};
    spell("mass_summon_undead")["cost"] = 20;
    monster_ptr necro = ally("Necro");
    necro->mp = std::array<int, 2>{25, 30};
    enemy("Orc");
    // An empty pool makes all three summons fail. The price is still taken, and only once: 25 - 20
    // = 5, where paying for each creature would have emptied the magic.
    tables::undead_monster_pool.clear();
    necro->do_necro_summon("mass_summon_undead");
    EXPECT_EQ((*necro->mp)[0], 5);
    EXPECT_EQ(times_said("Necro's summoning fizzles -- nothing answers the call."), 3u);

    tables::undead_monster_pool = {tiered("Skeleton", 1)};
    // The remaining 5 MP do not cover the cost of 20, yet the call goes through and stops at 0.
    // Necro and three skeletons make four allies, and the single enemy shows that none of them
    // turned.
    necro->do_necro_summon("mass_summon_undead");
    EXPECT_EQ((*necro->mp)[0], 0);
    EXPECT_EQ(player.allies.size(), 4u);
    EXPECT_EQ(player.enemies.size(), 1u);
}

TEST_F(Spells, drain_spells_heal_the_caster_by_their_share_of_the_damage_handed_over) {
    // Resistance halves and weakness doubles, then Soul Drain returns half and Shadow Bolt two
    // fifths, all rounded down: 7 becomes 3 and gives back 1, 10 becomes 20 and gives back 8. In
    // the last row the share is taken from the full 16, not from the 3 HP the target had left.
    struct Case {
        std::string spell;
        int base;
        Json resistances, weaknesses;
        int target_hp;
        int caster_hp;
        int dealt;
        int drained;
    } cases[] = {
        {"soul_drain", 7, {"soul_drain"}, Json::array(), 20, 10, 3, 1},
        {"shadow_bolt", 2, {"shadow_bolt"}, Json::array(), 20, 10, 1, 0},
        {"shadow_bolt", 10, Json::array(), {"shadow_bolt"}, 20, 10, 20, 8},
        {"soul_drain", 16, Json::array(), Json::array(), 3, 20, 16, 8},  // kills, caster already full
    };
    for (const Case& c : cases) {
        player.enemies.clear();
        player.allies.clear();
        lines.clear();
        // The table stores damage as a negative change of HP, hence the minus sign.
        spell(c.spell)["effects"] = {"hp", -c.base};
        monster_ptr necro = ally("Necro");
        necro->hp[0] = c.caster_hp;
        monster_ptr orc = enemy("Orc", {{"resistances", c.resistances}, {"weaknesses", c.weaknesses}});
        // A fallen opponent stands beside the Orc, so a spell that could choose a target with 0 HP
        // would miss the expected one.
        enemy("Imp")->hp[0] = 0;
        orc->hp[0] = c.target_hp;
        necro->do_drain_spell(c.spell, necro->opposing_side());
        EXPECT_EQ(orc->hp[0], std::max(0, c.target_hp - c.dealt)) << c.spell << c.base;
        EXPECT_EQ(necro->hp[0], std::min(20, c.caster_hp + c.drained)) << c.spell << c.base;
        std::string spaced = c.spell == "soul_drain" ? "soul drain" : "shadow bolt";
        EXPECT_TRUE(said("Necro casts " + spaced + " on Orc!"));
        // The line depends on the amount drained, not on what the caster gains. It is absent for
        // 0, but a caster at full health still hears that 8 HP were drained.
        EXPECT_EQ(said("Necro drains " + std::to_string(c.drained) + " HP from Orc!"), c.drained > 0);
    }
}

TEST_F(Spells, a_roster_casters_drain_line_is_the_spell_capitalised) {
    ally_entry& entry = hire("necromancer", 9);
    monster_ptr necro = fielded(entry.name);
    enemy("Orc");
    necro->do_drain_spell("shadow_bolt", necro->opposing_side());
    std::size_t cast = line_with(" casts shadow bolt on Orc!");
    ASSERT_NE(cast, std::string::npos);
    ASSERT_GE(cast, 1u);
    // Only the first letter of the whole name is raised, unlike the title case used when an ally
    // lists its spells.
    EXPECT_EQ(lines[cast - 1], "Shadow bolt!");
}

TEST_F(Spells, a_banish_needs_two_opponents_spares_the_unbanishable_and_works_four_times_in_ten) {
    monster_ptr priest = ally("Priest");
    // Against a lone opponent the banish turns into an ordinary attack, so the battle cannot be
    // ended this way.
    enemy("Orc");
    priest->do_banish(priest->opposing_side());
    EXPECT_TRUE(line_with("Priest hits ") != std::string::npos);
    EXPECT_EQ(line_with("'s recall!"), std::string::npos);

    int gone = 0;
    for (int s = 1; s <= 400; ++s) {
        player.enemies.clear();
        rng::seed(static_cast<std::uint64_t>(s));
        enemy("Orc");
        enemy("Imp");
        priest->do_banish(priest->opposing_side());
        // One enemy left out of two means that exactly one was removed. Around 160 of the 400
        // tries should do so, and 132 to 188 are accepted.
        if (player.enemies.size() == 1) ++gone;
    }
    EXPECT_NEAR(gone / 400.0, 0.4, 0.07);
    EXPECT_TRUE(line_with(" is pulled from the battle, banished without a trace!") != std::string::npos);

    for (int s = 1; s <= 30; ++s) {
        player.enemies.clear();
        rng::seed(static_cast<std::uint64_t>(s));
        // Both carry the flag, so there is no valid target. At four in ten, thirty failures in a
        // row would happen by luck about twice in ten million.
        enemy("Orc", {{"no_banish", true}});
        enemy("Imp", {{"no_banish", true}});
        priest->do_banish(priest->opposing_side());
        EXPECT_EQ(player.enemies.size(), 2u);
    }
}

TEST_F(Spells, an_elemental_spell_scales_with_spell_power_and_never_does_less_than_one) {
    ALL_MAGE_SPELLS["ember"]["power"] = 1.5;
    // 5 x 1.5 = 7.5 is cut to 7 before anything else, so weakness gives 14 and not 15, and
    // resistance gives 3. Without spell power the base is raised to 1, and this happens before the
    // traits are applied: weakness makes it 2 and resistance halves it to 0.
    struct Case {
        std::optional<double> spell_power;
        Json resistances, weaknesses;
        int dealt;
        std::string remark;
    } cases[] = {
        {5, Json::array(), Json::array(), 7, ""},
        {5, Json::array(), {"ember"}, 14, "Orc is especially vulnerable to this!"},
        {5, {"ember"}, Json::array(), 3, "Orc resists some of the damage!"},
        {std::nullopt, Json::array(), Json::array(), 1, ""},
        {std::nullopt, Json::array(), {"ember"}, 2, ""},
        {std::nullopt, {"ember"}, Json::array(), 0, ""},
    };
    for (const Case& c : cases) {
        player.enemies.clear();
        player.allies.clear();
        lines.clear();
        monster_ptr mage = ally("Mage");
        mage->spell_power = c.spell_power;
        monster_ptr orc = enemy("Orc", {{"resistances", c.resistances}, {"weaknesses", c.weaknesses}});
        mage->cast_elemental_spell("ember");
        EXPECT_EQ(20 - orc->hp[0], c.dealt);
        EXPECT_TRUE(said("Mage casts ember on Orc!"));
        // An empty remark means that the row does not check for one, not that none may be spoken.
        if (!c.remark.empty()) {
            EXPECT_TRUE(said(c.remark));
        }
    }
}

TEST_F(Spells, an_area_spell_hits_every_opponent_after_one_line) {
    ALL_MAGE_SPELLS["fireball"]["power"] = 2.0;
    ally_entry& entry = hire("mage", 6);
    monster_ptr mage = fielded(entry.name);
    // 3 x 2.0 gives a base of 6, so the Orc loses 6, the weak Imp 12 and the resistant Rat 3.
    mage->spell_power = 3;
    (*mage->mp)[0] = 10;
    monster_ptr a = enemy("Orc");
    monster_ptr b = enemy("Imp", {{"weaknesses", {"fireball"}}});
    monster_ptr c = enemy("Rat", {{"resistances", {"fireball"}}});
    mage->cast_elemental_spell("fireball");
    EXPECT_EQ(a->hp[0], 14);
    EXPECT_EQ(b->hp[0], 8);
    EXPECT_EQ(c->hp[0], 17);
    EXPECT_EQ((*mage->mp)[0], 3);
    EXPECT_EQ(times_said(entry.name + " casts fireball!"), 1u);
    const std::string& shout = lines[line_with(" casts fireball!") - 1];
    // Either form of the shout is accepted, so the test does not depend on whether the narrator's
    // capitals are applied to it.
    EXPECT_TRUE(shout == "fireball!" || shout == narrator_case("fireball!")) << shout;
    // The Rat did take half damage, but an area spell leaves out the remark about resistance that
    // a single target would get.
    EXPECT_EQ(line_with("resists some"), std::string::npos);
}

}  // namespace
