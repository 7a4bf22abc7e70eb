// The walls a map's solid fixtures make, kept in the map record's own "walls" list so every reader
// of walls (the hero's steps, the line of sight, the sounds' muffling, the 3D view) meets them.
// Built when a map joins the world and again whenever its fixtures change (the builder, the seasons).
#pragma once

#include "base/json.h"

namespace gravindor {

// Drops the fixture walls from the map record's "walls" list and appends one for every solid fixture
// of fixtures::data_of (name, rectangle, {"fixture": true} and its barrier), changing the list in
// place so every holder sees it; the season's fixtures make none while the builder's door is open
// (builder_door_open), so they never stand in a designer's way. A fixture without a rectangle makes
// no wall. A wall entry whose
// options are not an object throws std::invalid_argument and leaves the list as it was.
void sync_walls(Json& loc);

}  // namespace gravindor
