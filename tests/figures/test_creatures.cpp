// The creature tables, the base types a monster's name gives, the factory and the rig, and every
// base type built through the factory with its joint tree.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "base/json.h"
#include "base/pyrandom.h"
#include "npcs/avatar.h"
#include "figures/creatures.h"
#include "tests/support/same_geometry.h"

namespace {

using creatures::Creature;
using creatures::Rig;

// Rig types from GROUND come first, then the person types from CREATURE_LOOKS. The tables test
// below keeps the two sets of keys apart, so no name comes out twice.
std::vector<std::string> all_base_types() {
    std::vector<std::string> out;
    for (const auto& [key, c] : creatures::GROUND) out.push_back(key);
    for (auto it = avatar::CREATURE_LOOKS.begin(); it != avatar::CREATURE_LOOKS.end(); ++it) out.push_back(it.key());
    return out;
}

// The bounds of a run of vertices.
struct Extent {
    double x0, x1, y0, y1, z0, z1;
};
Extent extent(const props::Part& p) {
    // Starts inside out, so the first vertex replaces both ends of each axis. A part without
    // vertices comes back in this state, lows at 1e9 and highs at -1e9.
    Extent e{1e9, -1e9, 1e9, -1e9, 1e9, -1e9};
    for (const auto& v : p.verts) {
        // std::min takes both arguments as one type, hence the cast to the bounds' double.
        e.x0 = std::min(e.x0, double(v.p[0]));
        e.x1 = std::max(e.x1, double(v.p[0]));
        e.y0 = std::min(e.y0, double(v.p[1]));
        e.y1 = std::max(e.y1, double(v.p[1]));
        e.z0 = std::min(e.z0, double(v.p[2]));
        e.z1 = std::max(e.z1, double(v.p[2]));
    }
    return e;
}

}  // namespace

TEST(CreatureTables, colours_archetypes_and_builders_agree_and_person_types_stand_apart) {
    // A wrong size ends the test here, since front() and back() on an empty table would be
    // undefined.
    ASSERT_EQ(creatures::GROUND.size(), 15u);
    EXPECT_EQ(creatures::GROUND.front().first, "jelly");
    EXPECT_EQ(creatures::GROUND.back().first, "eyeball");
    const creatures::Colour wolf = *creatures::ground("wolf");
    // The wanted channels are rounded to four places, which the tolerance of 1e-4 covers; alpha is
    // compared exactly.
    EXPECT_NEAR(wolf.r, 0.4118, 1e-4);
    EXPECT_NEAR(wolf.b, 0.4314, 1e-4);
    EXPECT_EQ(wolf.a, 1.0);
    EXPECT_NEAR(creatures::ground("eyeball")->b, 0.9020, 1e-4);
    std::set<std::string> archetypes;
    for (const auto& [key, c] : creatures::GROUND) {
        // An absent key ends the test with its name shown, before at(key) can throw. The archetype
        // found must then have a builder as well.
        ASSERT_TRUE(creatures::ARCHETYPE.contains(key)) << key;
        archetypes.insert(creatures::ARCHETYPE.at(key));
        EXPECT_TRUE(creatures::builders().contains(creatures::ARCHETYPE.at(key))) << key;
        EXPECT_FALSE(avatar::CREATURE_LOOKS.contains(key)) << key;
    }
    // The set folds shared archetypes together: the fifteen types use nine. A type with a new
    // archetype changes this count.
    EXPECT_EQ(archetypes.size(), 9u);
    EXPECT_EQ(creatures::ARCHETYPE.at("eyeball"), "eye");
    EXPECT_EQ(creatures::ARCHETYPE.at("sea serpent"), "serpent");
}

