// The fixture prop frame and every fixture kind's maker: built at its default size and in variants,
// facing the way its record says, deterministic for a seed, with its flames where they burn.
#include <gtest/gtest.h>

#include <cmath>

#include "props/fixture_props.h"
#include "props/fixtures.h"
#include "props/hangings.h"
#include "tests/support/mesh_bounds.h"
#include "tests/support/same_geometry.h"

namespace {

using fixture_props::make;
using props::Builder;
using props::Colour;
using props::Vec3;

using test_support::same_geometry;

using Bounds = test_support::Box3;
using test_support::bounds_of;

// Counts whole boxes: 40 vertices give 2. A prop without that material counts as 0, so several
// materials can be added up without knowing which of them it uses.
size_t boxes(const Builder& b, const std::string& mat) {
    const props::Part* p = b.find_part(mat);
    return p ? p->verts.size() / 20 : 0;  // a box without its bottom is five faces of four corners
}

// The makers live in tables shared by the whole program, so they are emptied before each test
// fills them and again afterwards, leaving nothing for tests that register something else.
class FixtureProps : public ::testing::Test {
  protected:
    void SetUp() override {
        props::clear_tables();
        fixture_props::register_fixtures();
    }
    void TearDown() override { props::clear_tables(); }
};

// The source counts expected of a kind are the same in all four variants, so neither size nor
// season may add or drop a flame. The last variant also takes a negative seed.
TEST_F(FixtureProps, every_kind_builds_at_its_size_and_in_variants_the_same_for_a_seed) {
    struct Flames {
        const char* kind;
        size_t in_prop, in_flames;
    };
    // A kind missing from this table must have no flames, as both counts start at 0. The piano is
    // the one listed kind whose sources sit in the prop builder instead of the flame builder.
    const Flames burning[] = {{"fireplace", 0, 3}, {"campfire", 0, 3}, {"torch", 0, 2},  {"candle", 0, 1},
                              {"lantern", 0, 1},   {"chandelier", 0, 6}, {"piano", 2, 0}};
    // make throws on a kind without a maker, so once the loop has built each kind in ORDER, equal
    // counts also rule out a maker for a kind ORDER does not list.
    ASSERT_EQ(props::tables().fixture_makers.rows().size(), fixtures::ORDER.size());
    for (const std::string& kind : fixtures::ORDER) {
        const auto [w, d] = fixtures::kind_entry(kind).size;
        size_t in_prop = 0, in_flames = 0;
        for (const Flames& f : burning)
            if (kind == f.kind) in_prop = f.in_prop, in_flames = f.in_flames;
        struct Variant {
            double w, d;
            int64_t seed;
            std::optional<std::string> season;
        };
        for (const Variant& v : {Variant{double(w), double(d), 7, std::nullopt}, Variant{1, 1, 7, std::nullopt},
                                 Variant{3, 2, 99, "christmas"}, Variant{double(w), double(d), -4, "halloween"}}) {
            SCOPED_TRACE(kind + " " + std::to_string(v.w) + "x" + std::to_string(v.d) + " seed " + std::to_string(v.seed));
            auto [b, fl] = make(kind, v.w, v.d, v.seed, "red", std::nullopt, 1.0, Json(), v.season);
            // The second build must match the first, which fails if a maker draws on random
            // numbers that carry over between calls instead of starting from the seed.
            auto [b2, fl2] = make(kind, v.w, v.d, v.seed, "red", std::nullopt, 1.0, Json(), v.season);
            ASSERT_GT(b.triangle_count(), 0u);
            EXPECT_EQ(fl.triangle_count(), 0u);  // the flame builder only collects sources
            EXPECT_TRUE(same_geometry(b, b2));
            EXPECT_EQ(b.fsrc.size(), in_prop);
            EXPECT_EQ(fl.fsrc.size(), in_flames);
            const Bounds o = bounds_of(b);
            // On the floor (lumps resting on it sink a little) and centred across the rectangle.
            EXPECT_GE(o.z0, -0.05);
            // The sum of the edges is twice the middle: a prop from -1.0 to 1.2 gives 0.2 and
            // passes with its middle 0.1 off centre.
            EXPECT_LT(std::abs(o.x0 + o.x1), 0.3);
        }
    }
}

// The prop is built front to -y; turned by HEADING its front faces the record's facing.
TEST_F(FixtureProps, heading_turns_the_front_to_the_records_facing) {
    for (const char* face : {"n", "s", "e", "w"}) {
        SCOPED_TRACE(face);
        const Json d = {{"kind", "throne"}, {"coords", {2, 4, 2, 2}}, {"facing", face}};
        const std::string facing = fixtures::default_face(d, fixtures::kind_of(d), nullptr);
        ASSERT_EQ(facing, face);
        // HEADING is in degrees. At 0 the front vector below stays (0, -1); at 90 it becomes (1,
        // 0).
        const double h = fixture_props::HEADING.at(facing) * M_PI / 180;
        // (0, -1) turned counter-clockwise by h.
        const double fx = std::sin(h), fy = -std::cos(h);
        const auto [wx, wy] = hangings::FACE_VEC.at(facing);
        EXPECT_NEAR(fx, wx, 1e-12);
        EXPECT_NEAR(fy, wy, 1e-12);
    }
    // The throne's runner lies at its front: toward -y in the prop's own frame.
    auto [b, fl] = make("throne", 3, 3, 1);
    const props::Part& plain = b.part("plain");
    // Reads the last vertex of "plain", which is the runner's only while the throne's maker adds
    // the runner to that material last.
    const auto& runner = plain.verts[plain.verts.size() - 1];
    EXPECT_LT(runner.p[1], -0.38f + 1e-6);
}

TEST_F(FixtureProps, make_hands_on_colour_glow_extra_and_fails_on_an_unknown_kind) {
    auto [b, fl] = make("fireplace", 2, 1, 7, std::nullopt, Colour{0.2, 0.5, 1.0}, 2.0);
    auto [b1, fl1] = make("fireplace", 2, 1, 7);
    ASSERT_EQ(fl.fsrc.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(fl.fsrc[i].size, 2 * fl1.fsrc[i].size);
        EXPECT_EQ(fl.fsrc[i].colour, (Colour{0.2, 0.5, 1.0}));
        EXPECT_EQ(fl1.fsrc[i].colour, props::FLAME);
    }
    // The first flame burns in the middle and the others on a ring of radius 0.14: flame 1 of 3
    // stands at 120 degrees, so its x is 0.14 * cos(120) = -0.07. Flame 2 has 0.7 of the full size
    // 3.2, which is 2.24.
    EXPECT_NEAR(fl1.fsrc[1].x, -0.07, 1e-12);
    EXPECT_NEAR(fl1.fsrc[1].y, 0.5 - 0.28 + 0.14 * std::sin(2 * M_PI / 3), 1e-12);
    EXPECT_NEAR(fl1.fsrc[2].z, 0.26, 1e-12);
    EXPECT_DOUBLE_EQ(fl1.fsrc[2].size, 3.2 * 0.7);
    // Null and an empty object both end up as an empty object in both builders, so a maker can
    // look for a key without testing for null first.
    for (const Json& extra : {Json(), Json::object()}) {
        auto [e, ef] = make("statue", 1, 1, 1, std::nullopt, std::nullopt, 1.0, extra);
        EXPECT_EQ(e.extra, Json::object());
        EXPECT_EQ(ef.extra, Json::object());
    }
    const Json holding = {{"holding", {0.9, 0.1, 0.2}}};
    auto [g, gf] = make("statue", 1, 1, 1, std::nullopt, std::nullopt, 1.0, holding);
    EXPECT_EQ(g.extra, holding);
    EXPECT_NE(g.find_part("gem"), nullptr);
    EXPECT_THROW(make("vase", 1, 1, 1), std::out_of_range);
}

// No makers are needed here, so it runs without the FixtureProps setup. Of two flames the second
// sits at 180 degrees: 0.1 to the left of the first, 0.02 higher and 15% smaller, 2.0 * 0.85 =
// 1.7.
TEST(FixtureFrame, flame_clusters_and_shade) {
    struct Case {
        int n;
        std::vector<Vec3> at;
        std::vector<double> size;
    };
    for (const Case& c : {Case{1, {{1, 2, 3}}, {2.0}}, Case{0, {}, {}},
                          Case{2, {{1, 2, 3}, {0.9, 2, 3.02}}, {2.0, 1.7}}}) {
        Builder b;
        b.dynamic_flames = true;
        fixture_props::flames(b, 1, 2, 3, c.n, 2.0, 0.1);
        ASSERT_EQ(b.fsrc.size(), c.at.size());
        for (size_t i = 0; i < c.at.size(); ++i) {
            EXPECT_NEAR(b.fsrc[i].x, c.at[i].x, 1e-12);
            EXPECT_NEAR(b.fsrc[i].y, c.at[i].y, 1e-12);
            EXPECT_NEAR(b.fsrc[i].z, c.at[i].z, 1e-12);
            EXPECT_NEAR(b.fsrc[i].size, c.size[i], 1e-12);
        }
    }
    // 0.7 * 1.5 = 1.05 is capped at 1. The alpha of 0.3 comes out as 1 and not as 0.45, so shading
    // gives an opaque colour.
    const Colour shaded = fixture_props::shade({0.5, 0.6, 0.7, 0.3}, 1.5);
    EXPECT_NEAR(shaded.r, 0.75, 1e-12);
    EXPECT_NEAR(shaded.g, 0.9, 1e-12);
    EXPECT_EQ(shaded.b, 1.0);
    EXPECT_EQ(shaded.a, 1.0);
}

TEST_F(FixtureProps, the_fireplace_dresses_for_the_season_without_changing_its_stone) {
    struct Case {
        std::optional<std::string> season;
        double w;
        size_t boxes;
    };
    // The undressed fireplace has 10 boxes, and an empty season counts as none. Halloween adds 5.
    // Christmas adds 33 at both widths, plus 16 on two tiles or 12 on one.
    for (const Case& c : {Case{std::nullopt, 2, 10}, Case{"", 2, 10}, Case{"halloween", 2, 15},
                          Case{"christmas", 2, 10 + 16 + 33}, Case{"christmas", 1, 10 + 12 + 33}}) {
        SCOPED_TRACE(c.season.value_or("none") + " " + std::to_string(c.w));
        auto [b, fl] = make("fireplace", c.w, 1, 7, std::nullopt, std::nullopt, 1.0, Json(), c.season);
        // Adding up three materials catches a decoration whichever of them it is built in; the
        // vertex comparison below then shows that none of it went into the stone.
        EXPECT_EQ(boxes(b, "stone") + boxes(b, "plain") + boxes(b, "wood"), c.boxes);
        auto [plain, pf] = make("fireplace", c.w, 1, 7);
        EXPECT_EQ(b.part("stone").verts, plain.part("stone").verts);
        EXPECT_EQ(fl.fsrc.size(), 3u);
    }
    auto [small, sf] = make("fireplace", 1, 0.5, 7);
    const Bounds o = bounds_of(small);
    // The prop reaches 0.1 past its rectangle: 0.5 + 0.1 to the side and 0.25 + 0.1 at the back.
    EXPECT_NEAR(o.x1, 0.6, 1e-6);
    EXPECT_NEAR(o.y1, 0.35, 1e-6);
}

TEST_F(FixtureProps, sundial_marks_lie_where_the_shadow_falls_each_hour) {
    auto [b, fl] = make("sundial", 3, 3, 5);
    EXPECT_TRUE(fl.fsrc.empty());
    // The marks are the first faces of "plain", one quad (four corners) per hour from 6 to 18.
    const props::Part& plain = b.part("plain");
    ASSERT_EQ(plain.verts.size(), 13u * 4 + 2 * 4);
    // (ux, uy) is the unit direction from the dial's middle and r0 the radius where the mark
    // starts. Noon points along +y, and hours equally far from noon mirror each other in x.
    struct Mark {
        int hour;
        double ux, uy, r0, width;
    };
    for (const Mark& m : {Mark{12, 0, 1, 0.55, 0.036}, Mark{6, -0.9578, 0.2873, 0.55, 0.036},
                          Mark{18, 0.9578, 0.2873, 0.55, 0.036}, Mark{9, -0.9206, 0.3906, 0.55, 0.036},
                          Mark{11, -0.6532, 0.7572, 0.65, 0.022}, Mark{13, 0.6532, 0.7572, 0.65, 0.022}}) {
        SCOPED_TRACE(m.hour);
        // The marks must be in hour order for this: noon's quad starts at vertex (12 - 6) * 4 =
        // 24. Corners 0 and 3 are the inner end, 1 and 2 the outer, so their midpoints lie on the
        // mark's centre line whatever its width.
        const auto* q = &plain.verts[size_t(m.hour - 6) * 4];
        const double mx = (q[0].p[0] + q[3].p[0]) / 2, my = (q[0].p[1] + q[3].p[1]) / 2;
        const double ex = (q[1].p[0] + q[2].p[0]) / 2, ey = (q[1].p[1] + q[2].p[1]) / 2;
        EXPECT_NEAR(mx, m.ux * m.r0, 2e-4);
        EXPECT_NEAR(my, m.uy * m.r0, 2e-4);
        EXPECT_NEAR(std::hypot(ex, ey), 0.81, 1e-5);
        EXPECT_NEAR(std::hypot(q[0].p[0] - q[3].p[0], q[0].p[1] - q[3].p[1]), m.width, 1e-5);
    }
    // A smaller rectangle and another seed leave the "plain" vertices identical, so the dial is
    // not scaled to its size.
    auto [other, of] = make("sundial", 1, 1, 6);
    EXPECT_EQ(other.part("plain").verts, plain.verts);  // only the pedestal's stone colour differs
    EXPECT_NE(other.part("stone").verts, b.part("stone").verts);
    EXPECT_EQ(fixture_props::sundial_shadow(1.0).parts.front().verts, fixture_props::sundial_shadow(5.0).parts.front().verts);
}

TEST_F(FixtureProps, bars_seat_a_stool_per_whole_tile_and_three_bottles_each) {
    struct Case {
        double w;
        std::vector<double> stools;
    };
    // The stools share out the full width: 3.9 holds three whole tiles, so they stand 3.9 / 3 =
    // 1.3 apart. A width below one tile, even 0, still gets one stool in the middle.
    for (const Case& c : {Case{3, {-1, 0, 1}}, Case{3.9, {-1.3, 0, 1.3}}, Case{0.5, {0}}, Case{0, {0}}}) {
        SCOPED_TRACE(c.w);
        auto [b, fl] = make("bar", c.w, 1, 2);
        // The stools' seats are the only "wood" at their height, each under the bar's top, on the
        // bar's own floor: the floor before it is where one stands at the bar.
        std::vector<double> seen;
        for (const auto& v : b.part("wood").verts)
            if (std::abs(v.p[2] - 0.66f) < 1e-5 || std::abs(v.p[2] - 0.7f) < 1e-5) {
                EXPECT_GE(v.p[1], -0.5f) << "a stool's seat reaches out before the bar";
                if (std::abs(v.p[2] - 0.7f) < 1e-5) seen.push_back(v.p[0]);
            }
        // The vertices at 0.7 lie at their stool's middle x, so merging equal values leaves one
        // per stool. unique compares neighbours only, hence the sort before it.
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end(), [](double a, double b) { return std::abs(a - b) < 1e-5; }), seen.end());
        ASSERT_EQ(seen.size(), c.stools.size());
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.stools[i], 1e-5);
        // Each bottle: three bands of eight quads and a capped neck (a centre and nine rim points).
        const size_t bottles = b.part("plain").verts.size() / (3 * 8 * 4 + 10);
        EXPECT_EQ(bottles, 3 * c.stools.size());
    }
}

