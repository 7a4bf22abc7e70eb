#include "core/game_reset.h"

#include "audio/mixer.h"
#include "core/game_state.h"
#include "core/hook_slots.h"
#include "core/idle_look.h"
#include "core/npc_greetings.h"
#include "core/sensing.h"
#include "core/story.h"
#include "core/world_lists.h"
#include "core/world_objects.h"

namespace gravindor::game_reset {

// The order matters where one module's clearing reads another's: what points at things (sounds
// following a thing, the 3D scene's records of them) goes before the things themselves.
void new_game() {
    // The sound, the pictures and the 3D view.

    // The world, its people and the story.

    // What was worked out from the maps: the terrain the flat view remembers per map and tile.
    clear_terrain_cache();
    // What the hero's standing and the people's greetings left: the idle look-around's
    // standstill, and the greetings (their voices follow the speakers) before the people go.
    clear_idle_look();
    clear_greetings();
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
    // The hero, the bag and the option set as the program starts, then the maps and things a
    // test built (the game's own are loaded once at start-up), the hero no longer on them.
    reset_game_state();
    clear_world();
    clear_swamp_tables();
    // What is logged once a process: the broken records of the world and the story.
    forget_reported_monster_ids();
    forget_story_reports();
}

}  // namespace gravindor::game_reset
