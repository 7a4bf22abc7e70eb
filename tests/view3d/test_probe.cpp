// The free look's ray probe on small maps of the test's making: what the middle ray meets first
// from a hero's place and heading, and the words said for it; how hangings, furniture, barriers,
// footprints, the sky and its fly-pasts are told apart; and the fuller line said on Enter.
#include <cmath>

#include "props/fixtures.h"
#include "tests/view3d/view_fixture.h"
#include "view3d/probe.h"

namespace {

using namespace view_test;
using probe::Hit;

// Gives the tests two small maps and one way to look around in them. A test stands the hero on a
// map, may add things to it, and casts a ray; the hit then goes to words() for the short line or
// to describe() for the fuller one.
class Probe : public ViewTest {
  protected:
    // Out of doors: a stone wall along y 18 (x 2 to 18), a counter at (10, 14), a painting on the
    // wall at (4, 18) and an oak table lifted 0.5 at (14, 10).
    grid_map& meadow() {
        // Coords run x1, x2, y1, y2, so {14, 14, 10, 10} is the single tile (14, 10). A hanging
        // gives just its x and y, and its face says which side of the wall it is on.
        return make_map(
            "Meadow",
            {{"walls",
              {{"stone wall", {2, 18, 18, 18}}, {"the counter", {10, 10, 14, 14}, {{"barrier", "counter"}}}}},
             {"hangings", {{{"type", "painting"}, {"coords", {4, 18}}, {"face", "s"}}}},
             {"fixtures",
              {{{"kind", "table"},
                {"coords", {14, 14, 10, 10}},
                {"name", "the oak table"},
                {"lift", 0.5}}}}});
    }
    // A room: ceiling at 4.2, its edge a wall.
    grid_map& hall() { return make_map("Hall", {{"border", "wall"}}); }

    // Yaw 0 looks north, and positive yaw turns left, so -90 is east. Without an eye the ray
    // starts over the hero's tile at height 1.9; a given eye moves only the ray, while the
    // distance is still counted from the hero.
    std::optional<Hit> cast(double yaw, double pitch,
                            std::optional<std::array<double, 3>> eye = std::nullopt) {
        // The world and its index are built anew for each cast, so things added or changed since
        // the last one are seen.
        const view3d::ViewWorld w = world();
        const probe::SceneIndex idx = probe::scene_index(w);
        const std::array<double, 3> e = eye.value_or(std::array<double, 3>{
            static_cast<double>(player.coords[0]), static_cast<double>(player.coords[1]), 1.9});
        std::optional<Hit> hit = probe::probe(w, idx, e, yaw, pitch);
        // As free look does: the paces count from the hero, not from the camera.
        if (hit) hit->dist = std::hypot(hit->x - player.coords[0], hit->y - player.coords[1]);
        return hit;
    }
};

TEST_F(Probe, the_first_thing_a_ray_meets_and_its_words_from_a_hero_and_a_heading) {
    struct Case {
        const char* what;
        bool room;
        int x, y;
        const char* facing;
        double yaw, pitch;
        const char* kind;
        const char* words;
    };
    // The paces follow from the eye height of 1.9. At 30 degrees down the ray reaches the ground
    // after 1.9 / tan 30, about 3.3 paces, said as 3. In the room it has 2.3 to climb to the
    // ceiling at 4.2: at 60 degrees that takes about 1.3 paces, said as 1, and at 30 degrees about
    // 4. A wall is met at the near edge of its tile, so from y 12 the one on y 18 is met from 5.5
    // paces on and said as 6.
    const Case cases[] = {
        {"looking down on open grass", false, 10, 10, "up", 0, -30, "ground",
         "Ground, green grass, 3 paces, straight ahead."},
        {"the wall ahead, a little to the left", false, 10, 10, "up", 10, 0, "wall",
         "Stone wall, 8 paces, straight ahead."},
        {"a counter lets the ray through to the wall", false, 10, 12, "up", 0, 0, "wall",
         "Stone wall, 6 paces, straight ahead."},
        {"the painting on the wall at eye height", false, 4, 14, "up", 0, 0, "hanging",
         "Painting, 4 paces, straight ahead."},
        {"the lifted table, looking east", false, 10, 10, "right", -90, -10, "fixture",
         "The oak table, 4 paces, straight ahead."},
        {"the same table told from a hero facing north", false, 10, 10, "up", -90, -10, "fixture",
         "The oak table, 4 paces, to your right."},
        {"level out of doors: open distance", false, 10, 10, "down", 180, 4, "far", "Open distance."},
        {"tilted up a little more: the sky", false, 10, 10, "down", 180, 5, "sky", "The sky."},
        {"at noon, up at the sun", false, 10, 10, "down", 180, 73.3, "sky", "The sun."},
        {"in a room, up at the ceiling", true, 10, 10, "up", 0, 60, "ceiling",
         "The ceiling, 1 pace, straight ahead."},
        {"in a room, level: the room's edge", true, 10, 17, "up", 0, 0, "wall",
         "The wall, 4 paces, straight ahead."},
        {"in a room, never the sky", true, 10, 10, "down", 180, 30, "ceiling",
         "The ceiling, 4 paces, straight ahead."},
        {"looking down at one's feet", false, 10, 10, "up", 0, -89, "ground",
         "Ground, green grass, right here."},
    };
    // Noon, because one case expects the sun at yaw 180 and pitch 73.3.
    hour = 12.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owned.clear();
        stand(c.room ? hall() : meadow(), c.x, c.y, c.facing);
        std::optional<Hit> hit = cast(c.yaw, c.pitch);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->kind, c.kind);
        EXPECT_EQ(probe::words(ctx, hit), c.words);
    }
}

