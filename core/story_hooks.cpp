#include "core/story_hooks.h"

#include "core/hook_slots.h"
#include "core/party.h"

namespace gravindor::story_hooks {

std::function<bool()> concert_active = [] { return false; };
std::function<void(const std::string&)> concert_perform = [](const std::string&) {};

std::function<void(const std::string&, std::int64_t)> do_ally_xp =
    [](const std::string& name, std::int64_t amt) { gravindor::do_ally_xp(name, amt); };

const hookcheck::StartingSlots starting_story_slots{concert_active, concert_perform, do_ally_xp};
}  // namespace gravindor::story_hooks
