#include "core/game_state.h"

#include "world/maps.h"
#include "world/world_lists.h"

namespace gravindor {

hero player;
bag_item bag;
setup_options setup;

void new_hero() {
    grid_map* first = world_list.empty() ? nullptr : &world_list[0];
    player = hero(first, first ? first->name() : std::string());
    // A new hero knows the way to every map that is no dungeon, whichever menu began the game.
    if (first) player.maps = non_dungeon_map_names();
    bag = bag_item();
}

void reset_game_state() {
    player = hero();
    bag = bag_item();
    setup = setup_options();
}

}  // namespace gravindor
