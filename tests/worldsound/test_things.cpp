/*
 * Checks the sounds that items and people make as the hero moves about. Some tests call obj_sound
 * for one thing to measure a single gain; others run do_main_sounds frame by frame on the virtual
 * clock, so that repeats, cut-offs and a minstrel's programme unfold in time. The recorded plays
 * give the order and volumes, while obj_live shows which plays are still tied to a thing. The
 * concert test also sets the shared CONCERT state.
 */
#include <cmath>

#include "worldsound_fixture.h"

namespace gravindor {
namespace {

using testing_worldsound::SoundWorld;
using testing_worldsound::tone;

class ThingSounds : public SoundWorld {
  protected:
    mixer::Sound below, above;

    void SetUp() override {
        SoundWorld::SetUp();
        below = tone("below", 0.2);
        above = tone("above", 0.2);
    }

    item& thing_at(Tile at) {
        item& x = place<item>("Box", map, at);
        x.ground1_sound = below;
        x.ground2_sound = above;
        // With the timer at zero the first call can play the cue at once, as the tests expect.
        x.sound_time[0] = 0;
        return x;
    }

    npc& person(Json extra) {
        Json r = {{"world", 0},      {"coords", {20, 20}},  {"name", "Finn"},
                  {"talk", "Hi."},   {"types", {"chatty"}}, {"id", "p" + std::to_string(people++)},
                  {"gender", "male"}};
        // Replaces whole keys, so a test that passes {"types", {"minstrel"}} gets a person who is
        // no longer "chatty".
        for (auto& [k, v] : extra.items()) r[k] = v;
        npc& n = place<npc>(std::make_shared<Json>(r));
        n.sound_time[0] = 0;
        return n;
    }
    int people = 0;
};

TEST_F(ThingSounds, a_things_cue_fades_with_distance_and_splits_by_bearing) {
    struct Case {
        Tile offset;
        double gain;  // below 0.03: silent
        const char* cue;
    };
    // The gain is 1 - distance / 8, so four tiles leave 0.5. {7, 3} is 7.62 tiles away and keeps
    // 0.048, above the floor of 0.03. {5, 6} at 7.81 tiles would have 0.024 and is silent, and {7,
    // 4} lies beyond eight tiles. A thing south of the hero uses the second sound.
    for (const Case& c : {Case{{0, 0}, 1.0, "below"}, Case{{0, 4}, 0.5, "below"},
                          Case{{7, 3}, 1 - std::hypot(7, 3) / 8, "below"}, Case{{0, -4}, 0.5, "above"},
                          Case{{5, 6}, 0, ""}, Case{{7, 4}, 0, ""}}) {
        mixer::clear_recorded();
        item& x = thing_at({20 + c.offset[0], 20 + c.offset[1]});
        obj_sound(player, &x);
        if (c.gain == 0) {
            EXPECT_TRUE(plays().empty()) << c.offset[0] << "," << c.offset[1];
        } else {
            ASSERT_EQ(plays().size(), 1u) << c.offset[0] << "," << c.offset[1];
            EXPECT_EQ(plays()[0].sound, c.cue);
            VolumePair want = stereo_for({20.0 + c.offset[0], 20.0 + c.offset[1]}, c.gain);
            EXPECT_NEAR(plays()[0].left, want[0], 1e-9);
            EXPECT_NEAR(plays()[0].right, want[1], 1e-9);
        }
        x.do_destroy();
        // Clears what the destroyed item left, so the next case starts with no play from this one.
        stop_stale_item_sounds(workout_items());
    }
}

TEST_F(ThingSounds, a_cue_repeats_half_a_second_after_it_ends_but_at_most_once_a_second) {
    struct Case {
        double length, gap;
    };
    // The gap is the larger of the length plus 0.5 and 1.0: 3.0 gives 3.5, while 0.2 would give
    // 0.7 and is raised to 1.0.
    for (const Case& c : {Case{3.0, 3.5}, Case{0.2, 1.0}}) {
        mixer::clear_recorded();
        item& x = thing_at({21, 20});
        x.ground1_sound = tone("cue", c.length);
        const double start = game_clock::now();
        std::vector<double> starts;
        for (int frame = 0; frame < 60 * 8; ++frame) {
            do_main_sounds();
            wait(1.0 / 60);
        }
        for (const auto& a : plays()) starts.push_back(a.time - start);
        ASSERT_GE(starts.size(), 2u);
        // The tolerance is two frames, since a start can only fall on a frame.
        EXPECT_NEAR(starts[1] - starts[0], c.gap, 1.0 / 30) << c.length;
        x.do_destroy();
        do_main_sounds();
    }
}

TEST_F(ThingSounds, a_play_out_of_range_goes_on_silently_and_is_heard_again_without_a_restart) {
    item& x = thing_at({21, 20});
    x.ground1_sound = tone("long", 10);
    do_main_sounds();
    // The thing is now 14 tiles away, past the range of eight. Only the volume drops to zero; the
    // ten-second play keeps running.
    player.coords = {35, 20};
    do_main_sounds();
    EXPECT_EQ(mixer::last_play_of("long")->left, 0.0);
    EXPECT_EQ(mixer::last_play_of("long")->right, 0.0);
    wait(3);
    player.coords = {20, 20};
    do_main_sounds();
    EXPECT_EQ(count_plays("long"), 1);
    // One tile away gives 1 - 1/8, and due right puts all of it in the right ear.
    EXPECT_EQ(mixer::last_play_of("long")->right, 0.875);
}

TEST_F(ThingSounds, a_thing_gone_or_left_behind_is_cut_off_but_a_later_play_on_its_channel_is_not) {
    mixer::set_num_channels(1);
    item& x = thing_at({21, 20});
    x.ground1_sound = tone("long", 10);
    do_main_sounds();
    ASSERT_EQ(obj_live().size(), 1u);
    player.location = other;
    do_main_sounds();
    EXPECT_TRUE(obj_live().empty());
    EXPECT_EQ(sounding("long"), 0);

    player.location = map;
    do_main_sounds();
    ASSERT_EQ(obj_live().size(), 0u) << "the next play waits out its gap";
    // Being cut off does not shorten the wait: the next play is due half a second after the
    // ten-second sound would have ended, at 10.5 seconds.
    wait(11);
    do_main_sounds();
    ASSERT_EQ(obj_live().size(), 1u);
    // The channel now plays something else; the thing's record is dropped and that sound lives on.
    mixer::channel(0).stop();
    mixer::Sound other_sound = tone("other", 5);
    ASSERT_TRUE(sounds::sound_play(other_sound));
    do_main_sounds();
    EXPECT_TRUE(obj_live().empty());
    // The thing no longer has a record of a play, so its removal must not stop what its old
    // channel is playing now.
    x.do_destroy();
    do_main_sounds();
    EXPECT_EQ(sounding("other"), 1);
}

TEST_F(ThingSounds, in_map_mode_only_things_on_the_cursor_sound_and_people_are_left_alone) {
    // In map mode the hero's coordinates act as the cursor. One tile away would give 0.875 while
    // walking, but is silent here.
    item& on = thing_at({20, 20});
    item& near = thing_at({21, 20});
    npc& n = person({{"coords", {20, 20}}});
    player.in_map = true;
    obj_sound(player, &on);
    obj_sound(player, &near);
    obj_sound(player, &n);
    EXPECT_EQ(count_plays("below"), 1);
    ASSERT_EQ(obj_live().size(), 1u);
    EXPECT_EQ(obj_live()[0].second.thing, &on);
}

TEST_F(ThingSounds, a_minstrel_holds_full_volume_to_six_tenths_of_its_range) {
    npc& m = person({{"types", {"minstrel"}}});
    m.songs = {tone("song", 30)};
    // Eight tiles off is still within 0.6 * 14 = 8.4, so the volume is full.
    player.coords = {12, 20};
    obj_sound(player, &m);
    ASSERT_EQ(count_plays("song"), 1);
    EXPECT_EQ(mixer::last_play_of("song")->right, 1.0);
    player.coords = {9, 20};  // 11 tiles: (14 - 11) / (14 * 0.4)
    obj_sound(player, &m);
    EXPECT_NEAR(mixer::last_play_of("song")->right, 3 / 5.6, 1e-3);
}

TEST_F(ThingSounds, a_minstrel_alternates_songs_and_introductions_and_only_songs_without_speech) {
    // The blank introduction is skipped, so the other one comes up each time.
    npc& m = person({{"types", {"minstrel"}}, {"song_intros", {"   ", "My own intro."}}});
    m.songs = {tone("song one", 3), tone("song two", 3)};
    // Four pieces of 3, 2, 3 and 2 seconds come before the fifth, so 22 seconds leave ample room
    // for it and the gaps between.
    for (int frame = 0; frame < 60 * 22; ++frame) {
        do_main_sounds();
        wait(1.0 / 60);
    }
    std::vector<std::string> order;
    for (const auto& a : plays()) order.push_back(a.sound);
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 5),
              (std::vector<std::string>{"song one", "line:My own intro.", "song two", "line:My own intro.",
                                        "song one"}));
    EXPECT_TRUE(performance_state().performing);
    ASSERT_TRUE(performance_state().where);
    EXPECT_EQ(performance_state().where->size(), 1u);

