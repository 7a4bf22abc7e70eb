// Lookups over the tables: summoning, night hours, encounter settings and items by name.

#include "base/rng.h"
#include "tables/tables.h"
#include "tables/building.h"

namespace tables {

// A tier is compared as Python compares numbers: 1.0 is tier 1, the text "1" is not.
bool tier_is(const Json& record, int tier) {
    auto it = record.find("tier");
    if (it == record.end()) return false;
    // JSON keeps booleans apart from numbers and is_number() is false for them, so they need their
    // own line: as in Python, true equals 1 and false equals 0.
    if (it->is_boolean()) return (it->get<bool>() ? 1 : 0) == tier;
    return it->is_number() && it->get<double>() == tier;
}

// Both ends of a bracket belong to it. A level that falls in no bracket gets the tier of the last
// one.
int summon_tier_for_level(int level) {
    for (const auto& bracket : SUMMON_TIER_BRACKETS)
        if (bracket.lowest <= level && level <= bracket.highest) return bracket.tier;
    return SUMMON_TIER_BRACKETS.back().tier;
}

Record pick_summon_monster(const Table& candidate_pool, int caster_level) {
    // Only ever down: a caster never calls a monster above its own tier.
    for (int tier = summon_tier_for_level(caster_level); tier >= 1; --tier) {
        // Rebuilt for each tier, and the random choice is made only at the first tier that has a
        // monster. For a tier 3 caster and a pool of tiers 1 and 4, tiers 3 and 2 come up empty
        // and a tier 1 monster is chosen. Null entries are skipped; null is returned if nothing
        // fits.
        Table candidates;
        for (const auto& monster : candidate_pool)
            if (monster && tier_is(*monster, tier)) candidates.push_back(monster);
        if (!candidates.empty()) return rng::choice(candidates);
    }
    return nullptr;
}

// Night runs over midnight, hence "or" and not "and". The starting hour is night, the ending hour
// is not.
bool is_night_hour(int hour) {
    return hour >= NIGHT_STARTS || hour < NIGHT_ENDS;
}

std::optional<EncounterSetting> pick_encounter(std::string_view key, bool night, const Json* zone,
                                               const Json* base) {
    struct Place {
        const Json* source;
        const char* label;
        std::string key;
    };
    const std::string day_key(key);
    const std::string night_key = "night_" + day_key;
    std::vector<Place> places;
    // The zone comes before the map even at night, so a zone's plain key beats the map's "night_"
    // key. The label tells the caller which place answered.
    if (night) {
        places = {{zone, "zone_night", night_key},
                  {zone, "zone", day_key},
                  {base, "map_night", night_key},
                  {base, "map", day_key}};
    } else {
        places = {{zone, "zone", day_key}, {base, "map", day_key}};
    }
    for (const auto& place : places) {
        if (!place.source || !place.source->is_object()) continue;
        auto it = place.source->find(place.key);
        // Being present is enough: a key holding null or 0 still ends the search.
        if (it != place.source->end()) return EncounterSetting{*it, place.label};
    }
    return std::nullopt;
}

// The match is exact, capitals included. When two catalogs share a name, the one earlier in this
// list wins. at() throws for an item without "name", which load() rules out for all six tables.
Record find_item_by_name(std::string_view name) {
    for (const Table* catalog :
         {&weapon_list, &armor_list, &shield_list, &trinkets_list, &bag_items_list, &treasures_dicts}) {
        for (const auto& item : *catalog) {
            const Json& item_name = item->at("name");
            if (item_name.is_string() && item_name.get_ref<const std::string&>() == name) return item;
        }
    }
    return nullptr;
}

}  // namespace tables
