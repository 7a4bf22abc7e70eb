// The figure as data: its proportions, its joint tree for every person of the demo world and every
// person-shaped creature, the same look giving the same figure, the draws each garment takes from the
// figure's generator, the body parts' colours and gates, and malformed look values taking defaults.
#include <gtest/gtest.h>

#include <cmath>

#include "base/pyrules.h"
#include "npcs/avatar.h"
#include "figures/avatar_figure.h"
#include "tests/figures/figure_support.h"
#include "tests/support/demo_people.h"
#include "tests/support/same_geometry.h"

using avatar::Figure;
using figure_test::look;

namespace {

// Names, parents, positions and angles are compared exactly, without a tolerance: the same look
// must go through the same arithmetic and the same draws. The first difference ends the search.
bool same_figure(const Figure& a, const Figure& b) {
    // Equal sizes come first because the loop indexes both trees by one counter.
    if (a.tree.size() != b.tree.size()) return false;
    for (size_t i = 0; i < a.tree.size(); ++i) {
        const auto &ja = a.tree[i], &jb = b.tree[i];
        if (ja.name != jb.name || ja.parent != jb.parent || ja.pos.x != jb.pos.x || ja.pos.y != jb.pos.y ||
            ja.pos.z != jb.pos.z || ja.hpr.x != jb.hpr.x || ja.hpr.y != jb.hpr.y || ja.hpr.z != jb.hpr.z ||
            !test_support::same_geometry(ja.mesh, jb.mesh))
            return false;
    }
    return true;
}

// The same entries stored the other way round, nested records too.
Json reversed(const Json& v) {
    // Numbers, texts and lists come back as they are. The order inside a list has a meaning, as in
    // a colour's channels, so only the entries of records are turned round.
    if (!v.is_object()) return v;
    Json out = Json::object();
    std::vector<std::string> keys;
    for (auto it = v.begin(); it != v.end(); ++it) keys.push_back(it.key());
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) out[*k] = reversed(v[*k]);
    return out;
}

using figure_test::near;

// Reads the first three channels only, so the list must hold at least three numbers.
props::Colour col(const Json& c) {
    return {c[0].get<double>(), c[1].get<double>(), c[2].get<double>()};
}

}  // namespace

TEST(FigureProportions, follow_the_table_for_height_build_and_sex) {
    // The scale s is the height over 2.3, and every measure is multiplied by it: at height 1.15
    // the chest is half of 0.42, or 0.21.
    struct Case {
        const char* patch;
        double s, chest_w, chest_d, waist_w, hip_w, hip_x, limb;
    };
    // The last case joins all the rules. The height may be a number in a text, "4.6", giving s of
    // 2. A slim chest of 0.36 becomes 0.72, and the slim limb of 0.075 is halved for the skeleton
    // and doubled by s, which brings it back to 0.075.
    const Case cases[] = {
        {R"({})", 1.0, 0.42, 0.26, 0.32, 0.32, 0.10, 0.09},
        {R"({"height": 1.15})", 0.5, 0.21, 0.13, 0.16, 0.16, 0.05, 0.045},
        {R"({"build": "broad"})", 1.0, 0.48, 0.26, 0.32, 0.32, 0.10, 0.09},
        {R"({"build": "slim"})", 1.0, 0.36, 0.22, 0.32, 0.32, 0.10, 0.075},
        {R"({"female": true})", 1.0, 0.42, 0.26, 0.28, 0.36, 0.11, 0.09},
        {R"({"skeleton": true})", 1.0, 0.42, 0.26, 0.32, 0.32, 0.10, 0.045},
        {R"({"height": "4.6", "build": "slim", "skeleton": true})", 2.0, 0.72, 0.44, 0.64, 0.64, 0.2, 0.075},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        Json l = look(c.patch);
        // When the patch names no height the key is removed, so that these cases test the figure's
        // own default, which must give s of 1.
        if (!Json::parse(c.patch).contains("height")) l.erase("height");
        const Figure f(l);
        EXPECT_DOUBLE_EQ(f.s, c.s);
        const avatar::Dims& d = f.dims;
        EXPECT_NEAR(d.chest_w, c.chest_w, 1e-12);
        EXPECT_NEAR(d.chest_d, c.chest_d, 1e-12);
        EXPECT_NEAR(d.waist_w, c.waist_w, 1e-12);
        EXPECT_NEAR(d.hip_w, c.hip_w, 1e-12);
        EXPECT_NEAR(d.hip_x, c.hip_x, 1e-12);
        EXPECT_NEAR(d.limb, c.limb, 1e-12);
        // The leg bones add up to the hip height less the ankle's 0.06.
        EXPECT_NEAR(d.hip_z, 1.05 * c.s, 1e-12);
        // Ties the two bones to the hip height: at s of 1 they share 0.99. A change to one bone
        // alone would lift the feet or sink them.
        EXPECT_NEAR(d.hip_z, 0.06 * c.s + d.thigh + d.shin, 1e-12);
        EXPECT_NEAR(d.head_r, 0.15 * c.s, 1e-12);
    }
}

