// A creature's scene nodes mirror its rig (or its person's figure), and sync carries each frame's
// pose onto them. No GL context is needed for the scene graph itself.
#include <gtest/gtest.h>

#include "figures/creatures_node.h"
#include "figures/creatures.h"

TEST(CreatureNode, mirrors_the_rig_under_a_root_sized_by_the_scale_and_follows_its_pose) {
    creatures::Creature c = *creatures::make("ghost", 1.5);
    const creatures::CreatureNode node(c, {});
    EXPECT_EQ(node.root.name(), "creature");
    EXPECT_NEAR(node.root.scale().x(), 1.5, 1e-12);
    ASSERT_EQ(node.joints.size(), c.rig->tree.size());
    for (size_t i = 0; i < c.rig->tree.size(); ++i) {
        const creatures::RigJoint& j = c.rig->tree[i];
        EXPECT_EQ(node.joints[i].name(), j.name);
        EXPECT_EQ(node.joints[i].parent(), j.parent < 0 ? node.root : node.joints[size_t(j.parent)]);
        // Besides the joints hung on it, a part carries its mesh and an empty joint nothing.
        unsigned below = 0;
        for (const auto& other : c.rig->tree) below += other.parent == int(i);
        EXPECT_EQ(node.joints[i].osg()->getNumChildren() - below, j.mesh.parts.empty() ? 0u : 1u) << j.name;
    }
    // The ghost is see-through from its body down.
    EXPECT_FLOAT_EQ(node.joint("body").colour_scale().a(), 0.78f);
    EXPECT_FLOAT_EQ(node.joint("ghost").net_colour_scale().a(), 0.78f);

    c.set_atk(0.5);
    c.pose(0.0, 1 / 60.0, 0.0);
    node.sync(c);
    EXPECT_NEAR(node.joint("body").pos().y(), 1.6, 1e-9);
    EXPECT_NEAR(node.joint("body").hpr().y(), -18, 1e-9);

    creatures::Creature knight = *creatures::make("knight");
    const creatures::CreatureNode person(knight, {});
    ASSERT_TRUE(person.figure);
    EXPECT_EQ(person.root.name(), "figure");
    knight.set_atk(0.3);
    knight.pose(0.0, 1 / 60.0, 0.0);
    person.sync(knight);
    EXPECT_NEAR(person.joint("upper_arm_r").hpr().y(), -121.25, 1e-9);
}
