/*
 * Pins down which pixels the drawing helpers touch, using small surfaces that need no window. Most
 * tests draw one shape on a fresh surface and probe pixels on both sides of an expected edge, so a
 * shift by one pixel fails. The later tests cover blits with opacity, the two kinds of scaling,
 * and text. Surfaces made with true as the last argument carry an alpha channel, so untouched
 * pixels differ from drawn ones; those made with false start as opaque black, which several tests
 * use as their source image.
 */
#include "window/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "window_test_support.h"

namespace {

using test_support::red;
using test_support::white;

// Compares alpha as well as colour, so a pixel that was blended or left half transparent does not
// match.
bool is(const SDL_Surface* s, int x, int y, SDL_Color c) {
    SDL_Color p = raster::get_pixel(s, x, y);
    return p.r == c.r && p.g == c.g && p.b == c.b && p.a == c.a;
}

// A match adds 1 because bool converts to int. The cost is one pixel read per position, fine for
// surfaces this small.
int count(const SDL_Surface* s, SDL_Color c) {
    int n = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) n += is(s, x, y, c);
    return n;
}

TEST(Raster, rectangle_borders_lie_inside_the_rectangle) {
    struct Case {
        int width;
        int expected_pixels;
    };
    // A 20 x 10 rectangle: a border of w pixels covers 200 - (20 - 2w)(10 - 2w) pixels;
    // 5 or more fills it.
    for (Case c : {Case{1, 56}, Case{3, 144}, Case{5, 200}, Case{9, 200}, Case{0, 200}}) {
        // Width 0 means filled. Width 9 needs a limit: the formula above would give 200 - 2 * (-8)
        // = 216, more pixels than the rectangle has.
        raster::Surface s = raster::make_surface(40, 30, true);
        raster::rect(s.get(), red, SDL_Rect{10, 10, 20, 10}, c.width);
        EXPECT_EQ(count(s.get(), red), c.expected_pixels) << "width " << c.width;
        EXPECT_TRUE(is(s.get(), 10, 10, red));
        // The last covered pixel is (10 + 20 - 1, 10 + 10 - 1) = (29, 19); right and bottom edges
        // are exclusive.
        EXPECT_TRUE(is(s.get(), 29, 19, red));
        EXPECT_FALSE(is(s.get(), 30, 20, red));
        EXPECT_FALSE(is(s.get(), 9, 9, red));
    }
}

TEST(Raster, shapes_write_their_colour_and_alpha_without_blending) {
    raster::Surface s = raster::make_surface(10, 10, true);
    raster::fill(s.get(), white);
    raster::rect(s.get(), SDL_Color{10, 20, 30, 40}, SDL_Rect{0, 0, 5, 5});
    raster::circle(s.get(), SDL_Color{10, 20, 30, 40}, 7, 7, 2);
    SDL_Color p = raster::get_pixel(s.get(), 2, 2);
    EXPECT_EQ(p.r, 10);
    // Alpha 40 arrives unchanged on an opaque white ground. Blending would have mixed in the white
    // and kept the pixel opaque.
    EXPECT_EQ(p.a, 40);
    EXPECT_EQ(raster::get_pixel(s.get(), 7, 7).a, 40);
}

TEST(Raster, rounded_rectangles_leave_their_corners_out) {
    raster::Surface s = raster::make_surface(60, 40, true);
    raster::rect(s.get(), white, SDL_Rect{10, 10, 40, 20}, 0, 6);
    EXPECT_FALSE(is(s.get(), 10, 10, white));
    EXPECT_FALSE(is(s.get(), 49, 29, white));
    // With radius 6 the straight edges begin at 10 + 6 = 16, so these two pixels are the first
    // that must be covered on the top and left sides.
    EXPECT_TRUE(is(s.get(), 16, 10, white));
    EXPECT_TRUE(is(s.get(), 10, 16, white));
    EXPECT_TRUE(is(s.get(), 30, 20, white));
    // An outline with a radius keeps its middle empty.
    raster::Surface o = raster::make_surface(60, 40, true);
    raster::rect(o.get(), white, SDL_Rect{10, 10, 40, 20}, 2, 6);
    EXPECT_TRUE(is(o.get(), 30, 10, white));
    // A border of 2 covers rows 10 and 11, and row 12 is already empty.
    EXPECT_TRUE(is(o.get(), 30, 11, white));
    EXPECT_FALSE(is(o.get(), 30, 12, white));
    EXPECT_FALSE(is(o.get(), 10, 10, white));
}

