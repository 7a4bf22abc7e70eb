// The ambient loops of fixtures and the ticking and crackling of wall hangings: recorded loops
// where the sound archive has them, else loops made in code from fixed seeds.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "audio/sounds.h"
#include "core/game_state.h"
#include "base/pyrandom.h"
#include "base/state_record.h"
#include "world_sound/world_sound.h"

namespace gravindor {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Kind to its sound; an empty sound marks a kind that could not be made, so it is not tried again.
std::unordered_map<std::string, mixer::Sound> ambience_sounds;
// Voices by object_id. The handle is kept so that a later pass changes the volume of a running
// loop instead of starting a second one.
std::unordered_map<std::uint64_t, std::optional<SoundHandle>> ambience_voices;

std::optional<mixer::Sound> tick_sound;  // empty sound: making it failed
std::unordered_map<std::uint64_t, std::optional<SoundHandle>> tick_voices;

// Holds back both new voices and volume changes. It stops nothing: a loop that is already playing
// keeps its last volume while this is true.
bool quiet_now() {
    return player.in_map || player.in_cutscene || player.in_menu || in_combat() || setup.blind_nav_cues == 0;
}

// The mean of w over [k - before, k + after] for every k, samples outside counting as 0.
std::vector<double> moving_mean(const std::vector<double>& w, int before, int after) {
    // Signed, because k - before goes below zero near the start: k = 0 with before = 3 gives -3,
    // which is then raised to 0.
    const long n = static_cast<long>(w.size());
    // prefix[i] is the sum of the first i samples, so a window's sum is one subtraction however
    // wide the window is.
    std::vector<double> prefix(w.size() + 1, 0.0);
    for (long i = 0; i < n; ++i)
        prefix[static_cast<std::size_t>(i) + 1] =
            prefix[static_cast<std::size_t>(i)] + w[static_cast<std::size_t>(i)];
    // The divisor stays at full width at the ends too. With before 3 and after 2 it is 6, though
    // at k = 0 only three samples are summed, so the mean leans towards 0 there.
    const double width = before + after + 1;
    std::vector<double> out(w.size());
    for (long k = 0; k < n; ++k) {
        long lo = std::max(0L, k - before);
        long hi = std::min(n - 1, k + after);
        out[static_cast<std::size_t>(k)] =
            (prefix[static_cast<std::size_t>(hi) + 1] - prefix[static_cast<std::size_t>(lo)]) / width;
    }
    return out;
}

// The pitch moves between 249 and 351 Hz, so the phase is summed sample by sample; multiplying the
// current frequency by the time would bend the pitch wrongly. The slow sweep and the swell both
// take 3 seconds, the length make_ambient asks for, so they end where they began.
std::vector<double> make_ghost(int rate, std::size_t n) {
    std::vector<double> w(n);
    double phase_sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        double f = 300 + 45 * std::sin(kTwoPi * t / 3.0) + 6 * std::sin(kTwoPi * 5.5 * t);
        phase_sum += f;
        double phi = kTwoPi * phase_sum / rate;
        double swell = 0.55 + 0.45 * std::sin(kTwoPi * t / 3.0 - 1.2);
        w[i] = (0.5 * std::sin(phi) + 0.18 * std::sin(2 * phi) + 0.06 * std::sin(3 * phi)) * swell * 0.55;
    }
    return w;
}

std::vector<double> make_water(int rate, std::size_t n) {
    // The fixed seed gives the same water each time. The order of the draws matters as well: the
    // noise comes first, then a position and a pitch for each drop, and a changed order gives
    // another sound.
    pyrandom::NpRandomState rng(11);
    std::vector<double> z = rng.standard_normal(n);
    std::vector<double> m = moving_mean(z, 3, 2);
    std::vector<double> w(n);
    // Smoothed noise that swells three times a second, its level factor moving between 0.30 and
    // 1.00.
    for (std::size_t k = 0; k < n; ++k)
        w[k] = 0.35 * m[k] * (0.65 + 0.35 * std::sin(kTwoPi * static_cast<double>(k) / rate * 3.0));
    // Drops start at least 3000 samples before the end and last at most 2500, so they fade out
    // inside the buffer. At 44100 Hz, n is 132300 and span is 129300.
    const auto span = static_cast<std::int64_t>(n) - 3000;
    for (int drop = 0; drop < 30; ++drop) {
        auto p = static_cast<std::size_t>(rng.randint(0, span));
        double a = rng.uniform(900, 2200);
        for (std::size_t j = 0; j < 2500 && p + j < n; ++j) {
            double tau = static_cast<double>(j) / rate;
            // The factor (1 + 2 * tau) makes the pitch rise as a * (1 + 4 * tau): a drop at 1000
            // Hz has reached 1200 Hz after 0.05 s, when the decay has brought it to about 6
            // percent of its level.
            w[p + j] += std::sin(kTwoPi * a * tau * (1 + 2 * tau)) * std::exp(-55 * tau) * 0.35;
        }
    }
    return w;
}

