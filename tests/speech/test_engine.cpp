// The speech engine with the fake voice engine: lines play in order on channel 0, the line cache,
// polite and interrupting lines, lines that cannot be made, request priorities, and shutdown.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "tests/speech/speech_fixture.h"
#include "tests/support/build_dirs.h"

using namespace speech_test;
using voice::PiperSpeech;

namespace {

// Adds to the shared set-up the steps the queue tests repeat: playing everything out, filling the
// cache by hand and counting texts. A test builds its own engine with make_engine, so it can
// choose the synthesis timeout.
class Engine : public Speech {
  protected:
    // Plays everything queued to its end, moving the virtual clock past each line.
    bool play_out() {
        // The clock is virtual, so a line reaches its end only when the clock is moved: a 0.5 s
        // line moves it by 0.51 s. busy() also counts lines still being made, so those are waited
        // for too. Callers assert the result, since false means that the queue did not empty in
        // time.
        return settle([this] {
            if (engine->playing()) game_clock::advance(engine->current.get_length() + 0.01);
            return !engine->busy();
        });
    }
    // A line in the cache as if it had been made, without the voice engine.
    voice::LineKey cache_line(const std::string& text, double seconds = 0.5) {
        return voice_test::cache_line(*engine, text, seconds);
    }
    std::size_t count_of(const std::vector<std::string>& texts, const std::string& text) {
        return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
    }
};

TEST_F(Engine, lines_play_one_after_another_on_channel_0_in_the_order_said) {
    make_engine();
    EXPECT_EQ(mixer::get_reserved(), 1);
    for (const char* line : {"first line", "second line", "third line"}) EXPECT_TRUE(engine->say(line));
    EXPECT_TRUE(engine->busy());
    ASSERT_TRUE(play_out());
    EXPECT_EQ(spoken(), (std::vector<std::string>{"first line", "second line", "third line"}));
    EXPECT_TRUE(fallen_back.empty());
}

TEST_F(Engine, a_cached_line_starts_inside_the_say_that_queued_it_without_synthesis) {
    make_engine();
    // Runs of blanks shrink to one space and the line end is dropped, so this text and the one
    // said below share a cache entry.
    engine->say("hello   there\n");
    ASSERT_TRUE(play_out());
    std::size_t asked = requested_texts().size();
    mixer::clear_recorded();
    EXPECT_TRUE(engine->say("hello there"));
    // Checked with no update in between, so the line must have started inside say().
    EXPECT_EQ(spoken(), (std::vector<std::string>{"hello there"}));
    EXPECT_EQ(requested_texts().size(), asked);
}

TEST_F(Engine, white_space_alone_is_taken_and_never_made) {
    make_engine();
    EXPECT_TRUE(engine->say(" \t\n "));
    EXPECT_FALSE(engine->busy());
    EXPECT_EQ(engine->queued_requests(), 0u);
}

TEST_F(Engine, the_cache_keeps_the_400_most_recently_used_lines) {
    make_engine();
    voice::LineKey first = cache_line("line 0", 0.01);
    voice::LineKey second = cache_line("line 1", 0.01);
    for (int i = 2; i < 400; ++i) cache_line("line " + std::to_string(i), 0.01);
    // A hit makes "line 0" recent, so "line 1" is the one to go; storing a known line again
    // keeps its place.
    EXPECT_TRUE(engine->sound_for("line 0"));
    cache_line("line 2", 0.01);
    cache_line("line 400", 0.01);
    EXPECT_EQ(engine->cache.size(), 400u);
    EXPECT_TRUE(engine->cache.contains(first));
    EXPECT_FALSE(engine->cache.contains(second));
    EXPECT_EQ(engine->cache.keys().front().text, "line 2");
}

TEST_F(Engine, repeats_of_the_line_playing_or_last_queued_are_not_queued_again) {
    make_engine();
    // Both are cached, so "again" starts inside say() and goes on playing while the clock stands
    // still.
    cache_line("again", 1.0);
    cache_line("other", 1.0);
    engine->say("again");
    ASSERT_TRUE(engine->playing());
    // The same line, polite or interrupting: it goes on, nothing is queued.
    EXPECT_TRUE(engine->say("again"));
    EXPECT_TRUE(engine->say("again", nullptr, true));
    EXPECT_TRUE(engine->playlist.empty());
    // With another line waiting last, the playing line is queued again behind it.
    engine->say("other");
    EXPECT_TRUE(engine->say("other"));
    ASSERT_EQ(engine->playlist.size(), 1u);
    // "other" is now last in the queue, so "again" is no repeat of the last line and is added.
    engine->say("again");
    ASSERT_EQ(engine->playlist.size(), 2u);
    // Interrupting a queue of lines with the playing line changes nothing either.
    EXPECT_TRUE(engine->say("again", nullptr, true));
    EXPECT_EQ(engine->playlist.size(), 2u);
    ASSERT_TRUE(play_out());
    EXPECT_EQ(spoken(), (std::vector<std::string>{"again", "other", "again"}));
}

TEST_F(Engine, polite_lines_give_way_and_interrupting_lines_clear_everything) {
    make_engine();
    for (const char* line : {"chatter", "more chatter", "news", "breaking", "late"}) cache_line(line, 1.0);
    // The third argument makes a line interrupt and the fourth makes it polite.
    engine->say("chatter", nullptr, false, true);
    engine->say("more chatter", nullptr, false, true);
    ASSERT_TRUE(engine->playing());
    EXPECT_EQ(engine->playlist.size(), 1u);  // a polite line drops nothing
    engine->say("news");                     // a normal line drops the chatter, playing or queued
    EXPECT_EQ(*engine->current_key, engine->key_for(nullptr, "news"));
    EXPECT_TRUE(engine->playlist.empty());
    engine->say("late");
    std::uint64_t epoch = engine->epoch;
    engine->say("breaking", nullptr, true);
    EXPECT_EQ(engine->epoch, epoch + 1);
    EXPECT_EQ(*engine->current_key, engine->key_for(nullptr, "breaking"));
    EXPECT_TRUE(engine->playlist.empty());
    ASSERT_TRUE(play_out());
    // The record holds lines that started, so "chatter" is listed though it was cut off; "more
    // chatter" and "late" were dropped while waiting.
    EXPECT_EQ(spoken(), (std::vector<std::string>{"chatter", "news", "breaking"}));
}

TEST_F(Engine, the_speech_volume_applies_as_each_line_starts) {
    make_engine();
    cache_line("one", 1.0);
    cache_line("two", 1.0);
    engine->volume = 0.5;
    engine->say("one");
    engine->say("two");
    engine->volume = 0.25;
    // The setting is 0.25 by now, but "one" started at 0.5 and keeps it; the new value reaches the
    // channel when "two" starts.
    EXPECT_DOUBLE_EQ(mixer::channel(0).get_volume(), 0.5);
    ASSERT_TRUE(play_out());
    EXPECT_DOUBLE_EQ(mixer::channel(0).get_volume(), 0.25);
}

TEST_F(Engine, a_line_that_cannot_be_made_leaves_the_queue_and_goes_to_the_fallback_once) {
    // A program that writes a complete-looking file of junk: its conversion fails.
    // Other lines get a good file; a slow line waits a little first.
    fs::path good = folder.root() / "good.wav";
    voice::Bytes wav = tone(0.2);
    write_file(good, std::string(wav.begin(), wav.end()));
    fs::path junk = folder.root() / "junk.sh";
    // The script answers each input line with the path of a wav file in the folder given as its
    // fifth argument. For junk the RIFF size field says that 44 bytes follow (octal 054), but
    // those are filler, so the file passes as fully written and yet holds no audio to convert.
    write_file(
        junk,
        "#!/bin/sh\nwhile read line; do case \"$line\" in\n"
        "*junk*) printf 'RIFF\\054\\000\\000\\000' > \"$5/junk.wav\"\n"
        "  printf 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' >> \"$5/junk.wav\"; echo \"$5/junk.wav\";;\n"
        "*slow*) sleep 0.5; cp '" +
            good.string() +
            "' \"$5/ok.wav\"; echo \"$5/ok.wav\";;\n"
            "*) cp '" +
            good.string() +
            "' \"$5/ok.wav\"; echo \"$5/ok.wav\";;\n"
            "esac; done\n");
    ::chmod(junk.c_str(), 0755);
    ::setenv("FAKEPIPER_DELAY_MS", "500", 1);
    struct Case {
        const char* line;
        std::string program;
        double timeout;  // a hang fails only at its timeout; the rest fail at once
    };
    for (const Case& c : {Case{"[die] a line", test_support::tools_dir() + "/fakepiper", 2.0},
                          Case{"[hang] a line", test_support::tools_dir() + "/fakepiper", 0.4},
                          Case{"[truncated] a line", test_support::tools_dir() + "/fakepiper", 2.0},
                          Case{"junk line", junk.string(), 2.0}}) {
        ::setenv("GRAVINDOR_PIPER_EXE", c.program.c_str(), 1);
        // The program variable and the base folder are set before the engine is built, so each
        // case runs its own program. The hang case gets no slow line ahead, because that line's
        // 500 ms would outlast the case's 0.4 s timeout and fail as well.
        voice::set_base_dir(folder.root());
        make_engine(c.timeout);
        fallen_back.clear();
        // Both copies of the line must be queued when its failure comes back: a line that fails
        // at once waits behind a slow one.
        if (c.timeout > 1.0) engine->say("[slow] first");
        engine->say(c.line);
        engine->say("between");
        // "between" keeps this second copy from being taken as a repeat of the last queued line.
        // One failure must remove both copies and call the fallback once.
        engine->say(c.line);
        ASSERT_TRUE(play_out()) << c.line;
        EXPECT_EQ(fallen_back, (std::vector<std::string>{c.line})) << c.line;
        engine.reset();
    }
}

TEST_F(Engine, after_a_death_or_a_hang_the_next_line_is_spoken_by_a_new_process) {
    make_engine(0.4);
    engine->say("[die] gone");
    engine->say("[hang] stuck");
    engine->say("still here");
    ASSERT_TRUE(play_out());
    EXPECT_EQ(spoken(), (std::vector<std::string>{"still here"}));
    EXPECT_EQ(fallen_back, (std::vector<std::string>{"[die] gone", "[hang] stuck"}));
}

TEST_F(Engine, a_ready_notice_for_a_line_the_cache_has_dropped_asks_for_it_again) {
    make_engine();
    // Keeps the worker on a slow line, so the requests that follow stay in the queue and can be
    // counted.
    block_worker();
    engine->say("dropped");
    ASSERT_EQ(engine->queued_requests(), 1u);
    // A result marked ready, with no audio, says that the line is in the cache, where it is not.
    // The engine asks again, which makes 2 requests with the first still waiting.
    engine->take_result({true, engine->key_for(nullptr, "dropped"), std::nullopt});
    EXPECT_EQ(engine->queued_requests(), 2u);
    ASSERT_TRUE(play_out());
    EXPECT_EQ(spoken(), (std::vector<std::string>{"[slow] blocker", "dropped"}));
}

TEST_F(Engine, a_line_to_be_spoken_overtakes_the_lines_made_ahead) {
    make_engine();
    block_worker();
    std::vector<std::string> ahead;
    for (int i = 0; i < 100; ++i) ahead.push_back("ahead " + std::to_string(i));
    engine->prewarm(ahead);
    engine->say("wanted now");
    ASSERT_TRUE(play_out());
    std::vector<std::string> asked = requested_texts();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[0], "[slow] blocker");
    // Second, although it was asked for after 100 prepared lines. The cache then ends at 102:
    // those 100, the blocker and this one.
    EXPECT_EQ(asked[1], "wanted now");
    ASSERT_TRUE(settle([&] { return engine->cache.size() == 102; }));
}

