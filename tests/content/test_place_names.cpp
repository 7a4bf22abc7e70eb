// The places the demo world's lines send the player to are places the maps name: each is a region
// of the map it lies in, so the steps say "Entering ..." there and R says it. The lines that name
// such a place are listed below with the place and its map; a line rewritten to name another
// place fails here until its place is a region and the table says so.
#include <gtest/gtest.h>

#include <functional>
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
};

const NamedPlace kNamedPlaces[] = {
    {"arbourne_dialogue.json", "Mind the far cavern", "the far cavern", "Glimmerdeep Cave"},
    {"arbourne_dialogue.json", "search the cold western corner of the far cavern", "the cold western corner",
     "Glimmerdeep Cave"},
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
        bool named = false;
        for (const Json& m : w.file("worlds.json"))
            if (m.value("name", std::string()) == n.map)
                for (const Json& region : m.value("regions", Json::array()))
                    named = named || (region.is_array() && !region.empty() && region[0] == n.place);
        EXPECT_TRUE(named) << n.map << " has no region named " << n.place;
    }
}
