#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/sfx/sfx_fixture.h"
#include "tools/sfxforge/analysis.h"

namespace an = sfxforge::analysis;

namespace {

std::vector<double> profile(const sfxtest::Decoded& d) {
    return an::band_profile(d.mono(), static_cast<int>(d.rate));
}

}  // namespace

TEST(SoundQuality, footstep_surfaces_differ_clearly_and_their_variants_a_little) {
    const auto surfaces = sfxtest::footstep_surfaces();
    std::vector<std::string> all;
    for (const auto& [name, paths] : surfaces) all.insert(all.end(), paths.begin(), paths.end());
    const auto decoded = sfxtest::decode_members(all);
    ASSERT_EQ(decoded.size(), all.size());

    std::map<std::string, std::vector<double>> mean;
    std::map<std::string, std::vector<std::vector<double>>> variants;
    for (const auto& [name, paths] : surfaces) {
        for (const auto& p : paths) variants[name].push_back(profile(decoded.at(p)));
        mean[name] = an::mean_profile(variants[name]);
    }
    for (auto a = mean.begin(); a != mean.end(); ++a) {
        for (auto b = std::next(a); b != mean.end(); ++b) {
            EXPECT_GE(an::profile_distance(a->second, b->second), an::kDistinctSpectrumDb)
                << a->first << " and " << b->first << " steps sound alike";
        }
    }
    for (const auto& [name, profiles] : variants) {
        for (size_t i = 0; i < profiles.size(); ++i) {
            // Each step belongs audibly to its own surface...
            double own = an::profile_distance(profiles[i], mean[name]);
            for (const auto& [other, m] : mean) {
                if (other != name) {
                    EXPECT_LT(own, an::profile_distance(profiles[i], m))
                        << name << " " << i + 1 << " sounds like " << other;
                }
            }
            // ...and is not a copy of another step of it.
            for (size_t j = i + 1; j < profiles.size(); ++j)
                EXPECT_GT(an::profile_distance(profiles[i], profiles[j]), 0.2)
                    << name << " " << i + 1 << "/" << j + 1;
        }
    }
}

TEST(SoundQuality, interface_cues_are_short_levelled_and_unlike_one_another) {
    const auto cues = sfxtest::interface_cues();
    const auto decoded = sfxtest::decode_members(cues);
    ASSERT_EQ(decoded.size(), cues.size());
    std::map<std::string, std::vector<double>> profiles;
    for (const auto& [path, d] : decoded) {
        SCOPED_TRACE(path);
        EXPECT_LT(d.seconds(), 1.0);
        // Loud enough to hear at a menu's 0.05 volume, never startling at full volume.
        const double loud = an::loudness(d.samples, d.channels, static_cast<int>(d.rate));
        EXPECT_GE(loud, 0.07);
        EXPECT_LE(loud, 0.22);
        profiles[path] = profile(d);
    }
    for (auto a = profiles.begin(); a != profiles.end(); ++a)
        for (auto b = std::next(a); b != profiles.end(); ++b)
            EXPECT_GE(an::profile_distance(a->second, b->second), an::kDistinctSpectrumDb)
                << a->first << " and " << b->first << " sound alike";
}

TEST(SoundQuality, every_sound_peaks_within_range) {
    std::vector<std::string> sounds;
    for (const auto& p : sfxtest::table_paths())
        if (!p.starts_with("sfx/music/")) sounds.push_back(p);
    const auto decoded = sfxtest::decode_members(sounds);
    ASSERT_EQ(decoded.size(), sounds.size());
    for (const auto& [path, d] : decoded) {
        const double peak = an::peak(d.samples);
        EXPECT_GE(peak, 0.15) << path << " is too quiet";
        EXPECT_LE(peak, 0.95) << path << " comes near clipping";
    }
}

TEST(SoundQuality, ambient_loops_join_without_a_jump) {
    const auto loops = sfxtest::ambient_loops();
    const auto decoded = sfxtest::decode_members(loops);
    ASSERT_EQ(decoded.size(), loops.size());
    for (const auto& [path, d] : decoded) {
        const auto s = an::seam(d.samples, d.channels, static_cast<int>(d.rate));
        EXPECT_TRUE(s.joined()) << path << ": step " << s.step << " where " << s.allowed
                                << " is allowed, level " << s.level_db << " dB";
    }
}

