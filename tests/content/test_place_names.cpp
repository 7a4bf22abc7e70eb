// The places the demo world's lines send the player to are places the maps name: each is a region
// of the map it lies in, so the steps say "Entering ..." there and R says it. The lines that name
// such a place are listed below with the place and its map; a line rewritten to name another
// place fails here until its place is a region and the table says so.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "tests/content/world_files.h"

namespace wc = world_check;

namespace {

// GRAVINDOR_SOURCE_DIR is a macro set outside this code, and the assets are read from the source
// tree it points to.
const std::string kPlaceNameSources = std::string(GRAVINDOR_SOURCE_DIR) + "/content/world/assets";

// One row stands for one place, so a line that names two places has two rows with the same file
// and piece, as the line about the Ashen hills beyond the Thornwood does.
struct NamedPlace {
    const char* file;
    // Matched letter for letter, capitals included. It should occur in one text of the file,
    // because line_holding keeps the last match. It may stop short of the place, which is looked
    // for in the whole text.
    const char* line_holds;  // a piece of the line, to find it by
    // Has to be spelled the same in the line and in the region's name, with its "the": "Thornwood"
    // alone would find the line but not the region.
    const char* place;       // the place it names, as a region is named
    const char* map;
    // Left out, it is null and the search of hidden.json is skipped. Otherwise it must equal the
    // name of the find's reward.
    const char* sends_to = nullptr;  // a hidden find the line sends the player to, which must lie there
};

// The files are not searched for place names, so a new line is checked once it has a row here.
// Where a line names a corner inside a cavern, the find goes on the corner's row, the tighter of
// the two regions.
const NamedPlace kNamedPlaces[] = {
    {"arbourne_dialogue.json", "Mind the far cavern", "the far cavern", "Glimmerdeep Cave"},
    {"arbourne_dialogue.json", "search the cold western corner of the far cavern", "the cold western corner",
     "Glimmerdeep Cave", "the Fire Ruby"},
    {"arbourne_dialogue.json", "search the cold western corner of the far cavern", "the far cavern",
     "Glimmerdeep Cave"},
    {"arbourne_dialogue.json", "Beyond the hall of names", "the hall of names", "Hollowmere Crypt"},
    {"npcs.json", "Look for a little stone box in the far cavern", "the far cavern", "Glimmerdeep Cave"},
    {"exits.json", "slide down into the first cavern", "the first cavern", "Glimmerdeep Cave"},
    {"npcs.json", "in the Ashen hills beyond the Thornwood", "the Ashen hills", "The Vale of Gravindor"},
    {"npcs.json", "in the Ashen hills beyond the Thornwood", "the Thornwood", "The Vale of Gravindor"},
    {"npcs.json", "The cave of Glimmerdeep lies west of", "the Thornwood crossroads",
     "The Vale of Gravindor"},
    {"npcs.json", "My turnip field lies in", "the Emberwick fields", "The Vale of Gravindor"},
    {"npcs.json", "Farmer Hobb's turnips in", "the Emberwick fields", "The Vale of Gravindor"},
    {"npcs.json", "They are all over", "the Emberwick fields", "The Vale of Gravindor"},
    {"npcs.json", "If you're going into", "the Thornwood", "The Vale of Gravindor"},
    {"npcs.json", "The barrow in the Ashen hills?", "the Ashen hills", "The Vale of Gravindor"},
    {"npcs.json", "Nobody should walk the Ashen hills", "the Ashen hills", "The Vale of Gravindor"},
    {"quests.json", "in the Ashen hills south of the Thornwood", "the Ashen hills", "The Vale of Gravindor"},
    {"quests.json", "in the Ashen hills south of the Thornwood", "the Thornwood", "The Vale of Gravindor"},
    {"quests.json", "who lives in the Glimmerdeep cave west of", "the Thornwood crossroads",
     "The Vale of Gravindor"},
    {"quests.json", "warned me of the Hollow Warden beyond the hall of names", "the hall of names",
     "Hollowmere Crypt"},
    {"quests.json", "something red sleeps in the cold western corner of", "the cold western corner",
     "Glimmerdeep Cave", "the Fire Ruby"},
    {"quests.json", "something red sleeps in the cold western corner of", "the far cavern", "Glimmerdeep Cave"},
    {"scenes.json", "He keeps to the Glimmerdeep cave, west of", "the Thornwood crossroads",
     "The Vale of Gravindor"},
    {"arbourne_dialogue.json", "Walk the Emberwick fields and", "the Emberwick fields",
     "The Vale of Gravindor"},
    {"arbourne_dialogue.json", "Walk the Emberwick fields and", "the Thornwood", "The Vale of Gravindor"},
    {"obstacles.json", "South, the Ashen hills and", "the Ashen hills", "The Vale of Gravindor"},
    {"obstacles.json", "A cold grey fog hangs over", "the barrow field", "The Vale of Gravindor"},
    {"exits.json", "You step out into", "the Thornwood", "The Vale of Gravindor"},
    {"worlds.json", "You reach the crossroads in the heart of", "the Thornwood", "The Vale of Gravindor"},
    {"worlds.json", "The trees thin out", "the Ashen hills", "The Vale of Gravindor"},
    {"worlds.json", "the Thornwood in the middle", "the Thornwood", "The Vale of Gravindor"},
    {"worlds.json", "the Thornwood in the middle", "the Ashen hills", "The Vale of Gravindor"},
};

// Where a line says one place lies from another, on the map of both: each place is a region, a
// way out or a thing standing there, and the first lies that way from the second, centre to
// centre, more that way than across it.
struct Bearing {
    const char* file;
    const char* line_holds;
    // A name on the map, which need not appear in the line: "North, Emberwick." is measured from
    // the crossroads signpost, where nothing in that piece mentions the signpost.
    const char* what;
    // Compared as text with what bearing() returns, so any other word, such as "northwest", would
    // fail.
    const char* lies;  // "north", "south", "east" or "west"
    const char* of;
    const char* map;
};

// The direction is written out by hand in each row and not read from the line. When a line's
// wording changes its direction, the row has to change with it.
const Bearing kBearings[] = {
    {"npcs.json", "in the Ashen hills beyond the Thornwood", "the Ashen hills", "south", "the Thornwood",
     "The Vale of Gravindor"},
    {"npcs.json", "The cave of Glimmerdeep lies west of", "the mouth of Glimmerdeep", "west",
     "the Thornwood crossroads", "The Vale of Gravindor"},
    {"quests.json", "who lives in the Glimmerdeep cave west of", "the mouth of Glimmerdeep", "west",
     "the Thornwood crossroads", "The Vale of Gravindor"},
    {"scenes.json", "He keeps to the Glimmerdeep cave, west of", "the mouth of Glimmerdeep", "west",
     "the Thornwood crossroads", "The Vale of Gravindor"},
    {"quests.json", "in the Ashen hills south of the Thornwood", "the Ashen hills", "south", "the Thornwood",
     "The Vale of Gravindor"},
    {"obstacles.json", "North, Emberwick.", "Emberwick", "north", "the crossroads signpost",
     "The Vale of Gravindor"},
    {"obstacles.json", "West, Glimmerdeep.", "the mouth of Glimmerdeep", "west", "the crossroads signpost",
     "The Vale of Gravindor"},
    {"obstacles.json", "South, the Ashen hills and the Hollowmere barrow", "the Ashen hills", "south",
     "the crossroads signpost", "The Vale of Gravindor"},
    {"obstacles.json", "South, the Ashen hills and the Hollowmere barrow", "the Hollowmere barrow", "south",
     "the crossroads signpost", "The Vale of Gravindor"},
    {"worlds.json", "the Ashen hills in the south", "the Ashen hills", "south", "the Thornwood",
     "The Vale of Gravindor"},
    {"worlds.json", "the Thornwood in the middle", "the Thornwood", "south", "Emberwick",
     "The Vale of Gravindor"},
    {"npcs.json", "They are all over", "the old bridge", "south", "Emberwick", "The Vale of Gravindor"},
};

// Every text of a file, wherever it is held.
void each_place_text(const Json& j, const std::function<void(const std::string&)>& see) {
    if (j.is_string()) {
        see(j.get<std::string>());
    } else if (j.is_structured()) {
        // Looping over a JSON object gives its values, so keys are never taken for text. Numbers,
        // booleans and nulls match neither branch and are passed over.
        for (const Json& child : j) each_place_text(child, see);
    }
}

// Returns an empty string when no text holds the piece, which both tests treat as a failure. The
// walk does not stop at a match, so a later text replaces an earlier one.
std::string line_holding(const wc::World& w, const char* file, const char* piece) {
    std::string line;
    each_place_text(w.file(file), [&](const std::string& text) {
        if (text.find(piece) != std::string::npos) line = text;
    });
    return line;
}

// The index returned is also the number by which exits, obstacles and people say which map they
// are on, so the order of worlds.json matters.
std::optional<std::size_t> map_named(const wc::World& w, const std::string& name) {
    const Json& maps = w.file("worlds.json");
    for (std::size_t i = 0; i < maps.size(); ++i)
        if (maps[i].value("name", std::string()) == name) return i;
    return std::nullopt;
}

// The centre of a region, a way out, a thing or a person of the map called `name`.
std::optional<std::array<double, 2>> centre_of(const wc::World& w, std::size_t map, const std::string& name) {
    // The first match wins, in the order regions, exits, obstacles, people, so a region hides an
    // exit of the same name. `map` must be a valid index, as map_named gives, because the lookup
    // below does not check it.
    std::optional<wc::Rect> at;
    for (const Json& region : w.file("worlds.json")[map].value("regions", Json::array()))
        if (!at && region.is_array() && region.size() >= 2 && region[0] == name) at = wc::rect_of(region[1]);
    for (const char* file : {"exits.json", "obstacles.json", "npcs.json"})
        for (const Json& e : w.file(file))
            if (!at && e.value("world", -1) == static_cast<int>(map) &&
                e.value("name", std::string()) == name)
                at = wc::rect_of(e.value("coords", Json()));
    if (!at) return std::nullopt;
    // Dividing by 2.0 keeps halves: edges at 3 and 6 have their middle at 4.5.
    return std::array<double, 2>{(at->x1 + at->x2) / 2.0, (at->y1 + at->y2) / 2.0};
}

std::string bearing(const std::array<double, 2>& what, const std::array<double, 2>& of) {
    // Measured from `of` to `what`, with x growing to the east and y to the north. For `what` at
    // (10, 4) and `of` at (12, 20), dx is -2 and dy is -16, so the answer is "south".
    const double dx = what[0] - of[0], dy = what[1] - of[1];
    if (std::abs(dx) > std::abs(dy)) return dx > 0 ? "east" : "west";
    if (std::abs(dy) > std::abs(dx)) return dy > 0 ? "north" : "south";
    // Reached when both distances are equal, as with 5 and 5, or when the centres coincide. It
    // matches no direction in the table, so an exact diagonal fails.
    return "no one way";
}

}  // namespace

