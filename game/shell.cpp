#include <SDL2/SDL.h>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/game_clock.h"
#include "core/said_as_typed.h"
#include "core/speaking.h"
#include "game/game.h"
#include "menus/menus.h"
#include "window/screen.h"
#include "window/window.h"
#include "world/maps.h"

namespace gravindor {

void game_exit(int where) {
    if (where != 0) {
        background_music(sounds::menu_music, -1);
        if (ask_y_or_n(QUIT_QUESTION) != 1) {
            background_music(map_music(player.location), -1);
            return;
        }
    }
    // A save the player asked for and the game has not yet written is written before the game
    // ends (or the player hears why it could not be).
    if (save_is_owed()) write_owed_save(false);
    // A plain pause: no events are read and no idle hooks run.
    game_clock::sleep(0.1);
    mixer::stop();
    mixer::music::fadeout(2500);
    sounds::sound_play(sounds::game_exit_sound, 0.25, 0.25);
    {
        // The game's own farewell names the hero whatever page is open, the builder's among them.
        const SaidAsTyped filled_in(false);
        fasttalk(player.name.empty() ? FAREWELL_UNNAMED : FAREWELL_NAMED);
    }
    // The farewell is given three seconds, finished or not.
    window::do_wait(3000);
    clean_talky();
    mixer::quit();
    screen::close();
    SDL_Quit();
    throw window::ProgramExit{0};
}

void window_shell(const events::Event& event) {
    if (event.type == events::Type::quit) game_exit(0);
    handle_resize(event);
    handle_fullscreen_toggle(event);
}

}  // namespace gravindor
