// Shared set-up of the fighter and party tests: the headless game of tests/support (its recording
// screen reader is the narrator and, with no voice engine, every ally's voice) with every named
// sound a short tone filed under its path, fresh game state and the demo world's data tables. Small
// monster records are built inline. Each test starts from a fresh process's state.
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
#include "audio/sounds.h"
#include "base/game_clock.h"
#include "combat/combatant.h"
#include "core/game_state.h"
#include "base/json.h"
#include "party/party.h"
#include "base/rng.h"
#include "core/speaking.h"
#include "world/world_objects.h"
#include "speech/screen_reader.h"
#include "tables/tables.h"
#include "tests/support/demo_world.h"
#include "tests/support/headless.h"
#include "tests/support/menu_keys.h"
#include "window/events.h"
#include "window/window.h"
#include "window/speech_routing.h"
#include "window/screen.h"

namespace fighters_test {

namespace fs = std::filesystem;
using namespace gravindor;

inline Json asset(const std::string& name) {
    return demo_world::file(name);
}

class Fighters : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every pause of a fight pumps events, so only a wait of minutes for a key counts as stuck.
        game_.start("fighters", lines, 200000);
        keys = game_.keys;
        test_support::named_sounds_as_tones();

        tables::load([](const std::string& name) { return asset(name); });
        build_spell_tables();
        reset_game_state();
        player.name = "Ayla";
        player.hp = {30, 30};
        rng::seed(1);
    }
    void TearDown() override {
        player.enemies.clear();
        player.allies.clear();
        game_.stop();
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
    bool said(const std::string& line) const { return test_support::said_in(lines, line); }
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

    events::ScriptedSource& in_menu(SDL_Keycode key) { return test_support::in_menu(*keys, key); }
    void choose(int steps) { test_support::choose(*keys, steps); }
    void leave() { test_support::leave(*keys); }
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
    test_support::HeadlessGame game_;
};

}  // namespace fighters_test
