// Shared set-up of the speech tests: a game folder of the test's own (working directory, with the
// engine folder piper/ and stand-in voice files beside it), the fake voice engine as the program,
// the virtual clock, the recording mixer and scripted keys. Each test runs in its own process.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/mixer.h"
#include "core/clock.h"
#include "core/json.h"
#include "speech/voice.h"
#include "window/events.h"

namespace speech_test {

namespace fs = std::filesystem;

inline const char* kNarratorModel = "en_US-hfc_male-medium";
inline const char* kManyModel = "en_US-libritts_r-medium";
inline const char* kLowModel = "en_GB-southern_english_female-low";

inline void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes a model file and its description into a voices folder.
inline void add_voice(const fs::path& voices, const std::string& model, int speakers,
                      const std::string& quality = "medium") {
    write_file(voices / (model + ".onnx"), "model");
    write_file(voices / (model + ".onnx.json"),
               Json{{"num_speakers", speakers}, {"audio", {{"quality", quality}}}}.dump());
}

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

// Sixteen-bit mono WAV bytes of a tone, at the mixer's rate unless told.
inline voice::Bytes tone(double seconds, int rate = 44100) {
    std::vector<float> x(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = 0.5f * static_cast<float>(std::sin(i * 0.06));
    return voice::write_wav(x, rate);
}

class GameFolder {
  public:
    GameFolder() {
        std::string pattern = (fs::temp_directory_path() / "gravindor-speech-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        old_cwd_ = fs::current_path();
        fs::create_directories(root_ / "data");
        add_voice(voices(), kNarratorModel, 1);
        add_voice(voices(), "en_GB-semaine-medium", 4);
        add_voice(voices(), kLowModel, 1, "low");
        add_voice(voices(), kManyModel, 300);
        fs::current_path(root_);
        voice::set_base_dir(root_);
    }
    ~GameFolder() {
        fs::current_path(old_cwd_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }
    fs::path voices() const { return root_ / "piper" / "voices"; }

  private:
    fs::path root_;
    fs::path old_cwd_;
};

// The fake engine as the voice program, its request log, the doubles, and one engine.
class Speech : public ::testing::Test {
  protected:
    void SetUp() override {
        gameclock::use_virtual_clock();
        mixer::use_recording_mixer();
        mixer::init();
        events::use_scripted_source();
        ::setenv("GRAVINDOR_PIPER_EXE", GRAVINDOR_TOOLS_DIR "/fakepiper", 1);
        ::setenv("FAKEPIPER_LOG", (folder.root() / "fakepiper.log").c_str(), 1);
        ::unsetenv("FAKEPIPER_MODE");
        voice::set_base_dir(folder.root());
        ASSERT_TRUE(fs::exists(GRAVINDOR_TOOLS_DIR "/fakepiper")) << "build the fakepiper target";
    }
    void TearDown() override { engine.reset(); }

    voice::PiperSpeech& make_engine(double synth_timeout = 2.0) {
        engine = std::make_unique<voice::PiperSpeech>();
        engine->synth_timeout = synth_timeout;
        engine->fallback = [this](const std::string& line) { fallen_back.push_back(line); };
        return *engine;
    }

    // Runs the engine's playback step until `done` holds, for at most `seconds` of real time.
    bool settle(const std::function<bool()>& done, double seconds = 10.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            engine->update();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // The texts the fake engine was asked to speak, in the order it read them.
    std::vector<std::string> requested_texts() const {
        std::vector<std::string> out;
        std::istringstream log(read_file(folder.root() / "fakepiper.log"));
        for (std::string line; std::getline(log, line);) {
            Json j = Json::parse(line, nullptr, false);
            if (j.is_object() && j.contains("text")) out.push_back(j["text"]);
        }
        return out;
    }
    std::vector<Json> command_lines() const {
        std::vector<Json> out;
        std::istringstream log(read_file(folder.root() / "fakepiper.log"));
        for (std::string line; std::getline(log, line);) {
            Json j = Json::parse(line, nullptr, false);
            if (j.is_array()) out.push_back(j);
        }
        return out;
    }

    // The texts of the lines started on the speech channel, in order.
    static std::vector<std::string> spoken() {
        std::vector<std::string> out;
        for (const mixer::Action& a : mixer::recorded()) {
            if (a.kind == mixer::Action::Kind::play && a.channel == 0) out.push_back(a.sound);
        }
        return out;
    }

    GameFolder folder;
    std::unique_ptr<voice::PiperSpeech> engine;
    std::vector<std::string> fallen_back;
};

}  // namespace speech_test
