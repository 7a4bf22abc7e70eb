// Shared set-up of the game-core tests: the headless game of tests/support (virtual clock,
// recording mixer, headless screen, scripted keys, recording screen reader) with every named sound
// a short tone, a small world of two maps and the hero watched on every presented frame.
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
#include "window/screen.h"
#include "window/window.h"

namespace gamecore_test {

using namespace gravindor;
namespace fs = std::filesystem;

inline const std::string kThroneMusic = "sfx/music/castle.ogg";
inline const std::string kVaultMusic = "sfx/music/dungeon cave1.ogg";

// One thing seen of the hero (a step's name, say), and the virtual time it came at.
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
        present_ = screen::replace_present([this] {
            watch_hero();
            if (on_draw) on_draw();
            present_();
        });
    }
    void TearDown() override {
        screen::replace_present(present_);
        clear_world();
        game_.stop();
    }

    // An oak chest of 150 gold on the first map, opened with no key.
    static void oak_chest(Tile at) {
        place<chest>(make_record({{"name", "an oak chest"},
                                  {"world", 0},
                                  {"coords", {at[0], at[1]}},
                                  {"id", "chest1"},
                                  {"small_key", false},
                                  {"type", {"gold", 150}}}));
    }

    static double now() { return game_clock::now(); }

    // A step of the hero seen between two frames: along the facing it ends on, "walk(1)" forward
    // and "walk(-1)" back, "strafe(1)" to the right and "strafe(-1)" to the left; the map cursor's,
    // "x(1)" or "y(-1)" and the like; anything else, where it went.
    static std::string step_name(Tile from, Tile to, const std::string& facing, bool in_map) {
        const int dx = to[0] - from[0], dy = to[1] - from[1];
        if (in_map && (dx == 0) != (dy == 0))
            return dx != 0 ? "x(" + std::to_string(dx) + ")" : "y(" + std::to_string(dy) + ")";
        const Tile ahead = head_vec(facing).value_or(Tile{0, 1});
        for (int rate : {1, -1}) {
            if (dx == ahead[0] * rate && dy == ahead[1] * rate) return "walk(" + std::to_string(rate) + ")";
            if (dx == ahead[1] * rate && dy == -ahead[0] * rate) return "strafe(" + std::to_string(rate) + ")";
        }
        return "to(" + std::to_string(to[0]) + ", " + std::to_string(to[1]) + ")";
    }
    // Every presented frame: a new tile is a step, a new facing a turn, at the frame's time.
    void watch_hero() {
        if (seen_) {
            if (player.coords != seen_->coords)
                steps.push_back({step_name(seen_->coords, player.coords, player.facing, player.in_map), now()});
            if (player.facing != seen_->facing) turns.push_back(now());
        }
        seen_ = Seen{player.coords, player.facing};
    }

    // Runs the main loop until the script ends it with a close request; false when it ended
    // otherwise.
    bool run_main_until_quit() {
        try {
            gravindor::map_screen_loop();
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
    // What the presented frames showed the hero do.
    std::vector<Call> steps;
    std::vector<double> turns;
    bool free_look = false;
    // Runs as each frame is presented, before it is shown.
    std::function<void()> on_draw;

  private:
    struct Seen {
        Tile coords;
        std::string facing;
    };
    std::optional<Seen> seen_;
    screen::PresentFn present_;
    test_support::HeadlessGame game_;
};

}  // namespace gamecore_test
