/*
 * Checks the window layer: drawing goes to the game window's surface, and present() passes on a
 * finished frame and counts it. The first three cases run headless, where the last presented frame
 * can be read back, and the last opens a real SDL window under the dummy video driver. They also
 * cover changing the mode, swapping in another surface and replacing the present function.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "window/screen.h"

namespace {

// Reads one 32-bit pixel. The pitch is the row length in bytes and may include padding, so it is
// divided by 4 to step in pixels instead of using the width.
Uint32 pixel(SDL_Surface* s, int x, int y) {
    return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
}

}  // namespace

TEST(Screen, the_headless_window_keeps_what_was_presented) {
    screen::use_headless();
    SDL_Surface* win = screen::game_window();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->w, screen::design_width);
    EXPECT_EQ(win->h, screen::design_height);
    EXPECT_EQ(win->format->BytesPerPixel, 4);

    Uint32 blue = SDL_MapRGB(win->format, 42, 82, 190);
    SDL_FillRect(win, nullptr, blue);
    screen::present();
    EXPECT_EQ(screen::presented_frames(), 1);
    // Drawing after the present does not change the frame that was shown.
    SDL_Rect corner{0, 0, 10, 10};
    SDL_FillRect(win, &corner, SDL_MapRGB(win->format, 255, 255, 255));
    SDL_Surface* shown = screen::last_presented();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(pixel(shown, 5, 5), blue);
    EXPECT_EQ(pixel(shown, 600, 600), blue);
    // The window has the white corner while the shown frame is still blue, so the two cannot share
    // pixels.
    EXPECT_NE(pixel(win, 5, 5), blue);
}

TEST(Screen, a_new_mode_replaces_the_surface_everyone_reaches_through_the_accessor) {
    screen::use_headless(2560, 1440);
    EXPECT_EQ(screen::desktop_size(), (std::pair<int, int>{2560, 1440}));
    SDL_Surface* before = screen::game_window();
    // A mode change may replace the surface, so later code must use the new pointer or ask the
    // accessor again.
    SDL_Surface* after = screen::set_mode(1500, 1300, screen::Mode::resizable);
    EXPECT_EQ(screen::game_window(), after);
    EXPECT_EQ(after->w, 1500);
    EXPECT_EQ(after->h, 1300);
    EXPECT_EQ(screen::window_size(), (std::pair<int, int>{1500, 1300}));
    (void)before;

    auto overlay = screen::make_surface(1600, 972);
    screen::set_game_window(overlay);
    EXPECT_EQ(screen::game_window(), overlay.get());
}

TEST(Screen, the_presentation_slot_can_be_replaced) {
    screen::use_headless();
    int marks = 0;
    auto previous = screen::replace_present([&] { ++marks; });
    screen::present();
    screen::present();
    EXPECT_EQ(marks, 2);
    // The replacement runs instead of the usual function, so no frame was counted; calling the
    // returned one directly counts one.
    EXPECT_EQ(screen::presented_frames(), 0);
    previous();
    EXPECT_EQ(screen::presented_frames(), 1);
    // The slot outlives the case; the counter it points at does not.
    screen::replace_present(std::move(previous));
}

TEST(Screen, the_flat_window_opens_and_presents_under_the_dummy_driver) {
    // SDL picks its video driver when video starts, so this must be set before the window opens.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    screen::open_window("Gravindor: Return of the Brandkeep 0.10.0");
    ASSERT_NE(screen::sdl_window(), nullptr);
    EXPECT_FALSE(screen::is_headless());
    EXPECT_EQ(screen::title(), "Gravindor: Return of the Brandkeep 0.10.0");
    EXPECT_STREQ(SDL_GetWindowTitle(screen::sdl_window()), "Gravindor: Return of the Brandkeep 0.10.0");
    SDL_Surface* win = screen::game_window();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->w, 1200);
    SDL_FillRect(win, nullptr, SDL_MapRGB(win->format, 42, 82, 190));
    screen::present();
    EXPECT_EQ(screen::presented_frames(), 1);

    SDL_Surface* bigger = screen::set_mode(1500, 1300, screen::Mode::resizable);
    EXPECT_EQ(bigger->w, 1500);
    EXPECT_EQ(screen::window_size(), (std::pair<int, int>{1500, 1300}));
    screen::present();
    // The frame count carries on across the mode change.
    EXPECT_EQ(screen::presented_frames(), 2);
    screen::close();
    EXPECT_EQ(screen::game_window(), nullptr);
}