TEST(CreatureBaseType, finds_the_exact_key_else_the_first_key_in_table_order_inside_the_name) {
    // Letter case does not matter and a key may sit inside a longer word, so "pirate" holds "rat".
    // Table order decides between two keys, not their place in the name: "dragon wyrm" gives
    // "wyrm". "floating eye" gives nothing because the key is the whole word "eyeball".
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"  Giant RAT  ", "rat"},
        {"Sea Serpent", "sea serpent"},
        {"pirate", "rat"},
        {"Imperial guard", "imp"},
        {"skeleton knight", "knight"},
        {"dragon wyrm", "wyrm"},
        {"floating eye", std::nullopt},
        {"hero", "hero"},
        {"Cave Bat", "bat"},
        {"Wailing Ghost", "ghost"},
        {"Green Slime", "jelly"},  // a word for a base type, after the keys
    };
    // The quotes in the message make the empty and the blank name visible when one of them fails.
    for (const auto& [name, want] : cases) EXPECT_EQ(creatures::base_type(name), want) << '"' << name << '"';
}

TEST(CreatureFactory, makes_persons_for_person_types_and_rigs_built_by_their_archetype) {
    std::optional<Creature> hero = creatures::make("hero");
    // A creature has either a person or a rig. Both the optional and its person are checked before
    // the lines below follow them.
    ASSERT_TRUE(hero && hero->person);
    EXPECT_EQ(hero->person->base, "hero");
    EXPECT_FALSE(hero->rig);

    std::optional<Creature> spider = creatures::make("giant spider");
    ASSERT_TRUE(spider && spider->rig);
    EXPECT_EQ(spider->rig->archetype, "insect");
    // The options are compared whole, so an extra or missing entry fails. The joint checks after
    // them show that the options reach the built rig: without the tail entry the spider has no
    // tail joint.
    EXPECT_EQ(creatures::options_for("spider"), Json::parse(R"({"kind": "spider", "legs": 8})"));
    EXPECT_EQ(creatures::options_for("scorpion"), Json::parse(R"({"kind": "scorpion", "legs": 6, "tail": true})"));
    EXPECT_TRUE(spider->rig->joints.contains("hip1_3"));
    EXPECT_FALSE(spider->rig->joints.contains("tail"));

    std::optional<Creature> rat = creatures::make("rat", 2.0);
    ASSERT_TRUE(rat && rat->rig);
    // The scale is kept on the rig as root_scale, while the creature's height() already counts it
    // in.
    EXPECT_DOUBLE_EQ(rat->rig->root_scale, 2.0);
    EXPECT_DOUBLE_EQ(rat->height(), 1.7);  // the rat's own 0.85, twice over

    // A name with no base type gives an empty optional, so callers of make must check it.
    // make_for_fight returns a creature outright.
    EXPECT_FALSE(creatures::make("floating eye"));
}

TEST(CreaturePerson, wears_its_look_sized_by_the_scale_and_stands_a_little_under_it) {
    const creatures::Person imp("imp");
    // A person's height is 0.95 of the height in its scaled look. The troll below shows both
    // steps: 3.1 times the scale 1.2 is 3.72, and 0.95 of that is 3.534.
    EXPECT_NEAR(imp.height, 1.6625, 1e-9);
    const creatures::Person troll("troll", 1.2);
    EXPECT_NEAR(troll.fig.look["height"].get<double>(), 3.72, 1e-9);
    EXPECT_NEAR(troll.height, 3.534, 1e-9);
    const creatures::Person a("hero"), b("hero");
    EXPECT_EQ(a.fig.look, b.fig.look);
    // The loop indexes both trees by one counter, so unequal sizes must end the test first.
    ASSERT_EQ(a.fig.tree.size(), b.fig.tree.size());
    for (size_t i = 0; i < a.fig.tree.size(); ++i)
        EXPECT_TRUE(test_support::same_geometry(a.fig.tree[i].mesh, b.fig.tree[i].mesh)) << a.fig.tree[i].name;
    // Person takes only person types; a rig type such as the wolf throws instead of getting a
    // default look.
    EXPECT_THROW(creatures::Person("wolf"), std::out_of_range);
}

