// The game's hand-over to the holiday seasons with a season's cheat on, for the props' tests of
// what the season adds to a map's own fixtures and hangings; no season after it.
#pragma once

#include <optional>
#include <string>

#include "base/game_clock.h"
#include "core/game_context.h"
#include "holiday/holiday.h"

namespace props_test {

struct InSeason {
    explicit InSeason(const std::string& cheat) {
        // No season from the calendar: this one comes from the cheat.
        game_clock::set_local_date(game_clock::LocalDate{2026, 6, 1});
        holiday::install(gravindor::game_context());
        holiday::set_cheat(cheat);
    }
    ~InSeason() {
        holiday::G = nullptr;
        holiday::cheat.reset();
        game_clock::set_local_date(std::nullopt);
    }
    InSeason(const InSeason&) = delete;
    InSeason& operator=(const InSeason&) = delete;
};

}  // namespace props_test