TEST(FigureTree, every_person_and_creature_builds_the_joints_in_build_order_at_their_heights) {
    // Creatures shaped like persons are figures too, so they join the people and pass the same
    // checks.
    auto people = demo_world::people();
    const auto creatures = demo_world::creatures();
    people.insert(people.end(), creatures.begin(), creatures.end());
    ASSERT_EQ(people.size(), 28u + 10u);
    // The wanted parent of each joint that has one. A joint with a parent but no entry here makes
    // at() throw, so a new kind of joint has to be added.
    const std::map<std::string, std::string> parent_of = {
        {"torso", "hips"},        {"cloak", "torso"},           {"head", "torso"},
        {"upper_arm_l", "torso"}, {"forearm_l", "upper_arm_l"}, {"hand_l", "forearm_l"},
        {"thigh_l", "hips"},      {"shin_l", "thigh_l"},        {"foot_l", "shin_l"},
        {"upper_arm_r", "torso"}, {"forearm_r", "upper_arm_r"}, {"hand_r", "forearm_r"},
        {"thigh_r", "hips"},      {"shin_r", "thigh_r"},        {"foot_r", "shin_r"},
        {"held", "hand_r"},       {"shield", "forearm_l"},      {"guitar", "torso"},
        {"flute", "torso"},       {"ocarina", "torso"},         {"panflute", "torso"},
        {"violin", "torso"},      {"bow", "hand_r"},            {"trumpet", "torso"},
        {"horn", "torso"},        {"stick_hand_r", "hand_r"},   {"stick_hand_l", "hand_l"},
    };
    // The cello, the harp and the stool stand on the floor: they hang on the body.
    const std::map<std::string, std::vector<std::string>> pieces = {
        {"guitar", {"guitar"}},        {"flute", {"flute"}},           {"ocarina", {"ocarina"}},
        {"panflute", {"panflute"}},    {"violin", {"violin", "bow"}},  {"cello", {"stool", "cello", "bow"}},
        {"harp", {"stool", "harp"}},   {"trumpet", {"trumpet"}},       {"horn", {"horn"}},
        {"drumsticks", {"stick_hand_r", "stick_hand_l"}},
    };
    for (const auto& p : people) {
        SCOPED_TRACE(p.name);
        const Figure f(p.look, p.name);
        // The wanted joints are worked out from the look in the order the figure builds them. The
        // order matters because parents, hand glows and the name map all refer to joints by index.
        std::vector<std::string> want = {"hips", "torso"};
        // An absent cloak reads as null and an empty record also counts as false, so neither adds
        // a joint.
        if (py::truthy(p.look.value("cloak", Json()))) want.push_back("cloak");
        want.push_back("head");
        for (const char* side : {"l", "r"})
            for (const char* j : {"upper_arm_", "forearm_", "hand_", "thigh_", "shin_", "foot_"})
                want.push_back(std::string(j) + side);
        const Json holds = p.look.value("holds", Json());
        // The kind must be a text before it can be looked up among the instruments; anything else
        // counts as an ordinary held item.
        const bool plays = py::truthy(holds) && holds.value("kind", Json()).is_string() &&
                           std::count(avatar::INSTRUMENTS.begin(), avatar::INSTRUMENTS.end(),
                                      holds["kind"].get<std::string>());
        // An instrument never makes a "held" joint. It brings its own pieces instead, and one
        // without an entry in the pieces table brings none.
        if (py::truthy(holds) && !plays) want.push_back("held");
        if (plays && pieces.count(holds["kind"].get<std::string>()))
            for (const auto& piece : pieces.at(holds["kind"].get<std::string>())) want.push_back(piece);
        if (py::truthy(p.look.value("shield", Json()))) want.push_back("shield");
        EXPECT_EQ(figure_test::names(f), want);
        for (const auto& j : f.tree) {
            // The hips and the pieces that stand on the floor have no parent and so no entry in
            // the table.
            if (j.parent < 0) continue;
            EXPECT_EQ(f.tree[size_t(j.parent)].name, parent_of.at(j.name)) << j.name;
        }

        const double s = f.s;
        EXPECT_NEAR(s, p.look.value("height", 2.3) / 2.3, 1e-12);
        // These heights are of the joints before any pose and they all grow with s. At s of 1 the
        // torso joint stands 0.04 above the hips and the ankle 0.06 above the ground.
        EXPECT_NEAR(figure_test::height_of(f, "hips"), 1.05 * s, 1e-9);
        EXPECT_NEAR(figure_test::height_of(f, "torso"), 1.09 * s, 1e-9);
        EXPECT_NEAR(figure_test::height_of(f, "head"), 1.76 * s, 1e-9);
        EXPECT_NEAR(figure_test::height_of(f, "upper_arm_r"), 1.69 * s, 1e-9);
        EXPECT_NEAR(figure_test::height_of(f, "shin_l"), 0.47 * s, 1e-9);
        EXPECT_NEAR(figure_test::height_of(f, "foot_r"), 0.06 * s, 1e-9);
        EXPECT_EQ(f.joint("foot_l").hpr.x, 180);
        EXPECT_EQ(f.hand_glows.size(), 2u);
        // The glows name their hands by tree index, the left one first, so they depend on the
        // joint order checked above. The glow looked at next starts hidden.
        EXPECT_EQ(f.tree[f.hand_glows[0].joint].name, "hand_l");
        EXPECT_FALSE(f.hand_glows[1].shown);

        // Built again, and from its entries stored in the other order, it is the very same figure.
        EXPECT_TRUE(same_figure(f, Figure(p.look)));
        // The generator's seed and every build step must depend on what the look says, not on the
        // order its entries are stored in.
        EXPECT_TRUE(same_figure(f, Figure(reversed(p.look))));
    }
}