// Every monster of the demo world shows as itself: the creature of the base type its name or its
// family holds (a slime is a jelly), or a person in its monster look, which says so in the errors
// log; none is left to the default creature.
TEST(CreatureFactory, every_demo_monster_builds_and_a_name_without_a_base_type_is_logged) {
    std::ifstream in(std::filesystem::path(GRAVINDOR_SOURCE_DIR) / "content/world/assets/monsters.json");
    ASSERT_TRUE(in);
    const Json table = Json::parse(in);
    // A rig is written with its archetype and a person with its base type. A bare "person" stands
    // for a monster whose name and family both lack a base type, so its base is not compared.
    const std::map<std::string, std::string> want = {
        {"Green Slime", "rig jelly"},      {"Blue Slime", "rig jelly"},        {"Magma Slime", "rig jelly"},
        {"Grey Wolf", "rig beast"},        {"Dire Wolf", "rig beast"},         {"Moon Wolf", "rig beast"},
        {"Goblin Scout", "person"},        {"Goblin Shaman", "person"},        {"Goblin Warchief", "person"},
        {"Cave Bat", "rig flyer"},         {"Vampire Bat", "rig flyer"},       {"Shrieking Bat", "rig flyer"},
        {"Skeleton", "person skeleton"},   {"Skeleton Archer", "person skeleton"},
        {"Skeleton Knight", "person knight"},
        {"Wisp", "rig ghost"},             {"Wailing Ghost", "rig ghost"},     {"Barrow Wight", "rig ghost"},
        {"Grave Acolyte", "person unholy"}, {"Bone Priest", "person unholy"},  {"The Hollow Warden", "person unholy"},
    };
    size_t seen = 0;
    for (auto family = table.begin(); family != table.end(); ++family) {
        for (const Json& m : family.value()) {
            const std::string name = m.at("name").get<std::string>();
            // Either the name or the family is enough to make a monster known. This decides below
            // whether a log line is due.
            const bool known = creatures::base_type(name) || creatures::base_type(family.key());
            // googletest allows one stderr capture at a time, so each one is ended right after the
            // creature is built and before the next turn of the loop.
            testing::internal::CaptureStderr();
            const Creature c = creatures::make_for_fight(name, 1.0, 1, family.key());
            const std::string log = testing::internal::GetCapturedStderr();
            std::string got = c.rig ? "rig " + c.rig->archetype : "person";
            if (c.person && known) got += " " + c.person->base;
            auto it = want.find(name);
            // Stops before the iterator is followed. The message carries what was built, which is
            // the text a new row in the table needs.
            ASSERT_NE(it, want.end()) << name << " is new to the demo world: " << got;
            EXPECT_EQ(got, it->second) << name;
            EXPECT_GT(c.height(), 0.5) << name;
            // Each log entry ends in a newline, so counting newlines counts entries: none for a
            // known monster, exactly one for an unknown one.
            EXPECT_EQ(known ? 0 : 1, std::count(log.begin(), log.end(), '\n')) << name << ": " << log;
            EXPECT_EQ(log.find("shown as the default creature"), std::string::npos) << name << ": " << log;
            ++seen;
        }
    }
    // The lookup above finds monsters missing from the table; this count finds table rows whose
    // monster has left the world.
    EXPECT_EQ(seen, want.size());
}

