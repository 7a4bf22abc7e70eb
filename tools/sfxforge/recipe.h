// Recipes: the readable JSON descriptions of sounds in content/sfx, and their rendering to
// samples. A sound is a set of layers (an oscillator, noise or plucked string through an
// envelope and filters), each placed once, as a run of notes, or scattered at random; a
// loop is rendered periodically so that its end joins its start. The sound forge's main
// program and the music sequencer call this.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/sfxforge/synth.h"

namespace sfxforge {

using Json = nlohmann::json;

struct Rendered {
    std::vector<float> samples;  // interleaved when stereo
    int channels = 1;
    double quality = 0.35;  // Vorbis VBR quality
    bool loop = false;      // the sound repeats seamlessly
};

// What a note of the sequencer (or a placed sound) asks of a layer.
struct Placement {
    double start = 0;
    double length = -1;    // < 0: the layer's own length
    double note_hz = 0;    // > 0: the layer plays this note (times its "ratio")
    double velocity = 1;   // multiplies the layer's amplitude
    double pan = 0;        // -1 left .. 1 right, added to the layer's own
    double transpose = 0;  // semitones applied to every frequency of the layer
};

// A bus of mono or stereo samples that layers are mixed into. With a period (a loop),
// whatever reaches past the end wraps round to the start.
class Bus {
  public:
    Bus(size_t frames, int channels, size_t period);
    void add(const Signal& mono, double start_seconds, double pan);
    std::vector<float>& samples() { return samples_; }
    size_t frames() const { return frames_; }
    int channels() const { return channels_; }
    size_t period() const { return period_; }

  private:
    std::vector<float> samples_;
    size_t frames_;
    int channels_;
    size_t period_;
};

// Renders every instance that `layer` yields at `where` into `bus`, drawing its random
// values from `rng`. `sound_length` bounds layers that give no length of their own.
void render_layer(const Json& layer, const Placement& where, double sound_length, Rng& rng, Bus& bus);

// Applies the sound-level reverb, tone filter and levelling to a mixed bus.
void finish(Bus& bus, const Json& desc, bool loop);

// The steps of `finish`, for music made in stems: every stem is shaped alone (reverb and
// tone are linear, so the shaped stems still add up to the shaped mix), the level is
// measured on the mix, and that one gain and the fades go on every stem alike.
void shape(Bus& bus, const Json& desc, bool loop);
double level_gain(Bus& bus, const Json& desc);
void apply_gain_and_fades(Bus& bus, const Json& desc, bool loop, double gain);

// One output of a recipe file: the archive paths it makes (one, or a music track's mix and
// stems) and its resolved description.
struct Output {
    std::vector<std::string> paths;
    Json desc;
    uint64_t seed;
};

// Expands a recipe file's "sounds" (templates, variants) and "music" into outputs.
std::vector<Output> expand_recipe(const Json& recipe);

// One rendering per path of the output, in the same order.
std::vector<Rendered> render_output(const Output& out);

// A number that may be written as [lo, hi]: drawn uniformly from that range.
double number(const Json& obj, const char* key, double fallback, Rng& rng);

}  // namespace sfxforge