TEST(FigureTree, demo_people_hold_play_and_wear_what_their_looks_say) {
    std::map<std::string, Figure> by_name;
    for (const auto& p : demo_world::people()) by_name.emplace(p.name, Figure(p.look, p.name));
    const Figure& halvard = by_name.at("Halvard the gate guard");
    // Long items lean by a pitch of -8 in the hand.
    EXPECT_EQ(halvard.joint("held").hpr.y, -8);
    EXPECT_TRUE(halvard.joint("held").mesh.find_part("metal"));  // the spear's head
    const Figure& finn = by_name.at("Finn the fiddler");
    // Every instrument but the guitar is told by play_kind; the guitar has a flag of its own. A
    // played instrument leaves the "held" joint out.
    EXPECT_EQ(finn.play_kind, "violin");
    EXPECT_FALSE(finn.guitar_on);
    EXPECT_FALSE(finn.find_joint("held"));
    EXPECT_EQ(by_name.at("Wren the drummer").play_kind, "drumsticks");
    EXPECT_TRUE(by_name.at("Queen Elowen").find_joint("cloak"));
    EXPECT_TRUE(by_name.at("Queen Elowen").joint("head").mesh.find_part("metal"));  // the crown
    EXPECT_FALSE(by_name.at("Lord Chamberlain Oswin").find_joint("held"));          // "holds": false
    EXPECT_EQ(by_name.at("Old Maudie the herbalist").joint("held").hpr.y, -8);
    EXPECT_TRUE(by_name.at("Old Maudie the herbalist").weary);
}

// All steps draw from one generator in turn. A draw added or dropped in one garment shifts each
// draw after it, and so changes the look of garments that were not touched.
TEST(FigureBuild, takes_from_the_generator_only_what_each_garment_and_step_draws) {
    // A shirt hangs two edges of 7 strips on a medium chest, two draws a strip: 28 for every case below
    // but the robe and the jacket.
    struct Case {
        const char* patch;
        int draws;
    };
    // The shirt's 28 follows the chest width: a broad chest hangs 8 strips an edge for 32 draws, a
    // slim one 6 for 24. A jacket draws nothing, so its 32 come from the skirt's 16 strips,
    // although their tatter is 0. Ragged legs add 12, for two knees of three strips with two draws
    // each.
    const Case cases[] = {
        {R"({})", 28},
        {R"({"top": {"kind": "robe"}})", 0},
        {R"({"top": {"kind": "jacket"}, "skirt": {"kind": "strips", "tatter": 0}})", 32},
        {R"({"top": {"kind": "rags"}})", 32},
        {R"({"build": "broad"})", 32},
        {R"({"build": "slim"})", 24},
        {R"({"cloak": {"tatter": 0}})", 28 + 9},
        {R"({"skirt": {"kind": "tunic"}})", 28},
        {R"({"beard": {"style": "scraggly"}})", 28 + 10},
        {R"({"beard": {"style": "full"}})", 28},
        {R"({"hair": {"style": "long", "colour": [0, 0, 0]}, "posture": "weary"})", 28 + 8},
        {R"({"hair": {"style": "long", "colour": [0, 0, 0]}})", 28},
        {R"({"hair": {"style": "ponytail", "colour": [0, 0, 0]}, "posture": "weary"})", 28},
        {R"({"crown": [1, 0.8, 0.2]})", 28 + 9},
        {R"({"legs": {"kind": "ragged"}})", 28 + 12},
        {R"({"top": {"kind": "tunic", "tatter": 0.5}})", 28 + 12},
        {R"({"top": {"kind": "tunic", "tatter": 0}})", 28},
        {R"({"skeleton": true, "beard": {"style": "scraggly"}, "hair": {"style": "long"}, "posture": "weary",
             "top": {"kind": "tunic", "tatter": 0.5}})",
         28},
        {R"({"hat": {"kind": "helm"}, "shield": {}, "holds": {"kind": "mace"}})", 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        // The look is given whole to a fresh figure each time, so no case inherits draws from the
        // one before it.
        EXPECT_EQ(figure_test::draws_made(Figure(look(c.patch))), c.draws);
    }
}

