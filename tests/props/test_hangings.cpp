/*
 * Checks how a hanging's record is turned into a kind, a text, a wall side and a place in the
 * map's list. Most tests parse small JSON records and hand resolve_face a wall test as a function,
 * so no map is needed. The last test runs the whole path on the demo worlds: MapInfo supplies
 * bounds and walls, data_of lists the records, resolve_face picks the side and the words are
 * looked up. The list depends on the season, so its order relative to the InSeason object matters.
 */
#include <gtest/gtest.h>

#include <set>

#include "props/hangings.h"
#include "sensing/sensing.h"
#include "tests/props/in_season.h"
#include "tests/support/demo_world.h"
#include "view3d/map_info.h"

namespace {

// Walls on the given tiles only, inside bounds [0, 9, 0, 9].
std::function<bool(int, int)> walls_at(std::set<std::pair<int, int>> tiles) {
    // The set is moved into the lambda, so the returned function owns its walls and outlives the
    // call.
    return [tiles = std::move(tiles)](int x, int y) { return tiles.count({x, y}) > 0; };
}

const std::array<int, 4> kBounds = {0, 9, 0, 9};

using props_test::InSeason;

}  // namespace

TEST(Hangings, reads_the_kind_lower_cased_and_falls_back_to_a_painting) {
    // Case is ignored but spaces are not trimmed, so " clock" is unknown. Unknown, empty, missing
    // and non-text kinds all become a painting.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"type": "TAPESTRY"})", "tapestry"}, {R"({})", "painting"},
        {R"({"type": ""})", "painting"},         {R"({"type": "vase"})", "painting"},
        {R"({"type": "web"})", "web"},           {R"({"type": 3})", "painting"},
        {R"({"type": " clock"})", "painting"},
    };
    for (const auto& [record, kind] : cases)
        EXPECT_EQ(hangings::kind_of(Json::parse(record)), kind) << record;
    EXPECT_EQ(hangings::KINDS.size(), 11u);
    EXPECT_EQ(hangings::LABEL.size(), 17u);
    EXPECT_EQ(hangings::LABEL.at("trophy"), "Mounted trophy");
}

TEST(Hangings, gives_every_kind_words_and_anything_else_a_plain_sentence) {
    for (const auto& [kind, label] : hangings::LABEL)
        EXPECT_EQ(hangings::DEFAULT_TEXT.count(kind), 1u) << kind;
    EXPECT_EQ(hangings::default_text("tapestry"), "A woven tapestry, its colors dimmed by age.");
    EXPECT_EQ(hangings::default_text("bat"),
              "A black bat hanging upside down from the wall with its wings folded.");
    EXPECT_EQ(hangings::default_text("vase"), "Something hanging on the wall.");
}

TEST(Hangings, names_the_barrier_style_of_any_setting) {
    // A known style is matched without regard to case. Any other setting that counts as true
    // becomes a counter, while empty text, false, 0 and null mean no barrier.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {R"("Bars")", "bars"},     {R"("window")", "window"}, {"true", "counter"},
        {R"("hatch")", "counter"}, {"2", "counter"},          {R"("")", std::nullopt},
        {"false", std::nullopt},   {"0", std::nullopt},       {"null", std::nullopt},
    };
    for (const auto& [setting, style] : cases)
        EXPECT_EQ(gravindor::barrier_name(Json::parse(setting)), style) << setting;
}

TEST(Hangings, works_out_the_open_side_of_a_wall_tile) {
    struct Case {
        const char* record;
        std::set<std::pair<int, int>> walls;
        const char* face;
    };
    // Without a usable face the sides are tried in the order south, north, east, west, and the
    // first one inside the map and free of walls wins; if none is, the answer is "s". In the last
    // case "4" and 4.7 both read as 4, so the wall at (4, 3) blocks the south and the north is
    // taken.
    const Case cases[] = {
        {R"({"coords": [4, 4], "face": "w"})", {}, "w"},
        {R"({"face": "e"})", {}, "e"},                          // coords are not read
        {R"({"coords": [4, 4], "face": "N"})", {{4, 3}}, "n"},  // a capital is no side
        {R"({"coords": [0, 4]})", {{0, 3}, {0, 5}}, "e"},       // the west neighbour is off the map
        {R"({"coords": [4, 4]})", {}, "s"},                     // south before north
        {R"({"coords": [4, 4]})", {{4, 3}, {4, 5}, {5, 4}}, "w"},
        {R"({"coords": [4, 1]})", {{4, 2}, {5, 1}, {3, 1}}, "s"},  // the edge row counts as inside
        {R"({"coords": [0, 0]})", {{1, 0}, {0, 1}}, "s"},          // nowhere open
        {R"({"coords": ["4", 4.7]})", {{4, 3}}, "n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hangings::resolve_face(Json::parse(c.record), kBounds, walls_at(c.walls)), c.face)
            << c.record;

    std::vector<std::pair<int, int>> asked;
    // Answering "wall" each time keeps the search going through all four sides. From (0, 0) the
    // south and west neighbours lie outside the map, so only north and then east are asked about.
    hangings::resolve_face(Json::parse(R"({"coords": [0, 0]})"), kBounds, [&](int x, int y) {
        asked.emplace_back(x, y);
        return true;
    });
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));  // only tiles inside, in order
}