TEST_F(Engine, an_interrupt_makes_the_waiting_speak_requests_stale_but_not_the_prepared_ones) {
    make_engine();
    block_worker();
    engine->prewarm({"prepared"});
    engine->say("superseded");
    engine->say("instead", nullptr, true);
    ASSERT_TRUE(play_out());
    // Three lines are made: the blocker, "prepared" and "instead". The blocker is made but not
    // heard, because the interrupt cleared it.
    ASSERT_TRUE(settle([&] { return engine->cache.size() == 3; }));
    std::vector<std::string> asked = requested_texts();
    EXPECT_EQ(count_of(asked, "superseded"), 0u);
    EXPECT_EQ(count_of(asked, "prepared"), 1u);
    EXPECT_EQ(spoken(), (std::vector<std::string>{"instead"}));
}

TEST_F(Engine, prewarm_asks_for_each_line_given_and_skips_empty_ones) {
    make_engine();
    block_worker();
    engine->prewarm({"twice", " ", "twice"});
    // prewarm does not merge repeats: "twice" counts two times and the blank line not at all. The
    // blocker has already left the queue.
    EXPECT_EQ(engine->queued_requests(), 2u);
}

TEST_F(Engine, sound_for_asks_once_while_the_line_is_made_then_gives_the_same_sound) {
    make_engine();
    mixer::Sound got;
    ASSERT_TRUE(settle([&] {
        // Gives an empty sound while the line is being made, so settle tries again; the pending
        // record keeps those repeated calls to one request.
        got = engine->sound_for("over there");
        return static_cast<bool>(got);
    }));
    EXPECT_EQ(count_of(requested_texts(), "over there"), 1u);
    EXPECT_EQ(engine->sound_for("over there"), got);
    EXPECT_TRUE(engine->pending.empty());
    EXPECT_TRUE(spoken().empty());
}

