// The calls into the later parts of the game, with the stand-ins that hold until each part
// installs its own.

#include "audio/zound.h"
#include "core/game_state.h"
#include "core/hook_slots.h"
#include "core/maps.h"
#include "core/world_objects.h"

namespace gravindor::hooks {

hookcheck::Hook<void(const std::optional<std::string>&, int)> background_music =
    hookcheck::unset<void(const std::optional<std::string>&, int)>("hooks::background_music");

hookcheck::Hook<void(int)> holdup = hookcheck::unset<void(int)>("hooks::holdup");
hookcheck::Hook<void(const std::string&, const std::string&)> set_quick_item =
    hookcheck::unset<void(const std::string&, const std::string&)>("hooks::set_quick_item");

// The limit itself still counts as in reach.
hookcheck::Hook<bool(const item&)> in_reach = [](const item& x) {
    return calculate_distance(x.coords(), player.coords) <= reach_limit();
};

// Until the lock code with its keys and lock picks is in, a lock simply holds.
hookcheck::Hook<std::optional<int>(lockable_item&)> lock_check = [](lockable_item& x) -> std::optional<int> {
    // No message means no lock, and the empty answer lets chest::press_enter carry on. With a
    // message, the sound and the line are played and the 1 below makes press_enter return before
    // anything is opened or given.
    if (x.lock_msg.empty()) return std::nullopt;
    zound::sound_play(x.locked_sound);
    talk(x.lock_msg);
    return 1;
};

hookcheck::Hook<std::vector<NearbyThing>()> workout_nearby = [] {
    std::vector<NearbyThing> out;
    // Things without a name are left out, as there would be nothing to call them by. One without a
    // location is kept, with an empty place name.
    for (item* x : workout_items())
        if (!x->name.empty()) out.push_back({x->name, x->location ? x->location->name() : "", x->coords()});
    return out;
};

hookcheck::Hook<void()> prewarm_screen = hookcheck::unset<void()>("hooks::prewarm_screen");
// A null value stands for no active entry, so a caller must test for it before reading fields.
hookcheck::Hook<Json()> active_calm_entry = [] { return Json(nullptr); };

hookcheck::Hook<bool()> spatial_on = [] { return false; };
hookcheck::Hook<void(const mixer::Sound&, Tile, double)> play_world =
    hookcheck::unset<void(const mixer::Sound&, Tile, double)>("hooks::play_world");
// The direction is taken from the player towards the tile; swapping the two arguments would turn
// it round.
hookcheck::Hook<std::string(Tile)> where_is = [](Tile tile) {
    return get_sound_direction(player.coords, tile);
};

hookcheck::Hook<bool(const std::string&, const Json&)> fire_scenes =
    hookcheck::unset<bool(const std::string&, const Json&)>("hooks::fire_scenes");
hookcheck::Hook<Json(const std::string&)> scene_by_id =
    hookcheck::unset<Json(const std::string&)>("hooks::scene_by_id");
hookcheck::Hook<void(const Json&)> play_scene = hookcheck::unset<void(const Json&)>("hooks::play_scene");

hookcheck::Hook<void(npc&, const std::string&)> chat =
    hookcheck::unset<void(npc&, const std::string&)>("hooks::chat");
// It returns a reference, so no neutral value could stand in for the result. It is given no
// function here and needs one installed before the first call.
hookcheck::Hook<item&(Record)> make_npc;

hookcheck::Hook<void(std::vector<Json>)> battle = hookcheck::unset<void(std::vector<Json>)>("hooks::battle");
// Reduces the hero's field to a plain 0 or 1, so a value of 3 also answers 1.
hookcheck::Hook<int(hero&)> is_cursed = [](hero& who) { return who.cursed != 0 ? 1 : 0; };
hookcheck::Hook<void(const std::string&, const Json&)> do_reward =
    hookcheck::unset<void(const std::string&, const Json&)>("hooks::do_reward");
hookcheck::Hook<void(const Json&, const Json&)> reward_item =
    hookcheck::unset<void(const Json&, const Json&)>("hooks::reward_item");
hookcheck::Hook<int()> roll_group_size = [] { return 1; };

hookcheck::Hook<void(const Json&)> distribute_gold_to_party =
    hookcheck::unset<void(const Json&)>("hooks::distribute_gold_to_party");

hookcheck::Hook<void(const BuilderKit&)> run_builder;

// Defined after the hooks because objects in one source file are constructed in order, so each
// slot exists by the time it is registered. A hook added above needs its name in this list too;
// nothing here would notice that it is absent.
const hookcheck::Register world_slots = GRAVINDOR_HOOK_SLOTS(
    "hooks::", background_music, holdup, set_quick_item, in_reach, lock_check, workout_nearby, prewarm_screen,
    active_calm_entry, spatial_on, play_world, where_is, fire_scenes, scene_by_id, play_scene, chat, make_npc,
    battle, is_cursed, do_reward, reward_item, roll_group_size, distribute_gold_to_party, run_builder);
}  // namespace gravindor::hooks
