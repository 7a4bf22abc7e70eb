// The settings layer of a map or zone: which store a page reads and writes.

#include "builder/place_settings.h"

#include <algorithm>

#include "hero/hero.h"
#include "world/maps.h"
#include "tables/tables.h"

namespace builder {

namespace {

// Reads and writes one setting through layers: a zone's record first, then the overworld's
// zone_base, then the map's own data. Lookups that fall back (get, map_value) walk these in order,
// while has and own stop at the layer's own store. Writers pick one store, change it in place and
// end in refresh, so live footsteps follow the edit.
gravindor::overworld* outdoors(grid_map* loc) {
    return dynamic_cast<gravindor::overworld*>(loc);
}

// The overworld's zone_base, when it has one.
Json* zone_base_of(grid_map* loc) {
    gravindor::overworld* o = outdoors(loc);
    // A null zone_base counts as absent, so reads and writes fall through to the map's own data.
    if (!o || o->zone_base.is_null()) return nullptr;
    return &o->zone_base;
}

bool is_base_key(std::string_view key) {
    return std::find(BASE_KEYS.begin(), BASE_KEYS.end(), key) != BASE_KEYS.end();
}

// Presence is what counts, not the value: a key stored as null still gives a pointer, so a zone
// holding null overrides the map and is not inherited.
const Json* entry(const Json* store, std::string_view key) {
    if (!store || !store->is_object()) return nullptr;
    auto it = store->find(std::string(key));
    return it == store->end() ? nullptr : &*it;
}

}  // namespace

std::string Place::label() const {
    if (zone) return "the zone " + zone->value("name", std::string());
    return "the map " + loc->name();
}

bool Place::inherited(std::string_view key) const {
    return zone && !entry(zone, key);
}

Json& Place::base_dict() const {
    if (Json* base = zone_base_of(loc)) return *base;
    return *loc->info;
}

Json Place::map_value(std::string_view key) const {
    if (const Json* v = entry(zone_base_of(loc), key)) return *v;
    if (const Json* v = loc->find(key)) return *v;
    return nullptr;
}

Json Place::get(std::string_view key) const {
    if (zone)
        if (const Json* v = entry(zone, key)) return *v;
    return map_value(key);
}

bool Place::has(std::string_view key) const {
    return entry(zone ? zone : &base_dict(), key) != nullptr;
}

Json Place::own(std::string_view key) const {
    const Json* v = entry(zone ? zone : &base_dict(), key);
    return v ? *v : Json();
}

std::optional<std::pair<Json, std::string>> Place::effective(std::string_view key, bool night) const {
    const std::optional<tables::EncounterSetting> hit = tables::pick_encounter(key, night, zone, &base_dict());
    if (!hit) return std::nullopt;
    return std::make_pair(hit->value, hit->source);
}

// On the map layer "monsters" goes to zone_base if there is one; a key outside BASE_KEYS goes to
// the map's field.
void Place::set(std::string_view key, const Json& value) const {
    // Copied before any store changes, since value may refer into that same store.
    Json copy = value;
    if (zone)
        (*zone)[std::string(key)] = std::move(copy);
    else if (Json* base = zone_base_of(loc); base && is_base_key(key))
        (*base)[std::string(key)] = std::move(copy);
    else
        loc->field(key) = std::move(copy);
    refresh();
}

// Chooses the store as set does, so it removes what set wrote. A cleared zone key falls back to
// the map's value in get.
void Place::clear(std::string_view key) const {
    if (zone)
        zone->erase(std::string(key));
    else if (Json* base = zone_base_of(loc); base && is_base_key(key))
        base->erase(std::string(key));
    else
        loc->info->erase(std::string(key));
    refresh();
}

void Place::refresh() const {
    gravindor::overworld* o = outdoors(loc);
    if (!o) return;
    const gravindor::hero* who = handed().player;
    // The zone is worked out only when the player stands on this map; otherwise null is passed.
    const bool here = who && who->location == loc;
    o->apply_zone_settings(here ? o->workout_zone() : nullptr);
}

}  // namespace builder
