// Writes the voices of the voice-engine stand-in: for each voice model the game's built-in cast
// speaks with, the model file (the stand-in's voice definition: an espeak-ng voice and a variant,
// pitch and range per speaker) and its descriptor M.onnx.json, with the keys the game reads
// (num_speakers, speaker_id_map, audio, language, dataset). Run by the build into the staged
// game's piper/voices folder:  piper_voicegen OUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// What a speaker should sound like. Voices the cast casts as men, women, boys and girls get
// variants and pitches to match; speakers it does not name alternate between men and women.
enum class Kind { man, woman, boy, girl };

struct NamedSpeaker {
    const char* name;
    int id;
    Kind kind;
};

struct Model {
    const char* name;
    const char* dataset;
    const char* language_code;
    const char* country;
    const char* quality;
    const char* espeak_voice;
    int num_speakers;
    std::vector<NamedSpeaker> speakers;  // the speakers the cast names
};

struct Family {
    std::vector<const char*> variants;
    int pitch_lo, pitch_hi, pitch_step, range_lo, range_hi;
};

const Family& family(Kind kind) {
    static const Family man{{"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8"}, 22, 62, 19, 40, 79};
    static const Family woman{{"f1", "f2", "f3", "f4", "f5"}, 38, 78, 19, 50, 89};
    static const Family boy{{"f1", "f2", "f3", "f4", "f5"}, 58, 79, 10, 60, 89};
    static const Family girl{{"f1", "f2", "f3", "f4", "f5"}, 78, 99, 10, 60, 89};
    switch (kind) {
        case Kind::man:
            return man;
        case Kind::woman:
            return woman;
        case Kind::boy:
            return boy;
        case Kind::girl:
            return girl;
    }
    return man;
}

struct Voice {
    std::string variant;
    int pitch;
    int range;
};

// Speaking pitch in Hz of each variant at the espeak-ng pitch settings 0, 10, ... 100, measured
// with espeak-ng 1.51 on one sentence. Only used to keep neighbouring speakers apart.
double estimated_hz(const Voice& v) {
    static const std::map<std::string, std::vector<double>> table = {
        {"m1", {72, 76, 79, 85, 91, 100, 111, 120, 134, 148, 162}},
        {"m2", {70, 76, 80, 89, 96, 106, 118, 130, 146, 165, 181}},
        {"m3", {81, 86, 92, 97, 105, 113, 124, 135, 149, 165, 181}},
        {"m4", {74, 81, 84, 86, 95, 103, 110, 120, 132, 146, 159}},
        {"m5", {77, 82, 88, 94, 102, 111, 121, 134, 147, 162, 179}},
        {"m6", {74, 78, 85, 91, 98, 108, 118, 130, 144, 161, 178}},
        {"m7", {85, 89, 93, 99, 108, 115, 125, 136, 148, 163, 178}},
        {"m8", {69, 72, 74, 78, 85, 92, 100, 109, 120, 133, 146}},
        {"f1", {128, 136, 144, 160, 172, 190, 208, 230, 256, 283, 311}},
        {"f2", {147, 155, 163, 178, 192, 210, 227, 251, 276, 306, 334}},
        {"f3", {167, 175, 185, 197, 212, 227, 245, 269, 290, 320, 345}},
        {"f4", {124, 135, 145, 158, 171, 190, 208, 232, 256, 286, 315}},
        {"f5", {145, 155, 167, 181, 197, 216, 240, 266, 294, 324, 361}},
    };
    auto it = table.find(v.variant);
    if (it == table.end()) return 100.0;
    const auto& hz = it->second;
    int i = std::clamp(v.pitch / 10, 0, 9);
    double t = (v.pitch - 10 * i) / 10.0;
    return hz[static_cast<std::size_t>(i)] *
           std::pow(hz[static_cast<std::size_t>(i) + 1] / hz[static_cast<std::size_t>(i)], t);
}

// A speaker's voice follows from its id; when that lands within 12% of the previous speaker's
// pitch, the pitch and then the variant are stepped on until the two are apart, so that every
// speaker sounds different from its neighbour.
Voice speaker_voice(int id, Kind kind, const Voice* previous) {
    const Family& f = family(kind);
    const int pitch_span = f.pitch_hi - f.pitch_lo + 1;
    const int range_span = f.range_hi - f.range_lo + 1;
    const std::size_t nv = f.variants.size();
    Voice first;
    for (int shift = 0; shift < pitch_span; ++shift) {
        for (std::size_t turn = 0; turn < nv; ++turn) {
            Voice v{f.variants[(static_cast<std::size_t>(id) + turn) % nv],
                    f.pitch_lo + (id * f.pitch_step + 14 + shift * 7) % pitch_span,
                    f.range_lo + (id * 13 + 10) % range_span};
            if (shift == 0 && turn == 0) first = v;
            if (!previous) return v;
            double a = estimated_hz(v), b = estimated_hz(*previous);
            if (std::max(a, b) / std::min(a, b) >= 1.12) return v;
        }
    }
    return first;
}

constexpr Kind M = Kind::man, F = Kind::woman, B = Kind::boy, G = Kind::girl;

