/*
 * Checks the two kinds of sound that tell the hero about walls and edges: the short cues of
 * sidecheck when a side opens or closes, and the loops of border_soundscape for the map's border
 * and for named walls. Both depend on earlier calls. sidecheck compares the sides with the record
 * its last run left in player.side_prev, and border_soundscape skips a call that comes too soon
 * after the last, so the tests move the hero and the clock in a set order.
 */
#include "worldsound_fixture.h"

namespace gravindor {
namespace {

using testing_worldsound::SoundWorld;
using testing_worldsound::tone;

class Sides : public SoundWorld {
  protected:
    void SetUp() override {
        SoundWorld::SetUp();
        sounds::left_right_block = tone("blocked", 0.2);
        sounds::left_right_clear = tone("clear", 0.2);
    }

    // The hero is put down directly, with no walking between, so a cue depends on nothing but the
    // difference between this tile's sides and those on record.
    void step_to(Tile t) {
        player.coords = t;
        sidecheck();
    }

    // Gives a play as its sound's name followed by the ears that hear it, such as "clear left"; a
    // sound in both ears would read "blocked left right".
    std::vector<std::string> cues() {
        std::vector<std::string> out;
        for (const auto& a : plays())
            out.push_back(a.sound + (a.left > 0 ? " left" : "") + (a.right > 0 ? " right" : ""));
        return out;
    }
};

TEST_F(Sides, a_side_tile_is_blocked_by_walls_and_the_maps_edge_but_not_in_a_hole) {
    // A wall's box is x from, x to, y from, y to, with both ends included. The outlined ring
    // blocks on its rim, as at (30, 32), and is open inside, as at (32, 32).
    map->field("walls") = Json::array(
        {{"Wall", {10, 12, 10, 12}, Json::object()}, {"Ring", {30, 34, 30, 34}, {{"outline", true}}}});
    map->field("wall_holes") = Json::array({{11, 11}});
    struct Case {
        Tile tile;
        int blocked;
    };
    for (const Case& c : {Case{{10, 10}, 1}, Case{{11, 11}, 0}, Case{{13, 10}, 0}, Case{{-1, 5}, 1},
                          Case{{5, 41}, 1}, Case{{32, 32}, 0}, Case{{30, 32}, 1}}) {
        // side_blocked takes an offset from the hero, so he is put one tile to the left of the
        // tile under test.
        player.coords = {c.tile[0] - 1, c.tile[1]};
        EXPECT_EQ(side_blocked(Tile{1, 0}), c.blocked) << c.tile[0] << "," << c.tile[1];
    }
}

TEST_F(Sides, a_cue_sounds_from_the_side_that_opens_or_closes) {
    map->field("walls") = Json::array({{"Left wall", {19, 19, 0, 22}, Json::object()},
                                       {"Right wall", {21, 21, 0, 22}, Json::object()},
                                       {"Far right", {21, 21, 25, 40}, Json::object()}});
    player.facing = "up";
    step_to({20, 20});
    step_to({20, 21});
    step_to({20, 22});
    EXPECT_TRUE(plays().empty()) << "a corridor walled on both sides is quiet";
    // Both walls end at y = 22, so the two sides open in the same step. The right side closes
    // again at y = 25, where the far wall begins.
    step_to({20, 23});
    EXPECT_EQ(cues(), (std::vector<std::string>{"clear left", "clear right"}));
    mixer::clear_recorded();
    step_to({20, 24});
    step_to({20, 25});
    EXPECT_EQ(cues(), (std::vector<std::string>{"blocked right"}));
    EXPECT_EQ(plays()[0].right, 0.35);
}

TEST_F(Sides, the_first_check_on_a_map_only_records_and_turned_off_cues_keep_the_record) {
    map->field("walls") = Json::array({{"Wall", {19, 19, 0, 40}, Json::object()}});
    step_to({20, 20});
    // Coming to a map, the return to the first one included, fills the record without a cue,
    // although the left side is walled there.
    player.location = other;
    step_to({20, 20});
    player.location = map;
    step_to({20, 20});
    EXPECT_TRUE(plays().empty());
    setup.blind_nav_cues = 0;
    // This is a copy, so it keeps the old value whatever sidecheck does. The record still says
    // that the left is blocked, which is why the same tile gives "clear left" once the cues are on
    // again.
    Json kept = player.side_prev;
    step_to({22, 20});
    EXPECT_EQ(player.side_prev, kept);
    setup.blind_nav_cues = 1;
    step_to({22, 20});
    EXPECT_EQ(cues(), (std::vector<std::string>{"clear left"}));
}

TEST_F(Sides, facing_a_diagonal_tests_the_diagonal_neighbours) {
    // Facing up and right from (20, 20), the left neighbour is (19, 21), where the post stands.
    // The straight left neighbour, (19, 20), is open and would give no cue.
    map->field("walls") = Json::array({{"Post", {19, 19, 21, 21}, Json::object()}});
    player.facing = "upright";
    step_to({20, 19});
    step_to({20, 20});
    EXPECT_EQ(cues(), (std::vector<std::string>{"blocked left"}));
}

class Shore : public SoundWorld {
  protected:
    void SetUp() override {
        SoundWorld::SetUp();
        sounds::all_sfx.add("sfx/borders/sea.ogg", tone("sea", 4));
        sounds::all_sfx.add("sfx/rock_below.ogg", tone("rock", 4));
        map->field("border") = "The sea";
        map->field("border_sound") = "water";
    }

