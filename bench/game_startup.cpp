// The start-up's own work on the demo world: everything from the program's start to the title menu
// except its designed waits (the logo, the welcome cards, the speech pauses), which the virtual
// clock makes free. Runs in a scratch copy of the staged game folder. Prints the median of a few runs.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "audio/mixer.h"
#include "bench/bench_game_folder.h"
#include "core/clock.h"
#include "core/game.h"
#include "core/pyvalue.h"
#include "speech/screen_reader.h"
#include "window/events.h"
#include "window/myloader.h"
#include "window/myloader_speech.h"
#include "window/screen.h"

namespace fs = std::filesystem;

namespace {

// One start-up in a child process, so every run starts from fresh module state; the child writes
// its seconds to the pipe.
double one_run(const fs::path& folder) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        fs::current_path(folder);
        gameclock::use_virtual_clock();
        mixer::use_recording_mixer();
        screen::use_headless();
        myloader::use_screen_reader(screen_reader::make_silent());
        myloader::speech_hooks.startup = nullptr;
        events::ScriptedSource& keys = events::use_scripted_source();
        press_at_start_prompt(keys);
        double title_at = 0;
        auto start = std::chrono::steady_clock::now();
        keys.when([&] {
                if (myloader::menu_mode_depth == 0) return false;
                if (title_at == 0)
                    title_at =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                return true;
            })
            .quit();
        gravindor::run({.lock_port = 0});
        ssize_t n = ::write(fds[1], &title_at, sizeof title_at);
        ::_exit(n == sizeof title_at ? 0 : 1);
    }
    ::close(fds[1]);
    double seconds = -1;
    if (::read(fds[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return seconds;
}

}  // namespace

int main() {
    const fs::path folder = bench_game_folder();
    // No update check: the network is no part of the start-up's own work.
    PyValue settings = PyValue::dict();
    settings.as_dict().set(PyValue(std::string("update_check")), PyValue(false));
    myloader::pack(settings, "/data/settings.mbs");

    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) runs.push_back(one_run(folder));
    std::sort(runs.begin(), runs.end());
    std::printf("start-up to the title menu, waits excluded: median %.3f s (min %.3f, max %.3f, %zu runs)\n",
                runs[runs.size() / 2], runs.front(), runs.back(), runs.size());
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
    const bool met = runs[runs.size() / 2] < 0.4;
    std::printf("%s: under 0.4 s to the title menu (median, on a quiet machine)\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
