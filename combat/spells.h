// Spells: the one cast operation every caster goes through (the hero's spell menu, the fighters'
// table spells, usable items and the priest), its cost, its hostility, and the poison tick of the
// battle loop. The battle menu and the main loop's S key open the spell menu. Main thread only.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "combat/combatant.h"
#include "base/json.h"

namespace gravindor {

// The hero picks the target of these among its side.
inline constexpr std::array<std::string_view, 2> HEAL_SPELLS = {"heal", "healmore"};
// Spells that act on their caster.
inline constexpr std::array<std::string_view, 7> SELF_TARGET_SPELLS = {
    "repel", "outside", "return", "anticurse", "magiheal", "magimore", "detox"};

// The hero chooses a spell and its target and casts it, or hears why it cannot.
void spell_menu();
// An effect pair [kind, amount] that harms its target: damage, sleep, blocked spells, and curse or
// poison with an amount other than 0.
bool spell_is_hostile(const Json& effect);
// One tick: 1 to 3 damage of the kind "poison", announced first. The poison stays.
void do_poison(const fighter& target);
// (spell_cost and do_spell: combat/combatant.h. A "silent" cast costs nothing, is not announced or
// turned back, and lifts a curse or poison instead of laying it.)

}  // namespace gravindor
