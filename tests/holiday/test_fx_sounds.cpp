// The holiday sounds made in code: the primitives' arithmetic, and the jingle's and the laughs'
// lengths, levels and shapes at the rates a mixer may open at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>

#include "audio/mixer.h"
#include "base/game_clock.h"
#include "base/pyrules.h"
#include "holiday/holiday_fx.h"

namespace {

using holiday_fx::Signal;

// Widens each sample to int before taking its size, so -32768 counts as 32768 instead of
// overflowing. An empty list gives 0, the same as silence.
int peak16(const std::vector<std::int16_t>& s) {
    int p = 0;
    for (auto v : s) p = std::max(p, std::abs(int(v)));
    return p;
}

// The range is half open, [from, to), and both ends must lie within the samples, since the
// iterators are not checked.
int peak16(const std::vector<std::int16_t>& s, size_t from, size_t to) {
    return peak16(std::vector<std::int16_t>(s.begin() + long(from), s.begin() + long(to)));
}

// The level of one frequency in a signal (a single bin of its transform, scaled to amplitude).
double level_at(const Signal& s, double hz, int sr) {
    // Turns the signal against a unit vector spinning at hz. What matches that frequency adds up,
    // and the rest cancels when the signal holds whole cycles of everything in it.
    std::complex<double> acc = 0;
    for (size_t i = 0; i < s.size(); ++i) acc += s[i] * std::polar(1.0, -2 * M_PI * hz * double(i) / sr);
    // A real tone splits its amplitude between the positive and the negative frequency, hence the
    // doubling. The signal must not be empty, because its size is the divisor.
    return 2 * std::abs(acc) / double(s.size());
}

TEST(FxPrimitives, sixteen_bit_samples_take_the_peak_and_truncate_toward_zero) {
    // The default level is 0.8 of full scale: 0.8 x 32767 is 26213.6, cut to 26213, and half of it
    // is 13106.8, cut to 13106. Rounding would give 26214 and 13107.
    EXPECT_EQ(holiday_fx::_samples({0.5, -1.0}), (std::vector<std::int16_t>{13106, -26213}));
    EXPECT_EQ(holiday_fx::_samples({0.0, 0.0, 0.0}), (std::vector<std::int16_t>{0, 0, 0})) << "silence stays silent";
    EXPECT_EQ(holiday_fx::_samples({2.0, -1.0}, 0.85), (std::vector<std::int16_t>{27851, -13925}));
    // A level of 3 would ask for 98301, which does not fit in 16 bits, so it is held at 32767.
    EXPECT_EQ(holiday_fx::_samples({1.0}, 3.0), (std::vector<std::int16_t>{32767})) << "never past full scale";
    EXPECT_THROW(holiday_fx::_samples({}), std::invalid_argument);
}

TEST(FxPrimitives, the_envelope_ramps_in_and_out_and_overlapping_ramps_multiply) {
    struct Case {
        std::size_t n;
        double attack, release;
        int sr;
        Signal want;
    };
    // Each ramp takes its seconds times the rate in samples, both ends included. In the second
    // case both ramps are 3 samples long, 0, 0.5, 1 and 1, 0.5, 0, and multiply to 0, 0.25, 0. A
    // ramp of no length still takes one sample: the attack's is 0 and the release's is 1, which is
    // why the third case starts silent yet ends at full level.
    const Case cases[] = {
        {4, 0.5, 0.5, 4, {0, 1, 1, 0}},
        {3, 0.75, 0.75, 4, {0, 0.25, 0}},
        {5, 0.0, 0.0, 4, {0, 1, 1, 1, 1}},
        {6, 0.75, 0.25, 4, {0, 0.5, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const Signal e = holiday_fx::_env(c.n, c.attack, c.release, c.sr);
        ASSERT_EQ(e.size(), c.want.size());
        for (size_t i = 0; i < e.size(); ++i) EXPECT_DOUBLE_EQ(e[i], c.want[i]) << c.n << " at " << i;
    }
    // An attack of 4 samples does not fit into 3, and below a release of 12 does not fit into 10.
    // Two ramps of exactly the whole length are still accepted.
    EXPECT_THROW(holiday_fx::_env(3, 1.0, 0.1, 4), std::invalid_argument);
    EXPECT_THROW(holiday_fx::_env(10, 0.1, 3.0, 4), std::invalid_argument);
    EXPECT_NO_THROW(holiday_fx::_env(4, 1.0, 1.0, 4));
}

TEST(FxPrimitives, a_vowel_holds_the_harmonics_below_5200_hz_of_its_lowest_pitch) {
    // With as many samples as the rate, the signal lasts one second, so each whole frequency
    // completes whole cycles and does not leak into the level measured at another.
    const int sr = 20000;
    // 1000 Hz: harmonics 1 to 5, the fifth at 5000 Hz; 1040 Hz: only 1 to 4 (5 x 1040 is 5200).
    const Signal at1000 = holiday_fx::_vowel(Signal(sr, 1000.0), {}, sr);
    const Signal at1040 = holiday_fx::_vowel(Signal(sr, 1040.0), {}, sr);
    // Without formants, harmonic k keeps a floor of 0.02 / k, so the fifth has an amplitude of
    // 0.004.
    EXPECT_NEAR(level_at(at1000, 5000, sr), 0.02 / 5, 1e-4);
    EXPECT_NEAR(level_at(at1000, 6000, sr), 0.0, 1e-4);
    EXPECT_NEAR(level_at(at1040, 4160, sr), 0.02 / 4, 1e-4);
    EXPECT_NEAR(level_at(at1040, 5200, sr), 0.0, 1e-4);
    // A formant lifts the harmonic under it far above the floor.
    const Signal sung = holiday_fx::_vowel(Signal(sr, 1000.0), {{3000, 200, 1.0}}, sr);
    EXPECT_GT(level_at(sung, 3000, sr), 50 * level_at(sung, 2000, sr));
    EXPECT_THROW(holiday_fx::_vowel({}, {}, sr), std::invalid_argument);
    // The lowest pitch decides how many harmonics there are, so it has to exist and be above zero.
    EXPECT_THROW(holiday_fx::_vowel({100.0, 0.0}, {}, sr), std::invalid_argument);
}

TEST(FxPrimitives, breath_noise_follows_its_seed_and_without_breath_the_seed_does_nothing) {
    const Signal f0(4000, 220.0);
    const std::vector<holiday_fx::Formant> fm = {{500, 100, 1.0}};
    EXPECT_EQ(holiday_fx::_vowel(f0, fm, 22050, 0.0, 1), holiday_fx::_vowel(f0, fm, 22050, 0.0, 2));
    const Signal a = holiday_fx::_vowel(f0, fm, 22050, 0.1, 1);
    EXPECT_EQ(a, holiday_fx::_vowel(f0, fm, 22050, 0.1, 1));
    const Signal b = holiday_fx::_vowel(f0, fm, 22050, 0.1, 2);
    const Signal clean = holiday_fx::_vowel(f0, fm, 22050);
    EXPECT_NE(a, b);
    // The two differ only by their noise, which is a tenth of the vowel's peak in size.
    double peak = 0, diff = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        peak = std::max(peak, std::abs(clean[i]));
        diff = std::max(diff, std::abs(a[i] - b[i]));
    }
    EXPECT_LT(diff, peak);
    // Two separate noises can stand on opposite sides of zero, so somewhere in the 4000 samples
    // their difference exceeds the size of one.
    EXPECT_GT(diff, 0.1 * peak);
}

TEST(FxSounds, the_jingle_lasts_five_point_seven_six_seconds_at_every_rate_and_peaks_at_point_eight) {
    struct Case {
        int sr;
        std::size_t frames;
    };
    // 5.76 s comes to a whole number of frames at each of these rates, for example 5.76 x 22050 =
    // 127008, so the count is compared exactly.
    for (const Case c : {Case{22050, 127008}, Case{44100, 254016}, Case{48000, 276480}}) {
        for (int which : {0, 1}) {
            const auto s = holiday_fx::_samples(holiday_fx::jingle_signal(which, c.sr));
            EXPECT_EQ(s.size(), c.frames) << c.sr << " jingle " << which;
            EXPECT_EQ(peak16(s), 26213) << c.sr << " jingle " << which;
            // It fades in from silence and out to silence.
            EXPECT_EQ(s.front(), 0);
            EXPECT_EQ(s.back(), 0);
        }
    }
}

TEST(FxSounds, the_two_phrases_differ_and_a_third_plays_the_first_tune_with_other_shakes) {
    const Signal j0 = holiday_fx::jingle_signal(0, 22050);
    const Signal j1 = holiday_fx::jingle_signal(1, 22050);
    const Signal j2 = holiday_fx::jingle_signal(2, 22050);
    EXPECT_EQ(j0, holiday_fx::jingle_signal(0, 22050)) << "the same every time";
    EXPECT_NE(j0, j1);
    EXPECT_NE(j0, j2);
    // The tune is the same in 0 and 2: its lowest note (C, 523.25 Hz, from 3.1 s) is there in both.
    auto slice = [](const Signal& s, double from, double to) {
        // Takes seconds at a fixed 22050 Hz and cuts the position down to a whole sample: 3.11 s
        // becomes sample 68575.
        return Signal(s.begin() + long(from * 22050), s.begin() + long(to * 22050));
    };
    const double c0 = level_at(slice(j0, 3.11, 3.5), 523.25, 22050);
    const double c2 = level_at(slice(j2, 3.11, 3.5), 523.25, 22050);
    // The shakes differ between the two and add a little of their own at this frequency, so the
    // levels are only close.
    EXPECT_NEAR(c2, c0, 0.15 * c0);
    EXPECT_LT(level_at(slice(j1, 3.11, 3.5), 523.25, 22050), 0.2 * c0) << "phrase 1 holds no C there";
}

TEST(FxSounds, ho_ho_ho_is_three_falling_syllables_each_quieter_with_silence_after) {
    struct Case {
        int sr;
        std::size_t syllable, gap;
    };
    // A syllable lasts 0.42 s and a gap 0.1 s, so the whole laugh is 3 x 0.52 = 1.56 s.
    for (const Case c : {Case{44100, 18522, 4410}, Case{48000, 20160, 4800}}) {
        const auto s = holiday_fx::_samples(holiday_fx::hohoho_signal(c.sr), 0.85);
        // The slices below are cut without a bounds check, so a wrong length has to stop the test
        // here.
        ASSERT_EQ(s.size(), 3 * (c.syllable + c.gap)) << c.sr;
        EXPECT_EQ(peak16(s), 27851);
        for (int i = 0; i < 3; ++i) {
            const size_t at = size_t(i) * (c.syllable + c.gap);
            // The peaks step down as 27851, 25066 and 22281. The margin of 2 covers the cut to
            // whole numbers.
            EXPECT_NEAR(peak16(s, at, at + c.syllable), 27851 * (1 - 0.1 * i), 2) << "syllable " << i;
            EXPECT_EQ(peak16(s, at + c.syllable, at + c.syllable + c.gap), 0) << "gap " << i;
        }
    }
}

TEST(FxSounds, the_cackle_runs_shriek_hehs_and_a_long_falling_cry_ending_in_its_release) {
    struct Case {
        int sr;
        std::size_t frames;
    };
    // The parts add up to 3.075 s, which is 147600 frames at 48000. At 44100 each 0.075 s gap is
    // 3307.5 frames and loses its half, so seven gaps bring 135607.5 down to 135604.
    for (const Case c : {Case{44100, 135604}, Case{48000, 147600}}) {
        const auto s = holiday_fx::_samples(holiday_fx::cackle_signal(c.sr), 0.85);
        EXPECT_EQ(s.size(), c.frames) << c.sr;
        EXPECT_EQ(peak16(s), 27851);
    }
    // The shriek (24255), its gap (2205), seven hehs (6615) each with a gap (3307), the cry (39690),
    // each within its own level before the whole is scaled to its peak.
    const Signal sig = holiday_fx::cackle_signal(44100);
    auto peak = [&](size_t from, size_t to) {
        double p = 0;
        for (size_t i = from; i < to; ++i) p = std::max(p, std::abs(sig[i]));
        return p;
    };
    EXPECT_LE(peak(0, 24255), 1.0);
    EXPECT_EQ(peak(24255, 24255 + 2205), 0.0);
    for (int k = 0; k < 7; ++k) {
        // The last heh, k = 6, starts at 26460 + 6 x 9922 = 85992 and has a level of 0.71.
        const size_t at = 24255 + 2205 + size_t(k) * (6615 + 3307);
        const double level = 0.95 - 0.04 * k;
        EXPECT_LE(peak(at, at + 6615), level + 1e-12) << "heh " << k;
        EXPECT_GT(peak(at, at + 6615), 0.8 * level) << "heh " << k;
        EXPECT_EQ(peak(at + 6615, at + 6615 + 3307), 0.0) << "gap after heh " << k;
    }
    const size_t cry = 135604 - 39690;
    EXPECT_LE(peak(cry, sig.size()), 0.9 + 1e-12);
    EXPECT_GT(peak(sig.size() - 8000, sig.size() - 4000), 0.0) << "the release still sounds near the end";
}

TEST(FxSounds, the_mixer_gets_the_sound_at_its_own_rate_with_every_channel_alike) {
    game_clock::use_virtual_clock();
    EXPECT_EQ(holiday_fx::_rate(), 44100) << "a closed mixer";
    mixer::use_recording_mixer();
    // A rate other than the 44100 of a closed mixer shows that the rate is really read from the
    // mixer.
    mixer::init(48000, -16, 2, 2048);
    EXPECT_EQ(holiday_fx::_rate(), 48000);
    const mixer::Sound ho = holiday_fx::make_hohoho();
    const auto samples = ho.samples();
    // 74880 frames is 1.56 s at 48000, and each frame holds one sample for the left and one for
    // the right.
    ASSERT_EQ(samples.size(), 2u * 74880u);
    for (size_t i = 0; i < samples.size(); i += 2) ASSERT_EQ(samples[i], samples[i + 1]) << "frame " << i / 2;
    EXPECT_NEAR(ho.get_length(), 1.56, 1e-9);
    mixer::quit();
}

// What numpy makes of the same recipes (fx_peer.py): name to the CRC-32 of its bytes.
std::map<std::string, uint32_t> peer(int rate) {
    const std::string cmd = "/usr/bin/python3 " GRAVINDOR_SOURCE_DIR "/tests/holiday/fx_peer.py " + std::to_string(rate);
    std::string out;
    // If the command cannot be started, the output stays empty and so does the map, which the
    // caller notices by its size.
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        EXPECT_EQ(::pclose(p), 0) << cmd;
    }
    std::map<std::string, uint32_t> crc;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        uint32_t value = 0;
        // Expects a name and a decimal number. A line that does not read that way is passed over,
        // and a repeated name keeps its last value.
        if (words >> name >> value) crc[name] = value;
    }
    return crc;
}

