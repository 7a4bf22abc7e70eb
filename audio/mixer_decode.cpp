#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/mixer_backend.h"

namespace mixer::detail {

namespace {

// Decoded audio before conversion: frames of `channels` floats in -1 to 1, interleaved.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;
};

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool is_wav(std::span<const std::uint8_t> b) {
    return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
           std::memcmp(b.data() + 8, "WAVE", 4) == 0;
}

struct WavLayout {
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int block = 0;
    std::span<const std::uint8_t> data;
};

WavLayout read_wav_layout(std::span<const std::uint8_t> b) {
    WavLayout w;
    bool have_format = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        std::uint32_t size = le32(b.data() + at + 4);
        const std::uint8_t* body = b.data() + at + 8;
        std::size_t left = b.size() - (at + 8);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
            if (size < 16 || left < 16) throw Error("WAV format chunk is too short");
            w.format = le16(body);
            w.channels = le16(body + 2);
            w.rate = static_cast<int>(le32(body + 4));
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
        at += 8 + size + (size & 1);
    }
    if (!have_format || w.data.data() == nullptr) throw Error("WAV file without format or data");
    if (w.channels < 1 || w.channels > 8 || w.rate < 1000 || w.rate > 384000)
        throw Error("WAV file with a bad format");
    bool pcm = w.format == 1 && (w.bits == 8 || w.bits == 16 || w.bits == 24 || w.bits == 32);
    bool ieee = w.format == 3 && w.bits == 32;
    if (!pcm && !ieee) throw Error("unsupported WAV encoding");
    if (w.block != w.channels * (w.bits / 8)) throw Error("WAV file with a bad block size");
    return w;
}

Pcm decode_wav(std::span<const std::uint8_t> b) {
    WavLayout w = read_wav_layout(b);
    Pcm pcm;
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
            std::uint32_t bits = le32(p);
            std::memcpy(&v, &bits, sizeof v);
            if (!std::isfinite(v)) v = 0.0f;
        } else if (width == 1) {
            v = (static_cast<int>(p[0]) - 128) / 128.0f;
        } else if (width == 2) {
            v = static_cast<std::int16_t>(le16(p)) / 32768.0f;
        } else if (width == 3) {
            std::int32_t s = (p[0] << 8) | (p[1] << 16) | (static_cast<std::int32_t>(p[2]) << 24);
            v = static_cast<float>(s / 2147483648.0);
        } else {
            v = static_cast<float>(static_cast<std::int32_t>(le32(p)) / 2147483648.0);
        }
        pcm.samples[i] = v;
    }
    return pcm;
}

struct Memory {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

size_t mem_read(void* out, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    if (size == 0) return 0;
    std::size_t n = std::min(count, (m->bytes.size() - m->at) / size);
    if (n == 0) return 0;
    std::memcpy(out, m->bytes.data() + m->at, n * size);
    m->at += n * size;
    return n;
}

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

class VorbisFile {
  public:
    explicit VorbisFile(std::span<const std::uint8_t> bytes) : memory_{bytes} {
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

Pcm decode_ogg(std::span<const std::uint8_t> b) {
    VorbisFile vf(b);
    vorbis_info* info = ov_info(vf.get(), -1);
    if (!info || info->channels < 1) throw Error("OGG file without audio");
    Pcm pcm;
    pcm.rate = static_cast<int>(info->rate);
    pcm.channels = info->channels;
    char buffer[8192];
    int section = 0;
    for (;;) {
        long got = ov_read(vf.get(), buffer, sizeof buffer, 0, 2, 1, &section);
        if (got == 0) break;
        if (got == OV_HOLE) continue;
        if (got < 0) throw Error("damaged OGG stream");
        const auto* p = reinterpret_cast<const std::uint8_t*>(buffer);
        for (long i = 0; i + 1 < got; i += 2)
            pcm.samples.push_back(static_cast<std::int16_t>(le16(p + i)) / 32768.0f);
    }
    return pcm;
}

std::int16_t to_int16(float v) {
    float scaled = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(std::lround(scaled));
}

// Channel layout first (mono spread, stereo from the first two, mono from the average), then a
// linear resampling to the mixer's rate.
std::vector<std::int16_t> convert(const Pcm& in, int rate, int channels) {
    const std::size_t frames = in.samples.size() / static_cast<std::size_t>(in.channels);
    std::vector<float> laid(frames * static_cast<std::size_t>(channels));
    for (std::size_t f = 0; f < frames; ++f) {
        const float* src = &in.samples[f * static_cast<std::size_t>(in.channels)];
        for (int c = 0; c < channels; ++c) {
            float v;
            if (channels == 1) {
                float sum = 0.0f;
                for (int k = 0; k < in.channels; ++k) sum += src[k];
                v = sum / static_cast<float>(in.channels);
            } else {
                v = src[c < in.channels ? c : 0];
            }
            laid[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = v;
        }
    }
    std::vector<std::int16_t> out;
    if (in.rate == rate || frames == 0) {
        out.reserve(laid.size());
        for (float v : laid) out.push_back(to_int16(v));
        return out;
    }
    const double step = static_cast<double>(in.rate) / rate;
    const auto out_frames = static_cast<std::size_t>(std::floor(frames / step));
    out.reserve(out_frames * static_cast<std::size_t>(channels));
    for (std::size_t f = 0; f < out_frames; ++f) {
        double pos = f * step;
        auto i0 = static_cast<std::size_t>(pos);
        std::size_t i1 = std::min(i0 + 1, frames - 1);
        auto t = static_cast<float>(pos - static_cast<double>(i0));
        for (int c = 0; c < channels; ++c) {
            float a = laid[i0 * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            float b = laid[i1 * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            out.push_back(to_int16(a + (b - a) * t));
        }
    }
    return out;
}

}  // namespace

std::vector<std::int16_t> decode_file(std::span<const std::uint8_t> bytes, int frequency, int channels) {
    if (channels < 1 || channels > 2 || frequency < 1) throw Error("unsupported mixer format");
    Pcm pcm = is_wav(bytes) ? decode_wav(bytes) : decode_ogg(bytes);
    return convert(pcm, frequency, channels);
}

double file_length(std::span<const std::uint8_t> bytes) {
    if (is_wav(bytes)) {
        WavLayout w = read_wav_layout(bytes);
        return static_cast<double>(w.data.size() / static_cast<std::size_t>(w.block)) / w.rate;
    }
    VorbisFile vf(bytes);
    double total = ov_time_total(vf.get(), -1);
    if (total < 0) throw Error("OGG file without a length");
    return total;
}

}  // namespace mixer::detail