TEST(Raster, circles_fill_their_area_and_outlines_grow_inward) {
    raster::Surface s = raster::make_surface(100, 100, true);
    raster::circle(s.get(), red, 50, 50, 20);
    double area = std::numbers::pi * 20 * 20;
    // The exact area is about 1257 pixels; 3 percent leaves room for about 37 pixels of rounding
    // along the rim.
    EXPECT_NEAR(count(s.get(), red), area, area * 0.03);
    // Radius 20 around 50 covers columns 30 to 69, 40 in all: the left end is included, the right
    // one is not. The centre thus lies on the border between pixels 49 and 50.
    EXPECT_TRUE(is(s.get(), 30, 50, red));
    EXPECT_FALSE(is(s.get(), 29, 50, red));
    EXPECT_TRUE(is(s.get(), 69, 50, red));
    EXPECT_FALSE(is(s.get(), 70, 50, red));

    raster::Surface ring = raster::make_surface(100, 100, true);
    raster::circle(ring.get(), red, 50, 50, 20, 4);
    EXPECT_TRUE(is(ring.get(), 30, 50, red));
    // Thickness 4 is taken from the inside, columns 30 to 33, so the outer size equals that of the
    // filled circle.
    EXPECT_TRUE(is(ring.get(), 33, 50, red));
    EXPECT_FALSE(is(ring.get(), 34, 50, red));
    EXPECT_FALSE(is(ring.get(), 50, 50, red));
    EXPECT_FALSE(is(ring.get(), 29, 50, red));
}

TEST(Raster, ellipses_stay_inside_their_bounds) {
    raster::Surface s = raster::make_surface(80, 60, true);
    SDL_Rect b{10, 20, 50, 20};
    raster::ellipse(s.get(), red, b);
    // The loop proves that no pixel falls outside the box; the checks after it prove that the
    // ellipse reaches the box's left and top edges, which an undersized one would not.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            if (is(s.get(), x, y, red)) {
                EXPECT_GE(x, b.x);
                EXPECT_LT(x, b.x + b.w);
                EXPECT_GE(y, b.y);
                EXPECT_LT(y, b.y + b.h);
            }
    EXPECT_TRUE(is(s.get(), 10, 30, red));
    EXPECT_TRUE(is(s.get(), 35, 20, red));
    EXPECT_FALSE(is(s.get(), 10, 20, red));
}

TEST(Raster, arcs_run_counter_clockwise_from_the_right) {
    raster::Surface s = raster::make_surface(60, 60, true);
    // Angles are in radians and grow upward on the screen although y grows downward, so 0 to pi /
    // 2 runs from the right to the top. The box covers pixels 10 to 49.
    raster::arc(s.get(), red, SDL_Rect{10, 10, 40, 40}, 0, std::numbers::pi / 2, 3);
    EXPECT_TRUE(is(s.get(), 30, 10, red));   // top
    EXPECT_TRUE(is(s.get(), 49, 29, red));   // right
    EXPECT_FALSE(is(s.get(), 10, 30, red));  // left
    EXPECT_FALSE(is(s.get(), 30, 49, red));  // bottom
    // A stop before the start wraps once round.
    raster::Surface w = raster::make_surface(60, 60, true);
    // The start is at the bottom and the stop at the top. Adding a full turn makes the stop 5 * pi
    // / 2, so the arc passes the right side and leaves the left one empty.
    raster::arc(w.get(), red, SDL_Rect{10, 10, 40, 40}, 3 * std::numbers::pi / 2, std::numbers::pi / 2, 3);
    EXPECT_TRUE(is(w.get(), 49, 29, red));
    EXPECT_FALSE(is(w.get(), 10, 30, red));
}

