/*
 * Turns a WAV or OGG Vorbis file held in memory into interleaved 16-bit samples at a requested
 * rate and channel count, whole or as one part of several. The first twelve bytes pick the path: a
 * RIFF/WAVE file goes through a chunk walk and one of two sample readers, other input goes to
 * libvorbisfile through memory callbacks. Both paths fill a Pcm, which convert lays out, resamples
 * and rounds. Parts are cut in output frames and use the same position arithmetic as the whole, so
 * that they join without a seam. Between calls only one constant lookup table is kept.
 */
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#include "audio/mixer_backend.h"

namespace mixer::detail {

namespace {

// Decoded audio before conversion, interleaved frames of `channels` samples. 16-bit sources
// (Vorbis, 16-bit WAV) keep their integers; the other WAV encodings are read as floats in -1 to 1.
// `first` is the source frame the samples begin at, when only a stretch of the file was decoded.
template <typename Sample>
struct Pcm {
    int rate = 0;
    int channels = 0;
    // Subtracted from absolute frame numbers in convert, so it must be the file position of
    // samples[0].
    std::size_t first = 0;
    std::vector<Sample> samples;
};

// Byte 3 is widened to unsigned before its shift, because 0x80 or more shifted by 24 does not fit
// an int.
std::uint32_t read_le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool is_wav(std::span<const std::uint8_t> b) {
    return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
           std::memcmp(b.data() + 8, "WAVE", 4) == 0;
}

// The format fields and a view of the data chunk. The view points into the caller's bytes, which
// must outlive it. block is the size of one frame in bytes, 4 for 16-bit stereo.
struct WavLayout {
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int block = 0;
    std::span<const std::uint8_t> data;
};

// Walks the chunks up to the data chunk, then checks the fields together. What it returns has a
// nonzero block that matches channels and bits, so callers divide by it without a test.
WavLayout read_wav_layout(std::span<const std::uint8_t> b) {
    WavLayout w;
    bool have_format = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        std::uint32_t size = read_le32(b.data() + at + 4);
        const std::uint8_t* body = b.data() + at + 8;
        std::size_t left = b.size() - (at + 8);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
            if (size < 16 || left < 16) throw Error("WAV format chunk is too short");
            w.format = le16(body);
            w.channels = le16(body + 2);
            // A rate too large for int turns negative here and is refused by the range check after
            // the loop.
            w.rate = static_cast<int>(read_le32(body + 4));
            w.block = le16(body + 12);
            w.bits = le16(body + 14);
            // The extensible form names the real format in the first two bytes of its GUID.
            if (w.format == 0xFFFE && size >= 26 && left >= 26) w.format = le16(body + 24);
            have_format = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (!have_format) throw Error("WAV data comes before its format");
            // A file written as a stream may give a size larger than what follows: take what is there.
            w.data = std::span<const std::uint8_t>(body, std::min<std::size_t>(size, left));
            break;
        }
        if (size > left) break;
        // Chunks are padded to an even length: a 5-byte body moves the walk by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    // The null test tells a missing data chunk from an empty one, which passes and decodes to no
    // samples.
    if (!have_format || w.data.data() == nullptr) throw Error("WAV file without format or data");
    if (w.channels < 1 || w.channels > 8 || w.rate < 1000 || w.rate > 384000)
        throw Error("WAV file with a bad format");
    bool pcm = w.format == 1 && (w.bits == 8 || w.bits == 16 || w.bits == 24 || w.bits == 32);
    bool ieee = w.format == 3 && w.bits == 32;
    if (!pcm && !ieee) throw Error("unsupported WAV encoding");
    // The readers count frames by block but step by sample width, so a mismatch could take them
    // past the data, and a zero block would be a division by zero.
    if (w.block != w.channels * (w.bits / 8)) throw Error("WAV file with a bad block size");
    return w;
}

bool is_16_bit(const WavLayout& w) {
    return w.format == 1 && w.bits == 16;
}

Pcm<std::int16_t> decode_wav_16(const WavLayout& w) {
    Pcm<std::int16_t> pcm;
    pcm.rate = w.rate;
    pcm.channels = w.channels;
    // Dividing first drops an incomplete last frame: 10 bytes of 16-bit stereo are 10 / 4 = 2
    // frames, 4 samples.
    const std::size_t count = w.data.size() / static_cast<std::size_t>(w.block) * static_cast<std::size_t>(w.channels);
    pcm.samples.resize(count);
    const std::uint8_t* p = w.data.data();
    for (std::size_t i = 0; i < count; ++i, p += 2) pcm.samples[i] = static_cast<std::int16_t>(le16(p));
    return pcm;
}

// Float sources may hold values beyond -1 to 1; they stay as they are until to_int16 clamps them.
Pcm<float> decode_wav_float(const WavLayout& w) {
    Pcm<float> pcm;
    pcm.rate = w.rate;
    pcm.channels = w.channels;
    std::size_t frames = w.data.size() / static_cast<std::size_t>(w.block);
    std::size_t count = frames * static_cast<std::size_t>(w.channels);
    pcm.samples.resize(count);
    const std::uint8_t* p = w.data.data();
    const int width = w.bits / 8;
    for (std::size_t i = 0; i < count; ++i, p += width) {
        float v = 0.0f;
        if (w.format == 3) {
            std::uint32_t bits = read_le32(p);
            std::memcpy(&v, &bits, sizeof v);
            // A NaN would pass through std::clamp, and lround has no meaningful result for it.
            if (!std::isfinite(v)) v = 0.0f;
        } else if (width == 1) {
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -1.0 and 255 about
            // 0.992.
            v = (static_cast<int>(p[0]) - 128) / 128.0f;
        } else if (width == 3) {
            // The three bytes fill the top of a 32-bit integer, so the sign comes out right and
            // the 32-bit divisor serves: 00 00 40 makes 0x40000000, which is 0.5.
            std::int32_t s = (p[0] << 8) | (p[1] << 16) | (static_cast<std::int32_t>(p[2]) << 24);
            v = static_cast<float>(s / 2147483648.0);
        } else {
            v = static_cast<float>(static_cast<std::int32_t>(read_le32(p)) / 2147483648.0);
        }
        pcm.samples[i] = v;
    }
    return pcm;
}

// The stream behind the callbacks. at stays within bytes.size(), which keeps the subtraction in
// mem_read from wrapping.
struct Memory {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

// Works like fread: whole items only, and their number is returned. With 10 bytes left and items
// of 4 it copies 2 and moves by 8.
size_t mem_read(void* out, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    if (size == 0) return 0;
    std::size_t n = std::min(count, (m->bytes.size() - m->at) / size);
    if (n == 0) return 0;
    std::memcpy(out, m->bytes.data() + m->at, n * size);
    m->at += n * size;
    return n;
}

// Works like fseek: a target outside the bytes gives -1 and leaves the position alone. The very
// end is allowed, since vorbisfile seeks there to learn the size.
int mem_seek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at)
                                            : static_cast<ogg_int64_t>(m->bytes.size());
    ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(m->bytes.size())) return -1;
    m->at = static_cast<std::size_t>(to);
    return 0;
}

