// Pieces of tables::load() shared between the module's sources; nothing outside tables/ uses them.
#pragma once

#include "base/json.h"

namespace tables {

// ABOUT and pause_list, which name the game's title and version.
void build_menu_tables();

// Rolls the dice of the level table, row by row and column by column, with the game's random source.
void roll_xp_chart();

// True when the record's "tier" equals `tier` as Python compares numbers (1.0 counts, "1" does not).
bool tier_is(const Json& record, int tier);

}  // namespace tables
