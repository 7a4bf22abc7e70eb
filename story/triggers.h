// Map triggers: the invisible step tiles of a map's "triggers" and the triggers of fixtures. Readies,
// spends ("fired:" flags) and fires them, scans the hero's tile after each step, and re-applies
// trigger unlocks after a restore. Called by the hero's steps, Enter on a fixture and the restore
// of a saved game. Main thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/json.h"

namespace gravindor {

class grid_map;

// The place text of a map trigger: the map's name and the trigger's 0-based position in the
// map's list ("Cellar2").
std::string map_trigger_place(const grid_map& map, std::size_t index);
// The place text of a fixture's trigger: the map's name and the fixture's rectangle
// ("Cellar[4, 6, 2, 2]"). Stepping on the fixture and using it give the same text.
std::string fixture_trigger_place(const grid_map& map, const std::array<int, 4>& rect);

// Sorted keys, no spaces, every character past ASCII escaped: the one text form of a value
// inside a trigger key. Saved games hold these keys, so the form must never change.
std::string canonical_text(const Json& v);

// The trigger's id as text when it has a non-empty one; otherwise `where` followed by the
// canonical text of its "coords" and of its "actions" (null for a missing one).
std::string trigger_key(const Json& t, const std::string& where = "");
// Not spent (a one-shot trigger whose "fired:" flag is set is), every "requires" name set and no
// "unless" name set. Changes nothing.
bool trigger_ready(const Json& t, const std::string& where = "");
// Fires the trigger when it is ready: a one-shot trigger is marked spent first, then the actions
// run in order until one moves the hero. True when the hero was taken somewhere else.
bool fire_trigger(const Json& t, const std::string& where = "");
// The step triggers under the hero's tile: the map's own in list order, then its fixtures'. True
// when one of them moved the hero (the scan stops there and the step rolls no encounter).
bool fire_step_triggers();
// Every "fired:" flag the world's triggers can set, each map's own and its fixtures', keyed as
// fire_trigger keys them: what a saved game's spent triggers may name.
std::vector<std::string> trigger_flags_the_world_sets();
// After a restore: every placed thing whose "unlocked:" flag is set needs no key and has no lock
// message again.
void apply_unlock_flags();

}  // namespace gravindor
