// The builder's pages for the settings of a place: a whole map, or one zone of the overworld. A
// `Place` chooses which store a page reads and writes (the zone's record, the overworld's
// zone_base, or the map's own fields), so one page serves a map and a zone alike. Then the pages:
// footsteps, music and battle music; monsters and encounter chances by day and at night; border
// and walking pace; lighting and the map page; the zones of the overworld; and the maps menu with
// travel, the time of day and new maps. Every change is made in the live world data at once; the
// export writes it out later. Main thread only.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "builder/builder.h"

namespace builder {

// The settings whose map-wide value the overworld keeps in its zone_base.
inline constexpr std::array<std::string_view, 6> BASE_KEYS = {
    "monsters", "monster_chance", "foot_sounds", "night_monsters", "night_monster_chance", "combat_music"};

// One map, or one zone record of it (the very record of its zone_dicts). Holds no settings of its
// own; two places over the same map or zone see the same data.
class Place {
  public:
    explicit Place(grid_map& loc, Json* zone = nullptr) : loc(&loc), zone(zone) {}

    // "the map Emberwick" or "the zone Meadow".
    std::string label() const;
    // A zone that follows the map for this setting; never for the map layer.
    bool inherited(std::string_view key) const;
    // The overworld's zone_base, or the map's own fields.
    Json& base_dict() const;
    // The map's own value, whichever layer asks; null when there is none.
    Json map_value(std::string_view key) const;
    // The value that applies to this layer; null when none.
    Json get(std::string_view key) const;
    // This layer holds an entry of its own (for the map layer: in base_dict()).
    bool has(std::string_view key) const;
    Json own(std::string_view key) const;
    // The encounter-style lookup with night overrides: value and source tag, or nothing.
    std::optional<std::pair<Json, std::string>> effective(std::string_view key, bool night) const;
    // Stores a copy as this layer's own entry, or removes it; either way the live footsteps follow.
    void set(std::string_view key, const Json& value) const;
    void clear(std::string_view key) const;
    // Makes the overworld's live footsteps match the stores again; nothing on other maps.
    void refresh() const;

    grid_map* loc;
    Json* zone;
};

// ---- Footsteps and music

// "plain floor", a surface's label, or "custom sounds".
std::string surface_text(const Json& sounds);
void footsteps_page(const Place& place);
void music_page(const Place& place);
std::string combat_music_text(const Place& place);
// Plays the track until a yes or no, then brings the area's own music back.
void preview_track(const Place& place, const std::string& track);
void combat_music_page(const Place& place);

// ---- Monsters and encounters

struct ChancePreset {
    int percent;
    std::string_view entry;
};
inline constexpr std::array<ChancePreset, 10> CHANCE_PRESETS = {{{0, "Never"},
                                                                 {1, "1 percent"},
                                                                 {2, "2 percent"},
                                                                 {3, "3 percent"},
                                                                 {5, "5 percent"},
                                                                 {8, "8 percent"},
                                                                 {10, "10 percent"},
                                                                 {15, "15 percent"},
                                                                 {20, "20 percent"},
                                                                 {30, "30 percent"}}};

// The monster's name, or the id itself when it names none.
std::string monster_label(const std::string& mid);
// The percent of steps that start a fight for a stored value (null counts as 105).
double chance_pct(const Json& monster_chance);
// The monster list and the stored chance that apply by day or at night.
struct EncounterPair {
    Json monsters = Json::array();
    Json chance = 105;
    bool operator==(const EncounterPair&) const = default;
};
EncounterPair encounter_pair(const Place& place, bool night);
std::string pair_text(const EncounterPair& pair);
std::string monster_names(const Json& mons);
std::string chance_text(const Place& place, bool night = false);
std::string night_note(const Place& place, std::string_view key);
std::string monsters_row(const Place& place, bool night);
std::string chance_row(const Place& place, bool night);
std::string monsters_summary(const Place& place);
void monsters_page(const Place& place);
void monster_set_page(const Place& place, bool night = false);
void chance_page(const Place& place, bool night = false);
void add_monster(const Place& place, bool night = false);

// ---- Border and pace

struct BorderSound {
    std::string_view label, key;
};
inline constexpr std::array<BorderSound, 5> BORDER_SOUNDS = {
    {{"Water", "water"}, {"River", "river"}, {"Rock", "rock"}, {"Trees and brush", "trees"}, {"Silent", "none"}}};

struct Pace {
    std::string_view label;
    double value;
};
inline constexpr std::array<Pace, 5> PACES = {
    {{"Very fast", 0.3}, {"Fast", 0.4}, {"Normal", 0.5}, {"Slow", 0.7}, {"Very slow", 1.0}}};

std::string border_text(const grid_map& loc);
std::string border_text(const Json& info);
// The border menu on a map's record (`name` is the map's): false when left by Escape, with the record
// as it was.
bool pick_border(Json& info, const std::string& name);
void border_page(grid_map& loc);
std::string pace_name(const grid_map& loc);
void pace_page(grid_map& loc);

// ---- Lighting and the map page

struct Dim {
    std::string_view label;
    double value;
};
inline constexpr std::array<Dim, 5> DIMS = {
    {{"Normal", 0}, {"A little dim", 0.3}, {"Dim", 0.55}, {"Dark", 0.8}, {"Very dark", 1.0}}};

std::string lighting_text(const grid_map& loc);
void lighting_page(grid_map& loc);
// Always answers false, however much was changed.
bool map_page(grid_map& loc);

// ---- Zones

Json* current_zone();
bool zones_menu(grid_map& loc);
bool add_zone(grid_map& loc);
bool zone_page(grid_map& loc, Json& zone);

// ---- Maps and travel

struct MapSize {
    std::string_view label;
    int largest;
};
inline constexpr std::array<MapSize, 4> SIZES = {{{"Small, up to 20 by 20", 20},
                                                 {"Medium, up to 30 by 30", 30},
                                                 {"Large, up to 50 by 50", 50},
                                                 {"Huge, up to 100 by 100", 100}}};
// The largest coordinate a new map may have: the game's views and sensing hold maps up to this.
inline constexpr int MAX_MAP_COORD = 200;

struct TimeOfDay {
    std::string_view label;
    int hour;
};
inline constexpr std::array<TimeOfDay, 4> TIMES = {
    {{"Dawn, 6 AM", 6}, {"Noon, 12 PM", 12}, {"Dusk, 6 PM", 18}, {"Midnight, 12 AM", 0}}};

bool maps_menu();
bool jump_to_map(grid_map& loc);
bool go_to_coordinates();
bool new_world();
void set_time_of_day();

}  // namespace builder
