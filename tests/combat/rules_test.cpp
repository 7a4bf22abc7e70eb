// The arithmetic of a fight: effective stats under the timed conditions, the dice, damage between two
// fighters, the hit roll's thresholds and its outcome lines.
#include <map>
#include <set>

#include "combat/rules.h"
#include "tests/combat/combat_fixture.h"
#include "tests/support/seeds.h"

using namespace combat_test;
using namespace gravindor;

namespace {

// Checks the arithmetic beneath a fight: stats under conditions, damage, dice and the hit roll.
// Stats are written onto monsters or the player and read back through a fighter, which refers to
// its owner rather than copying it, so later changes show. Spreads are found by drawing hundreds
// of times and comparing the whole set of values, while exact outcomes are forced by seeding just
// before the call. hit_or_miss decides the outcome, and miss_crit_or_fail puts an outcome into
// words.
class Rules : public Combat {
  protected:
    // Each call adds two more enemies, which does no harm because the damage depends on the two
    // fighters passed in.
    std::set<int> damage_values(int attack, int defense) {
        monster_ptr a = add_enemy(monster_record("Goblin", 10, attack));
        monster_ptr t = add_enemy(monster_record("Rat", 10, 1, 1, defense));
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) seen.insert(calc_damage_between(fighter(a), fighter(t)));
        return seen;
    }
};

TEST_F(Rules, conditions_scale_the_stats_with_each_step_truncated) {
    monster_ptr m = add_enemy(monster_record("Goblin", 10));
    fighter f(m);
    m->attack_speed = 10;
    m->feinted = 1;
    m->evading = 1;
    EXPECT_EQ(combat_agility(f), 11) << "10 x 0.7 = 7, then 7 x 1.6 = 11.2";
    m->attack_speed = 3;
    m->evading = 0;
    EXPECT_EQ(combat_agility(f), 2);
    m->attack_speed = 1;
    // 1 x 0.7 is cut down to 0, so a condition can take agility to nothing and there is no floor
    // of 1.
    EXPECT_EQ(combat_agility(f), 0);
    m->feinted = 0;
    m->attack_speed = 2.5;
    EXPECT_EQ(combat_agility(f), 2.5) << "no condition in force leaves a fractional base alone";

    m->defense = 90;
    m->crippled = 1;
    EXPECT_EQ(combat_defense(f), 62) << "90 x 0.7 lies just below 63 in double precision";
    m->crippled = 0;
    EXPECT_EQ(combat_defense(f), 90);

    m->attack_power = 5;
    m->intimidated = 1;
    m->rallied = 1;
    // Cutting only at the end would give 5 x 0.7 x 1.25 = 4.375 and so 4; the 3 proves that each
    // step is cut.
    EXPECT_EQ(combat_attack_power(f), 3) << "5 x 0.7 = 3.5 gives 3, then 3 x 1.25 = 3.75 gives 3";
    m->intimidated = -2;
    m->rallied = 0;
    EXPECT_EQ(combat_attack_power(f), 5) << "a count of 0 or below is no condition";
}

TEST_F(Rules, the_hero_takes_its_base_figures_from_its_own_stats) {
    player.agility = 8;
    fighter hero(player);
    player.feinted = 1;
    // 8 x 0.7 = 5.6, cut to 5.
    EXPECT_EQ(combat_agility(hero), 5);
}

TEST_F(Rules, damage_follows_the_gap_between_attack_and_defense_and_is_never_0) {
    EXPECT_EQ(damage_values(30, 10), (std::set<int>{6, 7, 8, 9, 10, 11}));
    // Equal figures still do 1 or 2 damage, and an attack 4 below the defense does 1 every time.
    EXPECT_EQ(damage_values(10, 10), (std::set<int>{1, 2}));
    EXPECT_EQ(damage_values(16, 10), (std::set<int>{2, 3, 4}));
    EXPECT_EQ(damage_values(6, 10), (std::set<int>{1}));
}

TEST_F(Rules, a_damage_range_is_never_a_single_value_and_never_below_1) {
    struct Case {
        double low, high;
        std::set<int> values;
    };
    // A high end that is not above the low one counts as low + 1, so 7 to 3 rolls 7 or 8. Results
    // below 1 are then raised: 0 to 0 becomes 0 or 1, and so 1 every time.
    for (const Case& c : {Case{5, 5, {5, 6}}, Case{7, 3, {7, 8}}, Case{-3, -1, {1}}, Case{0, 0, {1}}}) {
        std::set<int> seen;
        for (int i = 0; i < 200; ++i) seen.insert(roll_damage_range(c.low, c.high));
        EXPECT_EQ(seen, c.values) << c.low << " to " << c.high;
    }
}

