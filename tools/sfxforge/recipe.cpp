/*
 * Turns a JSON recipe into a list of outputs, and an output into finished samples. expand_recipe
 * merges templates, rejects unknown keys and gives an output its paths and seed; render_output
 * then mixes the layers into a Bus and hands it to finish for reverb, tone, level and fades. In
 * between, render_layer splits a layer into instances, resolve fixes the random ranges of one
 * instance in a Voice, and render_voice makes its mono signal. One random generator is passed by
 * reference through the layers of a sound, so the order of the draws is part of the result. Loops
 * are carried by the period of the Bus: sounds that run past the end wrap to the start, and
 * filters and reverb are run in before the part that is kept.
 */
#include "tools/sfxforge/recipe.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>

#include "tools/sfxforge/sequencer.h"

namespace sfxforge {

// A missing or null field gives the fallback and a plain number gives itself, both without
// touching the generator; only a [low, high] pair draws. Changing a number into a range therefore
// shifts the later draws from the same generator.
double number(const Json& obj, const char* key, double fallback, Rng& rng) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return fallback;
    if (it->is_number()) return it->get<double>();
    if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
        return rng.uniform((*it)[0].get<double>(), (*it)[1].get<double>());
    }
    throw std::runtime_error(std::string("\"") + key + "\" must be a number or a [low, high] range");
}