    window::speech_hooks.voice_on = [] { return false; };
    mixer::clear_recorded();
    for (int frame = 0; frame < 60 * 10; ++frame) {
        do_main_sounds();
        wait(1.0 / 60);
    }
    for (const auto& a : plays()) EXPECT_TRUE(a.sound.starts_with("song")) << a.sound;
}

TEST_F(ThingSounds, a_minstrel_waits_for_speech_to_end_and_keeps_the_introduction_it_chose) {
    npc& m = person({{"types", {"minstrel"}}});
    m.songs = {tone("only song", 1)};
    EXPECT_EQ(minstrel_pick(m).name(), "only song");
    EXPECT_EQ(minstrel_pick(m).name(), "only song") << "a chosen piece stays until it starts";
    // Emptying `pick` stands for the piece having started; the next call then moves on, here from
    // the song to an introduction.
    m.pick = mixer::Sound();
    bool busy = true;
    window::speech_hooks.voice_busy = [&] { return busy; };
    EXPECT_FALSE(minstrel_pick(m));
    busy = false;
    mixer::Sound none;
    // The line has no sound yet, so nothing is picked, but the chosen text stays in `intro_line`.
    // Once the hook below can voice it, the same text must be played and not a newly drawn one.
    window::speech_hooks.voiced_line = [&](const std::string&, const Json&) { return none; };
    EXPECT_FALSE(minstrel_pick(m));
    ASSERT_TRUE(m.intro_line);
    std::string chosen = *m.intro_line;
    EXPECT_NE(std::find(MINSTREL_INTROS.begin(), MINSTREL_INTROS.end(), chosen), MINSTREL_INTROS.end());
    window::speech_hooks.voiced_line = [this](const std::string& text, const Json&) { return line_sound(text); };
    EXPECT_EQ(minstrel_pick(m).name(), "line:" + chosen);
    m.pick = mixer::Sound();
    EXPECT_EQ(minstrel_pick(m).name(), "only song");
}