TEST_F(Engine, results_of_queued_lines_are_handled_before_the_budget_for_prepared_ones) {
    make_engine();
    // Holds the worker, so that it adds no results of its own to those posted below.
    block_worker(3000);
    engine->say("queued");
    voice::LineKey queued = engine->key_for(nullptr, "queued");
    for (int i = 0; i < 300; ++i)
        engine->post_result({false, engine->key_for(nullptr, "p" + std::to_string(i)), tone(1.0)});
    engine->post_result({false, queued, tone(0.2)});
    // A single update: "queued" was posted last, behind 300 others, and must still be stored in
    // this call.
    engine->update();
    EXPECT_TRUE(engine->cache.contains(queued));
    EXPECT_FALSE(engine->backlog.empty()) << "300 one-second lines take longer than the 4 ms budget";
    // The rest are handled in arrival order on later calls.
    std::size_t left = engine->backlog.size();
    // If 40 were handled, 260 are left and the front is p40.
    EXPECT_EQ(engine->backlog.front().key.text, "p" + std::to_string(300 - left));
    ASSERT_TRUE(settle([&] { return engine->backlog.empty(); }));
}

TEST_F(Engine, busy_covers_a_line_still_being_made_and_wait_ends_on_time_or_on_a_key) {
    make_engine();
    EXPECT_FALSE(engine->wait());
    block_worker(3000);
    engine->say("long awaited");
    EXPECT_TRUE(engine->busy());
    EXPECT_FALSE(engine->playing());
    double t0 = game_clock::now();
    // The limit is measured on the game clock. Running out of time leaves the line queued, while
    // the key below drops it.
    EXPECT_FALSE(engine->wait(false, 0.5));
    EXPECT_GE(game_clock::now() - t0, 0.5);
    EXPECT_TRUE(engine->busy());
    events::post(events::Event::key_down(SDLK_LSHIFT));
    EXPECT_TRUE(engine->wait(true));
    EXPECT_FALSE(engine->busy());
}

