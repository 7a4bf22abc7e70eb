// The calls into the later parts of the game, with the stand-ins that hold until each part
// installs its own.

#include "audio/sounds.h"
#include "core/game_state.h"
#include "base/hook_slots.h"
#include "world/maps.h"
#include "world/world_objects.h"

namespace gravindor::hooks {

hook_slots::Hook<void(const std::optional<std::string>&, int)> background_music =
    hook_slots::unset<void(const std::optional<std::string>&, int)>("hooks::background_music");

hook_slots::Hook<void(int)> holdup = hook_slots::unset<void(int)>("hooks::holdup");
hook_slots::Hook<void(const std::string&, const std::string&)> set_quick_item =
    hook_slots::unset<void(const std::string&, const std::string&)>("hooks::set_quick_item");

hook_slots::Hook<std::optional<int>(const std::vector<std::string>&, bool, const std::optional<std::string>&,
                                    SDL_Surface*)>
    scroll_menu = hook_slots::unset<std::optional<int>(const std::vector<std::string>&, bool,
                                                       const std::optional<std::string>&, SDL_Surface*)>(
        "hooks::scroll_menu");
hook_slots::Hook<void(const std::optional<std::string>&)> error =
    hook_slots::unset<void(const std::optional<std::string>&)>("hooks::error");
hook_slots::Hook<PyValue(const std::string&, const std::string&)> text_box =
    hook_slots::unset<PyValue(const std::string&, const std::string&)>("hooks::text_box");
hook_slots::Hook<int(const std::string&)> ask_y_or_n =
    hook_slots::unset<int(const std::string&)>("hooks::ask_y_or_n");
hook_slots::Hook<void()> return_to_main = hook_slots::unset<void()>("hooks::return_to_main");

// Until the lock code with its keys and lock picks is in, a lock simply holds.
hook_slots::Hook<std::optional<int>(lockable_item&)> lock_check = [](lockable_item& x) -> std::optional<int> {
    if (x.lock_msg.empty()) return std::nullopt;
    sounds::sound_play(x.locked_sound);
    talk(x.lock_msg);
    return 1;
};

hook_slots::Hook<std::vector<NearbyThing>()> workout_nearby = [] {
    std::vector<NearbyThing> out;
    for (item* x : workout_items())
        if (!x->name.empty()) out.push_back({x->name, x->location ? x->location->name() : "", x->coords()});
    return out;
};

hook_slots::Hook<void()> prewarm_screen = hook_slots::unset<void()>("hooks::prewarm_screen");
hook_slots::Hook<Json()> active_calm_entry = [] { return Json(nullptr); };

hook_slots::Hook<bool()> spatial_on = [] { return false; };
hook_slots::Hook<void(const mixer::Sound&, Tile, double)> play_world =
    hook_slots::unset<void(const mixer::Sound&, Tile, double)>("hooks::play_world");

hook_slots::Hook<void(std::vector<Json>)> battle = hook_slots::unset<void(std::vector<Json>)>("hooks::battle");
hook_slots::Hook<void(const std::string&, const Json&)> do_reward =
    hook_slots::unset<void(const std::string&, const Json&)>("hooks::do_reward");
hook_slots::Hook<void(const Json&, const Json&)> reward_item =
    hook_slots::unset<void(const Json&, const Json&)>("hooks::reward_item");
hook_slots::Hook<int()> roll_group_size = [] { return 1; };

hook_slots::Hook<void(const Json&)> distribute_gold_to_party =
    hook_slots::unset<void(const Json&)>("hooks::distribute_gold_to_party");

hook_slots::Hook<void(const BuilderKit&)> run_builder;

const hook_slots::Register world_slots = GRAVINDOR_HOOK_SLOTS(
    "hooks::", background_music, holdup, set_quick_item, scroll_menu, error, text_box, ask_y_or_n,
    return_to_main, lock_check, workout_nearby, prewarm_screen, active_calm_entry, spatial_on, play_world,
    battle, do_reward, reward_item, roll_group_size, distribute_gold_to_party, run_builder);
}  // namespace gravindor::hooks
