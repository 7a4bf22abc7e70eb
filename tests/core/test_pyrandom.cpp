// The expected draws come from tests/fixtures/pyrules/python_random.json, written by make_tables.py in the
// same folder with Debian's /usr/bin/python3 (3.11) and python3-numpy (1.24); nothing here runs python.
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

#include "base/pyrandom.h"
#include "base/pyrules.h"

namespace {

// Parsed once and kept, so the returned reference stays valid; an unknown table name throws.
const Json& random_table(const char* name) {
    static const Json all = [] {
        std::ifstream in(GRAVINDOR_SOURCE_DIR "/tests/fixtures/pyrules/python_random.json");
        return Json::parse(in);
    }();
    return all.at(name);
}

// Doubles travel as Python's repr, so comparing reprs compares every bit.
std::string text(double x) {
    return py::repr(x);
}

}  // namespace

// Every draw moves the generator on, so the calls must stay in the order in which the table was
// drawn. One operation that takes a word too many or too few also shifts all the results after it.
TEST(PyRandom, integer_seeds_give_pythons_draws_for_every_operation) {
    for (const auto& c : random_table("python_int_seeds")) {
        SCOPED_TRACE("seed " + c["seed"].dump());
        pyrandom::PyRandom r(c["seed"].get<int64_t>());
        for (const auto& want : c["random"]) EXPECT_EQ(text(r.random()), want.get<std::string>());
        // {0, 0} has a single possible result, and 2^40 needs more than one 32-bit word. The range
        // from -2^62 to 2^62 holds 2^63 + 1 values, a count that does not fit int64_t.
        const int64_t bounds[][2] = {{0, 10},
                                     {-5, 5},
                                     {1, 6},
                                     {0, 0},
                                     {0, int64_t{1} << 40},
                                     {-(int64_t{1} << 62), int64_t{1} << 62},
                                     {100, 1000000}};
        for (size_t i = 0; i < std::size(bounds); ++i) {
            EXPECT_EQ(r.randint(bounds[i][0], bounds[i][1]), c["randint"][i].get<int64_t>()) << i;
        }
        const auto& rr = c["randrange"];
        EXPECT_EQ(r.randrange(10), rr[0].get<int64_t>());
        EXPECT_EQ(r.randrange(3, 17), rr[1].get<int64_t>());
        // Steps of 7 from 0 give 15 values, the last being 98. The falling range below gives six,
        // from 20 down to 5, since the stop value is never drawn.
        EXPECT_EQ(r.randrange(0, 100, 7), rr[2].get<int64_t>());
        EXPECT_EQ(r.randrange(20, 2, -3), rr[3].get<int64_t>());
        EXPECT_EQ(r.randrange(1), rr[4].get<int64_t>());
        EXPECT_EQ(r.randrange(int64_t{1} << 33), rr[5].get<int64_t>());
        EXPECT_EQ(r.randrange(-10, -1, 2), rr[6].get<int64_t>());
        const size_t sizes[] = {1, 2, 3, 5, 7, 100, 1000};
        for (size_t i = 0; i < std::size(sizes); ++i) {
            std::vector<int> seq(sizes[i]);
            // Each element equals its index, so the value chosen shows which index was drawn.
            std::iota(seq.begin(), seq.end(), 0);
            EXPECT_EQ(r.choice(seq), c["choice"][i].get<int>());
        }
        std::vector<int> items(12);
        std::iota(items.begin(), items.end(), 0);
        r.shuffle(items);
        EXPECT_EQ(Json(items), c["shuffle"]);
        // uniform accepts bounds in falling order, so {5, 2} is drawn from like any other pair.
        const double spans[][2] = {{0, 1}, {-3, 3}, {5, 2}, {0.85, 1.15}};
        for (size_t i = 0; i < std::size(spans); ++i) {
            EXPECT_EQ(text(r.uniform(spans[i][0], spans[i][1])), c["uniform"][i].get<std::string>());
        }
        // gauss makes values in pairs and holds the second. The third call here holds one that the
        // call with mean 10 and deviation 2.5 then uses, so the held value must be kept unscaled.
        // After four calls none is left over.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(text(r.gauss(0, 1)), c["gauss"][i].get<std::string>());
        EXPECT_EQ(text(r.gauss(10, 2.5)), c["gauss"][3].get<std::string>());
        EXPECT_EQ(text(r.random()), c["random_after_gauss"].get<std::string>());
        // Zero bits give 0, 32 and 33 are the step from one generator word to two, and 64 fills
        // the whole result.
        const int bits[] = {0, 1, 7, 31, 32, 33, 53, 63, 64};
        for (size_t i = 0; i < std::size(bits); ++i) {
            EXPECT_EQ(r.getrandbits(bits[i]), c["getrandbits"][i].get<uint64_t>()) << bits[i];
        }
    }
}

TEST(PyRandom, reseeding_forgets_the_cached_gauss_value) {
    pyrandom::PyRandom r(3);
    // This call leaves the second value of a pair held. If seed() kept it, the next gauss() would
    // return it instead of the first value of the new sequence.
    r.gauss();
    r.seed(3);
    EXPECT_EQ(text(r.gauss()), random_table("python_gauss_after_reseed").get<std::string>());
}

