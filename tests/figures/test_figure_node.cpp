// A figure's scene nodes mirror its joint tree, and sync carries what the posing changes (joint
// transforms, the glow cards) onto them. No GL context is needed for the scene graph itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <osg/Billboard>
#include <osg/Geometry>

#include "figures/avatar_figure.h"
#include "figures/avatar_figure_node.h"
#include "tests/figures/figure_support.h"

using avatar::Figure;
using avatar::FigureNode;

// The look is chosen to cover the branching cases: a shield and a held spear add joints beyond the
// body, and the test walks the whole tree, so parents, positions and meshes are compared for the
// extra joints as well.
TEST(FigureNode, mirrors_the_joint_tree_under_a_body_turned_to_face_forward) {
    const Figure f(figure_test::look(
        R"({"cloak": {"tatter": 0.2}, "holds": {"kind": "spear"}, "shield": {"kind": "kite"}})"));
    // The lookup hands back a null texture and only counts its calls; the check further down that
    // the count is above zero proves the materials went through it.
    int asked = 0;
    const FigureNode node(f, [&](const std::string&) {
        ++asked;
        return osg::ref_ptr<osg::Texture2D>();
    });
    EXPECT_EQ(node.root.name(), "figure");
    EXPECT_EQ(node.body.name(), "body");
    EXPECT_EQ(node.body.parent(), node.root);
    // Figures are modelled with their front towards -y, so half a turn about z makes them face +y.
    EXPECT_NEAR(node.body.hpr().x(), 180, 1e-9);
    // Nodes and tree share one index, and an assert is needed here because the loop reads both
    // arrays at i.
    ASSERT_EQ(node.joints.size(), f.tree.size());
    for (size_t i = 0; i < f.tree.size(); ++i) {
        const avatar::Joint& j = f.tree[i];
        SCOPED_TRACE(j.name);
        const view3d::Node& n = node.joints[i];
        EXPECT_EQ(n.name(), j.name);
        // A negative parent marks a joint with no joint above it, which hangs straight from the
        // body node.
        EXPECT_EQ(n.parent(), j.parent < 0 ? node.body : node.joints[size_t(j.parent)]);
        EXPECT_EQ(node.joint(j.name), n);
        EXPECT_NEAR((n.pos() - osg::Vec3d(j.pos.x, j.pos.y, j.pos.z)).length(), 0, 1e-9);
        // The joint's geometry hangs under it, named after it, one drawable a material.
        auto* mesh = n.osg()->getChild(0)->asGroup();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getName(), j.name);
        EXPECT_EQ(mesh->getNumChildren(), j.mesh.parts.size());
    }
    EXPECT_GT(asked, 0);
    EXPECT_NEAR(node.joint("foot_l").hpr().x(), 180, 1e-9);
    EXPECT_NEAR(node.joint("held").hpr().y(), -8, 1e-9);
    EXPECT_NEAR(node.joint("shield").hpr().x(), -40, 1e-9);
    // An unknown name yields an empty node instead of failing.
    EXPECT_TRUE(node.joint("nothing").is_empty());

    ASSERT_EQ(node.hand_glows.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // Glow 0 belongs to the left hand and glow 1 to the right.
        EXPECT_EQ(node.hand_glows[i].parent(), node.joint(i == 0 ? "hand_l" : "hand_r"));
        EXPECT_TRUE(node.hand_glows[i].is_hidden());
        EXPECT_NEAR(node.hand_glows[i].pos().z(), -0.05, 1e-9);
        EXPECT_NE(dynamic_cast<osg::Billboard*>(node.hand_glows[i].osg()->getChild(0)), nullptr);
    }
}