// The ray's height over the shared tile decides who is met. The tile begins 1.5 paces out; at 30
// degrees down the ray sinks under the chest's 1.0 about 1.56 paces out, still on that tile. At 10
// degrees down it is between about 1.64 and 1.46 there, over the chest but not over the person.
TEST_F(Probe, people_chests_and_exits_fill_their_tiles_up_to_their_heights) {
    stand(meadow(), 10, 10, "up");
    chest("Old chest", 10, 12);
    person("Queen Elowen", 10, 12);
    door("A wooden door", 8, 12);
    // Low enough to meet the chest (1.0 high), listed first on the tile.
    std::optional<Hit> low = cast(0, -30);
    ASSERT_TRUE(low);
    EXPECT_EQ(low->kind, "chest");
    EXPECT_EQ(probe::words(ctx, low), "Old chest, 2 paces, straight ahead.");
    // At about 1.6 over the tile the chest is passed and the person met.
    std::optional<Hit> mid = cast(0, -10);
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->kind, "person");
    EXPECT_EQ(probe::words(ctx, mid), "Queen Elowen, 2 paces, straight ahead.");
    // The hit carries the thing itself and not just its name, so a caller can go on to use it.
    ASSERT_TRUE(mid->obj && mid->obj->object);
    EXPECT_EQ(mid->obj->object->name, "Queen Elowen");
    // Over both their heads the ray goes on to the wall.
    EXPECT_EQ(cast(0, 20)->kind, "sky") << "over their heads and over the wall's top of 4.2";
    std::optional<Hit> door_hit = cast(45, 0);
    ASSERT_TRUE(door_hit);
    EXPECT_EQ(door_hit->kind, "exit");
    // The door's tile has its near corner at (8.5, 11.5), 1.5 paces to the left and 1.5 ahead,
    // which is about 2.1 paces in a straight line.
    EXPECT_EQ(probe::words(ctx, door_hit), "A wooden door, 2 paces, ahead and to the left.");
    EXPECT_EQ(probe::describe(ctx, door_hit),
              "A wooden door, 2 paces, ahead and to the left. A way out. Walk up to it to use it.");
    EXPECT_EQ(probe::describe(ctx, mid),
              "Queen Elowen, 2 paces, straight ahead. A person. Walk up to them and press ENTER to talk.");
    EXPECT_EQ(probe::describe(ctx, low), "Old chest, 2 paces, straight ahead. Something that can be opened.");
}

