// The sky's pieces as data: the bowl's shape and texture coordinates, the colour gradient for a sun
// height, the star field and the ring of clouds, and the tints the sky takes by the sun's height.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "props/sky_parts.h"

namespace {

// Radians in one degree; dividing an angle in radians by it gives degrees.
constexpr double deg = M_PI / 180.0;

double length(const std::array<float, 3>& p) {
    return std::hypot(double(p[0]), double(p[1]), double(p[2]));
}
// Degrees above the horizon. Dividing by the length makes it work at any radius, as long as the
// point is not the origin.
double elevation(const std::array<float, 3>& p) {
    return std::asin(p[2] / length(p)) / deg;
}

TEST(SkyParts, the_dome_is_a_bowl_from_below_the_horizon_to_the_zenith) {
    const sky::DomeMesh m = sky::dome_mesh();
    // Each of the 15 rings has 29 vertices for 28 columns: the last repeats the place of the first
    // but carries u = 1, so the texture coordinate does not run backwards across the seam.
    ASSERT_EQ(m.verts.size(), 435u);
    ASSERT_EQ(m.tris.size(), 784u);
    struct Row {
        size_t k;
        std::array<float, 3> pos;
        std::array<float, 2> uv;
    };
    // The lowest ring is 12 degrees below the horizon: 100 * sin(-12) = -20.79. The 14 steps up to
    // 90 are 102 / 14 = 7.29 degrees each, which puts ring 1 at -4.71. v follows height, not
    // angle: (-0.0822 + 0.21) / 1.21 = 0.1056 for ring 1.
    const Row rows[] = {
        {0, {97.8148f, 0, -20.7912f}, {0, 0.0017f}},
        {29, {99.6617f, 0, -8.2187f}, {0, 0.1056f}},
        {434, {0, 0, 100}, {1, 1}},
    };
    for (const Row& r : rows) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.verts[r.k].pos[i], r.pos[i], 1e-3) << "vertex " << r.k;
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(m.verts[r.k].uv[i], r.uv[i], 1e-4) << "vertex " << r.k;
    }
    const double ring_v[] = {0.0017, 0.1056, 0.2106, 0.315,  0.4172, 0.5153, 0.608, 0.6937,
                             0.7709, 0.8385, 0.8954, 0.9406, 0.9734, 0.9933, 1.0};
    // i * 29 + 5 picks the sixth vertex of each ring, away from the seam. The values crowd
    // together toward the top because height grows slowly near the zenith.
    for (int i = 0; i < 15; ++i) EXPECT_NEAR(m.verts[i * 29 + 5].uv[1], ring_v[i], 1e-4) << "ring " << i;
    for (const auto& v : m.verts) EXPECT_NEAR(length(v.pos), 100.0, 1e-3);
    // Wound counter-clockwise as seen from the camera at the centre: every face's normal by its
    // winding points inward.
    for (const auto& t : m.tris) {
        const auto& a = m.verts[t[0]].pos;
        const auto& b = m.verts[t[1]].pos;
        const auto& c = m.verts[t[2]].pos;
        // The cross product of two edges gives the normal that the winding implies.
        const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
        const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        // The sum of the corners is three times the triangle's centre, so the sign of this product
        // tells whether the normal points away from the origin or back to it.
        const double out = nx * (a[0] + b[0] + c[0]) + ny * (a[1] + b[1] + c[1]) + nz * (a[2] + b[2] + c[2]);
        // The top ring shrinks to a single point, so one triangle of each quad there has no area
        // and no normal to test.
        if (std::hypot(nx, ny, nz) > 1e-6) {
            EXPECT_LT(out, 0) << "triangle " << t[0] << " " << t[1] << " " << t[2];
        }
    }
}

TEST(SkyParts, the_gradient_runs_from_a_dimmed_horizon_up_to_the_zenith) {
    using Rgb8 = std::array<uint8_t, 3>;
    struct Case {
        double h;
        Rgb8 row0, row11, row12, row63;
    };
    // Row 0 is the horizon colour at 0.85: for h = 1, red is 0.6 * 255 * 0.85 = 130. By row 11 the
    // dimming is nearly gone (152 of 153), and row 12 has already gone about a fifth of the way to
    // the zenith colour. Fractions are cut off.
    const Case cases[] = {
        {1.0, {130, 177, 216}, {152, 208, 253}, {127, 186, 252}, {35, 107, 242}},
        {-1.0, {10, 15, 36}, {12, 17, 43}, {10, 15, 38}, {3, 6, 21}},
        {0.0, {183, 106, 70}, {215, 124, 83}, {179, 112, 94}, {49, 67, 133}},
    };
    for (const Case& c : cases) {
        const sky::SkyColours col = sky::sky_colours(c.h);
        const auto rows = sky::gradient_rows(col.zenith, col.horizon);
        EXPECT_EQ(rows[0], c.row0) << "h " << c.h;
        EXPECT_EQ(rows[11], c.row11) << "h " << c.h;
        EXPECT_EQ(rows[12], c.row12) << "h " << c.h;
        EXPECT_EQ(rows[63], c.row63) << "h " << c.h;
    }
}

