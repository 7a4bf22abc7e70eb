// Seeds of the game's random source picked for what their first draw gives, so a test can steer
// one roll of the real source.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/rng.h"
#include "window/window.h"

namespace test_seeds {

// The first seed after 0 whose first draw passes `wanted`.
template <class Wanted>
std::uint64_t first_seed(Wanted wanted, const std::string& what) {
    for (std::uint64_t s = 1; s < 1000000; ++s) {
        rng::seed(s);
        if (wanted()) return s;
    }
    ADD_FAILURE() << "no seed " << what;
    return 1;
}

// A seed whose first random fraction lies in [low, high).
inline std::uint64_t drawing(double low, double high) {
    return first_seed(
        [&] {
            double r = rng::random();
            return r >= low && r < high;
        },
        "draws from " + std::to_string(low) + " to " + std::to_string(high));
}

// A seed whose first rolly(sides) gives `roll`.
inline std::uint64_t rolling(int sides, int roll) {
    return first_seed([&] { return window::rolly(sides) == roll; }, "rolls " + std::to_string(roll));
}

// A seed whose first pick among `n` is `index`.
inline std::uint64_t picking(std::size_t n, std::size_t index) {
    return first_seed([&] { return rng::below(n) == index; }, "picks " + std::to_string(index));
}

}  // namespace test_seeds