// All three stand on the tile where the test before meets a person with this same ray, so reaching
// the wall shows that each of them was passed over.
TEST_F(Probe, a_destroyed_or_nameless_thing_or_one_of_another_map_is_not_met) {
    grid_map& elsewhere = make_map("Elsewhere");
    stand(meadow(), 10, 10, "up");
    person("Ghost", 10, 12).destroyed = true;
    person("", 10, 12);
    owned.push_back(std::make_unique<item>("Stranger", &elsewhere, Tile{10, 12}));
    // The set holds a bare pointer and owned keeps the item alive, so the item has to go into
    // owned first.
    people.insert(owned.back().get());
    EXPECT_EQ(cast(0, -10)->kind, "wall");
}

TEST_F(Probe, a_footprint_counts_on_its_first_200_tiles_only) {
    stand(make_map("Field", {{"coords", {0, 40, 0, 40}}}), 20, 1, "up");
    // 15 wide and 20 deep: x outer, y inner, so tiles 201 on lie from x 10 on.
    item& hay = place("a hay field", 0, 5);
    // 15 by 20 makes 300 tiles. Counting y fastest from (0, 5), ten columns of 20 use up the 200:
    // (9, 24) is the last tile counted and (10, 5) the first left out.
    hay.set_footprint(Json::array({15, 20}));
    const probe::SceneIndex idx = probe::scene_index(world());
    EXPECT_TRUE(idx.tiles.count({9, 24}));
    EXPECT_FALSE(idx.tiles.count({10, 5}));
    EXPECT_EQ(idx.tiles.size(), 200u);
}

// A tile reaches half a unit to each side of its whole number, so a table on x 7 to 8 has a box
// from 6.5 to 8.5. Its top is the table's own 0.95 plus the lift of 0.5, making 1.45. The
// chandelier ignores its lift and keeps its place below the ceiling.
TEST_F(Probe, furniture_boxes_cover_whole_tiles_and_ceiling_furniture_hangs_at_its_own_height) {
    stand(make_map("Hall", {{"border", "wall"},
                            {"fixtures",
                             {{{"kind", "chandelier"}, {"coords", {5, 5, 5, 5}}, {"lift", 2}},
                              {{"kind", "table"}, {"coords", {7, 8, 5, 5}}, {"lift", 0.5}},
                              {{"kind", "no such kind"}, {"coords", {1, 1, 1, 1}}}}}}),
          10, 10);
    const probe::SceneIndex idx = probe::scene_index(world());
    ASSERT_EQ(idx.fix.size(), 3u);
    EXPECT_DOUBLE_EQ(idx.fix[0].z0, 2.6);
    EXPECT_DOUBLE_EQ(idx.fix[0].z1, 3.6) << "a chandelier's lift does not move it";
    EXPECT_DOUBLE_EQ(idx.fix[1].z1, 1.45);
    EXPECT_DOUBLE_EQ(idx.fix[1].x0, 6.5);
    EXPECT_DOUBLE_EQ(idx.fix[1].x1, 8.5);
    EXPECT_DOUBLE_EQ(idx.fix[2].z1, 2.4) << "an unknown kind is a statue";
}

