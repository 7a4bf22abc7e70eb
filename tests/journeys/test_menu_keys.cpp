// Keys a menu took or dropped, and what they did not do: a run of keys still going on as a menu the
// game opens by itself asks is dropped whole and the question asked again once, after the run; a
// key a menu takes never reaches the view behind it; and a lever already pulled says so.
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <optional>
#include <regex>

#include "story/flags.h"
#include "tests/journeys/journey_fixture.h"
#include "view3d/renderer.h"
#include "world/world_objects.h"

namespace journeys {
namespace {

class MenuKeys : public Journey {
  protected:
    // How often `line` was said during the step called `name`.
    long said_count(const std::string& name, const std::string& line) const {
        const auto [from, to] = range_of(name);
        if (from == npos) return 0;
        return std::count(lines.begin() + static_cast<std::ptrdiff_t>(from),
                          lines.begin() + static_cast<std::ptrdiff_t>(std::min(to, lines.size())), line);
    }
    // Every menu entry line ("Quit (5 of 5)") said during the step called `name` but `first`.
    std::vector<std::string> entries_but(const std::string& name, const std::string& first) const {
        static const std::regex entry(R"(.* \(\d+ of \d+\)$)");
        std::vector<std::string> out;
        const auto [from, to] = range_of(name);
        for (std::size_t i = from; from != npos && i < to && i < lines.size(); ++i)
            if (std::regex_match(lines[i], entry) && lines[i] != first) out.push_back(lines[i]);
        return out;
    }
};

// A run of Returns cutting the fight's opening lines, going on as the hero's first menu opens, then
// End and Return: the run is dropped whole, so End never reaches "Quit" nor Return answers; the
// menu asks again once the keys stop, and the key after that is acted on.
TEST_F(MenuKeys, a_run_of_keys_going_on_as_the_fights_first_menu_opens_moves_and_answers_nothing) {
    walk_into_the_wolf_pack();
    step("the pack strikes", [] { return !player.enemies.empty(); }).up(SDLK_UP);
    // Returns from the first strike on, every quarter of a second for long enough that some come
    // before the menu asks (the strikes take longer in the 3D window) and the rest as it opens;
    // then End and Return.
    step("the run").press(SDLK_RETURN);
    for (int i = 0; i < 29; ++i) keys->after(0.25).press(SDLK_RETURN);
    keys->after(0.25).press(SDLK_END).after(0.25).press(SDLK_RETURN);
    step("asked again").after(3.0).press(SDLK_DOWN);
    step_after("the answer after", "Defend (2 of 5)").after(0.5).quit();

    EXPECT_EQ(play(), 0);
    ASSERT_TRUE(heard_in("the run", "Make a selection")) << "the menu did not open while the keys went on";
    EXPECT_EQ(entries_but("the run", "Attack (1 of 5)"), std::vector<std::string>{})
        << "a key of the run moved in the menu or answered it";
    EXPECT_FALSE(heard_in("the run", "This will close the game"));
    EXPECT_EQ(said_count("the run", "Make a selection") + said_count("asked again", "Make a selection"), 2)
        << "asked as it opened, and again once, after the run";
    if (HasFailure()) std::cout << text_of(range_of("the pack strikes").first, lines.size());
}

// One question the game asks of itself, a run of keys begun as it opens at a pace (seconds between
// presses), and how often it is asked while they go on and once they stop: once again, after the
// last of them, however slow the run.
struct Asked {
    const char* what;
    double apart;
    int presses;
    SDL_Keycode key;
};

class AskedAgainOnce : public MenuKeys, public testing::WithParamInterface<Asked> {
  protected:
    void SetUp() override {
        MenuKeys::SetUp();
        window::reader_pace = window::kReaderCharactersPerSecond;
    }
};

TEST_P(AskedAgainOnce, the_question_is_asked_again_once_a_run_of_keys_dropped_in_its_first_moment_has_stopped) {
    const Asked c = GetParam();
    std::string question, first;
    std::function<bool()> opened;
    if (std::string(c.what) == "the emerald's light") {
        question = "Step into the light?";
        first = "Let the light carry me out of the barrow. (1 of 2)";
        new_game("aria");
        place("in the vault with the emerald", 6, 5, 5, "down", [this] {
            if (!said_since("Throne room", npos)) return false;
            bag.treasures.push_back("the Earth Emerald");
            return true;
        });
        opened = [] { return true; };
    } else {
        question = "Continue?";
        first = "Yes (1 of 2)";
        new_game("aria");
        step("talking to the queen", [this] { return said_since("Throne room", npos); })
            .after(0.5)
            .press(SDLK_RETURN);
        step("saving", [this] { return said_since("Save your game?", npos) && window::speech_said(); })
            .after(0.3)
            .press(SDLK_RETURN);
        opened = [this] { return window::menu_mode_depth > 0 && said_since("Continue?", npos); };
    }
    step("the run", opened).press(c.key);
    for (int i = 1; i < c.presses; ++i) keys->after(c.apart).press(c.key);
    // Shift does a menu's own work and is neither dropped nor acted on: it only marks the run's end.
    step("after the run").after(0.05).press(SDLK_LSHIFT);
    step("heard again", [this, first] {
        const auto [from, to] = range_of("after the run");
        return window::menu_mode_depth > 0 && window::speech_said() && from != npos &&
               std::find(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(), first) != lines.end();
    })
        .after(0.3)
        .quit();

    EXPECT_EQ(play(), 0);
    ASSERT_NE(range_of("the run").first, npos);
    // Asked as the run began (or before it), and again once, after its last key.
    EXPECT_EQ(said_count("after the run", question) + said_count("heard again", question), 1)
        << "not asked again after the last key of the run";
    EXPECT_EQ(said_count("the run", question) + said_count("after the run", question) + said_count("heard again", question),
              std::string(c.what) == "the emerald's light" ? 2 : 1)
        << "asked again while the keys still went on";
    EXPECT_EQ(entries_but("the run", first), std::vector<std::string>{}) << "a key of the run moved in the menu";
    if (HasFailure()) std::cout << text_of(range_of("the run").first, lines.size());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AskedAgainOnce,
    testing::Values(Asked{"the queen's continue", 0.8, 3, SDLK_RETURN}, Asked{"the queen's continue", 0.9, 6, SDLK_UP},
                    Asked{"the emerald's light", 0.9, 8, SDLK_UP}),
    [](const testing::TestParamInfo<Asked>& info) {
        const std::string what = info.param.what == std::string("the emerald's light") ? "emeralds_light" : "queens_continue";
        const std::string key = info.param.key == SDLK_RETURN ? "returns" : "ups";
        return what + "_" + std::to_string(info.param.presses) + "_" + key + "_" +
               std::to_string(static_cast<int>(info.param.apart * 10)) + "_tenths_apart";
    });

// Page Up and Page Down move the beacon's menu by a quarter; in the 3D window they tilt the view
// only when no menu is open, so neither tilts it once the menu has closed.
TEST_F(MenuKeys, page_up_and_down_in_the_beacon_menu_never_tilt_the_view_behind_it) {
    new_game("aria");
    step("the beacon menu", [this] { return said_since("Throne room", npos); }).after(0.5).press(SDLK_b);
    step_after("paging", "Choose where the beacon should lead you.")
        .after(0.3)
        .press(SDLK_PAGEUP)
        .after(0.3)
        .press(SDLK_PAGEDOWN)
        .after(0.3)
        .press(SDLK_PAGEUP)
        .after(0.3)
        .press(SDLK_RETURN);
    step("back on the map", [] { return window::menu_mode_depth == 0; }).after(3.0).press(SDLK_UNKNOWN);
    // In the 3D window, the view as it rests then: level, with the picture kept to be looked at.
    std::optional<double> pitch;
    step("the view", [&pitch] {
        if (in_3d() && view3d::engine && view3d::engine->renderer) {
            pitch = view3d::engine->renderer->pitch;
            if (auto picture = view3d::engine->grab_frame()) {
                const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
                fs::create_directories(dir);
                IMG_SavePNG(picture.get(), (dir / "menu_keys_after_the_beacon_menu.png").c_str());
            }
        }
        return true;
    }).quit();

    EXPECT_EQ(play(), 0);
    if (in_3d()) {
        ASSERT_TRUE(pitch);
        EXPECT_EQ(*pitch, 0.0) << "the view was left tilted";
    }
    const auto [from, to] = range_of("paging");
    ASSERT_NE(from, npos);
    for (std::size_t i = from; i < lines.size(); ++i)
        EXPECT_NE(lines[i].rfind("You look ", 0), 0u) << "a key the menu took tilted the view: " << lines[i];
}

// Glimmerdeep's lever, pulled and then used again: the second Return says it has been pulled and
// that the rockfall it cleared is gone, not only what the lever looks like.
TEST_F(MenuKeys, a_lever_used_again_says_it_has_been_pulled_and_the_way_it_opened_is_clear) {
    new_game("aria");
    place("at the lever", 5, 20, 5, "up", [this] { return said_since("Throne room", npos); });
    keys->after(0.5).press(SDLK_RETURN);
    step_after("pulling it again",
               "You haul on the lever. The ropes groan, and the rockfall to the west slides away with a roar.")
        .after(0.5)
        .press(SDLK_RETURN);
    step_after("the end", "A wooden lever lashed to a beam. Ropes run from it up into the rockfall.").after(1.0).quit();

    EXPECT_EQ(play(), 0);
    const auto [from, to] = range_of("pulling it again");
    ASSERT_NE(from, npos);
    const std::vector<std::string> after(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end());
    EXPECT_EQ(std::count(after.begin(), after.end(),
                         "The wooden lever has been pulled already. The heap of fallen rock is gone, and the way is clear."),
              1)
        << testing::PrintToString(after);
    EXPECT_FALSE(heard_in("pulling it again", "You haul on the lever"));
}

}  // namespace
}  // namespace journeys
