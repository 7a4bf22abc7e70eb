// Spells: every effect kind of a cast, the cost, the announcement, turning a spell back, resistances
// and weaknesses, the silent casts of items, the poison tick and the hero's spell menu.
#include "combat/spells.h"
#include "world/maps.h"
#include "tests/combat/combat_fixture.h"

using namespace combat_test;
using namespace gravindor;

namespace {

// Every test starts with one goblin of 40 HP as the enemy and the hero at 20 of 20 MP. The hero is
// the shared `player`, not a member, so the tests read results from it, from `goblin`, and from
// the lines and sounds recorded along the way.
class Spells : public Combat {
  protected:
    void SetUp() override {
        Combat::SetUp();
        goblin = add_enemy(monster_record("Goblin", 40));
        player.mp = {20, 20};
    }
    // The flags are laid over a default name, so a test gives just the keys its spell looks at.
    // player.location is a plain pointer to the map, which therefore has to outlive this call.
    grid_map& map_with(const Json& flags) {
        Json info = {{"name", "Somewhere"}};
        for (auto& [k, v] : flags.items()) info[k] = v;
        grid_map& map = build_map(std::make_shared<Json>(info));
        player.location = &map;
        return map;
    }
    // A fighter is made anew for each call, but what a spell does through it shows up in `player`
    // and `goblin`, where the tests look.
    fighter hero() { return fighter(player); }
    fighter enemy() { return fighter(goblin); }

