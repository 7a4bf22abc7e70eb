// The 3D window engine on the test's own X display: when it opens, its frame cap and re-entry
// guard, and its size following into the overlay.
#include <gtest/gtest.h>

#include <fstream>

#include "core/clock.h"
#include "tests/support/gl_display.h"
#include "tests/support/scratch_folder.h"
#include "view3d/view3d.h"

namespace {

class Engine3d : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::gl_display();
        gameclock::use_virtual_clock();
        events::use_scripted_source();
    }
    void TearDown() override { view3d::stop(); }
    test_support::ScratchFolder folder{"engine3d"};
};

TEST_F(Engine3d, the_settings_switch_keeps_the_window_shut_unless_it_is_off_screen) {
    std::ofstream(folder.root() / "data" / "view3d.json") << R"({"enabled": 0})";
    EXPECT_FALSE(view3d::start({320, 200}, "engine test"));
    EXPECT_EQ(view3d::engine, nullptr);
    EXPECT_FALSE(view3d::active);
    EXPECT_TRUE(view3d::start({320, 200}, "engine test", std::nullopt, true));
    EXPECT_TRUE(view3d::active);
    EXPECT_EQ(view3d::engine->size(), (view3d::Size{320, 200}));
    EXPECT_FALSE(view3d::engine->multisampled());  // off screen the pictures stay exact
}

TEST_F(Engine3d, steps_at_most_sixty_times_a_second_unless_forced_and_never_inside_a_step) {
    ASSERT_TRUE(view3d::start({320, 200}, "engine test", std::nullopt, true));
    view3d::Engine& e = *view3d::engine;
    gameclock::advance(1.0);
    e.step();
    const long frames = e.frames_drawn;
    e.step();
    EXPECT_EQ(e.frames_drawn, frames);
    e.step(true);
    EXPECT_EQ(e.frames_drawn, frames + 1);
    gameclock::advance(1.0 / 60);
    e.in_step = true;  // as inside a frame
    e.step(true);
    EXPECT_EQ(e.frames_drawn, frames + 1);
    e.in_step = false;
    e.step();
    EXPECT_EQ(e.frames_drawn, frames + 2);
}

TEST_F(Engine3d, a_new_size_rebuilds_the_overlay_once_and_full_screen_returns_to_the_windowed_size) {
    ASSERT_TRUE(view3d::start({320, 200}, "engine test"));
    view3d::Engine& e = *view3d::engine;
    view3d::new_overlay(e.size());
    int told = 0;
    view3d::overlay_listener = [&](std::shared_ptr<SDL_Surface>) { ++told; };
    e.check_size();  // unchanged: nothing
    EXPECT_EQ(told, 0);
    e.set_size(400, 240);
    EXPECT_EQ(e.size(), (view3d::Size{400, 240}));
    EXPECT_EQ(view3d::overlay->w, 400);
    EXPECT_EQ(told, 1);
    SDL_Rect desktop{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0);
    e.set_fullscreen(true);
    EXPECT_EQ(e.size(), (view3d::Size{desktop.w, desktop.h}));
    EXPECT_EQ(view3d::overlay->h, desktop.h);
    e.set_fullscreen(false);
    EXPECT_EQ(e.size(), (view3d::Size{400, 240}));
    view3d::overlay_listener = nullptr;
}

}  // namespace