namespace {

// The counterpart of number() for list elements, which have no key and no fallback: 3 stays 3,
// while [2, 5] costs one draw.
double value_of(const Json& v, Rng& rng) {
    if (v.is_number()) return v.get<double>();
    if (v.is_array() && v.size() == 2) return rng.uniform(v[0].get<double>(), v[1].get<double>());
    throw std::runtime_error("expected a number or a [low, high] range, got " + v.dump());
}

// The key checks look at field names, not at their values, so a misspelt wave name is first caught
// here, when the layer is rendered.
Wave wave_of(const std::string& name) {
    if (name == "sine") return Wave::Sine;
    if (name == "triangle") return Wave::Triangle;
    if (name == "saw") return Wave::Saw;
    if (name == "square") return Wave::Square;
    if (name == "noise") return Wave::Noise;
    if (name == "pink") return Wave::Pink;
    if (name == "brown") return Wave::Brown;
    if (name == "pluck") return Wave::Pluck;
    throw std::runtime_error("unknown wave \"" + name + "\"");
}

Svf::Mode filter_mode(const std::string& name) {
    if (name == "lowpass") return Svf::Mode::Lowpass;
    if (name == "highpass") return Svf::Mode::Highpass;
    if (name == "bandpass") return Svf::Mode::Bandpass;
    if (name == "notch") return Svf::Mode::Notch;
    throw std::runtime_error("unknown filter \"" + name + "\"");
}

// In a loop every rate must repeat a whole number of times per period, so that the last
// sample leads into the first exactly.
double periodic_rate(double hz, double period_s) {
    // A rate of 0 means no movement and must stay 0; the floor of one cycle below would otherwise
    // switch it on.
    if (period_s <= 0 || hz <= 0) return hz;
    // In a 4 s loop 0.3 Hz makes 1.2 cycles, which rounds to 1 and gives 0.25 Hz. 0.05 Hz would
    // round to 0 cycles and is raised to 1, also 0.25 Hz.
    return std::max(1.0, std::round(hz * period_s)) / period_s;
}

// Rounds off the jump a waveform makes where its phase wraps, which would alias if left sharp. t
// is the phase in 0..1 and dt the phase step per sample; the result is non-zero only within one
// step of the wrap. At t = 0 it is -1, so a saw there becomes -1 - (-1) = 0, midway through its
// jump.
double poly_blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Frequencies are in Hz; lfo_depth is in octaves either side of the cutoff.
struct FilterParams {
    Svf::Mode mode;
    double freq, freq_end, q, lfo_rate, lfo_depth;
};

struct Resonator {
    double freq, q, gain;
};

// ratio multiplies the voice's frequency. decay_scale divides the decay time, so larger values die
// sooner: a decay of 0.6 s with a scale of 3 lasts 0.2 s.
struct Partial {
    double ratio, amp, decay_scale;
};

// One resolved instance of a layer: every range drawn, every frequency final.
struct Voice {
    Wave wave = Wave::Sine;
    // A glide of 0 means that the move from f0 to f_end takes the whole length of the voice.
    double f0 = 440, f_end = 440, glide = 0;
    // The depth is in semitones either side of the pitch.
    double vib_rate = 0, vib_depth = 0;
    std::vector<Partial> partials;
    double fm_ratio = 0, fm_index = 0, fm_index_end = 0;
    int unison = 1;
    // In cents, from the centre to the outermost unison voice.
    double detune = 0;
    double t60 = 1.0, bright = 0.5;
    std::vector<FilterParams> filters;
    std::vector<Resonator> resonators;
    double dry = 1.0;
    Envelope env;
    double trem_rate = 0, trem_depth = 0;
    double drive = 0;
    // The source sounds for length seconds; ring adds silence after it in which the filters and
    // resonators can die away.
    double amp = 1, pan = 0, start = 0, length = 0, ring = 0;
    // A bed fills the whole loop period at a steady level, without envelope, glide or filter
    // sweep. It takes effect only where the bus has a period.
    bool bed = false;
};

Voice resolve(const Json& j, const Placement& where, double semis, double amp_mult, double sound_length,
              Rng& rng) {
    Voice v;
    // Twelve semitones double the frequency, so a transpose of -5 with semis of 12 gives 2^(7/12),
    // about 1.498. Filter and resonator frequencies are multiplied by it too, which keeps the
    // timbre in step with the pitch.
    double scale = std::pow(2.0, (where.transpose + semis) / 12.0);
    v.wave = wave_of(j.value("wave", std::string("sine")));
    bool fixed = j.value("fixed", false);
    // Read before the branch, so a ranged ratio costs a draw even when the layer uses its own
    // frequency and ignores it.
    double ratio = number(j, "ratio", 1.0, rng);
    if (where.note_hz > 0 && !fixed) {
        v.f0 = where.note_hz * ratio * scale;
    } else {
        v.f0 = number(j, "freq", 440.0, rng) * scale;
    }
    v.f_end = v.f0;
    if (j.contains("bend")) v.f_end = v.f0 * std::pow(2.0, number(j, "bend", 0, rng) / 12.0);
    // Replaces the result of bend when both are present. It is an absolute frequency, hence the
    // scaling, whereas bend starts from the already scaled f0.
    if (j.contains("freq_end")) v.f_end = number(j, "freq_end", v.f0, rng) * scale;
    v.glide = number(j, "glide", 0, rng);
    v.vib_rate = number(j, "vibrato_rate", 0, rng);
    v.vib_depth = number(j, "vibrato_depth", 0, rng);
    if (auto it = j.find("partials"); it != j.end()) {
        for (const auto& p : *it) {
            // Elements of a braced list are evaluated left to right, so the draws come in the
            // order ratio, amp, decay_scale. An entry with fewer than two elements throws from
            // at().
            Partial part{value_of(p.at(0), rng), value_of(p.at(1), rng),
                         p.size() > 2 ? value_of(p[2], rng) : 1.0};
            v.partials.push_back(part);
        }
    }
    v.fm_ratio = number(j, "fm_ratio", 0, rng);
    v.fm_index = number(j, "fm_index", 0, rng);
    v.fm_index_end = number(j, "fm_index_end", v.fm_index, rng);
    // The fraction is cut off before the clamp. The lower bound matters because render_voice
    // divides by the root of this count and sizes its phase list by it.
    v.unison = std::clamp(static_cast<int>(number(j, "unison", 1, rng)), 1, 9);
    v.detune = number(j, "detune", 0, rng);
    v.t60 = number(j, "t60", 1.0, rng);
    v.bright = number(j, "bright", 0.5, rng);
    if (auto it = j.find("filters"); it != j.end()) {
        for (const auto& f : *it) {
            FilterParams fp;
            fp.mode = filter_mode(f.value("type", std::string("lowpass")));
            fp.freq = number(f, "freq", 1000, rng) * scale;
            fp.freq_end = f.contains("freq_end") ? number(f, "freq_end", 1000, rng) * scale : fp.freq;
            fp.q = number(f, "q", 0.707, rng);
            fp.lfo_rate = number(f, "lfo_rate", 0, rng);
            fp.lfo_depth = number(f, "lfo_depth", 0, rng);
            v.filters.push_back(fp);
        }
    }
    if (auto it = j.find("resonators"); it != j.end()) {
        for (const auto& r : *it) {
            v.resonators.push_back(
                {value_of(r.at(0), rng) * scale, value_of(r.at(1), rng), value_of(r.at(2), rng)});
        }
        // Resonators replace the raw source unless the layer asks for some of it with "dry";
        // without resonators dry is not used.
        v.dry = 0.0;
    }
    v.dry = number(j, "dry", v.dry, rng);
    v.env.attack = number(j, "attack", 0.002, rng);
    v.env.hold = number(j, "hold", 0, rng);
    v.env.decay = number(j, "decay", 0, rng);
    // The default depends on the decay: a layer with a decay falls to silence, one without stays
    // at full level until its release.
    v.env.sustain = number(j, "sustain", v.env.decay > 0 ? 0.0 : 1.0, rng);
    v.env.release = number(j, "release", 0.005, rng);
    v.trem_rate = number(j, "tremolo_rate", 0, rng);
    v.trem_depth = number(j, "tremolo_depth", 0, rng);
    v.drive = number(j, "drive", 0, rng);
    v.amp = number(j, "amp", 1.0, rng) * amp_mult * where.velocity;
    v.pan = std::clamp(number(j, "pan", 0, rng) + where.pan, -1.0, 1.0);
    v.start = number(j, "start", 0, rng) + where.start;
    // -1 stands for "no length given", so that an explicit length of 0 remains possible.
    double own = number(j, "length", -1, rng);
    if (where.length >= 0) {
        // A note lasts as long as the sequencer says, plus the layer's release.
        v.length = where.length + v.env.release;
    } else if (own >= 0) {
        v.length = own;
    } else {
        // The layer lasts to the end of the sound: a start of 0.5 s in a 2 s sound leaves 1.5 s. A
        // start beyond the end gives 0 rather than a negative length.
        v.length = std::max(0.0, sound_length - v.start);
    }
    v.ring = number(j, "ring", 0, rng);
    v.bed = j.value("bed", false);
    return v;
}

// Draws the layer's noise: once per instance, or as a periodic table for a bed.
class NoiseSource {
  public:
    // With a period the white noise is drawn up front, one value per sample of the loop, and then
    // repeated; with 0 nothing is drawn until next(). The generator is held by reference and must
    // outlive this object.
    NoiseSource(Wave wave, Rng& rng, size_t period) : wave_(wave), rng_(rng) {
        if (period > 0) {
            table_.resize(period);
            for (auto& s : table_) s = static_cast<float>(rng.uniform(-1.0, 1.0));
        }
    }
    // Must be called for consecutive samples: i only picks the table entry, while the pink and
    // brown filters carry their state from call to call.
    float next(size_t i) {
        float white =
            table_.empty() ? static_cast<float>(rng_.uniform(-1.0, 1.0)) : table_[i % table_.size()];
        switch (wave_) {
            case Wave::Pink:
                return pink_.process(white) * 2.2f;
            case Wave::Brown:
                // A running sum of the white noise that loses 0.4 percent per sample; without that
                // loss it would wander off without limit.
                brown_ = brown_ * 0.996f + white * 0.06f;
                return brown_ * 2.0f;
            default:
                return white;
        }
    }

