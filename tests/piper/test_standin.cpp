// The staged voice-engine stand-in, driven through its pipes as the game drives its voice engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "tests/piper/engine_pipe.h"

using namespace piper_test;
using namespace std::chrono_literals;

namespace {

// An upper limit, not a pause: read_line returns as soon as a line arrives.
constexpr auto kAnswer = 10s;
const char* kLong = "The bridge to the northern keep has fallen into the river, so the road east is closed.";

// Lists one level only, links and folders included. A set makes the comparison independent of
// directory order.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Speaks one line and returns its file.
Wav speak(EngineProcess& engine, const fs::path& file, const std::string& text,
          std::optional<int> speaker = {}) {
    // EXPECT is used because the fatal ASSERT macros need a function returning void. Comparing the
    // next printed line also catches a stray line left from an earlier request.
    EXPECT_TRUE(engine.send(request_line(text, file, speaker)));
    EXPECT_EQ(engine.read_line(kAnswer), file.string());
    auto wav = read_wav(file);
    EXPECT_TRUE(wav.has_value()) << file;
    // After a failed read the caller gets an empty Wav, whose loudness and pitch are 0.
    return wav.value_or(Wav{});
}

}  // namespace

TEST(Standin, answers_each_request_line_with_a_complete_wav_at_the_requested_path_at_the_voices_rate) {
    struct Case {
        const char* model;
        std::optional<int> speaker;
        int rate;
    };
    // An empty speaker leaves speaker_id out of the request altogether. The rates cover both the
    // 22050 Hz voices and a 16000 Hz one.
    const Case cases[] = {
        {"en_US-hfc_male-medium", {}, 22050},
        {"en_GB-semaine-medium", 3, 22050},
        {"en_GB-southern_english_female-low", {}, 16000},
        {"en_US-libritts_r-medium", 246, 22050},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        TempDir out;
        EngineProcess engine(engine_command(staged_piper(), c.model, out.path()), staged_piper_dir());
        // Two lines go to the same process, so the second shows that it keeps serving after its
        // first answer.
        for (int n = 0; n < 2; ++n) {
            fs::path file = out.path() / ("line" + std::to_string(n) + ".wav");
            ASSERT_TRUE(
                engine.send(request_line(n == 0 ? "Welcome back, traveller." : kLong, file, c.speaker)));
            ASSERT_EQ(engine.read_line(kAnswer), file.string());
            EXPECT_TRUE(wav_complete(file));
            auto wav = read_wav(file);
            ASSERT_TRUE(wav);
            EXPECT_EQ(wav->channels, 1);
            EXPECT_EQ(wav->bits, 16);
            EXPECT_EQ(wav->rate, c.rate);
            // A loudness of 500 is about 1.5 percent of the 16-bit full scale, enough to tell
            // speech from silence.
            EXPECT_GT(rms(wav->samples), 500.0) << "the line is silent";
        }
        // The input is closed before waiting, as end of input is what tells the engine to finish.
        // Without it the wait would run into its time limit.
        engine.close_input();
        EXPECT_EQ(engine.wait_exit(5s), 0);
        EXPECT_TRUE(engine.error_lines().empty());
        // The exact set also rules out leftover temporary files.
        EXPECT_EQ(names_in(out.path()), (std::set<std::string>{"line0.wav", "line1.wav"}));
    }
}

