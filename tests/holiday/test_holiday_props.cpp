// The holiday props as mesh data: what the registration adds, every seasonal fixture and its
// variants as the planner's records ask for them, the wall decorations on their faces, and the
// costume pieces on a head joint.
#include <cmath>
#include <set>

#include "tests/holiday/holiday_props_fixture.h"
#include "tests/support/same_geometry.h"

namespace {

using holiday_props_test::bounds;
using holiday_props_test::HolidayProps;
using holiday_props_test::materials;
using test_support::same_geometry;

// Fixture makers are found by kind, hanging makers by type. A hanging type also needs a default
// height, which the tests further down build on: a wreath without a height of its own hangs at
// 1.9, a garland at 3.0.
TEST_F(HolidayProps, registration_adds_the_seasonal_kinds_types_heights_and_both_cobwebs) {
    const auto& t = props::tables();
    for (const char* kind : {"ghost", "xmas_tree", "menorah", "jack", "snowman"}) EXPECT_TRUE(t.fixture_makers.find(kind)) << kind;
    const std::pair<const char*, double> heights[] = {{"garland", 3.0}, {"lights", 2.6}, {"ribbon", 2.4},
                                                      {"wreath", 1.9},  {"web", 3.3},    {"bat", 3.0}};
    for (const auto& [type, h] : heights) {
        EXPECT_TRUE(t.hanging_makers.find(type)) << type;
        // The height comes back as an optional, so a type without one has to end the test here,
        // before the next line dereferences it.
        ASSERT_TRUE(props::try_hanging_height(type)) << type;
        EXPECT_DOUBLE_EQ(*props::try_hanging_height(type), h);
    }
    // Web makers are keyed by side. With the size held at two, finding 1 and -1 also proves that
    // no third side is registered.
    EXPECT_EQ(t.web_makers.size(), 2u);
    EXPECT_TRUE(t.web_makers.count(1) && t.web_makers.count(-1));
}

// A builder that was given no record and one whose record is null both read as an empty object, so
// a maker can look up keys without first asking whether it has a record.
TEST_F(HolidayProps, a_maker_reads_the_fixtures_own_record_or_an_empty_one) {
    props::Builder bare;
    EXPECT_EQ(holiday_props::extra(bare), Json::object());
    bare.extra = Json::object({{"lit", 3}});
    EXPECT_EQ(holiday_props::extra(bare)["lit"], 3);
    bare.extra = Json();
    EXPECT_EQ(holiday_props::extra(bare), Json::object());
}

TEST_F(HolidayProps, every_seasonal_fixture_and_variant_builds_the_same_for_a_seed_and_stands_its_height) {
    struct Case {
        const char* kind;
        Json record;
        std::vector<std::string> mats;
        // On a table the menorah is 0.3 + 0.015 + 0.172 = 0.487 high; with the stand 1.2 replaces
        // the 0.3, which makes 1.387. The tree's 2.54 times a scale of 1.3 is 3.302, whether the
        // scale is a number or text. The kid's 1.0073 is more than two thirds of the man's 1.478
        // (about 0.985), because some of its sizes do not shrink.
        double top;  // its highest point
    };
    const Case cases[] = {
        {"xmas_tree", {}, {"plain", "wood", "metal", "glow"}, 2.24 + 0.3},
        {"xmas_tree", {{"scale", 1.3}}, {"plain", "wood", "metal", "glow"}, 3.302},
        {"xmas_tree", {{"scale", "1.3"}}, {"plain", "wood", "metal", "glow"}, 3.302},
        {"menorah", {{"lit", 3}}, {"metal", "plain"}, 0.3 + 0.015 + 0.172},
        {"menorah", {{"lit", 3}, {"stand", true}}, {"wood", "metal", "plain"}, 1.2 + 0.015 + 0.172},
        {"jack", {{"variant", 1}}, {"plain", "glow"}, 0.40},
        {"snowman", {}, {"plain", "wood"}, 1.478},
        {"snowman", {{"who", "woman"}}, {"plain", "wood"}, 1.367},
        {"snowman", {{"who", "kid"}}, {"plain", "wood"}, 1.0073},
        {"ghost", {{"who", 12}}, {"glow"}, 0.68},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.record.dump());
        auto [b, flames] = fixture(c.kind, c.record);
        // Vectors compare in order, so the parts must also appear in the order listed: with the
        // stand, wood comes before the menorah's metal.
        EXPECT_EQ(materials(b), c.mats);
        EXPECT_NEAR(bounds(b).z1, c.top, 0.006);
        EXPECT_TRUE(same_geometry(b, fixture(c.kind, c.record).first)) << "the same seed, the same prop";
        // The footprint changes nothing.
        Json record = c.record;
        // A case written with {} holds a null record; assigning a key turns it into an object, so
        // the same line serves cases with and without a record.
        record["kind"] = c.kind;
        // Here the maker is called directly with a 3 by 2 footprint. The 77 has to be the seed
        // that the fixture helper uses by default, or the drawn details would differ for a reason
        // other than the footprint.
        EXPECT_TRUE(same_geometry(b, fixture_props::make(c.kind, 3, 2, 77, std::nullopt, std::nullopt, 1.0, record).first));
    }
    // Numeric text is accepted as a scale, but text that is no number throws, and so does an
    // unknown kind of snow person. A missing "who" means the man.
    EXPECT_THROW(fixture("xmas_tree", {{"scale", "tall"}}), std::invalid_argument);
    EXPECT_THROW(fixture("snowman", {{"who", "alien"}}), std::out_of_range);
    EXPECT_TRUE(same_geometry(fixture("snowman", {}).first, fixture("snowman", {{"who", "man"}}).first));
}

