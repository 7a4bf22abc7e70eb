// The game's flags: the ordered list of names in player.flags that holds the story state of a
// game (story flags from the world data, and the "fired:", "unlocked:" and "gone:" marks of
// triggers and NPC presence). Saved and restored with the hero. Map triggers, scenes, NPC
// presence and trigger scripts test and change it through these three operations.
#pragma once

#include <functional>
#include <string>

namespace gravindor {

// The name occurs in the list at least once.
bool has_flag(const std::string& name);
// Appends the name unless it is empty or already there.
void set_flag(const std::string& name);
// Removes every occurrence (other parts may have appended a name twice).
void clear_flag(const std::string& name);

// The mark a season's present or ghost leaves once claimed, so it is given once a season:
// "<kind>:<year>:<map>:<its tiles, comma-separated>".
std::string season_claim_flag(const std::string& kind, int year, const std::string& map, const std::string& tiles);
// Whether `name` is such a mark of a present ("gift") or a ghost ("ghost") on a map `is_map` knows.
bool is_season_claim_flag(const std::string& name, const std::function<bool(const std::string&)>& is_map);

}  // namespace gravindor