  private:
    Wave wave_;
    Rng& rng_;
    std::vector<float> table_;
    PinkFilter pink_;
    float brown_ = 0;
};

// Synthesises one instance in the order source, filters, resonators, tremolo, drive, amplitude. A
// bed is made two periods long and its first period dropped at the end. For a bed the rates in v
// are rewritten to fit the loop, which is why v is not const.
Signal render_voice(Voice& v, Rng& rng, double period_s) {
    const bool bed = v.bed && period_s > 0;
    // The period came from a frame count divided by kRate; rounding returns to that count, where
    // truncation could land one short.
    const size_t period = bed ? static_cast<size_t>(std::llround(period_s * kRate)) : 0;
    double total_s = bed ? 2.0 * period_s : v.length + v.ring;
    size_t n = static_cast<size_t>(std::max(0.0, total_s) * kRate);
    Signal out(n, 0.0f);
    if (n == 0) return out;
    if (bed) {
        // Setting both ends to the same pitch cancels any glide, since a loop that ended on
        // another pitch could not lead back into its start.
        v.f0 = v.f_end = periodic_rate(v.f0, period_s);
        v.vib_rate = periodic_rate(v.vib_rate, period_s);
        v.trem_rate = periodic_rate(v.trem_rate, period_s);
        for (auto& f : v.filters) f.lfo_rate = periodic_rate(f.lfo_rate, period_s);
    }
    // The floor of 1 ms keeps the later division by glide defined for a voice of zero length.
    const double glide = v.glide > 0 ? v.glide : std::max(1e-3, v.length);
    // Samples from here to n are the ring: the source leaves them at zero and the filters below
    // still run over them.
    const size_t active = bed ? n : static_cast<size_t>(v.length * kRate);

    const bool noisy = v.wave == Wave::Noise || v.wave == Wave::Pink || v.wave == Wave::Brown;
    // Other waves pass a period of 0, so no table is filled and the generator is not advanced for
    // noise that they never use.
    NoiseSource noise(v.wave, rng, noisy ? period : 0);
    std::unique_ptr<PluckString> string;
    // The string is built from f0 alone and next() takes no frequency, so bend and vibrato have no
    // effect on a plucked voice.
    if (v.wave == Wave::Pluck) string = std::make_unique<PluckString>(v.f0, v.t60, v.bright, rng);

    // The same list serves partials or unison voices, so it is sized for the larger count. The
    // first phase stays 0, so a lone sine starts at zero; the others are random, which keeps them
    // from all peaking together at the start.
    std::vector<double> phases(std::max<size_t>(v.partials.size(), static_cast<size_t>(v.unison)), 0.0);
    for (size_t k = 1; k < phases.size(); ++k) phases[k] = rng.uniform();
    std::vector<double> detunes(static_cast<size_t>(v.unison), 1.0);
    for (int k = 0; k < v.unison && v.unison > 1; ++k) {
        // Spreads the voices evenly over -detune..+detune: three voices with a detune of 10 get
        // -10, 0 and +10 cents. A single voice skips the loop, as unison - 1 would be a division
        // by zero.
        double cents = v.detune * (2.0 * k / (v.unison - 1) - 1.0);
        detunes[static_cast<size_t>(k)] = std::pow(2.0, cents / 1200.0);
        // The detuned pitches must close the loop as well. In a 4 s loop they land on steps of
        // 0.25 Hz: 220 Hz raised by 10 cents is about 221.27 Hz and becomes 221.25 Hz.
        if (bed)
            detunes[static_cast<size_t>(k)] =
                periodic_rate(v.f0 * detunes[static_cast<size_t>(k)], period_s) / v.f0;
    }
    double fm_phase = 0;
    // Interpolating the logarithm makes the glide even to the ear: halfway from 440 to 880 Hz it
    // is at about 622 Hz, not 660. Both frequencies must be above zero.
    const double log_ratio = std::log(v.f_end / v.f0);
    // Voices with unrelated phases add in power rather than amplitude, so four of them are scaled
    // by 1/2, not 1/4.
    const double unison_norm = 1.0 / std::sqrt(static_cast<double>(v.unison));

    for (size_t i = 0; i < n; ++i) {
        if (i >= active) break;
        double t = static_cast<double>(i) / kRate;
        double f = v.f0;
        if (log_ratio != 0.0) f = v.f0 * std::exp(log_ratio * std::min(1.0, t / glide));
        if (v.vib_depth != 0.0) f *= std::pow(2.0, v.vib_depth / 12.0 * std::sin(2 * kPi * v.vib_rate * t));
        // A bed has no beginning or end of its own, and an envelope would leave a dip at the
        // loop's seam.
        double env = bed ? 1.0 : v.env.level(t, v.length);
        double s = 0;
        switch (v.wave) {
            case Wave::Noise:
            case Wave::Pink:
            case Wave::Brown:
                s = noise.next(i);
                break;
            case Wave::Pluck:
                s = string->next();
                break;
            case Wave::Sine:
                if (!v.partials.empty()) {
                    for (size_t k = 0; k < v.partials.size(); ++k) {
                        const auto& p = v.partials[k];
                        double pf = f * p.ratio;
                        // A partial close to half the sample rate would fold back as a false lower
                        // tone, so it is left out while its frequency is up there.
                        if (pf >= kRate * 0.45) continue;
                        Envelope pe = v.env;
                        // The floor of 0.05 avoids dividing by zero and limits the stretch to
                        // twenty times the layer's decay.
                        if (pe.decay > 0) pe.decay /= std::max(0.05, p.decay_scale);
                        double pl = bed ? 1.0 : pe.level(t, v.length);
                        s += p.amp * pl * std::sin(2 * kPi * phases[k]);
                        phases[k] += pf / kRate;
                        phases[k] -= std::floor(phases[k]);
                    }
                    // The partials have been multiplied by their own envelopes already; leaving
                    // env as it was would apply the shape twice.
                    env = 1.0;
                } else {
                    double mod = 0;
                    if (v.fm_ratio > 0) {
                        // The modulation depth moves in a straight line from fm_index to
                        // fm_index_end over the voice's length. It is added to the sine's phase in
                        // radians and reaches only a sine layer without partials.
                        double idx = v.fm_index + (v.fm_index_end - v.fm_index) *
                                                      std::min(1.0, t / std::max(1e-3, v.length));
                        mod = idx * std::sin(2 * kPi * fm_phase);
                        fm_phase += f * v.fm_ratio / kRate;
                        fm_phase -= std::floor(fm_phase);
                    }
                    for (int k = 0; k < v.unison; ++k) {
                        double& ph = phases[static_cast<size_t>(k)];
                        s += std::sin(2 * kPi * ph + mod);
                        ph += f * detunes[static_cast<size_t>(k)] / kRate;
                        ph -= std::floor(ph);
                    }
                    s *= unison_norm;
                }
                break;
            case Wave::Triangle:
            case Wave::Saw:
            case Wave::Square:
                for (int k = 0; k < v.unison; ++k) {
                    double& ph = phases[static_cast<size_t>(k)];
                    double dt = f * detunes[static_cast<size_t>(k)] / kRate;
                    double w;
                    if (v.wave == Wave::Saw) {
                        w = 2.0 * ph - 1.0 - poly_blep(ph, dt);
                    } else if (v.wave == Wave::Square) {
                        // A square jumps twice per cycle, up at phase 0 and down at 0.5, so the
                        // correction is applied again half a cycle later with the opposite sign.
                        w = (ph < 0.5 ? 1.0 : -1.0) + poly_blep(ph, dt) -
                            poly_blep(std::fmod(ph + 0.5, 1.0), dt);
                    } else {
                        // A triangle has corners but no jumps, so it needs no correction: it runs
                        // from 1 at phase 0 to -1 at phase 0.5 and back.
                        w = 4.0 * std::abs(ph - 0.5) - 1.0;
                    }
                    s += w;
                    ph += dt;
                    ph -= std::floor(ph);
                }
                s *= unison_norm;
                break;
        }
        out[i] = static_cast<float>(s * env);
    }

    // Filters run over the whole rendered span, so resonances ring on after the source ends.
    for (const auto& fp : v.filters) {
        // Filters work in series, as out is overwritten in place; their order in the recipe
        // therefore matters.
        Svf svf(fp.mode, fp.q);
        const double flog = std::log(fp.freq_end / fp.freq);
        const double span = std::max(1e-3, v.length);
        for (size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / kRate;
            double fc = fp.freq;
            // A bed keeps its starting cutoff, because a sweep would end on a different tone from
            // the one it began with. Otherwise the sweep is even in octaves, like the glide.
            if (flog != 0.0 && !bed) fc = fp.freq * std::exp(flog * std::min(1.0, t / span));
            // A depth of 1 swings the cutoff between half and twice its value.
            if (fp.lfo_depth != 0.0) fc *= std::pow(2.0, fp.lfo_depth * std::sin(2 * kPi * fp.lfo_rate * t));
            out[i] = svf.process(out[i], fc);
        }
    }
    if (!v.resonators.empty()) {
        // Resonators work side by side: they all read the unchanged source, so their sum needs a
        // buffer of its own.
        Signal wet(n, 0.0f);
        for (const auto& r : v.resonators) {
            Svf svf(Svf::Mode::Bandpass, r.q);
            for (size_t i = 0; i < n; ++i) wet[i] += static_cast<float>(r.gain) * svf.process(out[i], r.freq);
        }
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(v.dry * out[i] + wet[i]);
    }
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double s = out[i];
        // The factor moves between 1 and 1 - depth, so tremolo only ever lowers the level for
        // depths from 0 to 1: a depth of 0.4 swings between 1 and 0.6.
        if (v.trem_depth != 0.0) s *= 1.0 - v.trem_depth * (0.5 + 0.5 * std::sin(2 * kPi * v.trem_rate * t));
        // The division makes an input of 1 come out as 1 at any drive, while quieter samples are
        // lifted. The amplitude follows afterwards, so a layer's volume does not alter its
        // distortion.
        if (v.drive > 0) s = std::tanh(s * (1.0 + v.drive)) / std::tanh(1.0 + v.drive);
        out[i] = static_cast<float>(s * v.amp);
    }
    // The first period only let filters and noise settle. The one kept starts with their state
    // left by the period before, just as it will when the loop repeats.
    if (bed) out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(period));
    return out;
}

}  // namespace

