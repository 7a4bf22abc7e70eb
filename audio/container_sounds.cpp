/*
 * Synthesises short sounds from tones and seeded noise and keeps one mixer sound per pair of style
 * and role. A request goes through get, which takes the library's sound if there is one and
 * otherwise falls to make, which looks in the cache and fills it. The samples come from
 * synthesize: a layered signal is built in doubles, faded at both ends, brought to a common peak
 * and repeated for each channel. Worker threads started by prepare run synthesize alone; the cache
 * and the mixer are touched by the calling thread. The mixer has to be open before make is called,
 * because a failure is cached too.
 */
#include "audio/container_sounds.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "base/pyrandom.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "base/threads.h"

namespace container_sounds {

namespace {

using Signal = std::vector<double>;
using Rng = pyrandom::NpRandomState;
constexpr double two_pi = 2.0 * std::numbers::pi;

struct KindNumbers {
    std::string_view kind;
    double open_seconds;
    double cue_hz;
};

constexpr KindNumbers kinds[] = {
    {"crate", 0.9, 330}, {"barrel", 0.8, 196}, {"vase", 0.8, 880},        {"urn", 1.3, 262},
    {"pot", 0.7, 587},   {"coffin", 1.8, 147}, {"sarcophagus", 2.2, 110}, {"log", 0.9, 247},
};
constexpr KindNumbers other_kind{"", 1.0, 300};

// Finds the row by a linear scan. A style that is not in the table gets other_kind, 1.0 s and 300
// Hz, so the caller needs no check. The returned reference points at a constant and stays valid.
const KindNumbers& numbers_of(std::string_view style) {
    for (const auto& k : kinds)
        if (k.kind == style) return k;
    return other_kind;
}

// A length in seconds as a count of samples: the product truncated, so 0.7 s at 44100 Hz is
// 30869 samples (the product lies just below 30870).
std::size_t samples(double rate, double seconds) {
    return static_cast<std::size_t>(rate * seconds);
}

double time_of(std::size_t i, double rate) {
    return static_cast<double>(i) / rate;
}

Signal envelope(std::size_t n, double rate, double attack = 0.004, double decay = 6.0) {
    Signal e(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = time_of(i, rate);
        e[i] = std::min(1.0, t / attack) * std::exp(-decay * t);
    }
    return e;
}

// Standard normal draws, smoothed by a centred moving mean over `smooth` samples (zeros beyond
// both ends) and scaled back up by its square root, so the noise keeps about unit strength.
Signal noise(std::size_t n, Rng& rng, std::size_t smooth = 1) {
    Signal x = rng.randn(n);
    if (smooth <= 1) return x;
    const auto w = static_cast<std::ptrdiff_t>(smooth);
    const std::ptrdiff_t h = w / 2;
    const auto count = static_cast<std::ptrdiff_t>(n);
    const double inv = 1.0 / static_cast<double>(smooth);
    const double gain = std::sqrt(static_cast<double>(smooth));
    Signal y(n);
    for (std::ptrdiff_t k = 0; k < count; ++k) {
        // The window is [k - h, k - h + w), cut to the signal. Width 3 covers k-1 to k+1; an even
        // width reaches one sample further back, so 4 covers k-2 to k+1. The sum is taken anew for
        // each sample, so the cost grows with n times smooth.
        const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, k - h);
        const std::ptrdiff_t to = std::min(count, k - h + w);
        double sum = 0.0;
        for (std::ptrdiff_t j = from; j < to; ++j) sum += x[static_cast<std::size_t>(j)] * inv;
        y[static_cast<std::size_t>(k)] = sum * gain;
    }
    return y;
}

// The sweep is in Hz per second. The sine takes the integral of the pitch, hence the half of t
// squared: 105 Hz with a sweep of -60 has come down to 69 Hz after 0.6 s.
Signal tone(std::size_t n, double rate, double hz, double decay, double sweep = 0.0) {
    Signal y(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = time_of(i, rate);
        y[i] = std::sin(two_pi * (hz * t + sweep * t * t / 2.0)) * std::exp(-decay * t);
    }
    return y;
}

// A slow wooden creak: a tone whose pitch wavers between lo and hi, with two overtones, a short
// rise, a fall to zero at its last sample and a grain of heavily smoothed noise.
Signal creak(std::size_t n, double rate, double lo, double hi, double wavers, Rng& rng) {
    Signal y(n);
    // With n at 0, the n - 1 below would wrap around to a huge count.
    if (n == 0) return y;
    const Signal grain = noise(n, rng, 400);
    const double last = time_of(n - 1, rate);
    double phase_sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = time_of(i, rate);
        // The pitch is added up sample by sample, so the phase runs on without jumps while the
        // pitch wavers. The sine starts at 0, so the pitch begins midway: between 1300 and 2100 it
        // starts at about 1700 Hz.
        phase_sum += lo + (hi - lo) * (0.5 + 0.5 * std::sin(two_pi * wavers * t));
        const double phase = two_pi * phase_sum / rate;
        const double wave =
            std::sin(phase) + 0.5 * std::sin(2.0 * phase + 1.0) + 0.25 * std::sin(3.0 * phase);
        y[i] = wave * std::min(1.0, t / 0.05) * std::min(1.0, (last - t) / 0.12) * (0.6 + 0.4 * grain[i]);
    }
    return y;
}

