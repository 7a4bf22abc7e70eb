/*
 * Checks the title cards by drawing them into the game window and reading pixels back. Expected
 * positions are worked out from the window centre and the measured font heights, so the tests
 * follow the font in use. The window, its size and the frame count are shared with the drawing
 * code: a new card replaces the previous picture, so one that is needed later has to be copied
 * first. The prompt card also takes an elapsed time, which sets the brightness of its pulsing
 * line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "window/window.h"
#include "window_test_support.h"

namespace {

using test_support::anything_drawn;
using test_support::same_colour;

using test_support::black;

// The folder supplies the font and logo files and is constructed before SetUp runs; a test may
// delete files from it without affecting the others.
class TitleCard : public ::testing::Test {
  protected:
    void SetUp() override { test_support::use_doubles(); }
    test_support::GameFolder folder;
};

// The brightest red value in the rows [top, top + h): on black, the fully covered glyph pixels
// of white text show its opacity.
int brightest(const SDL_Surface* s, int top, int h) {
    int best = 0;
    for (int y = top; y < top + h; ++y)
        for (int x = 0; x < s->w; ++x) best = std::max(best, int(raster::get_pixel(s, x, y).r));
    return best;
}

TEST_F(TitleCard, an_unknown_kind_is_a_plain_black_frame) {
    SDL_Surface* win = screen::game_window();
    // The window is first made almost black, so a card that forgot to clear it would be caught.
    raster::fill(win, SDL_Color{9, 9, 9, 255});
    window::render_title_card("credits");
    EXPECT_FALSE(anything_drawn(win, SDL_Rect{0, 0, win->w, win->h}, black));
    EXPECT_EQ(screen::presented_frames(), 1);
}

TEST_F(TitleCard, the_studio_card_centres_the_logo_above_its_caption) {
    window::render_title_card("studio");
    SDL_Surface* win = screen::game_window();
    // Logo 100 x 60 centred on (600, 560).
    int left = 600 - 50, top = 560 - 30;
    EXPECT_TRUE(same_colour(raster::get_pixel(win, left, top), test_support::logo_green));
    EXPECT_TRUE(same_colour(raster::get_pixel(win, left + 99, top + 59), test_support::logo_green));
    EXPECT_TRUE(same_colour(raster::get_pixel(win, left - 1, top), black));
    EXPECT_TRUE(same_colour(raster::get_pixel(win, left + 100, top + 60), black));
    // The caption starts 30 pixels below the logo, at 530 + 60 + 30 = 620, and the gap between
    // must stay black.
    int caption_top = top + 60 + 30;
    EXPECT_FALSE(anything_drawn(win, SDL_Rect{0, top + 60, 1200, 30}, black));
    EXPECT_TRUE(anything_drawn(win, SDL_Rect{0, caption_top, 1200, 40}, black));
    raster::Size caption = raster::text_size(window::get_font(36), "Mirthwick Blue Software presents");
    // Everything left of half the caption's width from the centre must be black, so a caption that
    // starts too far left fails.
    EXPECT_FALSE(anything_drawn(win, SDL_Rect{0, caption_top, 600 - caption.w / 2, 40}, black));
}

TEST_F(TitleCard, a_missing_logo_fails_the_studio_card) {
    std::filesystem::remove(folder.data("mirthwickBlue.png"));
    EXPECT_THROW(window::render_title_card("studio"), std::runtime_error);
    // The failure has to come before the frame is presented, so no half-drawn card is shown.
    EXPECT_EQ(screen::presented_frames(), 0);
}

TEST_F(TitleCard, the_prompt_card_lifts_the_title_sixty_pixels_and_pulses_below_it) {
    TTF_Font* title_font = window::get_font(60);
    int spacing = raster::line_height(title_font);
    int total_h = 2 * spacing;  // the title wraps after its third word
    // Two lines centred on y = 600 start one line height above it.
    int title_top = 600 - total_h / 2;

    window::render_title_card("title");
    // A copy is needed because the next card is drawn into the same game window.
    raster::Surface title = raster::copy(screen::game_window());
    window::render_title_card("prompt", 0);
    SDL_Surface* prompt = screen::game_window();

    EXPECT_FALSE(anything_drawn(title.get(), SDL_Rect{0, 0, 1200, title_top}, black));
    EXPECT_TRUE(anything_drawn(title.get(), SDL_Rect{0, title_top, 1200, spacing}, black));
    EXPECT_TRUE(anything_drawn(title.get(), SDL_Rect{0, title_top + spacing, 1200, spacing}, black));
    // Comparing with an offset of 60 shows that the title moves as a whole. Testing every third
    // column saves time, and ASSERT stops at the first mismatch instead of reporting thousands.
    for (int y = title_top; y < title_top + total_h; ++y)
        for (int x = 0; x < 1200; x += 3)
            ASSERT_TRUE(
                same_colour(raster::get_pixel(title.get(), x, y), raster::get_pixel(prompt, x, y - 60)))
                << x << "," << y;

    // The prompt begins 40 pixels below the lifted title, outside the rows compared above.
    int prompt_top = title_top - 60 + total_h + 40;
    int prompt_h = raster::line_height(window::get_font(30));
    EXPECT_NEAR(brightest(prompt, prompt_top, prompt_h), 187, 1);

    struct Case {
        double elapsed;
        int opacity;
    };
    // The values fit 187.5 + 67.5 * sin(elapsed / 300). At 150 pi the sine is 1, giving 255; at
    // 450 pi it is -1, giving 120; at 600 pi a full turn is complete and it is back at the
    // starting 187.
    for (Case c : {Case{150 * std::numbers::pi, 255}, Case{450 * std::numbers::pi, 120},
                   Case{600 * std::numbers::pi, 187}}) {
        window::render_title_card("prompt", c.elapsed);
        EXPECT_NEAR(brightest(screen::game_window(), prompt_top, prompt_h), c.opacity, 1) << c.elapsed;
    }
}

TEST_F(TitleCard, the_fonts_keep_their_size_in_a_small_window) {
    screen::set_mode(300, 300, screen::Mode::resizable);
    window::render_title_card("title");
    SDL_Surface* win = screen::game_window();
    int spacing = raster::line_height(window::get_font(60));
    // The first line is wider than the window and cut off at both sides, still centred.
    int top = 150 - spacing;
    // The strips are the outermost 12 pixels on each side, x 0 to 11 and 288 to 299. A title
    // shrunk to fit with a margin would leave them black.
    EXPECT_TRUE(anything_drawn(win, SDL_Rect{0, top, 12, spacing}, black));
    EXPECT_TRUE(anything_drawn(win, SDL_Rect{288, top, 12, spacing}, black));
}

}  // namespace