TEST(CreatureRig, seeds_each_part_by_the_joints_made_before_it_and_takes_a_repeated_name_over) {
    // A part's seed is the rig's seed plus 7 for each joint name already taken. Here "c" follows
    // two names and draws from 5 + 14, while the repeated "a" and then "d" both follow three and
    // draw from 5 + 21.
    Rig r(5);
    std::vector<double> first_draws;
    // The first number drawn identifies the seed, because every part gets a builder with a
    // generator of its own.
    const auto draw = [&](props::Builder& b) { first_draws.push_back(b.rng.random()); };
    r.part("a", -1, draw);
    // An empty joint draws nothing but still takes a name, so it moves the seeds of the parts
    // after it.
    r.empty("b", 0);
    r.part("c", 1, draw);
    r.part("a", 2, draw);  // a repeat: three names, so the next part counts three
    r.part("d", 3, draw);
    const std::vector<int64_t> seeds = {5, 5 + 14, 5 + 21, 5 + 21};
    ASSERT_EQ(first_draws.size(), seeds.size());
    for (size_t i = 0; i < seeds.size(); ++i) EXPECT_EQ(first_draws[i], pyrandom::PyRandom(seeds[i]).random()) << i;
    EXPECT_EQ(r.joints.size(), 4u);
    // The name now leads to the later joint, at index 3. The first "a" stays in the tree at index
    // 0, which is why the tree has five entries and the map four; indices handed out as parents
    // stay good.
    EXPECT_EQ(r.joints.at("a"), 3u);
    EXPECT_EQ(r.tree.size(), 5u);
    EXPECT_THROW(r.joint("nothing"), std::out_of_range);
}

TEST(CreatureRig, eases_walk_toward_moving_and_strides_with_the_distance_alone) {
    Rig r;
    r.pose(0, 0, 0.5);  // no time passes: walk cannot change, the stride still does
    EXPECT_EQ(r.walk, 0.0);
    // The stride gains pi times 1.4 for each unit moved, whatever the time step. A step of zero
    // must also not spoil the speed, which is distance over time.
    EXPECT_NEAR(r.phase, 0.5 * M_PI * 1.4, 1e-12);
    r.pose(0, 0.05, 0.05);  // one a second: walking
    // A step of 0.05 closes 0.4 of the gap to the target. The target is 1 when walking, so walk
    // goes from 0 to 0.4; when standing it is 0, which leaves 0.6 of that, 0.24.
    EXPECT_NEAR(r.walk, 0.4, 1e-12);
    r.pose(0, 0.05, 0.01);  // 0.2 a second: standing
    EXPECT_NEAR(r.walk, 0.4 * 0.6, 1e-12);
    const double phase = r.phase;
    // Thirty standing steps multiply walk by 0.6 each time, far below the limit of 0.01. No
    // distance is covered, so the phase must stay exactly as it was.
    for (int i = 0; i < 30; ++i) r.pose(i, 0.05, 0);
    EXPECT_LT(r.walk, 0.01);
    EXPECT_EQ(r.phase, phase);
    // The share of the gap closed is capped at the whole of it; otherwise walk would overshoot and
    // turn negative.
    r.pose(0, 1.0, 0);  // a long step closes the whole gap, no further
    EXPECT_EQ(r.walk, 0.0);
}