TEST_F(FixtureProps, rugs_take_their_colour_by_exact_name) {
    struct Case {
        std::optional<std::string> colour;
        Colour field;
    };
    // "Red" with a capital gets the same field as no colour at all, so the caller has to pass the
    // name in lower case.
    for (const Case& c : {Case{"red", {0.55, 0.14, 0.16}}, Case{"green", {0.18, 0.4, 0.26}},
                          Case{"Red", {0.4, 0.2, 0.5}}, Case{std::nullopt, {0.4, 0.2, 0.5}}}) {
        SCOPED_TRACE(c.colour.value_or("none"));
        auto [b, fl] = make("rug", 3, 2, 1, c.colour);
        const auto& field = b.part("plain").verts[20];  // the second layer's first corner
        EXPECT_FLOAT_EQ(field.c[0], float(c.field.r));
        EXPECT_FLOAT_EQ(field.c[1], float(c.field.g));
        const Bounds o = bounds_of(b);
        EXPECT_NEAR(o.x1 - o.x0, 2.8, 1e-6);
        EXPECT_NEAR(o.y1 - o.y0, 1.8, 1e-6);
    }
}

TEST_F(FixtureProps, lantern_glass_glows_in_its_flame_colour) {
    struct Case {
        std::optional<Colour> flame;
        Colour glass;
    };
    // The glass is nine tenths flame colour and one tenth white: 0.2 * 0.9 + 0.1 = 0.28. Its alpha
    // stays 0.45, even for a flame with an alpha of 0.1.
    for (const Case& c : {Case{std::nullopt, {1.0, 0.838, 0.505, 0.45}}, Case{Colour{1, 1, 1}, {1, 1, 1, 0.45}},
                          Case{Colour{0.2, 0.4, 0.6, 0.1}, {0.28, 0.46, 0.64, 0.45}}}) {
        auto [b, fl] = make("lantern", 1, 1, 1, std::nullopt, c.flame);
        const auto& v = b.part("glow").verts.front().c;
        EXPECT_NEAR(v[0], c.glass.r, 1e-6);
        EXPECT_NEAR(v[1], c.glass.g, 1e-6);
        EXPECT_NEAR(v[2], c.glass.b, 1e-6);
        EXPECT_NEAR(v[3], 0.45, 1e-6);
        ASSERT_EQ(fl.fsrc.size(), 1u);
        EXPECT_DOUBLE_EQ(fl.fsrc[0].z, 0.08);
    }
}

