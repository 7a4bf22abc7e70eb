#include "core/game_state.h"

namespace gravindor {

hero player;
bag_item bag;
setup_options setup;

void reset_game_state() {
    player = hero();
    bag = bag_item();
    setup = setup_options();
}

}  // namespace gravindor
