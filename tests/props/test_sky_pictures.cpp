// The sky through the renderer on a small outdoor map, at set hours: looking straight up the
// picture is the zenith colour of the hour, the horizon band shows toward the ground, the night is
// darker than the noon, and the sun and the clouds stand out of the dome. Pictures go to
// build/pictures/sky_*.png.
#include "props/sky.h"
#include "tests/view3d/renderer_fixture.h"

using test_support::RendererTest;

namespace {

struct Mean {
    double r = 0, g = 0, b = 0;
    double lum() const { return 0.3 * r + 0.59 * g + 0.11 * b; }
};

Mean mean(const std::shared_ptr<SDL_Surface>& pic, int x0, int y0, int x1, int y1) {
    Mean m;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto* p = static_cast<const unsigned char*>(pic->pixels) + y * pic->pitch + x * 3;
            const SDL_Color c{p[0], p[1], p[2], 255};
            m.r += c.r, m.g += c.g, m.b += c.b, ++n;
        }
    m.r /= n, m.g /= n, m.b /= n;
    return m;
}

}  // namespace

TEST_F(RendererTest, looking_up_the_picture_is_the_zenith_colour_of_the_hour) {
    gravindor::grid_map& meadow = make_map("Meadow", {{"border", nullptr}});
    play_on(meadow);
    transparent_overlay();
    struct Case {
        double hour;
        const char* name;
    };
    double noon_lum = 0;
    for (const Case c : {Case{12.0, "sky_up_noon"}, Case{6.2, "sky_up_dawn"}, Case{0.0, "sky_up_midnight"}}) {
        r->test_hour = c.hour;
        r->sky->hour.reset();
        // Straight up, the camera at the eye.
        r->set_override(std::array<double, 5>{10, 10, view3d::EYE, 0, 90});
        const auto pic = picture(c.name);
        const sky::SkyColours want = sky::sky_colours(sky::sun_dir(c.hour).z);
        const Mean top = mean(pic, 150, 90, 170, 110);
        EXPECT_NEAR(top.r, want.zenith[0] * 255, 8) << c.name;
        EXPECT_NEAR(top.g, want.zenith[1] * 255, 8) << c.name;
        EXPECT_NEAR(top.b, want.zenith[2] * 255, 8) << c.name;
        if (c.hour == 12.0) noon_lum = mean(pic, 0, 0, 320, 200).lum();
        if (c.hour == 0.0) {
            EXPECT_LT(mean(pic, 0, 0, 320, 200).lum() * 3, noon_lum) << "night is darker";
        }
    }
}

namespace {

// The camera's heading and pitch that look along a direction.
std::array<double, 5> looking_along(const sky::Vec3& d) {
    const double deg = 180.0 / M_PI;
    return {10, 10, view3d::EYE, std::atan2(-d.x, d.y) * deg, std::asin(d.z) * deg};
}

int bright_points(const std::shared_ptr<SDL_Surface>& pic) {
    int n = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) n += mean(pic, x, y, x + 1, y + 1).lum() > 110;
    return n;
}

}  // namespace

TEST_F(RendererTest, the_sun_shines_out_of_the_day_sky_and_the_stars_out_of_the_night) {
    gravindor::grid_map& meadow = make_map("Meadow", {{"border", nullptr}});
    play_on(meadow);
    transparent_overlay();
    // Mid-morning, looking at the sun: a pale yellow disc in a warm glow, in a blue sky.
    r->test_hour = 9.0;
    r->set_override(looking_along(sky::sun_dir(9.0)));
    const auto sun = picture("sky_sun_morning");
    const Mean disc = mean(sun, 157, 97, 163, 103), glow = mean(sun, 160 + 22, 97, 160 + 28, 103);
    const Mean sky_far = mean(sun, 0, 0, 10, 10);
    EXPECT_GT(disc.r, 240);
    EXPECT_GT(disc.g, 220);
    EXPECT_GT(disc.r, disc.b + 25) << "a yellow disc";
    EXPECT_GT(glow.lum(), sky_far.lum() + 10) << "its halo brightens the sky round it";
    EXPECT_GT(sky_far.b, sky_far.r + 60) << "a blue sky";

    // Late at night, looking east and up: the moon is down in the west, the stars are out.
    r->test_hour = 2.0;
    r->sky->hour.reset();
    r->set_override(std::array<double, 5>{10, 10, view3d::EYE, -90, 35});
    const auto night = picture("sky_stars_night");
    const int stars = bright_points(night);
    EXPECT_GT(stars, 40) << "stars";
    EXPECT_LT(stars, 2000) << "points, not a lit sky";
    EXPECT_LT(mean(night, 0, 0, 320, 200).lum(), 40);
}

TEST_F(RendererTest, the_horizon_glows_warm_at_sunset_and_the_sky_deepens_upward) {
    gravindor::grid_map& meadow = make_map("Meadow", {{"border", nullptr}});
    play_on(meadow);
    transparent_overlay();
    // Just before sunset, looking west a little above the horizon, the low sun in view.
    r->test_hour = 17.8;
    r->set_override(std::array<double, 5>{10, 10, view3d::EYE, 120, 12});
    const auto dusk = picture("sky_dusk_west");
    const Mean low = mean(dusk, 0, 190, 320, 200), high = mean(dusk, 0, 0, 320, 10);
    EXPECT_GT(low.r, low.b + 60) << "warm near the horizon";
    EXPECT_GT(high.b - high.r, low.b - low.r + 60) << "turning blue above";
    // In the twilight after it, the sun gone: a dull red band under a dark sky.
    r->test_hour = 18.4;
    r->sky->hour.reset();
    const auto twilight = picture("sky_twilight_west");
    const Mean after = mean(twilight, 0, 190, 320, 200);
    EXPECT_GT(after.r, after.b + 20) << "still red along the horizon";
    EXPECT_LT(mean(twilight, 0, 0, 320, 200).lum() + 40, mean(dusk, 0, 0, 320, 200).lum());
    // At noon, looking north along the horizon: the pale band below, deeper blue above.
    r->test_hour = 12.0;
    r->sky->hour.reset();
    r->set_override(std::array<double, 5>{10, 10, view3d::EYE, 0, 20});
    const auto noon = picture("sky_noon_north");
    const Mean band = mean(noon, 0, 185, 320, 200), top = mean(noon, 0, 0, 320, 15);
    EXPECT_GT(band.r, top.r + 40) << "paler toward the horizon";
    EXPECT_GT(top.b, 200);
}
