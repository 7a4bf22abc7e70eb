#include "core/game_state.h"

#include "world/maps.h"
#include "world/world_lists.h"
#include "base/state_record.h"

namespace gravindor {

hero player;
bag_item bag;
setup_options setup;

hero starting_hero() {
    grid_map* first = world_list.empty() ? nullptr : &world_list[0];
    hero h(first, first ? first->name() : std::string());
    // A new hero knows the way to every map that is no dungeon, whichever menu began the game.
    if (first) h.maps = non_dungeon_map_names();
    return h;
}

void new_hero() {
    player = starting_hero();
    bag = bag_item();
}

void reset_game_state() {
    player = hero();
    bag = bag_item();
    setup = setup_options();
}

}  // namespace gravindor

namespace gravindor {
namespace {
const state_record::Register game_state_game_state = GRAVINDOR_STATE(
    "gravindor::", Lasts::game, Stage::hero, [] { new_hero(); }, player, bag);
const state_record::Register game_state_process_state = GRAVINDOR_STATE(
    "gravindor::", Lasts::process, Stage::slots, [] { reset_game_state(); }, setup);
}  // namespace
}  // namespace gravindor
