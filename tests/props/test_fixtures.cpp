/*
 * Checks how fixture records, the JSON objects in a map's "fixtures" list, are read and what the
 * rest of the game makes of them. Small records go through the readers for kind, rectangle, name,
 * text and settings, where a missing or unreadable value mostly falls back to the kind's default
 * and a broken rectangle throws. Whole maps then go through sync_walls, which writes solid
 * fixtures into the wall list, and through MapInfo, whose walls decide which way a fixture faces.
 * The season is state shared by these calls: an InSeason object sets it for its own scope, and the
 * order of calls around that scope matters. The demo world closes the file as a check on real
 * data.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "props/fixtures.h"
#include "world/fixture_walls.h"
#include "tests/props/in_season.h"
#include "tests/support/demo_world.h"
#include "view3d/map_info.h"

using fixtures::Rect;

namespace {

// Parsing text keeps lists as lists: in a brace list, pairs that begin with a string would turn
// into an object.
Json rec(const char* text) {
    return Json::parse(text);
}

using props_test::InSeason;

// A walled study of 12 by 12 with a table, which the Christmas season decorates with a tree.
Json study() {
    // Coordinates run x, x, y, y with both ends included, so the table at [1, 2, 1, 1] covers two
    // tiles.
    return rec(R"({"name": "Study", "coords": [0, 12, 0, 12], "border": "wall", "walls": [],
                   "wall_holes": [], "regions": [], "overworld": 0, "town": 0, "dungeon": 0,
                   "fixtures": [{"kind": "table", "coords": [1, 2, 1, 1]}]})");
}

}  // namespace

TEST(FixtureKinds, hold_every_regular_and_seasonal_kind_with_its_label_and_defaults) {
    // The 28 kinds are the 23 regular ones in ORDER and the five seasonal ones below, which a
    // record may name although ORDER leaves them out.
    EXPECT_EQ(fixtures::KINDS.size(), 28u);
    EXPECT_EQ(fixtures::LABEL.size(), 28u);
    EXPECT_EQ(fixtures::ORDER.size(), 23u);
    for (const std::string& kind : fixtures::ORDER) EXPECT_EQ(fixtures::LABEL.count(kind), 1u) << kind;
    for (const char* seasonal : {"xmas_tree", "menorah", "jack", "ghost", "snowman"}) {
        EXPECT_EQ(std::count(fixtures::ORDER.begin(), fixtures::ORDER.end(), seasonal), 0) << seasonal;
        EXPECT_EQ(fixtures::kind_of(Json{{"kind", seasonal}}), seasonal);
    }
    EXPECT_EQ(fixtures::LABEL.at("jack"), "Jack-o'-lantern");
    EXPECT_EQ(fixtures::kind_entry("stage").size, (std::pair<int, int>{16, 6}));
    EXPECT_EQ(
        fixtures::text_of(Json{{"kind", "ghost"}, {"coords", {0, 0}}}),
        "A little ghost, white and see-through as mist, with two big round dark eyes and a wobbly smile. "
        "It bobs gently in the air and hums a low, friendly \"ooooo\". It looks as though it would love a "
        "chat.");

    // With no kind given the record is read as a statue, and name, solidity and text follow from
    // that kind.
    const Json bare = rec(R"({"coords": [4, 4, 7, 7]})");
    EXPECT_EQ(fixtures::kind_of(bare), "statue");
    EXPECT_EQ(fixtures::name_of(bare), "Statue");
    EXPECT_TRUE(fixtures::solid_of(bare));
    EXPECT_TRUE(fixtures::barrier_of(bare).is_null());
    EXPECT_FALSE(fixtures::sound_of(bare));
    EXPECT_EQ(fixtures::text_of(bare), "A stone statue on a plinth.");

    // The platform height comes from the kind alone: the record's own 9 is ignored, and a kind
    // without a platform gives 0.
    for (const auto& [kind, platform] :
         {std::pair{"throne", 0.35}, {"cushions", 0.35}, {"stage", 0.6}, {"piano", 0.0}})
        EXPECT_DOUBLE_EQ(fixtures::platform_of(Json{{"kind", kind}, {"platform", 9}}), platform) << kind;
    EXPECT_TRUE(fixtures::is_ceiling(rec(R"({"kind": "chandelier"})")));
    // Hanging from the ceiling is likewise a matter of the kind, so the record's own "ceiling"
    // changes nothing.
    EXPECT_FALSE(fixtures::is_ceiling(rec(R"({"kind": "lantern", "ceiling": true})")));
}

TEST(FixtureRecord, reads_kind_and_rectangle_as_the_world_data_writes_them) {
    // Upper case is folded but spaces are not trimmed, so " rug" is unknown. Unknown, empty and
    // non-text kinds all become a statue.
    const std::pair<const char*, const char*> kinds[] = {
        {R"({"kind": "Rug"})", "rug"}, {R"({"kind": " rug"})", "statue"}, {R"({"kind": "chair"})", "statue"},
        {R"({"kind": ""})", "statue"}, {R"({"kind": 4})", "statue"},
    };
    for (const auto& [record, kind] : kinds) EXPECT_EQ(fixtures::kind_of(rec(record)), kind) << record;

    struct RectCase {
        const char* coords;
        Rect rect;
        const char* size;
    };
    // Corners may come in either order and are sorted: 5 and 2 become 2 to 5, which is 4 tiles as
    // both ends count. Two numbers mean a single tile, 1.9 is cut to 1, a number written as text
    // is read, and a fifth entry is ignored.
    const RectCase rects[] = {
        {"[5, 2, 9, 7]", {2, 5, 7, 9}, "4 by 3"},
        {"[5, 6]", {5, 5, 6, 6}, "1 by 1"},
        {"[1.9, 3, 2, 2]", {1, 3, 2, 2}, "3 by 1"},
        {R"(["3", 1, 0, 0, 99])", {1, 3, 0, 0}, "3 by 1"},
    };
    for (const auto& c : rects) {
        const Json d = {{"coords", Json::parse(c.coords)}};
        EXPECT_EQ(fixtures::rect_of(d), c.rect) << c.coords;
        EXPECT_EQ(fixtures::size_text(d), c.size) << c.coords;
    }
    // A rectangle has no default to fall back on, so a missing, short, three-number or non-numeric
    // one throws.
    for (const char* broken : {R"({})", R"({"coords": [1]})", R"({"coords": [1, 2, 3]})",
                               R"({"coords": [1, "x"]})", R"({"coords": "1,1"})"})
        EXPECT_THROW(fixtures::rect_of(rec(broken)), std::invalid_argument) << broken;
}

TEST(FixtureRecord, names_and_colours_a_rug_by_where_it_lies) {
    struct Case {
        const char* record;
        const char* colour;
    };
    // Without a usable colour the rug takes one of four by 7 * x + 13 * y at its low corner: 33
    // mod 4 = 1 is blue. The remainder must not go negative, or -7 would give -3 instead of 1.
    // "Red" with a capital is not accepted: the rug at the origin is red by its place, and the
    // same word elsewhere gives blue. "purple" is taken as it stands.
    const Case cases[] = {
        {R"({"kind": "rug", "coords": [0, 2, 0, 1]})", "red"},
        {R"({"kind": "rug", "coords": [1, 3, 2, 3]})", "blue"},    // 7 + 26 = 33
        {R"({"kind": "rug", "coords": [-1, -1, 0, 0]})", "blue"},  // -7 mod 4 = 1
        {R"({"kind": "rug", "coords": [0, 2, 0, 1], "colour": "Red"})", "red"},
        {R"({"kind": "rug", "coords": [1, 3, 2, 3], "colour": "Red"})", "blue"},
        {R"({"kind": "rug", "coords": [0, 0, 0, 0], "colour": "purple"})", "purple"},
    };
    for (const auto& c : cases) EXPECT_EQ(fixtures::colour_of(rec(c.record)), c.colour) << c.record;

    const Json rug = rec(R"({"kind": "rug", "coords": [0, 2, 0, 1]})");
    EXPECT_EQ(fixtures::name_of(rug), "Red rug");
    EXPECT_EQ(fixtures::text_of(rug), "A thick woven red rug with a bordered pattern.");
    EXPECT_EQ(fixtures::name_of(rec(R"({"kind": "rug", "coords": [0, 2, 0, 1], "name": ""})")), "Red rug");
    // A name of its own is returned without looking at the rectangle. Without one the rug's colour
    // is needed for the name, and that needs the coordinates, so the last check throws.
    EXPECT_EQ(fixtures::name_of(rec(R"({"kind": "rug", "name": "the long red carpet"})")),
              "the long red carpet");
    EXPECT_THROW(fixtures::name_of(rec(R"({"kind": "rug"})")), std::invalid_argument);
}

TEST(FixtureRecord, reads_lift_glow_solid_barrier_and_sound_with_their_defaults) {
    struct Number {
        const char* record;
        double lift, glow;
    };
    // Lift has a floor of 0, and glow is held between 0.3 and 4, so 10 gives 4 and 0 gives 0.3.
    // Numbers written as text are read; null, lists and other words give the defaults, 0 and 1.
    const Number numbers[] = {
        {R"({"glow": 10, "lift": -1})", 0.0, 4.0},
        {R"({"glow": 0, "lift": "0.8"})", 0.8, 0.3},
        {R"({"glow": "2.5", "lift": null})", 0.0, 2.5},
        {R"({"glow": "bright", "lift": [1]})", 0.0, 1.0},
        {R"({"glow": null})", 0.0, 1.0},
        {R"({})", 0.0, 1.0},
    };
    for (const auto& n : numbers) {
        EXPECT_DOUBLE_EQ(fixtures::lift_of(rec(n.record)), n.lift) << n.record;
        EXPECT_DOUBLE_EQ(fixtures::glow_of(rec(n.record)), n.glow) << n.record;
    }

    // Only a real false silences a fixture. 0 and an empty string fall back to the kind's sound,
    // and true cannot give a table a sound its kind does not have.
    EXPECT_FALSE(fixtures::sound_of(rec(R"({"kind": "fireplace", "sound": false})")));
    EXPECT_EQ(fixtures::sound_of(rec(R"({"kind": "fireplace", "sound": 0})")), "fire");
    EXPECT_EQ(fixtures::sound_of(rec(R"({"kind": "fountain", "sound": ""})")), "water");
    EXPECT_FALSE(fixtures::sound_of(rec(R"({"kind": "table", "sound": true})")));

    // An empty barrier takes the kind's own word away, while a missing one keeps it. Other values,
    // even true, are passed on unchanged.
    EXPECT_TRUE(fixtures::barrier_of(rec(R"({"kind": "table", "barrier": ""})")).is_null());
    EXPECT_EQ(fixtures::barrier_of(rec(R"({"kind": "bar"})")), "counter");
    EXPECT_EQ(fixtures::barrier_of(rec(R"({"kind": "bed", "barrier": "bars"})")), "bars");
    EXPECT_EQ(fixtures::barrier_of(rec(R"({"kind": "bed", "barrier": true})")), true);

    // A number counts as true or false here: 1 makes a rug solid, which by its kind it is not.
    EXPECT_FALSE(fixtures::solid_of(rec(R"({"kind": "fountain", "solid": false})")));
    EXPECT_TRUE(fixtures::solid_of(rec(R"({"kind": "rug", "solid": 1})")));
    EXPECT_FALSE(fixtures::solid_of(rec(R"({"kind": "rug"})")));
}

TEST(FixtureRecord, tells_the_player_about_it_by_the_first_rule_that_fits) {
    // A description wins over the rest and is trimmed. A menorah with lit candles tells of the
    // night and leaves out its blue flame; with 0, null or a negative count it has its plain text.
    // A flame is mentioned only for a kind that burns and a colour that can be read, so the
    // table's blue adds nothing.
    const std::pair<const char*, std::string> cases[] = {
        {R"({"kind": "table", "description": "  An oak table.  "})", "An oak table."},
        {R"({"kind": "snowman", "who": "kid"})", fixtures::SNOW_TEXT.at("kid")},
        {R"({"kind": "snowman", "who": "man"})", fixtures::kind_entry("snowman").text},
        {R"({"kind": "snowman"})", fixtures::kind_entry("snowman").text},
        {R"({"kind": "menorah", "lit": 1})",
         fixtures::kind_entry("menorah").text +
             " It is the first night of Hanukkah, so the first candle and the shamash are lit."},
        {R"({"kind": "menorah", "lit": 3, "flame": "blue"})",
         fixtures::kind_entry("menorah").text +
             " It is the third night of Hanukkah, so 3 candles and the shamash are lit."},
        {R"({"kind": "menorah", "lit": 9})",
         fixtures::kind_entry("menorah").text +
             " It is the eighth night of Hanukkah, so 9 candles and the shamash are lit."},
        {R"({"kind": "menorah", "lit": 0})", fixtures::kind_entry("menorah").text},
        {R"({"kind": "menorah", "lit": null})", fixtures::kind_entry("menorah").text},
        {R"({"kind": "menorah", "lit": -2})", fixtures::kind_entry("menorah").text},
        {R"({"kind": "fireplace", "flame": "blue"})",
         fixtures::kind_entry("fireplace").text + " Its flames burn blue."},
        {R"({"kind": "fireplace", "flame": "255.0.0"})",
         fixtures::kind_entry("fireplace").text + " Its flames burn a custom colour."},
        {R"({"kind": "fireplace", "flame": "nosuchcolour"})", fixtures::kind_entry("fireplace").text},
        {R"({"kind": "table", "flame": "blue"})", "A wooden table."},
    };
    for (const auto& [record, text] : cases) EXPECT_EQ(fixtures::text_of(rec(record)), text) << record;
    // Null means no candles, but a word in place of the count throws instead of falling back.
    EXPECT_THROW(fixtures::text_of(rec(R"({"kind": "menorah", "lit": "three"})")), std::invalid_argument);
}

TEST(FixtureRecord, adds_the_seasons_decorations_after_the_maps_own) {
    const Json hall = study();
    // The result holds pointers into the map itself, so they are compared by address and stay good
    // only while the map is alive and its list unchanged.
    EXPECT_EQ(fixtures::data_of(hall), (std::vector<const Json*>{&hall["fixtures"][0]})) << "out of season";
    // The season lasts to the end of the test, so the broken map below is asked in season too.
    InSeason christmas("christmas");
    const std::vector<const Json*> all = fixtures::data_of(hall);
    ASSERT_GT(all.size(), 1u);
    EXPECT_EQ(all[0], &hall["fixtures"][0]);
    const std::vector<const Json*> seasonal(all.begin() + 1, all.end());
    // This compares addresses again: asking the season a second time has to return the same
    // records, not fresh copies.
    EXPECT_EQ(seasonal, holiday::extra_fixtures(hall));
    EXPECT_TRUE(std::any_of(seasonal.begin(), seasonal.end(), [](const Json* d) { return (*d)["kind"] == "xmas_tree"; }));
    // A map the season cannot plan keeps its own fixtures.
    Json broken = study();
    broken["coords"] = "somewhere";
    EXPECT_EQ(fixtures::data_of(broken), (std::vector<const Json*>{&broken["fixtures"][0]}));
}

// Walls marked "fixture": true are dropped and rebuilt from the fixtures, while a wall marked
// false stays. The plain rug is skipped as not solid and the statue as it has no coordinates. An
// empty barrier leaves the barrier key out of the wall's options.
TEST(FixtureWalls, make_solid_fixtures_into_walls_with_their_barrier_words) {
    Json map = rec(R"({
        "walls": [["stone wall", [0, 9, 0, 0]],
                  ["hedge", [0, 0, 1, 9], {"outline": true}],
                  ["old", [4, 4, 4, 4], {"fixture": true}],
                  ["kept", [5, 5, 5, 5], {"fixture": false}]],
        "fixtures": [{"kind": "table", "coords": [2, 3, 2, 2]},
                     {"kind": "rug", "coords": [2, 4, 5, 6]},
                     {"kind": "bar", "coords": [6, 8, 3, 3], "name": "the bar"},
                     {"kind": "table", "coords": [1, 1, 8, 8], "barrier": ""},
                     {"kind": "rug", "coords": [0, 2, 0, 1], "solid": true},
                     {"kind": "statue"}]
    })");
    // The list has to be changed in place, so a pointer to it taken before the call still points
    // to the map's walls.
    const Json* list_before = &map["walls"];
    gravindor::sync_walls(map);
    const Json expected = rec(R"([
        ["stone wall", [0, 9, 0, 0]],
        ["hedge", [0, 0, 1, 9], {"outline": true}],
        ["kept", [5, 5, 5, 5], {"fixture": false}],
        ["Table", [2, 3, 2, 2], {"fixture": true, "barrier": "table"}],
        ["the bar", [6, 8, 3, 3], {"fixture": true, "barrier": "counter"}],
        ["Table", [1, 1, 8, 8], {"fixture": true}],
        ["Red rug", [0, 2, 0, 1], {"fixture": true}]
    ])");
    EXPECT_EQ(map["walls"], expected);
    EXPECT_EQ(&map["walls"], list_before);
    // A second run must not add the fixtures again; it first removes the walls that the first run
    // wrote.
    gravindor::sync_walls(map);
    EXPECT_EQ(map["walls"], expected);
}

TEST(FixtureWalls, leave_the_list_alone_when_a_wall_has_unreadable_options) {
    Json map = rec(R"({"walls": [["stone wall", [0, 1, 0, 0], "outline"]],
                       "fixtures": [{"kind": "table", "coords": [2, 2]}]})");
    const Json before = map["walls"];
    // The options here are a string instead of an object. The error has to come before the list is
    // touched, or the map would be left with half its walls rebuilt.
    EXPECT_THROW(gravindor::sync_walls(map), std::invalid_argument);
    EXPECT_EQ(map["walls"], before);
}

TEST(FixtureWalls, follow_the_season_in_and_out) {
    Json map = study();
    // With no fixtures of its own, the study can only get fixture walls from the season.
    map["fixtures"] = Json::array();
    auto trees = [&map] {
        int n = 0;
        for (const Json& w : map["walls"]) n += w[0] == "Christmas tree" && w[2] == Json{{"fixture", true}};
        return n;
    };
    {
        InSeason christmas("christmas");
        gravindor::sync_walls(map);
        EXPECT_EQ(trees(), 1) << map["walls"].dump();
    }
    // InSeason has ended with its block, so this run removes the tree's wall and puts nothing in
    // its place.
    gravindor::sync_walls(map);
    EXPECT_TRUE(map["walls"].empty()) << map["walls"].dump();
}

TEST(FixtureWalls, block_the_demo_castle_where_its_solid_fixtures_stand) {
    Json castle = demo_world::map_named(demo_world::file("worlds.json"), "Brandkeep Castle");
    // Counted before the sync. The castle's own walls stay in front, so the fixtures' walls start
    // at index own, in the order of the fixtures. The castle is a copy, so the demo data is not
    // changed.
    const size_t own = castle["walls"].size();
    gravindor::sync_walls(castle);
    const Json& walls = castle["walls"];
    ASSERT_EQ(walls.size(), own + 5);  // hearth, table, statue and two torches
    EXPECT_EQ(walls[own], rec(R"(["the great hearth", [1, 1, 9, 10], {"fixture": true}])"));
    EXPECT_EQ(walls[own + 1],
              rec(R"(["the long table", [13, 17, 10, 10], {"fixture": true, "barrier": "table"}])"));
    EXPECT_EQ(walls[own + 3][0], "Standing torch");

    // The 3D view leaves fixture walls out of the map's own solid tiles.
    const view3d::MapInfo info(castle);
    // Tile (13, 10) is the first tile of the long table, which the list now holds as a wall.
    EXPECT_FALSE(info.solid.contains({13, 10}));
}

TEST(FixtureFacing, turns_wall_kinds_away_from_the_first_wall_behind_them) {
    auto map_with = [](const char* walls) {
        return Json{
            {"name", "Hall"}, {"coords", {0, 12, 0, 12}}, {"border", nullptr}, {"walls", Json::parse(walls)}};
    };
    struct Case {
        const char* fixture;
        const char* walls;
        const char* face;
    };
    // The sides are tried in a fixed order: low y first, then high y, then low x, ahead of which a
    // valid facing in the record wins. One wall tile along a side is enough: the wall at (6, 2)
    // lies behind the second tile and gives "n", although (5, 4) is a wall too. "W" is not a valid
    // facing, so that bed goes by its wall. A table is no wall kind and keeps "s", and neither
    // fixture walls nor a river count as walls.
    const Case cases[] = {
        {R"({"kind": "fireplace", "coords": [5, 6, 3, 3]})", R"([["w", [5, 5, 2, 2]]])", "n"},
        {R"({"kind": "fireplace", "coords": [5, 6, 3, 3]})", R"([["w", [5, 5, 4, 4]], ["w", [4, 4, 3, 3]]])",
         "s"},
        {R"({"kind": "fireplace", "coords": [5, 6, 3, 3]})", R"([["w", [6, 6, 2, 2]], ["w", [5, 5, 4, 4]]])",
         "n"},
        {R"({"kind": "fireplace", "coords": [5, 6, 3, 3]})", R"([["w", [4, 4, 3, 3]]])", "e"},
        {R"({"kind": "fireplace", "coords": [5, 6, 3, 3]})", R"([["w", [7, 7, 3, 3]]])", "w"},
        {R"({"kind": "table", "coords": [5, 6, 3, 3]})", R"([["w", [5, 5, 2, 2]]])", "s"},
        {R"({"kind": "bed", "coords": [5, 5, 3, 4], "facing": "w"})", R"([["w", [5, 5, 2, 2]]])", "w"},
        {R"({"kind": "bed", "coords": [5, 5, 3, 4], "facing": "W"})", R"([["w", [5, 5, 2, 2]]])", "n"},
        {R"({"kind": "piano", "coords": [0, 1, 0, 1]})", R"([])", "s"},  // the map's edge is no wall
        {R"({"kind": "piano", "coords": [5, 6, 3, 4]})", R"([["Table", [5, 6, 2, 2], {"fixture": true}]])",
         "s"},
        {R"({"kind": "piano", "coords": [5, 6, 3, 4]})", R"([["river", [5, 6, 2, 2]]])", "s"},
    };
    for (const auto& c : cases) {
        const Json map = map_with(c.walls);
        const view3d::MapInfo info(map);
        const Json d = rec(c.fixture);
        EXPECT_EQ(fixtures::default_face(d, fixtures::kind_of(d), &info), c.face)
            << c.fixture << " " << c.walls;
    }
    EXPECT_EQ(fixtures::default_face(rec(R"({"kind": "bed", "coords": [1, 1]})"), "bed", nullptr), "s");
    // These records have no rectangle: a valid facing is returned before it is needed, but falling
    // back from a bad one needs it, so this throws even without a map.
    EXPECT_THROW(fixtures::default_face(rec(R"({"kind": "bed", "facing": "x"})"), "bed", nullptr),
                 std::invalid_argument);
    EXPECT_EQ(fixtures::default_face(rec(R"({"kind": "bed", "facing": "e"})"), "bed", nullptr), "e");
}

TEST(FlameColours, read_names_and_numbers_and_refuse_anything_else) {
    struct Case {
        Json setting;
        std::optional<fixtures::Rgb> rgb;
        const char* word;
    };
    // Three numbers parted by dots are each held to 0 to 255 and divided by 255: 140 gives 0.549,
    // 300 gives 1 and -20 gives 0. Names ignore case and spaces. The word for a plain triple is "a
    // custom colour", and for other readable settings it is their own text, trimmed and in lower
    // case.
    const Case cases[] = {
        {"255.140.0", fixtures::Rgb{1.0, 0.5490196078431373, 0.0}, "a custom colour"},
        {"Orange", fixtures::Rgb{1.0, 0.6470588235294118, 0.0}, "orange"},
        {"deepskyblue", fixtures::Rgb{0.0, 0.7490196078431373, 1.0}, "deepskyblue"},
        {" Deep Sky Blue ", fixtures::Rgb{0.0, 0.7490196078431373, 1.0}, "deep sky blue"},
        {"300.-20.128", fixtures::Rgb{1.0, 0.0, 0.5019607843137255}, "300.-20.128"},
        {"1e2.0.0", fixtures::Rgb{100 / 255.0, 0.0, 0.0}, "1e2.0.0"},
        {"1.2.3.4", std::nullopt, ""},
        {"255.0", std::nullopt, ""},
        {"255..0", std::nullopt, ""},
        {"255,140,0", std::nullopt, ""},
        {"nosuchcolour", std::nullopt, ""},
        {"nan.0.0", std::nullopt, ""},
        {"", std::nullopt, ""},
        {nullptr, std::nullopt, ""},
        {false, std::nullopt, ""},
        {1.5, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.dump());
        const auto rgb = fixtures::flame_parse(c.setting);
        ASSERT_EQ(rgb.has_value(), c.rgb.has_value());
        if (rgb) {
            for (size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ((*rgb)[i], (*c.rgb)[i]);
        }
        EXPECT_EQ(fixtures::flame_known(c.setting), c.rgb.has_value());
        EXPECT_EQ(fixtures::flame_word(c.setting), c.word);
    }
    for (const std::string& pick : fixtures::FLAME_PICKS) EXPECT_TRUE(fixtures::flame_known(pick)) << pick;
}

TEST(FlameColours, fall_back_to_the_usual_colour_of_the_kind) {
    using fixtures::Rgb;
    EXPECT_EQ(fixtures::flame_rgb(nullptr, "lantern"), (Rgb{1.0, 0.82, 0.45}));
    EXPECT_EQ(fixtures::flame_rgb(nullptr, "candle"), (Rgb{1.0, 0.76, 0.4}));
    for (const char* kind : {"fireplace", "sconce", "torch", ""})
        EXPECT_EQ(fixtures::flame_rgb(nullptr, kind), (Rgb{1.0, 0.72, 0.3})) << kind;
    EXPECT_EQ(fixtures::flame_rgb("blue", "lantern"), (Rgb{0.0, 0.0, 1.0}));
    // Commas do not part the numbers, so this setting is unreadable and the lantern keeps its
    // usual colour, the same as with null.
    EXPECT_EQ(fixtures::flame_rgb("255,0,0", "lantern"), (Rgb{1.0, 0.82, 0.45}));
}

TEST(FixtureRecord, reads_every_demo_fixture) {
    const Json worlds = demo_world::file("worlds.json");
    int burning = 0;
    size_t total = 0;
    for (const Json& map : worlds) {
        for (const Json* f : fixtures::data_of(map)) {
            SCOPED_TRACE(f->dump());
            const std::string kind = fixtures::kind_of(*f);
            // kind_of turns an unknown kind into a statue without complaint, so only comparing it
            // with the raw value catches a misspelt one.
            EXPECT_EQ((*f)["kind"], kind);  // the demo world spells every kind as the table does
            EXPECT_NO_THROW(fixtures::rect_of(*f));
            EXPECT_FALSE(fixtures::name_of(*f).empty());
            EXPECT_FALSE(fixtures::text_of(*f).empty());
            if (std::count(fixtures::FLAME_FIXTURES.begin(), fixtures::FLAME_FIXTURES.end(), kind)) ++burning;
            ++total;
        }
    }
    // These totals count the fixtures in worlds.json and change with it. They also need the season
    // to be off, as data_of would add its decorations.
    EXPECT_EQ(total, 34u);
    EXPECT_EQ(burning, 13);
    // Picked by its place in the list, so moving the town's fixtures around in the data breaks
    // this check.
    const Json& kettle = demo_world::map_named(worlds, "Emberwick")["fixtures"][3];
    EXPECT_EQ(fixtures::text_of(kettle), fixtures::kind_entry("fireplace").text);
    const view3d::MapInfo info(demo_world::map_named(worlds, "Emberwick"));
    EXPECT_EQ(fixtures::default_face(kettle, "fireplace", &info), "e");
}
