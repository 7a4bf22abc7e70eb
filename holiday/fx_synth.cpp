// The holiday sounds, synthesised at the mixer's rate: the four primitives, the sleigh-bell
// jingle and the two laughs. Each signal is worked in place over buffers sized once, so a few
// hundred thousand samples cost no allocation per sample.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/errlog.h"
#include "base/pyrandom.h"
#include "holiday/holiday_fx.h"

namespace holiday_fx {

namespace {

constexpr double TWO_PI = 2.0 * M_PI;

// Seconds to samples, truncated toward zero as a time always is here.
std::size_t samples_of(double seconds, int sr) { return static_cast<std::size_t>(seconds * sr); }

// A ramp of c values from x to y, exactly y at the end.
void ramp(double* out, std::size_t c, double x, double y, bool multiply) {
    for (std::size_t j = 0; j < c; ++j) {
        // The last value is set outright because the stepped sum may miss y by a rounding error.
        // It also keeps c = 1 from dividing by zero.
        double v = (j + 1 == c) ? y : x + static_cast<double>(j) * ((y - x) / static_cast<double>(c - 1));
        // A single value takes the start, not the end: a one-sample attack gives 0, and a
        // one-sample release multiplies by 1 and changes nothing.
        if (c == 1) v = x;
        out[j] = multiply ? out[j] * v : v;
    }
}

// Returns 0 for an empty or silent signal, so callers swap 0 for 1 before dividing.
double peak_of(const Signal& s) {
    double p = 0.0;
    for (double v : s) p = std::max(p, std::abs(v));
    return p;
}

// Appends `v` divided by its peak (by 1 when silent) times `gain` and, when given, an envelope.
void append_normalised(Signal& out, const Signal& v, double gain, const Signal* env = nullptr) {
    // The peak is taken before the envelope is applied, so a shaped piece can end up quieter than
    // `gain`. An envelope must be at least as long as `v`; its index is not checked.
    const double p = peak_of(v);
    const double top = p == 0.0 ? 1.0 : p;
    for (std::size_t j = 0; j < v.size(); ++j) out.push_back(v[j] / top * gain * (env ? (*env)[j] : 1.0));
}

void append_gap(Signal& out, double seconds, int sr) { out.insert(out.end(), samples_of(seconds, sr), 0.0); }

}  // namespace

// Falls back to 44100 both when the mixer reports no format and when asking it throws. The make_
// functions read the rate at call time, so the mixer should be open before them.
int _rate() {
    try {
        if (const auto f = mixer::get_init()) return f->frequency;
    } catch (...) {
    }
    return 44100;
}

Signal _env(std::size_t n, double attack, double release, int sr) {
    Signal e(n, 1.0);
    // At least one sample each, so a zero-length signal is refused below.
    const std::size_t a = std::max<std::size_t>(1, static_cast<std::size_t>(attack * sr));
    const std::size_t r = std::max<std::size_t>(1, static_cast<std::size_t>(release * sr));
    // This must come before the ramps: with r > n, the unsigned n - r would wrap and the release
    // would write outside the buffer. Each ramp must fit alone, but the two may overlap.
    if (a > n || r > n) throw std::invalid_argument("envelope ramp longer than the signal");
    ramp(e.data(), a, 0.0, 1.0, false);
    // Multiplying instead of assigning keeps the attack's values where the two ramps overlap.
    ramp(e.data() + (n - r), r, 1.0, 0.0, true);
    return e;
}

// Adds up sine harmonics of the pitch curve, each weighted by how near its momentary frequency
// lies to the formants. The result is as long as f0 and is not normalised; callers scale it.
Signal _vowel(const Signal& f0, const std::vector<Formant>& formants, int sr, double breath, std::int64_t seed) {
    if (f0.empty()) throw std::invalid_argument("a vowel needs a pitch curve");
    // The test that follows is written as a negation so that a lowest value of NaN is refused too.
    const double lowest = *std::min_element(f0.begin(), f0.end());
    // A curve that touches 0 Hz would ask for harmonics without end.
    if (!(lowest > 0.0)) throw std::invalid_argument("a vowel's pitch must stay above 0 Hz");
    const std::size_t n = f0.size();
    Signal phase(n);
    // Phase is the running sum of the pitch, in cycles. Multiplying the current pitch by elapsed
    // time instead would bend the note wrongly whenever the pitch moves.
    double run = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        run += f0[i];
        phase[i] = run / sr;
    }
    Signal out(n, 0.0);
    // The lowest pitch sets the harmonic count, so it also sets the cost: at 100 Hz k stops at 51.
    // Where the curve is higher, those harmonics go past 5200 Hz.
    for (int k = 1; k * lowest < 5200.0; ++k) {
        // A small floor keeps harmonics that lie far from the formants from vanishing altogether.
        const double floor_k = 0.02 / k;
        for (std::size_t i = 0; i < n; ++i) {
            const double fk = k * f0[i];
            double amp = 0.0;
            for (const Formant& fm : formants) {
                // One bandwidth off centre the weight drops to 1/e: a harmonic at 640 Hz gets
                // about 0.37 of a formant at 480 with width 160.
                const double q = (fk - fm.f) / fm.bw;
                amp += fm.a * std::exp(-(q * q));
            }
            amp += floor_k;
            out[i] += amp * std::sin(TWO_PI * k * phase[i]);
        }
    }
    // Noise is scaled by the peak of the voiced part, measured before any noise is added. With no
    // breath the seed has no effect.
    if (breath != 0.0) {
        double p = peak_of(out);
        if (p == 0.0) p = 1.0;
        pyrandom::NpRandomState gen(seed);
        for (std::size_t i = 0; i < n; ++i) out[i] += gen.standard_normal() * breath * p;
    }
    return out;
}

