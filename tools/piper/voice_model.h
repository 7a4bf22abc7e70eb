// What the voice-engine stand-in knows of one voice: the descriptor beside the model (sample rate,
// speaker count) and the model file itself, which for this engine is a small JSON voice definition
// naming an espeak-ng voice and a variant, pitch and range for every speaker. Read once at start-up
// by the stand-in's main.
#pragma once

#include <string>
#include <vector>

namespace piper_standin {

struct SpeakerVoice {
    std::string variant;  // an espeak-ng voice variant ("m3", "f2"); empty for the voice's own
    int pitch = 50;       // espeak-ng base pitch, 0 to 100
    int range = 50;       // espeak-ng pitch range, 0 to 100
};

struct VoiceModel {
    std::string espeak_voice;  // "en-us", "en"
    int sample_rate = 22050;   // of the files written
    int num_speakers = 1;
    std::vector<SpeakerVoice> speakers;  // at least num_speakers of them
};

// Reads `model_path` and its descriptor `model_path` + ".json". Throws std::runtime_error whose
// message names the file and what is wrong with it.
VoiceModel load_voice_model(const std::string& model_path);

// The voice name espeak-ng is given for one speaker ("en-us+m3").
std::string espeak_voice_name(const VoiceModel& model, const SpeakerVoice& speaker);

}  // namespace piper_standin
