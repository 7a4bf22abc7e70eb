// The map scenery without a 3D window: which shapes stand where, from a map record of the test's
// making, read back from the scene tree the scenery builds (names, places, turns, bounds) and from
// the records it hands the renderer (clocks, flames, lights, sundials).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <osg/ComputeBoundsVisitor>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Transform>

#include "props/fixture_props.h"
#include "props/hanging_props.h"
#include "props/scenery.h"
#include "tables/tables.h"
#include "view3d/map_build.h"

using view3d::MapInfo;
using view3d::Tile;
using view3d::Node;

namespace {

// Evaluates v once into a local, so a call that builds or searches nodes runs a single time. The
// do-while makes the three checks one statement, usable after an if without braces.
#define EXPECT_NEAR3(v, a, b, c)        \
    do {                                \
        const osg::Vec3d vv = (v);      \
        EXPECT_NEAR(vv.x(), (a), 1e-6); \
        EXPECT_NEAR(vv.y(), (b), 1e-6); \
        EXPECT_NEAR(vv.z(), (c), 1e-6); \
    } while (0)

}  // namespace

// Holds one Scenery and what it was fed and gave back. The usual path is map() for a record,
// analyse() for its MapInfo, build() for the nodes, then a look into statics, dyn and the lists in
// s. A test may build several maps in turn: root, dyn and statics then refer to the last one,
// while the earlier records and analyses stay alive.
class SceneryTest : public ::testing::Test {
  protected:
    // The makers must be registered before any build, since fixtures and hangings are looked up by
    // kind in the shared tables, which other tests leave empty. Failures the scenery reports per
    // record land in logged instead of being printed.
    void SetUp() override {
        props::clear_tables();
        props::register_furniture();
        props::register_hangings();
        fixture_props::register_fixtures();
        s.log = [this](const std::string& line) { logged.push_back(line); };
    }
    void TearDown() override { props::clear_tables(); }

    // The map's analysis with its ground filled in, every open tile of `ground`'s footsteps.
    const MapInfo& analyse(Json m, const std::string& ground = "grass") {
        // The record moves to the heap before it is analysed, because build() reads it again
        // through info.loc. Its address has to stay the same when maps grows; a Json stored
        // directly in the vector would move.
        maps.push_back(std::make_unique<Json>(std::move(m)));
        view3d::MapBuild b;
        // Each tile gets the same single footstep sound, such as "sand 1.ogg", whatever the tile.
        // The ground is thereby chosen by the test and not by sound lists in the record.
        b.game.foot_list_at = [ground](const Json&, Tile) {
            return std::optional<view3d::FootSteps>(view3d::FootSteps{true, {ground + " 1.ogg"}});
        };
        view3d::MapGeometry g = b.build_map(*maps.back());
        ring = g.ring;
        infos.push_back(std::move(g.info));
        return *infos.back();
    }
    // The keys of extra are written last and replace the defaults, so {"border", "wall"} turns the
    // outdoor map into an indoor one. The coords are x1, x2, y1, y2 with both ends included: 0 to
    // 20 makes 21 tiles a side.
    static Json map(const std::string& name, Json walls = Json::array(), Json extra = Json::object(),
                    std::array<int, 4> coords = {0, 20, 0, 20}) {
        Json m = {{"name", name}, {"coords", coords}, {"border", nullptr}, {"walls", std::move(walls)}};
        for (auto& [k, v] : extra.items()) m[k] = v;
        return m;
    }
    // A map of the demo world analysed as the game does, its border ring and scenery built under
    // `root`; its analysis kept in `infos`.
    const MapInfo& dress_demo_map(const Json& m) {
        maps.push_back(std::make_unique<Json>(m));
        view3d::MapBuild b;
        b.game.footstep_dicts = tables::footstep_dicts;
        b.game.foot_list_at = [](const Json& loc, Tile) -> std::optional<view3d::FootSteps> {
            view3d::FootSteps steps{true, {}};
            for (const Json& f : loc.at("foot_sounds")) steps.entries.push_back(f.get<std::string>());
            return steps;
        };
        view3d::MapGeometry g = b.build_map(*maps.back());
        // Only the analysis is moved out of g; its ring is still needed below for the border. The
        // border shapes go straight under root, and the rest under root's child "scenery", so the
        // two can be looked at and flattened apart.
        infos.push_back(std::move(g.info));
        const MapInfo& info = *infos.back();
        root = Node("map");
        s.border(info, root, g.ring, info.border);
        dyn = s.build(*maps.back(), info, root);
        statics = child(root, "scenery");
        return info;
    }
    static Json demo_world() {
        std::ifstream in(GRAVINDOR_SOURCE_DIR "/content/world/assets/worlds.json");
        return Json::parse(in);
    }
    // Builds the scenery of the map last analysed.
    Node build(const MapInfo& info) {
        // A fresh root for each build keeps nodes of an earlier map out of the counts. Nodes a
        // test took from statics or dyn before belong to the old tree, so compare positions copied
        // out of it.
        root = Node("map");
        dyn = s.build(*info.loc, info, root);
        statics = child(root, "scenery");
        return dyn;
    }
    // Looks at direct children only and takes the first match. Geodes are passed over, as only a
    // MatrixTransform can be wrapped as a Node; without a match the result is an empty Node, which
    // callers test with is_empty().
    static Node child(const Node& n, const std::string& name) {
        for (unsigned i = 0; i < n.osg()->getNumChildren(); ++i)
            if (auto* t = dynamic_cast<osg::MatrixTransform*>(n.osg()->getChild(i));
                t && t->getName() == name)
                return Node(t);
        return Node();
    }
    // An empty name matches all transforms. The result keeps the order in which they were added,
    // on which tests rely when they index into it.
    static std::vector<Node> children(const Node& n, const std::string& name = {}) {
        std::vector<Node> out;
        for (unsigned i = 0; i < n.osg()->getNumChildren(); ++i)
            if (auto* t = dynamic_cast<osg::MatrixTransform*>(n.osg()->getChild(i));
                t && (name.empty() || t->getName() == name))
                out.emplace_back(t);
        return out;
    }
    static osg::BoundingBox box_of(const Node& n) {
        osg::ComputeBoundsVisitor v;
        n.osg()->accept(v);
        osg::BoundingBox b = v.getBoundingBox();
        // The visitor starts from the node's own transform; bounds here are in its parent's frame.
        return b;
    }
    // Counts the triangles of the geodes called part directly under n. It divides the index count
    // by three and reads the first primitive set alone, so it holds for geometry made of one list
    // of triangles per drawable.
    static size_t triangles(const Node& n, const std::string& part) {
        size_t tris = 0;
        for (unsigned i = 0; i < n.osg()->getNumChildren(); ++i)
            if (osg::Geode* g = n.osg()->getChild(i)->asGeode(); g && g->getName() == part)
                for (unsigned k = 0; k < g->getNumDrawables(); ++k)
                    tris += g->getDrawable(k)->asGeometry()->getPrimitiveSet(0)->getNumIndices() / 3;
        return tris;
    }

