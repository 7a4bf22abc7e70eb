// What every in-process game test stands on: a scratch game folder as the working directory (with
// the font the screens draw in), the virtual clock, the recording mixer, a headless screen,
// scripted keys and a screen reader that records what it is given. Fixtures hold one
// `HeadlessGame` and add the tables, world and doubles of their own subject.
#pragma once

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/game_clock.h"
#include "base/json.h"
#include "world/maps.h"
#include "core/speaking.h"
#include "speech/screen_reader.h"
#include "tests/support/scratch_folder.h"
#include "window/events.h"
#include "window/window.h"
#include "window/speech_routing.h"
#include "window/screen.h"

namespace test_support {

namespace fs = std::filesystem;

// Keeps every spoken line in `lines`, and in `all` too when given (a list a test never clears).
class RecordingReader : public screen_reader::Output {
  public:
    explicit RecordingReader(std::vector<std::string>& lines, std::vector<std::string>* all = nullptr)
        : lines_(lines), all_(all) {}
    void output(std::string_view text, bool) override {
        lines_.emplace_back(text);
        if (all_) all_->emplace_back(text);
    }
    std::string name() const override { return "recording"; }

  private:
    std::vector<std::string>& lines_;
    std::vector<std::string>* all_;
};

// A quiet mono tone filed under `path`, so a recorded play names what was played.
inline mixer::Sound tone(const std::string& path, double seconds = 0.1) {
    return mixer::Sound::from_samples(
        std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 44100), 100), 1, path);
}

// Every named sound of the sound library becomes a tone filed under its archive path.
inline void named_sounds_as_tones(double seconds = 0.1) {
    for (const sounds::Named& n : sounds::named_sounds()) {
        if (n.kind != sounds::Kind::sound && n.kind != sounds::Kind::sound_or_none) continue;
        mixer::Sound s = tone(std::string(n.path), seconds);
        sounds::all_sfx.add(std::string(n.path), s);
        *const_cast<mixer::Sound*>(std::get<const mixer::Sound*>(n.value)) = s;
    }
}

// talk puts a narrator line in sentence case; expectations are given as written.
inline bool said_in(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), gravindor::narrator_case(line)) != lines.end() ||
           std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A map entry with the keys every map has, `extra` merged over them.
inline Json map_entry(const std::string& name, const Json& extra = Json::object(), int size = 20) {
    Json entry = {{"name", name},
                  {"walls", Json::array()},
                  {"wall_holes", Json::array()},
                  {"regions", Json::array()},
                  {"foot_sounds", Json::array()},
                  {"overworld", 0},
                  {"coords", {0, size, 0, size}},
                  {"town", 0},
                  {"dungeon", 0}};
    for (auto it = extra.begin(); it != extra.end(); ++it) entry[it.key()] = it.value();
    return entry;
}

class HeadlessGame {
  public:
    // `tag` names the scratch folder; `patience` is how many reads past the script's end count
    // as a game stuck waiting for a key.
    void start(const std::string& tag, std::vector<std::string>& lines, std::size_t patience = 2000,
               std::vector<std::string>* all_lines = nullptr) {
        folder_.emplace(tag);
        fs::copy_file(font_path(), root() / "data" / "Cascadia.ttf");

        game_clock::use_virtual_clock();
        mixer::use_recording_mixer();
        mixer::init();
        mixer::set_num_channels(64);
        screen::use_headless();
        TTF_Init();
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(patience);
        window::use_screen_reader(std::make_unique<RecordingReader>(lines, all_lines));
    }
    // The font system stays up: the window's fonts are cached for the whole process, and a later
    // test in the same run draws with them.
    void stop() { folder_.reset(); }
    const fs::path& root() const { return folder_->root(); }

    events::ScriptedSource* keys = nullptr;

  private:
    std::optional<ScratchFolder> folder_;
};

}  // namespace test_support