// The position cues repeat with a pause between plays, so each must begin and end in
// silence. The cue for a thing to the south must be told from its northern twin (another
// spectrum), yet be recognisably the same thing: its rhythm of events matches its twin's
// better than any other thing's.
TEST(SoundQuality, position_cues_start_and_end_silent_and_pair_with_their_twin) {
    std::vector<std::string> all;
    for (const auto& [below, above] : sfxtest::position_pairs()) {
        all.push_back(below);
        all.push_back(above);
    }
    const auto decoded = sfxtest::decode_members(all);
    ASSERT_EQ(decoded.size(), all.size());
    // Rendered, they begin and end at zero; the codec leaves a trace of noise there.
    for (const auto& [path, d] : decoded) {
        EXPECT_LE(std::abs(d.samples.front()), 0.02) << path;
        EXPECT_LE(std::abs(d.samples.back()), 0.02) << path;
    }
    auto contour = [&](const std::string& p) { return an::envelope(decoded.at(p).mono(), 44100); };
    const auto pairs = sfxtest::position_pairs();
    for (const auto& [below, above] : pairs) {
        EXPECT_GE(an::profile_distance(profile(decoded.at(above)), profile(decoded.at(below))), 2.0)
            << above << " cannot be told from " << below;
        const double twin = an::envelope_similarity(contour(above), contour(below));
        EXPECT_GE(twin, 0.8) << above << " does not follow " << below;
        for (const auto& [other, unused] : pairs) {
            if (other != below) {
                EXPECT_GT(twin, an::envelope_similarity(contour(above), contour(other)))
                    << above << " sounds like " << other;
            }
        }
    }
}

// Vorbis codes the difference between the two channels coarsely and the two ends of a file
// separately, so a track's seam is judged on its mid signal, which it codes closely.
TEST(SoundQuality, music_tracks_last_one_to_two_minutes_and_loop_cleanly) {
    const auto tracks = sfxtest::music_tracks();
    const auto decoded = sfxtest::decode_members(tracks);
    ASSERT_EQ(decoded.size(), tracks.size());
    for (const auto& [path, d] : decoded) {
        SCOPED_TRACE(path);
        EXPECT_EQ(d.channels, 2);
        EXPECT_GE(d.seconds(), 60.0);
        EXPECT_LE(d.seconds(), 120.0);
        EXPECT_LE(an::peak(d.samples), 0.98);
        const auto s = an::seam(d.mono(), 1, static_cast<int>(d.rate));
        EXPECT_TRUE(s.waveform_joined()) << "step " << s.step << " where " << s.allowed << " is allowed";
    }
}

namespace {

// The RMS of a mono sound over [from, to) seconds.
double rms_between(const std::vector<float>& mono, double from, double to) {
    const size_t a = static_cast<size_t>(std::max(0.0, from) * 44100);
    const size_t b = std::min(mono.size(), static_cast<size_t>(to * 44100));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(mono[i]) * mono[i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
}

// When a sound first rises to a tenth of its own peak, in seconds.
double onset(const std::vector<float>& mono) {
    const double threshold = 0.1 * an::peak(mono);
    for (size_t i = 0; i < mono.size(); ++i)
        if (std::abs(mono[i]) >= threshold) return static_cast<double>(i) / 44100;
    return -1;
}

}  // namespace

// A minstrel thanks the listeners when a song is over, so a song is a whole piece that ends,
// not a loop cut off in the middle of a bar.
TEST(SoundQuality, songs_last_45_to_90_seconds_and_die_away_to_silence) {
    const auto songs = sfxtest::songs();
    const auto decoded = sfxtest::decode_members(songs);
    ASSERT_EQ(decoded.size(), songs.size());
    for (const auto& [path, d] : decoded) {
        SCOPED_TRACE(path);
        EXPECT_GE(d.seconds(), 45.0);
        EXPECT_LE(d.seconds(), 90.0);
        const double peak = an::peak(d.samples);
        EXPECT_GE(peak, 0.3);
        EXPECT_LE(peak, 0.95);
        const auto mono = d.mono();
        const double body = rms_between(mono, 0, d.seconds());
        EXPECT_LE(std::abs(mono.front()), 0.02);
        EXPECT_LE(rms_between(mono, d.seconds() - 0.1, d.seconds()), 0.01 * body) << "the song is cut off";
        EXPECT_GE(rms_between(mono, 0, 0.5), 0.3 * body) << "the song does not begin at once";
    }
}

// The game starts every stem of a concert in the same instant and counts the song as over
// when the longest ends, so stems of unequal length or a stem that comes in late would play
// out of step with the others.
TEST(SoundQuality, stems_of_a_concert_are_one_length_and_start_together) {
    for (const auto& [concert, stems] : sfxtest::concert_stems()) {
        SCOPED_TRACE(concert);
        const auto decoded = sfxtest::decode_members(stems);
        ASSERT_EQ(decoded.size(), stems.size());
        const size_t frames = decoded.begin()->second.samples.size() / decoded.begin()->second.channels;
        const double first = onset(decoded.begin()->second.mono());
        for (const auto& [path, d] : decoded) {
            SCOPED_TRACE(path);
            EXPECT_EQ(d.samples.size() / d.channels, frames);
            EXPECT_GE(an::peak(d.samples), 0.15) << "the stem is too quiet";
            EXPECT_LE(an::peak(d.samples), 0.95);
            EXPECT_NEAR(onset(d.mono()), first, 0.05);
            EXPECT_GE(d.seconds(), 45.0);
            EXPECT_LE(d.seconds(), 90.0);
        }
    }
}