    // The analyses are declared after the records they refer to and so are destroyed before them.
    // Keep maps above infos.
    scenery::Scenery s;
    std::vector<std::string> logged;
    std::vector<std::unique_ptr<Json>> maps;
    std::vector<std::unique_ptr<MapInfo>> infos;
    std::vector<Tile> ring;
    Node root, dyn, statics;
};

TEST(SceneryColours, shade_varied_lerp_and_water_names) {
    // Both ends are clamped: 0.5 times 3 is 1.5 and becomes 1, and a negative factor gives 0
    // rather than a negative channel.
    EXPECT_EQ(scenery::shade({0.5, 0.5, 0.5, 0.3}, 3.0), (props::Colour{1, 1, 1}));
    EXPECT_EQ(scenery::shade({0.5, 0.2, 0.9}, -1.0), (props::Colour{0, 0, 0}));
    pyrandom::PyRandom a(5), b(5);
    // With an amount of 0 only the clamping is left to see: 1.4 becomes 1 and -0.2 becomes 0. The
    // generator still has to advance by three, or colours drawn later from the same generator
    // would shift with the amount.
    EXPECT_EQ(scenery::varied({1.4, 0.5, -0.2}, a, 0.0), (props::Colour{1.0, 0.5, 0.0}));
    for (int i = 0; i < 3; ++i) b.random();
    EXPECT_EQ(a.random(), b.random()) << "three draws taken whatever the amount";
    const props::Colour far = scenery::lerp(props::Colour{0, 0, 0}, props::Colour{1, 1, 1}, 1.5);
    EXPECT_DOUBLE_EQ(far.r, 1.5) << "no clamping";
    // The name is compared without regard to case but as a whole, so a wall that merely contains
    // the word lake is not water.
    EXPECT_TRUE(scenery::is_water("LaKe"));
    EXPECT_FALSE(scenery::is_water("the lake shore"));
    EXPECT_FALSE(scenery::is_water(""));
    EXPECT_EQ(scenery::rect_seed({4, 6, 8, 9}), scenery::rect_seed({4, 6, 8, 9}));
    EXPECT_NE(scenery::rect_seed({4, 6, 8, 9}), scenery::rect_seed({4, 6, 8, 10}));
    // A negative coordinate must not push the seed past 16 bits.
    EXPECT_LT(scenery::rect_seed({-40, 6, 8, 9}), 65536);
}

TEST_F(SceneryTest, a_template_is_built_once_per_key_and_copies_share_its_geometry) {
    int made = 0;
    auto make = [&] {
        ++made;
        return Node("one");
    };
    const Node first = s.shape_template({"x", 1}, make);
    // The second function would give a node of another name, but the key {"x", 1} is already known
    // and it is not run. The same node comes back and made stays at 1.
    const Node again = s.shape_template({"x", 1}, [&] { return Node("other"); });
    EXPECT_EQ(first, again);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(s.peak(1), s.peak(1));
    // Variants 4 and 1 have the same colours, yet each is a template of its own: the cache goes by
    // the variant as given, not by the colour it leads to.
    EXPECT_NE(s.peak(4), s.peak(1)) << "a variant of its own";
    EXPECT_EQ(s.tuft(), s.tuft());

    Node parent("p");
    // A put without turn or scale gives an upright copy of size 1. The copy has its own transform
    // and takes the template's name, while its child is the same object as the template's;
    // changing that geometry would change all copies.
    const Node copy = s.put(parent, s.tree_round(2), 3, 4);
    EXPECT_NEAR3(copy.pos(), 3, 4, 0);
    EXPECT_NEAR(copy.hpr().x(), 0, 1e-9);
    EXPECT_NEAR3(copy.scale(), 1, 1, 1);
    EXPECT_EQ(copy.name(), "tree round");
    EXPECT_EQ(copy.osg()->getChild(0), s.tree_round(2).osg()->getChild(0))
        << "the very geometry of the template";
}

TEST(SceneryTemplates, shapes_take_their_colours_by_variant_and_their_sizes) {
    // Reads the colour from the first corner of the given triangle, which is enough as long as the
    // three corners of a face are coloured alike.
    const auto colour = [](const props::Builder& b, size_t tri = 0) {
        const auto& v = b.parts[0].verts[b.parts[0].tris[tri][0]].c;
        return std::array<float, 3>{v[0], v[1], v[2]};
    };
    EXPECT_EQ(colour(scenery::make_peak(4)), colour(scenery::make_peak(1)));
    // Variants three apart look alike. In C++ -1 % 3 is -1, which would index before the first
    // colour; floor modulo gives 2, so negative tile sums are usable as variants.
    EXPECT_EQ(colour(scenery::make_peak(-1)), colour(scenery::make_peak(2))) << "floor modulo";
    EXPECT_EQ(colour(scenery::make_flower(7), 10), colour(scenery::make_flower(2), 10));
    // The palm's leaves lighten by variant: the first green triangle is the first frond's.
    auto first_leaf = [&](const props::Builder& b) {
        // The leaf is found by its colour, green above 0.4 with red below 0.25, so the search
        // doesn't depend on how many triangles the trunk takes. Without a match the result is
        // black, which fails the comparisons below. From variant 0 to 2 red goes from 0.12 to 0.18
        // and green from 0.46 to 0.52.
        for (size_t t = 0; t < b.parts[0].tris.size(); ++t)
            if (colour(b, t)[1] > 0.4f && colour(b, t)[0] < 0.25f) return colour(b, t);
        return std::array<float, 3>{};
    };
    EXPECT_EQ(first_leaf(scenery::make_palm(0)), (std::array<float, 3>{0.12f, 0.46f, 0.14f}));
    EXPECT_EQ(first_leaf(scenery::make_palm(2)), (std::array<float, 3>{0.18f, 0.52f, 0.14f}));
    // Heights: the pine's top tier ends at 4.343, the round tree at 4.05, the peak at 5.
    auto top = [](const props::Builder& b) {
        double z = -1e9;
        for (const auto& v : b.parts[0].verts) z = std::max(z, double(v.p[2]));
        return z;
    };
    EXPECT_NEAR(top(scenery::make_tree_pine(0)), 4.343, 1e-5);
    EXPECT_NEAR(top(scenery::make_tree_round(0)), 4.05, 1e-5);
    EXPECT_NEAR(top(scenery::make_peak(0)), 5.0, 1e-5);
    // Seeded: a boulder is the same on every build; the two stalagmites are alike.
    EXPECT_EQ(scenery::make_boulder(1).parts[0].verts, scenery::make_boulder(1).parts[0].verts);
    EXPECT_EQ(scenery::make_stalagmite(0).parts[0].verts, scenery::make_stalagmite(1).parts[0].verts);
}

