// Scripted keys for the game's list menus, for the fixtures whose tests walk menus by key. Each key
// comes once the key before it has been handled and a menu is open, so that no key is lost to a
// menu that closed in the same batch of events or to a question's clearing of the keys pressed
// before it.
#pragma once

#include <SDL2/SDL_keycode.h>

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

}  // namespace test_support
