// How a wall looks in 3D, decided from its key: a building style chosen on the wall, else the words in
// its name ("castle wall", "trees", "table"). The map build, the border, the map scenery and the map
// analysis ask here; is_water_name keeps water walls out of the solid tiles.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "builder/structures.h"

namespace view3d {

// Word to style, tried in order: the first word found anywhere in a lower-cased name wins.
extern const std::vector<std::pair<std::string, structures::Style>> WALL_STYLES;
// For a name that holds none of the words.
extern const structures::Style DEFAULT_STYLE;

// The style record of a wall key (a wall's name, or "~" and a building style). Never null: the table's
// own records are returned.
const structures::Style& wall_style(std::string_view name);

// A name holding "bay", "water", "lake", "river", "sea", "pool" or "pond" as a word of its own, in any case,
// unless the next word is the land beside it ("shore", "bank", ...): "the river Ember", not "the lake shore".
bool is_water_name(std::string_view name);

}  // namespace view3d
