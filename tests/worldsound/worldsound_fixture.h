// A small world on the recording mixer and the virtual clock: one open map of 40 by 40 tiles
// with the hero in the middle, sounds made from samples by length, and helpers that read back
// what played.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/game_clock.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "npcs/npc.h"
#include "base/rng.h"
#include "world/world_lists.h"
#include "window/window.h"
#include "world_sound/world_sound.h"
#include "tables/tables.h"
#include "tests/support/demo_world.h"

namespace gravindor::testing_worldsound {

// A silent sound of `seconds`, named for the recording.
inline mixer::Sound tone(const std::string& name, double seconds) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(44100 * seconds), 0);
    return mixer::Sound::from_samples(std::move(samples), 1, name);
}

// The states in which the world keeps quiet, each switched on and off: map mode, a menu, a
// cutscene, cues turned off, a battle.
inline std::vector<std::function<void(bool)>> quiet_modes() {
    return {[](bool on) { player.in_map = on; }, [](bool on) { player.in_menu = on; },
            [](bool on) { player.in_cutscene = on; }, [](bool on) { setup.blind_nav_cues = on ? 0 : 1; },
            [](bool on) {
                if (on)
                    player.enemies.push_back(nullptr);
                else
                    player.enemies.clear();
            }};
}

class SoundWorld : public ::testing::Test {
  protected:
    grid_map* map = nullptr;
    grid_map* other = nullptr;

    void SetUp() override {
        game_clock::use_virtual_clock();
        mixer::use_recording_mixer();
        mixer::init();
        mixer::set_num_channels(16);
        rng::seed(1);
        reset_game_state();
        tables::load([](const std::string& name) { return demo_world::file(name); });
        map = &place<grid_map>(blank_map("Yard"));
        other = &place<grid_map>(blank_map("Cellar"));
        player.location = map;
        player.map = 0;
        player.coords = {20, 20};
        player.facing = "up";
        setup.blind_nav_cues = 1;
        window::speech_hooks.voice_on = [] { return true; };
        window::speech_hooks.voice_busy = [] { return false; };
        window::speech_hooks.voiced_line = [this](const std::string& text, const Json&) {
            return line_sound(text);
        };
    }

    static Record blank_map(const std::string& name) {
        return std::make_shared<Json>(Json{{"name", name},
                                           {"coords", {0, 40, 0, 40}},
                                           {"walls", Json::array()},
                                           {"wall_holes", Json::array()},
                                           {"fixtures", Json::array()},
                                           {"hangings", Json::array()}});
    }

    // The spoken line's sound, made once per text (two seconds long).
    mixer::Sound line_sound(const std::string& text) {
        for (const auto& [t, s] : lines_made)
            if (t == text) return s;
        lines_made.emplace_back(text, tone("line:" + text, 2.0));
        return lines_made.back().second;
    }
    std::vector<std::pair<std::string, mixer::Sound>> lines_made;

    static void wait(double seconds) { game_clock::sleep(seconds); }

    static std::vector<mixer::Action> plays() {
        std::vector<mixer::Action> out;
        for (const auto& a : mixer::recorded())
            if (a.kind == mixer::Action::Kind::play) out.push_back(a);
        return out;
    }

    // How many plays of sounds whose name starts with `prefix`.
    static int count_plays(const std::string& prefix) {
        int n = 0;
        for (const auto& a : plays())
            if (a.sound.starts_with(prefix)) ++n;
        return n;
    }

    // Plays started but not yet ended on the virtual clock.
    static int sounding(const std::string& prefix) {
        int n = 0;
        for (int i = 0; i < mixer::get_num_channels(); ++i) {
            auto ch = mixer::channel(i);
            if (ch.get_busy() && ch.get_sound().name().starts_with(prefix)) ++n;
        }
        return n;
    }
};

}  // namespace gravindor::testing_worldsound
