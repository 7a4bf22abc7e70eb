/*
 * Checks how a wall record becomes the key of a structure style. A style that is in the table
 * gives a tilde and its lower-cased name; a misspelt, empty or missing one falls back to the
 * wall's own name.
 */
#include <gtest/gtest.h>

#include "builder/structures.h"

TEST(Structures, keys_a_wall_by_its_lower_cased_style_or_else_by_its_name) {
    struct Case {
        const char* wall;
        const char* key;
    };
    const Case cases[] = {
        {R"(["Kettle", [0, 1, 0, 1], {"style": "Round Tent"}])", "~round tent"},
        {R"(["Kettle", [0, 1, 0, 1], {"style": "round tnet"}])", "Kettle"},
        {R"(["Kettle", [0, 1, 0, 1], {"style": ""}])", "Kettle"},
        {R"(["Kettle", [0, 1, 0, 1], {"style": null}])", "Kettle"},
        {R"(["Kettle", [0, 1, 0, 1], "tent"])", "Kettle"},
        {R"(["Kettle", [0, 1, 0, 1]])", "Kettle"},
        {R"(["~tent", [0, 1, 0, 1]])", "~tent"},
        {R"([null, [0, 1, 0, 1]])", "None"},
    };
    for (const auto& c : cases) EXPECT_EQ(structures::wall_key(Json::parse(c.wall)), c.key) << c.wall;
    // Case is folded on the wall's side only: a key with a capital or without its tilde finds
    // nothing.
    EXPECT_EQ(structures::style_of_key("~Tent"), nullptr);
    EXPECT_EQ(structures::style_of_key("tent"), nullptr);
    EXPECT_EQ(structures::style_of_key(""), nullptr);
    EXPECT_EQ(structures::ORDER.size(), structures::STYLES.size());
}