std::vector<std::int16_t> _samples(const Signal& mono, double peak) {
    if (mono.empty()) throw std::invalid_argument("no samples to make a sound of");
    // Past full scale the samples would wrap round; full scale is as loud as it goes.
    peak = std::min(peak, 1.0);
    // Dividing by the signal's own peak means only relative levels in `mono` matter. At peak 0.8
    // the loudest sample becomes 26213, truncated from 26213.6; silence is divided by 1 and stays
    // zero.
    double top = peak_of(mono);
    if (top == 0.0) top = 1.0;
    std::vector<std::int16_t> out(mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::trunc(((mono[i] / top) * peak) * 32767.0));
    return out;
}

mixer::Sound _sound(const Signal& mono, double peak, const std::string& name) {
    return mixer::Sound::from_samples(_samples(mono, peak), 1, name);
}

// ---- Sleigh-bell jingle

namespace {

struct Note {
    char name;
    double beats;
};

// Covers just the letters used in PHRASES; a new letter there needs a case here, or jingle_signal
// throws.
double note_hz(char name) {
    switch (name) {
        case 'C': return 523.25;
        case 'D': return 587.33;
        case 'E': return 659.25;
        case 'F': return 698.46;
        case 'G': return 783.99;
    }
    throw std::invalid_argument(std::string("no such note: ") + name);
}

// Both phrases add up to 16 beats, so both jingles last the same time.
const std::vector<std::vector<Note>> PHRASES = {
    {{'E', 1}, {'E', 1}, {'E', 2}, {'E', 1}, {'E', 1}, {'E', 2}, {'E', 1}, {'G', 1}, {'C', 1.5}, {'D', 0.5}, {'E', 4}},
    {{'F', 1}, {'F', 1}, {'F', 1.5}, {'F', 0.5}, {'F', 1}, {'E', 1}, {'E', 1}, {'E', 0.5}, {'E', 0.5}, {'E', 1},
     {'D', 1}, {'D', 1}, {'E', 1}, {'D', 2}, {'G', 2}},
};

// A multiple of the note's frequency, its strength, and its decay rate per second.
struct Partial {
    double mult, amp, dec;
};
// The upper ratios are deliberately not whole numbers, which gives a metallic tone, and higher
// partials start weaker and die sooner.
constexpr Partial BELL[] = {{1.0, 1.0, 3.5}, {2.0, 0.5, 5.0}, {3.01, 0.3, 7.0}, {4.2, 0.22, 9.0}, {5.43, 0.15, 12.0}};
// The ring loops and the phases array below are fixed at four entries to match.
constexpr double RING_HZ[] = {2900, 3700, 4600, 5300};

}  // namespace