TEST_F(FixtureProps, the_platforms_stand_at_the_kinds_tables_heights) {
    for (const char* kind : {"throne", "cushions", "stage"}) {
        SCOPED_TRACE(kind);
        const auto [w, d] = fixtures::kind_entry(kind).size;
        auto [b, fl] = make(kind, w, d, 3);
        // The first box is the dais or the planks: its top face is at the platform height.
        const props::Part& first = b.parts.front();
        EXPECT_NEAR(first.verts[2].p[2], *fixtures::kind_entry(kind).platform, 1e-6);
    }
    // The makers' constants repeat numbers of the kinds table, so the two have to change together.
    EXPECT_DOUBLE_EQ(fixture_props::DAIS_H, *fixtures::kind_entry("throne").platform);
    EXPECT_DOUBLE_EQ(fixture_props::STAGE_H, *fixtures::kind_entry("stage").platform);
}

TEST(DrumKit, a_drum_lying_along_y_is_three_quads_a_segment) {
    Builder b;
    fixture_props::drum_y(b, -0.5, 0, 0.3, 0.4, {1, 0, 0}, {1, 1, 1}, 4);
    EXPECT_EQ(b.part("plain").verts.size(), 12u * 4);
    // Vertex 8 opens the third quad, which is the skin at the drum's front end, facing -y.
    const auto& skin = b.part("plain").verts[8];
    EXPECT_FLOAT_EQ(skin.p[1], -0.5f);
    EXPECT_FLOAT_EQ(skin.n[1], -1.0f);
}

}  // namespace

