// What the game benchmarks share: a scratch game folder holding the staged demo world's data,
// made the working directory, with SDL on its dummy drivers, and the key the start prompt waits for.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>

#include "audio/assets.h"
#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/game_clock.h"
#include "combat/combatant.h"
#include "game/game.h"
#include "world/maps.h"
#include "base/pyvalue.h"
#include "sensing/sensing.h"
#include "speech/screen_reader.h"
#include "window/events.h"
#include "window/window.h"
#include "window/speech_routing.h"
#include "window/screen.h"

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

// The demo world built as the start-up builds it (tables, sounds, hooks, maps, the hero on the first
// map, every placed thing), on the virtual clock with the recording mixer, a headless screen and a
// silent screen reader.
inline void build_demo_game() {
    using namespace gravindor;
    game_clock::use_virtual_clock();
    mixer::use_recording_mixer();
    screen::use_headless();
    screen::keep_presented_frames(false);
    window::use_screen_reader(screen_reader::make_silent());
    window::speech_hooks.startup = nullptr;
    window::load({.lock_port = 0});
    mixer::set_num_channels(128);
    sounds::load();
    tables::load();
    build_spell_tables();
    install_all_hooks();
    sort_spell_lists(tables::spell_list);
    load_maps(assets::load_json("worlds.json"));
    player = hero(&world_list.at(0), world_list.at(0).name());
    beacon = nav_beacon();
    pop_game();
}

// The settings file of a game that never checks for an update: the network is no part of what a
// benchmark times.
inline void write_no_update_settings() {
    PyValue settings = PyValue::dict();
    settings.as_dict().set(PyValue(std::string("update_check")), PyValue(false));
    window::pack(settings, "/data/settings.mbs");
}

// One start-up of the whole game in a child process, so every run starts from fresh module state:
// in `folder`, on the virtual clock (the designed waits cost nothing), with the recording mixer and
// a silent screen reader, the key at the start prompt pressed. `prepare` runs first in the child
// (the window it starts in); once the title menu is up, `at_title` is given the real seconds since
// the start and its answer is written back, and the game is told to quit. Nothing when the child
// wrote nothing back.
template <class T>
std::optional<T> start_up_in_child(const std::filesystem::path& folder, const std::function<void()>& prepare,
                                   const std::function<T(double seconds)>& at_title) {
    static_assert(std::is_trivially_copyable_v<T>);
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::filesystem::current_path(folder);
        game_clock::use_virtual_clock();
        mixer::use_recording_mixer();
        window::use_screen_reader(screen_reader::make_silent());
        window::speech_hooks.startup = nullptr;
        prepare();
        events::ScriptedSource& keys = events::use_scripted_source();
        press_at_start_prompt(keys);
        std::optional<T> out;
        const auto start = std::chrono::steady_clock::now();
        keys.when([&] {
                if (window::menu_mode_depth == 0) return false;
                if (!out) out = at_title(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                return true;
            })
            .quit();
        gravindor::run({.lock_port = 0});
        const bool wrote = out && ::write(fds[1], &*out, sizeof(T)) == static_cast<ssize_t>(sizeof(T));
        ::_exit(wrote ? 0 : 1);
    }
    ::close(fds[1]);
    T got{};
    const bool read = child > 0 && ::read(fds[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got);
    ::close(fds[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    if (!read) return std::nullopt;
    return got;
}