TEST_F(SceneryTest, natural_walls_get_the_shape_their_name_gives) {
    struct Case {
        const char* wall;
        const char* shape;  // "" for none
        double z;
    };
    // The names cover mixed case, a word inside a longer name and near misses: "palisade" begins
    // like palm but gets nothing, and "forest wall" is a wall although "forest" alone is trees.
    // The row for "forest" has no shape because its tree may be either kind; the loop handles it
    // before it looks at the empty shape.
    const Case cases[] = {
        {"Palm Trees", "palm", 0.0},
        {"pine trees", "tree pine", 1.2},
        {"forest", "", 1.2},
        {"forest wall", "", 0},
        {"Mountain Pass", "peak", 1.5},
        {"big boulder", "boulder", 0.2},
        {"stalagmite", "stalagmite", 0},
        {"palisade", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        // One wall tile on sandy ground: sand gets no tufts, flowers or pebbles, so whatever
        // stands in statics comes from the wall itself.
        const MapInfo& info =
            analyse(map("Sands", Json::array({Json::array({c.wall, {5, 5, 5, 5}})})), "sand");
        build(info);
        std::vector<Node> placed = children(statics);
        if (std::string(c.wall) == "forest") {
            ASSERT_EQ(placed.size(), 1u);
            EXPECT_TRUE(placed[0].name() == "tree pine" || placed[0].name() == "tree round");
            EXPECT_NEAR(placed[0].pos().z(), 1.2, 1e-9);
            continue;
        }
        if (!*c.shape) {
            EXPECT_TRUE(placed.empty());
            continue;
        }
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0].name(), c.shape);
        EXPECT_NEAR(placed[0].pos().z(), c.z, 1e-9);
        // Shapes are shifted off the middle of their tile, by less than 0.28 along x here, so an
        // exact 5 can't be expected.
        EXPECT_LT(std::abs(placed[0].pos().x() - 5), 0.28);
    }
    // Indoors the trees stand on the floor; the same map twice gives the same shapes.
    const MapInfo& room =
        analyse(map("Hall", Json::array({Json::array({"pine trees", {2, 2, 2, 3}})}), {{"border", "wall"}}));
    build(room);
    ASSERT_EQ(children(statics, "tree pine").size(), 2u);
    // The position is copied before the second build replaces statics. Equal positions afterwards
    // mean that the shift comes from the tile and not from a generator that runs on between
    // builds.
    const osg::Vec3d first = children(statics, "tree pine")[1].pos();
    EXPECT_NEAR(first.z(), 0.0, 1e-9);
    build(room);
    EXPECT_EQ(children(statics, "tree pine")[1].pos(), first);
}

TEST_F(SceneryTest, the_border_ring_gets_peaks_for_mountains_and_trees_for_the_forest) {
    const MapInfo& hills = analyse(map("Hills", Json::array(), {{"border", "mountains"}}, {0, 4, 0, 3}));
    // The map is 5 by 4 tiles and the ring lies one tile around it: 7 times 6 less 5 times 4
    // leaves 22.
    ASSERT_EQ(ring.size(), 22u);
    Node r("root");
    s.border(hills, r, ring, hills.border);
    EXPECT_EQ(children(r, "peak").size(), 22u);
    EXPECT_NEAR(children(r, "peak")[0].pos().z(), 1.5, 1e-9);
    // The map's edge tiles are open ground the hero walks with the camera over his shoulder: no
    // vertex of a peak or a tree of the ring, as placed, leans over them.
    struct Over : osg::NodeVisitor {
        // The matrix of the placed shape. The visitor is started on the shape's children, so its
        // node path lacks the shape's own transform, which has to be applied separately.
        osg::Matrixd at;
        int over = 0;
        Over() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        void apply(osg::Geometry& g) override {
            if (const auto* v = dynamic_cast<const osg::Vec3Array*>(g.getVertexArray()))
                for (const osg::Vec3& p : *v) {
                    // OSG multiplies row vectors from the left, so the innermost transform comes
                    // first: vertex, then the path below the shape, then the shape's placing.
                    const osg::Vec3d w = osg::Vec3d(p) * osg::computeLocalToWorld(getNodePath()) * at;
                    // Tiles reach half a unit around their centre, so the 5 by 4 map covers -0.5
                    // to 4.5 and -0.5 to 3.5. The margin of 1e-4 lets a vertex lie on the edge
                    // itself despite rounding.
                    over += w.x() > -0.5 + 1e-4 && w.x() < 4.5 - 1e-4 && w.y() > -0.5 + 1e-4 && w.y() < 3.5 - 1e-4;
                }
        }
    };
    Node forest("root");
    s.border(hills, forest, ring, "the trees move to block your path");
    for (const Node* shapes : {&r, &forest})
        for (const Node& shape : children(*shapes)) {
            Over seen;
            seen.at = shape.osg()->getMatrix();
            for (unsigned i = 0; i < shape.osg()->getNumChildren(); ++i) shape.osg()->getChild(i)->accept(seen);
            EXPECT_EQ(seen.over, 0) << shape.name() << " at " << shape.pos().x() << "," << shape.pos().y()
                                    << " leans over the map's edge tiles";
        }

    Node none("root");
    s.border(hills, none, ring, "mountain");
    EXPECT_TRUE(children(none).empty()) << "only the exact border text";
    s.border(hills, none, {}, "mountains");
    EXPECT_TRUE(children(none).empty());

    Node wood("root");
    // Tiles with negative coordinates are usual in a ring round a map that begins at 0. The kind
    // and the scale are derived from the tile and must come out in range there as well.
    s.border(hills, wood, {{-1, -1}, {-3, -7}}, "the trees move to block your path");
    const std::vector<Node> trees = children(wood);
    ASSERT_EQ(trees.size(), 2u);
    for (const Node& t : trees) {
        EXPECT_TRUE(t.name() == "tree pine" || t.name() == "tree round");
        EXPECT_NEAR(t.pos().z(), 1.2, 1e-9);
        EXPECT_GE(t.scale().z(), t.scale().x()) << "scaled taller, never flatter";
    }
}

TEST_F(SceneryTest, scatter_dots_grass_one_thing_a_tile_and_keeps_doorways_bare) {
    // The wall covers seven tiles, x 3 to 9 at y 5, and the hole at x 6 makes a doorway in it.
    // That leaves 441 less 7, the 434 used below.
    const MapInfo& meadow = analyse(map("Meadow", Json::array({Json::array({"house", {3, 9, 5, 5}})}),
                                        {{"wall_holes", Json::array({Json::array({6, 5})})}}));
    build(meadow);
    std::map<std::string, int> counts;
    for (const Node& n : children(statics)) {
        ++counts[n.name()];
        // Things may stand off the middle of their tile, so the position is rounded to get the
        // tile back. The doorway must stay free of them although it is open ground.
        EXPECT_NE(Tile(int(std::lround(n.pos().x())), int(std::lround(n.pos().y()))), (Tile{6, 5}));
        EXPECT_EQ(n.pos().z(), 0.0);
    }
    // Just these three names are summed, so other shapes under the scenery node don't count. The
    // expected number is 0.39 times 434, about 169, with room for chance.
    const int placed = counts["tuft"] + counts["flower"] + counts["pebble"];
    // 441 tiles less the wall: about 39 in a hundred get something.
    EXPECT_NEAR(placed, 0.39 * 434, 40);
    EXPECT_GT(counts["tuft"], counts["flower"]);
    EXPECT_GT(counts["flower"], counts["pebble"]);

    build(analyse(map("Beach"), "sand"));
    EXPECT_TRUE(children(statics).empty()) << "sand gets nothing";
}

