// The fake voice engine the speech engine's tests rely on: it must misbehave exactly as asked.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/piper/engine_pipe.h"

using namespace piper_test;
using namespace std::chrono_literals;

namespace {

// EngineProcess cannot be copied; returning the temporary directly builds it in the caller's
// variable.
EngineProcess start_fake(const fs::path& out, const std::vector<std::string>& env = {},
                         const std::string& model = "en_US-hfc_male-medium") {
    return EngineProcess(engine_command(fake_piper(), model, out), staged_piper_dir(), env);
}

}  // namespace

TEST(FakePiper, answers_with_a_tone_or_misbehaves_as_the_text_asks) {
    TempDir out;
    // Declared after the folder, so the process is ended before the folder is removed.
    EngineProcess fake = start_fake(out.path());
    fs::path o = out.path();

    ASSERT_TRUE(fake.send(request_line("plain", o / "line0.wav")));
    EXPECT_EQ(fake.read_line(5s), (o / "line0.wav").string());
    auto wav = read_wav(o / "line0.wav");
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->rate, 22050);
    // That is 2315 samples, about 0.105 seconds at 22050 Hz.
    EXPECT_EQ(wav->samples.size(), 2205u + 5u * 22u);
    EXPECT_GT(rms(wav->samples), 1000.0);

    ASSERT_TRUE(fake.send(request_line("[other]", o / "line1.wav")));
    // The printed path differs from the requested one, and the requested file must not appear.
    EXPECT_EQ(fake.read_line(5s), (o / "other1.wav").string());
    EXPECT_TRUE(wav_complete(o / "other1.wav"));
    EXPECT_FALSE(fs::exists(o / "line1.wav"));

    ASSERT_TRUE(fake.send(request_line("[truncated]", o / "line2.wav")));
    EXPECT_EQ(fake.read_line(5s), (o / "line2.wav").string());
    // The file passes the length test, so wav_complete can only refuse it for its RIFF header.
    EXPECT_TRUE(fs::file_size(o / "line2.wav") > 44);
    EXPECT_FALSE(wav_complete(o / "line2.wav"));

    ASSERT_TRUE(fake.send(request_line("[stale]", o / "line3.wav")));
    // A path with no file behind it is printed first, then the real answer.
    EXPECT_EQ(fake.read_line(5s), (o / "missing3.wav").string());
    EXPECT_EQ(fake.read_line(5s), (o / "line3.wav").string());
    EXPECT_FALSE(fs::exists(o / "missing3.wav"));

    // Both requests go out before anything is read, so a line printed for the first would be read
    // in place of the second's.
    ASSERT_TRUE(fake.send(request_line("[noprint]", o / "line4.wav")));
    ASSERT_TRUE(fake.send(request_line("after", o / "line5.wav")));
    EXPECT_EQ(fake.read_line(5s), (o / "line5.wav").string()) << "noprint printed something";
    EXPECT_TRUE(wav_complete(o / "line4.wav"));

    ASSERT_TRUE(fake.send(request_line("[hang]", o / "line6.wav")));
    EXPECT_FALSE(fake.read_line(300ms));
    // read_line also returns nothing when the output has closed, so this check tells a hang from
    // an exit.
    EXPECT_TRUE(fake.running());
    EXPECT_FALSE(fs::exists(o / "line6.wav"));
    EXPECT_TRUE(fake.error_lines().empty());
}

TEST(FakePiper, dies_slows_down_writes_low_models_at_16_khz_and_logs_what_it_was_sent) {
    TempDir out;
    fs::path log = out.path() / "sent.log";
    {
        EngineProcess fake = start_fake(out.path(), {"FAKEPIPER_LOG=" + log.string()});
        ASSERT_TRUE(fake.send(request_line("Caf\xc3\xa9", out.path() / "line0.wav", 3)));
        EXPECT_TRUE(fake.read_line(5s));
        ASSERT_TRUE(fake.send(request_line("[die]", out.path() / "line1.wav")));
        // A status below 128 is an exit code here, not a signal.
        EXPECT_EQ(fake.wait_exit(5s), 3);
        EXPECT_FALSE(fs::exists(out.path() / "line1.wav"));
    }
    // The log is read after the process has ended, when nothing more can be added to it.
    std::ifstream in(log);
    std::string argv_line, first, second;
    std::getline(in, argv_line);
    std::getline(in, first);
    std::getline(in, second);
    // The first log line holds the command line as a JSON array; its last entry is the default
    // length scale.
    auto argv = nlohmann::json::parse(argv_line);
    EXPECT_EQ(argv[1], "--model");
    EXPECT_EQ(argv.back(), "1.0");
    // Compares the logged text exactly, escapes and separators included.
    EXPECT_EQ(first, request_line("Caf\xc3\xa9", out.path() / "line0.wav", 3));
    EXPECT_EQ(second, request_line("[die]", out.path() / "line1.wav"));

    EngineProcess slow = start_fake(out.path(), {"FAKEPIPER_MODE=slow", "FAKEPIPER_DELAY_MS=150"},
                                    "en_GB-southern_english_female-low");
    // The measured time also includes start-up, so only a lower limit is checked.
    auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(slow.send(request_line("every line is slow", out.path() / "line2.wav")));
    EXPECT_TRUE(slow.read_line(5s));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 150ms);
    auto wav = read_wav(out.path() / "line2.wav");
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->rate, 16000);
}
