// The main module's game state: the hero, the bag and the option set, one object each for the whole
// run. Start-up replaces the three with the real ones (the hero on map 0, the option set read from
// the settings file); every part of the game then reads and changes them in place.
#pragma once

#include "hero/bag.h"
#include "hero/hero.h"
#include "options/setup_options.h"

namespace gravindor {

extern hero player;
extern bag_item bag;
extern setup_options setup;

// A new game's hero, on the first map and knowing every map that is no dungeon, and an empty bag;
// the options are the player's and stay.
void new_hero();
// The hero new_hero puts in play, made without touching the one in play: what a restore fills in
// from a save, so a field the save lacks is a new hero's and never the last game's.
hero starting_hero();
// The three as a fresh process has them before start-up: a new hero nowhere, an empty bag and the
// default options, none of them read from any file.
void reset_game_state();

}  // namespace gravindor