TEST(Raster, polygons_include_their_edges_and_outlines_leave_the_inside) {
    std::vector<raster::Point> tri{{10, 10}, {40, 10}, {10, 40}};
    raster::Surface s = raster::make_surface(50, 50, true);
    raster::polygon(s.get(), red, tri);
    EXPECT_TRUE(is(s.get(), 15, 15, red));
    EXPECT_TRUE(is(s.get(), 40, 10, red));
    EXPECT_TRUE(is(s.get(), 10, 40, red));
    // The slanted edge is the line x + y = 50, so (25, 25) lies exactly on it and counts as
    // covered, while (30, 30) with a sum of 60 is outside.
    EXPECT_TRUE(is(s.get(), 25, 25, red));
    EXPECT_FALSE(is(s.get(), 30, 30, red));

    raster::Surface o = raster::make_surface(50, 50, true);
    raster::polygon(o.get(), red, tri, 1);
    EXPECT_TRUE(is(o.get(), 25, 10, red));
    EXPECT_FALSE(is(o.get(), 15, 15, red));

    // A flat polygon still shows as its edge.
    raster::Surface f = raster::make_surface(50, 50, true);
    // All three points share y = 5, so the area is zero and filling between edges alone could draw
    // nothing.
    raster::polygon(f.get(), red, {{5, 5}, {20, 5}, {30, 5}});
    EXPECT_TRUE(is(f.get(), 12, 5, red));
}

TEST(Raster, thick_lines_grow_across_their_direction) {
    raster::Surface s = raster::make_surface(40, 40, true);
    raster::line(s.get(), red, {5, 20}, {35, 20}, 3);
    EXPECT_TRUE(is(s.get(), 20, 19, red));
    EXPECT_TRUE(is(s.get(), 20, 21, red));
    EXPECT_FALSE(is(s.get(), 20, 22, red));
    // Both end points are included: 35 - 5 + 1 = 31 columns, times 3 rows (19 to 21), is 93
    // pixels. The ends get no extra caps.
    EXPECT_EQ(count(s.get(), red), 31 * 3);

    raster::Surface v = raster::make_surface(40, 40, true);
    raster::line(v.get(), red, {20, 5}, {20, 35}, 2);
    // An even width cannot be centred on the line, so just the total of 62 pixels is checked, not
    // the side the extra column falls on.
    EXPECT_EQ(count(v.get(), red), 31 * 2);
}

// The shapes have negative or oversized coordinates on a 20 x 20 surface. The test mainly shows
// that drawing them neither crashes nor hangs; the final pixel confirms that the visible part is
// still drawn.
TEST(Raster, drawing_past_the_edges_is_clipped) {
    raster::Surface s = raster::make_surface(20, 20, true);
    raster::rect(s.get(), red, SDL_Rect{-10, -10, 50, 50}, 3);
    raster::circle(s.get(), red, 0, 0, 30, 2);
    raster::ellipse(s.get(), red, SDL_Rect{-100, 5, 300, 10});
    raster::polygon(s.get(), red, {{-50, -50}, {70, 0}, {0, 70}});
    raster::line(s.get(), red, {-30, -30}, {50, 50}, 5);
    raster::arc(s.get(), red, SDL_Rect{-20, -20, 60, 60}, 0, 6, 4);
    EXPECT_TRUE(is(s.get(), 10, 10, red));
}

TEST(Raster, an_overall_opacity_blends_the_blit) {
    raster::Surface dst = raster::make_surface(4, 4, false);
    raster::fill(dst.get(), white);
    raster::Surface black = raster::make_surface(4, 4, false);
    raster::set_alpha(black.get(), 128);
    raster::blit(dst.get(), black.get(), 0, 0);
    SDL_Color p = raster::get_pixel(dst.get(), 1, 1);
    // Black at 128 of 255 over white leaves 255 * (1 - 128 / 255) = 127; the tolerance covers
    // rounding in the blend.
    EXPECT_NEAR(p.r, 127, 2);

    // Without an opacity an opaque surface replaces what is below.
    raster::Surface plain = raster::make_surface(2, 2, false);
    raster::blit(dst.get(), plain.get(), 0, 0);
    EXPECT_TRUE(is(dst.get(), 0, 0, SDL_Color{0, 0, 0, 255}));
}

