// The 3D window's keys as the game reads them: a filter on the game's merged key events (the SDL
// adapter already pairs each key-down with its typed text and drops the system's repeats). On top
// of that the filter lets a key go down only once until it comes up, swallows Alt+F4 and turns it
// into the close request, lets go of every held key when the window loses the focus (so nobody
// walks on forever), counts Page Up and Page Down taps for the camera's tilt, and follows the
// window's size into the overlay. Events the game drops unread still move the held keys. The key
// map translates the button names that code feeding keys by name uses into SDL key codes. Main
// thread only.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "window/events.h"

namespace view3d {

// Button name to SDL key code: the named keys, F1 to F15, letters and main-row digits, keypad
// digits and Enter, and the eleven punctuation keys (105 names; the generic "shift", "control"
// and "alt" give the left-hand key).
std::map<std::string, SDL_Keycode> build_keymap();
// What a US keyboard types with Shift for the 21 unshifted signs that have a shifted form.
const std::map<char, char>& shifted();

class InputBridge {
  public:
    InputBridge();

    // Called on every batch of events a game loop reads; returns the batch the game sees.
    std::vector<events::Event> filter(std::vector<events::Event> batch);
    // Events a clearing of the queue dropped unread: the held keys follow them as if they had been
    // read (a key let go meanwhile is down no more, so its next press is not taken for the same
    // one), without tilt taps. Returns only the close request an Alt+F4 among them makes.
    std::vector<events::Event> dropped(std::vector<events::Event> batch);

    // The keys the game has been told are down, and their modifier flags (no lock flags).
    events::KeyState key_state() const;
    std::uint16_t mods() const;

    // Feeds a key by its button name, as if it had been pressed or released in the window: the
    // key-down carries the text the name types (with Shift held: upper case or the SHIFTED sign).
    // Unknown names do nothing.
    void press(const std::string& name);
    void release(const std::string& name);

    // Where Page Up (+1) and Page Down (-1) taps go (the renderer's tilt counter), and where a
    // size change goes (the engine's size check). Either may be empty.
    std::function<void(int)> on_tilt_tap;
    std::function<void()> on_window_event;

  private:
    void key_down(events::Event& e, std::vector<events::Event>& out);
    void key_up(const events::Event& e, std::vector<events::Event>& out);
    void release_all(std::vector<events::Event>& out);

    std::map<std::string, SDL_Keycode> keymap_;
    std::vector<SDL_Keycode> held_;     // in the order they went down
    std::set<SDL_Keycode> swallowed_;   // down, but the game was never told
};

}  // namespace view3d