long mem_tell(void* source) {
    return static_cast<long>(static_cast<Memory*>(source)->at);
}

// Owns the decoder and the memory stream it reads. Not copyable, because file_ keeps a pointer to
// memory_ and a second ov_clear would free the same state again.
class VorbisFile {
  public:
    explicit VorbisFile(std::span<const std::uint8_t> bytes) : memory_{bytes} {
        // No close callback: the bytes belong to the caller.
        ov_callbacks callbacks{mem_read, mem_seek, nullptr, mem_tell};
        if (ov_open_callbacks(&memory_, &file_, nullptr, 0, callbacks) != 0)
            throw Error("not an OGG Vorbis file");
    }
    ~VorbisFile() { ov_clear(&file_); }
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;
    OggVorbis_File* get() { return &file_; }

  private:
    Memory memory_;
    OggVorbis_File file_{};
};

// Reads source frames from `from` on, up to `to` (the end of the stream when none), as 16-bit
// samples, the way ov_read rounds them. Nothing when the stream cannot seek to `from`.
std::optional<Pcm<std::int16_t>> read_ogg(VorbisFile& vf, int rate, int channels, std::size_t from,
                                          std::optional<std::size_t> to, std::size_t expected_frames) {
    Pcm<std::int16_t> pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    pcm.first = from;
    // Frame 0 needs no seek, so a stream that cannot seek can still be read whole.
    if (from > 0 && ov_pcm_seek(vf.get(), static_cast<ogg_int64_t>(from)) != 0) return std::nullopt;
    const auto width = static_cast<std::size_t>(channels);
    // Counted in samples, not frames. Without an end it is the largest value, and the loop stops
    // when ov_read returns 0.
    const std::size_t wanted = to ? (*to - from) * width : std::numeric_limits<std::size_t>::max();
    pcm.samples.reserve(std::min(wanted, expected_frames * width));
    std::int16_t buffer[4096];
    int section = 0;
    while (pcm.samples.size() < wanted) {
        long got = ov_read(vf.get(), reinterpret_cast<char*>(buffer), sizeof buffer, 0, 2, 1, &section);
        if (got == 0) break;
        // A hole is a gap that vorbisfile has already skipped. Reading goes on, so the result can
        // be shorter than the stream claims.
        if (got == OV_HOLE) continue;
        if (got < 0) throw Error("damaged OGG stream");
        static_assert(std::endian::native == std::endian::little, "ov_read is asked for little-endian samples");
        // ov_read returns bytes, hence the halving; the last block is cut to what is still wanted.
        const std::size_t n = std::min(static_cast<std::size_t>(got) / 2, wanted - pcm.samples.size());
        pcm.samples.insert(pcm.samples.end(), buffer, buffer + n);
    }
    return pcm;
}

