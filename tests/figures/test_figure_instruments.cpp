// The instruments a figure holds: which joints each kind adds, where they hang and how they are
// turned, the colours they are drawn in, the bead tubes of the brass, that every shape scales with
// the figure, and that once posed to play, the hands are at the instrument.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "npcs/avatar.h"
#include "figures/avatar_figure.h"
#include "figures/avatar_figure_node.h"
#include "tests/figures/figure_support.h"
#include "tests/support/same_geometry.h"

namespace {

using avatar::Figure;
using figure_test::bounds;
using figure_test::look;

Json holding(const std::string& kind, const char* colour = nullptr) {
    Json l = look();
    l["holds"] = Json{{"kind", kind}};
    if (colour) l["holds"]["colour"] = Json::parse(colour);
    return l;
}

// The joints a figure has beyond its body.
std::vector<std::string> extra_joints(const Figure& f) {
    const Figure plain(look());
    std::vector<std::string> out;
    for (size_t i = plain.tree.size(); i < f.tree.size(); ++i) out.push_back(f.tree[i].name);
    return out;
}

const props::Builder& f_mesh(const Figure& f, const char* joint) {
    return f.joint(joint).mesh;
}

std::string parent_name(const Figure& f, const std::string& joint) {
    const int p = f.joint(joint).parent;
    return p < 0 ? "body" : f.tree[size_t(p)].name;
}

using figure_test::near;

// Every distinct colour of a mesh's material, with how many vertices carry it.
std::map<std::vector<float>, int> colours(const props::Builder& b, const std::string& mat) {
    std::map<std::vector<float>, int> out;
    if (const props::Part* p = b.find_part(mat))
        for (const auto& v : p->verts) ++out[{v.c[0], v.c[1], v.c[2]}];
    return out;
}

int count_colour(const props::Builder& b, const std::string& mat, const props::Colour& c) {
    int n = 0;
    for (const auto& [k, count] : colours(b, mat))
        if (near({k[0], k[1], k[2]}, c, 1e-5)) n += count;
    return n;
}

TEST(Instruments, the_joints_each_kind_adds_where_they_hang_and_how_they_turn) {
    struct Piece {
        const char* name;
        const char* parent;
        props::Vec3 at;   // times s
        props::Vec3 hpr;  // heading, pitch, roll
    };
    struct Case {
        const char* kind;
        std::vector<Piece> pieces;
    };
    const double chest_d = 0.26;  // the default build's chest depth at s = 1
    const Case cases[] = {
        {"guitar", {{"guitar", "torso", {0.02, -(chest_d / 2 + 0.075), 0.2}, {0, 0, -62}}}},
        {"flute", {{"flute", "torso", {0, -0.17, 0.8}, {0, 0, 6}}}},
        {"ocarina", {{"ocarina", "torso", {0, -0.2, 0.72}, {0, -20, 0}}}},
        {"panflute", {{"panflute", "torso", {0, -0.19, 0.85}, {0, 0, 0}}}},
        {"violin",
         {{"violin", "torso", {-0.12, -0.16, 0.71}, {-13, 0, -10}}, {"bow", "hand_r", {0, 0, -0.05}, {0, 0, 0}}}},
        {"cello",
         {{"stool", "body", {0, 0, 0}, {0, 0, 0}},
          {"cello", "body", {-0.08, -0.4, 0}, {0, -10, 0}},
          {"bow", "hand_r", {0, 0, -0.05}, {0, 0, 0}}}},
        {"harp", {{"stool", "body", {0, 0, 0}, {0, 0, 0}}, {"harp", "body", {0, -0.5, 0}, {0, 0, 0}}}},
        {"trumpet", {{"trumpet", "torso", {0, 0, 0.78}, {0, -3, 0}}}},
        {"horn", {{"horn", "torso", {0, 0, 0}, {0, 0, 0}}}},
        {"drumsticks",
         {{"stick_hand_r", "hand_r", {0, 0, 0}, {0, 0, 0}}, {"stick_hand_l", "hand_l", {0, 0, 0}, {0, 0, 0}}}},
        {"piano", {}},
        {"voice", {}},
        {"staff", {{"held", "hand_r", {0, -0.02, -0.06}, {0, -8, 0}}}},
    };
    for (const double height : {2.3, 2.76}) {
        const double s = height / 2.3;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            Json l = holding(c.kind);
            l["height"] = height;
            const Figure f(l);
            std::vector<std::string> want;
            for (const Piece& p : c.pieces) want.push_back(p.name);
            EXPECT_EQ(extra_joints(f), want);
            for (const Piece& p : c.pieces) {
                SCOPED_TRACE(p.name);
                const auto& j = f.joint(p.name);
                EXPECT_EQ(parent_name(f, p.name), p.parent);
                EXPECT_NEAR(j.pos.x, p.at.x * s, 1e-12);
                EXPECT_NEAR(j.pos.y, p.at.y * s, 1e-12);
                EXPECT_NEAR(j.pos.z, p.at.z * s, 1e-12);
                EXPECT_EQ(j.hpr.x, p.hpr.x);
                EXPECT_EQ(j.hpr.y, p.hpr.y);
                EXPECT_EQ(j.hpr.z, p.hpr.z);
            }
            EXPECT_EQ(f.guitar.has_value(), std::string(c.kind) == "guitar");
            if (f.guitar) {
                EXPECT_EQ(f.tree[*f.guitar].name, "guitar");
            }
        }
    }
}

