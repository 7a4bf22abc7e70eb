// "Save and export" of the demo world as the running game holds it: every record turned to text, the
// loose folder written, synced and swapped in, data/assets.7z read whole and data/new_assets.7z
// rebuilt, encrypted, synced and renamed into place. Median of 9 exports. Goal: under 1 s.
#include <cstdio>
#include <filesystem>

#include "bench/bench_game_folder.h"
#include "bench/bench_median.h"
#include "builder/builder.h"
#include "world/world_objects.h"

int main() {
    namespace fs = std::filesystem;
    const fs::path folder = bench_game_folder();
    build_demo_game();
    // The builder as the L key hands it over, without its menu.
    gravindor::hooks::run_builder = [](const gravindor::BuilderKit& kit) { builder::attach(kit); };
    gravindor::open_builder(true);

    const double ms = median_ms([] { builder::save_world_data(); }, 9);
    const auto archive = fs::file_size("data/new_assets.7z");
    std::uintmax_t loose = 0;
    for (const fs::directory_entry& e : fs::directory_iterator("data/builder_export")) loose += e.file_size();
    std::printf("export of the demo world: median %.1f ms over 9 (goal: under 1000 ms)\n", ms);
    std::printf("  data/assets.7z %ju bytes, new_assets.7z %ju bytes, loose json %ju bytes\n",
                static_cast<std::uintmax_t>(fs::file_size("data/assets.7z")), static_cast<std::uintmax_t>(archive),
                loose);
    fs::current_path(folder.parent_path());
    fs::remove_all(folder);
    return ms < 1000 ? 0 : 1;
}