namespace {

// The x middles of the boxes of `mat` whose front face lies at y0 (every box there has five faces).
std::vector<double> boxes_at(const Builder& b, const std::string& mat, double y0) {
    // The steps of 20 land on the start of a box only while the material holds nothing but
    // five-faced boxes. The prop must have a part of that material, as the result of find_part is
    // used directly.
    std::vector<double> xs;
    const auto& v = b.find_part(mat)->verts;
    for (size_t i = 0; i + 20 <= v.size(); i += 20)
        if (std::abs(v[i].p[1] - y0) < 1e-5) xs.push_back((v[i].p[0] + v[i + 1].p[0]) / 2);
    return xs;
}

TEST_F(FixtureProps, stages_and_benches_space_their_parts_by_whole_tiles) {
    struct Case {
        double w, d;
        std::vector<double> battens, banners;
    };
    // Battens start one tile in from the left and follow every two tiles: width 7 gives -2.5, -0.5
    // and 1.5, with the odd tile left over on the right. Banners share out the width less one,
    // here 6 / 3 = 2 apart; on a single tile nothing is left to share, so all three stand at 0.
    for (const Case& c : {Case{16, 6, {-7, -5, -3, -1, 1, 3, 5, 7}, {-5.625, -1.875, 1.875, 5.625}},
                          Case{6, 6, {-2, 0, 2}, {-5 / 3.0, 0, 5 / 3.0}}, Case{7, 6, {-2.5, -0.5, 1.5}, {-2, 0, 2}},
                          Case{1, 6, {}, {0, 0, 0}}}) {
        SCOPED_TRACE(c.w);
        auto [b, fl] = make("stage", c.w, c.d, 1);
        const auto battens = boxes_at(b, "wood", c.d / 2 - 0.4), banners = boxes_at(b, "plain", -c.d / 2 + 0.42);
        ASSERT_EQ(battens.size(), c.battens.size());
        for (size_t i = 0; i < battens.size(); ++i) EXPECT_NEAR(battens[i], c.battens[i], 1e-5);
        ASSERT_EQ(banners.size(), c.banners.size());
        for (size_t i = 0; i < banners.size(); ++i) EXPECT_NEAR(banners[i], c.banners[i], 1e-5);
    }
    struct Bench {
        double w;
        std::vector<double> supports;
    };
    // The supports number half the width rounded down plus one, with the outer ones 0.2 in from
    // the ends: 8 tiles give 5 supports, 7.6 / 4 = 1.9 apart. A bench of one tile has a single
    // support at its left end, -0.5 + 0.2 = -0.3.
    for (const Bench& c : {Bench{8, {-3.8, -1.9, 0, 1.9, 3.8}}, Bench{5, {-2.3, 0, 2.3}}, Bench{2, {-0.8, 0.8}},
                           Bench{1, {-0.3}}}) {
        SCOPED_TRACE(c.w);
        auto [b, fl] = make("seating", c.w, 1, 1);
        const auto supports = boxes_at(b, "stone", -0.34);
        ASSERT_EQ(supports.size(), c.supports.size());
        for (size_t i = 0; i < supports.size(); ++i) EXPECT_NEAR(supports[i], c.supports[i], 1e-5);
    }
}

}  // namespace
