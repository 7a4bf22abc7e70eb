/*
 * Checks the shared random source: seeded draws repeat exactly, results stay in their ranges, and
 * picking from a list neither loses nor invents elements. Each case seeds first, because the
 * generator's state is shared and every draw moves it on. Impossible requests, such as a reversed
 * range or an empty list, must throw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/rng.h"

TEST(RandomSource, a_seed_gives_the_same_draws_on_every_machine) {
    // mt19937_64 and our own draw algorithms are fixed, so these numbers must never change.
    rng::seed(20240611);
    std::vector<std::int64_t> rolls;
    for (int i = 0; i < 8; ++i) rolls.push_back(rng::randint(1, 20));
    rng::seed(20240611);
    std::vector<std::int64_t> again;
    for (int i = 0; i < 8; ++i) again.push_back(rng::randint(1, 20));
    EXPECT_EQ(rolls, again);
    EXPECT_EQ(rolls, (std::vector<std::int64_t>{6, 17, 14, 20, 17, 6, 5, 3}));
}

TEST(RandomSource, randint_covers_both_ends_and_nothing_outside) {
    rng::seed(7);
    std::set<std::int64_t> seen;
    for (int i = 0; i < 4000; ++i) {
        auto v = rng::randint(1, 20);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 20);
        seen.insert(v);
    }
    // All twenty values must turn up; with 4000 draws each is expected about 200 times.
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(rng::randint(5, 5), 5);
    EXPECT_GE(rng::randint(-3, -1), -3);
    EXPECT_THROW(rng::randint(2, 1), std::invalid_argument);
    // The number of values in this range is 2^64, which wraps to 0 in 64 bits, so the call must
    // cope without a plain modulo.
    auto wide = rng::randint(INT64_MIN, INT64_MAX);
    (void)wide;
}

TEST(RandomSource, fractions_stay_in_their_range) {
    rng::seed(11);
    for (int i = 0; i < 10000; ++i) {
        double r = rng::random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        double u = rng::uniform(90.0, 150.0);
        ASSERT_GE(u, 90.0);
        ASSERT_LE(u, 150.0);
    }
    EXPECT_FALSE(rng::chance(0.0));
    EXPECT_FALSE(rng::chance(-1.0));
    EXPECT_TRUE(rng::chance(1.0));
}

TEST(RandomSource, choice_shuffle_and_sample_keep_the_elements) {
    rng::seed(3);
    std::vector<int> items{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_NE(std::find(items.begin(), items.end(), rng::choice(items)), items.end());
    EXPECT_THROW(rng::choice(std::vector<int>{}), std::out_of_range);

    auto shuffled = items;
    rng::shuffle(shuffled);
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), items.begin()));

    auto picked = rng::sample(items, 4);
    ASSERT_EQ(picked.size(), 4u);
    // A set drops duplicates, so a size of 4 shows that no element was picked twice.
    EXPECT_EQ(std::set<int>(picked.begin(), picked.end()).size(), 4u);
    EXPECT_EQ(rng::sample(items, 10).size(), 10u);
    EXPECT_THROW(rng::sample(items, 11), std::invalid_argument);
}
