/*
 * Turns loosely typed hanging records into settled facts: which kind one is, which side of its
 * wall it faces, and which records a place shows. The readers lean on the constant tables: a type
 * counts only if the label table has it, a face letter only if the step table has it. A record
 * without a usable type gets a fallback, while unreadable coordinates throw once they are needed.
 * The tables are built at start-up in the order written, and the two label maps copy from lists
 * above them.
 */
#include "props/hangings.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "base/hook_slots.h"
#include "base/pyrules.h"
#include "holiday/holiday.h"

namespace hangings {

const std::vector<std::pair<std::string, std::string>> KINDS = {
    {"tapestry", "Tapestry"}, {"painting", "Painting"},
    {"banner", "Banner"},     {"clock", "Clock"},
    {"mirror", "Mirror"},     {"crest", "Crest"},
    {"map", "Map"},           {"trophy", "Mounted trophy"},
    {"window", "Window"},     {"sconce", "Wall sconce"},
    {"torch", "Wall torch"},
};

// Must stay below KINDS, which it copies while the program starts. The six seasonal kinds are
// added only here, so they pass kind_of yet stay out of KINDS. insert leaves an existing key
// alone, so a repeated name would keep its KINDS label.
const std::map<std::string, std::string, std::less<>> LABEL = [] {
    std::map<std::string, std::string, std::less<>> label(KINDS.begin(), KINDS.end());
    label.insert({{"garland", "Garland"},
                  {"lights", "String of lights"},
                  {"ribbon", "Red ribbon"},
                  {"wreath", "Wreath"},
                  {"web", "Cobweb"},
                  {"bat", "Bat"}});
    return label;
}();

const std::vector<std::string> COLOURS = {"red", "blue", "green", "purple", "gold", "black"};

const std::map<std::string, std::pair<int, int>, std::less<>> FACE_VEC = {
    {"n", {0, 1}}, {"s", {0, -1}}, {"e", {1, 0}}, {"w", {-1, 0}}};

const std::map<std::string, std::string, std::less<>> FACE_WORDS = {
    {"n", "north"}, {"s", "south"}, {"e", "east"}, {"w", "west"}};

const std::map<std::string, std::string, std::less<>> DEFAULT_TEXT = {
    {"garland",
     "A swag of pine and holly hung along the wall, dotted with red berries and little gold bells."},
    {"lights", "A string of tiny coloured lights, red, gold, green and blue, glowing along the wall."},
    {"ribbon", "A long red ribbon tied in a big bow, its tails hanging down."},
    {"wreath", "A round wreath of pine, with holly, berries and a red bow."},
    {"web", "A thick grey cobweb stretched across the corner, with a fat spider waiting in it."},
    {"bat", "A black bat hanging upside down from the wall with its wings folded."},
    {"tapestry", "A woven tapestry, its colors dimmed by age."},
    {"painting", "A framed painting."},
    {"banner", "A long cloth banner hanging from the wall."},
    {"clock", "A round clock on the wall."},
    {"mirror", "A mirror in a dark frame."},
    {"crest", "A painted shield on the wall, crossed by two swords."},
    {"map", "A map of the land, pinned to the wall."},
    {"trophy", "A mounted trophy on a wooden plaque."},
    {"window", "A window set in the wall, with a wooden frame and cross bars."},
    {"sconce", "An iron wall sconce with a small flame, crackling softly."},
    {"torch", "A torch burning in a bracket on the wall."},
};

const std::vector<std::pair<std::string, std::string>> BARRIERS = {
    {"bars", "Iron bars"}, {"counter", "A counter"}, {"table", "A table"}, {"window", "A window or hatch"}};

const std::map<std::string, std::string, std::less<>> BARRIER_LABEL(BARRIERS.begin(), BARRIERS.end());

namespace {

// Python's int() of a coordinate as the world data may hold it.
int whole(const Json& v) {
    std::optional<int64_t> n = py::int_of(v);
    // The range is checked on the 64-bit value before the cast: 3000000000 does not fit a 32-bit
    // int and throws here instead of turning into some other tile.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        throw std::invalid_argument("hanging coords: " + v.dump() + " is no whole number");
    return static_cast<int>(*n);
}

}  // namespace

std::string kind_of(const Json& d) {
    auto it = d.find("type");
    if (it != d.end() && it->is_string()) {
        // Lower-casing comes before the lookup, so "Wreath" gives "wreath", while "carpet" is no
        // key and ends as "painting".
        std::string kind = py::lower(it->get_ref<const std::string&>());
        if (LABEL.contains(kind)) return kind;
    }
    return "painting";
}

std::string default_text(std::string_view kind) {
    auto it = DEFAULT_TEXT.find(kind);
    return it == DEFAULT_TEXT.end() ? "Something hanging on the wall." : it->second;
}

std::string resolve_face(const Json& d, const std::array<int, 4>& bounds,
                         const std::function<bool(int x, int y)>& is_wall) {
    auto face = d.find("face");
    // The face is matched as written, without lower-casing: "N" is no key and goes on to the
    // search below. A good face returns before the coords are looked at, so such a record may lack
    // them.
    if (face != d.end() && face->is_string() && FACE_VEC.contains(face->get_ref<const std::string&>()))
        return face->get<std::string>();

    auto coords = d.find("coords");
    if (coords == d.end() || !coords->is_array() || coords->size() < 2)
        throw std::invalid_argument("hanging coords: " + (coords == d.end() ? "missing" : coords->dump()) +
                                    ", expected [x, y]");
    const int x = whole((*coords)[0]);
    const int y = whole((*coords)[1]);
    for (const char* side : {"s", "n", "e", "w"}) {
        auto [dx, dy] = FACE_VEC.find(side)->second;
        const int tx = x + dx, ty = y + dy;
        // The bounds are inclusive and tested first, so is_wall is not asked about a tile outside
        // them. With bounds 0 to 9 both ways and coords [3, 0], "s" looks at (3, -1) and is passed
        // over, then "n" wins if (3, 1) is no wall.
        if (bounds[0] <= tx && tx <= bounds[1] && bounds[2] <= ty && ty <= bounds[3] && !is_wall(tx, ty))
            return side;
    }
    return "s";
}

std::vector<const Json*> data_of(const Json& loc) {
    std::vector<const Json*> out;
    if (auto it = loc.find("hangings"); it != loc.end() && it->is_array())
        for (const Json& d : *it) out.push_back(&d);
    // Marks where the map's own records end, so the handler can cut the list back to exactly
    // those.
    const size_t own = out.size();
    try {
        std::vector<const Json*> seasonal = holiday::extra_hangings(loc);
        out.insert(out.end(), seasonal.begin(), seasonal.end());
    } catch (const std::exception&) {
        // The holiday seasons log their own failures; the map keeps its own hangings.
        out.resize(own);
    }
    return out;
}

}  // namespace hangings
