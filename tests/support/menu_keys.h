// Scripted keys for the game's list menus, for the fixtures whose tests walk menus by key. Each key
// comes once the key before it has been handled and a menu is open, so that no key is lost to a
// menu that closed in the same batch of events or to a question's clearing of the keys pressed
// before it.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/pyrules.h"
#include "window/events.h"
#include "window/speech_routing.h"
#include "window/window.h"

namespace test_support {

inline events::ScriptedSource& in_menu(events::ScriptedSource& keys, SDL_Keycode key) {
    // Once what the menu said on opening has been heard, as a player would: a menu the game opens
    // of itself takes no key before.
    return keys.after_reads(3)
        .when([] { return window::menu_mode_depth > 0 && window::speech_said(); })
        .press(key);
}

// Moves down `steps` entries of the open menu and chooses.
inline void choose(events::ScriptedSource& keys, int steps) {
    for (int i = 0; i < steps; ++i) in_menu(keys, SDLK_DOWN);
    in_menu(keys, SDLK_RETURN);
}

inline void leave(events::ScriptedSource& keys) {
    in_menu(keys, SDLK_ESCAPE);
}

// Chooses the entry of the open menu that begins with `label`, as a designer who cannot see the
// menu does: Down until that entry is heard among `lines` (what the game says), then Enter. A menu
// without such an entry ends the script with ScriptExhausted. `choosing`, when given, runs as the
// Enter is pressed.
inline void pick_by_ear(events::ScriptedSource& keys, const std::vector<std::string>& lines,
                        const std::string& label, std::function<void()> choosing = nullptr) {
    struct Listening {
        std::size_t heard = 0;
        int presses = 0;
        long reads = 0;
    };
    auto state = std::make_shared<Listening>();
    const std::string wanted = py::lower(label);
    keys.after_reads(3)
        .when([&lines, wanted, state, choosing] {
            // A game waiting for keys outside any menu (a typed question) would otherwise hold the
            // script here for ever, as the script has not run out.
            if (++state->reads > 100000)
                throw events::ScriptExhausted{"no menu with \"" + wanted + "\" came to choose from"};
            if (window::menu_mode_depth == 0 || lines.empty()) return false;
            const std::string last = py::lower(lines.back());
            const std::size_t of = last.rfind(" of ");
            if (!last.ends_with(")") || of == std::string::npos) return false;
            if (last.starts_with(wanted)) {
                if (choosing) choosing();
                return true;
            }
            if (state->heard == lines.size()) return false;
            if (++state->presses > std::atoi(last.c_str() + of + 4))
                throw events::ScriptExhausted{"no entry \"" + wanted + "\" in the menu"};
            state->heard = lines.size();
            events::post(events::Event::key_down(SDLK_DOWN, KMOD_NONE, ""));
            events::post(events::Event::key_up(SDLK_DOWN));
            return false;
        })
        .press(SDLK_RETURN);
}

}  // namespace test_support
