#include "world/world_lists.h"

#include <algorithm>

#include "world/maps.h"
#include "world/world_objects.h"
#include "base/errlog.h"
#include "base/state_record.h"
#include "sensing/sensing.h"
#include "world_sound/world_sound.h"

namespace gravindor {

// The lists come before the stores: objects still kept at exit leave the lists as they are
// destroyed, so the lists must outlive them.
Registry<grid_map> world_list;
Registry<item> item_list;
Registry<exit> all_exits;
Registry<obstacle> obstacles_list;
Registry<chest> chest_list;
Registry<obstacle> all_swamps;
Registry<npc> npc_list;
Registry<treasure> treasures_list;
// Each map and thing puts itself on its lists as it is made and takes itself off as it goes, so the
// stores' clearing empties them; emptied by hand, a thing still standing would be lost from them.
const state_record::Register world_lists_state = GRAVINDOR_STATE_KEPT(
    "gravindor::",
    "each map and thing adds itself when made and leaves when destroyed; clearing the stores empties them",
    world_list, item_list, all_exits, obstacles_list, chest_list, all_swamps, npc_list, treasures_list);
std::vector<Record> all_maps;

namespace {

std::vector<std::unique_ptr<grid_map>> kept_maps;
std::vector<std::unique_ptr<item>> kept_things;
std::vector<std::unique_ptr<treasure>> kept_treasures;

}  // namespace

namespace detail {

void keep(std::unique_ptr<item> x) {
    kept_things.push_back(std::move(x));
}

void keep(std::unique_ptr<grid_map> x) {
    kept_maps.push_back(std::move(x));
}

void keep(std::unique_ptr<treasure> x) {
    kept_treasures.push_back(std::move(x));
}

}  // namespace detail

void clear_things() {
    // Newest first, so each list empties from its end.
    while (!kept_treasures.empty()) kept_treasures.pop_back();
    while (!kept_things.empty()) kept_things.pop_back();
}

void reset_world() {
    // What points at the old things (the target, the cue loops) went before them, and the beacon
    // after them, each with its own state's entry.
    clear_things();
    // The maps come back as loaded before the things are placed on them again.
    if (world_placed()) {
        revert_maps();
        pop_game();
    }
    clear_fixture_cache();
    // The maps came back with the walls of their own solid fixtures only.
    sync_all_fixture_walls();
}

void sync_all_fixture_walls() {
    for (grid_map* loc : world_list) {
        try {
            sync_fixture_walls(*loc);
        } catch (const std::exception& e) {
            errlog::log("world", "map \"" + loc->name() + "\": fixture walls not rebuilt: " + e.what());
        }
    }
}

void clear_world() {
    clear_things();
    while (!kept_maps.empty()) kept_maps.pop_back();
    all_maps.clear();
}

std::vector<std::string> non_dungeon_map_names() {
    std::vector<std::string> names;
    for (grid_map* loc : world_list) {
        if (loc->flag("dungeon") != 0) continue;
        std::string name = loc->name();
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

std::optional<std::string> map_music(const grid_map* loc) {
    if (!loc) return std::nullopt;
    const Json* track = loc->find("bg_music");
    if (!track || !track->is_string()) return std::nullopt;
    return track->get<std::string>();
}

}  // namespace gravindor

namespace gravindor {
namespace {
const state_record::Register world_lists_process_state =
    GRAVINDOR_STATE("gravindor::", Lasts::process, Stage::data, clear_world, all_maps);
const state_record::Register world_kept_process_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::process, Stage::data, clear_world, kept_maps);
// A new game places the world's things again as start-up placed them (each list's own entry says
// why nothing else empties the lists).
const state_record::Register world_things_game_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::world, reset_world, kept_things, kept_treasures);
}  // namespace
}  // namespace gravindor
