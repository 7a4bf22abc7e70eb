// The start-up with the 3D window (640 x 400, on this process's own X display): everything from
// the program's start to the title menu except its designed waits, which the virtual clock makes
// free; the frames the 3D window draws meanwhile are counted. Runs in a scratch copy of the staged
// game folder. Prints the median of a few runs.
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
#include "tests/support/gl_display.h"
#include "view3d/view3d.h"
#include "speech/screen_reader.h"
#include "window/events.h"
#include "window/myloader.h"
#include "window/myloader_speech.h"
#include "window/screen.h"

namespace fs = std::filesystem;

namespace {

struct Run {
    double to_title = -1;  // real seconds from the start to the title menu
    double in_frames = 0;  // of which drawing 3D frames
    double frames = 0;
};

// One start-up in a child process, so every run starts from fresh module state; the child writes
// its figures to the pipe.
Run one_run(const fs::path& folder) {
    Run out;
    int fds[2];
    if (::pipe(fds) != 0) return out;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        fs::current_path(folder);
        gameclock::use_virtual_clock();
        mixer::use_recording_mixer();
        setenv("GRAVINDOR_W", "640", 1);
        setenv("GRAVINDOR_H", "400", 1);
        unsetenv("GRAVINDOR_FLAT");
        myloader::use_screen_reader(screen_reader::make_silent());
        myloader::speech_hooks.startup = nullptr;
        events::ScriptedSource& keys = events::use_scripted_source();
        press_at_start_prompt(keys);
        Run r;
        auto start = std::chrono::steady_clock::now();
        keys.when([&] {
                if (myloader::menu_mode_depth == 0) return false;
                if (r.to_title < 0 && view3d::engine) {
                    r.to_title = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    r.in_frames = view3d::engine->frame_seconds;
                    r.frames = static_cast<double>(view3d::engine->frames_drawn);
                }
                return true;
            })
            .quit();
        gravindor::run({.lock_port = 0});
        ssize_t n = ::write(fds[1], &r, sizeof r);
        ::_exit(n == sizeof r ? 0 : 1);
    }
    ::close(fds[1]);
    if (::read(fds[0], &out, sizeof out) != sizeof out) out = Run{};
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return out;
}

}  // namespace

int main() {
    const fs::path folder = bench_game_folder();
    testsupport::gl_display();
    // No update check: the network is no part of the start-up's own work.
    PyValue settings = PyValue::dict();
    settings.as_dict().set(PyValue(std::string("update_check")), PyValue(false));
    myloader::pack(settings, "/data/settings.mbs");

    std::vector<Run> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(one_run(folder));
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.to_title < b.to_title; });
    const Run& m = runs[runs.size() / 2];
    if (m.to_title < 0) {
        std::printf("the 3D window did not open\n");
        return 1;
    }
    const double own = m.to_title - m.in_frames;
    std::printf("start-up to the title menu in the 3D window (640x400), waits excluded: median %.3f s, of which "
                "%.3f s drawing %.0f frames during the designed waits (on the real clock these overlap the waits)\n",
                m.to_title, m.in_frames, m.frames);
    std::printf("start-up's own work besides those frames: %.3f s (goal: under 1.5 s)\n", own);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
    return own < 1.5 ? 0 : 1;
}
