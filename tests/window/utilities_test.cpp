/*
 * Checks the window's small helpers: waiting, dice, paths, file tests, the font cache, scaling to
 * the window size and the close request. The fixture's tests share the doubles and a game folder
 * holding the font, and time in them is virtual, so long waits cost little. The scaling and quit
 * tests do without the folder and call for the doubles themselves where they need a window.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <system_error>

#include "base/plain_file.h"
#include "base/rng.h"
#include "window/window.h"
#include "window_test_support.h"

namespace {

class Utilities : public ::testing::Test {
  protected:
    void SetUp() override { keys = &test_support::use_doubles(); }
    events::ScriptedSource* keys = nullptr;
    test_support::GameFolder folder;
};

TEST_F(Utilities, do_wait_runs_whole_frames_with_the_idle_hooks) {
    int hook_runs = 0;
    window::run_idle_hooks = [&] { ++hook_runs; };
    struct Case {
        double ms;
        double at_least, below;
        int hooks;
    };
    // Waits are rounded up to whole frames of 1/60 s: 5.9 ms takes one frame and runs the hooks
    // once, 3000 ms takes 180. Zero and negative waits return at once without running them.
    for (Case c : {Case{0, 0, 1e-9, 0}, Case{-20, 0, 1e-9, 0}, Case{5.9, 1 / 60.0 - 1e-9, 2 / 60.0, 1},
                   Case{3000, 3.0 - 0.001, 3.0 + 1 / 60.0, 180}}) {
        SCOPED_TRACE(c.ms);
        hook_runs = 0;
        double t0 = game_clock::now();
        window::do_wait(c.ms);
        double took = game_clock::now() - t0;
        EXPECT_GE(took, c.at_least);
        EXPECT_LT(took, c.below);
        // The tolerance is an integer division: 180 / 50 allows 3 runs either way, while 0 and 1
        // must match exactly.
        EXPECT_NEAR(hook_runs, c.hooks, c.hooks / 50);
    }
}

TEST_F(Utilities, a_key_pressed_during_do_wait_stays_queued) {
    // The press comes halfway through the wait, on the virtual clock. It queues two events, the
    // key going down first.
    keys->at(0.5).press(SDLK_RETURN);
    window::do_wait(1000);
    std::vector<events::Event> pending = events::get();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].key, SDLK_RETURN);
    EXPECT_EQ(pending[0].type, events::Type::key_down);
}

TEST_F(Utilities, rolly_gives_every_side_and_nothing_else) {
    rng::seed(7);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(window::rolly(1), 1);
    std::set<int> seen;
    // The chance that a fair die misses a given side in 2000 rolls is 0.95 to the power 2000,
    // practically nil, and the seed makes the run repeatable.
    for (int i = 0; i < 2000; ++i) seen.insert(window::rolly(20));
    // Twenty different whole numbers with 1 the least and 20 the greatest can only be 1 to 20.
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), 20);
    EXPECT_THROW(window::rolly(0), std::invalid_argument);
}

TEST_F(Utilities, rel_path_puts_the_working_directory_in_front) {
    EXPECT_EQ(window::rel_path("/data/Errors.log"), folder.root().string() + "/data/Errors.log");
    // The two are joined as plain text with no slash added, so the caller's path has to begin with
    // one.
    EXPECT_EQ(window::rel_path("x"), folder.root().string() + "x");
}

// A missing file gives 0, even when its folder is missing too, and a plain file gives 1. A folder
// in its place, or a path leading through a plain file, throws instead of counting as missing.
TEST_F(Utilities, good_file_tells_a_missing_file_from_a_broken_one) {
    EXPECT_EQ(window::good_file("/data/none.mbs"), 0);
    EXPECT_EQ(window::good_file("/data/nowhere/none.mbs"), 0);
    EXPECT_EQ(window::good_file("/data/Cascadia.ttf"), 1);
    std::filesystem::create_directory(folder.data("a folder"));
    EXPECT_THROW(window::good_file("/data/a folder"), plain_file::NotPlain);
    folder.write(folder.data("plain"), "x");
    EXPECT_THROW(window::good_file("/data/plain/inside"), std::system_error);
}

TEST_F(Utilities, get_font_keeps_one_font_per_size) {
    TTF_Font* a = window::get_font(22);
    EXPECT_EQ(window::get_font(22), a);
    EXPECT_NE(window::get_font(24), a);
    // Once loaded, a size no longer needs the file.
    std::filesystem::remove(folder.data("Cascadia.ttf"));
    EXPECT_EQ(window::get_font(22), a);
    // Size 40 was not asked for before, so it has to read the removed file and fails.
    EXPECT_THROW(window::get_font(40), std::runtime_error);
}

TEST(UiScale, measures_the_window_against_the_design_size) {
    struct Case {
        int w, h;
        double scale;
    };
    // The scale is the smaller of width / 1200 and height / 1200: 1600 by 972 gives 972 / 1200 =
    // 0.81.
    for (Case c : {Case{1200, 1200, 1.0}, Case{1600, 972, 0.81}, Case{900, 900, 0.75}, Case{2400, 2400, 2.0},
                   Case{800, 600, 0.5}})
        EXPECT_DOUBLE_EQ(window::ui_scale(c.w, c.h), c.scale) << c.w << "x" << c.h;

    test_support::use_doubles(1600, 972);
    EXPECT_DOUBLE_EQ(window::ui_scale(), 0.81);
    // With one side left out, the window's own size is used for both; 800 with 972 would give
    // 0.67.
    EXPECT_DOUBLE_EQ(window::ui_scale(800, std::nullopt), 0.81);
}

TEST(ScaledFontSize, rounds_half_sizes_to_even_and_never_goes_below_eight) {
    struct Case {
        int base, w, h, size;
    };
    // Sizes come out even: half the scaled size is rounded, ties to even, then doubled. 18 at 600
    // gives 4.5, then 4, so 8; 22 at 600 gives 5.5, then 6, so 12.
    for (Case c :
         {Case{18, 1200, 1200, 18}, Case{30, 1200, 1200, 30}, Case{18, 900, 900, 14}, Case{22, 900, 900, 16},
          Case{26, 900, 900, 20}, Case{18, 600, 600, 8}, Case{22, 600, 600, 12}, Case{26, 600, 600, 12},
          Case{30, 600, 600, 16}, Case{30, 1300, 1300, 32}, Case{26, 1600, 972, 22}, Case{28, 1600, 1000, 24},
          Case{22, 1600, 1000, 18}})
        EXPECT_EQ(window::scaled_font_size(c.base, c.w, c.h), c.size)
            << c.base << " at " << c.w << "x" << c.h;
}

TEST(HandleQuit, ends_the_program_on_a_close_request_only) {
    test_support::use_doubles();
    window::handle_quit(events::Event::key_down(SDLK_q));
    EXPECT_NE(screen::game_window(), nullptr);
    // Caught by hand, as the exit status is checked as well as the type. The window must be gone
    // by the time the exception arrives.
    try {
        window::handle_quit(events::Event::quit());
        ADD_FAILURE() << "returned from a close request";
    } catch (const window::ProgramExit& e) {
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(screen::game_window(), nullptr);
}

}  // namespace
