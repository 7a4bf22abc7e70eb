// Building is kept in the live game until "Save and export": a designer who places a chest by keys
// and then ends the game without exporting, by the window's close button, a TERM signal or the
// pause menu's quit, finds it exported, or is asked first and may export it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "audio/assets.h"
#include "world/world_lists.h"
#include "tests/builder/builder_journey.h"

// Named apart: the test files of a folder are compiled together.
namespace building_at_the_close {

namespace fs = std::filesystem;
using builder_journey::read_file;

const std::string kQuestion =
    "Warning! This will close the game. Your building has not been exported, and quitting without exporting "
    "loses it. If you did not save, your current progress will be lost.";

struct Close {
    const char* name;
    // How the designer ends the game once out of the builder.
    enum { close_button, term_signal, quit_and_export, quit_without_exporting } how;
    bool exported;  // whether the chest is in the export afterwards
};

class BuildingAtTheClose : public builder_journey::Journey, public ::testing::WithParamInterface<Close> {};

TEST_P(BuildingAtTheClose, a_chest_placed_and_not_exported_is_exported_or_asked_about_as_the_game_ends) {
    const Close close = GetParam();
    const std::size_t chests_at_start = assets::load_json("chests.json").size();
    new_game("aria");
    place("opening the builder", 0, 2, 5, "up", [this] { return said_since("Throne room", npos); });
    keys->after(0.5).press(SDLK_l);
    pick_all({"Place something new", "A chest here", "Done", "Close the manager"});
    const auto out_of_menus = [] { return window::menu_mode_depth == 0; };
    switch (close.how) {
        case Close::close_button:
            step("closing the window", out_of_menus).after(1.0).chord(SDLK_LALT, SDLK_F4);
            break;
        case Close::term_signal:
            step("sending TERM",
                 [&] {
                     if (!out_of_menus()) return false;
                     ::kill(::getpid(), SIGTERM);
                     return true;
                 })
                .after(1.0)
                .press(SDLK_UNKNOWN);
            break;
        case Close::quit_and_export:
        case Close::quit_without_exporting:
            step("pausing", out_of_menus).after(1.0).press(SDLK_ESCAPE);
            pick("Quit ");
            step_after("the question", kQuestion).after(0.3).press(SDLK_UNKNOWN);
            pick(close.how == Close::quit_and_export ? "Save and export, then quit"
                                                     : "Quit without exporting");
            break;
    }

    EXPECT_EQ(play(300), 0);
    const auto said = [this](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    ASSERT_TRUE(said("Chest placed.")) << "the chest was never placed";
    EXPECT_TRUE(said("Farewell, Squire Aria, see you next time!"));
    const fs::path exported = "data/builder_export/chests.json";
    if (!close.exported) {
        EXPECT_FALSE(fs::exists(exported)) << "exported though the designer chose not to";
        return;
    }
    ASSERT_TRUE(fs::exists(exported)) << "the chest placed was lost with the game: nothing was exported";
    EXPECT_EQ(Json::parse(read_file(exported)).size(), chests_at_start + 1);
    EXPECT_TRUE(fs::exists("data/new_assets.7z"));
}

INSTANTIATE_TEST_SUITE_P(Closes, BuildingAtTheClose,
                         ::testing::Values(Close{"the_close_button", Close::close_button, true},
                                           Close{"a_term_signal", Close::term_signal, true},
                                           Close{"the_quit_choosing_to_export", Close::quit_and_export, true},
                                           Close{"the_quit_choosing_not_to", Close::quit_without_exporting,
                                                 false}),
                         [](const ::testing::TestParamInfo<Close>& i) { return std::string(i.param.name); });

}  // namespace building_at_the_close

namespace building_at_the_close {

// What a close exported is what the game started again builds on: the chest placed before the
// close is in the builder's world, and an export after a second chest holds both, which a game
// with that export swapped in plays.
struct Ending {
    const char* name;
    enum { close_button, interrupt, term_signal } how;
};

const char* const kEarlierData = "GRAVINDOR_DATA_BEFORE_THE_CLOSE";
const char* const kBothChests = "GRAVINDOR_ARCHIVE_OF_BOTH_CHESTS";
const gravindor::Tile kFirst = {2, 5}, kSecond = {3, 5};

// The chests of the Throne room standing on the two tiles.
std::size_t chests_on_the_two_tiles() {
    std::size_t n = 0;
    for (const gravindor::chest* c : gravindor::chest_list)
        if (c->location == &gravindor::world_list[0] && (c->coords() == kFirst || c->coords() == kSecond)) ++n;
    return n;
}

class ClosedAndStartedAgain : public builder_journey::Journey, public ::testing::WithParamInterface<Ending> {
  protected:
    // The exports the run before left in its data folder, taken into this one: the same game
    // folder, started again.
    static ::testing::AssertionResult take_earlier_exports() {
        const char* from = std::getenv(kEarlierData);
        if (!from) return ::testing::AssertionFailure() << "run by its journey only";
        for (const char* name : {"last_export", "new_assets.7z", "builder_export"}) {
            const fs::path there = fs::path(from) / name, here = fs::path("data") / name;
            if (!fs::exists(fs::symlink_status(there))) return ::testing::AssertionFailure() << "no " << there;
            fs::remove_all(here);
            fs::copy(there, here, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_P(ClosedAndStartedAgain, a_chest_a_close_exported_is_in_the_builder_next_time_and_the_next_export_keeps_it) {
    new_game("aria");
    place("opening the builder", 0, kFirst[0], kFirst[1], "up", [this] { return said_since("Throne room", npos); });
    keys->after(0.5).press(SDLK_l);
    pick_all({"Place something new", "A chest here", "Done", "Close the manager"});
    const auto out_of_menus = [] { return window::menu_mode_depth == 0; };
    const auto signal = [out_of_menus](int sig) {
        return [out_of_menus, sig] {
            if (!out_of_menus()) return false;
            ::kill(::getpid(), sig);
            return true;
        };
    };
    switch (GetParam().how) {
        case Ending::close_button: step("closing the window", out_of_menus).after(1.0).chord(SDLK_LALT, SDLK_F4); break;
        case Ending::interrupt: step("sending INT", signal(SIGINT)).after(1.0).press(SDLK_UNKNOWN); break;
        case Ending::term_signal: step("sending TERM", signal(SIGTERM)).after(1.0).press(SDLK_UNKNOWN); break;
    }
    EXPECT_EQ(play(300), 0);
    ASSERT_TRUE(std::find(lines.begin(), lines.end(), "Chest placed.") != lines.end()) << "the chest was never placed";
    ASSERT_TRUE(fs::exists("data/builder_export/chests.json")) << "the close exported nothing";

    ::setenv(kEarlierData, (fs::current_path() / "data").c_str(), 1);
    const fs::path log = fs::current_path() / "started_again.log";
    const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() +
                                "' --gtest_also_run_disabled_tests "
                                "--gtest_filter=Ends/ClosedAndStartedAgain.DISABLED_started_again/" +
                                GetParam().name + " > '" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game started again:\n" << read_file(log);
}

// Only run by the case above, in a process of its own on the data folder it left.
TEST_P(ClosedAndStartedAgain, DISABLED_started_again) {
    ASSERT_TRUE(take_earlier_exports());
    const std::size_t chests_in_the_export = Json::parse(read_file("data/builder_export/chests.json")).size();
    new_game("aria");
    std::size_t found_at_the_opening = 0;
    place("opening the builder", 0, kSecond[0], kSecond[1], "up", [this] { return said_since("Throne room", npos); });
    keys->after(0.5).press(SDLK_l);
    step("the builder open", [&] {
        if (!said_since("Building manager.", npos)) return false;
        found_at_the_opening = chests_on_the_two_tiles();
        return true;
    }).press(SDLK_UNKNOWN);
    pick_all({"Place something new", "A chest here", "Done"});
    save_and_export("closing the manager");
    step("closing the window", [] { return window::menu_mode_depth == 0; }).after(1.0).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(300), 0);

    EXPECT_EQ(found_at_the_opening, 1u) << "the chest the close exported is not in the builder's world";
    EXPECT_TRUE(std::find(lines.begin(), lines.end(),
                          "You are building on your last export, new_assets.7z in your data folder, which is not "
                          "yet swapped in for assets.7z. What you export next adds to it.") != lines.end());
    const Json chests = Json::parse(read_file("data/builder_export/chests.json"));
    EXPECT_EQ(chests.size(), chests_in_the_export + 1) << "the export dropped what the close had kept";
    for (const gravindor::Tile& t : {kFirst, kSecond})
        EXPECT_TRUE(std::any_of(chests.begin(), chests.end(),
                                [&](const Json& c) { return c.value("world", -1) == 0 && c.at("coords") == Json(t); }))
            << "no chest at " << t[0] << ", " << t[1] << " in the export";
    EXPECT_TRUE(next_start(kBothChests, "Ends/ClosedAndStartedAgain.DISABLED_played/" + std::string(GetParam().name)));
}

// Only run by the case above: the export swapped in, a game without the builder plays both chests.
TEST_P(ClosedAndStartedAgain, DISABLED_played) {
    ASSERT_TRUE(take_archive(kBothChests));
    gravindor::builder_door_open = false;
    new_game("aria");
    std::size_t in_play = 0;
    step("in the throne room", [&] {
        if (!said_since("Throne room", npos)) return false;
        in_play = chests_on_the_two_tiles();
        return true;
    }).after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(300), 0);
    EXPECT_EQ(in_play, 2u);
}

INSTANTIATE_TEST_SUITE_P(Ends, ClosedAndStartedAgain,
                         ::testing::Values(Ending{"the_close_button", Ending::close_button},
                                           Ending{"an_interrupt", Ending::interrupt},
                                           Ending{"a_term_signal", Ending::term_signal}),
                         [](const ::testing::TestParamInfo<Ending>& i) { return std::string(i.param.name); });

}  // namespace building_at_the_close