// A period of 0 means a one-shot sound. Otherwise positions wrap at period instead of being
// checked against frames, so the period must not exceed the frame count.
Bus::Bus(size_t frames, int channels, size_t period)
    : samples_(frames * static_cast<size_t>(channels), 0.0f),
      frames_(frames),
      channels_(channels),
      period_(period) {}

void Bus::add(const Signal& mono, double start_seconds, double pan) {
    long long start = std::llround(start_seconds * kRate);
    double gl = 1.0, gr = 1.0;
    if (channels_ == 2) {
        // An equal-power pan scaled so that the centre leaves both sides at 1. Fully left gives
        // about 1.414 and 0. A mono bus ignores the pan.
        double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
        gl = std::cos(angle) * std::sqrt(2.0);
        gr = std::sin(angle) * std::sqrt(2.0);
    }
    for (size_t i = 0; i < mono.size(); ++i) {
        long long pos = start + static_cast<long long>(i);
        if (period_ > 0) {
            long long p = static_cast<long long>(period_);
            // The remainder of a negative number is negative in C++, hence the second step: with a
            // period of 100, position -3 becomes 97, while 105 becomes 5.
            pos = ((pos % p) + p) % p;
        } else if (pos < 0 || pos >= static_cast<long long>(frames_)) {
            continue;
        }
        size_t at = static_cast<size_t>(pos) * static_cast<size_t>(channels_);
        if (channels_ == 2) {
            samples_[at] += static_cast<float>(mono[i] * gl);
            samples_[at + 1] += static_cast<float>(mono[i] * gr);
        } else {
            samples_[at] += mono[i];
        }
    }
}

