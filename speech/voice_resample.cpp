#include "speech/voice_resample.h"

#include <kissfft/kiss_fft.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

#include "base/pyrules.h"
#include "base/state_record.h"

namespace voice {

namespace {

using cpx = std::complex<float>;
static_assert(sizeof(cpx) == sizeof(kiss_fft_cpx));

std::uint32_t u32_at(std::span<const std::uint8_t> d, std::size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
std::uint16_t u16_at(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

struct CfgFree {
    void operator()(void* cfg) const { kiss_fft_free(cfg); }
};
using Plan = std::unique_ptr<void, CfgFree>;

// Lines of similar length share transform sizes, and making a plan costs about as much as using
// it, so the worker keeps the last few.
std::vector<std::pair<std::size_t, Plan>> thread_local forward_plans;

kiss_fft_cfg forward_plan(std::size_t n) {
    std::vector<std::pair<std::size_t, Plan>>& plans = forward_plans;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        if (plans[i].first == n) {
            std::rotate(plans.begin(), plans.begin() + static_cast<std::ptrdiff_t>(i),
                        plans.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return static_cast<kiss_fft_cfg>(plans.front().second.get());
        }
    }
    Plan plan(kiss_fft_alloc(static_cast<int>(n), 0, nullptr, nullptr));
    if (!plan) throw std::bad_alloc();
    if (plans.size() >= 4) plans.pop_back();
    plans.insert(plans.begin(), {n, std::move(plan)});
    return static_cast<kiss_fft_cfg>(plans.front().second.get());
}

// kissfft's own butterflies cover 2, 3, 4 and 5; other primes go through its generic butterfly,
// which costs p operations per point and stage, so lengths with a large prime take Bluestein's way.
bool direct_length(std::size_t n) {
    for (std::size_t p : {2, 3, 5, 7, 11, 13}) {
        while (n % p == 0) n /= p;
    }
    return n == 1;
}

void kiss_forward(std::vector<cpx>& data) {
    std::vector<cpx> out(data.size());
    kiss_fft(forward_plan(data.size()), reinterpret_cast<const kiss_fft_cpx*>(data.data()),
             reinterpret_cast<kiss_fft_cpx*>(out.data()));
    data.swap(out);
}

cpx unit(double angle) {
    return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

// The unscaled forward transform (sign -1) of any length.
// A line's forward and inverse transforms often have the same length (an odd line doubled in
// rate), so the chirp and its transform are kept for the next call.
struct ChirpKernel {
    std::size_t n = 0;
    std::vector<cpx> chirp, spectrum;
};
thread_local ChirpKernel chirp_kernel;
const state_record::Register transforms_state = GRAVINDOR_STATE_KEPT(
    "voice::(anonymous namespace)::",
    "each thread's own plans and chirp for the lengths it last transformed: work that always comes out the same",
    forward_plans, chirp_kernel);

void forward(std::vector<cpx>& data) {
    const std::size_t n = data.size();
    if (n <= 1) return;
    if (direct_length(n)) {
        kiss_forward(data);
        return;
    }
    // Bluestein: the transform as a convolution with a chirp, done with fast transforms of a
    // length with small factors. The chirp's angle uses k*k mod 2n in whole numbers, so it stays
    // exact for long lines.
    const std::size_t m = static_cast<std::size_t>(kiss_fft_next_fast_size(static_cast<int>(2 * n - 1)));
    ChirpKernel& kernel = chirp_kernel;
    if (kernel.n != n) {
        kernel.n = 0;
        kernel.chirp.assign(n, cpx());
        for (std::size_t k = 0; k < n; ++k) {
            std::uint64_t k2 = (static_cast<std::uint64_t>(k) * k) % (2 * static_cast<std::uint64_t>(n));
            kernel.chirp[k] = unit(-std::numbers::pi * static_cast<double>(k2) / static_cast<double>(n));
        }
        kernel.spectrum.assign(m, cpx());
        kernel.spectrum[0] = std::conj(kernel.chirp[0]);
        for (std::size_t k = 1; k < n; ++k)
            kernel.spectrum[k] = kernel.spectrum[m - k] = std::conj(kernel.chirp[k]);
        kiss_forward(kernel.spectrum);
        kernel.n = n;
    }
    const std::vector<cpx>& chirp = kernel.chirp;
    const std::vector<cpx>& b = kernel.spectrum;
    std::vector<cpx> a(m);
    for (std::size_t k = 0; k < n; ++k) a[k] = data[k] * chirp[k];
    kiss_forward(a);
    // The inverse of the product as conj(forward(conj)), so one plan serves all three.
    for (std::size_t k = 0; k < m; ++k) a[k] = std::conj(a[k] * b[k]);
    kiss_forward(a);
    const float scale = 1.0f / static_cast<float>(m);
    for (std::size_t k = 0; k < n; ++k) data[k] = std::conj(a[k]) * scale * chirp[k];
}

// The unscaled inverse transform (sign +1) of any length.
void inverse(std::vector<cpx>& data) {
    for (cpx& v : data) v = std::conj(v);
    forward(data);
    for (cpx& v : data) v = std::conj(v);
}

// Bins 0 to L/2 of the real transform of x. An even length is done as a complex transform of half
// the length (even samples as real parts, odd ones as imaginary parts), which halves the work.
std::vector<cpx> forward_real(const std::vector<float>& x) {
    const std::size_t length = x.size();
    std::vector<cpx> bins(length / 2 + 1);
    if (length % 2 != 0 || length < 2) {
        std::vector<cpx> data(x.begin(), x.end());
        forward(data);
        std::copy_n(data.begin(), bins.size(), bins.begin());
        return bins;
    }
    const std::size_t half = length / 2;
    std::vector<cpx> z(half);
    for (std::size_t m = 0; m < half; ++m) z[m] = cpx(x[2 * m], x[2 * m + 1]);
    forward(z);
    for (std::size_t k = 0; k <= half; ++k) {
        cpx a = z[k % half];
        cpx b = std::conj(z[(half - k) % half]);
        cpx even = (a + b) * 0.5f;
        cpx odd = (a - b) * cpx(0.0f, -0.5f);
        bins[k] =
            even + unit(-2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(length)) * odd;
    }
    return bins;
}

// The real signal of length n whose spectrum starts with `bins` (missing bins zero, surplus ones
// left out), unscaled. The imaginary parts of bin 0 and, for even n, of bin n/2 do not count.
std::vector<float> inverse_real(const std::vector<cpx>& bins, std::size_t n) {
    const std::size_t half = n / 2;
    std::vector<cpx> spectrum(half + 1);
    for (std::size_t k = 0; k <= half && k < bins.size(); ++k) spectrum[k] = bins[k];
    spectrum[0].imag(0.0f);
    if (n % 2 == 0) spectrum[half].imag(0.0f);
    std::vector<float> out(n);
    if (n % 2 != 0 || n < 2) {
        std::vector<cpx> full(n);
        for (std::size_t k = 0; k <= half; ++k) full[k] = spectrum[k];
        for (std::size_t k = half + 1; k < n; ++k) full[k] = std::conj(full[n - k]);
        inverse(full);
        for (std::size_t k = 0; k < n; ++k) out[k] = full[k].real();
        return out;
    }
    // Even and odd output samples come out as the real and imaginary parts of one complex inverse
    // transform of half the length.
    std::vector<cpx> z(half);
    for (std::size_t k = 0; k < half; ++k) {
        cpx a = spectrum[k];
        cpx b = std::conj(spectrum[half - k]);
        cpx odd = (a - b) * unit(2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n));
        z[k] = (a + b) + cpx(0.0f, 1.0f) * odd;
    }
    inverse(z);
    for (std::size_t m = 0; m < half; ++m) {
        out[2 * m] = z[m].real();
        out[2 * m + 1] = z[m].imag();
    }
    return out;
}

}  // namespace

Samples read_wav(std::span<const std::uint8_t> data) {
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
        std::memcmp(data.data() + 8, "WAVE", 4) != 0)
        throw WavError("not a RIFF/WAVE file");
    int channels = 0, width = 0;
    std::uint32_t rate = 0;
    bool have_format = false;
    std::span<const std::uint8_t> frames;
    bool have_data = false;
    std::size_t at = 12;
    while (at + 8 <= data.size() && !have_data) {
        std::uint32_t size = u32_at(data, at + 4);
        std::size_t body = at + 8;
        std::size_t available = std::min<std::size_t>(size, data.size() - body);
        if (std::memcmp(data.data() + at, "fmt ", 4) == 0) {
            if (available < 16) throw WavError("the format chunk is cut short");
            std::uint16_t tag = u16_at(data, body);
            // An extensible header names its real format in the first two bytes of its sub-format.
            if (tag == 0xFFFE && available >= 26) tag = u16_at(data, body + 24);
            if (tag != 1) throw WavError("not PCM (format " + std::to_string(tag) + ")");
            channels = u16_at(data, body + 2);
            rate = u32_at(data, body + 4);
            width = (u16_at(data, body + 14) + 7) / 8;
            have_format = true;
        } else if (std::memcmp(data.data() + at, "data", 4) == 0) {
            if (!have_format) throw WavError("the data chunk comes before the format chunk");
            frames = data.subspan(body, available);
            have_data = true;
        }
        at = body + size + (size & 1);
    }
    if (!have_format) throw WavError("no format chunk");
    if (!have_data) throw WavError("no data chunk");
    if (channels < 1) throw WavError("no channels");
    if (width != 1 && width != 2) throw WavError("samples of " + std::to_string(width) + " bytes");
    if (rate == 0) throw WavError("a frame rate of 0");
    if (rate > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        throw WavError("a frame rate beyond reason");

    const std::size_t frame_bytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(width);
    const std::size_t count = frames.size() / frame_bytes;
    Samples out;
    out.rate = static_cast<int>(rate);
    out.x.resize(count);
    for (std::size_t f = 0; f < count; ++f) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) {
            std::size_t p = f * frame_bytes + static_cast<std::size_t>(c * width);
            float v;
            if (width == 2)
                v = static_cast<float>(static_cast<std::int16_t>(u16_at(frames, p)));
            else
                v = (static_cast<float>(frames[p]) - 128.0f) * 256.0f;
            sum += v;
        }
        out.x[f] = (sum / static_cast<float>(channels)) / 32768.0f;
    }
    return out;
}

std::vector<std::uint8_t> write_wav(std::span<const float> x, int rate) {
    const std::uint32_t data_size = static_cast<std::uint32_t>(x.size() * 2);
    std::vector<std::uint8_t> b;
    b.reserve(44 + data_size);
    auto u16 = [&](unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v & 0xff));
        b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
    };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    u32(36 + data_size);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(data_size);
    for (float v : x) {
        float clipped = std::clamp(v, -1.0f, 1.0f);
        if (std::isnan(v)) clipped = 0.0f;
        auto s = static_cast<std::int16_t>(clipped * 32767.0f);
        u16(static_cast<std::uint16_t>(s));
    }
    return b;
}

std::vector<std::uint8_t> to_rate(std::span<const std::uint8_t> data, int rate) {
    Samples in = read_wav(data);
    const std::size_t length = in.x.size();
    if (in.rate == rate || length == 0) return {data.begin(), data.end()};
    if (rate <= 0) throw WavError("a wanted rate of " + std::to_string(rate));
    const double exact = static_cast<double>(length) * rate / in.rate;
    const double rounded = py::round(exact);
    if (rounded < 1) throw WavError("the line would have no samples at " + std::to_string(rate) + " Hz");
    const auto n = static_cast<std::size_t>(rounded);
    std::vector<float> y = inverse_real(forward_real(in.x), n);
    // 1/n undoes the unscaled inverse; n/L keeps the voice's level.
    const double gain =
        (1.0 / static_cast<double>(n)) * (static_cast<double>(n) / static_cast<double>(length));
    for (float& v : y) v = static_cast<float>(v * gain);
    return write_wav(y, rate);
}

}  // namespace voice