TEST_F(SceneryTest, scatter_on_a_very_large_map_is_capped_near_ten_thousand_tiles) {
    const MapInfo& plain = analyse(map("Plain", Json::array(), {}, {0, 199, 0, 199}));
    Node parent("p");
    // Called directly, without the other steps of a build, so that all children of the parent are
    // scattered things. One tile in four of 40000 leaves 10000, and 39 in a hundred of those make
    // 3900.
    s.scatter(plain, parent);
    const double placed = double(children(parent).size());
    EXPECT_NEAR(placed, 3900, 250) << "40000 grass tiles, one in four considered";
}

TEST_F(SceneryTest, roofs_crown_roofed_walls_by_style_and_name) {
    // Each row stands for one rule: a tower gets a cone, the Mill is roofed through its style, an
    // outline and a rectangle with its ends reversed get nothing, a tent gets a pyramid, and a
    // castle wall stays open on top.
    const MapInfo& town =
        analyse(map("Town", Json::array({
                                Json::array({"guard tower", {10, 10, 20, 20}}),
                                Json::array({"Mill", {4, 6, 8, 9}, {{"style", "timber house"}}}),
                                Json::array({"house", {14, 16, 2, 4}, {{"outline", true}}}),
                                Json::array({"house", {16, 14, 2, 4}}),
                                Json::array({"the big tent", {2, 3, 2, 3}}),
                                Json::array({"castle wall", {0, 2, 15, 15}}),
                            })));
    build(town);
    ASSERT_EQ(children(statics, "tower roof").size(), 1u);
    const osg::BoundingBox cone = box_of(children(statics, "tower roof")[0]);
    EXPECT_NEAR(cone.zMin(), 7.5, 1e-5);
    EXPECT_NEAR(cone.zMax(), 11.5, 1e-5) << "the pole's top";
    EXPECT_NEAR(cone.xMax(), 10.9, 1e-5) << "the pennant flies east";
    // The pennant and pole decide the east and top bounds, so the cone's own radius can be read
    // only on the west side. The wider tolerance allows for its round edge being made of flat
    // pieces.
    EXPECT_NEAR(cone.xMin(), 10 - 0.6825, 1e-3);

    // Roofs come in the order of the walls in the record, so index 0 is the mill and 1 the tent.
    const std::vector<Node> hips = children(statics, "roof");
    ASSERT_EQ(hips.size(), 2u) << "the mill and the tent; not the outline, not the reversed rectangle";
    const osg::BoundingBox mill = box_of(hips[0]);
    // The mill's tiles 4 to 6 reach from 3.5 to 6.5 and the eaves stand out 0.3 more: 3.2 to 6.8.
    // They also hang 0.18 below the wall's top, 4.2 less 0.18 being 4.02. The top is only bounded
    // from below, since a chimney may rise over the ridge.
    EXPECT_NEAR(mill.xMin(), 3.2, 1e-5);
    EXPECT_NEAR(mill.xMax(), 6.8, 1e-5);
    EXPECT_NEAR(mill.yMin(), 7.2, 1e-5);
    EXPECT_NEAR(mill.zMin(), 4.02, 1e-5);
    EXPECT_GE(mill.zMax(), 5.3 - 1e-5);
    const osg::BoundingBox tent = box_of(hips[1]);
    EXPECT_NEAR(tent.zMin(), 2.2 - 0.18, 1e-5);
    // Two tiles and two eaves of 0.3 make 2.6 across. The height is 0.62 of that, 1.612, which
    // lies between the limits 1.1 and 2.6, so the tip is at 3.812.
    EXPECT_NEAR(tent.zMax(), 2.2 + std::max(1.1, std::min(2.6, 2.6 * 0.62)), 1e-5) << "a pyramid, no chimney";

    // Colour: the style's own, else the first building word in table order.
    const props::Colour shop = s.roof_colour("weapon shop", {0, 0, 0, 0});
    // Ratios of channels are compared because they stay the same when a colour is made lighter or
    // darker as a whole; the absolute values need not match the table.
    EXPECT_NEAR(shop.g / shop.r, 0.5 / 0.14, 1e-9) << "the shop's green before the weapon's grey";
    // The word is found anywhere in the name: "dinner" contains "inn", which comes before "house"
    // in the table.
    const props::Colour dinner = s.roof_colour("dinner house", {1, 2, 3, 4});
    EXPECT_NEAR(dinner.b / dinner.r, 0.62 / 0.2, 1e-9) << "the inn's blue";

    const MapInfo& hall =
        analyse(map("Hall", Json::array({Json::array({"house", {3, 5, 3, 5}})}), {{"border", "wall"}}));
    build(hall);
    EXPECT_TRUE(children(statics, "roof").empty()) << "indoors no roofs";
}

TEST_F(SceneryTest, battlements_stand_on_every_other_tile_of_open_castle_faces) {
    const MapInfo& keep = analyse(
        map("Keep",
            Json::array({Json::array({"castle wall", {0, 9, 5, 5}}), Json::array({"castle", {0, 9, 8, 8}}),
                         Json::array({"stone", {12, 14, 8, 8}, {{"style", "stone wall"}}})})));
    build(keep);
    const std::vector<Node> b = children(statics, "battlements");
    ASSERT_EQ(b.size(), 1u);
    // Columns 1, 3, 5, 7 and 9 on the two long faces of both rows make 20, and the east ends at
    // tile 9 add 2. At 8 triangles a merlon that is 176, all in a single node.
    EXPECT_EQ(triangles(b[0], "battlements plain"), 22u * 8) << "22 merlons of four faces";
    const osg::BoundingBox box = box_of(b[0]);
    EXPECT_NEAR(box.zMin(), 6.5, 1e-5);
    EXPECT_NEAR(box.zMax(), 6.92, 1e-5);
    EXPECT_NEAR(box.xMin(), 0.55, 1e-5) << "tile 0 carries none";
    // The stone wall at x 12 to 14 carries no merlons, or the box would reach beyond 9.5.
    EXPECT_NEAR(box.xMax(), 9.5, 1e-5) << "tile 9's east face";

    build(analyse(map("Field", Json::array({Json::array({"house", {0, 3, 0, 0}})}))));
    EXPECT_TRUE(children(statics, "battlements").empty());
}

