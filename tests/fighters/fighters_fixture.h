// Shared set-up of the fighter and party tests: a scratch game folder as the working directory, the
// virtual clock, the recording mixer with every named sound a short tone filed under its path, a
// headless screen for the menus, scripted keys, a recording screen reader (the narrator and, with no
// voice engine, every ally's voice), fresh game state and the demo world's data tables. Small
// monster records are built inline. Each test runs in its own process.
#pragma once

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/zound.h"
#include "core/clock.h"
#include "core/combatant.h"
#include "core/game_state.h"
#include "core/json.h"
#include "core/party.h"
#include "core/random_source.h"
#include "core/speaking.h"
#include "core/world_objects.h"
#include "speech/screen_reader.h"
#include "tables/stuff.h"
#include "window/events.h"
#include "window/myloader.h"
#include "window/myloader_speech.h"
#include "window/screen.h"

namespace fighters_test {

namespace fs = std::filesystem;
using namespace gravindor;

class RecordingReader : public screen_reader::Output {
  public:
    explicit RecordingReader(std::vector<std::string>& lines) : lines_(lines) {}
    void output(std::string_view text, bool) override { lines_.emplace_back(text); }
    std::string name() const override { return "recording"; }

  private:
    std::vector<std::string>& lines_;
};

inline Json asset(const std::string& name) {
    std::ifstream in(std::string(GRAVINDOR_SOURCE_DIR) + "/content/world/assets/" + name);
    if (!in) throw std::runtime_error("demo world file missing: " + name);
    return Json::parse(in);
}

class Fighters : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "gravindor-fighters-XXXXXX").string();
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
        // Every pause of a fight pumps events, so only a wait of minutes for a key counts as stuck.
        keys->fail_when_exhausted_after(200000);
        myloader::use_screen_reader(std::make_unique<RecordingReader>(lines));

        for (const zound::Named& n : zound::named_sounds()) {
            if (n.kind != zound::Kind::sound && n.kind != zound::Kind::sound_or_none) continue;
            mixer::Sound s =
                mixer::Sound::from_samples(std::vector<std::int16_t>(4410, 100), 1, std::string(n.path));
            zound::all_sfx.add(std::string(n.path), s);
            *const_cast<mixer::Sound*>(std::get<const mixer::Sound*>(n.value)) = s;
        }

        stuff::load([](const std::string& name) { return asset(name); });
        build_spell_tables();
        reset_game_state();
        player.name = "Ayla";
        player.hp = {30, 30};
        rng::seed(1);
    }
    void TearDown() override {
        player.enemies.clear();
        player.allies.clear();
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

    // A monster record with every required key; `extra` is merged over it.
    static Json record(const std::string& name, Json extra = Json::object()) {
        Json r = {{"name", name},
                  {"descriptions", {"%n waits."}},
                  {"hp", 20},
                  {"ap", 10},
                  {"as", 8},
                  {"def", 2},
                  {"spells", Json::array()},
                  {"attack text", {"%n hits %player!"}}};
        for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
        return r;
    }
    static monster_ptr enemy(const std::string& name, Json extra = Json::object()) {
        auto m = std::make_shared<monster>(record(name, std::move(extra)), "enemy", false);
        player.enemies.push_back(m);
        return m;
    }
    static monster_ptr ally(const std::string& name, Json extra = Json::object()) {
        auto m = std::make_shared<monster>(record(name, std::move(extra)), "ally", false);
        player.allies.push_back(m);
        return m;
    }
    // A hired ally of `cls` at `level`, in the roster and the party.
    static ally_entry& hire(const std::string& cls, int level = 1, const std::string& gender = "male") {
        ally_entry e = generate_recruit(level, cls, gender);
        std::string name = e.name;
        EXPECT_TRUE(recruit_regular(std::move(e)));
        return *player.roster.find(name);
    }
    // The hired ally's combatant in the battle.
    static monster_ptr fielded(const std::string& name) {
        monster_ptr m = make_ally(name);
        player.allies.push_back(m);
        return m;
    }

    // talk puts a narrator line in sentence case; expectations are given as written.
    bool said(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), narrator_case(line)) != lines.end() ||
               std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::size_t times_said(const std::string& line) const {
        return static_cast<std::size_t>(
            std::count(lines.begin(), lines.end(), narrator_case(line)) +
            (narrator_case(line) == line ? 0 : std::count(lines.begin(), lines.end(), line)));
    }
    // Position of the first line holding `piece`, or npos.
    std::size_t line_with(const std::string& piece) const {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(piece) != std::string::npos ||
                lines[i].find(narrator_case(piece)) != std::string::npos)
                return i;
        return std::string::npos;
    }
    static std::size_t plays_of(const std::string& path) { return mixer::plays_of(path).size(); }

    // The first seed from 1 on for which `attempt` (run afresh after seeding) answers true; the
    // state the successful attempt left stays for the test to check. Fails the test when none of
    // `tries` seeds does.
    bool first_seed_where(const std::function<bool()>& attempt, int tries = 400) {
        for (int s = 1; s <= tries; ++s) {
            lines.clear();
            mixer::clear_recorded();
            rng::seed(static_cast<std::uint64_t>(s));
            if (attempt()) return true;
        }
        ADD_FAILURE() << "no seed of " << tries << " gave the case";
        return false;
    }

    // A key press that waits until a menu is open.
    events::ScriptedSource& in_menu(SDL_Keycode key) {
        return keys->after_reads(3).when([] { return myloader::menu_mode_depth > 0; }).press(key);
    }
    void choose(int steps) {
        for (int i = 0; i < steps; ++i) in_menu(SDLK_DOWN);
        in_menu(SDLK_RETURN);
    }
    void leave() { in_menu(SDLK_ESCAPE); }
    // Answers the next `n` "Press any key to continue." waits, each once its prompt has been said.
    void answer_holdups(int n) {
        for (int k = 1; k <= n; ++k)
            keys->when([this, k] {
                    return std::count(lines.begin(), lines.end(), "Press any key to continue.") >= k;
                })
                .press(SDLK_SPACE);
    }

    events::ScriptedSource* keys = nullptr;
    std::vector<std::string> lines;

  private:
    fs::path root_;
    fs::path old_cwd_;
};

}  // namespace fighters_test
