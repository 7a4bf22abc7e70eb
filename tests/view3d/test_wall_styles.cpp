/*
 * Checks how a wall's name or key becomes the look it is drawn with, and which names count as
 * water. A plain name is matched against an ordered table of words, a key starting with "~" is
 * looked up among the building styles, and what matches neither falls back to one shared default.
 * The last test runs the whole path on the demo world, from a wall's record through its key to its
 * style.
 */
#include <gtest/gtest.h>

#include "builder/structures.h"
#include "tests/support/demo_world.h"
#include "view3d/wall_styles.h"

using view3d::wall_style;

namespace {

// One row of the name table: the name looked up, then the texture, height and top its style must
// have.
struct NamedStyle {
    const char* name;
    const char* tex;
    double h;
    const char* top;
};

}  // namespace

// The order of the table decides when several words fit, and letter case does not matter. Matching
// ignores word boundaries, so "Stables" is dressed as a table.
TEST(WallStyle, takes_the_first_word_of_the_table_found_anywhere_in_the_name) {
    const NamedStyle cases[] = {
        {"North Castle Wall", "castle wall", 6.5, "castle wall"},  // before the plain "wall"
        {"Palm trees", "sand", 0.02, "sand"},                      // "palm" before "trees"
        {"Sandstone wall", "sandstone", 3.6, "sandstone"},
        {"Stables", "wood", 0.95, "wood"},  // plain substrings: "table"
        {"Barracks", "wood", 1.1, "wood"},  // "bar"
        {"Stone wall", "stone wall", 3.4, "stone wall"},
        {"the Guard Tower", "castle wall", 7.5, "roof"},
        {"tavern wall", "timber", 4.6, "roof"},
        {"hedge", "stone wall", 3.0, "stone wall"},
        {"castle", "stone wall", 3.0, "stone wall"},
        {"~castle", "stone wall", 3.0, "stone wall"},  // a "~" key naming no style is read as a name
        {"None", "stone wall", 3.0, "stone wall"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& style = wall_style(c.name);
        EXPECT_EQ(style.tex, c.tex);
        EXPECT_DOUBLE_EQ(style.h, c.h);
        EXPECT_EQ(style.top, c.top);
    }
    EXPECT_EQ(wall_style("tavern wall").vs, 0.44);
    EXPECT_FALSE(wall_style("wall").vs.has_value());
    // Comparing addresses shows that the default object itself came back, not a table entry that
    // happens to look alike.
    EXPECT_EQ(&wall_style("hedge"), &view3d::DEFAULT_STYLE);
}

// Addresses are compared, so wall_style must hand out the building style itself and not a copy.
// "Round Tent" has to find the round tent before the plain one.
TEST(WallStyle, gives_building_styles_for_tilde_keys_and_for_any_tent) {
    EXPECT_EQ(&wall_style("~tent"), structures::style_of_key("~tent"));
    EXPECT_EQ(&wall_style("~round tent"), structures::style_of_key("~round tent"));
    EXPECT_EQ(&wall_style("~stone house"), structures::style_of_key("~stone house"));
    EXPECT_EQ(&wall_style("Round Tent"), structures::style_of_key("~round tent"));
    EXPECT_EQ(&wall_style("Tent"), structures::style_of_key("~tent"));
    // "contented" contains "tent", which wins here over the "wall" at the end of the name.
    EXPECT_EQ(&wall_style("the contented inn wall"), structures::style_of_key("~tent"));
    EXPECT_EQ(wall_style("~tent").roof, "pyramid");
    EXPECT_EQ(wall_style("~tent").windows, false);
}

// Water words must stand as whole words, in any letter case: "sea" counts but "seaweed" does not.
// A land word such as "shore", "bank" or "wall" in the name turns the answer to no.
TEST(WallStyle, knows_the_five_water_words_in_a_name_but_not_the_land_beside_them) {
    for (const char* name : {"Lake", "RIVER", "bay", "Water", "sea", "the river Ember", "Loch Bay of Tears"})
        EXPECT_TRUE(view3d::is_water_name(name)) << name;
    for (const char* name :
         {"ocean", "lake shore", "the river bank", "the sea wall", "riverside", "seaweed", ""})
        EXPECT_FALSE(view3d::is_water_name(name)) << name;
}

TEST(WallStyle, dresses_every_wall_of_the_demo_world) {
    const Json worlds = demo_world::file("worlds.json");
    struct Expect {
        const char* map;
        size_t wall;
        const char* tex;
        double h;
    };
    // Walls are picked by their position in the map's list, so reordering the walls in worlds.json
    // calls for new numbers here.
    const Expect cases[] = {
        {"Throne room", 0, "stone wall", 3.4},            // styled "stone wall"
        {"Emberwick", 0, "palisade", 3.2},                // styled palisade
        {"Emberwick", 1, "timber", 4.2},                  // the Singing Kettle, a timber house
        {"Emberwick", 6, "canvas", 2.2},                  // the mustering tent
        {"The Vale of Gravindor", 1, "trees", 1.5},       // the Thornwood, drawn as trees
        {"Hollowmere Crypt", 0, "stone wall", 3.4},       // "crypt wall" ends in "wall"
        {"Glimmerdeep Cave", 0, "cave rock", 3.4},        // "cave wall": rough rock, not cut stone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.map) + " wall " + std::to_string(c.wall));
        // at() throws on a missing key or a wall number past the end, so a changed world fails
        // here instead of reading something undefined.
        const Json& wall = demo_world::map_named(worlds, c.map).at("walls").at(c.wall);
        const auto& style = wall_style(structures::wall_key(wall));
        EXPECT_EQ(style.tex, c.tex);
        EXPECT_DOUBLE_EQ(style.h, c.h);
    }
}
