/*
 * Checks the 2D overlay laid over the 3D view and the hooks that tie it to event waits and screen
 * presents. The overlay surface, its dirty and blank flags and its listener are globals shared by
 * all the tests here, so each test sets the flags it depends on first. Dirty means the picture
 * must be uploaded again; blank means it is already clear. The last test runs on a virtual clock
 * with scripted keys, so its waits can be measured exactly.
 */
#include <gtest/gtest.h>

#include "base/game_clock.h"
#include "view3d/view3d.h"
#include "window/raster.h"
#include "window/screen.h"

namespace {

SDL_Color pixel(int x, int y) { return raster::get_pixel(view3d::overlay.get(), x, y); }

TEST(Overlay, a_new_one_is_opaque_black_and_dirty_and_painting_and_clearing_keep_the_flags) {
    // Both flags start at the opposite of what is expected, so the checks prove that new_overlay
    // sets them.
    view3d::overlay_dirty = false;
    view3d::overlay_blank = true;
    auto s = view3d::new_overlay({40, 30});
    EXPECT_EQ(s->w, 40);
    EXPECT_EQ(pixel(5, 5).a, 255);
    EXPECT_EQ(pixel(5, 5).r, 0);
    EXPECT_TRUE(view3d::overlay_dirty);
    EXPECT_FALSE(view3d::overlay_blank);

    view3d::overlay_dirty = false;  // as an upload leaves it
    view3d::clear_overlay();
    EXPECT_EQ(pixel(5, 5).a, 0);
    EXPECT_TRUE(view3d::overlay_blank);
    EXPECT_TRUE(view3d::overlay_dirty);
    // A second clear with nothing painted in between neither fills nor dirties.
    view3d::overlay_dirty = false;
    // Painted straight onto the surface without calling painted(), so the overlay still counts as
    // blank. The pixel surviving the next clear shows that the fill was skipped, and once
    // painted() is called the same clear removes it.
    raster::set_pixel(view3d::overlay.get(), 1, 1, {9, 9, 9, 255});
    view3d::clear_overlay();
    EXPECT_FALSE(view3d::overlay_dirty);
    EXPECT_EQ(pixel(1, 1).a, 255);
    view3d::painted();
    EXPECT_TRUE(view3d::overlay_dirty);
    EXPECT_FALSE(view3d::overlay_blank);
    view3d::clear_overlay();
    EXPECT_EQ(pixel(1, 1).a, 0);
}

TEST(Overlay, a_resize_stretches_the_picture_keeps_blank_and_tells_the_listener) {
    int told = 0;
    std::shared_ptr<SDL_Surface> given;
    // The lambda holds references to this test's locals, so it must be taken off again before the
    // test returns.
    view3d::overlay_listener = [&](std::shared_ptr<SDL_Surface> s) {
        ++told;
        given = s;
    };
    view3d::overlay.reset();
    view3d::resize_overlay({8, 6});  // before any overlay: transparent
    EXPECT_EQ(told, 1);
    EXPECT_EQ(given, view3d::overlay);
    EXPECT_EQ(pixel(3, 3).a, 0);

    view3d::new_overlay({20, 10});
    raster::fill(view3d::overlay.get(), {200, 40, 10, 255});
    // Lowered after the fill so that the check further down sees only what the resize does.
    view3d::overlay_dirty = false;
    view3d::resize_overlay({40, 30});
    EXPECT_EQ(view3d::overlay->w, 40);
    EXPECT_EQ(pixel(20, 15).r, 200);
    EXPECT_EQ(pixel(20, 15).a, 255);
    EXPECT_TRUE(view3d::overlay_dirty);

    view3d::clear_overlay();
    view3d::resize_overlay({10, 10});
    EXPECT_TRUE(view3d::overlay_blank);
    EXPECT_EQ(pixel(5, 5).a, 0);
    view3d::resize_overlay({1, 1});
    EXPECT_EQ(view3d::overlay->w, 1);
    view3d::overlay_listener = nullptr;
}

TEST(WrappedEvents, the_wait_returns_a_key_that_comes_in_time_else_nothing_and_installs_once) {
    game_clock::use_virtual_clock();
    events::ScriptedSource& keys = events::use_scripted_source();
    // The key comes 0.3 s in, inside the 500 ms wait, so the wait must end early, at 0.3.
    keys.at(0.3).press(SDLK_x);
    view3d::idle();  // no engine: nothing to step
    view3d::install_hooks();
    view3d::install_hooks();
    ASSERT_TRUE(view3d::hooks_installed());
    const events::Event first = events::wait(500);
    EXPECT_EQ(first.type, events::Type::key_down);
    EXPECT_EQ(first.key, SDLK_x);
    EXPECT_NEAR(game_clock::now(), 0.3, 0.01);
    // Takes the release that follows the press; left in the queue, it would end the next wait,
    // which has to run its full half second.
    events::wait(-1);  // the key-up
    const double before = game_clock::now();
    EXPECT_EQ(events::wait(500).type, events::Type::none);
    EXPECT_NEAR(game_clock::now() - before, 0.5, 0.01);
    // A negative timeout polls once.
    const double polled_at = game_clock::now();
    EXPECT_EQ(events::wait(-5).type, events::Type::none);
    EXPECT_DOUBLE_EQ(game_clock::now(), polled_at);

    // The present marks the overlay painted and nothing else.
    view3d::new_overlay({4, 4});
    view3d::overlay_dirty = false;
    screen::present();
    EXPECT_TRUE(view3d::overlay_dirty);
    view3d::uninstall_hooks();
    view3d::uninstall_hooks();
    EXPECT_FALSE(view3d::hooks_installed());
    // With the hooks gone, a present must leave the flag down.
    view3d::overlay_dirty = false;
    screen::use_headless();
    screen::present();
    EXPECT_FALSE(view3d::overlay_dirty);
}

}  // namespace
