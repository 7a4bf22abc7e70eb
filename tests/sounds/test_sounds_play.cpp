/*
 * Plays cues, music, the logo and raw clips through the sounds module, and reads the outcome from
 * three places: the mixer's record of actions, the game clock and the errors log. Most tests write
 * an archive, load it, make a call and compare. Waits are measured on the game clock, which the
 * tests can also push forward by hand, so exact durations can be expected. Tests of a full mixer
 * first occupy its channels with looping silent sounds.
 */
#include <gtest/gtest.h>

#include "base/errlog.h"
#include "tests/sounds/sounds_fixture.h"
#include "window/events.h"
#include "window/window.h"

using namespace sounds_test;

namespace {

// Silence, as the vector's samples start at zero; 1.5 seconds gives 66150 of them.
mixer::Sound long_sound(const std::string& name, double seconds = 1.0) {
    return mixer::Sound::from_samples(std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 44100)), 1,
                                      name);
}

// Fills the channels, in channel order, with sounds filed in all_sfx under the given paths.
void hold_channels(const std::vector<std::string>& paths) {
    // Everything is stopped and the channel count cut to the number of paths, so afterwards no
    // channel is free. A path given twice is filed once and its one sound held on two channels,
    // which is what the busy report counts.
    mixer::stop();
    mixer::set_num_channels(static_cast<int>(paths.size()));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!sounds::all_sfx.find(paths[i])) sounds::all_sfx.add(paths[i], long_sound(paths[i]));
        // Looping without end keeps the channel busy however far a test moves the clock.
        mixer::channel(static_cast<int>(i)).play(*sounds::all_sfx.find(paths[i]), -1);
    }
}

}  // namespace

class Playback : public GameFolder {
  protected:
    // The base set-up comes first, as the log is opened inside the folder it prepares. The time
    // zone is fixed because tests compare whole log lines, time stamp included, and tzset makes
    // the C library take up the new value.
    void SetUp() override {
        GameFolder::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_TRUE(errlog::redirect_stderr("data/Errors.log"));
    }

    // The last line of the errors log, without its line end.
    std::string last_log_line() const {
        std::string log = errors_log();
        if (!log.empty() && log.back() == '\n') log.pop_back();
        // With no line end left, find_last_of gives npos, and adding 1 wraps it to 0, so a log of
        // one line is returned whole.
        return log.substr(log.find_last_of('\n') + 1);
    }
    std::size_t log_lines() const {
        const std::string log = errors_log();
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
    }
};

TEST_F(Playback, a_cue_plays_by_sound_or_by_path_with_a_volume_for_each_side) {
    write_sounds(full_archive());
    sounds::load();

    auto channel = sounds::sound_play("sfx/unlock.ogg", 0.3, 0.7);
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->get_sound(), sounds::unlock_sound);
    auto play = mixer::last_play_of("sfx/unlock.ogg");
    ASSERT_TRUE(play);
    EXPECT_DOUBLE_EQ(play->left, 0.3);
    EXPECT_DOUBLE_EQ(play->right, 0.7);

    ASSERT_TRUE(sounds::sound_play(sounds::menu_back));
    EXPECT_TRUE(mixer::last_play_of("sfx/menu back.ogg"));

    // Clears the two plays above, so the empty record below proves that an empty sound reaches no
    // channel.
    mixer::clear_recorded();
    EXPECT_FALSE(sounds::sound_play(mixer::Sound{}));
    EXPECT_TRUE(mixer::recorded().empty());
}

