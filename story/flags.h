// The game's flags: the ordered list of names in player.flags that holds the story state of a
// game (story flags from the world data, and the "fired:", "unlocked:" and "gone:" marks of
// triggers and NPC presence). Saved and restored with the hero. Map triggers, scenes, NPC
// presence and trigger scripts test and change it through these three operations.
#pragma once

#include <string>

namespace gravindor {

// The name occurs in the list at least once.
bool has_flag(const std::string& name);
// Appends the name unless it is empty or already there.
void set_flag(const std::string& name);
// Removes every occurrence (other parts may have appended a name twice).
void clear_flag(const std::string& name);

}  // namespace gravindor