TEST(Instruments, the_colours_they_are_drawn_in) {
    // The look's colour is the wood; the dark wood is it at 0.45. Without a colour the assembly's
    // brown; given as nothing, a plain wood.
    struct Case {
        const char* colour;  // null: the look names none
        props::Colour wood, dark;
    };
    const Case cases[] = {
        {nullptr, {0.45, 0.32, 0.2}, {0.2025, 0.144, 0.09}},
        {"null", {0.62, 0.4, 0.2}, {0.279, 0.18, 0.09}},
        {"[]", {0.62, 0.4, 0.2}, {0.279, 0.18, 0.09}},
        {"[0.9, 0.3, 0.1]", {0.9, 0.3, 0.1}, {0.405, 0.135, 0.045}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour ? c.colour : "none");
        const Figure g(holding("guitar", c.colour));
        const auto& guitar = f_mesh(g, "guitar");
        EXPECT_TRUE(near(figure_test::first_colour(guitar, "wood"), c.wood));
        // The neck and head in the dark wood, the bridge too.
        EXPECT_EQ(count_colour(guitar, "wood", c.dark), 2 * 20);
        EXPECT_EQ(count_colour(guitar, "plain", c.dark), 20);

        const Figure h(holding("harp", c.colour));
        const auto& harp = f_mesh(h, "harp");
        // The sound box lightest at the bottom, each channel held to 1.
        for (int k = 0; k < 3; ++k) {
            const double f = 1.1 - 0.05 * k;
            const props::Colour tier{std::min(1.0, c.wood.r * f), std::min(1.0, c.wood.g * f),
                                     std::min(1.0, c.wood.b * f)};
            EXPECT_GE(count_colour(harp, "wood", tier), 20) << k;
        }
        // Eleven strings: four red, seven cream.
        EXPECT_EQ(count_colour(harp, "plain", {0.7, 0.2, 0.2}), 4 * 20);
        EXPECT_EQ(count_colour(harp, "plain", {0.86, 0.84, 0.76}), 7 * 20);

        // The pan pipes alternate two lighter woods.
        const Figure p(holding("panflute", c.colour));
        const props::Colour even{std::min(1.0, c.wood.r * 1.15), std::min(1.0, c.wood.g * 1.15),
                                 std::min(1.0, c.wood.b * 1.15)};
        EXPECT_EQ(count_colour(f_mesh(p, "panflute"), "wood", even), 4 * 20);
    }
    // The stool, the bow and the drumsticks are the same whatever the instrument's colour.
    const Figure a(holding("cello", "[0.9, 0.1, 0.1]")), b(holding("cello"));
    EXPECT_TRUE(test_support::same_geometry(f_mesh(a, "stool"), f_mesh(b, "stool")));
    EXPECT_TRUE(test_support::same_geometry(f_mesh(a, "bow"), f_mesh(b, "bow")));
    EXPECT_FALSE(test_support::same_geometry(f_mesh(a, "cello"), f_mesh(b, "cello")));
    const Figure d(holding("drumsticks", "[0.9, 0.1, 0.1]"));
    EXPECT_TRUE(test_support::same_geometry(f_mesh(d, "stick_hand_r"), f_mesh(d, "stick_hand_l")));
    EXPECT_TRUE(near(figure_test::first_colour(f_mesh(d, "stick_hand_r"), "wood"), {0.78, 0.62, 0.42}));
}

