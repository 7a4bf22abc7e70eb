/*
 * Reads map data leniently for the hero's sources and ties each gear slot to its fields. Lookups
 * on a map accept a null map, and entries of the wrong shape are skipped or give an empty result
 * instead of an error. Rectangles from maps and from single entries pass through the same check,
 * so both follow the same rules.
 */
#include "hero/hero_detail.h"

#include "world/maps.h"
#include "tables/tables.h"

namespace gravindor::hero_detail {

// The fallback is static so that the returned reference stays valid after the call.
const Json& map_list(const grid_map* map, const char* key) {
    static const Json empty = Json::array();
    if (!map) return empty;
    const Json* v = map->find(key);
    return v && v->is_array() ? *v : empty;
}

// A list of four numbers as a rectangle; nothing for anything else.
static std::optional<Rect> rect_of(const Json* v) {
    // One element that is not a number rejects the whole rectangle. Fractions are cut toward zero,
    // so 4.7 becomes 4.
    if (!v || !v->is_array() || v->size() != 4) return std::nullopt;
    Rect r{};
    for (std::size_t i = 0; i < 4; ++i) {
        auto n = number_of((*v)[i]);
        if (!n) return std::nullopt;
        r[i] = static_cast<int>(*n);
    }
    return r;
}

std::optional<Rect> map_rect(const grid_map* map) {
    if (!map) return std::nullopt;
    return rect_of(map->find("coords"));
}

double speed_offset(const grid_map* map) {
    if (!map) return 1.0;
    const Json* v = map->find("speed_offset");
    auto n = v ? number_of(*v) : std::nullopt;
    return n.value_or(1.0);
}

bool is_hole(const grid_map* map, Tile t) {
    for (const Json& hole : map_list(map, "wall_holes")) {
        if (!hole.is_array() || hole.size() != 2) continue;
        auto x = number_of(hole[0]), y = number_of(hole[1]);
        if (x && y && static_cast<int>(*x) == t[0] && static_cast<int>(*y) == t[1]) return true;
    }
    return false;
}

// When walls overlap, the earlier one in the list wins. The pointer leads into the map's own data
// and must not outlive it.
const Json* wall_at(const grid_map* map, Tile t) {
    for (const Json& wall : map_list(map, "walls"))
        if (in_wall(t, wall)) return &wall;
    return nullptr;
}

// Takes both shapes of entry: ["gate", [1, 4, 2, 6]] and an object with "coords" [1, 4, 2, 6] give
// the same rectangle.
std::optional<Rect> entry_rect(const Json& entry) {
    const Json* r = nullptr;
    if (entry.is_array() && entry.size() >= 2)
        r = &entry[1];
    else if (entry.is_object() && entry.contains("coords"))
        r = &entry["coords"];
    return rect_of(r);
}

std::string entry_name(const Json& entry) {
    if (entry.is_array() && !entry.empty() && entry[0].is_string()) return entry[0].get<std::string>();
    return {};
}

std::optional<double> number_of(const Json& v) {
    if (v.is_number()) return v.get<double>();
    return std::nullopt;
}

// Built once, on the first call. It holds member pointers and catalogue addresses rather than
// values, so it serves whichever hero and bag it is applied to and sees rows loaded later.
const std::vector<WornSlot>& gear_slots() {
    static const std::vector<WornSlot> slots = {
        {"weapon", &hero::weapon, &tables::weapon_list, &bag_item::weapons},
        {"armor", &hero::armor, &tables::armor_list, &bag_item::armor},
        {"shield", &hero::shield, &tables::shield_list, &bag_item::shields},
        {"trinket", &hero::trinket, &tables::trinkets_list, &bag_item::trinkets},
    };
    return slots;
}

}  // namespace gravindor::hero_detail
