// Speech audio conversion: reading and writing WAV bytes, and the change of rate in the frequency
// domain, on lengths whose transforms take kissfft's direct way and lengths that need Bluestein's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "speech/voice_resample.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A PCM WAV file of raw frame bytes.
Bytes wav_of(const std::vector<std::uint8_t>& frames, int rate, int channels, int bits) {
    Bytes b;
    auto u16 = [&](unsigned v) {
        b.push_back(v & 0xff);
        b.push_back((v >> 8) & 0xff);
    };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    u32(36 + static_cast<std::uint32_t>(frames.size()));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * bits / 8);
    u16(channels * bits / 8);
    u16(bits);
    tag("data");
    u32(static_cast<std::uint32_t>(frames.size()));
    b.insert(b.end(), frames.begin(), frames.end());
    return b;
}

Bytes wav16(const std::vector<std::int16_t>& samples, int rate, int channels = 1) {
    std::vector<std::uint8_t> frames;
    for (std::int16_t s : samples) {
        frames.push_back(static_cast<std::uint16_t>(s) & 0xff);
        frames.push_back(static_cast<std::uint16_t>(s) >> 8);
    }
    return wav_of(frames, rate, channels, 16);
}

std::vector<std::int16_t> samples_of(const Bytes& wav) {
    std::vector<std::int16_t> out;
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2)
        out.push_back(static_cast<std::int16_t>(wav[i] | (wav[i + 1] << 8)));
    return out;
}

std::vector<std::int16_t> sine(std::size_t n, double cycles_per_sample, double amplitude) {
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] =
            static_cast<std::int16_t>(amplitude * std::sin(2 * std::numbers::pi * cycles_per_sample * i));
    return out;
}

TEST(Resample, new_lengths_round_half_to_even) {
    struct Case {
        std::size_t from;
        int source_rate;
        std::size_t to;
    };
    for (Case c : {Case{80, 16000, 220}, Case{240, 16000, 662}, Case{16001, 16000, 44103},
                   Case{22050, 22050, 44100}, Case{1, 22050, 2}}) {
        Bytes out = voice::to_rate(wav16(std::vector<std::int16_t>(c.from, 100), c.source_rate), 44100);
        voice::Samples read = voice::read_wav(out);
        EXPECT_EQ(read.x.size(), c.to) << c.from;
        EXPECT_EQ(read.rate, 44100);
        EXPECT_EQ(out.size(), 44 + 2 * c.to);
    }
}

TEST(Resample, a_line_already_at_the_rate_or_without_frames_comes_back_as_the_same_bytes) {
    Bytes stereo = wav16({1, 2, 3, 4}, 44100, 2);
    Bytes eight = wav_of({0, 128, 255}, 44100, 1, 8);
    Bytes empty = wav16({}, 22050);
    EXPECT_EQ(voice::to_rate(stereo, 44100), stereo);
    EXPECT_EQ(voice::to_rate(eight, 44100), eight);
    EXPECT_EQ(voice::to_rate(empty, 44100), empty);
}

TEST(Resample, reading_and_writing_keep_the_sample_values_of_the_format) {
    voice::Samples s16 = voice::read_wav(wav16({-32768, 32767, 0}, 8000));
    EXPECT_EQ(s16.x, (std::vector<float>{-1.0f, 0.999969482421875f, 0.0f}));
    voice::Samples s8 = voice::read_wav(wav_of({0, 128, 255}, 8000, 1, 8));
    EXPECT_EQ(s8.x, (std::vector<float>{-1.0f, 0.0f, 0.9921875f}));
    // A stereo frame is the mean of its two sides.
    EXPECT_EQ(voice::read_wav(wav16({1000, 3000}, 8000, 2)).x, (std::vector<float>{2000 / 32768.0f}));

    std::vector<float> values = {1.0f, -1.0f, 1.5f, 0.99999f, -0.00001f, -2.0f};
    EXPECT_EQ(samples_of(voice::write_wav(values, 8000)),
              (std::vector<std::int16_t>{32767, -32767, 32767, 32766, 0, -32767}));
}

TEST(Resample, unusable_bytes_fail) {
    EXPECT_THROW(voice::read_wav(Bytes{'R', 'I', 'F', 'F'}), voice::WavError);
    Bytes not_pcm = wav16({1, 2}, 8000);
    not_pcm[20] = 3;  // IEEE float
    EXPECT_THROW(voice::read_wav(not_pcm), voice::WavError);
    EXPECT_THROW(voice::read_wav(wav16({1, 2}, 0)), voice::WavError);
    EXPECT_THROW(voice::read_wav(wav_of({1, 2, 3}, 8000, 1, 24)), voice::WavError);
}

// A tone with a whole number of cycles in the line comes out as the same tone at the new rate:
// same frequency, same level, nothing above the source's top.
TEST(Resample, a_tone_keeps_its_frequency_and_level) {
    struct Case {
        std::size_t length;
        int source_rate;
        double cycles;
    };
    // 22050 to 44100 takes the direct transforms both ways; 16001 (a prime) to 44103 takes
    // Bluestein's on odd lengths, 16002 to 44106 on the halves of even ones, 80307 to 160614 on
    // the same length both ways.
    for (Case c : {Case{22050, 22050, 440}, Case{16001, 16000, 500}, Case{16002, 16000, 500},
                   Case{80307, 22050, 3000}}) {
        Bytes out = voice::to_rate(wav16(sine(c.length, c.cycles / c.length, 16000), c.source_rate), 44100);
        std::vector<std::int16_t> y = samples_of(out);
        double worst = 0;
        for (std::size_t i = 0; i < y.size(); ++i) {
            double ideal = 16000 * std::sin(2 * std::numbers::pi * c.cycles * i / y.size());
            worst = std::max(worst, std::fabs(y[i] - ideal));
        }
        EXPECT_LT(worst, 4.0) << c.length;
    }
}

TEST(Resample, overshoot_after_the_conversion_is_clipped) {
    // A full-scale square wave rings past full scale when its spectrum is cut.
    std::vector<std::int16_t> square(4410);
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 ? 32767 : -32768;
    std::vector<std::int16_t> y = samples_of(voice::to_rate(wav16(square, 44100), 22050));
    EXPECT_EQ(*std::max_element(y.begin(), y.end()), 32767);
    EXPECT_EQ(*std::min_element(y.begin(), y.end()), -32767);
}

}  // namespace
