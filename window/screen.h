// The one drawing surface, `game_window`, reached only through game_window() because a resize
// replaces it, and the flat window that presents it scaled with its aspect kept. Every screen
// draws and then calls present(). The headless double keeps the presented frames for tests.
// Main thread only.
#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/hook_slots.h"

namespace screen {

// The design size every screen is laid out for.
constexpr int design_width = 1200;
constexpr int design_height = 1200;

// The surfaces made here are 32-bit XRGB.
constexpr Uint32 pixel_format = SDL_PIXELFORMAT_RGB888;

enum class Mode {
    resizable,   // a framed window the player can resize
    borderless,  // a borderless window over the whole desktop
};

// What a start-up without a display meets: SDL's video came up on a driver no keyboard reaches.
class NoDisplay : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
// After SDL's video has started: throws NoDisplay (and stops the video again) when SDL fell back on
// its offscreen or dummy driver, which draw for nobody and take no keys. A driver named in
// SDL_VIDEODRIVER stands, as the tests and the tools ask for one.
void require_keyboard_driver();

// Once a window is open on an X display: should the display go away under it (its X server ends,
// a remote display drops, another program has the server cut the game's connection), the game
// ends within moments with status 1 and the reason in the errors log. Xlib's own ending runs the
// exit handlers, which tear the window down on the dead connection and wait for ever for its
// answer; nothing touches the display once it is gone. An X error (a request the server refused,
// such as drawing into a window that is gone) is logged and ends nothing, and the window's
// destruction by another program reaches the event source (below). Nothing on any other video
// driver.
void end_game_when_display_is_lost();
// Once the display has gone away, while what a close keeps is kept: nothing may draw into the
// window or read its events (the flat window's present, the event source, the 3D view's frames).
bool display_lost();
// What a close keeps (a save the player asked for, the building not yet exported), kept as the
// game ends for a display gone away; the game's shell fills it.
extern gravindor::hook_slots::Hook<void()> keep_on_lost_display;
// Whether an SDL event is the X server's notice that another program destroyed the flat window or
// the 3D view's: the event source makes a close request of it. Logs it when it is.
bool window_destroyed_by_another_program(const SDL_Event& event);

// Opens the flat window (SDL video must be available) with a drawing surface of w by h.
// Throws std::runtime_error with SDL's message when the window cannot be made, NoDisplay as
// require_keyboard_driver does.
void open_window(const std::string& title, int w = design_width, int h = design_height);

// The double: no window; the desktop size is what desktop_size() answers.
void use_headless(int desktop_w = 1920, int desktop_h = 1080);

// The surface every screen draws on. Null before a window (or the double) exists.
SDL_Surface* game_window();

// Puts another surface in its place (the 3D view's overlay).
void set_game_window(std::shared_ptr<SDL_Surface> surface);

// A new drawing surface of exactly w by h, and the window set to match: w by h framed and
// resizable, or borderless over the desktop. Returns the new game_window().
SDL_Surface* set_mode(int w, int h, Mode mode);

// Shows the drawing surface: through the presentation slot, which the 3D view replaces with a
// mark that its overlay must be uploaded.
void present();
using PresentFn = std::function<void()>;
PresentFn replace_present(PresentFn fn);

// Width and height of the first desktop (1920 x 1080 when the system cannot say).
std::pair<int, int> desktop_size();
// Width and height of the window (of the surface, in the double).
std::pair<int, int> window_size();

void set_title(const std::string& title);
const std::string& title();
void set_icon(SDL_Surface* icon);

// Closes the window and frees the surface.
void close();
// State of the process: the window or headless double, its surface, title, present hook and the
// frames kept. Shutting down closes it and puts all of it back as a fresh process has it.
void shut_down();

bool is_headless();
SDL_Window* sdl_window();

// The double's record: how many frames were presented, and a copy of the last one.
int presented_frames();
SDL_Surface* last_presented();
// Whether the double copies each presented frame (on by default; a benchmark turns it off, as the
// copy is a test aid and no part of the game's work).
void keep_presented_frames(bool keep);

// A fresh 32-bit surface of w by h (in the format above), owned by the pointer.
std::shared_ptr<SDL_Surface> make_surface(int w, int h);

}  // namespace screen