// Bad map data must not stop the look: a lift that can't be read as a number counts as none, so
// the table top stays at 0.95 and a ray 30 degrees down meets it on its tile, 2 paces away.
TEST_F(Probe, a_lift_that_is_a_word_stands_the_fixture_on_the_floor_and_is_logged_once) {
    stand(make_map("Hall", {{"border", "wall"},
                            {"fixtures",
                             {{{"kind", "table"},
                               {"coords", {10, 10, 12, 12}},
                               {"name", "the oak table"},
                               {"lift", "high"}}}}}),
          10, 10);
    player.facing = "up";
    // Both casts run while stderr is captured. Each builds its own index and so reads the bad lift
    // again, which would show up here if the message were repeated.
    testing::internal::CaptureStderr();
    const std::optional<Hit> first = cast(0, -30);
    const std::optional<Hit> again = cast(0, -30);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(first && again);
    EXPECT_EQ(probe::words(ctx, first), "The oak table, 2 paces, straight ahead.");
    const probe::SceneIndex idx = probe::scene_index(world());
    ASSERT_EQ(idx.fix.size(), 1u);
    EXPECT_DOUBLE_EQ(idx.fix[0].z1, 0.95) << "as the scenery draws it: on the floor";
    const std::string told = "fixture lift is not a number";
    const std::size_t at = log.find(told);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("\"high\"", at), std::string::npos) << log;
    // Searching on from just past the first match finds a second message if there is one.
    EXPECT_EQ(log.find(told, at + 1), std::string::npos) << "logged once, not at every look:\n" << log;
}

TEST_F(Probe, a_hanging_is_picked_by_the_height_the_ray_meets_its_wall) {
    stand(make_map(
              "Gallery",
              {{"walls", Json::array({Json::array({"stone wall", {0, 20, 18, 18}})})},
               {"hangings",
                {{{"type", "painting"}, {"coords", {6, 18}}, {"face", "s"}, {"height", 1.5}, {"name", "Low"}},
                 {{"type", "banner"}, {"coords", {6, 18}}, {"face", "s"}, {"height", 2.5}, {"name", "High"}},
                 {{"type", "painting"}, {"coords", {8, 18}}, {"face", "s"}, {"height", "high"}},
                 {{"type", "garland"}, {"coords", {10, 18}}, {"face", "s"}, {"height", 3.0}}}}}),
          6, 14);
    // A level ray at 2.0 meets the wall at that same height, exactly between the painting at 1.5
    // and the banner at 2.5, so the order in the map data has to settle it.
    std::optional<Hit> hit = cast(0, 0, std::array<double, 3>{6, 14, 2.0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->name, "Low") << "both are 0.5 away: the one listed first";
    const auto& hangs = hangings_of(loc);
    ASSERT_EQ(hangs.size(), 4u);
    EXPECT_DOUBLE_EQ(probe::hang_height(*hangs[2]), 1.8) << "a height that is no number";
    // Lists of one leave nothing to choose between, so only the reach is tested. The garland at
    // 3.0 reaches down to 2.45, taking 2.5 and refusing 2.4; the painting at 1.5 reaches up to
    // 2.4, taking 2.35 and refusing 2.45.
    const std::vector<std::shared_ptr<wall_hanging>> garland{hangs[3]};
    EXPECT_TRUE(probe::pick_hanging(garland, 2.5));
    EXPECT_FALSE(probe::pick_hanging(garland, 2.4)) << "a garland's reach is 0.55";
    const std::vector<std::shared_ptr<wall_hanging>> painting{hangs[0]};
    EXPECT_TRUE(probe::pick_hanging(painting, 2.35));
    EXPECT_FALSE(probe::pick_hanging(painting, 2.45)) << "a painting's reach is 0.9";
}

TEST_F(Probe, samples_belong_to_the_nearest_tile_an_exact_half_to_the_even_one) {
    stand(meadow(), 0, 10, "right");
    // Doorways fill their tiles' columns, so where a sample falls is where it is met.
    door("Three", 3, 10);
    door("Four", 4, 10);
    // From x 2 the samples along the row lie at 2.3, 2.5, 2.7: x 2.5 is still tile 2.
    std::optional<Hit> hit = cast(-90, 0, std::array<double, 3>{2, 10, 1.9});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->name, "Three");
    EXPECT_NEAR(hit->x, 2.7, 1e-9);
    // Removes the door made first, Three. The next ray starts on tile 3, where its first sample at
    // 3.3 would otherwise meet that door before reaching tile 4.
    owned.erase(owned.begin());
    hit = cast(-90, 0, std::array<double, 3>{3, 10, 1.9});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->name, "Four");
    EXPECT_NEAR(hit->x, 3.5, 1e-9) << "x 3.5 goes to tile 4";
}