Signal scaled(double weight, Signal s) {
    for (auto& v : s) v = weight * v;
    return s;
}

// The second signal must be at least as long as the first, whose length rules; neither this nor
// plus checks it. The first is taken by value so that callers can move it in and reuse its
// storage.
Signal times(Signal a, const Signal& b) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] *= b[i];
    return a;
}

Signal plus(Signal a, const Signal& b) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] += b[i];
    return a;
}

// Adds a layer that starts at sample `from`.
void mix_in(Signal& into, std::size_t from, const Signal& layer) {
    // There is no bounds check: from plus the layer's length must stay within the target. The
    // callers keep to this by giving a late layer the length n minus its start.
    for (std::size_t i = 0; i < layer.size(); ++i) into[from + i] += layer[i];
}

// The layers are computed in the order written, which is also the order of the draws.
Signal open_signal(std::string_view style, double rate, Rng& rng) {
    const std::size_t n = samples(rate, numbers_of(style).open_seconds);
    Signal sig(n, 0.0);
    if (style == "crate") {
        // A 0.5 s creak, then the hit in what is left. At 44100 Hz that is n = 39690, h = 22050
        // and m = 17640 samples.
        const std::size_t h = samples(rate, 0.5);
        mix_in(sig, 0, scaled(0.3, creak(h, rate, 1300, 2100, 9, rng)));
        const std::size_t m = n - h;
        // C++ does not fix the order in which arguments are evaluated, so no call here has more
        // than one argument that draws from rng. A second one could change the sound from compiler
        // to compiler.
        Signal hit = times(scaled(0.9, noise(m, rng, 6)), envelope(m, rate, 0.002, 14));
        mix_in(sig, h, plus(std::move(hit), scaled(0.7, tone(m, rate, 160, 20))));
    } else if (style == "barrel") {
        const std::size_t h = samples(rate, 0.6);
        // The lid starts at 0.25 s, while the 0.6 s thud is still sounding, so the two overlap.
        const std::size_t k = samples(rate, 0.25);
        Signal thud = scaled(0.9, tone(h, rate, 105, 9, -60));
        thud = plus(std::move(thud), times(scaled(0.6, noise(h, rng, 30)), envelope(h, rate, 0.002, 18)));
        mix_in(sig, 0, thud);
        const std::size_t m = n - k;
        Signal lid = scaled(0.2, creak(m, rate, 240, 420, 5, rng));
        for (std::size_t i = 0; i < m; ++i) lid[i] *= std::exp(-2.5 * time_of(i, rate));
        mix_in(sig, k, lid);
    } else if (style == "vase" || style == "pot") {
        const bool vase = style == "vase";
        const double base = vase ? 1250 : 780;
        // The pot's partials die away 1.4 times as fast as the vase's: decays 5, 7 and 10 become
        // 7, 9.8 and 14.
        const double factor = vase ? 1.0 : 1.4;
        struct Partial {
            double ratio, weight, decay;
        };
        for (const Partial p : {Partial{1.0, 0.6, 5.0}, Partial{2.76, 0.35, 7.0}, Partial{5.4, 0.2, 10.0}})
            mix_in(sig, 0, scaled(p.weight, tone(n, rate, base * p.ratio, p.decay * factor)));
        const std::size_t k = samples(rate, 0.18);
        mix_in(sig, 0, times(scaled(0.35, noise(k, rng, 3)), envelope(k, rate, 0.01, 12)));
    } else if (style == "urn") {
        const std::size_t k = samples(rate, 0.8);
        // The ring starts 0.1 s before the scrape ends, so there is no gap between them.
        const std::size_t j = samples(rate, 0.7);
        Signal scrape = scaled(0.7, noise(k, rng, 14));
        for (std::size_t i = 0; i < k; ++i) {
            const double t = time_of(i, rate);
            scrape[i] = scrape[i] * std::min(1.0, t / 0.15) * std::exp(-3.0 * t);
        }
        mix_in(sig, 0, scrape);
        const std::size_t m = n - j;
        Signal ring = plus(scaled(0.5, tone(m, rate, 220, 4)), scaled(0.3, tone(m, rate, 331, 6)));
        ring = plus(std::move(ring), times(scaled(0.4, noise(m, rng, 4)), envelope(m, rate, 0.002, 30)));
        mix_in(sig, j, ring);
    } else if (style == "coffin") {
        const std::size_t j = samples(rate, 1.35);
        mix_in(sig, 0, scaled(0.55, creak(n, rate, 70, 190, 1.7, rng)));
        const std::size_t m = n - j;
        Signal slam = scaled(0.9, tone(m, rate, 70, 14));
        slam = plus(std::move(slam), times(scaled(0.5, noise(m, rng, 40)), envelope(m, rate, 0.002, 18)));
        mix_in(sig, j, slam);
    } else if (style == "sarcophagus") {
        const std::size_t j = samples(rate, 1.55);
        Signal grind = scaled(0.7, noise(n, rng, 25));
        for (std::size_t i = 0; i < n; ++i) {
            const double t = time_of(i, rate);
            // The grind starts to fall at 1.2 s and is cut to zero from 1.6 s on, when it is
            // already down to exp(-2), about 0.14. The lid lands at 1.55 s and covers the cut.
            const double g = t < 1.6 ? 1.0 : 0.0;
            grind[i] = grind[i] * (0.5 + 0.5 * std::sin(two_pi * 7.0 * t)) * std::min(1.0, t / 0.3) *
                       std::exp(-5.0 * std::max(0.0, t - 1.2)) * g;
        }
        mix_in(sig, 0, grind);
        const std::size_t m = n - j;
        Signal lid = scaled(1.0, tone(m, rate, 52, 6, -15));
        lid = plus(std::move(lid), times(scaled(0.6, noise(m, rng, 60)), envelope(m, rate, 0.003, 9)));
        mix_in(sig, j, lid);
    } else if (style == "log") {
        mix_in(sig, 0, times(scaled(0.5, noise(n, rng, 5)), envelope(n, rate, 0.03, 4)));
        // Starts run to n - 900 and clicks are at most 799 long, so every click lies inside.
        for (int c = 0; c < 14; ++c) {
            const auto s = static_cast<std::size_t>(rng.randint(0, static_cast<std::int64_t>(n) - 900));
            // The length decides how many normal draws follow, so each click moves the generator
            // on by a varying amount. Reordering these five draws, or adding one, changes this
            // click and all later ones.
            const auto length = static_cast<std::size_t>(rng.randint(100, 800));
            const Signal v = rng.randn(length);
            // A decay of 300 to 900 per second brings the click down to 1/e within about 1.1 to
            // 3.3 ms.
            const double u = rng.uniform(300, 900);
            const double a = rng.uniform(0.3, 1.0);
            for (std::size_t q = 0; q < length; ++q)
                sig[s + q] += v[q] * std::exp(-u * static_cast<double>(q) / rate) * a;
        }
    } else {
        // Nothing is drawn here, so the seed has no effect and every unknown style opens with the
        // same samples.
        mix_in(sig, 0, scaled(1.0, tone(n, rate, 300, 8)));
    }
    return sig;
}

