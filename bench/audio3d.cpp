// The positional audio's two costs: mixing a full set of placed sounds with head-related
// filtering, and making the plain and muffled copies of a long sound.
//   bench_audio3d [ROUNDS]   default 7
// OpenAL Soft reads the settings file the game writes (data/alsoft_user.ini of a scratch game
// folder), unless ALSOFT_CONF already names another, which is how other settings are tried.
// 1. 96 live voices on OpenAL Soft's loopback device with HRTF, the listener walking and turning
//    60 frames a second: CPU time of the mixing thread per second of audio, median of the rounds.
//    Goal: under 30 ms on one core. For comparison the same with a third of the voices behind a
//    wall (so their muffled copies play too), with a third turned down to nothing (silent voices
//    that keep their time without a source playing), and with HRTF off.
// 2. The demo sound archive's longest sound: its plain mono copy and its muffled copy. Goals:
//    plain under 50 ms, muffled under 250 ms, so that even the longest is ready a few frames
//    after it is first asked for.

#include "audio3d/audio3d.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/alsoft_conf.h"
#include "audio/mixer.h"
#include "audio/sounds.h"
#include "bench_game_folder.h"
#include "base/game_clock.h"
#include "game/game.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "world/world_lists.h"

namespace {

using namespace gravindor;

double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

mixer::Sound noise(double seconds, std::uint32_t seed) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(44100 * seconds));
    for (auto& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(static_cast<std::int32_t>(seed >> 16) - 32768) / 4;
    }
    return mixer::Sound::from_samples(std::move(samples), 1, "noise");
}

struct Mix {
    double ms = 0;                        // median CPU per second of audio
    std::size_t voices = 0, sources = 0;  // sources: those playing
    bool hrtf = false;
};

// One way of filling the scene.
struct Scene {
    const char* what;
    bool hrtf;
    bool wall;  // a wall between the listener and every third voice
    // Every third voice (not those behind the wall) turned down to nothing once started, as the
    // world sounds are beyond their range; the rest stay at 0.3.
    bool quiet;
};