uint32_t crc_of(const std::vector<std::int16_t>& s) {
    // Covers the raw bytes in the machine's own order, two to a sample, so the peer has to
    // checksum the same layout.
    return py::crc32(std::string_view(reinterpret_cast<const char*>(s.data()), s.size() * 2));
}

TEST(FxSounds, every_sound_and_the_snow_come_out_sample_for_sample_as_numpy_makes_them) {
    const int sr = 22050;
    const auto want = peer(sr);
    // Has to stop the test on a short list, because at() below throws for a missing name.
    ASSERT_EQ(want.size(), 6u) << "the numpy peer ran";
    // A checksum allows no tolerance: one sample off by one fails it. Even reordering the
    // floating-point sums in the synthesis can do that.
    EXPECT_EQ(crc_of(holiday_fx::_samples(holiday_fx::jingle_signal(0, sr))), want.at("jingle0"));
    EXPECT_EQ(crc_of(holiday_fx::_samples(holiday_fx::jingle_signal(1, sr))), want.at("jingle1"));
    EXPECT_EQ(crc_of(holiday_fx::_samples(holiday_fx::jingle_signal(2, sr))), want.at("jingle2"));
    EXPECT_EQ(crc_of(holiday_fx::_samples(holiday_fx::hohoho_signal(sr), 0.85)), want.at("ho"));
    EXPECT_EQ(crc_of(holiday_fx::_samples(holiday_fx::cackle_signal(sr), 0.85)), want.at("cackle"));
    const auto snow = holiday_fx::noise_image("snow", 256, 3);
    EXPECT_EQ(py::crc32(std::string_view(reinterpret_cast<const char*>(snow.data()), snow.size())), want.at("snow"));
}