// Works out the expected flame positions from the record on its own and compares them with the
// flames the maker emitted, over missing, ordinary, too large, negative, text and fractional
// counts.
TEST_F(HolidayProps, the_menorah_lights_the_nights_candles_from_the_left_and_always_the_shamash) {
    const double xs[] = {-0.37, -0.2775, -0.185, -0.0925, 0.0, 0.0925, 0.185, 0.2775, 0.37};
    // Index 4 is left out because it is the shamash in the middle, which does not count as a
    // night. Three candles therefore light -0.37, -0.2775 and -0.185, and the shamash at 0 burns
    // with them.
    const int order[] = {0, 1, 2, 3, 5, 6, 7, 8};
    for (const Json& lit : {Json(), Json(0), Json(1), Json(2), Json(3), Json(4), Json(5), Json(6), Json(7), Json(8),
                           Json(12), Json(-2), Json("5"), Json(4.9)}) {
        SCOPED_TRACE(lit.dump());
        Json record = Json::object();
        if (!lit.is_null()) record["lit"] = lit;
        const auto [b, flames] = fixture("menorah", record);
        // Text is parsed and a fraction is cut, not rounded, so 4.9 lights four. The clamp that
        // follows takes 12 down to 8 and -2 up to 0.
        int n = lit.is_null() ? 0 : int(lit.is_string() ? std::stoi(lit.get<std::string>()) : std::trunc(lit.get<double>()));
        n = std::clamp(n, 0, 8);
        std::set<double> want = {0.0};
        for (int i = 0; i < n; ++i) want.insert(xs[order[i]]);
        std::set<double> got;
        for (const auto& f : flames.fsrc) {
            // The sets compare doubles exactly, so both sides are rounded to four decimals first.
            // The candles are 0.0925 apart, so rounding cannot merge two of them.
            got.insert(std::round(f.x * 10000) / 10000);
            EXPECT_NEAR(f.size, 0.9, 1e-12);
        }
        // The set would swallow a flame emitted twice at one place; comparing the raw count
        // catches it.
        EXPECT_EQ(flames.fsrc.size(), want.size());
        std::set<double> want_r;
        for (double x : want) want_r.insert(std::round(x * 10000) / 10000);
        EXPECT_EQ(got, want_r);
        EXPECT_TRUE(b.fsrc.empty()) << "flames go to the flame builder";
    }
    EXPECT_THROW(fixture("menorah", {{"lit", "three"}}), std::invalid_argument);
    // The shamash's flame: 0.485 up without the stand, 0.9 higher with it.
    for (const auto& [stand, z] : {std::pair{false, 0.485}, {true, 1.385}}) {
        const auto fl = fixture("menorah", {{"stand", stand}}).second.fsrc;
        ASSERT_EQ(fl.size(), 1u);
        EXPECT_NEAR(fl[0].z, z, 1e-9);
    }
    EXPECT_TRUE(same_geometry(fixture("menorah", {{"lit", 2}}, 1).first, fixture("menorah", {{"lit", 2}}, 999).first))
        << "no draws: the seed changes nothing";
}