TEST(Standin, audio_grows_with_the_text_and_shrinks_with_a_smaller_length_scale) {
    TempDir out;
    // Model and length scale are fixed on the command line, so each combination needs a process of
    // its own.
    EngineProcess normal(engine_command(staged_piper(), "en_US-hfc_male-medium", out.path(), "1.0"),
                         staged_piper_dir());
    EngineProcess fast(engine_command(staged_piper(), "en_US-hfc_male-medium", out.path(), "0.6"),
                       staged_piper_dir());
    EngineProcess low(engine_command(staged_piper(), "en_GB-southern_english_female-low", out.path(), "1.0"),
                      staged_piper_dir());

    Wav short_line = speak(normal, out.path() / "a.wav", "Hello.");
    Wav long_line = speak(normal, out.path() / "b.wav", kLong);
    Wav long_fast = speak(fast, out.path() / "c.wav", kLong);
    Wav long_low = speak(low, out.path() / "d.wav", kLong);

    EXPECT_GT(long_line.samples.size(), 3 * short_line.samples.size());
    // A scale of 0.6 should give roughly 60 percent of the samples; the limit of 80 percent leaves
    // some slack.
    EXPECT_LT(long_fast.samples.size(), 0.8 * long_line.samples.size());
    // Going down to 16 kHz changes the rate, not the pace.
    double seconds = double(long_line.samples.size()) / long_line.rate;
    // Durations are compared because sample counts follow the rate: the same number of seconds at
    // 16000 Hz has only about 73 percent of the samples it has at 22050 Hz.
    double low_seconds = double(long_low.samples.size()) / long_low.rate;
    EXPECT_NEAR(low_seconds / seconds, 1.0, 0.2);
}

TEST(Standin, a_line_file_is_never_seen_half_written) {
    TempDir out;
    EngineProcess engine(engine_command(staged_piper(), "en_US-libritts_r-medium", out.path()),
                         staged_piper_dir());
    fs::path file = out.path() / "line0.wav";
    std::string text;
    // A long text keeps the engine busy for longer, which gives the loop below more chances to
    // catch an unfinished file.
    for (int i = 0; i < 12; ++i) text += std::string(kLong) + " ";
    ASSERT_TRUE(engine.send(request_line(text, file, 5)));
    int seen = 0;
    std::optional<std::string> printed;
    while (!printed) {
        // The file is checked before the answer is read, so these looks fall in the time when the
        // engine has not yet been seen to report it. A missing file is fine here, an incomplete
        // one is not.
        if (fs::exists(file)) {
            ++seen;
            ASSERT_TRUE(wav_complete(file)) << "a reader saw the file before it was finished";
        }
        // With a zero timeout this takes only what has already arrived, so the loop goes straight
        // back to looking at the file.
        printed = engine.read_line(0ms);
        // An engine that died would print nothing more, and the loop would have no other way to
        // end.
        ASSERT_TRUE(engine.running());
    }
    EXPECT_EQ(*printed, file.string());
    EXPECT_TRUE(wav_complete(file));
}