TEST(CreatureEyes, stand_the_whites_and_pupils_where_the_sizes_say) {
    props::Builder whites, pupils;
    // The whites are centred at x of plus and minus 0.27 with a half width of 0.12, so one spans
    // 0.15 to 0.39. They rise from z 0.5 by the height 0.3.
    creatures::eyes(whites, 0.8, 0.5, 0.27, 0.12, 0.3);
    // Four boxes of equal vertex counts, in the order made.
    const props::Part& p = *whites.find_part("plain");
    ASSERT_EQ(p.verts.size() % 4, 0u);
    std::vector<Extent> boxes;
    const size_t per_box = p.verts.size() / 4;
    // Each run of vertices is copied into a part of its own, because extent measures whole parts.
    for (size_t b = 0; b < 4; ++b) {
        props::Part one("one");
        one.verts.assign(p.verts.begin() + long(b * per_box), p.verts.begin() + long((b + 1) * per_box));
        boxes.push_back(extent(one));
    }
    // The order is white then pupil, negative x first. A pupil starts at y 0.82, inside its white,
    // and ends at 0.85, so it stands 0.02 in front of the white's face at 0.83.
    const std::vector<Extent> want = {{-0.39, -0.15, 0.8, 0.83, 0.5, 0.8},
                                      {-0.324, -0.216, 0.82, 0.85, 0.545, 0.755},
                                      {0.15, 0.39, 0.8, 0.83, 0.5, 0.8},
                                      {0.216, 0.324, 0.82, 0.85, 0.545, 0.755}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(boxes[i].x0, want[i].x0, 1e-6) << i;
        EXPECT_NEAR(boxes[i].x1, want[i].x1, 1e-6) << i;
        EXPECT_NEAR(boxes[i].y0, want[i].y0, 1e-6) << i;
        EXPECT_NEAR(boxes[i].y1, want[i].y1, 1e-6) << i;
        EXPECT_NEAR(boxes[i].z0, want[i].z0, 1e-6) << i;
        EXPECT_NEAR(boxes[i].z1, want[i].z1, 1e-6) << i;
    }
    // Glowing eyes go to the "glow" part alone. The colour is given without an alpha and must come
    // out fully opaque.
    creatures::glow_eyes(pupils, 0.57, 1.18, 0.22, 0.04, 0.1, {0.6, 0.9, 1.0});
    EXPECT_FALSE(pupils.find_part("plain"));
    ASSERT_TRUE(pupils.find_part("glow"));
    EXPECT_EQ(pupils.find_part("glow")->verts.front().c[3], 1.0f);
}

// The whole joint tree of every base type, and the same seed giving the same meshes.
TEST(CreatureBuild, every_base_type_builds_its_joint_tree_and_the_same_seed_the_same_creature) {
    // The count is of joint names. The first and last names pin both ends of the build order, so a
    // joint added or moved there shows.
    struct Row {
        const char* base;
        size_t joints;
        const char* first;
        const char* last;
        double height;
    };
    const std::vector<Row> rows = {
        {"jelly", 2, "body", "jelly", 1.4},       {"ghost", 2, "body", "ghost", 2.4},
        {"scorpion", 38, "body", "claw1", 1.3},   {"spider", 42, "body", "lower1_3", 1.3},
        {"wyrm", 14, "seg0", "tonguepart", 1.4},  {"dragon", 20, "seg0", "leg1_4", 2.8},
        {"sea serpent", 17, "seg0", "tonguepart", 2.4}, {"cobra", 15, "seg0", "tonguepart", 3.0},
        {"wolf", 23, "scale", "tailpart", 1.7},   {"rat", 23, "scale", "tailpart", 0.85},
        {"bat", 6, "body", "wingpart1", 2.4},     {"bird", 6, "body", "wingpart1", 2.4},
        {"plant", 9, "base", "lowerjaw", 2.2},    {"mushroom", 2, "body", "mush", 1.7},
        {"eyeball", 2, "body", "eyeball", 2.8},
    };
    // A base type added to GROUND needs a row here.
    ASSERT_EQ(rows.size(), creatures::GROUND.size());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.base);
        // Two creatures share seed 3 and the third has seed 4; everything else about them is
        // equal.
        std::optional<Creature> a = creatures::make(row.base, 1.0, 3), b = creatures::make(row.base, 1.0, 3),
                                other = creatures::make(row.base, 1.0, 4);
        ASSERT_TRUE(a && a->rig);
        const Rig& r = *a->rig;
        EXPECT_EQ(r.joints.size(), row.joints);
        EXPECT_EQ(r.tree.front().name, row.first);
        EXPECT_EQ(r.tree.back().name, row.last);
        EXPECT_NEAR(r.height, row.height, 1e-12);
        EXPECT_TRUE(r.anim);
        bool differs = false;
        // The seed changes meshes but not the joint tree, so one index serves all three creatures.
        for (size_t i = 0; i < r.tree.size(); ++i) {
            EXPECT_TRUE(test_support::same_geometry(r.tree[i].mesh, b->rig->tree[i].mesh)) << r.tree[i].name;
            // One differing joint is enough to show that the seed had an effect.
            differs |= !test_support::same_geometry(r.tree[i].mesh, other->rig->tree[i].mesh);
        }
        // Only lumpy blobs show the seed; the eye's and the mushroom's are smooth.
        EXPECT_EQ(differs, std::string(row.base) != "eyeball" && std::string(row.base) != "mushroom");
    }
    // The rows cover rigs only; this also takes the person types through the factory.
    for (const std::string& base : all_base_types()) EXPECT_TRUE(creatures::make(base)) << base;
}