TEST_F(Engine, shutdown_ends_the_processes_and_removes_the_temporary_folder) {
    // A timeout far above the 2 s allowed to shutdown() below, so the hanging line can only end in
    // time because shutdown() cuts it off.
    make_engine(15.0);
    engine->say("a first voice");
    engine->say("a second voice", Json{{"model", "en_GB-semaine-medium"}, {"speaker", 1}});
    ASSERT_TRUE(play_out());
    engine->say("[hang] cut short");
    // Waits until the request has reached the voice program, so shutdown() comes in the middle of
    // making a line.
    ASSERT_TRUE(settle([this] { return count_of(requested_texts(), "[hang] cut short") == 1; }));
    ASSERT_GE(child_processes().size(), 2u);
    fs::path out = engine->out_dir;
    ASSERT_TRUE(fs::is_directory(out));
    EXPECT_EQ(out.filename().string().rfind("gravindor_piper_", 0), 0u);
    EXPECT_EQ(fs::status(out).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);

    testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    engine->shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    std::string log = testing::internal::GetCapturedStderr();
    // The list includes zombies, so the processes must have been waited for and not only killed.
    EXPECT_TRUE(child_processes().empty());
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(log.find("Piper produced no audio"), std::string::npos) << log;
    // A closed engine makes nothing more.
    EXPECT_FALSE(engine->say("after the end"));
    EXPECT_FALSE(engine->busy());
    EXPECT_TRUE(child_processes().empty());
}

TEST_F(Engine, a_missing_program_or_model_refuses_the_line) {
    make_engine();
    // Removed after the engine is built, so the refusal shows that the model file is looked for
    // when a line needs it. The default voice still works.
    fs::remove(folder.voices() / (std::string(kManyModel) + ".onnx"));
    EXPECT_FALSE(engine->say("hi", Json{{"model", kManyModel}, {"speaker", 3}}));
    EXPECT_TRUE(engine->say("hi"));
    ::setenv("GRAVINDOR_PIPER_EXE", (folder.root() / "none").c_str(), 1);
    voice::set_base_dir(folder.root());
    EXPECT_FALSE(engine->available());
    EXPECT_FALSE(engine->sound_for("x"));
}

TEST_F(Engine, building_the_engine_without_a_mixer_fails) {
    // Undoes the mixer::init() of SetUp, which the other tests here rely on when they build an
    // engine.
    mixer::quit();
    EXPECT_THROW(voice::PiperSpeech(), mixer::Error);
}

}  // namespace
