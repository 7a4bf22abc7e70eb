// The hero's and the bag's operations put into the slots of the modules that call them.

#include "combat/combat.h"
#include "combat/combatant.h"
#include "core/game_state.h"
#include "hero/hero.h"
#include "base/hook_slots.h"
#include "menus/menus.h"

namespace gravindor {

namespace hero_hooks {
hook_slots::Hook<std::string()> room_summary;
const hook_slots::Register hero_slots = GRAVINDOR_HOOK_SLOTS("hero_hooks::", room_summary);
}  // namespace hero_hooks

void install_hero_hooks() {
    combat_hooks::hero_attack = [] { player.do_attack(); };
    combat_hooks::hero_defend = [] { player.do_defend(); };
    combat_hooks::workout_spells = [] { return player.workout_spells(); };
    combat_hooks::gear_effect = [](const std::string& key, double fallback) {
        Json v = player.gear_effect(key, fallback);
        if (v.is_number()) return v.get<double>();
        if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
        return fallback;
    };
    combat_hooks::items_menu = [] { bag.items_menu(); };
    hero_combat::attack_defense = [](hero& who, std::string_view what) -> double {
        return who.attack_defense(what);
    };
    hero_combat::take_damage = [](hero& who, int amt, const std::optional<std::string>& type,
                                  const fighter& attacker) { who.take_damage(amt, type, attacker); };
}

}  // namespace gravindor