TEST(DemoWorld, every_place_a_line_sends_the_player_to_is_a_region_of_its_map) {
    wc::Problems p;
    const wc::World w(kPlaceNameSources, p);
    // The loader reports into `p`. Stopping here keeps a badly loaded world from causing a string
    // of misleading failures below.
    ASSERT_TRUE(p.empty()) << p.text();
    for (const NamedPlace& n : kNamedPlaces) {
        // Adds the row's file and piece to every failure until the end of this turn of the loop,
        // since the checks themselves do not say which row they belong to.
        SCOPED_TRACE(std::string(n.file) + ": \"" + n.line_holds + "\"");
        const std::string line = line_holding(w, n.file, n.line_holds);
        // An ASSERT leaves the whole test, so the rows after this one go unchecked; the EXPECTs
        // let the loop go on.
        ASSERT_FALSE(line.empty()) << "no line holds it any more";
        EXPECT_NE(line.find(n.place), std::string::npos) << "the line no longer names " << n.place;
        const Json& maps = w.file("worlds.json");
        std::optional<std::size_t> map;
        std::optional<wc::Rect> where;
        // One pass finds both the map's index, needed for hidden.json below, and the region's
        // rectangle, so a missing map and a missing region are reported apart.
        for (std::size_t i = 0; i < maps.size(); ++i) {
            if (maps[i].value("name", std::string()) != n.map) continue;
            map = i;
            for (const Json& region : maps[i].value("regions", Json::array()))
                if (region.is_array() && region.size() >= 2 && region[0] == n.place && !where) {
                    where = wc::rect_of(region[1]);
                    // A region kept out of the steps' lines is not one R says either.
                    const Json options = region.size() >= 3 ? region[2] : Json::object();
                    // The third element of a region is optional, and without it or its "announce"
                    // key the region counts as announced.
                    EXPECT_TRUE(options.value("announce", true)) << n.place << " is never announced";
                }
        }
        ASSERT_TRUE(map) << "no map named " << n.map;
        EXPECT_TRUE(where) << n.map << " has no region named " << n.place;
        // A missing region has been reported by the EXPECT above, which does not stop the test, so
        // this also guards the use of `where` below.
        if (!n.sends_to || !where) continue;
        bool there = false;
        for (const Json& find : w.file("hidden.json")) {
            const std::optional<wc::Tile> at = wc::tile_of(find.value("coords", Json()));
            // The order of the conditions matters: `at` is tested before it is dereferenced. A
            // find without a map gets -1, which equals no index. One matching find inside the
            // region is enough, and later ones cannot undo it.
            there = there || (find.value("map", -1) == static_cast<int>(*map) && at && where->holds(*at) &&
                              find.value("reward", Json::object()).value("name", std::string()) == n.sends_to);
        }
        EXPECT_TRUE(there) << n.sends_to << " is not hidden in " << n.place;
    }
}

