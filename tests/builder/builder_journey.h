// The builder's whole-game journeys share this: the demo world in process with the builder's door
// open, typed lines, the last entry of a menu, "Save and export" from the manager, and a fresh
// start of the same test program on the archive the export wrote.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/pyrules.h"
#include "world/world_objects.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/support/menu_keys.h"

namespace builder_journey {

namespace fs = std::filesystem;

inline const std::string kSaved =
    "The changed files have been saved, and new_assets.7z has been built in your data folder. Loose copies of the "
    "json files are in data, builder_export. Review new_assets.7z, then swap it in for assets.7z whenever you're "
    "ready. You'll need to relaunch the game afterward to see the change.";

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Journey : public journeys::Journey {
  protected:
    void SetUp() override {
        journeys::Journey::SetUp();
        gravindor::builder_door_open = true;
    }
    void type_line(const std::string& text) {
        keys->after(0.5).type(text);
        keys->after(0.2).press(SDLK_RETURN);
    }
    // Moves `steps` entries down from the first of the open menu and chooses: a page shown again
    // stands on the line used before, so Home first, as a designer counting from the top does.
    void choose(events::ScriptedSource& k, int steps) {
        test_support::in_menu(k, SDLK_HOME);
        test_support::choose(k, steps);
    }
    void choose_last() {
        test_support::in_menu(*keys, SDLK_END);
        test_support::in_menu(*keys, SDLK_RETURN);
    }
    // From the manager: "Save and export", the line before "Close the manager"; the manager is then
    // closed in the step `closing`.
    void save_and_export(const std::string& closing) {
        test_support::in_menu(*keys, SDLK_END);
        test_support::in_menu(*keys, SDLK_UP);
        test_support::in_menu(*keys, SDLK_RETURN);
        step_after(closing, kSaved).after(0.3).press(SDLK_ESCAPE);
    }
    // From the pause menu its last entry but one, "Start or Load a saved quest", then "Load a saved
    // game"; the save to load is chosen after.
    void load_from_the_pause_menu() {
        press_after("starting or loading", "Pause Menu", SDLK_END);
        keys->after(0.3).press(SDLK_UP);
        keys->after(0.3).press(SDLK_RETURN);
        press_after("loading from the pause menu", "Load a saved game (1 of 3)");
    }
    // Runs the named disabled case of this test program in a process of its own, with `variable`
    // naming the archive the export wrote; false, with its output, when it fails.
    ::testing::AssertionResult next_start(const char* variable, const std::string& test_name) {
        const fs::path archive = fs::current_path() / "data" / "new_assets.7z";
        if (!fs::exists(archive)) return ::testing::AssertionFailure() << "no new archive";
        ::setenv(variable, archive.c_str(), 1);
        const fs::path log = fs::current_path() / "next_start.log";
        const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() +
                                    "' --gtest_also_run_disabled_tests --gtest_filter=" + test_name + " > '" +
                                    log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the fresh game:\n" << read_file(log);
    }

    // ---- Choosing by ear: what a designer who cannot see the menu does.

    // Chooses the entry of the open menu that begins with `label`: Down until that entry is heard,
    // then Enter. A menu without such an entry ends the journey in the step it is in.
    void pick(const std::string& label) { test_support::pick_by_ear(*keys, lines, label); }
    void pick_all(std::initializer_list<const char*> labels) {
        for (const char* label : labels) pick(label);
    }

    // The builder's "Create a new map", picked by ear from the manager just opened: a small town on
    // grass called `name`, with the first track and no border.
    void new_town_by_ear(const std::string& name) {
        pick_all({"Maps and travel", "Create a new map"});
        type_line(name);
        pick_all({"A town", "Small", "Grass"});
        test_support::in_menu(*keys, SDLK_RETURN);  // the first track
        test_support::in_menu(*keys, SDLK_RETURN);  // no border
    }

    // The disabled case's start: the archive the first run exported becomes the game's.
    static ::testing::AssertionResult take_archive(const char* variable) {
        const char* archive = std::getenv(variable);
        if (!archive) return ::testing::AssertionFailure() << "run by its journey only";
        fs::copy_file(archive, "data/assets.7z", fs::copy_options::overwrite_existing);
        return ::testing::AssertionSuccess();
    }
};

}  // namespace builder_journey
