// What the season adds to the readouts: the fireplace's dressing and the sentence on arriving in a
// decorated map. (The words for what stands on a table are sensing's top_words.)

#include <cctype>
#include <map>

#include "base/pyrules.h"
#include "world_sound/world_sound.h"
#include "holiday/holiday.h"
#include "holiday/holiday_detail.h"

namespace holiday {

const std::vector<std::string> SMALL_TOPS = {"candle", "lantern", "jack", "menorah"};

namespace {

std::string joined(const std::vector<std::string>& parts) {
    if (parts.size() <= 2) {
        std::string out;
        for (const auto& p : parts) out += (out.empty() ? "" : " and ") + p;
        return out;
    }
    std::string out;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
    return out + ", and " + parts.back();
}

// The map the 3D view shows is indoors as the view built it; without the view (the flat window,
// or a map not yet shown) as the map's own record makes it.
bool indoors(const Json& loc) {
    try {
        if (std::optional<bool> shown = detail::view_indoor()) return *shown;
        return detail::map_indoor(loc);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::string fireplace_note() {
    const Mode m = mode();
    if (m == "christmas") return " Stockings hang from its mantel, and a wreath hangs above it.";
    if (m == "halloween") return " Cobwebs drape its mantel.";
    return "";
}

std::string entry_line(const Json& loc) {
    const Mode m = mode();
    if (!m || !G) return "";
    const Decorations& dec = build(loc);
    std::map<std::string, int> kinds;
    for (const Json& d : dec.fixtures) {
        auto k = d.find("kind");
        if (k != d.end() && k->is_string()) ++kinds[k->get<std::string>()];
    }
    const bool indoor = indoors(loc);
    std::vector<std::string> parts;
    if (*m == "christmas") {
        if (!indoor) parts.push_back("snow drifts down");
        if (!dec.hangings.empty()) parts.push_back("garlands, ribbons and lights are strung along the walls");
        if (kinds["xmas_tree"]) parts.push_back("a decorated Christmas tree stands in a corner");
        if (kinds["menorah"]) {
            const int night = menorah_night();
            parts.push_back("a menorah burns with " +
                            (night == 1 ? std::string("its first candle and the shamash")
                                        : std::to_string(night) + " candles and the shamash"));
        }
        if (kinds["snowman"]) parts.push_back("snowmen, snow women and snow kids stand about");
    } else {
        if (!indoor) parts.push_back("a cold, eerie fog lies over everything");
        if (kinds["jack"]) parts.push_back("jack-o'-lanterns grin and glow");
        bool webs = false;
        for (const Json& h : dec.hangings) webs = webs || h.value("type", "") == "web";
        if (webs) parts.push_back("cobwebs hang in the corners");
    }
    if (parts.empty()) return "";
    std::string line = joined(parts);
    line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    return line + ".";
}

}  // namespace holiday
