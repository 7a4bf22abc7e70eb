#include "core/game_reset.h"

#include "audio/mixer.h"
#include "core/hook_slots.h"
#include "core/sensing.h"

namespace gravindor::game_reset {

// The order matters where one module's clearing reads another's: what points at things (sounds
// following a thing, the 3D scene's records of them) goes before the things themselves.
void new_game() {
    // The sound, the pictures and the 3D view.

    // The world, its people and the story.

    // What was worked out from the maps: the terrain the flat view remembers per map and tile.
    clear_terrain_cache();
}

void fresh_process() {
    new_game();
    // The sound, the pictures and the 3D view.

    // The world, its people and the story.

    // What the world's tests run on: the hook slots as the program starts with them (a test's
    // doubles often hold its own locals), and the recording mixer's log of what played, which
    // the tests count from a fresh process's empty one.
    hookcheck::put_back_slots();
    mixer::clear_recorded();
}

}  // namespace gravindor::game_reset
