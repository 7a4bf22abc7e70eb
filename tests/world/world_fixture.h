// Shared set-up of the world tests: a scratch game folder as the working directory, the virtual
// clock, the recording mixer with every named sound a short tone filed under its path, a headless
// screen for the menus, scripted keys, a recording screen reader, fresh game state and an empty
// world. Small maps and objects are built inline from JSON. Each test runs in its own process.
#pragma once

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/zound.h"
#include "core/clock.h"
#include "core/game_state.h"
#include "core/json.h"
#include "core/maps.h"
#include "core/random_source.h"
#include "core/speaking.h"
#include "core/world_lists.h"
#include "core/world_objects.h"
#include "speech/screen_reader.h"
#include "window/events.h"
#include "window/myloader.h"
#include "window/myloader_speech.h"
#include "window/screen.h"

namespace world_test {

namespace fs = std::filesystem;
using namespace gravindor;

inline constexpr double kSoundSeconds = 0.1;

class RecordingReader : public screen_reader::Output {
  public:
    explicit RecordingReader(std::vector<std::string>& lines) : lines_(lines) {}
    void output(std::string_view text, bool) override { lines_.emplace_back(text); }
    std::string name() const override { return "recording"; }

  private:
    std::vector<std::string>& lines_;
};

inline mixer::Sound tone(const std::string& path, double seconds = kSoundSeconds) {
    return mixer::Sound::from_samples(
        std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 44100), 100), 1, path);
}

class World : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "gravindor-world-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        old_cwd_ = fs::current_path();
        fs::create_directories(root_ / "data");
        fs::copy_file(font_path(), root_ / "data" / "Cascadia.ttf");
        fs::current_path(root_);

        gameclock::use_virtual_clock();
        mixer::use_recording_mixer();
        mixer::init();
        mixer::set_num_channels(64);
        screen::use_headless();
        TTF_Init();
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(2000);
        myloader::use_screen_reader(std::make_unique<RecordingReader>(lines));

        for (const zound::Named& n : zound::named_sounds()) {
            if (n.kind != zound::Kind::sound && n.kind != zound::Kind::sound_or_none) continue;
            mixer::Sound s = tone(std::string(n.path));
            zound::all_sfx.add(std::string(n.path), s);
            *const_cast<mixer::Sound*>(std::get<const mixer::Sound*>(n.value)) = s;
        }
        zound::swamp_sfx = {{zound::swamp1below, zound::swamp1above}};

        rng::seed(7);
        clear_world();
        reset_game_state();
        beacon = nav_beacon();
    }
    void TearDown() override {
        clear_world();
        TTF_Quit();
        fs::current_path(old_cwd_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    static std::string font_path() {
        fs::path staged = fs::path(GRAVINDOR_GAME_DIR) / "data" / "Cascadia.ttf";
        if (fs::exists(staged)) return staged.string();
        return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    }

    // A map entry with the keys every map has, `extra` merged over them.
    static Json map_entry(const std::string& name, Json extra = Json::object()) {
        Json entry = {{"name", name},
                      {"walls", Json::array()},
                      {"wall_holes", Json::array()},
                      {"regions", Json::array()},
                      {"foot_sounds", Json::array()},
                      {"overworld", 0},
                      {"coords", {0, 20, 0, 20}},
                      {"town", 0},
                      {"dungeon", 0}};
        for (auto it = extra.begin(); it != extra.end(); ++it) entry[it.key()] = it.value();
        return entry;
    }
    static grid_map& add_map(const std::string& name, Json extra = Json::object()) {
        return build_map(make_record(map_entry(name, std::move(extra))));
    }
    // Puts the hero on map `map` at `at`, facing `facing`.
    static void stand(int map, Tile at, const std::string& facing = "up") {
        player.location = &world_list[static_cast<std::size_t>(map)];
        player.map = map;
        player.coords = at;
        player.facing = facing;
    }
    template <class T>
    static T& make(Json record) {
        return place<T>(make_record(std::move(record)));
    }

    // What the narrator said, in order (the screen reader is the narrator here).
    const std::vector<std::string>& spoken() const { return lines; }
    // talk puts a narrator line in sentence case; the expectation is given as written.
    bool said(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), narrator_case(line)) != lines.end();
    }
    static std::size_t plays_of(const std::string& path) { return mixer::plays_of(path).size(); }

    // A key press that waits until a menu is open.
    events::ScriptedSource& in_menu(SDL_Keycode key) {
        return keys->when([] { return myloader::menu_mode_depth > 0; }).press(key);
    }

    events::ScriptedSource* keys = nullptr;
    std::vector<std::string> lines;

  private:
    fs::path root_;
    fs::path old_cwd_;
};

}  // namespace world_test
