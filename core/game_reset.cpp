#include "core/game_reset.h"

#include "base/state_record.h"

namespace gravindor::game_reset {

// The order is the record's stages: what points at things (the show, the sounds following a thing,
// the 3D scene's records of them) goes before the things themselves; the hero, who points at the
// thing it last passed, before the world's things are placed again.
void new_game() {
    state_record::clear_game();
}

// A test's own world is not the data's, so the next new game leaves it unplaced first. After the new
// game the view goes (its renderer follows the positional audio's listener) before the positional
// audio, that before the mixer whose hooks it holds; the speech engine before the mixer it plays on;
// the window module before the screen; the sounds before the mixer that made them; then what
// start-up loaded, the hook slots and what is logged once a process.
void fresh_process() {
    state_record::clear_process(true);
    new_game();
    state_record::clear_process(false);
}

}  // namespace gravindor::game_reset
