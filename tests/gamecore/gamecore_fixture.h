// Shared set-up of the game-core tests: the headless game of tests/support (virtual clock,
// recording mixer, headless screen, scripted keys, recording screen reader) with every named sound
// a short tone, a small world of two maps, and every call the main loop still makes through
// `actions` replaced by a double that records its name and arguments.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/game_clock.h"
#include "game/game.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "base/rng.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "tests/support/headless.h"
#include "window/events.h"
#include "window/window.h"

namespace gamecore_test {

using namespace gravindor;
namespace fs = std::filesystem;

inline const std::string kThroneMusic = "sfx/music/castle.ogg";
inline const std::string kVaultMusic = "sfx/music/dungeon cave1.ogg";

// One recorded call: its name and arguments as text, and the virtual time it came at.
struct Call {
    std::string what;
    double at = 0;
};

class GameCore : public ::testing::Test {
  protected:
    void SetUp() override {
        game_.start("gamecore", lines);
        keys = game_.keys;
        test_support::named_sounds_as_tones(0.1);
        rng::seed(11);
        clear_world();
        reset_game_state();
        build_map(make_record(test_support::map_entry("Throne room", {{"bg_music", kThroneMusic}})));
        build_map(make_record(test_support::map_entry("Vault", {{"bg_music", kVaultMusic}, {"dungeon", 1}})));
        player.location = &world_list[0];
        player.map = 0;
        beacon = nav_beacon();
        record_actions();
    }
    void TearDown() override {
        clear_world();
        game_.stop();
    }

    // Every slot of the main loop records itself; the few that answer give the quiet answers.
    void record_actions() {
        MainActions& a = actions;
        auto rec = [this](std::string name) { return [this, name] { note(name); }; };
        auto rec_int = [this](std::string name) {
            return [this, name](int x) { note(name + "(" + std::to_string(x) + ")"); };
        };
        auto rec_text = [this](std::string name) {
            return [this, name](const std::string& x) { note(name + "(" + x + ")"); };
        };
        a.do_cheat = rec("do_cheat");
        a.do_main_sounds = rec("do_main_sounds");
        a.mutterings = rec("mutterings");
        a.clock_ticks = rec("clock_ticks");
        a.fixture_sounds = rec("fixture_sounds");
        a.npc_greetings = rec("npc_greetings");
        a.idle_look = rec("idle_look");
        a.wander_npcs = rec("wander_npcs");
        a.target_tick = [] {};
        a.soundscape2 = rec("soundscape2");
        a.prewarm_screen = rec("prewarm_screen");
        a.render_landscape = [this](SDL_Surface*, int, int) {
            note("render_landscape");
            if (on_draw) on_draw();
        };
        a.beacon_sound = rec_int("beacon_sound");
        a.hero_update = [this](const std::string& axis, int rate) {
            if (!axis.empty() && player.moving)
                steps.push_back({axis + "(" + std::to_string(rate) + ")", now()});
        };
        a.set_facing = [this](const std::string& dir) {
            note("set_facing(" + dir + ")");
            player.moving = true;
        };
        a.free_look_on = [this] { return free_look; };
        a.target_locked = [this] { return target_locked; };
        a.turn_hero = [this](int steps) {
            note("turn_hero(" + std::to_string(steps) + ")");
            turns.push_back(now());
        };
        a.fasttalk = rec_text("fasttalk");
        a.talk = rec_text("talk");
        a.cheat_menu = [this] {
            note("cheat_menu");
            if (on_cheat_menu) on_cheat_menu();
        };
    }

    void note(const std::string& what) { calls.push_back({what, now()}); }
    static double now() { return game_clock::now(); }

    // The recorded names, in order, leaving out the per-frame passes.
    std::vector<std::string> commands() const {
        static const std::vector<std::string> frame = {
            "do_cheat",       "do_main_sounds",   "mutterings",      "clock_ticks",
            "fixture_sounds", "npc_greetings",    "idle_look",       "wander_npcs",
            "soundscape2",    "render_landscape", "beacon_sound(0)", "prewarm_screen"};
        std::vector<std::string> out;
        for (const Call& c : calls)
            if (std::find(frame.begin(), frame.end(), c.what) == frame.end()) out.push_back(c.what);
        return out;
    }
    std::size_t count(const std::string& what) const {
        return static_cast<std::size_t>(
            std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.what == what; }));
    }

    // Runs the main loop until the script ends it with a close request; false when it ended
    // otherwise.
    bool run_main_until_quit() {
        try {
            gravindor::main();
        } catch (const window::ProgramExit& e) {
            return e.status == 0;
        }
    }

    std::vector<std::string> transcript() const {
        std::vector<std::string> out;
        std::ifstream in(game_.root() / "data" / "text output.txt");
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    bool in_transcript(const std::string& line) const {
        std::vector<std::string> t = transcript();
        return std::find(t.begin(), t.end(), line) != t.end();
    }
    std::string errors_log() const {
        std::ifstream in(game_.root() / "data" / "Errors.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    const fs::path& root() const { return game_.root(); }

    events::ScriptedSource* keys = nullptr;
    std::vector<std::string> lines;
    std::vector<Call> calls;
    std::vector<Call> steps;
    std::vector<double> turns;
    bool free_look = false;
    bool target_locked = false;
    std::function<void()> on_draw;
    std::function<void()> on_cheat_menu;

  private:
    test_support::HeadlessGame game_;
};

}  // namespace gamecore_test
