// Shared set-up of the game-core tests: a game folder of the test's own as the working directory (the
// font, and an engine folder piper/ with stand-in voices for the fake voice engine), the virtual clock,
// the recording mixer with named interface sounds, a headless screen, scripted keys, a recording
// screen reader, and fresh game state. Each test runs in its own process, so module state starts
// fresh; an engine made here is the game's myloader::speech.
#pragma once

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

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
#include "audio/zound.h"
#include "core/clock.h"
#include "core/game_state.h"
#include "core/json.h"
#include "core/speaking.h"
#include "speech/screen_reader.h"
#include "speech/voice.h"
#include "window/events.h"
#include "window/myloader.h"
#include "window/myloader_speech.h"
#include "window/screen.h"

namespace game_test {

namespace fs = std::filesystem;

inline const char* kNarratorModel = "en_US-hfc_male-medium";

inline std::string font_path() {
    fs::path staged = fs::path(GRAVINDOR_GAME_DIR) / "data" / "Cascadia.ttf";
    if (fs::exists(staged)) return staged.string();
    return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
}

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

// A voice model and its description in the engine's voices folder.
inline void add_voice(const fs::path& voices, const std::string& model, int speakers) {
    write_file(voices / (model + ".onnx"), "model");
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
    write_file(voices / (model + ".onnx.json"), description.dump());
}

// Sixteen-bit mono WAV bytes of a tone at the mixer's rate.
inline std::vector<std::uint8_t> tone(double seconds) {
    std::vector<float> x(static_cast<std::size_t>(seconds * 44100));
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = 0.5f * static_cast<float>(std::sin(i * 0.06));
    return voice::write_wav(x, 44100);
}

inline bool same_colour(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class RecordingReader : public screen_reader::Output {
  public:
    explicit RecordingReader(std::vector<std::string>& lines) : lines_(lines) {}
    void output(std::string_view text, bool) override { lines_.emplace_back(text); }
    std::string name() const override { return "recording"; }

  private:
    std::vector<std::string>& lines_;
};

class Game : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "gravindor-game-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        old_cwd_ = fs::current_path();
        fs::create_directories(root_ / "data");
        fs::copy_file(font_path(), root_ / "data" / "Cascadia.ttf");
        fs::current_path(root_);
        voice::set_base_dir(root_);

        gameclock::use_virtual_clock();
        mixer::use_recording_mixer();
        mixer::init();
        screen::use_headless();
        TTF_Init();
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(2000);
        myloader::use_screen_reader(std::make_unique<RecordingReader>(reader_lines));

        zound::oops = named_sound("sfx/error.ogg");
        zound::book_open = named_sound("sfx/book open.ogg");
        zound::book_close = named_sound("sfx/book close.ogg");
        zound::menu_appear = named_sound("sfx/menu appear.ogg");

        gravindor::reset_game_state();
        gravindor::install_narrator_test();
    }
    void TearDown() override {
        myloader::speech = nullptr;
        engine.reset();
        TTF_Quit();
        fs::current_path(old_cwd_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    static mixer::Sound named_sound(const std::string& name) {
        return mixer::Sound::from_samples(std::vector<std::int16_t>(4410, 100), 1, name);
    }

    // The fake voice engine as the voice program, with the narrator's model and `extra` models of
    // `speakers` speakers each; the engine becomes the game's.
    voice::PiperSpeech& start_engine() {
        ::setenv("GRAVINDOR_PIPER_EXE", GRAVINDOR_TOOLS_DIR "/fakepiper", 1);
        ::unsetenv("FAKEPIPER_MODE");
        ::setenv("FAKEPIPER_LOG", (root_ / "fakepiper.log").c_str(), 1);
        add_voice(voices(), kNarratorModel, 1);
        voice::set_base_dir(root_);  // the engine's paths are taken with the program chosen above
        engine = std::make_unique<voice::PiperSpeech>();
        engine->synth_timeout = 2.0;
        engine->fallback = [this](const std::string& line) { reader_lines.push_back(line); };
        myloader::speech = engine.get();
        return *engine;
    }
    // The narrator's line in the engine's cache, so saying it plays at once for `seconds`.
    void cache_line(const std::string& text, double seconds = 0.5) {
        engine->take_result({false, engine->key_for(nullptr, text), tone(seconds)});
    }
    // Keeps the engine's worker busy with a line the fake engine answers late.
    void block_worker(int ms) {
        ::setenv("FAKEPIPER_DELAY_MS", std::to_string(ms).c_str(), 1);
        engine->say("[slow] blocker");
        ASSERT_TRUE(settle([this] { return !requested_texts().empty(); }));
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
    // The texts the fake engine was asked to make, in the order it read them.
    std::vector<std::string> requested_texts() const {
        std::vector<std::string> out;
        std::istringstream log(read_file(root_ / "fakepiper.log"));
        for (std::string line; std::getline(log, line);) {
            Json j = Json::parse(line, nullptr, false);
            if (j.is_object() && j.contains("text")) out.push_back(j["text"]);
        }
        return out;
    }
    // The texts of the lines started on the speech channel, in order.
    static std::vector<std::string> voiced() {
        std::vector<std::string> out;
        for (const mixer::Action& a : mixer::recorded())
            if (a.kind == mixer::Action::Kind::play && a.channel == 0) out.push_back(a.sound);
        return out;
    }

    fs::path voices() const { return root_ / "piper" / "voices"; }
    fs::path data(const std::string& name) const { return root_ / "data" / name; }
    const fs::path& root() const { return root_; }

    // The spoken-text log, one entry per line.
    std::vector<std::string> transcript() const {
        std::vector<std::string> out;
        std::istringstream in(read_file(data("text output.txt")));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    bool said(const std::string& line) const {
        std::vector<std::string> t = transcript();
        return std::find(t.begin(), t.end(), line) != t.end();
    }

    // The settings file as the game reads it.
    PyValue settings() const { return myloader::unpack("/data/settings.mbs"); }
    PyValue setting(const std::string& key) const { return settings().as_dict().at(key); }
    void write_settings(const PyValue& dict) const { myloader::pack(dict, "/data/settings.mbs"); }

    // A key press that comes once the key before it has been handled and a menu is open, so that no
    // key is lost to a menu that closed in the same batch of events or to a question's clearing of
    // the keys pressed before it.
    events::ScriptedSource& in_menu(SDL_Keycode key) {
        return keys->after_reads(3).when([] { return myloader::menu_mode_depth > 0; }).press(key);
    }
    // Moves down `steps` entries in the open menu and chooses.
    void choose(int steps) {
        for (int i = 0; i < steps; ++i) in_menu(SDLK_DOWN);
        in_menu(SDLK_RETURN);
    }
    void leave() { in_menu(SDLK_ESCAPE); }

    std::size_t plays_of(const std::string& name) const { return mixer::plays_of(name).size(); }

    events::ScriptedSource* keys = nullptr;
    std::vector<std::string> reader_lines;
    std::unique_ptr<voice::PiperSpeech> engine;

  private:
    fs::path root_;
    fs::path old_cwd_;
};

}  // namespace game_test
