/*
 * Checks the tables that map a kind of prop to the function that builds it, a hanging to its maker
 * and height, and a cloth or material to its colour. The fixture empties the module-wide tables
 * around each of its tests, so a test registers what it needs and then looks it up or builds
 * through it. Makers here mostly write a tag into a log, and the order of tags shows which one the
 * lookup chose. The palette test reads constants and needs no fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "props/props.h"

namespace {

// The log is held by reference and the tag by copy, so the log has to outlive any call of the
// maker, while the tag may be a temporary.
props::HangingMaker noting(std::vector<std::string>& log, std::string tag) {
    return [&log, tag](props::WallFace&, const std::string& colour, int64_t) { log.push_back(tag + " " + colour); };
}

}  // namespace

// The tables are module state; every test starts from and leaves empty tables.
struct EmptyTables : ::testing::Test {
    void SetUp() override { props::clear_tables(); }
    void TearDown() override { props::clear_tables(); }
};

TEST_F(EmptyTables, keep_registration_order_and_replace_in_place) {
    std::vector<std::string> calls;
    auto maker = [&](std::string tag) {
        return [&calls, tag](props::Builder&, double, double, double, const std::string&) { calls.push_back(tag); };
    };
    props::register_maker("rock", props::Placement::free, maker("rock"));
    props::register_maker("bookcase", props::Placement::wall, maker("bookcase"));
    // Registering a known kind swaps its maker but keeps its row: rock stays at index 0 and the
    // count at 2. Had the row been appended afresh, the order would be bookcase, rock.
    props::register_maker("rock", props::Placement::free, maker("rock again"));
    const auto& rows = props::tables().makers.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first, "rock");
    EXPECT_EQ(rows[1].first, "bookcase");
    EXPECT_EQ(*props::tables().placement.find("bookcase"), props::Placement::wall);
    ASSERT_TRUE(props::make("rock", 1, 1, 1, "a rock", 3).has_value());
    EXPECT_EQ(calls, std::vector<std::string>{"rock again"});
}

TEST_F(EmptyTables, make_gives_nothing_for_an_unknown_kind_and_hands_over_seed_and_extra) {
    EXPECT_FALSE(props::make("table", 1, 1, 1, "table", 0).has_value());
    props::register_maker("chest", props::Placement::free,
                          [](props::Builder& b, double w, double d, double H, const std::string& name) {
                              // The style in extra names the box and "chest" is the fallback, so
                              // the part names below show whether extra arrived.
                              b.box(b.extra.value("style", std::string("chest")), -w / 2, w / 2, -d / 2, d / 2, 0,
                                    H, props::vary(props::WALNUT, b.rng));
                              EXPECT_EQ(name, "Old chest");
                          });
    auto a = props::make("chest", 0.9, 0.62, 0.85, "Old chest", 42, Json{{"style", "crate"}});
    auto b = props::make("chest", 0.9, 0.62, 0.85, "Old chest", 42);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->parts.front().name, "crate");
    EXPECT_EQ(b->parts.front().name, "chest");
    EXPECT_TRUE(b->extra.is_object());
    // Seeded alike, coloured alike.
    EXPECT_EQ(a->parts.front().verts[0].c, b->parts.front().verts[0].c);
}

TEST_F(EmptyTables, find_hanging_makers_with_the_cobweb_sides_and_their_fallback) {
    std::vector<std::string> log;
    EXPECT_EQ(props::try_hanging_maker("web"), nullptr);
    EXPECT_EQ(props::try_hanging_height("tapestry"), nullptr);
    props::register_hanging("tapestry", 1.9, noting(log, "tapestry"));
    props::register_hanging("web", 2.4, noting(log, "web"));
    ASSERT_NE(props::try_hanging_height("tapestry"), nullptr);
    EXPECT_EQ(*props::try_hanging_height("tapestry"), 1.9);

    // The makers here never touch their frame, whose class belongs to the hanging props.
    alignas(std::max_align_t) static char frame[64];
    // ASSERT_NE returns from the function it stands in, which must return void; a null maker thus
    // ends this lambda before it is called.
    auto call = [](const props::HangingMaker* m) {
        ASSERT_NE(m, nullptr);
        (*m)(*reinterpret_cast<props::WallFace*>(frame), "red", 0);
    };
    // No sided makers are set yet, so side -1 falls back to the maker registered as "web".
    call(props::try_hanging_maker("web", -1));
    props::set_web_makers({{1, noting(log, "right")}, {-1, noting(log, "left")}});
    call(props::try_hanging_maker("web", -1));
    call(props::try_hanging_maker("web", 1));
    // Side 0 gets the maker of side 1, hence the second "right red" in the log.
    call(props::try_hanging_maker("web", 0));
    call(props::try_hanging_maker("tapestry", -1));
    // The new set replaces the old one whole: side -1 no longer has a maker and falls back to "web
    // red".
    props::set_web_makers({{1, noting(log, "only right")}});
    call(props::try_hanging_maker("web", -1));
    EXPECT_EQ(log, (std::vector<std::string>{"web red", "left red", "right red", "right red", "tapestry red",
                                             "web red"}));
}

TEST(PropPalette, holds_the_cloth_colours_in_the_hanging_order) {
    ASSERT_EQ(props::CLOTH.size(), 6u);
    EXPECT_EQ(props::CLOTH[4].first, "gold");
    ASSERT_NE(props::try_cloth("purple"), nullptr);
    EXPECT_EQ(props::try_cloth("purple")->second, (props::Colour{0.86, 0.76, 0.4}));
    EXPECT_EQ(props::try_cloth("pink"), nullptr);
    EXPECT_EQ(props::MATERIALS.back().second, props::STONE);
}
