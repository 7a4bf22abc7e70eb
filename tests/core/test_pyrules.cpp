// The expected values come from tests/fixtures/pyrules/python_rules.json, written by make_tables.py in the
// same folder with Debian's /usr/bin/python3 (3.11); nothing here runs python.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "base/pyrules.h"

namespace {

// The table file is parsed once, on the first call, because a static local is initialised a single
// time. Later calls return references into that one document, so the rows a test loops over stay
// valid. An unknown table name throws from `at` and an unreadable file throws from the parse, so a
// test fails instead of looping over nothing.
const Json& rules_table(const char* name) {
    static const Json all = [] {
        std::ifstream in(GRAVINDOR_SOURCE_DIR "/tests/fixtures/pyrules/python_rules.json");
        return Json::parse(in);
    }();
    return all.at(name);
}

// JSON has no literal for nan or the infinities, so the float tables hold their inputs as text.
// `strtod` keeps the sign of "-0.0", which the zero-sign checks depend on.
double num(const Json& text) {
    const std::string& s = text.get_ref<const std::string&>();
    if (s == "nan") return std::nan("");
    if (s == "inf") return HUGE_VAL;
    if (s == "-inf") return -HUGE_VAL;
    return std::strtod(s.c_str(), nullptr);
}

}  // namespace

TEST(Pyrules, round_takes_halves_to_the_even_neighbour_and_keeps_the_sign) {
    for (const auto& row : rules_table("round")) {
        // Results are compared as repr text because == can't do the job: it calls 0.0 and -0.0
        // equal and nan unequal to itself.
        EXPECT_EQ(py::repr(py::round(num(row[0]))), row[1].get<std::string>()) << row[0];
    }
}

TEST(Pyrules, round_with_digits_matches_python_for_every_tabled_value) {
    // The double nearest 2.675 lies just below it, so it rounds down to 2.67. 0.125 is exact in
    // binary and a true tie, so it goes to the even digit, 0.12.
    EXPECT_EQ(py::round(2.675, 2), 2.67);
    EXPECT_EQ(py::round(0.125, 2), 0.12);
    for (const auto& row : rules_table("round_ndigits")) {
        double x = num(row[0]);
        int digits = row[1].get<int>();
        const std::string& want = row[2].get_ref<const std::string&>();
        // These rows round to something outside the range of a double, which must throw rather
        // than come back as infinity.
        if (want == "overflow") {
            EXPECT_THROW(py::round(x, digits), std::overflow_error) << row;
        } else {
            EXPECT_EQ(py::repr(py::round(x, digits)), want) << row;
        }
    }
}

TEST(Pyrules, integer_floor_division_and_modulo_follow_the_divisor_sign) {
    for (const auto& row : rules_table("int_divmod")) {
        int64_t a = row[0].get<int64_t>(), b = row[1].get<int64_t>();
        // Floor division rounds towards minus infinity while C++ truncates: -7 by 2 gives -4
        // remainder 1 here, where / and % would give -3 and -1.
        EXPECT_EQ(py::floordiv(a, b), row[2].get<int64_t>()) << row;
        EXPECT_EQ(py::mod(a, b), row[3].get<int64_t>()) << row;
    }
    EXPECT_THROW(py::floordiv(int64_t{5}, int64_t{0}), py::ZeroDivision);
    EXPECT_THROW(py::mod(int64_t{5}, int64_t{0}), py::ZeroDivision);
    // The quotient would be 2^63, one more than an int64_t holds. The remainder is a plain 0, yet
    // a bare % on these operands is undefined in C++, so `mod` can't simply pass them on.
    EXPECT_THROW(py::floordiv(INT64_MIN, int64_t{-1}), std::overflow_error);
    EXPECT_EQ(py::mod(INT64_MIN, int64_t{-1}), 0);
}

TEST(Pyrules, float_floor_division_and_modulo_match_python_including_zero_signs) {
    for (const auto& row : rules_table("float_divmod")) {
        double a = num(row[0]), b = num(row[1]);
        // Text again, for the sign of zero: in Python 0.0 % -1.0 is -0.0, since a zero remainder
        // takes the sign of the divisor.
        EXPECT_EQ(py::repr(py::floordiv(a, b)), row[2].get<std::string>()) << row;
        EXPECT_EQ(py::repr(py::mod(a, b)), row[3].get<std::string>()) << row;
    }
    EXPECT_THROW(py::mod(1.0, 0.0), py::ZeroDivision);
    // A negative zero divisor counts as zero too; bare IEEE division would quietly give minus
    // infinity.
    EXPECT_THROW(py::floordiv(1.0, -0.0), py::ZeroDivision);
}

