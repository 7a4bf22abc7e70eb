/*
 * Loads one voice from two JSON files and forms the names espeak-ng is given for its speakers.
 * load_voice_model reads the descriptor first, because read_definition checks its speaker list
 * against the num_speakers found there. Both readers fill the same VoiceModel, leaving its
 * defaults where optional keys are missing. A bad value throws, so the caller never receives a
 * half-filled model.
 */
#include "tools/piper/voice_model.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "base/json_read.h"

namespace piper_standin {

namespace {

using nlohmann::json;

// Marked noreturn so that callers can rely on the code after a failed check not running, and
// read_json_file can end in a catch without a return.
[[noreturn]] void fail(const std::string& path, const std::string& what) {
    throw std::runtime_error(path + ": " + what);
}

json read_json_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot be opened");
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) fail(path, "cannot be read");
    // Depth is measured on the raw text, so a file nested too deeply is turned away before a tree
    // is built from it.
    if (json_read::nesting_depth(text.str()) > json_read::max_depth)
        fail(path, "nested deeper than " + std::to_string(json_read::max_depth) + " levels");
    try {
        return json::parse(text.str());
    } catch (const json::exception& e) {
        fail(path, std::string("not valid JSON: ") + e.what());
    }
}

// espeak-ng resolves voice and variant names to files inside its data folder, so only plain
// names are let through.
bool plain_name(const std::string& name) {
    // Dots and slashes are refused, and so is '+', which espeak_voice_name uses as its joint. An
    // empty name passes, so a caller that needs a name must test for that itself.
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_';
        if (!ok) return false;
    }
    return true;
}

// Takes 5 but not 5.0 or "5". The range is tested before narrowing to int, so 4294967297 is
// refused instead of wrapping to 1.
int whole_number(const json& value, const std::string& path, const std::string& key, int lo, int hi) {
    if (!value.is_number_integer()) fail(path, "\"" + key + "\" is not a whole number");
    auto n = value.get<long long>();
    if (n < lo || n > hi) {
        fail(path, "\"" + key + "\" is " + std::to_string(n) + ", expected " + std::to_string(lo) + " to " +
                       std::to_string(hi));
    }
    return static_cast<int>(n);
}

int rate_of_quality(const std::string& quality) {
    // The low and x_low voices are made at 16 kHz, medium and high ones at 22.05 kHz.
    if (quality == "low" || quality == "x_low") return 16000;
    // Any other quality text also ends here, at the same rate as the model's default.
    return 22050;
}

void read_descriptor(const std::string& path, VoiceModel& model) {
    json desc = read_json_file(path);
    if (!desc.is_object()) fail(path, "is not a JSON object");
    // A missing or null count leaves the default of one speaker.
    if (auto it = desc.find("num_speakers"); it != desc.end() && !it->is_null()) {
        model.num_speakers = whole_number(*it, path, "num_speakers", 1, 100000);
    }
    if (auto audio = desc.find("audio"); audio != desc.end() && audio->is_object()) {
        // An explicit rate wins over the quality: 16000 with "medium" gives 16000. The quality is
        // looked at only when the key is absent, so a null rate is an error.
        if (auto rate = audio->find("sample_rate"); rate != audio->end()) {
            model.sample_rate = whole_number(*rate, path, "audio.sample_rate", 8000, 192000);
        } else if (auto quality = audio->find("quality"); quality != audio->end() && quality->is_string()) {
            model.sample_rate = rate_of_quality(quality->get<std::string>());
        }
    }
}

void read_definition(const std::string& path, VoiceModel& model) {
    json def = read_json_file(path);
    if (!def.is_object()) fail(path, "is not a JSON object");
    auto voice = def.find("voice");
    // The type test must come first, since get<std::string>() throws on any other JSON type, and
    // that error would not name the file.
    if (voice == def.end() || !voice->is_string() || voice->get<std::string>().empty() ||
        !plain_name(voice->get<std::string>())) {
        fail(path, "\"voice\" must name an espeak-ng voice");
    }
    model.espeak_voice = voice->get<std::string>();
    auto speakers = def.find("speakers");
    if (speakers == def.end() || !speakers->is_array()) fail(path, "\"speakers\" must be a list");
    for (std::size_t i = 0; i < speakers->size(); ++i) {
        const json& s = (*speakers)[i];
        // Puts the position into messages, as in "speakers[3].pitch".
        std::string where = "speakers[" + std::to_string(i) + "]";
        if (!s.is_object()) fail(path, where + " is not an object");
        SpeakerVoice sv;
        // Each key may be left out, which keeps the SpeakerVoice default, but a null is refused.
        // An empty variant is allowed and means the same as none.
        if (auto v = s.find("variant"); v != s.end()) {
            if (!v->is_string() || !plain_name(v->get<std::string>())) {
                fail(path, where + ".variant must be a variant name");
            }
            sv.variant = v->get<std::string>();
        }
        if (auto p = s.find("pitch"); p != s.end())
            sv.pitch = whole_number(*p, path, where + ".pitch", 0, 100);
        if (auto r = s.find("range"); r != s.end())
            sv.range = whole_number(*r, path, where + ".range", 0, 100);
        // Entries keep the order of the file.
        model.speakers.push_back(sv);
    }
    // Extra entries are accepted, too few are not: with a count of 4, a list of 5 loads and a list
    // of 3 fails. As the count is at least 1, an empty list always fails.
    if (static_cast<int>(model.speakers.size()) < model.num_speakers) {
        fail(path, "defines " + std::to_string(model.speakers.size()) + " speakers, its descriptor says " +
                       std::to_string(model.num_speakers));
    }
}

}  // namespace

VoiceModel load_voice_model(const std::string& model_path) {
    VoiceModel model;
    // The suffix is added to the full name, so "a.onnx" is paired with "a.onnx.json".
    read_descriptor(model_path + ".json", model);
    read_definition(model_path, model);
    return model;
}

std::string espeak_voice_name(const VoiceModel& model, const SpeakerVoice& speaker) {
    // Without a variant the '+' must be left off too.
    if (speaker.variant.empty()) return model.espeak_voice;
    return model.espeak_voice + "+" + speaker.variant;
}

}  // namespace piper_standin
