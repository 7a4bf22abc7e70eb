/*
 * Checks the bridge between raw window events and the game: which presses and releases get
 * through, what becomes of Alt+F4 and a lost focus, and how held keys and modifier flags are
 * tracked. Most tests build batches by hand, pass them through filter or dropped, and compare the
 * result as a list of short words or event by event. A bridge remembers held keys from one call to
 * the next, so the table tests start a fresh one per case or empty it before the next. The key-map
 * tests check the name tables, then feed keys by name through the scripted event source.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view3d/input_bridge.h"

namespace {

using events::Event;
using events::Type;

// What the game saw, one word an event: "+key", "-key" (SDL's key names), "quit", "focus".
std::vector<std::string> seen(const std::vector<Event>& evs) {
    std::vector<std::string> out;
    for (const Event& e : evs) {
        switch (e.type) {
            case Type::key_down:
                out.push_back(std::string("+") + SDL_GetKeyName(e.key));
                break;
            case Type::key_up:
                out.push_back(std::string("-") + SDL_GetKeyName(e.key));
                break;
            case Type::quit:
                out.push_back("quit");
                break;
            case Type::focus_lost:
                out.push_back("focus");
                break;
            default:
                // An event type not named above still leaves a word, so a stray event breaks the
                // comparison instead of vanishing from it.
                out.push_back("other");
        }
    }
    return out;
}

Event down(SDL_Keycode k, std::uint16_t mod = 0) { return Event::key_down(k, mod); }
Event up(SDL_Keycode k, std::uint16_t mod = 0) { return Event::key_up(k, mod); }

using Words = std::vector<std::string>;

// Feeds each batch to the same bridge in turn, so what is held must survive from one filter call
// to the next.
TEST(InputBridge, passes_each_press_once_swallows_alt_f4_into_a_quit_and_lets_go_on_focus_loss) {
    struct Case {
        const char* what;
        std::vector<std::vector<Event>> batches;  // one read each
        Words want;
    };
    // In the focus case the second batch holds nothing but the focus loss, yet gives "-Up", "-Left
    // Shift", "focus". The real releases in the third batch then add nothing, because both keys
    // already count as up.
    const Case cases[] = {
        {"a key held over several reads goes down once",
         {{down(SDLK_UP)}, {down(SDLK_UP)}, {down(SDLK_UP)}, {up(SDLK_UP)}},
         {"+Up", "-Up"}},
        {"down and up in one read keep their order", {{down(SDLK_a), up(SDLK_a)}}, {"+A", "-A"}},
        {"Alt+F4: Alt goes both ways, F4 becomes the close request and its release is silent",
         {{down(SDLK_LALT), down(SDLK_F4, KMOD_LALT)}, {up(SDLK_F4, KMOD_LALT), up(SDLK_LALT)}},
         {"+Left Alt", "quit", "-Left Alt"}},
        {"F4 alone, F11 and Alt+Enter are ordinary keys",
         {{down(SDLK_F4), up(SDLK_F4), down(SDLK_F11), up(SDLK_F11)},
          {down(SDLK_RALT), down(SDLK_RETURN), up(SDLK_RETURN), up(SDLK_RALT)}},
         {"+F4", "-F4", "+F11", "-F11", "+Right Alt", "+Return", "-Return", "-Right Alt"}},
        {"losing the focus lets go of every held key in the order they went down",
         {{down(SDLK_UP), down(SDLK_LSHIFT)}, {Event::of(Type::focus_lost)}, {up(SDLK_UP), up(SDLK_LSHIFT)}},
         {"+Up", "+Left Shift", "-Up", "-Left Shift", "focus"}},
        {"an up of a key that is not down says nothing", {{up(SDLK_b)}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view3d::InputBridge bridge;
        Words got;
        for (const auto& batch : c.batches)
            for (const std::string& w : seen(bridge.filter(batch))) got.push_back(w);
        EXPECT_EQ(got, c.want);
        // Whatever the case did, no key and no modifier may be left held, or the game would go on
        // acting on it.
        EXPECT_FALSE(bridge.key_state().any());
        EXPECT_EQ(bridge.mods(), 0);
    }
}

// Events passed to dropped never reach the game as keys, but they must still update what is held;
// a close request is the one thing these cases get back.
TEST(InputBridge, keys_dropped_unread_still_move_the_held_keys_without_tilting) {
    struct Case {
        const char* what;
        std::vector<Event> read_before, dropped, read_after;
        Words want_after, want_quits;
        int want_taps;
    };
    // Return goes down, its release is dropped, and the next press must give "+Return" again; were
    // the key still thought held, that press would be swallowed as a repeat. In the last case a
    // plain "+F4" afterwards shows that the dropped Alt is no longer held.
    const Case cases[] = {
        {"a key let go while dropped goes down again on its next press",
         {down(SDLK_RETURN)}, {up(SDLK_RETURN)}, {down(SDLK_RETURN), up(SDLK_RETURN)},
         {"+Return", "-Return"}, {}, 0},
        {"a press dropped whole leaves nothing held", {}, {down(SDLK_UP), up(SDLK_UP)}, {down(SDLK_UP)}, {"+Up"}, {}, 0},
        {"a dropped Page Up is no tilt tap", {}, {down(SDLK_PAGEUP), up(SDLK_PAGEUP)}, {}, {}, {}, 0},
        {"a dropped Alt+F4 still closes the game",
         {}, {down(SDLK_LALT), down(SDLK_F4, KMOD_LALT), up(SDLK_F4, KMOD_LALT), up(SDLK_LALT)}, {down(SDLK_F4)},
         {"+F4"}, {"quit"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view3d::InputBridge bridge;
        int taps = 0;
        bridge.on_tilt_tap = [&](int n) { taps += n; };
        bridge.filter(c.read_before);
        EXPECT_EQ(seen(bridge.dropped(c.dropped)), c.want_quits);
        EXPECT_EQ(seen(bridge.filter(c.read_after)), c.want_after);
        EXPECT_EQ(taps, c.want_taps);
        // The callback must still be in place after dropped, so zero taps cannot come from its
        // having been cleared.
        ASSERT_TRUE(bridge.on_tilt_tap);
    }
}

TEST(InputBridge, the_key_state_and_the_modifier_flags_follow_what_the_game_was_told) {
    view3d::InputBridge bridge;
    // The Shift press is given no flags at all, so the KMOD_RSHIFT expected on it below has to be
    // added by the bridge.
    const auto evs = bridge.filter({down(SDLK_RSHIFT), down(SDLK_1, KMOD_RSHIFT | KMOD_NUM)});
    ASSERT_EQ(evs.size(), 2u);
    // A modifier's own key-down carries its own flag; lock flags come through as the system gave them.
    EXPECT_EQ(evs[0].mod, KMOD_RSHIFT);
    EXPECT_EQ(evs[1].mod, KMOD_RSHIFT | KMOD_NUM);
    EXPECT_TRUE(bridge.key_state()[SDLK_1]);
    EXPECT_FALSE(bridge.key_state()[SDLK_2]);
    // KMOD_SHIFT joins the left and right bits, so the right Shift alone makes this non-zero.
    EXPECT_TRUE(bridge.mods() & KMOD_SHIFT);
    const auto ups = bridge.filter({up(SDLK_RSHIFT)});
    ASSERT_EQ(ups.size(), 1u);
    // A modifier's release no longer carries its own flag.
    EXPECT_EQ(ups[0].mod, 0);
    EXPECT_EQ(bridge.mods(), 0);
}

TEST(InputBridge, page_up_and_down_count_tilt_taps_and_size_changes_reach_the_window) {
    view3d::InputBridge bridge;
    int taps = 0, size_checks = 0;
    bridge.filter({down(SDLK_PAGEUP)});  // before anyone counts: still a key
    bridge.on_tilt_tap = [&](int n) { taps += n; };
    bridge.on_window_event = [&] { ++size_checks; };
    // Starts by releasing the key pressed before the callback was set, so both later downs are new
    // presses: 1 + 1 = 2 taps.
    bridge.filter({up(SDLK_PAGEUP), down(SDLK_PAGEUP), up(SDLK_PAGEUP), down(SDLK_PAGEUP), up(SDLK_PAGEUP)});
    EXPECT_EQ(taps, 2);
    // Page Down counts as -1, taking the sum from 2 to 1, and the resize in the same batch calls
    // the window callback once.
    bridge.filter({down(SDLK_PAGEDOWN), Event::resized(400, 300)});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(size_checks, 1);
}

TEST(KeyMap, names_every_key_the_window_can_send_once) {
    const auto m = view3d::build_keymap();
    EXPECT_EQ(m.size(), 105u);
    struct Case {
        const char* name;
        SDL_Keycode key;
    };
    // Several names may share one key: "shift" and "lshift" both mean the left Shift. A missing
    // name makes at throw, which fails the test.
    for (const Case& c : {Case{"shift", SDLK_LSHIFT}, Case{"lshift", SDLK_LSHIFT}, Case{"control", SDLK_LCTRL},
                          Case{"alt", SDLK_LALT}, Case{"1", SDLK_1}, Case{"keypad-1", SDLK_KP_1},
                          Case{"f15", SDLK_F15}, Case{"`", SDLK_BACKQUOTE}, Case{"'", SDLK_QUOTE},
                          Case{"\\", SDLK_BACKSLASH}, Case{"keypad-enter", SDLK_KP_ENTER}, Case{"menu", SDLK_MENU},
                          Case{"num_lock", SDLK_NUMLOCKCLEAR}})
        EXPECT_EQ(m.at(c.name), c.key) << c.name;
    for (const char* absent : {"A", "keypad-+", "keypad-.", "meta", "mouse1", "f16"}) EXPECT_FALSE(m.count(absent)) << absent;
    // Maps a character to what it becomes with Shift. Letters are not in it, so the capital "A"
    // typed in the next test cannot come from here.
    const auto& s = view3d::shifted();
    EXPECT_EQ(s.size(), 21u);
    EXPECT_EQ(s.at('\\'), '|');
    EXPECT_EQ(s.at('\''), '"');
    EXPECT_EQ(s.at('`'), '~');
    EXPECT_EQ(s.at('5'), '%');
    EXPECT_FALSE(s.count('a'));
    EXPECT_FALSE(s.count(' '));
}

// press and release only queue events; events::get drains the queue and filter does the tracking,
// so each step needs both calls.
TEST(KeyMap, keys_fed_by_name_carry_the_text_they_type) {
    events::use_scripted_source();
    view3d::InputBridge bridge;
    struct Case {
        std::vector<std::string> held;
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {{}, "a", "a"},           {{"shift"}, "a", "A"},       {{"rshift"}, "5", "%"}, {{}, "space", " "},
        {{}, "enter", "\r"},      {{}, "escape", "\x1b"},      {{}, "arrow_up", ""},   {{"control"}, "c", ""},
        {{"shift"}, "/", "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& h : c.held) {
            bridge.press(h);
            // Drained before the main key is pressed, so the modifier is already held when that
            // key arrives.
            bridge.filter(events::get());
        }
        bridge.press(c.name);
        std::vector<Event> got = bridge.filter(events::get());
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back().unicode, c.text);
        bridge.release(c.name);
        for (const std::string& h : c.held) bridge.release(h);
        // The bridge is shared by all cases, so the releases must pass through it before the next
        // one starts.
        bridge.filter(events::get());
        EXPECT_FALSE(bridge.key_state().any());
    }
    // An unknown name queues nothing and does not throw.
    bridge.press("no such key");
    EXPECT_TRUE(events::get().empty());
}

}  // namespace
