#include "core/game_reset.h"

#include "audio/alsoft_conf.h"
#include "audio/audio3d.h"
#include "audio/mixer.h"
#include "builder/my_builder.h"
#include "core/clock.h"
#include "core/game.h"
#include "core/game_state.h"
#include "core/hook_slots.h"
#include "core/menus.h"
#include "core/sensing.h"
#include "core/world_lists.h"
#include "tables/stuff_reset.h"
#include "view3d/startup3d.h"
#include "window/events.h"

namespace gravindor::game_reset {

// The order matters where one module's clearing reads another's: what points at things (sounds
// following a thing, the 3D scene's records of them) goes before the things themselves.
void new_game() {
    // The sound, the pictures and the 3D view.

    // The world, its people and the story.

    // The hero and the bag first: the hero points at the thing it last passed. Then the builder's
    // walks begun over the old world, then the world's things, placed again as start-up placed
    // them.
    new_hero();
    my_builder::new_game();
    reset_world();
}

void fresh_process() {
    // A test's own world is not the data's: the next new game leaves it unplaced.
    forget_placed_world();
    new_game();
    // The sound, the pictures and the 3D view.

    // The world, its people and the story.

    // The positional sound a whole game in 3D started goes with its device, so the next start
    // makes its own and fills its slots again.
    audio3d::spatial.reset();
    // What start-up loads or a test builds: the maps, the data tables, the recording mixer's log of
    // what played.
    clear_world();
    stuff::reset();
    mixer::clear_recorded();
    // Then the hook slots, the keys, the clock, the options, the title's entries, the builder and
    // the 3D view's start-up: the event source and its wrappers (the speech's, the 3D view's) come
    // off, so the next start puts its own on again.
    hookcheck::put_back_slots();
    events::reset();
    gameclock::reset();
    reset_game_state();
    reset_title();
    my_builder::reset();
    view3d::reset();
    alsoft_conf::reset();
}

}  // namespace gravindor::game_reset