struct VorbisLayout {
    int rate = 0;
    int channels = 0;
};

VorbisLayout ogg_layout(VorbisFile& vf) {
    vorbis_info* info = ov_info(vf.get(), -1);
    if (!info || info->channels < 1) throw Error("OGG file without audio");
    return {static_cast<int>(info->rate), info->channels};
}

// What the mixer has always made of a sample in -1 to 1.
std::int16_t to_int16(float v) {
    // Scaling by 32767 on both sides means -1.0 gives -32767, and 0.5 gives 16383.5, rounded to
    // 16384.
    float scaled = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(std::lround(scaled));
}

// The divisor differs from the factor in to_int16, so a round trip can shift a sample: 32767 comes
// back as 32766. Same-rate 16-bit input therefore goes through a table and is not simply copied.
float to_float(std::int16_t s) {
    return s / 32768.0f;
}
float to_float(float v) {
    return v;
}

// to_int16(to_float(s)) for every 16-bit sample: the same numbers without a float step each.
const std::array<std::int16_t, 65536>& int16_table() {
    static const std::array<std::int16_t, 65536> table = [] {
        std::array<std::int16_t, 65536> t{};
        for (int s = -32768; s < 32768; ++s)
            t[static_cast<std::size_t>(s + 32768)] = to_int16(to_float(static_cast<std::int16_t>(s)));
        return t;
    }();
    return table;
}

// Empty input counts as the same rate, which keeps it away from the frames - 1 of the resampler.
bool same_rate(int source_rate, int rate, std::size_t frames) {
    return source_rate == rate || frames == 0;
}

// Rounds down: 100 frames from 22050 to 44100 have step 0.5 and give 200; 5 frames at step 2 give
// 2.
std::size_t output_frames(std::size_t frames, int source_rate, int rate) {
    if (same_rate(source_rate, rate, frames)) return frames;
    const double step = static_cast<double>(source_rate) / rate;
    return static_cast<std::size_t>(std::floor(frames / step));
}

