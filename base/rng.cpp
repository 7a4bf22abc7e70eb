#include "base/rng.h"
#include "base/state_record.h"

#include <limits>
#include <mutex>
#include <random>

namespace rng {

namespace {

// The game draws on the main thread, but a lock costs little and keeps a stray draw from
// another thread from corrupting the generator's state.
std::mutex generator_mutex;

// Seeded from the device, as every fresh process is.
std::mt19937_64 fresh_engine() {
    std::random_device device;
    std::uint64_t value = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return std::mt19937_64(value);
}

// Made on first use, which may come before this file's statics are made; made by them at the latest.
// A case seeds it for what it draws; the next one starts from a device's seed again.
std::mt19937_64& generator() {
    static std::mt19937_64 engine = fresh_engine();
    [[maybe_unused]] static const state_record::Register engine_state =
        GRAVINDOR_STATE("rng::(anonymous namespace)::generator()::", Lasts::process, Stage::reports,
                        [] { engine = fresh_engine(); }, engine);
    return engine;
}
const bool generator_made = (generator(), true);

// A uniform value in [0, range) by rejection: outputs in the short last block are drawn again,
// so every value is equally likely.
std::uint64_t draw_below(std::uint64_t range) {
    const std::uint64_t limit =
        std::numeric_limits<std::uint64_t>::max() - (std::numeric_limits<std::uint64_t>::max() % range);
    for (;;) {
        std::uint64_t x = next_u64();
        if (x < limit) return x % range;
    }
}

}  // namespace

void seed(std::uint64_t value) {
    std::lock_guard lock(generator_mutex);
    generator().seed(value);
}

std::uint64_t next_u64() {
    std::lock_guard lock(generator_mutex);
    return generator()();
}

std::int64_t randint(std::int64_t a, std::int64_t b) {
    if (b < a) throw std::invalid_argument("randint with an empty range");
    std::uint64_t span = static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
    if (span == std::numeric_limits<std::uint64_t>::max()) return static_cast<std::int64_t>(next_u64());
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + draw_below(span + 1));
}

std::size_t below(std::size_t n) {
    if (n == 0) throw std::invalid_argument("below(0)");
    return static_cast<std::size_t>(draw_below(n));
}

double random() {
    return static_cast<double>(next_u64() >> 11) * 0x1.0p-53;
}

double uniform(double a, double b) {
    return a + (b - a) * random();
}

bool chance(double p) {
    return random() < p;
}

}  // namespace rng

namespace rng {
namespace {
const state_record::Register rng_kept_state =
    GRAVINDOR_STATE_KEPT("rng::(anonymous namespace)::", "a lock, which nothing may reset while it could be held", generator_mutex);
}  // namespace
}  // namespace rng