// A Hit lists kind, name, distance, x, y and height. The two person hits round to the same tile
// (5, 7) and match although their heights differ; the two wall hits lie on neighbouring tiles and
// don't. For ground the x still counts, and 4.2 and 4.4 are both tile 4.
TEST_F(Probe, hits_are_told_apart_by_kind_name_and_tile) {
    Hit a{"ground", "green grass", 3, 4.2, 7.0, 0};
    Hit b{"ground", "green grass", 3, 4.4, 9.0, 0};
    EXPECT_EQ(a.key(), b.key()) << "ground hits forget their y";
    Hit p{"person", "Queen Elowen", 3, 5.0, 7.2, 0.4};
    Hit q{"person", "Queen Elowen", 3, 5.1, 6.9, 2.1};
    EXPECT_EQ(p.key(), q.key());
    Hit w{"wall", "stone wall", 3, 5.0, 8.0, 1};
    Hit v{"wall", "stone wall", 3, 5.0, 9.0, 1};
    EXPECT_NE(w.key(), v.key());
}

TEST_F(Probe, the_sky_names_a_fly_past_then_the_sun_then_the_moon_within_their_cones) {
    stand(meadow(), 10, 10);
    hour = 12.0;
    const auto sun = view3d::sun_vector(12.0, 6, 18);
    // Turns a direction back into the angles the probe takes. Positive yaw leans towards -x, hence
    // the minus: due west, (-1, 0), gives atan2(1, 0), which is 90 degrees. The arcsine needs a
    // vector of unit length.
    const double sun_yaw = std::atan2(-sun[0], sun[1]) * 180 / M_PI;
    const double sun_pitch = std::asin(sun[2]) * 180 / M_PI;
    EXPECT_EQ(probe::sky_name(world(), sun_yaw, sun_pitch), "the sun");
    EXPECT_EQ(probe::sky_name(world(), sun_yaw, sun_pitch - 7), "the sun");
    EXPECT_EQ(probe::sky_name(world(), sun_yaw, sun_pitch - 8), "the sky")
        << "the sun's cone is under 7.25 degrees";

    // A sleigh due north of the camera, 30 degrees up.
    auto flier_at = [](double up_deg) {
        // The sleigh is placed 50 units from the eye at (10, 10, 1.9), so up_deg is exactly the
        // pitch at which it is seen.
        const double a = up_deg * M_PI / 180;
        return view3d::SkyTarget{"Santa Claus's sleigh",
                                   {10, 10 + 50 * std::cos(a), 1.9 + 50 * std::sin(a)}};
    };
    // The sleigh at 30 degrees is named from 21 but no longer from 19, so the edge of its cone
    // lies between 9 and 11 degrees off.
    fliers = {flier_at(30)};
    EXPECT_EQ(probe::sky_name(world(), 0, 21), "Santa Claus's sleigh") << "9 degrees off";
    EXPECT_EQ(probe::sky_name(world(), 0, 19), "the sky") << "11 degrees off";
    fliers = {flier_at(sun_pitch + 1)};
    // Puts the sleigh 50 units out along the sun's own direction. Both are then dead ahead, and
    // only the order of the checks decides which is named.
    fliers[0].pos = {10 + 50 * sun[0], 10 + 50 * sun[1], 1.9 + 50 * sun[2]};
    EXPECT_EQ(probe::sky_name(world(), sun_yaw, sun_pitch), "Santa Claus's sleigh") << "the fly-past wins";
    sky_fails = true;
    EXPECT_EQ(probe::sky_name(world(), sun_yaw, sun_pitch), "the sun")
        << "failing fly-pasts still leave the sun";

    // Midnight, with the fly-pasts working again but none in the sky, so nothing comes before the
    // moon.
    hour = 0.0;
    sky_fails = false;
    fliers.clear();
    const auto moon = view3d::moon_vector(0.0, 6, 18);
    EXPECT_EQ(
        probe::sky_name(world(), std::atan2(-moon[0], moon[1]) * 180 / M_PI, std::asin(moon[2]) * 180 / M_PI),
        "the moon");
    EXPECT_EQ(probe::sky_name(world(), sun_yaw, -sun_pitch), "the sky")
        << "a sun under the horizon is never named";
}

