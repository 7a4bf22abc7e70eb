// The service on the loopback device: where the listener is, what the mix sounds like from there,
// walls, the voice cap, long sounds, and the whole-mixer stop, pause and resume.

#include <AL/al.h>
#include <AL/alc.h>

#include "audio/sounds.h"
#include "audio3d_fixture.h"
#include "base/pyvalue.h"
#include "tests/support/scratch_folder.h"
#include "window/window.h"

namespace audio3d_test {
namespace {

// Exercises the 3D sound service through the game's play calls and the mixer's hooks, mostly on a
// loopback device whose output is rendered and measured. A played sound is turned into a numbered
// mono file and becomes a voice, which follows its anchor and the listener on update() and takes
// on a muffled copy when a wall is between. The tests check loudness and tone, which voices give
// way at the cap, background conversion, and mixer-wide stop and pause. Time has two sources here:
// render() moves what the device has played, and game_clock::advance() moves the game's clock.
class LogCapture {
  public:
    LogCapture() { ::testing::internal::CaptureStderr(); }
    // Reading the text also ends the capture, so it is called once for each object. gtest allows
    // only one stderr capture at a time.
    std::string text() { return ::testing::internal::GetCapturedStderr(); }
};

TEST_F(Placed, without_openal_the_service_stands_inert_and_every_sound_stays_stereo) {
    player.coords = {5, 7};
    player.facing = "upleft";
    LogCapture log;
    // An opener that returns null stands for a system without OpenAL. start() still hands back a
    // service, which refuses work instead of being absent.
    audio3d::Spatial* sp = audio3d::start(game_context(), [] { return std::unique_ptr<audio3d::Device>(); });
    EXPECT_EQ(log.text(), "[audio3d] OpenAL is not available; using classic stereo\n");
    ASSERT_TRUE(sp);
    EXPECT_FALSE(sp->ok());
    EXPECT_FALSE(gravindor::spatial_on());
    mixer::Sound s = noise("cue", 0.5);
    EXPECT_FALSE(audio3d::play(s, at(1, 1), 1.0));
    // Not pending means that no copy is on its way, so a caller can fall back to stereo at once
    // rather than try again.
    EXPECT_FALSE(audio3d::pending(s));
    sp->update(1, 2, 90);
    EXPECT_FALSE(sp->listener);
    // With no listener ever set, the position comes from the player: the coordinates as they are
    // and "upleft" as 45 degrees. A facing that is not known counts as 0.
    EXPECT_EQ(sp->listener_pos(), (std::array<double, 3>{5, 7, 45}));
    player.facing = "sideways";
    EXPECT_EQ(sp->listener_pos()[2], 0.0);
    // The mixer's own operations still run with the hooks in place.
    mixer::stop();
    mixer::pause();
    mixer::unpause();
}

TEST_F(Placed, the_listener_stands_at_ear_height_facing_its_heading_with_z_up) {
    audio3d::Spatial& sp = start();
    struct Case {
        double heading, floor;
        std::array<float, 3> forward;
        float z;
    };
    // Headings turn counterclockwise from north, so 90 looks along -x. The ears are 1.9 above the
    // floor, which makes 3.9 on floor 2.
    for (const Case& c : {Case{90, 0, {-1, 0, 0}, 1.9f}, Case{-90, 0, {1, 0, 0}, 1.9f},
                          Case{0, 2, {0, 1, 0}, 3.9f}, Case{180, 0, {0, -1, 0}, 1.9f}}) {
        sp.update(10, 4, c.heading, c.floor);
        ALfloat pos[3], ori[6];
        alGetListenerfv(AL_POSITION, pos);
        // OpenAL returns six floats here, the forward vector first and the up vector after it.
        alGetListenerfv(AL_ORIENTATION, ori);
        EXPECT_FLOAT_EQ(pos[0], 10);
        EXPECT_FLOAT_EQ(pos[1], 4);
        EXPECT_NEAR(pos[2], c.z, 1e-6);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(ori[i], c.forward[i], 1e-6) << "heading " << c.heading;
        EXPECT_EQ((std::array<float, 3>{ori[3], ori[4], ori[5]}), (std::array<float, 3>{0, 0, 1}));
        EXPECT_EQ(sp.listener_pos(), (std::array<double, 3>{10, 4, c.heading}));
    }
}

// The game's own way in: the player's choice of plain stereo, the settings file written from it,
// and OpenAL Soft's silent output standing in for a sound card. (With headphones the head-related
// data set decides the rate, and the game's mixer rate is the data set's.)
void speakers_mix_at_the_mixers_rate() {
    test_support::ScratchFolder folder("audio3d-rate");
    PyValue settings = PyValue::dict();
    settings.as_dict().set(PyValue("sound_3d"), PyValue("stereo"));
    // The choice must be on disk before start() is called, as OpenAL Soft takes its settings only
    // once in a process.
    window::pack(settings, "/data/settings.mbs");
    ::unsetenv("ALSOFT_CONF");
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    mixer::quit();
    // The other tests run at 44100, so finding 48000 on the device shows that the rate was taken
    // from the mixer.
    mixer::init(48000, -16, 2, 2048);
    audio3d::Spatial* sp = audio3d::start(game_context());
    ASSERT_TRUE(sp && sp->ok());
    EXPECT_FALSE(sp->device()->loopback());
    EXPECT_FALSE(sp->device()->hrtf());
    ALCint frequency = 0;
    alcGetIntegerv(alcGetContextsDevice(alcGetCurrentContext()), ALC_FREQUENCY, 1, &frequency);
    EXPECT_EQ(frequency, 48000);
    audio3d::spatial.reset();
}

TEST_F(Placed, for_speakers_the_output_device_mixes_at_the_mixers_rate_so_no_copy_is_resampled) {
    // OpenAL Soft reads its drivers and its settings file once a process, at its first call, so
    // only a process that has not opened it yet hears the player's choice: the case runs in a
    // process of its own, started afresh for it.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The "threadsafe" style runs the test program again for the child, while the default style
    // would fork this process together with an OpenAL that is already loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            speakers_mix_at_the_mixers_rate();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    // The flag is global to the process, so the old style is put back for later death tests.
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(Placed, a_sound_to_the_heros_left_is_louder_on_the_left_until_the_hero_turns_about) {
    audio3d::Spatial& sp = start();
    auto v = audio3d::play(noise("sea", 3.0), at(6, 10), 0.8);
    ASSERT_TRUE(v);
    Stereo facing_north = render(0.2);
    EXPECT_GT(rms(facing_north.left), 3 * rms(facing_north.right));
    // Turning to 180 degrees puts the same tile on the hero's right without moving the sound.
    sp.update(10, 10, 180);
    Stereo facing_south = render(0.2);
    EXPECT_GT(rms(facing_south.right), 3 * rms(facing_south.left));
    // Distance does not fade it: the game's gain is all the loudness there is.
    EXPECT_FLOAT_EQ(static_cast<float>(v->asnd->volume()), 0.8f);
}

TEST_F(Placed, with_head_related_filtering_a_sound_behind_sounds_unlike_the_same_sound_ahead) {
    audio3d::Spatial& sp = start(true);
    // Fatal, because without head-related filtering the comparison of ahead and behind would mean
    // nothing.
    ASSERT_TRUE(sp.device()->hrtf()) << "OpenAL Soft found no HRTF data set";
    // The game's own short filters, not the system's full ones.
    EXPECT_EQ(sp.device()->hrtf_name(), "gravindor-44100");
    mixer::Sound s = noise("brook", 2.0);
    auto v = audio3d::play(s, at(10, 13), 1.0);
    ASSERT_TRUE(v);
    Stereo ahead = render(0.3);
    // The same voice is moved from three tiles ahead to three tiles behind. Its new anchor takes
    // effect at the next update(), which is why that comes before the render.
    v->anchor = at(10, 7);
    sp.update(10, 10, 0);
    Stereo behind = render(0.3, 0.1);
    double b_ahead = brightness(ahead.left), b_behind = brightness(behind.left);
    EXPECT_GT(std::abs(b_ahead - b_behind), 0.15 * b_ahead) << b_ahead << " ahead, " << b_behind << " behind";
    // Left and right stay balanced on the middle line either way.
    EXPECT_NEAR(rms(ahead.left) / rms(ahead.right), 1.0, 0.1);
    EXPECT_NEAR(rms(behind.left) / rms(behind.right), 1.0, 0.1);
}

TEST_F(Placed, a_wall_between_halves_the_loudness_and_its_muffled_copy_takes_the_highs) {
    start();
    mixer::Sound s = noise("forge", 3.0);
    // The open-air level is measured before there is a wall, as the yardstick for the ratios
    // below.
    auto open_air = audio3d::play(s, at(14, 10), 1.0);
    ASSERT_TRUE(open_air);
    Stereo plain = render(0.3);
    open_air->stop();

    grid_map& walled = place<grid_map>(
        std::make_shared<Json>(Json{{"name", "Smithy"},
                                    {"coords", {0, 30, 0, 30}},
                                    {"walls", Json::array({Json::array({"Wall", {12, 12, 0, 30}})})}}));
    player.location = &walled;
    auto v = audio3d::play(s, at(14, 10), 1.0);
    ASSERT_TRUE(v);
    EXPECT_EQ(*v->muffle, 1.0);
    EXPECT_EQ(v->occ_gain, 0.5);
    // The muffled copy is being made: meanwhile the plain sound alone, at half of the wall's half.
    EXPECT_FALSE(v->wet);
    // Until the copy exists, a fully muffled voice plays its plain sound at half strength, on top
    // of the wall's gain: 1.0 * 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(static_cast<float>(v->asnd->volume()), 0.25f);
    Stereo waiting = render(0.3);
    EXPECT_NEAR(rms(waiting.right) / rms(plain.right), 0.25, 0.03);

    const double dry_at = v->asnd->get_time();
    settle_copies();
    ASSERT_TRUE(v->wet);
    EXPECT_TRUE(v->wet->playing());
    // The copy joins at the position the plain sound has reached; starting from zero would make
    // the sound jump back.
    EXPECT_NEAR(v->wet->get_time(), dry_at, 0.05);
    EXPECT_EQ(v->asnd->volume(), 0.0);
    // The muffled share is raised by 1.4 to make up for the lost highs: 1.4 * 0.5 = 0.7.
    EXPECT_FLOAT_EQ(static_cast<float>(v->wet->volume()), 0.7f);
    Stereo through = render(0.3);
    EXPECT_LT(rms(through.right), 0.5 * rms(plain.right));
    EXPECT_LT(brightness(through.right), 0.4 * brightness(plain.right));
}

TEST_F(Placed, the_voice_cap_stops_the_quietest_voice_first_in_list_order_on_a_tie) {
    audio3d::Spatial& sp = start();
    mixer::Sound s = noise("chirp", 1.0);
    std::vector<std::shared_ptr<audio3d::Voice>> made;
    for (std::size_t i = 0; i < audio3d::MAX_VOICES; ++i) {
        // Gains rise with the index, except that voices 40 and 70 tie for the quietest at 0.005.
        double gain = i == 40 || i == 70 ? 0.005 : 0.01 + 0.001 * static_cast<double>(i);
        made.push_back(audio3d::play(s, at(12, 12), gain));
        ASSERT_TRUE(made.back()) << i;
    }
    auto newest = audio3d::play(s, at(12, 12), 0.5);
    ASSERT_TRUE(newest);
    EXPECT_EQ(sp.voices.size(), audio3d::MAX_VOICES);
    EXPECT_FALSE(made[40]->get_busy());
    EXPECT_TRUE(made[70]->get_busy());
    // Making room leaves the list sorted by gain, so the survivor of the tie is now at the front.
    // The newcomer is appended afterwards, which is why the sorted check leaves out the last
    // entry.
    EXPECT_EQ(sp.voices.front(), made[70]);
    EXPECT_EQ(sp.voices.back(), newest);
    EXPECT_TRUE(std::is_sorted(sp.voices.begin(), sp.voices.end() - 1,
                               [](const auto& a, const auto& b) { return a->gain < b->gain; }));

    // A finished voice goes first, so nothing playing is evicted for the next one.
    made[50]->stop();
    auto another = audio3d::play(s, at(12, 12), 0.3);
    ASSERT_TRUE(another);
    EXPECT_TRUE(made[70]->get_busy());
    EXPECT_EQ(sp.voices.size(), audio3d::MAX_VOICES);
}

TEST_F(Placed, a_running_shows_stems_are_never_evicted_by_the_cap) {
    audio3d::Spatial& sp = start();
    std::vector<audio3d::Spatial::GroupEntry> stems;
    for (int i = 0; i < 100; ++i) {
        auto snd = sp.load_stem(audio3d::wav_bytes(audio3d::to_mono(noise("stem", 1.0).samples(), 2), 44100));
        ASSERT_TRUE(snd);
        stems.push_back({snd, at(5, 5), 0.001});
    }
    auto group = sp.play_group(stems);
    ASSERT_EQ(group.size(), 100u);
    for (const auto& v : group) EXPECT_TRUE(v->asnd->playing());
    // A stem is loaded from bytes and has no mixer sound behind it, so code that handles voices
    // must expect none here.
    EXPECT_FALSE(group.front()->get_sound());
    auto v = audio3d::play(noise("cue", 1.0), at(12, 12), 0.5);
    ASSERT_TRUE(v);
    // A hundred stems at a gain far below the cue's, and still none gives way: 100 + 1 = 101.
    EXPECT_EQ(sp.voices.size(), 101u);
    for (const auto& stem : group) EXPECT_TRUE(stem->get_busy());

    // Once stopped by their show they are ordinary voices again.
    for (const auto& stem : group) stem->stop();
    auto w = audio3d::play(noise("cue2", 1.0), at(12, 12), 0.5);
    ASSERT_TRUE(w);
    // The next play clears the hundred stopped stems at once and leaves only the two cues.
    EXPECT_EQ(sp.voices.size(), 2u);
}

TEST_F(Placed, stopping_pausing_and_resuming_the_mixer_reach_every_placed_sound) {
    audio3d::Spatial& sp = start();
    auto a = audio3d::play(noise("hearth", 2.0), at(7, 10), 1.0);
    auto b = audio3d::play(noise("well", 2.0, 7), at(13, 10), 1.0);
    ASSERT_TRUE(a && b);
    render(0.5, 0.0);
    mixer::pause();
    ASSERT_TRUE(a->paused_at && b->paused_at);
    // Copied so that the second pause below can be shown not to overwrite it.
    const double paused_at = *a->paused_at;
    EXPECT_NEAR(paused_at, 0.5, 0.05);
    EXPECT_LT(rms(render(0.2).left), 2.0);  // OpenAL's dither alone
    // Paused voices stay where they are through any number of frames, and a second pause keeps
    // the first position.
    a->anchor = at(1, 1);
    for (int i = 0; i < 5; ++i) sp.update(10, 10, 0);
    EXPECT_EQ(a->point, (WorldPoint{7, 10}));
    mixer::pause();
    EXPECT_EQ(*a->paused_at, paused_at);
    EXPECT_TRUE(a->get_busy());

    mixer::unpause();
    EXPECT_FALSE(a->paused_at);
    EXPECT_TRUE(a->asnd->playing());
    EXPECT_NEAR(a->asnd->get_time(), paused_at, 0.01);
    EXPECT_GT(rms(render(0.2).left), 100);

    mixer::stop();
    EXPECT_TRUE(sp.voices.empty());
    EXPECT_FALSE(a->get_busy());
    EXPECT_LT(rms(render(0.2).left), 2.0);  // OpenAL's dither alone
    // stop() forgets the pause as well as the voices, so a later resume has nothing to bring back.
    mixer::unpause();
    EXPECT_LT(rms(render(0.2).left), 2.0);  // OpenAL's dither alone
}

// A voice whose engine fails when it is stopped.
class StuckVoice : public audio3d::Voice {
  public:
    using Voice::Voice;
    void stop() override { throw std::runtime_error("the device went away"); }
};

TEST_F(Placed, a_failing_placed_sound_stop_is_logged_and_the_mixers_stop_still_runs) {
    audio3d::Spatial& sp = start();
    sp.voices.push_back(std::make_shared<StuckVoice>(sp, nullptr, mixer::Sound(), at(1, 1), 1.0, 1.6));
    LogCapture log;
    mixer::stop();
    // The exception is caught in the service's hook and logged with its type, so it cannot keep
    // the mixer from stopping its own sounds.
    EXPECT_EQ(log.text(), "[audio3d] std::runtime_error: the device went away\n");
    EXPECT_EQ(mixer::recorded().back().kind, mixer::Action::Kind::stop_all);
    EXPECT_EQ(sp.voices.size(), 1u);
    // Removed by hand, because this voice would throw again if anything stopped it later.
    sp.voices.clear();
}

TEST_F(Placed, a_long_sound_is_made_ready_in_the_background_also_when_named_by_its_path) {
    audio3d::Spatial& sp = start();
    mixer::Sound exactly_six = noise("six", 6.0);
    // Six seconds is the inclusive limit for converting a sound during the call itself; the 6.5
    // second one below goes to the background.
    EXPECT_TRUE(audio3d::play(exactly_six, at(7, 10), 1.0));

    mixer::Sound long_loop = noise("river", 6.5);
    EXPECT_FALSE(audio3d::play(long_loop, at(7, 10), 1.0));
    EXPECT_TRUE(audio3d::pending(long_loop));
    // Asking again while the copy is being made is simply refused once more. The file count at the
    // end shows that no second copy came of it.
    EXPECT_FALSE(audio3d::play(long_loop, at(7, 10), 1.0));
    settle_copies();
    EXPECT_FALSE(audio3d::pending(long_loop));
    EXPECT_TRUE(audio3d::play(long_loop, at(7, 10), 1.0));

    // The world sounds' slot sees the same: try again shortly, and no stereo play meanwhile.
    mixer::Sound by_path = noise("sfx/ambience/waterfall.ogg", 7.0);
    // A path can be played only if it is registered here; an unknown one counts as neither playing
    // nor pending.
    sounds::all_sfx.add("sfx/ambience/waterfall.ogg", by_path);
    EXPECT_FALSE(audio3d::play(std::string("sfx/ambience/waterfall.ogg"), at(7, 10), 1.0));
    EXPECT_TRUE(audio3d::pending(std::string("sfx/ambience/waterfall.ogg")));
    EXPECT_FALSE(audio3d::pending(std::string("sfx/ambience/unknown.ogg")));
    EXPECT_FALSE(gravindor::play_world(
        by_path,
        [] {
            return WorldPoint{7, 10};
        },
        1.0));
    // While the copy is pending play_world() must not fall back to stereo, or the sound would
    // start unplaced and later be heard twice.
    EXPECT_TRUE(mixer::plays_of("sfx/ambience/waterfall.ogg").empty());
    settle_copies();
    auto v = audio3d::play(std::string("sfx/ambience/waterfall.ogg"), at(7, 10), 1.0);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->get_sound(), by_path);
    auto h = gravindor::play_world(
        by_path,
        [] {
            return WorldPoint{7, 10};
        },
        1.0);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->is_placed());
    // One file for each of the three sounds, however often they were asked for.
    EXPECT_EQ(sp.n, 3);
}

TEST_F(Placed, a_sound_that_cannot_be_converted_is_tried_once_and_stays_stereo) {
    audio3d::Spatial& sp = start();
    mixer::Sound empty = mixer::Sound::from_samples({}, 2, "empty");
    LogCapture log;
    EXPECT_FALSE(audio3d::play(empty, at(7, 10), 1.0));
    EXPECT_FALSE(audio3d::play(empty, at(7, 10), 1.0));
    // A failed conversion is remembered and is not pending, so callers stop waiting. The second
    // play neither tries again nor logs again.
    EXPECT_FALSE(audio3d::pending(empty));
    std::string text = log.text();
    EXPECT_NE(text.find("[audio3d] could not convert a sound: "), std::string::npos);
    EXPECT_NE(text.find("empty sound"), std::string::npos);
    // The search starts just past the first message, so finding nothing proves that it was logged
    // once.
    EXPECT_EQ(text.find("could not convert", text.find("could not convert") + 1), std::string::npos);
    EXPECT_EQ(sp.n, 0);
}

TEST_F(Placed, a_sound_refused_while_every_source_is_taken_is_placed_once_one_is_free) {
    audio3d::Spatial& sp = start();
    // Holding the loaded stems keeps their sources occupied, until load_stem() returns null and
    // the loop ends.
    std::vector<std::shared_ptr<audio3d::Sound3D>> taken;
    const std::vector<std::uint8_t> wav = audio3d::wav_bytes(std::vector<std::int16_t>(441, 1), 44100);
    while (auto s = sp.load_stem(wav)) taken.push_back(s);
    EXPECT_GE(taken.size(), static_cast<std::size_t>(audio3d::MONO_SOURCES));
    mixer::Sound s = noise("gate", 0.5);
    EXPECT_FALSE(audio3d::play(s, at(7, 10), 1.0));
    taken.pop_back();
    // Lack of a source is a passing state and must not be remembered like a failed conversion, or
    // the sound would stay stereo for good.
    EXPECT_TRUE(audio3d::play(s, at(7, 10), 1.0));
}

TEST_F(Placed, a_muffled_copy_is_made_once_for_sounds_up_to_ninety_seconds) {
    audio3d::Spatial& sp = start();
    mixer::Sound ninety = mixer::Sound::from_samples(std::vector<std::int16_t>(44100 * 90, 5), 1, "ninety");
    // 90.5 seconds, just over the limit, so no copy is started for it at all.
    mixer::Sound longer =
        mixer::Sound::from_samples(std::vector<std::int16_t>(44100 * 905 / 10, 5), 1, "longer");
    ASSERT_TRUE(sp.path_for(ninety) && sp.path_for(longer));
    EXPECT_FALSE(sp.wet_path_for(longer));
    EXPECT_EQ(sp.copies_in_flight(), 0u);
    EXPECT_FALSE(sp.wet_path_for(ninety));
    EXPECT_FALSE(sp.wet_path_for(ninety));
    // Zero or one, depending on whether the worker has finished already; two would mean that the
    // second request started another job.
    EXPECT_LE(sp.copies_in_flight(), 1u);
    settle_copies();
    std::optional<std::string> wet = sp.wet_path_for(ninety);
    ASSERT_TRUE(wet);
    EXPECT_EQ(sp.wet_path_for(ninety), wet);
    // Two plain files and one muffled copy.
    EXPECT_EQ(sp.n, 3);
    // Nor is anything made for a voice with no sound of its own (a concert's stem).
    EXPECT_FALSE(sp.wet_path_for(mixer::Sound()));
}

TEST_F(Placed, files_are_numbered_once_across_copies_and_stems_and_stem_files_are_dropped) {
    audio3d::Spatial& sp = start();
    EXPECT_EQ(*sp.path_for(noise("a", 0.5)), "/gd_audio/s1.wav");
    EXPECT_TRUE(sp.load_stem(audio3d::wav_bytes(std::vector<std::int16_t>(4410, 1), 44100)));
    // A stem uses up number 2, but its file is dropped once it has been loaded.
    EXPECT_FALSE(sp.has_file("/gd_audio/s2.wav"));
    EXPECT_FALSE(sp.load_stem(audio3d::wav_bytes({}, 44100)));
    // The empty stem fails to load and still uses up number 3, so the next sound gets s4. Numbers
    // are not given out twice.
    EXPECT_FALSE(sp.has_file("/gd_audio/s3.wav"));
    EXPECT_EQ(*sp.path_for(noise("b", 0.5)), "/gd_audio/s4.wav");
    mixer::Sound c = noise("c", 0.5);
    EXPECT_EQ(sp.path_for(c), sp.path_for(c));
    // Asking twice for the same sound returns the same path, so only one more number is used.
    EXPECT_EQ(sp.n, 5);
}

TEST_F(Placed, a_voice_sets_its_volumes_from_gain_walls_and_its_muffled_share) {
    audio3d::Spatial& sp = start();
    mixer::Sound s = noise("tap", 1.0);
    auto v = audio3d::play(s, at(7, 10), 1.0);
    ASSERT_TRUE(v);
    auto wet = sp.load_stem(audio3d::wav_bytes(std::vector<std::int16_t>(4410, 1), 44100));
    struct Case {
        std::optional<double> muffle;
        bool with_wet;
        double gain, occ, dry, wetv;
    };
    // The dry volume is gain * occ * (1 - muffle) with a copy, and loses only half the muffle
    // without one: 1 - 0.5 / 2 = 0.75. The copy gets 1.4 * gain * occ * muffle. Both stop at 1, so
    // a muffle of 1 gives 1.0 and not 1.4.
    for (const Case& c : {Case{std::nullopt, false, 0.6, 1, 0.6, 0}, Case{0.0, true, 0.8, 0.5, 0.4, 0},
                          Case{0.5, false, 1, 1, 0.75, 0}, Case{0.5, true, 1, 1, 0.5, 0.7},
                          Case{1.0, true, 1, 1, 0.0, 1.0}, Case{0.0, false, 2.0, 1, 1.0, 0}}) {
        v->muffle = c.muffle;
        v->wet = c.with_wet ? wet : nullptr;
        v->gain = c.gain;
        v->occ_gain = c.occ;
        v->apply_volume();
        EXPECT_NEAR(v->asnd->volume(), c.dry, 1e-12);
        if (c.with_wet) {
            EXPECT_NEAR(wet->volume(), c.wetv, 1e-12);
        }
    }
    v->wet = nullptr;
    v->occ_gain = 1;
    v->muffle = 0.0;
    // Given 0.3 and 0.8 the voice takes 0.8 as its gain; with no second value it takes the first.
    v->set_volume(0.3, 0.8);
    EXPECT_EQ(v->get_volume(), 0.8);
    EXPECT_NEAR(v->asnd->volume(), 0.8, 1e-12);
    v->set_volume(0.4, std::nullopt);
    EXPECT_NEAR(v->asnd->volume(), 0.4, 1e-12);
}

TEST_F(Placed, a_voice_counts_as_sounding_for_a_short_grace_while_not_yet_heard_but_never_after_stop) {
    audio3d::Spatial& sp = start();
    // Four seconds long and not started, so only the grace can make the voice count as busy.
    auto quiet = sp.load_stem(audio3d::wav_bytes(std::vector<std::int16_t>(44100 * 4, 1), 44100));
    audio3d::Voice v(sp, quiet, mixer::Sound(), at(1, 1), 1.0, 1.6);
    EXPECT_TRUE(v.get_busy());
    game_clock::advance(1.4);
    EXPECT_TRUE(v.get_busy());
    // 1.6 seconds in all, and the grace has run out between this check and the one at 1.4.
    game_clock::advance(0.2);
    EXPECT_FALSE(v.get_busy());
    // Seen playing again: a fresh grace.
    quiet->play();
    EXPECT_TRUE(v.get_busy());
    quiet->stop();
    game_clock::advance(1.0);
    EXPECT_TRUE(v.get_busy());
    // Within half a second of its length, no grace.
    game_clock::advance(1.2);
    EXPECT_FALSE(v.get_busy());

    audio3d::Voice w(sp, sp.load_stem(audio3d::wav_bytes(std::vector<std::int16_t>(44100 * 4, 1), 44100)),
                     mixer::Sound(), at(1, 1), 1.0, 1.6);
    w.asnd->play();
    // An explicit stop cancels the grace at once, though the sound was playing a moment ago.
    w.stop();
    EXPECT_FALSE(w.get_busy());
    // An anchor that fails or knows no place leaves the voice unplaced.
    audio3d::Voice lost(
        sp, quiet, mixer::Sound(), []() -> std::optional<WorldPoint> { throw std::runtime_error("gone"); }, 1,
        1.6);
    // place() catches what the anchor throws, so one broken anchor does not interrupt the update
    // of other voices.
    lost.place();
    EXPECT_FALSE(lost.point);
    lost.anchor = [] { return std::optional<WorldPoint>(); };
    lost.place();
    EXPECT_FALSE(lost.point);
}

TEST_F(Placed, a_finished_voice_is_dropped_and_its_muffled_copy_stopped) {
    audio3d::Spatial& sp = start();
    grid_map& walled = place<grid_map>(
        std::make_shared<Json>(Json{{"name", "Cellar"},
                                    {"coords", {0, 30, 0, 30}},
                                    {"walls", Json::array({Json::array({"Wall", {12, 12, 0, 30}})})}}));
    player.location = &walled;
    mixer::Sound drip = noise("drip", 0.5);
    auto v = audio3d::play(drip, at(14, 10), 1.0);
    ASSERT_TRUE(v);
    settle_copies();
    ASSERT_TRUE(v->wet);
    render(1.0, 0.0);
    // Rendering plays the half-second sound to its end on the device; the game's clock must also
    // pass the grace before the voice counts as over.
    game_clock::advance(2.0);
    EXPECT_FALSE(v->get_busy());
    // The finished voice is cleared by the next play. Its muffled copy is let go with it, so only
    // the new voice remains.
    ASSERT_TRUE(audio3d::play(drip, at(14, 10), 1.0));
    EXPECT_EQ(sp.voices.size(), 1u);
    EXPECT_FALSE(v->wet);
}

}  // namespace
}  // namespace audio3d_test
