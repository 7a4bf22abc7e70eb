// What the game benchmarks share: a scratch game folder holding the staged demo world's data,
// made the working directory, with SDL on its dummy drivers, and the key the start prompt waits for.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "window/events.h"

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

// The key at the start prompt, as soon as the prompt has begun, so none of its waiting is counted.
// An earlier run's transcript goes first: its prompt line would press the key before the game had
// even cleared the transcript, the title cards would swallow it, and the run would wait out the
// whole intro music with a frame drawn every 60th of a second.
inline void press_at_start_prompt(events::ScriptedSource& keys) {
    std::filesystem::remove("data/text output.txt");
    keys.when([] {
            std::ifstream t("data/text output.txt");
            std::stringstream s;
            s << t.rdbuf();
            return s.str().find("Press any key to start.") != std::string::npos;
        })
        .press(SDLK_SPACE);
}
