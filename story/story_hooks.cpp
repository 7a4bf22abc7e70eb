#include "story/story_hooks.h"

#include "base/hook_slots.h"
#include "party/party.h"

namespace gravindor::story_hooks {

hook_slots::Hook<bool()> concert_active = [] { return false; };
hook_slots::Hook<void(const std::string&)> concert_perform = [](const std::string&) {};

hook_slots::Hook<void(const std::string&, std::int64_t)> do_ally_xp =
    [](const std::string& name, std::int64_t amt) { gravindor::do_ally_xp(name, amt); };

const hook_slots::Register story_slots =
    GRAVINDOR_HOOK_SLOTS("story_hooks::", concert_active, concert_perform, do_ally_xp);
}  // namespace gravindor::story_hooks
