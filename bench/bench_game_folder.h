// What the game benchmarks share: a scratch game folder holding the staged demo world's data,
// made the working directory, with SDL on its dummy drivers.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path bench_game_folder() {
    namespace fs = std::filesystem;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path staged = fs::path(GRAVINDOR_GAME_DIR) / "data";
    std::string pattern = (fs::temp_directory_path() / "gravindor-bench-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    fs::create_directories(folder / "data");
    for (const char* name : {"assets.7z", "sfx.7z", "Cascadia.ttf", "mirthwickBlue.png"})
        fs::copy_file(staged / name, folder / "data" / name);
    fs::current_path(folder);
    return folder;
}