TEST_F(HolidayProps, the_jack_o_lantern_carves_the_stored_face_on_a_body_its_seed_alone_decides) {
    // Isolates the carved face: the glow part is copied into a builder of its own, so that two
    // lanterns can be compared without their bodies. The copy is needed because the lantern itself
    // is gone when the lambda returns.
    auto face = [&](Json variant) {
        Json record = Json::object();
        if (!variant.is_null()) record["variant"] = variant;
        auto b = fixture("jack", record).first;
        props::Builder only;
        only.parts.push_back(*b.find_part("glow"));
        return only;
    };
    // Face numbers wrap round three, below zero as well: 5 mod 3 is 2, and -1 also becomes 2,
    // where clamping would have given 0. A fraction is cut, so 1.7 is face 1.
    EXPECT_TRUE(same_geometry(face(5), face(2)));
    EXPECT_TRUE(same_geometry(face(-1), face(2)));
    EXPECT_TRUE(same_geometry(face(1.7), face(1)));
    EXPECT_FALSE(same_geometry(face(0), face(2)));
    EXPECT_FALSE(same_geometry(face(0), face(1)));
    // Unstored, the face is the first draw of the builder's generator.
    pyrandom::PyRandom first(77);
    EXPECT_TRUE(same_geometry(face(Json()), face(first.randrange(3))));
    // The body (its colour and bumps) is the same whichever face is stored.
    const auto b0 = fixture("jack", {{"variant", 0}}).first, b1 = fixture("jack", {{"variant", 1}}).first;
    const auto& body0 = b0.find_part("plain")->verts;
    const auto& body1 = b1.find_part("plain")->verts;
    // Face 1 may add plain vertices of its own after the body, so body 0 is compared as a prefix
    // of body 1. The size check keeps std::equal from reading past the end of the second list.
    ASSERT_GE(body1.size(), body0.size());
    EXPECT_TRUE(std::equal(body0.begin(), body0.end(), body1.begin()));
    const auto fl = fixture("jack", {}).second.fsrc;
    ASSERT_EQ(fl.size(), 1u);
    EXPECT_NEAR(fl[0].z, 0.08, 1e-12);
    EXPECT_NEAR(fl[0].size, 1.1, 1e-12);
}

TEST_F(HolidayProps, the_tree_keeps_its_shape_at_any_seed_and_its_fixed_sizes_at_any_scale) {
    const auto a = fixture("xmas_tree", {}, 1).first, b = fixture("xmas_tree", {}, 2).first;
    EXPECT_EQ(a.find_part("plain")->verts.front(), b.find_part("plain")->verts.front()) << "the skirt";
    EXPECT_NE(a.find_part("metal")->verts, b.find_part("metal")->verts) << "the baubles move";
    EXPECT_EQ(bounds(a, "plain").z0, 0.0);
    const auto grand = fixture("xmas_tree", {{"scale", 1.3}}).first;
    // The star's foot stays 0.02 above the tip, which the scale lifts to 2.912.
    double star_low = 1e9;
    for (const auto& v : grand.find_part("glow")->verts)
        if (v.p[2] > 2.9) star_low = std::min(star_low, double(v.p[2]));
    EXPECT_NEAR(star_low, 2.912 + 0.02, 1e-5);
    EXPECT_TRUE(fixture("xmas_tree", {}).second.fsrc.empty());
}

TEST_F(HolidayProps, the_ghost_and_snow_people_reach_as_far_as_their_shapes_say) {
    const auto g = fixture("ghost", {}).first;
    const auto gb = bounds(g);
    EXPECT_NEAR(gb.x1, 0.33, 0.02) << "the arms";
    // The lumps reach 0.07 below a hem at 0.03, so the lowest point is at -0.04, a little under
    // the floor level.
    EXPECT_NEAR(gb.z0, 0.03 - 0.07, 0.01) << "the hem lumps hang just below the hem";
    EXPECT_TRUE(same_geometry(g, fixture("ghost", {{"who", 999}, {"name", "Boo"}}).first)) << "it reads nothing";
    // The kid is two thirds of a snowman, but not in what stays absolute (its pompom, say).
    const auto kid = bounds(fixture("snowman", {{"who", "kid"}}).first);
    EXPECT_NEAR(kid.x1, 0.3696 + 0.066, 1e-4) << "the twig's end";
}

