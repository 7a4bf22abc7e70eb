// Speech audio conversion for the speech engine's worker: WAV bytes in memory to mono samples and
// back, and the frequency-domain change of sample rate that takes a voice's line to the mixer's
// rate without the metallic mirror image a quick conversion leaves above the voice.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace voice {

// Bytes that are no usable PCM WAV file, a rate of 0, or a conversion to no samples.
class WavError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Samples {
    std::vector<float> x;  // mono, full scale -1.0 to 1.0
    int rate = 0;
};

// A PCM WAV file of any channel count, 16-bit signed or 8-bit unsigned, as mono samples (the
// channels of a frame averaged) and its frame rate.
Samples read_wav(std::span<const std::uint8_t> data);
// A mono 16-bit PCM WAV file (44-byte header) of the samples, clipped, fractions dropped.
std::vector<std::uint8_t> write_wav(std::span<const float> x, int rate);
// The line at `rate`: one forward transform over the whole line and one inverse transform of the
// new length, rounded half to even. The very bytes that came in when the rate already matches or
// there are no frames.
std::vector<std::uint8_t> to_rate(std::span<const std::uint8_t> data, int rate);

}  // namespace voice
