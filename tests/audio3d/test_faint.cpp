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
            gameclock::advance(c.heard_for);
        }
        v->set_volume(0.0, std::nullopt);
        sp.update(10, 10, 0);
        EXPECT_FALSE(v->asnd->playing());
        EXPECT_TRUE(v->get_busy());
        EXPECT_LT(rms(render(0.2).left), kDither);
        if (c.paused_for > 0) {
            mixer::pause();
            gameclock::advance(c.paused_for);
            EXPECT_TRUE(v->get_busy());
            mixer::unpause();
            EXPECT_FALSE(v->asnd->playing());
        }
        gameclock::advance(c.silent_for);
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

}  // namespace
}  // namespace audio3d_test
