/*
 * Turns seeds and control values into sound one sample at a time. The filters, the string and the
 * reverb keep their past in members, so samples must be fed in time order and separate streams
 * need separate objects. The seeding helpers, the envelope and the pitch conversion depend on
 * their arguments and settings alone. The string also draws its starting noise from the caller's
 * generator, so the order in which strings are built affects later draws.
 */
#include "tools/sfxforge/synth.h"

#include <algorithm>
#include <cmath>

namespace sfxforge {

namespace {

uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

Rng::Rng(uint64_t seed) {
    uint64_t s = seed;
    state_ = splitmix64(s);
    // An all-zero state would stay zero through the shifts and xors in next().
    if (state_ == 0) state_ = 0x2545F4914F6CDD1DULL;
}

uint64_t Rng::next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
}

double Rng::uniform() {
    // The top 53 bits fill a double's mantissa, so the largest result is 1 - 2^-53 and never 1.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

double Rng::uniform(double lo, double hi) {
    return lo + (hi - lo) * uniform();
}

double Rng::normal() {
    double u1 = uniform();
    double u2 = uniform();
    // uniform() can return 0, whose logarithm is infinite.
    if (u1 < 1e-300) u1 = 1e-300;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
}

int Rng::below(int n) {
    // For n of 1 or less the generator does not advance, so later draws are unaffected.
    return n <= 1 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n));
}

// Not symmetric: swapping a and b gives a different seed.
uint64_t mix_seed(uint64_t a, uint64_t b) {
    uint64_t x = a ^ (b + 0x9E3779B97F4A7C15ULL + (a << 6) + (a >> 2));
    return splitmix64(x);
}

