#include <SDL2/SDL.h>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/game_clock.h"
#include "base/errlog.h"
#include "base/state_record.h"
#include "builder/builder.h"
#include "core/said_as_typed.h"
#include "core/speaking.h"
#include "game/game.h"
#include "menus/menus.h"
#include "window/screen.h"
#include "window/window.h"
#include "world/maps.h"

namespace gravindor {

namespace {

// The game is on its way out: a further close request (a second TERM, the close button again)
// changes nothing, so it cannot cut short the save or the farewell under way.
bool ending = false;
const state_record::Register ending_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::slots, [] { ending = false; }, ending);
struct Ending {
    Ending() { ending = true; }
    ~Ending() { ending = false; }
    Ending(const Ending&) = delete;
    Ending& operator=(const Ending&) = delete;
};

// The quit's question while building is not exported, its entries in order, and what a close
// request says as it exports the building itself.
const std::string QUIT_QUESTION_WITH_BUILDING =
    "Warning! This will close the game. Your building has not been exported, and quitting without "
    "exporting loses it. If you did not save, your current progress will be lost.";
const std::vector<std::string> QUIT_CHOICES_WITH_BUILDING = {"Save and export, then quit", "Quit without exporting",
                                                             "Keep playing"};
const std::string CLOSE_EXPORTS_BUILDING =
    "Your building has not been exported. It is saved and exported before the game closes.";

// The quit's question. With building not yet exported it names the building, which the player
// may export first; the answer, or nothing when the player plays on.
enum class Quit { plain, exporting, staying };
Quit ask_to_quit(bool unexported) {
    if (!unexported) return ask_y_or_n(QUIT_QUESTION) == 1 ? Quit::plain : Quit::staying;
    const std::optional<int> choice = scroll_menu(QUIT_CHOICES_WITH_BUILDING, true, QUIT_QUESTION_WITH_BUILDING);
    if (choice == 1) return Quit::exporting;
    if (choice == 2) return Quit::plain;
    return Quit::staying;
}

// "Save and export" as the game ends. The game ends whatever comes of it: a failure is logged and
// told, not carried out of the farewell.
void export_building() {
    try {
        builder::save_world_data();
    } catch (const std::exception& e) {
        errlog::log("builder", std::string("the building could not be exported as the game ended: ") + e.what());
        error("Your building could not be exported: " + std::string(e.what()));
    }
}

// What the way out keeps. A save the player asked for and the game has not yet written is written
// before the game ends (or the player hears why it could not be). A close request cannot wait for
// an answer: building not exported is exported, never dropped.
void keep_at_the_end(bool exporting, bool close_request) {
    if (save_is_owed()) write_owed_save(false);
    if (close_request && !exporting && builder::unexported_building()) {
        talk(CLOSE_EXPORTS_BUILDING);
        exporting = true;
    }
    if (exporting) export_building();
}

}  // namespace

// The display may go while the way out is under way: what it has not yet kept is kept here, and
// what it has kept is not kept twice (nothing is owed or unexported any more).
void keep_when_the_display_is_lost() {
    const Ending on_the_way_out;
    keep_at_the_end(false, true);
}

void game_exit(int where) {
    if (ending) return;
    bool exporting = false;
    if (where != 0) {
        background_music(sounds::menu_music, -1);
        const Quit answer = ask_to_quit(builder::unexported_building());
        if (answer == Quit::staying) {
            background_music(map_music(player.location), -1);
            return;
        }
        exporting = answer == Quit::exporting;
    }
    const Ending on_the_way_out;
    keep_at_the_end(exporting, where == 0);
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