// A short tone in the kind's own pitch; the cue from above is lower.
Signal cue_signal(std::string_view style, double rate, Rng& rng, bool above) {
    double p = numbers_of(style).cue_hz;
    // About three semitones down: the crate's 330 Hz becomes 277.2 Hz. The overtones below are
    // multiples of p and move with it.
    if (above) p *= 0.84;
    const std::size_t n = samples(rate, 0.35);
    Signal sig = tone(n, rate, p, 9);
    sig = plus(std::move(sig), scaled(0.4, tone(n, rate, 1.5 * p, 12)));
    sig = plus(std::move(sig), scaled(0.15, tone(n, rate, 2.01 * p, 16)));
    if (style == "crate" || style == "log")
        sig = plus(std::move(sig), times(scaled(0.2, noise(n, rng, 4)), envelope(n, rate, 0.002, 40)));
    return sig;
}

// Evenly spaced from `from` to `to`, both included, as a linear space is computed.
double spaced(double from, double to, std::size_t count, std::size_t i) {
    // Returning the end itself keeps it free of rounding, and a count of 1 never reaches the
    // division by count - 1.
    if (i + 1 == count) return to;
    const double step = (to - from) / static_cast<double>(count - 1);
    return static_cast<double>(i) * step + from;
}

// Fades 20 ms at each end (882 samples at 44100 Hz) so the sound does not begin or stop with a
// click, then scales the loudest sample to 0.7 of full range, 22936 after truncation. The peak is
// measured after the fades, so a loud onset that they soften does not hold the rest down.
std::vector<std::int16_t> to_samples(Signal sig, double rate) {
    const std::size_t k = std::min(samples(rate, 0.02), sig.size());
    for (std::size_t i = 0; i < k; ++i) sig[i] *= spaced(0.0, 1.0, k, i);
    for (std::size_t i = 0; i < k; ++i) sig[sig.size() - k + i] *= spaced(1.0, 0.0, k, i);
    // The floor keeps a silent signal from being divided by zero.
    double peak = 0.001;
    for (double v : sig) peak = std::max(peak, std::abs(v));
    std::vector<std::int16_t> out(sig.size());
    for (std::size_t i = 0; i < sig.size(); ++i) {
        const double level = std::clamp(sig[i] / peak, -1.0, 1.0) * 0.7 * 32767.0;
        out[i] = static_cast<std::int16_t>(level);
    }
    return out;
}