TEST(PyRandom, text_seeds_hash_the_text_as_python_does) {
    for (const auto& c : random_table("python_text_seeds")) {
        SCOPED_TRACE(c["seed"].dump());
        pyrandom::PyRandom r(c["seed"].get<std::string>());
        for (const auto& want : c["random"]) EXPECT_EQ(text(r.random()), want.get<std::string>());
        // These draws go on from the state the random() calls left, as the choices below go on
        // from these.
        for (const auto& want : c["randint"]) EXPECT_EQ(r.randint(0, 255), want.get<int64_t>());
        const std::vector<int> six = {0, 1, 2, 3, 4, 5};
        for (const auto& want : c["choice"]) EXPECT_EQ(r.choice(six), want.get<int>());
    }
}

TEST(PyRandom, empty_ranges_are_refused) {
    pyrandom::PyRandom r(1);
    // The four ways a range can fail: a stop of 0, a start equal to the stop, a step of 0, and a
    // step that leads away from the stop.
    EXPECT_THROW(r.randrange(0), std::invalid_argument);
    EXPECT_THROW(r.randrange(5, 5), std::invalid_argument);
    EXPECT_THROW(r.randrange(0, 10, 0), std::invalid_argument);
    EXPECT_THROW(r.randrange(0, 10, -1), std::invalid_argument);
    // Both ends of randint count, so (3, 2) is empty while (0, 0) in the test above is not.
    EXPECT_THROW(r.randint(3, 2), std::invalid_argument);
    std::vector<int> none;
    EXPECT_THROW(r.choice(none), std::invalid_argument);
}

TEST(NpRandomState, integer_seeds_give_numpys_draws_for_every_operation) {
    for (const auto& c : random_table("numpy_seeds")) {
        SCOPED_TRACE("seed " + c["seed"].dump());
        pyrandom::NpRandomState rs(c["seed"].get<int64_t>());
        auto six = rs.rand(6);
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(text(six[i]), c["rand"][i].get<std::string>());
        EXPECT_EQ(text(rs.rand()), c["rand_scalar"].get<std::string>());
        // Each row holds the low bound, the high bound and the three values expected.
        for (const auto& row : c["randint"]) {
            auto got = rs.randint(row[0].get<int64_t>(), row[1].get<int64_t>(), 3);
            EXPECT_EQ(Json(got), row[2]) << row[0] << ".." << row[1];
        }
        for (const auto& want : c["randint_high_only"]) EXPECT_EQ(rs.randint(10), want.get<int64_t>());
        // Normal values also come in pairs, and five leave one held, which the single normal()
        // below uses up. The three after it leave another, which randn() takes, so the held value
        // has to pass between all three methods.
        auto normals = rs.standard_normal(5);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(text(normals[i]), c["standard_normal"][i].get<std::string>());
        EXPECT_EQ(text(rs.normal(2.0, 0.5)), c["normal"][0].get<std::string>());
        auto more = rs.normal(-1.0, 3.0, 3);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(text(more[i]), c["normal"][i + 1].get<std::string>());
        EXPECT_EQ(text(rs.randn()), c["randn_after"].get<std::string>());
        EXPECT_EQ(text(rs.uniform(-2.0, 3.0)), c["uniform"][0].get<std::string>());
        // The low bound may lie above the high one; the values then fall between 1 and 5.
        auto spread = rs.uniform(5.0, 1.0, 3);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(text(spread[i]), c["uniform"][i + 1].get<std::string>());
    }
}

TEST(NpRandomState, array_seeds_grids_and_the_held_normal_value) {
    const auto& a = random_table("numpy_array_seed");
    const std::vector<uint32_t> key = a["key"].get<std::vector<uint32_t>>();
    pyrandom::NpRandomState from_array(key);
    for (const auto& want : a["rand"]) EXPECT_EQ(text(from_array.rand()), want.get<std::string>());

    const auto& g = random_table("numpy_grid");
    pyrandom::NpRandomState grid_rs(g["seed"].get<int64_t>());
    auto grid = grid_rs.rand(g["rows"].get<size_t>(), g["cols"].get<size_t>());
    // The grid comes back as one flat sequence, and its size must match before the loop indexes
    // the expected values.
    ASSERT_EQ(grid.size(), g["values"].size());
    for (size_t i = 0; i < grid.size(); ++i) EXPECT_EQ(text(grid[i]), g["values"][i].get<std::string>());

    const auto& h = random_table("numpy_held_normal");
    pyrandom::NpRandomState held(h["seed"].get<int64_t>());
    EXPECT_EQ(text(held.standard_normal()), h["values"][0].get<std::string>());
    // A uniform draw between two normal ones must not drop the held value: the third result is
    // still the second half of the first pair.
    EXPECT_EQ(text(held.rand()), h["values"][1].get<std::string>());
    EXPECT_EQ(text(held.standard_normal()), h["values"][2].get<std::string>());
}

TEST(NpRandomState, refuses_what_numpy_refuses) {
    // Integer seeds run from 0 to 2^32 - 1, so these two lie just outside at either end.
    EXPECT_THROW(pyrandom::NpRandomState(-1), std::invalid_argument);
    EXPECT_THROW(pyrandom::NpRandomState(int64_t{1} << 32), std::invalid_argument);
    EXPECT_THROW(pyrandom::NpRandomState(std::span<const uint32_t>{}), std::invalid_argument);
    pyrandom::NpRandomState rs(1);
    // The high bound is never drawn, so equal bounds leave nothing to choose from.
    EXPECT_THROW(rs.randint(5, 5), std::invalid_argument);
    // Both bounds are finite, but their distance of 2e308 is beyond the largest double, about
    // 1.8e308.
    EXPECT_THROW(rs.uniform(-1e308, 1e308), std::invalid_argument);
}