TEST(Standin, each_speaker_keeps_its_voice_and_neighbouring_speakers_sound_different) {
    const char* text = "Stand and deliver your gold to the guards of the river gate.";
    TempDir out;
    // Two processes with the same command line, so that a voice depending on the process rather
    // than the speaker number would show.
    EngineProcess engine(engine_command(staged_piper(), "en_US-libritts_r-medium", out.path()),
                         staged_piper_dir());
    EngineProcess again(engine_command(staged_piper(), "en_US-libritts_r-medium", out.path()),
                        staged_piper_dir());

    // Speaker 6 sits between the two requests for speaker 5, so anything carried over from one
    // request to the next would change the second file.
    speak(engine, out.path() / "5a.wav", text, 5);
    speak(engine, out.path() / "6.wav", text, 6);
    speak(engine, out.path() / "5b.wav", text, 5);
    speak(again, out.path() / "5c.wav", text, 5);
    std::string first = read_bytes(out.path() / "5a.wav");
    // Comparing inside EXPECT_TRUE keeps the raw audio bytes out of the failure message.
    EXPECT_TRUE(first == read_bytes(out.path() / "5b.wav")) << "speaker 5 changed within one process";
    EXPECT_TRUE(first == read_bytes(out.path() / "5c.wav")) << "speaker 5 differs between processes";
    EXPECT_FALSE(first == read_bytes(out.path() / "6.wav"));

    // Neighbours by number, among them pool neighbours of the cast (men 21 and 22, boys 68 and 69,
    // girls 127 and 128) and a man beside a woman.
    const std::pair<int, int> neighbours[] = {{5, 6},     {21, 22}, {54, 55},  {68, 69},
                                              {127, 128}, {9, 10},  {134, 135}};
    for (auto [a, b] : neighbours) {
        SCOPED_TRACE(testing::Message() << "speakers " << a << " and " << b);
        Wav wa = speak(engine, out.path() / ("s" + std::to_string(a) + ".wav"), text, a);
        Wav wb = speak(engine, out.path() / ("s" + std::to_string(b) + ".wav"), text, b);
        double pa = median_pitch(wa), pb = median_pitch(wb);
        // A pitch of 0 means no voiced frame was found, and it would also be a divisor below, so
        // the test stops here.
        ASSERT_GT(pa, 0);
        ASSERT_GT(pb, 0);
        // The gap is measured against the lower voice: 100 Hz beside 105 Hz is 0.05 and passes,
        // 100 Hz beside 103 Hz is 0.03 and fails.
        EXPECT_GT(std::abs(pa - pb) / std::min(pa, pb), 0.04) << pa << " Hz against " << pb << " Hz";
    }
    // The cast's men speak lower than its women.
    Wav man = speak(engine, out.path() / "m.wav", text, 5);
    Wav woman = speak(engine, out.path() / "w.wav", text, 10);
    // With the man at 110 Hz, the woman must come out above 154 Hz.
    EXPECT_GT(median_pitch(woman), 1.4 * median_pitch(man));
}

TEST(Standin, a_bad_request_gets_one_error_line_and_no_file_and_the_next_request_is_served) {
    TempDir out, outside;
    // A link inside the output folder that leads out of it, used by two of the requests below.
    fs::create_symlink(outside.path(), out.path() / "link");
    const std::string o = out.path().string();
    const std::string away = outside.path().string();
    // Both temporary folders have the same parent, so "../" and the other's name lead from one
    // into the other.
    const std::string relative_away = "../" + outside.path().filename().string() + "/x.wav";
    // The requests fall into groups: text that is not a JSON object, a missing or wrongly typed
    // field, a speaker number to be refused, and a path that leaves the output folder, runs
    // through a missing folder or names no new file. The ways out are an absolute path, "..", a
    // relative path and the link.
    const std::string bad[] = {
        "this is not json",
        "{\"text\": \"unfinished",
        "[\"a list\", \"not an object\"]",
        "{\"output_file\": \"" + o + "/notext.wav\"}",
        "{\"text\": 5, \"output_file\": \"" + o + "/number.wav\"}",
        "{\"text\": \"Hello\", \"output_file\": \"" + o + "/far.wav\", \"speaker_id\": 904}",
        "{\"text\": \"Hello\", \"output_file\": \"" + o + "/neg.wav\", \"speaker_id\": -1}",
        "{\"text\": \"Hello\", \"output_file\": \"" + o + "/textid.wav\", \"speaker_id\": \"3\"}",
        "{\"text\": \"Hello\", \"output_file\": \"" + away + "/x.wav\"}",
        "{\"text\": \"Hello\", \"output_file\": \"" + o + "/../" + outside.path().filename().string() +
            "/x.wav\"}",
        "{\"text\": \"Hello\", \"output_file\": \"" + relative_away + "\"}",
        "{\"text\": \"Hello\", \"output_file\": \"" + o + "/link/x.wav\"}",
        "{\"text\": \"Hello\", \"output_file\": \"" + o + "/missing/x.wav\"}",
        "{\"text\": \"Hello\", \"output_file\": \"" + o + "/\"}",
        "{\"text\": \"Hello\", \"output_file\": \"" + o + "/link\"}",
        "{\"text\": \"Hello\", \"output_file\": 7}",
    };
    EngineProcess engine(engine_command(staged_piper(), "en_US-libritts_r-medium", out.path()),
                         staged_piper_dir());
    // The link is there from the start, so it belongs to the expected names.
    std::set<std::string> expected_files{"link"};
    std::size_t errors = 0;
    int n = 0;
    for (const auto& line : bad) {
        SCOPED_TRACE(line);
        // No answer is read for the bad request. If it had printed a path, the check on the good
        // request would meet that line first and fail.
        ASSERT_TRUE(engine.send(line));
        fs::path good = out.path() / ("line" + std::to_string(n++) + ".wav");
        ASSERT_TRUE(engine.send(request_line("Still here.", good, 5)));
        EXPECT_EQ(engine.read_line(kAnswer), good.string());
        expected_files.insert(good.filename().string());
        // The refusal was written before the next answer, so it is in already.
        auto lines = engine.error_lines(0ms);
        // error_lines returns everything since the start, so the count must rise by one each
        // round: after the third bad request it is 3.
        EXPECT_EQ(lines.size(), errors + 1) << "each bad request gets exactly one line";
        // Taking over the real count keeps one wrong round from failing the rounds after it.
        errors = lines.size();
    }
    EXPECT_TRUE(fs::is_empty(outside.path())) << "the engine wrote outside its output folder";
    // A request named the link itself as its file; it must still be a link and not have been
    // replaced by audio.
    EXPECT_TRUE(fs::is_symlink(out.path() / "link"));
    EXPECT_EQ(names_in(out.path()), expected_files);
}

