// Playing the game's fights by key, for the tests whose hero meets real fights: Attack on every turn
// of the hero, the first enemy of every target menu that follows it, and a key for every "Press any
// key to continue." Each is pressed as its line is heard (a menu that asks again once it has been
// heard through), so a fight of any length against any group is played to its end, and a test can
// put a fight of the world anywhere in its path. A creature that falls to one blow keeps such a
// fight short.
#pragma once

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/game_clock.h"
#include "base/json.h"
#include "core/game_state.h"
#include "window/events.h"
#include "window/speech_routing.h"
#include "window/window.h"

namespace test_support {

// `lines` is what the screen reader has said, in order; the keys answer its last line. The hero's
// menu is answered `downs` entries below Attack, each menu `think` seconds after it was heard.
inline void answer_every_round(const std::vector<std::string>& lines, int downs, double think = 0.0) {
    struct Answered {
        std::string last;     // the line last answered, with the count of lines before it
        bool attack = false;  // whether that was the Attack entry
        std::string seen;     // the line last heard, and when
        double seen_at = 0.0;
        std::size_t answered_at = 0;  // how many lines had been said when it was answered
    };
    auto answered = std::make_shared<Answered>();
    events::add_read_wrapper([&lines, answered, downs, think](const events::Read& read,
                                                              const events::Reader& previous) {
        const std::string heard = std::to_string(lines.size()) + (lines.empty() ? "" : lines.back());
        if (heard != answered->seen) {
            answered->seen = heard;
            answered->seen_at = game_clock::now();
        }
        // A menu that asks again (its prompt and first entry said once more, just after the key
        // given for them) dropped that key: it takes one only once it has been heard through, as
        // the fight's first menu does; the key then waits for that, as a player's would.
        const bool asked_again = lines.size() == answered->answered_at + 2 && !answered->last.empty() &&
                                 answered->last.ends_with(lines.back());
        if (window::menu_mode_depth > 0 && !gravindor::player.enemies.empty() && !lines.empty() &&
            heard != answered->last && game_clock::now() >= answered->seen_at + think &&
            (!asked_again || window::speech_said()) &&
            (lines.back().rfind("Attack (1 of ", 0) == 0 ||
             (lines.back().find(" (1 of ") != std::string::npos && answered->attack))) {
            const bool menu = lines.back().rfind("Attack (1 of ", 0) == 0;
            answered->attack = menu && downs == 0;
            answered->last = heard;
            answered->answered_at = lines.size();
            for (int i = 0; menu && i < downs; ++i) {
                events::post(events::Event::key_down(SDLK_DOWN, KMOD_NONE, ""));
                events::post(events::Event::key_up(SDLK_DOWN));
            }
            events::post(events::Event::key_down(SDLK_RETURN, KMOD_NONE, ""));
            events::post(events::Event::key_up(SDLK_RETURN));
        }
        if (!lines.empty() && lines.back() == "Press any key to continue." &&
            answered->last != "hold" + std::to_string(lines.size())) {
            answered->last = "hold" + std::to_string(lines.size());
            events::post(events::Event::key_down(SDLK_SPACE, KMOD_NONE, " "));
            events::post(events::Event::key_up(SDLK_SPACE));
        }
        return previous(read);
    });
}

inline void attack_every_round(const std::vector<std::string>& lines, double think = 0.0) {
    answer_every_round(lines, 0, think);
}

// "Run away" on every turn, for a hero with neither spells nor items in a fight that allows running.
inline void run_from_every_fight(const std::vector<std::string>& lines) { answer_every_round(lines, 2); }

// A monster record that falls to the first blow that lands, strikes for next to nothing, and
// leaves no spoils.
inline Json one_blow_creature(const std::string& name) {
    return {{"name", name}, {"descriptions", {name + "."}}, {"hp", 1}, {"ap", 1}, {"as", 1}, {"def", 0},
            {"spells", Json::array()}, {"abilities", Json::array()}, {"xp", 0}, {"gold", 0}};
}

// A monster record too tough to fell that strikes hard: against a hero at 1 health, after the
// hero's first turn, a fight lost.
inline Json creature_that_fells_the_hero(const std::string& name) {
    Json brute = one_blow_creature(name);
    brute["hp"] = brute["ap"] = 100000;
    return brute;
}

// The game over's Quit, once it asks what to do: the program ends from inside the lost fight
// (window::ProgramExit).
inline void quit_at_the_game_over(events::ScriptedSource& keys, const std::vector<std::string>& lines) {
    keys.when([&lines] {
            return window::menu_mode_depth > 0 &&
                   std::find(lines.begin(), lines.end(), "What do you want to do?") != lines.end();
        })
        .press(SDLK_END);
    keys.after_reads(3).press(SDLK_RETURN);  // Quit
}

// Whether `line` is a fight's opening line: "... draws near!" for one enemy, "... draw near!" for more.
inline bool opens_a_fight(const std::string& line) {
    return line.ends_with(" draws near!") || line.ends_with(" draw near!");
}

// The opening lines among `lines`, in order: one for each fight.
inline std::vector<std::string> fights_opened(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out), opens_a_fight);
    return out;
}

}  // namespace test_support