TEST(FxWeather, both_textures_are_white_tiling_and_no_more_opaque_than_their_recipe) {
    struct Case {
        const char* kind;
        int top;
    };
    for (const Case c : {Case{"snow", 230}, Case{"mist", 150}, Case{"fog", 150}}) {
        SCOPED_TRACE(c.kind);
        const auto px = holiday_fx::noise_image(c.kind, 128, 5);
        EXPECT_EQ(px, holiday_fx::noise_image(c.kind, 128, 5)) << "byte for byte the same";
        int top = 0, clear = 0;
        // Four bytes make a pixel, with the alpha last.
        for (size_t i = 0; i < px.size(); i += 4) {
            ASSERT_TRUE(px[i] == 255 && px[i + 1] == 255 && px[i + 2] == 255);
            top = std::max<int>(top, px[i + 3]);
            clear += px[i + 3] == 0;
        }
        EXPECT_LE(top, c.top);
        // The bound is whole-number arithmetic: above 207 for snow and above 135 for mist, so a
        // texture that is far too faint fails as well.
        EXPECT_GT(top, c.top * 9 / 10);
        EXPECT_GT(clear, 128 * 128 / 5) << "mostly see-through";
        // Across the wrap the alpha changes no more than between neighbours inside.
        auto a = [&](int x, int y) { return int(px[size_t(y * 128 + x) * 4 + 3]); };
        // Sums the alpha steps between the last and the first column, and between two columns in
        // the middle. The added 512 allows 4 per row, so a very smooth middle does not make the
        // limit impossibly tight.
        long seam = 0, inner = 0;
        for (int y = 0; y < 128; ++y) seam += std::abs(a(0, y) - a(127, y)), inner += std::abs(a(63, y) - a(64, y));
        EXPECT_LT(seam, 3 * inner + 128 * 4);
    }
    EXPECT_EQ(holiday_fx::noise_image("fog", 64, 2), holiday_fx::noise_image("mist", 64, 2)) << "any kind but snow is mist";
}

}  // namespace