TEST_F(SceneryTest, windows_sit_on_open_faces_of_roofed_walls_and_stop_at_401) {
    Json walls =
        Json::array({Json::array({"house", {5, 5, 5, 5}}), Json::array({"guard tower", {8, 8, 8, 8}}),
                     Json::array({"tent", {12, 12, 12, 12}}), Json::array({"house", {2, 2, 15, 17}})});
    const MapInfo& town = analyse(map("Town", walls, {{"wall_holes", Json::array({Json::array({2, 16})})}}));
    build(town);
    // Each window a node of its own, set in its wall.
    const std::vector<Node> ws = children(dyn, "windows");
    ASSERT_FALSE(ws.empty());
    size_t panes = 0, wood = 0;
    for (const Node& w : ws) {
        EXPECT_EQ(triangles(w, "windows window"), 2u) << "one pane a node";
        panes += triangles(w, "windows window") / 2;
        wood += triangles(w, "windows wood");
    }
    // Only the house tiles draw: four faces for the lone one, three for each tile beside the
    // doorway (the face toward the hole draws nothing), each tile from its own generator.
    pyrandom::PyRandom g((5 * 31) ^ (5 * 17)), h((2 * 31) ^ (15 * 17)), k((2 * 31) ^ (17 * 17));
    size_t expected = 0;
    for (int i = 0; i < 4; ++i) expected += g.random() <= 0.45;
    for (int i = 0; i < 3; ++i) expected += h.random() <= 0.45;
    for (int i = 0; i < 3; ++i) expected += k.random() <= 0.45;
    EXPECT_EQ(panes, expected);
    EXPECT_EQ(wood, panes * 8);
    // Nothing else hangs on this map's walls, so there is one record for each pane.
    ASSERT_EQ(s.on_walls.size(), panes);
    for (const view3d::OnWall& on : s.on_walls) {
        EXPECT_EQ(on.parts.size(), 2u) << "the pane and the sill";
        ASSERT_TRUE(on.face && on.in_wall);
        // The face is a plane, and its product with a point whose fourth part is 1 gives the
        // signed distance, up to scale: negative on the wall's side, positive in front. The two
        // checks together fix the direction of the plane; a flipped one would fail both.
        EXPECT_LT(*on.face * osg::Vec4d(*on.in_wall, 1.0), 0) << "inside the wall behind its face";
        EXPECT_GT(*on.face * osg::Vec4d((on.box.x0 + on.box.x1) / 2, (on.box.y0 + on.box.y1) / 2, 2.0, 1.0), 0)
            << "the window before it";
    }

    Json many = Json::array();
    // A house on every second tile makes 30 times 30 lone houses. With up to four open faces each
    // and 0.45 of them glazed, well over a thousand windows would stand there without the limit.
    for (int x = 0; x < 60; x += 2)
        for (int y = 0; y < 60; y += 2) many.push_back(Json::array({"house", {x, x, y, y}}));
    build(analyse(map("City", many, {}, {0, 60, 0, 60})));
    EXPECT_EQ(children(dyn, "windows").size(), 401u);

    build(analyse(map("Room", Json::array({Json::array({"house", {5, 5, 5, 5}})}), {{"border", "wall"}})));
    EXPECT_TRUE(child(dyn, "windows").is_empty()) << "indoors none";
}

TEST_F(SceneryTest, lintels_close_one_tile_doorways_above_the_door) {
    struct Case {
        const char* label;
        Json walls;
        Json holes;
        bool indoor;
        size_t quads;  // 0: no lintel
        double top;
    };
    // A lintel needs wall on both sides of a gap one tile wide. The wide gap fails as the
    // neighbour is open too, the end of wall as nothing follows at x 8. A tent and a river get
    // none whatever the gap. In the thick wall both holes are one passage and make one piece, with
    // two more quads for the second tile.
    const Case cases[] = {
        {"house doorway", Json::array({Json::array({"house", {3, 7, 5, 5}})}),
         Json::array({Json::array({5, 5})}), false, 4, 4.2},
        {"indoor low wall", Json::array({Json::array({"wall", {3, 7, 5, 5}})}),
         Json::array({Json::array({5, 5})}), true, 4, 4.2},
        {"tent", Json::array({Json::array({"tent", {3, 7, 5, 5}})}), Json::array({Json::array({5, 5})}),
         false, 0, 0},
        {"wide gap", Json::array({Json::array({"house", {3, 7, 5, 5}})}),
         Json::array({Json::array({5, 5}), Json::array({6, 5})}), false, 0, 0},
        {"end of wall", Json::array({Json::array({"house", {3, 7, 5, 5}})}),
         Json::array({Json::array({7, 5})}), false, 0, 0},
        {"river", Json::array({Json::array({"River", {3, 7, 5, 5}})}), Json::array({Json::array({5, 5})}),
         false, 0, 0},
        {"thick wall", Json::array({Json::array({"house", {3, 7, 5, 6}})}),
         Json::array({Json::array({5, 5}), Json::array({5, 6})}), false, 6, 4.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Json extra = {{"wall_holes", c.holes}};
        if (c.indoor) extra["border"] = "wall";
        const MapInfo& info = analyse(map("Place", c.walls, extra));
        const std::vector<view3d::MapPiece> pieces = scenery::lintel_pieces(info);
        if (c.quads == 0) {
            EXPECT_TRUE(pieces.empty());
            continue;
        }
        ASSERT_EQ(pieces.size(), 1u);
        // Four vertices make a quad.
        EXPECT_EQ(size_t(pieces[0].mesh.count / 4), c.quads);
        float lo = 1e9f, hi = -1e9f;
        for (const auto& v : pieces[0].mesh.v) lo = std::min(lo, v[2]), hi = std::max(hi, v[2]);
        // The lower edge is the top of the door opening and the upper one the top of the wall, so
        // the piece fills 2.6 to 4.2.
        EXPECT_NEAR(lo, 2.6, 1e-5);
        EXPECT_NEAR(hi, c.top, 1e-5);
    }
    // The wall, hole and border are those of the "indoor low wall" case; only the map's name
    // differs, and it raises the top from 4.2 to 5.
    const MapInfo& tower =
        analyse(map("Tower top", Json::array({Json::array({"wall", {3, 7, 5, 5}})}),
                    {{"wall_holes", Json::array({Json::array({5, 5})})}, {"border", "wall"}}));
    const std::vector<view3d::MapPiece> high = scenery::lintel_pieces(tower);
    ASSERT_EQ(high.size(), 1u);
    float hi = 0;
    for (const auto& v : high[0].mesh.v) hi = std::max(hi, v[2]);
    EXPECT_NEAR(hi, 5.0, 1e-5) << "a tower's ceiling";
}

TEST_F(SceneryTest, wall_torches_stand_five_tiles_apart_round_named_halls) {
    const MapInfo& hall = analyse(map("Castle Hall", Json::array(), {{"border", "wall"}}, {0, 9, 0, 4}));
    build(hall);
    ASSERT_EQ(s.flames.size(), 6u);
    ASSERT_EQ(s.lights.size(), 6u);
    // The walls are filled in pairs. Along x the south side has torches at 0 and 5, the north side
    // at 1 and 6; then the west side begins at y 0 and the east side at 1. The map's edge is at
    // -0.5, so -0.36 puts the flame 0.14 in front of the wall.
    const std::array<std::array<double, 2>, 6> at{
        {{0, -0.36}, {1, 4.36}, {5, -0.36}, {6, 4.36}, {-0.36, 0}, {9.36, 1}}};
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_NEAR(s.flames[i].x, at[i][0], 1e-9) << i;
        EXPECT_NEAR(s.flames[i].y, at[i][1], 1e-9) << i;
        EXPECT_NEAR(s.flames[i].np.pos().z(), 2.3, 1e-9);
        EXPECT_NEAR(s.lights[i].z, 2.48, 1e-9);
        EXPECT_NEAR(s.lights[i].power, 1.04, 1e-9);
    }
    // Each torch a node of its own with its flame, set in its wall.
    EXPECT_EQ(children(dyn, "torch bracket").size(), 6u);
    ASSERT_EQ(s.on_walls.size(), 6u);
    for (const view3d::OnWall& on : s.on_walls) {
        EXPECT_EQ(on.kind, "torch");
        EXPECT_EQ(on.parts.size(), 3u) << "bracket, cup and flame";
        ASSERT_TRUE(on.face && on.in_wall);
        EXPECT_LT(*on.face * osg::Vec4d(*on.in_wall, 1.0), 0);
    }

    // Stores the record on the heap and hands out its address, which stays valid for the whole
    // test as more records are added.
    auto keep = [&](Json m) {
        maps.push_back(std::make_unique<Json>(std::move(m)));
        return maps.back().get();
    };
    // Makes the MapInfo directly from the record and runs the torch step alone, so exits can be
    // given by hand. The flames are cleared first because torches() appends to them; the return
    // value is then the count of this map.
    auto torches_on = [&](const Json* m, std::vector<view3d::PlacedExit> exits = {}) {
        auto info = std::make_unique<MapInfo>(*m, exits);
        Node parent("p"), d("d");
        s.flames.clear();
        s.torches(*info, parent, d);
        return s.flames.size();
    };
    auto torches_of = [&](Json m) { return torches_on(keep(std::move(m))); };
    const Json* castle = keep(map("Castle Hall", Json::array(), {{"border", "wall"}}, {0, 9, 0, 4}));
    // The exit lies at (5, -1), just outside the south wall, and the torch at x 5 on that wall
    // gives way. The other five stay.
    EXPECT_EQ(torches_on(castle, {{castle, Json::array({5, -1})}}), 5u) << "not beside the way out";
    EXPECT_EQ(torches_of(map("Great Hall", Json::array(), {{"border", "wall"}}, {0, 9, 0, 4})), 0u);
    EXPECT_EQ(torches_of(map("Castle Hall", Json::array(), {{"border", "wall"}, {"wall_torches", false}},
                             {0, 9, 0, 4})),
              0u);
    // Only a real false turns the torches off. The number 0 is not false here, and the hall keeps
    // its six.
    EXPECT_EQ(torches_of(
                  map("Castle Hall", Json::array(), {{"border", "wall"}, {"wall_torches", 0}}, {0, 9, 0, 4})),
              6u);
    EXPECT_EQ(torches_of(map("Castle cave", Json::array(), {{"border", "wall"}}, {0, 9, 0, 4})), 0u);
    EXPECT_EQ(
        torches_of(map("Castle Hall", Json::array(), {{"border", "wall"}, {"dungeon", 1}}, {0, 9, 0, 4})),
        0u);
    // South and north give 20 each on a hall 100 tiles wide. The rest alternate west and east, the
    // west ones at y 0, 5, 10 and so on: the 41st is at 0, the 43rd at 5 and the 61st at 50, where
    // the step stops.
    EXPECT_EQ(torches_of(map("Castle Hall", Json::array(), {{"border", "wall"}}, {0, 99, 0, 99})), 61u);
    EXPECT_NEAR(s.flames.back().x, -0.36, 1e-9);
    EXPECT_NEAR(s.flames.back().y, 50, 1e-9) << "the 61st, on the column x = 0";
}

