// The fake voice engine's side of the tests that run a real speech engine: stand-in voices in a
// game folder's piper/voices, the fake engine as the voice program and what its request log says,
// WAV tones for the line cache, and a loop that runs the engine's playback until something holds.
// The speech and game-core fixtures build on these.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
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
#include "base/json.h"
#include "core/speaking.h"
#include "speech/voice.h"
#include "tests/support/build_dirs.h"

namespace voice_test {

namespace fs = std::filesystem;

inline const char* kNarratorModel = "en_US-hfc_male-medium";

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

// The least a model's description holds for the engine: how many speakers, and the quality.
inline Json voice_description(int speakers, const std::string& quality = "medium") {
    return Json{{"num_speakers", speakers}, {"audio", {{"quality", quality}}}};
}

// A description as a downloaded voice carries it: the dataset, language and, for several speakers,
// the speaker names, which is what the voice lists show.
inline Json listed_voice_description(const std::string& model, int speakers) {
    Json description = {
        {"dataset", model},
        {"language", {{"code", "en_US"}, {"name_english", "English"}, {"country_english", "United States"}}},
        {"audio", {{"quality", "medium"}}},
        {"num_speakers", speakers}};
    if (speakers > 1) {
        Json ids = Json::object();
        for (int i = 0; i < speakers; ++i) ids["speaker " + std::to_string(i)] = i;
        description["speaker_id_map"] = ids;
    }
    return description;
}

// A stand-in model file and its description in a voices folder.
inline void add_voice(const fs::path& voices, const std::string& model, const Json& description) {
    write_file(voices / (model + ".onnx"), "model");
    write_file(voices / (model + ".onnx.json"), description.dump());
}

// Where the fake engine of the game folder `root` logs its command lines and requests.
inline fs::path engine_log(const fs::path& root) {
    return root / "fakepiper.log";
}

// Makes the fake engine the voice program of the game folder `root`. The engine's paths are taken
// when the base folder is set, so that comes last.
inline void use_fake_engine(const fs::path& root) {
    ::setenv("GRAVINDOR_PIPER_EXE", (test_support::tools_dir() + "/fakepiper").c_str(), 1);
    ::unsetenv("FAKEPIPER_MODE");
    ::setenv("FAKEPIPER_LOG", engine_log(root).c_str(), 1);
    voice::set_base_dir(root);
}

// Every line of the fake engine's log that reads as JSON, in order.
inline std::vector<Json> logged(const fs::path& log) {
    std::vector<Json> out;
    std::istringstream in(read_file(log));
    for (std::string line; std::getline(in, line);) {
        Json j = Json::parse(line, nullptr, false);
        if (!j.is_discarded()) out.push_back(std::move(j));
    }
    return out;
}

// The texts the fake engine was asked to speak, in the order it read them.
inline std::vector<std::string> requested_texts(const fs::path& log) {
    std::vector<std::string> out;
    for (const Json& j : logged(log))
        if (j.is_object() && j.contains("text")) out.push_back(j["text"]);
    return out;
}

// The command lines the fake engine was started with, one for each start.
inline std::vector<Json> command_lines(const fs::path& log) {
    std::vector<Json> out;
    for (const Json& j : logged(log))
        if (j.is_array()) out.push_back(j);
    return out;
}

// Sixteen-bit mono WAV bytes of a tone, at the mixer's rate unless told.
inline voice::Bytes tone(double seconds, int rate = 44100) {
    std::vector<float> x(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = 0.5f * static_cast<float>(std::sin(i * 0.06));
    return voice::write_wav(x, rate);
}

// Runs the engine's playback step until `done` holds, for at most `seconds` of real time.
inline bool settle(voice::PiperSpeech& engine, const std::function<bool()>& done, double seconds = 10.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        engine.update();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Keeps the engine's worker busy with a line the fake engine answers `ms` late; returns once the
// fake engine has the line.
inline void block_worker(voice::PiperSpeech& engine, const fs::path& log, int ms) {
    ::setenv("FAKEPIPER_DELAY_MS", std::to_string(ms).c_str(), 1);
    engine.say("[slow] blocker");
    ASSERT_TRUE(settle(engine, [&] { return !requested_texts(log).empty(); }));
}

// A line in the engine's cache as if it had been made, so saying it plays at once for `seconds`.
inline voice::LineKey cache_line(voice::PiperSpeech& engine, const std::string& text, double seconds = 0.5) {
    voice::LineKey key = engine.key_for(nullptr, text);
    engine.take_result({false, key, tone(seconds)});
    return key;
}

// The texts of the lines started on the speech channel, in order.
inline std::vector<std::string> speech_channel_plays() {
    std::vector<std::string> out;
    for (const mixer::Action& a : mixer::recorded())
        if (a.kind == mixer::Action::Kind::play && a.channel == 0) out.push_back(a.sound);
    return out;
}

// The narrator's voice from the fake engine in the game folder `root` (the narrator's model put
// in place): each line takes its length to say, as the voice's does.
inline std::unique_ptr<voice::PiperSpeech> fake_narrator(const fs::path& root) {
    gravindor::install_narrator_test();
    add_voice(root / "piper" / "voices", kNarratorModel, listed_voice_description(kNarratorModel, 1));
    use_fake_engine(root);
    auto engine = std::make_unique<voice::PiperSpeech>();
    engine->synth_timeout = 2.0;
    return engine;
}

}  // namespace voice_test
