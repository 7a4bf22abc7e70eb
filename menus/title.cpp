#include "audio/sounds.h"
#include "base/state_record.h"
#include "core/game_reset.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "world/world_lists.h"

namespace gravindor {

std::vector<std::string> title_entries() {
    std::vector<std::string> entries = {"Start a new adventure", "Help", "Credits", "Options", "Quit"};
    if (!find_restore_files().empty()) entries.insert(entries.begin(), "Continue a saved adventure");
    return entries;
}

namespace {

std::optional<std::vector<std::string>> chosen_title_entries;

}  // namespace

void reset_title() {
    chosen_title_entries.reset();
    menu_hooks::game_started = 0;
}

void start_menu() {
    // Chosen once, as the game loads; a save made meanwhile does not add "Continue".
    if (!chosen_title_entries) chosen_title_entries = title_entries();
    const std::vector<std::string>& start = *chosen_title_entries;
    for (;;) {
        menu_hooks::background_music(sounds::menu_music, -1);
        const std::string& entry = start[*scroll_menu(start, false, "Please choose an option.") - 1];
        if (entry == "Start a new adventure") {
            player.name = get_name();
            player.setup_char();
            return;
        }
        if (entry == "Options") options(0);
        if (entry == "Quit") menu_hooks::game_exit(0);
        if (entry == "Help") get_help(0);
        if (entry == "Credits") open_page("credits", 0);
        // A save that could not be restored leaves the player here rather than in an empty game.
        if (entry.find("Continue") != std::string::npos && restore_menu()) return;
    }
}

void resume_restart(bool allow_cancel) {
    const std::vector<std::string> entries = {"Load a saved game", "Start a new game", "Quit"};
    for (;;) {
        std::optional<int> choice = scroll_menu(entries, allow_cancel, "What do you want to do?");
        if (!choice) return;
        // From the pause menu a game is in play, and its play since the last save would be lost:
        // Quit asks first, as the pause menu's own Quit does. After a game over nothing is left to lose.
        if (*choice == 3) menu_hooks::game_exit(allow_cancel ? 1 : 0);
        if (*choice == 2) break;
        // After a game over nothing restored means the choice again, so the game goes on with a game.
        if (*choice == 1 && (restore_menu() || allow_cancel)) return;
    }
    // Everything of the last game is gone before the opening scenes run, so what those scenes hand
    // out stays and the first save holds this hero's world.
    game_reset::new_game();
    player.name = get_name();
    player.id_code = rand_code(36);
    player.setup_char();
    save_game();
}

}  // namespace gravindor

namespace gravindor {
namespace {
const state_record::Register title_process_state =
    GRAVINDOR_STATE("gravindor::(anonymous namespace)::", Lasts::process, Stage::slots, reset_title, chosen_title_entries);
}  // namespace
}  // namespace gravindor
