// Voices too faint to hear on the loopback device: their sounds stop, they keep their time, and
// they come back where they would be, or end unheard on time.

#include "audio3d_fixture.h"

namespace audio3d_test {
namespace {

constexpr double kDither = 2.0;  // the level of OpenAL's dither alone

TEST_F(Placed, a_voice_too_faint_to_hear_goes_silent_keeps_its_time_and_comes_back_where_it_would_be) {
    audio3d::Spatial& sp = start();
    struct Case {
        const char* what;
        double start_gain;
        double heard_for;               // seconds mixed before the game turns it down to nothing
        double paused_for;              // seconds of a whole-mixer pause while it is silent
        double silent_for;              // further seconds silent before the game turns it up
        std::optional<double> back_at;  // where it plays again; nothing: it ended unheard
    };
    for (const Case& c : {
             Case{"turned down for longer than a start's grace, then up", 0.8, 0.5, 0.0, 1.8, 2.3},
             Case{"started too faint to hear", 0.0005, 0.0, 0.0, 1.2, 1.2},
             Case{"a pause of the mixer stops its time", 0.8, 0.5, 5.0, 0.5, 1.0},
             Case{"its end passes while silent", 0.8, 0.5, 0.0, 2.6, std::nullopt},
         }) {
        SCOPED_TRACE(c.what);
        auto v = audio3d::play(noise("stream", 3.0), at(7, 10), c.start_gain);
        ASSERT_TRUE(v);
        if (c.heard_for > 0) {
            render(c.heard_for, 0.0);
            game_clock::advance(c.heard_for);
        }
        v->set_volume(0.0, std::nullopt);
        sp.update(10, 10, 0);
        EXPECT_FALSE(v->asnd->playing());
        EXPECT_TRUE(v->get_busy());
        EXPECT_LT(rms(render(0.2).left), kDither);
        if (c.paused_for > 0) {
            mixer::pause();
            game_clock::advance(c.paused_for);
            EXPECT_TRUE(v->get_busy());
            mixer::unpause();
            EXPECT_FALSE(v->asnd->playing());
        }
        game_clock::advance(c.silent_for);
        EXPECT_EQ(v->get_busy(), c.back_at.has_value());

        v->set_volume(0.8, std::nullopt);
        sp.update(10, 10, 0);
        if (c.back_at) {
            EXPECT_TRUE(v->asnd->playing());
            EXPECT_NEAR(v->asnd->get_time(), *c.back_at, 0.01);
            EXPECT_GT(rms(render(0.2).left), 100);
        } else {
            EXPECT_FALSE(v->asnd->playing());
            EXPECT_FALSE(v->get_busy());
        }
        mixer::stop();
    }
}

TEST_F(Placed, a_silent_voice_still_counts_for_the_cap_and_a_running_shows_stems_never_go_silent) {
    audio3d::Spatial& sp = start();
    mixer::Sound s = noise("crowd", 2.0);
    std::vector<std::shared_ptr<audio3d::Voice>> heard;
    for (std::size_t i = 0; i + 1 < audio3d::MAX_VOICES; ++i)
        heard.push_back(audio3d::play(s, at(12, 12), 0.3));
    auto faint = audio3d::play(s, at(12, 12), 0.0005);
    ASSERT_TRUE(faint);
    EXPECT_FALSE(faint->asnd->playing());
    // Not playing, yet not over: the next sound evicts it as the quietest, not as finished.
    sp.reap();
    EXPECT_EQ(sp.voices.size(), audio3d::MAX_VOICES);
    ASSERT_TRUE(audio3d::play(s, at(12, 12), 0.3));
    EXPECT_FALSE(faint->get_busy());
    EXPECT_EQ(sp.voices.size(), audio3d::MAX_VOICES);
    for (const auto& v : heard) EXPECT_TRUE(v->get_busy());
    mixer::stop();

    auto stem = sp.load_stem(audio3d::wav_bytes(audio3d::to_mono(noise("stem", 2.0).samples(), 2), 44100));
    ASSERT_TRUE(stem);
    auto group = sp.play_group({{stem, at(5, 5), 0.0005}});
    sp.update(10, 10, 0);
    EXPECT_TRUE(group[0]->asnd->playing());
    EXPECT_FALSE(group[0]->silent_from);
}

// A hero's tile with a full wall two tiles east of it.
class BehindWall : public Placed {
  protected:
    BehindWall() { walls = Json::array({Json::array({"Wall", {12, 12, 0, 30}})}); }
};

TEST_F(BehindWall, a_dry_sound_silenced_by_a_wall_stops_and_its_muffled_copy_keeps_the_voice_and_its_time) {
    audio3d::Spatial& sp = start();
    mixer::Sound s = noise("mill", 3.0);
    struct Case {
        const char* what;
        double mixed;              // seconds mixed with the dry sound stopped
        double turned_down_for;    // then seconds turned down to nothing, and up again
        bool pause;                // then a whole-mixer pause and resume
        double listener_x;         // then where the listener stands (16: past the wall)
        bool dry_back;             // the dry sound plays again
        std::optional<double> at;  // where the voice is then; nothing: it has ended
    };
    for (const Case& c : {
             Case{"the wall stays between", 0.5, 0.0, false, 10, false, 0.5},
             Case{"the listener steps round the wall", 0.5, 0.0, false, 16, true, 0.5},
             Case{"a pause of the mixer", 0.5, 0.0, true, 10, false, 0.5},
             Case{"turned down to nothing for a second", 0.5, 1.0, false, 10, false, 1.5},
             Case{"its end passes behind the wall", 3.2, 0.0, false, 10, false, std::nullopt},
         }) {
        SCOPED_TRACE(c.what);
        sp.update(10, 10, 0);
        auto v = audio3d::play(s, at(14, 10), 0.8);
        ASSERT_TRUE(v);
        settle_copies();
        ASSERT_TRUE(v->wet);
        EXPECT_FALSE(v->asnd->playing());
        EXPECT_TRUE(v->wet->playing());
        render(c.mixed, 0.0);
        game_clock::advance(c.mixed);
        if (c.turned_down_for > 0) {
            v->set_volume(0.0, std::nullopt);
            sp.update(10, 10, 0);
            EXPECT_FALSE(v->wet->playing());
            game_clock::advance(c.turned_down_for);
            v->set_volume(0.8, std::nullopt);
        }
        if (c.pause) {
            mixer::pause();
            EXPECT_FALSE(v->wet->playing());
            mixer::unpause();
        }
        sp.update(c.listener_x, 10, 0);
        EXPECT_EQ(v->asnd->playing(), c.dry_back);
        if (!c.at) {
            EXPECT_FALSE(v->get_busy());
            sp.reap();
            EXPECT_TRUE(sp.voices.empty());
            continue;
        }
        EXPECT_TRUE(v->get_busy());
        EXPECT_TRUE(v->wet->playing());
        EXPECT_NEAR(v->position(), *c.at, 0.01);
        if (c.dry_back) {
            EXPECT_NEAR(v->asnd->get_time(), v->wet->get_time(), 0.001);
        }
        // East of the listener, or west once it is past the wall.
        const Stereo out = render(0.2);
        EXPECT_GT(std::max(rms(out.left), rms(out.right)), 100);
        mixer::stop();
    }
    // Once its muffled copy is made, a sound placed behind the wall never starts its dry sound.
    ASSERT_TRUE(audio3d::play(s, at(14, 10), 0.8));
    settle_copies();
    auto again = audio3d::play(s, at(14, 10), 0.8);
    ASSERT_TRUE(again && again->wet);
    EXPECT_FALSE(again->asnd->playing());
    EXPECT_TRUE(again->wet->playing());
}

}  // namespace
}  // namespace audio3d_test
