// Another program on the game's X display doing to its window what a window manager's close or
// kill does, with Xlib: kept apart from the tests, as Xlib's macros clash with gtest's names.
#pragma once

#include <string>

namespace realwindow {

enum class Blow {
    destroy_window,  // the window destroyed under its program, as `xdotool windowclose` does
    kill_client,     // the server told to cut its program's connection, as `xkill` does
};

// Finds the shown top-level window whose title begins with `title` on `display` and deals it the
// blow; empty when done, otherwise why not.
std::string strike_window(const std::string& display, const std::string& title, Blow blow);

}  // namespace realwindow
