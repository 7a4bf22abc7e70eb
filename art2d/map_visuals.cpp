/*
 * Answers name lookups for the map's terrain and things from two compile-time tables. Each lookup
 * scans its table from the top and compares names exactly. What it hands out points into static
 * storage, so it stays valid for the whole run.
 */
#include "art2d/map_visuals.h"

#include <array>

namespace map_visuals {

namespace {

// One of these names is a whole sentence: the maps use it as the name of a wall of trees.
constexpr std::array<TerrainColor, 19> terrain_table{{
    {"floor", "184.138.102"},
    {"stone wall", "128.128.128"},
    {"castle wall", "139.69.19"},
    {"grasslands", "0.128.0"},
    {"mountains", "105.105.105"},
    {"town wall", "139.69.19"},
    {"bay", "0.191.255"},
    {"forest", "34.139.34"},
    {"the trees move to block your path", "34.139.34"},
    {"stone", "128.128.128"},
    {"stalagmites", "128.128.128"},
    {"boulders", "128.128.128"},
    {"inn wall", "139.69.19"},
    {"shop wall", "128.128.128"},
    {"temple wall", "255.255.224"},
    {"water", "0.0.255"},
    {"snow", "255.255.255"},
    {"wood", "165.42.42"},
    {"sand", "244.164.96"},
}};

constexpr std::array<EntityVisual, 5> entity_table{{
    {"npc", "circle", "tan"},
    {"chest", "oval", "gold"},
    {"exit", "triangle", "silver"},
    {"default", "square", "dimgray"},
    {"player", "hexagon", "royalblue"},
}};

// Index of the "default" row in entity_table, counted from 0; reordering the rows or inserting one
// above it means changing this number too.
constexpr std::size_t default_row = 3;

}  // namespace

std::span<const TerrainColor> terrain_colors() {
    return terrain_table;
}

std::optional<std::string_view> try_terrain_color(std::string_view name) {
    for (const auto& row : terrain_table)
        if (row.name == name) return row.code;
    return std::nullopt;
}

std::span<const EntityVisual> entity_visuals() {
    return entity_table;
}

const EntityVisual& entity_visual(std::string_view kind) {
    for (const auto& row : entity_table)
        if (row.kind == kind) return row;
    // A kind such as "sign" matches no row and gets the dimgray square.
    return entity_table[default_row];
}

}  // namespace map_visuals