TEST(DemoWorld, where_a_line_says_a_place_lies_it_lies_that_way_on_the_map) {
    wc::Problems p;
    const wc::World w(kPlaceNameSources, p);
    ASSERT_TRUE(p.empty()) << p.text();
    for (const Bearing& b : kBearings) {
        SCOPED_TRACE(std::string(b.file) + ": \"" + b.line_holds + "\": " + b.what + " " + b.lies + " of " +
                     b.of);
        // Shows that the line still exists, nothing more; its words are not compared with the
        // places or the direction in the row.
        ASSERT_FALSE(line_holding(w, b.file, b.line_holds).empty()) << "no line holds it any more";
        const std::optional<std::size_t> map = map_named(w, b.map);
        // Has to be an ASSERT, because `*map` is used just below; the same goes for `what` and
        // `of` before their centres are compared.
        ASSERT_TRUE(map) << "no map named " << b.map;
        const auto what = centre_of(w, *map, b.what);
        const auto of = centre_of(w, *map, b.of);
        ASSERT_TRUE(what) << b.map << " has nothing named " << b.what;
        ASSERT_TRUE(of) << b.map << " has nothing named " << b.of;
        // bearing() returns a std::string, so this compares the letters and not two pointers.
        EXPECT_EQ(bearing(*what, *of), b.lies);
    }
}