// Turns a layer into one or more instances and mixes them into the bus. If a layer has several of
// the keys, scatter wins over notes and notes over repeat. resolve runs once per instance, so a
// ranged field takes a new value for each of them.
void render_layer(const Json& layer, const Placement& where, double sound_length, Rng& rng, Bus& bus) {
    struct Instance {
        double offset, semis, amp;
    };
    std::vector<Instance> instances;
    double period_s = static_cast<double>(bus.period()) / kRate;
    if (auto it = layer.find("scatter"); it != layer.end()) {
        int count = static_cast<int>(number(*it, "count", 1, rng));
        double from = number(*it, "from", 0, rng);
        double to = number(*it, "to", sound_length, rng);
        for (int k = 0; k < count; ++k) instances.push_back({rng.uniform(from, to), 0, 1});
        // Sorting comes before resolve, so the later draws are handed out in time order rather
        // than in the order the offsets were drawn.
        std::sort(instances.begin(), instances.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
    } else if (auto notes = layer.find("notes"); notes != layer.end()) {
        double interval = number(layer, "interval", 0.1, rng);
        for (size_t k = 0; k < notes->size(); ++k) {
            // Notes are semitone offsets from the layer's pitch: [0, 4, 7] with an interval of 0.1
            // starts them at 0, 0.1 and 0.2 s.
            instances.push_back({interval * static_cast<double>(k), value_of((*notes)[k], rng), 1});
        }
    } else if (auto rep = layer.find("repeat"); rep != layer.end()) {
        int count = static_cast<int>(number(*rep, "count", 1, rng));
        double interval = number(*rep, "interval", 0.1, rng);
        double amp_step = number(*rep, "amp_step", 1.0, rng);
        double pitch_step = number(*rep, "pitch_step", 0.0, rng);
        for (int k = 0; k < count; ++k) {
            // Steps build up from the first copy, which is unchanged: an amp_step of 0.5 gives 1,
            // 0.5, 0.25 and a pitch_step of 2 gives 0, 2, 4 semitones.
            instances.push_back({interval * k, pitch_step * k, std::pow(amp_step, k)});
        }
    } else {
        instances.push_back({0, 0, 1});
    }
    for (const auto& inst : instances) {
        Placement p = where;
        p.start += inst.offset;
        Voice v = resolve(layer, p, inst.semis, inst.amp, sound_length, rng);
        // Layers that are not beds get no period even in a loop; their tails are carried over the
        // seam by the wrapping in Bus::add.
        Signal s = render_voice(v, rng, v.bed ? period_s : 0.0);
        // A bed already spans the whole period, so its own start is ignored.
        bus.add(s, v.bed ? 0.0 : v.start, v.pan);
    }
}

namespace {

// Settings are read with a generator of fixed seed, so a range here gives the same value in each
// run and takes no draw from the sound's own sequence.
void apply_reverb(Bus& bus, const Json& rv, bool loop) {
    Rng none(0);
    double mix = number(rv, "mix", 0.2, none);
    double t60 = number(rv, "t60", 1.2, none);
    double damping = number(rv, "damping", 0.3, none);
    const int ch = bus.channels();
    const size_t frames = bus.frames();
    auto& s = bus.samples();
    // A loop's reverb must already ring with the loop's own end when the loop starts, so it
    // runs over enough copies of the period to settle and keeps the last one.
    int passes =
        loop ? 1 + static_cast<int>(std::ceil(t60 * 1.5 / (static_cast<double>(frames) / kRate))) : 1;
    std::vector<float> wet(s.size(), 0.0f);
    for (int c = 0; c < ch; ++c) {
        // In stereo both channels are fed the same average of left and right; only the third
        // argument, 0 or 23, makes their tails differ.
        Reverb r(t60, damping, c * 23);
        // A t60 of 1.2 s over a 2 s loop gives 1 + ceil(0.9) = 2 passes. The bus must stay
        // unchanged until they are done, as it is read again in each.
        for (int pass = 0; pass < passes; ++pass) {
            for (size_t i = 0; i < frames; ++i) {
                float in = s[i * ch + c];
                if (ch == 2) in = 0.5f * (s[i * ch] + s[i * ch + 1]);
                float y = r.process(in);
                if (pass == passes - 1) wet[i * ch + c] = y;
            }
        }
    }
    // The dry sound gives way by only half the mix: a mix of 0.2 leaves 0.9 of it and adds 0.6 of
    // the reverb.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(s[i] * (1.0 - mix * 0.5) + wet[i] * mix * 3.0);
}

}  // namespace

void shape(Bus& bus, const Json& desc, bool loop) {
    Rng none(0);
    auto& s = bus.samples();
    const int ch = bus.channels();
    const size_t frames = bus.frames();
    if (auto it = desc.find("reverb"); it != desc.end()) apply_reverb(bus, *it, loop);
    if (desc.contains("tone")) {
        // The darker "above" twin of a sound is made with a gentle low-pass over the whole.
        double cutoff = number(desc, "tone", 20000, none);
        for (int c = 0; c < ch; ++c) {
            Svf svf(Svf::Mode::Lowpass, 0.707);
            // The first pass over a loop changes no samples and only brings the filter to the
            // state it has at the loop's end; the second writes the result.
            int passes = loop ? 2 : 1;
            for (int pass = 0; pass < passes; ++pass) {
                for (size_t i = 0; i < frames; ++i) {
                    float y = svf.process(s[i * ch + c], cutoff);
                    if (pass == passes - 1) s[i * ch + c] = y;
                }
            }
        }
    }
    // A loop has no fades to hide an offset that its layers left, and a constant shift would
    // click where the mixer starts it.
    if (loop) {
        // Done last and per channel, so an offset left by reverb or tone is removed as well.
        for (int c = 0; c < ch; ++c) {
            double mean = 0;
            for (size_t i = 0; i < frames; ++i) mean += s[i * ch + c];
            mean /= static_cast<double>(std::max<size_t>(1, frames));
            for (size_t i = 0; i < frames; ++i) s[i * ch + c] -= static_cast<float>(mean);
        }
    }
}

// Only measures and returns a factor; the samples are scaled in apply_gain_and_fades.
double level_gain(Bus& bus, const Json& desc) {
    // Level: the loudest sample to the peak target, unless the loudest tenth of a second
    // would then be louder than the loudness cap.
    Rng none(0);
    const auto& s = bus.samples();
    const int ch = bus.channels();
    const size_t frames = bus.frames();
    const Json level = desc.value("level", Json::object());
    double peak_target = number(level, "peak", 0.7, none);
    double loud_target = number(level, "loudness", 0.25, none);
    double peak = 0;
    for (float x : s) peak = std::max(peak, static_cast<double>(std::abs(x)));
    size_t win = std::max<size_t>(1, static_cast<size_t>(0.1 * kRate));
    double acc = 0, loud = 0;
    std::vector<double> power(frames, 0.0);
    for (size_t i = 0; i < frames; ++i) {
        double p = 0;
        // Power is averaged over the channels, so the same signal on both sides of a stereo bus
        // measures as loud as it would in mono.
        for (int c = 0; c < ch; ++c) p += static_cast<double>(s[i * ch + c]) * s[i * ch + c];
        power[i] = p / ch;
    }
    for (size_t i = 0; i < frames; ++i) {
        acc += power[i];
        // A running sum over the last tenth of a second. Rounding in the subtraction can leave it
        // slightly below zero, which the square root below must not see.
        if (i >= win) acc -= power[i - win];
        // Until the window is full the sum is divided by the samples seen so far, so a sound
        // shorter than the window is measured over its own length.
        loud = std::max(loud, std::sqrt(std::max(0.0, acc) / static_cast<double>(std::min(win, i + 1))));
    }
    double gain = 1.0;
    if (peak > 1e-9) gain = peak_target / peak;
    // With a peak of 0.5 and a target of 0.7 the gain is 1.4. If the loudness is 0.3 it would
    // reach 0.42, over the cap of 0.25, so the gain drops to about 0.833. A silent bus keeps a
    // gain of 1.
    if (loud * gain > loud_target && loud > 1e-9) gain = loud_target / loud;
    return gain;
}

void apply_gain_and_fades(Bus& bus, const Json& desc, bool loop, double gain) {
    Rng none(0);
    auto& s = bus.samples();
    const int ch = bus.channels();
    const size_t frames = bus.frames();
    for (auto& x : s) x = static_cast<float>(x * gain);

    // Fading a loop would put a gap at its seam.
    if (!loop) {
        double fade_in = number(desc, "fade_in", 0.002, none);
        double fade_out = number(desc, "fade_out", 0.02, none);
        // The added sample keeps the divisor above zero for a fade of 0 s, and the minimum keeps
        // the fade inside the sound. 0.002 s is 88.2 samples at 44100 Hz, which makes 89.
        size_t fi = std::min(frames, static_cast<size_t>(fade_in * kRate) + 1);
        size_t fo = std::min(frames, static_cast<size_t>(fade_out * kRate) + 1);
        for (size_t i = 0; i < fi; ++i) {
            double g = static_cast<double>(i) / static_cast<double>(fi);
            for (int c = 0; c < ch; ++c) s[i * ch + c] *= static_cast<float>(g);
        }
        // Counts back from the end, so the last sample becomes exactly zero. In a sound shorter
        // than both fades they overlap and multiply.
        for (size_t i = 0; i < fo; ++i) {
            double g = static_cast<double>(i) / static_cast<double>(fo);
            size_t at = frames - 1 - i;
            for (int c = 0; c < ch; ++c) s[at * ch + c] *= static_cast<float>(g);
        }
    }
}

// The level is measured after shape, since reverb, tone and the removal of an offset all change
// the peak.
void finish(Bus& bus, const Json& desc, bool loop) {
    shape(bus, desc, loop);
    apply_gain_and_fades(bus, desc, loop, level_gain(bus, desc));
}

namespace {

// A misspelt key would otherwise be ignored and the sound quietly made without it.
void check_keys(const Json& obj, std::initializer_list<const char*> known, const std::string& where) {
    if (!obj.is_object()) throw std::runtime_error(where + " must be an object, got " + obj.dump());
    for (const auto& item : obj.items()) {
        const std::string key = item.key();
        // "about" is accepted in any checked object, as a place for notes.
        if (key == "about") continue;
        if (std::find_if(known.begin(), known.end(), [&](const char* k) { return key == k; }) ==
            known.end()) {
            throw std::runtime_error("unknown key \"" + key + "\" in " + where);
        }
    }
}

// Only names are checked, here and in the nested objects. Partials and resonators are plain lists
// without keys, so mistakes in them surface in resolve.
void check_layer(const Json& layer, const std::string& where) {
    check_keys(layer, {"wave",         "freq",         "fixed",         "ratio",    "bend",     "freq_end",
                       "glide",        "vibrato_rate", "vibrato_depth", "partials", "fm_ratio", "fm_index",
                       "fm_index_end", "unison",       "detune",        "t60",      "bright",   "filters",
                       "resonators",   "dry",          "attack",        "hold",     "decay",    "sustain",
                       "release",      "tremolo_rate", "tremolo_depth", "drive",    "amp",      "pan",
                       "start",        "length",       "ring",          "bed",      "scatter",  "notes",
                       "interval",     "repeat"},
               where);
    for (const auto& f : layer.value("filters", Json::array()))
        check_keys(f, {"type", "freq", "freq_end", "q", "lfo_rate", "lfo_depth"}, where + " filter");
    if (layer.contains("scatter")) check_keys(layer["scatter"], {"count", "from", "to"}, where + " scatter");
    if (layer.contains("repeat"))
        check_keys(layer["repeat"], {"count", "interval", "amp_step", "pitch_step"}, where + " repeat");
}

// "variants" and "use" are not in the list, so expand_recipe must have removed them before it
// calls this.
void check_sound(const Json& desc, const std::string& where) {
    check_keys(desc,
               {"path", "seed", "length", "layers", "loop", "transpose", "tone", "reverb", "level", "fade_in",
                "fade_out", "channels", "quality"},
               where);
    if (!desc.contains("layers")) throw std::runtime_error(where + " has no layers");
    for (const auto& layer : desc["layers"]) check_layer(layer, where + " layer");
}

// Checks the track's key names and that parts and stems match both ways. Missing "sections",
// "instruments" or "parts" throw from at().
void check_music(const Json& music, const std::string& where) {
    check_keys(
        music,
        {"path", "stems", "seed", "tempo", "meter", "key", "scale", "quality", "reverb", "level", "loop",
         "tail", "fade_in", "fade_out", "channels", "form", "sections", "instruments", "parts"},
        where);
    for (const auto& [name, section] : music.at("sections").items())
        check_keys(section, {"chords", "bars_per_chord", "tunes"}, where + " section " + name);
    for (const auto& [name, instrument] : music.at("instruments").items()) {
        check_keys(instrument, {"layers"}, where + " instrument " + name);
        for (const auto& layer : instrument.at("layers")) check_layer(layer, where + " instrument " + name);
    }
    const Json stems = music.value("stems", Json::object());
    if (!stems.is_object()) throw std::runtime_error(where + ": \"stems\" must name a path for each stem");
    std::set<std::string> used;
    for (const auto& part : music.at("parts")) {
        check_keys(part, {"play",   "instrument",  "in",        "gain",    "pan",        "humanize", "octave",
                          "rhythm", "legato",      "low_roots", "fifths",  "strum",      "open",     "span",
                          "order",  "restart_arp", "range",     "steps",   "motif_bars", "density",  "rests",
                          "hits",   "fills",       "tune",      "accents", "stem"},
                   where + " part");
        // A part of a track made in stems that went into no stem would be lost from the game.
        if (!stems.empty()) {
            const std::string stem = part.value("stem", std::string());
            if (!stems.contains(stem))
                throw std::runtime_error(where + ": a part playing \"" +
                                         part.value("instrument", part.value("play", "")) +
                                         "\" names no stem of \"stems\"");
            used.insert(stem);
        } else if (part.contains("stem")) {
            throw std::runtime_error(where + ": a part names a stem, but the track has no \"stems\"");
        }
    }
    // The reverse of the check on the parts: a stem that no part plays in would come out empty.
    for (const auto& [name, path] : stems.items()) {
        if (!path.is_string()) throw std::runtime_error(where + ": stem \"" + name + "\" needs a path");
        if (!used.count(name)) throw std::runtime_error(where + ": no part plays in stem \"" + name + "\"");
    }
}

}  // namespace

std::vector<Output> expand_recipe(const Json& recipe) {
    std::vector<Output> outs;
    const Json templates = recipe.value("templates", Json::object());
    auto resolve_template = [&](Json desc) {
        // A template may use another, up to eight deep. A longer chain, or one that leads back to
        // itself, still holds "use" afterwards and is then refused as an unknown key.
        for (int depth = 0; desc.contains("use") && depth < 8; ++depth) {
            std::string name = desc["use"].get<std::string>();
            auto it = templates.find(name);
            if (it == templates.end()) throw std::runtime_error("unknown template \"" + name + "\"");
            Json merged = *it;
            // Erased before the merge, so that a "use" in the template itself survives it and is
            // followed on the next turn.
            desc.erase("use");
            // The sound's fields go on top of the template's. In a JSON merge patch objects
            // combine key by key, lists are replaced whole, and a null removes the template's key.
            merged.merge_patch(desc);
            desc = std::move(merged);
        }
        return desc;
    };
    if (auto sounds = recipe.find("sounds"); sounds != recipe.end()) {
        for (const auto& raw : *sounds) {
            Json desc = resolve_template(raw);
            const std::string where =
                "sound " + desc.value("path", desc.contains("variants") ? desc["variants"].value("paths", "?")
                                                                        : std::string("?"));
            if (auto var = desc.find("variants"); var != desc.end()) {
                check_keys(*var, {"paths", "count", "first"}, where + " variants");
                Json bare = desc;
                // check_sound would reject "variants", so the check runs on a copy without it,
                // once for the whole group.
                bare.erase("variants");
                check_sound(bare, where);
                std::string pattern = var->at("paths").get<std::string>();
                int first = var->value("first", 1);
                int count = var->at("count").get<int>();
                size_t mark = pattern.find("%d");
                if (mark == std::string::npos) throw std::runtime_error("variant paths need %d: " + pattern);
                for (int k = first; k < first + count; ++k) {
                    // Only the first %d is replaced: "step%d.ogg" with first 1 and count 3 gives
                    // step1.ogg to step3.ogg.
                    std::string path = pattern.substr(0, mark) + std::to_string(k) + pattern.substr(mark + 2);
                    Json one = desc;
                    one.erase("variants");
                    // The path makes the variants differ from one another; changing the recipe's
                    // "seed" changes the whole group.
                    uint64_t seed = mix_seed(hash_text(path), desc.value("seed", 1));
                    outs.push_back({{path}, std::move(one), seed});
                }
            } else {
                check_sound(desc, where);
                std::string path = desc.at("path").get<std::string>();
                // A sound given its own seed draws the same random values under any path, so the
                // two cues of one thing (its north and south twins) share their events.
                uint64_t seed = desc.contains("seed") ? mix_seed(0, desc["seed"].get<uint64_t>())
                                                      : mix_seed(hash_text(path), 1);
                outs.push_back({{path}, std::move(desc), seed});
            }
        }
    }
    check_keys(recipe, {"templates", "sounds", "music"}, "the recipe");
    if (auto music = recipe.find("music"); music != recipe.end()) {
        // One track, or a list of tracks (a song and its band version sharing a template).
        const Json tracks = music->is_array() ? *music : Json::array({*music});
        for (const auto& raw : tracks) {
            Json desc = resolve_template(raw);
            // The order matters, because the main program matches rendered results to paths by
            // index: the full track first, if it has a path, then the stems.
            std::vector<std::string> paths;
            if (desc.contains("path")) paths.push_back(desc["path"].get<std::string>());
            if (auto stems = desc.find("stems"); stems != desc.end() && stems->is_object())
                for (const auto& [name, path] : stems->items())
                    if (path.is_string()) paths.push_back(path.get<std::string>());
            const std::string where = "music " + (paths.empty() ? std::string("?") : paths.front());
            check_music(desc, where);
            if (paths.empty()) throw std::runtime_error(where + " has neither a path nor stems");
            uint64_t seed = mix_seed(hash_text(paths.front()), desc.value("seed", 1));
            // Set only after check_music, which does not know this key. render_output uses it to
            // tell a track from a sound.
            desc["kind"] = "music";
            outs.push_back({std::move(paths), std::move(desc), seed});
        }
    }
    return outs;
}

// Renders one output from its description and seed alone, so outputs can be made on several
// threads at once. The layers share one generator, so inserting a layer that draws changes the
// random values of those after it.
std::vector<Rendered> render_output(const Output& out) {
    const Json& desc = out.desc;
    if (desc.value("kind", std::string()) == "music") return render_music(desc, out.seed);
    Rng rng(out.seed);
    Rng none(0);
    double length = number(desc, "length", 1.0, none);
    bool loop = desc.value("loop", false);
    int channels = desc.value("channels", 1);
    size_t frames = static_cast<size_t>(std::llround(length * kRate));
    // For a loop the period is the whole length: 2 s at 44100 Hz makes 88200 frames that wrap at
    // 88200.
    Bus bus(frames, channels, loop ? frames : 0);
    Placement where;
    where.transpose = number(desc, "transpose", 0, none);
    for (const auto& layer : desc.at("layers")) render_layer(layer, where, length, rng, bus);
    finish(bus, desc, loop);
    Rendered r;
    r.channels = channels;
    r.quality = number(desc, "quality", 0.4, none);
    r.loop = loop;
    // The samples are moved out, so the bus must not be used after this.
    r.samples = std::move(bus.samples());
    std::vector<Rendered> made;
    made.push_back(std::move(r));
    return made;
}

}  // namespace sfxforge