TEST_F(SceneryTest, collected_flames_become_nodes_and_one_light_per_group) {
    Node d("dyn");
    props::Builder b;
    // With this set the builder records each flame in fsrc instead of drawing it into the prop's
    // own mesh, and collect_flames turns the records into nodes.
    b.dynamic_flames = true;
    props::flame(b, 3, 4, 2.13, 2.2);
    s.collect_flames(b, d);
    ASSERT_EQ(s.flames.size(), 1u);
    // The phases are written to two decimals, hence the wide tolerance.
    EXPECT_NEAR(s.flames[0].ph, 6.27, 0.005);
    ASSERT_EQ(s.lights.size(), 1u);
    EXPECT_NEAR(s.lights[0].z, 2.13 + 0.132, 1e-9);
    EXPECT_NEAR(s.lights[0].power, 0.896, 1e-9);
    EXPECT_NEAR(s.lights[0].ph, 2.84, 0.005);
    // The collected records are removed, so one builder can be used for several props without its
    // flames appearing twice.
    EXPECT_TRUE(b.fsrc.empty());
    s.collect_flames(b, d);
    EXPECT_EQ(s.lights.size(), 1u) << "a second call finds nothing";

    props::flame(b, 1, 0, 0.5, 1.0);
    s.collect_flames(b, d, {10, 20}, 90, 0.25);
    // Place, turn and lift are applied to the flame: (1, 0) turned by 90 degrees is (0, 1), moved
    // by (10, 20) it is (10, 21), and 0.5 raised by 0.25 is 0.75.
    EXPECT_NEAR3(s.flames.back().np.pos(), 10, 21, 0.75);
    props::flame(b, -9, -9, 0, 1.0);
    s.collect_flames(b, Node());
    EXPECT_TRUE(b.fsrc.empty()) << "dropped without a dynamic node";
    EXPECT_EQ(s.flames.size(), 2u);
    EXPECT_GE(s.flames.back().ph, 0.0);
}

