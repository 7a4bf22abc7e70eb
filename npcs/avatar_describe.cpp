// A look told in words, for the appearance editor.

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "base/pyrules.h"
#include "npcs/avatar.h"
#include "tables/string_utilities.h"

namespace avatar {

namespace {

using string_utilities::a_or_an;

// A key whose value is falsy counts as not set, so a look can drop its hat with "hat": false.
bool set(const Json& look, const char* key) {
    auto it = look.find(key);
    return it != look.end() && py::truthy(*it);
}

// A nested record as its readers take it: not set is an empty record.
const Json& record_of(const Json& look, const char* key) {
    static const Json empty = Json::object();
    // Both returns are references, so the empty record is static and outlives the call. A value
    // that is set but is no record throws instead of being passed over.
    if (!set(look, key)) return empty;
    const Json& value = look.at(key);
    if (!value.is_object()) throw std::invalid_argument(std::string("describe: ") + key + " is not a record");
    return value;
}

// Missing and null both give the fallback; any other value that is not text throws.
std::string text_of(const Json& record, const char* key, const char* fallback) {
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) return fallback;
    if (!it->is_string()) throw std::invalid_argument(std::string("describe: ") + key + " is not text");
    return it->get<std::string>();
}

// Hands the colour on unchecked. A missing one becomes null, which colour_name turns into "none";
// checking the kind of value is left to that function.
const Json& colour_of(const Json& record, const char* key) {
    static const Json absent;
    auto it = record.find(key);
    return it == record.end() ? absent : *it;
}

// The default of 2.3 falls in the "average height" band of describe. Null is not treated as
// missing here, it throws.
double height_of(const Json& look) {
    auto it = look.find("height");
    if (it == look.end()) return 2.3;
    if (it->is_number()) return it->get<double>();
    if (it->is_string() && string_utilities::is_number(it->get_ref<const std::string&>())) {
        // Underscores between digits are dropped first, because strtod stops at one and would read
        // "1_0" as 1.
        std::string digits;
        for (char c : py::strip(it->get_ref<const std::string&>()))
            if (c != '_') digits += c;
        return std::strtod(digits.c_str(), nullptr);
    }
    throw std::invalid_argument("describe: height " + it->dump() + " is no number");
}

// A phrase without a space is its own last word.
std::string last_word(const std::string& phrase) {
    auto space = phrase.rfind(' ');
    return space == std::string::npos ? phrase : phrase.substr(space + 1);
}

// Headwear whose kind is already a noun is not called a hat as well ("a hood", not "a hood hat").
std::string hat_phrase(const std::string& kind) {
    // Checking the last word as well keeps "straw hat" from becoming "straw hat hat", while a bare
    // "straw" still gets the noun. Horns are plural and so take no article.
    static const std::array<std::string_view, 6> nouns = {"helm", "cap", "hood", "coif", "turban", "veil"};
    if (kind == "horns") return "wearing horns";
    if (std::find(nouns.begin(), nouns.end(), kind) != nouns.end() || last_word(kind) == "hat")
        return "wearing " + a_or_an(kind);
    return "wearing " + a_or_an(kind + " hat");
}

// "round" becomes "round shield", while "tower shield" and "buckler" stay as they are.
std::string shield_phrase(const std::string& kind) {
    const std::string last = last_word(kind);
    if (last == "buckler" || last == "shield") return "with " + a_or_an(kind);
    return "with " + a_or_an(kind + " shield");
}

}  // namespace

std::string colour_name(const Json& c, const ColourTable& table) {
    if (c.is_null()) return "none";
    if (!c.is_array()) throw std::invalid_argument("colour_name: " + c.dump() + " is not a colour");
    std::string best = "custom";
    double best_distance = 1e9;
    for (const auto& [name, colour] : table) {
        double distance = 0.0;
        // Compares the channels both colours have, so a fourth one is ignored. For red (1, 0, 0),
        // an entry at (0.9, 0.1, 0) is 0.02 away and beats one at (0.5, 0, 0), which is 0.25 away.
        for (size_t i = 0; i < std::min<size_t>(c.size(), colour.size()); ++i) {
            if (!c[i].is_number())
                throw std::invalid_argument("colour_name: " + c.dump() + " is not a colour");
            const double d = c[i].get<double>() - colour[i];
            distance += d * d;
        }
        if (distance < best_distance) {
            best = name;
            best_distance = distance;
        }
    }
    return best;
}

// Height, build, sex, hair and top are described for every look, from defaults if need be; the
// later parts appear when their key is set.
std::string describe(const Json& look) {
    if (!look.is_object()) throw std::invalid_argument("describe: the look is not a record");
    std::vector<std::string> parts;

    const double height = height_of(look);
    // The limits themselves belong to the middle bands: 1.85 is "short", while 2.15 and 2.4 are
    // both "average height".
    parts.push_back(height < 1.85   ? "child-sized"
                    : height < 2.15 ? "short"
                    : height > 2.4  ? "tall"
                                    : "average height");
    parts.push_back(text_of(look, "build", "medium") + " build");
    parts.push_back(set(look, "female") ? "woman" : "man");

    const Json& hair = record_of(look, "hair");
    // A bald head skips the colour, so a hair colour left in the record does not show.
    const std::string style = text_of(hair, "style", "short");
    parts.push_back(style == "bald"
                        ? "bald"
                        : colour_name(colour_of(hair, "colour"), HAIR_COLOURS) + " " + style + " hair");

    if (set(look, "beard")) parts.push_back(text_of(record_of(look, "beard"), "style", "full") + " beard");

    const Json& top = record_of(look, "top");
    parts.push_back(colour_name(colour_of(top, "colour"), CLOTH_COLOURS) + " " +
                    text_of(top, "kind", "shirt"));

    if (set(look, "hat")) parts.push_back(hat_phrase(text_of(record_of(look, "hat"), "kind", "cap")));

    if (set(look, "holds")) {
        const std::string kind = text_of(record_of(look, "holds"), "kind", "staff");
        auto words = INSTRUMENT_WORDS.find(kind);
        // "voice" is tested before the table's answer is used, so singing wins even if the table
        // lists it. The table's words are used as they stand, while other held things get their
        // article here.
        if (kind == "voice")
            parts.push_back("singing, with no instrument");
        else if (words != INSTRUMENT_WORDS.end())
            parts.push_back("playing " + words->second);
        else
            parts.push_back("holding " + a_or_an(kind));
    }

    if (set(look, "shield"))
        parts.push_back(shield_phrase(text_of(record_of(look, "shield"), "kind", "round")));
    if (set(look, "eyes")) parts.push_back(colour_name(look.at("eyes"), EYE_COLOURS) + " eyes");
    if (set(look, "seated")) parts.push_back("seated");
    if (set(look, "cloak")) parts.push_back("cloaked");

    // Replaces the person's description, keeping the last two parts. Five parts are added
    // unconditionally above, so stepping back two is within the list. With a round shield and a
    // cloak as the last parts, the line reads "a skeleton, with a round shield, cloaked".
    if (set(look, "skeleton")) {
        std::vector<std::string> bones = {"a skeleton"};
        bones.insert(bones.end(), parts.end() - 2, parts.end());
        parts = std::move(bones);
    }

    // The comma goes before each part except the first, so none trails at the end.
    std::string line;
    for (const std::string& part : parts) {
        if (!line.empty()) line += ", ";
        line += part;
    }
    return line;
}

}  // namespace avatar