TEST(Pyrules, trunc_int_drops_the_fraction_and_refuses_what_has_no_integer) {
    EXPECT_EQ(py::trunc_int(2.9), 2);
    EXPECT_EQ(py::trunc_int(-2.9), -2);
    // The accepted range is half open: -2^63 is INT64_MIN itself, but 2^63 is one past INT64_MAX.
    // INT64_MAX has no exact double and converts to 2^63, so a bound written as x <= INT64_MAX
    // would let that value through.
    EXPECT_EQ(py::trunc_int(-9223372036854775808.0), INT64_MIN);
    EXPECT_THROW(py::trunc_int(9223372036854775808.0), std::overflow_error);
    EXPECT_THROW(py::trunc_int(std::nan("")), std::overflow_error);
    EXPECT_THROW(py::trunc_int(-HUGE_VAL), std::overflow_error);
}

TEST(Pyrules, int_of_text_accepts_what_python_int_accepts) {
    for (const auto& row : rules_table("int_of_text")) {
        auto got = py::int_of_text(row[0].get<std::string>());
        // Null in the table marks text that int() refuses; the C++ side answers with an empty
        // optional, not an exception.
        if (row[1].is_null()) {
            EXPECT_FALSE(got.has_value()) << row;
        } else {
            // ASSERT, because the next check dereferences the optional and that is undefined when
            // it is empty.
            ASSERT_TRUE(got.has_value()) << row;
            EXPECT_EQ(*got, row[1].get<int64_t>()) << row;
        }
    }
}

