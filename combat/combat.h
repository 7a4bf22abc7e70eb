// The battle: the loop that runs one fight from its opening sound to its last line, the hero's turn
// with its battle menu and target menus, running away and the harp, the music of a fight, the size
// of a random group and the creatures a summoner may call, and the game over that ends play when
// the hero falls. Maps, guardians, triggers, scenes and monster rewards start battles; the fighters
// (combat/combatant.h) act inside them. Main thread only; every line waits until it has been said.
// Its files: combat/battle.cpp, combat/turn.cpp, combat/run.cpp, combat/music.cpp, combat/summon.cpp,
// combat/game_over.cpp, combat/xp.cpp, combat/services.cpp (the combat start-up); with headers of
// their own the rules (combat/rules.h), spells (combat/spells.h), rewards (combat/rewards.h),
// cheats (combat/cheats.h, combat/cheat_gear.cpp) and the combat screen (combat/screen.h,
// combat/hud.cpp).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/combatant.h"
#include "base/hook_slots.h"
#include "base/json.h"

namespace gravindor {

// Raised by game_over once the player has chosen how to go on. Only the program's top level catches
// it (and starts the main loop again); it is no std::exception, so no handler of failures on the
// way swallows it.
struct GameOverAbort {};

// ---- Battle loop ----

// One fight against one monster record or a list of them (records as in the monster table, usually
// copies); returns when player.enemies is empty. Null or an empty list does nothing at all.
// GameOverAbort passes out of it.
void battle(const Json& enemies);
void battle(const std::vector<Json>& enemies);
// The hero, the living allies and the living enemies, sorted by rolled initiative (highest first,
// ties in that candidate order).
std::vector<fighter> battle_turn_order();
// The names, or, when any two are equal, every one as "Enemy " + its 1-based place + ": " + name.
std::vector<std::string> disambiguate_names(const std::vector<fighter>& entities);
// (living_party, living_enemies, display_name and write_back_party: combat/combatant.h.)

// ---- Combat music ----

// The track of a fight: the boss request, else the zone's, the map's or a default battle track.
// Stored in player.battle_track; not started.
std::string pick_combat_music();

// ---- The hero's turn ----

// The hero's whole turn. Called again while the turn is still open (the item menu backed out of, an
// item refused in battle), it asks for the announcement and menu to come back once the action that
// called it has returned, so the menu is shown again in a loop rather than from inside itself.
void battle_menu();
// A living enemy (without a menu when there is only one), or no one.
fighter pick_player_target();
// The hero or a living ally (the hero without a menu when it stands alone), or no one.
fighter pick_ally_target();
// The enemy's name, health words, description and, for a fighter with magic, its magic.
std::string battle_title(const monster& who);

// ---- Running away and the harp ----

inline constexpr int HARP_SLEEP_TURNS = 4;
// True when the runner got away; the outcome is spoken. The battle menu ends the fight on true.
bool do_run(const fighter& who);
// The hero carries the harp and a living enemy can be hurt only while asleep.
bool harp_useful_now();
void play_harp_in_combat();

// ---- Summon pools and group sizes ----

// 1 to 7 monsters: the number of travelling companions (at most 4) plus 1, 2 or 3.
int roll_group_size();
// (caller_summon_pool: combat/combatant.h.)

// ---- Game over ----

// Stops the fight and the music, plays the game-over screen, offers to load, start anew or quit,
// and raises GameOverAbort. Never returns.
[[noreturn]] void game_over();

// ---- Start-up ----

// Puts the combat screen's area into the window's combat area provider.
void install_combat_hooks();

}  // namespace gravindor
