// CPU time of one main-loop frame on the demo town: the demo world is built as the start-up builds
// it, the hero stands in Emberwick and walks now and then, and the loop runs 600 frames on the
// virtual clock (its pacing waits cost nothing). Prints the median and the 95th percentile.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "audio/assets.h"
#include "audio/mixer.h"
#include "audio/sounds.h"
#include "bench/bench_game_folder.h"
#include "base/game_clock.h"
#include "combat/combatant.h"
#include "game/game.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "sensing/sensing.h"
#include "speech/screen_reader.h"
#include "window/events.h"
#include "window/window.h"
#include "window/speech_routing.h"
#include "window/screen.h"

namespace fs = std::filesystem;
using namespace gravindor;

namespace {

struct Done {};

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main() {
    const fs::path folder = bench_game_folder();

    build_demo_game();
    menu_hooks::game_started = 1;

    player.map = 2;  // Emberwick
    player.coords = {10, 10};
    player.hp = {30, 30};

    std::vector<double> frames;
    double last = -1;
    // A frame ends as the map screen presents what it drew.
    screen::PresentFn present;
    present = screen::replace_present([&] {
        present();
        const double now = cpu_seconds();
        if (last >= 0) frames.push_back(now - last);
        last = now;
        if (frames.size() == 600) throw Done{};
    });
    // The place's name is said on entry; then a few walks and turns among standing still.
    events::ScriptedSource& keys = events::use_scripted_source();
    for (int i = 0; i < 6; ++i) keys.after(1.0).hold(SDLK_UP, 0.4).after(0.3).press(SDLK_RIGHT);
    try {
        gravindor::map_screen_loop();
    } catch (const Done&) {
    }
    std::sort(frames.begin(), frames.end());
    const double median = frames[frames.size() / 2] * 1000;
    std::printf("main-loop frame on %s, CPU time: median %.3f ms, 95th percentile %.3f ms (%zu frames)\n",
                player.location->name().c_str(), median, frames[frames.size() * 95 / 100] * 1000,
                frames.size());
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
    return median < 2.0 ? 0 : 1;
}