TEST(Pyrules, int_of_a_data_value_is_python_int_or_nothing) {
    struct Case {
        Json value;
        std::optional<int64_t> want;
    };
    // Unlike `trunc_int`, which throws, `int_of` answers nothing for a number outside int64_t,
    // such as 2^63 or 1e300. Text goes by the rules of int() on text, so " 12 " passes and "1.5"
    // doesn't, although the float -2.9 is truncated.
    const Case cases[] = {
        {Json(7), 7},
        {Json(true), 1},
        {Json(-2.9), -2},
        {Json(" 12 "), 12},
        {Json(std::uint64_t{1} << 63), std::nullopt},
        {Json(1e300), std::nullopt},
        {Json("1.5"), std::nullopt},
        {Json(nullptr), std::nullopt},
        {Json::array({1}), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(py::int_of(c.value), c.want) << c.value;
}

TEST(Pyrules, float_repr_is_the_shortest_round_trip_text_in_python_layout) {
    for (const auto& row : rules_table("repr")) {
        uint64_t bits = row[0].get<uint64_t>();
        double x;
        // The table gives each double as its 64-bit pattern, so no decimal parsing can disturb the
        // input. `memcpy` is the defined way to reinterpret the bits.
        std::memcpy(&x, &bits, sizeof x);
        EXPECT_EQ(py::repr(x), row[1].get<std::string>());
    }
    EXPECT_EQ(py::str(int64_t{-42}), "-42");
    EXPECT_EQ(py::str(0.5), "0.5");
}

TEST(Pyrules, text_repr_chooses_quotes_and_escapes_as_python) {
    for (const auto& row : rules_table("text_repr")) {
        EXPECT_EQ(py::repr_text(row[0].get<std::string>()), row[1].get<std::string>()) << row[0];
    }
}

TEST(Pyrules, truthiness_of_json_values) {
    // The values are parsed from text so that 0 arrives as an integer and 0.0 and -0.0 as floats,
    // each a separate kind to handle.
    for (const char* falsy : {"null", "false", "0", "0.0", "-0.0", "\"\"", "[]", "{}"}) {
        EXPECT_FALSE(py::truthy(Json::parse(falsy))) << falsy;
    }
    for (const char* truthy :
         {"true", "1", "-1", "0.1", "\"0\"", "[0]", "{\"a\": null}", "18446744073709551615"}) {
        EXPECT_TRUE(py::truthy(Json::parse(truthy))) << truthy;
    }
}

TEST(Pyrules, crc32_equals_zlib) {
    for (const auto& row : rules_table("crc32")) {
        EXPECT_EQ(py::crc32(row[0].get<std::string>()), row[1].get<uint32_t>()) << row[0];
    }
}

TEST(Pyrules, wrap_matches_textwrap_on_every_tabled_text) {
    for (const auto& row : rules_table("wrap")) {
        auto got = py::wrap(row[0].get<std::string>(), row[1].get<int>());
        // Turning the lines into Json compares their number and their text in one step.
        EXPECT_EQ(Json(got), row[2]) << Json(row[0]) << " at width " << row[1];
    }
    EXPECT_THROW(py::wrap("x", 0), std::invalid_argument);
}

TEST(Pyrules, str_methods_match_python) {
    for (const auto& row : rules_table("str_methods")) {
        const std::string s = row["s"].get<std::string>();
        EXPECT_EQ(py::strip(s), row["strip"].get<std::string>()) << Json(s);
        EXPECT_EQ(py::lstrip(s), row["lstrip"].get<std::string>()) << Json(s);
        EXPECT_EQ(py::rstrip(s), row["rstrip"].get<std::string>()) << Json(s);
        EXPECT_EQ(Json(py::split(s)), row["split"]) << Json(s);
        EXPECT_EQ(py::lower(s), row["lower"].get<std::string>()) << Json(s);
        EXPECT_EQ(py::upper(s), row["upper"].get<std::string>()) << Json(s);
        EXPECT_EQ(py::capitalize(s), row["capitalize"].get<std::string>()) << Json(s);
        EXPECT_EQ(py::title(s), row["title"].get<std::string>()) << Json(s);
        // The length counts characters, not bytes: "é" is two bytes in UTF-8 and counts once.
        EXPECT_EQ(py::length(s), row["len"].get<size_t>()) << Json(s);
    }
    EXPECT_TRUE(py::iequals("Deep\u00c9", "deep\u00e9"));
    // Start and count are in characters as well: skip "c" and "a", then take "f", "é" and the
    // space, which are four bytes. A start past the end gives empty text, where
    // std::string::substr would throw.
    EXPECT_EQ(py::substr("caf\u00e9 au lait", 2, 3), "f\u00e9 ");
    EXPECT_EQ(py::substr("abc", 5), "");
}

TEST(Pyrules, text_helpers_keep_bytes_that_are_not_utf8) {
    // 0xff can't occur in UTF-8, and 0xc3 opens a pair that the space doesn't complete. Each stray
    // byte passes through unchanged and counts as one character, hence a length of 5.
    const std::string damaged = " a\xff\xc3 ";
    EXPECT_EQ(py::strip(damaged), "a\xff\xc3");
    EXPECT_EQ(py::upper(damaged), " A\xff\xc3 ");
    EXPECT_EQ(py::length(damaged), 5u);
}

TEST(Pyrules, is_utf8_accepts_what_a_strict_decode_accepts) {
    struct Case {
        const char* bytes;
        bool ok;
    };
    // The refused cases are, in order, a lead byte with nothing after it, an overlong form, a
    // surrogate, a value above U+10FFFF and a sequence cut short. The last literal is split
    // because the hex escape would otherwise swallow the digits "22".
    const Case cases[] = {{"plain", true},          {"caf\xc3\xa9", true},   {"\xf0\x9f\x97\xa1", true},
                          {"caf\xe9", false},        {"\xc0\xaf", false},     {"\xed\xa0\x80", false},
                          {"\xf4\x90\x80\x80", false}, {"\xe2\x82", false}, {"\xef\xbb\xbf" "22", true}};
    for (const auto& c : cases) EXPECT_EQ(py::is_utf8(c.bytes), c.ok) << c.bytes;
}

TEST(Pyrules, replace_goes_left_to_right_without_overlaps_like_str_replace) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* want;
    };
    // In "aaa" the first two letters match and the scan goes on behind them, leaving "ba".
    // Inserted text isn't scanned again, or "%n" to "%n%n" would never end. An empty pattern
    // matches before each character and at the end.
    for (const Case& c : {Case{"%n hits %n", "%n", "the wolf", "the wolf hits the wolf"},
                          Case{"aaa", "aa", "b", "ba"}, Case{"%n", "%n", "%n%n", "%n%n"},
                          Case{"abc", "", "-", "-a-b-c-"}, Case{"", "x", "y", ""},
                          Case{"no mark", "%p", "Aria", "no mark"}})
        EXPECT_EQ(py::replace(c.text, c.from, c.to), c.want) << c.text << " / " << c.from;
}
