// The sound forge's synthesis primitives: a seeded noise generator, oscillators, filters,
// envelopes, a plucked string and a reverb. Everything is deterministic for a seed, so a
// recipe renders to the same samples on every run. Used by the recipe renderer and the
// music sequencer of the sound forge.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sfxforge {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Signal = std::vector<float>;

// xorshift64* seeded through splitmix64: small, fast and the same on every machine.
class Rng {
  public:
    explicit Rng(uint64_t seed);
    uint64_t next();
    double uniform();  // [0, 1)
    double uniform(double lo, double hi);
    double normal();   // standard normal (Box-Muller)
    int below(int n);  // [0, n)

  private:
    uint64_t state_;
};

uint64_t mix_seed(uint64_t a, uint64_t b);
uint64_t hash_text(const std::string_view text);

enum class Wave { Sine, Triangle, Saw, Square, Noise, Pink, Brown, Pluck };

// A state-variable filter (trapezoidal form); stable under per-sample cutoff changes.
class Svf {
  public:
    enum class Mode { Lowpass, Highpass, Bandpass, Notch };
    Svf(Mode mode, double q);
    float process(float x, double cutoff_hz);

  private:
    Mode mode_;
    double k_;
    double ic1_ = 0, ic2_ = 0;
};

// Pink noise by the Voss-McCartney-style filter bank of Paul Kellet (economy form).
class PinkFilter {
  public:
    float process(float white);

  private:
    double b0_ = 0, b1_ = 0, b2_ = 0;
};

// A Karplus-Strong string: a delay line excited by a filtered noise burst, losing energy
// each round trip so that it rings for `t60` seconds.
class PluckString {
  public:
    PluckString(double freq, double t60, double brightness, Rng& rng);
    float next();

  private:
    std::vector<float> line_;
    double frac_;
    size_t pos_ = 0;
    double gain_;
    double bright_;
    float last_ = 0;
};

// A stereo-capable Schroeder/Freeverb-style reverb: eight combs into four allpasses.
class Reverb {
  public:
    Reverb(double t60, double damping, int spread);
    float process(float x);

  private:
    struct Comb {
        std::vector<float> buf;
        size_t pos = 0;
        float store = 0;
        float feedback = 0;
    };
    struct Allpass {
        std::vector<float> buf;
        size_t pos = 0;
    };
    std::vector<Comb> combs_;
    std::vector<Allpass> allpasses_;
    float damp_;
};

// Amplitude envelope: linear attack, hold, exponential decay towards a sustain level (the
// decay given as the time to fall by 60 dB), and a release to silence at the very end.
struct Envelope {
    double attack = 0.002;
    double hold = 0.0;
    double decay = 0.0;  // 0: no decay
    double sustain = 1.0;
    double release = 0.005;
    double level(double t, double length) const;
};

double midi_to_hz(double midi);

}  // namespace sfxforge
