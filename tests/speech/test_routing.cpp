// Speech routing: the start of speech with the casts and the narrator settings, and which lines go
// to the speech engine and which to the screen reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "base/pyvalue.h"
#include "speech/idlehooks.h"
#include "speech/screen_reader.h"
#include "tests/speech/speech_fixture.h"
#include "window/window.h"
#include "window/speech_routing.h"
#include "tests/support/build_dirs.h"

using namespace speech_test;

namespace {

// The window takes ownership of this object, so the lines go into a vector that the fixture holds,
// where a test can still read them. The flag next to each line tells whether it was to interrupt.
class Reader : public screen_reader::Output {
  public:
    explicit Reader(std::vector<std::pair<std::string, bool>>& lines) : lines_(lines) {}
    void output(std::string_view text, bool interrupt) override {
        lines_.emplace_back(std::string(text), interrupt);
    }
    std::string name() const override { return "test"; }

  private:
    std::vector<std::pair<std::string, bool>>& lines_;
};

}  // namespace

// Puts a recording screen reader behind the window, so that a test can tell the two routes apart:
// lines for the reader land in read, and lines played by the engine show up in spoken().
class Routing : public Speech {
  protected:
    void SetUp() override {
        Speech::SetUp();
        window::use_screen_reader(std::make_unique<Reader>(read));
    }
    // Starts speech as the game does and keeps what was logged on the way. It throws on failure
    // because a function that returns a reference cannot use a fatal assertion. The log holds the
    // latest start only.
    voice::PiperSpeech& start() {
        testing::internal::CaptureStderr();
        voice::PiperSpeech* engine = window::init_speech();
        startup_log = testing::internal::GetCapturedStderr();
        if (!engine) throw std::runtime_error("speech did not start: " + startup_log);
        started.push_back(engine);
        return *engine;
    }
    // The engines live on after the test; their processes end before the game folder goes.
    void TearDown() override {
        for (voice::PiperSpeech* e : started) e->shutdown();
        Speech::TearDown();
    }
    // Has to come before start(), since the settings are read while speech starts. An empty value
    // stands for a choice that was not made.
    void save_settings(PyValue narrator_voice, PyValue narrator_speed) {
        PyValue settings = PyValue::dict();
        settings.as_dict().set("narrator_voice", std::move(narrator_voice));
        settings.as_dict().set("narrator_speed", std::move(narrator_speed));
        window::pack(settings, "/data/settings.mbs");
    }
    // Plays everything the engine has to say, moving the virtual clock past each line.
    bool play_out(voice::PiperSpeech& e) {
        // Lines are made in real time by another process, though they play on the virtual clock,
        // so the limit uses the real one.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            e.update();
            // Goes a little past the end, so that rounding cannot leave the line still playing.
            if (e.playing()) game_clock::advance(e.current.get_length() + 0.01);
            if (!e.busy()) return true;
            // Gives the voice process time to make the next line; without a pause this loop would
            // only spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    std::vector<std::pair<std::string, bool>> read;
    std::string startup_log;
    std::vector<voice::PiperSpeech*> started;
};

namespace {

using Said = std::vector<std::pair<std::string, bool>>;

TEST_F(Routing, without_an_engine_every_line_goes_to_the_screen_reader) {
    // A false result means that the line did not go to the engine.
    EXPECT_FALSE(window::say_line("one"));
    EXPECT_FALSE(window::say_line("two", "males", true, true));
    // With no engine there is nothing to wait for and no voice to change, so both calls must
    // simply return.
    window::wait_speech();
    window::narrator_settings_changed(Json::array({"a.onnx", "s", 1}), 1.5);
    EXPECT_EQ(read, (Said{{"one", false}, {"two", true}}));
}

TEST_F(Routing, speech_starts_with_the_built_in_cast_when_voices_json_cannot_be_read) {
    // The third entry is the volume, which the engine has to take over at the start.
    window::tts = PyValue::list({0, 280, 0.4});
    voice::PiperSpeech& e = start();
    EXPECT_EQ(window::speech, &e);
    // A second start hands back the engine that is already running and does not make another.
    EXPECT_EQ(window::init_speech(), &e);
    EXPECT_NE(startup_log.find("voices.json not read: "), std::string::npos) << startup_log;
    EXPECT_EQ(startup_log.find("[voice"), std::string::npos) << "the line carries no tag";
    EXPECT_EQ(e.cast.size(), 7u);
    EXPECT_EQ(e.pools.size(), 4u);
    EXPECT_DOUBLE_EQ(e.volume, 0.4);
    EXPECT_EQ(mixer::get_reserved(), 1);

    // A line the engine took but could not make reaches the screen reader.
    EXPECT_TRUE(window::say_line("[die] lost"));
    ASSERT_TRUE(play_out(e));
    EXPECT_EQ(read, (Said{{"[die] lost", false}}));
}

TEST_F(Routing, narrator_lines_follow_the_players_choice_and_character_lines_always_try_the_engine) {
    voice::PiperSpeech& e = start();
    window::piper_on = [] { return false; };
    EXPECT_FALSE(window::say_line("narrated"));
    // The player's choice covers the narrator only, so this line goes to the engine although the
    // choice is off.
    EXPECT_TRUE(window::say_line("in character", "queen"));
    EXPECT_TRUE(e.busy());
    // An interrupting narrator line for the screen reader stops the character first.
    EXPECT_FALSE(window::say_line("listen", "narrator", true));
    EXPECT_FALSE(e.busy());
    // A character whose voice is not installed goes to the screen reader.
    fs::remove(folder.voices() / "en_GB-semaine-medium.onnx");
    EXPECT_FALSE(window::say_line("no voice", "queen"));
    // The character's line is missing here because it was cut short and had not failed; only a
    // line that the engine cannot speak is passed on.
    EXPECT_EQ(read, (Said{{"narrated", false}, {"listen", true}, {"no voice", false}}));

    window::piper_on = [] { return true; };
    // A blank line counts as handled but is not given to the screen reader, as the unchanged count
    // of three shows at the end.
    EXPECT_TRUE(window::say_line("   "));
    EXPECT_TRUE(window::say_line("spoken by the engine"));
    ASSERT_TRUE(play_out(e));
    EXPECT_EQ(read.size(), 3u);
}

TEST_F(Routing, the_first_piper_on_reads_the_speech_setting) {
    window::tts = PyValue::list({PyValue(), 280, 1.0});
    EXPECT_FALSE(window::piper_on());
    // Zero is a real value of the setting and means on. Only the empty value above turns the
    // engine off, so a plain test for truth would be wrong here.
    window::tts = PyValue::list({0, 280, 1.0});
    EXPECT_TRUE(window::piper_on());
}

TEST_F(Routing, the_narrators_voice_and_speed_change_apart) {
    voice::PiperSpeech& e = start();
    // A copy, so the changes below do not reach it.
    Json before = e.cast["narrator"];
    // A null voice keeps the present one, and the speed is rounded to two places, from 1.234 to
    // 1.23.
    window::narrator_settings_changed(nullptr, 1.234);
    EXPECT_EQ(e.cast["narrator"]["model"], before["model"]);
    EXPECT_EQ(e.cast["narrator"]["length_scale"], 1.23);
    window::narrator_settings_changed(
        Json::array({"piper\\voices\\en_GB-semaine-medium.onnx", "spike", "1"}));
    EXPECT_EQ(e.cast["narrator"]["model"], "en_GB-semaine-medium");
    EXPECT_EQ(e.cast["narrator"]["speaker"], 1);
    // The call above gave no speed, so the narrator goes back to 1.0 and does not keep the earlier
    // 1.23.
    EXPECT_EQ(e.cast["narrator"]["length_scale"], 1.0);
    window::narrator_settings_changed();
    // The folder and the ending were cut from the path, and a call without a voice leaves that
    // model in place.
    EXPECT_EQ(e.cast["narrator"]["model"], "en_GB-semaine-medium");
}

TEST_F(Routing, the_saved_narrator_voice_and_speed_apply_at_the_start) {
    save_settings(PyValue::list({"piper\\voices\\en_US-libritts_r-medium.onnx", "922", "5", "a voice"}), 1.1);
    voice::PiperSpeech& e = start();
    EXPECT_EQ(e.cast["narrator"]["model"], "en_US-libritts_r-medium");
    // The speaker is the third entry, as text or as a number; the "922" before it is not used for
    // this.
    EXPECT_EQ(e.cast["narrator"]["speaker"], 5);
    EXPECT_EQ(e.cast["narrator"]["length_scale"], 1.1);
}

TEST_F(Routing, a_saved_narrator_voice_that_cannot_be_read_is_ignored_and_the_engine_stays_on) {
    // A list that is too short, a number and raw bytes: each has the wrong shape in its own way.
    for (PyValue bad : {PyValue::list({"only", "two"}), PyValue(7), PyValue::bytes("xyz")}) {
        save_settings(bad, 1.3);
        voice::PiperSpeech& e = start();
        EXPECT_EQ(e.cast["narrator"]["model"], "en_US-hfc_male-medium") << bad.repr();
        // The speed is read apart from the voice, so a broken voice does not cost the player the
        // saved speed.
        EXPECT_EQ(e.cast["narrator"]["length_scale"], 1.3) << bad.repr();
        EXPECT_NE(startup_log.find("narrator voice in the settings not used"), std::string::npos)
            << startup_log;
        EXPECT_EQ(startup_log.find("could not start"), std::string::npos) << startup_log;
        EXPECT_TRUE(window::say_line("still neural"));
        // Without this the next start() would get the same engine back and never read the new
        // settings. The engines let go here are still in started and are shut down in TearDown().
        window::speech = nullptr;
    }
}

// The options take 0.4 to 2.0 from the file and keep 1.0 otherwise; the voice speaks as they say.
TEST_F(Routing, a_saved_narrator_speed_the_options_do_not_take_leaves_the_voice_at_the_usual_speed) {
    // Covers values far outside, just outside and exactly on the limits. Both limits, 0.4 and 2.0,
    // are themselves allowed.
    for (PyValue speed :
         {PyValue(1e308), PyValue(-1.0), PyValue(0.1), PyValue(10.0), PyValue(0.4), PyValue(2.0)}) {
        save_settings(PyValue(), speed);
        voice::PiperSpeech& e = start();
        const bool taken = speed.as_float() == 0.4 || speed.as_float() == 2.0;
        EXPECT_EQ(e.cast["narrator"]["length_scale"], taken ? speed.as_float() : 1.0) << speed.repr();
        // The notice has to appear exactly when the value was refused, so a good speed must not be
        // reported either.
        EXPECT_EQ(startup_log.find("narrator speed in the settings not used") != std::string::npos, !taken)
            << speed.repr() << "\n"
            << startup_log;
        window::speech = nullptr;
    }
}

// A screen reader's back end like espeak-ng without its audio: every line is refused, and a line
// that cuts the last one first waits on that one's end.
class Stubborn : public screen_reader::Output {
  public:
    // The count is atomic because off_thread() makes the calls on a thread of its own while the
    // test reads it.
    explicit Stubborn(std::atomic<int>& calls) : calls_(calls) {}
    void output(std::string_view, bool interrupt) override {
        ++calls_;
        // Far longer than the 4 ms between two keys, so the lines come in much faster than they
        // can be refused.
        if (interrupt) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        throw std::runtime_error("espeak-ng refused the line (error 1)");
    }
    std::string name() const override { return "espeak-ng"; }

