/*
 * Keeps the story state as plain names in player.flags, and builds and checks the season claim
 * names that can stand among them. Adding tests for the name first, so no call here stores it
 * twice, and removing deletes every copy. The checker takes apart by colons what the builder
 * joins.
 */
#include "story/flags.h"

#include <algorithm>
#include <cctype>

#include "core/game_state.h"

namespace gravindor {

bool has_flag(const std::string& name) {
    return std::find(player.flags.begin(), player.flags.end(), name) != player.flags.end();
}

void set_flag(const std::string& name) {
    if (name.empty() || has_flag(name)) return;
    player.flags.push_back(name);
}

void clear_flag(const std::string& name) {
    std::erase(player.flags, name);
}

std::string season_claim_flag(const std::string& kind, int year, const std::string& map, const std::string& tiles) {
    return kind + ":" + std::to_string(year) + ":" + map + ":" + tiles;
}

bool is_season_claim_flag(const std::string& name, const std::function<bool(const std::string&)>& is_map) {
    const std::size_t kind_end = name.find(':');
    if (kind_end == std::string::npos) return false;
    const std::string kind = name.substr(0, kind_end);
    if (kind != "gift" && kind != "ghost") return false;
    const std::size_t year_end = name.find(':', kind_end + 1);
    // The map is all that lies between the second colon and the last, so it may hold colons
    // itself: "gift:31:old:town:3,4" gives the map "old:town". With only two colons in all,
    // tiles_at equals year_end and the name is refused.
    const std::size_t tiles_at = name.rfind(':');
    if (year_end == std::string::npos || tiles_at <= year_end) return false;
    const std::string year = name.substr(kind_end + 1, year_end - kind_end - 1);
    if (year.empty() || year.size() > 4 ||
        !std::all_of(year.begin(), year.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    const std::string tiles = name.substr(tiles_at + 1);
    if (!std::all_of(tiles.begin(), tiles.end(),
                     [](unsigned char c) { return std::isdigit(c) || c == ',' || c == '-' || c == '.'; }))
        return false;
    return is_map(name.substr(year_end + 1, tiles_at - year_end - 1));
}

}  // namespace gravindor
