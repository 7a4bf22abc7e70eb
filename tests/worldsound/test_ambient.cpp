/*
 * Checks the looping sounds that a map's fixtures and hangings give off, from the samples of the
 * made loops to the volume at which the hero hears them. The tests on volume put a named tone in a
 * loop's place, write things into the map's JSON, move the hero, call fixture_sounds or
 * clock_ticks and read the plays back from the mixer. A loop that still sounds is adjusted and not
 * started again, so a test that expects a fresh start must first let the clock run past the loop's
 * length.
 */
#include <cmath>

#include "core/game_reset.h"
#include "base/pyrules.h"
#include "worldsound_fixture.h"

namespace gravindor {
namespace {

using testing_worldsound::SoundWorld;
using testing_worldsound::tone;

// The samples alternate left and right, so the even indices are the left channel and the result
// has one value per frame.
std::vector<std::int16_t> left_channel(const mixer::Sound& s) {
    auto all = s.samples();
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < all.size(); i += 2) out.push_back(all[i]);
    return out;
}

// The CRC runs over the samples' bytes as they lie in memory, so a change to a single sample
// changes it. Any deliberate change to how a loop is made therefore needs new numbers in the test
// below.
std::uint32_t checksum(const mixer::Sound& s) {
    auto all = s.samples();
    return py::crc32(
        std::string_view(reinterpret_cast<const char*>(all.data()), all.size() * sizeof(std::int16_t)));
}

TEST_F(SoundWorld, made_loops_are_three_seconds_faded_at_both_ends_and_the_same_every_run) {
    struct Case {
        const char* kind;
        std::uint32_t crc;
    };
    for (const Case& c : {Case{"ghost", 1645536376u}, Case{"water", 3813341912u}, Case{"fire", 482119844u}}) {
        // A recorded river would be returned in place of the made water loop, so it is emptied
        // first and the checksum is that of the made one.
        if (std::string(c.kind) == "water") sounds::river_sound = mixer::Sound();
        mixer::Sound s = ambient_sound(c.kind);
        ASSERT_TRUE(s) << c.kind;
        auto w = left_channel(s);
        // 132300 frames at 44100 a second are three seconds.
        ASSERT_EQ(w.size(), 132300u) << c.kind;
        EXPECT_EQ(w.front(), 0) << c.kind;
        EXPECT_EQ(w.back(), 0) << c.kind;
        EXPECT_EQ(s.samples()[0], s.samples()[1]) << "both channels alike";
        int peak = 0;
        for (auto v : w) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 1000) << c.kind;
        // The limit is 0.6 of full scale: 0.6 * 32767 = 19660.2, cut to 19660.
        EXPECT_LE(peak, static_cast<int>(0.6 * 32767)) << c.kind;
        EXPECT_EQ(checksum(s), c.crc) << c.kind;
    }
    EXPECT_EQ(ambient_sound("fire"), ambient_sound("fire"));
    EXPECT_EQ(checksum(ambient_sound("torch")), checksum(ambient_sound("fire")));
}

// The failure is remembered by kind. The ghost loop is asked for before mixer::init and stays none
// after it, while fire, asked for here for the first time once the mixer is up, is made as usual.
TEST(AmbientSound, is_none_for_the_rest_of_the_run_once_making_failed) {
    mixer::use_recording_mixer();
    EXPECT_FALSE(ambient_sound("ghost"));
    mixer::init();
    EXPECT_FALSE(ambient_sound("ghost"));
    EXPECT_TRUE(ambient_sound("fire"));
}

TEST_F(SoundWorld, a_recorded_loop_is_used_where_the_archive_has_one) {
    sounds::fire_loop = tone("sfx/nicknacks/fireplace campfire loop.ogg", 3);
    sounds::river_sound = tone("sfx/borders/river.ogg", 3);
    EXPECT_EQ(ambient_sound("fire"), sounds::fire_loop);
    EXPECT_EQ(ambient_sound("water"), sounds::river_sound);
    EXPECT_EQ(checksum(ambient_sound("lava")), checksum(ambient_sound("torch")));
}