std::vector<double> make_fire(int rate, std::size_t n) {
    pyrandom::NpRandomState rng(7);
    std::vector<double> z = rng.standard_normal(n);
    for (double& v : z) v *= 0.03;
    // The low bed of the fire: each sample is a mean over 40 (20 before, itself, 19 after), which
    // takes the hiss out of the noise. Averaging also makes it much quieter, so it is raised again
    // below.
    std::vector<double> w = moving_mean(z, 20, 19);
    for (double& v : w) v *= 3;
    const auto span = static_cast<std::int64_t>(n) - 600;
    // Each crackle is its own short burst of noise with its own decay and level. Bursts may
    // overlap, and they are added to the bed, not written over it.
    for (int crackle = 0; crackle < 70; ++crackle) {
        auto p = static_cast<std::size_t>(rng.randint(0, span));
        auto len = static_cast<std::size_t>(rng.randint(60, 400));
        std::vector<double> e = rng.standard_normal(len);
        double a = rng.uniform(300, 900);
        double g = rng.uniform(0.2, 0.9);
        for (std::size_t j = 0; j < len && p + j < n; ++j) {
            double tau = static_cast<double>(j) / rate;
            w[p + j] += e[j] * std::exp(-a * tau) * g;
        }
    }
    return w;
}

// Any kind other than "ghost" or "water" gets the fire, which is how a torch without a recording
// sounds. Throws when the mixer is not running; ambient_sound catches that.
mixer::Sound make_ambient(const std::string& kind) {
    auto format = mixer::get_init();
    if (!format) throw mixer::Error("mixer not initialized");
    const int rate = format->frequency;
    const auto n = static_cast<std::size_t>(rate * 3.0);
    std::vector<double> w = kind == "ghost"   ? make_ghost(rate, n)
                            : kind == "water" ? make_water(rate, n)
                                              : make_fire(rate, n);
    // Both ends ramp to zero over 0.05 s, 2205 samples at 44100 Hz, so the loop does not click
    // where it joins. The test for fade > 1 also keeps the division by fade - 1 from dividing by
    // zero.
    const auto fade = static_cast<std::size_t>(rate * 0.05);
    if (fade > 1 && fade <= n) {
        for (std::size_t i = 0; i < fade; ++i) {
            double up = static_cast<double>(i) / static_cast<double>(fade - 1);
            w[i] *= up;
            w[n - 1 - i] *= up;
        }
    }
    std::vector<std::int16_t> samples(n);
    // Clamped before the cast, since a double outside the range of int16 has no defined result. A
    // full-scale sample becomes 19660.
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = static_cast<std::int16_t>(std::clamp(w[i], -1.0, 1.0) * 0.6 * 32767);
    return mixer::Sound::from_samples(std::move(samples), 1, "ambient " + kind);
}

mixer::Sound make_tick() {
    auto format = mixer::get_init();
    if (!format) throw mixer::Error("mixer not initialized");
    const int rate = format->frequency;
    const auto n = static_cast<std::size_t>(rate * 2.0);
    std::vector<double> w(n, 0.0);
    const auto len = static_cast<std::size_t>(rate * 0.045);
    // Two clicks, the higher at 0 s and the lower at 1 s, in a buffer of 2 s, so the loop ticks
    // evenly once a second with alternating pitch.
    for (auto [start, freq] : {std::pair{0.0, 2300.0}, std::pair{1.0, 1700.0}}) {
        const auto o = static_cast<std::size_t>(start * rate);
        for (std::size_t j = 0; j < len && o + j < n; ++j) {
            double tau = static_cast<double>(j) / rate;
            w[o + j] += std::sin(kTwoPi * freq * tau) * std::exp(-130.0 * tau);
        }
    }
    std::vector<std::int16_t> samples(n);
    // No clamp is needed: the clicks last 0.045 s and start a second apart, so they never add up
    // and the value stays within -1 to 1 before it is halved.
    for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<std::int16_t>(w[i] * 0.5 * 32767);
    return mixer::Sound::from_samples(std::move(samples), 1, "clock tick");
}

}  // namespace

double ambient_range(const std::string& kind) {
    if (kind == "fire") return 9;
    if (kind == "water") return 12;
    if (kind == "torch") return 7;
    if (kind == "ghost") return 8;
    return 9;
}

