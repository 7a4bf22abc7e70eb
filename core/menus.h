// The spoken menus and prompts every part of the game asks through: the list menu, the yes/no
// question, typed entry, the error cue, the update checker's adapters, the settings file's writer
// and the way back to play; and the window handling every input loop gives each event it reads.
// Main thread only.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/pyvalue.h"
#include "window/events.h"

namespace gravindor {

// The modal list menu: the 1-based number of the entry chosen with Enter, Space or keypad Enter;
// nothing when the player leaves with Escape, which only works when `esc` is true.
std::optional<int> scroll_menu(const std::vector<std::string>& l, bool esc,
                               const std::optional<std::string>& msg = std::nullopt,
                               SDL_Surface* portrait = nullptr);
// "Yes" / "No" after a quarter-second pause that drops keys pressed before it: 1 for Yes, 2 for No.
int ask_y_or_n(const std::string& x);
// The error cue, then the message when one is given.
void error(const std::optional<std::string>& x = std::nullopt);
// Typed entry in a mode ("alpha", "str", "int", "float"): the accepted entry converted (text, int or
// float). It never returns an empty entry and cannot be cancelled.
PyValue text_box(const std::string& msg, const std::string& mode);
std::string alpha_menu(const std::string& msg);
std::int64_t num_menu(const std::string& msg);
// The update checker's question and chooser: true for "Yes"; the 0-based index of the label chosen,
// nothing for the added "Cancel".
bool say_yes(const std::string& question);
std::optional<int> choose_one(const std::string& question, const std::vector<std::string>& labels);

// Writes the whole settings file data/settings.mbs from `options`.
void save_settings(const setup_options& options = setup);
// Ends menu state and goes back to play.
void return_to_main();

// What every input loop does with each event it reads before handling it itself: a close request
// ends the game, a resize of the flat window is clamped and applied, F11 switches full screen.
void handle_quit(const events::Event& event);
void handle_resize(const events::Event& event);
void handle_fullscreen_toggle(const events::Event& event);
// The three in that order.
void handle_window_event(const events::Event& event);

// The 3D window's size controls; the 3D view installs them when it opens.
struct Window3dControls {
    std::function<void(bool on)> set_fullscreen;
    std::function<void(int w, int h)> set_size;
};
extern Window3dControls window_3d;

}  // namespace gravindor