TEST_F(Playback, a_path_outside_the_table_is_read_from_the_archive_never_from_the_disk) {
    auto members = full_archive();
    members.push_back({"sfx/LOUD.OGG", wav(0.1)});
    write_sounds(members);
    sounds::load();

    ASSERT_TRUE(sounds::sound_play("sfx/LOUD.OGG"));
    EXPECT_TRUE(mixer::last_play_of("sfx/LOUD.OGG"));
    // Reading a skipped member for playing does not file it in the table.
    EXPECT_EQ(sounds::all_sfx.find("sfx/LOUD.OGG"), nullptr);

    fs::create_directories(root() / "sfx");
    // A playable file lies under the very path asked for, yet the call throws: the name is looked
    // up among the archive's members alone.
    std::ofstream(root() / "sfx/disk.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav(0.1).data()), static_cast<std::streamsize>(wav(0.1).size()));
    EXPECT_THROW(sounds::sound_play("sfx/disk.wav"), assets::MemberNotFound);
}

TEST_F(Playback, a_delayed_cue_blocks_for_its_length_also_when_no_channel_is_free) {
    write_sounds({{"sfx/quarter.ogg", wav(0.25)}});
    sounds::extract_all();

    double start = game_clock::now();
    ASSERT_TRUE(sounds::sound_play("sfx/quarter.ogg", 1.0, 1.0, true));
    EXPECT_DOUBLE_EQ(game_clock::now() - start, 0.25);

    hold_channels({"sfx/a.ogg", "sfx/b.ogg"});
    start = game_clock::now();
    // The cue finds no channel and returns nothing, but the wait is the same 0.25 s, so a scene
    // keeps its timing when the mixer is full.
    EXPECT_FALSE(sounds::sound_play("sfx/quarter.ogg", 1.0, 1.0, true));
    EXPECT_DOUBLE_EQ(game_clock::now() - start, 0.25);

    start = game_clock::now();
    // Without the last argument the call returns at once and the clock has not moved at all.
    sounds::sound_play("sfx/quarter.ogg");
    EXPECT_EQ(game_clock::now(), start);
}

TEST_F(Playback, a_busy_report_counts_the_sounds_that_hold_the_channels) {
    struct Case {
        std::vector<std::string> channels;
        std::string top;
    };
    // Higher counts come first, and equal counts keep the order in which their sounds first appear
    // on the channels. The last case holds 14 different sounds and lists 12, which shows where the
    // list is cut.
    const Case cases[] = {
        {{"A", "B", "B"}, "B x2; A x1"},
        {{"A", "B", "A", "B"}, "A x2; B x2"},
        {{"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "s10", "s11", "s12", "s13", "s14"},
         "s1 x1; s2 x1; s3 x1; s4 x1; s5 x1; s6 x1; s7 x1; s8 x1; s9 x1; s10 x1; s11 x1; s12 x1"},
    };
    for (const auto& c : cases) {
        hold_channels(c.channels);
        // Six seconds take the clock past the five-second limit on reports; otherwise the second
        // case would find the first one's line.
        game_clock::advance(6.0);
        EXPECT_FALSE(sounds::sound_play(long_sound("extra")));
        // Skips the time stamp, its closing bracket and the space after it.
        EXPECT_EQ(last_log_line().substr(last_log_line().find("]") + 2),
                  "CHANNELS BUSY (sound_play): " + std::to_string(c.channels.size()) + " of " +
                      std::to_string(c.channels.size()) + " in use.  Top sounds: " + c.top);
    }

    // Sounds the table does not hold (speech, made sounds) are named by their length.
    hold_channels({"sfx/a.ogg", "sfx/a.ogg", "sfx/a.ogg"});
    mixer::channel(0).play(long_sound("speech", 1.5), -1);
    // 1.46 s is printed as 1.5s, so this sound falls under the same name as the speech and the two
    // are counted together, x2. Playing on a held channel replaces what it held, which leaves one
    // channel to sfx/a.ogg.
    mixer::channel(2).play(long_sound("made", 1.46), -1);
    game_clock::advance(6.0);
    sounds::log_busy_channels("test");
    EXPECT_NE(last_log_line().find(
                  "(test): 3 of 3 in use.  Top sounds: unnamed sound (1.5s long) x2; sfx/a.ogg x1"),
              std::string::npos)
        << last_log_line();
}

TEST_F(Playback, a_busy_report_is_written_at_most_every_five_seconds_with_the_games_context) {
    hold_channels({"sfx/a.ogg", "sfx/b.ogg"});
    sounds::log_busy_channels("sound_play");
    EXPECT_EQ(last_log_line(),
              "[2023-11-14 22:13:20] CHANNELS BUSY (sound_play): 2 of 2 in use.  Top sounds: "
              "sfx/a.ogg x1; sfx/b.ogg x1");
    const std::size_t lines = log_lines();

    game_clock::advance(4.9);
    EXPECT_FALSE(sounds::sound_play(long_sound("extra")));
    EXPECT_EQ(log_lines(), lines);

    sounds::diag_context = [] { return std::string("map=Town combat=False"); };
    // 4.9 + 0.2 puts this attempt 5.1 s after the first report, so it is written; the attempt at
    // 4.9 s was refused and did not restart the count.
    game_clock::advance(0.2);
    EXPECT_FALSE(sounds::sound_play(long_sound("extra")));
    EXPECT_EQ(log_lines(), lines + 1);
    EXPECT_EQ(last_log_line(),
              "[2023-11-14 22:13:25] CHANNELS BUSY (sound_play): 2 of 2 in use. "
              "map=Town combat=False Top sounds: sfx/a.ogg x1; sfx/b.ogg x1");

    // A context that throws must not cost the report. The two spaces looked for below stand where
    // the context would be, and the line before had text there, so a match also proves a new line
    // was written.
    sounds::diag_context = []() -> std::string { throw std::runtime_error("no map yet"); };
    game_clock::advance(5.0);
    sounds::log_busy_channels("sound_play");
    EXPECT_NE(last_log_line().find("in use.  Top sounds:"), std::string::npos) << last_log_line();
}

TEST_F(Playback, music_is_read_anew_for_every_start_and_plays_on_at_its_volume) {
    write_sounds(full_archive());
    sounds::load();
    sounds::music_play(sounds::menu_music);
    sounds::music_play(sounds::menu_music, 0, 0.6);

    std::vector<mixer::Action> music;
    // Relies on the order of the enum: the kinds from music_load onwards are taken as music, and
    // plays of cues come before it.
    for (const auto& a : mixer::recorded())
        if (a.kind >= mixer::Action::Kind::music_load) music.push_back(a);
    // Two starts of three actions each: load, play, set volume. The first start shows the
    // defaults, looping without end at 0.25, and the second the values passed in. A load in both
    // shows the track is not kept between starts.
    ASSERT_EQ(music.size(), 6u);
    EXPECT_EQ(music[0].kind, mixer::Action::Kind::music_load);
    EXPECT_EQ(music[0].sound, "sfx/music/menu1.ogg");
    EXPECT_EQ(music[1].kind, mixer::Action::Kind::music_play);
    EXPECT_EQ(music[1].loops, -1);
    EXPECT_DOUBLE_EQ(music[2].volume, 0.25);
    EXPECT_EQ(music[3].kind, mixer::Action::Kind::music_load);
    EXPECT_EQ(music[4].loops, 0);
    EXPECT_DOUBLE_EQ(music[5].volume, 0.6);
    EXPECT_TRUE(mixer::music::get_busy());
}

TEST_F(Playback, music_that_names_no_member_or_will_not_load_is_logged_and_leaves_the_music_silent) {
    auto members = full_archive();
    members.push_back({"sfx/music/broken.ogg", Bytes(200, 0x33)});
    write_sounds(members);
    sounds::load();

    for (const std::string track : {"sfx/music/no such map.ogg", "sfx/music/broken.ogg"}) {
        // Music is started before each bad track, so the silence afterwards shows that the failed
        // call also stopped what was playing.
        sounds::music_play(sounds::menu_music);
        ASSERT_TRUE(mixer::music::get_busy());
        EXPECT_NO_THROW(sounds::music_play(track));
        EXPECT_FALSE(mixer::music::get_busy()) << track;
        EXPECT_NE(last_log_line().find("[sound] music '" + track + "' "), std::string::npos)
            << last_log_line();
        EXPECT_NE(last_log_line().find("; no music plays"), std::string::npos) << last_log_line();
    }
    EXPECT_NE(errors_log().find("[sound] music 'sfx/music/no such map.ogg' is not in the sound archive; "
                                "no music plays\n"),
              std::string::npos);
}

TEST_F(Playback, the_logo_plays_at_half_volume_and_waits_its_length_and_three_seconds_more) {
    auto members = full_archive();
    // Gives the logo sounds one known length, so the expected wait, 2.5 + 3 = 5.5 s, holds
    // whichever of them is played.
    for (auto& m : members)
        if (m.name.starts_with("sfx/logos/")) m.bytes = wav(2.5);
    write_sounds(members);
    sounds::load();
    events::use_scripted_source();
    int idle_passes = 0;
    window::run_idle_hooks = [&] { ++idle_passes; };

    for (bool channels_free : {true, false}) {
        if (!channels_free) hold_channels({"sfx/a.ogg"});
        // Without this the first round's logo play would still be on record and count as played in
        // the second round, where the only channel is taken.
        mixer::clear_recorded();
        const double start = game_clock::now();
        sounds::do_logo();
        EXPECT_GE(game_clock::now() - start, 5.5);
        // The small margin above 5.5 s leaves room for the wait's last step to overshoot.
        EXPECT_LT(game_clock::now() - start, 5.55);
        bool played = false;
        for (const auto& a : mixer::recorded()) {
            if (a.kind != mixer::Action::Kind::play || !a.sound.starts_with("sfx/logos/")) continue;
            played = true;
            EXPECT_DOUBLE_EQ(a.left, 0.5);
            EXPECT_DOUBLE_EQ(a.right, 0.5);
        }
        EXPECT_EQ(played, channels_free);
    }
    // Both rounds together wait about 11 s, so more than 100 passes means the wait goes in short
    // steps with the idle hooks run between them, not in one long sleep.
    EXPECT_GT(idle_passes, 100);
}

TEST_F(Playback, swap_sound_turns_the_tables_sounds_back_into_their_paths) {
    write_sounds(full_archive());
    sounds::load();
    const mixer::Sound stranger = long_sound("made");
    using V = sounds::Value;
    // Covers a sound directly in the list, one nested as a dictionary's value, plain values that
    // pass through, and a sound the table does not hold, which has no path to become and stays a
    // sound.
    const V data{V::List{
        V{sounds::unlock_sound},
        V{V::Dict{{V{Json("door")}, V{sounds::menu_back}}}},
        V{Json("sfx/unlock.ogg")},
        V{Json(5)},
        V{stranger},
    }};

    const V out = sounds::swap_sound(data);
    const auto& list = std::get<V::List>(out.v);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(std::get<Json>(list[0].v), "sfx/unlock.ogg");
    const auto& dict = std::get<V::Dict>(list[1].v);
    ASSERT_EQ(dict.size(), 1u);
    EXPECT_EQ(std::get<Json>(dict[0].first.v), "door");
    EXPECT_EQ(std::get<Json>(dict[0].second.v), "sfx/menu back.ogg");
    EXPECT_EQ(std::get<Json>(list[2].v), "sfx/unlock.ogg");
    EXPECT_EQ(std::get<Json>(list[3].v), 5);
    EXPECT_EQ(std::get<mixer::Sound>(list[4].v), stranger);
    // The input still holds its sound: the swap builds a new value and leaves its argument alone.
    EXPECT_EQ(std::get<mixer::Sound>(std::get<V::List>(data.v)[0].v), sounds::unlock_sound);
}

TEST_F(Playback, a_wav_clip_plays_like_a_cue) {
    const Bytes clip = wav(0.2);
    const double start = game_clock::now();
    sounds::play_audio_segment(clip, 0.2, 0.9, true);
    EXPECT_DOUBLE_EQ(game_clock::now() - start, 0.2);
    // A clip made from bytes carries no name, so its play is found under the empty one.
    const auto plays = mixer::plays_of("");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_DOUBLE_EQ(plays[0].left, 0.2);
    EXPECT_DOUBLE_EQ(plays[0].right, 0.9);
}
