// The combatant record, its sides, and damage taken and death: curse halving, a fighter ally's block
// and counter, immunity while awake, poison ticks, the reward book of an enemy's death and the end
// of a won fight, and an ally's permanent death with its gold split and its gear stashed.
#include "tests/fighters/fighters_fixture.h"

using namespace fighters_test;

namespace {

// Adds nothing to Fighters. The empty subclass gives these tests their own suite name, and
// googletest builds a new fixture object for each of them.
class Combatant : public Fighters {};

// With a single adjective only one name is possible: "angry" gives "an angry Orc", the article
// fitted to the adjective. An empty list and a missing key both leave the bare "Orc", and an ally
// keeps its plain name even when the record has adjectives.
TEST_F(Combatant, an_enemy_name_takes_an_adjective_and_its_article_only_when_the_record_has_adjectives) {
    struct Case {
        Json extra;
        std::string side;
        std::string name;
    } cases[] = {
        {{{"adjectives", {"angry"}}}, "enemy", "an angry Orc"},
        {{{"adjectives", Json::array()}}, "enemy", "Orc"},
        {Json::object(), "enemy", "Orc"},
        {{{"adjectives", {"angry"}}}, "ally", "Orc"},
    };
    for (const Case& c : cases) {
        monster m(record("Orc", c.extra), c.side, false);
        EXPECT_EQ(m.name, c.name);
    }
    // Both %n marks are replaced, not just the first, and what goes in is the finished name with
    // its article and adjective.
    monster twice(record("Orc", {{"adjectives", {"old"}}, {"descriptions", {"%n glares. %n waits."}}}));
    EXPECT_EQ(twice.description, "an old Orc glares. an old Orc waits.");
    monster plain(record("Orc", {{"descriptions", {"A shape."}}}));
    EXPECT_EQ(plain.description, "A shape.");
}

TEST_F(Combatant,
       construction_reads_the_record_with_its_defaults_and_refuses_a_record_without_a_required_key) {
    monster m(record("Orc", {{"xp", 5}, {"resistances", {"sleep"}}}));
    // The pair holds the points now and the points at most; a new combatant starts with both
    // equal.
    EXPECT_EQ(m.hp, (std::array<int, 2>{20, 20}));
    EXPECT_EQ(m.attack_power, 10);
    EXPECT_EQ(m.xp, 5);
    EXPECT_EQ(m.gold, 0);
    EXPECT_TRUE(m.abilities.empty());
    EXPECT_EQ(m.resistances, std::vector<std::string>{"sleep"});
    EXPECT_FALSE(m.mp.has_value());
    EXPECT_FALSE(m.only_hurt_asleep);

    // This name brings the trait without any key in the extra data. An explicit key decides in
    // both directions: false switches it off for the golem, true switches it on for a pebble.
    EXPECT_TRUE(monster(record("Clay Golem")).only_hurt_asleep);
    EXPECT_FALSE(monster(record("Clay Golem", {{"only_hurt_asleep", false}})).only_hurt_asleep);
    EXPECT_TRUE(monster(record("Pebble", {{"only_hurt_asleep", true}})).only_hurt_asleep);

    for (const char* key : {"name", "descriptions", "hp", "ap", "as", "def", "spells"}) {
        // A new record on each pass keeps exactly one key missing, so a throw can be blamed on
        // that key.
        Json r = record("Orc");
        r.erase(key);
        // The braces matter: monster(r) as a statement would declare a new variable r instead of
        // constructing a monster from the record.
        EXPECT_THROW(monster{r}, std::invalid_argument) << key;
    }
    // Having the key is not enough, since an empty list leaves no description to take.
    EXPECT_THROW(monster(record("Orc", {{"descriptions", Json::array()}})), std::invalid_argument);
}

TEST_F(Combatant, the_sides_hold_only_the_living_and_the_hero_leads_the_party_side) {
    monster_ptr orc = enemy("Orc");
    monster_ptr imp = enemy("Imp");
    monster_ptr friend_ = ally("Tam");
    monster_ptr fallen = ally("Wren");
    // The fallen ally stays on the field with zero points, so the sides have to filter by points
    // and not by mere membership.
    fallen->hp[0] = 0;

    std::vector<fighter> foes = orc->opposing_side();
    // Must be fatal, because the next lines index the vector and would read past the end of a
    // shorter one.
    ASSERT_EQ(foes.size(), 2u);
    EXPECT_TRUE(foes[0].is_hero());
    EXPECT_EQ(foes[1], fighter(friend_));
    EXPECT_EQ(orc->own_side(), (std::vector<fighter>{orc, imp}));
    EXPECT_EQ(friend_->own_side(), (std::vector<fighter>{fighter(player), friend_}));
    EXPECT_EQ(friend_->opposing_side(), (std::vector<fighter>{orc, imp}));

    // The hero is filtered by the same rule as everyone else, so a side can come back empty and
    // callers must be ready for that.
    player.hp[0] = 0;
    friend_->hp[0] = 0;
    EXPECT_TRUE(orc->opposing_side().empty());
    imp->hp[0] = 0;
    EXPECT_EQ(orc->own_side(), (std::vector<fighter>{orc}));
}

TEST_F(Combatant, a_cursed_attackers_blow_is_halved_and_the_damage_line_still_comes_for_nothing) {
    monster_ptr orc = enemy("Orc");
    enemy("Imp");
    monster_ptr witch = ally("Witch");
    witch->cursed = 1;
    // The half of 7 is rounded down to 3, which takes the orc from 20 to 17.
    orc->take_damage(7, std::nullopt, witch);
    EXPECT_EQ(orc->hp[0], 17);
    EXPECT_TRUE(said("Witch's attack is weakened by the curse!"));
    // A negative amount must not heal: the points stay at 17 and the line reports 0 instead of a
    // negative number.
    orc->take_damage(-1, std::nullopt, witch);
    EXPECT_EQ(orc->hp[0], 17);
    EXPECT_TRUE(said("Witch's attack caused 0 damage to Orc!"));
    // Two blows, two curse sounds: landing a blow does not use up the curse, and a blow worth
    // nothing is still played like a real one.
    EXPECT_EQ(plays_of("sfx/spells/curse.ogg"), 2u);
    EXPECT_EQ(plays_of("sfx/attack_hit.ogg"), 2u);
}

TEST_F(Combatant, poison_is_never_halved_blocked_or_announced_but_still_hurts_and_waits) {
    hire("fighter");
    monster_ptr tam = fielded(player.party[0]);
    enemy("Orc");
    // Here the curse sits on the victim and no attacker is passed, so the 5 points must arrive in
    // full.
    tam->cursed = 1;
    double before = game_clock::now();
    tam->take_damage(5, "poison");
    EXPECT_EQ(tam->hp[0], tam->hp[1] - 5);
    EXPECT_EQ(line_with("damage to"), std::string::npos);
    EXPECT_EQ(line_with("blocks"), std::string::npos);
    EXPECT_EQ(plays_of("sfx/attack_hit.ogg"), 1u);
    // The pause survives although no damage line is shown: at least one unit passes on the game
    // clock.
    EXPECT_GE(game_clock::now() - before, 1.0);
}

TEST_F(Combatant,
       an_awake_creature_only_hurt_asleep_is_unaffected_and_an_asleep_one_takes_the_blow_and_sleeps_on) {
    monster_ptr golem = enemy("Clay Golem");
    enemy("Imp");
    golem->take_damage(6, std::nullopt, fighter(player));
    EXPECT_EQ(golem->hp[0], 20);
    EXPECT_TRUE(said("Clay Golem is unaffected by the attack."));
    // Asleep, the golem drops from 20 to 14. The counter must still read 2 afterwards, since a
    // blow neither wakes the sleeper nor shortens the sleep.
    golem->sleeping = 2;
    golem->take_damage(6, std::nullopt, fighter(player));
    EXPECT_EQ(golem->hp[0], 14);
    EXPECT_EQ(golem->sleeping, 2);
}

TEST_F(Combatant, a_fighter_ally_blocks_a_cursed_blow_after_the_curse_halved_it) {
    // Both variables live outside the lambda so that, after the search, they still describe the
    // try that matched.
    std::string name;
    monster_ptr tam;
    ASSERT_TRUE(first_seed_where([&] {
        // Each try starts from a rebuilt game, otherwise hires, enemies and lost points of a
        // rejected seed would leak into the next one.
        reset_game_state();
        player.hp = {30, 30};
        name = hire("fighter").name;
        tam = fielded(name);
        monster_ptr orc = enemy("Orc");
        enemy("Imp");
        orc->cursed = 1;
        tam->take_damage(9, std::nullopt, orc);
        // Blocking and countering both depend on chance. Tries with a counter are rejected so that
        // only the block is under test.
        return said(name + " blocks part of the attack!") && !said(name + " counters!");
    }));
    // The curse turns 9 into 4 and the block leaves 2 of that.
    EXPECT_EQ(tam->hp[0], tam->hp[1] - 2);
    std::size_t block = line_with(" blocks part of the attack!");
    // The shout is the line just before the block line. This keeps block - 1 from wrapping around
    // when the block line comes first.
    ASSERT_GE(block, 1u);
    const std::vector<std::string> shouts = {"Not today!", "I'll block that!", "You'll have to do better!"};
    EXPECT_NE(std::find(shouts.begin(), shouts.end(), lines[block - 1]), shouts.end());
}

TEST_F(Combatant, a_counter_that_kills_the_last_enemy_ends_the_fight_and_its_blow_never_lands) {
    // One answer is enough, for the summary after the win; a try without a counter leaves the orc
    // alive and shows no summary.
    answer_holdups(1);
    std::string name;
    monster_ptr tam;
    ASSERT_TRUE(first_seed_where([&] {
        reset_game_state();
        player.hp = {30, 30};
        name = hire("fighter").name;
        tam = fielded(name);
        // With a single point any counter kills, and as the only enemy its death ends the fight
        // inside the fighter's own take_damage call.
        monster_ptr orc = enemy("Orc", {{"hp", 1}, {"xp", 4}, {"gold", 3}});
        tam->take_damage(4, std::nullopt, orc);
        return said(name + " counters!");
    }));
    EXPECT_TRUE(player.enemies.empty());
    EXPECT_TRUE(player.last_battle_won);
    EXPECT_EQ(bag.gold, 3);
    std::size_t won = line_with("You gained 4 experience points and 3 gold coins.");
    ASSERT_NE(won, std::string::npos);
    // The orc the counter killed lands nothing on the fighter.
    EXPECT_EQ(line_with("'s attack caused 2 damage to " + name + "!"), std::string::npos);
    // Full points also rule out damage that was dealt without a line.
    EXPECT_EQ(tam->hp[0], tam->hp[1]);
}

TEST_F(Combatant, summons_and_enemies_never_block) {
    monster_ptr wolf = ally("Wolf");
    monster_ptr orc = enemy("Orc");
    enemy("Imp");
    for (int i = 0; i < 30; ++i) {
        // Refilled before each exchange, because thirty blows of 4 would otherwise kill a creature
        // with 20 points long before the loop ends. The many rounds give a chance-based block
        // ample opportunity to show up.
        wolf->hp[0] = 20;
        orc->hp[0] = 20;
        wolf->take_damage(4, std::nullopt, orc);
        orc->take_damage(4, std::nullopt, wolf);
    }
    EXPECT_EQ(line_with("blocks part"), std::string::npos);
}

TEST_F(Combatant, each_enemy_death_books_its_kill_and_the_last_one_pays_the_rewards_and_restores_the_music) {
    bool music_restored = false;
    // Only the latest call counts: one with a loop value other than -1 would set the flag back to
    // false.
    hooks::background_music = [&](const std::optional<std::string>&, int loop) {
        music_restored = loop == -1;
    };
    answer_holdups(2);  // the hero's level 2, then the summary
    hire("fighter");
    monster_ptr tam = fielded(player.party[0]);
    // Different adjectives tell the two orcs apart in the text, while the kill count further down
    // files both under the record's plain name.
    monster_ptr a = enemy("Orc", {{"adjectives", {"big"}}, {"xp", 5}, {"gold", 2}});
    monster_ptr b = enemy("Orc", {{"adjectives", {"small"}}, {"xp", 7}, {"gold", 4}});

    // 50 against 20 points stops at 0 and does not go negative.
    a->take_damage(50, std::nullopt, fighter(player));
    EXPECT_EQ(a->hp[0], 0);
    EXPECT_TRUE(said("a big Orc is DEAD!"));
    EXPECT_EQ(player.enemies, std::vector<monster_ptr>{b});
    const Json& book = player.battle_rewards;
    EXPECT_EQ(book["xp"], 5);
    // The list of eligible allies is fixed at the moment of the kill. Tam is standing now, so he
    // is named here even though he falls before the fight ends.
    EXPECT_EQ(book["pending_kills"][0], Json({{"xp", 5}, {"gold", 2}, {"eligible", {tam->name}}}));
    EXPECT_FALSE(player.last_battle_won);

    // Down before the second kill, so that kill is booked with an empty list. It also shows that a
    // death by poison, with no attacker, is booked and ends the fight.
    tam->hp[0] = 0;
    b->take_damage(50, "poison");
    EXPECT_TRUE(player.enemies.empty());
    EXPECT_EQ(player.kills["Orc"], 2);
    EXPECT_EQ(player.battle_rewards["pending_kills"][1]["eligible"], Json::array());
    EXPECT_TRUE(player.last_battle_won);
    EXPECT_EQ(bag.gold, 6);
    // Both kills are paid together at the end: 5 + 7 experience and 2 + 4 gold.
    EXPECT_TRUE(said("You gained 12 experience points and 6 gold coins."));
    EXPECT_EQ(plays_of("sfx/battle_win.ogg"), 2u);
    EXPECT_TRUE(std::any_of(mixer::recorded().begin(), mixer::recorded().end(), [](const mixer::Action& a) {
        return a.kind == mixer::Action::Kind::music_stop;
    }));
    EXPECT_TRUE(music_restored);
    EXPECT_FALSE(player.roster.find(tam->name)->is_alive());  // written back before the rewards
}

// Of 10 gold three others get 3 each and the odd coin goes to nobody. With 2 gold the share is 0,
// so there is no line and the hero gets nothing either. The hero inherits only when no other ally
// is left, then the full 7.
TEST_F(Combatant, a_fallen_allys_gold_is_split_among_the_others_or_goes_to_the_hero_when_alone) {
    struct Case {
        int gold;
        int others;
        int each;
        bool line;
        int hero_gold;
    } cases[] = {{10, 3, 3, true, 0}, {2, 3, 0, false, 0}, {7, 0, 0, false, 7}};
    for (const Case& c : cases) {
        reset_game_state();
        player.hp = {30, 30};
        lines.clear();
        ally_entry& dying = hire("healer");
        dying.gold = Number(c.gold);
        std::vector<std::string> others;
        if (c.others >= 1) others.push_back(hire("thief").name);
        if (c.others >= 2) others.push_back(hire("archer").name);
        // The party takes three hired allies, and the dying one counts among them, so a third
        // survivor has to be a story ally.
        if (c.others >= 3 && recruit_special("Princess Hilda")) others.push_back("Princess Hilda");
        // Copied before the blow, because the death removes the roster entry that dying refers to.
        std::string name = dying.name;
        monster_ptr m = fielded(name);
        enemy("Orc");
        m->take_damage(100, std::nullopt, player.enemies[0]);
        for (const std::string& other : others)
            EXPECT_EQ(player.roster.find(other)->gold->as_int(), c.each) << c.gold;
        EXPECT_EQ(said(name + "'s " + std::to_string(c.gold) + " gold was split among the party."), c.line);
        EXPECT_EQ(bag.gold, c.hero_gold);
        EXPECT_TRUE(said(name + " has fallen, and will not be returning."));
        EXPECT_FALSE(player.roster.contains(name));
        EXPECT_EQ(std::count(player.party.begin(), player.party.end(), name), 0);
        // Roster and party forget the fallen ally, but its combatant stays in the field list with
        // zero points.
        EXPECT_EQ(player.allies.back()->hp[0], 0);
    }
}

TEST_F(Combatant, a_fallen_regulars_gear_goes_to_the_stash_but_a_story_allys_stays_with_it) {
    ally_entry& armed = hire("fighter");
    // With armor and shield emptied, the weapon is what the stash check below can expect.
    armed.armor = "nothing";
    armed.shield = "nothing";
    std::string weapon = armed.slot("weapon");
    ASSERT_NE(weapon, "nothing");
    ally_entry& bare = hire("mage");
    bare.weapon = bare.armor = bare.shield = bare.trinket = "nothing";
    ASSERT_TRUE(recruit_special("Princess Hilda"));
    // Giving the story ally a real weapon makes the unchanged stash meaningful; with empty hands
    // there would be nothing to keep out.
    player.roster.find("Princess Hilda")->weapon = "a militia sword";
    enemy("Orc");
    enemy("Imp");

    // The names are copied because the entries behind both references disappear when the allies
    // die.
    std::string armed_name = armed.name, bare_name = bare.name;
    fielded(armed_name)->take_damage(500, std::nullopt, player.enemies[0]);
    EXPECT_EQ(bag.party_weapons, std::vector<std::string>{weapon});
    EXPECT_TRUE(said(armed_name + "'s gear has been added to your inventory."));
    fielded(bare_name)->take_damage(500, std::nullopt, player.enemies[0]);
    EXPECT_FALSE(said(bare_name + "'s gear has been added to your inventory."));
    fielded("Princess Hilda")->take_damage(500, std::nullopt, player.enemies[0]);
    EXPECT_EQ(bag.party_weapons, std::vector<std::string>{weapon});
    // The story ally is gone for good as well; only the handling of the gear differs.
    EXPECT_TRUE(player.party.empty());
    EXPECT_TRUE(player.roster.empty());
}

}  // namespace