// The cases fit one strip for each 0.06 of width, rounded down and never below three: 0.17 gives
// 3, 0.5 gives 8 and 1.0 gives 16.
TEST(FigureHem, hangs_at_least_three_strips_and_ragged_ones_shorter) {
    struct Case {
        double width, tatter;
        size_t strips;
    };
    const Case cases[] = {{0.1, 0.0, 3}, {0.17, 1.0, 3}, {0.5, 0.0, 8}, {0.5, 1.0, 8}, {1.0, 0.3, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Figure f(look());
        // Building the figure has already used some draws, so the generator is copied just before
        // the hem to give the count below its starting point.
        const pyrandom::PyRandom before = f.rng;
        props::Builder b;
        f.hem(b, "plain", 0, c.width, 0, 1.0, 0.01, 0.2, {0.5, 0.5, 0.5}, c.tatter);
        // A strip has ten triangles on twenty vertices. The count must hold before the vertices
        // are cut into runs of twenty below.
        ASSERT_EQ(b.triangle_count(), c.strips * 10);
        const auto& v = b.parts[0].verts;
        for (size_t i = 0; i < c.strips; ++i) {
            // The lowest point starts at the hem's top line, z 1.0, and the sides start inside out
            // so that the first vertex sets both.
            double lo = 1.0, x0 = 9, x1 = -9;
            for (size_t k = i * 20; k < (i + 1) * 20; ++k) {
                lo = std::min<double>(lo, v[k].p[2]);
                x0 = std::min<double>(x0, v[k].p[0]);
                x1 = std::max<double>(x1, v[k].p[0]);
            }
            // Tatter may shorten a strip by up to 0.75 of its share and never lengthens it. With a
            // length of 0.2, a tatter of 1 allows drops from 0.05 to 0.2, and a tatter of 0.3 from
            // 0.155.
            const double drop = 1.0 - lo;
            if (c.tatter == 0)
                EXPECT_NEAR(drop, 0.2, 1e-6);
            else
                EXPECT_TRUE(drop >= 0.2 * (1 - 0.75 * c.tatter) - 1e-6 && drop <= 0.2 + 1e-6) << drop;
            // The extra 0.002 closes the gaps between neighbours: 0.5 over 8 strips is 0.0625, so
            // each is 0.0645 wide.
            EXPECT_NEAR(x1 - x0, c.width / double(c.strips) + 0.002, 1e-6);  // each overlaps the next
        }
        // Two draws a strip are replayed on the copy, and the next number of both generators must
        // then agree. This holds at tatter 0 too, so an even hem uses up as many draws as a ragged
        // one.
        pyrandom::PyRandom after = before;
        for (size_t i = 0; i < 2 * c.strips; ++i) after.random();
        // The number is drawn from a copy, which leaves the figure's own generator where the hem
        // left it.
        EXPECT_EQ(after.random(), pyrandom::PyRandom(f.rng).random());
    }
}

// Shirts and robes cover the whole arm, tunics and cuirasses only the upper arm, unless the
// sleeves entry says otherwise.
TEST(FigureArms, take_cloth_or_skin_by_sleeves_and_top) {
    const Json skin = avatar::DEFAULT["skin"];
    struct Case {
        const char* patch;
        Json upper, lower;
    };
    const Json blue = {0.1, 0.2, 0.9}, grey = {0.5, 0.5, 0.5};
    // Under a cuirass the sleeves take the "under" colour, or the top's own colour when there is
    // none. Kinds are matched by their exact letters: "Long" is no known sleeve and leaves the arm
    // bare. A skeleton shows bone whatever top it wears.
    const Case cases[] = {
        {R"({"top": {"kind": "shirt", "colour": [0.1, 0.2, 0.9]}})", blue, blue},
        {R"({"top": {"kind": "robe", "colour": [0.1, 0.2, 0.9]}})", blue, blue},
        {R"({"top": {"kind": "tunic", "colour": [0.1, 0.2, 0.9]}})", blue, skin},
        {R"({"top": {"kind": "cuirass", "colour": [0.1, 0.2, 0.9], "under": [0.5, 0.5, 0.5]}})", grey, skin},
        {R"({"top": {"kind": "cuirass", "colour": [0.1, 0.2, 0.9], "under": [0.5, 0.5, 0.5],
                     "sleeves": "long"}})",
         grey, grey},
        {R"({"top": {"kind": "cuirass", "colour": [0.1, 0.2, 0.9], "sleeves": "long"}})", blue, blue},
        {R"({"top": {"kind": "shirt", "colour": [0.1, 0.2, 0.9], "sleeves": "none"}})", skin, skin},
        {R"({"top": {"kind": "shirt", "colour": [0.1, 0.2, 0.9], "sleeves": "Long"}})", skin, skin},
        {R"({"skeleton": true, "top": {"kind": "shirt", "colour": [0.1, 0.2, 0.9]}})", skin, skin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        const Figure f(look(c.patch));
        for (const char* side : {"l", "r"}) {
            // The first colour in a mesh is that of the first piece built, so the limb has to be
            // built before any edge or trimming on it.
            EXPECT_TRUE(near(figure_test::first_colour(f.joint(std::string("upper_arm_") + side).mesh),
                             col(c.upper)));
            EXPECT_TRUE(
                near(figure_test::first_colour(f.joint(std::string("forearm_") + side).mesh), col(c.lower)));
        }
    }
    // A skeleton's shoulders stand a full (halved) limb beyond the chest, a living figure's half a limb.
    EXPECT_NEAR(Figure(look(R"({"skeleton": true})")).joint("upper_arm_r").pos.x, 0.21 + 0.045, 1e-12);
    // The left arm lies on the negative x side. Both figures come to 0.255: half the chest of 0.42
    // is 0.21, and a skeleton's whole limb equals half of a living figure's 0.09.
    EXPECT_NEAR(Figure(look()).joint("upper_arm_l").pos.x, -(0.21 + 0.045), 1e-12);
    // Ragged short sleeves hang an edge of three strips; the skeleton's bones take no sleeve edge.
    EXPECT_EQ(figure_test::tris(
                  Figure(look(R"({"top": {"kind": "tunic", "tatter": 0.5}})")).joint("upper_arm_l").mesh),
              10 + 30);
    // Without tatter the sleeve hangs no edge, so only the arm's ten triangles remain.
    EXPECT_EQ(figure_test::tris(Figure(look(R"({"top": {"kind": "tunic"}})")).joint("upper_arm_l").mesh), 10);
    EXPECT_EQ(figure_test::tris(Figure(look(R"({"skeleton": true})")).joint("hand_r").mesh), 50);
}