TEST_F(SceneryTest, hangings_draw_on_their_faces_with_clocks_sconces_and_windows_apart) {
    // The first clock names neither face nor height and so shows the defaults, south and 2.0. The
    // painting has no coords and must fail by itself, without taking the window after it along.
    Json hangs = Json::array({
        {{"type", "clock"}, {"coords", {5, 7}}},
        {{"type", "clock"}, {"coords", {5, 7}}, {"face", "e"}, {"height", 1.5}},
        {{"type", "sconce"}, {"coords", {0, 3}}, {"face", "e"}, {"flame", "blue"}},
        {{"type", "sconce"}, {"coords", {0, 5}}, {"face", "e"}},
        {{"type", "painting"}},
        {{"type", "window"}, {"coords", {3, 10}}, {"face", "s"}},
    });
    const MapInfo& info = analyse(map(
        "Gallery", Json::array({Json::array({"wall", {0, 10, 7, 7}}), Json::array({"wall", {0, 0, 0, 10}})}),
        {{"hangings", hangs}, {"border", "wall"}}, {0, 10, 0, 10}));
    build(info);
    ASSERT_EQ(s.clocks.size(), 2u);
    // A clock's record holds the node of its hands; the parent is the frame on the wall. South is
    // heading 0 and east 90, and each frame stands half a tile out from the middle of (5, 7).
    const Node south = s.clocks[0].first.parent(), east = s.clocks[1].first.parent();
    EXPECT_NEAR3(south.pos(), 5, 6.5, 2.0);
    EXPECT_NEAR(south.hpr().x(), 0, 1e-6);
    EXPECT_NEAR3(east.pos(), 5.5, 7, 1.5);
    EXPECT_NEAR(east.hpr().x(), 90, 1e-6);
    EXPECT_EQ(s.flames.size(), 2u);
    ASSERT_EQ(s.lights.size(), 2u) << "a light each";
    EXPECT_NE(s.lights[0].col, s.lights[1].col) << "each in its own flame";
    ASSERT_EQ(logged.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix: the record as text, then the type of the exception.
    EXPECT_EQ(logged[0].rfind("hanging {\"type\":\"painting\"}: std::invalid_argument(", 0), 0u) << logged[0];
    // Each a node of its own, left out with its wall: the clocks with their hands, the sconces with
    // their flames.
    EXPECT_EQ(children(dyn, "hangings clock").size(), 2u);
    EXPECT_EQ(children(dyn, "hangings sconce").size(), 2u);
    EXPECT_EQ(children(dyn, "windows").size(), 1u);
    // Two clocks, two sconces and the window; the failed painting leaves no record.
    ASSERT_EQ(s.on_walls.size(), 5u);
    for (const view3d::OnWall& on : s.on_walls) {
        ASSERT_TRUE(on.face && on.in_wall) << on.kind;
        EXPECT_LT(*on.face * osg::Vec4d(*on.in_wall, 1.0), 0) << on.kind;
        const osg::Node* hand = s.clocks[0].first.osg();
        // Picks the south clock, whose box ends before y 7. The east clock is centred on y 7 and
        // its box reaches past it.
        if (on.kind == "clock" && on.box.y1 < 7) {
            EXPECT_NE(std::find(on.parts.begin(), on.parts.end(), hand), on.parts.end()) << "the hands go with the clock";
        }
    }

    // The list from the gallery is gone after a build without hangings, so on_walls starts empty
    // with each build.
    build(analyse(map("Plain", Json::array(), {{"hangings", Json::array()}})));
    EXPECT_TRUE(s.on_walls.empty());
    build(analyse(map("Paintings", Json::array({Json::array({"wall", {0, 10, 7, 7}})}),
                      {{"hangings", Json::array({{{"type", "painting"}, {"coords", {2, 7}}}})}})));
    EXPECT_EQ(children(dyn, "hangings painting").size(), 1u);
    EXPECT_TRUE(child(dyn, "windows").is_empty());
}

TEST_F(SceneryTest, fixtures_stand_turned_and_raised_with_their_flames_and_sundial_shadows) {
    // The two counters differ in facing, the sundials in lift. The unknown kind also has its
    // rectangle reversed in both directions, and the last record lacks coords.
    Json fix = Json::array({
        {{"kind", "counter"}, {"coords", {4, 6, 2, 2}}, {"facing", "s"}},
        {{"kind", "counter"}, {"coords", {4, 6, 12, 12}}, {"facing", "e"}},
        {{"kind", "sundial"}, {"coords", {9, 9, 9, 9}}, {"facing", "w"}},
        {{"kind", "sundial"}, {"coords", {15, 15, 9, 9}}, {"lift", 0.5}},
        {{"kind", "fireplace"}, {"coords", {2, 3, 18, 18}}, {"facing", "n"}},
        {{"kind", "nonesuch"}, {"coords", {6, 4, 3, 2}}},
        {{"kind", "table"}},
    });
    const MapInfo& info = analyse(map("Yard", Json::array(), {{"fixtures", fix}}));
    build(info);
    const std::vector<Node> counters = children(statics, "fixture counter");
    ASSERT_EQ(counters.size(), 2u);
    // A fixture stands at the middle of its rectangle: x 4 to 6 gives 5.
    EXPECT_NEAR3(counters[0].pos(), 5, 2, 0);
    EXPECT_NEAR(counters[0].hpr().x(), 0, 1e-6);
    EXPECT_NEAR(counters[1].hpr().x(), 90, 1e-6);
    // Facing east the prop is one wide and three deep, turned a quarter: it fills its 3 by 1 tiles.
    const osg::BoundingBox across = box_of(counters[1]);
    EXPECT_GT(across.xMax() - across.xMin(), 2.5);
    EXPECT_LT(across.yMax() - across.yMin(), 1.5);

    ASSERT_EQ(s.sundials.size(), 2u);
    EXPECT_NEAR3(s.sundials[0].pos(), 9, 9, 0.92);
    EXPECT_NEAR(children(statics, "fixture sundial")[0].hpr().x(), 0, 1e-6) << "never turned";
    // The lift is added to the height of the dial, 0.92 and 0.5 making 1.42. The shadow has to
    // rise with the stone under it.
    EXPECT_NEAR(s.sundials[1].pos().z(), 1.42, 1e-9);
    EXPECT_EQ(children(statics, "fixture statue").size(), 1u) << "an unknown kind stands as a statue";
    ASSERT_EQ(logged.size(), 1u) << "the table without coords";
    EXPECT_EQ(logged[0].rfind("fixture {\"kind\":\"table\"}: ", 0), 0u);
    // The fireplace faces north (heading 180): its flames stand behind its middle, one light.
    ASSERT_FALSE(s.flames.empty());
    ASSERT_EQ(s.lights.size(), 1u);
    for (const auto& f : s.flames) {
        // The hearth covers x 2 to 3, so its middle is 2.5. The bounds are loose, since several
        // flames spread round it while sharing one light.
        EXPECT_NEAR(f.x, 2.5, 1.2);
        EXPECT_NEAR(f.y, 18, 0.6);
    }
}

TEST_F(SceneryTest, indoor_maps_get_torches_only_and_each_build_starts_the_lists_afresh) {
    Json room =
        map("Castle Hall", Json::array({Json::array({"house", {3, 3, 3, 3}})}),
            {{"border", "wall"}, {"fixtures", Json::array({{{"kind", "candle"}, {"coords", {5, 2}}}})}},
            {0, 9, 0, 4});
    build(analyse(room));
    EXPECT_EQ(s.lights.size(), 7u) << "six torches and a candle";
    for (const char* none : {"roof", "battlements", "tuft"}) EXPECT_TRUE(children(statics, none).empty());
    EXPECT_TRUE(child(dyn, "windows").is_empty());
    // Copies the list itself. A reference would show the emptied list after the next build.
    const auto first_flames = s.flames;

    build(analyse(map("Field", Json::array({Json::array({"house", {3, 5, 3, 5}})}))));
    EXPECT_TRUE(s.flames.empty());
    EXPECT_TRUE(s.lights.empty());
    EXPECT_EQ(first_flames.size(), 7u) << "a copy taken before keeps its entries";
    EXPECT_EQ(children(statics, "roof").size(), 1u);
    EXPECT_TRUE(children(dyn, "torch bracket").empty());
}

TEST_F(SceneryTest, flattening_merges_the_static_nodes_and_gathers_copies_into_cells) {
    const MapInfo& town = analyse(map("Town", Json::array({Json::array({"house", {2, 4, 2, 4}}),
                                                           Json::array({"pine trees", {10, 19, 10, 10}})})));
    build(town);
    // Counted before flatten, which takes the single copies out of the tree and puts merged cells
    // in their place.
    const size_t copies = children(statics, "tree pine").size() + children(statics, "tree round").size() +
                          children(statics, "tuft").size() + children(statics, "flower").size() +
                          children(statics, "pebble").size();
    const scenery::FlatStats st = scenery::flatten(statics, 26);
    EXPECT_EQ(st.instances, copies);
    EXPECT_EQ(st.merged, 1u) << "the roof";
    EXPECT_EQ(st.batches, 1u) << "one material";
    // 21 tiles in cells of 4 need 6 a side, so about 36 cells. The range from 5 to 7 a side allows
    // for cells that stay empty and for shapes shifted over the map's edge.
    EXPECT_GE(st.cells, 25u) << "a 21 by 21 map in cells of 4";
    EXPECT_LE(st.cells, 49u);
    EXPECT_TRUE(children(statics, "roof").empty());
    EXPECT_FALSE(child(statics, "scenery batch").is_empty());

    const size_t windows = children(dyn, "windows").size();
    // Gathers the panes under one node, apart from their wooden frames, so the number of children
    // equals the number of window nodes counted before.
    Node glow = scenery::collect_windows(dyn);
    ASSERT_FALSE(glow.is_empty());
    EXPECT_EQ(glow.osg()->getNumChildren(), windows) << "every pane";
    for (unsigned i = 0; i < glow.osg()->getNumChildren(); ++i)
        EXPECT_EQ(glow.osg()->getChild(i)->getName(), "windows window");
}

TEST_F(SceneryTest, a_failing_step_ends_the_maps_scenery_and_the_map_goes_on_without_it) {
    Json m = map("Grove",
                 Json::array({Json::array({"trees", {2, 4, 2, 2}}), Json::array({"house", {8, 10, 8, 10}})}),
                 {{"fixtures", Json::array({{{"kind", "candle"}, {"coords", {5, 5}}}})}});
    analyse(m);
    // Makes the build throw in the middle: the shapes for walls and roofs are already made by
    // then, the dynamic node is not yet handed back.
    s.season = []() -> std::optional<std::string> { throw std::runtime_error("no calendar"); };
    view3d::MapRecord rec;
    rec.root = Node("map Grove");
    // A second analysis of the same stored record, owned by rec, as dress() works on a MapRecord
    // and not on the fixture's lists.
    rec.info = std::make_unique<MapInfo>(*maps.back());
    testing::internal::CaptureStderr();
    scenery::dress(s, *maps.back(), rec, {}, 26);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[render3d] scenery for Grove: std::runtime_error('no calendar')\n"),
              std::string::npos)
        << err;
    // The build ended by an exception, so rec.dyn keeps its empty value. The unfinished static
    // part is still flattened, which is why the batch and the cells are found below.
    EXPECT_TRUE(rec.dyn.is_empty()) << "no dynamic node";
    EXPECT_TRUE(rec.windows.is_empty());
    const Node statics = child(rec.root, "scenery");
    ASSERT_FALSE(statics.is_empty());
    EXPECT_FALSE(child(statics, "scenery batch").is_empty()) << "the roof built before the failure stays";
    EXPECT_GT(statics.osg()->getNumChildren(), 1u) << "and the trees' cells";
}