// The cast's voice models and the speakers it names in them. libritts_r has 904 speakers, so any
// speaker number a voice entry of the world data names is served, not only the cast's.
std::vector<Model> models() {
    // clang-format off
    return {
        {"en_US-hfc_male-medium", "hfc_male", "en_US", "United States", "medium", "en-us", 1, {{"0", 0, M}}},
        {"en_GB-semaine-medium", "semaine", "en_GB", "Great Britain", "medium", "en", 4,
         {{"prudence", 0, F}, {"spike", 1, M}, {"poppy", 3, F}}},
        {"en_GB-southern_english_female-low", "southern_english_female", "en_GB", "Great Britain", "low", "en", 1,
         {{"0", 0, F}}},
        {"en_US-libritts_r-medium", "libritts_r", "en_US", "United States", "medium", "en-us", 904, {
             // men
             {"922", 5, M}, {"2769", 16, M}, {"3274", 21, M}, {"8498", 22, M}, {"176", 24, M},
             {"3307", 32, M}, {"4595", 35, M}, {"7704", 36, M}, {"501", 42, M}, {"1027", 44, M},
             {"5935", 48, M}, {"7874", 50, M}, {"816", 51, M}, {"5717", 67, M}, {"2299", 71, M},
             {"4148", 81, M}, {"8855", 86, M}, {"1283", 92, M}, {"1313", 102, M}, {"207", 105, M},
             {"1776", 121, M}, {"8527", 135, M}, {"6538", 146, M}, {"4438", 156, M}, {"7720", 173, M},
             {"2368", 191, M}, {"7247", 221, M}, {"6098", 225, M}, {"8011", 231, M}, {"8474", 246, M},
             // women
             {"3615", 10, F}, {"5400", 13, F}, {"28", 26, F}, {"5618", 33, F}, {"8410", 38, F},
             {"6189", 59, F}, {"6371", 61, F}, {"7594", 76, F}, {"5290", 94, F}, {"1731", 95, F},
             {"7910", 99, F}, {"6696", 107, F}, {"5622", 115, F}, {"5039", 118, F}, {"1093", 120, F},
             {"1422", 131, F}, {"1054", 138, F}, {"5029", 140, F}, {"4098", 141, F}, {"3380", 147, F},
             {"7145", 157, F}, {"6937", 163, F}, {"7120", 184, F}, {"2882", 185, F}, {"7229", 188, F},
             {"4331", 192, F}, {"7967", 205, F}, {"7752", 207, F},
             // boys
             {"1923", 56, B}, {"5012", 68, B}, {"5062", 69, B}, {"6877", 123, B}, {"5635", 124, B},
             {"7881", 212, B}, {"4586", 55, B},
             // girls
             {"16", 54, G}, {"1752", 66, G}, {"54", 125, G}, {"4592", 127, G}, {"7276", 128, G},
             {"8718", 150, G}, {"1463", 18, G},
         }},
    };
    // clang-format on
}

std::string descriptor_text(const Model& m) {
    std::vector<NamedSpeaker> by_id = m.speakers;
    std::sort(by_id.begin(), by_id.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    Json map = Json::object();
    if (m.num_speakers > 1) {
        for (const auto& s : by_id) map[s.name] = s.id;
    }
    Json d;
    d["audio"] = {{"sample_rate", std::string(m.quality) == "low" ? 16000 : 22050}, {"quality", m.quality}};
    d["language"] = {{"code", m.language_code}, {"name_english", "English"}, {"country_english", m.country}};
    d["dataset"] = m.dataset;
    d["num_speakers"] = m.num_speakers;
    d["speaker_id_map"] = map;
    return d.dump(2) + "\n";
}

std::string model_text(const Model& m) {
    std::map<int, Kind> kinds;
    for (const auto& s : m.speakers) kinds[s.id] = s.kind;
    std::ostringstream out;
    out << "{\n  \"voice\": " << Json(m.espeak_voice).dump() << ",\n  \"speakers\": [\n";
    std::optional<Voice> previous;
    for (int id = 0; id < m.num_speakers; ++id) {
        auto it = kinds.find(id);
        Kind kind = it != kinds.end() ? it->second : (id % 2 == 0 ? M : F);
        Voice v = speaker_voice(id, kind, previous ? &*previous : nullptr);
        Json j;
        j["variant"] = v.variant;
        j["pitch"] = v.pitch;
        j["range"] = v.range;
        out << "    " << j.dump() << (id + 1 < m.num_speakers ? ",\n" : "\n");
        previous = v;
    }
    out << "  ]\n}\n";
    return out.str();
}

bool check(const Model& m) {
    std::set<int> ids;
    std::set<std::string> names;
    for (const auto& s : m.speakers) {
        if (s.id < 0 || s.id >= m.num_speakers || !ids.insert(s.id).second || !names.insert(s.name).second) {
            std::fprintf(stderr, "piper_voicegen: %s: speaker %s / %d is out of range or given twice\n",
                         m.name, s.name, s.id);
            return false;
        }
    }
    return true;
}

bool write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "piper_voicegen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: piper_voicegen OUT_DIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "piper_voicegen: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    for (const Model& m : models()) {
        if (!check(m)) return 1;
        std::string base = std::string(m.name) + ".onnx";
        if (!write_file(dir / base, model_text(m))) return 1;
        if (!write_file(dir / (base + ".json"), descriptor_text(m))) return 1;
    }
    return 0;
}
