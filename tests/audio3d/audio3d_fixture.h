// The positional audio on OpenAL Soft's loopback device, which mixes only when asked, so a test
// renders real samples and reads them back: a small map with the hero in the middle, noise sounds
// made from samples, and measures of what came out (level per side, brightness).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/alsoft_conf.h"
#include "audio3d/audio3d.h"
#include "audio/mixer.h"
#include "base/game_clock.h"
#include "game/game.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "world/world_lists.h"

namespace audio3d_test {

using namespace gravindor;

// The tests mix with the settings file the game writes for headphones, named before the program's
// first OpenAL call (OpenAL Soft reads it then, once).
struct GameOpenalSettings {
    GameOpenalSettings() {
        path = std::filesystem::temp_directory_path() /
               ("gravindor-audio3d-" + std::to_string(::getpid()) + ".ini");
        hrtf = std::filesystem::temp_directory_path() /
               ("gravindor-audio3d-" + std::to_string(::getpid()) + "-hrtf");
        std::ofstream(path) << alsoft_conf::conf_text(
            "headphones", "normal",
            alsoft_conf::prepare_short_hrtf(hrtf, alsoft_conf::system_hrtf_folders()));
        ::setenv("ALSOFT_CONF", path.c_str(), 1);
    }
    ~GameOpenalSettings() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        std::filesystem::remove_all(hrtf, ec);
    }
    std::filesystem::path path, hrtf;
};
inline const GameOpenalSettings game_openal_settings;

// White noise of `seconds`, seeded, filed under `name`.
inline mixer::Sound noise(const std::string& name, double seconds, std::uint32_t seed = 1) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(44100 * seconds));
    for (auto& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(static_cast<std::int32_t>(seed >> 16) - 32768) / 3;
    }
    return mixer::Sound::from_samples(std::move(samples), 1, name);
}

struct Stereo {
    std::vector<double> left, right;
};

inline double rms(const std::vector<double>& x) {
    double sum = 0;
    for (double v : x) sum += v * v;
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

// The share of a signal above the lower frequencies: the level of its sample-to-sample change
// against its own level (white noise about 1.4, a muffled copy far less).
inline double brightness(const std::vector<double>& x) {
    std::vector<double> d;
    for (std::size_t i = 1; i < x.size(); ++i) d.push_back(x[i] - x[i - 1]);
    double level = rms(x);
    return level > 0 ? rms(d) / level : 0.0;
}

// Mixes `seconds` of what the service plays; the first `skip` seconds are mixed and thrown away,
// so OpenAL's gain ramp at a start does not count.
inline Stereo render(double seconds, double skip = 0.05) {
    auto frames = [](double s) { return static_cast<std::size_t>(44100 * s); };
    std::vector<std::int16_t> pre(frames(skip) * 2);
    audio3d::spatial->device()->render(pre);
    std::vector<std::int16_t> out(frames(seconds) * 2);
    audio3d::spatial->device()->render(out);
    Stereo s;
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
        s.left.push_back(out[i]);
        s.right.push_back(out[i + 1]);
    }
    return s;
}

class Placed : public ::testing::Test {
  protected:
    void SetUp() override {
        game_clock::use_virtual_clock();
        mixer::use_recording_mixer();
        mixer::init(44100, -16, 2, 2048);
        reset_game_state();
        map = &place<grid_map>(std::make_shared<Json>(Json{
            {"name", "Yard"}, {"coords", {0, 30, 0, 30}}, {"walls", walls}, {"wall_holes", Json::array()}}));
        player.location = map;
        player.coords = {10, 10};
        player.facing = "up";
    }
    void TearDown() override {
        audio3d::spatial.reset();
        clear_world();
    }

    // The service over a loopback device, listening from the hero's tile facing north.
    audio3d::Spatial& start(bool hrtf = false) {
        audio3d::Spatial* sp =
            audio3d::start(game_context(), [hrtf] { return audio3d::Device::open_loopback(44100, hrtf); });
        EXPECT_TRUE(sp && sp->ok());
        sp->update(10, 10, 0);
        return *sp;
    }

    static Stereo render(double seconds, double skip = 0.05) { return audio3d_test::render(seconds, skip); }

    // Waits (in real time) for the background copies, then lets a frame collect them.
    static void settle_copies(double x = 10, double y = 10, double heading = 0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (audio3d::spatial->copies_in_flight() > 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        audio3d::spatial->update(x, y, heading);
    }

    static audio3d::VoiceAnchor at(double x, double y) {
        return [x, y]() -> std::optional<WorldPoint> { return WorldPoint{x, y}; };
    }

    Json walls = Json::array();
    grid_map* map = nullptr;
};

}  // namespace audio3d_test
