/*
 * Checks the lines that people with a "mutters" list say to themselves near the hero. mutterings
 * is called once a frame: its first pass over a person sets up a state with the time of the next
 * line, and later passes start a line once it is due, if the person is in range, fewer than three
 * are sounding and neither speech nor a greeting is in the way. The tests drive it by moving the
 * game clock, changing the speech hooks or setting the due time by hand.
 */
#include <cmath>

#include "npcs/greetings.h"
#include "worldsound_fixture.h"

namespace gravindor {
namespace {

using testing_worldsound::SoundWorld;

class Mutters : public SoundWorld {
  protected:
    npc& mutterer(Tile at, std::vector<std::string> lines, Json extra = Json::object()) {
        Json r = {{"world", 0},       {"coords", {at[0], at[1]}}, {"name", "Zed"},
                  {"talk", "Hi."},    {"types", Json::array()},   {"id", "m" + std::to_string(made++)},
                  {"gender", "male"}, {"mutters", lines},         {"range", 12}};
        // The extra fields go in last, so a test can replace a default such as the range of 12.
        for (auto& [k, v] : extra.items()) r[k] = v;
        return place<npc>(std::make_shared<Json>(r));
    }
    // Counts through the whole test, so someone placed after another was removed still gets an id
    // of his own.
    int made = 0;

    // Meets everyone on the map and makes their first mutterings due now.
    void meet_and_ready(const std::vector<npc*>& who) {
        // This pass must come first: it creates the states whose due times are then set, and
        // mutter_state is used below without a check.
        mutterings();
        for (npc* n : who) mutter_state(*n)->next = game_clock::wall_time();
    }

    void frames(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            mutterings();
            wait(1.0 / 60);
        }
    }
};

TEST_F(Mutters, a_muttering_is_louder_the_nearer_and_never_from_beyond_its_range) {
    struct Case {
        Tile at;
        Json range;
        double gain;  // 0: never heard
    };
    // The gain is sqrt((range - d) / range): three tiles off with a range of 12 it is sqrt(9 /
    // 12), about 0.87, and at exactly 12 nothing is heard. A range of 0 leaves the person's own
    // tile, at full volume.
    for (const Case& c : {Case{{23, 20}, 12, std::sqrt(9.0 / 12)}, Case{{32, 20}, 12, 0},
                          Case{{20, 20}, 0, 1.0}, Case{{21, 20}, 0, 0}}) {
        mixer::clear_recorded();
        npc& n = mutterer(c.at, {"Only line."}, {{"range", c.range}});
        frames(7);
        if (c.gain == 0) {
            EXPECT_EQ(count_plays("line:"), 0) << c.at[0] << " range " << c.range;
        } else {
            ASSERT_GE(count_plays("line:"), 1) << c.at[0] << " range " << c.range;
            EXPECT_NEAR(std::max(plays()[0].left, plays()[0].right), c.gain, 1e-9);
        }
        n.do_destroy();
        // With the person gone, these seconds let his last line end before the next case.
        frames(3);
    }
}

TEST_F(Mutters, at_most_three_mutter_at_once_and_the_fourth_waits) {
    std::vector<npc*> four;
    for (int i = 0; i < 4; ++i) four.push_back(&mutterer({21 + i, 20}, {"Line " + std::to_string(i) + "."}));
    meet_and_ready(four);
    // All four are due at the same moment, so it is the limit of three that holds the last one
    // back.
    mutterings();
    EXPECT_EQ(sounding("line:"), 3);
    EXPECT_EQ(mixer::last_play_of("line:Line 3.").has_value(), false) << "in the order of the things";
    EXPECT_EQ(count_plays("line:"), 3);
    frames(2.1);
    EXPECT_EQ(count_plays("line:"), 4) << "the fourth starts once one has ended";
}

TEST_F(Mutters, mutterings_give_way_to_speech_and_greetings) {
    npc& zed = mutterer({21, 20}, {"Hm."});
    bool speaking = false;
    // The hook reads the variable by reference, so changing it is enough to begin or end the
    // speech.
    window::speech_hooks.voice_busy = [&] { return speaking; };
    speaking = true;
    frames(8);
    EXPECT_EQ(count_plays("line:"), 0);
    speaking = false;
    // The line fell due during the eight seconds of speech, so it starts on the first pass after
    // them.
    mutterings();
    ASSERT_EQ(sounding("line:"), 1);
    // The mutterer greets the hero beside him: made ready on one pass, heard from his place on the next.
    window::speech_hooks.has_voice = [](const Json&) { return true; };
    npc_greetings();
    npc_greetings();
    ASSERT_TRUE(greeting_busy()) << "Zed greets the hero";
    EXPECT_TRUE(greet_state(zed).near);
    mutterings();
    EXPECT_EQ(sounding("line:Hm."), 0) << "cut off when a greeting begins";
}

TEST_F(Mutters, a_greeting_holds_the_next_muttering_until_six_seconds_after_it) {
    npc& n = mutterer({21, 20}, {"Hm.", "Ha."}, {{"mutter_gap", {10, 10}}});  // 4 to 6 seconds
    meet_and_ready({&n});
    mutterings();
    ASSERT_EQ(count_plays("line:"), 1);
    MutterState* st = mutter_state(n);
    ASSERT_TRUE(st);
    const double now = game_clock::wall_time();
    // The greeting lasts 3 seconds and the pause after it 6, so the next line may not come before
    // now + 9. The frames below look just before that, at 8.9 seconds, and just after, at 9.2.
    hold_mutter(n, now, 3.0);
    EXPECT_EQ(sounding("line:"), 0);
    EXPECT_GE(st->next, now + 9.0);
    frames(8.9);
    EXPECT_EQ(count_plays("line:"), 1);
    frames(0.3);
    EXPECT_EQ(count_plays("line:"), 2);
    EXPECT_NE(plays()[0].sound, plays()[1].sound) << "a line other than the last";
}

TEST_F(Mutters, a_line_not_yet_made_stays_chosen_until_its_sound_is_ready) {
    mutterer({21, 20}, {"One.", "Two.", "Three."});
    std::vector<std::string> asked;
    bool ready = false;
    window::speech_hooks.voiced_line = [&](const std::string& text, const Json&) {
        asked.push_back(text);
        // An empty sound means that the line is not ready yet.
        return ready ? line_sound(text) : mixer::Sound();
    };
    mutterings();
    EXPECT_EQ(asked.size(), 3u) << "every line is asked for on arrival";
    frames(7);
    // Once a line is due it is asked for again on later passes, beyond the three requests made on
    // arrival. The last text asked for is therefore the chosen one, and a new choice on every pass
    // could play a different line.
    ASSERT_GT(asked.size(), 4u);
    const std::string chosen = asked.back();
    ready = true;
    mutterings();
    EXPECT_EQ(mixer::last_play_of("line:" + chosen).has_value(), true);
}

TEST_F(Mutters, nothing_happens_in_map_mode_menus_scenes_battle_or_without_cues) {
    mutterer({21, 20}, {"Hm."});
    const auto modes = testing_worldsound::quiet_modes();
    for (const auto& mode : modes) {
        mode(true);
        // Seven seconds are long enough for a first line, as the distance test above shows, so the
        // silence comes from the mode.
        frames(7);
        mode(false);
    }
    EXPECT_EQ(count_plays("line:"), 0);
}

}  // namespace
}  // namespace gravindor
