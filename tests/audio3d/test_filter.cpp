// Mono conversion, the muffling filter and the WAV image, on the worked numbers.

#include <gtest/gtest.h>

#include <cstring>

#include "audio3d/audio3d.h"

namespace {

using audio3d::lowpass;
using audio3d::lowpass_blocks;
using audio3d::to_mono;
using audio3d::wav_bytes;
using Samples = std::vector<std::int16_t>;

// Checks the sample arithmetic behind placed sounds as plain functions, with no sound device.
// Frames are averaged to mono, a box filter run in passes takes off the highs, and the result is
// wrapped in a WAV image. Expected values are exact, so a change in rounding or in the filter's
// window fails here.
TEST(ToMono, takes_each_frames_mean_truncated_toward_zero) {
    struct Case {
        Samples raw;
        int channels;
        Samples mono;
    };
    // -1 and 0 average to -0.5 and give 0, where flooring would give -1. The pairs at both
    // extremes need a sum wider than 16 bits.
    for (const Case& c :
         {Case{{1, 0, -1, 0, -3, 0, 32767, 32767, -32768, -32768, 3, 4}, 2, {0, 0, -1, 32767, -32768, 3}},
          Case{{1, 1, 2}, 3, {1}}, Case{{5, -7, 9}, 1, {5, -7, 9}}, Case{{}, 2, {}}, Case{{}, 1, {}}}) {
        EXPECT_EQ(to_mono(c.raw, c.channels), c.mono) << c.channels << " channels";
    }
}

TEST(ToMono, refuses_samples_that_are_not_whole_frames) {
    EXPECT_THROW(to_mono(Samples{1, 2, 3}, 2), std::invalid_argument);
    EXPECT_THROW(to_mono(Samples{1, 2}, 0), std::invalid_argument);
}

TEST(Lowpass, fades_a_constant_toward_both_ends_the_start_more_than_the_end) {
    Samples out = lowpass(Samples(40, 1000));
    ASSERT_EQ(out.size(), 40u);
    // At sample 0 the window of 12 covers 6 real samples, so the first pass gives 500. The second
    // sums 500, 583, 666, 750, 833 and 916 to 4248, and a twelfth is 354. The last sample's window
    // covers 7, hence 479.
    EXPECT_EQ(Samples(out.begin(), out.begin() + 13),
              (Samples{354, 437, 520, 604, 687, 770, 854, 895, 930, 958, 979, 993, 1000}));
    EXPECT_EQ(Samples(out.end() - 6, out.end()), (Samples{895, 812, 729, 645, 562, 479}));
}

TEST(Lowpass, one_pass_floors_so_a_lone_negative_sample_spreads_over_seven) {
    Samples in(20, 0);
    in[0] = -1;
    Samples out = lowpass(in, 12, 1);
    // -1 / 12 floors to -1, and the window reaches six samples back, so outputs 0 to 6 see it.
    EXPECT_EQ(Samples(out.begin(), out.begin() + 8), (Samples{-1, -1, -1, -1, -1, -1, -1, 0}));
    for (std::size_t i = 7; i < out.size(); ++i) EXPECT_EQ(out[i], 0) << i;
}

TEST(Lowpass, no_passes_keep_the_samples_and_a_box_one_wide_is_silence) {
    Samples in{3, -4, 5, 100};
    EXPECT_EQ(lowpass(in, 12, 0), in);
    // A width of one does not mean unfiltered; zero passes does.
    EXPECT_EQ(lowpass(in, 1, 1), (Samples{0, 0, 0, 0}));
    EXPECT_EQ(lowpass(Samples{}), Samples{});
}

TEST(Lowpass, gives_the_same_samples_whatever_the_block_size) {
    Samples in(5000);
    std::uint32_t r = 9;
    for (auto& s : in) {
        r = r * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(static_cast<std::int32_t>(r >> 16) - 32768);
    }
    Samples whole = lowpass(in);
    // Windows cross block edges, so blocks smaller than the window and larger than the input must
    // agree.
    for (std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, std::size_t{1} << 20})
        EXPECT_EQ(lowpass_blocks(in, 12, 2, block), whole) << "block " << block;
}

std::uint32_t field32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened to unsigned first, since shifting 128 or more by 24 would overflow
    // an int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(WavBytes, writes_a_mono_16_bit_header_and_the_samples_unchanged) {
    std::vector<std::uint8_t> wav = wav_bytes(Samples{1, -2, 3, -32768}, 44100);
    ASSERT_EQ(wav.size(), 52u);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    // The size field leaves out its own first 8 bytes: 44 + 8 - 8 = 44.
    EXPECT_EQ(field32(wav, 4), 44u);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(field32(wav, 16), 16u);
    EXPECT_EQ(wav[20] | wav[21] << 8, 1);
    EXPECT_EQ(wav[22] | wav[23] << 8, 1);
    EXPECT_EQ(field32(wav, 24), 44100u);
    EXPECT_EQ(field32(wav, 28), 88200u);
    EXPECT_EQ(wav[32] | wav[33] << 8, 2);
    EXPECT_EQ(wav[34] | wav[35] << 8, 16);
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    EXPECT_EQ(field32(wav, 40), 8u);
    EXPECT_EQ((std::vector<std::uint8_t>(wav.begin() + 44, wav.end())),
              (std::vector<std::uint8_t>{1, 0, 0xfe, 0xff, 3, 0, 0, 0x80}));

    std::vector<std::uint8_t> empty = wav_bytes(Samples{}, 22050);
    ASSERT_EQ(empty.size(), 44u);
    EXPECT_EQ(field32(empty, 4), 36u);
    EXPECT_EQ(field32(empty, 40), 0u);
}

}  // namespace
