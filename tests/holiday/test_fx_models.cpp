// The flying models as mesh data and scene nodes: the sleigh team's nodes and noses, the sparkle
// trail fading, the witch's materials and reach, and both the same at every build.
#include <gtest/gtest.h>

#include <osg/ComputeBoundsVisitor>
#include <osg/Geode>

#include <algorithm>
#include <cmath>

#include "holiday/holiday_fx.h"
#include "tests/support/same_geometry.h"

namespace {

// Starts inside out, with lows at 1e9 and highs at -1e9, so the first vertex replaces both. With
// no vertices it stays that way.
struct Bounds {
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9, z0 = 1e9, z1 = -1e9;
};

Bounds bounds_of(const props::Part& p) {
    Bounds b;
    for (const auto& v : p.verts) {
        b.x0 = std::min(b.x0, double(v.p[0])), b.x1 = std::max(b.x1, double(v.p[0]));
        b.y0 = std::min(b.y0, double(v.p[1])), b.y1 = std::max(b.y1, double(v.p[1]));
        b.z0 = std::min(b.z0, double(v.p[2])), b.z1 = std::max(b.z1, double(v.p[2]));
    }
    return b;
}

// The union over all parts. An empty part brings its inside-out bounds, which change neither the
// lows nor the highs.
Bounds bounds_of(const props::Builder& b) {
    Bounds all;
    for (const auto& p : b.parts) {
        Bounds o = bounds_of(p);
        all.x0 = std::min(all.x0, o.x0), all.x1 = std::max(all.x1, o.x1);
        all.y0 = std::min(all.y0, o.y0), all.y1 = std::max(all.y1, o.y1);
        all.z0 = std::min(all.z0, o.z0), all.z1 = std::max(all.z1, o.z1);
    }
    return all;
}

// Keeps the builder's order, which the tests compare along with the names.
std::vector<std::string> part_names(const props::Builder& b) {
    std::vector<std::string> names;
    for (const auto& p : b.parts) names.push_back(p.name);
    return names;
}

// The glow boxes of a builder, each as its 24 vertices (a box without bottom has 5 faces: 20).
std::vector<Bounds> glow_boxes(const props::Builder& b) {
    std::vector<Bounds> out;
    const props::Part* g = b.find_part("glow");
    if (!g) return out;
    // Five faces of four vertices. The split relies on the glow part holding nothing but such
    // boxes, one after another; a remainder under 20 would be dropped.
    const size_t per = 20;
    for (size_t i = 0; i + per <= g->verts.size(); i += per) {
        // A throwaway part that holds one box's vertices, so that bounds_of can measure it.
        props::Part one("one");
        one.verts.assign(g->verts.begin() + long(i), g->verts.begin() + long(i + per));
        out.push_back(bounds_of(one));
    }
    return out;
}

TEST(FlyingModels, the_sleigh_team_is_eleven_nodes_and_only_the_leader_glows) {
    const holiday_fx::Model m = holiday_fx::build_santa({});
    EXPECT_EQ(m.root.name(), "santa train");
    ASSERT_EQ(m.root.osg()->getNumChildren(), 11u);
    EXPECT_TRUE(m.flap.is_empty());
    ASSERT_EQ(m.bobbers.size(), 9u);
    int meshes = 0;
    for (unsigned i = 0; i < 11; ++i) meshes += int(m.root.osg()->getChild(i)->asGroup()->getNumChildren());
    // With one mesh for each part, the reindeer make 8 * 2 + 3 = 19, which leaves 4 for the two
    // nodes that are not bobbers.
    EXPECT_EQ(meshes, 23);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(m.bobbers[i].first.name(), "reindeer");
        // The offset grows by 0.7 along the team, from 0 for the first to 5.6 for the ninth.
        EXPECT_DOUBLE_EQ(m.bobbers[i].second, 0.7 * double(i));
        const osg::Vec3d p = m.bobbers[i].first.pos();
        EXPECT_DOUBLE_EQ(p.x(), holiday_fx::TEAM_SLOTS[i][0]);
        EXPECT_DOUBLE_EQ(p.y(), holiday_fx::TEAM_SLOTS[i][1]);
        // Built again apart from the model, with 20 to 28 as second argument, because the parts
        // and vertices are easier to read from a builder than from the scene node. Index 8 is the
        // leader.
        const props::Builder deer = holiday_fx::_reindeer(i == 8, 20 + int64_t(i));
        if (i == 8) {
            EXPECT_EQ(part_names(deer), (std::vector<std::string>{"plain", "glow", "metal"}));
            // The leader's glow part is the nose alone, so its bounds give the nose's far edges:
            // 1.44 in y and 1.71 in z.
            const Bounds nose = bounds_of(*deer.find_part("glow"));
            EXPECT_NEAR(nose.y1, 1.33 + 0.11, 1e-6);
            EXPECT_NEAR(nose.z1, 1.6 + 0.11, 1e-6);
        } else {
            EXPECT_EQ(part_names(deer), (std::vector<std::string>{"plain", "metal"}));
        }
    }
    // Pins the default arguments: no glowing nose, and 0.
    EXPECT_TRUE(test_support::same_geometry(holiday_fx::_reindeer(), holiday_fx::_reindeer(false, 0)));
}

