// The colour tables and the colour functions of the portraits and the sprites.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "art2d/map_visuals.h"
#include "art2d/colours.h"
#include "art2d/portraits.h"
#include "art2d/sprites.h"

namespace {

using colours::Rgb;

// The CSS table as the standard writes it, keyword and hex value.
std::map<std::string, Rgb> css_table() {
    // The path is built from a source folder fixed at build time, so the working directory does
    // not matter. If the file cannot be opened the loop never runs and the table comes back empty,
    // which the count of 147 then catches.
    std::ifstream in(std::string(GRAVINDOR_SOURCE_DIR) + "/tests/fixtures/art2d/css_colors.txt");
    std::map<std::string, Rgb> table;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, hex;
        fields >> name >> hex;
        // Drops the leading "#" and reads the rest as one base-16 number: "#00bfff" becomes
        // 0x00bfff, which splits into 0, 191 and 255. A line without a second field throws here,
        // because substr(1) is past the end of an empty string.
        const unsigned long v = std::stoul(hex.substr(1), nullptr, 16);
        table[name] =
            Rgb{static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff)};
    }
    return table;
}

TEST(Colors, color_dict_holds_exactly_the_css_keywords_with_their_standard_values) {
    const auto css = css_table();
    // The count guards against a shortened fixture. Together with equal sizes and every fixture
    // name being found below, it shows that the dictionary holds no extra keyword.
    ASSERT_EQ(css.size(), 147u);
    const auto& dict = colours::color_dict();
    EXPECT_EQ(dict.size(), css.size());
    for (const auto& [name, rgb] : css) {
        const auto found = dict.find(name);
        // Has to stop the test, since the lines below read through the iterator.
        ASSERT_NE(found, dict.end()) << name;
        EXPECT_EQ(colours::parse_color_text(found->second), rgb) << name;
        // Colour text is written without leading zeros or spaces.
        EXPECT_EQ(found->second,
                  std::to_string(rgb.r) + "." + std::to_string(rgb.g) + "." + std::to_string(rgb.b));
    }
    for (const auto& [twin_a, twin_b] : std::vector<std::pair<std::string, std::string>>{
             {"gray", "grey"}, {"darkslategray", "darkslategrey"}, {"aqua", "cyan"}, {"fuchsia", "magenta"}})
        EXPECT_EQ(dict.at(twin_a), dict.at(twin_b)) << twin_a;
    // This keyword joined CSS in a later level, after the 147 names of the fixture.
    EXPECT_FALSE(dict.contains("rebeccapurple"));
}

TEST(Colors, colour_text_that_is_not_three_channels_is_refused) {
    // In order: too few channels, too many, no digits, above 255, below 0, empty text, and an
    // empty channel in the middle.
    for (const char* bad : {"1.2", "1.2.3.4", "a.b.c", "256.0.0", "-1.0.0", "", "1..2"})
        EXPECT_THROW(colours::parse_color_text(bad), std::invalid_argument) << bad;
    EXPECT_EQ(colours::parse_color_text("0.191.255"), (Rgb{0, 191, 255}));
}

TEST(Colors, shade_moves_every_channel_and_holds_it_to_the_range) {
    EXPECT_EQ(portraits::_shade({250, 10, 128}, 10), (Rgb{255, 20, 138}));
    EXPECT_EQ(portraits::_shade({250, 10, 128}, -60), (Rgb{190, 0, 68}));
    // The sprites have a _shade of their own, so both ends of the range are checked again: white
    // can only darken, and a full blue stays at 255 while the other channels rise by 40.
    EXPECT_EQ(sprites::_shade({255, 255, 255}, -40), (Rgb{215, 215, 215}));
    EXPECT_EQ(sprites::_shade({0, 0, 255}, 40), (Rgb{40, 40, 255}));
}

TEST(Colors, portraits_read_colour_words_and_fall_back_to_light_grey) {
    EXPECT_EQ(portraits::_rgb("royalblue"), (Rgb{65, 105, 225}));
    // The keyword's 128 differs from the fallback's 200, so this result can only come from a key
    // that was found.
    EXPECT_EQ(portraits::_rgb("gray"), (Rgb{128, 128, 128}));
    // Keys match exactly: neither a capital nor a space finds royal blue.
    EXPECT_EQ(portraits::_rgb("Royal Blue"), (Rgb{200, 200, 200}));
    EXPECT_EQ(portraits::_rgb("RoyalBlue"), (Rgb{200, 200, 200}));
    // Unlike the portraits' function, this one is given the channel text itself and not a colour
    // word.
    EXPECT_EQ(sprites::_rgb("20.20.20"), (Rgb{20, 20, 20}));
}

TEST(Colors, terrain_colours_are_the_map_table_and_all_but_floor_are_keywords) {
    const auto rows = map_visuals::terrain_colors();
    // Floor plus the 18 names of the map below. The first and last names pin the ends of the
    // table's order.
    ASSERT_EQ(rows.size(), 19u);
    EXPECT_EQ(rows.front().name, "floor");
    EXPECT_EQ(rows.back().name, "sand");
    const auto& dict = colours::color_dict();
    const std::map<std::string, std::string> keyword_of{
        {"stone wall", "gray"},
        {"castle wall", "saddlebrown"},
        {"grasslands", "green"},
        {"mountains", "dimgray"},
        {"town wall", "saddlebrown"},
        {"bay", "deepskyblue"},
        {"forest", "forestgreen"},
        {"the trees move to block your path", "forestgreen"},
        {"stone", "gray"},
        {"stalagmites", "gray"},
        {"boulders", "gray"},
        {"inn wall", "saddlebrown"},
        {"shop wall", "gray"},
        {"temple wall", "lightyellow"},
        {"water", "blue"},
        {"snow", "white"},
        {"wood", "brown"},
        {"sand", "sandybrown"},
    };
    for (const auto& row : rows) {
        // Floor has no entry in keyword_of, so its colour text is compared directly and the
        // keyword check is skipped.
        if (row.name == "floor") {
            EXPECT_EQ(row.code, "184.138.102");
            continue;
        }
        // A row missing from the map is reported by name here; without this check at() would throw
        // and end the test with less to go on.
        ASSERT_TRUE(keyword_of.contains(std::string(row.name))) << row.name;
        EXPECT_EQ(row.code, dict.at(keyword_of.at(std::string(row.name)))) << row.name;
    }
    // Names match exactly, capitals included, and an unknown name gives an empty result instead of
    // a default colour.
    EXPECT_FALSE(map_visuals::try_terrain_color("Stone Wall"));
    EXPECT_FALSE(map_visuals::try_terrain_color("lava"));
}

TEST(Colors, every_other_kind_of_thing_is_drawn_as_the_default_grey_square) {
    const auto& dict = colours::color_dict();
    for (const auto& row : map_visuals::entity_visuals()) EXPECT_TRUE(dict.contains(row.color)) << row.kind;
    EXPECT_EQ(map_visuals::entity_visual("player").shape, "hexagon");
    EXPECT_EQ(map_visuals::entity_visual("chest").color, "gold");
    // "sign" has no row of its own, so the row handed back is the one whose kind is "default".
    const auto& sign = map_visuals::entity_visual("sign");
    EXPECT_EQ(sign.kind, "default");
    EXPECT_EQ(sign.shape, "square");
    EXPECT_EQ(sign.color, "dimgray");
}

}  // namespace
