// The arithmetic of a fight: effective agility, defence and attack power under the timed conditions,
// the hit roll on a twenty-sided die with its outcome lines, damage between two fighters and the dice
// behind them. Every attack of the hero and the fighters, the battle loop's turn order and the spells
// use them. No state; the hit roll and the outcome lines play sounds and speak.
#pragma once

#include <optional>
#include <string>

#include "combat/combatant.h"

namespace gravindor {

inline constexpr double FEINT_PENALTY = 0.7;       // agility while feinted
inline constexpr double VANISH_BONUS = 1.6;        // agility while evading
inline constexpr double CRIPPLE_PENALTY = 0.7;     // defence while crippled
inline constexpr double INTIMIDATE_PENALTY = 0.7;  // attack power while intimidated
inline constexpr double RALLY_BONUS = 1.25;        // attack power while rallied

// Each multiplication's result is truncated to a whole number before the next one; with no
// condition in force the base comes back unchanged (it may be fractional).
double combat_agility(const fighter& entity);
double combat_defense(const fighter& entity);
double combat_attack_power(const fighter& entity);

// A roll from (A - D) / 4 + 1 to (A - D) / 2 + 1 (each truncated), A the attacker's effective
// attack power and D the target's effective defence: at least 1.
int calc_damage_between(const fighter& attacker, const fighter& target);
// A uniform whole number between the bounds (negatives count as 0, a range is never one value),
// at least 1.
int roll_damage_range(double min_val, double max_val);
// `num` times a die of `sides` (at least 1), plus `modifier`; with "adv" the larger and with "dis"
// the smaller of two such rolls.
double do_roll(int num, int sides, std::optional<double> modifier = std::nullopt,
               const std::optional<std::string>& adv_dis = std::nullopt);

// The hit roll, `hit_or_miss`, is declared with the fighters' share of the module (combat/combatant.h).
// One line for "miss", "fail" or "critical" ("%n" the attacker's name, "%p" the target's); nothing
// for "hit".
void miss_crit_or_fail(const fighter& who, const fighter& target, const std::string& what);

}  // namespace gravindor
