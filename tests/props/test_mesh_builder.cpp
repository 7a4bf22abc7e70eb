/*
 * Checks the meshes that Builder makes: vertex and triangle counts, positions, normals, texture
 * coordinates and use of random numbers. Shapes are added under a material name and gathered in
 * one Part for each name, which the tests read back by vertex index. Many of those indices rest on
 * a fixed layout, four vertices to a quad in drawing order, so changing that order breaks them.
 * Blobs draw from the builder's own generator and vary from the one it is given, so draws are
 * checked against a second generator with the same seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "props/props.h"
#include "tests/support/mesh_bounds.h"

using props::Builder;
using props::Colour;
using props::Vec3;

namespace {

const Colour kGrey{0.5, 0.5, 0.5};

void expect_vec(const std::array<float, 3>& got, Vec3 want, const char* what) {
    EXPECT_NEAR(got[0], want.x, 1e-6) << what;
    EXPECT_NEAR(got[1], want.y, 1e-6) << what;
    EXPECT_NEAR(got[2], want.z, 1e-6) << what;
}


}  // namespace

TEST(MeshBuilder, writes_the_vertex_and_triangle_counts_of_each_shape) {
    const props::Profile three = {{0.3, 0}, {0.4, 0.5}, {0.2, 1.0}};
    struct Case {
        const char* what;
        std::function<void(Builder&)> fill;
        size_t verts, tris;
    };
    // Quads take four vertices and two triangles each. A box has five faces by default, without
    // the bottom: 20 and 10. A lathe has 16 segments, so 64 vertices for each band between two
    // profile points, and its cap adds 16 + 2 vertices and 16 triangles unless the profile ends at
    // radius 0. A blob has 12 by 8 quads, so 384 and 192. A polygon of n points gives n - 2
    // triangles.
    const Case cases[] = {
        {"box", [](Builder& b) { b.box("m", 0, 1, 0, 1, 0, 1, kGrey); }, 20, 10},
        {"box with bottom", [](Builder& b) { b.box("m", 0, 1, 0, 1, 0, 1, kGrey, {.bottom = true}); }, 24, 12},
        {"front and top only",
         [](Builder& b) { b.box("m", 0, 1, 0, 1, 0, 1, kGrey, {.back = false, .sides = false}); }, 8, 4},
        {"card", [](Builder& b) { b.card("m", 0, 0, 0, 1, 1, kGrey); }, 4, 2},
        {"lathe of three points", [&](Builder& b) { b.lathe("m", 0, 0, 0, three, kGrey); }, 64 * 2 + 18,
         32 * 2 + 16},
        {"lathe without cap", [&](Builder& b) { b.lathe("m", 0, 0, 0, three, kGrey, {.cap = false}); }, 128, 64},
        {"lathe closing in a point",
         [](Builder& b) { b.lathe("m", 0, 0, 0, {{0.3, 0}, {0.0, 1.0}}, kGrey); }, 64, 32},
        {"lathe of one point", [](Builder& b) { b.lathe("m", 0, 0, 0, {{0.3, 0}}, kGrey); }, 18, 16},
        {"lathe of 8 segments", [&](Builder& b) { b.lathe("m", 0, 0, 0, three, kGrey, {.segs = 8}); },
         32 * 2 + 10, 16 * 2 + 8},
        {"blob", [](Builder& b) { b.blob("m", 0, 0, 0, 1, 1, 1, kGrey); }, 384, 192},
        {"small blob", [](Builder& b) { b.blob("m", 0, 0, 0, 1, 1, 1, kGrey, {.segs = 6, .rings = 4}); }, 96,
         48},
        {"blob of no rings", [](Builder& b) { b.blob("m", 0, 0, 0, 1, 1, 1, kGrey, {.rings = 0}); }, 0, 0},
        {"triangle", [](Builder& b) { b.poly("m", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, kGrey); }, 3, 1},
        {"pentagon",
         [](Builder& b) { b.poly("m", {{0, 0, 0}, {1, 0, 0}, {1.3, 1, 0}, {0.5, 1.6, 0}, {-0.3, 1, 0}}, kGrey); },
         5, 3},
    };
    for (const auto& c : cases) {
        Builder b;
        c.fill(b);
        ASSERT_EQ(b.parts.size(), 1u) << c.what;
        const props::Part& p = b.parts.front();
        EXPECT_EQ(p.count(), c.verts) << c.what;
        EXPECT_EQ(p.tris.size(), c.tris) << c.what;
        for (const auto& t : p.tris)
            for (uint32_t i : t) ASSERT_LT(i, p.count()) << c.what;
    }
}

TEST(MeshBuilder, shares_no_vertex_between_quads_and_numbers_them_in_order) {
    Builder b;
    b.box("m", 0, 1, 0, 1, 0, 1, kGrey);
    const auto& tris = b.parts.front().tris;
    // Each quad is split along the diagonal from its first to its third corner, and the next quad
    // starts four vertices later.
    EXPECT_EQ(tris[0], (std::array<uint32_t, 3>{0, 1, 2}));
    EXPECT_EQ(tris[1], (std::array<uint32_t, 3>{0, 2, 3}));
    EXPECT_EQ(tris[2], (std::array<uint32_t, 3>{4, 5, 6}));
    EXPECT_EQ(tris[3], (std::array<uint32_t, 3>{4, 6, 7}));
}

TEST(MeshBuilder, gives_three_channel_colours_full_alpha) {
    props::Part p("m");
    p.vert({}, {}, {0.5, 0.5, 0.5}, {});
    p.vert({}, {}, {0.5, 0.5, 0.5, 0.25}, {});
    EXPECT_FLOAT_EQ(p.verts[0].c[3], 1.0f);
    EXPECT_FLOAT_EQ(p.verts[1].c[3], 0.25f);
}

TEST(MeshBuilder, box_faces_point_outward_and_textures_repeat_by_size) {
    Builder b;
    b.box("m", 0, 2, -0.5, 0.5, 0, 1, kGrey, {.bottom = true, .uv = 0.5});
    const auto& v = b.parts.front().verts;
    // The faces come in this order, four vertices each: front, back, left, right, top, bottom.
    // Face f therefore starts at vertex 4 * f.
    const Vec3 normals[] = {{0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        expect_vec(v[size_t(f) * 4].n, normals[f], "face normal");
        // Every corner of a face lies on the side its normal points to.
        for (int k = 0; k < 4; ++k) {
            const auto& p = v[size_t(f) * 4 + size_t(k)].p;
            const double along = p[0] * normals[f].x + p[1] * normals[f].y + p[2] * normals[f].z;
            // Each value is the face's distance from the origin along its own normal: the front at
            // y -0.5 with normal -y gives 0.5, the right at x 2 gives 2.0.
            const double face_plane[] = {0.5, 0.5, 0.0, 2.0, 1.0, 0.0};
            EXPECT_NEAR(along, face_plane[f], 1e-6) << "face " << f;
        }
    }
    // The front runs u 0..1 for 2 units at uv 0.5; the top likewise.
    EXPECT_FLOAT_EQ(v[1].uv[0], 1.0f);
    // Vertex 17 is corner 1 of the top, since face 4 starts at 16.
    EXPECT_FLOAT_EQ(v[17].uv[0], 1.0f);
    Builder whole;
    whole.box("m", 0, 2, 0, 1, 0, 1, kGrey);
    EXPECT_FLOAT_EQ(whole.parts.front().verts[1].uv[0], 2.0f);
}

TEST(MeshBuilder, card_spans_across_its_facing) {
    Builder b;
    // The last argument is the facing. A card 2 wide that faces +x spreads along y, from -1 to 1,
    // and rises from its base point.
    b.card("m", 0, 0, 0, 2, 1, kGrey, {1, 0});
    const auto& v = b.parts.front().verts;
    expect_vec(v[0].p, {0, -1, 0}, "bottom left");
    expect_vec(v[1].p, {0, 1, 0}, "bottom right");
    expect_vec(v[2].p, {0, 1, 1}, "top right");
    expect_vec(v[0].n, {1, 0, 0}, "normal");
}

TEST(MeshBuilder, norm_keeps_a_zero_vector) {
    // A zero vector has no length to divide by; it must come back as zero rather than as NaN.
    const Vec3 z = props::norm({0, 0, 0});
    EXPECT_EQ(z.x, 0.0);
    EXPECT_EQ(z.z, 0.0);
    const Vec3 n = props::norm({3, 4, 0});
    EXPECT_DOUBLE_EQ(n.x, 0.6);
    EXPECT_DOUBLE_EQ(n.y, 0.8);
}

TEST(MeshBuilder, vary_draws_once_per_channel_and_stays_in_range) {
    pyrandom::PyRandom rng(3);
    // random.Random(3) moving (0.5, 0.2, 0.9) by up to 0.06.
    const Colour c = props::vary({0.5, 0.2, 0.9, 0.3}, rng);
    EXPECT_DOUBLE_EQ(c.r, 0.468555755251027);
    EXPECT_DOUBLE_EQ(c.g, 0.20530750703551423);
    EXPECT_DOUBLE_EQ(c.b, 0.8843946199857695);
    // The alpha of 0.3 passed in is not kept: the result is opaque.
    EXPECT_EQ(c.a, 1.0);

    pyrandom::PyRandom a(9), b(9);
    // An amount of zero leaves the colour alone but still takes three draws, so switching
    // variation off does not shift later numbers.
    EXPECT_EQ(props::vary({0.25, 0.5, 0.75}, a, 0.0), (Colour{0.25, 0.5, 0.75}));
    for (int i = 0; i < 3; ++i) b.random();
    EXPECT_EQ(a.random(), b.random());

    pyrandom::PyRandom r(1);
    for (int i = 0; i < 200; ++i) {
        // Starting at the ends of the range, about half the moves would leave it, which shows that
        // the result is clamped.
        const Colour hi = props::vary({1, 1, 1}, r, 0.3), lo = props::vary({0, 0, 0}, r, 0.3);
        ASSERT_LE(std::max({hi.r, hi.g, hi.b}), 1.0);
        ASSERT_GE(std::min({lo.r, lo.g, lo.b}), 0.0);
    }
}

TEST(MeshBuilder, keeps_materials_in_first_use_order) {
    Builder b;
    b.box("wood", 0, 1, 0, 1, 0, 1, kGrey);
    b.box("plain", 0, 1, 0, 1, 0, 1, kGrey);
    b.box("wood", 0, 1, 0, 1, 0, 1, kGrey);
    ASSERT_EQ(b.parts.size(), 2u);
    EXPECT_EQ(b.parts[0].name, "wood");
    EXPECT_EQ(b.parts[1].name, "plain");
    EXPECT_EQ(b.parts[0].count(), 40u);
    EXPECT_EQ(&b.part("wood"), &b.parts[0]);
}

TEST(MeshBuilder, lathe_closes_its_bottom_faces_ledges_up_and_wraps_once) {
    Builder b;
    // A disc out from the axis, a wall up, a ledge inward, then a narrow neck.
    b.lathe("m", 1, 2, 0.5, {{0, 0}, {0.5, 0}, {0.5, 1}, {0.3, 1}, {0.3, 1.4}}, kGrey);
    // Each band takes 64 vertices, so the disc starts at 0, the wall at 64 and the ledge at 128.
    const auto& v = b.parts.front().verts;
    expect_vec(v[0].n, {0, 0, -1}, "bottom disc");
    expect_vec(v[64].n, {1, 0, 0}, "wall at angle 0");
    expect_vec(v[128].n, {0, 0, 1}, "ledge");
    expect_vec(v.back().n, {0, 0, 1}, "cap");
    EXPECT_FLOAT_EQ(v[0].uv[0], 0.0f);
    // This is corner 1 of the last of 16 segments. Its u must be 1, not wrap back to 0, or the
    // whole texture would be squeezed backwards into that segment.
    EXPECT_FLOAT_EQ(v[15 * 4 + 1].uv[0], 1.0f);
    const test_support::Box3 bb = test_support::bounds_of(b.parts.front());
    EXPECT_NEAR(bb.x0, 0.5, 1e-6);
    EXPECT_NEAR(bb.x1, 1.5, 1e-6);
    EXPECT_NEAR(bb.y0, 1.5, 1e-6);
    EXPECT_NEAR(bb.z0, 0.5, 1e-6);
    EXPECT_NEAR(bb.z1, 1.9, 1e-6);
}

TEST(MeshBuilder, squashed_lathe_keeps_round_normals) {
    Builder b;
    b.lathe("m", 0, 0, 0, {{1, 0}, {1, 1}}, kGrey, {.segs = 4, .sx = 2.0, .sy = 0.5});
    const auto& v = b.parts.front().verts;
    // Corner 1 of segment 0 is at a quarter turn: on +y, squashed to 0.5, normal still +y.
    expect_vec(v[1].p, {0, 0.5, 0}, "squashed corner");
    expect_vec(v[1].n, {0, 1, 0}, "round normal");
}

TEST(MeshBuilder, lathe_refuses_a_cap_it_cannot_make) {
    Builder b;
    // A cap needs a last profile point and at least one segment. Without a cap an empty profile is
    // allowed and adds nothing.
    EXPECT_THROW(b.lathe("m", 0, 0, 0, {}, kGrey), std::invalid_argument);
    EXPECT_THROW(b.lathe("m", 0, 0, 0, {{1, 0}}, kGrey, {.segs = 0}), std::invalid_argument);
    b.lathe("n", 0, 0, 0, {}, kGrey, {.cap = false});
    EXPECT_EQ(b.part("n").count(), 0u);
}

TEST(MeshBuilder, blob_draws_its_bumps_row_by_row_from_the_builder) {
    Builder b(7);
    b.blob("m", 1, 2, 3, 2, 1, 0.5, kGrey);
    // With 12 quads to a row, quad (i, j) starts at (i * 12 + j) * 4: (2, 3) gives 108 and (7, 5)
    // gives 356.
    const auto& v = b.parts.front().verts;
    // Worked with random.Random(7): the first corner of quads (0, 0), (2, 3) and (7, 5).
    expect_vec(v[0].p, {1.7445694805709966, 2.0, 3.4493874345308977}, "row 1");
    expect_vec(v[108].p, {1.0000000000000002, 2.9523371201162503, 3.197235475551743}, "row 3");
    expect_vec(v[356].p, {0.9999999999999998, 2.0, 2.9620336952192248}, "bottom pole");
    // The next number also pins how many draws the blob took.
    EXPECT_DOUBLE_EQ(b.rng.random(), 0.3692535728947254);
}

TEST(MeshBuilder, smooth_blob_folds_its_underside_and_still_draws) {
    Builder b(4);
    b.blob("m", 0, 0, 0, 1, 1, 1, kGrey, {.rough = 0.0});
    const auto& v = b.parts.front().verts;
    // Corner 3 of the quads of column 0 is point (i, 0): the unit-sphere heights of rows 0..7, and
    // corner 0 of the last row is the bottom pole.
    const double heights[] = {1.0, 0.92388, 0.707107, 0.382683, 0.0, -0.172597, -0.123934, -0.091418, -0.08};
    // The heights below the middle follow -0.23 - 0.15 * h for a sphere height h: the pole at -1
    // comes to -0.08, higher than the row at -0.382683, which comes to -0.1726.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(v[size_t(i) * 48 + 3].p[2], heights[i], 1e-5) << "row " << i;
    EXPECT_NEAR(v[7 * 48].p[2], heights[8], 1e-5);
    pyrandom::PyRandom fresh(4);
    // Nine rows of 12 points each take a draw, both poles included, even though a roughness of
    // zero makes the numbers count for nothing.
    for (int i = 0; i < 9 * 12; ++i) fresh.random();
    EXPECT_EQ(b.rng.random(), fresh.random());

    Builder round(4);
    round.blob("m", 0, 0, 0, 1, 1, 1, kGrey, {.rough = 0.0, .flat_bottom = false});
    EXPECT_NEAR(round.parts.front().verts[7 * 48].p[2], -1.0, 1e-6);
    EXPECT_THROW(round.blob("m", 0, 0, 0, 0, 1, 1, kGrey), std::invalid_argument);
}

TEST(MeshBuilder, poly_turns_its_normal_away_from_the_inside) {
    struct Case {
        const char* what;
        std::vector<Vec3> pts;
        std::optional<Vec3> outward;
        Vec3 normal;
    };
    // The optional point is one on the inside. In the second case the winding gives a normal of
    // -z, which points toward (0.3, 0.3, 0) below the triangle, so it is turned to +z. A point at
    // the mean gives no direction, so nothing turns, and points on a line give a zero normal.
    const Case cases[] = {
        {"counter-clockwise from above", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, std::nullopt, {0, 0, 1}},
        {"clockwise, turned by the inside", {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}}, Vec3{0.3, 0.3, 0}, {0, 0, 1}},
        {"outward at the mean leaves it", {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}}, Vec3{1 / 3.0, 1 / 3.0, 1}, {0, 0, -1}},
        {"points on a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, Vec3{0, 5, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Builder b;
        b.poly("m", c.pts, kGrey, c.outward);
        const auto& p = b.parts.front();
        for (const auto& v : p.verts) expect_vec(v.n, c.normal, c.what);
        // Turning the normal keeps the listed winding.
        EXPECT_EQ(p.tris[0], (std::array<uint32_t, 3>{0, 1, 2})) << c.what;
    }
    Builder b;
    // The third point (1, 4, 5) at scale 0.5 gives u = 1 * 0.5 and v = (4 + 5) * 0.5 = 4.5.
    b.poly("m", {{1, 2, 3}, {1, 4, 3}, {1, 4, 5}}, kGrey, std::nullopt, 0.5);
    EXPECT_FLOAT_EQ(b.parts.front().verts[2].uv[0], 0.5f);
    EXPECT_FLOAT_EQ(b.parts.front().verts[2].uv[1], 4.5f);
    EXPECT_THROW(b.poly("x", {{0, 0, 0}, {1, 0, 0}}, kGrey), std::invalid_argument);
    // The part is created before the points are counted, so it remains after the throw.
    EXPECT_NE(b.find_part("x"), nullptr);
}

TEST(MeshBuilder, same_seed_and_calls_give_the_same_mesh) {
    auto fill = [](int64_t seed) {
        Builder b(seed);
        // The colour is an argument, so its three draws come before those of the blob. The box's
        // colour then depends on all of them.
        b.blob("stone", 0, 0, 0, 1, 1, 1, props::vary(props::STONE, b.rng));
        b.box("wood", 0, 1, 0, 1, 0, 1, props::vary(props::OAK, b.rng));
        return b;
    };
    Builder a = fill(11), again = fill(11), other = fill(12);
    EXPECT_EQ(a.parts[0].verts, again.parts[0].verts);
    EXPECT_EQ(a.parts[1].verts, again.parts[1].verts);
    EXPECT_NE(a.parts[0].verts, other.parts[0].verts);
    EXPECT_NE(a.parts[1].verts[0].c, other.parts[1].verts[0].c);

    // A second blob on the same Builder draws the next numbers.
    Builder two(5);
    two.blob("m", 0, 0, 0, 1, 1, 1, kGrey);
    two.blob("m", 0, 0, 0, 1, 1, 1, kGrey);
    const auto& v = two.parts.front().verts;
    // One blob has 384 vertices, so index 384 is the first corner of the second.
    EXPECT_NE(v[0], v[384]);
}
