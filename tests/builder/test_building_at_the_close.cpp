// Building is kept in the live game until "Save and export": a designer who places a chest by keys
// and then ends the game without exporting, by the window's close button, a TERM signal or the
// pause menu's quit, finds it exported, or is asked first and may export it.
#include <signal.h>
#include <unistd.h>

#include "audio/assets.h"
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
