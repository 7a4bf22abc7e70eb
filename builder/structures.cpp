/*
 * Keeps the table of building styles and translates between a wall entry in the world data, its
 * key and its style record. wall_key asks style_name whether the options name a known style, and
 * falls back to the wall's own name if not. style_name tests its candidate through style_of_key,
 * so a key starting with "~" that comes out of the options can be looked up again.
 */
#include "builder/structures.h"

#include "base/pyrules.h"

namespace structures {

namespace {

Style roofed(std::string label, std::string tex, double h, double vs, std::string roof,
             std::array<double, 3> roof_col, std::optional<bool> windows = std::nullopt) {
    return Style{std::move(label), std::move(tex), h, "roof", vs, std::move(roof), roof_col, windows};
}

Style flat(std::string label, std::string tex, double h, std::optional<double> vs) {
    // Copied first because the braces are evaluated from left to right: by the time top is filled,
    // tex has been moved from.
    std::string top = tex;
    return Style{std::move(label), std::move(tex), h,           std::move(top), vs,
                 std::nullopt,     std::nullopt,   std::nullopt};
}

// Python's str() of a wall name as the world data may hold it.
std::string text_form(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return value.get<std::string>();
        case Json::value_t::null:
            return "None";
        case Json::value_t::boolean:
            return value.get<bool>() ? "True" : "False";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return value.dump();
        case Json::value_t::number_float:
            return py::str(value.get<double>());
        default:
            return value.dump();
    }
}

}  // namespace

const std::vector<std::pair<std::string, Style>> STYLES = {
    {"stone house",
     roofed("Stone house, with a tiled roof", "stone wall", 4.2, 0.5, "hip", {0.55, 0.32, 0.22})},
    {"timber house",
     roofed("Timber house, with a tiled roof", "timber", 4.2, 0.44, "hip", {0.72, 0.36, 0.18})},
    {"adobe house", flat("Adobe house, with a flat roof", "adobe", 3.6, 0.5)},
    {"sandstone palace", flat("Sandstone palace, tall, with a flat roof", "sandstone", 5.5, 0.5)},
    {"tent",
     roofed("Tent, with a peaked canvas roof", "canvas", 2.2, 0.55, "pyramid", {0.86, 0.8, 0.64}, false)},
    {"round tent",
     roofed("Round tent, with a cone roof", "canvas", 2.2, 0.55, "cone", {0.84, 0.74, 0.56}, false)},
    {"stone wall", flat("Tall stone wall", "stone wall", 3.4, std::nullopt)},
    {"palisade", flat("Log palisade", "palisade", 3.2, std::nullopt)},
};

// Repeats the keys of STYLES, so a style added or renamed there needs the same change here.
const std::vector<std::string> ORDER = {"stone house", "timber house", "adobe house", "sandstone palace",
                                        "tent",        "round tent",   "stone wall",  "palisade"};

std::optional<std::string> style_name(const Json& extra) {
    if (!extra.is_object()) return std::nullopt;
    auto it = extra.find("style");
    if (it == extra.end() || !py::truthy(*it)) return std::nullopt;
    // "Tent" becomes "tent" and is looked up as "~tent". A style that is missing, null, empty or
    // unknown gives nothing.
    std::string key = py::lower(text_form(*it));
    if (!style_of_key("~" + key)) return std::nullopt;
    return key;
}

std::string wall_key(const Json& wall) {
    if (!wall.is_array() || wall.empty()) return "";
    // An entry with a name and a rectangle but no options has no third element to read.
    if (wall.size() > 2) {
        if (auto style = style_name(wall[2])) return "~" + *style;
    }
    return text_form(wall[0]);
}

const Style* style_of_key(std::string_view key) {
    if (!key.starts_with('~')) return nullptr;
    key.remove_prefix(1);
    for (const auto& [name, style] : STYLES)
        if (name == key) return &style;
    return nullptr;
}

}  // namespace structures
