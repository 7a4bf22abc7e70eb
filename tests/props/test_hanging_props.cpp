// The wall-face frame, placing hanging records, every hanging kind on every face, the clock's hands,
// the wall lights' flames, barrier tiles and the stand-alone light, cave and grass props.
#include <gtest/gtest.h>

#include <cmath>

#include "props/fixtures.h"
#include "props/hanging_props.h"
#include "props/hangings.h"
#include "tests/support/same_geometry.h"

namespace {

using props::Builder;
using props::Colour;
using props::Vec3;
using props::WallFace;

// Points worked out in doubles are held to 1e-9; callers that read mesh vertices pass 1e-6,
// because those are stored as floats.
void expect_vec(Vec3 got, Vec3 want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

using test_support::same_geometry;

// Each test starts from the stock makers. Several tests replace one with a lambda that captures
// local variables by reference, so the tables must be emptied again afterwards, or they would keep
// makers that point at variables already gone.
class HangingProps : public ::testing::Test {
  protected:
    void SetUp() override {
        props::clear_tables();
        props::register_hangings();
    }
    void TearDown() override { props::clear_tables(); }
};

TEST(WallFaceFrame, maps_local_points_onto_each_face_of_a_tile) {
    struct Case {
        const char* face;
        Vec3 want;
    };
    // The arguments of pt run across the face, out from it and up. The south face of tile (4, 7)
    // has its origin at (4, 6.5), so 0.2 across gives x 4.2, 0.05 out gives y 6.45 and 0.1 up from
    // 1.9 gives z 2.0. Across runs toward -x on the north face, +y on the east and -y on the west.
    for (const Case& c : {Case{"s", {4.2, 6.45, 2.0}}, Case{"n", {3.8, 7.55, 2.0}}, Case{"e", {4.55, 7.2, 2.0}},
                          Case{"w", {3.45, 6.8, 2.0}}}) {
        SCOPED_TRACE(c.face);
        const WallFace w(nullptr, 4, 7, c.face, 1.9);
        expect_vec(w.pt(0.2, 0.05, 0.1), c.want);
    }
    expect_vec(WallFace(nullptr, 4, 7, "s", 1.9).pt(0, 0, 0), {4, 6.5, 1.9});
    EXPECT_THROW(WallFace(nullptr, 4, 7, "N", 1.9), std::invalid_argument);
    // A frame without a builder can still work out points, but drawing with it must throw rather
    // than follow the null pointer.
    WallFace bare(nullptr, 0, 0, "s", 1);
    EXPECT_THROW(bare.box("plain", 0, 1, 0, 1, 0, 1, props::IRON), std::logic_error);
}

TEST(WallFaceFrame, boxes_sort_their_corners_and_leave_out_the_map_north_face) {
    Builder a, b;
    // Both boxes name the same corners, in opposite orders. The meshes can only be equal if each
    // pair is sorted before the faces are laid.
    WallFace(&a, 2, 3, "e", 1).box("plain", 0.1, -0.1, 0.05, 0, 0.2, -0.2, props::IRON);
    WallFace(&b, 2, 3, "e", 1).box("plain", -0.1, 0.1, 0, 0.05, -0.2, 0.2, props::IRON);
    EXPECT_TRUE(same_geometry(a, b));
    // On a north face the left-out face is the one toward the viewer; on a south face the wall side.
    for (const char* face : {"n", "s"}) {
        SCOPED_TRACE(face);
        Builder k;
        WallFace(&k, 0, 0, face, 1).box("plain", -0.1, 0.1, 0, 0.05, -0.1, 0.1, props::IRON);
        // Map north is +y, so a normal with y near 1 marks the left-out face and one near -1 the
        // face that must stay.
        bool north_face = false, south_face = false;
        for (const auto& v : k.part("plain").verts) {
            north_face |= v.n[1] > 0.5;
            south_face |= v.n[1] < -0.5;
        }
        EXPECT_FALSE(north_face);
        EXPECT_TRUE(south_face);
    }
}

TEST(WallFaceFrame, ellipses_and_bars_lie_flat_at_their_distance) {
    Builder b;
    WallFace w(&b, 0, 0, "s", 0);
    // The first rim point lies at angle zero: x is the centre 0.1 plus the half-width 0.3, and y
    // is the wall at -0.5 less the distance 0.05. A polygon of 28 points fans into 28 - 2 = 26
    // triangles.
    w.ellipse("plain", 0.1, 0.2, 0.3, 0.4, 0.05, props::BRASS);
    const props::Part& p = b.part("plain");
    ASSERT_EQ(p.verts.size(), 28u);
    EXPECT_EQ(p.tris.size(), 26u);
    expect_vec({p.verts[0].p[0], p.verts[0].p[1], p.verts[0].p[2]}, {0.4, -0.55, 0.2}, 1e-6);
    EXPECT_FLOAT_EQ(p.verts[0].n[1], -1.0f);

    Builder s;
    WallFace(&s, 0, 0, "s", 0).bar("plain", 0, 0, 0, 1, 0.1, 0, props::IRON);
    const float want[4][2] = {{0.05f, 0}, {-0.05f, 0}, {-0.05f, 1}, {0.05f, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(s.part("plain").verts[size_t(i)].p[0], want[i][0], 1e-6);
        EXPECT_NEAR(s.part("plain").verts[size_t(i)].p[2], want[i][1], 1e-6);
    }
    Builder z;
    WallFace(&z, 0, 0, "s", 0).bar("plain", 0, 0, 0, 0, 0.1, 0, props::IRON);  // no length, no failure
    EXPECT_EQ(z.part("plain").verts.size(), 4u);
}

TEST_F(HangingProps, seed_colour_and_height_come_from_the_tile_and_record) {
    struct Seen {
        std::string colour;
        int64_t seed;
        double ox, oy, zc;
    } seen{};
    // This maker replaces the tapestry's and only notes what it is handed. `seen` holds the latest
    // call, so read it before the next add_hanging.
    props::register_hanging("tapestry", 1.9, [&](WallFace& w, const std::string& colour, int64_t seed) {
        seen = {colour, seed, w.ox, w.oy, w.zc};
    });
    struct Case {
        int x, y;
        Json record;
        const char* colour;
        double zc;
    };
    // A colour counts only when it matches exactly: "Red" gives red on tile (0, 0) because that is
    // the tile's own pick, and black on (1, 0) for the same reason. A height may be a number or
    // numeric text; "tall" and null fall back to the registered 1.9, while 0 is a real height, not
    // a missing one.
    const Case cases[] = {
        {0, 0, {}, "red", 1.9},
        {1, 0, {}, "black", 1.9},
        {0, 1, {}, "black", 1.9},
        {-1, 0, {}, "blue", 1.9},
        {1, 1, {}, "red", 1.9},
        {3, 5, {}, "gold", 1.9},
        {-2, -3, {}, "blue", 1.9},
        {0, 0, {{"colour", "Red"}}, "red", 1.9},
        {1, 0, {{"colour", "Red"}}, "black", 1.9},
        {1, 0, {{"colour", "green"}}, "green", 1.9},
        {0, 0, {{"height", 2.4}}, "red", 2.4},
        {0, 0, {{"height", "2.4"}}, "red", 2.4},
        {0, 0, {{"height", "tall"}}, "red", 1.9},
        {0, 0, {{"height", 0}}, "red", 0.0},
        {0, 0, {{"height", nullptr}}, "red", 1.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.dump() + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        Json d = c.record.is_null() ? Json::object() : c.record;
        d["type"] = "tapestry";
        Builder b;
        props::add_hanging(b, d, c.x, c.y, "s");
        EXPECT_EQ(seen.colour, c.colour);
        EXPECT_EQ(seen.seed, props::hanging_seed(c.x, c.y));
        EXPECT_DOUBLE_EQ(seen.zc, c.zc);
    }
    EXPECT_LT(props::hanging_seed(-1, 0), 0);
    EXPECT_GT(props::hanging_seed(-2, -3), 0);
    Builder b;
    props::add_hanging(b, {{"type", "tapestry"}}, 10, 2, "e");
    EXPECT_DOUBLE_EQ(seen.ox, 10.5);
    EXPECT_DOUBLE_EQ(seen.oy, 2.0);
    EXPECT_THROW(props::add_hanging(b, {{"type", "tapestry"}, {"colour", Json::array()}}, 0, 0, "s"),
                 std::invalid_argument);
}

TEST_F(HangingProps, the_flame_colour_is_the_records_while_its_maker_runs_and_is_put_back) {
    std::optional<Colour> during;
    // The maker throws on purpose after noting the colour, so add_hanging is left by an exception.
    // The earlier colour must come back on that path too, or later flames on this builder would
    // burn blue.
    props::register_hanging("torch", 2.0, [&](WallFace& w, const std::string&, int64_t) {
        during = w.b->flame_colour;
        throw std::runtime_error("broken torch");
    });
    Builder b;
    b.flame_colour = Colour{0.1, 0.2, 0.3};
    EXPECT_THROW(props::add_hanging(b, {{"type", "torch"}, {"flame", "blue"}}, 0, 0, "s"), std::runtime_error);
    EXPECT_EQ(b.flame_colour, (Colour{0.1, 0.2, 0.3}));
    const auto blue = fixtures::flame_rgb("blue");
    EXPECT_EQ(during, (Colour{blue[0], blue[1], blue[2]}));

    props::clear_tables();
    EXPECT_THROW(props::add_hanging(b, {{"type", "clock"}, {"height", 2}}, 0, 0, "s"), std::out_of_range);
    EXPECT_EQ(b.flame_colour, (Colour{0.1, 0.2, 0.3}));
}

TEST_F(HangingProps, cobwebs_take_the_maker_of_their_side) {
    std::string drawn;
    // The maker registered under the plain name must not run, since no case expects "table". Only
    // the number -1 picks the left maker; a missing side and the text "-1" both go right.
    props::register_hanging("web", 3.3, [&](WallFace&, const std::string&, int64_t) { drawn = "table"; });
    props::set_web_makers({{1, [&](WallFace&, const std::string&, int64_t) { drawn = "right"; }},
                           {-1, [&](WallFace&, const std::string&, int64_t) { drawn = "left"; }}});
    struct Case {
        Json side;
        const char* maker;
    };
    for (const Case& c : {Case{-1, "left"}, Case{1, "right"}, Case{nullptr, "right"}, Case{"-1", "right"}}) {
        Json d = {{"type", "web"}};
        if (!c.side.is_null()) d["side"] = c.side;
        Builder b;
        props::add_hanging(b, d, 0, 0, "s");
        EXPECT_EQ(drawn, c.maker) << c.side.dump();
    }
}

// Every kind in front of its wall face, within its tile's width, the same for the same record.
TEST_F(HangingProps, every_kind_builds_in_front_of_the_face_the_record_names) {
    const std::array<int, 4> bounds{0, 20, 0, 20};
    auto wall_row = [](int, int y) { return y == 5; };  // a wall running east-west at y = 5
    for (const auto& [kind, label] : hangings::KINDS) {
        // The empty string stands for a record that names no face. Tile (7, 5) is then open to
        // both south and north, and the south is tried first, so "s" is expected.
        for (const char* face : {"n", "s", "e", "w", ""}) {
            for (const Json& colour : {Json(), Json("purple")}) {
                SCOPED_TRACE(kind + " face '" + face + "' " + colour.dump());
                Json d = {{"type", kind}, {"coords", {7, 5}}};
                if (*face) d["face"] = face;
                if (!colour.is_null()) d["colour"] = colour;
                const std::string side = hangings::resolve_face(d, bounds, wall_row);
                EXPECT_EQ(side, *face ? face : "s");
                Builder a, b;
                props::add_hanging(a, d, 7, 5, side);
                props::add_hanging(b, d, 7, 5, side);
                ASSERT_GT(a.triangle_count(), 0u);
                EXPECT_TRUE(same_geometry(a, b));
                EXPECT_EQ(a.fsrc.size(), b.fsrc.size());
                // Projecting a vertex, taken from the face's origin, on the outward vector gives
                // its distance from the wall; projecting it on rx, ry gives its place across the
                // tile.
                const auto [fx, fy] = hangings::FACE_VEC.at(side);
                const WallFace w(nullptr, 7, 5, side, 0);
                double out_max = 0;
                for (const auto& part : a.parts)
                    for (const auto& v : part.verts) {
                        if (part.name == "glow") continue;  // a flame's halo may reach into the wall
                        const double out = (v.p[0] - w.ox) * fx + (v.p[1] - w.oy) * fy;
                        const double across = (v.p[0] - w.ox) * w.rx + (v.p[1] - w.oy) * w.ry;
                        EXPECT_GE(out, -1e-5);
                        EXPECT_LE(std::abs(across), 0.5 + 1e-5);
                        out_max = std::max(out_max, out);
                    }
                EXPECT_LE(out_max, 0.4);
            }
        }
    }
}

TEST_F(HangingProps, cloth_takes_its_colour_pictures_their_seed) {
    auto build = [](const char* kind, const char* colour, int x) {
        Builder b;
        props::add_hanging(b, {{"type", kind}, {"colour", colour}}, x, 0, "s");
        return b;
    };
    // The same pieces, `a` lying dx further east than `b`.
    auto moved = [](const Builder& a, const Builder& b, double dx) {
        if (a.parts.size() != b.parts.size()) return false;
        for (size_t i = 0; i < a.parts.size(); ++i) {
            // Only x needs a tolerance, because subtracting dx from floats rounds; y, z and colour
            // are untouched by the move and must match exactly.
            const auto &pa = a.parts[i].verts, &pb = b.parts[i].verts;
            if (pa.size() != pb.size()) return false;
            for (size_t k = 0; k < pa.size(); ++k)
                if (std::abs(pa[k].p[0] - dx - pb[k].p[0]) > 1e-5 || pa[k].p[1] != pb[k].p[1] ||
                    pa[k].p[2] != pb[k].p[2] || pa[k].c != pb[k].c)
                    return false;
        }
        return true;
    };
    for (const char* kind : {"tapestry", "banner", "crest"}) {
        SCOPED_TRACE(kind);
        // Another tile, another seed: the same cloth, moved.
        EXPECT_TRUE(moved(build(kind, "red", 4), build(kind, "red", 1), 3));
        EXPECT_FALSE(same_geometry(build(kind, "red", 1), build(kind, "blue", 1)));
    }
    bool differs = false;
    // Two seeds may happen to give the same picture, so one differing tile out of the seven is
    // enough.
    for (int x = 1; x < 8; ++x)
        differs |= !moved(build("painting", "red", x), build("painting", "red", 0), x);
    EXPECT_TRUE(differs);
    // The mirror's frame reads only whether the seed is odd, a negative odd seed included.
    for (int x : {1, -1, 2}) {
        SCOPED_TRACE(x);
        const Builder m = build("mirror", "red", x);
        const auto& rim = m.parts.front().verts.front().c;
        // In C++ the remainder of a negative odd number is -1, so the check must be != 0;
        // comparing with 1 would miss negative odd seeds.
        const Colour want = props::hanging_seed(x, 0) % 2 != 0 ? props::BRASS : props::EBONY;
        EXPECT_FLOAT_EQ(rim[0], float(want.r));
    }
}

TEST_F(HangingProps, a_painting_is_by_night_or_by_day_as_its_second_draw_says) {
    for (int x = 0; x < 12; ++x) {
        // A twin generator with the tile's seed replays the painting's draws: the first is
        // skipped, the second means night below 0.35, the third a building below 0.6. A draw added
        // ahead of these in the painting would shift both choices.
        pyrandom::PyRandom rng(props::hanging_seed(x, 0));
        rng.random();
        const bool night = rng.random() < 0.35;
        const bool building = rng.random() < 0.6;
        Builder b;
        props::add_hanging(b, {{"type", "painting"}}, x, 0, "s");
        bool moon = false, sun = false, roof = false;
        for (const auto& v : b.part("plain").verts) {
            // Moon, sun and roof are recognised by two channels of their vertex colour, so
            // repainting one means changing these numbers too.
            moon |= std::abs(v.c[0] - 0.95f) < 1e-6 && std::abs(v.c[2] - 0.8f) < 1e-6;
            sun |= std::abs(v.c[0] - 0.98f) < 1e-6 && std::abs(v.c[2] - 0.35f) < 1e-6;
            roof |= std::abs(v.c[0] - 0.45f) < 1e-6 && std::abs(v.c[1] - 0.12f) < 1e-6;
        }
        EXPECT_EQ(moon, night) << x;
        EXPECT_EQ(sun, !night) << x;
        EXPECT_EQ(roof, building) << x;
    }
}

TEST_F(HangingProps, a_window_puts_only_white_glass_in_the_window_material) {
    Builder b;
    props::add_hanging(b, {{"type", "window"}}, 0, 0, "s");
    const props::Part* glass = b.find_part("window");
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->tris.size(), 2u);
    for (const auto& v : glass->verts) EXPECT_EQ(v.c, (std::array<float, 4>{1, 1, 1, 1}));
}

TEST(ClockHand, points_up_from_its_pivot_in_front_of_it) {
    // The hand is 0.018 wide, so its edges lie 0.009 to either side of the pivot. It reaches 0.035
    // below the pivot and narrows from z 0.162 to one tip at its length of 0.18.
    const Builder b = props::clock_hand(0.18, 0.018, 0.06);
    ASSERT_EQ(b.parts.size(), 1u);
    const props::Part& p = b.parts.front();
    EXPECT_EQ(p.name, "plain");
    const float want[5][3] = {{-0.009f, -0.06f, -0.035f}, {0.009f, -0.06f, -0.035f}, {0.009f, -0.06f, 0.162f},
                              {0, -0.06f, 0.18f}, {-0.009f, -0.06f, 0.162f}};
    ASSERT_EQ(p.verts.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(p.verts[i].p[k], want[i][k], 1e-6);
    EXPECT_EQ(p.tris.size(), 3u);
}

TEST_F(HangingProps, clock_marks_run_clockwise_seen_from_the_room) {
    // Three o'clock on a north face is toward -x: the right hand of someone north of the wall.
    Builder b;
    props::add_hanging(b, {{"type", "clock"}}, 4, 7, "n");
    std::vector<double> xs;  // the marks are drawn from twelve o'clock on, so three comes before nine
    for (const auto& v : b.part("plain").verts) {
        // Marks lie 0.05 in front of the north face at y 7.5, and those of three and nine o'clock
        // sit at the clock's own height of 2.0. The next check drops what lies near the middle.
        const bool mark = std::abs(v.p[1] - 7.55f) < 1e-4 && std::abs(v.p[2] - 2.0f) < 0.012;
        if (mark && std::abs(v.p[0] - 4.0f) > 0.16) xs.push_back(v.p[0] - 4.0);
    }
    ASSERT_EQ(xs.size(), 8u);  // the three and the nine o'clock marks, four corners each
    for (size_t i = 0; i < 4; ++i) EXPECT_LT(xs[i], -0.16);
    for (size_t i = 4; i < 8; ++i) EXPECT_GT(xs[i], 0.16);
    // An untouched builder gives the number to expect. If a clock drew any, whatever follows it on
    // the same builder would change.
    Builder before;
    const double draw = before.rng.random();
    Builder c;
    props::add_hanging(c, {{"type", "clock"}}, 4, 7, "n");
    EXPECT_EQ(c.rng.random(), draw);  // a clock draws nothing
}

TEST_F(HangingProps, wall_lights_leave_one_flame_source_where_they_burn) {
    struct Case {
        const char* kind;
        Json flame;
        Vec3 at;
        double size;
    };
    // The south face of tile (5, 3) lies at y 2.5, so the torch burns 0.125 and the sconce 0.2 in
    // front of it. A named flame changes neither place nor size.
    for (const Case& c : {Case{"torch", nullptr, {5, 2.375, 2.44}, 3.4}, Case{"sconce", nullptr, {5, 2.3, 2.13}, 2.2},
                          Case{"torch", "blue", {5, 2.375, 2.44}, 3.4}}) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.flame.dump());
        Builder b;
        b.dynamic_flames = true;
        Json d = {{"type", c.kind}};
        if (!c.flame.is_null()) d["flame"] = c.flame;
        props::add_hanging(b, d, 5, 3, "s");
        ASSERT_EQ(b.fsrc.size(), 1u);
        expect_vec({b.fsrc[0].x, b.fsrc[0].y, b.fsrc[0].z}, c.at);
        EXPECT_DOUBLE_EQ(b.fsrc[0].size, c.size);
        const auto rgb = fixtures::flame_rgb(c.flame, c.kind);
        EXPECT_EQ(b.fsrc[0].colour, (Colour{rgb[0], rgb[1], rgb[2]}));
        EXPECT_FALSE(b.flame_colour);
    }
    Builder cards;  // drawn at once: the sconce's crossed cards are 0.11 wide
    props::add_hanging(cards, {{"type", "sconce"}}, 0, 0, "s");
    const props::Part& glow = *cards.find_part("glow");
    EXPECT_NEAR(glow.verts[1].p[0] - glow.verts[0].p[0], 0.11, 1e-6);
}

TEST(Barriers, each_style_fills_its_tile_along_the_row) {
    struct Case {
        const char* style;
        bool along_x;
        double ceiling, top;
    };
    // Bars reach 3.4 but stop at a lower ceiling: 4.2 gives 3.4 and 3.0 gives 3.0. A style with no
    // shape of its own, such as "hatch", becomes a counter 1.08 high.
    for (const Case& c : {Case{"bars", true, 4.2, 3.4}, Case{"bars", false, 3.4, 3.4}, Case{"bars", true, 3.0, 3.0},
                          Case{"table", true, 4.2, 0.8}, Case{"table", true, 2.0, 0.8}, Case{"window", false, 4.2, 3.4},
                          Case{"counter", true, 4.2, 1.08}, Case{"hatch", true, 4.2, 1.08}}) {
        SCOPED_TRACE(std::string(c.style) + (c.along_x ? " along x" : " along y"));
        Builder b;
        props::add_barrier(b, c.style, 3, 8, c.along_x, c.ceiling);
        double lo_a = 9, hi_a = -9, hi_d = -9, top = 0;
        for (const auto& p : b.parts)
            for (const auto& v : p.verts) {
                // `a` runs along the row and `d` across it, both from the tile's centre. A barrier
                // must reach exactly half a tile each way along the row, so that neighbours meet
                // without a gap.
                const double a = c.along_x ? v.p[0] - 3 : v.p[1] - 8, d = c.along_x ? v.p[1] - 8 : v.p[0] - 3;
                lo_a = std::min(lo_a, a), hi_a = std::max(hi_a, a), hi_d = std::max(hi_d, std::abs(d));
                top = std::max(top, double(v.p[2]));
            }
        EXPECT_NEAR(lo_a, -0.5, 1e-6);
        EXPECT_NEAR(hi_a, 0.5, 1e-6);
        EXPECT_LE(hi_d, 0.5 + 1e-6);
        EXPECT_NEAR(top, c.top, 1e-6);
    }
    Builder counter, other;
    props::add_barrier(counter, "counter", 0, 0, true, 4.2);
    props::add_barrier(other, "", 0, 0, true, 4.2);
    EXPECT_TRUE(same_geometry(counter, other));
    // A window has no glass: between sill and head only the jambs and the post stand.
    Builder w;
    props::add_barrier(w, "window", 0, 0, true, 4.2);
    for (const auto& v : w.part("stone").verts) EXPECT_TRUE(v.p[2] <= 1.06f + 1e-6 || v.p[2] >= 2.3f - 1e-6);
}

TEST(StandAloneLights, sconce_and_chandelier_burn_where_they_say) {
    Builder b;
    b.dynamic_flames = true;
    // From the wall point the result lies 0.26 out and 0.25 up, as 1.8 + 0.25 = 2.05. With the
    // last argument set it lies 0.18 out and 0.6 up.
    expect_vec(props::sconce(b, 3.0, 2.5, 1.8, {0, 1}), {3.0, 2.76, 2.05});
    expect_vec(props::sconce(b, 3.0, 2.5, 1.8, {0, 1}, true), {3.0, 2.68, 2.4});
    ASSERT_EQ(b.fsrc.size(), 2u);
    // The returned point is not the flame's own place: the second sconce returns z 2.4, but its
    // flame source lies at 2.2.
    EXPECT_NEAR(b.fsrc[1].z, 2.2, 1e-9);
    Builder c;
    c.dynamic_flames = true;
    expect_vec(props::chandelier(c, 0, 0, 3.0), {0, 0, 3.0});
    ASSERT_EQ(c.fsrc.size(), 8u);
    // The flames stand on a circle of radius 1, the first toward +x, and 0.14 above the returned
    // point, so 3.0 becomes 3.14.
    for (size_t i = 0; i < 8; ++i) {
        const double a = 2 * M_PI * double(i) / 8;
        expect_vec({c.fsrc[i].x, c.fsrc[i].y, c.fsrc[i].z}, {std::cos(a), std::sin(a), 3.14}, 1e-9);
    }
    Builder none;
    none.dynamic_flames = true;
    props::chandelier(none, 0, 0, 3.0, 0);
    EXPECT_TRUE(none.fsrc.empty());
    EXPECT_GT(none.triangle_count(), 0u);
}

TEST(CaveAndGrass, draw_a_fixed_number_of_numbers_from_the_callers_generator) {
    struct Case {
        const char* what;
        int draws;
    };
    for (const Case& c : {Case{"stalactite", 3}, Case{"stalagmite", 3}, Case{"tuft", 18}}) {
        SCOPED_TRACE(c.what);
        // All three generators share a seed. Two build the same prop twice and the third skips the
        // stated number of draws; if its next number equals that of the first, the prop took just
        // that many. Another count would change everything drawn later from the caller's
        // generator.
        pyrandom::PyRandom rng(5), twin(5), ahead(5);
        Builder a, b;
        auto one = [&](Builder& into, pyrandom::PyRandom& r) {
            if (std::string(c.what) == "stalactite") props::stalactite(into, 1, 2, 3.0, 1.0, r);
            if (std::string(c.what) == "stalagmite") props::stalagmite(into, 1, 2, 0.0, 1.2, r);
            if (std::string(c.what) == "tuft") props::grass_tuft(into, 1, 2, 0.0, r);
        };
        one(a, rng);
        one(b, twin);
        EXPECT_TRUE(same_geometry(a, b));
        for (int i = 0; i < c.draws; ++i) ahead.random();
        EXPECT_EQ(rng.random(), ahead.random());
    }
    Builder cone;
    pyrandom::PyRandom rng(1);
    // The stalactite hangs down from z 3.0 by its length of 1.0, so its stone spans 2.0 to 3.0.
    props::stalactite(cone, 0, 0, 3.0, 1.0, rng);
    float lo = 9, hi = 0;
    for (const auto& v : cone.part("stone").verts) lo = std::min(lo, v.p[2]), hi = std::max(hi, v.p[2]);
    EXPECT_NEAR(lo, 2.0, 1e-6);
    EXPECT_NEAR(hi, 3.0, 1e-6);
}

}  // namespace
