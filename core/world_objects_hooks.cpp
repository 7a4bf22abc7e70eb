// The calls into the later parts of the game, with the stand-ins that hold until each part
// installs its own.

#include "audio/zound.h"
#include "core/game_state.h"
#include "core/maps.h"
#include "core/world_objects.h"

namespace gravindor::hooks {

std::function<void(const std::optional<std::string>&, int)> background_music = [](const auto&, int) {};

std::function<void(int)> holdup = [](int) {};
std::function<void(const std::string&, const std::string&)> set_quick_item = [](const auto&, const auto&) {};

std::function<bool(const item&)> in_reach = [](const item& x) {
    return calculate_distance(x.coords(), player.coords) <= reach_limit();
};

// Until the lock code with its keys and lock picks is in, a lock simply holds.
std::function<std::optional<int>(lockable_item&)> lock_check = [](lockable_item& x) -> std::optional<int> {
    if (x.lock_msg.empty()) return std::nullopt;
    zound::sound_play(x.locked_sound);
    talk(x.lock_msg);
    return 1;
};

std::function<std::vector<NearbyThing>()> workout_nearby = [] {
    std::vector<NearbyThing> out;
    for (item* x : workout_items())
        if (!x->name.empty()) out.push_back({x->name, x->location ? x->location->name() : "", x->coords()});
    return out;
};

std::function<void()> prewarm_screen = [] {};
std::function<Json()> active_calm_entry = [] { return Json(nullptr); };

std::function<bool()> spatial_on = [] { return false; };
std::function<void(const mixer::Sound&, Tile, double)> play_world = [](const auto&, Tile, double) {};
std::function<std::string(Tile)> where_is = [](Tile tile) {
    return get_sound_direction(player.coords, tile);
};

std::function<bool(const std::string&, const Json&)> fire_scenes = [](const auto&, const auto&) {
    return false;
};
std::function<Json(const std::string&)> scene_by_id = [](const std::string&) { return Json(nullptr); };
std::function<void(const Json&)> play_scene = [](const Json&) {};

std::function<void(npc&, const std::string&)> chat = [](npc&, const std::string&) {};
std::function<item&(Record)> make_npc;

std::function<void(std::vector<Json>)> battle = [](std::vector<Json>) {};
std::function<int(hero&)> is_cursed = [](hero& who) { return who.cursed != 0 ? 1 : 0; };
std::function<void(const std::string&, const Json&)> do_reward = [](const auto&, const auto&) {};
std::function<void(const Json&, const Json&)> reward_item = [](const auto&, const auto&) {};
std::function<int()> roll_group_size = [] { return 1; };

std::function<void(const Json&)> distribute_gold_to_party = [](const Json&) {};

std::function<void(const BuilderKit&)> run_builder;

}  // namespace gravindor::hooks
