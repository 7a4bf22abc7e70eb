// Mono conversion, the muffling filter (a box average run twice) and the WAV image. Pure
// functions, safe on any thread.

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "audio3d/audio3d.h"
#include "base/pyrules.h"

namespace audio3d {

namespace {

// One pass of the box: y[i] = floor((x[i-h] + ... + x[i+h-1]) / width), the window cut at the ends.
std::vector<std::int32_t> box(const std::vector<std::int32_t>& x, int width) {
    // Example with x = 10, 20, 30, 40 and width 4: h is 2 and sums is 0, 10, 30, 60, 100. For i =
    // 0 the window is 10 + 20, and 30 / 4 gives 7; for i = 2 it is all four, and 100 / 4 gives 25.
    // A cut window is still divided by the full width, so the ends come out quieter.
    const std::int64_t n = static_cast<std::int64_t>(x.size());
    const std::int64_t h = width / 2;
    // sums[k] is the total of the first k samples, so a window costs one subtraction whatever its
    // width. The totals need 64 bits, as some 65,536 full-scale samples already fill 32.
    std::vector<std::int64_t> sums(x.size() + 1, 0);
    for (std::size_t k = 0; k < x.size(); ++k) sums[k + 1] = sums[k] + x[k];
    std::vector<std::int32_t> y(x.size());
    for (std::int64_t i = 0; i < n; ++i) {
        std::int64_t lo = std::max<std::int64_t>(0, i - h);
        std::int64_t hi = std::min<std::int64_t>(n, i + h);
        y[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(py::floordiv(sums[hi] - sums[lo], width));
    }
    return y;
}

std::int16_t clip16(std::int32_t v) {
    // A bare cast would wrap 40000 to -25536; clamping first gives 32767.
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    // WAV numbers are stored low byte first, so 0x1234 becomes 34 12 on any host.
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<std::int16_t> to_mono(std::span<const std::int16_t> raw, int channels) {
    if (channels < 1) throw std::invalid_argument("a sound needs at least one channel");
    if (channels == 1) return {raw.begin(), raw.end()};
    const std::size_t c = static_cast<std::size_t>(channels);
    if (raw.size() % c != 0)
        throw std::invalid_argument(std::to_string(raw.size()) + " samples are not whole frames of " +
                                    std::to_string(channels) + " channels");
    std::vector<std::int16_t> mono(raw.size() / c);
    for (std::size_t f = 0; f < mono.size(); ++f) {
        std::int32_t sum = 0;
        // For a stereo frame of 3 and -6 the sum is -3 and the result -1, where box, which floors,
        // would give -2.
        for (std::size_t k = 0; k < c; ++k) sum += raw[f * c + k];
        // Truncated toward zero, as the mixer's own mixing down does.
        mono[f] = static_cast<std::int16_t>(sum / channels);
    }
    return mono;
}

std::vector<std::int16_t> lowpass(std::span<const std::int16_t> mono, int width, int passes) {
    return lowpass_blocks(mono, width, passes);
}

std::vector<std::int16_t> lowpass_blocks(std::span<const std::int16_t> mono, int width, int passes,
                                         std::size_t block) {
    if (width < 1) throw std::invalid_argument("the box must be at least one sample wide");
    // A block of 0 would never advance the loop below.
    block = std::max<std::size_t>(1, block);
    const std::size_t n = mono.size();
    const std::vector<std::int32_t> all(mono.begin(), mono.end());
    std::vector<std::int16_t> out(n);
    // Each pass reaches width / 2 samples back, so a margin wider than every pass together keeps a
    // block's own cut ends from reaching the samples it stores.
    const std::size_t pad =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(std::max(passes, 0)) + 2;
    for (std::size_t start = 0; start < n; start += block) {
        const std::size_t end = std::min(n, start + block);
        // Example with width 8, 2 passes and blocks of 100: pad is 18, so the second block filters
        // samples 82 to 217 and stores only 100 to 199. The comparison keeps the unsigned
        // subtraction from wrapping near the start.
        const std::size_t lo = start > pad ? start - pad : 0;
        const std::size_t hi = std::min(n, end + pad);
        std::vector<std::int32_t> seg(all.begin() + static_cast<std::ptrdiff_t>(lo),
                                      all.begin() + static_cast<std::ptrdiff_t>(hi));
        // With zero or negative passes the samples come out unchanged.
        for (int p = 0; p < passes; ++p) seg = box(seg, width);
        for (std::size_t i = start; i < end; ++i) out[i] = clip16(seg[i - lo]);
    }
    return out;
}

std::vector<std::uint8_t> wav_bytes(std::span<const std::int16_t> mono, int freq) {
    const std::uint32_t data_len = static_cast<std::uint32_t>(mono.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + data_len);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // This size counts everything after the first 8 bytes. Three samples give data_len 6, a size
    // of 42 and an image of 50 bytes.
    put32(out, 36 + data_len);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    // Format 1 is plain PCM, followed by one channel, the sample rate, the bytes per second, the 2
    // bytes of a frame and the 16 bits of a sample.
    put16(out, 1);
    put16(out, 1);
    put32(out, static_cast<std::uint32_t>(freq));
    put32(out, static_cast<std::uint32_t>(freq) * 2);
    put16(out, 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, data_len);
    for (std::int16_t s : mono) put16(out, static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace audio3d
