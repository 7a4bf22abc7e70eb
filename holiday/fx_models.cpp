// The two flying models of the fly-pasts: Santa in his sleigh with nine reindeer in harness, and
// the witch on her broomstick with her cat. Fixed seeds, so every build looks the same.
#include <algorithm>

#include "holiday/holiday_fx.h"
#include "view3d/mesh_node.h"

namespace holiday_fx {

namespace {

using props::Builder;
using props::Colour;

// Each deer's coat starts from BR and is nudged by props::vary. RED and GOLD belong to the sleigh
// and harness, BLACK to the witch.
constexpr Colour BR{0.46, 0.29, 0.15};
constexpr Colour DK{0.33, 0.2, 0.1};
constexpr Colour AN{0.78, 0.68, 0.48};
constexpr Colour RED{0.75, 0.06, 0.08};
constexpr Colour GOLD{0.95, 0.78, 0.25};
constexpr Colour BLACK{0.06, 0.05, 0.08};

// A box whose x extent is given as two ends in either order.
void box_x(Builder& b, const std::string& mat, double xa, double xb, double y0, double y1, double z0, double z1,
           const Colour& c) {
    // Mirrored parts need the sort: with sx = -1 the ends -0.12 and -0.24 arrive larger first.
    // Boxes written as a centre plus and minus a half width are already in order.
    b.box(mat, std::min(xa, xb), std::max(xa, xb), y0, y1, z0, z1, c);
}

props::BlobOpts round(double rough, int segs, int rings) { return {rough, segs, rings, false}; }

// The raw pointer is handed on while the holder returned by mesh_node is still alive, since a
// temporary lasts to the end of the full expression. Splitting this line would need a named
// holder.
view3d::Node as_node(const Builder& b, const std::string& name, const TexFn& tex) {
    return view3d::Node(view3d::mesh_node(b, name, tex).get());
}

}  // namespace

// Pairs x and y in the root's frame: four rows 2.4 apart, then a single leader on the centre line.
// Index 8 must stay the leader, because build_santa gives that deer the glowing nose, and _harness
// repeats these x values and row positions in its own numbers.
const std::array<std::array<double, 2>, 9> TEAM_SLOTS = {{{-0.62, 3.4},
                                                          {0.62, 3.4},
                                                          {-0.62, 5.8},
                                                          {0.62, 5.8},
                                                          {-0.62, 8.2},
                                                          {0.62, 8.2},
                                                          {-0.62, 10.6},
                                                          {0.62, 10.6},
                                                          {0.0, 13.2}}};

// Builds one deer facing +y with its hooves at z = 0, so build_santa can place it by x and y
// alone. The seed drives both the local rng, drawn on twice for tints, and the builder.
Builder _reindeer(bool rudolph, std::int64_t seed) {
    pyrandom::PyRandom rng(seed);
    Builder b(seed);
    b.box("plain", -0.22, 0.22, -0.65, 0.65, 0.72, 1.34, props::vary(BR, rng, 0.03));
    b.box("plain", -0.18, 0.18, -0.6, 0.6, 0.68, 0.74, {0.85, 0.8, 0.7});
    b.box("plain", -0.12, 0.12, 0.52, 0.74, 1.2, 1.6, BR);
    b.box("plain", -0.12, 0.12, 0.64, 0.86, 1.45, 1.78, BR);
    b.box("plain", -0.13, 0.13, 0.8, 1.14, 1.5, 1.78, props::vary(BR, rng, 0.02));
    b.box("plain", -0.09, 0.09, 1.1, 1.3, 1.5, 1.68, DK);
    if (rudolph)
        b.blob("glow", 0, 1.33, 1.6, 0.11, 0.11, 0.11, {1.0, 0.1, 0.05, 1}, round(0, 8, 6));
    else
        b.blob("plain", 0, 1.3, 1.6, 0.05, 0.05, 0.05, {0.05, 0.04, 0.04}, round(0, 6, 4));
    for (double sx : {-1.0, 1.0}) {
        b.box("plain", sx * 0.13 - 0.02, sx * 0.13 + 0.02, 0.9, 0.93, 1.66, 1.7, {0.02, 0.02, 0.02});
        // Both ends scale with sx, so this needs box_x; the boxes offset from a centre do not.
        box_x(b, "plain", sx * 0.12, sx * 0.24, 0.84, 0.9, 1.72, 1.82, DK);
        b.box("plain", sx * 0.1 - 0.015, sx * 0.1 + 0.015, 0.84, 0.88, 1.78, 2.15, AN);
        box_x(b, "plain", sx * 0.1, sx * 0.3, 0.84, 0.88, 2.1, 2.14, AN);
        b.box("plain", sx * 0.3 - 0.015, sx * 0.3 + 0.015, 0.84, 0.88, 2.1, 2.4, AN);
        b.box("plain", sx * 0.2 - 0.012, sx * 0.2 + 0.012, 0.84, 0.88, 1.95, 2.25, AN);
        // Two sides times two fy values make the four legs. They reach up to 0.74 while the body
        // starts at 0.72, and that overlap leaves no gap at the joint.
        for (double fy : {0.5, -0.5}) {
            b.box("plain", sx * 0.15 - 0.04, sx * 0.15 + 0.04, fy - 0.04, fy + 0.04, 0, 0.74, DK);
            // The hoof is slightly wider than the leg, 0.045 against 0.04 in x, so its faces stand
            // outside the leg's instead of fighting with them for the same depth.
            b.box("plain", sx * 0.15 - 0.045, sx * 0.15 + 0.045, fy - 0.05, fy + 0.05, 0, 0.1, {0.1, 0.07, 0.05});
        }
    }
    b.box("plain", -0.05, 0.05, -0.72, -0.64, 1.15, 1.3, {0.97, 0.97, 0.97});
    // The strap encloses the body on all sides: half width 0.24 against 0.22, and z from 0.7 to
    // 1.38 round 0.72 to 1.34. Enlarging the body alone would bury it.
    b.box("plain", -0.24, 0.24, 0.28, 0.4, 0.7, 1.38, {0.78, 0.07, 0.1});
    b.box("plain", -0.2, 0.2, 0.55, 0.62, 1.3, 1.36, {0.78, 0.07, 0.1});
    // Bells sit at x = -0.18, -0.06, 0.06 and 0.18, centred along the strap's depth. Their tops,
    // at 0.695, hang just under its lower edge.
    for (int k = 0; k < 4; ++k)
        b.blob("metal", -0.18 + 0.12 * k, 0.34, 0.66, 0.035, 0.035, 0.035, {0.95, 0.8, 0.25}, round(0, 6, 4));
    return b;
}

// Uses the deer's frame: front towards +y, runners on z = 0. The rng supplies the six parcel
// positions first and the sparks after them, so an extra draw shifts everything that follows.
Builder _sleigh(std::int64_t seed) {
    pyrandom::PyRandom rng(seed);
    Builder b(seed);
    for (double sx : {-1.0, 1.0}) {
        const double x = sx * 0.52;
        b.box("metal", x - 0.04, x + 0.04, -1.3, 1.5, 0, 0.09, GOLD);
        // This box and the next overlap the one before and climb in steps, 0.09 to 0.3 and then
        // 0.28 to 0.5, to suggest the runner's upturned tip.
        b.box("metal", x - 0.04, x + 0.04, 1.4, 1.6, 0.09, 0.3, GOLD);
        b.box("metal", x - 0.04, x + 0.04, 1.55, 1.75, 0.28, 0.5, GOLD);
        for (double fy : {-0.8, 0.8}) b.box("metal", sx * 0.5 - 0.03, sx * 0.5 + 0.03, fy - 0.03, fy + 0.03, 0.09, 0.32, GOLD);
        b.box("plain", sx * 0.55 - 0.05, sx * 0.55 + 0.05, -1.1, 1.1, 0.34, 0.85, RED);
        b.box("metal", sx * 0.55 - 0.06, sx * 0.55 + 0.06, -1.15, 1.2, 0.82, 0.88, GOLD);
    }
    b.box("plain", -0.55, 0.55, -1.1, 1.15, 0.3, 0.36, RED);
    b.box("plain", -0.6, 0.6, -1.15, -1.0, 0.34, 1.25, RED);
    b.box("metal", -0.62, 0.62, -1.17, -1.0, 1.2, 1.28, GOLD);
    b.box("plain", -0.55, 0.55, 1.05, 1.2, 0.34, 0.95, RED);
    b.box("plain", -0.55, 0.55, 1.18, 1.32, 0.5, 1.05, RED);
    const Colour coat{0.8, 0.05, 0.08}, white{0.98, 0.98, 0.98};
    b.blob("plain", 0, -0.35, 0.95, 0.38, 0.34, 0.42, coat, round(0.02, 10, 7));
    b.box("plain", -0.38, 0.38, -0.5, -0.2, 0.9, 0.98, {0.06, 0.05, 0.05});
    b.box("metal", -0.06, 0.06, -0.52, -0.48, 0.89, 0.99, GOLD);
    b.blob("plain", 0, -0.3, 1.52, 0.17, 0.16, 0.17, {0.95, 0.72, 0.62}, round(0, 10, 7));
    b.blob("plain", 0, -0.2, 1.38, 0.2, 0.17, 0.2, white, round(0.05, 10, 7));
    b.blob("plain", 0, -0.17, 1.51, 0.05, 0.04, 0.04, {0.95, 0.6, 0.55}, round(0, 6, 4));
    // Profile pairs are radius and height above the base, so the hat narrows from 0.19 at z = 1.64
    // to 0.02 at z = 1.90, where the bobble sits slightly behind its axis.
    b.lathe("plain", 0, -0.3, 1.64, {{0.19, 0}, {0.15, 0.1}, {0.08, 0.2}, {0.02, 0.26}}, coat, {10, false});
    b.lathe("plain", 0, -0.3, 1.62, {{0.2, 0}, {0.2, 0.05}}, white, {10, false});
    b.blob("plain", 0, -0.42, 1.88, 0.05, 0.05, 0.05, white, round(0.1, 6, 4));
    for (double sx : {-1.0, 1.0}) {
        b.box("plain", sx * 0.4 - 0.07, sx * 0.4 + 0.07, -0.3, 0.55, 1.0, 1.2, coat);
        b.box("plain", sx * 0.4 - 0.05, sx * 0.4 + 0.05, 0.5, 0.7, 1.05, 1.2, {0.05, 0.05, 0.05});
    }
    b.blob("plain", 0, -0.85, 0.7, 0.42, 0.28, 0.4, {0.5, 0.33, 0.18}, round(0.08, 10, 6));
    const Colour parcels[] = {{0.8, 0.1, 0.1}, {0.1, 0.4, 0.8}, {0.95, 0.8, 0.2},
                              {0.15, 0.6, 0.3}, {0.7, 0.2, 0.7}, {0.95, 0.5, 0.1}};
    // The limit must match the six parcel colours. Taking i modulo 3 staggers the tops at 1.15,
    // 1.21 and 1.27, so they stick out of the sack unevenly.
    for (int i = 0; i < 6; ++i) {
        const double x = rng.uniform(-0.28, 0.28);
        b.box("plain", x - 0.07, x + 0.07, -0.95, -0.8, 1.0 + 0.05 * (i % 3), 1.15 + 0.06 * (i % 3), parcels[i]);
    }
    // The trail runs back from y = -1.6 to -10.84 while its spread grows from 0.12 to 1.605. Alpha
    // falls from 1 to 0.175; at this rate it reaches zero at i = 40, which bounds the count.
    for (int i = 0; i < 34; ++i) {
        const double y = -1.6 - 0.28 * i, spread = 0.12 + 0.045 * i;
        // Each draw has its own statement, which fixes the order x, z, size. As arguments of one
        // call their order would be left to the compiler, and the look could change between
        // builds.
        const double x = rng.uniform(-spread, spread);
        const double z = 0.5 + rng.uniform(-spread, spread);
        const double s = rng.uniform(0.05, 0.12);
        b.box("glow", x - s, x + s, y - s, y + s, z - s, z + s, {1.0, 0.9, 0.5, 1.0 - 0.025 * i});
    }
    return b;
}

// Coordinates are in the root's frame, as build_santa attaches this without an offset. The two
// side lines start at the sleigh's front and end at the crossbar at y = 10.8; a single line then
// runs on to 13.0, inside the leader's body.
Builder _harness() {
    Builder h(9);
    for (double x : {-0.62, 0.62}) h.box("metal", x - 0.015, x + 0.015, 1.3, 10.8, 1.02, 1.05, GOLD);
    h.box("metal", -0.62, 0.62, 10.8, 10.85, 1.02, 1.05, GOLD);
    h.box("metal", -0.015, 0.015, 10.8, 13.0, 1.02, 1.05, GOLD);
    return h;
}

Model build_santa(const TexFn& tex) {
    view3d::Node root("santa train");
    std::vector<std::pair<view3d::Node, double>> bobs;
    as_node(_sleigh(3), "sleigh", tex).reparent_to(root);
    // Seeds 20 to 28 give the deer differing tints.
    for (int i = 0; i < 9; ++i) {
        view3d::Node n = as_node(_reindeer(i == 8, 20 + i), "reindeer", tex);
        n.reparent_to(root);
        n.set_pos({TEAM_SLOTS[size_t(i)][0], TEAM_SLOTS[size_t(i)][1], 0});
        // Only the deer get an entry here, with offsets from 0 to 5.6 that are all different. The
        // sleigh and harness hang from the root without one.
        bobs.emplace_back(n, 0.7 * i);
    }
    as_node(_harness(), "harness", tex).reparent_to(root);
    return Model(root, bobs);
}

// Here z = 0 is the broomstick's axis, not the ground, so the leg reaches below zero. Random
// values come from the builder's own b.rng.
Builder _witch() {
    Builder b(41);
    b.box("wood", -0.03, 0.03, -1.0, 1.2, -0.03, 0.03, {0.4, 0.27, 0.15});
    // Six slabs, each 0.12 long, continue the stick from y = -1.0 back to -1.72, their half width
    // growing from 0.05 to 0.275 to form the flared brush.
    for (int i = 0; i < 6; ++i) {
        const double w = 0.05 + 0.045 * i;
        b.box("plain", -w, w, -1.0 - 0.12 * (i + 1), -1.0 - 0.12 * i, -0.9 * w, 0.9 * w,
              props::vary({0.8, 0.68, 0.3}, b.rng, 0.06));
    }
    b.box("plain", -0.06, 0.06, -1.04, -0.96, -0.06, 0.06, {0.3, 0.2, 0.1});
    b.lathe("plain", 0, 0.05, 0.08, {{0.2, 0}, {0.17, 0.2}, {0.2, 0.42}, {0.12, 0.55}}, BLACK, {10, true});
    b.blob("plain", 0, 0.05, 0.62, 0.2, 0.15, 0.22, BLACK, round(0.02, 10, 7));
    b.box("plain", -0.2, -0.1, 0.0, 0.12, -0.5, 0.2, BLACK);
    b.box("plain", -0.24, -0.1, 0.0, 0.2, -0.6, -0.48, {0.15, 0.1, 0.08});
    b.box("plain", 0.0, 0.18, 0.15, 0.7, 0.5, 0.58, BLACK);
    b.blob("plain", 0, 0.12, 1.0, 0.13, 0.13, 0.14, {0.45, 0.72, 0.35}, round(0.01, 10, 7));
    b.box("plain", -0.02, 0.02, 0.22, 0.5, 0.95, 1.0, {0.4, 0.66, 0.3});
    b.box("plain", -0.02, 0.02, 0.45, 0.52, 0.88, 0.97, {0.4, 0.66, 0.3});
    b.lathe("plain", 0, 0.12, 1.1, {{0.34, 0}, {0.3, 0.03}, {0.14, 0.05}}, BLACK, {12, true});
    struct Cone {
        double r, h2, dy;
    };
    // Running base height for the stacked cones: 1.12, 1.30, 1.48, 1.63, ending at 1.75. The list
    // must stay in bottom-to-top order, and the growing negative dy bends the hat's tip backwards.
    double z0 = 1.12;
    for (const Cone& c : {Cone{0.14, 0.18, 0.0}, Cone{0.1, 0.18, -0.05}, Cone{0.06, 0.15, -0.14}, Cone{0.03, 0.12, -0.25}}) {
        b.lathe("plain", 0, 0.12 + c.dy, z0, {{c.r, 0}, {0.6 * c.r, c.h2}}, BLACK, {8, false});
        z0 += c.h2;
    }
    b.lathe("plain", 0, 0.12, 1.14, {{0.145, 0}, {0.145, 0.06}}, {0.45, 0.1, 0.5}, {10, false});
    // Strands are 0.03 wide at a pitch of 0.04, leaving thin gaps. The modulo terms vary their
    // length and height so the hair does not read as one slab.
    for (int i = 0; i < 7; ++i) {
        const double x = (i - 3) * 0.04;
        b.box("plain", x - 0.015, x + 0.015, -0.45 - 0.1 * (i % 3), 0.1, 0.96 + 0.03 * (i % 2), 1.0 + 0.04 * (i % 2),
              {0.15, 0.3, 0.12});
    }
    b.poly("plain", {{0, 0, 0.8}, {0, -1.2, 1.0}, {0, -1.0, 0.55}, {0, -0.05, 0.3}}, {0.32, 0.06, 0.42});
    b.poly("plain", {{0, 0.05, 0.75}, {0.12, -0.9, 0.8}, {0, -0.9, 0.5}}, {0.26, 0.05, 0.36});
    b.blob("plain", 0, -0.65, 0.22, 0.12, 0.17, 0.14, BLACK, round(0.02, 8, 6));
    b.blob("plain", 0, -0.55, 0.38, 0.08, 0.08, 0.08, BLACK, round(0.0, 8, 5));
    for (double sx : {-1.0, 1.0}) {
        b.box("plain", 0.05 * sx - 0.015, 0.05 * sx + 0.015, -0.55, -0.52, 0.42, 0.5, BLACK);
        // The eyes sit at the very front of the head blob, whose surface reaches y = -0.47;
        // farther back they would be hidden inside it.
        b.box("glow", 0.035 * sx - 0.01, 0.035 * sx + 0.01, -0.48, -0.47, 0.37, 0.4, {0.4, 1.0, 0.3, 1});
    }
    b.box("plain", -0.03, 0.03, -0.9, -0.74, 0.2, 0.24, BLACK);
    // Same scheme as the sleigh's trail: alpha ends at 0.13 for i = 29 and would go negative from
    // i = 34.
    for (int i = 0; i < 30; ++i) {
        const double y = -2.4 - 0.18 * i, sp = 0.06 + 0.03 * i;
        const double x = b.rng.uniform(-sp, sp);
        const double z = b.rng.uniform(-sp, sp);
        const double s = b.rng.uniform(0.03, 0.08);
        b.box("glow", x - s, x + s, y - s, y + s, z - s, z + s, {0.4, 1.0, 0.4, 1.0 - 0.03 * i});
    }
    return b;
}

Model build_witch(const TexFn& tex) {
    view3d::Node root("witch");
    // The whole figure, trail included, is one node, so its single entry moves everything
    // together.
    view3d::Node n = as_node(_witch(), "witch", tex);
    n.reparent_to(root);
    return Model(root, {{n, 0.0}});
}

}  // namespace holiday_fx
