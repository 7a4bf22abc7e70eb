/*
 * Shows the pause menu and the options menu and runs what the player picks in them. pause_game
 * pauses the sound, asks once, acts on the answer and resumes the sound, while options asks again
 * after each pick until scroll_menu gives no choice. Both match the pick by its text and not its
 * position, so a label must be spelled the same in its list and in the test for it.
 */
#include <algorithm>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "core/game_state.h"
#include "menus/menus.h"
#include "party/party.h"
#include "tables/tables.h"
#include "update/update_check.h"
#include "window/window.h"

namespace gravindor {

void pause_game() {
    sounds::sound_play(sounds::pause, 0.2, 0.2);
    {
        // The pause menu is on its way: the view's words would come before its title.
        ViewHush hush;
        window::do_wait(800);
    }
    // Music and mixer are paused separately, so both ways out of this function, the early return
    // for a saved quest and the end, must resume both.
    mixer::music::pause();
    mixer::pause();
    std::vector<std::string> entries = tables::pause_list;
    // Sorting comes before the two fixed entries are added: the last one has to stay last, since
    // entries.back() stands for it below. The list is a copy, so the table does not gain entries
    // at each pause.
    std::sort(entries.begin(), entries.end());
    entries.push_back("Start or Load a saved quest");
    entries.push_back("Return to " + window::title);
    std::optional<int> choice = scroll_menu(entries, true, "Pause Menu");
    // Choices count from 1, so choice 1 is entries[0]; no choice counts as the last entry. The
    // reference points into the vector, which must not change from here on.
    const std::string& entry = choice ? entries[*choice - 1] : entries.back();
    if (entry == "Start or Load a saved quest") {
        // Whatever that menu does, play goes on with its sound running again.
        mixer::music::unpause();
        mixer::unpause();
        resume_restart();
        return;
    }
    // An entry of the table that matches none of these tests only resumes the sound and ends the
    // pause.
    if (entry == "Help") get_help(3);
    if (entry == "Inventory") bag.inv_menu();
    if (entry == "Options") options(1);
    if (entry == "Review text output") tts_review();
    if (entry == "Quit " + window::title) menu_hooks::game_exit(1);
    if (entry == "Check your status") party_status_menu(0);
    if (entry == "Check your party") {
        if (player.party.empty()) {
            error("You have no one traveling with you.");
        } else {
            party_status_menu(1);
        }
    }
    mixer::music::unpause();
    mixer::unpause();
    sounds::sound_play(sounds::pause, 0.2, 0.2);
    if (entry == entries.back()) return_to_main();
}

const std::vector<std::string>& options_list() {
    // Built on the first call and kept from then on, so the reference handed out stays valid.
    static const std::vector<std::string> list = {"Music volume",
                                                  "Enhanced Character Voicing",
                                                  "Auto-scrolling story text",
                                                  "Navigation audio cues",
                                                  "Screen resolution",
                                                  "Text To Speech",
                                                  "Ally chatter",
                                                  "Look around when idle",
                                                  "What X reads out",
                                                  "3D audio",
                                                  "Camera view",
                                                  "Automatically check for updates"};
    return list;
}

// The argument is ignored.
void options(int) {
    const std::vector<std::string>& list = options_list();
    for (;;) {
        std::optional<int> choice = scroll_menu(list, true, "Options Menu");
        if (!choice) {
            // Called once on leaving, however many entries were opened before.
            save_settings();
            return;
        }
        const std::string& entry = list[*choice - 1];
        if (entry == "Music volume") setup.music_menu();
        if (entry == "Enhanced Character Voicing") setup.set_piper();
        if (entry == "Auto-scrolling story text") setup.set_scroll();
        if (entry == "Navigation audio cues") setup.nav_cues_menu();
        if (entry == "Screen resolution") setup.resolution_menu();
        if (entry == "Text To Speech") setup.tts_menu();
        if (entry == "Ally chatter") setup.set_ally_chatter();
        if (entry == "Look around when idle") setup.set_idle_look();
        if (entry == "What X reads out") setup.readout_menu();
        if (entry == "3D audio") setup.audio_menu();
        if (entry == "Camera view") setup.camera_menu();
        // With no updater set, picking this entry does nothing and the menu opens again.
        if (entry == "Automatically check for updates" && menu_hooks::updates)
            setup.update_menu(*menu_hooks::updates);
    }
}

}  // namespace gravindor
