/*
 * Reads a map's JSON record into the facts the build works from: bounds, kind of place, ceilings,
 * walls, barriers, holes and gates. The MapInfo constructor does this in an order that matters:
 * bounds come first because later loops clip to them, and holes and walls are gathered before the
 * walls are split into solid and water tiles. Reader checks the required parts and throws
 * MapDataError naming the bad value, while malformed ceiling regions are just skipped. The terrain
 * table is left for the build to fill, and bridged answers a question the build asks while filling
 * it.
 */
#include "view3d/map_info.h"

#include <cmath>
#include <limits>

#include "builder/structures.h"
#include "base/pyrules.h"
#include "sensing/sensing.h"
#include "view3d/wall_styles.h"

namespace view3d {

const std::array<std::string_view, 3> INDOOR_BORDERS = {"wall", "tavern wall", "cellar wall"};
// Looked for anywhere in the lower-cased name, so "Weaponsmith" counts as a room through "weapon".
// The borders above have to match whole.
const std::array<std::string_view, 15> ROOM_KEYWORDS = {"palace", "tent",   "throne", "tower",  "tavern",
                                                        "shop",   "inn",    "house",  "temple", "catacomb",
                                                        "cellar", "grotto", "cave",   "armor",  "weapon"};

namespace {

// The border has to equal one of these: "sea" makes a sea map, "sea wall" does not.
constexpr std::array<std::string_view, 6> kSeaWords = {"sea", "bay", "river", "lake", "ocean", "water"};
constexpr std::string_view kForestBorder = "the trees move to block your path";

// An outlined building or tent encloses a room; an outlined town palisade or garden wall encloses
// open ground.
bool encloses_room(const std::string& key) {
    // These two start with "~" as well, so they have to be ruled out before the general test
    // below.
    if (key == "~stone wall" || key == "~palisade") return false;
    return key.starts_with("~") || wall_style(key).top == "roof";
}

template <size_t N>
bool one_of(std::string_view text, const std::array<std::string_view, N>& words) {
    for (std::string_view w : words)
        if (text == w) return true;
    return false;
}

bool name_holds(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

// The name and border as Python's str() would print them before lower-casing.
std::string text_form(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "None";
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_number_float()) return py::str(value.get<double>());
    return value.dump();
}

class Reader {
  public:
    explicit Reader(const Json& loc) : loc_(loc) {
        auto it = loc.find("name");
        // The label goes into error messages; a record without a text name is known by the first
        // 40 characters of its JSON.
        label_ = it != loc.end() && it->is_string() ? it->get<std::string>() : loc.dump().substr(0, 40);
    }

    // Being noreturn, it lets whole end on this call without returning a value.
    [[noreturn]] void fail(const std::string& where, const Json& value, const std::string& expected) const {
        throw MapDataError("map '" + label_ + "': " + where + " is " + value.dump() + ", expected " +
                           expected);
    }

    // Only a missing key fails; a key present with null is handed back for the caller to judge.
    const Json& required(const char* key) const {
        auto it = loc_.find(key);
        if (it == loc_.end()) fail(key, Json(), "a value (the key is missing)");
        return *it;
    }

    bool flag(const char* key) const {
        auto it = loc_.find(key);
        return it != loc_.end() && py::truthy(*it);
    }

    // Takes 3 and 3.0 but not 3.5 or "3". An integer too large for int also drops through to the
    // failure at the end.
    int whole(const Json& v, const std::string& where) const {
        if (v.is_number_integer()) {
            auto n = v.get<int64_t>();
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
                return static_cast<int>(n);
        } else if (v.is_number_float()) {
            double d = v.get<double>();
            // The finite test comes first, and the 1e9 limit keeps the value within int, so the
            // cast is well defined.
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e9) return static_cast<int>(d);
        }
        fail(where, v, "a whole number");
    }

    // The order is both x values, then both y values, for the map's bounds and for walls alike.
    std::array<int, 4> rect(const Json& v, const std::string& where) const {
        if (!v.is_array() || v.size() != 4) fail(where, v, "four whole numbers");
        return {whole(v[0], where + "/0"), whole(v[1], where + "/1"), whole(v[2], where + "/2"),
                whole(v[3], where + "/3")};
    }

