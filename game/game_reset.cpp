#include "game/game_reset.h"

#include "art2d/portraits.h"
#include "art2d/sprites.h"
#include "audio/alsoft_conf.h"
#include "audio3d/audio3d.h"
#include "audio3d/concert.h"
#include "audio/container_sounds.h"
#include "audio/mixer.h"
#include "audio/sounds.h"
#include "builder/builder.h"
#include "base/game_clock.h"
#include "base/errlog.h"
#include "game/game.h"
#include "core/game_state.h"
#include "base/hook_slots.h"
#include "game/idle_look.h"
#include "menus/menus.h"
#include "npcs/greetings.h"
#include "sensing/sensing.h"
#include "story/story.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "world_sound/world_sound.h"
#include "figures/creatures.h"
#include "props/props.h"
#include "speech/idlehooks.h"
#include "tables/reset.h"
#include "view3d/startup3d.h"
#include "view3d/view3d.h"
#include "window/events.h"
#include "window/window.h"
#include "window/screen.h"

namespace gravindor::game_reset {

// The order matters where one module's clearing reads another's: what points at things (sounds
// following a thing, the 3D scene's records of them) goes before the things themselves.
void new_game() {
    // The sound, the pictures and the 3D view: the show and the sounds following things, and the
    // 3D scene's records of the things and the maps (they point at the things).
    concert::end_show();
    clear_world_sounds();
    view3d::new_game();

    // The world, its people and the story.

    // What was worked out from the maps: the terrain the flat view remembers per map and tile, and
    // where the footsteps are in each map's own list.
    clear_terrain_cache();
    forget_footstep_places();
    // What the hero's standing and the people's greetings left: the idle look-around's
    // standstill, and the greetings (their voices follow the speakers) before the people go.
    clear_idle_look();
    clear_greetings();
    // The hero and the bag: the hero points at the thing it last passed. Then the builder's
    // walks begun over the old world, then the world's things, placed again as start-up placed
    // them.
    new_hero();
    builder::new_game();
    reset_world();
}

void fresh_process() {
    // A test's own world is not the data's: the next new game leaves it unplaced.
    forget_placed_world();
    new_game();
    // The sound, the pictures and the 3D view. The view, with its start-up's installing, in one
    // (its renderer follows the positional audio's listener) before the positional audio; that
    // before the mixer whose hooks it holds; the speech engine before the mixer it plays on and the
    // idle hooks it runs from; the window module before the screen; the sounds before the mixer
    // that made them.
    reset_world_sound_setup();
    concert::uninstall();
    view3d::reset();
    audio3d::shut_down();
    window::reset_window_module();
    idlehooks::forget_hooks();
    screen::shut_down();
    container_sounds::forget_made();
    sounds::forget_sounds();
    mixer::shut_down();
    portraits::forget_pictures();
    sprites::forget_pictures();
    creatures::forget_logged_names();
    props::clear_tables();
    errlog::restore_stderr();

    // The world, its people and the story.

    // The positional sound a whole game in 3D started goes with its device, so the next start
    // makes its own and fills its slots again.
    audio3d::spatial.reset();
    // What start-up loads or a test builds: the maps, the data tables, the swamp's tables, the
    // recording mixer's log of what played.
    clear_world();
    tables::reset();
    clear_swamp_tables();
    mixer::clear_recorded();
    // Then the hook slots (a test's doubles often hold its own locals), the keys, the clock, the
    // hero with the bag and the options, the title's entries and the builder: the event source and
    // its wrappers (the speech's, the 3D view's) come off, so the next start puts its own on again.
    hook_slots::put_back_slots();
    events::reset();
    game_clock::reset();
    reset_game_state();
    reset_title();
    builder::reset();
    alsoft_conf::reset();
    // What is logged once a process: the broken records of the world and the story.
    forget_reported_monster_ids();
    forget_story_reports();
}

}  // namespace gravindor::game_reset
