// What the hero asks of the 3D view.

#include "hero/hero.h"
#include "base/hook_slots.h"

namespace gravindor {

namespace hero_hooks {
hook_slots::Hook<std::string()> room_summary;
const hook_slots::Register hero_slots = GRAVINDOR_HOOK_SLOTS("hero_hooks::", room_summary);
}  // namespace hero_hooks

}  // namespace gravindor
