// The building styles a rectangle of wall can be drawn in, chosen on the wall itself ("style" in its
// options) instead of from its name, and the key under which the 3D view knows a wall. Read by the
// builder's look menu and wall descriptions, and by the 3D map geometry and scenery.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"

namespace structures {

// How a wall is drawn. The name-based wall styles of the 3D view use the same record with no label
// and none of the roof fields.
struct Style {
    std::string label;                // the builder's name for the style; empty for a name-based style
    std::string tex;                  // texture of the wall faces
    double h = 0.0;                   // height in tiles
    std::string top;                  // texture of the flat top; "roof" also makes the scenery put a roof on
    std::optional<double> vs;         // vertical texture scale; readers take 0.5 when it is absent
    std::optional<std::string> roof;  // "hip", "pyramid" or "cone"
    std::optional<std::array<double, 3>> roof_col;  // the roof's base colour, 0..1
    std::optional<bool> windows;                    // false: no windows in the walls
};

// The eight styles, in the builder's order.
extern const std::vector<std::pair<std::string, Style>> STYLES;
extern const std::vector<std::string> ORDER;

// The style key of a wall's options record: its "style" lower-cased when that is a key of STYLES.
// Anything that is not an object, or names no style, gives nothing.
std::optional<std::string> style_name(const Json& extra);

// "~" and the style for a styled wall entry [name, rect, options], otherwise the entry's name (a name
// that is not text in its Python text form, so null reads "None").
std::string wall_key(const Json& wall);

// The style a wall key names ("~tent"), or null. No case folding: wall_key already lower-cases.
const Style* style_of_key(std::string_view key);

}  // namespace structures
