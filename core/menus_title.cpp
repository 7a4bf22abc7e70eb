#include "audio/zound.h"
#include "core/game_state.h"
#include "core/maps.h"
#include "core/menus.h"
#include "core/world_lists.h"

namespace gravindor {

std::vector<std::string> title_entries() {
    std::vector<std::string> entries = {"Start a new adventure", "Help", "Credits", "Options", "Quit"};
    if (!find_restore_files().empty()) entries.insert(entries.begin(), "Continue a saved adventure");
    return entries;
}

void start_menu() {
    // Chosen once, as the game loads; a save made meanwhile does not add "Continue".
    static const std::vector<std::string> start = title_entries();
    for (;;) {
        menu_hooks::background_music(zound::menu_music, -1);
        const std::string& entry = start[*scroll_menu(start, false, "Please choose an option.") - 1];
        if (entry == "Start a new adventure") {
            player.name = get_name();
            menu_hooks::setup_char();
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
        if (*choice == 3) menu_hooks::game_exit(0);
        if (*choice == 2) break;
        // After a game over nothing restored means the choice again, so the game goes on with a game.
        if (*choice == 1 && (restore_menu() || allow_cancel)) return;
    }
    grid_map* first = world_list.empty() ? nullptr : &world_list[0];
    player.reset(first, first ? first->name() : std::string());
    player.name = get_name();
    player.id_code = rand_code(36);
    // The world and the bag are new before the opening scenes run, so what those scenes hand out
    // stays and the first save holds this hero's world.
    menu_hooks::reset_world();
    bag = bag_item();
    menu_hooks::setup_char();
    save_game();
}

}  // namespace gravindor