TEST(FigureNode, sync_carries_the_posed_joints_and_the_casting_glow_onto_the_nodes) {
    Figure f(figure_test::look());
    // Built before the edits below, so the new values can reach the nodes only through sync.
    const FigureNode node(f, {});
    f.joint("upper_arm_r").hpr = {10, -60, 5};
    // The torso rests at 0.04, so 0.04 + 0.1 gives the 0.14 expected after the sync.
    f.joint("torso").pos.z += 0.1;
    f.joint("torso").scale.z = 1.01;
    // Only one glow is switched on, so the other staying hidden shows that each is carried
    // separately.
    f.hand_glows[1].shown = true;
    f.hand_glows[1].tint = {0.2, 0.4, 1.0, 1.0};
    node.sync(f);
    const osg::Vec3d hpr = node.joint("upper_arm_r").hpr();
    EXPECT_NEAR(hpr.x(), 10, 1e-6);
    EXPECT_NEAR(hpr.y(), -60, 1e-6);
    EXPECT_NEAR(hpr.z(), 5, 1e-6);
    EXPECT_NEAR(node.joint("torso").pos().z(), 0.14, 1e-9);
    EXPECT_NEAR(node.joint("torso").scale().z(), 1.01, 1e-9);
    EXPECT_NEAR(node.joint("torso").scale().x(), 1.0, 1e-9);
    EXPECT_TRUE(node.hand_glows[0].is_hidden());
    EXPECT_FALSE(node.hand_glows[1].is_hidden());
    EXPECT_NEAR(node.hand_glows[1].colour_scale().y(), 0.4, 1e-6);
    // A second sync on the same nodes must also take a glow away again.
    f.hand_glows[1].shown = false;
    node.sync(f);
    EXPECT_TRUE(node.hand_glows[1].is_hidden());
}

// While a spell is cast each hand glows: a glow centred on the hand, reaching no further out than the
// hand itself, bright in its middle and fading to nothing at its rim, so it lights the hand without
// hiding the face behind a flat square.
TEST(FigureNode, a_casting_hands_glow_is_a_soft_light_within_the_hand) {
    // The scale is height / 2.3, so 4.6 doubles the figure and 1.7 shrinks it to about 0.74.
    for (const char* patch : {R"({})", R"({"height": 4.6})", R"({"height": 1.7, "female": true})"}) {
        SCOPED_TRACE(patch);
        Figure f(figure_test::look(patch));
        const FigureNode node(f, {});
        f.pose(3.0, 1.0 / 60, false, props::Colour{0.4, 0.7, 1.0});
        // Posing changes only the figure; the glows stay hidden on the nodes until this call.
        node.sync(f);
        ASSERT_EQ(node.hand_glows.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(node.hand_glows[i].is_hidden());
            // These bounds are in the hand joint's own frame, and the glow's position is relative
            // to that same joint, so the two compare directly.
            const auto hand = figure_test::bounds(f.tree[f.hand_glows[i].joint].mesh);
            const osg::Vec3d c = node.hand_glows[i].pos();
            EXPECT_TRUE(c.x() >= hand.x0 && c.x() <= hand.x1 && c.y() >= hand.y0 && c.y() <= hand.y1 &&
                        c.z() >= hand.z0 && c.z() <= hand.z1);
            // Half the hand's longest side: a hand 0.12 long allows a reach of 0.06, and its rim
            // is whatever lies beyond 0.03.
            const double reach = std::max({hand.x1 - hand.x0, hand.y1 - hand.y0, hand.z1 - hand.z0}) / 2;
            auto* card = dynamic_cast<osg::Billboard*>(node.hand_glows[i].osg()->getChild(0));
            ASSERT_NE(card, nullptr);
            auto* g = card->getDrawable(0)->asGeometry();
            ASSERT_NE(g, nullptr);
            const auto* pts = dynamic_cast<const osg::Vec3Array*>(g->getVertexArray());
            const auto* cols = dynamic_cast<const osg::Vec4Array*>(g->getColorArray());
            ASSERT_TRUE(pts && cols && pts->size() == cols->size());
            // Both start at the failing extreme: a card with no vertex past half the reach would
            // leave rim at 1.
            float most = 0, rim = 1;
            for (size_t k = 0; k < pts->size(); ++k) {
                EXPECT_LE((*pts)[k].length(), reach + 1e-6);
                most = std::max(most, (*cols)[k].a());
                // The card lies in its local x-z plane, so the distance from its middle leaves y
                // out.
                if (std::hypot((*pts)[k].x(), (*pts)[k].z()) > 0.5 * reach)
                    rim = std::min(rim, (*cols)[k].a());
            }
            EXPECT_FLOAT_EQ(most, 1.0f);
            EXPECT_FLOAT_EQ(rim, 0.0f);
        }
    }
}
