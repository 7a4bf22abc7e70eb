#include <algorithm>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "combat/combat.h"
#include "combat/combatant.h"
#include "core/game_state.h"
#include "party/entry.h"
#include "menus/menus.h"
#include "core/speaking.h"
#include "world/world_objects.h"
#include "window/window.h"

namespace gravindor {

namespace {

// Whether any companion still stands: those in the fight, or on the map those of the party.
bool a_companion_stands() {
    if (in_combat())
        return std::any_of(player.allies.begin(), player.allies.end(),
                           [](const monster_ptr& ally) { return ally && ally->hp[0] > 0; });
    return std::any_of(player.party.begin(), player.party.end(), [](const std::string& name) {
        const ally_entry* entry = player.roster.find(name);
        return entry && entry->is_alive();
    });
}

}  // namespace

void game_over() {
    // Who fell and what it means for the party, before the end is told.
    const std::string fell = player.title() + " falls. ";
    const std::string party_line =
        a_companion_stands() ? "Your party cannot go on without you." : "Your whole party has fallen.";
    player.enemies.clear();
    player.moving = false;
    mixer::music::stop();
    sounds::sound_play(sounds::death_music, 1, 1);
    talk(fell + party_line);
    window::play_game_over_transition();
    talk("Game Over!");
    holdup(1);
    hooks::background_music(sounds::menu_music, -1);
    // "Load a saved game" with nothing saved comes back without loading; the fallen hero must not
    // play on at 0 health, so the choice is offered until a game is loaded or started (or the
    // player quits, which never comes back here).
    for (;;) {
        resume_restart(false);
        if (player.hp[0] > 0) break;
    }
    throw GameOverAbort{};
}

}  // namespace gravindor