Mix mix(int rounds, const Scene& scene) {
    Json walls = Json::array();
    if (scene.wall) walls.push_back(Json::array({"Wall", {34, 34, 0, 60}}));
    grid_map& yard = place<grid_map>(
        std::make_shared<Json>(Json{{"name", "Yard"}, {"coords", {0, 60, 0, 60}}, {"walls", walls}}));
    player.location = &yard;
    player.coords = {30, 30};
    const bool hrtf = scene.hrtf;
    audio3d::Spatial* sp =
        audio3d::start(game_context(), [hrtf] { return audio3d::Device::open_loopback(44100, hrtf); });
    if (!sp->ok()) {
        std::fprintf(stderr, "no loopback device\n");
        std::exit(1);
    }
    sp->update(30, 30, 0);
    std::vector<mixer::Sound> sounds;
    std::vector<WorldPoint> places;
    for (std::size_t i = 0; i < audio3d::MAX_VOICES; ++i) {
        // Around the listener at 2 to 14 tiles; every third east of the wall line.
        double angle = static_cast<double>(i) * 2.399963;
        double r = 2.0 + static_cast<double>(i % 13);
        double x = i % 3 == 0 ? 36.0 + static_cast<double>(i % 7) : 30.0 - r * std::abs(std::cos(angle));
        places.push_back({x, 30.0 + r * std::sin(angle)});
        sounds.push_back(noise(rounds + 2.0, static_cast<std::uint32_t>(i + 1)));
    }
    // Sounds this long are made ready in the background before they can be placed.
    for (const mixer::Sound& s : sounds) sp->play(s, {}, 0.3);
    while (sp->copies_in_flight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    sp->update(30, 30, 0);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        WorldPoint at = places[i];
        auto v = sp->play(
            sounds[i], [at]() -> std::optional<WorldPoint> { return at; }, 0.3);
        if (!v) {
            std::fprintf(stderr, "voice %zu could not be placed\n", i);
            std::exit(1);
        }
        if (scene.quiet && i % 3 == 1) v->set_volume(0.0, std::nullopt);
    }
    // The muffled copies are made in the background too; the next frame attaches them.
    while (sp->copies_in_flight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    sp->update(30, 30, 0);

    Mix out;
    out.hrtf = sp->device()->hrtf();
    out.voices = sp->voices.size();
    for (const auto& v : sp->voices)
        for (const audio3d::Sound3D* sound : v->sounds()) out.sources += sound->playing() ? 1 : 0;
    std::vector<std::int16_t> block(735 * 2);  // one 60th of a second
    std::vector<double> per_second;
    for (int round = 0; round < rounds; ++round) {
        const double cpu0 = thread_cpu_seconds();
        for (int frame = 0; frame < 60; ++frame) {
            const double step = round * 60 + frame;
            sp->update(30.0 + 0.01 * frame, 30.0, std::fmod(step * 1.5, 360.0));
            sp->device()->render(block);
        }
        per_second.push_back((thread_cpu_seconds() - cpu0) * 1000.0);
    }
    audio3d::spatial.reset();
    out.ms = median(per_second);
    return out;
}

// The first line of the settings file that names how head-related filtering is done.
std::string hrtf_mode_of(const char* conf) {
    std::ifstream in(conf ? conf : "");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("hrtf-mode", 0) == 0) return line;
    return "no hrtf-mode line";
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::filesystem::path folder = bench_game_folder();
    // The settings file the game writes for OpenAL Soft, unless the caller named another.
    alsoft_conf::point_openal_at_settings();
    const char* conf = std::getenv("ALSOFT_CONF");
    std::printf("OpenAL Soft settings: %s (%s)\n", conf ? conf : "its own", hrtf_mode_of(conf).c_str());
    game_clock::use_virtual_clock();
    mixer::use_recording_mixer();
    mixer::init(44100, -16, 2, 2048);
    reset_game_state();

    const Scene scenes[] = {
        {"open air", true, false, false},
        {"a third behind a wall, with their muffled copies", true, true, false},
        {"a third turned down to nothing, as beyond their range", true, false, true},
        {"HRTF off", false, false, false},
    };
    bool goal_met = false;
    for (const Scene& scene : scenes) {
        const Mix m = mix(rounds, scene);
        if (&scene == &scenes[0]) {
            std::printf(
                "mixing %zu voices (%zu sources playing), HRTF %s: median %.1f ms CPU per second of audio "
                "over %d rounds; goal under 30 ms on one core\n",
                m.voices, m.sources, m.hrtf ? "on" : "OFF", m.ms, rounds);
            goal_met = m.hrtf && m.ms < 30.0;
        } else {
            std::printf("  %s (%zu sources playing): %.1f ms\n", scene.what, m.sources, m.ms);
        }
    }

    sounds::extract_all();
    const mixer::Sound* longest = nullptr;
    std::string longest_path;
    for (const auto& [path, sound] : sounds::all_sfx) {
        if (!longest || sound.get_length() > longest->get_length()) {
            longest = &sound;
            longest_path = path;
        }
    }
    if (!longest) {
        std::fprintf(stderr, "the sound archive holds no sounds\n");
        return 1;
    }
    std::vector<double> plain_ms, muffled_ms;
    const auto samples = longest->samples();
    for (int round = 0; round < rounds; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        std::vector<std::uint8_t> wav = audio3d::wav_bytes(audio3d::to_mono(samples, 2), 44100);
        auto t1 = std::chrono::steady_clock::now();
        std::vector<std::uint8_t> wet =
            audio3d::wav_bytes(audio3d::lowpass(audio3d::to_mono(samples, 2)), 44100);
        auto t2 = std::chrono::steady_clock::now();
        plain_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        muffled_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        if (wav.size() != wet.size()) return 1;
    }
    const double p = median(plain_ms), m = median(muffled_ms);
    std::printf(
        "longest sound %s (%.1f s): plain copy median %.1f ms (goal under 50 ms), muffled copy median %.1f "
        "ms "
        "(goal under 250 ms)\n",
        longest_path.c_str(), longest->get_length(), p, m);
    const bool met = goal_met && p < 50.0 && m < 250.0;
    std::printf("%s\n", met ? "met" : "MISSED");
    std::error_code ec;
    std::filesystem::current_path(folder.parent_path(), ec);
    std::filesystem::remove_all(folder, ec);
    return met ? 0 : 1;
}
