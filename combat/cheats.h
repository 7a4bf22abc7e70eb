// The cheat menu and the active cheats: typed cheat words force a holiday season, clear every cheat,
// or switch on an effect of the cheat table, which do_cheat applies. The main loop calls do_cheat
// every frame and opens the menu on F9; the battle loop calls do_cheat at the start of every round.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/hook_slots.h"

namespace gravindor {

// Asks for a word and acts on it.
void cheat_menu();
// Applies player.cheats: the effects that stay on again, the once-only ones once.
void do_cheat();

// The spells the spell cheat teaches: every spell of the spell table but firebreath.
std::vector<std::string> spells_the_cheat_teaches();

// The gear cheat: one of every catalogue item the bag lacks (quest items and "nothing" left out),
// and the best priced gear of their class onto the hired companions.
void cheat_gear();
void cheat_gear_party();

namespace combat_hooks {
// The holiday seasons: force "christmas", "halloween" or "none", or follow the calendar again.
// Defaults: nothing.
extern hook_slots::Hook<void(const std::string& mode)> holiday_set_cheat;
extern hook_slots::Hook<void()> holiday_clear_cheat;
}  // namespace combat_hooks

}  // namespace gravindor