// The gain is 0.5 * ((9 - d) / 9) ^ 0.6 for a distance d in tiles. Three tiles off it is 0.5 * (6
// / 9) ^ 0.6, about 0.392. At (28, 24) d is about 8.94 and the loop still starts, at about 0.024;
// at (27, 26) d is about 9.22 and nothing starts, nor does it at exactly 9.
TEST_F(SoundWorld, a_fixture_loop_follows_the_heros_distance) {
    sounds::fire_loop = tone("fire loop", 3);
    map->field("fixtures") = Json::array({{{"kind", "fireplace"}, {"coords", {20, 20}}}});
    struct Case {
        Tile hero;
        double gain;  // 0: nothing starts
    };
    for (const Case& c : {Case{{20, 20}, 0.5}, Case{{23, 20}, 0.5 * std::pow(6.0 / 9, 0.6)},
                          Case{{26, 26}, 0.5 * std::pow((9 - std::hypot(6, 6)) / 9, 0.6)},
                          Case{{28, 24}, 0.5 * std::pow((9 - std::hypot(8, 4)) / 9, 0.6)}, Case{{27, 26}, 0},
                          Case{{29, 20}, 0}}) {
        mixer::clear_recorded();
        player.coords = c.hero;
        fixture_sounds();
        if (c.gain == 0) {
            EXPECT_EQ(count_plays("fire loop"), 0) << c.hero[0] << "," << c.hero[1];
        } else {
            ASSERT_EQ(count_plays("fire loop"), 1) << c.hero[0] << "," << c.hero[1];
            // The louder ear carries the whole gain whichever side the fire is on, so the larger
            // of the two is compared.
            EXPECT_NEAR(std::max(plays()[0].left, plays()[0].right), c.gain, 1e-9);
        }
        // This outlasts the three-second tone, so the next case meets no loop still under way.
        wait(3.5);
    }
}

TEST_F(SoundWorld, a_playing_loop_is_turned_down_out_of_range_and_restarts_after_it_ends) {
    sounds::fire_loop = tone("fire loop", 3);
    map->field("fixtures") = Json::array({{{"kind", "campfire"}, {"coords", {20, 20}}}});
    fixture_sounds();
    player.coords = {30, 20};
    fixture_sounds();
    // The hero is now ten tiles away. The play already under way is turned down to nothing, and it
    // is this same play that is looked up here.
    EXPECT_EQ(mixer::last_play_of("fire loop")->left, 0.0);
    wait(3.1);
    fixture_sounds();
    EXPECT_EQ(count_plays("fire loop"), 1) << "out of range: not started again";
    player.coords = {21, 20};
    fixture_sounds();
    // The second call in a row finds the loop sounding and must not start another: the count of
    // two is one start at the beginning and one on the hero's return.
    fixture_sounds();
    EXPECT_EQ(count_plays("fire loop"), 2);
}

TEST_F(SoundWorld, no_world_loop_starts_or_changes_in_map_mode_menus_scenes_battle_or_without_cues) {
    sounds::fire_loop = tone("fire loop", 3);
    sounds::clock_loop = tone("clock loop", 2);
    map->field("fixtures") = Json::array({{{"kind", "fireplace"}, {"coords", {20, 20}}}});
    map->field("hangings") = Json::array({{{"type", "clock"}, {"coords", {20, 21}}, {"face", "s"}}});
    const auto modes = testing_worldsound::quiet_modes();
    for (const auto& mode : modes) {
        // Each mode is switched off again before the next, so every one has to silence the world
        // by itself. The fire and the clock are within earshot of the starting tile, as the
        // new-game test below shows with the same map data.
        mode(true);
        fixture_sounds();
        clock_ticks();
        mode(false);
    }
    EXPECT_TRUE(mixer::recorded().empty());
}

