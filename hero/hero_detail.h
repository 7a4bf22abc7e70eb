// What the hero's own sources share: reading the map the hero is on (its rectangle, walls, holes
// and pace) and the catalogue rows of worn gear. Nothing outside hero/ uses it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "hero/bag.h"
#include "hero/hero.h"

namespace gravindor::hero_detail {

using Tile = std::array<int, 2>;
using Rect = std::array<int, 4>;

// The list under `key` of the map, or an empty list.
const Json& map_list(const grid_map* map, const char* key);
// The map's "coords" rectangle; nothing when it has none.
std::optional<Rect> map_rect(const grid_map* map);
// The map's speed_offset; 1 when it has none.
double speed_offset(const grid_map* map);
// [x, y] is one of the map's wall_holes.
bool is_hole(const grid_map* map, Tile t);
// The first wall of the map holding the tile, or null.
const Json* wall_at(const grid_map* map, Tile t);
// A wall, region or area entry's rectangle, and the name of a wall or region entry.
std::optional<Rect> entry_rect(const Json& entry);
std::string entry_name(const Json& entry);
// A number from the data, whole or not; nothing for truth values and everything else.
std::optional<double> number_of(const Json& v);

// The hero's four gear slots in slot order: the slot word, the slot's catalogue and the bag list
// that receives a piece taken off.
struct WornSlot {
    const char* word;  // "weapon", "armor", "shield", "trinket"
    std::string hero::*worn;
    const std::vector<Record>* catalogue;
    std::vector<std::string> bag_item::*carried;
};
const std::vector<WornSlot>& gear_slots();

}  // namespace gravindor::hero_detail
