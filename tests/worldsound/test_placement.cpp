/*
 * Checks where a sound in the world is heard: the stereo split, the words for a bearing, the tile
 * line between two points, and the handle that play_world returns. The hero starts at {20, 20}
 * facing up, and y grows to the north, so the expected values follow from the offset to that tile.
 * Plays are read back from the recording mixer, and time passes only through the virtual clock.
 * Positional audio is replaced by hooks that hand out a FakeVoice.
 */
#include <cmath>

#include "worldsound_fixture.h"

namespace gravindor {
namespace {

using testing_worldsound::SoundWorld;
using testing_worldsound::tone;

TEST_F(SoundWorld, a_stale_handle_leaves_a_later_play_of_the_same_sound_on_its_channel_alone) {
    // With one channel the second play has to reuse the first one's channel, which is the
    // situation a handle must recognise.
    mixer::set_num_channels(1);
    mixer::Sound fire = tone("fire", 1.0);
    auto first = play_world(
        fire,
        [] {
            return WorldPoint{20, 20};
        },
        0.5);
    ASSERT_TRUE(first);
    // Outlasts the one-second tone, so the channel is free again when the next play asks for it.
    wait(1.5);
    auto second = play_world(
        fire,
        [] {
            return WorldPoint{20, 20};
        },
        0.8);
    ASSERT_TRUE(second);
    ASSERT_EQ(first->channel_index(), second->channel_index());

    EXPECT_FALSE(first->get_busy());
    EXPECT_FALSE(first->get_sound());
    // Calls on the stale handle must do nothing: the later play stays busy and keeps its 0.8.
    first->set_volume(0.1);
    first->stop();
    EXPECT_TRUE(second->get_busy());
    EXPECT_EQ(mixer::last_play_of("fire")->left, 0.8);

    // Another module's sound on the channel is not the handle's either.
    wait(1.5);
    mixer::Sound menu = tone("menu", 1.0);
    auto ch = sounds::sound_play(menu);
    ASSERT_TRUE(ch);
    EXPECT_FALSE(second->get_busy());
    second->set_volume(0.2);
    EXPECT_EQ(mixer::last_play_of("menu")->left, 1.0);

    // Nor is the very same sound started there by another module.
    wait(1.5);
    // Both the sound and the channel match the old handles here, so comparing those two alone
    // would take this play for theirs.
    ASSERT_TRUE(fire.play());
    EXPECT_FALSE(second->get_busy());
    EXPECT_FALSE(first->get_busy());
}

TEST_F(SoundWorld, stereo_for_splits_the_gain_by_the_bearing_from_the_facing) {
    struct Case {
        const char* facing;
        WorldPoint at;
        double left, right;
    };
    // The far ear loses the sine of the bearing and the near ear keeps the full gain. At {21, 21}
    // that is 45 degrees, leaving about 0.293. At {23, 24} the offset is 3 and 4, the sine 3/5, so
    // 0.4 is left, or 0.2 after the gain of 0.5. The facing "sideways" gives the same split as
    // "up".
    const double diag = 1 - std::sin(std::numbers::pi / 4);
    for (const Case& c :
         {Case{"up", {20, 20}, 1, 1}, Case{"up", {20, 25}, 1, 1}, Case{"up", {20, 15}, 1, 1},
          Case{"up", {21, 20}, 0, 1}, Case{"up", {19, 20}, 1, 0}, Case{"up", {21, 21}, diag, 1},
          Case{"up", {23, 24}, 0.4, 1}, Case{"right", {20, 21}, 1, 0}, Case{"sideways", {21, 20}, 0, 1}}) {
        player.facing = c.facing;
        VolumePair v = stereo_for(c.at, 0.5);
        EXPECT_NEAR(v[0], c.left * 0.5, 1e-9) << c.facing << " " << c.at[0] << "," << c.at[1];
        EXPECT_NEAR(v[1], c.right * 0.5, 1e-9) << c.facing << " " << c.at[0] << "," << c.at[1];
    }
}

TEST_F(SoundWorld, bearing_words_name_the_side_with_strict_boundaries) {
    struct Case {
        const char* facing;
        double dx, dy;
        const char* words;
    };
    // The last row lies on the 22.5 degree boundary and already reads as a diagonal, so "straight
    // ahead" ends short of it. Facing "upright" turns the hero 45 degrees: a thing due east is
    // then ahead and to the right. The facing "nowhere" is treated as "up".
    for (const Case& c :
         {Case{"left", 0, 0, "here"}, Case{"up", 1, 1, "ahead and to the right"},
          Case{"up", 1, 0, "to your right"}, Case{"up", -3, 0, "to your left"},
          Case{"up", 0, -1, "directly behind you"}, Case{"up", -1, -1, "behind you and to the left"},
          Case{"up", 0, 5, "straight ahead"}, Case{"upright", 1, 0, "ahead and to the right"},
          Case{"upright", 0, 1, "ahead and to the left"}, Case{"down", 1, 0, "to your left"},
          Case{"nowhere", 1, 0, "to your right"},
          Case{"up", std::tan(22.5 * std::numbers::pi / 180), 1, "ahead and to the right"}}) {
        player.facing = c.facing;
        EXPECT_EQ(bearing_words(c.dx, c.dy), c.words) << c.facing << " " << c.dx << "," << c.dy;
    }
}

TEST(DirectionVolume, gives_the_pair_by_side_and_distance) {
    struct Case {
        const char* dir;
        const char* facing;
        std::optional<int> dist;
        VolumePair pair;
    };
    // The ear depends on the direction relative to the facing: "left" while facing "down" is heard
    // on the right. A thing directly behind reaches both ears alike, at 0.5 for distance 0. A
    // distance of 3, no distance, a diagonal facing or an unknown direction gives silence.
    for (const Case& c :
         {Case{"up", "up", 0, {1.0, 1.0}}, Case{"down", "up", 2, {0.1, 0.1}}, Case{"left", "up", 1, {0.5, 0}},
          Case{"left", "down", 1, {0, 0.5}}, Case{"right", "left", 0, {0.5, 0.5}},
          Case{"up", "up", 3, {0, 0}}, Case{"up", "up", std::nullopt, {0, 0}},
          Case{"up", "upright", 0, {0, 0}}, Case{"north", "up", 0, {0, 0}}}) {
        EXPECT_EQ(direction_volume(c.dir, c.facing, c.dist), c.pair) << c.dir << " " << c.facing;
    }
}

TEST(GetLine, walks_bresenham_from_the_first_end_after_truncating) {
    struct Case {
        WorldPoint a, b;
        std::vector<Tile> tiles;
    };
    // The order of the ends matters: {0, 0} to {2, 1} passes {1, 1}, but the way back passes {1,
    // 0}. Fractions are cut towards zero, so 0.9 becomes 0 and -1.5 becomes -1.
    for (const Case& c :
         {Case{{3, 3}, {3, 3}, {{3, 3}}}, Case{{0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
          Case{{0, 0}, {1, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
          Case{{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
          Case{{0, 0}, {2, 1}, {{0, 0}, {1, 1}, {2, 1}}}, Case{{2, 1}, {0, 0}, {{2, 1}, {1, 0}, {0, 0}}},
          Case{{0.9, 2.7}, {-1.5, 2.2}, {{0, 2}, {-1, 2}}}}) {
        EXPECT_EQ(get_line(c.a, c.b), c.tiles)
            << c.a[0] << "," << c.a[1] << " to " << c.b[0] << "," << c.b[1];
    }
}

// A positional voice that plays for a fixed time on the virtual clock.
class FakeVoice : public PlacedVoice {
  public:
    FakeVoice(mixer::Sound s, double gain) : sound(std::move(s)), volume(gain), end(game_clock::now() + 1) {}
    bool get_busy() const override { return game_clock::now() < end; }
    mixer::Sound get_sound() const override { return sound; }
    void set_volume(double left, std::optional<double> right) override {
        // Keeps the louder side, so setting 0.2 and 0.4 reads back as 0.4.
        volume = right ? std::max(left, *right) : left;
    }
    double get_volume() const override { return volume; }
    // The voice is busy while the clock is below `end`, so zero finishes it at once.
    void stop() override { end = 0; }
    mixer::Sound sound;
    double volume;
    double end;
};

TEST_F(SoundWorld, play_world_uses_the_positional_audio_when_on_and_falls_back_to_stereo) {
    mixer::Sound s = tone("cue", 0.5);
    // Both flags make the play hook return null, and `pending` tells the two apart. While the
    // sound is being prepared play_world returns nothing; when the hook declines, it plays in
    // stereo instead.
    bool preparing = true;
    bool declines = false;
    spatial::ok = [] { return true; };
    spatial::play = [&](const mixer::Sound& snd, Anchor anchor, double gain,
                        double height) -> std::shared_ptr<PlacedVoice> {
        EXPECT_DOUBLE_EQ(height, 1.6);
        EXPECT_EQ(anchor(), (WorldPoint{21, 20}));
        if (preparing || declines) return nullptr;
        return std::make_shared<FakeVoice>(snd, gain);
    };
    spatial::pending = [&](const mixer::Sound&) { return preparing; };
    auto at = [] { return WorldPoint{21, 20}; };

    // A gain of zero or an empty sound gives no handle.
    EXPECT_FALSE(play_world(s, at, 0.0));
    EXPECT_FALSE(play_world(mixer::Sound(), at, 1.0));
    EXPECT_FALSE(play_world(s, at, 0.7));  // still being prepared
    preparing = false;
    auto placed = play_world(s, at, 0.7);
    ASSERT_TRUE(placed && placed->is_placed());
    placed->set_volume(0.2, 0.4);
    EXPECT_DOUBLE_EQ(placed->get_volume(), 0.4);
    EXPECT_TRUE(placed->set_extra_muffle(MUTTER_MUFFLE));
    // Neither the attempt during preparation nor the placed voice may also start a play on the
    // mixer.
    EXPECT_EQ(count_plays("cue"), 0);

    declines = true;
    auto flat = play_world(s, at, 0.7);
    ASSERT_TRUE(flat && !flat->is_placed());
    EXPECT_FALSE(flat->set_extra_muffle(MUTTER_MUFFLE));
    // The anchor is due right of the hero, so the whole gain of 0.7 goes to the right ear.
    EXPECT_EQ(mixer::last_play_of("cue")->left, 0.0);
    EXPECT_NEAR(mixer::last_play_of("cue")->right, 0.7, 1e-9);
}

TEST_F(SoundWorld, a_sound_anchored_to_a_thing_stays_where_it_last_stood_once_the_world_is_cleared) {
    item& cart = place<item>("cart", map, Tile{22, 20});
    // Both callables look up the cart's tile at each call, so they follow its moves. They must
    // also remember the last tile they saw, because the cart can disappear before them.
    Anchor at = anchor_of(cart);
    std::function<Tile()> tile = follow(cart);
    EXPECT_EQ(at(), (WorldPoint{22, 20}));
    cart.move("north", 3);
    EXPECT_EQ(at(), (WorldPoint{22, 23}));
    EXPECT_EQ(tile(), (Tile{22, 23}));

    // A new game clears every thing while its sounds still play; a thing made afterwards may
    // take the freed memory, and the sound must not follow it.
    clear_things();
    place<item>("barrel", map, Tile{5, 5});
    EXPECT_EQ(at(), (WorldPoint{22, 23}));
    EXPECT_EQ(tile(), (Tile{22, 23}));
}

TEST_F(SoundWorld, where_is_speaks_bearings_while_walking_and_the_compass_in_map_mode) {
    player.facing = "right";
    // Five tiles north of a hero who faces east, hence to the left.
    EXPECT_EQ(where_is(Tile{20, 25}), "to your left");
    player.in_map = true;
    // The offset is 1 east and 10 north, less than 6 degrees off north, yet both parts are named.
    EXPECT_EQ(where_is(Tile{21, 30}), "northeast");
}

}  // namespace
}  // namespace gravindor