TEST(Instruments, bead_tubes) {
    auto beads = [](const props::Builder& b) {
        // Every bead is a blob of 6 segments and 4 rings; its vertex count is fixed.
        props::Builder one;
        one.blob("metal", 0, 0, 0, 1, 1, 1, {1, 1, 1}, {0.0, 6, 4, false});
        const props::Part* p = b.find_part("metal");
        return p ? int(p->verts.size() / one.find_part("metal")->verts.size()) : 0;
    };
    const props::Colour brass{0.86, 0.66, 0.22};
    struct Case {
        const char* what;
        double height;
        std::vector<props::Vec3> pts;
        int beads;
    };
    const Case cases[] = {
        {"a straight 0.16 at s 1", 2.3, {{0, 0, 0}, {0, -0.16, 0}}, 13},
        {"a straight 0.16 at s 1.2", 2.76, {{0, 0, 0}, {0, -0.16, 0}}, 11},
        {"the trumpet's lead pipe", 2.3, {{0, -0.14, 0}, {0, -0.3, 0}, {0, -0.5, 0}, {0, -0.6, 0}}, 37},
        {"a segment shorter than a bead", 2.3, {{0, 0, 0}, {0.005, 0, 0}}, 1},
        {"one point", 2.3, {{0, 0, 0}}, 0},
        {"no points", 2.3, {}, 0},
        {"points that coincide", 2.3, {{0.1, 0.1, 0.1}, {0.1, 0.1, 0.1}, {0.1, 0.1, 0.1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json l = look();
        l["height"] = c.height;
        const Figure f(l);
        props::Builder b;
        f.tube(b, c.pts, 0.014, 0.016, brass);
        EXPECT_EQ(beads(b), c.beads);
    }

    // The radius follows the square of the way walked: the first bead r0, the one half way along
    // r0 + (r1 - r0) / 4, the last short of r1 (the path's end has no bead).
    const Figure f(look());
    props::Builder b;
    f.tube(b, {{0, 0, 0}, {0, 0, 0.12}}, 0.02, 0.1, brass, "metal", 6);
    const auto& verts = b.find_part("metal")->verts;
    const size_t per = verts.size() / 10;
    auto radius = [&](size_t bead) {
        const figure_test::Bounds r = [&] {
            figure_test::Bounds out;
            for (size_t i = bead * per; i < (bead + 1) * per; ++i) {
                out.x0 = std::min<double>(out.x0, verts[i].p[0]);
                out.x1 = std::max<double>(out.x1, verts[i].p[0]);
            }
            return out;
        }();
        return (r.x1 - r.x0) / 2;
    };
    // Ten beads, 0.012 apart; a six-sided ring spans its full width across x.
    EXPECT_NEAR(radius(0), 0.02, 1e-6);
    EXPECT_NEAR(radius(5), 0.02 + 0.08 / 4, 1e-6);
    EXPECT_NEAR(radius(9), 0.02 + 0.08 * 0.81, 1e-6);

    // The horn: its coil at s 1 is 83 beads, its bell 15.
    const Figure horn(holding("horn"));
    EXPECT_EQ(beads(f_mesh(horn, "horn")), 83 + 15);
}

TEST(Instruments, every_shape_scales_with_the_figure) {
    for (const std::string kind :
         {"guitar", "flute", "ocarina", "panflute", "violin", "cello", "harp", "trumpet", "horn", "drumsticks"}) {
        SCOPED_TRACE(kind);
        Json big = holding(kind);
        big["height"] = 4.6;
        const Figure a(holding(kind)), b(big);
        const auto names = extra_joints(a);
        ASSERT_FALSE(names.empty());
        for (const std::string& n : names) {
            SCOPED_TRACE(n);
            const auto& ma = a.joint(n).mesh;
            const auto& mb = b.joint(n).mesh;
            ASSERT_GT(ma.triangle_count(), 0u);
            // The brass is strung of beads at least 0.012 s apart along its path: a larger figure's
            // pipe has fewer, larger beads, and ends a bead's spacing short of the same place.
            const bool beaded = kind == "trumpet" || kind == "horn";
            if (beaded)
                EXPECT_LT(mb.triangle_count(), ma.triangle_count());
            else
                EXPECT_EQ(ma.triangle_count(), mb.triangle_count());
            const auto ba = bounds(ma), bb = bounds(mb);
            const double size = std::max({bb.x1 - bb.x0, bb.y1 - bb.y0, bb.z1 - bb.z0});
            for (const auto& [x, y] : {std::pair{ba.x0, bb.x0}, {ba.x1, bb.x1}, {ba.y0, bb.y0}, {ba.y1, bb.y1},
                                       {ba.z0, bb.z0}, {ba.z1, bb.z1}})
                EXPECT_NEAR(2 * x, y, beaded ? 0.05 * size : 1e-5);
            // Built again it is the same: no piece depends on a random draw.
            EXPECT_TRUE(test_support::same_geometry(ma, Figure(holding(kind)).joint(n).mesh));
        }
    }
}

}  // namespace

namespace {

// The nearest any vertex of the joint's mesh comes to the point, in the world of the figure's nodes.
double nearest(const avatar::FigureNode& node, const Figure& f, const std::string& joint, const osg::Vec3d& p) {
    const osg::Matrixd m = node.joint(joint).world_matrix();
    double best = 1e9;
    for (const auto& part : f.joint(joint).mesh.parts)
        for (const auto& tri : part.tris) {
            osg::Vec3d c[3];
            for (int k = 0; k < 3; ++k) {
                const auto& v = part.verts[tri[k]].p;
                c[k] = osg::Vec3d(v[0], v[1], v[2]) * m;
            }
            // Points over the triangle a few millimetres apart are as good as its nearest point here.
            const int n = 16;
            for (int a = 0; a <= n; ++a)
                for (int b = 0; a + b <= n; ++b) {
                    const osg::Vec3d q = c[0] + (c[1] - c[0]) * (double(a) / n) + (c[2] - c[0]) * (double(b) / n);
                    best = std::min(best, (q - p).length());
                }
        }
    return best;
}

}  // namespace

TEST(Instruments, posed_to_play_the_hands_are_at_the_instrument) {
    // Through the figure's nodes as the 3D view draws them, at moments over two seconds of playing:
    // how near the palm (a little below the hand joint) comes to the piece it plays.
    struct Case {
        const char* kind;
        const char* hand;
        const char* piece;
        double within;  // times s
    };
    const Case cases[] = {
        {"guitar", "hand_l", "guitar", 0.03},    {"guitar", "hand_r", "guitar", 0.12},
        {"flute", "hand_l", "flute", 0.03},      {"flute", "hand_r", "flute", 0.03},
        {"ocarina", "hand_l", "ocarina", 0.03},  {"ocarina", "hand_r", "ocarina", 0.03},
        {"panflute", "hand_l", "panflute", 0.03}, {"panflute", "hand_r", "panflute", 0.06},
        {"violin", "hand_l", "violin", 0.03},    {"violin", "hand_r", "bow", 0.01},
        {"cello", "hand_l", "cello", 0.05},      {"cello", "hand_r", "bow", 0.01},
        {"harp", "hand_l", "harp", 0.05},        {"harp", "hand_r", "harp", 0.06},
        {"trumpet", "hand_l", "trumpet", 0.13},  {"trumpet", "hand_r", "trumpet", 0.07},
        {"horn", "hand_l", "horn", 0.12},        {"horn", "hand_r", "horn", 0.07},
        {"drumsticks", "hand_l", "stick_hand_l", 0.01}, {"drumsticks", "hand_r", "stick_hand_r", 0.01},
    };
    for (const double height : {2.3, 1.8}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.kind) + " " + c.hand);
            Json l = holding(c.kind);
            l["height"] = height;
            Figure f(l);
            f.station = true;
            const avatar::FigureNode node(f, {});
            for (double now : {1.0, 1.37, 2.9}) {
                f.pose(now, 0.02, 0.0);
                node.sync(f);
                const osg::Vec3d palm = osg::Vec3d(0, 0, -0.06 * f.s) * node.joint(c.hand).world_matrix();
                EXPECT_LT(nearest(node, f, c.piece, palm), c.within * f.s) << now;
            }
        }
    }
}
