/*
 * Plays the fight, game-over and victory transitions on a virtual clock and a headless screen,
 * then judges them by the frames presented, their times and the total length. The fixture paints a
 * known pattern and queues one key press before each test, and most tests end by checking that the
 * press is still queued. Whole frames are copied by a recorder that must exist before the
 * transition starts, while the 3D tests install their own present hook, as they need the fight
 * flag and the overlay's alpha at each frame.
 */
#include <gtest/gtest.h>

#include "window/window.h"
#include "window_test_support.h"

namespace {

using test_support::anything_drawn;
using test_support::same_colour;

using test_support::black;
constexpr SDL_Color blood_red{120, 0, 0, 255};

// A small window keeps the recorded frames cheap.
constexpr int W = 240;
constexpr int H = 180;

class Transitions : public ::testing::Test {
  protected:
    // The doubles go in before anything is painted, since they set up the headless window that the
    // pattern is drawn on.
    void SetUp() override {
        keys = &test_support::use_doubles(W, H);
        // A fine pattern, so that blocks and blending show.
        SDL_Surface* win = screen::game_window();
        // The two colours alternate like a chessboard, so the mean red is (250 + 50) / 2 = 150,
        // which the first-frame check of the flat fight relies on.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                raster::set_pixel(win, x, y,
                                  (x + y) % 2 ? SDL_Color{250, 250, 250, 255} : SDL_Color{50, 150, 250, 255});
        start = raster::copy(win);
        // A key pressed just as the transition begins must still be there after it.
        keys->press(SDLK_SPACE);
    }
    // Fetches the pending events from the queue, so it comes last in a test. The ASSERT leaves
    // this helper before front() could be called on an empty list.
    void expect_key_still_queued() {
        std::vector<events::Event> pending = events::get();
        ASSERT_FALSE(pending.empty());
        EXPECT_EQ(pending.front().type, events::Type::key_down);
        EXPECT_EQ(pending.front().key, SDLK_SPACE);
    }
    events::ScriptedSource* keys = nullptr;
    raster::Surface start;
    test_support::GameFolder folder;
};

// Compares each pixel with the top left one of its block. Only whole blocks count: a strip
// narrower than `block` at the right or bottom is skipped, and a block larger than the picture
// gives true. 240 by 180 divides evenly by both 4 and 20, so nothing is skipped here.
bool uniform_blocks(const SDL_Surface* s, int block) {
    for (int y = 0; y + block <= s->h; y += block)
        for (int x = 0; x + block <= s->w; x += block) {
            SDL_Color first = raster::get_pixel(s, x, y);
            for (int dy = 0; dy < block; ++dy)
                for (int dx = 0; dx < block; ++dx)
                    if (!same_colour(raster::get_pixel(s, x + dx, y + dy), first)) return false;
        }
    return true;
}

TEST_F(Transitions, the_flat_fight_pixelates_to_black_then_sweeps_the_word_in_about_1_65_s) {
    test_support::FrameRecorder rec;
    double t0 = game_clock::now();
    window::play_fight_transition();
    double took = game_clock::now() - t0;
    // The lower bound allows 5 ms for rounding, the upper one a few frames of overshoot.
    EXPECT_GE(took, 1.645);
    EXPECT_LT(took, 1.65 + 0.06);
    EXPECT_FALSE(window::fight_transition);

    const auto& f = rec.frames();
    ASSERT_GT(f.size(), 12u);
    // First frame: 4 px blocks, about a tenth darker than the picture's mean brightness.
    EXPECT_TRUE(uniform_blocks(f[0].get(), 4));
    SDL_Color block = raster::get_pixel(f[0].get(), 0, 0);
    // 150 * 230 / 255 is about 135.3, so a red of 133 to 138 passes.
    EXPECT_NEAR(block.r, 150 * (255 - 25) / 255.0, 3);
    // 4 px on frame 0 and 20 px on frame 4 fit a block that grows by 4 px a frame.
    EXPECT_TRUE(uniform_blocks(f[4].get(), 20));
    EXPECT_FALSE(anything_drawn(f[9].get(), SDL_Rect{0, 0, W, H}, black));
    EXPECT_FALSE(anything_drawn(f[10].get(), SDL_Rect{0, 0, W, H}, black));
    // The pixelation runs at 20 frames a second.
    EXPECT_NEAR(rec.times()[9] - rec.times()[0], 9 * 0.05, 0.01);

    // The sweep: the word enters at the right and has left at the left on its last frame.
    EXPECT_FALSE(anything_drawn(f[11].get(), SDL_Rect{0, 0, W - 40, H}, black));
    // The check above leaves out the rightmost 40 columns, where the word may already show on
    // frame 11. It need not show there yet, so one hit in the first five sweep frames is enough.
    bool entering = false;
    for (size_t i = 11; i < 16; ++i)
        entering |= anything_drawn(f[i].get(), SDL_Rect{W - 60, 0, 60, H}, black);
    EXPECT_TRUE(entering);
    EXPECT_FALSE(anything_drawn(f.back().get(), SDL_Rect{0, 0, W, H}, black));
    // The strip is 4 px wide, columns 118 to 121. A gap between letters may fall on it in some
    // frames, so a single frame with a letter there will do.
    bool word_seen_in_middle = false;
    for (size_t i = 11; i < f.size(); ++i)
        word_seen_in_middle |= anything_drawn(f[i].get(), SDL_Rect{W / 2 - 2, 0, 4, H}, black);
    EXPECT_TRUE(word_seen_in_middle);
    // Measured from frame 10, the last black one before the sweep: 0.9 s less 1 ms of tolerance.
    EXPECT_GE(rec.times().back() - rec.times()[10], 0.899);

    expect_key_still_queued();
}

