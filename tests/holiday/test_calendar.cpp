// The season calendar: Hanukkah by the arithmetic Hebrew calendar against ICU's, the worked dates,
// and the season and menorah night at the edges of the months, with and without each cheat.

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>
#include <set>

#include "tests/holiday/holiday_fixture.h"

namespace holiday_test {
namespace {

using game_clock::LocalDate;
using holiday::day_number;

// 25 Kislev of a Hebrew year as a day number, by ICU's Hebrew calendar.
std::int64_t icu_kislev25(std::int32_t hebrew_year) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::TimeZone> gmt(icu::TimeZone::createTimeZone("GMT"));
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(*gmt, icu::Locale("en@calendar=hebrew"), status));
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    cal->clear();
    cal->set(UCAL_EXTENDED_YEAR, hebrew_year);
    cal->set(UCAL_MONTH, 2);  // Tishri 0, Heshvan 1, Kislev 2
    cal->set(UCAL_DATE, 25);
    const UDate ms = cal->getTime(status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    // 1 January 1970 is day 719163 of the count.
    return static_cast<std::int64_t>(std::floor(ms / 86400000.0)) + 719163;
}

// 1 Tishri by the rules as the calendar's own texts state them: the molad of Tishri counted in
// parts from the first one (Monday, 5 hours 204 parts), then the four postponements.
std::int64_t traditional_new_year(std::int64_t y) {
    auto leap = [](std::int64_t k) { return (7 * k + 1) % 19 < 7; };
    std::int64_t months = (y - 1) / 19 * 235;
    for (std::int64_t k = (y - 1) / 19 * 19 + 1; k < y; ++k) months += leap(k) ? 13 : 12;
    constexpr std::int64_t hour = 1080, day_parts = 24 * hour;
    std::int64_t parts = 5 * hour + 204 + months * (12 * hour + 793);
    std::int64_t day = months * 29 + parts / day_parts;
    parts %= day_parts;
    const std::int64_t weekday = (1 + day) % 7;  // 0 Sunday; the first molad fell on a Monday
    if (parts >= 18 * hour)
        day += 1;
    else if (!leap(y) && weekday == 2 && parts >= 9 * hour + 204)
        day += 2;
    else if (leap(y - 1) && weekday == 1 && parts >= 15 * hour + 589)
        day += 1;
    const std::int64_t w = (1 + day) % 7;
    if (w == 0 || w == 3 || w == 5) day += 1;
    return holiday::HEBREW_EPOCH + day;
}

// ICU puts 1 Tishri 5807 (October 2046) a day late, which makes Heshvan 5806 long and its
// Hanukkah a day late; the postponement rules give 1 October 2046.
const std::set<std::int64_t> kIcuSlips = {5806};

TEST(Calendar, day_numbers_count_from_the_first_of_january_of_year_one) {
    EXPECT_EQ(day_number({1, 1, 1}), 1);
    EXPECT_EQ(day_number({1970, 1, 1}), 719163);
    EXPECT_EQ(day_number({2024, 12, 26}), 739246);
    EXPECT_EQ(day_number({2024, 3, 1}) - day_number({2024, 2, 28}), 2);  // a leap year
    EXPECT_EQ(day_number({1900, 3, 1}) - day_number({1900, 2, 28}), 1);  // a century that is not
}

TEST(Calendar, hanukkah_begins_where_icus_hebrew_calendar_puts_it_from_1900_to_2200) {
    for (int g = 1900; g <= 2200; ++g) {
        const std::int64_t hy = g + 3761;
        const std::int64_t ours = holiday::kislev25(hy);
        ASSERT_EQ(holiday::_new_year(hy), traditional_new_year(hy)) << "Hebrew year " << hy;
        if (kIcuSlips.contains(hy))
            ASSERT_EQ(icu_kislev25(static_cast<std::int32_t>(hy)), ours + 1) << "Hebrew year " << hy;
        else
            ASSERT_EQ(ours, icu_kislev25(static_cast<std::int32_t>(hy))) << "Hebrew year " << hy;
        // Every evening from November to January against ICU's first day.
        for (const LocalDate month : {LocalDate{g, 11, 1}, LocalDate{g, 12, 1}, LocalDate{g + 1, 1, 1}}) {
            const int days = month.month == 11 ? 30 : 31;
            for (int d = 1; d <= days; ++d) {
                const LocalDate date{month.year, month.month, d};
                const std::int64_t n = day_number(date) + 1 - ours + 1;
                const int expected = 1 <= n && n <= 8 ? static_cast<int>(n) : 0;
                ASSERT_EQ(holiday::hanukkah_night(date), expected)
                    << date.year << "-" << date.month << "-" << date.day << " (Hebrew year " << hy << ")";
            }
        }
    }
}

TEST(Calendar, the_worked_new_years_and_first_days) {
    EXPECT_EQ(holiday::_elapsed(0), -384);  // floor division of negative parts
    EXPECT_EQ(holiday::_new_year(1), holiday::HEBREW_EPOCH);
    struct Case {
        std::int64_t got;
        LocalDate date;
    };
    for (const Case& c : std::vector<Case>{{holiday::_new_year(5785), {2024, 10, 3}},
                                           {holiday::_new_year(5786), {2025, 9, 23}},
                                           {holiday::kislev25(5774), {2013, 11, 28}},
                                           {holiday::kislev25(5784), {2023, 12, 8}},
                                           {holiday::kislev25(5785), {2024, 12, 26}},
                                           {holiday::kislev25(5786), {2025, 12, 15}},
                                           {holiday::kislev25(5787), {2026, 12, 5}}})
        EXPECT_EQ(c.got, day_number(c.date)) << c.date.year << "-" << c.date.month << "-" << c.date.day;
    // Beyond the 32-bit range of the parts count.
    EXPECT_GT(holiday::kislev25(20000), holiday::kislev25(19999));
}

class Mode : public Season {};

TEST_F(Mode, season_and_menorah_night_by_date_and_cheat) {
    struct Case {
        std::optional<std::string> cheat;
        LocalDate date;
        holiday::Mode mode;
        int night;  // what the menorah shows
        int hanukkah;
    };
    const holiday::Mode xmas = "christmas", hall = "halloween", none;
    const std::vector<Case> cases = {
        // No cheat: the months' edges.
        {{}, {2025, 9, 30}, none, 0, 0},
        {{}, {2025, 10, 1}, hall, 0, 0},
        {{}, {2025, 10, 31}, hall, 0, 0},
        {{}, {2025, 11, 30}, none, 0, 0},
        {{}, {2025, 12, 1}, xmas, 0, 0},
        {{}, {2025, 12, 31}, xmas, 0, 0},
        {{}, {2026, 1, 1}, none, 0, 0},
        // Hanukkah 2024 runs over the new year.
        {{}, {2024, 12, 24}, xmas, 0, 0},
        {{}, {2024, 12, 25}, xmas, 1, 1},
        {{}, {2024, 12, 26}, xmas, 2, 2},
        {{}, {2024, 12, 31}, xmas, 7, 7},
        {{}, {2025, 1, 1}, none, 0, 8},
        {{}, {2025, 1, 2}, none, 0, 0},
        {{}, {2025, 12, 13}, xmas, 0, 0},
        {{}, {2025, 12, 14}, xmas, 1, 1},
        {{}, {2025, 12, 21}, xmas, 8, 8},
        {{}, {2025, 12, 22}, xmas, 0, 0},
        // Hanukkah 2013 began in November: the menorah first shows on night 5.
        {{}, {2013, 11, 27}, none, 0, 1},
        {{}, {2013, 12, 1}, xmas, 5, 5},
        {{}, {2013, 12, 4}, xmas, 8, 8},
        {{}, {2013, 12, 5}, xmas, 0, 0},
        // Forced Christmas: the nights take turns by the day of the month, a real night wins.
        {"christmas", {2025, 7, 1}, xmas, 2, 0},
        {"christmas", {2025, 7, 7}, xmas, 8, 0},
        {"christmas", {2025, 7, 8}, xmas, 1, 0},
        {"christmas", {2025, 7, 31}, xmas, 8, 0},
        {"christmas", {2025, 10, 31}, xmas, 8, 0},
        {"christmas", {2025, 12, 15}, xmas, 2, 2},
        {"christmas", {2013, 11, 28}, xmas, 2, 2},
        // Forced Halloween, and no season at all.
        {"halloween", {2025, 12, 15}, hall, 0, 2},
        {"halloween", {2025, 5, 1}, hall, 0, 0},
        {"none", {2025, 12, 15}, none, 0, 2},
        {"none", {2025, 10, 1}, none, 0, 0},
        {"none", {2025, 12, 31}, none, 0, 0},
    };
    for (const Case& c : cases) {
        holiday::cheat = c.cheat;
        on(c.date);
        const std::string where = c.cheat.value_or("no cheat") + " on " + std::to_string(c.date.year) + "-" +
                                  std::to_string(c.date.month) + "-" + std::to_string(c.date.day);
        EXPECT_EQ(holiday::mode(), c.mode) << where;
        EXPECT_EQ(holiday::menorah_night(), c.night) << where;
        EXPECT_EQ(holiday::hanukkah_night(), c.hanukkah) << where;
        EXPECT_EQ(holiday::key(), (holiday::Key{c.mode, c.night})) << where;
    }
}

TEST_F(Mode, a_date_given_is_asked_about_but_the_cheat_still_goes_first) {
    on({2025, 5, 5});
    EXPECT_EQ(holiday::mode(LocalDate{2025, 12, 5}), "christmas");
    holiday::cheat = "none";
    EXPECT_EQ(holiday::mode(LocalDate{2025, 12, 5}), std::nullopt);
    holiday::cheat = "";
    EXPECT_EQ(holiday::mode(LocalDate{2025, 10, 5}), "halloween");
}

}  // namespace
}  // namespace holiday_test