uint64_t hash_text(std::string_view text) {
    uint64_t h = 1469598103934665603ULL;
    // Reading bytes as unsigned keeps the hash the same where plain char is signed.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

Svf::Svf(Mode mode, double q) : mode_(mode), k_(1.0 / std::max(0.05, q)) {}

float Svf::process(float x, double cutoff_hz) {
    // The tangent below blows up at half the sample rate, so the cutoff stops just short of it.
    double fc = std::clamp(cutoff_hz, 10.0, kRate * 0.49);
    double g = std::tan(kPi * fc / kRate);
    double a1 = 1.0 / (1.0 + g * (g + k_));
    double a2 = g * a1;
    double a3 = g * a2;
    double v3 = x - ic2_;
    double v1 = a1 * ic1_ + a2 * v3;
    double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    // Both integrators advance in every mode; the mode only picks which mix of x, v1 and v2 is
    // returned.
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    switch (mode_) {
        case Mode::Lowpass:
            return static_cast<float>(v2);
        case Mode::Highpass:
            return static_cast<float>(x - k_ * v1 - v2);
        case Mode::Bandpass:
            return static_cast<float>(v1 * k_);  // unity gain at the centre
        case Mode::Notch:
            return static_cast<float>(x - k_ * v1);
    }
    return 0.0f;
}

// Sums a slow, a medium and a fast smoother of the same white input, so low frequencies build up
// more than high ones.
float PinkFilter::process(float white) {
    b0_ = 0.99765 * b0_ + white * 0.0990460;
    b1_ = 0.96300 * b1_ + white * 0.2965164;
    b2_ = 0.57000 * b2_ + white * 1.0526913;
    return static_cast<float>((b0_ + b1_ + b2_ + white * 0.1848) * 0.25);
}

PluckString::PluckString(double freq, double t60, double brightness, Rng& rng) {
    double period = kRate / std::clamp(freq, 20.0, 8000.0);
    // The averaging loop filter delays by half a sample; the rest is a fractional read.
    double len = period - 0.5;
    size_t n = static_cast<size_t>(len);
    frac_ = len - static_cast<double>(n);
    line_.assign(std::max<size_t>(n + 2, 4), 0.0f);
    bright_ = std::clamp(brightness, 0.05, 1.0);
    float lp = 0;
    for (auto& s : line_) {
        float white = static_cast<float>(rng.uniform(-1.0, 1.0));
        // Lower brightness smooths the burst more; at 1 the noise passes unchanged.
        lp += static_cast<float>(bright_) * (white - lp);
        s = lp;
    }
    // Remove the burst's offset so the string does not start with a step.
    double mean = 0;
    for (float s : line_) mean += s;
    mean /= static_cast<double>(line_.size());
    for (auto& s : line_) s -= static_cast<float>(mean);
    // Loss per round trip: at 100 Hz and a t60 of 1 s there are 100 trips, each scaled by
    // 10^-0.03, about 0.933.
    gain_ = std::pow(10.0, -3.0 / (std::max(0.01, t60) * freq));
}

float PluckString::next() {
    size_t n = line_.size() - 1;
    size_t i0 = pos_;
    size_t i1 = (pos_ + 1) % n;
    float cur = line_[i0];
    float nxt = line_[i1];
    float out = static_cast<float>(cur + (nxt - cur) * frac_);
    // Averaging with the previous output dulls high partials faster than low ones.
    float fed = static_cast<float>(gain_ * (0.5 * (out + last_)));
    last_ = out;
    line_[i0] = fed;
    pos_ = i1;
    return out;
}

// A different spread shifts every delay length, so two instances give differing tails. It must
// stay above -225, or the shortest buffer would be empty.
Reverb::Reverb(double t60, double damping, int spread) {
    static const int comb_lengths[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int allpass_lengths[] = {556, 441, 341, 225};
    for (int len : comb_lengths) {
        Comb c;
        int n = len + spread;
        c.buf.assign(static_cast<size_t>(n), 0.0f);
        // Longer combs lose more per pass so that all fade together: for a t60 of 1 s, 1116
        // samples give about 0.84 and 1617 about 0.78.
        c.feedback = static_cast<float>(std::pow(10.0, -3.0 * n / (kRate * std::max(0.05, t60))));
        combs_.push_back(std::move(c));
    }
    for (int len : allpass_lengths) {
        Allpass a;
        a.buf.assign(static_cast<size_t>(len + spread), 0.0f);
        allpasses_.push_back(std::move(a));
    }
    damp_ = static_cast<float>(std::clamp(damping, 0.0, 0.95));
}

float Reverb::process(float x) {
    float in = x * 0.06f;
    float out = 0;
    for (auto& c : combs_) {
        float y = c.buf[c.pos];
        // The smoothing sits inside the loop, so highs die sooner than t60 while the lowest
        // frequencies keep it.
        c.store = y * (1.0f - damp_) + c.store * damp_;
        c.buf[c.pos] = in + c.store * c.feedback;
        if (++c.pos >= c.buf.size()) c.pos = 0;
        out += y;
    }
    for (auto& a : allpasses_) {
        float b = a.buf[a.pos];
        a.buf[a.pos] = out + b * 0.5f;
        if (++a.pos >= a.buf.size()) a.pos = 0;
        out = b - out;
    }
    // Holds no dry signal: an impulse is first heard after the shortest comb's delay.
    return out;
}

double Envelope::level(double t, double length) const {
    if (t < 0 || t >= length) return 0.0;
    double v;
    if (attack > 0 && t < attack) {
        v = t / attack;
    } else {
        double td = t - attack - hold;
        // With no decay the level stays at 1 and sustain is ignored.
        if (td <= 0 || decay <= 0) {
            v = 1.0;
        } else {
            // With sustain 0.5 and decay 1 s, half a second in gives 0.5 + 0.5 * 10^-1.5, about
            // 0.516.
            v = sustain + (1.0 - sustain) * std::pow(10.0, -3.0 * td / decay);
        }
    }
    double left = length - t;
    // The release lies inside length and scales whatever stage is running, even an unfinished
    // attack.
    if (release > 0 && left < release) v *= left / release;
    return v;
}

double midi_to_hz(double midi) {
    // Note 69 gives 440 Hz and 81 gives 880; fractions give pitches between semitones.
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

}  // namespace sfxforge
