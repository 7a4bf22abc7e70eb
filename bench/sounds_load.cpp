// Loads the whole demo sound archive into memory as the game's start-up does (every effect decoded
// into a mixer sound, music listed), on one decoding thread and on eight, each run in a fresh
// process so that its peak memory is its own. A cold run also derives the archive key (about 30 ms
// of one core); in the game the key is known by then, as the data archive with the same password
// was read first, and the warm run measures that.
//   bench_sounds_load [ARCHIVE] [ROUNDS]   default: the staged game's data/sfx.7z, 5 rounds

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/assets.h"
#include "audio/mixer.h"
#include "audio/sounds.h"

namespace {

namespace fs = std::filesystem;

struct Run {
    double seconds = 0.0;
    std::size_t sounds = 0;
    std::size_t tracks = 0;
    long peak_kib = 0;
};

// In the child: the SDL mixer on its dummy driver, as the game opens it, then one timed load.
[[noreturn]] void load_once(unsigned threads, bool warm, int out) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    mixer::init(44100, -16, 2, 2048);
    if (warm) assets::open_archive(sounds::archive_location());
    const auto start = std::chrono::steady_clock::now();
    sounds::extract_all(threads);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Run run{seconds, sounds::all_sfx.size(), sounds::all_music.size(), 0};
    if (::write(out, &run, sizeof run) != sizeof run) _exit(2);
    _exit(0);
}

Run measure(unsigned threads, bool warm) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) std::exit(1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_ends[0]);
        load_once(threads, warm, pipe_ends[1]);
    }
    ::close(pipe_ends[1]);
    Run run;
    const bool read_ok = ::read(pipe_ends[0], &run, sizeof run) == sizeof run;
    ::close(pipe_ends[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (!read_ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the load with %u thread(s) failed\n", threads);
        std::exit(1);
    }
    run.peak_kib = usage.ru_maxrss;
    return run;
}

Run best_of(unsigned threads, bool warm, int rounds) {
    Run best;
    best.seconds = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const Run run = measure(threads, warm);
        if (run.seconds < best.seconds) best = run;
        best.peak_kib = std::max(best.peak_kib, run.peak_kib);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path archive =
        fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path(GRAVINDOR_GAME_DIR) / "data" / "sfx.7z");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (!fs::exists(archive)) {
        std::fprintf(stderr, "no sound archive at %s (build the gravindor_sfx target)\n", archive.c_str());
        return 1;
    }
    if (archive.filename() != "sfx.7z" || archive.parent_path().filename() != "data") {
        std::fprintf(stderr, "the archive must be <folder>/data/sfx.7z\n");
        return 1;
    }
    // The game reads data/sfx.7z relative to its folder.
    fs::current_path(archive.parent_path().parent_path());

    bool all_met = true;
    for (bool warm : {false, true}) {
        const Run one = best_of(1, warm, rounds);
        const Run eight = best_of(8, warm, rounds);
        if (!warm) {
            std::printf(
                "archive: %s (%.1f MB), %zu sounds decoded, %zu music tracks listed, best of %d rounds\n",
                archive.c_str(), static_cast<double>(fs::file_size(archive)) / 1e6, eight.sounds,
                eight.tracks, rounds);
        }
        const double speed_up = one.seconds / eight.seconds;
        std::printf("%s: 1 thread %.3f s (peak %.1f MB), 8 threads %.3f s (peak %.1f MB), speed-up %.2fx\n",
                    warm ? "warm, key known as in the game" : "cold, key derived too   ", one.seconds,
                    static_cast<double>(one.peak_kib) / 1024, eight.seconds,
                    static_cast<double>(eight.peak_kib) / 1024, speed_up);
        if (warm) all_met = eight.seconds < 1.0 && speed_up >= 4.0;
    }
    std::printf("%s: under 1.0 s on 8 threads and at least 4 times faster than one thread (warm)\n",
                all_met ? "met" : "MISSED");
    return all_met ? 0 : 1;
}