    // Shared with the enemy list, so the goblin can still be read after a test clears
    // player.enemies.
    monster_ptr goblin;
};

// A plain bolt does 8 (40 to 32), a resisted one 4 (36), one against a weakness 16 (24). With
// both, the result is 4 again, not the 8 that halving and doubling would cancel out to.
TEST_F(Spells, damage_is_halved_when_resisted_doubled_when_weak_and_halved_when_both) {
    struct Case {
        Json extra;
        int hp_after;
        const char* line;
    };
    for (const Case& c : {Case{Json::object(), 32, nullptr},
                          Case{{{"resistances", {"bolt"}}}, 36, "Goblin resists some of the damage!"},
                          Case{{{"weaknesses", {"bolt"}}}, 24, "Goblin is especially vulnerable to this!"},
                          Case{{{"resistances", {"bolt"}}, {"weaknesses", {"bolt"}}}, 36, nullptr}}) {
        // SetUp runs once for all four cases, so the last target and its messages are cleared
        // here, or said() could match a line from an earlier case. Magic is left to run down for
        // the sum below.
        player.enemies.clear();
        lines.clear();
        monster_ptr target = add_enemy(monster_record("Goblin", 40, 1, 1, 0, c.extra));
        do_spell(hero(), fighter(target), "bolt");
        EXPECT_EQ(target->hp[0], c.hp_after) << c.extra.dump();
        if (c.line) {
            EXPECT_TRUE(said(c.line)) << c.line;
        }
    }
    EXPECT_EQ(player.mp[0], 20 - 4 * 3) << "every cast paid its cost";
}

TEST_F(Spells, a_cast_is_announced_with_its_sound_and_fire_breath_is_not) {
    do_spell(hero(), enemy(), "bolt");
    EXPECT_TRUE(said("Brin casts bolt."));
    EXPECT_EQ(plays_of("sfx/spell.ogg"), 1u);
    EXPECT_EQ(plays_of("sfx/spells/hurt.ogg"), 1u);

    do_spell(enemy(), hero(), "firebreath");
    EXPECT_TRUE(said("Goblin breathes fire!"));
    EXPECT_FALSE(said("Goblin casts firebreath."));
    // Counts run over the whole test: still one play after two casts means the breath added none.
    EXPECT_EQ(plays_of("sfx/spell.ogg"), 1u);
    EXPECT_EQ(player.hp[0], 30 - 14);
}

TEST_F(Spells, healing_ticks_once_per_missing_point_and_stops_at_the_maximum) {
    // 25 points are missing and heal restores 20, so 5 becomes 25 while 25 ticks sound. The second
    // cast finds 5 missing and ends at 30, not 45.
    player.hp = {5, 30};
    do_spell(hero(), hero(), "heal");
    EXPECT_EQ(player.hp[0], 25);
    EXPECT_EQ(plays_of("sfx/gain hp.ogg"), 25u) << "the ticks follow the points missing, not the amount";
    do_spell(hero(), hero(), "heal");
    EXPECT_EQ(player.hp[0], 30);
}

TEST_F(Spells, curse_and_poison_are_laid_by_a_plain_cast_and_lifted_by_a_silent_one) {
    do_spell(enemy(), hero(), "curse");
    EXPECT_EQ(player.cursed, 1);
    EXPECT_TRUE(said("Goblin has cursed Brin!"));
    do_spell(enemy(), hero(), "curse");
    EXPECT_TRUE(said("Brin is already cursed!"));
    do_spell(hero(), hero(), "anticurse", std::string("silent"));
    EXPECT_EQ(player.cursed, 0);
    EXPECT_TRUE(said("Brin's curse has been lifted!"));
    do_spell(hero(), hero(), "anticurse", std::string("silent"));
    EXPECT_TRUE(said("Nothing happened."));

    do_spell(hero(), enemy(), "poison");
    EXPECT_EQ(goblin->poison, 1);
    EXPECT_TRUE(said("Goblin has been poisoned!"));
    do_spell(hero(), enemy(), "poison");
    EXPECT_TRUE(said("Goblin is already poisoned."));
    // The same spell name works both ways: the plain casts above set poison to 1, and the silent
    // one puts it back to 0.
    do_spell(enemy(), enemy(), "poison", std::string("silent"));
    EXPECT_EQ(goblin->poison, 0);
    EXPECT_TRUE(said("Goblin is no longer suffering from poison."));
}

TEST_F(Spells, a_silent_cure_of_the_curse_destroys_a_worn_cursed_trinket) {
    player.trinket = "a skull medallion";
    // The cast is aimed at the goblin, yet the trinket that breaks is the hero's. The slot then
    // holds the word "nothing", not an empty string.
    do_spell(hero(), goblin, "anticurse", std::string("silent"));
    EXPECT_EQ(player.trinket, "nothing");
    EXPECT_TRUE(said("a skull medallion is destroyed as the curse upon it is lifted!"));
    EXPECT_TRUE(said("Nothing happened.")) << "the hero itself was not cursed";
    EXPECT_EQ(plays_of("sfx/spell.ogg"), 0u) << "silent casts are not announced";
    EXPECT_EQ(player.mp[0], 20) << "nor paid for";
}

TEST_F(Spells, sleep_lasts_one_to_five_turns_and_is_not_extended) {
    std::set<int> lengths;
    for (int i = 0; i < 60; ++i) {
        // A sleeper's turns are not extended, so without this reset every cast after the first
        // would leave the old length in place.
        goblin->sleeping = 0;
        do_spell(hero(), enemy(), "sleep", std::string("silent"));
        lengths.insert(goblin->sleeping);
    }
    // Comparing whole sets checks both that no length falls outside 1 to 5 and that all five turn
    // up. If the lengths are equally likely, 60 casts miss one of them less than once in 100,000
    // runs.
    EXPECT_EQ(lengths, (std::set<int>{1, 2, 3, 4, 5}));
    goblin->sleeping = 2;
    do_spell(hero(), enemy(), "sleep");
    EXPECT_EQ(goblin->sleeping, 2);
    EXPECT_TRUE(said("Goblin is already asleep."));
}

TEST_F(Spells, blocked_spells_and_the_repellent_have_no_effect_a_second_time) {
    do_spell(hero(), enemy(), "stopspell");
    EXPECT_EQ(goblin->stopped, 1);
    EXPECT_TRUE(said("Goblin's spells are blocked."));
    do_spell(hero(), enemy(), "stopspell");
    EXPECT_EQ(count_said("It had no effect."), 1);

    do_spell(hero(), enemy(), "repel");
    EXPECT_EQ(player.repelling, 50);
    // 7 differs from the 50 a fresh repel gives, so a renewed effect would show.
    player.repelling = 7;
    do_spell(hero(), hero(), "repel");
    EXPECT_EQ(player.repelling, 7);
    EXPECT_EQ(count_said("It had no effect."), 2);
}

TEST_F(Spells, an_effect_of_another_kind_pays_as_a_reward) {
    player.enemies.clear();
    player.mp = {2, 20};
    // 2 MP becomes 17, a gain of 15 that stays below the maximum of 20; being silent, the cast
    // takes nothing off.
    do_spell(hero(), hero(), "magiheal", std::string("silent"));
    EXPECT_EQ(player.mp[0], 17);
}

TEST_F(Spells, travel_spells_work_only_where_they_should) {
    player.enemies.clear();
    map_with({{"overworld", 0}});
    player.map = 7;
    do_spell(hero(), hero(), "return");
    EXPECT_TRUE(said("Nothing happened!"));
    EXPECT_EQ(player.map, 7);
    EXPECT_EQ(plays_of("sfx/portal sound.ogg"), 0u)
        << "the spell's own sound is not played before the refusal";

    map_with({{"overworld", 1}});
    do_spell(hero(), hero(), "return");
    EXPECT_EQ(player.map, 2);
    EXPECT_EQ(player.coords, (std::array<int, 2>{5, 4}));
    EXPECT_EQ(plays_of("sfx/portal sound.ogg"), 1u);

    // The refused return already said "Nothing happened!", so the check on outside needs an empty
    // list.
    lines.clear();
    map_with({{"town", 0}, {"dungeon", 0}});
    do_spell(hero(), hero(), "outside");
    EXPECT_TRUE(said("Nothing happened!"));
    map_with({{"dungeon", 1}});
    // Outside takes both the map and the coordinates from last_exit.
    player.last_exit = {4, {9, 11}};
    do_spell(hero(), hero(), "outside");
    EXPECT_EQ(player.map, 4);
    EXPECT_EQ(player.coords, (std::array<int, 2>{9, 11}));
    EXPECT_EQ(plays_of("sfx/spells/outside.ogg"), 1u);
}

TEST_F(Spells, the_heros_gear_turns_an_enemy_spell_back_by_its_chance) {
    // A chance of 100 or 0 takes the luck out of the test. The table holds the same shared record,
    // so changing it through `mirror` later changes the worn shield too.
    Record mirror = std::make_shared<Json>(Json{{"name", "a mirror shield"}, {"effects", {{"reflect_magic", 100}}}});
    tables::shield_list.push_back(mirror);
    player.shield = "a mirror shield";
    do_spell(enemy(), hero(), "curse");
    EXPECT_EQ(plays_of("sfx/puzzle correct.ogg"), 1u);
    EXPECT_TRUE(said("Brin's shield flashes, and the curse is turned back on Goblin!"));
    EXPECT_TRUE(said("Brin has cursed Goblin!"));
    EXPECT_EQ(goblin->cursed, 1);
    EXPECT_EQ(player.cursed, 0);

    do_spell(enemy(), hero(), "bolt");
    EXPECT_EQ(goblin->hp[0], 32) << "turned-back damage reaches the caster";
    EXPECT_EQ(player.hp[0], 30);

    do_spell(enemy(), hero(), "heal");
    // Two plays so far, for the curse and the bolt; the heal adds none.
    EXPECT_EQ(plays_of("sfx/puzzle correct.ogg"), 2u) << "a helpful spell is never turned back";

    (*mirror)["effects"]["reflect_magic"] = 0;
    do_spell(enemy(), hero(), "bolt");
    EXPECT_EQ(player.hp[0], 22);
}

TEST_F(Spells, the_dark_lord_is_turned_back_by_the_larger_of_the_two_chances) {
    tables::shield_list.push_back(
        std::make_shared<Json>(Json{{"name", "a dragon shield"}, {"effects", {{"reflect_dark_lord", 100}}}}));
    player.shield = "a dragon shield";
    do_spell(enemy(), hero(), "bolt");
    EXPECT_EQ(player.hp[0], 22) << "an ordinary enemy meets only reflect_magic";
    // The shield has no reflect_magic, so the larger chance is the 100 of reflect_dark_lord, and
    // the lord's own bolt takes him from 90 to 82.
    monster_ptr lord = add_enemy(monster_record("Dark Lord", 90, 1, 1, 0, {{"dark_lord", true}}));
    do_spell(fighter(lord), hero(), "bolt");
    EXPECT_EQ(lord->hp[0], 82);
}

TEST_F(Spells, a_resisted_status_spell_is_shrugged_off_and_still_paid_for) {
    monster_ptr target = add_enemy(monster_record("Slime", 10, 1, 1, 0, {{"resistances", {"sleep"}}}));
    do_spell(hero(), fighter(target), "sleep");
    EXPECT_EQ(target->sleeping, 0);
    EXPECT_TRUE(said("Slime shrugs off the sleep!"));
    EXPECT_EQ(player.mp[0], 17);
}

TEST_F(Spells, a_caster_without_magic_casts_for_free_and_magic_never_goes_below_0) {
    do_spell(enemy(), hero(), "bolt");
    EXPECT_FALSE(goblin->mp.has_value());
    // mp is optional: while it is empty nothing is charged, and once it holds a pair the cost
    // comes off the first number, stopping at 0.
    goblin->mp = std::array<int, 2>{2, 10};
    do_spell(enemy(), hero(), "curse");
    EXPECT_EQ((*goblin->mp)[0], 0);
}

TEST_F(Spells, costs_come_from_the_spell_trees_first_then_the_spell_table) {
    // Ember stands in both trees, and the mage's 7 wins over the archer's 99. Stopspell is in
    // neither, so its 3 comes from the spell table.
    ALL_MAGE_SPELLS = {{"ember", {{"mp", 7}}}};
    ALL_ARCHER_SPELLS = {{"volley", {{"mp", 5}}}, {"ember", {{"mp", 99}}}};
    EXPECT_EQ(spell_cost("ember"), 7);
    EXPECT_EQ(spell_cost("volley"), 5);
    EXPECT_EQ(spell_cost("stopspell"), 3);
    EXPECT_EQ(spell_cost("no such spell"), 0);
}

TEST_F(Spells, hostility_follows_the_kind_and_amount) {
    struct Case {
        Json effect;
        bool hostile;
    };
    // Each effect is a JSON array of kind and amount. The amount decides for hp, where -1 is
    // hostile and 0 is not, while sleeping is hostile even at 0 and losing mp is not hostile at
    // all.
    for (const Case& c : {Case{{"hp", -1}, true}, Case{{"hp", 0}, false}, Case{{"sleeping", 0}, true},
                          Case{{"stopped", 1}, true}, Case{{"poisoned", 0}, false}, Case{{"curse", 1}, true},
                          Case{{"mp", -5}, false}, Case{{"castle", 0}, false}})
        EXPECT_EQ(spell_is_hostile(c.effect), c.hostile) << c.effect.dump();
}

TEST_F(Spells, a_poison_tick_is_announced_and_can_kill) {
    goblin->hp = {1, 40};
    goblin->poison = 1;
    player.enemies.push_back(std::make_shared<monster>(monster_record("Rat", 5), "enemy", false));
    do_poison(enemy());
    EXPECT_EQ(goblin->hp[0], 0);
    bool announced = false;
    // The damage is rolled from 1 to 3 and announced as rolled, even with 1 HP left, so any of the
    // three lines will do.
    for (int d = 1; d <= 3; ++d)
        announced = announced || said("Goblin took " + std::to_string(d) + " damage from poison.");
    EXPECT_TRUE(announced);
    EXPECT_EQ(goblin->poison, 1) << "the tick never clears the poison";
}

TEST_F(Spells, the_spell_menu_refuses_in_order_and_casts_what_is_chosen) {
    // Each step removes the reason for the last refusal so that the next one is reached: no magic,
    // then no spells, then nothing worth casting at full health.
    player.enemies.clear();
    player.mp = {0, 10};
    player.spells = {"heal"};
    spell_menu();
    EXPECT_TRUE(said("You have no magical power to cast spells."));
    player.spells.clear();
    player.mp = {10, 10};
    spell_menu();
    EXPECT_TRUE(said("You don't know of any spells."));
    player.spells = {"heal"};
    player.hp = {30, 30};  // nothing to heal
    spell_menu();
    EXPECT_TRUE(said("There are no spells you can cast at this time."));
    EXPECT_EQ(plays_of("sfx/error.ogg"), 3u);

    player.hp = {10, 30};
    // Keys are queued before the menu opens, since spell_menu reads them while it runs.
    in_menu(SDLK_RETURN);
    spell_menu();
    EXPECT_EQ(player.hp[0], 30) << "heal without companions goes to the hero without a target menu";
    EXPECT_EQ(player.mp[0], 6);
}

TEST_F(Spells, in_battle_blocked_spells_are_refused_and_an_attack_spell_asks_for_a_target) {
    player.spells = {"bolt"};
    player.stopped = 1;
    spell_menu();
    EXPECT_TRUE(said("Your spells are blocked."));
    player.stopped = 0;
    // The rat joins after the goblin and so stands second in the target menu, which is why one
    // Down reaches it.
    monster_ptr rat = add_enemy(monster_record("Rat", 30));
    in_menu(SDLK_RETURN);  // bolt
    in_menu(SDLK_DOWN);
    in_menu(SDLK_RETURN);  // the rat
    spell_menu();
    EXPECT_EQ(rat->hp[0], 22);
    EXPECT_EQ(goblin->hp[0], 40);

    // Return picks bolt and Escape leaves the target menu. Magic stays at the 17 left by the bolt
    // at the rat, 20 - 3.
    in_menu(SDLK_RETURN);
    in_menu(SDLK_ESCAPE);
    spell_menu();
    EXPECT_EQ(player.mp[0], 17) << "backing out of the target menu casts and charges nothing";
}

}  // namespace
