// The start-up with the 3D window (640 x 400, on this process's own X display): everything from
// the program's start to the title menu except its designed waits, which the virtual clock makes
// free; the frames the 3D window draws meanwhile are counted. Runs in a scratch copy of the staged
// game folder. Prints the median of a few runs.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/bench_game_folder.h"
#include "tests/support/gl_display.h"
#include "view3d/view3d.h"

namespace fs = std::filesystem;

namespace {

struct Run {
    double to_title = -1;  // real seconds from the start to the title menu
    double in_frames = 0;  // of which drawing 3D frames
    double frames = 0;
};

}  // namespace

int main() {
    const fs::path folder = bench_game_folder();
    testsupport::gl_display();
    write_no_update_settings();

    std::vector<Run> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(start_up_in_child<Run>(
                           folder,
                           [] {
                               setenv("GRAVINDOR_W", "640", 1);
                               setenv("GRAVINDOR_H", "400", 1);
                               unsetenv("GRAVINDOR_FLAT");
                           },
                           [](double seconds) {
                               Run r;
                               if (!view3d::engine) return r;
                               r.to_title = seconds;
                               r.in_frames = view3d::engine->frame_seconds;
                               r.frames = static_cast<double>(view3d::engine->frames_drawn);
                               return r;
                           })
                           .value_or(Run{}));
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
