// What an X display shows of one window, read back with Xlib: the real-window tests keep a picture
// of each step of the shipped program. Kept apart from the tests, as Xlib's macros clash with
// gtest's names.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>

namespace realwindow {

// The window's picture as 24-bit RGB, or null when the display or the window cannot be read
// (the window closed, not mapped yet). `why` says what went wrong.
std::shared_ptr<SDL_Surface> grab_window(const std::string& display, unsigned long window, std::string& why);

}  // namespace realwindow
