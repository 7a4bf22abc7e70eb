/*
 * Turns a wall's key into a style record, and tells water names from the rest. A key the
 * structures table knows is answered from there, and any other is lower-cased and searched for
 * words, tents first, then a fixed list, then a fallback. Styles are handed out by reference to
 * long-lived records, so nothing is built per lookup. The water test works on whole words instead
 * of substrings.
 */
#include "view3d/wall_styles.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/pyrules.h"

namespace view3d {

namespace {

// Fills Style by position, so a change to the order of its fields must be matched here. The first
// text stays empty and the last three optionals stay unset.
structures::Style named(std::string tex, double h, std::string top, std::optional<double> vs = std::nullopt) {
    return structures::Style{"",           std::move(tex), h,           std::move(top), vs,
                             std::nullopt, std::nullopt,   std::nullopt};
}

// The key must be in the structures table, since the result is dereferenced unchecked.
const structures::Style& building(std::string_view key) {
    return *structures::style_of_key("~" + std::string(key));
}

}  // namespace

// Longer phrases must stand before the words they contain: "old castle wall" stops at "castle
// wall" with 6.5, but would get 3.4 if "wall" came first.
const std::vector<std::pair<std::string, structures::Style>> WALL_STYLES = {
    {"guard tower", named("castle wall", 7.5, "roof")},
    {"castle wall", named("castle wall", 6.5, "castle wall")},
    {"town wall", named("town wall", 4.2, "town wall")},
    {"temple wall", named("temple wall", 5.0, "temple wall")},
    {"tavern wall", named("timber", 4.6, "roof", 0.44)},
    {"inn wall", named("timber", 4.6, "roof", 0.44)},
    {"shop wall", named("timber", 4.6, "roof", 0.44)},
    {"building", named("timber", 4.6, "roof", 0.44)},
    {"house", named("timber", 4.2, "roof", 0.44)},
    {"palisade", named("palisade", 3.2, "palisade")},
    {"palm", named("sand", 0.02, "sand")},
    {"pool rim", named("stone wall", 0.9, "stone wall")},
    {"trees", named("trees", 1.5, "trees")},
    {"mountain", named("mountains", 3.0, "mountains")},
    {"boulder", named("boulders", 0.3, "boulders")},
    {"stalagmite", named("cave rock", 0.3, "cave rock")},
    {"table", named("wood", 0.95, "wood")},
    {"bar", named("wood", 1.1, "wood")},
    {"sandstone", named("sandstone", 3.6, "sandstone")},
    {"pyramid", named("sandstone", 3.6, "sandstone")},
    {"cellar wall", named("stone wall", 3.4, "stone wall")},
    {"cave wall", named("cave rock", 3.4, "cave rock")},
    {"wall", named("stone wall", 3.4, "stone wall")},
};

const structures::Style DEFAULT_STYLE = named("stone wall", 3.0, "stone wall");

const structures::Style& wall_style(std::string_view name) {
    if (const structures::Style* style = structures::style_of_key(name)) return *style;
    const std::string n = py::lower(name);
    // Tents are drawn as the building styles of that name even when the wall names no style.
    if (n.find("tent") != std::string::npos)
        return building(n.find("round") != std::string::npos ? "round tent" : "tent");
    // Tents are settled before this loop, or "tent wall" would match "wall" here.
    for (const auto& [word, style] : WALL_STYLES)
        if (n.find(word) != std::string::npos) return style;
    return DEFAULT_STYLE;
}

bool is_water_name(std::string_view name) {
    static constexpr std::array<std::string_view, 7> water = {"bay", "water", "lake", "river",
                                                              "sea", "pool",  "pond"};
    // The land beside the water: "the river bank" is walked on, "the river Ember" is not.
    static constexpr std::array<std::string_view, 9> land = {"shore", "bank", "banks", "side",  "bed",
                                                             "rim",   "wall", "cliff", "cliffs"};
    // Generic in its list because the two arrays differ in length and so in type.
    auto among = [](const std::string& w, const auto& words) {
        return std::find(words.begin(), words.end(), w) != words.end();
    };
    const std::vector<std::string> words = py::split(py::lower(name));
    // The first water word decides alone: "river bank pool" gives false at "river", and "pool" is
    // never looked at. The size check comes first, so a name ending in "lake" is water without
    // reading past the end.
    for (std::size_t i = 0; i < words.size(); ++i)
        if (among(words[i], water)) return i + 1 == words.size() || !among(words[i + 1], land);
    return false;
}

}  // namespace view3d
