#include "audio/mixer.h"
#include "audio/zound.h"
#include "core/combat.h"
#include "core/game_state.h"
#include "core/menus.h"
#include "core/speaking.h"
#include "core/world_objects.h"
#include "window/myloader.h"

namespace gravindor {

void game_over() {
    player.enemies.clear();
    player.moving = false;
    mixer::music::stop();
    zound::sound_play(zound::death_music, 1, 1);
    myloader::play_game_over_transition();
    talk("Game Over!");
    holdup(1);
    hooks::background_music(zound::menu_music, -1);
    // "Load a saved game" with nothing saved comes back without loading; the fallen hero must not
    // play on at 0 health, so the choice is offered until a game is loaded or started (or the
    // player quits, which never comes back here).
    for (;;) {
        resume_restart(false);
        if (player.hp[0] > 0) break;
    }
    throw GameOverAbort{};
}

}  // namespace gravindor