// Even the first 4 px block is larger than this 3 by 2 window, so a size divided by the block and
// rounded down would be 0.
TEST_F(Transitions, a_tiny_window_never_shrinks_below_one_pixel) {
    screen::set_mode(3, 2, screen::Mode::resizable);
    window::play_fight_transition();
    EXPECT_FALSE(anything_drawn(screen::game_window(), SDL_Rect{0, 0, 3, 2}, black));
}

TEST_F(Transitions, the_3d_fight_darkens_under_the_flag_then_lifts_the_veil_during_the_sweep) {
    window::use_3d = true;
    test_support::use_overlay(W, H);
    std::vector<bool> flag_at_frame;
    std::vector<Uint8> veil_at_frame;
    std::vector<double> time_at_frame;
    // The three lists grow together, so one index means the same frame in each. The alpha of the
    // corner pixel stands for the whole veil.
    screen::replace_present([&] {
        flag_at_frame.push_back(window::fight_transition);
        veil_at_frame.push_back(raster::get_pixel(screen::game_window(), 0, 0).a);
        time_at_frame.push_back(game_clock::now());
    });
    double t0 = game_clock::now();
    window::play_fight_transition();
    double took = game_clock::now() - t0;
    EXPECT_GE(took, 1.995);
    EXPECT_LT(took, 2.0 + 0.06);
    EXPECT_FALSE(window::fight_transition);

    ASSERT_GT(flag_at_frame.size(), 14u);
    // Step i is 255 * (i + 1) / 12 rounded down: 21.25 gives 21, 63.75 gives 63, and the twelfth
    // step reaches 255.
    const Uint8 darkening[] = {21, 42, 63, 85, 106, 127, 148, 170, 191, 212, 233, 255};
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(flag_at_frame[i]);
        EXPECT_EQ(veil_at_frame[i], darkening[i]);
    }
    // The sweep starts after the 150 ms pause; its first frame counts one frame time.
    EXPECT_FALSE(flag_at_frame[12]);
    // A straight fade from 255 to 0 over 0.275 s has come down to about 239.5 after one frame of
    // 1/60 s.
    EXPECT_NEAR(veil_at_frame[12], 240, 2);
    EXPECT_GE(time_at_frame[12] - time_at_frame[11], 0.15);
    // Frame 12 already counts one frame of the fade, so any frame more than 0.275 s after it must
    // be fully clear.
    for (size_t i = 12; i < veil_at_frame.size(); ++i)
        if (time_at_frame[i] - time_at_frame[12] > 0.275) {
            EXPECT_EQ(veil_at_frame[i], 0) << i;
        }
    expect_key_still_queued();
}

TEST_F(Transitions, an_error_while_darkening_lowers_the_fight_flag) {
    window::use_3d = true;
    test_support::use_overlay(W, H);
    int presents = 0;
    screen::replace_present([&] {
        // The third present falls within the twelve darkening frames, while the flag is up, so the
        // flag has to be lowered as the exception passes through.
        if (++presents == 3) throw std::runtime_error("lost the overlay");
    });
    EXPECT_THROW(window::play_fight_transition(), std::runtime_error);
    EXPECT_FALSE(window::fight_transition);
}