TEST_F(Probe, paces_round_half_to_even_and_a_hit_within_half_a_pace_is_right_here) {
    stand(meadow(), 10, 10, "up");
    struct Case {
        double dist;
        const char* words;
    };
    // Exact halves go to the even number: 0.5 becomes 0 and is said as right here, 2.5 becomes 2
    // and 3.5 becomes 4. The 0.4 and 1.4 cases are ordinary rounding.
    for (const Case& c :
         {Case{0.4, "The wall, right here."}, Case{0.5, "The wall, right here."},
          Case{1.4, "The wall, 1 pace, straight ahead."}, Case{2.5, "The wall, 2 paces, straight ahead."},
          Case{3.5, "The wall, 4 paces, straight ahead."}}) {
        // Only y grows with the distance, so the hit stays due north of a hero facing north and
        // the direction words can't change between cases.
        Hit h{"wall", "the wall", c.dist, 10, 10 + c.dist, 1};
        EXPECT_EQ(probe::words(ctx, h), c.words) << c.dist;
    }
    EXPECT_EQ(probe::words(ctx, Hit{"wall", "~stone house", 2, 10, 12, 1}),
              "Stone house, 2 paces, straight ahead.")
        << "a building style's marker is not said";
    // With no hit the short line is empty, while the fuller line always says something.
    EXPECT_EQ(probe::words(ctx, std::nullopt), "");
    EXPECT_EQ(probe::describe(ctx, std::nullopt), "Nothing there.");
}

// These hits are built by hand instead of cast, so each kind can be tried at a known place without
// finding a ray that meets it. The sun gets a sentence of its own, and open distance gets nothing
// added.
TEST_F(Probe, the_fuller_line_adds_what_a_thing_is_and_the_sky_becomes_a_sentence) {
    stand(meadow(), 10, 10, "up");
    EXPECT_EQ(probe::describe(ctx, Hit{"sky", "the sun", 36, 10, 46, 20}), "The sun is high above.");
    EXPECT_EQ(probe::describe(ctx, Hit{"far", "open distance", 36, 10, 46, 1.9}), "Open distance.");
    const auto& fix = fixtures_of(loc);
    ASSERT_EQ(fix.size(), 1u);
    // The last field ties the hit to the real fixture, from which the fuller line takes its extra
    // text. The tile (14, 10) lies east of a hero facing north, hence to the right.
    Hit table{"fixture", "the oak table", 4, 14, 10, 1, Thing(fix[0])};
    EXPECT_EQ(probe::describe(ctx, table),
              "The oak table, 4 paces, to your right. " + fixtures::text_of(fix[0]->dict));
    const auto& hangs = hangings_of(loc);
    ASSERT_EQ(hangs.size(), 1u);
    Hit painting{"hanging", "Painting", 8, 4, 18, 1.7, Thing(hangs[0])};
    // The expected line is put together from words() and the hanging's own text, so the test
    // checks how they are joined and not how either is worded.
    EXPECT_EQ(probe::describe(ctx, painting), probe::words(ctx, painting) + " " + hangs[0]->text());
}

}  // namespace
