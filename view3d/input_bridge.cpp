/*
 * Rewrites batches of window events so that the game sees matched key-downs and key-ups, and feeds
 * keys by name into the same event queue. Two lists carry the state from batch to batch: held_ for
 * keys the game was told are down, swallowed_ for those it was not; a key is never in both.
 * Modifier flags are worked out from held_, so its changes must come in the right order around
 * each call of mods(). press and release only post events and leave held_ alone; it changes when
 * such an event comes through the filter.
 */
#include "view3d/input_bridge.h"

#include <algorithm>
#include <cctype>

namespace view3d {

namespace {

bool is_held(const std::vector<SDL_Keycode>& held, SDL_Keycode k) {
    return std::find(held.begin(), held.end(), k) != held.end();
}

}  // namespace

std::map<std::string, SDL_Keycode> build_keymap() {
    std::map<std::string, SDL_Keycode> m = {
        {"arrow_up", SDLK_UP},
        {"arrow_down", SDLK_DOWN},
        {"arrow_left", SDLK_LEFT},
        {"arrow_right", SDLK_RIGHT},
        {"enter", SDLK_RETURN},
        {"escape", SDLK_ESCAPE},
        {"space", SDLK_SPACE},
        {"tab", SDLK_TAB},
        {"backspace", SDLK_BACKSPACE},
        {"delete", SDLK_DELETE},
        {"insert", SDLK_INSERT},
        {"home", SDLK_HOME},
        {"end", SDLK_END},
        {"page_up", SDLK_PAGEUP},
        {"page_down", SDLK_PAGEDOWN},
        {"shift", SDLK_LSHIFT},
        {"lshift", SDLK_LSHIFT},
        {"rshift", SDLK_RSHIFT},
        {"control", SDLK_LCTRL},
        {"lcontrol", SDLK_LCTRL},
        {"rcontrol", SDLK_RCTRL},
        {"alt", SDLK_LALT},
        {"lalt", SDLK_LALT},
        {"ralt", SDLK_RALT},
        {"lmeta", SDLK_LGUI},
        {"rmeta", SDLK_RGUI},
        {"caps_lock", SDLK_CAPSLOCK},
        {"num_lock", SDLK_NUMLOCKCLEAR},
        {"scroll_lock", SDLK_SCROLLLOCK},
        {"print_screen", SDLK_PRINTSCREEN},
        {"pause", SDLK_PAUSE},
        {"menu", SDLK_MENU},
    };
    // SDL's codes for F1 to F12 are consecutive but F13 starts another run, so the keys are listed
    // instead of counted up from F1.
    const SDL_Keycode function_keys[] = {SDLK_F1, SDLK_F2,  SDLK_F3,  SDLK_F4,  SDLK_F5,
                                         SDLK_F6, SDLK_F7,  SDLK_F8,  SDLK_F9,  SDLK_F10,
                                         SDLK_F11, SDLK_F12, SDLK_F13, SDLK_F14, SDLK_F15};
    for (int n = 1; n <= 15; ++n) m["f" + std::to_string(n)] = function_keys[n - 1];
    // SDL's key codes of letters, digits and signs are the characters themselves.
    for (char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789")) m[std::string(1, c)] = c;
    // SDL numbers keypad 1 to 9 ahead of 0, so adding n to SDLK_KP_0 would give wrong keys.
    const SDL_Keycode keypad[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                  SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
    for (int n = 0; n <= 9; ++n) m["keypad-" + std::to_string(n)] = keypad[n];
    m["keypad-enter"] = SDLK_KP_ENTER;
    for (char c : std::string(",./;'[]\\-=`")) m[std::string(1, c)] = c;
    return m;
}

// The two strings pair up by position, so a sign added to one needs its partner at the same place
// in the other. The table is built at the first call and the reference stays good afterwards.
const std::map<char, char>& shifted() {
    static const std::map<char, char> table = [] {
        const std::string from = "1234567890-=[]\\;',./`";
        const std::string to = "!@#$%^&*()_+{}|:\"<>?~";
        std::map<char, char> t;
        for (std::size_t i = 0; i < from.size(); ++i) t[from[i]] = to[i];
        return t;
    }();
    return table;
}

InputBridge::InputBridge() : keymap_(build_keymap()) {}

std::vector<events::Event> InputBridge::filter(std::vector<events::Event> batch) {
    std::vector<events::Event> out;
    out.reserve(batch.size());
    for (events::Event& e : batch) {
        switch (e.type) {
            case events::Type::key_down:
                key_down(e, out);
                break;
            case events::Type::key_up:
                key_up(e, out);
                break;
            case events::Type::focus_lost:
                // The releases go out ahead of the focus event, so the game has let go of its keys
                // by the time it reads that.
                release_all(out);
                out.push_back(std::move(e));
                break;
            case events::Type::window_resized:
            case events::Type::window_size_changed:
                if (on_window_event) on_window_event();
                out.push_back(std::move(e));
                break;
            default:
                out.push_back(std::move(e));
                break;
        }
    }
    return out;
}

std::vector<events::Event> InputBridge::dropped(std::vector<events::Event> batch) {
    // key_down counts taps only while on_tilt_tap is set, so taking it out for this one pass keeps
    // the held keys in step without moving the tilt. It is set to null by hand because a
    // moved-from std::function may still hold something. on_window_event stays in place, so a size
    // change in the batch is still followed.
    std::function<void(int)> taps = std::move(on_tilt_tap);
    on_tilt_tap = nullptr;
    std::vector<events::Event> seen = filter(std::move(batch));
    on_tilt_tap = std::move(taps);
    std::vector<events::Event> quits;
    // Keeps each quit, one that was already in the batch as well as one made from Alt+F4.
    for (events::Event& e : seen)
        if (e.type == events::Type::quit) quits.push_back(std::move(e));
    return quits;
}

void InputBridge::key_down(events::Event& e, std::vector<events::Event>& out) {
    // One key-down per press: a key already down (or swallowed) stays silent until it comes up.
    if (is_held(held_, e.key) || swallowed_.count(e.key)) return;
    // The event's own flags are asked too, for an Alt whose key-down never came through here.
    const bool alt = is_held(held_, SDLK_LALT) || is_held(held_, SDLK_RALT) || (e.mod & KMOD_ALT);
    if (e.key == SDLK_F4 && alt) {
        // Alt+F4 closes the game as the window's close button does, through the quit handling;
        // F4 itself never reaches the game, nor its release.
        swallowed_.insert(e.key);
        out.push_back(events::Event::quit());
        return;
    }
    // Must come before mods() below, so that a modifier's own key-down already carries its flag.
    held_.push_back(e.key);
    if (on_tilt_tap) {
        if (e.key == SDLK_PAGEUP) on_tilt_tap(1);
        if (e.key == SDLK_PAGEDOWN) on_tilt_tap(-1);
    }
    // Only the Num Lock and Caps Lock flags are taken from the event; the others come from held_,
    // so the flags agree with the keys the game was told about.
    e.mod = static_cast<std::uint16_t>((e.mod & (KMOD_NUM | KMOD_CAPS)) | mods());
    out.push_back(std::move(e));
}

void InputBridge::key_up(const events::Event& e, std::vector<events::Event>& out) {
    if (swallowed_.erase(e.key)) return;
    auto it = std::find(held_.begin(), held_.end(), e.key);
    // A release without a key-down seen here, such as a key pressed before the window had the
    // focus, is dropped.
    if (it == held_.end()) return;
    held_.erase(it);
    events::Event up = e;
    up.mod = static_cast<std::uint16_t>((e.mod & (KMOD_NUM | KMOD_CAPS)) | mods());
    out.push_back(std::move(up));
}

void InputBridge::release_all(std::vector<events::Event>& out) {
    // An F4 let go later is then in neither list, and key_up drops it.
    swallowed_.clear();
    // Oldest first, each key taken out before its flags are worked out. With W held and then
    // Shift, W comes up with Shift's flag still set, then Shift with none.
    while (!held_.empty()) {
        const SDL_Keycode k = held_.front();
        held_.erase(held_.begin());
        out.push_back(events::Event::key_up(k, mods()));
    }
}

events::KeyState InputBridge::key_state() const {
    return events::KeyState(std::set<SDL_Keycode>(held_.begin(), held_.end()));
}

std::uint16_t InputBridge::mods() const {
    std::uint16_t m = 0;
    for (SDL_Keycode k : held_) m |= events::modifier_flag(k);
    return m;
}

void InputBridge::press(const std::string& name) {
    auto it = keymap_.find(name);
    if (it == keymap_.end()) return;
    const SDL_Keycode key = it->second;
    std::string text;
    // Shift counts once its key-down has passed the filter. Then "a" types "A" and "1" types "!",
    // while a longer name such as "enter" leaves the text empty here.
    const bool shift = is_held(held_, SDLK_LSHIFT) || is_held(held_, SDLK_RSHIFT);
    if (name == "space") {
        text = " ";
    } else if (name.size() == 1) {
        const char c = name[0];
        if (std::isalpha(static_cast<unsigned char>(c)))
            text = std::string(1, shift ? static_cast<char>(std::toupper(c)) : c);
        else if (shift && shifted().count(c))
            text = std::string(1, shifted().at(c));
        else
            text = name;
    }
    // The key is not in held_ yet, so its own flag is added, as key_down will find it after the
    // push.
    const std::uint16_t mod = static_cast<std::uint16_t>(mods() | events::modifier_flag(key));
    events::post(events::Event::key_down(key, mod, events::key_text(key, mod, text)));
}

void InputBridge::release(const std::string& name) {
    auto it = keymap_.find(name);
    if (it == keymap_.end()) return;
    // For a modifier the flags may still include its own; key_up works them out afresh after
    // taking the key out.
    events::post(events::Event::key_up(it->second, mods()));
}

}  // namespace view3d