// Keyed by (style, what). An empty Sound in here marks a failure, and it is found and returned
// like any other entry. There is no lock, so worker threads must stay away from it.
std::map<std::pair<std::string, std::string>, mixer::Sound> cache;

}  // namespace

// For "urn" (117, 114, 110) the sum goes 117, then 117 + 114 * 31 = 3651, then 3651 + 110 * 961 =
// 109361, which is 9631 modulo 9973. The opening gets seed 9631 and both cues 9632. Reducing at
// each step keeps the products far below overflow.
int seed_of(std::string_view style, std::string_view what) {
    std::int64_t sum = 0;
    std::int64_t weight = 1;
    for (char32_t c : py::decode_utf8(style)) {
        sum = (sum + static_cast<std::int64_t>(c) % 9973 * weight) % 9973;
        weight = weight * 31 % 9973;
    }
    return static_cast<int>(sum) + (what == "open" ? 0 : 1);
}

namespace {

// The made sound's samples in the mixer's format; throws when it cannot be made. Safe on any
// thread: the generator is seeded for the sound alone.
std::vector<std::int16_t> synthesize(std::string_view style, std::string_view what, const mixer::Format& format) {
    const double rate = format.frequency;
    Rng rng(seed_of(style, what));
    Signal sig = what == "open" ? open_signal(style, rate, rng) : cue_signal(style, rate, rng, what == "above");
    std::vector<std::int16_t> mono = to_samples(std::move(sig), rate);
    const auto channels = static_cast<std::size_t>(std::max(format.channels, 1));
    std::vector<std::int16_t> frames;
    frames.reserve(mono.size() * channels);
    // The sound is made in mono, and each sample is repeated once per channel to form a frame.
    for (auto s : mono) frames.insert(frames.end(), channels, s);
    return frames;
}

// Calls into the mixer, so it stays out of the workers. The frames already have the mixer's
// channel count, so from_samples takes them over without converting; it throws if the mixer is
// closed or is not 16-bit.
mixer::Sound adopt(const std::pair<std::string, std::string>& key, std::vector<std::int16_t> frames,
                   const mixer::Format& format) {
    return mixer::Sound::from_samples(std::move(frames), std::max(format.channels, 1),
                                      key.first + " " + key.second + " (made)");
}

}  // namespace

