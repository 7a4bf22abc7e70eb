/*
 * Turns fighters' stats and conditions into hit outcomes and damage by rolling dice. hit_or_miss
 * returns its outcome as a word, which miss_crit_or_fail accepts to pick a spoken line, while
 * calc_damage_between feeds the effective stats into roll_damage_range. Nothing here changes a
 * fighter: applying the damage is left to the caller.
 */
#include "combat/rules.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/sounds.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "core/speaking.h"
#include "window/window.h"

namespace gravindor {

namespace {

const std::vector<std::string> kMissLines = {"%n's attack missed.", "%p dodged %n's attack.",
                                             "%n narrowly missed.", "%p managed to avoid the attack.",
                                             "%p leaps out of the way."};
const std::vector<std::string> kFailLines = {"%n failed to pull off the attack", "%n failed to hit %p",
                                             "%n's attack failed utterly."};
const std::vector<std::string> kCriticalLines = {"%n lands a devastating attack",
                                                 "%p is devastated by %n's attack",
                                                 "%p suffers critical damage from %n's attack"};

}  // namespace

// Both conditions can hold at once, and cutting after each step changes the result: agility 7 goes
// to 4.9, cut to 4, then to 6.4, cut to 6, where a single multiplication by 1.12 would give 7.
double combat_agility(const fighter& entity) {
    double base = entity.agility();
    if (entity.feinted() > 0) base = std::trunc(base * FEINT_PENALTY);
    if (entity.evading() > 0) base = std::trunc(base * VANISH_BONUS);
    return base;
}

double combat_defense(const fighter& entity) {
    double base = entity.defense();
    if (entity.crippled() > 0) base = std::trunc(base * CRIPPLE_PENALTY);
    return base;
}

// The order counts because of the cuts: power 5 goes to 3 when intimidated and stays 3 when
// rallied, but rallying first would give 6 and then 4.
double combat_attack_power(const fighter& entity) {
    double base = entity.attack_power();
    if (entity.intimidated() > 0) base = std::trunc(base * INTIMIDATE_PENALTY);
    if (entity.rallied() > 0) base = std::trunc(base * RALLY_BONUS);
    return base;
}

// Power 30 against defence 10 is a spread of 20, so the range is 6 to 11. Power 10 against defence
// 30 gives -4 and -9, which roll_damage_range turns into 1 point of damage.
int calc_damage_between(const fighter& attacker, const fighter& target) {
    double spread = combat_attack_power(attacker) - combat_defense(target);
    double low = std::trunc(spread / 4) + 1;
    double high = std::trunc(spread / 2) + 1;
    return roll_damage_range(low, high);
}

int roll_damage_range(double min_val, double max_val) {
    min_val = std::max(min_val, 0.0);
    max_val = std::max(max_val, 0.0);
    // A small negative spread can put the bounds the wrong way round: -2 gives 1 and 0. The upper
    // bound is raised to 1 here, then widened to 2 by the next step, so the roll is 1 or 2.
    if (min_val > max_val) max_val = min_val;
    if (min_val == max_val) max_val += 1;
    // The die has as many sides as the range has values, and the modifier shifts it into place: 6
    // to 11 is a six-sided die plus 5.
    double roll = do_roll(1, static_cast<int>(std::trunc(max_val - min_val + 1)), min_val - 1);
    return static_cast<int>(std::trunc(std::max(roll, 1.0)));
}

double do_roll(int num, int sides, std::optional<double> modifier,
               const std::optional<std::string>& adv_dis) {
    // One die is rolled and multiplied, not several added up: num 2 with 6 sides gives 2, 4, 6 and
    // so on to 12, with no odd totals.
    auto one = [&] { return static_cast<double>(window::rolly(sides)) * num + modifier.value_or(0.0); };
    double first = one();
    // Without a mode just one die is drawn. Any mode draws a second, even an unknown word, which
    // then keeps the first result.
    if (!adv_dis) return first;
    double second = one();
    if (*adv_dis == "adv") return std::max(first, second);
    if (*adv_dis == "dis") return std::min(first, second);
    return first;
}

std::string hit_or_miss(double attacker_agi, double defender_agi, bool praised) {
    double difference = attacker_agi - defender_agi;
    // The root flattens large gaps, and the sign is put back afterwards because a root needs a
    // positive number. An attacker 9 slower gets 4.5, cut to 4, and so a threshold of 8; one 1
    // faster needs a 3.
    int margin = static_cast<int>(std::trunc(1.5 * std::sqrt(std::abs(difference))));
    if (difference < 0) margin = -margin;
    // The limits leave both sides a chance: at best a 2 hits, at worst an 18 is needed. A 1 and a
    // 20 are settled before the threshold is looked at.
    int threshold = std::clamp(4 - margin, 2, 18);
    int roll = window::rolly(20);
    std::string outcome = roll == 1 ? "fail" : roll == 20 ? "critical" : roll >= threshold ? "hit" : "miss";
    if (outcome == "critical") {
        sounds::sound_play(sounds::critical_sound, 1, 1);
        if (praised) talk("Excellent move!");
    } else if (outcome != "hit") {
        sounds::sound_play(rng::below(2) == 0 ? sounds::miss1 : sounds::miss2, 1, 1);
    }
    return outcome;
}

void miss_crit_or_fail(const fighter& who, const fighter& target, const std::string& what) {
    const std::vector<std::string>* lines = what == "miss"       ? &kMissLines
                                            : what == "fail"     ? &kFailLines
                                            : what == "critical" ? &kCriticalLines
                                                                 : nullptr;
    if (!lines) return;
    std::string line = py::replace(rng::choice(*lines), "%n", who.name());
    talk(py::replace(line, "%p", target.name()));
}

}  // namespace gravindor
