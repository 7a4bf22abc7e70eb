// The hero's and the bag's operations put into the slots of the modules that call them.

#include "combat/combat.h"
#include "combat/combatant.h"
#include "core/game_state.h"
#include "hero/hero.h"
#include "base/hook_slots.h"
#include "menus/menus.h"
#include "npcs/npc.h"

namespace gravindor {

namespace hero_hooks {
hook_slots::Hook<std::string()> room_summary;
const hook_slots::Register hero_slots = GRAVINDOR_HOOK_SLOTS("hero_hooks::", room_summary);
}  // namespace hero_hooks

void install_hero_hooks() {
    npc_hooks::ticktock = [](const std::string& what) {
        player.ticktock(what.empty() ? std::nullopt : std::optional<std::string>(what));
    };
    menu_hooks::setup_char = [] { player.setup_char(); };
    menu_hooks::inv_menu = [] { bag.inv_menu(); };
}

}  // namespace gravindor
