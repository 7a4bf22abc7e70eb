// The option set's defaults, its reading of the settings file and the dictionary the file holds.
#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "base/errlog.h"
#include "base/pyrules.h"
#include "base/threads.h"
#include "options/setup_options.h"
#include "speech/piper.h"
#include "window/window.h"

namespace gravindor {

namespace {

const std::string kSettingsFile = "/data/settings.mbs";

std::optional<double> number_of(const PyValue& v) {
    if (!v.is_number()) return std::nullopt;
    double d = v.as_float();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// A whole number as Python compares it: True is 1 and 1.0 is 1.
std::optional<std::int64_t> whole_of(const PyValue& v) {
    if (v.is_bool() || v.is_int()) return v.as_int();
    if (v.is_float() && std::isfinite(v.as_float()) && v.as_float() == std::trunc(v.as_float()) &&
        std::fabs(v.as_float()) < 9.0e15)
        return static_cast<std::int64_t>(v.as_float());
    return std::nullopt;
}

std::optional<bool> flag_of(const PyValue& v) {
    if (v.is_bool() || v.is_int()) return v.truthy();
    return std::nullopt;
}

std::optional<std::string> text_of(const PyValue& v) {
    if (v.is_text()) return v.as_text();
    return std::nullopt;
}

std::optional<setup_options::Tts> tts_of(const PyValue& v) {
    if (!(v.is_list() || v.is_tuple()) || v.items().size() != 3) return std::nullopt;
    const PyValue::List& e = v.items();
    setup_options::Tts tts;
    if (e[0].is_none())
        tts.engine.reset();
    else if (e[0].is_int() || e[0].is_bool())
        tts.engine = e[0].as_int();
    else
        return std::nullopt;
    if (!e[1].is_number()) return std::nullopt;
    tts.spare = e[1];
    std::optional<double> volume = number_of(e[2]);
    if (!volume || *volume < 0.0 || *volume > 1.0) return std::nullopt;
    tts.volume = *volume;
    return tts;
}

std::optional<Json> voice_entry_of(const PyValue& v) {
    if (v.is_none()) return Json(nullptr);
    if (!(v.is_list() || v.is_tuple())) return std::nullopt;
    try {
        return v.to_json();
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

// The readout keys of list(value) as Python makes it, each once in the order first met: a value
// that cannot be iterated throws, which ends the reading of the file. A text is not split into its
// characters, as no key is one character (a text of megabytes would be millions of entries).
std::vector<std::string> readout_keys_of(const PyValue& v) {
    std::vector<PyValue> elements;
    if (v.is_list() || v.is_tuple()) {
        elements = v.items();
    } else if (v.is_set()) {
        elements = v.as_set().values();
    } else if (v.is_dict()) {
        for (const auto& entry : v.as_dict()) elements.push_back(entry.key);
    } else if (v.is_text() || v.is_bytes()) {
        return {};
    } else {
        throw std::invalid_argument(std::string("'") + v.type_name() + "' object is not iterable");
    }
    const std::vector<std::string>& keys = READOUT_KEYS();
    std::vector<std::string> out;
    for (const PyValue& e : elements) {
        if (!e.is_text()) continue;
        const std::string& t = e.as_text();
        if (std::find(keys.begin(), keys.end(), t) != keys.end() &&
            std::find(out.begin(), out.end(), t) == out.end())
            out.push_back(t);
    }
    return out;
}

// The value of one key, converted: a value the options cannot take (the wrong kind, out of range,
// or unreadable) keeps the field as it was and is named in the errors log; the rest of the file
// is read all the same.
template <class T, class Convert>
void take(const PyValue::Dict& d, const char* key, T& field, Convert convert) {
    const PyValue* v = d.find(key);
    if (!v) return;
    try {
        if (auto value = convert(*v)) {
            field = *value;
            return;
        }
    } catch (const std::exception&) {
    }
    std::string shown = v->repr();
    if (shown.size() > 80) shown = shown.substr(0, 77) + "...";
    errlog::log("settings", window::rel_path(kSettingsFile) + ": " + key + " = " + shown +
                                " is not a value the options take; it keeps its default");
}

// A number from `low` to `high`.
auto number_within(double low, double high) {
    return [low, high](const PyValue& v) -> std::optional<double> {
        std::optional<double> d = number_of(v);
        return d && *d >= low && *d <= high ? d : std::nullopt;
    };
}

// 0 or 1, as the switches store them.
std::optional<int> switch_of(const PyValue& v) {
    std::optional<std::int64_t> n = whole_of(v);
    if (!n || (*n != 0 && *n != 1)) return std::nullopt;
    return static_cast<int>(*n);
}

auto choice_of(std::initializer_list<const char*> choices) {
    std::vector<std::string> allowed(choices.begin(), choices.end());
    return [allowed](const PyValue& v) -> std::optional<std::string> {
        std::optional<std::string> t = text_of(v);
        if (!t || std::find(allowed.begin(), allowed.end(), *t) == allowed.end()) return std::nullopt;
        return t;
    };
}

PyValue text_list(const std::vector<std::string>& texts) {
    PyValue out = PyValue::list();
    for (const std::string& t : texts) out.as_list().emplace_back(t);
    return out;
}

}  // namespace

setup_options::setup_options() = default;

setup_options setup_options::from_settings_file() {
    setup_options options;
    options.read_settings_file();
    return options;
}

void setup_options::read_settings_file() {
    try {
        if (!window::good_file(kSettingsFile)) return;
    } catch (const std::exception&) {
        // The file is there but cannot be opened (no right to read it): the options it holds are
        // lost for this run, which the player should be able to find out about.
        errlog::log("settings", "settings file not read: " + threads::describe_current_exception());
        return;
    }
    try {
        PyValue stored = window::unpack(kSettingsFile);
        if (!stored.is_dict()) {
            errlog::log("settings", window::rel_path(kSettingsFile) + " holds " + stored.type_name() +
                                        ", not a dictionary; the default options stand");
            return;
        }
        const PyValue::Dict& d = stored.as_dict();

        take(d, "tts", tts, tts_of);
        // The voice menu offers only the voices installed with the game, as a save's voice is held.
        Json voice = narrator_voice;
        take(d, "narrator_voice", voice, voice_entry_of);
        if (!voice.is_null() && !piper::installed(voice)) {
            std::string shown = d.find("narrator_voice")->repr();
            if (shown.size() > 80) shown = shown.substr(0, 77) + "...";
            errlog::log("settings", window::rel_path(kSettingsFile) + ": narrator_voice = " + shown +
                                        " is no voice the game has; the narrator keeps its voice");
        } else {
            narrator_voice = std::move(voice);
        }
        // The speech menu sets 50 to 250 percent: a length scale of 2 to 0.4.
        take(d, "narrator_speed", narrator_speed,
             number_within(window::kFastestNarrator, window::kSlowestNarrator));
        take(d, "music_volume", music_volume, number_within(0.0, 1.0));
        take(d, "auto_scroll", auto_scroll, switch_of);
        take(d, "update_check", update_check, flag_of);
        take(d, "enhanced_voicing", enhanced_voicing, flag_of);
        take(d, "ally_chatter", ally_chatter, flag_of);
        take(d, "idle_look", idle_look, flag_of);

        take(d, "readout_order", readout_order,
             [](const PyValue& v) { return std::optional(readout_keys_of(v)); });
        take(d, "readout_off", readout_off,
             [](const PyValue& v) { return std::optional(readout_keys_of(v)); });

        take(d, "camera_view", camera_view, choice_of({"third", "first"}));
        take(d, "sound_3d", sound_3d, choice_of({"headphones", "speakers", "stereo"}));
        take(d, "audio_latency", audio_latency, choice_of({"low", "normal", "relaxed"}));

        // Older files had two switches where blind_nav_cues is now; either one off turns the cues off.
        if (d.find("blind_nav_cues")) {
            take(d, "blind_nav_cues", blind_nav_cues, switch_of);
        } else {
            const PyValue* nav_assist = d.find("nav_assist");
            const PyValue* speak_walls = d.find("speak_walls");
            if ((nav_assist && *nav_assist == PyValue(0)) || (speak_walls && *speak_walls == PyValue(false)))
                blind_nav_cues = 0;
        }
    } catch (const std::exception& e) {
        // A damaged or foreign file: what was read before the fault stands, the rest keeps its default.
        errlog::log("settings", window::rel_path(kSettingsFile) + " is damaged (" + e.what() +
                                    "); the options not yet read keep their defaults");
    }
}

PyValue setup_options::settings_dict() const {
    PyValue out = PyValue::dict();
    PyValue::Dict& d = out.as_dict();
    d.set("music_volume", music_volume);
    d.set("auto_scroll", auto_scroll);
    d.set("blind_nav_cues", blind_nav_cues);
    PyValue speech = PyValue::list();
    speech.as_list().push_back(tts.engine ? PyValue(*tts.engine) : PyValue());
    speech.as_list().push_back(tts.spare);
    speech.as_list().push_back(tts.volume);
    d.set("tts", speech);
    d.set("narrator_voice", PyValue::from_json(narrator_voice));
    d.set("narrator_speed", narrator_speed);
    d.set("update_check", update_check);
    d.set("enhanced_voicing", enhanced_voicing);
    d.set("ally_chatter", ally_chatter);
    d.set("idle_look", idle_look);
    d.set("readout_order", text_list(readout_order));
    d.set("readout_off", text_list(readout_off));
    d.set("camera_view", camera_view);
    d.set("sound_3d", sound_3d);
    d.set("audio_latency", audio_latency);
    return out;
}

const std::vector<std::string>& READOUT_KEYS() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (const auto& part : READOUT_PARTS) out.push_back(part.first);
        return out;
    }();
    return keys;
}

std::vector<std::string> readout_order(const setup_options& options) {
    const std::vector<std::string>& keys = READOUT_KEYS();
    auto listed = [](const std::vector<std::string>& list, const std::string& key) {
        return std::find(list.begin(), list.end(), key) != list.end();
    };
    std::vector<std::string> out;
    for (const std::string& key : options.readout_order)
        if (listed(keys, key) && !listed(out, key)) out.push_back(key);
    for (const std::string& key : keys)
        if (!listed(out, key)) out.push_back(key);
    return out;
}

std::vector<std::string> readout_plan(const setup_options& options) {
    std::vector<std::string> out;
    for (const std::string& key : readout_order(options))
        if (std::find(options.readout_off.begin(), options.readout_off.end(), key) ==
            options.readout_off.end())
            out.push_back(key);
    return out;
}

}  // namespace gravindor