TEST_F(Rules, dice_add_the_modifier_and_keep_the_better_or_worse_of_two) {
    std::set<double> plain, modified;
    for (int i = 0; i < 200; ++i) {
        plain.insert(do_roll(1, 3));
        modified.insert(do_roll(1, 3, 12));
    }
    EXPECT_EQ(plain, (std::set<double>{1, 2, 3}));
    EXPECT_EQ(modified, (std::set<double>{13, 14, 15}));
    for (std::uint64_t s = 0; s < 20; ++s) {
        rng::seed(s);
        int a = window::rolly(6), b = window::rolly(6);
        // Seeding again replays the same draws, so do_roll meets exactly the a and b rolled above.
        rng::seed(s);
        EXPECT_EQ(do_roll(1, 6, std::nullopt, std::string("adv")), std::max(a, b));
        rng::seed(s);
        EXPECT_EQ(do_roll(1, 6, std::nullopt, std::string("dis")), std::min(a, b));
        rng::seed(s);
        // An unknown mode is a plain roll, and the first argument multiplies one draw instead of
        // adding up two dice: with a = 4 the result is 8, whatever b is.
        EXPECT_EQ(do_roll(2, 6, std::nullopt, std::string("other")), 2 * a);
    }
}

TEST_F(Rules, the_hit_roll_meets_a_threshold_set_by_the_agility_difference) {
    std::map<int, std::uint64_t> seeds;
    // Finds one seed for each face of the die once, to be reused by all the cases.
    for (int roll = 1; roll <= 20; ++roll) seeds[roll] = test_seeds::rolling(20, roll);
    struct Case {
        double attacker, defender;
        int threshold;
    };
    // Equal agility needs a 4. A lead lowers that to no less than 2; a lag raises it ever more
    // slowly, 3 behind needing 6 and 16 behind 10, up to 18.
    for (const Case& c : {Case{10, 10, 4}, Case{9, 10, 5}, Case{11, 10, 3}, Case{12.5, 10, 2},
                          Case{10, 13, 6}, Case{10, 26, 10}, Case{10, 98, 18}, Case{0, 200, 18}}) {
        for (int roll = 1; roll <= 20; ++roll) {
            rng::seed(seeds[roll]);
            // The faces 1 and 20 are settled before the threshold is looked at, so even at 18 a
            // roll of 18 or 19 hits and a 20 is critical.
            std::string want = roll == 1             ? "fail"
                               : roll == 20          ? "critical"
                               : roll >= c.threshold ? "hit"
                                                     : "miss";
            EXPECT_EQ(hit_or_miss(c.attacker, c.defender), want)
                << c.attacker << " against " << c.defender << ", roll " << roll;
        }
    }
}

TEST_F(Rules, a_critical_is_heard_and_praised_and_a_miss_is_heard) {
    rng::seed(test_seeds::rolling(20, 20));
    hit_or_miss(1, 100);
    EXPECT_EQ(plays_of("sfx/crit.ogg"), 1u);
    EXPECT_TRUE(said("Excellent move!"));

    lines.clear();
    rng::seed(test_seeds::rolling(20, 1));
    hit_or_miss(100, 1);
    // Either of two sounds may be picked, so their plays are added together.
    EXPECT_EQ(plays_of("sfx/miss1.ogg") + plays_of("sfx/miss2.ogg"), 1u);
    EXPECT_TRUE(lines.empty());

    rng::seed(test_seeds::rolling(20, 10));
    EXPECT_EQ(hit_or_miss(5, 5), "hit");
    EXPECT_EQ(plays_of("sfx/miss1.ogg") + plays_of("sfx/miss2.ogg"), 1u) << "a hit plays nothing";
}

TEST_F(Rules, outcome_lines_name_the_attacker_and_the_target) {
    monster_ptr goblin = add_enemy(monster_record("Goblin", 10));
    monster_ptr rat = add_enemy(monster_record("Rat", 10));
    rng::seed(test_seeds::picking(5, 1));  // the second miss line
    miss_crit_or_fail(fighter(goblin), fighter(rat), "miss");
    EXPECT_TRUE(said("Rat dodged Goblin's attack."));

    lines.clear();
    miss_crit_or_fail(fighter(goblin), fighter(rat), "hit");
    EXPECT_TRUE(lines.empty());
    // The wording is drawn at random; 30 calls sample the variants, each giving one line that must
    // hold one of the two phrases.
    for (int i = 0; i < 30; ++i) miss_crit_or_fail(fighter(goblin), fighter(rat), "critical");
    ASSERT_EQ(lines.size(), 30u);
    for (const std::string& l : lines)
        EXPECT_TRUE(l.find("devastat") != std::string::npos || l.find("critical damage") != std::string::npos)
            << l;
}

}  // namespace
