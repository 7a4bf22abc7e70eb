// The navigation beacon: pause, volume and pan by distance, losing it on another map, the
// navigation-cue setting, 3D placement, the distance line and the B key's menu.

#include <cmath>

#include "world_fixture.h"
#include "world_sound/world_sound.h"

using namespace world_test;

namespace {

// Checks what the beacon plays, says and remembers, with the hero at 10,10 on the first of two
// empty maps. A test either aims the beacon directly or goes through its menu, then calls it by
// hand and reads back what the mixer recorded and what was spoken. Both records grow through a
// test, so a count is cumulative unless the test clears them between steps. Time matters as well:
// a ping moves the beacon's next sound time forward, and aiming puts it back to zero so that the
// next call is due.
class Beacon : public World {
  protected:
    void SetUp() override {
        World::SetUp();
        add_map("Vale");
        add_map("Hall");
        stand(0, {10, 10});
        // The menu refuses on a map the hero does not own, so Vale has to be in this list for the
        // tests that open it there.
        player.maps = {"Vale", "Hall"};
    }
    // Sets the beacon quietly at `at` with its pause run out.
    void aim(Tile at) {
        beacon.location = "Vale";
        beacon.coords = at;
        beacon.active = true;
        beacon.sound_time = 0;
    }
    // The prefix matches both beacon.ogg and beacon2.ogg, so a count here covers targets on either
    // side of the hero, north or south.
    static std::vector<mixer::Action> pings() {
        std::vector<mixer::Action> out;
        for (const mixer::Action& a : mixer::recorded())
            if (a.kind == mixer::Action::Kind::play && a.sound.starts_with("sfx/beacon")) out.push_back(a);
        return out;
    }
};

TEST_F(Beacon, the_ping_comes_from_the_target_louder_and_quicker_when_near) {
    struct Case {
        Tile target;
        std::string sound;
        double pause, left, right;
    };
    // Loudness falls by a sixtieth of the full level for each tile and is then halved: at 10 tiles
    // (1 - 10/60) * 0.5 is about 0.417.
    const double v10 = (1.0 - 10 / 60.0) * 0.5;
    const double v1 = (1.0 - 1 / 60.0) * 0.5;
    const double v5 = (1.0 - 5 / 60.0) * 0.5;
    // The pause is a tenth of a second a tile, held between the sound's own length and 3 seconds:
    // 5 tiles give 0.5, while 30 and 45 both give 3.0. The ear away from the target loses the
    // sideways share of the distance: 7,6 lies 3 tiles west and 4 south, 5 in all, so the right
    // side keeps 1 - 3/5 = 0.4. Targets to the south use the second sound.
    const std::vector<Case> cases = {
        {{20, 10}, "sfx/beacon.ogg", 1.0, 0.0, v10},        // due east: the right side only
        {{10, 40}, "sfx/beacon.ogg", 3.0, 0.25, 0.25},      // due north, 30 tiles
        {{10, -35}, "sfx/beacon2.ogg", 3.0, 0.125, 0.125},  // due south, 45 tiles and beyond stay at 0.125
        {{7, 6}, "sfx/beacon2.ogg", 0.5, v5, v5 * 0.4},     // south-west, 5 tiles
        {{9, 10}, "sfx/beacon.ogg", kSoundSeconds, v1, 0.0},
    };
    for (const Case& c : cases) {
        mixer::clear_recorded();
        aim(c.target);
        const double now = game_clock::wall_time();
        beacon.do_sound(0);
        std::vector<mixer::Action> heard = pings();
        ASSERT_EQ(heard.size(), 1u) << c.target[0] << "," << c.target[1];
        EXPECT_EQ(heard[0].sound, c.sound) << c.target[0] << "," << c.target[1];
        EXPECT_NEAR(heard[0].left, c.left, 1e-9) << c.target[0] << "," << c.target[1];
        EXPECT_NEAR(heard[0].right, c.right, 1e-9) << c.target[0] << "," << c.target[1];
        EXPECT_NEAR(beacon.sound_time - now, c.pause, 1e-6) << c.target[0] << "," << c.target[1];
    }
    // On the ground it is set on, the hero is there: it ends, saying so, with no ping.
    mixer::clear_recorded();
    aim({10, 10});
    beacon.do_sound(0);
    EXPECT_TRUE(pings().empty());
    const std::vector<std::string> said = spoken();
    EXPECT_NE(std::find(said.begin(), said.end(), "You are there."), said.end());
    EXPECT_FALSE(beacon.active);
}

TEST_F(Beacon, within_one_tile_the_pings_keep_their_own_length_apart) {
    aim({10, 11});
    for (int frame = 0; frame < 60; ++frame) {
        beacon.do_sound(0);
        game_clock::advance(1.0 / 60);
    }
    std::vector<mixer::Action> heard = pings();
    // The lower bound also makes sure the loop below has gaps to compare; without pings it would
    // pass unnoticed.
    ASSERT_GE(heard.size(), 8u);
    EXPECT_LE(heard.size(), 11u);
    for (std::size_t i = 1; i < heard.size(); ++i)
        EXPECT_GE(heard[i].time - heard[i - 1].time, kSoundSeconds - 1e-9);
}

TEST_F(Beacon, another_map_clears_it_without_a_word_and_cues_off_keep_it_silent) {
    aim({12, 10});
    setup.blind_nav_cues = 0;
    beacon.do_sound(0);
    beacon.beacon_distance();
    EXPECT_TRUE(pings().empty());
    EXPECT_TRUE(spoken().empty());
    EXPECT_TRUE(beacon.active);

    setup.blind_nav_cues = 1;
    // The clock has not moved since the muted call, so a ping at once shows that call started no
    // pause.
    beacon.do_sound(0);
    EXPECT_EQ(pings().size(), 1u);

    stand(1, {10, 10});
    // Makes a ping due again, so the silence that follows comes from the change of map and not
    // from a pause still running.
    beacon.sound_time = 0;
    beacon.do_sound(1);
    EXPECT_FALSE(beacon.active);
    EXPECT_EQ(beacon.location, "death");
    EXPECT_EQ(beacon.coords, (Tile{-99, 99}));
    // Still the one ping from before the change of map.
    EXPECT_EQ(pings().size(), 1u);
    EXPECT_TRUE(spoken().empty());
}

TEST_F(Beacon, with_3d_sound_the_plain_ping_is_placed_at_the_target) {
    // The positional audio as far as the ping reaches it: it takes every sound it is given.
    struct Voice : PlacedVoice {
        mixer::Sound sound;
        bool get_busy() const override { return true; }
        mixer::Sound get_sound() const override { return sound; }
        void set_volume(double, std::optional<double>) override {}
        double get_volume() const override { return 0; }
        void stop() override {}
    };
    std::vector<std::pair<std::string, double>> placed;
    spatial::ok = [] { return true; };
    spatial::play = [&](const mixer::Sound& s, Anchor anchor, double gain, double) -> std::shared_ptr<PlacedVoice> {
        // The anchor is a function giving the place of the sound, and it must yield the target's
        // tile, not the hero's.
        EXPECT_EQ(anchor(), (WorldPoint{10, 4}));
        placed.push_back({s.name(), gain});
        auto v = std::make_shared<Voice>();
        v->sound = s;
        return v;
    };
    aim({10, 4});
    beacon.do_sound(0);
    ASSERT_EQ(placed.size(), 1u);
    // The target is to the south, yet the plain sound is used here, where the flat mix would play
    // beacon2.ogg.
    EXPECT_EQ(placed[0].first, "sfx/beacon.ogg");
    // Six tiles away gives (1 - 6/60) * 0.5 = 0.45, the same fall with distance as in the flat
    // mix.
    EXPECT_NEAR(placed[0].second, (1.0 - 6 / 60.0) * 0.5, 1e-9);
    EXPECT_TRUE(pings().empty());
}

TEST_F(Beacon, the_distance_is_said_in_whole_tiles_with_the_direction) {
    // Walking, the direction is the hero's bearing; on the map it is the compass.
    aim({13, 14});
    // The target is 3 tiles east and 4 north, which makes exactly 5.
    beacon.beacon_distance();
    EXPECT_EQ(spoken(), std::vector<std::string>{"5 ahead and to the right"});
    lines.clear();
    player.in_map = true;
    beacon.beacon_distance();
    EXPECT_EQ(spoken(), std::vector<std::string>{"5 northeast"});
}

TEST_F(Beacon, the_menu_sets_a_target_from_the_map_and_its_marks_and_b_again_clears_it) {
    // One thing on the map to aim at, listed before the marks.
    place<chest>(make_record({{"name", "the old well"},
                              {"world", 0},
                              {"coords", {14, 10}},
                              {"id", "well"},
                              {"small_key", false},
                              {"type", Json::array()}}));
    player.map_marks = {{"Vale", 3, 4, "my camp"}, {"Hall", 1, 1, "elsewhere"}};
    // The keys are given before the menu opens. Down passes the well, which is listed first, and
    // Return takes the camp's mark at 3,4.
    in_menu(SDLK_DOWN);
    in_menu(SDLK_RETURN);
    beacon.beacon_menu();
    EXPECT_TRUE(beacon.active);
    EXPECT_EQ(beacon.coords, (Tile{3, 4}));
    EXPECT_EQ(beacon.location, "Vale");
    EXPECT_TRUE(said("Beacon activated."));
    EXPECT_EQ(pings().size(), 1u);

    lines.clear();
    // No keys are given this time: with a beacon active the call clears it without asking for a
    // choice.
    beacon.beacon_menu();
    EXPECT_FALSE(beacon.active);
    EXPECT_EQ(spoken(), std::vector<std::string>{"Beacon deactivated."});
}

TEST_F(Beacon, the_menu_refuses_without_the_map_or_without_targets) {
    beacon.beacon_menu();
    EXPECT_EQ(plays_of("sfx/error.ogg"), 1u);
    EXPECT_EQ(spoken(), std::vector<std::string>{"There are no beacons to set in this area."});

    // There are still no targets either, so hearing about the missing map shows that the map is
    // checked first.
    player.maps = {"Hall"};
    lines.clear();
    beacon.beacon_menu();
    EXPECT_EQ(plays_of("sfx/error.ogg"), 2u);
    EXPECT_EQ(spoken(), std::vector<std::string>{"The beacon needs a map of this area, and you have none."});
}

}  // namespace
