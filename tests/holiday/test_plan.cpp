// The decoration plan of a map: what it keeps clear, its tile tests and spot finders, the placers,
// and which decorations each kind of map gets.

#include <set>

#include "holiday/plan.h"
#include "tests/holiday/holiday_fixture.h"

namespace holiday_test {
namespace {

using holiday::Plan;
using holiday::Tile;

// Both overloads give an ordered set, so that tests can compare tiles without depending on the
// order in which the plan found them. Duplicates vanish too, so a test that cares about them has
// to check the size separately.
std::set<Tile> as_set(const holiday::TileSet& s) {
    return {s.begin(), s.end()};
}
std::set<Tile> as_set(const std::vector<Tile>& s) {
    return {s.begin(), s.end()};
}

// A wall record is a list of name, rectangle and options. The rectangle is x from, x to, y from, y
// to, so {9, 9, 0, 10} is a column at x = 9.
Json wall(const std::string& name, Json rect, Json options = Json::object()) {
    return Json::array({name, std::move(rect), std::move(options)});
}

// Supplies doors and things for the maps a test adds. Worlds are numbered in the order of the
// add_map calls, so 0 is the first map of the test and 1 the second; adding them in another order
// moves the doors and things to the wrong map.
class Planning : public Season {
  protected:
    void SetUp() override {
        Season::SetUp();
        hand_over();
    }
    // "coords" is where the door stands, "dest", "dx" and "dy" where it leads: unless a test
    // overrides them, to tile (1, 1) of world 0.
    static Json door(const std::string& id, int world, Tile at) {
        return {{"name", id}, {"world", world}, {"coords", {at.x, at.y}}, {"id", id}, {"dest", 0}, {"dx", 1},
                {"dy", 1},    {"msg", ""},      {"lock_msg", ""},         {"small_key", false}, {"type", Json::array()}};
    }
    // Hands back the thing itself, so that a test can change it afterwards, for example mark it
    // destroyed.
    static item& thing_at(int world, Tile at) {
        return make<nicknack>({{"world", world}, {"coords", {at.x, at.y}}, {"name", "crate"}, {"range", 8},
                               {"passable", 1}, {"reward", 0}, {"type", "thing"}, {"silent", 0}});
    }
    // Fixtures carry a "kind" and hangings a "type"; the fallback lets one helper list both.
    static std::vector<std::string> kinds(const std::vector<Json>& records) {
        std::vector<std::string> out;
        for (const Json& d : records) out.push_back(d.value("kind", d.value("type", "")));
        return out;
    }
    static long count(const std::vector<std::string>& v, const std::string& what) {
        return std::count(v.begin(), v.end(), what);
    }
};

TEST_F(Planning, the_plan_keeps_clear_the_maps_fixtures_things_and_the_ground_around_doors) {
    grid_map& hall = add_map("Hall", {{"border", "wall"},
                                      {"coords", {0, 10, 0, 10}},
                                      {"fixtures", Json::parse(R"([{"kind": "table", "coords": [3, 2, 4, 4]},
                                                                   {"kind": "statue"},
                                                                   {"kind": "rug", "coords": [7, 7]}])")},
                                      {"hangings", Json::parse(R"([{"type": "banner", "coords": [0, 9]}])")}});
    add_map("Yard");
    make<gravindor::exit>(door("hall_door", 0, {5, 5}));
    thing_at(0, {8, 8});
    thing_at(0, {1, 1}).destroyed = true;
    // This one stands in the Yard, world 1, and so must not appear among the hall's kept tiles.
    thing_at(1, {2, 8});
    Plan plan(*hall.info, &hall);
    EXPECT_EQ(plan.fix_rects.size(), 2u) << "a record without coords is skipped, the next one read";
    EXPECT_EQ(plan.fix_rects[0].first, "table");
    // The record gives x as 3 to 2; the plan stores it in rising order, and both tiles, (2, 4) and
    // (3, 4), are kept clear.
    EXPECT_EQ(plan.fix_rects[0].second, (std::array<int, 4>{2, 3, 4, 4}));
    // A thing gone keeps its tile clear all the same, so that the plan does not change when it goes.
    EXPECT_EQ(as_set(plan.keep), (std::set<Tile>{{2, 4}, {3, 4}, {7, 7}, {8, 8}, {5, 5}, {1, 1}}));
    EXPECT_EQ(as_set(plan.doors), (std::set<Tile>{{5, 5}}));
    // The ground near a door is everything within two tiles of it, diagonals included: 5 x 5 = 25
    // around (5, 5), with (3, 3) and (7, 7) as opposite corners.
    EXPECT_EQ(plan.near_door.size(), 25u);
    EXPECT_TRUE(plan.near_door.contains({3, 3}) && plan.near_door.contains({7, 7}));
    EXPECT_EQ(as_set(plan.hung), (std::set<Tile>{{0, 9}}));
    // The name is held in lower case, so comparisons with it have to be in lower case as well.
    EXPECT_EQ(plan.name, "hall");
}

TEST_F(Planning, the_way_from_an_arrival_far_past_the_map_is_walked_over_the_maps_own_tiles) {
    // An exit on the yard leads into the hall at a tile two billion steps away; the hall's own door
    // is where that walk ends.
    grid_map& hall = add_map("Hall", {{"border", "wall"}, {"coords", {0, 10, 0, 10}}});
    add_map("Yard");
    Json far = door("yard_door", 1, {3, 3});
    // The largest int: adding one to it would overflow, and walking from there step by step would
    // take billions of steps. The door's "dest" is still 0, so it leads into the hall.
    far["dx"] = 2147483647;
    far["dy"] = -5;
    make<gravindor::exit>(far);
    make<gravindor::exit>(door("hall_door", 0, {5, 5}));
    Plan plan(*hall.info, &hall);
    ASSERT_FALSE(plan.ways.empty());
    // One tile of margin round the 0 to 10 map is allowed. The arrival (2147483647, -5) is brought
    // to the nearest tile of the map, (10, 0), before the walk starts.
    for (const Tile& t : plan.ways)
        EXPECT_TRUE(t.x >= -1 && t.x <= 11 && t.y >= -1 && t.y <= 11) << t.x << "," << t.y;
    // From the hall's corner nearest the arrival, (10, 0), to its door.
    EXPECT_TRUE(plan.ways.contains({10, 0}) && plan.ways.contains({5, 5}));
}

// Runs the four tile tests over one hall with a stone column at x = 9, water at (0, 0) to (0, 2),
// a door at (5, 9) and a thing at (2, 2). Water is no wall but cannot be passed; the ground near a
// door can be passed but is not free for decorations.
TEST_F(Planning, tile_tests_tell_walls_water_keep_and_the_ground_near_doors_apart) {
    grid_map& hall = add_map("Hall", {{"border", "wall"},
                                      {"coords", {0, 10, 0, 10}},
                                      {"walls", Json::array({wall("stone", {9, 9, 0, 10}), wall("lake", {0, 0, 0, 2})})}});
    make<gravindor::exit>(door("d", 0, {5, 9}));
    thing_at(0, {2, 2});
    Plan plan(*hall.info, &hall);
    struct Case {
        Tile t;
        bool inside, wall, free, passable;
    };
    for (const Case& c : std::vector<Case>{{{4, 4}, true, false, true, true},
                                           {{2, 2}, true, false, false, true},  // a thing's tile
                                           {{5, 7}, true, false, false, true},  // two from a door
                                           {{0, 1}, true, false, false, false},  // water
                                           {{9, 4}, true, true, false, false},
                                           {{0, 0}, true, false, false, false},
                                           {{10, 10}, true, false, true, true},
                                           {{-1, 0}, false, false, false, false},
                                           {{11, 10}, false, false, false, false}}) {
        EXPECT_EQ(plan.inside(c.t), c.inside) << c.t.x << "," << c.t.y;
        EXPECT_EQ(plan.wall(c.t), c.wall) << c.t.x << "," << c.t.y;
        EXPECT_EQ(plan.free(c.t), c.free) << c.t.x << "," << c.t.y;
        EXPECT_EQ(plan.passable(c.t), c.passable) << c.t.x << "," << c.t.y;
    }
    Json& stood = plan.stand("snowman", {4, 4}, {{"solid", true}});
    // A solid decoration counts as a wall from then on, so decorations placed later take it into
    // account.
    EXPECT_TRUE(plan.wall({4, 4}));
    EXPECT_EQ(stood["kind"], "snowman");
}

TEST_F(Planning, blocks_nothing_refuses_only_a_tile_that_seals_a_passage) {
    // A one-tile corridor along y = 2 joins two rooms.
    grid_map& map = add_map("Corridor", {{"border", "wall"},
                                         {"coords", {0, 12, 0, 4}},
                                         {"walls", Json::array({wall("stone", {4, 8, 0, 1}), wall("stone", {4, 8, 3, 4}),
                                                                wall("stone", {11, 12, 0, 0})})}});
    Plan plan(*map.info, &map);
    EXPECT_FALSE(plan.blocks_nothing({6, 2}));
    EXPECT_TRUE(plan.blocks_nothing({1, 2})) << "open floor";
    EXPECT_TRUE(plan.blocks_nothing({12, 1})) << "a dead end has one passable neighbour";
    // Asking is not placing: the tile that was tried must not be left marked as taken.
    EXPECT_TRUE(plan.taken.empty());
    plan.stand("ghost", {6, 2}, {{"solid", true}});
    // With (6, 2) taken and stone above and below, (5, 2) has (4, 2) as its one passable
    // neighbour. No way leads through it any more, so filling it seals nothing.
    EXPECT_TRUE(plan.blocks_nothing({5, 2})) << "the corridor is already closed beside it";
}

TEST_F(Planning, toward_room_faces_the_middle_and_stand_writes_the_common_keys) {
    grid_map& map = add_map("Hall", {{"border", "wall"}, {"coords", {0, 10, 0, 10}}});
    Plan plan(*map.info, &map);
    struct Case {
        Tile t;
        const char* face;
    };
    // The middle is (5, 5) and the longer distance decides: from (8, 3) it is 3 west against 2
    // north, so "w". On a tie, as from (2, 2), north or south wins. The middle itself faces "s".
    for (const Case& c : std::vector<Case>{{{0, 5}, "e"}, {{8, 3}, "w"}, {{2, 2}, "n"}, {{5, 5}, "s"}, {{3, 9}, "s"}})
        EXPECT_EQ(plan.toward_room(c.t), c.face) << c.t.x << "," << c.t.y;

    const Json& jack = plan.stand("jack", {4, 6});
    std::vector<std::string> keys;
    for (auto it = jack.begin(); it != jack.end(); ++it) keys.push_back(it.key());
    // The object keeps its keys in the order they were written, so this also fixes the order in
    // which stand writes them.
    EXPECT_EQ(keys, (std::vector<std::string>{"kind", "coords", "season", "facing", "variant"}));
    // Even a single tile is written as a rectangle, x twice and then y twice. That is why other
    // tests read y from index 2.
    EXPECT_EQ(jack["coords"], Json::parse("[4, 4, 6, 6]"));
    EXPECT_EQ(jack["facing"], "s");
    EXPECT_TRUE(jack["variant"].get<int>() >= 0 && jack["variant"].get<int>() <= 2);
    // Without "solid" the tile is not marked as taken.
    EXPECT_TRUE(plan.taken.empty());
    holiday::Plan again(*map.info, &map);
    // A second plan of the same map starts its generator from the same seed. Two draws here stand
    // for the two lanterns, so the generators agree afterwards only if the lantern with a given
    // variant drew as well. Skipping that draw would change whatever is drawn after it.
    again.rng.randrange(3);
    again.rng.randrange(3);
    const Json& fixed = plan.stand("jack", {4, 7}, {{"variant", 2}, {"solid", true}});
    EXPECT_EQ(fixed["variant"], 2);
    EXPECT_TRUE(plan.taken.contains({4, 7}));
    EXPECT_EQ(plan.rng.randrange(3), again.rng.randrange(3)) << "the given variant still took its draw";
    EXPECT_EQ(plan.fix.size(), 2u);
}

TEST_F(Planning, corners_come_farthest_from_the_doors_first) {
    // The hole in the wall at (0, 3) serves as the door. The corners at x = 0 are 3 tiles from it,
    // the ones at x = 6 are 6 tiles away, so the latter come first. Within a pair the distance is
    // equal, hence the comparison as sets.
    grid_map& map = add_map("Hall", {{"border", "wall"}, {"coords", {0, 6, 0, 6}}, {"wall_holes", {{0, 3}}}});
    Plan plan(*map.info, &map);
    const std::vector<Tile> c = plan.corners();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(as_set(std::vector<Tile>{c[0], c[1]}), (std::set<Tile>{{6, 0}, {6, 6}}));
    EXPECT_EQ(as_set(std::vector<Tile>{c[2], c[3]}), (std::set<Tile>{{0, 0}, {0, 6}}));

    grid_map& tiny = add_map("Closet", {{"border", "wall"}, {"coords", {2, 2, 5, 5}}});
    Plan one(*tiny.info, &tiny);
    // On a map of one tile all four corners are the same tile, which must be listed once and not
    // four times.
    EXPECT_EQ(one.corners(), (std::vector<Tile>{{2, 5}}));
    EXPECT_TRUE(one.open_ground().empty());
    EXPECT_EQ(one.beside_walls(), (std::vector<Tile>{{2, 5}}));
}

TEST_F(Planning, open_ground_keeps_off_the_edge_and_any_wall_even_diagonal) {
    grid_map& map = add_map("Yard", {{"coords", {0, 6, 0, 6}}, {"walls", Json::array({wall("rock", {4, 4, 4, 4})})}});
    Plan plan(*map.info, &map);
    const std::set<Tile> open = as_set(plan.open_ground());
    // The edge takes the 7 x 7 yard down to 5 x 5 = 25 tiles. The rock at (4, 4) and its eight
    // neighbours all lie within those, which leaves 16.
    EXPECT_EQ(open.size(), 25u - 9u);
    EXPECT_FALSE(open.contains({3, 3})) << "diagonal to the rock";
    EXPECT_FALSE(open.contains({0, 2})) << "on the edge";
    EXPECT_TRUE(open.contains({1, 1}));
}

// Each face pairs a wall tile with the floor tile in front of it. For the edge of an indoor map
// the wall tile lies just outside the coordinates, so x = -1 and y = 7 are valid here.
TEST_F(Planning, wall_faces_follow_walls_and_an_indoor_edge_but_not_holes_barriers_or_the_fireplace) {
    grid_map& room = add_map("Room", {{"border", "wall"},
                                      {"coords", {0, 4, 0, 6}},
                                      {"walls", Json::array({wall("stone", {2, 2, 3, 3}),
                                                             wall("counter", {4, 4, 6, 6}, {{"barrier", "counter"}})})},
                                      {"fixtures", Json::parse(R"([{"kind": "fireplace", "coords": [0, 0, 6, 6]}])")},
                                      {"hangings", Json::parse(R"([{"type": "map", "coords": [-1, 2]}])")}});
    Plan plan(*room.info, &room);
    std::set<std::tuple<int, int, std::string>> faces;
    for (const holiday::WallFace& f : plan.wall_faces()) {
        // The type uses plain names for the direction, so the floor tile must always be the wall
        // tile plus the vector of its face; otherwise a decoration would hang on the side nobody
        // can stand at.
        faces.insert({f.wall.x, f.wall.y, f.face});
        EXPECT_EQ(f.floor, (Tile{f.wall.x + holiday::face_vec(f.face).x, f.wall.y + holiday::face_vec(f.face).y}));
    }
    EXPECT_TRUE(faces.contains({2, 3, "w"}) && faces.contains({2, 3, "e"}) && faces.contains({2, 3, "n"}) &&
                faces.contains({2, 3, "s"}))
        << "a free-standing wall shows all four faces";
    EXPECT_TRUE(faces.contains({-1, 0, "e"})) << "an indoor edge is a wall";
    // Hangings are recorded by their wall tile, (-1, 2), and not by the floor tile they face.
    EXPECT_FALSE(faces.contains({-1, 2, "e"})) << "already hung";
    EXPECT_FALSE(faces.contains({4, 6, "w"})) << "a barrier";
    // The fireplace is at (0, 6). A face is dropped if its floor tile is the fireplace or right
    // next to it, as (1, 6) is for the wall at (1, 7).
    EXPECT_FALSE(faces.contains({-1, 6, "e"}) || faces.contains({0, 7, "s"}) || faces.contains({1, 7, "s"}))
        << "beside the fireplace";
    EXPECT_TRUE(faces.contains({2, 7, "s"})) << "two tiles from the fireplace";

    grid_map& yard = add_map("Yard", {{"coords", {0, 4, 0, 4}}});
    EXPECT_TRUE(Plan(*yard.info, &yard).wall_faces().empty()) << "an outdoor edge gives no faces";
}

TEST_F(Planning, things_on_tables_stand_on_the_middle_column_of_the_front_row) {
    grid_map& inn = add_map("Inn", {{"border", "wall"},
                                    {"coords", {0, 10, 0, 10}},
                                    {"fixtures", Json::parse(R"([{"kind": "table", "coords": [4, 5, 7, 7]},
                                                                 {"kind": "bed", "coords": [8, 8, 8, 9]},
                                                                 {"kind": "counter", "coords": [6, 4, 3, 2]}])")}});
    Plan plan(*inn.info, &inn);
    const std::vector<Json> tops = holiday::_tops(plan, "jack", {{"name", "Jack-o'-lantern"}});
    ASSERT_EQ(tops.size(), 2u);
    // For a table over x = 4 to 5 the middle is 4.5, cut to 4. The counter given as [6, 4, 3, 2]
    // covers x = 4 to 6 and y = 2 to 3: its middle column is 5 and its front row the lower y, 2.
    // The bed gives no top.
    EXPECT_EQ(tops[0]["coords"], Json::parse("[4, 4, 7, 7]"));
    EXPECT_EQ(tops[0]["lift"], 0.95);
    EXPECT_EQ(tops[1]["coords"], Json::parse("[5, 5, 2, 2]"));
    EXPECT_EQ(tops[1]["lift"], 1.1);
    EXPECT_EQ(tops[1]["name"], "Jack-o'-lantern");
    // The function only proposes records; nothing is placed or marked as taken until a caller uses
    // them.
    EXPECT_TRUE(plan.fix.empty() && plan.taken.empty());
}

TEST_F(Planning, christmas_wall_dressing_repeats_every_six_tiles_and_halloween_webs_the_corners) {
    // A wall along y = 0 seen from the floor to its north, x from -1 to 6.
    grid_map& hall = add_map("Hall", {{"coords", {-1, 6, 0, 2}}, {"walls", Json::array({wall("stone", {-1, 6, 0, 0})})}});
    Plan plan(*hall.info, &hall);
    holiday::_wall_dress(plan, "christmas");
    std::map<int, std::vector<std::string>> by_run;
    for (const Json& h : plan.hang) {
        EXPECT_EQ(h["face"], "n");
        EXPECT_EQ(h["season"], true);
        by_run[h["coords"][0].get<int>()].push_back(h["type"]);
    }
    using V = std::vector<std::string>;
    // Lights hang at even x, ribbons where x is a multiple of three and wreaths two tiles after a
    // ribbon, on top of a garland everywhere. Periods of two and three together repeat after six.
    EXPECT_EQ(by_run[0], (V{"garland", "lights", "ribbon"}));
    EXPECT_EQ(by_run[1], (V{"garland"}));
    EXPECT_EQ(by_run[2], (V{"garland", "lights", "wreath"}));
    EXPECT_EQ(by_run[3], (V{"garland", "ribbon"}));
    EXPECT_EQ(by_run[4], (V{"garland", "lights"}));
    EXPECT_EQ(by_run[5], (V{"garland", "wreath"}));
    // Equal to x = 5, since -1 wraps to 5 in the pattern of six. A remainder that stayed negative
    // would break the pattern west of zero.
    EXPECT_EQ(by_run[-1], (V{"garland", "wreath"}));

    // A niche one tile wide: a web at its left-hand end as the viewer faces the wall.
    grid_map& crypt = add_map("Crypt", {{"coords", {0, 20, 0, 3}},
                                        {"walls", Json::array({wall("stone", {0, 20, 0, 0}), wall("stone", {4, 4, 1, 1}),
                                                               wall("stone", {6, 6, 1, 1})})}});
    Plan dark(*crypt.info, &crypt);
    holiday::_wall_dress(dark, "halloween");
    std::map<std::pair<int, int>, Json> hung;
    // Keyed by wall tile; if a tile has more than one record, the last one stays.
    for (const Json& h : dark.hang) hung[{h["coords"][0].get<int>(), h["coords"][1].get<int>()}] = h;
    ASSERT_TRUE(hung.contains({5, 0}));
    // Reading a tile that is not there would insert an empty record, so bare tiles have to be
    // checked with contains, as for (10, 0) below.
    auto at = [&](int x) { return hung[std::pair<int, int>(x, 0)]; };
    EXPECT_EQ(at(5)["type"], "web");
    EXPECT_EQ(at(5)["side"], -1);
    EXPECT_EQ(at(0)["type"], "web") << "the map's edge is a corner";
    EXPECT_EQ(at(14)["type"], "bat") << "run 14 on a map that is no dungeon";
    EXPECT_FALSE(hung.contains({10, 0}));
}

TEST_F(Planning, snow_people_wanted_by_area_stand_apart_woman_kid_man) {
    struct Case {
        int x2, y2;
        std::size_t want;
    };
    // The areas are 400, 1200 and 2500 tiles. The number levels off: about twice the area of the
    // second field brings just one more figure.
    for (const Case& c : std::vector<Case>{{19, 19, 3}, {39, 29, 8}, {49, 49, 9}}) {
        grid_map& field = add_map("Field " + std::to_string(c.x2), {{"coords", {0, c.x2, 0, c.y2}}});
        Plan plan(*field.info, &field);
        holiday::_snow_people(plan);
        // Stops the test if figures are missing, since the next lines read the first three by
        // index.
        ASSERT_EQ(plan.fix.size(), c.want) << c.x2;
        EXPECT_EQ(plan.fix[0]["who"], "woman");
        EXPECT_EQ(plan.fix[0]["name"], "Snow woman");
        EXPECT_EQ(plan.fix[1]["who"], "kid");
        EXPECT_EQ(plan.fix[2]["who"], "man");
        for (std::size_t i = 0; i < plan.fix.size(); ++i)
            for (std::size_t j = i + 1; j < plan.fix.size(); ++j) {
                const int dx = std::abs(plan.fix[i]["coords"][0].get<int>() - plan.fix[j]["coords"][0].get<int>());
                const int dy = std::abs(plan.fix[i]["coords"][2].get<int>() - plan.fix[j]["coords"][2].get<int>());
                // The larger of the two distances counts, so figures may share a row or column as
                // long as they are five tiles apart along the other axis.
                EXPECT_GE(std::max(dx, dy), 5);
            }
    }
}

TEST_F(Planning, a_tree_that_fits_no_corner_stands_beside_a_wall_as_an_ordinary_tree) {
    grid_map& room = add_map("Throne hall", {{"border", "wall"}, {"coords", {0, 6, 0, 6}}});
    for (Tile t : {Tile{0, 0}, Tile{0, 6}, Tile{6, 0}, Tile{6, 6}}) thing_at(0, t);
    Plan plan(*room.info, &room);
    EXPECT_TRUE(plan.corners().empty()) << "things stand in every corner";
    // Called with true, yet the tree comes out with the ordinary name and a scale of 1.0, because
    // it did not get a corner.
    const auto tree = holiday::_tree(plan, true);
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ((*tree)["name"], "Christmas tree");
    EXPECT_EQ((*tree)["scale"], 1.0);
    EXPECT_TRUE(plan.taken.contains({(*tree)["coords"][0].get<int>(), (*tree)["coords"][2].get<int>()}));

    // The hole in the middle of a 3 x 3 map is within one tile of all the others, so no spot is
    // left. An empty result then goes with an unchanged plan.
    grid_map& closet = add_map("Closet", {{"border", "wall"}, {"coords", {0, 2, 0, 2}}, {"wall_holes", {{1, 1}}}});
    Plan none(*closet.info, &closet);
    EXPECT_FALSE(holiday::_tree(none, true).has_value()) << "every tile is near the door";
    EXPECT_TRUE(none.fix.empty());
}

TEST_F(Planning, each_kind_of_map_gets_its_seasons_decorations) {
    struct Case {
        const char* cheat;
        game_clock::LocalDate date;
        Json extra;
        std::vector<std::pair<std::string, long>> want;  // kind or hanging type, count
        bool dressed;
    };
    const Json tables = Json::parse(R"([{"kind": "table", "coords": [3, 3, 3, 3]},
                                        {"kind": "table", "coords": [12, 12, 3, 3]},
                                        {"kind": "bar", "coords": [6, 8, 12, 12]}])");
    // The throne room has two trees at 17 x 17 = 289 tiles where a study of that size has one; a
    // study of 294 tiles still has one, of 306 two. The case without a cheat uses a real date in
    // the Christmas season but outside Hanukkah, hence no menorah. Counts of 0 state what must be
    // absent; kinds not listed are not checked.
    const std::vector<Case> cases = {
        {"christmas", {2026, 7, 9}, {{"name", "Throne Room"}, {"coords", {0, 16, 0, 16}}},
         {{"xmas_tree", 2}, {"menorah", 1}}, true},
        {"christmas", {2026, 7, 9}, {{"name", "Study"}, {"coords", {0, 16, 0, 16}}}, {{"xmas_tree", 1}}, true},
        {"christmas", {2026, 7, 9}, {{"name", "Study"}, {"coords", {0, 16, 0, 17}}, {"fixtures", tables}},
         {{"xmas_tree", 2}, {"menorah", 1}}, true},
        {"", {2026, 12, 20}, {{"name", "Study"}, {"fixtures", tables}}, {{"menorah", 0}}, true},
        {"christmas", {2026, 7, 9}, {{"name", "Study"}, {"coords", {0, 13, 0, 20}}}, {{"xmas_tree", 1}}, true},
        {"christmas", {2026, 7, 9}, {{"name", "Cellar"}, {"dungeon", 1}}, {{"xmas_tree", 0}, {"menorah", 0}}, false},
        {"christmas", {2026, 7, 9}, {{"name", "Vale"}, {"overworld", 1}, {"border", nullptr}},
         {{"snowman", 0}}, false},
        {"christmas", {2026, 7, 9}, {{"name", "Town"}, {"border", nullptr}, {"coords", {0, 39, 0, 29}}},
         {{"snowman", 8}}, false},
        {"halloween", {2026, 7, 9}, {{"name", "Town"}, {"border", nullptr}}, {{"jack", 5}, {"ghost", 2}}, false},
        {"halloween", {2026, 7, 9}, {{"name", "Study"}, {"fixtures", tables}}, {{"jack", 5}, {"ghost", 2}}, true},
        {"halloween", {2026, 7, 9}, {{"name", "Study"}, {"fixtures", tables}, {"dungeon", 1}},
         {{"jack", 6}, {"ghost", 2}}, true},
        {"halloween", {2026, 7, 9}, {{"name", "Study"}, {"coords", {0, 10, 0, 10}}}, {{"ghost", 1}}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Season and date have to be set before the map is added, because adding a map in season
        // already plans it.
        holiday::cheat = c.cheat;
        on(c.date);
        holiday::refresh();
        Json extra = {{"border", "wall"}, {"coords", {0, 20, 0, 20}}};
        // The case's own keys replace the defaults; a null border turns the indoor default into an
        // outdoor map.
        for (auto it = c.extra.begin(); it != c.extra.end(); ++it) extra[it.key()] = it.value();
        // The running number keeps the maps' names distinct while leaving the words in them, such
        // as "Throne", in place.
        extra["name"] = extra["name"].get<std::string>() + " " + std::to_string(++n);
        grid_map& map = add_map(extra["name"], extra);
        const holiday::Decorations& dec = holiday::build(*map.info);
        const std::vector<std::string> got = kinds(dec.fixtures);
        for (const auto& [kind, want] : c.want) EXPECT_EQ(count(got, kind), want) << extra.dump() << " " << kind;
        EXPECT_EQ(!dec.hangings.empty(), c.dressed) << extra.dump();
        for (const Json& d : dec.fixtures) EXPECT_TRUE(holiday::is_season(d));
        if (count(got, "menorah")) {
            for (const Json& d : dec.fixtures) {
                if (d["kind"] != "menorah") continue;
                EXPECT_EQ(d["lit"], holiday::menorah_night());
                if (extra.contains("fixtures")) {
                    EXPECT_EQ(d["coords"], Json::parse("[3, 3, 3, 3]")) << "the first table's top";
                    // Tested with contains because d is const, and [] on a const object may only
                    // read a key that exists.
                    EXPECT_FALSE(d.contains("stand"));
                } else {
                    EXPECT_EQ(d["stand"], true) << "on the floor beside a wall";
                    EXPECT_EQ(d["solid"], true);
                }
            }
        }
    }
}

// Counts cache entries to show when a plan is made: none out of season, one per map in season, and
// another one once the map's fixtures have changed.
TEST_F(Planning, out_of_season_nothing_is_planned_and_in_season_a_map_is_planned_once) {
    grid_map& hall = add_map("Hall", {{"border", "wall"}});
    EXPECT_TRUE(holiday::extra_fixtures(*hall.info).empty());
    EXPECT_EQ(holiday::cache_size(), 0u);
    holiday::set_cheat("christmas");
    const std::size_t before = holiday::cache_size();
    const auto fixtures = holiday::extra_fixtures(*hall.info);
    holiday::extra_hangings(*hall.info);
    EXPECT_EQ(holiday::cache_size(), before) << "the refresh's wall sync planned it already";
    EXPECT_EQ(holiday::extra_fixtures(*hall.info), fixtures) << "the same records again";
    // A map whose own fixtures change count is planned afresh.
    hall.field("fixtures") = Json::parse(R"([{"kind": "rug", "coords": [1, 1]}])");
    holiday::extra_fixtures(*hall.info);
    // The entry goes up by one instead of being replaced, so the number of fixtures is part of
    // what a plan is stored under.
    EXPECT_EQ(holiday::cache_size(), before + 1);
}

TEST_F(Planning, a_map_dressed_while_it_was_being_built_is_dressed_again_once_it_is_in_the_game) {
    // Assigned directly, so that the season is already on when add_map runs and the early plan
    // described below really happens.
    holiday::cheat = "christmas";
    // Building the map syncs its walls, which plans it before it has joined the game or has things.
    grid_map& hall = add_map("Hall", {{"border", "wall"}, {"coords", {0, 1, 0, 4}}});
    for (Tile t : {Tile{0, 0}, Tile{1, 0}, Tile{0, 4}, Tile{1, 4}}) thing_at(0, t);
    const holiday::Decorations& dec = holiday::build(*hall.info);
    ASSERT_FALSE(dec.fixtures.empty());
    for (const Json& d : dec.fixtures) {
        const int y = d["coords"][2];
        // The hall is two tiles wide, so every tile with y = 0 or y = 4 is a corner. A decoration
        // there would come from the early plan, made before the things arrived.
        EXPECT_TRUE(y > 0 && y < 4) << d.dump() << ": things stand in all four corners";
    }
}

TEST_F(Planning, a_plan_that_fails_leaves_the_map_bare_and_is_logged_once) {
    // A number where a list belongs makes the planning throw. The cheat is set after the map is
    // added, so that the failure and its log line fall within the capture.
    grid_map& hall = add_map("Hall", {{"border", "wall"}, {"hangings", 5}});
    holiday::cheat = "christmas";
    testing::internal::CaptureStderr();
    EXPECT_TRUE(holiday::extra_fixtures(*hall.info).empty());
    EXPECT_TRUE(holiday::extra_hangings(*hall.info).empty());
    // The failed plan is stored as an empty one. The second request finds it and neither plans nor
    // logs again.
    EXPECT_EQ(holiday::cache_size(), 1u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.rfind("[holiday] plan for Hall: std::invalid_argument(", 0), 0u) << log;
    // Searching from position 1 skips the message at the very start, so any hit would be a second
    // one.
    EXPECT_EQ(log.find("[holiday]", 1), std::string::npos) << "once";
}

// The value counts, not the presence of the key: 0 and an empty text are as good as no key.
TEST(Records, is_season_needs_a_true_season_key) {
    EXPECT_FALSE(holiday::is_season(Json::parse(R"({"kind": "xmas_tree"})")));
    EXPECT_FALSE(holiday::is_season(Json::parse(R"({"season": 0})")));
    EXPECT_FALSE(holiday::is_season(Json::parse(R"({"season": ""})")));
    EXPECT_TRUE(holiday::is_season(Json::parse(R"({"season": true})")));
}

}  // namespace
}  // namespace holiday_test
