// The map geometry through the renderer, in small pictures at a fixed place and hour: the grass
// underfoot is textured, a pond lies below the ground with its bank showing, and a wall hides
// what stands behind it. Each picture goes to build/pictures/ as well.
#include "tests/view3d/renderer_fixture.h"
#include "view3d/map_record.h"

using test_support::RendererTest;

namespace {

const Json grass_steps = Json::array({"sfx/footsteps/grass 1.ogg", "sfx/footsteps/grass 2.ogg"});

SDL_Color pixel(const std::shared_ptr<SDL_Surface>& pic, int x, int y) {
    const auto* p = static_cast<const unsigned char*>(pic->pixels) + y * pic->pitch + x * 3;
    return SDL_Color{p[0], p[1], p[2], 255};
}

// The water's blue, not the sky's paler one.
bool blue(SDL_Color c) {
    return c.b > 180 && c.r < 110;
}
bool green(SDL_Color c) {
    return c.g > c.r + 15 && c.g > c.b + 15;
}

struct Region {
    int blue = 0, green = 0, other = 0;
    int lo_g = 255, hi_g = 0;
};

Region region(const std::shared_ptr<SDL_Surface>& pic, int x0, int y0, int x1, int y1) {
    Region r;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            SDL_Color c = pixel(pic, x, y);
            if (blue(c))
                ++r.blue;
            else if (green(c))
                ++r.green;
            else
                ++r.other;
            r.lo_g = std::min<int>(r.lo_g, c.g);
            r.hi_g = std::max<int>(r.hi_g, c.g);
        }
    return r;
}

}  // namespace

TEST_F(RendererTest, grass_underfoot_is_textured_and_a_pond_lies_below_it) {
    view3d::install_map_geometry(*r);
    Json walls = Json::array({Json::array({"water", {7, 13, 9, 12}})});
    auto& map = make_map("Green", {{"border", nullptr}, {"walls", walls}, {"foot_sounds", grass_steps}});
    play_on(map, 10, 5, "up");
    transparent_overlay();
    auto pic = picture("map_pond");
    ASSERT_TRUE(r->cur);
    Region ground = region(pic, 40, 112, 280, 140);
    EXPECT_GT(ground.green, ground.other) << "grass in front of the hero";
    EXPECT_GT(ground.hi_g - ground.lo_g, 12) << "and textured, not one flat colour";
    Region pond = region(pic, 100, 160, 220, 195);
    EXPECT_GT(pond.blue, pond.green) << "the pond ahead";
    // Just beyond the pond's far edge in the middle column, the far bank (the land's face down to
    // the water) shows between the water and the grass: the water lies lower than the ground.
    // From below the horizon: above it the sky's zenith is a deep blue of its own.
    int y = 110;
    while (y < 199 && !blue(pixel(pic, 160, y))) ++y;
    ASSERT_LT(y, 199) << "the pond in the middle column";
    int bank = 0;
    for (--y; y > 0 && !green(pixel(pic, 160, y)); --y) ++bank;
    EXPECT_GE(bank, 2) << "a bank between the water and the grass";
    EXPECT_TRUE(green(pixel(pic, 160, y))) << "grass beyond the bank";
}

TEST_F(RendererTest, a_wall_hides_the_pond_behind_it) {
    view3d::install_map_geometry(*r);
    // A wall one tile wide between the hero and the middle of a wide pond.
    Json walls =
        Json::array({Json::array({"water", {4, 16, 9, 12}}), Json::array({"castle wall", {10, 10, 7, 7}})});
    auto& map = make_map("Green", {{"border", nullptr}, {"walls", walls}, {"foot_sounds", grass_steps}});
    play_on(map, 10, 2, "up");
    transparent_overlay();
    auto pic = picture("map_wall_before_pond");
    Region behind = region(pic, 150, 90, 170, 199);
    EXPECT_EQ(behind.blue, 0) << "nothing of the pond shows through the wall";
    Region beside = region(pic, 20, 100, 100, 199);
    EXPECT_GT(beside.blue, 0) << "the pond shows beside the wall";
}

TEST_F(RendererTest, a_wall_far_longer_than_its_map_is_drawn_across_the_map_only) {
    view3d::install_map_geometry(*r);
    // Hand-made data: a castle wall 200,001 tiles long across the map, with a pond behind it.
    Json walls = Json::array(
        {Json::array({"water", {4, 16, 9, 12}}), Json::array({"castle wall", {-100000, 100000, 7, 7}})});
    auto& map = make_map("Green", {{"border", nullptr}, {"walls", walls}, {"foot_sounds", grass_steps}});
    play_on(map, 10, 2, "up");
    transparent_overlay();
    auto pic = picture("map_wall_past_the_map");
    ASSERT_TRUE(r->cur);
    Region ground = region(pic, 0, 185, 320, 199);
    EXPECT_GT(ground.green, ground.other) << "grass in front of the hero";
    Region wall = region(pic, 0, 0, 320, 170);
    EXPECT_EQ(wall.blue, 0) << "the wall runs the map's width, hiding the whole pond";
    EXPECT_EQ(wall.green, 0);
    EXPECT_GT(wall.hi_g - wall.lo_g, 40) << "stones and their joints, not a black frame";
}
