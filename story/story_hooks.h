// What the story logic asks of parts of the game that meet it through slots: the concert player
// and the allies' experience. Each part installs its own at start-up (or the default below
// stands), and tests put doubles in their place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/hook_slots.h"

namespace gravindor::story_hooks {

// A concert show is loading, counting in, playing or bowing. Default: false.
extern hook_slots::Hook<bool()> concert_active;
// Starts the concert of that id when it can play, returning once the show has begun.
// Default: nothing.
extern hook_slots::Hook<void(const std::string& concert_id)> concert_perform;

// Experience for the ally of that roster name, with its level-ups. Default: the party's
// do_ally_xp.
extern hook_slots::Hook<void(const std::string& name, std::int64_t amt)> do_ally_xp;

}  // namespace gravindor::story_hooks