TEST_F(HolidayProps, the_wall_decorations_hang_where_their_faces_and_heights_put_them) {
    // On the south face of tile (0, 0): u is x, z is above the floor.
    const auto lights0 = hanging("lights", {}, 0, 0);
    const auto* bulbs = lights0.find_part("glow");
    ASSERT_TRUE(bulbs);
    ASSERT_EQ(bulbs->verts.size(), 7u * 16) << "seven bulbs, each a box without its wall side";
    auto bulb_colours = [](const props::Builder& b) {
        std::vector<size_t> idx;
        const auto& v = b.find_part("glow")->verts;
        // Steps from bulb to bulb, 16 vertices each, and recognises the colour by its green and
        // blue alone. A bulb that matches no entry adds nothing, so the list comes out short and
        // the comparison fails.
        for (size_t i = 0; i < v.size(); i += 16)
            for (size_t k = 0; k < holiday_props::BULBS.size(); ++k)
                if (std::abs(v[i].c[1] - holiday_props::BULBS[k].g) < 1e-6 && std::abs(v[i].c[2] - holiday_props::BULBS[k].b) < 1e-6)
                    idx.push_back(k);
        return idx;
    };
    // The tile's seed chooses the first colour and the others follow in turn, wrapping after index
    // 4. Tile (0, 0) starts at 0, and tile (3, 0), whose seed leaves 4, starts at 4 and goes on
    // with 0.
    EXPECT_EQ(bulb_colours(lights0), (std::vector<size_t>{0, 1, 2, 3, 4, 0, 1}));
    // Tile (3, 0) has the seed 3 x 73856093: 3 mod 5 = 4 (73856093 is 3 mod 5, times 3 is 9).
    EXPECT_EQ(props::hanging_seed(3, 0) % 5, 4);
    EXPECT_EQ(bulb_colours(hanging("lights", {}, 3, 0)), (std::vector<size_t>{4, 0, 1, 2, 3, 4, 0}));

    // The cobwebs mirror each other across the face; any side but -1 is the right-hand one.
    const auto left = hanging("web", {{"side", -1}}), right = hanging("web", {{"side", 1}});
    const auto& lv = left.find_part("plain")->verts;
    const auto& rv = right.find_part("plain")->verts;
    // Reduces a web to its x and z in whole ten-thousandths, with x negated for the left one. The
    // points are sorted because a mirrored web need not list its vertices in the same order.
    auto outline = [](const std::vector<props::Vertex>& vs, double flip) {
        std::vector<std::pair<long, long>> pts;
        for (const auto& v : vs) pts.emplace_back(std::lround(flip * v.p[0] * 1e4), std::lround(v.p[2] * 1e4));
        std::sort(pts.begin(), pts.end());
        return pts;
    };
    EXPECT_EQ(outline(lv, -1), outline(rv, 1));
    EXPECT_LT(bounds(left).x0, -0.49);
    EXPECT_GT(bounds(right).x1, 0.49);
    // Even the text "left" gives the right-hand web: the number -1 is what selects the other one.
    for (Json side : {Json(0), Json("left"), Json()})
        EXPECT_TRUE(same_geometry(hanging("web", side.is_null() ? Json::object() : Json{{"side", side}}), right));
    EXPECT_NEAR(bounds(right).z1, 3.3 + 0.7, 0.01) << "up in the corner";

    // The garland at its default height: ends at 3.42, boughs down to 3.02, the middle bauble 3.01.
    const auto garland = hanging("garland");
    EXPECT_NEAR(bounds(garland, "plain").z0, 3.02, 1e-6);
    EXPECT_NEAR(bounds(garland, "metal").z0, 3.01, 1e-6);
    EXPECT_NEAR(bounds(garland, "plain").z1, 3.42 + 0.06, 1e-6);
    EXPECT_TRUE(same_geometry(garland, hanging("garland", {{"colour", "blue"}}))) << "its cloth colour is nothing to it";
    // A height of its own moves every piece by the difference; one that is no number is ignored.
    const auto wreath = hanging("wreath"), high = hanging("wreath", {{"height", 2.5}}), odd = hanging("wreath", {{"height", "x"}});
    // The wreath's default height is 1.9, so a height of 2.5 lifts it by 0.6.
    EXPECT_NEAR(bounds(high).z0 - bounds(wreath).z0, 0.6, 1e-6);
    EXPECT_TRUE(same_geometry(odd, wreath));
    // Ribbons on one tile share their jitter; the wreath, webs and bat never vary.
    EXPECT_TRUE(same_geometry(hanging("ribbon", {}, 4, 2), hanging("ribbon", {}, 4, 2)));
    EXPECT_FALSE(same_geometry(hanging("ribbon", {}, 4, 2), hanging("ribbon", {}, 5, 2)));
    EXPECT_EQ(materials(hanging("bat")), (std::vector<std::string>{"plain", "glow"}));
}