TEST_F(SceneryTest, every_demo_map_dresses_without_a_failure) {
    for (const Json& m : demo_world()) {
        const std::string name = m.at("name").get<std::string>();
        SCOPED_TRACE(name);
        dress_demo_map(m);
        // The root is flattened for the border shapes directly under it, and its child "scenery"
        // in a second call; the sums printed below join the two.
        const scenery::FlatStats outer = scenery::flatten(root, 26);
        const scenery::FlatStats inner = scenery::flatten(child(root, "scenery"), 26);
        std::printf(
            "%-24s templates %2zu  copies %5zu  cells %3zu  static %2zu  flames %2zu  lights %2zu  clocks %zu"
            "  sundials %zu\n",
            name.c_str(), s.templates.size(), outer.instances + inner.instances, outer.cells + inner.cells,
            inner.merged, s.flames.size(), s.lights.size(), s.clocks.size(), s.sundials.size());
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(logged.empty()) << logged.front();
        if (name == "The Vale of Gravindor") {
            EXPECT_GT(outer.instances, 200u) << "the mountain ring";
        }
        if (name == "Brandkeep Castle") {
            EXPECT_EQ(s.clocks.size(), 1u);
        }
        if (name == "Emberwick") {
            EXPECT_EQ(s.sundials.size(), 1u);
        }
    }
}

// Beside a forest or a mountain the open tile is ground the hero walks, with the camera over his
// shoulder: on every map of the demo world, no vertex of a peak or a tree standing on a solid tile
// lies over an open tile, as the map places them.
TEST_F(SceneryTest, on_every_demo_map_no_peak_or_tree_leans_over_the_open_ground_beside_its_tile) {
    struct Over : osg::NodeVisitor {
        const MapInfo* info = nullptr;
        osg::Matrixd at;
        std::vector<std::string> over;
        Over() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        void apply(osg::Geometry& g) override {
            const auto* v = dynamic_cast<const osg::Vec3Array*>(g.getVertexArray());
            if (!v) return;
            for (const osg::Vec3& p : *v) {
                const osg::Vec3d w = osg::Vec3d(p) * osg::computeLocalToWorld(getNodePath()) * at;
                // Adding 0.5 before floor gives the tile whose centre is nearest, also for
                // negative values: 4.6 belongs to tile 5 and -0.6 to tile -1. The next line leaves
                // out points within 1e-4 of a tile's border, where rounding could pick either
                // neighbour.
                const Tile t{int(std::floor(w.x() + 0.5)), int(std::floor(w.y() + 0.5))};
                const bool inside = std::abs(w.x() - t.x) < 0.5 - 1e-4 && std::abs(w.y() - t.y) < 0.5 - 1e-4;
                // Only open tiles inside the map count. Leaning over another solid tile or beyond
                // the map's edge is allowed, as the hero can't stand there.
                if (inside && info->x1 <= t.x && t.x <= info->x2 && info->y1 <= t.y && t.y <= info->y2 &&
                    !info->solid.contains(t))
                    over.push_back(std::to_string(t.x) + "," + std::to_string(t.y));
            }
        }
    };
    int shapes = 0;
    for (const Json& m : demo_world()) {
        SCOPED_TRACE(m.at("name").get<std::string>());
        const MapInfo& info = dress_demo_map(m);
        // Goes through the scenery node alone; the shapes of the border ring hang under root and
        // are not visited here.
        for (const Node& shape : children(statics)) {
            if (shape.name() != "peak" && shape.name() != "tree pine" && shape.name() != "tree round") continue;
            ++shapes;
            Over seen;
            seen.info = &info;
            seen.at = shape.osg()->getMatrix();
            for (unsigned i = 0; i < shape.osg()->getNumChildren(); ++i) shape.osg()->getChild(i)->accept(seen);
            EXPECT_TRUE(seen.over.empty()) << shape.name() << " at " << shape.pos().x() << "," << shape.pos().y()
                                           << " leans over the open tile " << seen.over.front();
        }
    }
    // Without this the loop would also pass if no shape matched the three names, for example after
    // a template was renamed.
    EXPECT_GT(shapes, 100) << "the demo world's forests and mountains";
}
