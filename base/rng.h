// The shared random source for the game's unseeded choices (die rolls, encounter checks, picks):
// one std::mt19937_64, seeded from the system at start and by tests, safe on any thread. Draws
// use the fixed algorithms below, never the standard distributions, so a seed repeats on every
// compiler. Choices that must repeat numbers for a seed of their own use base/pyrandom.h.
// Defined in base/rng.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace rng {

// Restarts the generator from `value`.
void seed(std::uint64_t value);

// The next raw 64-bit output of the generator.
std::uint64_t next_u64();

// A whole number from a to b, both included (a <= b), each equally likely.
std::int64_t randint(std::int64_t a, std::int64_t b);

// A whole number from 0 to n - 1, each equally likely; n must be at least 1.
std::size_t below(std::size_t n);

// A fraction in [0, 1) with 53 random bits.
double random();

// a + (b - a) * random().
double uniform(double a, double b);

// True with probability p (random() < p): never for p <= 0, always for p >= 1.
bool chance(double p);

// One element, each equally likely; std::out_of_range for an empty list.
template <class T>
const T& choice(const std::vector<T>& items) {
    if (items.empty()) throw std::out_of_range("choice from an empty list");
    return items[below(items.size())];
}

// Shuffles in place, every order equally likely (Fisher-Yates from the back).
template <class T>
void shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[below(i)]);
}

// k distinct elements in the order drawn; std::invalid_argument when k exceeds the list.
template <class T>
std::vector<T> sample(const std::vector<T>& items, std::size_t k) {
    if (k > items.size()) throw std::invalid_argument("sample larger than the list");
    std::vector<std::size_t> pool(items.size());
    for (std::size_t i = 0; i < pool.size(); ++i) pool[i] = i;
    std::vector<T> out;
    out.reserve(k);
    for (std::size_t i = 0; i < k; ++i) {
        std::size_t j = i + below(pool.size() - i);
        std::swap(pool[i], pool[j]);
        out.push_back(items[pool[i]]);
    }
    return out;
}

}  // namespace rng