// Output frames `from` to `to` of a file of `frames` source frames, appended to `out`. Channel
// layout first (mono spread, stereo from the first two, mono from the average), then a linear
// resampling to the mixer's rate. `in` holds every source frame those output frames read.
template <typename Sample>
void convert(const Pcm<Sample>& in, std::size_t frames, int rate, int channels, std::size_t from, std::size_t to,
             std::vector<std::int16_t>& out) {
    const auto in_width = static_cast<std::size_t>(in.channels);
    const auto width = static_cast<std::size_t>(channels);
    auto laid = [&](std::size_t frame, int c) {
        const Sample* src = &in.samples[(frame - in.first) * in_width];
        if (channels == 1) {
            float sum = 0.0f;
            for (int k = 0; k < in.channels; ++k) sum += to_float(src[k]);
            return sum / static_cast<float>(in.channels);
        }
        return to_float(src[c < in.channels ? c : 0]);
    };
    const std::size_t base = out.size();
    out.resize(base + (to - from) * width);
    // Taken after the resize, which may move the storage.
    std::int16_t* o = out.data() + base;
    if (same_rate(in.rate, rate, frames)) {
        if constexpr (std::is_same_v<Sample, std::int16_t>) {
            // The table works where each output sample comes from one source sample. Mixing
            // several channels down to mono needs the average and falls to the loop below.
            if (channels == 2 || in.channels == 1) {
                // Points at the entry for 0, so a signed sample indexes it directly.
                const std::int16_t* table = int16_table().data() + 32768;
                if (in_width == width) {
                    const std::int16_t* src = &in.samples[(from - in.first) * in_width];
                    for (std::size_t i = 0, n = (to - from) * width; i < n; ++i) o[i] = table[src[i]];
                    return;
                }
                for (std::size_t f = from; f < to; ++f) {
                    const std::int16_t* src = &in.samples[(f - in.first) * in_width];
                    for (std::size_t c = 0; c < width; ++c) *o++ = table[src[c < in_width ? c : 0]];
                }
                return;
            }
        }
        for (std::size_t f = from; f < to; ++f)
            for (int c = 0; c < channels; ++c) *o++ = to_int16(laid(f, c));
        return;
    }
    const double step = static_cast<double>(in.rate) / rate;
    for (std::size_t f = from; f < to; ++f) {
        // Computed from the absolute frame, not summed up, so a part gets the same positions as
        // the whole. At step 0.5, output frame 3 lies at 1.5, halfway between source frames 1 and
        // 2.
        double pos = f * step;
        auto i0 = static_cast<std::size_t>(pos);
        // The file's last frame has no successor and is blended with itself. frames is the length
        // of the file, not of `in`.
        std::size_t i1 = std::min(i0 + 1, frames - 1);
        auto t = static_cast<float>(pos - static_cast<double>(i0));
        for (int c = 0; c < channels; ++c) {
            float a = laid(i0, c);
            float b = laid(i1, c);
            *o++ = to_int16(a + (b - a) * t);
        }
    }
}

template <typename Sample>
std::vector<std::int16_t> convert_whole(const Pcm<Sample>& in, int rate, int channels) {
    // Counts what was really decoded, not what the file claimed.
    const std::size_t frames = in.samples.size() / static_cast<std::size_t>(in.channels);
    std::vector<std::int16_t> out;
    convert(in, frames, rate, channels, 0, output_frames(frames, in.rate, rate), out);
    return out;
}

void check_format(int frequency, int channels) {
    if (channels < 1 || channels > 2 || frequency < 1) throw Error("unsupported mixer format");
}

}  // namespace

