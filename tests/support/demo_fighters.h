// Fighters for a battle away from a running game: a demo monster made as the combat makes one,
// and the plain record a party member fights with.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "combat/combatant.h"
#include "base/json.h"
#include "tables/tables.h"

namespace test_support {

// A demo monster by its record's name (the demo tables loaded), on `side`.
inline gravindor::monster_ptr demo_monster(const std::string& name, const std::string& side = "enemy") {
    for (const auto& rec : tables::monster_list)
        if (rec && rec->value("name", "") == name) return std::make_shared<gravindor::monster>(*rec, side, false);
    throw std::runtime_error("no demo monster " + name);
}

// A party member's fighter, as the hero's roster makes it.
inline gravindor::monster_ptr party_fighter(const std::string& name) {
    const Json rec = {{"name", name},
                      {"descriptions", {"A friend."}},
                      {"hp", 30},
                      {"ap", 3},
                      {"as", 3},
                      {"def", 1},
                      {"spells", Json::array()},
                      {"abilities", Json::array()}};
    return std::make_shared<gravindor::monster>(rec, "ally", false);
}

}  // namespace test_support
