// The voice-engine process: the command line and request lines it is sent, the finished-file rule,
// which printed paths count, and restarts after a hang, a death or a broken file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "tests/speech/speech_fixture.h"
#include "tests/support/build_dirs.h"

using namespace speech_test;
using voice::PiperProcess;

namespace {

// Gives each test an output folder of its own and makes records of the fake engine, whose log
// shows what it was sent. The tests compare that log with the audio they got and the files left
// behind.
class Process : public Speech {
  protected:
    void SetUp() override {
        Speech::SetUp();
        out = folder.root() / "out";
        fs::create_directories(out);
    }
    // Every record made here shares the output folder and the counter. A test that expects a hang
    // passes a short timeout, because the call lasts until it runs out.
    std::unique_ptr<PiperProcess> record(const std::string& model, double scale = 1.0, double timeout = 2.0) {
        auto r = std::make_unique<PiperProcess>(
            Json{{"model", model}, {"speaker", 0}, {"length_scale", scale}}, out, counter);
        r->timeout = timeout;
        return r;
    }
    // Keeps the lines of the fake engine's log that start with a brace. Each is stored as a JSON
    // string and is not parsed, so a test can compare the exact text, escapes and spacing
    // included.
    std::vector<Json> request_lines() const {
        std::vector<Json> lines;
        std::istringstream log(read_file(folder.root() / "fakepiper.log"));
        for (std::string line; std::getline(log, line);) {
            if (!line.empty() && line[0] == '{') lines.push_back(Json(line));
        }
        return lines;
    }
    // Polls against the real clock, since a child process does not follow the game's virtual one.
    // It returns false after ten seconds, so a condition that never comes true fails the test and
    // does not hang it.
    bool settle_until(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Shared by the records because they write to the same folder; with a counter each, two of
    // them would both ask for line0.wav.
    std::shared_ptr<std::atomic<std::uint64_t>> counter = std::make_shared<std::atomic<std::uint64_t>>(0);
    fs::path out;
};

TEST_F(Process, sends_the_command_line_and_one_ascii_json_line_per_request) {
    auto narrator = record(kNarratorModel, 1.15);
    auto many = record(kManyModel);
    ASSERT_TRUE(narrator->synth("Café au lait", 7));
    // This model has several speakers, so the text "5" is sent on as the number 5.
    ASSERT_TRUE(many->synth("hello", "5"));

    std::vector<Json> commands = command_lines();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0], (Json{test_support::tools_dir() + "/fakepiper", "--model",
                                 (folder.voices() / (std::string(kNarratorModel) + ".onnx")).string(),
                                 "--json-input", "--output_dir", out.string(), "--length_scale", "1.15"}));
    std::vector<Json> lines = request_lines();
    ASSERT_EQ(lines.size(), 2u);
    // One speaker: no speaker number, whatever was asked. Several: a whole number, also from text.
    EXPECT_EQ(lines[0].get<std::string>(), "{\"text\": \"Caf\\u00e9 au lait\", \"output_file\": \"" +
                                               (out / "line0.wav").string() + "\"}");
    EXPECT_EQ(lines[1].get<std::string>(), "{\"text\": \"hello\", \"output_file\": \"" +
                                               (out / "line1.wav").string() + "\", \"speaker_id\": 5}");
    EXPECT_TRUE(fs::is_empty(out)) << "finished files are removed";
}

TEST_F(Process, phoneme_data_is_handed_over_only_when_its_folder_exists) {
    auto r = record(kNarratorModel, 1.0);
    EXPECT_EQ(r->command().back(), "1.0");
    fs::create_directories(folder.root() / "piper" / "espeak-ng-data");
    // The same record gives a different command line now, so the folder is looked for on each call
    // and not once when the record is made.
    std::vector<std::string> argv = r->command();
    ASSERT_GE(argv.size(), 2u);
    EXPECT_EQ(argv[argv.size() - 2], "--espeak_data");
    EXPECT_EQ(argv.back(), (folder.root() / "piper" / "espeak-ng-data").string());
}

