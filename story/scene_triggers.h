// Scene triggers: a scene whose record carries a trigger starts by itself when the hero enters a
// map or zone, steps on a tile or area, uses an exit or presses Enter on an NPC. Those places call
// fire_scenes with the event; every matching scene plays in list order, and the answer says
// whether to skip the caller's usual action. Main thread only.
#pragma once

#include <string>

#include "base/json.h"

namespace gravindor {

// Whether the trigger record matches the event of `kind` ("map", "zone", "step", "exit", "npc")
// with the details `where` ({"map": n}, {"map": n, "zone": name}, {"map": n, "coords": [x, y]},
// {"id": id}). A value the trigger lacks never matches.
bool trigger_matches(const Json& trigger, const std::string& kind, const Json& where);

// Plays every scene whose trigger matches, unless a cutscene frame is open: a "once" scene (the
// default) only while its id is not yet in player.seen_scenes; each id is recorded before its
// scene plays. True when a scene that played has "after" "skip".
bool fire_scenes(const std::string& kind, const Json& where);

}  // namespace gravindor