TEST(Raster, smooth_scaling_averages_when_shrinking_and_interpolates_when_growing) {
    raster::Surface checker = raster::make_surface(4, 4, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            raster::set_pixel(checker.get(), x, y, (x + y) % 2 ? white : SDL_Color{0, 0, 0, 255});
    raster::Surface one = raster::area_average(checker.get(), 1, 1);
    // Half of the 16 pixels are white, so the mean is 127.5. Sampling a single source pixel would
    // give 0 or 255 instead.
    EXPECT_NEAR(raster::get_pixel(one.get(), 0, 0).r, 128, 1);

    // An uneven factor weighs the partly covered source pixels by their share: a ramp 0, 90,
    // 180 squeezed to 2 pixels gives (0 * 1 + 90 * 0.5) / 1.5 and (90 * 0.5 + 180) / 1.5.
    raster::Surface ramp = raster::make_surface(3, 1, false);
    for (int x = 0; x < 3; ++x) raster::set_pixel(ramp.get(), x, 0, raster::rgb(Uint8(90 * x), 0, 0));
    raster::Surface two = raster::smooth_scale(ramp.get(), 2, 1);
    EXPECT_EQ(raster::get_pixel(two.get(), 0, 0).r, 30);
    EXPECT_EQ(raster::get_pixel(two.get(), 1, 0).r, 150);

    raster::Surface grown = raster::smooth_scale(ramp.get(), 9, 1);
    // Growing must never step backwards along the ramp; the checks below fix both ends and the
    // middle, pixel 4 of 0 to 8.
    for (int x = 1; x < 9; ++x)
        EXPECT_GE(raster::get_pixel(grown.get(), x, 0).r, raster::get_pixel(grown.get(), x - 1, 0).r);
    EXPECT_EQ(raster::get_pixel(grown.get(), 0, 0).r, 0);
    EXPECT_EQ(raster::get_pixel(grown.get(), 8, 0).r, 180);
    EXPECT_EQ(raster::get_pixel(grown.get(), 4, 0).r, 90);

    // area_average can only shrink: asking for 4 pixels from 3 is refused, so enlarging has to go
    // through smooth_scale.
    EXPECT_THROW(raster::area_average(ramp.get(), 4, 1), std::invalid_argument);
}

TEST(Raster, nearest_neighbour_scaling_makes_hard_blocks) {
    raster::Surface s = raster::make_surface(2, 2, false);
    raster::set_pixel(s.get(), 1, 0, white);
    raster::Surface big = raster::scale(s.get(), 8, 8);
    // Each source pixel becomes a 4 x 4 block of 16 pixels. The white one at (1, 0) lands on x 4
    // to 7 and y 0 to 3, with no mixed colours at its border.
    EXPECT_EQ(count(big.get(), white), 16);
    EXPECT_TRUE(is(big.get(), 4, 0, white));
    EXPECT_TRUE(is(big.get(), 7, 3, white));
    EXPECT_FALSE(is(big.get(), 3, 0, white));
    EXPECT_FALSE(is(big.get(), 4, 4, white));
}

TEST(Raster, text_is_anti_aliased_on_a_transparent_background) {
    // SDL_ttf must be initialised before a font can be opened, so this object comes first. It
    // lives until the end of the test, after the font has been closed by hand.
    test_support::InitTtf ttf;
    TTF_Font* font = TTF_OpenFont(test_support::font_path().c_str(), 30);
    ASSERT_NE(font, nullptr);
    raster::Surface t = raster::render_text(font, "Hail", white);
    raster::Size size = raster::text_size(font, "Hail");
    EXPECT_EQ(t->w, size.w);
    EXPECT_EQ(t->h, size.h);
    int opaque = 0, partial = 0, clear = 0;
    for (int y = 0; y < t->h; ++y)
        for (int x = 0; x < t->w; ++x) {
            Uint8 a = raster::get_pixel(t.get(), x, y).a;
            opaque += a == 255;
            // Partly transparent pixels are the smoothed glyph edges; without anti-aliasing this
            // count would be zero.
            partial += a > 0 && a < 255;
            clear += a == 0;
        }
    EXPECT_GT(opaque, 0);
    EXPECT_GT(partial, 0);
    EXPECT_GT(clear, opaque);

    raster::Surface empty = raster::render_text(font, "", white);
    // Empty text still gives a surface, with no width but the font's full height, so callers can
    // use its height. The blit below must accept it as well.
    EXPECT_EQ(empty->w, 0);
    EXPECT_EQ(empty->h, TTF_FontHeight(font));
    raster::Surface dst = raster::make_surface(4, 4, false);
    raster::blit(dst.get(), empty.get(), 0, 0);
    TTF_CloseFont(font);
}

}  // namespace