TEST(FigureLegs, dress_by_the_legs_kind_and_stand_shod_or_on_bone) {
    const props::Colour skin = col(avatar::DEFAULT["skin"]), red{0.8, 0.1, 0.1};
    struct Case {
        const char* patch;
        props::Colour thigh, shin;
        double shin_tris;  // shin 10, a knee fringe of three strips 30, greave and boot shaft 10 each
        const char* foot;  // the foot's first piece's colour: "shoes" or "skin"
    };
    // Ragged trousers colour the thigh and leave the shin bare below a fringe: 10 + 30 triangles.
    // Trousers without a colour fall back to the skin's. Greaves and boots add to the shin, 10 +
    // 10 + 10, and do not change its first colour. A skeleton ignores the legs and shoes but still
    // wears greaves.
    const Case cases[] = {
        {R"({"legs": {"kind": "trousers", "colour": [0.8, 0.1, 0.1]}})", red, red, 10, "shoes"},
        {R"({"legs": {"kind": "jeans", "colour": [0.8, 0.1, 0.1]}})", red, red, 10, "shoes"},
        {R"({"legs": {"kind": "bare", "colour": [0.8, 0.1, 0.1]}})", skin, skin, 10, "shoes"},
        {R"({"legs": {"kind": "ragged", "colour": [0.8, 0.1, 0.1]}})", red, skin, 40, "shoes"},
        {R"({"legs": {"kind": "trousers"}})", skin, skin, 10, "shoes"},
        {R"({"legs": {"kind": "trousers", "colour": [0.8, 0.1, 0.1]}, "greaves": [1, 1, 1], "boots": true})",
         red, red, 30, "shoes"},
        {R"({"skeleton": true, "legs": {"kind": "ragged", "colour": [0.8, 0.1, 0.1]}, "greaves": [1, 1, 1]})",
         skin, skin, 50, "skin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        const Figure f(look(c.patch));
        EXPECT_TRUE(near(figure_test::first_colour(f.joint("thigh_l").mesh), c.thigh));
        EXPECT_TRUE(near(figure_test::first_colour(f.joint("shin_r").mesh), c.shin));
        EXPECT_EQ(figure_test::tris(f.joint("shin_r").mesh), c.shin_tris);
        // The shoes' colour is read from the default look, since no case here sets one.
        const props::Colour foot = std::string(c.foot) == "skin" ? skin : col(avatar::DEFAULT["shoes"]);
        EXPECT_TRUE(near(figure_test::first_colour(f.joint("foot_l").mesh), foot));
        // The hips' block follows the thighs, save a skeleton's pelvis bone.
        EXPECT_TRUE(near(figure_test::first_colour(f.joint("hips").mesh), c.thigh));
    }
    // Unposed, the shoe reaches 0.02 below the ground and the sole 0.04.
    const Figure f(look());
    // The ankle joint stands 0.06 above the ground, so the foot's mesh reaches 0.10 below its own
    // joint.
    EXPECT_NEAR(figure_test::height_of(f, "foot_l") + figure_test::bounds(f.joint("foot_l").mesh).z0, -0.04,
                1e-6);
}

TEST(FigureHips, carry_skirts_belts_and_satchels_as_asked) {
    struct Case {
        const char* patch;
        double tris;  // pelvis 12 (a box with its bottom); strips 16 x 10; flared skirt 2 bands of 12 quads
                      // and a lid, 60; belt 20; satchel 12
    };
    // The sums are listed piece by piece, so a failure shows which piece changed. An empty skirt
    // record adds nothing, while one with a kind does. An accent alone adds nothing either: it
    // needs a piece to colour.
    const Case cases[] = {
        {R"({})", 12},
        {R"({"skirt": {"kind": "strips"}})", 12 + 160},
        {R"({"skirt": {"kind": "tunic", "tatter": 1}})", 12 + 60},
        {R"({"skirt": {}})", 12},
        {R"({"belt": [0.3, 0.2, 0.1], "satchel": [0.3, 0.2, 0.1]})", 12 + 20 + 12},
        {R"({"accent": [0, 1, 0]})", 12},
        {R"({"skeleton": true, "skirt": {"kind": "tunic"}})", 12 + 10 + 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        EXPECT_EQ(figure_test::tris(Figure(look(c.patch)).joint("hips").mesh), c.tris);
    }
    // Untattered strips all hang the skirt's full length (0.4 by default) from the waist line at 0.06.
    const Figure strips(look(R"({"skirt": {"kind": "strips"}})"));
    // Heights are measured from the hips joint, so the strips end at -0.34.
    EXPECT_NEAR(figure_test::bounds(strips.joint("hips").mesh).z0, 0.06 - 0.4, 1e-6);
    // A belt's buckle is the accent when there is one, else the belt brightened to 1.6 and clamped.
    const auto buckle = [](const char* patch) {
        // The figure is kept in a variable because the references below point into its mesh.
        const Figure figure(look(patch));
        const auto& v = figure.joint("hips").mesh.parts[0].verts;
        // Takes the last vertex of the first part, which belongs to the buckle only while nothing
        // is built after it in that part. The looks given here therefore add no satchel or skirt.
        const auto& c = v[v.size() - 1].c;
        return props::Colour{c[0], c[1], c[2]};
    };
    // Each channel is multiplied by 1.6: 0.5 gives 0.8, 0.2 gives 0.32, and 0.8 would give 1.28
    // and is held at 1.
    EXPECT_TRUE(near(buckle(R"({"belt": [0.5, 0.2, 0.8]})"), {0.8, 0.32, 1.0}));
    EXPECT_TRUE(near(buckle(R"({"belt": [0.5, 0.2, 0.8], "accent": [0, 1, 0]})"), {0, 1, 0}));
}

TEST(FigureTorso, dresses_the_chest_in_the_tops_kind_and_trimmings) {
    // The three materials are counted apart, so a piece built in the wrong material fails even
    // when the total is right.
    struct Case {
        const char* patch;
        double plain, metal, glow;  // triangles by material
    };
    // Body 20 (a skeleton's spine, ribs and collar 80). Shirt-like tops: garment 10, two hems of 7 strips
    // 140, side panels 20; rags 2 tears, hide 4 laces. Jacket 5 pieces; robe 1; cuirass 4 plates.
    const Case cases[] = {
        {R"({"top": {"kind": "shirt"}})", 20 + 170, 0, 0},
        {R"({"top": {"kind": "rags"}})", 20 + 170 + 20, 0, 0},
        {R"({"top": {"kind": "hide"}})", 20 + 170 + 40, 0, 0},
        {R"({"top": {"kind": "jacket"}})", 20 + 50, 0, 0},
        {R"({"top": {"kind": "robe"}})", 20 + 10, 0, 0},
        {R"({"top": {"kind": "Robe"}})", 20, 0, 0},
        {R"({"top": {"kind": "cuirass"}})", 20, 40, 0},
        {R"({"top": {"kind": "cuirass"}, "accent": [0, 1, 0]})", 20, 40, 20},
        {R"({"skeleton": true, "top": {"kind": "cuirass", "tatter": 0.5}})", 80 + 10, 40, 0},
        {R"({"top": {"kind": "robe"}, "pauldrons": [0.5, 0.5, 0.5]})", 30, 60, 0},
        {R"({"top": {"kind": "robe"}, "pauldrons": {"colour": [0.5, 0.5, 0.5], "side": "r"}})", 30, 30, 0},
        {R"({"top": {"kind": "robe"}, "pauldrons": {"colour": [0.5, 0.5, 0.5], "side": "left"}})", 30, 0, 0},
        {R"({"top": {"kind": "robe"}, "scarf": [1, 0, 0]})", 30 + 50 + 10, 0, 0},
        {R"({"top": {"kind": "robe"}, "necklace": [1, 0, 0], "satchel": [1, 0, 0]})", 30 + 80 + 80, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        const Figure f(look(c.patch));
        const auto& b = f.joint("torso").mesh;
        // With no triangles of a material the count must be 0, which is how a case shows that
        // nothing metal or glowing was built.
        EXPECT_EQ(figure_test::tris(b, "plain"), c.plain);
        EXPECT_EQ(figure_test::tris(b, "metal"), c.metal);
        EXPECT_EQ(figure_test::tris(b, "glow"), c.glow);
    }
    // The shirt of a medium figure of height 2.3: its side panels span 0.221 to 0.231 across.
    const auto shirt = figure_test::bounds(Figure(look()).joint("torso").mesh);
    // The panels stand outside the garment and so set the torso's widest point.
    EXPECT_NEAR(shirt.x1, 0.231, 1e-6);
    EXPECT_NEAR(shirt.z1, 0.668, 1e-6);
    // The emblem glows at alpha 0.9, the necklace's pendant stays grey.
    const Figure emblem(look(R"({"top": {"kind": "cuirass"}, "accent": [0, 1, 0]})"));
    // The alpha is carried by the vertex colour, in its fourth channel.
    EXPECT_FLOAT_EQ(emblem.joint("torso").mesh.find_part("glow")->verts[0].c[3], 0.9f);
}

TEST(FigureGear, hangs_cloaks_shields_and_held_items_as_their_records_say) {
    // Cloak: nine panels of two tiers and a collar bar; with an accent a glowing trim.
    const Figure plain_cloak(look(R"({"cloak": {"length": 1.0}})"));
    // Nine panels of 20 triangles and the bar's 10 make 190.
    EXPECT_EQ(figure_test::tris(plain_cloak.joint("cloak").mesh), 9 * 20 + 10);
    EXPECT_NEAR(figure_test::bounds(plain_cloak.joint("cloak").mesh).z0, -1.0,
                1e-6);  // untattered: its length
    // The first panel wears the default cloak colour darkened to 0.86 of itself.
    EXPECT_TRUE(near(figure_test::first_colour(plain_cloak.joint("cloak").mesh),
                     {0.3 * 0.86, 0.05 * 0.86, 0.05 * 0.86}));
    // An empty record counts as no cloak. One entry is enough to ask for it, as the tatter of 0
    // does in the next check.
    EXPECT_FALSE(Figure(look(R"({"cloak": {}})")).find_joint("cloak"));
    EXPECT_EQ(
        figure_test::tris(
            Figure(look(R"({"cloak": {"tatter": 0}, "accent": [1, 0, 0]})")).joint("cloak").mesh, "glow"),
        10);

    // The face is the material of the first part built. The sizes w and h are those of the plate
    // alone.
    struct Shield {
        const char* patch;
        const char* face;
        double w, h;
    };
    // A kind that is absent or unknown, such as "pavise", takes the round shield's size. The
    // material follows the colour: the greys at 0.7 and about 0.3 give wood, while the strong blue
    // and the very light 0.9 give a plain painted face.
    const Shield shields[] = {
        {R"({"shield": {"kind": "round"}})", "wood", 0.26, 0.26},
        {R"({"shield": {"colour": [0.7, 0.7, 0.7]}})", "wood", 0.26, 0.26},
        {R"({"shield": {"kind": "buckler", "colour": [0.3, 0.3, 0.9]}})", "plain", 0.17, 0.17},
        {R"({"shield": {"kind": "kite", "colour": [0.9, 0.9, 0.9]}})", "plain", 0.24, 0.42},
        {R"({"shield": {"kind": "tower", "colour": [0.31, 0.3, 0.3]}})", "wood", 0.3, 0.62},
        {R"({"shield": {"kind": "pavise", "colour": [0.9, 0.9, 0.9]}})", "plain", 0.26, 0.26},
    };
    for (const Shield& c : shields) {
        SCOPED_TRACE(c.patch);
        const Figure f(look(c.patch));
        const avatar::Joint& j = f.joint("shield");
        EXPECT_EQ(j.hpr.x, -40);
        EXPECT_EQ(j.mesh.parts[0].name, c.face);
        // Only the face's material is measured, so a rim or boss in another one does not widen it.
        // The plate's width runs along y and its height along z.
        const auto plate = figure_test::bounds(j.mesh, c.face);
        EXPECT_NEAR(plate.y1 - plate.y0, c.w, 1e-6);
        EXPECT_NEAR(plate.z1 - plate.z0, c.h, 1e-6);
    }
    EXPECT_FALSE(Figure(look(R"({"shield": {}})")).find_joint("shield"));

    // A held item can fail in two ways, which joint and top keep apart: no joint at all, or a
    // joint that carries an empty mesh.
    struct Held {
        const char* patch;
        bool joint;
        double pitch;
        double top;            // the item's highest point above the hand, or nan for nothing built
        double within = 1e-6;  // a lumpy knob or head reaches a little above or below its radius
    };
    const double none = std::nan("");
    // A record without a kind is a staff, and a size may be a number in a text. Unknown kinds,
    // "Sword" with its capital among them, get a level joint with nothing on it. The lantern hangs
    // below the hand, so its top is at -0.04. Instruments get no "held" joint, the piano included.
    const Held held[] = {
        {R"({"holds": {}})", false, 0, none},
        {R"({"holds": {"colour": [1, 0, 0]}})", true, -8, 1.11, 0.01},  // a staff: its knob
        {R"({"holds": {"kind": "sword", "size": 1.5}})", true, -8, 1.05},
        {R"({"holds": {"kind": "sword", "size": "1.5"}})", true, -8, 1.05},
        {R"({"holds": {"kind": "dagger", "size": 3}})", true, -8, 0.3},
        {R"({"holds": {"kind": "mace"}})", true, -8, 0.62, 0.01},
        {R"({"holds": {"kind": "trident"}})", true, -8, 1.45},
        {R"({"holds": {"kind": "lantern"}})", true, 0, -0.04},
        {R"({"holds": {"kind": "Sword"}})", true, 0, none},
        {R"({"holds": {"kind": "pike"}})", true, 0, none},
        {R"({"holds": {"kind": "guitar"}})", false, 0, none},
        {R"({"holds": {"kind": "violin"}})", false, 0, none},
        {R"({"holds": {"kind": "piano"}})", false, 0, none},
    };
    for (const Held& c : held) {
        SCOPED_TRACE(c.patch);
        const Figure f(look(c.patch));
        // find_joint gives a null pointer for an absent joint, where joint() would throw.
        const avatar::Joint* j = f.find_joint("held");
        ASSERT_EQ(j != nullptr, c.joint);
        // Nothing is left to measure when no joint was wanted.
        if (!j) continue;
        EXPECT_EQ(j->hpr.y, c.pitch);
        EXPECT_EQ(j->parent, int(f.joints.at("hand_r")));
        // NaN is not equal even to itself, so the mark for an empty mesh needs isnan.
        if (std::isnan(c.top))
            EXPECT_EQ(j->mesh.triangle_count(), 0u);
        else
            EXPECT_NEAR(figure_test::bounds(j->mesh).z1, c.top, c.within);
    }
    const Figure guitar(look(R"({"holds": {"kind": "guitar"}})"));
    // The guitar sets its flag and leaves play_kind empty. An instrument without any joints, like
    // the piano, still sets play_kind, and a staff sets neither.
    EXPECT_TRUE(guitar.guitar_on);
    EXPECT_FALSE(guitar.play_kind);
    EXPECT_EQ(Figure(look(R"({"holds": {"kind": "piano"}})")).play_kind, "piano");
    EXPECT_FALSE(Figure(look(R"({"holds": {"kind": "staff"}})")).play_kind);
    // The wand's tip glows pale blue only when asked; the lantern's light is always warm.
    const auto tip = [](const char* patch) {
        return figure_test::first_colour(Figure(look(patch)).joint("held").mesh, "glow");
    };
    // A colour on the wand also colours the tip, as the next check shows with red; the lantern
    // ignores the colour it is given.
    EXPECT_TRUE(near(tip(R"({"holds": {"kind": "wand", "glow": true}})"), {0.6, 0.8, 1.0}));
    EXPECT_TRUE(near(tip(R"({"holds": {"kind": "wand", "colour": [1, 0, 0]}})"), {1, 0, 0}));
    EXPECT_TRUE(near(tip(R"({"holds": {"kind": "lantern", "colour": [0, 0, 1]}})"), {1.0, 0.8, 0.4}));
    EXPECT_TRUE(Figure(look(R"({"seated": true})")).seated);
}

// Each malformed look is built beside a well-formed one that states the expected fallback, and the
// two figures are compared by joints, materials and triangle counts.
TEST(FigureLook, a_malformed_value_takes_its_default_with_one_log_line_and_the_rest_is_built) {
    struct Case {
        const char* bad;    // the look with one malformed value
        const char* good;   // what the figure must come out as
        const char* field;  // named in the log line
    };
    // Only the malformed value is replaced. A bad hair colour keeps the long style, while hair
    // that is no record at all becomes the default short hair. The bad cloak length is matched by
    // a cloak with tatter 0, since an empty record would mean no cloak. Heights of zero or below
    // count as malformed, because the scale is taken from them.
    const Case cases[] = {
        {R"({"eyes": [1, 2]})", R"({})", "eyes"},
        {R"({"eyes": "blue"})", R"({})", "eyes"},
        {R"({"beard": "yes"})", R"({})", "beard"},
        {R"({"hair": 5})", R"({"hair": {"style": "short", "colour": [0.25, 0.18, 0.12]}})", "hair"},
        {R"({"hair": {"style": "long", "colour": "brown"}})", R"({"hair": {"style": "long"}})",
         "hair colour"},
        {R"({"hat": ["helm"]})", R"({})", "hat"},
        {R"({"hat": {"kind": "helm", "colour": 7}})", R"({"hat": {"kind": "helm"}})", "hat colour"},
        {R"({"crown": "gold"})", R"({})", "crown"},
        {R"({"skin": null})", R"({})", "skin"},
        {R"({"top": "shirt"})", R"({})", "top"},
        {R"({"top": {"kind": "rags", "tatter": "very"}})", R"({"top": {"kind": "rags"}})", "top tatter"},
        {R"({"cloak": {"length": [1]}})", R"({"cloak": {"tatter": 0}})", "cloak length"},
        {R"({"cloak": true})", R"({})", "cloak"},
        {R"({"holds": "sword"})", R"({})", "holds"},
        {R"({"holds": {"kind": "sword", "size": "big"}})", R"({"holds": {"kind": "sword"}})", "holds size"},
        {R"({"shield": 1})", R"({})", "shield"},
        {R"({"skirt": {"kind": "tunic", "length": {}}})", R"({"skirt": {"kind": "tunic"}})", "skirt length"},
        {R"({"pauldrons": {"side": "l"}})", R"({})", "pauldrons"},
        {R"({"eyes_glow": 3, "skeleton": true})", R"({"skeleton": true})", "eyes_glow"},
        {R"({"height": "tall"})", R"({"height": 2.3})", "height"},
        {R"({"height": -1})", R"({"height": 2.3})", "height"},
        {R"({"height": 0})", R"({"height": 2.3})", "height"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        const Json good = look(c.good), bad = look(c.bad);
        // Capturing starts after both looks are made and ends before the good figure is built, so
        // the text holds the malformed figure's lines alone.
        testing::internal::CaptureStderr();
        const Figure f(bad, "Odo the merchant");
        const std::string log = testing::internal::GetCapturedStderr();
        // Exactly one line is allowed, even if several build steps read the same value.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        // The space after the field's name ends the match, so "eyes" cannot be satisfied by a line
        // about "eyes_glow".
        EXPECT_NE(log.find("[figure] Odo the merchant: the look's " + std::string(c.field) + " "),
                  std::string::npos)
            << log;
        // The two looks seed different generators, so the ragged details differ; the shapes may not.
        const Figure want(good);
        EXPECT_EQ(figure_test::names(f), figure_test::names(want));
        // The loop is bounded by both sizes because the name check before it does not stop the
        // test.
        for (size_t i = 0; i < f.tree.size() && i < want.tree.size(); ++i) {
            const auto &a = f.tree[i].mesh, &b = want.tree[i].mesh;
            // This one does stop it, since the parts of both meshes are indexed together below.
            ASSERT_EQ(a.parts.size(), b.parts.size()) << f.tree[i].name;
            for (size_t k = 0; k < a.parts.size(); ++k) {
                EXPECT_EQ(a.parts[k].name, b.parts[k].name) << f.tree[i].name;
                EXPECT_EQ(a.parts[k].tris.size(), b.parts[k].tris.size()) << f.tree[i].name;
            }
        }
    }
    // Not a record at all: the default look, and a line saying so.
    testing::internal::CaptureStderr();
    // A list in place of the whole look is logged under the field name "look", which gives the
    // doubled word in the wanted text.
    const Figure odd(Json::array({1, 2}), "Pell");
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("[figure] Pell: the look's look [1,2] is not a record"),
        std::string::npos);
    // The default look has hips, torso, head and six joints on each side: 3 + 12 = 15, with no
    // cloak, held item or shield.
    EXPECT_EQ(odd.tree.size(), 15u);
}

TEST(FigureBuild, keeps_the_stored_checksums_of_two_demo_figures) {
    // Every vertex of every joint, in build order: a change to a step, a draw or its order shows here.
    const auto checksum = [](const Figure& f) {
        std::string bytes;
        for (const auto& j : f.tree)
            for (const auto& p : j.mesh.parts) {
                // The names go in before the vertices, so a mesh that moves to another joint or
                // material changes the checksum even if its vertices stay the same.
                bytes += j.name + p.name;
                // The vertices are taken as raw bytes, so the last bit of a float counts, and so
                // does the memory layout of props::Vertex.
                bytes.append(reinterpret_cast<const char*>(p.verts.data()),
                             p.verts.size() * sizeof(props::Vertex));
            }
        return py::crc32(bytes);
    };
    std::map<std::string, uint32_t> got;
    for (const auto& p : demo_world::people())
        if (p.name == "Bram the smith" || p.name == "Old Maudie the herbalist")
            got[p.name] = checksum(Figure(p.look));
    // A deliberate change to the build needs new numbers here. at() throws if one of the two
    // people is no longer in the demo world.
    EXPECT_EQ(got.at("Bram the smith"), 2842191714u);
    EXPECT_EQ(got.at("Old Maudie the herbalist"), 341901236u);
}
