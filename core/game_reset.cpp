#include "core/game_reset.h"

#include "art2d/portraits.h"
#include "art2d/sprites.h"
#include "audio/audio3d.h"
#include "audio/concert.h"
#include "audio/container_sounds.h"
#include "audio/mixer.h"
#include "audio/zound.h"
#include "core/errlog.h"
#include "core/world_sound.h"
#include "figures/creatures.h"
#include "props/props.h"
#include "speech/idlehooks.h"
#include "view3d/view3d.h"
#include "window/myloader.h"
#include "window/screen.h"

namespace gravindor::game_reset {

// The order matters where one module's clearing reads another's: what points at things (sounds
// following a thing, the 3D scene's records of them) goes before the things themselves.
void new_game() {
    // The sound, the pictures and the 3D view.
    concert::end_show();
    clear_world_sounds();

    // The world, its people and the story.
}

void fresh_process() {
    new_game();
    // The sound, the pictures and the 3D view. The view (whose renderer follows the positional
    // audio's listener) before the positional audio; that before the mixer whose hooks it holds;
    // the speech engine before the mixer it plays on and the idle hooks it runs from; the window
    // module before the screen; the sounds before the mixer that made them.
    reset_world_sound_setup();
    concert::uninstall();
    view3d::shut_down();
    audio3d::shut_down();
    myloader::reset_window_module();
    idlehooks::forget_hooks();
    screen::shut_down();
    container_sounds::forget_made();
    zound::forget_sounds();
    mixer::shut_down();
    portraits::forget_pictures();
    sprites::forget_pictures();
    creatures::forget_logged_names();
    props::clear_tables();
    errlog::restore_stderr();

    // The world, its people and the story.
}

}  // namespace gravindor::game_reset
