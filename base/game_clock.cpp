#include "base/game_clock.h"
#include "base/state_record.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <set>
#include <thread>

namespace game_clock {

namespace {

using steady = std::chrono::steady_clock;

// A function-local start point, so a reading during another unit's static set-up is safe.
steady::time_point process_start() {
    static const steady::time_point start = steady::now();
    return start;
}
// Counts from the program's load rather than from the first reading.
[[maybe_unused]] const steady::time_point start_at_load = process_start();

std::atomic<bool> virtual_mode{false};
// Virtual time in nanoseconds, so advancing and reading need no lock.
std::atomic<std::int64_t> virtual_ns{0};
std::atomic<double> virtual_wall_epoch{0.0};

std::mutex date_mutex;
std::optional<LocalDate> pinned_date;

// Condition variables of threads waiting on virtual time; advance() wakes them.
std::mutex waiters_mutex;
std::set<std::condition_variable*> waiters;

// The longest a virtual-time waiter sleeps between looks at the clock, in case it registered
// just after an advance() had notified the others.
constexpr auto virtual_wait_slice = std::chrono::milliseconds(2);

double real_now() {
    return std::chrono::duration<double>(steady::now() - process_start()).count();
}

std::int64_t to_ns(double seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * 1e9));
}

struct WaiterRegistration {
    std::condition_variable* cv;
    explicit WaiterRegistration(std::condition_variable* c) : cv(c) {
        std::lock_guard lock(waiters_mutex);
        waiters.insert(cv);
    }
    ~WaiterRegistration() {
        std::lock_guard lock(waiters_mutex);
        waiters.erase(cv);
    }
};

}  // namespace

double now() {
    if (virtual_mode.load()) return static_cast<double>(virtual_ns.load()) / 1e9;
    return real_now();
}

std::int64_t ticks_ms() {
    return static_cast<std::int64_t>(std::floor(now() * 1000.0));
}

double wall_time() {
    if (virtual_mode.load()) return virtual_wall_epoch.load() + now();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

LocalDate local_date() {
    {
        std::lock_guard lock(date_mutex);
        if (pinned_date) return *pinned_date;
    }
    const auto t = static_cast<std::time_t>(std::floor(wall_time()));
    std::tm parts{};
    if (!localtime_r(&t, &parts)) return {};
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

void set_local_date(std::optional<LocalDate> date) {
    std::lock_guard lock(date_mutex);
    pinned_date = date;
}

void sleep(double seconds) {
    if (!(seconds > 0.0)) return;
    if (virtual_mode.load()) {
        advance(seconds);
        // Lets background threads (the speech worker) run while a test spins through virtual waits.
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

FrameClock::FrameClock() : last_tick_(now()) {}

int FrameClock::tick(double fps) {
    if (fps > 0.0) {
        double due = last_tick_ + 1.0 / fps;
        double t = now();
        if (t < due) sleep(due - t);
    }
    double t = now();
    // Differences of whole-millisecond readings, as the library's tick count gives them: ticks at
    // 60 fps return 16, 17, 17, ... and their sum never drifts from the time that passed.
    auto ms = static_cast<std::int64_t>(std::floor(t * 1000.0)) -
              static_cast<std::int64_t>(std::floor(last_tick_ * 1000.0));
    last_tick_ = t;
    last_ms_ = static_cast<int>(std::max<std::int64_t>(0, ms));
    return last_ms_;
}

void use_virtual_clock(double wall_epoch) {
    virtual_wall_epoch.store(wall_epoch);
    virtual_ns.store(0);
    virtual_mode.store(true);
}

void reset() {
    virtual_mode.store(false);
    virtual_ns.store(0);
    virtual_wall_epoch.store(0.0);
    set_local_date(std::nullopt);
}

bool is_virtual() {
    return virtual_mode.load();
}

void advance(double seconds) {
    if (!virtual_mode.load() || !(seconds > 0.0)) return;
    virtual_ns.fetch_add(to_ns(seconds));
    std::lock_guard lock(waiters_mutex);
    for (auto* cv : waiters) cv->notify_all();
}

bool wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, double deadline,
                const std::function<bool()>& ready) {
    if (!virtual_mode.load()) {
        auto point = process_start() +
                     std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(deadline));
        return cv.wait_until(lock, point, ready);
    }
    WaiterRegistration registration(&cv);
    while (!ready()) {
        if (now() >= deadline) return ready();
        cv.wait_for(lock, virtual_wait_slice);
    }
    return true;
}

bool wait_for(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, double seconds,
              const std::function<bool()>& ready) {
    return wait_until(cv, lock, now() + seconds, ready);
}

}  // namespace game_clock

namespace game_clock {
namespace {
const state_record::Register game_clock_process_state = GRAVINDOR_STATE(
    "game_clock::(anonymous namespace)::", Lasts::process, Stage::slots, [] { game_clock::reset(); }, virtual_mode, virtual_ns,
    virtual_wall_epoch, pinned_date);
const state_record::Register game_clock_kept_state = GRAVINDOR_STATE_KEPT(
    "game_clock::(anonymous namespace)::", "locks, and the threads now waiting on the virtual clock, which each take themselves off",
    date_mutex, waiters_mutex, waiters);
}  // namespace
}  // namespace game_clock
