// Idle hooks and the wait that keeps them running.
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/game_clock.h"
#include "speech/idlehooks.h"
#include "window/events.h"

namespace {

using events::Event;

// Not derived from std::exception, so a handler for std::exception does not match it. The hook
// pass has to let it through, unlike the runtime_error of the failing hook.
struct EndOfProgram {};

class IdleHooks : public ::testing::Test {
  protected:
    void SetUp() override {
        game_clock::use_virtual_clock();
        events::use_scripted_source();
    }
};

int plain_runs = 0;
void plain_hook() {
    ++plain_runs;
}

// A hook is known by the address it is added with. In the first pass only "a" and plain_hook run;
// the hook added under &b during that pass waits for the second, which gives {"a", "a", "late"}.
TEST_F(IdleHooks, run_in_order_once_each_and_never_inside_a_pass) {
    std::vector<std::string> order;
    int a = 0, b = 0;
    idlehooks::add_idle_hook(&a, [&] {
        order.push_back("a");
        idlehooks::run_idle_hooks();  // nested: returns at once
        // A wait normally runs the hooks itself, so inside a pass it must not start another one,
        // or this hook would call itself again without end.
        idlehooks::wait_for(0);
        idlehooks::add_idle_hook(&b, [&] { order.push_back("late"); });
    });
    idlehooks::add_idle_hook(plain_hook);
    // Adding the same function twice has no effect, so plain_runs goes up by one in each pass.
    idlehooks::add_idle_hook(plain_hook);
    // The address &a is already taken, so the first function stays and this one is dropped.
    idlehooks::add_idle_hook(&a, [&] { order.push_back("duplicate"); });
    idlehooks::run_idle_hooks();
    EXPECT_EQ(order, (std::vector<std::string>{"a"}));
    EXPECT_EQ(plain_runs, 1);
    idlehooks::run_idle_hooks();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a", "late"}));
    EXPECT_EQ(plain_runs, 2);
}

TEST_F(IdleHooks, a_failing_hook_is_logged_each_pass_and_the_others_still_run) {
    int runs = 0;
    int a = 0, b = 0;
    idlehooks::add_idle_hook(&a, [] { throw std::runtime_error("boom"); });
    idlehooks::add_idle_hook(&b, [&] { ++runs; });
    testing::internal::CaptureStderr();
    idlehooks::run_idle_hooks();
    idlehooks::run_idle_hooks();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(log, "[idle] std::runtime_error: boom\n[idle] std::runtime_error: boom\n");
}

TEST_F(IdleHooks, the_end_of_the_program_inside_a_hook_ends_the_pass_and_reaches_the_caller) {
    int a = 0, b = 0, runs = 0;
    bool quit = true;
    idlehooks::add_idle_hook(&a, [&] {
        if (quit) throw EndOfProgram{};
    });
    idlehooks::add_idle_hook(&b, [&] { ++runs; });
    EXPECT_THROW(idlehooks::run_idle_hooks(), EndOfProgram);
    // The hook under &a comes first, so its exception ends the pass before this count can move.
    EXPECT_EQ(runs, 0);
    quit = false;
    idlehooks::run_idle_hooks();  // the running flag was cleared
    EXPECT_EQ(runs, 1);
}

TEST_F(IdleHooks, a_wait_runs_the_hooks_about_every_10_ms_until_its_time_is_up) {
    int runs = 0, a = 0;
    idlehooks::add_idle_hook(&a, [&] { ++runs; });
    double t0 = game_clock::now();
    // The wait takes milliseconds while the clock counts seconds, so 100 becomes 0.1. Steps of 10
    // ms give about 10 passes, and the upper limit of 12 leaves room for one at either end.
    EXPECT_FALSE(idlehooks::wait_for(100));
    EXPECT_GE(game_clock::now() - t0, 0.1 - 1e-6);
    EXPECT_GE(runs, 10);
    EXPECT_LE(runs, 12);
    runs = 0;
    EXPECT_FALSE(idlehooks::wait_for(0));
    EXPECT_FALSE(idlehooks::wait_for(-5));
    // A wait of zero or less still makes one pass before it returns, so the two calls count two.
    EXPECT_EQ(runs, 2);
}

TEST_F(IdleHooks, a_skippable_wait_takes_the_key_downs_and_leaves_the_rest) {
    events::post(Event::key_up(SDLK_a));
    events::post(Event::key_down(SDLK_b));
    events::post(Event::quit());
    events::post(Event::key_down(SDLK_c));
    // Both key-downs are consumed, not just the one that ended the wait, so that neither reaches
    // the game afterwards.
    EXPECT_TRUE(idlehooks::wait_for(1000, true));
    // What is left, the close request in a read of its own.
    std::vector<Event> left = events::get();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].type, events::Type::key_up);
    left = events::get();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].type, events::Type::quit);
}

TEST_F(IdleHooks, a_key_during_a_wait_that_cannot_be_skipped_stays_queued) {
    // The press comes 0.05 s into a wait of 0.2 s, so it arrives while the wait is running and not
    // before it.
    events::use_scripted_source().after(0.05).press(SDLK_x);
    EXPECT_FALSE(idlehooks::wait_for(200));
    std::vector<Event> left = events::get(events::Type::key_down);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].key, SDLK_x);
}

}  // namespace
