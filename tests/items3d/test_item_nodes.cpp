// What each placed thing is drawn as: the kind by class and, for obstacles, by type; the exit's shape
// by its type; the way a door faces out of its wall; the tile views of a thing on many tiles.
#include <algorithm>

#include "npcs/npc.h"
#include "tables/tables.h"
#include "tests/world/world_fixture.h"
#include "view3d/items3d.h"
#include "view3d/map_info.h"

namespace items_test {
namespace {

using namespace world_test;
using view3d::TileView;

// Checks how placed things are turned into something to draw, by calling the view3d functions
// directly with no renderer started. SetUp adds one map for the things to stand on, and the
// helpers build obstacles and exits from inline records. The tests then follow the choices in
// turn: the kind of a thing, the shape of an exit, the heading of a door, and the id and seed of a
// single tile of a larger thing.
class Nodes : public World {
  protected:
    void SetUp() override {
        World::SetUp();
        add_map("Hall");
        const Json pool = Json::array({{{"model", "voice"}, {"speaker", 0}}});
        // All four pools hold the same single entry, so the pool a person draws on makes no
        // difference here.
        tables::piper_npc_voices = {{"males", pool}, {"females", pool}, {"boys", pool}, {"girls", pool}};
    }
    // The record carries no id, so a test that depends on one sets it on the returned obstacle.
    static obstacle& thing(const std::string& name) {
        return make<obstacle>({{"name", name}, {"world", 0}, {"coords", {5, 5}}, {"type", "sign"}, {"passable", 0}});
    }
    // The type is taken as Json because the cases pass strings, a list and null.
    static gravindor::exit& way(const std::string& name, Json type, Tile at = {5, 5}) {
        Json d = {{"name", name},     {"msg", ""},          {"id", name}, {"world", 0}, {"coords", {at[0], at[1]}},
                  {"dest", 0},        {"dx", 1},            {"dy", 1},    {"lock_msg", ""}, {"small_key", false}};
        d["type"] = std::move(type);
        return make<gravindor::exit>(d);
    }
    static double top(const props::Builder& b) {
        // Starting below the ground makes a builder without vertices return -1, which matches none
        // of the expected heights, the lowest of which is 0.01.
        double z = -1;
        for (const props::Part& p : b.parts)
            for (const props::Vertex& v : p.verts) z = std::max(z, static_cast<double>(v.p[2]));
        return z;
    }
};

TEST_F(Nodes, an_obstacle_is_drawn_as_its_type_says_whatever_its_name_and_everything_else_by_its_class) {
    struct Case {
        const char* name;
        const char* type;
        const char* kind;
    };
    // The type picks the sounds and the readout's list too; a name only names.
    const Case cases[] = {
        {"a snoring drunk", "npc", "npc"},
        {"an old oak", "tree", "tree"},
        {"the signpost by the rock", "sign", "sign"},
        {"the old well", "fountain", "fountain"},
        {"a heap of fallen rock", "cave", "rock"},
        {"a rosebush", "bush", "bush"},
        {"a wall of thornvines", "woods", "bush"},
        {"a frozen pool", "ice", "ice"},
        {"a bank of grave fog", "fog", "fog"},
        {"the Ember ford", "flood", "water"},
        {"the Hollow Warden", "guardian", "armour"},
        {"", "swamp", "none"},
        {"Brother Alder's sign", "statue", "crate"},
    };
    // Several names hint at another kind on purpose: "the signpost by the rock" must stay a sign,
    // and "Brother Alder's sign" of type statue must come out as a crate.
    for (const Case& c : cases) {
        obstacle& o = make<obstacle>(
            {{"name", c.name}, {"world", 0}, {"coords", {5, 5}}, {"type", c.type}, {"passable", 0}});
        EXPECT_EQ(view3d::item_kind(o), c.kind) << c.name << " (" << c.type << ")";
    }
    // The next three things carry "sign" or "rock" in their names, yet their class alone settles
    // the kind.
    npc& sign_npc = make<npc>({{"name", "the sign painter"},
                               {"world", 0},
                               {"coords", {3, 3}},
                               {"id", "p"},
                               {"talk", "Hi."},
                               {"types", Json::array()}});
    EXPECT_EQ(view3d::item_kind(sign_npc), "npc");
    chest& rock_chest = make<chest>({{"name", "a rock chest"}, {"world", 0}, {"coords", {3, 3}}, {"id", "c"},
                                     {"small_key", false}, {"type", Json::array()}});
    EXPECT_EQ(view3d::item_kind(rock_chest), "chest");
    EXPECT_EQ(view3d::item_kind(way("a sign", "gate")), "exit");
    nicknack& lamp = place<nicknack>(make_record({{"name", "a rock lamp"}, {"world", 0}, {"coords", {2, 2}}, {"range", 1}, {"passable", 0}, {"reward", 0}, {"silent", 0}, {"type", "lamp"}}));
    EXPECT_EQ(view3d::item_kind(lamp), "crate") << "none of the four classes";
}

TEST_F(Nodes, an_exit_is_shaped_by_its_type_and_a_tent_by_its_name) {
    struct Case {
        std::string name;
        Json type;
        double top;
        bool glows;
    };
    // The tent shows the name beating the type: a gate is 2.7 high, but the tent flap of type gate
    // is 2.3. Matching is case-sensitive, so "Stairs up" falls back to the plain door at 2.6
    // instead of 1.02, and stairs that do not say up get the low 0.12 shape. A list such as
    // ["portal", 3] counts as its first entry, and an empty list, an empty string and null all
    // give the plain door.
    const std::vector<Case> cases = {
        {"the tent flap", "gate", 2.3, false}, {"a door", "stairs up", 1.02, false},
        {"a door", "stairs down", 0.12, false}, {"a door", "old stairs", 0.12, false},
        {"a door", "Stairs up", 2.6, false},   {"a door", "Cave", 2.6, false},
        {"a door", "tree", 3.0, false},        {"a door", "hole", 0.01, false},
        {"a door", "portal", 2.0, true},       {"a door", Json::array({"portal", 3}), 2.0, true},
        {"a door", "gate", 2.7, false},        {"a door", "town", 2.7, false},
        {"a door", Json::array(), 2.6, false}, {"a door", "", 2.6, false},
        {"a door", nullptr, 2.6, false},
    };
    for (const Case& c : cases) {
        gravindor::exit& e = way(c.name, c.type);
        const props::Builder b = view3d::placeholder_exit(TileView(e), 7);
        EXPECT_NEAR(top(b), c.top, 1e-6) << c.type.dump();
        // find_part returns null for a part that was not built, so this checks that a glow is
        // present for portals and absent for the rest.
        EXPECT_EQ(b.find_part("glow") != nullptr, c.glows) << c.type.dump();
    }
    // The same exit and seed give the same wood; another seed may not.
    gravindor::exit& d = way("a door", "");
    // Each builder is a temporary that lives until the comparison is done, so the vertices reached
    // through find_part stay valid.
    EXPECT_EQ(view3d::placeholder_exit(TileView(d), 7).find_part("wood")->verts,
              view3d::placeholder_exit(TileView(d), 7).find_part("wood")->verts);
    EXPECT_NE(view3d::placeholder_exit(TileView(d), 7).find_part("wood")->verts,
              view3d::placeholder_exit(TileView(d), 8).find_part("wood")->verts);
}

TEST_F(Nodes, a_door_faces_its_open_side_with_a_wall_at_its_back) {
    // Map tiles 0..10; walls as each case needs.
    struct Case {
        Tile at;
        std::vector<Tile> walls;
        // Degrees, with south as 0, east 90, north 180 and west -90; nullopt means that no side is
        // open with a wall opposite it.
        std::optional<double> h;
    };
    // A side qualifies only if it is open and the tile behind the door is wall. With a wall at (5,
    // 6) and (5, 4) free, the door faces south, heading 0. Adding a wall at (4, 5) makes east
    // qualify as well, but south is tried first. In the corridor the open sides lie opposite each
    // other, so neither has a wall at its back.
    const std::vector<Case> cases = {
        {{5, 5}, {{5, 6}}, 0.0},                  // open south, wall north
        {{5, 5}, {{5, 4}}, 180.0},                // open north
        {{5, 5}, {{4, 5}}, 90.0},                 // open east
        {{5, 5}, {{6, 5}}, -90.0},                // open west
        {{5, 0}, {}, 180.0},                      // the bottom row: the outside counts as wall
        {{5, 5}, {{5, 6}, {4, 5}}, 0.0},          // two sides qualify: the earlier wins
        {{5, 5}, {{4, 5}, {6, 5}}, std::nullopt}, // a corridor: open north and south
        {{5, 5}, {}, std::nullopt},               // all open
        {{5, 5}, {{5, 4}, {5, 6}, {4, 5}, {6, 5}}, std::nullopt},
    };
    for (const Case& c : cases) {
        Json walls = Json::array();
        // A wall's coords are a span, x from and to and then y from and to, so one tile repeats
        // each number: (5, 6) becomes [5, 5, 6, 6].
        for (const Tile& w : c.walls) walls.push_back(Json::array({"wall", {w[0], w[0], w[1], w[1]}}));
        // The map is described afresh for each case with a null border, so the walls listed and
        // the outside are all that can stand behind the door.
        const view3d::MapInfo info(map_entry("Hall", {{"walls", walls}, {"border", nullptr}}, 10));
        gravindor::exit& e = way("a door", "", c.at);
        EXPECT_EQ(view3d::door_heading(info, TileView(e)), c.h) << c.at[0] << "," << c.at[1] << " " << walls.dump();
    }
}

TEST_F(Nodes, the_tiles_of_a_big_thing_are_views_of_it_each_with_its_own_id_and_seed) {
    obstacle& rocks = thing("a heap of fallen rock");
    rocks.id = "abc";
    // The obstacle itself is at (5, 5); a view takes the tile it is handed. The id must be set
    // before this, since the view's id is built from it.
    const TileView a(rocks, {3, 7}), b(rocks, {4, 7});
    EXPECT_EQ(a.id, "abc@3,7");
    EXPECT_EQ(a.coords, (Tile{3, 7}));
    EXPECT_NE(view3d::item_seed(a), view3d::item_seed(b));
    // A second view of the same tile must give the same seed, so the seed depends on the thing and
    // its tile and not on the view object.
    EXPECT_EQ(view3d::item_seed(a), view3d::item_seed(TileView(rocks, {3, 7})));
    obstacle& plain = thing("a plain rock");
    plain.id.clear();
    // An empty id still gets the tile suffix, while a view made without a tile keeps the thing's
    // id unchanged, here empty.
    EXPECT_EQ(TileView(plain, {3, 7}).id, "@3,7");
    EXPECT_EQ(TileView(plain).id, "");
}

}  // namespace
}  // namespace items_test
