/*
 * Gives the window a function to ask for the combat dialogue area, and must run before the first
 * fight that needs it.
 */
#include <algorithm>

#include "combat/combat.h"
#include "combat/rewards.h"
#include "combat/rules.h"
#include "combat/screen.h"
#include "core/game_state.h"
#include "base/hook_slots.h"
#include "menus/menus.h"
#include "core/speaking.h"
#include "world/world_objects.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

void install_combat_hooks() {
    window::combat_area_provider = [](int w, int h) { return combat_area(w, h); };
}

}  // namespace gravindor