  private:
    std::atomic<int>& calls_;
};

TEST_F(Routing, a_screen_reader_that_blocks_and_fails_never_holds_the_game_and_is_dropped_with_a_log_line) {
    std::atomic<int> calls = 0;
    window::use_screen_reader(screen_reader::off_thread(std::make_unique<Stubborn>(calls)));
    testing::internal::CaptureStderr();
    // Two bursts of 200 keys, each line cutting the one before, as fast keys on a menu make them.
    double held = 0;
    // A burst lasts about 0.8 s, and at 50 ms for each refusal that is time for some 16 of them.
    // The limit of 20 is therefore reached during the second burst, which shows that the count
    // carries on over the gap between them.
    for (int burst = 0; burst < 2; ++burst) {
        for (int i = 0; i < 200; ++i) {
            const auto begun = std::chrono::steady_clock::now();
            window::screen_reader_say("Entry " + std::to_string(i), true);
            // Keeps the longest single call, since an average would hide one line that held the
            // game.
            held = std::max(held,
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
    }
    // Comes after the back end was dropped, so it must not add to the count of calls.
    window::screen_reader_say("It is 6:00 A.M.", false);
    // Lets the other thread finish what it still has in hand before the log and the count are
    // read.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string log = testing::internal::GetCapturedStderr();
    // Below the 50 ms that one refusal takes, so a call that waited for the back end even once
    // would fail.
    EXPECT_LT(held, 0.02) << "a line held the game for " << held << " s";
    EXPECT_EQ(calls, screen_reader::kFailuresToDrop) << "the dropped back end was still given lines";
    EXPECT_NE(log.find("[screen reader] espeak-ng failed 20 times in a row and is no longer used "
                       "(espeak-ng refused the line (error 1))"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("screen reader failed: "), std::string::npos) << "each failure was logged:\n" << log;
}

TEST_F(Routing, when_the_engine_cannot_start_speech_is_left_to_the_screen_reader) {
    // Speech needs the mixer, so closing it first makes the start fail.
    mixer::quit();
    testing::internal::CaptureStderr();
    EXPECT_EQ(window::init_speech(), nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    // A search for the text that may only match at position zero, so the log has to begin with it.
    EXPECT_EQ(log.rfind("Piper speech could not start: ", 0), 0u) << log;
    EXPECT_EQ(window::speech, nullptr);
    EXPECT_FALSE(window::say_line("fallback"));
    EXPECT_EQ(read, (Said{{"fallback", false}}));
}

TEST_F(Routing, a_failing_screen_reader_is_logged_and_the_game_goes_on) {
    class Broken : public screen_reader::Output {
        void output(std::string_view, bool) override { throw std::runtime_error("no device"); }
        std::string name() const override { return "broken"; }
    };
    // Installed without off_thread(), so the failure happens within the call and the log is
    // complete as soon as it returns.
    window::use_screen_reader(std::make_unique<Broken>());
    testing::internal::CaptureStderr();
    window::screen_reader_say("unheard");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "screen reader failed: std::runtime_error: no device\n");
}

TEST_F(Routing, wait_speech_returns_when_the_engine_is_idle_and_a_quit_request_ends_the_program) {
    voice::PiperSpeech& e = start();
    // Nothing has been said yet, so this has to return at once.
    window::wait_speech();
    EXPECT_TRUE(window::say_line("a line to wait for"));
    window::wait_speech();
    EXPECT_FALSE(e.busy());
    EXPECT_EQ(spoken(), (std::vector<std::string>{"a line to wait for"}));

    EXPECT_TRUE(window::say_line("interrupted"));
    // Posted before the wait begins, so the wait itself reads the request and leaves by the
    // exception while the line is unfinished.
    events::post(events::Event::quit());
    EXPECT_THROW(window::wait_speech(), window::ProgramExit);
}

TEST_F(Routing, talk_waits_for_the_engine_and_both_speaking_functions_write_the_transcript) {
    voice::PiperSpeech& e = start();
    window::screen_reader_talk("through the reader");
    window::talk("through the engine");
    // talk() returns only after its line has been spoken, so the engine is idle without any
    // waiting here.
    EXPECT_FALSE(e.busy());
    EXPECT_EQ(spoken(), (std::vector<std::string>{"through the engine"}));
    window::piper_on = [] { return false; };
    window::talk("narrated by the reader");
    EXPECT_EQ(read, (Said{{"through the reader", false}, {"narrated by the reader", false}}));
    // Each line is written whichever route it took, in the order of the calls.
    EXPECT_EQ(read_file(folder.root() / "data" / "text output.txt"),
              "through the reader\nthrough the engine\nnarrated by the reader\n");
}

TEST(ScreenReader, the_automatic_output_always_gives_something_to_speak_through) {
    std::unique_ptr<screen_reader::Output> out = screen_reader::make_auto();
    ASSERT_TRUE(out);
    EXPECT_NO_THROW(screen_reader::make_silent()->output("nothing", true));
}

}  // namespace

namespace {

// Reads the resident size of this process from Linux's status file, in KiB. The label is six
// characters long, and stol skips the blanks after it and stops at the unit. Without such a line
// the result is 0.
long resident_kib() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

}  // namespace

// A long game says line after line never heard before (names, numbers, whole conversations); the
// made lines kept for saying again hold a bounded amount of sound, so memory does not follow them.
TEST_F(Routing, five_thousand_new_lines_leave_the_line_cache_and_memory_under_a_ceiling) {
    voice::PiperSpeech& e = start();
    window::piper_on = [] { return true; };
    // Taken after the engine has started, so its own memory does not count as growth.
    const long before = resident_kib();
    std::size_t most = 0;
    for (int i = 0; i < 5000; ++i) {
        // About a second of sound each from the fake engine, as a menu's spoken entry is.
        window::talk("Line " + std::to_string(i) + ": " + std::string(900, 'a' + i % 26));
        // Looks after every line, since a cache that went over its limit and shrank again would
        // pass a check made only at the end.
        most = std::max(most, e.cache.bytes());
    }
    EXPECT_FALSE(e.busy());
    EXPECT_LE(most, voice::CACHE_BYTES);
    // Guards against a cache that meets the limit by keeping next to nothing.
    EXPECT_GT(e.cache.size(), 10u);
    const long grown_kib = resident_kib() - before;
    std::printf("resident memory after 5,000 new lines: %ld MiB more, line cache %zu lines, %.1f MiB\n",
                grown_kib / 1024, e.cache.size(), e.cache.bytes() / 1048576.0);
    // AddressSanitizer keeps freed memory in its quarantine (a quarter of a gigabyte) before it
    // gives it back, so the resident size says something of the cache in the normal build only.
    if (!test_support::sanitized()) {
        // 64 * 1024 KiB is 64 MiB for all 5,000 lines together, so keeping the sound of each one
        // would go well past it.
        EXPECT_LT(grown_kib, 64 * 1024);
    }
}
