// A figure's scene nodes mirror its joint tree, and sync carries what the posing changes (joint
// transforms, the glow cards) onto them. No GL context is needed for the scene graph itself.
#include <gtest/gtest.h>

#include <osg/Billboard>

#include "figures/figure.h"
#include "figures/figure_node.h"
#include "tests/figures/figure_support.h"

using avatar::Figure;
using avatar::FigureNode;

TEST(FigureNode, mirrors_the_joint_tree_under_a_body_turned_to_face_forward) {
    const Figure f(figure_test::look(
        R"({"cloak": {"tatter": 0.2}, "holds": {"kind": "spear"}, "shield": {"kind": "kite"}})"));
    int asked = 0;
    const FigureNode node(f, [&](const std::string&) {
        ++asked;
        return osg::ref_ptr<osg::Texture2D>();
    });
    EXPECT_EQ(node.root.name(), "figure");
    EXPECT_EQ(node.body.name(), "body");
    EXPECT_EQ(node.body.parent(), node.root);
    EXPECT_NEAR(node.body.hpr().x(), 180, 1e-9);
    ASSERT_EQ(node.joints.size(), f.tree.size());
    for (size_t i = 0; i < f.tree.size(); ++i) {
        const avatar::Joint& j = f.tree[i];
        SCOPED_TRACE(j.name);
        const view3d::Node& n = node.joints[i];
        EXPECT_EQ(n.name(), j.name);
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
    EXPECT_TRUE(node.joint("nothing").is_empty());

    ASSERT_EQ(node.hand_glows.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(node.hand_glows[i].parent(), node.joint(i == 0 ? "hand_l" : "hand_r"));
        EXPECT_TRUE(node.hand_glows[i].is_hidden());
        EXPECT_NEAR(node.hand_glows[i].pos().z(), -0.07, 1e-9);
        EXPECT_NE(dynamic_cast<osg::Billboard*>(node.hand_glows[i].osg()->getChild(0)), nullptr);
    }
}

TEST(FigureNode, sync_carries_the_posed_joints_and_the_casting_glow_onto_the_nodes) {
    Figure f(figure_test::look());
    const FigureNode node(f, {});
    f.joint("upper_arm_r").hpr = {10, -60, 5};
    f.joint("torso").pos.z += 0.1;
    f.joint("torso").scale.z = 1.01;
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
    f.hand_glows[1].shown = false;
    node.sync(f);
    EXPECT_TRUE(node.hand_glows[1].is_hidden());
}