TEST_F(Process, description_without_a_usable_speaker_count_means_one_speaker) {
    // In turn: no count, zero, null, text that is not JSON, and JSON that is not an object. None
    // of them may stop the record from being made.
    for (const char* description :
         {R"({})", R"({"num_speakers": 0})", R"({"num_speakers": null})", "not json", "[3]"}) {
        write_file(folder.voices() / "odd.onnx.json", description);
        EXPECT_EQ(record("odd")->speakers, 1) << description;
    }
    // A count written as text is still usable, so "12" gives 12 speakers.
    write_file(folder.voices() / "odd.onnx.json", R"({"num_speakers": "12"})");
    EXPECT_EQ(record("odd")->speakers, 12);
}

TEST_F(Process, file_numbers_run_on_across_restarts_and_across_records) {
    auto a = record(kNarratorModel);
    auto b = record(kManyModel);
    ASSERT_TRUE(a->synth("one"));
    // A stopped record can start again with its next line, unlike a closed one. The counter is not
    // reset, so the names run line0, line1 and then line2 for the other record.
    a->stop();
    ASSERT_TRUE(a->synth("two"));
    ASSERT_TRUE(b->synth("three"));
    std::vector<Json> lines = request_lines();
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(lines[i].get<std::string>().find("line" + std::to_string(i) + ".wav"), std::string::npos)
            << i;
}

TEST(WavComplete, only_a_file_whose_header_holds_its_final_size_is_finished) {
    // The process id keeps test runs that go on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("wavcomplete-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Builds the first eight bytes of a WAV file, which are the magic and then the size with its
    // lowest byte first.
    auto header = [](std::uint32_t riff_size, const char* magic = "RIFF") {
        std::string h(magic, 4);
        for (int i = 0; i < 4; ++i) h.push_back(static_cast<char>((riff_size >> (8 * i)) & 0xff));
        return h;
    };
    // The size field leaves out the eight bytes before its end, so a finished file is eight bytes
    // longer than it says: 8 + 52 = 60 bytes with 52 in the header. With 53 there, one byte is
    // still to come. The last case is too short to hold a size at all.
    const std::vector<std::pair<std::string, bool>> cases = {
        {header(52) + std::string(52, 'x'), true},
        {header(36) + std::string(36, 'x'), false},  // 44 bytes: never complete
        {header(53) + std::string(52, 'x'), false},
        {header(52, "RIFX") + std::string(52, 'x'), false},
        {"RIFF", false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        fs::path p = dir / ("f" + std::to_string(i));
        write_file(p, cases[i].first);
        EXPECT_EQ(voice::wav_complete(p), cases[i].second) << i;
    }
    // A file that is not there yet counts as unfinished and raises no error, so a caller can go on
    // asking.
    EXPECT_FALSE(voice::wav_complete(dir / "missing"));
    fs::remove_all(dir);
}

TEST_F(Process, a_printed_path_counts_only_inside_the_output_folder) {
    auto r = record(kNarratorModel);
    // Another file in the folder, printed by the program, is the line's audio; both files go.
    EXPECT_TRUE(r->synth("[other] hi"));
    EXPECT_TRUE(fs::is_empty(out));
    // A stale path first, then the real answer.
    EXPECT_TRUE(r->synth("[stale] hi"));
    // The requested file without a printed line.
    EXPECT_TRUE(r->synth("[noprint] hi"));

    // A program that prints a finished file outside the folder gets no audio, and the file stays.
    fs::path outside = folder.root() / "outside.wav";
    // This is a complete WAV file, so only its place can be the reason for refusing it.
    voice::Bytes wav = tone(0.1);
    write_file(outside, std::string(wav.begin(), wav.end()));
    fs::path script = folder.root() / "liar.sh";
    // The second path begins with the output folder's own name but leaves it through "..", so a
    // plain comparison of the leading text would accept it.
    write_file(script, "#!/bin/sh\nwhile read line; do echo '" + outside.string() + "'; echo '" +
                           out.string() + "/../outside.wav'; done\n");
    ::chmod(script.c_str(), 0755);
    ::setenv("GRAVINDOR_PIPER_EXE", script.c_str(), 1);
    // Must follow the change of the variable, so that the records made from here on run the
    // script.
    voice::set_base_dir(folder.root());
    auto liar = record(kNarratorModel, 1.0, 0.3);
    EXPECT_FALSE(liar->synth("hi"));
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(Process, a_hang_a_death_or_a_file_that_never_finishes_gives_no_audio_and_a_new_process) {
    for (const char* text : {"[hang] a", "[die] b", "[truncated] c"}) {
        auto r = record(kNarratorModel, 1.0, 0.4);
        // Has the process running before the failure, so that the time measured below does not
        // include its start.
        ASSERT_TRUE(r->synth("warm up")) << text;
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(r->synth(text)) << text;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << text;
        // The replacement is already running when the failed call returns; it does not wait for
        // the next line.
        EXPECT_TRUE(r->alive()) << text;
        EXPECT_TRUE(r->synth("after")) << text;
        r->close();
    }
    // Each record was closed in its turn, so neither the failed processes nor their replacements
    // may remain.
    EXPECT_TRUE(child_processes().empty());
}

TEST_F(Process, the_engine_gets_only_its_pipes_and_its_error_output) {
    // A descriptor opened this way passes into a started program unless it is closed on the way,
    // so it would show up in the set below.
    int stray = ::open("/dev/null", O_RDONLY);  // no close-on-exec
    // The timeout is long enough for the hanging process to be looked at before the record gives
    // up on it.
    auto r = record(kNarratorModel, 1.0, 5.0);
    std::thread waiting([&] { r->synth("[hang] hold still"); });
    // Once the request is in the log the program is certainly running, so its descriptors are its
    // own and no longer those of a child about to start it.
    ASSERT_TRUE(settle_until([&] { return requested_texts().size() == 1; }));
    std::vector<pid_t> children = child_processes();
    ASSERT_EQ(children.size(), 1u);
    std::set<std::string> fds;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(children[0]) + "/fd"))
        fds.insert(fd.path().filename().string());
    EXPECT_EQ(fds, (std::set<std::string>{"0", "1", "2"}));
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(children[0]) + "/fd/2"), "/dev/null");
    // Closing from this thread ends the call that hangs in the other one, so the join does not
    // have to sit out the timeout.
    r->close();
    waiting.join();
    ::close(stray);
}

