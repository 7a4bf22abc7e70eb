// Key presses that silence speech: every event read passes the key test and runs the idle hooks,
// and hands the game exactly the events it read.
#include <gtest/gtest.h>

#include "speech/idlehooks.h"
#include "tests/speech/speech_fixture.h"

using namespace speech_test;
using events::Event;

namespace {

// Adds a counting hook to the speech fixture, so that a test can see both what a read did to the
// speech and whether that read ran the idle hooks.
class Keys : public Speech {
  protected:
    void SetUp() override {
        Speech::SetUp();
        make_engine();
        idlehooks::add_idle_hook(this, [this] { ++hook_runs; });
    }
    // Starts a line from the cache, as if it had been made.
    void speak(const std::string& text) {
        // The result is stored under the key that say() looks up for the default voice, so the
        // line starts at once and no voice process has to make it.
        engine->take_result({false, engine->key_for(nullptr, text), tone(2.0)});
        engine->say(text);
        // A fatal assertion leaves only this helper and not the test that called it.
        ASSERT_TRUE(engine->playing());
    }
    int hook_runs = 0;
};

TEST_F(Keys, quiet_keys_let_speech_go_on_and_any_other_key_down_stops_it) {
    for (SDL_Keycode key : voice::QUIET_KEYS) {
        // Each key gets a line of its own, so that a stop caused by an earlier key cannot hide
        // what this one does.
        speak("a line");
        events::post(Event::key_down(key));
        EXPECT_EQ(events::get().size(), 1u);
        EXPECT_TRUE(engine->playing()) << SDL_GetKeyName(key);
    }
    EXPECT_EQ(voice::QUIET_KEYS.size(), 8u);
    for (SDL_Keycode key : {SDLK_LCTRL, SDLK_RCTRL, SDLK_a, SDLK_SPACE, SDLK_ESCAPE}) {
        speak("a line");
        events::post(Event::key_down(key));
        events::get();
        // This asks busy() and not playing(), so a line still waiting its turn would fail the test
        // too.
        EXPECT_FALSE(engine->busy()) << SDL_GetKeyName(key);
    }
}

// Shift is quiet and the release of b does not count, so the press of b is what stops the line.
// All four events still come back in the order they were posted.
TEST_F(Keys, the_first_key_outside_the_quiet_ones_decides_and_every_event_reaches_the_game) {
    speak("a line");
    events::post(Event::key_down(SDLK_LSHIFT));
    events::post(Event::key_up(SDLK_b));
    events::post(Event::key_down(SDLK_b));
    events::post(Event::key_down(SDLK_c));
    std::vector<Event> got = events::get();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].key, SDLK_LSHIFT);
    EXPECT_EQ(got[2].key, SDLK_b);
    EXPECT_EQ(got[2].type, events::Type::key_down);
    EXPECT_FALSE(engine->busy());
}

TEST_F(Keys, key_ups_and_typed_text_never_stop_speech) {
    speak("a line");
    events::post(Event::key_up(SDLK_a));
    Event text = Event::of(events::Type::text_input);
    text.unicode = "a";
    events::post(text);
    EXPECT_EQ(events::get().size(), 2u);
    EXPECT_TRUE(engine->playing());
}

TEST_F(Keys, a_filtered_read_keeps_its_filter_and_the_hooks_run_on_every_read) {
    events::post(Event::key_up(SDLK_a));
    events::post(Event::key_down(SDLK_b));
    // Reads made earlier may already have run the hooks, so the test compares with the count at
    // this point.
    int before = hook_runs;
    std::vector<Event> downs = events::get(events::Type::key_down);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].key, SDLK_b);
    EXPECT_EQ(events::get().size(), 1u);  // the key-up stayed queued
    EXPECT_TRUE(events::get().empty());
    EXPECT_EQ(events::poll().type, events::Type::none);
    // Two full reads, one filtered read and one poll make four, and the reads that found nothing
    // count as well.
    EXPECT_EQ(hook_runs, before + 4);
}

TEST_F(Keys, with_the_watch_off_no_key_stops_speech_and_the_hooks_still_run) {
    engine->stop_on_keypress = false;
    speak("a line");
    int before = hook_runs;
    events::post(Event::key_down(SDLK_a));
    events::get();
    EXPECT_TRUE(engine->playing());
    EXPECT_EQ(hook_runs, before + 1);
}

TEST_F(Keys, speech_playback_sees_the_silence_in_the_same_read) {
    speak("first");
    // The second line is made in advance too, so it could start the moment the first one stops.
    // That spoken() holds only "first" shows that the key press also emptied the queue within the
    // same read.
    engine->take_result({false, engine->key_for(nullptr, "next"), tone(1.0)});
    engine->say("next");
    events::post(Event::key_down(SDLK_RETURN));
    events::get();
    EXPECT_FALSE(engine->busy());
    EXPECT_EQ(spoken(), (std::vector<std::string>{"first"}));
}

}  // namespace