    // Holes may carry further values after the two coordinates; exits must have exactly two.
    Tile tile(const Json& v, const std::string& where, bool exactly_two) const {
        if (!v.is_array() || v.size() < 2 || (exactly_two && v.size() != 2))
            fail(where, v, exactly_two ? "two whole numbers" : "at least two whole numbers");
        return {whole(v[0], where + "/0"), whole(v[1], where + "/1")};
    }

  private:
    const Json& loc_;
    std::string label_;
};

}  // namespace

// The address of the record is kept, not a copy. It also serves as the map's identity when exits
// are matched below.
MapInfo::MapInfo(const Json& map, std::span<const PlacedExit> exits) : loc(&map) {
    if (!map.is_object()) throw MapDataError("map record is " + map.dump() + ", expected an object");
    Reader read(map);

    auto bounds = read.rect(read.required("coords"), "coords");
    x1 = bounds[0];
    x2 = bounds[1];
    y1 = bounds[2];
    y2 = bounds[3];

    const Json& border_value = read.required("border");
    // A null, false or empty border becomes empty text, which means no border.
    border = py::truthy(border_value) ? py::lower(text_form(border_value)) : "";
    const std::string name = py::lower(text_form(read.required("name")));
    const bool dungeon = read.flag("dungeon");

    indoor = one_of(border, INDOOR_BORDERS) || dungeon;
    for (size_t i = 0; !indoor && i < ROOM_KEYWORDS.size(); ++i) indoor = name_holds(name, ROOM_KEYWORDS[i]);
    sea = one_of(border, kSeaWords);
    forest = border == kForestBorder;
    // Has to follow the name test, since it overrules it: a "Lake House" with the border "lake" is
    // indoor through "house", then outdoor again as a sea map. cave is worked out separately and
    // can be true on an outdoor map.
    if (read.flag("overworld") || sea || forest) indoor = false;
    cave = dungeon || name_holds(name, "grotto") || name_holds(name, "cave") || name_holds(name, "catacomb");
    ceiling_h = name_holds(name, "tower") ? 5.0 : 4.2;
    if (indoor) ceiling = cave ? "cave ceiling" : "ceiling";
    std::string own;
    if (auto it = map.find("ceiling_text"); it != map.end() && it->is_string())
        own = py::strip(it->get<std::string>());
    // The map's own text wins if anything is left after stripping; otherwise cave is tested before
    // the stone buildings, and wood is what remains.
    if (!own.empty())
        ceiling_words = own;
    else if (cave)
        ceiling_words = "A rough ceiling of dark rock hangs overhead";
    else if (name_holds(name, "throne") || name_holds(name, "tower") || name_holds(name, "castle") ||
             name_holds(name, "temple"))
        ceiling_words = "High stone vaults arch overhead";
    else
        ceiling_words = "Wooden beams cross the ceiling overhead";

    if (auto it = map.find("regions"); it != map.end() && it->is_array()) {
        for (const Json& region : *it) {
            // The ceiling words are optional, so a region of the wrong shape is skipped rather
            // than failing the map.
            if (!region.is_array() || region.size() < 3 || !region[2].is_object()) continue;
            auto text = region[2].find("ceiling_text");
            if (text == region[2].end() || !text->is_string()) continue;
            const std::string words = py::strip(text->get<std::string>());
            const Json& rect = region[1];
            if (words.empty() || !rect.is_array() || rect.size() != 4) continue;
            // A bound that is not a number reads as 0; the loops below then clip the rectangle to
            // the map.
            const auto n = [&rect](std::size_t i) { return rect[i].is_number() ? rect[i].get<int>() : 0; };
            for (int x = std::max(n(0), x1); x <= std::min(n(1), x2); ++x)
                for (int y = std::max(n(2), y1); y <= std::min(n(3), y2); ++y) own_ceilings.add({x, y}, words);
        }
    }

    // A null list counts as no holes, but any other value that is not a list fails the map.
    if (auto it = map.find("wall_holes"); it != map.end() && !it->is_null()) {
        if (!it->is_array()) read.fail("wall_holes", *it, "a list of tiles");
        for (size_t i = 0; i < it->size(); ++i)
            holes.insert(read.tile((*it)[i], "wall_holes/" + std::to_string(i), false));
    }

    const Json& wall_list = read.required("walls");
    if (!wall_list.is_array()) read.fail("walls", wall_list, "a list of wall entries");
    for (size_t i = 0; i < wall_list.size(); ++i) {
        const Json& wall = wall_list[i];
        const std::string where = "walls/" + std::to_string(i);
        if (!wall.is_array() || wall.size() < 2) read.fail(where, wall, "[name, rectangle, options]");
        // Static, so the options reference has something lasting to refer to when the entry has no
        // third part.
        static const Json no_options = Json::object();
        const Json& options = wall.size() > 2 ? wall[2] : no_options;
        if (!options.is_object()) read.fail(where + "/2", options, "an options object");

        auto flag = [&](const char* key) {
            auto it = options.find(key);
            return it != options.end() && py::truthy(*it);
        };
        // Solid fixtures add walls of their own at run time; they are drawn as fixtures, not walls.
        if (flag("fixture")) continue;
        // Read after the fixture test, so a fixture's rectangle is never checked.
        auto [rx1, rx2, ry1, ry2] = read.rect(wall[1], where + "/1");
        const bool outline = flag("outline");
        const std::string key = structures::wall_key(wall);
        std::optional<std::string> style;
        if (flag("barrier")) style = gravindor::barrier_name(options.at("barrier"));

        // Tiles strictly inside the outline become room: a rectangle from 2 to 6 in x and 3 to 7
        // in y gives 3 to 5 by 4 to 6. Indoor maps are left out, since build_map puts one ceiling
        // over all of them.
        if (outline && !indoor && encloses_room(key)) {
            const double h = wall_style(key).h;
            for (int x = std::max(rx1 + 1, x1); x <= std::min(rx2 - 1, x2); ++x)
                for (int y = std::max(ry1 + 1, y1); y <= std::min(ry2 - 1, y2); ++y) rooms.add({x, y}, h);
        }
        // A rectangle bigger than its map (hand-made data) is read over the map and the ring around
        // it only: nothing past that is ever seen or reached.
        for (int x = std::max(rx1, x1 - 1); x <= std::min(rx2, x2 + 1); ++x) {
            for (int y = std::max(ry1, y1 - 1); y <= std::min(ry2, y2 + 1); ++y) {
                // An outline keeps only its rim: 5 by 5 tiles leave 16 walls and skip the 9
                // inside.
                if (outline && rx1 < x && x < rx2 && ry1 < y && y < ry2) continue;
                // When add returns false, this entry gives the tile no barrier style either.
                if (!walls.add({x, y}, key)) continue;
                if (style) barrier.add({x, y}, *style);
            }
        }
    }

    for (const auto& [tile, key] : walls) {
        // Water is tested before holes, so a hole in water remains a bay and bridged can find it
        // in both sets. A hole in any other wall enters neither set and becomes plain ground.
        if (is_water_name(key))
            bays.insert(tile);
        else if (!holes.contains(tile))
            solid.add(tile, key);
    }

    for (const PlacedExit& exit : exits) {
        // Exits are matched by the record's address, so the caller has to pass the same object
        // here, not an equal copy.
        if (exit.location != &map) continue;
        Tile t = read.tile(exit.coords, "exit coords", true);
        exit_tiles.insert(t);
        // An exit beyond the bounds is also a gate: with x2 = 9, one at x 10 opens the ring, while
        // one at x 9 is only an exit tile.
        if (!(x1 <= t.x && t.x <= x2 && y1 <= t.y && t.y <= y2)) gates.insert(t);
    }
}

// A hole in water over any other footing, such as sand, gives false and is left as open water to
// wade.
bool bridged(const MapInfo& info, const Tile& t, std::string_view under) {
    return info.bays.contains(t) && info.holes.contains(t) && (under == "wood" || under == "stone");
}

}  // namespace view3d