TEST_F(Transitions, game_over_clouds_red_drops_the_words_and_lasts_ten_seconds) {
    test_support::FrameRecorder rec;
    double t0 = game_clock::now();
    window::play_game_over_transition();
    double took = game_clock::now() - t0;
    EXPECT_GE(took, 9.995);
    EXPECT_LT(took, 10.0 + 0.1);

    const auto& f = rec.frames();
    // The first cloud frame is barely tinted; the last is fully red, like the plain red after it.
    SDL_Color first = raster::get_pixel(f[0].get(), 1, 0);
    // Pixel (1, 0) is one of the light ones, with a red of 250 that falls to 120 as the tint
    // grows, so above 230 means little tint.
    EXPECT_GT(first.r, 230);
    // Finds the first frame whose light pixel has exactly the final red, which ends the clouds.
    size_t last_cloud = 0;
    while (last_cloud < f.size() && !same_colour(raster::get_pixel(f[last_cloud].get(), 1, 0), blood_red))
        ++last_cloud;
    // The two frames after the last cloud are read below: the plain red one and the first of the
    // falling words.
    ASSERT_LT(last_cloud + 2, f.size());
    EXPECT_NEAR(rec.times()[last_cloud] - rec.times()[0], 2.5, 0.04);
    EXPECT_FALSE(anything_drawn(f[last_cloud].get(), SDL_Rect{0, 0, W, H}, blood_red));
    EXPECT_FALSE(anything_drawn(f[last_cloud + 1].get(), SDL_Rect{0, 0, W, H}, blood_red));

    // The words start wholly above the window.
    const raster::Surface& first_drop = f[last_cloud + 2];
    EXPECT_FALSE(anything_drawn(first_drop.get(), SDL_Rect{0, H / 3, W, H - H / 3}, blood_red));

    // Last picture: red words on black.
    const raster::Surface& last = f.back();
    EXPECT_TRUE(same_colour(raster::get_pixel(last.get(), 0, 0), black));
    // Looks along the middle row for one pixel of the exact red; blended letter edges do not
    // count.
    bool red_words = false;
    for (int x = 0; x < W && !red_words; ++x)
        red_words = same_colour(raster::get_pixel(last.get(), x, H / 2), blood_red);
    EXPECT_TRUE(red_words);
    expect_key_still_queued();
}

TEST_F(Transitions, victory_flashes_then_pops_the_word_on_navy_in_about_1_35_s) {
    constexpr SDL_Color navy{10, 10, 40, 255};
    constexpr SDL_Color sky{50, 150, 250, 255};
    screen::set_mode(800, 300, screen::Mode::resizable);
    // One plain colour replaces the pattern, so the corner pixel shows the flash alone and can be
    // compared exactly once it has faded.
    raster::fill(screen::game_window(), sky);
    test_support::FrameRecorder rec;
    double t0 = game_clock::now();
    window::play_victory_transition();
    double took = game_clock::now() - t0;
    EXPECT_GE(took, 1.345);
    EXPECT_LT(took, 1.35 + 0.06);

    const auto& f = rec.frames();
    // The flash never starts at full white and fades out fully by its last frame.
    SDL_Color first = raster::get_pixel(f[0].get(), 0, 0);
    // White at strength a over a red of 50 gives 50 + 205 * a, so these bounds ask for a flash
    // between about 73% and just under full.
    EXPECT_LT(first.r, 255);
    EXPECT_GT(first.r, 200);
    // The corner turns navy when the word's background comes in, which marks the end of the flash.
    size_t first_pop_frame = 0;
    while (first_pop_frame < f.size() &&
           !same_colour(raster::get_pixel(f[first_pop_frame].get(), 0, 0), navy))
        ++first_pop_frame;
    ASSERT_GT(first_pop_frame, 1u);
    // Leaves at least two frames after the first pop frame, so the last but one, read below, is a
    // later frame than the first.
    ASSERT_LT(first_pop_frame + 2, f.size());
    EXPECT_TRUE(same_colour(raster::get_pixel(f[first_pop_frame - 1].get(), 0, 0), sky));

    // The first pop frame shows a tiny word, the last a word larger than the settled one.
    auto word_width = [&](const SDL_Surface* s) {
        // With nothing drawn these starting values give a width of -s->w, which the check for at
        // least 1 px catches.
        int left = s->w, right = -1;
        for (int x = 0; x < s->w; ++x)
            for (int y = 0; y < s->h; ++y)
                if (!same_colour(raster::get_pixel(s, x, y), navy)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left + 1;
    };
    int first_pop = word_width(f[first_pop_frame].get());
    int settled = word_width(f.back().get());
    // The final frame holds the settled word, so the one before it is the last of the pop.
    int last_pop = word_width(f[f.size() - 2].get());
    EXPECT_GE(first_pop, 1);
    EXPECT_LT(first_pop, settled / 2);
    EXPECT_GE(last_pop, settled);
    EXPECT_TRUE(same_colour(raster::get_pixel(f.back().get(), 0, 0), navy));
    expect_key_still_queued();
}

}  // namespace
