// The maps of the game world: a `grid_map` is one place built from its worlds.json entry, which it
// keeps whole as its fields, and answers which region the hero is in, what is wall, which exits
// it has and what ground a tile is; it also rolls the random encounters of each step. The
// `overworld` adds zones with their own footsteps, music and monsters. Start-up builds one map
// per entry; the hero, travel, sensing and the map builder ask them. Main thread only.
// Its files: world/maps_grid.cpp, world/maps_encounters.cpp, world/maps_overworld.cpp; the registry of
// maps, world_list, is in world/world_lists.h.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "world/world_objects.h"

namespace gravindor {

// The wall entry [name, rect, options] holds the tile; an `outline` wall only on its rim.
bool in_wall(Tile coords, const Json& wall);

// The monsters roaming where the hero stands and the stored encounter value v in force: a step
// starts a fight max(0, 100 - v) percent of the time.
struct Encounters {
    std::vector<std::string> monsters;
    double chance = 105;
};

class grid_map {
  public:
    // Keeps the entry (every key is a field), rebuilds its fixture walls and joins world_list.
    explicit grid_map(Record info);
    grid_map(const grid_map&) = delete;
    grid_map& operator=(const grid_map&) = delete;
    virtual ~grid_map();

    // The field under `key`, or null when the map has none.
    const Json* find(std::string_view key) const;
    // The field under `key`, made null when missing.
    Json& field(std::string_view key);
    std::string name() const;
    // A 0-or-1 field such as "overworld", "town" or "dungeon"; 0 when missing.
    int flag(std::string_view key) const;
    // The position in world_list; world_list.size() when the map is not in it.
    int number() const;

    // The zone whose encounters override the map's; none on a plain map.
    virtual const Json* encounter_zone() const;
    Encounters current_encounters() const;
    // The name of the first announced region holding the hero's tile, or `at`.
    std::optional<std::string> in_region() const;
    std::optional<std::string> region_at(Tile at) const;
    // Says the name of the wall in front of the hero through `talker` (fasttalk when empty);
    // false when nothing was said.
    bool wall_talk(const std::function<void(const std::string&)>& talker = {}) const;
    // The hero's own tile is wall.
    bool wall_check() const;
    // One step's roll: nothing when no roll is made (map mode, no monsters), false when no fight
    // comes, true after a battle.
    std::optional<bool> battle_calc();
    // The exits of this map that can be found: neither silent nor destroyed.
    std::vector<exit*> workout_exits() const;
    // The terrain word of a tile's footsteps, or a wall's name in lower case; nothing for
    // footsteps that name their sounds.
    std::optional<std::string> workout_terrain(Tile coordinates) const;

    Record info;  // the worlds.json entry, shared with all_maps

    // Puts the map back as it was loaded: a game changes its fields as it plays (the holes its
    // people open where they stand in a wall, the overworld's footsteps), and a new game starts
    // from the world as loaded.
    virtual void revert();
    // The map as it stands now is the one a new game starts from (the builder's work, once made),
    // but for the holes in `opened` that the game itself has opened.
    void keep_as_loaded(const std::vector<Tile>& opened = {});

  protected:
    // Where the encounter settings come from when no zone holds them.
    virtual const Json& encounter_base() const;

  private:
    Json as_loaded_;
};

class overworld : public grid_map {
  public:
    explicit overworld(Record info);

    // The first zone of zone_dicts holding the hero's tile.
    const Json* workout_zone() const;
    const Json* encounter_zone() const override;
    // The footsteps of `zone`, or of the base when null; written only when they differ.
    void apply_zone_settings(const Json* zone);
    // The first step after arriving takes up the zone underfoot afresh.
    void zone_arrived();
    // After a step: footsteps, then music and zone scenes when the hero has entered another
    // zone. The zone entered, or null.
    const Json* update();

    void revert() override;

    Json zone_base;                          // the map's own settings, copied when built
    std::optional<std::string> _zone_music;  // the track the zones last chose

  protected:
    const Json& encounter_base() const override;
};

// A grid_map, or an overworld when the entry's "overworld" is not 0; kept by place().
grid_map& build_map(Record info);
// Keeps the entries as all_maps and builds one map per entry, in order.
void load_maps(const Json& worlds);
// Every map of world_list back as loaded (grid_map::revert).
void revert_maps();

}  // namespace gravindor
