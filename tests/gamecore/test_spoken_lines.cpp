// What the player hears from the keys of the main loop, read back from the transcript a braille
// reader reads and the F3 review shows: the facing after a turn, what a bump met, and the X
// readout with names as they are written.
#include "hero/hero.h"
#include "game/idle_look.h"
#include "sensing/sensing.h"
#include "options/setup_options.h"
#include "tests/gamecore/gamecore_fixture.h"
#include "window/screen.h"

namespace gamecore_test {
namespace {

class SpokenLines : public GameCore {
  protected:
    void SetUp() override {
        GameCore::SetUp();
        screen::set_mode(1200, 1200, screen::Mode::resizable);
        setup.blind_nav_cues = 1;
        setup.readout_off = {"room"};
        player.coords = {10, 10};
        player.facing = "up";
    }
    static obstacle& thing(const std::string& name, Tile at, const std::string& type = "rock") {
        return place<obstacle>(make_record({{"name", name},
                                            {"world", 0},
                                            {"coords", {at[0], at[1]}},
                                            {"type", type},
                                            {"passable", 0},
                                            {"msg", nullptr},
                                            {"destroy_msg", nullptr}}));
    }
    long times_written(const std::string& line) const {
        const std::vector<std::string> t = transcript();
        return std::count(t.begin(), t.end(), line);
    }
};

TEST_F(SpokenLines, a_turn_and_a_bump_are_written_once_as_they_are_said) {
    thing("a boulder", {10, 11});
    keys->after(0.5).hold(SDLK_UP, 0.3).after(0.6).chord(SDLK_LSHIFT, SDLK_DOWN).after(0.6).quit();
    ASSERT_TRUE(run_main_until_quit());
    struct Case {
        const char* what;
        const char* line;
    };
    const Case cases[] = {
        {"the new facing", "South"},
        {"what stopped the hero", "a boulder"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.what << " was not said";
        EXPECT_EQ(times_written(c.line), 1) << c.what << ": \"" << c.line << "\"";
    }
}

TEST_F(SpokenLines, x_names_people_with_their_capitals_and_things_with_article_and_verb) {
    thing("Queen Elowen", {10, 12}, "npc");
    thing("great doors", {10, 6});
    thing("Chandelier", {13, 10});
    keys->after(0.5).press(SDLK_x).after(0.5).press(SDLK_SPACE).after(0.5).quit();
    ASSERT_TRUE(run_main_until_quit());
    for (const char* line :
         {"Queen Elowen is 1 pace straight ahead.", "The great doors are 4 paces directly behind you.",
          "The chandelier is 3 paces to your right."}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        EXPECT_EQ(times_written(line), 1) << line;
    }
}

TEST_F(SpokenLines, the_idle_readout_never_starts_while_free_look_or_a_tilt_holds_the_view) {
    // Free look for the first 8 s, then a tilt until 16 s, then the plain view.
    struct Looking : sensing_hooks::View3d {
        double start = game_clock::now();
        bool free_on() override { return game_clock::now() - start < 8; }
        bool tilted() override { return game_clock::now() - start >= 8 && game_clock::now() - start < 16; }
    } view;
    const double start = view.start;
    sensing_hooks::view3d_link.set(&view);
    setup.idle_look = true;
    // When each readout began: its first line said, as the frame that shows it is presented.
    std::vector<double> looked;
    std::size_t heard = 0;
    on_draw = [&] {
        for (; heard < lines.size(); ++heard)
            if (lines[heard] == "Location: Throne room.") looked.push_back(now());
    };
    keys->after(24).quit();
    ASSERT_TRUE(run_main_until_quit());
    ASSERT_EQ(looked.size(), 1u) << "one readout, once the view is the hero's own again";
    EXPECT_GE(looked[0] - start, 16 + IDLE_LOOK_AFTER - 0.05) << "a frame early at most";
}

}  // namespace
}  // namespace gamecore_test