TEST(FlyingModels, the_sleigh_trail_fades_behind_it_but_never_to_nothing) {
    const props::Builder s = holiday_fx::_sleigh(3);
    EXPECT_EQ(part_names(s), (std::vector<std::string>{"metal", "plain", "glow"}));
    const std::vector<Bounds> sparks = glow_boxes(s);
    // 34 boxes are 680 vertices; a change in the number of sparks or in the faces of a box shows
    // here.
    ASSERT_EQ(sparks.size(), 34u);
    const Bounds& last = sparks.back();
    EXPECT_NEAR((last.y0 + last.y1) / 2, -10.84, 1e-5);
    EXPECT_LE(std::max(std::abs(last.x0), std::abs(last.x1)), 1.605 + 0.12 + 1e-6);
    const props::Part& glow = *s.find_part("glow");
    EXPECT_NEAR(glow.verts.front().c[3], 1.0, 1e-6);
    // The fourth colour component is the opacity. Boxes are stored from the sleigh backwards, so
    // the last vertex belongs to the faintest spark, still at 0.175.
    EXPECT_NEAR(glow.verts.back().c[3], 0.175, 1e-6);
    EXPECT_TRUE(test_support::same_geometry(s, holiday_fx::_sleigh(3))) << "the same sleigh every build";
}

TEST(FlyingModels, the_witch_is_wood_plain_and_glow_from_her_sparks_to_her_hat) {
    const props::Builder w = holiday_fx::_witch();
    EXPECT_EQ(part_names(w), (std::vector<std::string>{"wood", "plain", "glow"}));
    const Bounds b = bounds_of(w);
    EXPECT_NEAR(b.y1, 1.2, 1e-6) << "the handle's end";
    EXPECT_NEAR(b.z0, -0.6, 1e-6) << "her boots";
    EXPECT_NEAR(b.z1, 1.75, 1e-5) << "the tip of her hat";
    // Together these two put the rear edge between -7.71 and -7.64, a little behind the last
    // spark's centre.
    EXPECT_GT(b.y0, -7.62 - 0.09);
    EXPECT_LT(b.y0, -7.62 - 0.02);
    // Two cat's eyes, then the thirty sparks; the last one is faint and centred at y -7.62.
    const std::vector<Bounds> glow = glow_boxes(w);
    ASSERT_EQ(glow.size(), 32u);
    EXPECT_NEAR((glow.back().y0 + glow.back().y1) / 2, -7.62, 1e-5);
    EXPECT_NEAR(w.find_part("glow")->verts.back().c[3], 0.13, 1e-6);
    EXPECT_TRUE(test_support::same_geometry(w, holiday_fx::_witch()));

    const holiday_fx::Model m = holiday_fx::build_witch({});
    ASSERT_EQ(m.bobbers.size(), 1u);
    EXPECT_EQ(m.bobbers[0].second, 0.0);
    EXPECT_EQ(m.root.name(), "witch");
    // The whole witch is the one bobber, and her node has one child for each part, in the
    // builder's order and named after it.
    osg::Group* node = m.bobbers[0].first.osg();
    ASSERT_EQ(node->getNumChildren(), 3u);
    EXPECT_EQ(node->getChild(0)->getName(), "witch wood");
    EXPECT_EQ(node->getChild(2)->getName(), "witch glow");
}

TEST(FlyingModels, a_model_record_keeps_a_list_of_its_own) {
    std::vector<std::pair<view3d::Node, double>> parts = {{view3d::Node("a"), 0.5}};
    holiday_fx::Model m(view3d::Node("root"), parts);
    // Emptying the caller's list after construction must leave the model's bobbers alone, so the
    // model has to copy the list rather than refer to it.
    parts.clear();
    EXPECT_EQ(m.bobbers.size(), 1u);
    EXPECT_TRUE(holiday_fx::Model(view3d::Node("bare")).bobbers.empty());
}

}  // namespace
