/*
 * Checks the game clock, mostly on virtual time, which moves through sleep, advance and a frame
 * clock's tick, so long waits finish at once and readings can be compared closely. Each virtual
 * case switches that clock on first, which puts now() at zero; the real-clock case requires it to
 * be off. Two cases run a worker that waits on virtual time while the main thread either moves the
 * clock or meets the condition.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "base/game_clock.h"

namespace {

// The shape of the game's timed pause: tick at 60 fps until at least `ms` have passed.
int frames_to_wait(int ms, int& elapsed) {
    // A clock made here measures its first tick from this moment. One tick already covers 5 ms,
    // while a length of zero or less never enters the loop and counts no frames.
    game_clock::FrameClock clock;
    int frames = 0;
    elapsed = 0;
    while (elapsed < ms) {
        elapsed += clock.tick(60);
        ++frames;
    }
    return frames;
}

}  // namespace

TEST(Clock, sixty_fps_ticks_on_the_virtual_clock_average_a_sixtieth_without_drift) {
    game_clock::use_virtual_clock();
    game_clock::FrameClock clock;
    int total = 0;
    for (int i = 0; i < 60; ++i) {
        int ms = clock.tick(60);
        // A frame lasts 16.67 ms, so whole-millisecond readings must mix 16 and 17 for sixty of
        // them to add up to exactly 1000.
        EXPECT_TRUE(ms == 16 || ms == 17) << ms;
        total += ms;
    }
    EXPECT_EQ(total, 1000);
    EXPECT_NEAR(game_clock::now(), 1.0, 1e-6);
    EXPECT_EQ(game_clock::ticks_ms(), 1000);
}

TEST(Clock, first_tick_measures_from_construction_and_a_late_tick_does_not_sleep) {
    game_clock::use_virtual_clock();
    // Moving off zero first shows that the tick counts from construction: counted from the epoch
    // it would exceed 2000.
    game_clock::sleep(2.0);
    game_clock::FrameClock clock;
    game_clock::sleep(0.005);
    // Of the 16.67 ms frame 5 ms are already used, so the tick sleeps only the rest.
    EXPECT_EQ(clock.tick(60), 16);
    game_clock::sleep(0.5);
    double before = game_clock::now();
    EXPECT_EQ(clock.tick(60), 500);
    // Exact equality is right here, because a tick that is already late must not move the clock at
    // all.
    EXPECT_EQ(game_clock::now(), before);
    EXPECT_EQ(clock.get_time(), 500);
}

TEST(Clock, timed_pauses_last_whole_frames_and_at_least_their_length) {
    game_clock::use_virtual_clock();
    struct Case {
        int ms;
        int frames;
    };
    // 3000 ms at 60 fps is exactly 180 frames; 5 and 16 ms each fit in one.
    for (Case c : {Case{5, 1}, Case{16, 1}, Case{3000, 180}, Case{0, 0}, Case{-20, 0}}) {
        double start = game_clock::now();
        int elapsed = 0;
        EXPECT_EQ(frames_to_wait(c.ms, elapsed), c.frames) << c.ms;
        EXPECT_GE(elapsed, std::max(c.ms, 0));
        // Whole-millisecond readings may count a frame of 16.67 ms as 17.
        EXPECT_GE(game_clock::now() - start, c.ms / 1000.0 - 0.001);
        // A pause may overshoot by at most one frame; the last term absorbs floating-point error.
        EXPECT_LT(game_clock::now() - start, std::max(c.ms, 0) / 1000.0 + 1.0 / 60 + 1e-9);
    }
}

TEST(Clock, wall_time_moves_with_virtual_time_from_the_chosen_epoch) {
    game_clock::use_virtual_clock(1'000'000.0);
    EXPECT_DOUBLE_EQ(game_clock::wall_time(), 1'000'000.0);
    game_clock::sleep(0.4);
    game_clock::advance(0.22);
    EXPECT_NEAR(game_clock::wall_time(), 1'000'000.62, 1e-6);
    // A negative sleep must not turn time back, so 0.4 + 0.22 still stands.
    game_clock::sleep(-1.0);
    EXPECT_NEAR(game_clock::now(), 0.62, 1e-9);
}

TEST(Clock, real_frame_clock_sleeps_until_the_frame_is_due) {
    ASSERT_FALSE(game_clock::is_virtual());
    game_clock::FrameClock clock;
    double start = game_clock::now();
    int ms = clock.tick(200);
    // A frame at 200 fps is 5 ms. There is no upper bound, since a real sleep may run long.
    EXPECT_GE(game_clock::now() - start, 0.0045);
    EXPECT_GE(ms, 4);
}

TEST(Clock, a_worker_waiting_on_virtual_time_times_out_when_the_main_thread_sleeps_past_it) {
    game_clock::use_virtual_clock();
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    // -1 means still waiting, 0 timed out and 1 condition met; atomic because the main thread
    // polls it while the worker runs.
    std::atomic<int> outcome{-1};
    std::thread worker([&] {
        std::unique_lock lock(m);
        outcome = game_clock::wait_for(cv, lock, 15.0, [&] { return ready; }) ? 1 : 0;
    });
    // The worker must not give up while the virtual clock stands still.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(outcome.load(), -1);
    // Twenty steps of one second pass the 15 second limit, and the short real pauses give the
    // worker time to notice.
    for (int i = 0; i < 20 && outcome.load() == -1; ++i) {
        game_clock::sleep(1.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.join();
    EXPECT_EQ(outcome.load(), 0);
    EXPECT_GE(game_clock::now(), 15.0);
}

TEST(Clock, a_worker_waiting_on_virtual_time_wakes_when_its_condition_is_met) {
    game_clock::use_virtual_clock();
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    bool result = false;
    std::thread worker([&] {
        std::unique_lock lock(m);
        result = game_clock::wait_for(cv, lock, 5.0, [&] { return ready; });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    {
        // Changing the flag under the mutex keeps the worker from missing it between its check and
        // its wait.
        std::lock_guard lock(m);
        ready = true;
    }
    cv.notify_all();
    worker.join();
    EXPECT_TRUE(result);
    // Virtual time never moved, so only the condition can have ended the wait.
    EXPECT_EQ(game_clock::now(), 0.0);
}

TEST(Clock, the_local_date_follows_the_wall_clock_in_the_local_zone_until_pinned) {
    // Noon UTC on 31 December 2025 is that date in every zone from UTC-11 to UTC+11.
    setenv("TZ", "America/New_York", 1);
    tzset();
    game_clock::use_virtual_clock(1'767'182'400.0);
    EXPECT_EQ(game_clock::local_date(), (game_clock::LocalDate{2025, 12, 31}));
    game_clock::advance(12 * 3600.0);  // midnight UTC: still the 31st in New York
    EXPECT_EQ(game_clock::local_date(), (game_clock::LocalDate{2025, 12, 31}));
    // This is 06:00 UTC on 1 January, 01:00 in New York.
    game_clock::advance(6 * 3600.0);
    EXPECT_EQ(game_clock::local_date(), (game_clock::LocalDate{2026, 1, 1}));
    game_clock::set_local_date(game_clock::LocalDate{2024, 10, 31});
    EXPECT_EQ(game_clock::local_date(), (game_clock::LocalDate{2024, 10, 31}));
    // Clearing the pin returns to the date of the wall clock, which is still in 2026.
    game_clock::set_local_date(std::nullopt);
    EXPECT_EQ(game_clock::local_date(), (game_clock::LocalDate{2026, 1, 1}));
}
