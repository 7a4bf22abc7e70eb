// The context handed to the 3D side: what the renderer, the positional audio, the concerts and the
// holidays read of the game, declared here below them and filled by the game's wiring
// (game/wiring.cpp), with the receivers the 3D side installs to be handed it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/mixer.h"
#include "base/hook_slots.h"
#include "core/game_state.h"
#include "sensing/sensing.h"
#include "tables/tables.h"
#include "world/world_lists.h"
#include "world_sound/world_sound.h"

namespace voice {
class PiperSpeech;
}

namespace gravindor {

// What the renderer, the positional audio, the concerts and the holidays read of the game: the live
// objects themselves (never copies), so a value changed later is seen at the next read. Every name
// the 3D side reads is here under the game's own name; the world object classes, which the 3D side
// uses to tell a thing's kind, are the kind tests is_npc, is_chest, is_exit and is_obstacle; the
// fixture cache is reached through its clearing. Each function is a hook slot on the record, made
// with the game's own by the wiring and keeping where it was filled, as every slot does.
struct GameContext {
    hero& player;
    setup_options& setup;
    bag_item& bag;
    const int& game_started;
    Concert& CONCERT;
    voice::PiperSpeech* const& speech;
    Registry<grid_map>& world_list;
    Registry<npc>& npc_list;
    Registry<item>& item_list;
    Registry<chest>& chest_list;
    Registry<treasure>& treasures_list;
    Registry<obstacle>& obstacles_list;
    Registry<exit>& all_exits;
    Registry<npc>& chatty_list;
    std::vector<tables::FootstepSet>& footstep_dicts;
    tables::Table& bag_items_list;
    const mixer::Sound& special_item_sound;
    int NIGHT_STARTS = tables::NIGHT_STARTS;
    int NIGHT_ENDS = tables::NIGHT_ENDS;
    const std::array<std::string_view, 8>& HEAD8;
    // The music switch and the speaking functions as the game has them bound now.
    hook_slots::Hook<void(const std::optional<std::string>& sound, int loop)> background_music;
    hook_slots::Hook<void(const std::string& x)> fasttalk;
    hook_slots::Hook<void(const std::string& x)> talk;
    hook_slots::Hook<bool(const std::string& x, const Json& role, bool interrupt)> say_line;
    hook_slots::Hook<std::string(const std::string& msg)> subs;
    hook_slots::Hook<bool()> in_combat;
    // How many menus, readouts and scenes have begun, and whether one holds the player's ear now.
    hook_slots::Hook<std::uint64_t()> hushes_begun;
    hook_slots::Hook<bool()> hushed;
    hook_slots::Hook<std::optional<double>()> target_heading;
    hook_slots::Hook<bool()> is_night;
    hook_slots::Hook<bool(const item& thing)> is_npc;
    hook_slots::Hook<bool(const item& thing)> is_chest;
    hook_slots::Hook<bool(const item& thing)> is_exit;
    hook_slots::Hook<bool(const item& thing)> is_obstacle;
    hook_slots::Hook<FootList(grid_map& loc, Tile c)> foot_list_at;
    hook_slots::Hook<std::vector<item*>()> workout_items;
    hook_slots::Hook<PerformanceState()> performance_state;
    hook_slots::Hook<std::vector<std::string>()> visible_followers;
    hook_slots::Hook<std::vector<Tile>()> follower_tiles;
    // Whom and what the last readout told of straight ahead, in the order told.
    hook_slots::Hook<std::vector<const item*>()> told_straight_ahead;
    hook_slots::Hook<const std::vector<std::shared_ptr<fixture>>&(grid_map* loc)> fixtures_of;
    hook_slots::Hook<const std::vector<std::shared_ptr<wall_hanging>>&(grid_map* loc)> hangings_of;
    hook_slots::Hook<std::string(double dx, double dy)> bearing_words;
    hook_slots::Hook<mixer::Sound(const std::string& song)> soundzip;
    hook_slots::Hook<std::vector<Tile>(WorldPoint a, WorldPoint b)> get_line;
    hook_slots::Hook<Tile(Tile frm, Rect rect)> closest_point;
    hook_slots::Hook<std::optional<int>(const Direction& direction)> workout_border_distance;
    hook_slots::Hook<std::optional<int>(const Direction& direction)> workout_wall_distance;
    hook_slots::Hook<void(grid_map& loc)> sync_fixture_walls;
    hook_slots::Hook<void()> clear_fixture_cache;
    hook_slots::Hook<void()> clear_dialogue_box;
    hook_slots::Hook<std::string(const std::string& filename)> rel_path;
    hook_slots::Hook<void(const Json& amt)> distribute_gold_to_party;
    hook_slots::Hook<void(const std::string& what, const Json& amt)> do_reward;
    hook_slots::Hook<Record(std::string_view what, const std::vector<Record>& where)> find_dict;
    hook_slots::Hook<void(const Json& item, const Json& amt)> reward_item;
    hook_slots::Hook<std::optional<mixer::Channel>(const mixer::Sound& sound, double lvol, double rvol)>
        sound_play;
};
GameContext& game_context();

}  // namespace gravindor
