// What the story logic asks of the concert player, which meets it through slots: the 3D side
// installs its own when the view opens (or the default below stands), and tests put doubles in
// their place.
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

}  // namespace gravindor::story_hooks
