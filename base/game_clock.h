// The game's one source of time: monotonic seconds, the millisecond tick count, sleeps, the frame
// clock every blocking loop paces itself with, and the wall clock. Tests switch to a virtual clock,
// on which a sleep moves time forward at once, so a long timed sequence runs in microseconds.
// Called from the main thread; now(), wall_time() and the waits are also safe on other threads.
// Defined in base/game_clock.cpp.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace game_clock {

// Seconds on a monotonic clock, counted from the start of the process (or from the switch to the
// virtual clock). Use it for every duration and deadline of the game.
double now();

// Whole milliseconds since the start, like the window library's tick count.
std::int64_t ticks_ms();

// Seconds since the Unix epoch: the clock behind the game's "wall clock" times (held-turn repeats,
// log rate limits, date stamps). On the virtual clock it starts at the chosen epoch and moves
// with now().
double wall_time();

// A calendar date of the computer's local time zone.
struct LocalDate {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    bool operator==(const LocalDate&) const = default;
};

// Today's local date, from wall_time() (so on the virtual clock it follows the chosen epoch),
// unless a test has pinned one.
LocalDate local_date();
// Pins the date local_date() gives, so a test can be on any day; nothing unpins it.
void set_local_date(std::optional<LocalDate> date);

// Blocks the calling thread for `seconds`; zero or less returns at once. On the virtual clock
// the time moves forward by `seconds` without waiting, whichever thread sleeps, so background
// threads wait with wait_until below instead.
void sleep(double seconds);

// Paces a loop like the window library's frame clock: tick(fps) sleeps until 1/fps s have passed
// since the previous tick (since construction for the first one) and returns the whole
// milliseconds since that previous tick. A tick of 0 fps (or less) does not wait.
class FrameClock {
  public:
    FrameClock();
    int tick(double fps = 0.0);
    // The milliseconds the last tick returned.
    int get_time() const { return last_ms_; }

  private:
    double last_tick_;
    int last_ms_ = 0;
};

// Switches the whole process to virtual time: now() restarts at 0 and wall_time() at
// `wall_epoch`. Meant for tests, called before anything measures time.
void use_virtual_clock(double wall_epoch = 1'700'000'000.0);
bool is_virtual();
// The virtual clock and a pinned date last the process; this puts back the real clock and the
// real date, as a fresh process has them.
void reset();

// Moves virtual time forward (no effect on the real clock) and wakes the threads waiting on it.
void advance(double seconds);

// Waits on `cv` until `ready()` is true or now() reaches `deadline`; returns ready(). `lock`
// must hold the mutex that guards what ready() reads. On the real clock this is
// cv.wait_until; on the virtual clock the waiter also wakes whenever virtual time moves, so a
// worker's timeout measured with now() expires when the main thread's sleeps pass it.
// Waits on real-world work (a child process, a network reply) should use real time instead.
bool wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, double deadline,
                const std::function<bool()>& ready);

// wait_until with a deadline `seconds` from now.
bool wait_for(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, double seconds,
              const std::function<bool()>& ready);

}  // namespace game_clock
