#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/Group>

#include "view3d/node.h"

namespace {

using view3d::Node;

void expect_near(const osg::Vec3d& got, const osg::Vec3d& want, const char* what) {
    EXPECT_NEAR(got.x(), want.x(), 1e-9) << what;
    EXPECT_NEAR(got.y(), want.y(), 1e-9) << what;
    EXPECT_NEAR(got.z(), want.z(), 1e-9) << what;
}

osg::Vec4 uniform_scale(const Node& n) {
    osg::Vec4 v(1, 1, 1, 1);
    if (osg::StateSet* ss = n.osg()->getStateSet())
        if (osg::Uniform* u = ss->getUniform("gr_colour_scale")) u->get(v);
    return v;
}

TEST(Node, headings_pitches_and_rolls_turn_the_axes_the_world_way) {
    struct Case {
        double h, p, r;
        osg::Vec3d axis, image;
        const char* what;
    };
    const double c30 = std::cos(M_PI / 6), s30 = 0.5;
    const Case cases[] = {
        {0, 0, 0, {0, 1, 0}, {0, 1, 0}, "heading 0 looks north"},
        {-90, 0, 0, {0, 1, 0}, {1, 0, 0}, "heading -90 looks east"},
        {90, 0, 0, {0, 1, 0}, {-1, 0, 0}, "heading 90 looks west"},
        {180, 0, 0, {0, 1, 0}, {0, -1, 0}, "heading 180 looks south"},
        {0, 30, 0, {0, 1, 0}, {0, c30, s30}, "positive pitch looks up"},
        {0, 0, 90, {0, 0, 1}, {1, 0, 0}, "roll 90 turns the top toward +x (clockwise seen from behind)"},
        {-90, 30, 0, {0, 1, 0}, {c30, 0, s30}, "pitch is taken before the heading turns it"},
        {90, 0, 90, {0, 0, 1}, {0, 1, 0}, "roll is taken first, then the heading turns it"},
    };
    for (const Case& c : cases) expect_near(c.axis * view3d::hpr_matrix(c.h, c.p, c.r), c.image, c.what);
    expect_near(view3d::forward_of(-90), {1, 0, 0}, "forward of east");
}

TEST(Node, hpr_read_back_from_a_rotation_is_what_made_it) {
    for (const osg::Vec3d& a : {osg::Vec3d(0, 0, 0), osg::Vec3d(-135, 20, 10), osg::Vec3d(170, -60, -45),
                                osg::Vec3d(45, 80, 105)})
        expect_near(view3d::hpr_of(view3d::hpr_quat(a.x(), a.y(), a.z())), a, "round trip");
}

TEST(Node, the_view_matrix_puts_what_the_camera_faces_in_front_of_the_eye) {
    // A camera at (2, 3, 1.9) looking east: a point 5 east of it is 5 ahead (-z) in eye space,
    // a point above it is up (+y), a point south of it is to its right (+x).
    const osg::Matrixd v = view3d::view_matrix({2, 3, 1.9}, -90, 0, 0);
    expect_near(osg::Vec3d(7, 3, 1.9) * v, {0, 0, -5}, "ahead");
    expect_near(osg::Vec3d(2, 3, 2.9) * v, {0, 1, 0}, "above");
    expect_near(osg::Vec3d(2, 2, 1.9) * v, {1, 0, 0}, "right");
}

TEST(Node, placement_composes_scale_rotation_and_position_and_reads_back) {
    Node root("root");
    Node n = root.attach_new("thing");
    root.set_pos({10, 0, 0});
    n.set_pos_hpr_scale({1, 2, 3}, {90, 0, 0}, {2, 2, 2});
    expect_near(n.pos(), {1, 2, 3}, "pos");
    expect_near(n.hpr(), {90, 0, 0}, "hpr");
    // The point one unit ahead of the node: scaled to 2, turned west, moved, then by the root.
    expect_near(osg::Vec3d(0, 1, 0) * n.world_matrix(), {10 + 1 - 2, 2, 3}, "world");
    n.set_h(-90);
    expect_near(n.hpr(), {-90, 0, 0}, "set_h keeps the others");
    n.look_at({1, 3, 4});
    EXPECT_NEAR(n.hpr().x(), 0, 1e-9);
    EXPECT_NEAR(n.hpr().y(), 45, 1e-9);
    // A handle over a transform made elsewhere reads its placement from the matrix.
    osg::ref_ptr<osg::MatrixTransform> t = new osg::MatrixTransform(view3d::hpr_matrix(30, 0, 0) *
                                                                     osg::Matrixd::translate(4, 5, 6));
    Node over(t.get());
    expect_near(over.pos(), {4, 5, 6}, "adopted pos");
    EXPECT_NEAR(over.hpr().x(), 30, 1e-9);
}

TEST(Node, colour_scale_multiplies_down_the_tree_through_plain_groups_and_follows_reparenting) {
    Node root("root");
    Node mid = root.attach_new("mid");
    osg::ref_ptr<osg::Group> plain = new osg::Group;  // the mesh adapter's groups are no Nodes
    mid.osg()->addChild(plain);
    Node leaf("leaf");
    plain->addChild(leaf.osg());
    leaf.set_colour_scale({1, 0.5, 1, 1});
    EXPECT_EQ(uniform_scale(leaf), osg::Vec4(1, 0.5, 1, 1));

    leaf.hide();  // hidden nodes follow too, so showing them later shows the right colour
    root.set_colour_scale({0.5, 1, 1, 0.5});
    EXPECT_EQ(uniform_scale(leaf), osg::Vec4(0.5, 0.5, 1, 0.5));
    EXPECT_EQ(leaf.net_colour_scale(), osg::Vec4(0.5, 0.5, 1, 0.5));
    // A node with no scale of its own inherits its parent's uniform instead of holding one.
    EXPECT_EQ(mid.osg()->getStateSet(), nullptr);

    Node other("other");
    other.set_colour_scale({0.25, 1, 1, 1});
    leaf.reparent_to(other);
    EXPECT_EQ(uniform_scale(leaf), osg::Vec4(0.25, 0.5, 1, 1));
    EXPECT_EQ(plain->getNumChildren(), 0u);
    leaf.clear_colour_scale();
    EXPECT_EQ(leaf.osg()->getStateSet()->getUniform("gr_colour_scale"), nullptr);
}

TEST(Node, show_hide_names_tags_parents_and_removal) {
    Node root("root");
    Node n = root.attach_new("window");
    EXPECT_FALSE(n.is_hidden());
    n.hide();
    EXPECT_TRUE(n.is_hidden());
    n.show();
    EXPECT_FALSE(n.is_hidden());
    EXPECT_EQ(n.name(), "window");
    EXPECT_FALSE(n.tag("kind"));
    n.set_tag("kind", "pane");
    EXPECT_EQ(n.tag("kind").value_or(""), "pane");
    EXPECT_EQ(n.parent(), root);
    osg::ref_ptr<osg::MatrixTransform> keep = n.osg();
    n.remove();
    EXPECT_TRUE(n.is_empty());
    EXPECT_EQ(root.osg()->getNumChildren(), 0u);
    EXPECT_EQ(keep->getNumParents(), 0u);
}

}  // namespace
