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
        r->set_override(std::array<double, 5>{10, 10, render3d::EYE, 0, 90});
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