TEST_F(SoundWorld, a_new_game_stops_the_loops_and_ticks_the_last_game_left_sounding) {
    sounds::fire_loop = tone("fire loop", 3);
    sounds::clock_loop = tone("clock loop", 2);
    map->field("fixtures") = Json::array({{{"kind", "fireplace"}, {"coords", {20, 20}}}});
    map->field("hangings") = Json::array({{{"type", "clock"}, {"coords", {20, 21}}, {"face", "s"}}});
    fixture_sounds();
    clock_ticks();
    // Both loops must be under way before the reset, or the zero counts after it would prove
    // nothing.
    ASSERT_EQ(sounding("fire loop"), 1);
    ASSERT_EQ(sounding("clock loop"), 1);
    game_reset::new_game();
    EXPECT_EQ(sounding("fire loop"), 0) << "the fireplace's loop of the last game";
    EXPECT_EQ(sounding("clock loop"), 0) << "the clock's tick of the last game";
}

TEST_F(SoundWorld, the_made_tick_holds_two_short_strokes_a_second_apart) {
    mixer::Sound tick = clock_tick_sound();
    ASSERT_TRUE(tick);
    // The tick is made once and handed out again, so two calls give the same sound.
    EXPECT_EQ(clock_tick_sound(), tick);
    auto w = left_channel(tick);
    ASSERT_EQ(w.size(), 88200u);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[44100], 0);
    EXPECT_NE(w[10], 0);
    EXPECT_NE(w[44110], 0);
    for (std::size_t i = 0; i < w.size(); ++i) {
        // A stroke lasts 1984 frames, about 45 milliseconds, and the second begins at frame 44100,
        // one second in. Everything between and after them must be exactly zero.
        bool in_stroke = i < 1984 || (i >= 44100 && i < 46084);
        if (!in_stroke) {
            ASSERT_EQ(w[i], 0) << i;
        }
    }
    // A recorded clock loop takes over even when the made tick already exists.
    sounds::clock_loop = tone("clock loop", 2);
    EXPECT_EQ(clock_tick_sound(), sounds::clock_loop);
}

TEST_F(SoundWorld, clocks_and_wall_torches_tick_by_distance_and_paintings_are_silent) {
    sounds::clock_loop = tone("clock loop", 2);
    sounds::torch_loop = tone("torch loop", 2);
    // The sconce plays the torch loop. The painting hangs one tile from the clock, and the count
    // of one clock loop shows that it adds no tick of its own.
    map->field("hangings") = Json::array({{{"type", "clock"}, {"coords", {20, 20}}, {"face", "s"}},
                                          {{"type", "painting"}, {"coords", {21, 20}}, {"face", "s"}},
                                          {{"type", "sconce"}, {"coords", {25, 25}}, {"face", "s"}}});
    struct Case {
        Tile hero;
        double clock, torch;  // 0: nothing starts
    };
    // Hangings carry seven tiles and fall off by a square root: at three tiles the gain is 0.45 *
    // sqrt(4 / 7), about 0.34. From (20, 20) the torch is about 7.07 tiles away and so just out of
    // hearing.
    const auto curve = [](double d) { return d <= 7 ? 0.45 * std::sqrt((7 - d) / 7) : 0.0; };
    for (const Case& c :
         {Case{{20, 20}, 0.45, 0}, Case{{23, 20}, curve(3), curve(std::hypot(2, 5))},
          Case{{24, 25}, curve(std::hypot(4, 5)), curve(1)}, Case{{27, 27}, 0, curve(std::hypot(2, 2))}}) {
        mixer::clear_recorded();
        player.coords = c.hero;
        clock_ticks();
        EXPECT_EQ(count_plays("clock loop"), c.clock > 0 ? 1 : 0) << c.hero[0] << "," << c.hero[1];
        EXPECT_EQ(count_plays("torch loop"), c.torch > 0.02 ? 1 : 0) << c.hero[0] << "," << c.hero[1];
        if (c.clock > 0) {
            EXPECT_NEAR(
                std::max(mixer::last_play_of("clock loop")->left, mixer::last_play_of("clock loop")->right),
                c.clock, 1e-9);
        }
        wait(2.5);
    }
}

}  // namespace
}  // namespace gravindor
