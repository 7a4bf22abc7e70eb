// The random encounter of each step: which monsters roam where the hero stands, and the roll.

#include <algorithm>

#include "combat/combat.h"
#include "core/game_state.h"
#include "party/party.h"
#include "world/maps.h"
#include "base/rng.h"
#include "world/world_objects_detail.h"
#include "tables/tables.h"

namespace gravindor {

using namespace world_detail;

namespace {

// A stored value of 100 or more means no fights; a map that says nothing gets this.
constexpr double kNoFights = 105;
constexpr double kChanceScale = 100;
// The percentage points a calming ally takes off the chance of a fight.
constexpr double CALM_ENCOUNTER_REDUCTION = 20;

}  // namespace

const Json* grid_map::encounter_zone() const {
    return nullptr;
}

const Json& grid_map::encounter_base() const {
    return *info;
}

Encounters grid_map::current_encounters() const {
    const bool night = is_night();
    const Json* zone = encounter_zone();
    const Json& base = encounter_base();
    Encounters out;
    if (auto found = tables::pick_encounter("monsters", night, zone, &base);
        found && found->value.is_array()) {
        for (const Json& id : found->value)
            out.monsters.push_back(id.is_string() ? id.get<std::string>() : id.dump());
    }
    if (auto found = tables::pick_encounter("monster_chance", night, zone, &base);
        found && found->value.is_number())
        out.chance = found->value.get<double>();
    else
        out.chance = kNoFights;
    return out;
}

std::optional<bool> grid_map::battle_calc() {
    if (player.in_map) return std::nullopt;
    Encounters here = current_encounters();
    std::vector<std::string> roaming =
        known_monster_ids(Json(here.monsters), "map \"" + name() + "\" encounters");
    if (roaming.empty()) return std::nullopt;
    if (player.repelling > 0) return false;

    double threshold = std::max(0.0, kChanceScale - here.chance);
    if (active_calm_entry())
        threshold = std::max(0.0, threshold - CALM_ENCOUNTER_REDUCTION);
    if (static_cast<double>(rng::randint(0, 99)) >= threshold) return false;

    // A place may hold its groups to a size of its own (a crypt's narrow halls); the roll is made
    // all the same.
    int group = roll_group_size();
    if (auto most = tables::pick_encounter("most_in_a_group", is_night(), encounter_zone(), &encounter_base());
        most && most->value.is_number())
        group = std::clamp(most->value.get<int>(), 1, group);
    std::vector<Json> enemies;
    for (int i = 0; i < group; ++i)
        enemies.push_back(*tables::monsters_by_id.at(roaming[rng::below(roaming.size())]));
    battle(enemies);
    return true;
}

}  // namespace gravindor