TEST(Standin, a_vanished_output_folder_gets_an_error_line_and_the_engine_carries_on) {
    TempDir base;
    fs::path out = base.path() / "out";
    fs::create_directory(out);
    EngineProcess engine(engine_command(staged_piper(), "en_US-hfc_male-medium", out), staged_piper_dir());
    // fs::remove deletes only an empty folder and throws otherwise, so nothing may have been
    // written there yet.
    fs::remove(out);
    ASSERT_TRUE(engine.send(request_line("Nobody hears this.", out / "line0.wav")));
    // The folder may come back only after the refusal has been seen; otherwise the first request
    // could still find it and succeed.
    ASSERT_TRUE(engine.wait_error_lines(1, kAnswer));
    fs::create_directory(out);
    speak(engine, out / "line1.wav", "Back again.");
    EXPECT_EQ(engine.error_lines().size(), 1u);
    EXPECT_EQ(names_in(out), std::set<std::string>{"line1.wav"});
    // Nothing may be left beside the folder either.
    EXPECT_EQ(names_in(base.path()), std::set<std::string>{"out"});
}

TEST(Standin, takes_crlf_endings_blank_lines_unicode_escapes_and_requests_without_a_file_name) {
    TempDir out;
    EngineProcess engine(engine_command(staged_piper(), "en_GB-semaine-medium", out.path()),
                         staged_piper_dir());
    // Blank lines should bring neither an answer nor an error. The next line read must belong to
    // the real request, and the error output is checked at the end.
    ASSERT_TRUE(engine.send(""));
    ASSERT_TRUE(engine.send("   "));
    fs::path file = out.path() / "line0.wav";
    std::string line =
        request_line("Caf\xc3\xa9 na\xc3\xafve \xe2\x80\x94 the queen\xe2\x80\x99s court.", file, 0);
    // Confirms that the request really carries an escape, so the test does exercise decoding it.
    ASSERT_NE(line.find("\\u00e9"), std::string::npos);
    ASSERT_TRUE(engine.send(line, "\r\n"));
    EXPECT_EQ(engine.read_line(kAnswer), file.string());
    EXPECT_TRUE(wav_complete(file));

    // Without output_file the engine picks the name, and the printed path is the only way to learn
    // it. The file must still lie directly in the output folder.
    ASSERT_TRUE(engine.send("{\"text\": \"A name of its own.\", \"speaker_id\": 1}"));
    auto printed = engine.read_line(kAnswer);
    ASSERT_TRUE(printed);
    EXPECT_EQ(fs::path(*printed).parent_path(), out.path());
    EXPECT_TRUE(wav_complete(*printed));
    EXPECT_TRUE(engine.error_lines().empty());
}

