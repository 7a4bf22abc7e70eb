// What the holiday sources share among themselves and nobody else calls.
#pragma once

#include "base/json.h"

#include <optional>

namespace gravindor {
class grid_map;
}

namespace holiday::detail {

// Drops every map's decorations.
void clear_cache();
// The game's map built from this world record, or null.
gravindor::grid_map* map_of(const Json& loc);
// The map's name as the season's texts give it: "?" for a map without one.
std::string map_name(const gravindor::grid_map* loc);
// Has the running 3D view's renderer build its maps again for a new season; fails without a 3D
// view or its renderer.
void tell_view_season_changed();
// Whether the map the running 3D view shows is indoors; nothing without a 3D view or a map shown.
std::optional<bool> view_indoor();
// Whether the map of this world record is indoors, worked out from its record as the 3D view
// works it out when it builds the map.
bool map_indoor(const Json& loc);
// Has the running 3D view's renderer poll the season once a frame and ask it for the mode.
void connect_view();

}  // namespace holiday::detail