TEST_F(ThingSounds, a_concert_holds_the_minstrels_of_its_map_and_fills_the_whole_map) {
    npc& m = person({{"types", {"minstrel"}}});
    m.songs = {tone("song", 2)};
    do_main_sounds();
    CONCERT.hold = true;
    CONCERT.loc = map;
    // The minstrel is now ten tiles to the left, so a fresh update would silence the right ear.
    // The hold leaves the volume as it was.
    player.coords = {30, 20};
    do_main_sounds();
    EXPECT_EQ(mixer::last_play_of("song")->right, 1.0) << "held at its last volume";
    // Outlasts the two-second song, so a minstrel who was not held would start another piece.
    wait(3);
    do_main_sounds();
    EXPECT_EQ(count_plays("song"), 1);
    CONCERT.on = true;
    PerformanceState p = performance_state();
    EXPECT_TRUE(p.performing);
    EXPECT_EQ(p.bpm, 110.0);
    // No tiles are given, because a concert on the hero's own map is heard all over it.
    EXPECT_FALSE(p.where);
    // A concert elsewhere is not reported; the held minstrel's lingering play still counts.
    CONCERT.loc = other;
    p = performance_state();
    EXPECT_TRUE(p.performing);
    EXPECT_EQ(p.bpm, 105.0);
    ASSERT_TRUE(p.where);
    EXPECT_EQ(p.where->size(), 1u);
}

}  // namespace
}  // namespace gravindor