    // Even 0.1 seconds makes six frames, which span more than the twentieth of a second between
    // two working calls, so the soundscape runs at least once.
    void frames(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            border_soundscape();
            wait(1.0 / 60);
        }
    }
};

TEST_F(Shore, the_border_loop_follows_the_distance_to_the_edge_and_falls_silent_beyond_two_tiles) {
    player.coords = {0, 20};
    player.facing = "up";
    struct Case {
        int x;
        VolumePair vol;
    };
    frames(0.1);
    ASSERT_EQ(count_plays("sea"), 1);
    // The volume halves with each tile from the edge: 1.0, 0.5, 0.25, then nothing at x = 3.
    // Facing up, the hero has the left edge in his left ear alone.
    for (const Case& c : {Case{0, {1.0, 0}}, Case{1, {0.5, 0}}, Case{2, {0.25, 0}}, Case{3, {0, 0}}}) {
        player.coords = {c.x, 20};
        frames(0.1);
        EXPECT_EQ(mixer::last_play_of("sea")->left, c.vol[0]) << c.x;
        EXPECT_EQ(mixer::last_play_of("sea")->right, c.vol[1]) << c.x;
    }
    // Five seconds outlast the four-second tone, so a start at zero volume would show up as a
    // second play.
    frames(5);
    EXPECT_EQ(count_plays("sea"), 1) << "silent requests start nothing";
}

TEST_F(Shore, a_corner_sounds_two_edges_and_a_map_without_a_border_none) {
    player.coords = {1, 39};
    frames(0.1);
    EXPECT_EQ(count_plays("sea"), 2);
    mixer::clear_recorded();
    // The two loops from the corner run out here, so the checks that follow begin in silence.
    // Either a border_sound of "none" or a null border is enough to keep it so.
    wait(5);
    map->field("border_sound") = "none";
    frames(0.1);
    map->field("border_sound") = "trees";
    map->field("border") = nullptr;
    frames(0.1);
    EXPECT_EQ(count_plays("sea"), 0);
}

TEST_F(Shore, a_loop_restarts_a_gap_after_its_start_or_as_soon_as_a_longer_sound_ends) {
    sounds::all_sfx.add("sfx/borders/sea.ogg", tone("short sea", 1));
    player.coords = {0, 20};
    // A one-second tone starts at about 0, 1.5 and 3.0 seconds, so 3.2 seconds hold three starts.
    // The tolerance is there because a loop that falls due waits for the next working call.
    frames(3.2);
    std::vector<double> starts;
    for (const auto& a : plays())
        if (a.sound == "short sea") starts.push_back(a.time);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NEAR(starts[1] - starts[0], 1.5, 0.06);
    EXPECT_NEAR(starts[2] - starts[1], 1.5, 0.06);
}

TEST_F(Shore, a_named_wall_near_the_hero_is_heard_from_its_side) {
    map->field("border") = nullptr;
    // Both walls are three tiles from the hero, yet the stone wall makes no sound. The mountains
    // get 0.25, like the border at x = 2, where the first tile outside the map is also three tiles
    // off.
    map->field("walls") = Json::array(
        {{"MOUNTAINS", {23, 23, 0, 40}, Json::object()}, {"stone wall", {17, 17, 0, 40}, Json::object()}});
    player.facing = "up";
    frames(0.1);
    ASSERT_EQ(plays().size(), 1u);
    EXPECT_EQ(plays()[0].sound, "rock");
    EXPECT_EQ(plays()[0].left, 0.0);
    EXPECT_EQ(plays()[0].right, 0.25);

    // With spatial::ok answering true, soundscape gives both ears the same volume in place of the
    // split between left and right.
    spatial::ok = [] { return true; };
    EXPECT_EQ(soundscape("right"), (std::pair<std::string, VolumePair>{"MOUNTAINS", {0.25, 0.25}}));
    EXPECT_EQ(soundscape("up"), std::nullopt);
}

TEST_F(Shore, two_calls_less_than_a_twentieth_of_a_second_apart_do_the_work_once) {
    border_soundscape();
    player.coords = {0, 20};
    // The first call did its work out of hearing of the sea. The second comes 0.01 seconds later
    // and is skipped, though the hero now stands at the edge; the third comes 0.06 seconds after
    // the first and starts the loop.
    wait(0.01);
    border_soundscape();
    EXPECT_EQ(count_plays("sea"), 0);
    wait(0.05);
    border_soundscape();
    EXPECT_EQ(count_plays("sea"), 1);
}

}  // namespace
}  // namespace gravindor