Signal jingle_signal(int which, int sr) {
    const double beat = 0.31;
    const int count = static_cast<int>(PHRASES.size());
    // The double modulo brings negative choices into range: -1 gives -1, then 1, the second
    // phrase. The count is an int because an unsigned one would turn -1 into a huge number.
    const auto& notes = PHRASES[static_cast<std::size_t>(((which % count) + count) % count)];
    double beats = 0.0;
    for (const Note& nt : notes) beats += nt.beats;
    // Sixteen beats give 4.96 s, plus a 0.8 s tail, 5.76 s in all. The tail leaves room for the
    // last note's 0.6 s of extra ring.
    const double total = beats * beat + 0.8;
    const std::size_t n = samples_of(total, sr);
    Signal out(n, 0.0);

    double t = 0.0;
    for (const Note& nt : notes) {
        const double f = note_hz(nt.name);
        const std::size_t i0 = static_cast<std::size_t>(t * sr);
        // Notes ring on into the next: a one-beat note sounds for 0.91 s though its successor
        // starts after 0.31 s, hence the adding into `out`. The n > i0 test stops the unsigned
        // subtraction from wrapping.
        const std::size_t L = std::min(samples_of(nt.beats * beat + 0.6, sr), n > i0 ? n - i0 : 0);
        for (std::size_t j = 0; j < L; ++j) {
            const double tt = static_cast<double>(j) / sr;
            double tone = 0.0;
            for (const Partial& p : BELL) tone += p.amp * std::sin(TWO_PI * f * p.mult * tt) * std::exp(-tt * p.dec);
            // Fades each note in over 1/600 s to soften its onset.
            tone *= std::min(1.0, tt * 600);
            out[i0 + j] += tone * 0.55;
        }
        t += nt.beats * beat;
    }

    // Seeded from the unwrapped number, so 2 plays the tune of 0 with different shaker noise.
    pyrandom::NpRandomState gen(5 + which);
    // One shake per half beat, 0.155 s apart: 37 for a total of 5.76 s.
    const int shakes = static_cast<int>(std::floor(total / (beat / 2)));
    Signal burst;
    for (int k = 0; k < shakes; ++k) {
        // Jitter is counted in samples, so its length in time depends on the rate. It keeps the
        // shakes from sounding mechanical.
        const int64_t J = gen.randint(0, 600);
        const auto start = static_cast<int64_t>(((k * beat) / 2) * sr + static_cast<double>(J));
        // Signed arithmetic lets a start beyond the end come out as zero or less and end the loop.
        const int64_t L = std::min(static_cast<int64_t>(samples_of(0.16, sr)), static_cast<int64_t>(n) - start);
        if (L <= 0) break;
        const auto len = static_cast<std::size_t>(L);
        burst.resize(len);
        double before = 0.0;
        for (std::size_t j = 0; j < len; ++j) {
            const double v = gen.standard_normal();
            // Taking differences of white noise weakens its low end, leaving a bright hiss.
            burst[j] = v - before;
            before = v;
        }
        double phases[4];
        for (double& ph : phases) ph = 6.0 * gen.rand();
        // Shakes on the beat are full strength, those between are 0.55.
        const double w = (k % 2 == 0) ? 1.0 : 0.55;
        for (std::size_t j = 0; j < len; ++j) {
            const double tt = static_cast<double>(j) / sr;
            double ring = 0.0;
            for (int q = 0; q < 4; ++q) ring += std::sin(TWO_PI * RING_HZ[q] * tt + phases[q]);
            // By the 0.16 s cut the decay is down to about 0.002, so the burst ends without an
            // audible step.
            out[static_cast<std::size_t>(start) + j] += (burst[j] * 0.35 + ring * 0.12) * std::exp(-tt * 38) * w * 0.4;
        }
    }
    const Signal e = _env(n, 0.01, 0.4, sr);
    for (std::size_t i = 0; i < n; ++i) out[i] *= e[i];
    return out;
}

mixer::Sound make_jingle(int which) { return _sound(jingle_signal(which, _rate()), 0.8, "jingle" + std::to_string(which)); }

// ---- Seasonal laughs

Signal hohoho_signal(int sr) {
    // Three calls at falling pitch and gain, each 0.42 s and followed by a 0.1 s gap, the last
    // included.
    Signal parts;
    const double bases[] = {118.0, 110.0, 99.0};
    for (int i = 0; i < 3; ++i) {
        const std::size_t L = samples_of(0.42, sr);
        Signal f0(L);
        for (std::size_t j = 0; j < L; ++j) {
            const double tt = static_cast<double>(j) / sr;
            // The pitch starts 10% high and settles quickly, sags 12% over the call, and carries a
            // 1.2% vibrato. The first call thus begins near 130 Hz and ends near 104.
            f0[j] = bases[i] * (1 + 0.1 * std::exp(-12 * tt)) * (1 - 0.12 * tt / 0.42) *
                    (1 + 0.012 * std::sin(TWO_PI * 5.5 * tt));
        }
        Signal v = _vowel(f0, {{480, 160, 1.0}, {830, 200, 0.55}, {2400, 400, 0.12}}, sr, 0.0);
        double P = peak_of(v);
        if (P == 0.0) P = 1.0;
        pyrandom::NpRandomState gen(i);
        const Signal e = _env(L, 0.035, 0.12, sr);
        for (std::size_t j = 0; j < L; ++j) {
            const double tt = static_cast<double>(j) / sr;
            // A breathy "h" at the onset, scaled to the voice's peak and nearly gone after 0.1 s.
            const double puff = gen.standard_normal() * std::exp(-45 * tt) * 0.12 * P;
            // Dips the level by 18% around 0.12 s.
            const double dip = 1 - 0.18 * std::exp(-std::pow((tt - 0.12) / 0.05, 2));
            v[j] = (v[j] + puff) * e[j] * dip;
        }
        append_normalised(parts, v, 1 - 0.1 * i);
        append_gap(parts, 0.1, sr);
    }
    return parts;
}