TEST(CreatureBuild, beast_hangs_the_knee_on_the_hip_and_the_rat_is_the_wolf_halved) {
    std::optional<Creature> wolf = creatures::make("wolf"), rat = creatures::make("rat");
    const Rig& w = *wolf->rig;
    EXPECT_EQ(w.tree[w.joints.at("kneef-1")].parent, int(w.joints.at("hipf-1")));
    // Pins the hip's place in the build order, since parents are indices into the tree.
    EXPECT_EQ(w.tree[5].name, "hipf-1");
    EXPECT_EQ(w.tree[w.joints.at("scale")].scale.z, 1.0);
    EXPECT_EQ(rat->rig->tree[rat->rig->joints.at("scale")].scale.z, 0.5);
    // A joint's position is relative to its parent, so the rat keeps the body's 0.95 here and only
    // the scale joint brings it to half that height.
    EXPECT_EQ(rat->rig->joint("body").pos.z, 0.95);  // halved by the scale joint above it
    // The wolf's eyes glow; the rat's are lit like the rest of its head.
    EXPECT_TRUE(w.joint("headpart").mesh.find_part("glow"));
    EXPECT_FALSE(rat->rig->joint("headpart").mesh.find_part("glow"));
}

TEST(CreatureBuild, serpent_kinds_carry_their_own_pieces) {
    // Spikes on the wyrm's even segments add geometry there alone; fins on all but the sea serpent's
    // last two.
    const std::optional<Creature> made[] = {creatures::make("wyrm"), creatures::make("cobra"),
                                            creatures::make("sea serpent"), creatures::make("dragon")};
    // These references point into the optionals held by the array, which therefore has to stay in
    // scope.
    const Rig& wyrm = *made[0]->rig;
    const Rig& cobra = *made[1]->rig;
    EXPECT_GT(wyrm.joint("seg0").mesh.vertex_count(), cobra.joint("seg0").mesh.vertex_count());
    // Counts all vertices of the joint's mesh, whatever part they are in.
    const auto plain_boxes = [](const Rig& r, const std::string& seg) { return r.joint(seg).mesh.vertex_count(); };
    const Rig& sea = *made[2]->rig;
    // Segments run from seg0 to seg13, so seg11 is the last with a fin, and the two after it must
    // match each other.
    EXPECT_GT(plain_boxes(sea, "seg11"), plain_boxes(sea, "seg12"));
    EXPECT_EQ(plain_boxes(sea, "seg12"), plain_boxes(sea, "seg13"));
    const Rig& dragon = *made[3]->rig;
    // One wing is mirrored by a negative x scale.
    EXPECT_EQ(dragon.joint("wing-1").scale.x, -1.0);
    EXPECT_EQ(dragon.joint("wing1").scale.x, 1.0);
    EXPECT_TRUE(dragon.joint("head").mesh.find_part("glow"));
    EXPECT_EQ(dragon.tree[dragon.joint("leg-1_4").parent].name, "seg4");
    // A parent of -1 means that the joint hangs on the root. A segment therefore does not follow
    // the one before it, and a pose has to place each by itself.
    for (int i = 1; i < 9; ++i) EXPECT_EQ(dragon.joint("seg" + std::to_string(i)).parent, -1);
}
