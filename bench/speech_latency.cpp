// How soon a spoken line starts playing with the staged voice engine: a line heard before must
// start inside the say call that asks for it; a ten-word line not heard before should start well
// under a quarter of a second after say (the median of 20, after two lines that start the engine).
//   bench_speech_latency [GAME_DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/mixer.h"
#include "base/game_clock.h"
#include "speech/default_voices.h"
#include "speech/voice.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Seconds from say until the line plays, or a negative number when it never starts.
double start_latency(voice::PiperSpeech& engine, const std::string& line, bool& within_say) {
    auto t0 = Clock::now();
    engine.say(line);
    within_say = engine.playing();
    while (!engine.playing()) {
        if (ms_since(t0) > 10000) return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        engine.update();
    }
    double ms = ms_since(t0);
    engine.stop();
    return ms;
}

const char* kWords[] = {"the",    "old",        "road",    "bends",  "north",  "past",  "a",
                        "ruined", "watchtower", "where",   "crows",  "gather", "at",    "dusk",
                        "and",    "lanterns",   "flicker", "beyond", "marsh",  "bridge"};

std::string ten_words(int n) {
    std::string line;
    for (int w = 0; w < 10; ++w) {
        if (w) line += ' ';
        line += kWords[(n * 7 + w * 3) % 20];
    }
    return line + " " + std::to_string(n) + ".";
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path game = argc > 1 ? argv[1] : GRAVINDOR_GAME_DIR;
    voice::set_base_dir(game);
    if (!std::filesystem::exists(voice::paths().piper_exe)) {
        std::fprintf(stderr, "no voice engine at %s (build the piper_standin target)\n",
                     voice::paths().piper_exe.c_str());
        return 1;
    }
    mixer::use_recording_mixer();
    mixer::init();
    voice::PiperSpeech engine;
    engine.load_cast(default_voices::DEFAULT_VOICES());

    bool within = false;
    double first = start_latency(engine, ten_words(1000), within);
    start_latency(engine, ten_words(1001), within);

    std::vector<double> fresh;
    for (int i = 0; i < 20; ++i) {
        double ms = start_latency(engine, ten_words(i), within);
        if (ms < 0) {
            std::fprintf(stderr, "line %d never started\n", i);
            return 1;
        }
        fresh.push_back(ms);
    }
    std::sort(fresh.begin(), fresh.end());
    double median = (fresh[9] + fresh[10]) / 2;

    std::vector<double> cached;
    bool all_within = true;
    for (int i = 0; i < 20; ++i) {
        double ms = start_latency(engine, ten_words(i), within);
        all_within = all_within && within;
        cached.push_back(ms);
    }
    std::sort(cached.begin(), cached.end());

    std::printf("first line (engine start included): %.1f ms\n", first);
    std::printf("uncached ten-word line, say to playing: median %.1f ms, min %.1f, max %.1f (20 lines)\n",
                median, fresh.front(), fresh.back());
    std::printf("cached line: started inside say: %s; say took median %.3f ms\n", all_within ? "yes" : "no",
                (cached[9] + cached[10]) / 2);
    engine.shutdown();
    return median < 250 && all_within ? 0 : 2;
}