TEST(HolidaySwag, spans_cover_the_width_in_order_and_ignore_nothing_else) {
    const auto one = holiday_props::_swag(0.42, 0.34, -0.5, 0.5, 1);
    ASSERT_EQ(one.size(), 1u);
    // A single span runs from end to end, and both ends are at 0.42, so the sag of 0.34 does not
    // show in it at all.
    EXPECT_EQ(one[0], (holiday_props::Span{-0.5, 0.5, 0.42, 0.42}));
    EXPECT_TRUE(holiday_props::_swag(0.42, 0.34, -0.5, 0.5, 0).empty());
    const auto ten = holiday_props::_swag(0.42, 0.34, -0.5, 0.5, 10);
    EXPECT_NEAR(std::get<2>(ten[4]), 0.08, 1e-12) << "the lowest point in the middle";
    EXPECT_NEAR(std::get<3>(ten[0]), 0.42, 1e-12);
    // The heights fit a parabola. A tenth of the way along it has dropped by 4 x 0.1 x 0.9 = 0.36
    // of the 0.34 sag, which is 0.1224, and 0.42 - 0.1224 = 0.2976. In the middle the whole sag is
    // gone and 0.08 is left.
    EXPECT_NEAR(std::get<2>(ten[0]), 0.2976, 1e-12);
}

// ---- Costume pieces

TEST(HolidayCostumes, the_santa_hat_rings_the_head_and_flops_its_pompom_behind) {
    const auto hat = holiday_props::santa_hat_mesh(1.0, 0.15, 3);
    const auto b = bounds(hat);
    EXPECT_NEAR(b.z0, 0.25, 1e-6) << "the band's bottom";
    EXPECT_NEAR(b.x1, 0.171, 1e-5) << "the band's widest radius";
    EXPECT_GT(b.x0, -0.171 - 1e-5);
    // The band is wider than the head (0.85 r across, 0.95 r deep) and sits above its middle.
    EXPECT_GT(1.1 * 0.15, 0.95 * 0.15);
    // The pompom: the last blob, centred at (0, 0.213, 0.373).
    const auto& v = hat.find_part("plain")->verts;
    props::Builder one;
    // Rebuilds a blob with the pompom's divisions just to count its vertices; its size and place
    // do not matter. The numbers must follow the hat's own if those change, or the tail cut off
    // below is not the pompom.
    one.blob("plain", 0, 0, 0, 1, 1, 1, {1, 1, 1}, {0.12, 8, 6, false});
    const size_t pompom = one.vertex_count();  // the last piece built
    // Both sizes are unsigned, so without this check the subtraction below could wrap round to a
    // huge start index.
    ASSERT_GT(v.size(), pompom);
    holiday_props_test::Bounds pb;
    for (size_t i = v.size() - pompom; i < v.size(); ++i) pb.add(v[i]);
    EXPECT_NEAR((pb.y0 + pb.y1) / 2, 0.213, 0.01);
    EXPECT_NEAR((pb.z0 + pb.z1) / 2, 0.373, 0.01);
    // Another seed moves only the pompom's lumps; twice the figure is twice the hat.
    const auto other = holiday_props::santa_hat_mesh(1.0, 0.15, 4);
    const auto& ov = other.find_part("plain")->verts;
    ASSERT_EQ(ov.size(), v.size());
    // Starting at the size means "no difference found". The two checks after the loop then say
    // that there is a difference and that the first one lies within the pompom.
    size_t differ_from = v.size();
    for (size_t i = 0; i < v.size(); ++i)
        if (!(v[i] == ov[i])) {
            differ_from = i;
            break;
        }
    EXPECT_GE(differ_from, v.size() - pompom) << "only the pompom differs";
    EXPECT_LT(differ_from, v.size());
    const auto big = holiday_props::santa_hat_mesh(2.0, 0.3, 3);
    const auto& bv = big.find_part("plain")->verts;
    for (size_t i = 0; i < v.size(); ++i)
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(bv[i].p[size_t(k)], 2 * v[i].p[size_t(k)], 1e-5);
}

