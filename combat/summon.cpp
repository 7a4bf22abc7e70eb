/*
 * Rolls a group size that grows with the hero's party, and gathers the monsters of the hero's
 * current location that are not undead.
 */
#include <algorithm>

#include "combat/combat.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "party/party.h"
#include "base/rng.h"
#include "tables/tables.h"

namespace gravindor {

int roll_group_size() {
    int companions =
        static_cast<int>(std::min<std::size_t>(player.party.size(), MAX_REGULAR_PARTY + MAX_SPECIAL_PARTY));
    // With two companions, a draw of 65 gives 4; below 50 it gives 3, from 80 up 5.
    std::int64_t draw = rng::randint(0, 99);
    if (draw < 50) return companions + 1;
    if (draw < 80) return companions + 2;
    return companions + 3;
}

std::vector<Record> caller_summon_pool() {
    std::vector<Record> out;
    if (!player.location) return out;
    for (const std::string& id : player.location->current_encounters().monsters) {
        auto found = tables::monsters_by_id.find(id);
        if (found == tables::monsters_by_id.end() || !found->second) continue;
        const Record& record = found->second;
        // Matches by content as well as identity, so a separate but equal record is still left
        // out.
        bool undead = std::any_of(tables::undead_monster_pool.begin(), tables::undead_monster_pool.end(),
                                  [&](const Record& r) { return r == record || (r && *r == *record); });
        if (!undead) out.push_back(record);
    }
    return out;
}

}  // namespace gravindor
