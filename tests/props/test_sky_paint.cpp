// The sky's painted pictures: the glow's fall-off and its brighter core, the sun's and the moon's
// discs with their rims and craters, and the flat-bottomed cloud; each the same for the same seed.
#include <gtest/gtest.h>

#include <cstring>

#include "props/sky_paint.h"

namespace {

using raster::get_pixel;

// Alpha counts too, so two fully transparent pixels with different colours are not the same.
bool same(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Sizes are compared first, which keeps the reads from b inside its bounds.
bool same_picture(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h) return false;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            if (!same(get_pixel(a, x, y), get_pixel(b, x, y))) return false;
    return true;
}

TEST(SkyPaint, the_glow_fades_with_the_square_of_the_distance_from_its_rim) {
    raster::Surface g = sky::paint_glow(128, 0.0, {255, 226, 150});
    ASSERT_EQ(g->w, 128);
    ASSERT_EQ(g->h, 128);
    struct Px {
        int x, y, alpha;
    };
    // Alpha is 255 * (1 - d / 64) squared, cut to a whole number, with d measured from the
    // picture's middle to the pixel's centre. At (31, 63) d is about 32.5, giving 255 * 0.492 *
    // 0.492 = 61.7, stored as 61. The four middle pixels are equally far from the centre.
    for (const Px& p : {Px{63, 63, 249}, Px{64, 64, 249}, Px{63, 64, 249}, Px{0, 63, 0}, Px{31, 63, 61}})
        EXPECT_EQ(get_pixel(g.get(), p.x, p.y).a, p.alpha) << p.x << "," << p.y;
    EXPECT_TRUE(same(get_pixel(g.get(), 0, 0), {0, 0, 0, 0})) << "outside the circle nothing is written";
    EXPECT_TRUE(same(get_pixel(g.get(), 0, 63), {255, 226, 150, 0})) << "inside, written with no alpha";
    int inside = 0, lit = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const SDL_Color c = get_pixel(g.get(), x, y);
            // Colour marks the whole circle, about pi * 64 * 64 pixels. Fewer are lit, because
            // near the rim alpha falls below 1 and is cut to 0.
            if (c.r == 255 && c.g == 226 && c.b == 150) ++inside;
            if (c.a > 0) ++lit;
        }
    EXPECT_EQ(inside, 12892);
    EXPECT_EQ(lit, 11304);
}

TEST(SkyPaint, a_glow_core_ends_in_a_step) {
    raster::Surface g = sky::paint_glow(128, 0.5);
    EXPECT_EQ(get_pixel(g.get(), 63, 63).a, 255);
    // Inside the core half of full alpha is added: at x = 42 the plain glow of 112.4 plus 127.5
    // gives 239. One pixel further out the addition stops and 107 remains. In the middle the sum
    // passes 255 and is held there.
    EXPECT_EQ(get_pixel(g.get(), 42, 63).a, 239);
    EXPECT_EQ(get_pixel(g.get(), 41, 63).a, 107);
    // A single pixel lies exactly on the centre, so it is full. With two, each pixel is 0.707 of
    // the radius away: 255 * 0.293 * 0.293 = 21.9, cut to 21.
    EXPECT_EQ(get_pixel(sky::paint_glow(1).get(), 0, 0).a, 255);
    raster::Surface two = sky::paint_glow(2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(get_pixel(two.get(), x, y).a, 21);
}

TEST(SkyPaint, the_sun_is_a_disc_in_a_rim_whatever_the_seed) {
    const sky::Rgb8 face{255, 244, 190}, rim{255, 214, 96};
    raster::Surface s = sky::paint_disc(128, face, rim, false, 3);
    EXPECT_TRUE(same(get_pixel(s.get(), 64, 64), {255, 244, 190, 255}));
    EXPECT_TRUE(same(get_pixel(s.get(), 64 + 58, 64), {255, 214, 96, 255})) << "the 7-pixel rim";
    EXPECT_TRUE(same(get_pixel(s.get(), 64, 64 - 59), {255, 214, 96, 255}));
    EXPECT_EQ(get_pixel(s.get(), 64 + 63, 64).a, 0) << "outside the rim";
    EXPECT_EQ(get_pixel(s.get(), 2, 2).a, 0);
    // With the pits switched off the seed has no effect on the picture.
    EXPECT_TRUE(same_picture(s.get(), sky::paint_disc(128, face, rim, false, 99).get()));
}

TEST(SkyPaint, the_moon_has_dark_pits_with_light_spots_the_same_for_a_seed) {
    const sky::Rgb8 face{232, 236, 246}, rim{206, 214, 232};
    raster::Surface m = sky::paint_disc(128, face, rim, true, 3);
    int dark = 0, light = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const SDL_Color c = get_pixel(m.get(), x, y);
            // The pits are the face colour less 38 per channel (232 becomes 194). The spots are
            // the face plus 10, with blue held at 255 as 246 + 10 would pass it. Each comparison
            // adds 0 or 1.
            dark += same(c, {194, 198, 208, 255});
            light += same(c, {242, 246, 255, 255});
        }
    EXPECT_GT(dark, 300);
    EXPECT_GT(light, 100);
    EXPECT_TRUE(same_picture(m.get(), sky::paint_disc(128, face, rim, true, 3).get()));
    EXPECT_FALSE(same_picture(m.get(), sky::paint_disc(128, face, rim, true, 4).get()));
}

TEST(SkyPaint, the_cloud_is_cut_flat_along_its_bottom) {
    raster::Surface c = sky::paint_cloud(256, 112, 2);
    ASSERT_EQ(c->w, 256);
    ASSERT_EQ(c->h, 112);
    int white = 0, grey = 0;
    for (int y = 0; y < 112; ++y)
        for (int x = 0; x < 256; ++x) {
            const SDL_Color p = get_pixel(c.get(), x, y);
            // Rows from 88 down are fully clear, and row 87 may keep at most a quarter of full
            // alpha, as a soft edge to the cut.
            if (y >= 88) {
                EXPECT_EQ(p.a, 0) << x << "," << y;
            }
            if (y == 87) {
                EXPECT_LE(p.a, 64) << x;
            }
            // Both counts ask for full alpha so that soft edges stay out of them. p.r + 20 is
            // computed as int and cannot wrap for a bright red.
            if (p.a == 255 && p.r == 255 && p.g == 255 && p.b == 255) ++white;
            if (p.a == 255 && p.b > p.r + 20) ++grey;
        }
    EXPECT_GT(white, 3000) << "white tops";
    EXPECT_GT(grey, 300) << "a blue-grey underside";
    // Nothing reaches the sides: the puffs stand from 14 % to 86 % of the width.
    for (int y = 0; y < 112; ++y) EXPECT_EQ(get_pixel(c.get(), 0, y).a, 0);
    EXPECT_TRUE(same_picture(c.get(), sky::paint_cloud(256, 112, 2).get()));
    EXPECT_FALSE(same_picture(c.get(), sky::paint_cloud(256, 112, 3).get()));
}

}  // namespace
