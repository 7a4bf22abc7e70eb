// The colour of each terrain of the top-down map view and the shape and colour word of each kind of
// thing drawn on it. Plain constant tables, no window needed: the map view, the sprite painters and
// the sprite export tool read them.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace map_visuals {

struct TerrainColor {
    std::string_view name;  // the map's terrain word, lower case
    std::string_view code;  // colour text, "r.g.b"
};
// All 19 rows in their fixed order (the export walks them in it).
std::span<const TerrainColor> terrain_colors();
// The colour text of a terrain name matched exactly, or nothing.
std::optional<std::string_view> try_terrain_color(std::string_view name);

struct EntityVisual {
    std::string_view kind;   // "npc", "chest", "exit", "default", "player"
    std::string_view shape;  // a shape word the sprite painter draws
    std::string_view color;  // a keyword of colours::color_dict
};
std::span<const EntityVisual> entity_visuals();
// The row of a kind; the "default" row for any kind the table lacks (an obstacle, a sign).
const EntityVisual& entity_visual(std::string_view kind);

}  // namespace map_visuals
