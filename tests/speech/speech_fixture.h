// Shared set-up of the speech tests: a game folder of the test's own (working directory, with the
// engine folder piper/ and stand-in voice files beside it), the fake voice engine as the program,
// the virtual clock, the recording mixer and scripted keys. Each test runs in its own process.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "base/game_clock.h"
#include "base/json.h"
#include "speech/voice.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/voice_engine.h"
#include "window/events.h"
#include "tests/support/build_dirs.h"

namespace speech_test {

namespace fs = std::filesystem;
using voice_test::kNarratorModel;
using voice_test::read_file;
using voice_test::tone;
using voice_test::write_file;

inline const char* kManyModel = "en_US-libritts_r-medium";
inline const char* kLowModel = "en_GB-southern_english_female-low";

// The children of this process still known to the system, zombies included.
inline std::vector<pid_t> child_processes() {
    std::vector<pid_t> out;
    const pid_t self = ::getpid();
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat = read_file(entry.path() / "stat");
        auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        char state;
        pid_t ppid;
        if (rest >> state >> ppid && ppid == self) out.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return out;
}

class GameFolder {
  public:
    GameFolder() {
        using voice_test::add_voice;
        using voice_test::voice_description;
        add_voice(voices(), kNarratorModel, voice_description(1));
        add_voice(voices(), "en_GB-semaine-medium", voice_description(4));
        add_voice(voices(), kLowModel, voice_description(1, "low"));
        add_voice(voices(), kManyModel, voice_description(300));
        voice::set_base_dir(root());
    }
    const fs::path& root() const { return scratch_.root(); }
    fs::path voices() const { return root() / "piper" / "voices"; }

  private:
    test_support::ScratchFolder scratch_{"speech"};
};

// The fake engine as the voice program, its request log, the doubles, and one engine.
class Speech : public ::testing::Test {
  protected:
    void SetUp() override {
        game_clock::use_virtual_clock();
        mixer::use_recording_mixer();
        mixer::init();
        events::use_scripted_source();
        voice_test::use_fake_engine(folder.root());
        ASSERT_TRUE(fs::exists(test_support::tools_dir() + "/fakepiper")) << "build the fakepiper target";
    }
    void TearDown() override { engine.reset(); }

    voice::PiperSpeech& make_engine(double synth_timeout = 2.0) {
        engine = std::make_unique<voice::PiperSpeech>();
        engine->synth_timeout = synth_timeout;
        engine->fallback = [this](const std::string& line) { fallen_back.push_back(line); };
        return *engine;
    }

    bool settle(const std::function<bool()>& done, double seconds = 10.0) {
        return voice_test::settle(*engine, done, seconds);
    }
    void block_worker(int ms = 1000) { voice_test::block_worker(*engine, engine_log(), ms); }
    std::vector<std::string> requested_texts() const { return voice_test::requested_texts(engine_log()); }
    std::vector<Json> command_lines() const { return voice_test::command_lines(engine_log()); }
    fs::path engine_log() const { return voice_test::engine_log(folder.root()); }
    static std::vector<std::string> spoken() { return voice_test::speech_channel_plays(); }

    GameFolder folder;
    std::unique_ptr<voice::PiperSpeech> engine;
    std::vector<std::string> fallen_back;
};

}  // namespace speech_test
