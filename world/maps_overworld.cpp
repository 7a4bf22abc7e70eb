// The overworld's zones: footsteps, music, encounters and scenes by where the hero walks.

#include "audio/mixer.h"
#include "core/game_state.h"
#include "story/scene_triggers.h"
#include "world/maps.h"
#include "world/world_objects_detail.h"

namespace gravindor {

using namespace world_detail;

namespace {

// Turns the hero's position on an overworld map into a zone and applies what that zone sets.
// update is the driver: it refreshes the footsteps on every call, but changes music and fires
// scenes only when the zone's name differs from player.last_zone. zone_base keeps the map's own
// settings, because the live record's "foot_sounds" is overwritten as the hero walks.
constexpr int kZoneFadeMs = 1234;

std::optional<std::string> track_of(const Json* v) {
    return v && v->is_string() ? std::optional<std::string>(v->get<std::string>()) : std::nullopt;
}

}  // namespace

overworld::overworld(Record info_) : grid_map(std::move(info_)) {
    // The base constructor has already taken its copy for revert, so this value is not in it and
    // revert has to set it again.
    field("overworld") = 1;
    auto copy_or = [&](const char* key, Json fallback) {
        // A null value counts as missing: "monster_chance": null gives 105.
        const Json* v = find(key);
        zone_base[key] = v && !v->is_null() ? *v : std::move(fallback);
    };
    zone_base = Json::object();
    copy_or("monsters", Json::array());
    copy_or("monster_chance", 105);
    copy_or("foot_sounds", Json::array());
    copy_or("combat_music", Json::array());
    // Copied only when present, so that readers of zone_base can tell a map without night
    // settings.
    if (const Json* v = find("night_monsters")) zone_base["night_monsters"] = *v;
    if (const Json* v = find("night_monster_chance")) zone_base["night_monster_chance"] = *v;
    _zone_music = track_of(find("bg_music"));
}

void overworld::revert() {
    grid_map::revert();
    field("overworld") = 1;
    // Read after the record is restored, so it is the loaded track and not one set during play.
    _zone_music = track_of(find("bg_music"));
}

const Json* overworld::workout_zone() const {
    return zone_at(player.coords);
}

// The first zone covering the tile wins. The pointer leads into the map's record, so it lasts only
// while that record is unchanged.
const Json* overworld::zone_at(Tile at) const {
    const Json* zones = find("zone_dicts");
    if (!zones || !zones->is_array()) return nullptr;
    for (const Json& zone : *zones) {
        if (!zone.is_object()) continue;
        auto where = zone.find("coords");
        if (where == zone.end()) continue;
        auto r = world_detail::try_rect(*where);
        if (r && in_rect(at, *r)) return &zone;
    }
    return nullptr;
}

// Answers for any tile without touching the record. A zone's own "foot_sounds" wins even when it
// is empty.
const Json* overworld::foot_sounds_at(Tile at) const {
    if (const Json* zone = zone_at(at); zone && zone->is_object())
        if (auto own = zone->find("foot_sounds"); own != zone->end()) return &*own;
    auto base = zone_base.find("foot_sounds");
    return base == zone_base.end() ? nullptr : &*base;
}

const Json* overworld::encounter_zone() const {
    return workout_zone();
}

const Json& overworld::encounter_base() const {
    return zone_base;
}

void overworld::apply_zone_settings(const Json* zone) {
    const Json* steps = nullptr;
    if (zone && zone->is_object()) {
        auto own = zone->find("foot_sounds");
        if (own != zone->end()) steps = &*own;
    }
    if (!steps) steps = &zone_base["foot_sounds"];
    Json& current = field("foot_sounds");
    // workout_terrain starts from this field; comparing first avoids a copy when nothing changed.
    if (current != *steps) current = *steps;
}

// Forgetting the last zone makes the next update inside a zone count as an entry, even into the
// same one.
void overworld::zone_arrived() {
    _zone_music = track_of(find("bg_music"));
    player.last_zone.reset();
}

const Json* overworld::update() {
    const Json* zone = workout_zone();
    // Out of every zone the ground sounds as the map's own again, not as the zone last left.
    apply_zone_settings(zone);
    if (!zone) return nullptr;
    auto name_ = zone->find("name");
    const std::string zone_name = name_ == zone->end() ? std::string() : number_text(*name_);
    // Zones are told apart by name, so crossing between two rectangles of one name is no entry.
    // Ground outside the zones leaves last_zone alone, so going out and back into the same zone is
    // none either.
    if (player.last_zone == zone_name) return nullptr;
    player.last_zone = zone_name;

    auto own = zone->find("bg_music");
    std::optional<std::string> track =
        own != zone->end() && !own->is_null() ? track_of(&*own) : track_of(find("bg_music"));
    // Without its own track a zone takes the map's: coming from a zone with another track, the
    // map's music returns. With no track at all, what plays goes on.
    if (track && track != _zone_music) {
        mixer::music::fadeout(kZoneFadeMs);
        hooks::background_music(track, -1);
    }
    _zone_music = track;
    fire_scenes("zone", {{"map", number()}, {"zone", zone_name}});
    return zone;
}

}  // namespace gravindor