TEST_F(Process, a_closed_record_starts_nothing_and_leaves_no_process) {
    auto r = record(kNarratorModel);
    ASSERT_TRUE(r->synth("x"));
    r->close();
    EXPECT_FALSE(r->synth("y"));
    EXPECT_FALSE(r->alive());
    EXPECT_TRUE(child_processes().empty());
}

TEST_F(Process, a_program_that_cannot_start_fails_the_call) {
    ::setenv("GRAVINDOR_PIPER_EXE", (folder.root() / "no-such-program").c_str(), 1);
    voice::set_base_dir(folder.root());
    auto r = record(kNarratorModel);
    EXPECT_FALSE(r->available());
    // A program that cannot be started raises an error, while one that starts and then fails only
    // gives no audio.
    EXPECT_THROW(r->synth("x"), std::system_error);
}

TEST_F(Process, the_engines_programs_get_their_execute_permission_back) {
    fs::path program = folder.root() / "piper" / "piper";
    fs::path phonemizer = folder.root() / "piper" / "piper_phonemize";
    write_file(program, "#!/bin/sh\n");
    write_file(phonemizer, "#!/bin/sh\n");
    ::chmod(program.c_str(), 0644);
    ::chmod(phonemizer.c_str(), 0600);
    voice::make_runnable();
    struct stat st {};
    ::stat(program.c_str(), &st);
    // The mask removes the file type bits. Execute permission is added where reading is allowed:
    // 0644 becomes 0755, and 0600 becomes 0700 because group and others could not read the file.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ::stat(phonemizer.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Process, an_empty_program_variable_counts_as_unset) {
    ::setenv("GRAVINDOR_PIPER_EXE", "", 1);
    voice::set_base_dir(folder.root());
    EXPECT_EQ(voice::paths().piper_exe, folder.root() / "piper" / "piper");
}

}  // namespace
