// Walking and collision: each test that can refuse a step, what a bump leaves behind, the map
// cursor, the pace after a bump and running.
#include "hero_fixture.h"

namespace hero_test {
namespace {

// Drives the hero one step at a time through a small hall and checks what each try leaves behind.
// A test places the hero with stand(), tries a step with walk() or calls player.update() itself,
// then reads the player's fields, the spoken lines and the recorded sounds. The player, the map
// and the sound record carry over between steps within a test, so a test that counts sounds clears
// the record just before the step it measures.
class Walking : public Hero {
  protected:
    void SetUp() override {
        Hero::SetUp();
        // A wall down x = 5 with a hole at (5, 5), and a pillar at (3, 6).
        add_map("Hall",
                {{"coords", {0, 10, 0, 10}},
                 {"walls", Json::array({entry("east wall", {5, 5, 0, 10}), entry("pillar", {3, 3, 6, 6})})},
                 {"wall_holes", {{5, 5}}}});
        stand(0, {2, 2});
    }
};

TEST_F(Walking, each_refusal_keeps_the_hero_in_place_with_the_block_sound) {
    rock({2, 4});
    struct Case {
        const char* what;
        Tile from;
        const char* facing;
        const char* axis;
        int rate;
        Tile to;
    };
    // A case whose `to` equals its `from` expects a refusal, and that equality also decides the
    // expected block sound and moving flag. The pillar case aims from (2, 6) at (3, 5), which is
    // free floor; the pillar at (3, 6) beside the diagonal is what refuses it.
    const Case cases[] = {
        {"open ground", {2, 2}, "up", "walk", 1, {2, 3}},
        {"backwards", {2, 2}, "up", "walk", -1, {2, 1}},
        {"strafing right", {2, 2}, "up", "strafe", 1, {3, 2}},
        {"strafing right while facing east goes south", {2, 2}, "right", "strafe", 1, {2, 1}},
        {"an object", {2, 3}, "up", "walk", 1, {2, 3}},
        {"the map's edge", {2, 10}, "up", "walk", 1, {2, 10}},
        {"the edge on a diagonal", {0, 0}, "downleft", "walk", 1, {0, 0}},
        {"a wall", {4, 2}, "right", "walk", 1, {4, 2}},
        {"a hole in the wall", {4, 5}, "right", "walk", 1, {5, 5}},
        {"a corner of the pillar", {2, 6}, "downright", "walk", 1, {2, 6}},
        {"a diagonal past nothing", {1, 1}, "upright", "walk", 1, {2, 2}},
        {"an axis step into the object", {2, 3}, "up", "y", 1, {2, 3}},
    };
    for (const Case& c : cases) {
        stand(0, c.from, c.facing);
        mixer::clear_recorded();
        walk(c.axis, c.rate);
        EXPECT_EQ(player.coords, c.to) << c.what;
        const bool bumped = c.to == c.from;
        EXPECT_EQ(plays_of("sfx/block.ogg"), bumped ? 1u : 0u) << c.what;
        EXPECT_EQ(player.moving, !bumped) << c.what;
    }
}

// Both objects share tile (2, 3), so the order of adding them decides which one is named.
TEST_F(Walking, only_a_bump_into_an_object_names_it_and_the_later_of_two_wins) {
    obstacle& first = rock({2, 3});
    obstacle& second = rock({2, 3});
    walk();
    EXPECT_EQ(player.blocked_by, &second);
    EXPECT_NE(player.blocked_by, &first);

    stand(0, {4, 2}, "right");
    walk();
    EXPECT_EQ(player.blocked_by, nullptr) << "a wall names nothing";
}

// The diagonal aims at (3, 3) while the guardian stands at (3, 2), so it refuses the step without
// being on the target tile.
TEST_F(Walking, a_guardian_beside_a_refused_diagonal_is_not_challenged) {
    obstacle& g = rock({3, 2}, "guardian");
    stand(0, {2, 2}, "upright");
    walk();
    EXPECT_EQ(player.coords, (Tile{2, 2}));
    EXPECT_EQ(player.blocked_by, nullptr);
    EXPECT_FALSE(said("a guardian blocks the way."));

    player.in_cutscene = true;
    stand(0, {2, 2}, "right");
    walk();
    EXPECT_EQ(player.blocked_by, &g);
    EXPECT_FALSE(said("a guardian blocks the way.")) << "no challenge during a cutscene";

    player.in_cutscene = false;
    // Position and facing are the same as in the cutscene bump, so the flag alone brings the
    // challenge.
    walk();
    EXPECT_EQ(player.blocked_by, nullptr) << "the challenge takes the guardian out of blocked_by";
    EXPECT_TRUE(said("a guardian blocks the way."));
}

TEST_F(Walking, the_map_cursor_passes_walls_and_objects_and_stops_at_the_edge) {
    rock({5, 2});
    player.in_map = true;
    player.map_coords = Tile{2, 2};
    // The tile ahead, (5, 2), holds both the wall and a rock, so one step proves that the cursor
    // ignores both.
    stand(0, {4, 2}, "right");
    walk("x", 1);
    EXPECT_EQ(player.coords, (Tile{5, 2}));
    stand(0, {10, 2}, "right");
    mixer::clear_recorded();
    walk("x", 1);
    EXPECT_EQ(player.coords, (Tile{10, 2}));
    EXPECT_EQ(plays_of("sfx/block.ogg"), 1u);
    EXPECT_EQ(played().front(), "sfx/book_03.ogg") << "the narration comes before the block sound";
    EXPECT_TRUE(player.trail.empty());
    EXPECT_TRUE(player.visited_coords.empty());
}

TEST_F(Walking, steps_leave_a_trail_of_eight_and_record_the_tiles_stepped_from) {
    stand(0, {0, 0}, "up");
    // Ten steps climb from y = 0 to the edge at y = 10, leaving tiles 0 to 9. The trail runs
    // newest first and keeps eight, so it spans 9 down to 2.
    for (int i = 0; i < 10; ++i) walk();
    ASSERT_EQ(player.trail.size(), 8u);
    EXPECT_EQ(player.trail.front(), (TrailStep{0, 0, 9}));
    EXPECT_EQ(player.trail.back(), (TrailStep{0, 0, 2}));
    walk();  // a bump at the edge still records the tile
    EXPECT_EQ(player.visited_coords.size(), 11u);
    EXPECT_EQ(player.visited_coords.back(), (MapTile{"Hall", 0, 10}));
}

TEST_F(Walking, a_bump_holds_the_next_try_for_at_most_the_step_time) {
    struct Case {
        double offset, hold;
    };
    // The hold is the smaller of the map's offset and the step time: 0.1 stays 0.1, while 2 is cut
    // to 0.15.
    for (const Case& c : {Case{0.1, 0.1}, Case{2, 0.15}}) {
        world_list[0].field("speed_offset") = c.offset;
        stand(0, {2, 10}, "up");
        walk();
        EXPECT_NEAR(player._previous_update - game_clock::wall_time(), c.hold, 1e-6) << c.offset;
    }
    // Nothing moves and nothing is paced while there is no movement to make.
    const double before = player._previous_update;
    // The bump cleared this flag. Setting it again leaves the empty axis and the zero rate as the
    // reasons the next two updates do nothing.
    player.moving = true;
    // Five seconds outlast any hold from the bumps, so pacing cannot be what stops these updates.
    game_clock::advance(5);
    player.update("", 1);
    player.update("walk", 0);
    player.moving = false;
    player.update("walk", 1);
    EXPECT_EQ(player._previous_update, before);
    EXPECT_EQ(player.coords, (Tile{2, 10}));
}

TEST_F(Walking, running_with_shift_speeds_up_forward_steps_only) {
    auto old = events::replace_key_state([] { return events::KeyState({SDLK_LSHIFT}); });
    stand(0, {0, 0}, "up");
    std::vector<double> boosts;
    for (int i = 0; i < 6; ++i) {
        walk();
        boosts.push_back(player.run_boost);
    }
    // The comparison is exact, so the sums repeat the rounding of adding 0.1 step by step; three
    // tenths added up are not the double 0.3. The boost stops at 0.5.
    EXPECT_EQ(boosts, (std::vector<double>{0.1, 0.2, 0.1 + 0.1 + 0.1, 0.1 + 0.1 + 0.1 + 0.1, 0.5, 0.5}));
    EXPECT_NEAR(player._previous_update - game_clock::wall_time(), 1 / 1.5, 1e-6);
    walk("walk", -1);
    EXPECT_EQ(player.run_boost, 0.0);
    // Builds a boost again, so that the strafe has something to reset.
    walk();
    walk("strafe", 1);
    EXPECT_EQ(player.run_boost, 0.0);
    events::replace_key_state(old);
    walk();
    EXPECT_EQ(player.run_boost, 0.0);
}

TEST_F(Walking, turning_and_facing_directly) {
    struct Case {
        const char* from;
        int steps;
        const char* to;
    };
    // Turns count eighths of a circle, clockwise when positive, and wrap: four from "downleft"
    // pass left, upleft and up to reach "upright". An unknown facing counts as "up", so two steps
    // give "right".
    for (const Case& c :
         {Case{"up", -1, "upleft"}, Case{"downleft", 4, "upright"}, Case{"sideways", 2, "right"}}) {
        player.facing = c.from;
        EXPECT_EQ(player.turn(c.steps), c.to);
        EXPECT_EQ(player.last_facing, c.from);
    }
    player.facing = "up";
    player._previous_update = 0;
    player.moving = false;
    player.set_facing("up");
    EXPECT_EQ(player._previous_update, 0) << "the same facing changes no timing";
    EXPECT_TRUE(player.moving);
    player.set_facing("left");
    EXPECT_EQ(player._previous_update, game_clock::wall_time() + 1);
    EXPECT_EQ(player.last_facing, "up");
}

}  // namespace
}  // namespace hero_test