// Looks in the cache, then for a recording, and makes a loop only when both fail. A recording goes
// into the cache too, so one that is loaded later is not picked up until forget_made_ambience
// empties it.
mixer::Sound ambient_sound(const std::string& kind) {
    if (auto it = ambience_sounds.find(kind); it != ambience_sounds.end()) return it->second;
    const mixer::Sound* recorded = kind == "fire"    ? &sounds::fire_loop
                                   : kind == "torch" ? &sounds::torch_loop
                                   : kind == "water" ? &sounds::river_sound
                                                     : nullptr;
    if (recorded && *recorded) return ambience_sounds[kind] = *recorded;
    mixer::Sound made;
    try {
        made = make_ambient(kind);
    } catch (const std::exception&) {
        made = mixer::Sound();
    }
    return ambience_sounds[kind] = made;
}

void fixture_sounds() {
    if (quiet_now()) return;
    for (const auto& f : fixtures_of(player.location)) {
        if (!f->sound_kind || f->sound_kind->empty()) continue;
        const double range = ambient_range(*f->sound_kind);
        const double d = calculate_distance(player.coords, f->coords());
        // Full gain is 0.5 on the spot and falls to 0 at the edge of the range. A fire, range 9,
        // at distance 4.5 gives 0.5 * 0.5^0.6, about 0.33.
        const double gain = d <= range ? 0.5 * std::pow((range - d) / range, 0.6) : 0.0;
        auto& voice = ambience_voices[f->object_id()];
        if (voice && voice->get_busy()) {
            // Out of range the gain is 0, so the loop goes on silently and comes back by volume
            // alone when the hero returns.
            voice->set_volume(gain);
            continue;
        }
        if (gain <= 0.02) continue;
        mixer::Sound s = ambient_sound(*f->sound_kind);
        if (!s) return;
        // The position callback holds a share of the fixture, so the fixture outlives a rebuild of
        // the map's cache. The position is worked out at each call because coords() depends on
        // where the hero stands.
        std::shared_ptr<fixture> held = f;
        voice = play_world(
            s,
            [held] {
                Tile t = held->coords();
                return WorldPoint{static_cast<double>(t[0]), static_cast<double>(t[1])};
            },
            gain);
    }
}

// Stops the handles before dropping them; after the clear nothing here could reach them. Fixture
// and hanging ids start over in a new game, so an old entry left behind would pass for a new
// object's voice.
void clear_ambience_voices() {
    for (auto* voices : {&ambience_voices, &tick_voices}) {
        for (auto& [id, voice] : *voices)
            if (voice) voice->stop();
        voices->clear();
    }
}

// Drops failures along with good sounds, so each is tried again, at the mixer's rate of that
// moment. Voices already playing are not touched.
void forget_made_ambience() {
    ambience_sounds.clear();
    tick_sound.reset();
}

// The recording is asked for first at each call and is not copied into tick_sound, so it takes
// over from a made tick as soon as it is loaded.
mixer::Sound clock_tick_sound() {
    if (sounds::clock_loop) return sounds::clock_loop;
    if (tick_sound) return *tick_sound;
    try {
        tick_sound = make_tick();
    } catch (const std::exception&) {
        tick_sound = mixer::Sound();
    }
    return *tick_sound;
}

void clock_ticks() {
    if (quiet_now()) return;
    for (const auto& h : hangings_of(player.location)) {
        if (h->kind != "clock" && h->kind != "sconce" && h->kind != "torch") continue;
        const double d = calculate_distance(player.coords, h->coords);
        // The square root keeps the level up until near the edge: at half the range the gain is
        // 0.45 * 0.707, about 0.32.
        const double gain =
            d <= CLOCK_TICK_RANGE ? 0.45 * std::sqrt((CLOCK_TICK_RANGE - d) / CLOCK_TICK_RANGE) : 0.0;
        auto& voice = tick_voices[h->object_id()];
        if (voice && voice->get_busy()) {
            voice->set_volume(gain);
            continue;
        }
        if (gain <= 0.02) continue;
        // Sconces and torches on a wall share the fixtures' "torch" sound and its cache entry.
        mixer::Sound s = h->kind == "clock" ? clock_tick_sound() : ambient_sound("torch");
        if (!s) return;
        // A hanging stays on its tile, so the callback needs only a copy of the point and no hold
        // on the object.
        const WorldPoint at{static_cast<double>(h->coords[0]), static_cast<double>(h->coords[1])};
        voice = play_world(
            s, [at] { return at; }, gain);
    }
}

namespace {
// A new game stops the sounds the world's places keep: this folder's files each register theirs
// with clear_world_sounds, which the walk runs once, where the first of them falls.
const state_record::Register ambient_game_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::sound_and_view, clear_world_sounds, ambience_voices, tick_voices);
// Kept apart from the voices above: the sounds depend on the mixer's format and not on the game
// being played, so they last from one game to the next.
const state_record::Register ambient_process_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::process, Stage::sound_setup, reset_world_sound_setup, ambience_sounds, tick_sound);
}  // namespace

}  // namespace gravindor
