/*
 * Gives the story hooks their starting behaviour, with no concert running, and registers them by
 * name.
 */
#include "core/story_hooks.h"

#include "core/hook_slots.h"
#include "core/party.h"

namespace gravindor::story_hooks {

hookcheck::Hook<bool()> concert_active = [] { return false; };
hookcheck::Hook<void(const std::string&)> concert_perform = [](const std::string&) {};

// The call is qualified because the plain name here means the hook itself, which would call itself
// without end.
hookcheck::Hook<void(const std::string&, std::int64_t)> do_ally_xp =
    [](const std::string& name, std::int64_t amt) { gravindor::do_ally_xp(name, amt); };

const hookcheck::Register story_slots =
    GRAVINDOR_HOOK_SLOTS("story_hooks::", concert_active, concert_perform, do_ally_xp);
}  // namespace gravindor::story_hooks
