#include "core/game_reset.h"

namespace gravindor::game_reset {

// The order matters where one module's clearing reads another's: what points at things (sounds
// following a thing, the 3D scene's records of them) goes before the things themselves.
void new_game() {
    // The sound, the pictures and the 3D view.

    // The world, its people and the story.
}

void fresh_process() {
    new_game();
    // The sound, the pictures and the 3D view.

    // The world, its people and the story.
}

}  // namespace gravindor::game_reset