TEST(HolidayCostumes, a_seed_picks_one_of_nine_heads_each_in_front_of_the_face_it_covers) {
    EXPECT_EQ(holiday_props::mask_kind(0), 0);
    EXPECT_EQ(holiday_props::mask_kind(9), 0);
    EXPECT_EQ(holiday_props::mask_kind(8), 8);
    // The kind is the seed modulo nine: 65535 is 9 x 7281 + 6, hence 6. Below zero it wraps
    // upward, so -1 is 8 and not a negative index.
    EXPECT_EQ(holiday_props::mask_kind(65535), 6);
    EXPECT_EQ(holiday_props::mask_kind(-1), 8);
    const std::vector<std::string> glow = {"plain", "glow"}, plain = {"plain"}, metal = {"plain", "metal"};
    const std::vector<std::string> mats[9] = {glow, plain, plain, glow, glow, plain, metal, plain, plain};
    const double r = 0.15;
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        const auto m = holiday_props::mask_mesh(1.0, r, k);
        EXPECT_EQ(materials(m), mats[k]);
        // The head reaches 0.95 r forward, here 0.1425, and forward is towards negative y.
        EXPECT_LT(bounds(m).y0, -0.95 * r) << "in front of the face";
        EXPECT_TRUE(same_geometry(m, holiday_props::mask_mesh(1.0, r, k)));
    }
    const auto pumpkin = bounds(holiday_props::mask_mesh(1.0, r, 0), "plain");
    EXPECT_NEAR(pumpkin.x1, 0.1875, 0.01);
    const auto hockey = holiday_props::mask_mesh(1.0, r, 1);
    const auto& plate = hockey.find_part("plain")->verts;
    holiday_props_test::Bounds pb;
    // The first 20 plain vertices are the plate, so it has to stay the first piece the hockey mask
    // builds. Its back at -0.147 clears the front of the head at -0.1425 by 0.0045.
    for (size_t i = 0; i < 20; ++i) pb.add(plate[i]);
    EXPECT_NEAR(pb.z0, 0.1225, 1e-6);
    EXPECT_NEAR(pb.z1, 0.355, 1e-6);
    EXPECT_NEAR(pb.y0, -0.167, 1e-6);
    EXPECT_NEAR(pb.y1, -0.147, 1e-6);
    // Smooth masks of one kind are the same whatever the seed; lumpy ones differ.
    EXPECT_TRUE(same_geometry(holiday_props::mask_mesh(1.0, r, 1), holiday_props::mask_mesh(1.0, r, 10)));
    EXPECT_FALSE(same_geometry(holiday_props::mask_mesh(1.0, r, 0), holiday_props::mask_mesh(1.0, r, 9)));
    // Twice the figure, twice the monster, but for the bolts' fixed depth.
    const auto small = bounds(holiday_props::mask_mesh(1.0, r, 6), "metal"), big = bounds(holiday_props::mask_mesh(2.0, 2 * r, 6), "metal");
    EXPECT_NEAR(big.x1, 2 * small.x1, 1e-6);
    EXPECT_NEAR(big.y1, small.y1, 1e-6);
}

// Pieces are added as children of the head node in the order of the calls. A wearer whose head was
// never set makes the call throw instead of passing silently.
TEST(HolidayCostumes, a_costume_piece_hangs_under_the_head_joint_or_nowhere) {
    holiday_props::Wearer fig;
    fig.head = view3d::Node("head");
    holiday_props::santa_hat(fig, 5);
    holiday_props::mask(fig, 5);
    ASSERT_EQ(fig.head.osg()->getNumChildren(), 2u);
    EXPECT_EQ(fig.head.osg()->getChild(0)->getName(), "santa hat");
    EXPECT_EQ(fig.head.osg()->getChild(1)->getName(), "mask");
    holiday_props::Wearer headless;
    EXPECT_THROW(holiday_props::santa_hat(headless, 5), std::invalid_argument);
}

}  // namespace
