/*
 * Exercises the mixer on two back ends: a recording one timed by the virtual clock, where the end
 * of a sound can be pinned to within 10 ms, and the SDL one under its dummy driver. The input is
 * made in memory: a sine tone is either passed on as samples or wrapped as a WAV or Ogg Vorbis
 * file for the decoder. The recording cases cover channel choice, volumes, pauses, hooks, music
 * and decoding, and the SDL cases repeat the main behaviour in real time. The reservation check is
 * shared by both.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "audio/mixer.h"
#include "base/game_clock.h"
#include "base/errlog.h"

namespace {

// Takes a length in frames, not seconds: 22050 frames last half a second at 44100 Hz but a full
// second at 22050 Hz. The peak of 8000 stays well inside the 16-bit range.
std::vector<std::int16_t> tone(int frames, int rate = 44100) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[i] = static_cast<std::int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate));
    return out;
}

// RIFF numbers are little-endian, so the low byte goes first.
void put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
}
// The low half goes first too: 44100, which is 0xAC44, becomes 44 AC 00 00.
void put32(std::vector<std::uint8_t>& b, unsigned v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// Builds a mono 16-bit PCM file with the plain 44-byte header, followed by the samples.
std::vector<std::uint8_t> wav_file(const std::vector<std::int16_t>& mono, int rate) {
    std::vector<std::uint8_t> b{'R', 'I', 'F', 'F'};
    // The RIFF size leaves out the first 8 bytes of the file: 36 remaining header bytes plus two
    // for each sample.
    put32(b, 36 + static_cast<unsigned>(mono.size() * 2));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The format chunk has 16 bytes: PCM, one channel, the sample rate, bytes per second, bytes
    // per frame and bits per sample.
    put32(b, 16);
    put16(b, 1);
    put16(b, 1);
    put32(b, static_cast<unsigned>(rate));
    put32(b, static_cast<unsigned>(rate * 2));
    put16(b, 2);
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, static_cast<unsigned>(mono.size() * 2));
    for (auto s : mono) put16(b, static_cast<std::uint16_t>(s));
    return b;
}

// Encodes mono samples as a complete Ogg Vorbis stream. Samples go through the encoder into
// blocks, blocks into packets and packets into pages, and each finished page is appended to the
// result.
std::vector<std::uint8_t> ogg_file(const std::vector<std::int16_t>& mono, int rate) {
    std::vector<std::uint8_t> out;
    auto append = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, 1, rate, 0.2f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 7);
    ogg_packet head, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &head, &comment, &code);
    // A Vorbis stream must open with these three header packets in this order.
    ogg_stream_packetin(&os, &head);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    // Flushing forces the headers out even if their page is not full, so that the audio data
    // begins on a page of its own.
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) append(page);
    std::size_t at = 0;
    bool ended = false;
    bool eos = false;
    while (!eos) {
        if (at < mono.size()) {
            // The last chunk is shorter: 22050 frames make 21 chunks of 1024 and one of 546.
            std::size_t n = std::min<std::size_t>(1024, mono.size() - at);
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            // The encoder takes floats from -1 to 1, so 16-bit samples are divided by 32768.
            for (std::size_t i = 0; i < n; ++i) buffer[0][i] = mono[at + i] / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            at += n;
        } else if (!ended) {
            // Writing zero frames tells the encoder that the input is over. Without it no page
            // would carry the end-of-stream mark and the outer loop would not finish; the flag
            // makes sure it is sent once.
            vorbis_analysis_wrote(&vd, 0);
            ended = true;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                // This hands out a page only when enough data has gathered or the stream has
                // ended, so a packet may yield none.
                while (ogg_stream_pageout(&os, &page)) {
                    append(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    // The block and the encoder state refer to the stream info, so the info is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// The name is what plays are later looked up by in the record.
mixer::Sound half_second(std::string name = "sfx/menu/move.ogg") {
    return mixer::Sound::from_samples(tone(22050), 1, std::move(name));
}

void open_recording_mixer() {
    // With virtual time, a sleep in a test moves the channels on without any real waiting.
    game_clock::use_virtual_clock();
    mixer::use_recording_mixer();
    mixer::init();
}

void open_sdl_mixer() {
    // SDL reads this variable when it opens the audio device, so it has to be set before init; the
    // dummy driver needs no sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    mixer::init();
}

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Needs an open mixer of either kind. One channel is reserved, the mixer is closed and reopened,
// and the reservation must still hold after the channel count changes.
void check_reservation_survives_restart() {
    mixer::set_reserved(1);
    mixer::quit();
    mixer::init();
    mixer::set_num_channels(128);
    EXPECT_EQ(mixer::get_num_channels(), 128);
    EXPECT_EQ(mixer::get_reserved(), 1);
    // Nothing is playing after the restart, so the first channel on offer is the one just past
    // reserved channel 0.
    auto free = mixer::find_channel();
    ASSERT_TRUE(free);
    EXPECT_EQ(free->index(), 1);
    auto played = half_second().play();
    ASSERT_TRUE(played);
    EXPECT_NE(played->index(), 0);
}

}  // namespace

TEST(RecordingMixer, keeps_a_channel_busy_for_the_sounds_length) {
    open_recording_mixer();
    struct Case {
        int loops;
        int maxtime_ms;
        double busy_for;
    };
    // Loops count the repeats after the first pass, so 2 gives three passes of 0.5 s, and -1
    // repeats without end. A maximum time above zero cuts either short.
    for (Case c :
         {Case{0, 0, 0.5}, Case{2, 0, 1.5}, Case{0, 300, 0.3}, Case{-1, 0, INFINITY}, Case{-1, 800, 0.8}}) {
        auto sound = half_second();
        EXPECT_DOUBLE_EQ(sound.get_length(), 0.5);
        auto ch = sound.play(c.loops, c.maxtime_ms);
        ASSERT_TRUE(ch);
        double start = game_clock::now();
        if (std::isinf(c.busy_for)) {
            game_clock::sleep(1000.0);
            EXPECT_TRUE(ch->get_busy());
            // An endless sound would keep its channel into the next case.
            ch->stop();
        } else {
            // The end is bracketed: for 1.5 s the channel must be busy at 1.49 s and free at 1.51
            // s.
            game_clock::sleep(c.busy_for - 0.01);
            EXPECT_TRUE(ch->get_busy()) << c.loops << " " << c.maxtime_ms;
            EXPECT_EQ(ch->get_sound(), sound);
            game_clock::sleep(0.02);
            EXPECT_FALSE(ch->get_busy()) << c.loops << " " << c.maxtime_ms;
            EXPECT_FALSE(ch->get_sound());
        }
        EXPECT_GE(game_clock::now(), start);
    }
}

TEST(RecordingMixer, finds_free_channels_among_the_unreserved_ones) {
    open_recording_mixer();
    mixer::set_num_channels(3);
    // Channel 0 is now out of reach for automatic choice, which leaves 1 and 2.
    mixer::set_reserved(1);
    EXPECT_EQ(mixer::find_channel()->index(), 1);
    auto first = half_second("a").play();
    // The gap gives the two sounds different ages, so that the longest-playing channel is clearly
    // the first.
    game_clock::sleep(0.1);
    auto second = half_second("b").play();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->index(), 1);
    EXPECT_EQ(second->index(), 2);
    EXPECT_FALSE(half_second("c").play()) << "every unreserved channel is busy";
    EXPECT_FALSE(mixer::find_channel());
    EXPECT_EQ(mixer::find_channel(true)->index(), 1) << "the one that has played longest";

    // The reserved channel still plays what is put on it directly.
    mixer::channel(0).play(half_second("speech"));
    EXPECT_TRUE(mixer::channel(0).get_busy());
    // At 0.55 s the first sound has ended, while the second, begun at 0.1 s, runs until 0.6 s.
    game_clock::sleep(0.45);
    EXPECT_EQ(mixer::find_channel()->index(), 1);
}

TEST(RecordingMixer, records_what_played_where_and_how_loud) {
    open_recording_mixer();
    // Starting away from zero shows that the play is stamped with the clock's time.
    game_clock::sleep(2.0);
    auto ch = half_second().play(0, 0, 0);
    ASSERT_TRUE(ch);
    ch->set_volume(0.2, 0.7);
    auto play = mixer::last_play_of("sfx/menu/move.ogg");
    ASSERT_TRUE(play);
    EXPECT_EQ(play->channel, ch->index());
    EXPECT_DOUBLE_EQ(play->left, 0.2);
    EXPECT_DOUBLE_EQ(play->right, 0.7);
    EXPECT_DOUBLE_EQ(play->time, 2.0);
    EXPECT_DOUBLE_EQ(ch->get_volume(), 1.0) << "the two-sided form pans at full channel volume";

    // The half-second sound is over by now, so the next volume change finds an idle channel.
    game_clock::sleep(1.0);
    ch->set_volume(0.1);
    EXPECT_DOUBLE_EQ(mixer::last_play_of("sfx/menu/move.ogg")->left, 0.2)
        << "a volume set after the play ended belongs to no play";
    ch->set_volume(1.5);
    EXPECT_DOUBLE_EQ(ch->get_volume(), 1.0) << "volumes are clamped to 0..1";
    EXPECT_EQ(mixer::plays_of("sfx/menu/move.ogg").size(), 1u);
    EXPECT_FALSE(mixer::last_play_of("sfx/other.ogg"));

    // A new play starts centred at full volume whatever the channel had before.
    auto again = half_second().play();
    EXPECT_DOUBLE_EQ(mixer::last_play_of("sfx/menu/move.ogg")->left, 1.0);
    EXPECT_EQ(again->index(), ch->index());
}

TEST(RecordingMixer, a_paused_mixer_stops_the_clock_of_its_channels) {
    open_recording_mixer();
    auto ch = half_second().play();
    game_clock::sleep(0.2);
    mixer::pause();
    // Time spent paused must not count: 0.2 + 0.29 s leaves the sound 10 ms short of its end, and
    // the next 0.02 s carry it past.
    game_clock::sleep(10.0);
    EXPECT_TRUE(ch->get_busy());
    mixer::unpause();
    game_clock::sleep(0.29);
    EXPECT_TRUE(ch->get_busy());
    game_clock::sleep(0.02);
    EXPECT_FALSE(ch->get_busy());

    // An endless sound would not stop by itself, so only the 100 ms fade can free the channel.
    auto faded = half_second().play(-1);
    faded->fadeout(100);
    game_clock::sleep(0.11);
    EXPECT_FALSE(faded->get_busy());
}

TEST(RecordingMixer, whole_mixer_hooks_run_first_and_a_failing_one_is_logged) {
    // The process id keeps test runs going on at the same time from sharing one log.
    auto log =
        std::filesystem::temp_directory_path() / ("gravindor_mixer_" + std::to_string(getpid()) + ".log");
    std::filesystem::remove(log);
    // Redirected before any hook runs, so that the failure message lands in the file read below.
    ASSERT_TRUE(errlog::redirect_stderr(log.string()));
    open_recording_mixer();
    auto ch = half_second().play(-1);
    std::vector<std::string> order;
    // An exception from one hook must neither escape stop() nor keep the next hook from running.
    mixer::add_stop_hook([&] {
        order.push_back("failing");
        throw std::runtime_error("no voices");
    });
    mixer::add_stop_hook([&] {
        order.push_back("second");
        // Hooks run before the channels are silenced, so the sound is still playing here.
        EXPECT_TRUE(ch->get_busy());
    });
    mixer::add_pause_hook([&] { order.push_back("pause"); });
    mixer::add_unpause_hook([&] { order.push_back("unpause"); });
    mixer::pause();
    mixer::unpause();
    mixer::stop();
    EXPECT_EQ(order, (std::vector<std::string>{"pause", "unpause", "failing", "second"}));
    EXPECT_FALSE(ch->get_busy());
    EXPECT_NE(read_all(log).find("[mixer] stop hook failed: no voices\n"), std::string::npos);
    EXPECT_EQ(mixer::recorded().back().kind, mixer::Action::Kind::stop_all);
}

TEST(RecordingMixer, the_speech_reservation_outlives_a_restart) {
    open_recording_mixer();
    check_reservation_survives_restart();
}

TEST(RecordingMixer, music_plays_from_memory_for_its_length_and_loops) {
    open_recording_mixer();
    // 44100 frames at 22050 Hz last two seconds.
    auto two_seconds = wav_file(tone(44100, 22050), 22050);
    mixer::music::set_volume(0.25);
    mixer::music::load(two_seconds, "sfx/music/menu1.ogg");
    struct Case {
        int loops;
        double start;
        double busy_for;
    };
    // One repeat makes 4 s, and starting at 1.5 s leaves 0.5 s. The endless case comes last so
    // that music is still playing for the pause and fade below.
    for (Case c : {Case{0, 0.0, 2.0}, Case{1, 0.0, 4.0}, Case{0, 1.5, 0.5}, Case{-1, 0.0, INFINITY}}) {
        mixer::music::play(c.loops, c.start);
        if (std::isinf(c.busy_for)) {
            game_clock::sleep(500.0);
            EXPECT_TRUE(mixer::music::get_busy());
        } else {
            game_clock::sleep(c.busy_for - 0.01);
            EXPECT_TRUE(mixer::music::get_busy()) << c.loops;
            game_clock::sleep(0.02);
            EXPECT_FALSE(mixer::music::get_busy()) << c.loops;
        }
    }
    mixer::music::pause();
    // Paused music counts as not busy, unlike a channel of a paused mixer, which stays busy.
    EXPECT_FALSE(mixer::music::get_busy());
    mixer::music::unpause();
    mixer::music::fadeout(1234);
    // The fade takes 1.234 s, so the music is busy at 1.2 s and silent at 1.25 s.
    game_clock::sleep(1.2);
    EXPECT_TRUE(mixer::music::get_busy());
    game_clock::sleep(0.05);
    EXPECT_FALSE(mixer::music::get_busy());

    EXPECT_THROW(mixer::music::load({1, 2, 3}, "broken"), mixer::Error);
    // Playing again without another load shows that the failed one left the earlier track in
    // place.
    mixer::music::play(0);
    EXPECT_TRUE(mixer::music::get_busy()) << "a failed load keeps the track before";
    EXPECT_DOUBLE_EQ(mixer::music::get_volume(), 0.25);
    EXPECT_EQ(mixer::recorded().back().kind, mixer::Action::Kind::music_play);
    EXPECT_EQ(mixer::recorded().back().sound, "sfx/music/menu1.ogg");
}

TEST(RecordingMixer, decodes_wav_and_ogg_files_held_in_memory) {
    open_recording_mixer();
    auto wav = mixer::Sound::from_bytes(wav_file(tone(22050, 22050), 22050), "one second");
    EXPECT_DOUBLE_EQ(wav.get_length(), 1.0);
    // One second at 44100 Hz is 44100 frames with two values each.
    EXPECT_EQ(wav.samples().size(), 44100u * 2) << "resampled to the mixer's rate, in stereo";
    auto ogg = mixer::Sound::from_bytes(ogg_file(tone(22050), 44100));
    // The length is compared loosely here, with 10 ms to spare, while the WAV length must be
    // exact.
    EXPECT_NEAR(ogg.get_length(), 0.5, 0.01);

    // A long file can be decoded on a worker and turned into a sound on the main thread.
    std::vector<std::int16_t> decoded;
    // The format is fetched on the main thread and copied into the worker, which then decodes
    // without asking the mixer for it.
    std::thread worker([&, format = *mixer::get_init()] {
        decoded = mixer::decode_samples(ogg_file(tone(44100), 44100), format);
    });
    worker.join();
    // The decoded samples are already interleaved in the mixer's two channels, hence the 2.
    EXPECT_NEAR(mixer::Sound::from_samples(std::move(decoded), 2).get_length(), 1.0, 0.01);

    EXPECT_THROW(mixer::Sound::from_bytes(std::vector<std::uint8_t>(100, 7)), mixer::Error);
    EXPECT_THROW(mixer::Sound::from_bytes(std::vector<std::uint8_t>{}), mixer::Error);
    auto truncated = wav_file(tone(1000), 44100);
    // The format chunk's data covers bytes 20 to 35, so a cut at 30 breaks off inside it.
    truncated.resize(30);
    EXPECT_THROW(mixer::Sound::from_bytes(truncated), mixer::Error);
    mixer::quit();
    // The file itself is valid; it is the closed mixer that makes this throw.
    EXPECT_THROW(mixer::Sound::from_bytes(wav_file(tone(100), 44100)), mixer::Error) << "mixer not open";
}

// A long song is decoded in parts on several threads; joined, the parts must be the whole file's
// samples to the last bit, whether the mixer's rate and layout match the file's or not.
TEST(RecordingMixer, a_file_decoded_in_parts_joins_into_exactly_the_whole) {
    struct Case {
        int file_rate, mixer_rate, mixer_channels;
    };
    // Both files are encoded once and shared by the cases, which differ in the rate and layout
    // they decode into.
    const std::vector<std::uint8_t> at_44100 = ogg_file(tone(44100 * 3), 44100);
    const std::vector<std::uint8_t> at_22050 = ogg_file(tone(22050 * 3, 22050), 22050);
    for (const Case c : {Case{44100, 44100, 2}, Case{44100, 44100, 1}, Case{22050, 44100, 2},
                         Case{44100, 48000, 2}, Case{44100, 22050, 1}}) {
        const auto& bytes = c.file_rate == 44100 ? at_44100 : at_22050;
        const mixer::Format format{c.mixer_rate, -16, c.mixer_channels};
        const std::vector<std::int16_t> whole = mixer::decode_samples(bytes, format);
        // Any trouble in starting mid-file would show at a seam, so several cuts are tried, each
        // with its seams in different places.
        for (std::size_t count : {2u, 3u, 7u}) {
            std::vector<std::int16_t> joined;
            for (std::size_t i = 0; i < count; ++i) {
                auto part = mixer::decode_samples_part(bytes, format, i, count);
                ASSERT_TRUE(part) << c.file_rate << " Hz into " << c.mixer_rate << " Hz, part " << i << " of "
                                  << count;
                // Parts are appended in index order, as each holds the stretch that follows the
                // one before.
                joined.insert(joined.end(), part->begin(), part->end());
            }
            EXPECT_TRUE(joined == whole) << c.file_rate << " Hz into " << c.mixer_rate << " Hz x"
                                         << c.mixer_channels << ", " << count << " parts: " << joined.size()
                                         << " samples against " << whole.size();
        }
    }
    // What cannot be cut at a frame is left whole.
    const mixer::Format stereo{44100, -16, 2};
    EXPECT_FALSE(mixer::decode_samples_part(wav_file(tone(44100), 44100), stereo, 0, 2)) << "a WAV file";
    EXPECT_FALSE(mixer::decode_samples_part(ogg_file(tone(3), 44100), stereo, 0, 7)) << "fewer frames than parts";
    // Parts count from 0, so of two parts index 2 is out of range. That is an error, not the empty
    // answer given for a file that cannot be cut.
    EXPECT_THROW(mixer::decode_samples_part(at_44100, stereo, 2, 2), mixer::Error);
}

// The samples the game's sounds have always decoded to, pinned for the footstep of the sound
// forge: a faster decoder must not change one of them.
TEST(RecordingMixer, decodes_a_real_footstep_to_the_same_samples_in_every_layout) {
    // The path starts from the source directory, so the test does not depend on where it is run.
    std::ifstream in(std::filesystem::path(GRAVINDOR_SOURCE_DIR) / "tests/fixtures/sounds/step.ogg", std::ios::binary);
    const std::vector<std::uint8_t> step((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(step.empty());
    struct Case {
        int rate, channels;
        std::size_t samples;
        std::uint64_t fingerprint;
    };
    // The sample counts include every channel: 35280 in stereo is 17640 frames, or 0.4 s at 44100
    // Hz, and 38400 is the same 0.4 s at 48000 Hz.
    for (const Case c : {Case{44100, 2, 35280, 0xcb0872b27e30322dull}, Case{44100, 1, 17640, 0x4f8f04588b93a4fcull},
                         Case{22050, 1, 8820, 0xe95ca1b552c6ec8dull}, Case{48000, 2, 38400, 0x54c23bbae4bf4a2full}}) {
        const std::vector<std::int16_t> samples = mixer::decode_samples(step, {c.rate, -16, c.channels});
        std::uint64_t hash = 1469598103934665603ull;
        // Each step depends on the hash so far, so the order of samples matters as well as their
        // values. The cast keeps a negative sample to 16 bits: -1 enters as 0xffff and is not
        // sign-extended to 64.
        for (std::int16_t s : samples) hash = (hash ^ static_cast<std::uint16_t>(s)) * 1099511628211ull;
        EXPECT_EQ(samples.size(), c.samples) << c.rate << " Hz x" << c.channels;
        EXPECT_EQ(hash, c.fingerprint) << c.rate << " Hz x" << c.channels;
    }
}

TEST(SdlMixer, plays_sounds_on_channels_and_says_what_plays) {
    open_sdl_mixer();
    auto format = mixer::get_init();
    ASSERT_TRUE(format);
    EXPECT_EQ(format->frequency, 44100);
    EXPECT_EQ(format->size, -16);
    EXPECT_EQ(format->channels, 2);
    EXPECT_EQ(mixer::get_num_channels(), 8);

    auto sound = mixer::Sound::from_samples(tone(44100), 1, "tone");
    EXPECT_DOUBLE_EQ(sound.get_length(), 1.0);
    ASSERT_EQ(sound.samples().size(), 88200u);
    // Stereo samples alternate left and right, so 200 and 201 are the two sides of frame 100.
    EXPECT_EQ(sound.samples()[200], sound.samples()[201]) << "mono spread to both sides";

    auto ch = sound.play();
    ASSERT_TRUE(ch);
    EXPECT_TRUE(ch->get_busy());
    EXPECT_EQ(ch->get_sound(), sound);
    ch->set_volume(0.25, 0.75);
    // Panning is kept apart from the channel's own volume, which only the one-value form below
    // changes.
    EXPECT_DOUBLE_EQ(ch->get_volume(), 1.0);
    ch->set_volume(0.5);
    EXPECT_DOUBLE_EQ(ch->get_volume(), 0.5);
    ch->stop();
    EXPECT_FALSE(ch->get_busy());
    EXPECT_FALSE(ch->get_sound());

    auto wav = mixer::Sound::from_bytes(wav_file(tone(22050, 22050), 22050));
    EXPECT_DOUBLE_EQ(wav.get_length(), 1.0);
    auto ogg = mixer::Sound::from_bytes(ogg_file(tone(22050), 44100));
    EXPECT_NEAR(ogg.get_length(), 0.5, 0.01);
    EXPECT_THROW(mixer::Sound::from_bytes(std::vector<std::uint8_t>(64, 1)), mixer::Error);
}

TEST(SdlMixer, the_speech_reservation_outlives_a_restart) {
    open_sdl_mixer();
    check_reservation_survives_restart();
}

TEST(SdlMixer, music_streams_from_memory) {
    open_sdl_mixer();
    mixer::music::load(ogg_file(tone(44100 * 2), 44100), "track");
    // Looping without end keeps the track from running out while real time passes during the
    // checks.
    mixer::music::play(-1);
    EXPECT_TRUE(mixer::music::get_busy());
    mixer::music::pause();
    EXPECT_FALSE(mixer::music::get_busy());
    mixer::music::unpause();
    EXPECT_TRUE(mixer::music::get_busy());
    mixer::music::set_volume(0.25);
    EXPECT_DOUBLE_EQ(mixer::music::get_volume(), 0.25);
    EXPECT_THROW(mixer::music::load({0, 1, 2, 3}, "broken"), mixer::Error);
    // A failed load must not interrupt the track that is playing.
    EXPECT_TRUE(mixer::music::get_busy());
    mixer::music::stop();
    EXPECT_FALSE(mixer::music::get_busy());
    mixer::quit();
    EXPECT_FALSE(mixer::is_init());
    // Asking after quit must simply answer no.
    EXPECT_FALSE(mixer::music::get_busy());
}