std::vector<std::int16_t> decode_file(std::span<const std::uint8_t> bytes, int frequency, int channels) {
    check_format(frequency, channels);
    if (is_wav(bytes)) {
        const WavLayout w = read_wav_layout(bytes);
        if (is_16_bit(w)) return convert_whole(decode_wav_16(w), frequency, channels);
        return convert_whole(decode_wav_float(w), frequency, channels);
    }
    VorbisFile vf(bytes);
    const VorbisLayout layout = ogg_layout(vf);
    const ogg_int64_t total = ov_pcm_total(vf.get(), -1);
    // An unseekable stream reports a negative total. The number only sizes the reservation, so 0
    // will do.
    const auto expected = static_cast<std::size_t>(std::max<ogg_int64_t>(total, 0));
    // read_ogg returns nothing only after a failed seek, and a start at 0 does not seek.
    return convert_whole(*read_ogg(vf, layout.rate, layout.channels, 0, std::nullopt, expected), frequency,
                         channels);
}

std::optional<std::vector<std::int16_t>> decode_file_part(std::span<const std::uint8_t> bytes, int frequency,
                                                          int channels, std::size_t index, std::size_t count) {
    check_format(frequency, channels);
    if (count == 0 || index >= count) throw Error("no such part of a sound");
    if (count == 1) return decode_file(bytes, frequency, channels);
    // Only a single Vorbis stream seeks to an exact frame; the stream's own length decides where
    // the parts meet, and the last part checks that length against what it decoded.
    if (is_wav(bytes)) return std::nullopt;
    VorbisFile vf(bytes);
    if (ov_streams(vf.get()) != 1 || ov_seekable(vf.get()) == 0) return std::nullopt;
    const VorbisLayout layout = ogg_layout(vf);
    const ogg_int64_t claimed = ov_pcm_total(vf.get(), -1);
    if (claimed <= 0) return std::nullopt;
    const auto frames = static_cast<std::size_t>(claimed);
    const std::size_t out_total = output_frames(frames, layout.rate, frequency);
    // Each part ends where the next begins: 10 frames in 3 parts are 0 to 3, 3 to 6 and 6 to 10.
    const std::size_t from = out_total * index / count;
    const std::size_t to = out_total * (index + 1) / count;
    // Happens with more parts than output frames; it also keeps to - 1 below from wrapping.
    if (from == to) return std::nullopt;
    std::size_t source_from = from, source_to = to;
    if (!same_rate(layout.rate, frequency, frames)) {
        const double step = static_cast<double>(layout.rate) / frequency;
        source_from = static_cast<std::size_t>(from * step);
        // Output frame to - 1 reads its source frame and the next one, hence + 2 for an exclusive
        // end. From 22050 to 44100, output 10 to 20 needs source 5 to 11. The step arithmetic must
        // match convert's.
        source_to = std::min(static_cast<std::size_t>((to - 1) * step) + 2, frames);
    }
    const bool last = index + 1 == count;
    auto pcm = read_ogg(vf, layout.rate, layout.channels, source_from,
                        last ? std::nullopt : std::optional<std::size_t>(source_to), source_to - source_from);
    if (!pcm) return std::nullopt;
    const std::size_t got = pcm->samples.size() / static_cast<std::size_t>(layout.channels);
    // The last part read to the real end, so it must finish exactly at the claimed length; the
    // others must be complete. Otherwise the cuts would not match a whole decode.
    if (last ? source_from + got != frames : got != source_to - source_from) return std::nullopt;
    std::vector<std::int16_t> out;
    convert(*pcm, frames, frequency, channels, from, to, out);
    return out;
}

double file_length(std::span<const std::uint8_t> bytes) {
    if (is_wav(bytes)) {
        WavLayout w = read_wav_layout(bytes);
        // Whole frames are counted before the division: 88200 bytes of 16-bit stereo at 22050 are
        // 22050 frames, 1 second.
        return static_cast<double>(w.data.size() / static_cast<std::size_t>(w.block)) / w.rate;
    }
    VorbisFile vf(bytes);
    double total = ov_time_total(vf.get(), -1);
    // ov_time_total gives a negative code when the stream cannot seek.
    if (total < 0) throw Error("OGG file without a length");
    return total;
}

}  // namespace mixer::detail