TEST(Hangings, refuses_to_work_out_a_face_without_a_tile) {
    // Without a face the tile is needed, so missing, short, non-numeric or non-list coords throw.
    for (const char* record : {R"({})", R"({"coords": [4]})", R"({"coords": ["a", 1]})", R"({"coords": 7})"})
        EXPECT_THROW(hangings::resolve_face(Json::parse(record), kBounds, walls_at({})),
                     std::invalid_argument)
            << record;
}

TEST(Hangings, adds_the_seasons_decorations_after_the_maps_own) {
    const Json bare = {{"name", "Yard"}};
    // A walled study, which the Christmas season strings with garlands and lights.
    const Json hall = Json::parse(R"({"name": "Study", "coords": [0, 12, 0, 12], "border": "wall", "walls": [],
                                      "wall_holes": [], "regions": [], "overworld": 0, "town": 0, "dungeon": 0,
                                      "hangings": [{"type": "clock", "coords": [1, 9]}]})");
    EXPECT_TRUE(hangings::data_of(bare).empty());
    ASSERT_EQ(hangings::data_of(hall).size(), 1u) << "out of season";
    // Addresses are compared: the list points into the map's own record, which must outlive it.
    EXPECT_EQ(hangings::data_of(hall)[0], &hall["hangings"][0]);

    // The season holds from here on, so the out-of-season checks above must come first.
    InSeason christmas("christmas");
    const std::vector<const Json*> all = hangings::data_of(hall);
    ASSERT_GT(all.size(), 1u);
    EXPECT_EQ(all[0], &hall["hangings"][0]);
    // Comparing pointers also requires that asking for the extras again yields the same records,
    // not fresh copies.
    EXPECT_EQ(std::vector<const Json*>(all.begin() + 1, all.end()), holiday::extra_hangings(hall));
    // A map the season cannot plan keeps its own hangings.
    Json broken = hall;
    broken["coords"] = "somewhere";
    EXPECT_EQ(hangings::data_of(broken), (std::vector<const Json*>{&broken["hangings"][0]}));
}

TEST(Hangings, every_demo_hanging_faces_open_floor_and_has_words) {
    const Json worlds = demo_world::file("worlds.json");
    int checked = 0;
    for (const Json& map : worlds) {
        const view3d::MapInfo info(map);
        const std::array<int, 4> bounds = {info.x1, info.x2, info.y1, info.y2};
        auto is_wall = [&](int x, int y) { return info.solid.contains({x, y}); };
        auto opens_onto_floor = [&](const Json& h, const std::string& face) {
            auto [dx, dy] = hangings::FACE_VEC.at(face);
            const int x = h["coords"][0].get<int>() + dx, y = h["coords"][1].get<int>() + dy;
            return info.x1 <= x && x <= info.x2 && info.y1 <= y && y <= info.y2 && !is_wall(x, y);
        };
        for (const Json* h : hangings::data_of(map)) {
            SCOPED_TRACE(map["name"].get<std::string>() + " " + h->dump());
            EXPECT_TRUE(info.walls.contains({(*h)["coords"][0].get<int>(), (*h)["coords"][1].get<int>()}));
            const std::string face = hangings::resolve_face(*h, bounds, is_wall);
            EXPECT_EQ(face, (*h)["face"]);
            EXPECT_TRUE(opens_onto_floor(*h, face));
            // Without its face the record may resolve to another side than the one it named, so
            // this only asks that the side opens onto floor.
            Json unfaced = *h;
            unfaced.erase("face");
            EXPECT_TRUE(opens_onto_floor(*h, hangings::resolve_face(unfaced, bounds, is_wall)));
            const std::string text = h->contains("description")
                                         ? (*h)["description"].get<std::string>()
                                         : hangings::default_text(hangings::kind_of(*h));
            EXPECT_FALSE(text.empty());
            ++checked;
        }
    }
    // The total keeps the loop from passing on an empty list; it must change with the demo worlds'
    // hangings.
    EXPECT_EQ(checked, 22);
}
