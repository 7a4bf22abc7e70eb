// The painters: every placeholder comes out pixel for pixel the same on every run (stored checksums
// for fixed inputs), with its shapes where their measures put them.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "art2d/portraits.h"
#include "art2d/sprites.h"
#include "art2d_support.h"

namespace {

using art2d_test::checksum;
using art2d_test::same_colour;
using colours::Rgb;

// One drawing to check. The drawing is held as a function, not as a finished surface, so that
// expect_checksums can run it more than once.
struct ChecksumCase {
    std::string label;
    std::function<raster::Surface()> draw;
    std::uint32_t expected;
};

// Runs a single painter on a fresh surface of the portrait base size, so that it can be tested
// with options the public generators do not pass. The painter borrows the surface; ownership goes
// to the caller.
raster::Surface painted(const std::function<void(SDL_Surface*)>& paint) {
    raster::Surface s = raster::make_surface(portraits::BASE_SIZE, portraits::BASE_SIZE, true);
    paint(s.get());
    return s;
}

// Draws each case twice. The first check catches a drawing that depends on chance or leftover
// state, the second one that is steady but no longer the stored picture.
void expect_checksums(const std::vector<ChecksumCase>& cases) {
    for (const auto& c : cases) {
        const raster::Surface first = c.draw();
        const raster::Surface second = c.draw();
        // EXPECT is used and not ASSERT, so one changed drawing does not keep the rest of the
        // cases from being reported.
        EXPECT_EQ(checksum(first.get()), checksum(second.get()))
            << c.label << " differs between two drawings";
        // On failure the new checksum is printed in hex, the form the tables use. Leading zeros
        // are not printed, so a value with fewer than eight digits, such as 0x1764834, is
        // complete.
        EXPECT_EQ(checksum(first.get()), c.expected)
            << c.label << ": 0x" << std::hex << checksum(first.get()) << " (a change to the drawing)";
    }
}

TEST(Painters, every_monster_portrait_has_its_stored_checksum) {
    const std::map<std::string_view, std::uint32_t> expected{
        {"jelly", 0xaa7aa8a5u},    {"imp", 0xbfb6d9fcu},         {"unholy", 0xb0e7a1dbu},
        {"scorpion", 0xba9b4523u}, {"mage", 0xe6b7b24bu},        {"troll", 0x9131be5eu},
        {"ghost", 0x3751b2c2u},    {"wyrm", 0x2a450a61u},        {"wolf", 0x866095aeu},
        {"knight", 0x4c4476ddu},   {"skeleton", 0x4baa7012u},    {"golem", 0xc535ff88u},
        {"dragon", 0x4bcac551u},   {"spider", 0x68274a04u},      {"bat", 0x9bd7aea5u},
        {"rat", 0xb2fdebc7u},      {"plant", 0x5e1f6344u},       {"bird", 0x33e26d71u},
        {"mushroom", 0xc5bf646du}, {"sea serpent", 0xe1cf4444u}, {"eyeball", 0x8d7e9d65u},
        {"mummy", 0xa63bf727u},    {"cobra", 0x3c81ec30u},       {"vizoveviv", 0x25a9b55eu},
        {"goblin", 0x8671521bu},
    };
    std::vector<ChecksumCase> cases;
    // The loop runs over the program's own table, not over the checksums, so a monster added there
    // without a stored checksum fails the test.
    for (const auto& row : portraits::MONSTER_VISUALS) {
        // ASSERT leaves the test here with the name of the type, before the call to at() below
        // could throw for a missing key.
        ASSERT_TRUE(expected.contains(row.type)) << row.type;
        // The type is copied into the function because the drawing happens later, in
        // expect_checksums, when the loop is over.
        cases.push_back({std::string(row.type),
                         [type = row.type] { return portraits::generate_monster_portrait(type); },
                         expected.at(row.type)});
    }
    expect_checksums(cases);
}

TEST(Painters, person_portraits_and_options_no_monster_uses_have_their_stored_checksums) {
    // An unknown colour name is accepted and gives a fallback colour, which the two painters
    // called directly below are given.
    const Rgb grey = portraits::_rgb("nonesuch");
    // The functions that use the grey hold it by reference. That works because expect_checksums
    // runs them before this test returns.
    expect_checksums({
        {"hero male", [] { return portraits::generate_person_portrait("goldenrod"); }, 0xc997a930u},
        {"hero female", [] { return portraits::generate_person_portrait("goldenrod", true); }, 0x670325ebu},
        {"ally female", [] { return portraits::generate_person_portrait("cornflowerblue", true); },
         0x88cbd6d8u},
        {"broad blocky humanoid",
         [&] { return painted([&](SDL_Surface* s) { portraits::_draw_humanoid(s, grey, {}, true, true); }); },
         0xe30244ffu},
        {"insectoid without options",
         [&] { return painted([&](SDL_Surface* s) { portraits::_draw_insectoid(s, grey); }); }, 0x1764834u},
        {"unknown monster type", [] { return portraits::generate_monster_portrait("lava golem"); },
         0xbc11cff5u},
    });
}

TEST(Painters, options_outside_their_painters_rules_draw_what_the_rules_say) {
    const Rgb c = portraits::_rgb("firebrick");
    // Reduces a humanoid to its checksum, so two accessory texts can be compared by what they draw
    // without any stored value.
    auto humanoid = [&](std::string_view accessory) {
        return checksum(painted([&](SDL_Surface* s) { portraits::_draw_humanoid(s, c, accessory); }).get());
    };
    // Accessory texts match exactly; an unknown one draws none.
    EXPECT_EQ(humanoid("crown"), humanoid(""));
    EXPECT_EQ(humanoid("Horns"), humanoid(""));
    // Shows that horns do change the picture; without this the equalities above would also hold
    // for a painter that ignored its accessory.
    EXPECT_NE(humanoid("horns"), humanoid(""));

    // The same for legs. The count is halved, rounding down, with at least one leg a side: 0, 1
    // and 3 all come to one, like 2.
    auto insectoid = [&](int legs) {
        return checksum(painted([&](SDL_Surface* s) { portraits::_draw_insectoid(s, c, legs); }).get());
    };
    // Up to three legs give one a side; an odd count loses one.
    for (int legs : {0, 1, 3}) EXPECT_EQ(insectoid(legs), insectoid(2)) << legs;
    // Five halves to two a side, the same as four, while six gives three and so a different
    // picture.
    EXPECT_EQ(insectoid(5), insectoid(4));
    EXPECT_NE(insectoid(6), insectoid(4));

    // A grey blob is what an unknown type gets, drawn by the blob painter in "gray".
    const auto blob = painted([](SDL_Surface* s) { portraits::_draw_blob(s, Rgb{128, 128, 128}); });
    // The table has this type in lower case, so the capitals make it unknown and it gets the grey
    // blob, not the serpent.
    EXPECT_EQ(checksum(portraits::generate_monster_portrait("Sea Serpent").get()), checksum(blob.get()));
}

// A pixel to look up in a monster's portrait and the colour expected there, in coordinates of the
// unscaled picture.
struct Spot {
    std::string_view type;
    int x, y;
    SDL_Color colour;
};

// Points the measures of the painters put inside one shape, at the base size.
TEST(Painters, shapes_land_where_their_measures_put_them) {
    // Where nothing was painted the pixel is transparent black, so the alpha has to be zero as
    // well.
    const SDL_Color clear{0, 0, 0, 0};
    // Darker parts take a fixed amount off each channel and stop at 0. The jelly's (60, 179, 113)
    // less 60 gives its rim (0, 119, 53), and the wolf's 105 less 70 gives its tail 35. Points on
    // lines are midpoints: the scorpion's leg from (49, 55) to (21, 49) is probed at (35, 52). The
    // plant's leaf is probed at the mean of its corners, (49, 51).
    const std::vector<Spot> spots{
        // blob: body, eyes at (50, 54) and (77, 54), rim at the top
        {"jelly", 64, 70, {60, 179, 113, 255}},
        {"jelly", 50, 54, {20, 20, 20, 255}},
        {"jelly", 77, 54, {20, 20, 20, 255}},
        {"jelly", 64, 25, {0, 119, 53, 255}},
        {"jelly", 2, 2, clear},
        // the horn's clipped tip at the top edge, the hat's too
        {"imp", 45, 2, {108, 0, 0, 255}},
        {"mage", 64, 0, {0, 35, 155, 255}},
        // the helmet over the upper head, the skull's sockets at (54, 35) and (74, 35)
        {"knight", 64, 16, {122, 122, 122, 255}},
        {"skeleton", 54, 35, {20, 20, 20, 255}},
        {"skeleton", 74, 35, {20, 20, 20, 255}},
        // beast: the snout toward (112, 74), the tail from (32, 74) to (13, 55)
        {"wolf", 106, 74, {105, 105, 105, 255}},
        {"wolf", 22, 64, {35, 35, 35, 255}},
        // eye: pupil, iris, white, a stalk
        {"eyeball", 64, 64, {10, 10, 10, 255}},
        {"eyeball", 80, 64, {147, 112, 219, 255}},
        {"eyeball", 94, 64, {240, 240, 235, 255}},
        {"eyeball", 16, 110, {97, 62, 169, 255}},
        // mushroom spots at (46, 37), (78, 33), (64, 49); the stem below
        {"mushroom", 46, 37, {255, 255, 255, 255}},
        {"mushroom", 78, 33, {255, 255, 255, 255}},
        {"mushroom", 64, 49, {255, 255, 255, 255}},
        {"mushroom", 64, 90, {185, 72, 72, 255}},
        // plant: the left leaf through (64, 63), (26, 38), (58, 51)
        {"plant", 49, 51, {34, 139, 34, 255}},
        // dragon's upper wing from (64, 40) to (64, 0) and (78, 40)
        {"dragon", 65, 10, {160, 0, 0, 255}},
        // scorpion's first left leg from (49, 55) to (21, 49)
        {"scorpion", 35, 52, {69, 0, 0, 255}},
        // bird's body centred on (64, 70)
        {"bird", 64, 72, {205, 133, 63, 255}},
    };
    for (const auto& spot : spots) {
        const auto picture = portraits::generate_monster_portrait(spot.type);
        const SDL_Color got = raster::get_pixel(picture.get(), spot.x, spot.y);
        // The channels are converted to int because they are bytes, which a stream would print as
        // characters.
        EXPECT_TRUE(same_colour(got, spot.colour))
            << spot.type << " at (" << spot.x << ", " << spot.y << "): " << int(got.r) << "," << int(got.g)
            << "," << int(got.b) << "," << int(got.a);
    }
}

TEST(Painters, terrain_names_fall_into_their_classes) {
    // The word "stone" makes rock only as the whole name, in either case: "stones" is flat, and
    // "stone wall" and "stone floor" go by their other word. Other words count inside longer ones,
    // as in "driftwood" and "grasslands". A name that fits no class is flat, as lava is.
    const std::vector<std::pair<std::string_view, std::string_view>> cases{
        {"stone", "rock"},         {"Stone", "rock"},
        {"stones", "flat"},        {"stone floor", "planks"},
        {"stone wall", "wall"},    {"bayou", "water"},
        {"driftwood", "planks"},   {"lava", "flat"},
        {"grasslands", "foliage"}, {"the trees move to block your path", "foliage"},
        {"mountains", "rock"},     {"stalagmites", "rock"},
        {"boulders", "rock"},      {"sand", "sand"},
        {"snow", "snow"},          {"floor", "planks"},
        {"temple wall", "wall"},   {"cave wall", "wall"},
    };
    for (const auto& [name, terrain_class] : cases)
        EXPECT_EQ(sprites::_classify_terrain(name), terrain_class) << name;
}

TEST(Painters, every_terrain_class_draws_its_stored_tile) {
    // Returns a function that draws later, so the two views are copied into it; references would
    // outlive the parameters. The views point at string literals, which last as long as the
    // program.
    auto tile = [](std::string_view name, std::string_view code) {
        return [=] { return sprites::generate_terrain_tile(name, code); };
    };
    // One name for each class in the table above. The name also seeds the scatter, so swapping it
    // for another of the same class may change the checksum.
    expect_checksums({
        {"stone wall", tile("stone wall", "128.128.128"), 0xc562533au},
        {"water", tile("water", "0.0.255"), 0xd35104ccu},
        {"forest", tile("forest", "34.139.34"), 0xeed6564bu},
        {"stone", tile("stone", "128.128.128"), 0x6e151187u},
        {"sand", tile("sand", "244.164.96"), 0x22dffc42u},
        {"snow", tile("snow", "255.255.255"), 0x9f13f29du},
        {"floor", tile("floor", "184.138.102"), 0x85bf0508u},
        {"lava", tile("lava", "20.20.20"), 0xe0487b6fu},
    });
}

TEST(Painters, a_tiles_scatter_is_seeded_by_the_name_as_given) {
    const auto sand = sprites::generate_terrain_tile("sand", "244.164.96");
    // The first two grains of random.Random("sand"): (36, 17) light, then (43, 51) dark.
    EXPECT_TRUE(same_colour(raster::get_pixel(sand.get(), 36, 17), {255, 204, 136, 255}));
    // Grains are the tile's colour with 40 added or taken away. From (244, 164, 96) the light one
    // is (255, 204, 136), the red stopping at 255, and the dark one is (204, 124, 56).
    EXPECT_TRUE(same_colour(raster::get_pixel(sand.get(), 43, 51), {204, 124, 56, 255}));
    // Both names fall into the same class and have the same colour here, so the seed is what makes
    // the tiles differ.
    EXPECT_NE(checksum(sprites::generate_terrain_tile("Forest", "34.139.34").get()),
              checksum(sprites::generate_terrain_tile("forest", "34.139.34").get()));
}

TEST(Painters, tiles_are_opaque_with_a_dark_border) {
    const auto lava = sprites::generate_terrain_tile("lava", "20.20.20");
    EXPECT_EQ(lava->w, sprites::BASE_SIZE);
    // Lava is a flat tile, so a point inside has exactly the colour asked for.
    EXPECT_TRUE(same_colour(raster::get_pixel(lava.get(), 30, 30), {20, 20, 20, 255}));
    // A corner and one point each on the right, bottom and left edges; 63 is the last column and
    // row of a tile 64 wide.
    for (auto [x, y] : {std::pair{0, 0}, {63, 10}, {10, 63}, {0, 40}})
        EXPECT_TRUE(same_colour(raster::get_pixel(lava.get(), x, y), {0, 0, 0, 255})) << x << "," << y;
    const auto snow = sprites::generate_terrain_tile("snow", "255.255.255");
    // The border is 40 darker than the fill. Lava's 20 stops at 0 and cannot show the amount, but
    // snow's 255 becomes 215.
    EXPECT_TRUE(same_colour(raster::get_pixel(snow.get(), 0, 20), {215, 215, 215, 255}));
    // A colour code needs three numbers; with two the tile is refused by an exception and not
    // drawn in some other colour.
    EXPECT_THROW(sprites::generate_terrain_tile("sand", "1.2"), std::invalid_argument);
}

TEST(Painters, every_icon_shape_draws_its_stored_icon) {
    // As with the tiles, the shape and code are copied into the function, because it is called
    // after this one has returned.
    auto icon = [](std::string_view shape, std::string_view code) {
        return [=] { return sprites::generate_entity_sprite(shape, code); };
    };
    expect_checksums({
        {"circle", icon("circle", "210.180.140"), 0xb5dd88bdu},
        {"oval", icon("oval", "255.215.0"), 0x3749a836u},
        {"triangle", icon("triangle", "192.192.192"), 0x8e9eddu},
        {"square", icon("square", "105.105.105"), 0xd5c4ae9du},
        {"hexagon", icon("hexagon", "65.105.225"), 0x14f72824u},
        {"diamond", icon("diamond", "50.120.80"), 0x52e6badbu},
    });
}

TEST(Painters, icons_keep_a_transparent_margin_and_their_outline_and_highlight_colours) {
    const auto tan = sprites::generate_entity_sprite("circle", "210.180.140");
    EXPECT_EQ(raster::get_pixel(tan.get(), 1, 1).a, 0);
    // The shape reaches 28 from the centre at 32, so its top is at about 4. Row 2 is still clear,
    // and row 5 is already in the outline.
    EXPECT_EQ(raster::get_pixel(tan.get(), 32, 2).a, 0);
    // The highlight is the fill with 60 added to each channel, up to 255, and the outline is the
    // fill with 60 taken off: (210, 180, 140) gives (255, 240, 200) and (150, 120, 80).
    EXPECT_TRUE(same_colour(raster::get_pixel(tan.get(), 23, 23), {255, 240, 200, 255}));
    EXPECT_TRUE(same_colour(raster::get_pixel(tan.get(), 32, 5), {150, 120, 80, 255}));
    EXPECT_TRUE(same_colour(raster::get_pixel(tan.get(), 40, 45), {210, 180, 140, 255}));

    // An unlisted word, a capital included, is the square with its highlight.
    EXPECT_EQ(checksum(sprites::generate_entity_sprite("Circle", "255.0.255").get()),
              checksum(sprites::generate_entity_sprite("square", "255.0.255").get()));

    // The oval has no highlight: only its fill and its outline.
    const auto oval = sprites::generate_entity_sprite("oval", "255.215.0");
    // Tuples are used because SDL_Color has no ordering, which a set needs.
    std::set<std::tuple<int, int, int, int>> colours;
    for (int y = 0; y < oval->h; ++y)
        for (int x = 0; x < oval->w; ++x) {
            const SDL_Color c = raster::get_pixel(oval.get(), x, y);
            // Transparent pixels are left out, or the margin would count as a colour of its own.
            if (c.a) colours.insert({c.r, c.g, c.b, c.a});
        }
    // The sets must be equal, so a highlight of (255, 255, 60) or a blended shade along an edge
    // would fail here too.
    EXPECT_EQ(colours, (std::set<std::tuple<int, int, int, int>>{{255, 215, 0, 255}, {195, 155, 0, 255}}));
}

TEST(Painters, polygon_corners_follow_the_shape_table) {
    using P = std::vector<std::pair<int, int>>;
    // Turns the points into pairs, which can be compared and are printed readably when a check
    // fails. The order of the corners is compared as well.
    auto corners = [](std::string_view shape) {
        P out;
        for (const auto& p : sprites::_polygon_points(shape, 32, 32, 28)) out.push_back({p.x, p.y});
        return out;
    };
    EXPECT_EQ(corners("triangle"), (P{{32, 4}, {4, 60}, {60, 60}}));
    // The shapes span 4 to 60, which is 32 less and plus 28. The hexagon's side corners lie half
    // that distance from the centre line, at 18 and 46.
    EXPECT_EQ(corners("hexagon"), (P{{4, 18}, {4, 46}, {32, 60}, {60, 46}, {60, 18}, {32, 4}}));
    EXPECT_EQ(corners("diamond"), (P{{32, 4}, {4, 32}, {32, 60}, {60, 32}}));
    // A shape without a row of its own gets the four corners of the square, which is why an
    // unlisted word is drawn as one.
    EXPECT_EQ(corners("circle"), (P{{4, 4}, {60, 4}, {60, 60}, {4, 60}}));
}

}  // namespace
