// The icon a window carries as the X server holds it (_NET_WM_ICON): width, height, then one ARGB
// value a pixel, row by row. Empty when the window has none or is not an X11 window.
#pragma once

#include <SDL2/SDL.h>

#include <vector>

namespace testsupport {

std::vector<unsigned long> window_icon(SDL_Window* window);

}  // namespace testsupport
