// The positional audio's two costs: mixing a full set of placed sounds with head-related
// filtering, and making the plain and muffled copies of a long loop.
//   bench_audio3d [ROUNDS]   default 7
// 1. 96 live voices (a third behind a wall, so playing their muffled copies too) on OpenAL Soft's
//    loopback device with HRTF, the listener updated 60 times a second: CPU time of the mixing
//    thread per second of audio. Goal: under 30 ms on one core.
// 2. The demo sound archive's longest sound (a loop, the one a long sound's copies cost most
//    for): its plain mono copy and its muffled copy. Goals: plain under 50 ms, muffled under
//    250 ms, so even the longest is ready within a few frames' time in the background.

#include "audio/audio3d.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "audio/mixer.h"
#include "audio/zound.h"
#include "bench_game_folder.h"
#include "core/clock.h"
#include "core/game.h"
#include "core/game_state.h"
#include "core/maps.h"
#include "core/world_lists.h"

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

// Milliseconds of mixing-thread CPU time per second of audio, one value per round.
std::vector<double> mix_rounds(int rounds, std::size_t& voices_live, std::size_t& wet_live, bool& hrtf) {
    grid_map& yard = place<grid_map>(
        std::make_shared<Json>(Json{{"name", "Yard"},
                                    {"coords", {0, 60, 0, 60}},
                                    {"walls", Json::array({Json::array({"Wall", {34, 34, 0, 60}})})}}));
    player.location = &yard;
    player.coords = {30, 30};
    audio3d::Spatial* sp =
        audio3d::start(game_context(), [] { return audio3d::Device::open_loopback(44100, true); });
    if (!sp->ok()) {
        std::fprintf(stderr, "no loopback device\n");
        std::exit(1);
    }
    hrtf = sp->device()->hrtf();
    sp->update(30, 30, 0);
    const double seconds = rounds + 2.0;
    for (std::size_t i = 0; i < audio3d::MAX_VOICES; ++i) {
        // Around the listener at 2 to 14 tiles; every third beyond the wall to the east.
        double angle = static_cast<double>(i) * 2.399963;
        double r = 2.0 + static_cast<double>(i % 13);
        double x = i % 3 == 0 ? 36.0 + static_cast<double>(i % 7)
                              : 30.0 + r * std::cos(angle) * (std::cos(angle) > 0 ? 0.3 : 1.0);
        double y = 30.0 + r * std::sin(angle);
        mixer::Sound s = noise(seconds, static_cast<std::uint32_t>(i + 1));
        auto v = sp->play(
            s,
            [x, y]() -> std::optional<WorldPoint> {
                return WorldPoint{x, y};
            },
            0.3);
        if (!v) {
            std::fprintf(stderr, "voice %zu could not be placed\n", i);
            std::exit(1);
        }
    }
    // The muffled copies are made in the background; the frames after collect them.
    while (sp->copies_in_flight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    sp->update(30, 30, 0);
    voices_live = sp->voices.size();
    wet_live = 0;
    for (const auto& v : sp->voices) wet_live += v->wet ? 1 : 0;

    std::vector<std::int16_t> block(735 * 2);  // one 60th of a second
    std::vector<double> out;
    for (int round = 0; round < rounds; ++round) {
        double cpu0 = thread_cpu_seconds();
        for (int frame = 0; frame < 60; ++frame) {
            double heading = std::fmod((round * 60 + frame) * 1.5, 360.0);
            sp->update(30.0 + 0.01 * frame, 30.0, heading);
            sp->device()->render(block);
        }
        out.push_back((thread_cpu_seconds() - cpu0) * 1000.0);
    }
    audio3d::spatial.reset();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::filesystem::path folder = bench_game_folder();
    gameclock::use_virtual_clock();
    mixer::use_recording_mixer();
    mixer::init(44100, -16, 2, 2048);
    reset_game_state();

    std::size_t live = 0, wet = 0;
    bool hrtf = false;
    std::vector<double> mix = mix_rounds(rounds, live, wet, hrtf);
    const double mix_ms = median(mix);
    std::printf(
        "mixing %zu voices (%zu with muffled copies, %zu sources), HRTF %s: median %.1f ms CPU per second "
        "of audio over %d rounds (min %.1f, max %.1f); goal under 30 ms on one core\n",
        live, wet, live + wet, hrtf ? "on" : "OFF", mix_ms, rounds, *std::min_element(mix.begin(), mix.end()),
        *std::max_element(mix.begin(), mix.end()));

    zound::extract_all();
    const mixer::Sound* longest = nullptr;
    std::string longest_path;
    for (const auto& [path, sound] : zound::all_sfx) {
        if (!longest || sound.get_length() > longest->get_length()) {
            longest = &sound;
            longest_path = path;
        }
    }
    if (!longest) {
        std::fprintf(stderr, "the sound archive holds no sounds\n");
        return 1;
    }
    std::vector<double> plain, muffled;
    const auto samples = longest->samples();
    for (int round = 0; round < rounds; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        std::vector<std::int16_t> mono = audio3d::to_mono(samples, 2);
        std::vector<std::uint8_t> wav = audio3d::wav_bytes(mono, 44100);
        auto t1 = std::chrono::steady_clock::now();
        std::vector<std::uint8_t> wet_wav =
            audio3d::wav_bytes(audio3d::lowpass(audio3d::to_mono(samples, 2)), 44100);
        auto t2 = std::chrono::steady_clock::now();
        plain.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        muffled.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        if (wav.size() != wet_wav.size()) return 1;
    }
    const double plain_ms = median(plain), muffled_ms = median(muffled);
    std::printf(
        "longest sound %s (%.1f s): plain copy median %.1f ms (goal under 50 ms), muffled copy median %.1f "
        "ms "
        "(goal under 250 ms)\n",
        longest_path.c_str(), longest->get_length(), plain_ms, muffled_ms);
    const bool met = hrtf && mix_ms < 30.0 && plain_ms < 50.0 && muffled_ms < 250.0;
    std::printf("%s\n", met ? "met" : "MISSED");
    std::error_code ec;
    std::filesystem::current_path(folder.parent_path(), ec);
    std::filesystem::remove_all(folder, ec);
    return met ? 0 : 1;
}
