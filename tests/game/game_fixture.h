// Shared set-up of the game-core tests: the headless game of tests/support (a game folder of the
// test's own as the working directory, the virtual clock, the recording mixer, a headless screen,
// scripted keys and a recording screen reader) with named interface sounds, an engine folder
// piper/ for the fake voice engine, and fresh game state. Module state starts as a fresh
// process has it (the test main resets it between cases run in one process); an engine made
// here is the game's window::speech.
#pragma once

#include <SDL2/SDL_pixels.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "core/game_state.h"
#include "base/json.h"
#include "core/speaking.h"
#include "speech/voice.h"
#include "tests/support/headless.h"
#include "tests/support/menu_keys.h"
#include "tests/support/voice_engine.h"
#include "window/events.h"
#include "window/window.h"
#include "window/speech_routing.h"

namespace game_test {

namespace fs = std::filesystem;
using voice_test::kNarratorModel;
using voice_test::read_file;
using voice_test::write_file;

inline bool same_colour(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class Game : public ::testing::Test {
  protected:
    void SetUp() override {
        game_.start("game", reader_lines);
        keys = game_.keys;
        voice::set_base_dir(root());

        sounds::oops = named_sound("sfx/error.ogg");
        sounds::book_open = named_sound("sfx/book open.ogg");
        sounds::book_close = named_sound("sfx/book close.ogg");
        sounds::menu_appear = named_sound("sfx/menu appear.ogg");

        gravindor::reset_game_state();
        gravindor::install_narrator_test();
    }
    void TearDown() override {
        window::speech = nullptr;
        engine.reset();
        game_.stop();
    }

    static mixer::Sound named_sound(const std::string& name) { return test_support::tone(name); }

    // The fake voice engine as the voice program, with the narrator's model; the engine becomes
    // the game's.
    voice::PiperSpeech& start_engine() {
        add_voice(kNarratorModel, 1);
        voice_test::use_fake_engine(root());
        engine = std::make_unique<voice::PiperSpeech>();
        engine->synth_timeout = 2.0;
        engine->fallback = [this](const std::string& line) { reader_lines.push_back(line); };
        window::speech = engine.get();
        return *engine;
    }
    // A model of `speakers` speakers in the engine's voices folder, described as a downloaded one.
    void add_voice(const std::string& model, int speakers) const {
        voice_test::add_voice(voices(), model, voice_test::listed_voice_description(model, speakers));
    }
    // The narrator's line in the engine's cache, so saying it plays at once for `seconds`.
    void cache_line(const std::string& text, double seconds = 0.5) {
        voice_test::cache_line(*engine, text, seconds);
    }
    void block_worker(int ms) { voice_test::block_worker(*engine, engine_log(), ms); }
    bool settle(const std::function<bool()>& done, double seconds = 10.0) {
        return voice_test::settle(*engine, done, seconds);
    }
    std::vector<std::string> requested_texts() const { return voice_test::requested_texts(engine_log()); }
    static std::vector<std::string> voiced() { return voice_test::speech_channel_plays(); }

    fs::path engine_log() const { return voice_test::engine_log(root()); }
    fs::path voices() const { return root() / "piper" / "voices"; }
    fs::path data(const std::string& name) const { return root() / "data" / name; }
    const fs::path& root() const { return game_.root(); }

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
    PyValue settings() const { return window::unpack("/data/settings.mbs"); }
    PyValue setting(const std::string& key) const { return settings().as_dict().at(key); }
    void write_settings(const PyValue& dict) const { window::pack(dict, "/data/settings.mbs"); }

    events::ScriptedSource& in_menu(SDL_Keycode key) { return test_support::in_menu(*keys, key); }
    void choose(int steps) { test_support::choose(*keys, steps); }
    void leave() { test_support::leave(*keys); }

    std::size_t plays_of(const std::string& name) const { return mixer::plays_of(name).size(); }

    events::ScriptedSource* keys = nullptr;
    std::vector<std::string> reader_lines;
    std::unique_ptr<voice::PiperSpeech> engine;

  private:
    test_support::HeadlessGame game_;
};

}  // namespace game_test