mixer::Sound make(std::string_view style, std::string_view what) {
    // The key holds `what` as given, so an unknown word gets an entry of its own although its
    // samples equal those of "below".
    const auto key = std::make_pair(std::string(style), std::string(what));
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    mixer::Sound made;
    try {
        const std::optional<mixer::Format> format = mixer::get_init();
        // Lands in the catch below, so a closed mixer is cached as a failure as well. Opening it
        // later does not help until forget_made has run.
        if (!format) throw mixer::Error("mixer not initialized");
        made = adopt(key, synthesize(style, what, *format), *format);
    } catch (...) {
        // The chest keeps its own sound for this role; trying again would fail the same way.
        made = mixer::Sound{};
    }
    cache.emplace(key, made);
    return made;
}

void prepare(std::span<const std::string> styles, const sounds::SoundTable* library) {
    const std::optional<mixer::Format> format = mixer::get_init();
    if (!format) return;  // make() answers for itself then
    std::vector<std::pair<std::string, std::string>> wanted;
    for (const std::string& style : styles) {
        for (const char* what : {"open", "below", "above"}) {
            auto key = std::make_pair(style, std::string(what));
            // A style listed twice must not be queued twice: two threads would do the same work,
            // and emplace would drop the second result.
            if (cache.count(key) || std::find(wanted.begin(), wanted.end(), key) != wanted.end()) continue;
            // The path must be spelled as in get, or a sound the library holds would be made for
            // nothing.
            if (library && library->find("sfx/containers/" + style + "_" + what + ".ogg")) continue;
            wanted.push_back(std::move(key));
        }
    }
    // The long openings first, so that none of them is left to one thread at the end.
    auto cost = [](const std::pair<std::string, std::string>& key) {
        return key.second == "open" ? numbers_of(key.first).open_seconds : 0.35;
    };
    // With all eight kinds the order begins with the sarcophagus (2.2 s), the coffin (1.8 s) and
    // the urn (1.3 s), and the 0.35 s cues come last.
    std::stable_sort(wanted.begin(), wanted.end(), [&](const auto& a, const auto& b) { return cost(a) > cost(b); });
    // Sized once, before the threads start. Each worker writes only to the element whose index it
    // took, so no lock is needed.
    std::vector<std::optional<std::vector<std::int16_t>>> made(wanted.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // fetch_add gives every index to exactly one thread. A thread stops when its index lies
        // past the end.
        for (std::size_t k; (k = next.fetch_add(1)) < wanted.size();) {
            try {
                made[k] = synthesize(wanted[k].first, wanted[k].second, *format);
            } catch (...) {
                made[k].reset();  // left to make(), which keeps the failure for the run
            }
        }
    };
    // The calling thread counts as one, so 24 sounds on 8 cores start 7 more. hardware_concurrency
    // may answer 0, hence the max with 1. With nothing wanted no thread starts and work returns at
    // once.
    const std::size_t threads =
        std::min<std::size_t>(wanted.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.push_back(threads::start("container-sounds", work));
    work();
    // The workers hold references to next, made and wanted, so they must all end before the
    // results are read and before those locals go.
    for (auto& thread : pool) thread.join();
    // The mixer's sounds are made on this thread, as the mixer asks.
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        if (!made[k]) continue;
        try {
            cache.emplace(wanted[k], adopt(wanted[k], std::move(*made[k]), *format));
        } catch (const mixer::Error&) {
            // A refusal by the mixer is kept as an empty Sound, just as make would keep it.
            cache.emplace(wanted[k], mixer::Sound{});
        }
    }
}

void forget_made() {
    cache.clear();
}

mixer::Sound get(std::string_view style, std::string_view what, const sounds::SoundTable* library) {
    if (library && !library->empty()) {
        const std::string path = "sfx/containers/" + std::string(style) + "_" + std::string(what) + ".ogg";
        if (const mixer::Sound* held = library->find(path)) return *held;
    }
    return make(style, what);
}

}  // namespace container_sounds

namespace container_sounds {
namespace {
// Has to stand below cache: within one source file such objects are constructed in the order of
// their definitions.
const state_record::Register container_sounds_process_state = GRAVINDOR_STATE(
    "container_sounds::(anonymous namespace)::", Lasts::process, Stage::made_sounds, [] { container_sounds::forget_made(); }, cache);
}  // namespace
}  // namespace container_sounds
