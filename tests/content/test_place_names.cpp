// The places the demo world's lines send the player to are places the maps name: each is a region
// of the map it lies in, so the steps say "Entering ..." there and R says it. The lines that name
// such a place are listed below with the place and its map; a line rewritten to name another
// place fails here until its place is a region and the table says so.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/content/world_files.h"

namespace wc = world_check;

namespace {

const std::string kPlaceNameSources = std::string(GRAVINDOR_SOURCE_DIR) + "/content/world/assets";

struct NamedPlace {
    const char* file;
    const char* line_holds;  // a piece of the line, to find it by
    const char* place;       // the place it names, as a region is named
    const char* map;
    const char* sends_to = nullptr;  // a hidden find the line sends the player to, which must lie there
};

const NamedPlace kNamedPlaces[] = {
    {"arbourne_dialogue.json", "Mind the far cavern", "the far cavern", "Glimmerdeep Cave"},
    {"arbourne_dialogue.json", "search the cold western corner of the far cavern", "the cold western corner",
     "Glimmerdeep Cave", "the Fire Ruby"},
    {"arbourne_dialogue.json", "search the cold western corner of the far cavern", "the far cavern",
     "Glimmerdeep Cave"},
    {"arbourne_dialogue.json", "Beyond the hall of names", "the hall of names", "Hollowmere Crypt"},
    {"npcs.json", "Look for a little stone box in the far cavern", "the far cavern", "Glimmerdeep Cave"},
    {"exits.json", "slide down into the first cavern", "the first cavern", "Glimmerdeep Cave"},
};

// Every text of a file, wherever it is held.
void each_place_text(const Json& j, const std::function<void(const std::string&)>& see) {
    if (j.is_string()) {
        see(j.get<std::string>());
    } else if (j.is_structured()) {
        for (const Json& child : j) each_place_text(child, see);
    }
}

}  // namespace

TEST(DemoWorld, every_place_a_line_sends_the_player_to_is_a_region_of_its_map) {
    wc::Problems p;
    const wc::World w(kPlaceNameSources, p);
    ASSERT_TRUE(p.empty()) << p.text();
    for (const NamedPlace& n : kNamedPlaces) {
        SCOPED_TRACE(std::string(n.file) + ": \"" + n.line_holds + "\"");
        std::string line;
        each_place_text(w.file(n.file), [&](const std::string& text) {
            if (text.find(n.line_holds) != std::string::npos) line = text;
        });
        ASSERT_FALSE(line.empty()) << "no line holds it any more";
        EXPECT_NE(line.find(n.place), std::string::npos) << "the line no longer names " << n.place;
        const Json& maps = w.file("worlds.json");
        std::optional<std::size_t> map;
        std::optional<wc::Rect> where;
        for (std::size_t i = 0; i < maps.size(); ++i) {
            if (maps[i].value("name", std::string()) != n.map) continue;
            map = i;
            for (const Json& region : maps[i].value("regions", Json::array()))
                if (region.is_array() && region.size() >= 2 && region[0] == n.place && !where)
                    where = wc::rect_of(region[1]);
        }
        ASSERT_TRUE(map) << "no map named " << n.map;
        EXPECT_TRUE(where) << n.map << " has no region named " << n.place;
        if (!n.sends_to || !where) continue;
        bool there = false;
        for (const Json& find : w.file("hidden.json")) {
            const std::optional<wc::Tile> at = wc::tile_of(find.value("coords", Json()));
            there = there || (find.value("map", -1) == static_cast<int>(*map) && at && where->holds(*at) &&
                              find.value("reward", Json::object()).value("name", std::string()) == n.sends_to);
        }
        EXPECT_TRUE(there) << n.sends_to << " is not hidden in " << n.place;
    }
}