mixer::Sound make_hohoho() { return _sound(hohoho_signal(_rate()), 0.85, "ho"); }

Signal cackle_signal(int sr) {
    Signal parts;
    {
        const std::size_t L = samples_of(0.55, sr);
        Signal f0(L);
        for (std::size_t j = 0; j < L; ++j) {
            const double tt = static_cast<double>(j) / sr;
            // Climbs from 330 Hz to about 850; the exponent above 1 makes the rise start slowly.
            f0[j] = 330 + 520 * std::pow(tt / 0.55, 1.4) + 18 * std::sin(TWO_PI * 9 * tt);
        }
        const Signal v = _vowel(f0, {{330, 120, 1.0}, {2300, 300, 0.7}, {3000, 300, 0.3}}, sr, 0.03);
        const Signal e = _env(L, 0.05, 0.08, sr);
        append_normalised(parts, v, 1.0, &e);
        append_gap(parts, 0.05, sr);
    }
    for (int k = 0; k < 7; ++k) {
        const std::size_t L = samples_of(0.15, sr);
        // Odd bursts jump up by 60 while the line drifts down: 640, 678, 596, 634, 552, 590, 508.
        const double base = 640 - 22 * k + (k % 2 == 1 ? 60 : 0);
        Signal f0(L);
        for (std::size_t j = 0; j < L; ++j) {
            const double tt = static_cast<double>(j) / sr;
            f0[j] = base * (1 - 0.2 * tt / 0.15) + 14 * std::sin(TWO_PI * 30 * tt);
        }
        // Passing k as the seed gives each burst its own breath noise.
        const Signal v = _vowel(f0, {{560, 150, 1.0}, {1800, 300, 0.6}, {2600, 300, 0.3}}, sr, 0.18, k);
        const Signal e = _env(L, 0.012, 0.05, sr);
        append_normalised(parts, v, 0.95 - 0.04 * k, &e);
        append_gap(parts, 0.075, sr);
    }
    {
        const std::size_t L = samples_of(0.9, sr);
        Signal f0(L);
        for (std::size_t j = 0; j < L; ++j) {
            const double tt = static_cast<double>(j) / sr;
            // Falls from 720 Hz to about 320, so the 20 Hz wobble cannot bring it near the zero
            // that _vowel refuses.
            f0[j] = 720 * std::exp(-0.9 * tt) + 20 * std::sin(TWO_PI * 11 * tt);
        }
        const Signal v = _vowel(f0, {{700, 160, 1.0}, {1700, 300, 0.5}, {2500, 300, 0.2}}, sr, 0.05);
        const Signal e = _env(L, 0.04, 0.35, sr);
        append_normalised(parts, v, 0.9, &e);
    }
    return parts;
}

mixer::Sound make_cackle() { return _sound(cackle_signal(_rate()), 0.85, "cackle"); }

// Gives the raw samples at a chosen rate without asking the mixer. The laughs' peaks repeat those
// in make_hohoho and make_cackle, so change them together.
std::vector<std::int16_t> named_samples(const std::string& name, int sr) {
    if (name == "jingle0") return _samples(jingle_signal(0, sr));
    if (name == "jingle1") return _samples(jingle_signal(1, sr));
    if (name == "ho") return _samples(hohoho_signal(sr), 0.85);
    if (name == "cackle") return _samples(cackle_signal(sr), 0.85);
    throw std::out_of_range("no synthesised sound named '" + name + "'");
}

void log(const std::string& msg) {
    // Swallows whatever the logger throws, so reporting a problem cannot itself break the caller.
    try {
        errlog::log("holiday fx", msg);
    } catch (...) {
    }
}

}  // namespace holiday_fx
