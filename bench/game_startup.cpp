// The start-up's own work on the demo world: everything from the program's start to the title menu
// except its designed waits (the logo, the welcome cards, the speech pauses), which the virtual
// clock makes free. Runs in a scratch copy of the staged game folder. Prints the median of a few runs.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/bench_game_folder.h"
#include "window/screen.h"

namespace fs = std::filesystem;

int main() {
    const fs::path folder = bench_game_folder();
    write_no_update_settings();

    std::vector<double> runs;
    for (int i = 0; i < 5; ++i)
        runs.push_back(start_up_in_child<double>(folder, [] { screen::use_headless(); }, [](double s) { return s; })
                           .value_or(-1));
    std::sort(runs.begin(), runs.end());
    std::printf("start-up to the title menu, waits excluded: median %.3f s (min %.3f, max %.3f, %zu runs)\n",
                runs[runs.size() / 2], runs.front(), runs.back(), runs.size());
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
    const bool met = runs[runs.size() / 2] < 0.4;
    std::printf("%s: under 0.4 s to the title menu (median, on a quiet machine)\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