TEST(Standin, uses_the_phoneme_data_folder_named_on_its_command_line) {
    std::optional<fs::path> data;
    for (const char* p : {"/usr/lib/x86_64-linux-gnu/espeak-ng-data",
                          "/usr/lib/aarch64-linux-gnu/espeak-ng-data", "/usr/share/espeak-ng-data"}) {
        // A folder counts only if it holds phondata. The loop does not stop at a match, so the
        // last one found is used.
        if (fs::exists(fs::path(p) / "phondata")) data = p;
    }
    if (!data) GTEST_SKIP() << "no espeak-ng data folder found";
    TempDir out;
    auto argv = engine_command(staged_piper(), "en_US-hfc_male-medium", out.path());
    // The option and its value are two separate arguments, added after the usual ones.
    argv.insert(argv.end(), {"--espeak_data", data->string()});
    EngineProcess engine(argv, staged_piper_dir());
    Wav wav = speak(engine, out.path() / "line0.wav", "Hello from the data folder.");
    EXPECT_GT(rms(wav.samples), 500.0);
}

TEST(Standin, refuses_to_start_with_one_error_line_on_a_bad_command_line_or_model) {
    TempDir out, models;
    // A model without its descriptor, and one whose definition is not JSON.
    fs::copy_file(model_path("en_US-hfc_male-medium"), models.path() / "lonely.onnx");
    std::ofstream(models.path() / "broken.onnx") << "not a voice";
    // This model has a valid descriptor, so its own content is the only thing left to refuse.
    fs::copy_file(model_path("en_US-hfc_male-medium").string() + ".json", models.path() / "broken.onnx.json");

    const std::string exe = staged_piper().string(), o = out.path().string();
    const std::string good = model_path("en_US-hfc_male-medium").string();
    // Each row has a single fault: an option left out, an unusable model, a length scale that is
    // zero, not a number or missing, a data folder that does not exist, or an unknown option.
    const std::vector<std::vector<std::string>> cases = {
        {exe, "--json-input", "--output_dir", o},
        {exe, "--model", (models.path() / "absent.onnx").string(), "--json-input", "--output_dir", o},
        {exe, "--model", (models.path() / "lonely.onnx").string(), "--json-input", "--output_dir", o},
        {exe, "--model", (models.path() / "broken.onnx").string(), "--json-input", "--output_dir", o},
        {exe, "--model", good, "--json-input"},
        {exe, "--model", good, "--output_dir", o},
        {exe, "--model", good, "--json-input", "--output_dir", o, "--length_scale", "0"},
        {exe, "--model", good, "--json-input", "--output_dir", o, "--length_scale", "fast"},
        {exe, "--model", good, "--json-input", "--output_dir", o, "--length_scale"},
        {exe, "--model", good, "--json-input", "--output_dir", o, "--espeak_data", o + "/none"},
        {exe, "--model", good, "--json-input", "--output_dir", o, "--loud"},
    };
    for (const auto& argv : cases) {
        std::string shown;
        for (const auto& a : argv) shown += a + " ";
        SCOPED_TRACE(shown);
        EngineProcess engine(argv, staged_piper_dir());
        // An engine that started in spite of the fault would meet the end of its input and could
        // exit with 0, which the status check reports, instead of waiting for requests.
        engine.close_input();
        auto status = engine.wait_exit(5s);
        ASSERT_TRUE(status);
        EXPECT_NE(*status, 0);
        // A crash also gives a status other than 0, so the single error line is what shows a
        // deliberate refusal.
        EXPECT_EQ(engine.error_lines().size(), 1u);
        EXPECT_FALSE(engine.read_line(0ms));
    }
    EXPECT_TRUE(fs::is_empty(out.path()));
}
