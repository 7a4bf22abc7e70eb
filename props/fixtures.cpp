/*
 * Holds the catalogue of fixture kinds and answers questions about a single fixture's Json record,
 * such as its rectangle, name, description, facing and flame colour. data_of gathers a location's
 * records, and the other functions mostly take one record at a time. kind_of reduces a record to a
 * known kind, kind_entry finds that kind's catalogue entry, and a usable field in the record takes
 * precedence where the function supports one. The tables are constant and built at start-up, LABEL
 * from KINDS. Unreadable coords throw, while an unknown kind, lift or glow falls back to a
 * default.
 */
#include "props/fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "art2d/colours.h"
#include "base/hook_slots.h"
#include "base/pyrules.h"
#include "holiday/holiday.h"
#include "tables/string_utilities.h"
#include "view3d/map_info.h"

namespace fixtures {

namespace {

// Takes the text before the optional values so that plain kinds can leave those out. The return
// fills Kind by position in a different order, barrier and sound before text, so a change to
// Kind's member order has to be matched here.
Kind kind(std::string label, std::pair<int, int> size, bool solid, std::string text,
          std::optional<std::string> barrier = std::nullopt, std::optional<std::string> sound = std::nullopt,
          bool ceiling = false, std::optional<double> platform = std::nullopt) {
    return Kind{std::move(label), size,    solid,   std::move(barrier), std::move(sound),
                std::move(text),  ceiling, platform};
}

// Fills a skipped barrier or sound so that a later argument can be reached, as the chandelier does
// to set ceiling.
const std::nullopt_t none = std::nullopt;

}  // namespace

// Keys are lower case because kind_of lowers a record's kind before looking it up. Sizes are width
// then depth, so the bed is one wide and two deep. The "statue" entry must stay: kind_of and
// kind_entry both fall back on it. The platform heights 0.35 and 0.6 equal DAIS_H and STAGE_H, to
// which the props are built.
const std::vector<std::pair<std::string, Kind>> KINDS = {
    {"fireplace",
     kind("Fireplace", {2, 1}, true,
          "A stone fireplace with a log fire burning in it. You can hear it crackle.", none, "fire")},
    {"campfire", kind("Campfire", {1, 1}, true,
                      "A campfire: a ring of stones around a pile of burning sticks.", none, "fire")},
    {"fountain",
     kind("Fountain", {3, 3}, true,
          "A round stone fountain. Water splashes from its centre into a wide basin.", none, "water")},
    {"statue", kind("Statue", {1, 1}, true, "A stone statue on a plinth.")},
    {"table", kind("Table", {2, 1}, true, "A wooden table.", "table")},
    {"bed", kind("Bed", {1, 2}, true, "A bed with a straw mattress and a blanket.")},
    {"counter", kind("Counter", {3, 1}, true, "A long wooden counter.", "counter")},
    {"bar", kind("Bar", {3, 1}, true,
                 "A polished bar with a row of stools, and bottles on the shelves behind it.", "counter")},
    {"rug", kind("Rug", {3, 2}, false, "A thick woven rug with a bordered pattern.")},
    {"tombstone", kind("Tombstone", {1, 1}, true, "A weathered tombstone, its carving worn nearly smooth.")},
    {"chandelier",
     kind("Chandelier", {1, 1}, false,
          "A wrought-iron chandelier hangs from the ceiling on a chain, its candles lit.", none, none, true)},
    {"lever", kind("Lever", {1, 1}, true, "An iron lever set in a stone base.")},
    {"plate", kind("Pressure plate", {1, 1}, false, "A stone plate set into the floor.")},
    {"lantern", kind("Lantern", {1, 1}, false,
                     "A lantern standing on the ground, its flame steady behind the glass.", none, "torch")},
    {"torch", kind("Standing torch", {1, 1}, true, "A torch burning on an iron stand.", none, "torch")},
    {"candle", kind("Candle", {1, 1}, false, "A candle in a small brass dish, its flame flickering softly.")},
    {"throne",
     kind("Throne", {3, 1}, true,
          "A grand throne of dark wood and gold, with a tall carved back crowned by a golden crest. It "
          "stands on a raised stone dais.",
          none, none, false, 0.35)},
    {"cushions",
     kind("Pile of cushions", {3, 1}, true,
          "A low carpeted dais heaped with silk cushions in crimson, teal, gold and plum, with a tall "
          "bank of cushions behind to lean on.",
          none, none, false, 0.35)},
    {"piano",
     kind("Piano", {2, 2}, true,
          "An upright piano of dark wood with candle holders on either side and a padded bench in front "
          "of its keys. A piano player can be stationed next to it.")},
    {"drums",
     kind("Drum kit", {2, 2}, true,
          "A drum kit: a red bass drum with two toms on top, a snare, a floor tom, a hi-hat and cymbals, "
          "and a round stool behind it. A drummer can be stationed next to it.")},
    {"stage",
     kind("Stage", {16, 6}, true,
          "A broad raised wooden stage with a tall bandshell behind it, a beam across the front on two "
          "stout posts, and banners hanging from it. Musicians and singers stand on it.",
          none, none, false, 0.6)},
    {"seating", kind("Stone seating", {8, 1}, true,
                     "A long row of stone benches, one row of the amphitheater's tiers.")},
    {"sundial",
     kind("Sundial", {1, 1}, true,
          "A stone sundial. A bronze blade stands up from its dial and casts a shadow across the hour "
          "marks.")},
    {"xmas_tree",
     kind("Christmas tree", {1, 1}, true,
          "A tall fir tree hung with glittering ornaments and strings of coloured lights, a gold star at "
          "its tip and wrapped presents piled at its foot.")},
    {"menorah",
     kind("Menorah", {1, 1}, false,
          "A brass menorah with eight branches and a ninth candle, the shamash, standing taller in the "
          "middle. Candles are lit from the left for each night of Hanukkah.")},
    {"jack",
     kind("Jack-o'-lantern", {1, 1}, false,
          "A fat orange pumpkin carved with a grinning face, a candle flickering inside so that the eyes and "
          "jagged teeth glow.")},
    {"ghost",
     kind("Friendly ghost", {1, 1}, true,
          "A little ghost, white and see-through as mist, with two big round dark eyes and a wobbly smile. "
          "It bobs gently in the air and hums a low, friendly \"ooooo\". It looks as though it would love "
          "a chat.",
          none, "ghost")},
    {"snowman",
     kind("Snowman", {1, 1}, true,
          "A snowman of three round lumps of snow, with coal eyes, a carrot nose, a scarf and a top hat.")},
};

// Leaves out the five seasonal kinds at the end of KINDS: xmas_tree, menorah, jack, ghost and
// snowman. A name added here needs an entry there, or kind_entry will answer with the statue.
const std::vector<std::string> ORDER = {
    "fireplace", "campfire",  "fountain", "statue",  "table",      "bed",    "counter", "bar",
    "rug",       "tombstone", "sundial",  "lantern", "torch",      "candle", "throne",  "cushions",
    "piano",     "drums",     "stage",    "seating", "chandelier", "lever",  "plate"};

// Reads KINDS while being initialised, which works because KINDS is defined earlier in the same
// source; moving this above it would read an unbuilt vector. Besides giving labels, it is the test
// for a known kind in kind_of.
const std::map<std::string, std::string, std::less<>> LABEL = [] {
    std::map<std::string, std::string, std::less<>> label;
    for (const auto& [name, entry] : KINDS) label.emplace(name, entry.label);
    return label;
}();

const std::array<std::string, 4> FACES = {"n", "s", "e", "w"};

const std::map<std::string, std::string, std::less<>> FACE_WORDS = {
    {"n", "north"}, {"s", "south"}, {"e", "east"}, {"w", "west"}};

// The order matters: colour_of picks by index for rugs that name no colour, so inserting, removing
// or reordering entries recolours existing rugs.
const std::vector<std::pair<std::string, Rgb>> RUG_COLOURS = {{"red", {0.55, 0.14, 0.16}},
                                                              {"blue", {0.16, 0.24, 0.5}},
                                                              {"green", {0.18, 0.4, 0.26}},
                                                              {"purple", {0.4, 0.2, 0.5}}};

// Looked up by a snowman record's "who". Any other value keeps the catalogue's snowman text.
const std::map<std::string, std::string, std::less<>> SNOW_TEXT = {
    {"woman",
     "A snow woman of three round lumps of snow, with coal eyes and long lashes, rosy cheeks, a carrot nose, "
     "a "
     "scarf, red mittens and a bonnet with a flower."},
    {"kid",
     "A small snow kid, two round lumps of snow with coal eyes, a carrot nose, a stripy scarf, mittens and a "
     "woolly hat with a pompom."},
};

// Kinds that default_face turns away from a neighbouring wall; the others face south unless their
// record says otherwise.
const std::vector<std::string> FACING_BY_WALL = {"fireplace", "bed",   "bar",  "throne",
                                                 "cushions",  "piano", "drums"};

// Kinds whose description gains a sentence about the flame colour. The menorah is listed too, but
// text_of returns its night sentence or plain text before reaching that step.
const std::vector<std::string> FLAME_FIXTURES = {"fireplace", "campfire", "lantern", "torch",
                                                 "candle",    "jack",     "menorah"};
const std::vector<std::string> FLAME_HANGINGS = {"sconce", "torch"};
const Rgb FLAME_DEFAULT = {1.0, 0.72, 0.3};
// Kinds with their own flame colour when the record gives none that can be read; flame_rgb uses
// FLAME_DEFAULT for the rest. The lantern's value is repeated as the glass fallback in the lantern
// prop maker.
const std::map<std::string, Rgb, std::less<>> FLAME_DEFAULTS = {{"lantern", {1.0, 0.82, 0.45}},
                                                                {"candle", {1.0, 0.76, 0.4}}};
const std::vector<std::string> FLAME_PICKS = {"orange", "gold",   "yellow",      "red",    "crimson",
                                              "white",  "cyan",   "deepskyblue", "blue",   "limegreen",
                                              "green",  "purple", "magenta",     "hotpink"};

namespace {

bool listed(const std::vector<std::string>& list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// Returns null for a missing key or when d is not an object. A key holding JSON null still gives a
// pointer, so callers that treat null as missing test for it themselves. The pointer leads into d
// and lasts no longer than that value does.
const Json* field(const Json& d, const char* key) {
    if (!d.is_object()) return nullptr;
    auto it = d.find(key);
    return it == d.end() ? nullptr : &*it;
}

// Python's int() of a value as the world data may hold it.
int whole(const Json& v) {
    // The value is read as 64 bits and checked against int's range before the cast, so 3000000000
    // is refused instead of turning into another number.
    std::optional<int64_t> n = py::int_of(v);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        throw std::invalid_argument(v.dump() + " is no whole number");
    return static_cast<int>(*n);
}

// Python's float() of text: what is_number accepts, underscores between digits allowed.
std::optional<double> number_of_text(std::string_view text) {
    if (!string_utilities::is_number(text)) return std::nullopt;
    // strtod stops at an underscore and would read "1_000" as 1, so they are removed first.
    // is_number has already accepted the text, which is why strtod's end position is not checked.
    std::string digits;
    for (char c : py::strip(text))
        if (c != '_') digits += c;
    return std::strtod(digits.c_str(), nullptr);
}

// A number, or text holding one; NaN counts as unreadable.
std::optional<double> number_of(const Json* v) {
    // Stays empty for null, arrays, objects and unreadable text, so callers can supply their
    // default through value_or. True and false count as 1 and 0.
    std::optional<double> n;
    if (!v) return n;
    if (v->is_number())
        n = v->get<double>();
    else if (v->is_boolean())
        n = v->get<bool>() ? 1.0 : 0.0;
    else if (v->is_string())
        n = number_of_text(v->get_ref<const std::string&>());
    // NaN compares false with everything, so it would slip through the callers' limits:
    // std::min(4.0, NaN) gives 4.0, and glow_of would return full brightness instead of its
    // default.
    if (n && std::isnan(*n)) n.reset();
    return n;
}

// Strings come out without quotes; other values take their JSON form, so a name of 5 reads "5".
std::string text_form(const Json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

}  // namespace

// The location's own fixtures come first, then the seasonal ones. The result holds pointers, not
// copies, so loc must outlive it and its fixture list must not change meanwhile.
std::vector<const Json*> data_of(const Json& loc) {
    std::vector<const Json*> out;
    if (const Json* own = field(loc, "fixtures"); own && own->is_array())
        for (const Json& d : *own) out.push_back(&d);
    // Remembered so that a failure while adding seasonal fixtures can cut the list back to exactly
    // the location's own.
    const size_t own_count = out.size();
    try {
        std::vector<const Json*> seasonal = holiday::extra_fixtures(loc);
        out.insert(out.end(), seasonal.begin(), seasonal.end());
    } catch (const std::exception&) {
        // The holiday seasons log their own failures; the map keeps its own fixtures.
        out.resize(own_count);
    }
    return out;
}

// "Torch" becomes "torch". A missing, non-text or unknown kind becomes "statue", so the result is
// a key of KINDS and later lookups find an entry.
std::string kind_of(const Json& d) {
    if (const Json* k = field(d, "kind"); k && k->is_string()) {
        std::string name = py::lower(k->get_ref<const std::string&>());
        if (LABEL.contains(name)) return name;
    }
    return "statue";
}

// Returns a reference into KINDS, so nothing is copied and it stays valid while the program runs.
// The fallback call ends because "statue" is itself in the list.
const Kind& kind_entry(std::string_view name) {
    for (const auto& [key, entry] : KINDS)
        if (key == name) return entry;
    return kind_entry("statue");
}

// Returns {low x, high x, low y, high y} with both ends included, whichever corner came first: [5,
// 3, 2, 2] gives {3, 5, 2, 2}. Two numbers mean a single square, three are refused, and values
// after the fourth are ignored.
Rect rect_of(const Json& d) {
    const Json* coords = field(d, "coords");
    if (!coords) throw std::invalid_argument("fixture has no coords");
    if (!coords->is_array() || (coords->size() != 2 && coords->size() < 4))
        throw std::invalid_argument("fixture coords " + coords->dump() +
                                    ": expected [x1, x2, y1, y2] or [x, y]");
    std::array<int, 4> v;
    try {
        if (coords->size() == 2) {
            v = {whole((*coords)[0]), whole((*coords)[0]), whole((*coords)[1]), whole((*coords)[1])};
        } else {
            for (size_t i = 0; i < 4; ++i) v[i] = whole((*coords)[i]);
        }
    } catch (const std::exception& e) {
        // whole names only the offending value, so the error is thrown again with the complete
        // coords in front.
        throw std::invalid_argument("fixture coords " + coords->dump() + ": " + e.what());
    }
    return {std::min(v[0], v[1]), std::max(v[0], v[1]), std::min(v[2], v[3]), std::max(v[2], v[3])};
}

// A listed colour is used as it stands, matched by exact case, and coords are then not read.
// Otherwise the rug's low corner decides, so the colour stays the same from call to call without
// being stored, and bad coords throw.
std::string colour_of(const Json& d) {
    if (const Json* c = field(d, "colour"); c && c->is_string())
        for (const auto& [name, rgb] : RUG_COLOURS)
            if (name == c->get_ref<const std::string&>()) return name;
    Rect r = rect_of(d);
    // A corner at x = 3, y = 2 gives 21 + 26 = 47, and 47 mod 4 = 3 picks purple. Widening before
    // the multiplication keeps large coordinates from overflowing int.
    const int64_t n = static_cast<int64_t>(r[0]) * 7 + static_cast<int64_t>(r[2]) * 13;
    // Python's modulo is never negative for a positive divisor: -7 mod 4 is 1, where C++'s % gives
    // -3 and would index outside the list.
    return RUG_COLOURS[static_cast<size_t>(py::mod(n, static_cast<int64_t>(RUG_COLOURS.size())))].first;
}

std::string name_of(const Json& d) {
    // An empty string, null, zero or false does not count as a name, so the kind's label or the
    // rug's colour is used instead.
    if (const Json* n = field(d, "name"); n && py::truthy(*n)) return text_form(*n);
    const std::string k = kind_of(d);
    if (k == "rug") return py::capitalize(colour_of(d)) + " rug";
    return kind_entry(k).label;
}

// The first source that applies wins: the record's own description, the snowman's "who", the
// menorah's night, the flame colour, the rug's colour, then the catalogue text. The kind-specific
// steps are skipped when a description is given.
std::string text_of(const Json& d) {
    if (const Json* desc = field(d, "description");
        desc && desc->is_string() && !desc->get_ref<const std::string&>().empty())
        return py::strip(desc->get_ref<const std::string&>());
    const std::string k = kind_of(d);
    const std::string& text = kind_entry(k).text;
    if (k == "snowman") {
        if (const Json* who = field(d, "who"); who && who->is_string()) {
            auto it = SNOW_TEXT.find(who->get_ref<const std::string&>());
            if (it != SNOW_TEXT.end()) return it->second;
        }
    }
    if (k == "menorah") {
        // The blank first entry lets the night number serve directly as the index.
        static const std::array<std::string, 9> nights = {"",      "first", "second",  "third", "fourth",
                                                          "fifth", "sixth", "seventh", "eighth"};
        const Json* lit = field(d, "lit");
        // A missing or null count means no candles. Any other value that is not a whole number
        // makes whole throw, and that error leaves this function.
        int n = lit && !lit->is_null() ? whole(*lit) : 0;
        // No season lights fewer than none; a negative count would otherwise name a night from the end.
        if (n <= 0) return text;
        if (n == 1)
            return text + " It is the first night of Hanukkah, so the first candle and the shamash are lit.";
        // For n = 3 this reads "the third night" and "3 candles". The cap at 8 keeps the index
        // inside the array.
        return text + " It is the " + nights[std::min(n, 8)] + " night of Hanukkah, so " + std::to_string(n) +
               " candles and the shamash are lit.";
    }
    if (listed(FLAME_FIXTURES, k)) {
        const Json* flame = field(d, "flame");
        // An absent or unreadable flame colour gives an empty word, and the text goes on without a
        // flame sentence.
        std::string word = flame ? flame_word(*flame) : "";
        if (!word.empty()) return py::strip(text) + " Its flames burn " + word + ".";
    }
    if (k == "rug") return "A thick woven " + colour_of(d) + " rug with a bordered pattern.";
    return py::strip(text);
}

bool is_ceiling(const Json& d) {
    return kind_entry(kind_of(d)).ceiling;
}

double lift_of(const Json& d) {
    // Missing or unreadable lifts become 0 and negative ones are raised to 0, so a fixture is not
    // sunk below its floor.
    return std::max(0.0, number_of(field(d, "lift")).value_or(0.0));
}

double glow_of(const Json& d) {
    // Held between 0.3 and 4, with 1 when missing or unreadable: 0 becomes 0.3 and "9" becomes 4.
    return std::max(0.3, std::min(4.0, number_of(field(d, "glow")).value_or(1.0)));
}

double platform_of(const Json& d) {
    // The height comes from the catalogue alone; a record cannot change it. Kinds without a
    // platform give 0.
    return kind_entry(kind_of(d)).platform.value_or(0.0);
}

bool solid_of(const Json& d) {
    // The key's presence is enough to override the kind, so a null here means not solid, not "use
    // the default".
    if (const Json* s = field(d, "solid")) return py::truthy(*s);
    return kind_entry(kind_of(d)).solid;
}

Json barrier_of(const Json& d) {
    // A truthy value is handed back unchanged, whatever its type. A falsy one gives null and so
    // removes the barrier that a table, bar or counter would otherwise have.
    if (const Json* b = field(d, "barrier")) return py::truthy(*b) ? *b : Json();
    const auto& barrier = kind_entry(kind_of(d)).barrier;
    return barrier ? Json(*barrier) : Json();
}

std::optional<std::string> sound_of(const Json& d) {
    // Only a literal false silences the fixture. Any other value, including null or a sound's
    // name, leaves the kind's own sound in place.
    if (const Json* s = field(d, "sound"); s && s->is_boolean() && !s->get<bool>()) return std::nullopt;
    return kind_entry(kind_of(d)).sound;
}

std::string size_text(const Json& d) {
    // Both ends belong to the rectangle, hence the added 1: {3, 5, 2, 2} reads "3 by 1". The
    // subtraction is done in 64 bits so that extreme coordinates cannot overflow.
    Rect r = rect_of(d);
    return std::to_string(static_cast<int64_t>(r[1]) - r[0] + 1) + " by " +
           std::to_string(static_cast<int64_t>(r[3]) - r[2] + 1);
}

// A valid "facing" in the record wins and is returned before coords are read. After that coords
// must be readable, even for kinds that simply face south. info may be null, which also gives
// south.
std::string default_face(const Json& d, std::string_view kind, const view3d::MapInfo* info) {
    if (const Json* f = field(d, "facing"); f && f->is_string())
        for (const std::string& face : FACES)
            if (face == f->get_ref<const std::string&>()) return face;
    const Rect r = rect_of(d);
    if (!info || !listed(FACING_BY_WALL, kind)) return "s";
    // Both ranges include their ends, and one solid square anywhere along a side makes that side
    // count as a wall.
    auto any_solid = [&](int ax, int bx, int ay, int by) {
        for (int x = ax; x <= bx; ++x)
            for (int y = ay; y <= by; ++y)
                if (info->solid.contains({x, y})) return true;
        return false;
    };
    // The fixture faces away from the wall it finds: a wall on the low y side gives north. In a
    // corner the first match wins, so the low y side goes before high y, then low x, then high x.
    // Squares touching only diagonally are not looked at.
    if (any_solid(r[0], r[1], r[2] - 1, r[2] - 1)) return "n";
    if (any_solid(r[0], r[1], r[3] + 1, r[3] + 1)) return "s";
    if (any_solid(r[0] - 1, r[0] - 1, r[2], r[3])) return "e";
    if (any_solid(r[1] + 1, r[1] + 1, r[2], r[3])) return "w";
    return "s";
}

// Accepts a colour name or three numbers joined by dots. Case and spaces do not matter, so "Deep
// Sky Blue" is looked up as "deepskyblue". Other input gives an empty result, not an error.
std::optional<Rgb> flame_parse(const Json& value) {
    if (!py::truthy(value) || !value.is_string()) return std::nullopt;
    std::string text;
    for (char c : py::lower(py::strip(value.get_ref<const std::string&>())))
        if (c != ' ') text += c;
    const auto& names = colours::color_dict();
    // A name is swapped for its dictionary value, which then goes through the same dotted parsing
    // as a typed colour.
    if (auto it = names.find(text); it != names.end()) text = it->second;
    // Exactly two dots means three pieces, so a channel cannot have a decimal point of its own.
    if (std::count(text.begin(), text.end(), '.') != 2) return std::nullopt;
    Rgb rgb;
    size_t start = 0;
    for (size_t i = 0; i < 3; ++i) {
        size_t dot = text.find('.', start);
        std::string piece = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // After the last piece dot is npos and this wraps to 0, which is harmless because the loop
        // ends before start is used again.
        start = dot + 1;
        auto n = number_of_text(piece);
        if (!n || std::isnan(*n)) return std::nullopt;
        // Channels run from 0 to 255, so "255.128.0" gives about 1.0, 0.5 and 0.0. Values beyond
        // either end are held to the limit.
        rgb[i] = std::clamp(*n / 255.0, 0.0, 1.0);
    }
    return rgb;
}

bool flame_known(const Json& value) {
    return flame_parse(value).has_value();
}

Rgb flame_rgb(const Json& value, std::string_view kind) {
    if (auto rgb = flame_parse(value)) return *rgb;
    if (auto it = FLAME_DEFAULTS.find(kind); it != FLAME_DEFAULTS.end()) return it->second;
    return FLAME_DEFAULT;
}

std::string flame_word(const Json& value) {
    if (!flame_known(value)) return "";
    // flame_known has just accepted the value, and it accepts strings alone, so taking a string
    // reference here cannot fail.
    const std::string& text = value.get_ref<const std::string&>();
    bool digits = false, other = false;
    for (char c : text) {
        if (c == '.') continue;
        if (c >= '0' && c <= '9')
            digits = true;
        else
            other = true;
    }
    // Text made of digits and dots has no name to show. A name that contains digits also has
    // letters, so it is still returned as a name, trimmed and in lower case with its inner spaces
    // kept.
    if (digits && !other) return "a custom colour";
    return py::lower(py::strip(text));
}

}  // namespace fixtures