TEST(SkyParts, the_stars_are_the_same_field_every_time_above_the_horizon) {
    const auto field = sky::star_field();
    ASSERT_EQ(field.size(), 520u);
    std::set<std::array<float, 3>> colours;
    for (const sky::Star& s : field) {
        // Distance sets the layers: the stars at 97 lie inside the dome of 100 but behind the sun
        // and moon at 96.
        EXPECT_NEAR(length(s.pos), 97.0, 1e-3);
        // A height of 0.04 on the unit sphere is about 2.3 degrees; the small allowance is for
        // positions stored as float.
        EXPECT_GE(elevation(s.pos), std::asin(0.04) / deg - 1e-3);
        EXPECT_EQ(s.colour[3], 1.0f);
        // The set compares floats exactly, so stars share an entry just when their brightness and
        // tint give identical values.
        colours.insert({s.colour[0], s.colour[1], s.colour[2]});
    }
    EXPECT_LE(colours.size(), 12u) << "four brightnesses times three tints";
    EXPECT_GE(colours.size(), 10u);
    const auto again = sky::star_field();
    for (size_t i = 0; i < field.size(); ++i) EXPECT_EQ(field[i].pos, again[i].pos);
}

TEST(SkyParts, the_clouds_ring_the_sky_low_ones_wider) {
    const auto ring = sky::cloud_ring();
    ASSERT_EQ(ring.size(), 16u);
    std::set<int> pictures;
    for (const sky::Cloud& c : ring) {
        // At 93 the clouds are nearer than the sun and moon, so they can pass in front of them.
        EXPECT_NEAR(length(c.pos), 93.0, 1e-3);
        const double el = elevation(c.pos);
        EXPECT_GE(el, 6.0 - 1e-3);
        EXPECT_LE(el, 61.0 + 1e-3);
        // 0.3 radians is about 17 degrees. Clouds below it are 1.25 times wider: 26 to 44 becomes
        // 32.5 to 55. Clouds within a hair of the limit go unchecked, since float rounding could
        // put them on either side.
        if (el * deg > 0.3 + 1e-6) {
            EXPECT_GE(c.width, 26.0);
            EXPECT_LE(c.width, 44.0);
        } else if (el * deg < 0.3 - 1e-6) {
            EXPECT_GE(c.width, 32.5);
            EXPECT_LE(c.width, 55.0);
        }
        EXPECT_GE(c.picture, 1);
        EXPECT_LE(c.picture, 4);
        pictures.insert(c.picture);
    }
    EXPECT_GE(pictures.size(), 3u) << "the four pictures are shared round the ring";
    const auto again = sky::cloud_ring();
    for (size_t i = 0; i < ring.size(); ++i) {
        EXPECT_EQ(ring[i].pos, again[i].pos);
        EXPECT_EQ(ring[i].width, again[i].width);
        EXPECT_EQ(ring[i].picture, again[i].picture);
    }
}

