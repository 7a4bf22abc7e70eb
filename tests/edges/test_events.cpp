/*
 * Drives the events module from two sources: a script of key presses, and real SDL events pushed
 * into SDL's own queue. A test installs a source, then reads with `get`, `poll` or `wait`; `pump`
 * queues input ahead of a read without touching the key state. The state behind `key_pressed` and
 * `mods` moves on as events are read or cleared. The source and the clock are shared by the whole
 * module, so a source must be installed before the first read, and timed tests also switch to the
 * virtual clock.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/game_clock.h"
#include "window/events.h"

namespace {

// Keeps the key-downs in their order, so a test can count presses without minding the releases
// that arrive with them.
std::vector<events::Event> key_downs(const std::vector<events::Event>& evs) {
    std::vector<events::Event> out;
    for (const auto& e : evs) {
        if (e.type == events::Type::key_down) out.push_back(e);
    }
    return out;
}

}  // namespace

// The real adapter needs SDL's event queue; the dummy video driver gives it without a display.
class SdlEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL looks up the driver while it initialises, so the variable has to be set before
        // `SDL_Init`.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        events::use_source(std::make_unique<events::SdlSource>());
    }
    // Shutting SDL down also discards its event queue, so nothing one test pushed reaches the
    // next.
    void TearDown() override { SDL_Quit(); }

    // Pushing an event doesn't change SDL's own keyboard state, so what `key_pressed` reports
    // after these calls has to come from the events that were read. `SDL_PushEvent` returns 1 when
    // the event is queued, 0 when a filter drops it and a negative number on failure.
    static void push_key(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    static void push_text(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.type = SDL_TEXTINPUT;
        // The text field has a fixed size; `SDL_strlcpy` cuts longer text to fit and still
        // terminates it.
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
};

TEST(Events, scripted_key_presses_arrive_with_key_modifiers_and_typed_text) {
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        const char* text;
    };
    // The text follows the modifiers as on a keyboard: Caps Lock and Shift cancel out to "a",
    // Ctrl+C types nothing, and keypad 5 is a digit only with Num Lock on. Return, Escape, Tab,
    // Backspace and Delete carry their control characters.
    const Case cases[] = {
        {SDLK_a, KMOD_NONE, "a"},         {SDLK_a, KMOD_LSHIFT, "A"},
        {SDLK_a, KMOD_CAPS, "A"},         {SDLK_a, KMOD_CAPS | KMOD_RSHIFT, "a"},
        {SDLK_1, KMOD_LSHIFT, "!"},       {SDLK_SPACE, KMOD_NONE, " "},
        {SDLK_ESCAPE, KMOD_NONE, "\x1b"}, {SDLK_RETURN, KMOD_NONE, "\r"},
        {SDLK_RETURN, KMOD_LALT, "\r"},   {SDLK_KP_ENTER, KMOD_NONE, "\r"},
        {SDLK_TAB, KMOD_NONE, "\t"},      {SDLK_BACKSPACE, KMOD_NONE, "\x08"},
        {SDLK_DELETE, KMOD_NONE, "\x7f"}, {SDLK_KP_5, KMOD_NUM, "5"},
        {SDLK_KP_0, KMOD_NUM, "0"},       {SDLK_KP_5, KMOD_NONE, ""},
        {SDLK_c, KMOD_LCTRL, ""},         {SDLK_UP, KMOD_NONE, ""},
        {SDLK_F1, KMOD_NONE, ""},
    };
    auto& script = events::use_scripted_source();
    for (const auto& c : cases) script.press(c.key, c.mod);
    std::vector<events::Event> got;
    // One read hands over one scripted press, its down and its up, however many are waiting, so it
    // takes as many reads as there are cases.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto evs = events::get();
        ASSERT_EQ(evs.size(), 2u) << i;
        EXPECT_EQ(evs[1].type, events::Type::key_up);
        got.push_back(evs[0]);
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(got[i].type, events::Type::key_down);
        EXPECT_EQ(got[i].key, cases[i].key) << i;
        EXPECT_EQ(got[i].mod, cases[i].mod) << i;
        EXPECT_EQ(got[i].unicode, cases[i].text) << "case " << i;
    }
    EXPECT_TRUE(script.finished());
}

TEST(Events, typed_strings_become_one_press_per_character) {
    events::use_scripted_source().type("Aria 5!");
    std::vector<events::Event> downs;
    // Ten reads for seven characters: the spare ones show that nothing arrives twice once the text
    // is used up.
    for (int i = 0; i < 10; ++i) {
        auto evs = key_downs(events::get());
        downs.insert(downs.end(), evs.begin(), evs.end());
    }
    ASSERT_EQ(downs.size(), 7u);
    std::string text;
    for (const auto& e : downs) text += e.unicode;
    EXPECT_EQ(text, "Aria 5!");
    // "A" is the a key with Shift and "!" the 1 key with Shift, while the "r" in between must not
    // inherit the Shift.
    EXPECT_EQ(downs[0].key, SDLK_a);
    EXPECT_TRUE(downs[0].mod & KMOD_SHIFT);
    EXPECT_FALSE(downs[1].mod & KMOD_SHIFT);
    EXPECT_EQ(downs[4].key, SDLK_SPACE);
    EXPECT_EQ(downs[6].key, SDLK_1);
    EXPECT_TRUE(downs[6].mod & KMOD_SHIFT);
}

TEST(Events, key_state_follows_the_events_read_and_survives_a_clear) {
    game_clock::use_virtual_clock();
    auto& script = events::use_scripted_source();
    script.down(SDLK_LSHIFT).down(SDLK_UP).up(SDLK_UP).up(SDLK_LSHIFT);

    events::pump();
    EXPECT_FALSE(events::key_pressed(SDLK_LSHIFT)) << "pumped but not read yet";
    // This read delivers both key-downs but not yet the key-ups scripted behind them, so both keys
    // count as held until the next step is read or cleared.
    events::get();
    EXPECT_TRUE(events::key_pressed(SDLK_LSHIFT));
    EXPECT_TRUE(events::key_pressed(SDLK_UP));
    EXPECT_TRUE(events::key_state().any());
    EXPECT_TRUE(events::mods() & KMOD_LSHIFT);
    // Dropped events still let go of their keys, so nothing walks on after a cleared queue.
    events::pump();
    events::clear();
    EXPECT_FALSE(events::key_pressed(SDLK_UP));
    EXPECT_FALSE(events::key_pressed(SDLK_LSHIFT));
    EXPECT_EQ(events::mods(), KMOD_NONE);
    EXPECT_TRUE(events::get().empty());
}

TEST(Events, a_clear_drops_the_keys_but_keeps_a_close_request) {
    game_clock::use_virtual_clock();
    events::use_scripted_source().press(SDLK_a);
    events::pump();
    // The close request is queued behind the key events, so `clear` can't just empty the queue: of
    // the key-down, the key-up and the quit, the quit alone must be left.
    events::post(events::Event::quit());
    events::clear();
    std::vector<events::Event> left = events::get();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].type, events::Type::quit);
}

TEST(Events, a_held_key_is_released_after_its_time_on_the_virtual_clock) {
    game_clock::use_virtual_clock();
    // The press waits behind the hold, so Return can't arrive until Up has been let go.
    events::use_scripted_source().hold(SDLK_UP, 1.0).press(SDLK_RETURN);
    events::get();
    EXPECT_TRUE(events::key_pressed(SDLK_UP));
    game_clock::sleep(0.9);
    EXPECT_TRUE(events::get().empty());
    EXPECT_TRUE(events::key_pressed(SDLK_UP));
    // 0.9 and 0.1 seconds add up to the full second, and the release is due at that moment, not
    // later.
    game_clock::sleep(0.1);
    auto evs = events::get();
    ASSERT_EQ(evs.size(), 1u);
    EXPECT_EQ(evs[0].type, events::Type::key_up);
    EXPECT_FALSE(events::key_pressed(SDLK_UP));
    // `at` throws if no key-down arrived, where [] on an empty vector would be undefined.
    EXPECT_EQ(key_downs(events::get()).at(0).key, SDLK_RETURN);
}

TEST(Events, a_chord_keeps_its_modifier_held_while_the_key_is_read) {
    game_clock::use_virtual_clock();
    events::use_scripted_source().chord(SDLK_LSHIFT, SDLK_DOWN);
    game_clock::FrameClock clock;
    bool shift_seen_with_down = false;
    // Runs like a game loop, with a read, a pump and a clock tick in each frame. Twenty frames at
    // 60 a second are a third of a second of virtual time, within which the chord must be pressed
    // and let go.
    for (int frame = 0; frame < 20; ++frame) {
        for (const auto& e : events::get()) {
            if (e.type == events::Type::key_down && e.key == SDLK_DOWN) {
                // The state is sampled while the Down event is being handled, since that is when a
                // game asks whether Shift is held. Checking after the loop would be too late.
                shift_seen_with_down = events::key_pressed(SDLK_LSHIFT) || events::key_pressed(SDLK_RSHIFT);
            }
        }
        events::pump();
        clock.tick(60);
    }
    EXPECT_TRUE(shift_seen_with_down);
    EXPECT_FALSE(events::key_pressed(SDLK_LSHIFT));
}

// The scripted keys stand in for the SDL source, so they give Alt+F4 as it does (SdlEvents'
// alt_f4_arrives_as_a_close_request_and_plain_f4_as_a_key): a close request, and F4 alone a key.
TEST(Events, scripted_alt_f4_arrives_as_a_close_request_as_from_sdl) {
    game_clock::use_virtual_clock();
    events::use_scripted_source().chord(SDLK_LALT, SDLK_F4).press(SDLK_F4);
    std::vector<events::Type> seen;
    game_clock::FrameClock clock;
    for (int frame = 0; frame < 20; ++frame) {
        for (const auto& e : events::get())
            if (e.type == events::Type::quit || (e.type == events::Type::key_down && e.key == SDLK_F4))
                seen.push_back(e.type);
        clock.tick(60);
    }
    // Exactly one entry for each press: were the chord to give a key-down as well as the close
    // request, there would be three.
    EXPECT_EQ(seen, (std::vector<events::Type>{events::Type::quit, events::Type::key_down}));
}

TEST(Events, read_wrappers_run_outermost_last_added_and_see_every_read) {
    events::use_scripted_source().press(SDLK_x).after_reads(0).press(SDLK_y);
    std::vector<std::string> trace;
    // A wrapper receives the read and the reader beneath it, and has to call that reader or no
    // events come up from below.
    events::add_read_wrapper([&](const events::Read& r, const events::Reader& previous) {
        trace.push_back("inner");
        return previous(r);
    });
    events::add_read_wrapper([&](const events::Read& r, const events::Reader& previous) {
        trace.push_back("outer");
        auto evs = previous(r);
        trace.push_back("outer saw " + std::to_string(evs.size()));
        return evs;
    });
    auto ev = events::poll();
    EXPECT_EQ(ev.type, events::Type::key_down);
    // The wrapper added last starts first and sees the result last. The trace is checked before
    // any further read because each one adds to it.
    EXPECT_EQ(trace, (std::vector<std::string>{"outer", "inner", "outer saw 1"}));

    // A read for one type takes only the matching events. The key-up of x, left behind by `poll`,
    // and the key-up of y stay queued, which makes the two that the plain read below finds.
    auto downs = events::get(events::Type::key_down);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].key, SDLK_y);
    auto rest = events::get();
    ASSERT_EQ(rest.size(), 2u) << "the key-ups stayed queued";
    EXPECT_EQ(rest[0].type, events::Type::key_up);
    EXPECT_EQ(events::poll().type, events::Type::none);
}

// The next read, which must hold one event alone, of `type`.
static events::Event next_read_alone(events::Type type) {
    // Uses EXPECT since a fatal ASSERT can't be used in a function that returns a value. An empty
    // read therefore needs its own exit before the first element is touched.
    const std::vector<events::Event> evs = events::get();
    EXPECT_EQ(evs.size(), 1u);
    if (evs.empty()) return {};
    EXPECT_EQ(evs[0].type, type);
    return evs[0];
}

TEST(Events, pumping_keeps_keys_queued_for_the_next_read) {
    events::use_scripted_source().press(SDLK_SPACE).quit();
    events::pump();
    // A second pump must neither drop nor repeat what the first one queued: the read below still
    // finds just the key-down and key-up of Space.
    events::pump();
    events::post(events::Event::resized(800, 600));
    auto evs = events::get();
    ASSERT_EQ(evs.size(), 2u);
    EXPECT_EQ(evs[0].key, SDLK_SPACE);
    // The close request comes in a read of its own, and what followed it in the next.
    next_read_alone(events::Type::quit);
    EXPECT_EQ(next_read_alone(events::Type::window_resized).w, 800);
}

TEST(Events, wait_returns_the_next_event_or_a_none_event_after_its_timeout) {
    game_clock::use_virtual_clock();
    events::use_scripted_source().after(2.0).press(SDLK_q);
    // Timeouts are in milliseconds while the clock counts seconds, so 500 moves it to 0.5, well
    // short of the press at 2.0.
    EXPECT_EQ(events::wait(500).type, events::Type::none);
    EXPECT_NEAR(game_clock::now(), 0.5, 0.01);
    // A negative timeout gives a none event and doesn't wait for the press; leaving the timeout
    // out, as in the next call, waits until it comes.
    EXPECT_EQ(events::wait(-1).type, events::Type::none);
    auto e = events::wait();
    EXPECT_EQ(e.type, events::Type::key_down);
    EXPECT_EQ(e.key, SDLK_q);
    EXPECT_NEAR(game_clock::now(), 2.0, 0.01);
}

TEST(Events, replaced_slots_answer_and_can_call_what_they_replaced) {
    events::use_scripted_source().down(SDLK_a);
    events::get();
    // The replacement answers for `key_pressed` from now on, while the function handed back still
    // reports the scripted a key. That lets new code build on the old answer.
    auto previous = events::replace_key_state([] { return events::KeyState({SDLK_UP}); });
    EXPECT_TRUE(events::key_pressed(SDLK_UP));
    EXPECT_FALSE(events::key_pressed(SDLK_a));
    EXPECT_TRUE(previous()[SDLK_a]);
    events::replace_mods([] { return std::uint16_t(KMOD_RALT); });
    EXPECT_EQ(events::mods(), KMOD_RALT);

    int pumps = 0;
    auto old_pump = events::replace_pump([&] { ++pumps; });
    events::pump();
    EXPECT_EQ(pumps, 1);
    // The old pump comes back as a callable and isn't run by the replacement, which has to call it
    // if the pumping is to go on.
    ASSERT_TRUE(old_pump);
}

TEST(Events, a_script_that_has_run_out_fails_the_test_instead_of_hanging) {
    // A loop waiting for a key that never comes would spin forever, so reads beyond the end of the
    // script throw after the given allowance. The 100 rounds below only bound the test in case
    // nothing is thrown.
    events::use_scripted_source().press(SDLK_RETURN).fail_when_exhausted_after(3);
    EXPECT_THROW(
        {
            for (int i = 0; i < 100; ++i) events::get();
        },
        events::ScriptExhausted);
}

TEST_F(SdlEvents, a_key_down_and_its_text_input_become_one_event) {
    // SDL reports a key and the text it types as two events, the text right after the key. The
    // adapter has to join them, since callers expect the typed character on the key-down itself.
    push_key(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT);
    push_text("A");
    push_key(SDL_KEYUP, SDLK_a, KMOD_LSHIFT);
    push_key(SDL_KEYDOWN, SDLK_RETURN);
    // This one is marked as an auto-repeat and must be dropped. The nine pushed events then become
    // five: a down, a up, Return, keypad 7 and e, with three texts merged into their keys.
    push_key(SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE, 1);
    push_key(SDL_KEYDOWN, SDLK_KP_7, KMOD_NUM);
    push_text("7");
    push_key(SDL_KEYDOWN, SDLK_e);
    // The text differs from the key on purpose: `unicode` must come from the text event and not be
    // worked out from the key code.
    push_text("\xc3\xa9");

    auto evs = events::get();
    ASSERT_EQ(evs.size(), 5u);
    EXPECT_EQ(evs[0].type, events::Type::key_down);
    EXPECT_EQ(evs[0].key, SDLK_a);
    EXPECT_EQ(evs[0].mod, KMOD_LSHIFT);
    EXPECT_EQ(evs[0].unicode, "A");
    EXPECT_EQ(evs[1].type, events::Type::key_up);
    EXPECT_EQ(evs[2].key, SDLK_RETURN);
    // No text event was pushed for Return, so its character has to be filled in from the key.
    EXPECT_EQ(evs[2].unicode, "\r");
    EXPECT_EQ(evs[3].key, SDLK_KP_7);
    EXPECT_EQ(evs[3].unicode, "7");
    EXPECT_EQ(evs[4].key, SDLK_e);
    EXPECT_EQ(evs[4].unicode, "\xc3\xa9");
    // No key-up was pushed for Return, so it still counts as held.
    EXPECT_TRUE(events::key_pressed(SDLK_RETURN));
}

TEST_F(SdlEvents, a_key_down_without_text_is_not_held_back_and_stray_text_stands_alone) {
    // No text follows Escape, so the read must hand it over at once instead of waiting for a text
    // event to join to it.
    push_key(SDL_KEYDOWN, SDLK_ESCAPE);
    auto first = events::get();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].unicode, "\x1b");

    // There is no key-down before this text, so it must arrive as an event of its own and not be
    // lost or joined to something older.
    push_text("x");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_RESIZED;
    resize.window.data1 = 1500;
    resize.window.data2 = 1300;
    SDL_PushEvent(&resize);
    // The close request comes in a read of its own, between the text before it and what followed.
    EXPECT_EQ(next_read_alone(events::Type::text_input).unicode, "x");
    next_read_alone(events::Type::quit);
    const events::Event resized = next_read_alone(events::Type::window_resized);
    EXPECT_EQ(resized.w, 1500);
    EXPECT_EQ(resized.h, 1300);
}

TEST_F(SdlEvents, alt_f4_arrives_as_a_close_request_and_plain_f4_as_a_key) {
    struct Case {
        Uint16 mod;
        events::Type expected;
    };
    // Either Alt key makes F4 a close request, but Shift doesn't, so the check has to be for Alt
    // and not for just some modifier.
    const Case cases[] = {{KMOD_LALT, events::Type::quit},
                          {KMOD_RALT, events::Type::quit},
                          {KMOD_NONE, events::Type::key_down},
                          {KMOD_LSHIFT, events::Type::key_down}};
    for (const Case& c : cases) {
        push_key(SDL_KEYDOWN, SDLK_F4, c.mod);
        auto evs = events::get();
        // A single event each time means Alt+F4 gives the close request in place of the key-down,
        // not beside it.
        ASSERT_EQ(evs.size(), 1u) << c.mod;
        EXPECT_EQ(evs[0].type, c.expected) << c.mod;
    }
}
