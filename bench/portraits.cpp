// The first drawing of all 24 monster portraits, as the first battles of a run pay for it: each
// portrait looked up (loose folder, then the data archive, opened once per picture name), painted
// and scaled to the dialogue size. Also the painting alone, the median of 50 rounds.
//   bench_portraits [GAME_DIR]   GAME_DIR defaults to the staged game folder; without an archive
//                                there, a scratch folder with no archive is used
#include "art2d/portraits.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    fs::path game = argc > 1 ? fs::path(argv[1]) : fs::path(GRAVINDOR_GAME_DIR);
    fs::path scratch;
    if (!fs::exists(game / "data" / "assets.7z")) {
        std::string pattern = (fs::temp_directory_path() / "gravindor-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return 1;
        scratch = game = pattern;
    }
    fs::current_path(game);
    const bool archive = fs::exists("data/assets.7z");

    const auto cold = Clock::now();
    for (const auto& row : portraits::MONSTER_VISUALS)
        portraits::get_monster_portrait(row.type, portraits::DIALOGUE_PORTRAIT_SIZE);
    const double first_ms = ms_since(cold);

    std::vector<double> rounds;
    for (int i = 0; i < 50; ++i) {
        const auto start = Clock::now();
        for (const auto& row : portraits::MONSTER_VISUALS) portraits::generate_monster_portrait(row.type);
        rounds.push_back(ms_since(start));
    }
    std::sort(rounds.begin(), rounds.end());

    std::printf("first drawing of 24 monster portraits at %d px (%s): %.2f ms\n",
                portraits::DIALOGUE_PORTRAIT_SIZE, archive ? "with the data archive" : "no archive",
                first_ms);
    std::printf("painting the 24 alone, median of 50: %.2f ms\n", rounds[rounds.size() / 2]);
    if (!scratch.empty()) {
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(scratch);
    }
    return 0;
}
