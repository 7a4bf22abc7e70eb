// Which season it is, and the night of Hanukkah by the fixed arithmetic Hebrew calendar, all in
// whole day numbers.

#include <string>

#include "base/pyrules.h"
#include "base/state_record.h"
#include "holiday/holiday.h"

namespace holiday {

std::optional<std::string> cheat;
// A season the cheat menu forced stands until the menu puts it back or the program ends: a tester
// who forced Christmas starts the next new game in it too.
const state_record::Register cheat_state = GRAVINDOR_STATE(
    "holiday::", Lasts::process, Stage::slots, [] { cheat.reset(); }, cheat);

namespace {

bool leap(std::int64_t y) {
    return py::mod(y, 4) == 0 && (py::mod(y, 100) != 0 || py::mod(y, 400) == 0);
}

}  // namespace

std::int64_t day_number(const game_clock::LocalDate& d) {
    const std::int64_t y = d.year - 1;
    const std::int64_t m = d.month;
    std::int64_t n = 365 * y + py::floordiv(y, 4) - py::floordiv(y, 100) + py::floordiv(y, 400) +
                     py::floordiv(367 * m - 362, 12) + d.day;
    if (m > 2) n -= leap(d.year) ? 1 : 2;
    return n;
}

std::int64_t _elapsed(std::int64_t y) {
    const std::int64_t months = py::floordiv(235 * y - 234, 19);
    const std::int64_t parts = 12084 + 13753 * months;
    const std::int64_t day = 29 * months + py::floordiv(parts, 25920);
    // The new moon falls on a Sunday, Wednesday or Friday: the new year waits a day.
    return py::mod(3 * (day + 1), 7) < 3 ? day + 1 : day;
}

std::int64_t _delay(std::int64_t y) {
    const std::int64_t a = _elapsed(y - 1), b = _elapsed(y), c = _elapsed(y + 1);
    if (c - b == 356) return 2;
    if (b - a == 382) return 1;
    return 0;
}

std::int64_t _new_year(std::int64_t y) {
    return HEBREW_EPOCH + _elapsed(y) + _delay(y);
}

std::int64_t kislev25(std::int64_t y) {
    const std::int64_t start = _new_year(y);
    const std::int64_t length = _new_year(y + 1) - start;
    const std::int64_t heshvan = py::mod(length, 10) == 5 ? 30 : 29;
    return start + 30 + heshvan + 24;
}

int hanukkah_night(std::optional<game_clock::LocalDate> today) {
    const game_clock::LocalDate d = today ? *today : game_clock::local_date();
    // Hanukkah begins at sundown on the evening before 25 Kislev.
    const std::int64_t tomorrow = day_number(d) + 1;
    for (std::int64_t y : {std::int64_t{d.year} + 3760, std::int64_t{d.year} + 3761}) {
        const std::int64_t n = tomorrow - kislev25(y) + 1;
        if (1 <= n && n <= 8) return static_cast<int>(n);
    }
    return 0;
}

Mode mode(std::optional<game_clock::LocalDate> today) {
    if (cheat == "none") return std::nullopt;
    if (cheat && !cheat->empty()) return *cheat;
    const game_clock::LocalDate d = today ? *today : game_clock::local_date();
    if (d.month == 12) return std::string("christmas");
    if (d.month == 10) return std::string("halloween");
    return std::nullopt;
}

int menorah_night() {
    if (mode() != "christmas") return 0;
    if (int n = hanukkah_night()) return n;
    // A forced Christmas outside the festival: the nights take turns, one a day of the month.
    if (cheat == "christmas") return static_cast<int>(py::mod(std::int64_t{game_clock::local_date().day}, 8)) + 1;
    return 0;
}

Key key() {
    return {mode(), menorah_night()};
}

void set_cheat(const std::string& m) {
    cheat = m;
    refresh();
}

void clear_cheat() {
    if (!cheat) return;
    cheat.reset();
    refresh();
}

}  // namespace holiday