TEST(SkyParts, tints_by_the_sun_height) {
    struct Case {
        double h;
        std::array<double, 3> sun, halo;  // g, b, a
        double moon_a, moon_halo_a;
        bool stars;
        double stars_a;  // before the twinkle
        std::array<double, 3> clouds;
    };
    // The night values fit a strength of (-h - 0.02) / 0.2, held between 0 and 1. At h = -0.12 it
    // is 0.5: the moon takes twice that, 1; its halo half of it, 0.25; the stars 1.4 times it,
    // 0.7. Cloud red may pass 1, as at h = 0.12.
    const Case cases[] = {
        {-0.30, {0.85, 0.55, 0}, {0.8, 0.6, 0}, 1, 0.5, true, 1.0, {0.3, 0.34, 0.5}},
        {-0.15, {0.85, 0.55, 0}, {0.8, 0.6, 0}, 1, 0.325, true, 0.91, {0.3, 0.34, 0.5}},
        {-0.12, {0.85, 0.55, 0}, {0.8, 0.6, 0.9}, 1, 0.25, true, 0.7, {0.3, 0.34, 0.5}},
        {-0.05, {0.85, 0.55, 1}, {0.8, 0.6, 0.9}, 0.3, 0.075, true, 0.21, {0.42, 0.412, 0.521}},
        {0.00, {0.85, 0.55, 1}, {0.8, 0.6, 0.9}, 0, 0, false, 0, {0.62, 0.532, 0.556}},
        {0.12, {0.901, 0.704, 1}, {0.869, 0.737, 0.78}, 0, 0, false, 0, {1.066, 0.882, 0.763}},
        {0.35, {1, 1, 1}, {1, 1, 0.55}, 0, 0, false, 0, {1, 1, 1}},
        {0.9, {1, 1, 1}, {1, 1, 0.55}, 0, 0, false, 0, {1, 1, 1}},
    };
    // At now = 0 the twinkle stands at 0.82.
    for (const Case& c : cases) {
        // The moon's height is held at 0.5, well up, so its fading here comes from the sun's
        // height alone.
        const sky::SkyTints t = sky::sky_tints(c.h, 0.5, 0.0);
        const std::string at = "h " + std::to_string(c.h);
        EXPECT_NEAR(t.sun[0], 1.0, 1e-9) << at;
        for (int i = 0; i < 3; ++i) {
            // The table leaves out red, so its columns are one channel behind the tint's.
            EXPECT_NEAR(t.sun[i + 1], c.sun[i], 1e-3) << at;
            EXPECT_NEAR(t.sun_halo[i + 1], c.halo[i], 1e-3) << at;
            EXPECT_NEAR(t.clouds[i], c.clouds[i], 1e-3) << at;
        }
        EXPECT_NEAR(t.moon[3], c.moon_a, 1e-3) << at;
        EXPECT_NEAR(t.moon_halo[3], c.moon_halo_a, 1e-3) << at;
        EXPECT_EQ(t.stars_shown, c.stars) << at;
        // The star tint is checked just while the stars are shown; it is 0.7 * 0.82 = 0.574 at h =
        // -0.12.
        if (c.stars) {
            EXPECT_NEAR(t.stars[3], c.stars_a * 0.82, 1e-3) << at;
        }
    }
}

TEST(SkyParts, the_moon_below_the_horizon_and_the_stars_at_their_threshold_are_hidden) {
    // The moon counts as up only above -0.05; the stars show only past a night of 0.02.
    EXPECT_EQ(sky::sky_tints(-1.0, -0.05, 0).moon[3], 0.0);
    EXPECT_EQ(sky::sky_tints(-1.0, -0.05, 0).moon_halo[3], 0.0);
    EXPECT_EQ(sky::sky_tints(-1.0, -0.049, 0).moon[3], 1.0);
    // At -0.024 the night strength is (0.024 - 0.02) / 0.2 = 0.02, which is not yet past the
    // threshold; a slightly lower sun is.
    EXPECT_FALSE(sky::sky_tints(-0.024, 0.5, 0).stars_shown);
    EXPECT_TRUE(sky::sky_tints(-0.0241, 0.5, 0).stars_shown);
}

TEST(SkyParts, the_clouds_turn_with_the_clock_alone) {
    // The sun heights differ on purpose: the heading must still advance by one clock unit's 0.35
    // degrees.
    const double a = sky::sky_tints(0.5, 0, 100).cloud_heading,
                 b = sky::sky_tints(-0.5, 0, 101).cloud_heading;
    EXPECT_NEAR(b - a, 0.35, 1e-9);
    // A clock counted from the epoch still turns them smoothly.
    const double big = 1.7e9;
    // At this size the angle before wrapping is about 6e8 degrees, where neighbouring doubles lie
    // about 1e-7 apart; hence the looser tolerance below.
    const double c = sky::sky_tints(0.5, 0, big).cloud_heading,
                 d = sky::sky_tints(0.5, 0, big + 1).cloud_heading;
    // Adding 360 before fmod covers a wrap between the two readings: from 359.9 to 0.25 the
    // difference is -359.65, which becomes 0.35.
    EXPECT_NEAR(std::fmod(d - c + 360.0, 360.0), 0.35, 1e-5);
}

}  // namespace
