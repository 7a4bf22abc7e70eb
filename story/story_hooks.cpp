/*
 * Gives the two concert slots defaults that work without a concert player: none is active, and
 * performing does nothing.
 */
#include "story/story_hooks.h"

#include "base/hook_slots.h"

namespace gravindor::story_hooks {

hook_slots::Hook<bool()> concert_active = [] { return false; };
hook_slots::Hook<void(const std::string&)> concert_perform = [](const std::string&) {};

const hook_slots::Register story_slots =
    GRAVINDOR_HOOK_SLOTS("story_hooks::", concert_active, concert_perform);
}  // namespace gravindor::story_hooks
