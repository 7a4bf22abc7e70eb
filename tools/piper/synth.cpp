#include "tools/piper/synth.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace piper_standin {

namespace {

int collect_samples(short* wav, int count, espeak_EVENT* events) {
    if (wav && count > 0 && events) {
        auto* out = static_cast<std::vector<int16_t>*>(events->user_data);
        if (out) out->insert(out->end(), wav, wav + count);
    }
    return 0;
}

std::string error_text(espeak_ERROR err) {
    switch (err) {
        case EE_NOT_FOUND:
            return "not found";
        case EE_BUFFER_FULL:
            return "buffer full";
        case EE_INTERNAL_ERROR:
            return "internal error";
        default:
            return "error " + std::to_string(static_cast<int>(err));
    }
}

}  // namespace

Synth::Synth(const std::string& data_dir, double length_scale) {
    int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, data_dir.empty() ? nullptr : data_dir.c_str(),
                                 espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        throw std::runtime_error(data_dir.empty() ? std::string("espeak-ng could not start")
                                                  : "espeak-ng could not start with the data in " + data_dir);
    }
    native_rate_ = rate;
    espeak_SetSynthCallback(collect_samples);
    double wpm = std::round(espeakRATE_NORMAL / length_scale);
    words_per_minute_ =
        static_cast<int>(std::clamp(wpm, double(espeakRATE_MINIMUM), double(espeakRATE_MAXIMUM)));
}

void Synth::check_voice(const std::string& voice_name) {
    espeak_ERROR err = espeak_SetVoiceByName(voice_name.c_str());
    if (err != EE_OK) throw std::runtime_error("espeak-ng voice " + voice_name + ": " + error_text(err));
}

void Synth::select(const std::string& voice_name, const SpeakerVoice& voice) {
    espeak_ERROR err = espeak_SetVoiceByName(voice_name.c_str());
    if (err != EE_OK) throw std::runtime_error("espeak-ng voice " + voice_name + ": " + error_text(err));
    // Pitch, range and pace are set after the voice, which brings settings of its own.
    espeak_SetParameter(espeakPITCH, voice.pitch, 0);
    espeak_SetParameter(espeakRANGE, voice.range, 0);
    espeak_SetParameter(espeakRATE, words_per_minute_, 0);
}

std::vector<int16_t> Synth::speak(const std::string& text, const std::string& voice_name,
                                  const SpeakerVoice& voice, int rate) {
    select(voice_name, voice);
    std::vector<int16_t> samples;
    espeak_ERROR err =
        espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &samples);
    if (err != EE_OK) throw std::runtime_error("espeak-ng could not speak the text: " + error_text(err));
    if (native_rate_ != rate) samples = resample(samples, native_rate_, rate);
    // A file must be longer than its header to count as finished, so a text that makes no sound
    // still gets a twentieth of a second of silence.
    if (samples.empty()) samples.assign(static_cast<std::size_t>(rate / 20), 0);
    return samples;
}

std::vector<int16_t> resample(const std::vector<int16_t>& in, int from_rate, int to_rate) {
    if (from_rate == to_rate || in.empty()) return in;
    const int g = std::gcd(from_rate, to_rate);
    const long long up = to_rate / g;  // output steps per input period
    const long long down = from_rate / g;
    constexpr int half = 32;  // taps either side of the output instant, in input samples
    const double pi = std::acos(-1.0);
    // Cut off a little below the lower of the two Nyquist frequencies, in cycles per input sample.
    const double fc = 0.475 * std::min(from_rate, to_rate) / from_rate;

    auto make_phase = [&](long long phase, double* taps) {
        double frac = double(phase) / double(up);
        double sum = 0;
        for (int k = 0; k < 2 * half; ++k) {
            double d = double(k - half + 1) - frac;
            double x = 2 * fc * d;
            double sinc = std::abs(x) < 1e-12 ? 1.0 : std::sin(pi * x) / (pi * x);
            double t = d / half;
            double w = std::abs(t) >= 1 ? 0.0 : 0.42 + 0.5 * std::cos(pi * t) + 0.08 * std::cos(2 * pi * t);
            taps[k] = sinc * w;
            sum += taps[k];
        }
        for (int k = 0; k < 2 * half; ++k) taps[k] /= sum;  // unity gain at DC for every phase
    };

    // Rates with a small common step share one table of phases; others make each phase anew.
    const bool table = up <= 4096;
    std::vector<double> bank(static_cast<std::size_t>(table ? up : 1) * 2 * half);
    if (table) {
        for (long long p = 0; p < up; ++p) make_phase(p, &bank[static_cast<std::size_t>(p) * 2 * half]);
    }

    const long long n_in = static_cast<long long>(in.size());
    const long long n_out = (n_in * up + down / 2) / down;
    std::vector<int16_t> out(static_cast<std::size_t>(n_out));
    for (long long n = 0; n < n_out; ++n) {
        long long pos = n * down;
        long long base = pos / up;
        long long phase = pos % up;
        const double* taps = &bank[0];
        if (table) {
            taps = &bank[static_cast<std::size_t>(phase) * 2 * half];
        } else {
            make_phase(phase, bank.data());
        }
        double acc = 0;
        for (int k = 0; k < 2 * half; ++k) {
            long long i = base + k - half + 1;
            if (i >= 0 && i < n_in) acc += taps[k] * in[static_cast<std::size_t>(i)];
        }
        out[static_cast<std::size_t>(n)] =
            static_cast<int16_t>(std::clamp(std::lround(acc), -32768L, 32767L));
    }
    return out;
}

}  // namespace piper_standin
