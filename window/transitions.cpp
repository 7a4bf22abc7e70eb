/*
 * Plays the animations for the start of a fight, defeat and victory, each returning only once its
 * closing pause is over. They share timed_phase, which turns clock ticks into a progress that ends
 * at 1 and presents after each call of the frame callback. Effects that blend over the old picture
 * start from a copy of it, so blends do not pile up. The fight has two forms, chosen by use_3d:
 * one blots out the picture itself, the other lays a veil of varying opacity over the 3D scene.
 */
#include <algorithm>
#include <cmath>

#include "base/game_clock.h"
#include "window/events.h"
#include "window/window.h"
#include "window/screen.h"

namespace window {

namespace {

constexpr SDL_Color fade_black{0, 0, 0, 255};

// Clamps before narrowing, so a value past either end saturates instead of wrapping round: the
// victory flash at 160 of its 150 ms asks for about -17 and gets 0.
Uint8 opacity(double value) {
    return static_cast<Uint8>(std::clamp(static_cast<int>(value), 0, 255));
}

// Runs one timed phase on the transition's frame clock. Each frame pumps the event queue
// without reading it, then counts the tick; the first tick counts from the phase's own start, so
// no earlier phase or pause adds to it. The last frame always has progress 1.
template <class Frame>
void timed_phase(game_clock::FrameClock& clock, int length_ms, double fps, Frame frame) {
    clock.tick();
    long long elapsed = 0;
    // A length of zero or less draws no frame, so the division below never meets a zero.
    while (elapsed < length_ms) {
        events::pump();
        elapsed += clock.tick(fps);
        // The last tick may overshoot. With 16 ms frames a 900 ms phase ends at elapsed 912:
        // progress is held at 1, but elapsed is passed on as it is, and a callback that uses it
        // must limit its own result.
        double progress = std::min(1.0, static_cast<double>(elapsed) / length_ms);
        frame(elapsed, progress);
        screen::present();
    }
}

// The word's left edge as it sweeps from just beyond the right edge to just beyond the left.
int sweep_x(int win_w, int word_w, double progress) {
    // For a window of 1200 and a word of 400: progress 0 gives 1200, 0.5 gives 400 (centred) and 1
    // gives -400.
    return static_cast<int>(win_w + (-word_w - win_w) * progress);
}

void fight_flat(SDL_Surface* win, game_clock::FrameClock& clock) {
    const int w = win->w, h = win->h;
    raster::Surface start = raster::copy(win);
    for (int i = 0; i < 10; ++i) {
        // Mosaic blocks grow from about 4 pixels to 40: a width of 1200 shrinks to 300 on the
        // first step and 30 on the last. The lower limits of 1 keep a tiny window from asking for
        // an empty surface.
        int factor = std::max(1, static_cast<int>((i + 1) / 10.0 * 40));
        int small_w = std::max(1, w / factor), small_h = std::max(1, h / factor);
        // Always from the untouched starting picture: averaging, then hard-edged enlarging,
        // gives the mosaic without drawing any block by hand.
        raster::Surface small = raster::smooth_scale(start.get(), small_w, small_h);
        raster::Surface darken = raster::make_surface(small_w, small_h, false);
        // Opacity rises from 25 on the first step to 255 on the tenth. The veil goes on the small
        // picture, so it is enlarged together with the blocks.
        raster::set_alpha(darken.get(), opacity(255.0 * (i + 1) / 10));
        raster::blit(small.get(), darken.get(), 0, 0);
        raster::Surface pixelated = raster::scale(small.get(), w, h);
        raster::blit(win, pixelated.get(), 0, 0);
        screen::present();
        events::pump();
        clock.tick(20);
    }
    raster::fill(win, fade_black);
    screen::present();

    raster::Surface word = raster::render_text(get_font(120), "FIGHT!", SDL_Color{200, 0, 0, 255});
    int y = h / 2 - word->h / 2;
    timed_phase(clock, 900, 60, [&](long long, double progress) {
        raster::fill(win, fade_black);
        raster::blit(win, word.get(), sweep_x(w, word->w, progress), y);
    });
    // The word has ended wholly past the left edge, so this holds on plain black.
    do_wait(250);
}

// Lowers fight_transition however the darkening ends.
struct FightFlagGuard {
    FightFlagGuard() { fight_transition = true; }
    ~FightFlagGuard() { fight_transition = false; }
    // A copy's destructor would lower the flag while the first guard still stands.
    FightFlagGuard(const FightFlagGuard&) = delete;
    FightFlagGuard& operator=(const FightFlagGuard&) = delete;
};

void fight_3d(SDL_Surface* win, game_clock::FrameClock& clock) {
    const int w = win->w, h = win->h;
    {
        // The scope takes in the 150 ms hold, so the flag falls only once the last veil, at
        // opacity 255, has been presented.
        FightFlagGuard guard;
        for (int i = 0; i < 12; ++i) {
            raster::fill(win, SDL_Color{0, 0, 0, opacity(255.0 * (i + 1) / 12)});
            screen::present();
            events::pump();
            clock.tick(24);
        }
        do_wait(150);
    }
    // The 3D view brings its combat scene up behind the still opaque veil from here on.
    raster::Surface word = raster::render_text(get_font(120), "FIGHT!", SDL_Color{210, 20, 20, 255});
    raster::Surface shadow = raster::render_text(get_font(120), "FIGHT!", fade_black);
    int y = h / 2 - word->h / 2 - h / 6;
    timed_phase(clock, 1100, 60, [&](long long, double progress) {
        // The veil clears in the first quarter of the sweep: opacity is 255 at progress 0, 127 at
        // 0.125 and 0 from 0.25 on.
        raster::fill(win, SDL_Color{0, 0, 0, opacity(std::max(0.0, 255 * (1 - 4 * progress)))});
        int x = sweep_x(w, word->w, progress);
        raster::blit(win, shadow.get(), x + 6, y + 6);
        raster::blit(win, word.get(), x, y);
    });
    do_wait(250);
}

}  // namespace

void play_fight_transition() {
    // This pointer is used until the animation ends, so nothing run meanwhile, idle hooks
    // included, may replace the drawing surface.
    SDL_Surface* win = screen::game_window();
    game_clock::FrameClock clock;
    if (use_3d)
        fight_3d(win, clock);
    else
        fight_flat(win, clock);
}

void play_game_over_transition() {
    constexpr SDL_Color blood_red{120, 0, 0, 255};
    // The final hold gets what the other parts leave of the budget: 10000 - 2500 - 1200 - 500 -
    // 300 = 5500 ms.
    constexpr int total_budget = 10000, cloud_ms = 2500, drop_ms = 1200, hold_ms = 500, flip_ms = 300;
    // Fixed from the nominal lengths, so a phase that overran lengthens the whole.
    constexpr int remaining = total_budget - cloud_ms - drop_ms - hold_ms - flip_ms;

    SDL_Surface* win = screen::game_window();
    const int w = win->w, h = win->h;
    raster::Surface start = raster::copy(win);
    game_clock::FrameClock clock;

    raster::Surface red = raster::make_surface(w, h, false);
    raster::fill(red.get(), blood_red);
    timed_phase(clock, cloud_ms, 30, [&](long long elapsed, double) {
        raster::Surface frame = raster::copy(start.get());
        // Tints a fresh copy of the old picture each frame; blending onto the window's own surface
        // again and again would redden it faster than the opacity says. At 1250 ms opacity is 127.
        raster::set_alpha(red.get(), opacity(std::min(255.0, 255.0 * elapsed / cloud_ms)));
        raster::blit(frame.get(), red.get(), 0, 0);
        raster::blit(win, frame.get(), 0, 0);
    });
    raster::fill(win, blood_red);
    screen::present();

    TTF_Font* font = get_font(100);
    raster::Surface black_text = raster::render_text(font, "GAME OVER", fade_black);
    int text_x = w / 2 - black_text->w / 2;
    int target_y = h / 2 - black_text->h / 2;
    int start_y = -black_text->h;
    timed_phase(clock, drop_ms, 60, [&](long long, double progress) {
        // The fall slows as it lands: at half the time the text has covered 1 - 0.125 = 0.875 of
        // the way.
        double eased = 1 - std::pow(1 - progress, 3);
        raster::fill(win, blood_red);
        raster::blit(win, black_text.get(), text_x, static_cast<int>(start_y + (target_y - start_y) * eased));
    });
    raster::fill(win, blood_red);
    raster::blit(win, black_text.get(), text_x, target_y);
    screen::present();
    do_wait(hold_ms);

    raster::Surface red_text = raster::render_text(font, "GAME OVER", blood_red);
    timed_phase(clock, flip_ms, 60, [&](long long, double progress) {
        // Fades a background channel to 0: red's 120 is 60 at half progress, which is when the
        // text changes from black to red. Both texts share a font and wording, so one position
        // serves both.
        auto channel = [&](Uint8 from) {
            return static_cast<Uint8>(static_cast<int>(from + (0 - from) * progress));
        };
        raster::fill(win, SDL_Color{channel(blood_red.r), channel(blood_red.g), channel(blood_red.b), 255});
        raster::blit(win, progress < 0.5 ? black_text.get() : red_text.get(), text_x, target_y);
    });
    raster::fill(win, fade_black);
    raster::blit(win, red_text.get(), text_x, target_y);
    screen::present();
    if (remaining > 0) do_wait(remaining);
}

void play_victory_transition() {
    constexpr int flash_ms = 150, pop_ms = 400;
    constexpr SDL_Color navy{10, 10, 40, 255};
    constexpr SDL_Color gold{255, 200, 60, 255};

    SDL_Surface* win = screen::game_window();
    const int w = win->w, h = win->h;
    raster::Surface start = raster::copy(win);
    game_clock::FrameClock clock;

    raster::Surface white = raster::make_surface(w, h, false);
    raster::fill(white.get(), SDL_Color{255, 255, 255, 255});
    timed_phase(clock, flash_ms, 60, [&](long long elapsed, double) {
        raster::Surface frame = raster::copy(start.get());
        raster::set_alpha(white.get(), opacity(255 * (1 - static_cast<double>(elapsed) / flash_ms)));
        raster::blit(frame.get(), white.get(), 0, 0);
        raster::blit(win, frame.get(), 0, 0);
    });

    raster::Surface full_text = raster::render_text(get_font(110), "VICTORY!", gold);
    const int full_w = full_text->w, full_h = full_text->h;
    const int cx = w / 2, cy = h / 2;
    timed_phase(clock, pop_ms, 60, [&](long long, double progress) {
        // Grows fast, then slower: progress 0.25 gives 0.575, full size comes at about 0.76, and
        // the end is 1.15. The floor of 0.05 keeps the first frames from vanishing.
        double scale = std::max(0.05, std::min(1.15, 1.15 * std::sqrt(progress)));
        int sw = std::max(1, static_cast<int>(full_w * scale));
        int sh = std::max(1, static_cast<int>(full_h * scale));
        raster::Surface scaled = raster::smooth_scale(full_text.get(), sw, sh);
        raster::fill(win, navy);
        raster::blit(win, scaled.get(), cx - sw / 2, cy - sh / 2);
    });
    raster::fill(win, navy);
    // Drops the text from 1.15 back to its natural size, which completes the pop, and uses the
    // unscaled rendering.
    raster::blit(win, full_text.get(), cx - full_w / 2, cy - full_h / 2);
    screen::present();
    do_wait(800);
}

}  // namespace window
