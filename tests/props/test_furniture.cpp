/*
 * Builds furniture props into Builder meshes and pins their shape, colour, vertex counts and use
 * of random draws. Some tests go through the global tables: the tables are cleared,
 * register_furniture fills them, and props::make or the style lookup in props::chest picks a
 * maker. Others call a prop function directly on a Builder whose seed, extra and flame settings
 * were set beforehand, since the prop reads them while building. Results are read back from named
 * parts, from the bounding box of a part or the whole mesh, or from the recorded flame sources.
 * Many expected vertex indexes rely on the order in which a prop emits its boxes, so reordering
 * pieces inside a prop breaks these tests even if it looks the same.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "props/props.h"
#include "tests/support/mesh_bounds.h"

using props::Builder;
using props::Colour;

namespace {

using test_support::Box3;
using test_support::bounds_of;

// Builds through the registered tables, so register_furniture must have run first. An unknown kind
// comes back as an empty optional; throwing here fails the test with the kind's name instead of
// dereferencing nothing.
Builder made(std::string_view kind, double w, double d, double H, const std::string& name, int64_t seed,
             const Json& extra = Json()) {
    auto b = props::make(kind, w, d, H, name, seed, extra);
    if (!b) throw std::runtime_error("no prop for " + std::string(kind));
    return std::move(*b);
}

// Exact comparison, without tolerance, of part order, names, vertices and triangles. Two builds
// match only if they took the same arithmetic path. Recorded flame sources and the state of the
// random generator are not compared.
bool same_mesh(const Builder& a, const Builder& b) {
    if (a.parts.size() != b.parts.size()) return false;
    for (size_t i = 0; i < a.parts.size(); ++i)
        if (a.parts[i].name != b.parts[i].name || a.parts[i].verts != b.parts[i].verts ||
            a.parts[i].tris != b.parts[i].tris)
            return false;
    return true;
}

}  // namespace

// The tables are global to the process, so they are emptied before registering, in case an earlier
// test left rows behind, and again afterwards so that later tests do not depend on this one.
struct Registered : ::testing::Test {
    void SetUp() override {
        props::clear_tables();
        props::register_furniture();
    }
    void TearDown() override { props::clear_tables(); }
};

TEST_F(Registered, every_kind_builds_inside_its_bounds_and_repeats_for_a_seed) {
    // The limits in within run low x, high x, low y, high y, low z, high z. The gem rows show it:
    // 0.16 either side in x and y, then -0.176 up to 0.0832.
    struct Case {
        const char* kind;
        double w, d, H;
        const char* name;
        Json extra;
        Box3 within;
    };
    const Json styles = Json::array({"crate", "barrel", "vase", "urn", "pot", "coffin", "sarcophagus", "log"});
    // Rows with oversized requests check the caps: a bookcase asked to be 5.0 high must stay under
    // 3.52, and a boulder asked for at 9 by 9 by 9 under 1.5. Rows given {} as extra pass a null
    // Json, which means no options.
    const Case cases[] = {
        {"bookcase", 2.2, 0.5, 3.0, "bookcase", {}, {-1.14, 1.14, -0.29, 0.25, 0, 2.72}},
        {"bookcase", 0.5, 0.9, 5.0, "bookcase", {}, {-0.29, 0.29, -0.34, 0.3, 0, 3.52}},
        {"desk", 2.0, 1.0, 1.5, "desk", {}, {-1.05, 1.05, -0.55, 0.55, 0, 1.86}},
        // Too small for its papers and ledger: they reach past the top, which is allowed.
        {"desk", 0.6, 0.5, 1.5, "small desk", {}, {-0.4, 0.4, -0.35, 0.5, 0, 1.86}},
        {"chest", 0.9, 0.62, 0.85, "Old chest", {}, {-0.45, 0.45, -0.34, 0.32, 0, 0.768}},
        {"chest", 2.0, 1.0, 3.0, "Big chest", {{"style", "chest"}}, {-0.7, 0.7, -0.43, 0.41, 0, 0.83}},
        {"chest", 0.9, 0.62, 0.85, "crate", {{"style", "crate"}}, {-0.42, 0.42, -0.34, 0.34, 0, 0.68}},
        {"chest", 0.9, 0.62, 0.85, "barrel", {{"style", "barrel"}}, {-0.425, 0.425, -0.425, 0.425, 0, 0.9}},
        {"chest", 0.9, 0.62, 0.85, "vase", {{"style", "vase"}}, {-0.3, 0.3, -0.3, 0.3, 0, 1.3}},
        {"chest", 0.9, 0.62, 0.85, "urn", {{"style", "urn"}}, {-0.37, 0.37, -0.37, 0.37, 0, 1.06}},
        {"chest", 0.9, 0.62, 0.85, "pot", {{"style", "pot"}}, {-0.38, 0.38, -0.38, 0.38, 0, 0.7}},
        {"chest", 0.9, 0.62, 0.85, "coffin", {{"style", "coffin"}}, {-1, 1, -0.34, 0.34, 0.32, 0.83}},
        {"chest", 0.9, 0.62, 0.85, "sarcophagus", {{"style", "sarcophagus"}}, {-1.04, 1.04, -0.44, 0.44, 0, 1.01}},
        {"chest", 0.9, 0.62, 0.85, "log", {{"style", "log"}}, {-0.8, 0.8, -0.55, 0.55, -0.02, 0.78}},
        {"clock", 1, 0.7, 3.0, "clock", {}, {-0.48, 0.48, -0.34, 0.34, 0, 2.76}},
        {"clock", 1, 0.7, 9.0, "clock", {}, {-0.48, 0.48, -0.34, 0.34, 0, 3.36}},
        {"pot", 1, 1, 2, "Clay pot", {}, {-0.345, 0.345, -0.345, 0.345, 0, 1.1}},
        {"pot", 1, 1, 2, "jar", {}, {-0.345, 0.345, -0.345, 0.345, 0, 1.1}},
        {"plinth", 1, 1, 2, "plinth", {}, {-0.45, 0.45, -0.45, 0.45, 0, 1.42}},
        {"plinth", 1, 1, 2, "plinth", {{"material", {"black marble", {0.1, 0.1, 0.12}}}},
         {-0.45, 0.45, -0.45, 0.45, 0, 1.42}},
        {"plinth", 1, 1, 2, "plinth", {{"state", "destroyed"}}, {-0.95, 0.95, -0.9, 0.9, -0.03, 0.4}},
        {"statue", 1, 1, 3, "statue", {}, {-0.62, 0.62, -0.62, 0.62, 0, 3.08}},
        {"statue", 1, 1, 3, "Ruby marble statue", {{"holding", {0.9, 0.1, 0.1}}}, {-0.62, 0.62, -0.62, 0.62, 0, 3.08}},
        // A rock as tall as asked sits deeper in the ground, by a fifth of its height and its bumps.
        {"rock", 1.4, 1.2, 1.1, "rock", {}, {-0.8, 0.8, -0.7, 0.7, -0.23, 1.1}},
        {"rock", 9, 9, 9, "boulder", {}, {-1.1, 1.1, -0.95, 0.95, -0.31, 1.5}},
        {"bush", 1, 1, 1, "bush", {}, {-0.75, 0.75, -0.75, 0.75, 0, 0.75}},
        {"safe", 1, 0.5, 3, "safe", {}, {-0.6, 0.6, -0.17, 0.27, 0.3, 2.8}},
        {"safe", 4, 0.5, 3, "wide safe", {}, {-1.3, 1.3, -0.17, 0.27, 0.3, 2.8}},
        {"sign", 0.9, 0.2, 1.6, "Sign", {}, {-0.55, 0.55, -0.11, 0.06, 0, 1.9}},
        {"phone", 1, 1, 1, "phone", {}, {-0.38, 0.38, -0.38, 0.38, 0, 1.12}},
        {"ruin", 1, 1, 3, "ruin", {}, {-2.0, 2.0, -2.0, 2.0, -0.1, 1.31}},
        {"gem", 1, 1, 1, "Ruby of the Deep", {}, {-0.16, 0.16, -0.16, 0.16, -0.176, 0.0832}},
        {"gem", 1, 1, 1, "stone", {}, {-0.16, 0.16, -0.16, 0.16, -0.176, 0.0832}},
    };
    // Collects the kinds and styles that the rows reach, so the loops after the cases can fail for
    // a registered kind, or a listed style, that has no row here.
    std::set<std::string> seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.name + " " + c.extra.dump());
        seen.insert(c.kind);
        // The contains test has to come first: it is false for the null extra of plain rows, while
        // operator[] on a const Json requires the key to be present.
        if (c.extra.contains("style")) seen.insert(c.extra["style"].get<std::string>());
        for (int64_t seed : {0, 1234, 65535}) {
            const Builder b = made(c.kind, c.w, c.d, c.H, c.name, seed, c.extra);
            // An assertion rather than an expectation, because the bounds of an empty mesh would
            // tell nothing.
            ASSERT_GT(b.triangle_count(), 0u);
            for (const auto& p : b.parts) {
                // Triangle indexes count from the start of their own part, not of the whole mesh,
                // so they are checked against that part's vertex count.
                for (const auto& t : p.tris)
                    for (uint32_t i : t) ASSERT_LT(i, p.count());
                // Covers the alpha channel too. Writing the check as a range that must hold also
                // rejects NaN, which fails both comparisons.
                for (const auto& v : p.verts)
                    for (float x : v.c) ASSERT_TRUE(x >= 0 && x <= 1) << p.name;
            }
            // The box is an outer limit, not an exact size: a smaller mesh passes. The slack of
            // 1e-4 absorbs rounding where a prop reaches its limit exactly, as the gem does.
            const Box3 got = bounds_of(b), want = c.within;
            const double e = 1e-4;
            EXPECT_GE(got.x0, want.x0 - e);
            EXPECT_LE(got.x1, want.x1 + e);
            EXPECT_GE(got.y0, want.y0 - e);
            EXPECT_LE(got.y1, want.y1 + e);
            EXPECT_GE(got.z0, want.z0 - e);
            EXPECT_LE(got.z1, want.z1 + e);
            // The second build starts from a fresh Builder, so a prop that kept state between
            // calls, or drew from a shared generator, would differ here.
            EXPECT_TRUE(same_mesh(b, made(c.kind, c.w, c.d, c.H, c.name, seed, c.extra)));
        }
    }
    for (const auto& [kind, maker] : props::tables().makers.rows()) EXPECT_TRUE(seen.count(kind)) << kind;
    for (const Json& s : styles) EXPECT_TRUE(seen.count(s.get<std::string>())) << s;
}

// Comparing whole vectors makes the order of rows part of the contract as well as their names.
// Lookup is case-sensitive: "Chest" finds nothing although "chest" is registered.
TEST_F(Registered, holds_the_kinds_and_styles_in_table_order_and_refuses_others) {
    std::vector<std::string> kinds, styles;
    for (const auto& row : props::tables().makers.rows()) kinds.push_back(row.first);
    for (const auto& row : props::tables().containers.rows()) styles.push_back(row.first);
    EXPECT_EQ(kinds, (std::vector<std::string>{"bookcase", "desk", "chest", "clock", "pot", "plinth", "statue", "rock",
                                               "bush", "safe", "sign", "phone", "ruin", "gem"}));
    EXPECT_EQ(styles,
              (std::vector<std::string>{"crate", "barrel", "vase", "urn", "pot", "coffin", "sarcophagus", "log"}));
    for (const char* kind : {"bookcase", "clock", "safe"})
        EXPECT_EQ(*props::tables().placement.find(kind), props::Placement::wall) << kind;
    EXPECT_EQ(*props::tables().placement.find("desk"), props::Placement::free);
    EXPECT_FALSE(props::make("Chest", 1, 1, 1, "chest", 0).has_value());
    EXPECT_FALSE(props::make("table", 1, 1, 1, "table", 0).has_value());
    // A style the chest does not know fails before anything is built; styles arrive lower-cased.
    for (const char* style : {"Crate", "basket"}) {
        // Calls chest directly with the style set by hand, bypassing make. A failed lookup must
        // leave the Builder empty, so the style has to be resolved before the first vertex is
        // added.
        props::Builder b;
        b.extra = {{"style", style}};
        EXPECT_THROW(props::chest(b, 1, 1, 1, "x"), std::out_of_range) << style;
        EXPECT_EQ(b.vertex_count(), 0u);
    }
}

// Matching ignores case and accepts a word inside another, so "trombone" gives bone. The order of
// the word list decides, not the order in the text: black marble and limestone must be tried
// before the shorter marble and stone they contain.
TEST(PropWords, find_stones_and_gems_by_the_first_word_of_the_list) {
    const std::pair<const char*, const char*> stones[] = {
        {"Black Marble bust", "black marble"}, {"a marble angel", "marble"}, {"Limestone", "limestone"},
        {"sandstone pillar", "sandstone"},     {"old stone wall", "stone"},  {"trombone", "bone"},
    };
    for (const auto& [text, word] : stones) {
        auto m = props::material(text);
        ASSERT_TRUE(m) << text;
        EXPECT_EQ(m->first, word) << text;
    }
    EXPECT_EQ(props::material("Black Marble Statue")->second, (Colour{0.1, 0.1, 0.12}));
    EXPECT_FALSE(props::material("wooden post"));

    // Sapphire beats red although red comes first in the text, and ruby beats emerald the same
    // way. "bored" turns red because it contains "red".
    const std::pair<const char*, Colour> gems[] = {
        {"Red Sapphire", {0.25, 0.45, 1.0}}, {"emerald and ruby", {1.0, 0.16, 0.2}},
        {"a green gem", {0.18, 0.95, 0.42}}, {"bored", {1.0, 0.16, 0.2}},
    };
    for (const auto& [text, colour] : gems) EXPECT_EQ(props::gem_colour(text), colour) << text;
    EXPECT_FALSE(props::gem_colour("a plain gem"));
    EXPECT_FALSE(props::gem_colour(""));
}

// The green value 0.16 is ruby's own, unshaded. "stone" holds no gem word, so that gem falls back
// to a default colour whose blue is 0.9.
TEST_F(Registered, gem_prop_takes_its_colour_from_the_name) {
    const Builder ruby = made("gem", 1, 1, 1, "Ruby of the Deep", 0);
    ASSERT_EQ(ruby.parts.size(), 1u);
    EXPECT_EQ(ruby.parts[0].name, "gem");
    EXPECT_FLOAT_EQ(ruby.parts[0].verts[0].c[1], 0.16f);
    const Box3 r = bounds_of(ruby);
    EXPECT_NEAR(r.z0, -0.176, 1e-6);
    EXPECT_NEAR(r.z1, 0.0832, 1e-6);
    EXPECT_NEAR(r.x1, 0.16, 1e-6);
    EXPECT_FLOAT_EQ(made("gem", 1, 1, 1, "stone", 0).parts[0].verts[0].c[2], 0.9f);
}

// Sixteen vertices are four cards of four: the two crossed core cards take 0 to 7 and the two halo
// cards 8 to 15. That layout is why the checks read vertices 0, 4 and 8.
TEST(Flames, draw_crossed_cards_or_only_note_the_flame) {
    Builder b;
    props::flame(b, 1, 2, 3);
    const auto& glow = b.part("glow");
    ASSERT_EQ(glow.count(), 16u);
    // The core a quarter of the way to white, the halo wider, fainter and a little higher.
    EXPECT_FLOAT_EQ(glow.verts[0].c[1], 0.79f);
    // Mixing a quarter of white into a channel c gives 0.75c + 0.25, so 0.475 comes from a default
    // blue of 0.3, and the green 0.79 from 0.72.
    EXPECT_FLOAT_EQ(glow.verts[0].c[2], 0.475f);
    EXPECT_FLOAT_EQ(glow.verts[0].c[3], 0.9f);
    EXPECT_FLOAT_EQ(glow.verts[8].c[3], 0.18f);
    EXPECT_NEAR(glow.verts[2].p[2] - 3, 0.12, 1e-6);
    EXPECT_NEAR(glow.verts[8].p[2] - 3, 0.018, 1e-6);
    EXPECT_NEAR(glow.verts[9].p[0] - glow.verts[8].p[0], 0.175, 1e-6);
    EXPECT_NEAR(glow.verts[4].p[0], 1, 1e-6);  // the second card spans y

    // With dynamic_flames set, a flame adds no geometry and is only recorded in fsrc, with its
    // size already scaled: 0.5 x 2.0 = 1.0. An explicit colour wins over flame_colour, and the
    // recorded one must equal the same colour given without its fourth number.
    Builder dyn;
    dyn.dynamic_flames = true;
    dyn.flame_scale = 2.0;
    dyn.flame_colour = Colour{0.2, 0.4, 1.0};
    props::flame(dyn, 0, 0, 1, 0.5);
    props::flame(dyn, 0, 0, 1, 1.0, Colour{1, 0, 0, 0.3});
    EXPECT_EQ(dyn.vertex_count(), 0u);
    ASSERT_EQ(dyn.fsrc.size(), 2u);
    EXPECT_DOUBLE_EQ(dyn.fsrc[0].size, 1.0);
    EXPECT_EQ(dyn.fsrc[0].colour, (Colour{0.2, 0.4, 1.0}));
    EXPECT_EQ(dyn.fsrc[1].colour, (Colour{1, 0, 0}));

    // add_flame_cards takes its size as given, while flame applies flame_scale. The second flame's
    // vertices start at 16, after the first one's cards, and both stand at z = 0, so its top must
    // be exactly twice as high.
    Builder big;
    big.flame_scale = 2.0;
    props::add_flame_cards(big, 0, 0, 0, 1.0, {0, 1, 0});
    props::flame(big, 0, 0, 0);
    const auto& g = big.part("glow");
    EXPECT_FLOAT_EQ(g.verts[0].c[0], 0.25f);
    EXPECT_FLOAT_EQ(g.verts[0].c[1], 1.0f);
    EXPECT_NEAR(g.verts[16 + 2].p[2], 2 * g.verts[2].p[2], 1e-6);
}

TEST(Flames, candle_stands_its_flame_on_the_wax) {
    // flame_foot is measured from the candle's base at z = 1.0. Without a holder the flame starts
    // 0.01 above the 0.28 passed in; the holder raises it by another 0.13.
    struct Case {
        bool holder, dynamic;
        double flame_foot;
    };
    const Case cases[] = {{true, false, 0.42}, {false, false, 0.29}, {true, true, 0.42}};
    for (const auto& c : cases) {
        Builder b;
        b.dynamic_flames = c.dynamic;
        props::candle(b, 0.5, 0.5, 1.0, 0.28, c.holder);
        // Holder: five bands of 12 segments and its cap; wax: two bands of 10 and a cap.
        const size_t holder = c.holder ? 5 * 12 * 4 + 12 + 2 : 0, wax = 2 * 10 * 4 + 10 + 2;
        EXPECT_EQ(b.part("plain").count(), holder + wax) << c.holder;
        // A dynamic candle has no glow cards to measure, so its foot comes from the recorded
        // source; at(0) throws if nothing was recorded.
        const double foot = c.dynamic ? b.fsrc.at(0).z : b.part("glow").verts[0].p[2];
        EXPECT_NEAR(foot, 1.0 + c.flame_foot, 1e-6);
        if (c.holder) {
            EXPECT_NEAR(bounds_of(b, "plain").x1, 0.6, 1e-6);
        }
    }
}

TEST(StudyFurniture, bookcase_bays_follow_the_width_rounded_to_even) {
    // The counts fit w / 1.1 rounded half to even, with at least one bay: 2.75 gives 2.5 and so 2,
    // 3.85 gives 3.5 and so 4, and 0.5 gives 0 raised to 1.
    const std::pair<double, int> cases[] = {{1.0, 1}, {2.2, 2}, {2.75, 2}, {3.85, 4}, {0.5, 1}};
    for (const auto& [w, bays] : cases) {
        Builder b(3);
        props::bookcase(b, w, 0.5, 3.0, "bookcase");
        // Back, cornice, base, the uprights and six boards.
        EXPECT_EQ(b.part("wood").count(), 20u * size_t(3 + bays + 1 + 6)) << w;
        // No book crosses its bay's end, and none starts in the last 0.03.
        const double bw = w / bays;
        const auto& books = b.part("plain").verts;
        for (const auto& v : books) {
            const double from_left = v.p[0] + w / 2;
            // Truncation finds the bay a vertex lies in. The clamp keeps a vertex at the far right
            // edge, where the quotient could reach bays, in the last bay.
            const int bay = std::min(bays - 1, int(from_left / bw));
            // For w = 2.2 a bay is 1.1 wide, so vertices in the first bay may reach 1.1 - 0.05 +
            // 0.0021 = 1.0521 from the left side.
            ASSERT_LE(from_left, (bay + 1) * bw - 0.04 - 0.01 + 0.0021) << w;
        }
    }
    // Depth and height are both capped: 2.0 deep and 9.0 high still give 0.3 and 3.52, the same
    // top limit as the 5.0 high row in the bounds table.
    Builder tall(1);
    props::bookcase(tall, 1.0, 2.0, 9.0, "bookcase");
    const Box3 r = bounds_of(tall, "wood");
    EXPECT_NEAR(r.z1, 3.52, 1e-6);
    EXPECT_NEAR(r.y1, 0.3, 1e-6);
}

TEST(StudyFurniture, bookcase_draws_its_books_in_order) {
    // Worked with random.Random(5) for a bookcase 2.2 by 0.5 by 3.0: 111 books, 33 with their sides
    // drawn and 38 with a gilt band; the 41st book's box starts at vertex 668 of the books' part.
    Builder b(5);
    props::bookcase(b, 2.2, 0.5, 3.0, "bookcase");
    const auto& books = b.part("plain").verts;
    // The total fits 8 vertices a book, 8 more where sides are drawn and 20 for a gilt band: 888 +
    // 264 + 760 = 1912. It must be asserted before the reads at 668 to 670.
    ASSERT_EQ(books.size(), 1912u);
    EXPECT_NEAR(books[668].p[0], 0.8514303832260397, 1e-6);
    EXPECT_NEAR(books[669].p[0], 0.9435197571237103, 1e-6);
    EXPECT_NEAR(books[670].p[2] - books[668].p[2], 0.33916368723107515, 1e-6);
    EXPECT_FLOAT_EQ(books[668].c[0], 0.473683319917767f);
    EXPECT_FLOAT_EQ(books[668].c[2], 0.13781780173248082f);
    // The next draw after building matches only if the bookcase consumed the same number of random
    // values, so an added, dropped or skipped draw shows up even where the mesh looks right.
    EXPECT_DOUBLE_EQ(b.rng.random(), 0.6285704765933372);
}

// Both desks need the same seed, since the comparison includes colours. A request of 5 by 3 is cut
// to 3.2 by 1.5, and the top overhangs by 0.05: 1.6 + 0.05 = 1.65 and 0.75 + 0.05 = 0.8.
TEST(StudyFurniture, desk_caps_its_size_and_ignores_its_height) {
    Builder a(8), b(8);
    props::desk(a, 5, 3, 1, "desk");
    props::desk(b, 3.2, 1.5, 7, "desk");
    EXPECT_TRUE(same_mesh(a, b));
    const Box3 r = bounds_of(a, "wood");
    EXPECT_NEAR(r.x1, 1.65, 1e-6);
    EXPECT_NEAR(r.y0, -0.8, 1e-6);
    // The candle is baked into the desk: its flame stands on the desk top.
    EXPECT_NEAR(bounds_of(a, "glow").z0, 1.15 + 0.42, 1e-6);
}

// No style is set, so chest builds the classic form and needs no registered tables. The lid rises
// 0.35 of the depth above the body: 0.55 + 0.217 = 0.767.
TEST(ChestProp, classic_chest_has_its_arched_lid_bands_and_lock) {
    Builder b(5);
    props::chest(b, 0.9, 0.62, 0.85, "chest");
    const Box3 wood = bounds_of(b, "wood");
    EXPECT_NEAR(wood.x0, -0.45, 1e-6);
    EXPECT_NEAR(wood.y1, 0.31, 1e-6);
    EXPECT_NEAR(wood.z1, 0.55 + 0.62 * 0.35, 1e-6);
    // Body box, 8 lid strips and 16 end triangles given as quads.
    EXPECT_EQ(b.part("wood").count(), 20u + 8 * 4 + 16 * 4);
    // The metalwork stands 0.03 proud of the wooden front, -0.34 against -0.31, which keeps the
    // surfaces from coinciding.
    const Box3 plain = bounds_of(b, "plain");
    EXPECT_NEAR(plain.x0, -0.33, 1e-6);
    EXPECT_NEAR(plain.y0, -0.34, 1e-6);
    EXPECT_NEAR(plain.z1, 0.57, 1e-6);
    // The lid's strips face out and up from the arch.
    const auto& strip = b.part("wood").verts[20];
    // Vertex 20 is the first after the body box, so it belongs to a lid strip on the front side,
    // where y is negative.
    EXPECT_LT(strip.n[1], 0.0f);
    EXPECT_GT(strip.n[2], 0.0f);

    // Seeds change only the walnut shades.
    Builder other(6);
    props::chest(other, 0.9, 0.62, 0.85, "chest");
    EXPECT_EQ(b.part("plain").verts, other.part("plain").verts);
    EXPECT_NE(b.part("wood").verts[0].c, other.part("wood").verts[0].c);
    EXPECT_EQ(b.part("wood").verts[0].p, other.part("wood").verts[0].p);
}

// Size and name must have no effect on a styled container; with equal seeds the two meshes are
// identical. The vase goes further and must not change with the seed either.
TEST(Containers, are_fixed_whatever_they_are_asked_for) {
    // A plain TEST has no fixture, and the loop walks the containers table, so this test fills the
    // table itself and empties it at the end.
    props::clear_tables();
    props::register_furniture();
    for (const auto& [style, maker] : props::tables().containers.rows()) {
        Builder a(9), b(9);
        a.extra = {{"style", style}};
        b.extra = {{"style", style}};
        props::chest(a, 0.9, 0.62, 0.85, "x");
        props::chest(b, 3, 3, 3, "something else");
        EXPECT_TRUE(same_mesh(a, b)) << style;
    }
    Builder vase1(1), vase2(2);
    props::c_vase(vase1, "");
    props::c_vase(vase2, "");
    EXPECT_TRUE(same_mesh(vase1, vase2));
    props::clear_tables();
}

TEST(Containers, tube_walls_face_away_from_and_towards_the_axis) {
    Builder b;
    // The outer radius is 0.4, the inner 0.3 and the axis lies at z = 0.5, so the first bark
    // vertex, at angle 0, sits at y = 0.4, z = 0.5. Four segments of 32 vertices give 128.
    props::tube_x(b, -1, 1, 0.4, 0.3, 0.5, {0.3, 0.2, 0.1}, {0.04, 0.03, 0.02}, 4);
    EXPECT_EQ(b.vertex_count(), 32u * 4);
    const auto& bark = b.part("wood").verts;
    const auto& inside = b.part("plain").verts;
    // Segment 0 spans a = 0 .. pi/2; its middle normal points out along (0, cos, sin) of pi/4.
    EXPECT_NEAR(bark[0].n[1], std::cos(M_PI / 4), 1e-6);
    EXPECT_NEAR(inside[0].n[2], -std::sin(M_PI / 4), 1e-6);
    EXPECT_NEAR(bark[0].p[1], 0.4, 1e-6);
    EXPECT_NEAR(bark[0].p[2], 0.5, 1e-6);
    EXPECT_FLOAT_EQ(inside[0].c[0], 0.04f);
}

TEST(Containers, coffin_floor_stands_off_the_ground) {
    Builder b(2);
    props::c_coffin(b, "");
    const Box3 r = bounds_of(b);
    EXPECT_NEAR(r.z0, 0.32, 1e-6);
    EXPECT_NEAR(r.z1, 0.83, 1e-6);
    EXPECT_NEAR(r.x0, -1.0, 1e-6);
    // Five colour draws: the wood, then one per lid panel.
    pyrandom::PyRandom fresh(2);
    // Five colours of three draws each make 15. The comparison then takes the 16th value from both
    // generators, which agree only if the coffin drew exactly that many.
    for (int i = 0; i < 15; ++i) fresh.random();
    EXPECT_EQ(b.rng.random(), fresh.random());
}

// The dial's centre is at 2.02 with radius 0.27, so its lowest point is 1.75. Its 20 triangles fan
// out from vertex 0, and the rim repeats its first point, so vertices 1 and 21 coincide.
TEST(Furnishings, clock_heights_follow_H_and_the_seed_changes_nothing) {
    Builder a(1), b(99);
    props::clock(a, 1, 1, 3.0, "clock");
    props::clock(b, 1, 1, 3.0, "clock");
    EXPECT_TRUE(same_mesh(a, b));
    EXPECT_NEAR(bounds_of(a).z1, 2.76, 1e-6);
    const Box3 dial = bounds_of(a, "paper");
    EXPECT_NEAR(dial.z0, 2.02 - 0.27, 1e-6);
    EXPECT_NEAR(dial.y0, -0.31, 1e-6);
    EXPECT_EQ(a.part("paper").tris.size(), 20u);
    EXPECT_EQ(a.part("paper").verts[1].p, a.part("paper").verts[21].p);

    // A safe asked for at width 4 is capped, reaching 1.3 either side.
    Builder wide;
    props::safe(wide, 4, 0.5, 1, "safe");
    EXPECT_NEAR(bounds_of(wide, "metal").x1, 1.3, 1e-6);
}

TEST(Stones, rock_and_bush_scale_with_the_smaller_side) {
    for (int64_t seed = 0; seed < 40; ++seed) {
        Builder b(seed);
        props::rock(b, 3, 0.4, 1, "rock");
        const Box3 r = bounds_of(b);
        // r = 0.2: the main stone reaches 1.05 r x (1 + 0.25) along x, beyond the second stone, and
        // up no more than 1.5 r x (1 + 0.25), however tall asked.
        ASSERT_LE(r.x1, 0.2 * 1.05 * 1.25 + 1e-6);
        ASSERT_LE(r.z1, 0.2 * 1.5 * 1.25 + 1e-6);
    }
    int with_second = 0;
    for (int64_t seed = 0; seed < 200; ++seed) {
        Builder b(seed);
        props::rock(b, 1.4, 1.2, 1.1, "rock");
        // One stone has 384 vertices, so a doubled count means the optional second stone was
        // drawn. The limits after the loop are loose, 45 to 75 percent of 200 seeds, because they
        // check a frequency.
        with_second += b.vertex_count() == 2 * 384;
    }
    EXPECT_GT(with_second, 90);
    EXPECT_LT(with_second, 150);
    Builder bush(4);
    props::bush(bush, 1, 1, 1, "bush");
    EXPECT_EQ(bush.part("plain").count(), 5u * 10 * 7 * 4);
}

// "pot" and "clay" count in any case and inside other words, so "despot" turns out clay-coloured
// at red 0.62, while "jar" keeps the default 0.86.
TEST(Stones, pot_colour_comes_from_the_name) {
    const std::pair<const char*, float> cases[] = {
        {"Clay jar", 0.62f}, {"POTTERY", 0.62f}, {"despot", 0.62f}, {"jar", 0.86f}};
    for (const auto& [name, red] : cases) {
        Builder b;
        props::pot(b, 5, 5, 5, name);
        EXPECT_FLOAT_EQ(b.part("plain").verts[0].c[0], red) << name;
    }
}

// A null or empty material means plain stone. Dark marble is lightened so that it stays readable:
// the values fit 2.2c + 0.12, taking 0.1 to 0.34 and 0.12 to 0.384. Basalt is dark too but keeps
// its colour, as it uses the stone texture.
TEST(Stones, plinth_material_picks_texture_and_lifts_dark_polish) {
    struct Case {
        Json material;
        const char* texture;
        Colour shaft;
    };
    const Case cases[] = {
        {Json(), "stone", props::STONE},
        {Json::array(), "stone", props::STONE},
        {{"white marble", {0.88, 0.87, 0.84}}, "marble", {0.88, 0.87, 0.84}},
        {{"granite", {0.46, 0.44, 0.44}}, "stone", {0.46, 0.44, 0.44}},
        {{"black marble", {0.1, 0.1, 0.12}}, "marble", {0.34, 0.34, 0.384}},
        {{"basalt", {0.22, 0.22, 0.24}}, "stone", {0.22, 0.22, 0.24}},
    };
    for (const auto& c : cases) {
        Builder b(3);
        b.extra = {{"material", c.material}};
        props::plinth(b, 1, 1, 0.5, "plinth");
        ASSERT_EQ(b.parts.size(), 1u) << c.material;
        EXPECT_EQ(b.parts[0].name, c.texture) << c.material;
        // The shaft (after two step boxes) is the exact colour.
        const auto& col = b.parts[0].verts[40].c;
        EXPECT_NEAR(col[0], c.shaft.r, 1e-6) << c.material;
        EXPECT_NEAR(col[2], c.shaft.b, 1e-6) << c.material;
    }
    Builder bad;
    // A material must be a pair of name and colour; a bare string is refused with an exception
    // rather than looked up by name.
    bad.extra = {{"material", "marble"}};
    EXPECT_THROW(props::plinth(bad, 1, 1, 1, "p"), std::invalid_argument);

    Builder rubble(4);
    rubble.extra = {{"state", "destroyed"}, {"material", {"jade", {0.3, 0.56, 0.4}}}};
    props::plinth(rubble, 1, 1, 1, "p");
    EXPECT_EQ(rubble.part("stone").count(), 9u * 8 * 5 * 4);
    EXPECT_EQ(rubble.part("marble").count(), 20u);
    // The state word is case-sensitive, so "Destroyed" still builds a standing plinth. Its half
    // width is 0.45 of the smaller side: 0.45 x 0.5 = 0.225.
    Builder capital(4);
    capital.extra = {{"state", "Destroyed"}};
    props::plinth(capital, 2, 0.5, 1, "p");
    EXPECT_NEAR(capital.parts[0].verts[1].p[0], 0.225, 1e-6);
}

// A gem word in the name tints the stone and wins over marble, and sapphire wins over ruby. It
// never adds a gem part here; that takes a colour under "holding".
TEST(Stones, statue_tint_words_and_the_held_gem) {
    const std::pair<const char*, Colour> cases[] = {
        {"statue", props::STONE},
        {"MARBLE saint", props::MARBLE},
        {"marble ruby idol", {0.66, 0.22, 0.24}},
        {"sapphire and ruby", {0.26, 0.36, 0.7}},
        {"emerald", {0.3, 0.62, 0.4}},
    };
    for (const auto& [name, colour] : cases) {
        Builder b;
        props::statue(b, 1, 1, 3, name);
        // The robe, after the pedestal and foot slab, carries the exact colour.
        const auto& c = b.part("stone").verts[40].c;
        EXPECT_NEAR(c[0], colour.r, 1e-6) << name;
        EXPECT_NEAR(c[1], colour.g, 1e-6) << name;
        EXPECT_EQ(b.find_part("gem"), nullptr) << name;
    }
    // Null and an empty array both mean empty hands. The gem's centre is at 1.82 and its point
    // 0.121 lower.
    for (const Json& held : {Json(), Json::array(), Json::array({0.9, 0.1, 0.1})}) {
        Builder b;
        b.extra = {{"holding", held}};
        props::statue(b, 1, 1, 3, "statue");
        const props::Part* gem = b.find_part("gem");
        EXPECT_EQ(gem != nullptr, held.size() == 3) << held;
        if (gem) {
            EXPECT_NEAR(bounds_of(b, "gem").z0, 1.82 - 0.121, 1e-6);
        }
    }
}

// The ruin ignores size and name, so equal seeds give equal meshes. A crystal is four bands of 8
// quads plus a cap of 10 vertices, 138 in all, and six make 828.
TEST(Stones, ruin_pieces_and_columns_in_their_three_forms) {
    Builder a(7), b(7);
    props::shattered_statue(a, 1, 1, 1, "a");
    props::shattered_statue(b, 5, 2, 9, "b");
    EXPECT_TRUE(same_mesh(a, b));
    // Six crystals of 8 segments with their caps.
    EXPECT_EQ(a.part("gem").count(), 6u * (4 * 8 * 4 + 10));

    for (int64_t seed = 0; seed < 10; ++seed) {
        Builder whole;
        pyrandom::PyRandom rng(seed);
        props::column(whole, 0, 0, 4, rng);
        EXPECT_NEAR(bounds_of(whole).z1, 3.65, 1e-6);
        EXPECT_NEAR(bounds_of(whole).x1, 0.45, 1e-6);

        // For height 4 the broken top must land between 0.75 and 2.45, well below the 3.65 of a
        // whole column.
        Builder broken;
        pyrandom::PyRandom r2(seed);
        props::column(broken, 0, 0, 4, r2, true);
        const Box3 br = bounds_of(broken);
        EXPECT_LE(br.z1, 2.4 - 0.2 + 0.25 + 1e-6);
        EXPECT_GE(br.z1, 0.9 - 0.2 + 0.05 - 1e-6);

        Builder fallen, fallen_broken;
        // Separate generators with the same seed are needed, because column advances the one it is
        // given. Fallen takes precedence over broken, so both flags together must give the same
        // three drums.
        pyrandom::PyRandom r3(seed), r4(seed);
        props::column(fallen, 1, 1, 4, r3, false, true);
        props::column(fallen_broken, 1, 1, 4, r4, true, true);
        EXPECT_TRUE(same_mesh(fallen, fallen_broken));
        EXPECT_EQ(fallen.vertex_count(), 3u * (3 * 10 * 4));
        EXPECT_NEAR(bounds_of(fallen).z1, 0.62, 1e-6);
    }
}
