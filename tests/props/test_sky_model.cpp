// The sky's model of time and colour: the sun's and moon's directions through the day and the sky's
// colours by the sun's height, at the hours and heights where the look of the sky changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "props/sky_model.h"

namespace {

using sky::Rgb;
using sky::Vec3;

// Checks each component by itself, so a failure shows which axis is off; what names the row in the
// message.
void expect_near(const Vec3& got, const Vec3& want, double tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

void expect_near(const Rgb& got, const Rgb& want, double tol, const std::string& what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " channel " << i;
}

TEST(SkyModel, sun_and_moon_cross_the_sky_through_the_day_and_night) {
    struct Row {
        double hour;
        Vec3 sun, moon;
    };
    // Positive x is east and z is up: the sun rises at 6 with x = 0.9578 and is highest at 12. It
    // turns 15 degrees an hour, so at 9 both x and z are 0.9578 * 0.7071 = 0.6773. y stays fixed,
    // as it does when (cos, -0.3, sin) is scaled to unit length: -0.3 / sqrt(1.09) = -0.2873.
    const Row rows[] = {
        {0, {0, -0.2873, -0.9578}, {0, -0.1483, 0.9889}},
        {3, {0.6773, -0.2873, -0.6773}, {-0.6993, -0.1483, 0.6993}},
        {6, {0.9578, -0.2873, 0}, {-0.9889, -0.1483, 0}},
        {9, {0.6773, -0.2873, 0.6773}, {-0.6993, -0.1483, -0.6993}},
        {12, {0, -0.2873, 0.9578}, {0, -0.1483, -0.9889}},
        {15, {-0.6773, -0.2873, 0.6773}, {0.6993, -0.1483, -0.6993}},
        {18, {-0.9578, -0.2873, 0}, {0.9889, -0.1483, 0}},
        {21, {-0.6773, -0.2873, -0.6773}, {0.6993, -0.1483, 0.6993}},
    };
    for (const Row& r : rows) {
        const std::string at = "hour " + std::to_string(r.hour);
        const Vec3 s = sky::sun_dir(r.hour), m = sky::moon_dir(r.hour);
        // The table has four decimals, so half a unit of the last one is the closest fair
        // tolerance.
        expect_near(s, r.sun, 5e-5, "sun " + at);
        expect_near(m, r.moon, 5e-5, "moon " + at);
        // Unit length matters because the sky multiplies the direction by a distance to place the
        // sun.
        EXPECT_NEAR(std::hypot(s.x, s.y, s.z), 1.0, 1e-12) << at;
        EXPECT_NEAR(std::hypot(m.x, m.y, m.z), 1.0, 1e-12) << at;
    }
}

TEST(SkyModel, sky_colours_follow_the_table_and_hold_at_its_ends) {
    struct Row {
        double h;
        Rgb zenith, horizon;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Heights beyond -1 and 1 take the end colours, and NaN takes those of the highest sun. The
    // default noon sun stands at 0.9578, a little short of 1, so its colours differ slightly from
    // the last row's.
    const Row rows[] = {
        {-1.0, {0.015, 0.025, 0.085}, {0.05, 0.07, 0.17}},
        {-5.0, {0.015, 0.025, 0.085}, {0.05, 0.07, 0.17}},
        {0.0, {0.1945, 0.2636, 0.5236}, {0.8473, 0.4891, 0.3273}},
        {0.06, {0.26, 0.4, 0.72}, {1.0, 0.62, 0.36}},
        {sky::sun_dir(12).z, {0.1428, 0.4228, 0.95}, {0.6019, 0.82, 0.9981}},
        {1.0, {0.14, 0.42, 0.95}, {0.6, 0.82, 1.0}},
        {2.0, {0.14, 0.42, 0.95}, {0.6, 0.82, 1.0}},
        {nan, {0.14, 0.42, 0.95}, {0.6, 0.82, 1.0}},
    };
    for (const Row& r : rows) {
        const sky::SkyColours c = sky::sky_colours(r.h);
        expect_near(c.zenith, r.zenith, 5e-5, "zenith at " + std::to_string(r.h));
        expect_near(c.horizon, r.horizon, 5e-5, "horizon at " + std::to_string(r.h));
    }
}

TEST(SkyModel, lerp_extrapolates_outside_zero_to_one) {
    // 2 + (4 - 2) * 1.5 = 5: the factor is not clamped, so a caller that needs a bounded result
    // must bound the factor first.
    EXPECT_DOUBLE_EQ(sky::lerp(2, 4, 1.5), 5);
    EXPECT_DOUBLE_EQ(sky::lerp(2, 4, -0.5), 1);
    const Rgb c = sky::lerp3({0, 0.5, 1}, {1, 1, 1}, 0.5);
    expect_near(c, {0.5, 0.75, 1}, 1e-12, "lerp3");
}

TEST(SkyModel, default_hours_close_the_circle_at_midnight_other_hours_jump) {
    // Rise and set default to 12 hours apart, so day and night each take half the circle and hour
    // 24 meets hour 0. A day from 5 to 20 lasts 15 hours against 9 of night, and the ends no
    // longer meet.
    expect_near(sky::sun_dir(0), sky::sun_dir(24), 1e-12, "default day");
    EXPECT_GT(std::abs(sky::sun_dir(0, 5, 20).x - sky::sun_dir(24, 5, 20).x), 0.1);
    // With a long day the moon jumps at sunset: high in the west just before, on the eastern
    // horizon at it.
    const Vec3 before = sky::moon_dir(19.999, 5, 20), at = sky::moon_dir(20, 5, 20);
    // Negative x is west. One thousandth of an hour later the moon is at z = 0 on the other side,
    // so a caller must not expect smooth motion across sunset.
    EXPECT_LT(before.x, 0);
    EXPECT_GT(before.z, 0);
    EXPECT_NEAR(at.z, 0, 1e-12);
    EXPECT_GT(at.x, 0.98);
}

TEST(SkyModel, sun_is_up_from_set_to_rise_when_rise_is_later) {
    // Rise 18 and set 6 runs the circle backwards: up from 6 to 18, from the west to the east.
    const Vec3 early = sky::sun_dir(8, 18, 6), late = sky::sun_dir(16, 18, 6);
    // The arguments are hour, rise, set. Height is positive at both hours while x changes sign
    // from west to east.
    EXPECT_GT(early.z, 0);
    EXPECT_GT(late.z, 0);
    EXPECT_LT(early.x, 0);
    EXPECT_GT(late.x, 0);
    EXPECT_LT(sky::sun_dir(20, 18, 6).z, 0);
}

TEST(SkyModel, a_day_or_night_of_no_length_is_refused) {
    // Equal rise and set leave no day to spread the sun's arc over; below, a day from 0 to 24
    // leaves no night for the moon's. Both raise an error instead of giving a direction.
    EXPECT_THROW(sky::sun_dir(6, 6, 6), std::domain_error);
    EXPECT_THROW(sky::moon_dir(6, 0, 24), std::domain_error);
}

}  // namespace
