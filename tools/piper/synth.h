// The stand-in's speech: libespeak-ng in its synchronous mode, one speaker voice at a time, and a
// band-limited resampler from espeak-ng's own rate to the rate the voice's descriptor asks for.
// Used by the stand-in's main, one line at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/piper/voice_model.h"

namespace piper_standin {

class Synth {
  public:
    // `data_dir` is espeak-ng's data folder, or empty for the system's. `length_scale` above 1
    // speaks slower. Throws std::runtime_error when espeak-ng cannot start.
    Synth(const std::string& data_dir, double length_scale);

    // Throws std::runtime_error when espeak-ng has no such voice or variant.
    void check_voice(const std::string& voice_name);

    // Samples of `text` at `rate` in the given voice; a short silence when the text makes no sound.
    // Throws std::runtime_error when espeak-ng refuses the text or the voice.
    std::vector<int16_t> speak(const std::string& text, const std::string& voice_name,
                               const SpeakerVoice& voice, int rate);

    int native_rate() const { return native_rate_; }

  private:
    void select(const std::string& voice_name, const SpeakerVoice& voice);

    int native_rate_ = 0;
    int words_per_minute_ = 175;
};

// Band-limited conversion of 16-bit mono samples from one rate to another.
std::vector<int16_t> resample(const std::vector<int16_t>& in, int from_rate, int to_rate);

}  // namespace piper_standin
