// The journal, the spoken kill counts, and the hero's part of starting a new game.

#include "audio/sounds.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "core/speaking.h"
#include "story/quests.h"
#include "story/scenes.h"
#include "world/world_objects.h"
#include "tables/string_utilities.h"

namespace gravindor {

void hero::journal_menu() {
    // The list is open from the press of J: its title is not waited for, so a key pressed while
    // it is said goes to the list.
    talk(name + "'s Journal", {.wait = false});
    std::optional<int> choice = scroll_menu({"Quest information", "Spell book", "Kill counts"}, true,
                                            "What information would you like to see?");
    if (choice == 1) {
        quest_menu();
    } else if (choice == 2) {
        spell_help();
    } else if (choice == 3) {
        workout_kills();
        std::optional<std::string> music;
        if (location)
            if (const Json* m = location->find("bg_music"); m && m->is_string())
                music = m->get<std::string>();
        hooks::background_music(music, -1);
    }
}

void hero::workout_kills() {
    // "%n" is the hero's title, filled in by the story reading.
    std::vector<std::string> lines{"%n's conquests: "};
    long long total = 0;
    for (auto it = kills.begin(); it != kills.end(); ++it) {
        const long long count = it.value().is_number() ? it.value().get<long long>() : 0;
        lines.push_back(string_utilities::a_or_an(it.key()) + ": " + std::to_string(count));
        total += count;
    }
    lines.push_back("total kills: " + std::to_string(total));
    story(sounds::intro_music, lines, 0);
    holdup(1);
}

void hero::setup_char() {
    const std::vector<std::string> genders(kGenders.begin(), kGenders.end());
    for (;;) {
        std::optional<int> choice = scroll_menu(genders, false, "Select your gender");
        if (choice) gender = genders[static_cast<std::size_t>(*choice - 1)];
        if (ask_y_or_n("Are you ready to go?") == 1) break;
        name = get_name();
    }
    play_scene_by_id("opening_1");
    play_scene_by_id("opening_2");
    last_bg_music.reset();
    advance_quest("start");
    save_game();
}

}  // namespace gravindor
