// The voice cast: roles, pools, voice specs and the keys that name voices and lines.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "base/pyrules.h"
#include "base/threads.h"
#include "speech/voice.h"

namespace voice {

namespace {

// Strings come out bare, without JSON quotes, while lists and objects come out as JSON text. pick
// hashes this form, so changing it would move seeds to other voices.
std::string text_form(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    if (v.is_null()) return "None";
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
    if (v.is_number_float()) return py::str(v.get<double>());
    return v.dump();
}

// float(text) for a length scale: a decimal number with blanks around it.
std::optional<double> real_of_text(const std::string& text) {
    std::string t = py::strip(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // strtod stops at the first character it cannot read, so "1.5x" leaves end short of the text's
    // end and is refused. It also reads "inf" and "nan", which the finite check turns away.
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The kind of failure matters to load_cast: a TypeFailure costs one entry, while a ValueFailure
// passes through its handlers and ends the load.
double length_scale_of(const Json& v) {
    if (v.is_number() || v.is_boolean()) {
        double d = v.is_boolean() ? (v.get<bool>() ? 1.0 : 0.0) : v.get<double>();
        if (!std::isfinite(d)) throw ValueFailure("length scale " + text_form(v) + " is not finite");
        return d;
    }
    if (v.is_string()) {
        if (auto d = real_of_text(v.get<std::string>())) return *d;
        throw ValueFailure("length scale " + py::repr_text(v.get<std::string>()) + " is not a number");
    }
    throw TypeFailure("length scale of kind " + std::string(v.type_name()));
}

// A speaker number as entries give it; anything that is no whole number gives 0.
std::int64_t speaker_of_entry(const Json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) {
        double d = v.get<double>();
        // The range is checked before the cast because converting a double outside the 64-bit
        // range is undefined; 9e18 lies just under the limit of about 9.22e18. Fractions are cut
        // toward zero, so 2.9 gives 2.
        return std::isfinite(d) && std::fabs(d) < 9e18 ? static_cast<std::int64_t>(d) : 0;
    }
    if (v.is_string()) return py::int_of_text(v.get<std::string>()).value_or(0);
    return 0;
}

// A spec's speaker as the voice key needs it; a value that is no whole number is refused.
std::int64_t speaker_of_spec(const Json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) return py::trunc_int(v.get<double>());
    if (v.is_string()) {
        // Text without a whole number falls through to the throw below, as null, lists and objects
        // do.
        if (auto n = py::int_of_text(v.get<std::string>())) return *n;
    }
    throw std::invalid_argument("speaker " + text_form(v) + " is not a whole number");
}

}  // namespace

Json VOICE_CAST() {
    return Json::object(
        {{"narrator", {{"model", "en_US-hfc_male-medium"}, {"speaker", 0}, {"length_scale", 1.0}}}});
}

std::string model_name(const Json& path) {
    std::string text = text_form(path);
    // Backslashes become slashes first, since a path written with them would otherwise count as
    // one long name on Linux.
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    std::size_t slash = text.rfind('/');
    std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    // The size test keeps the subtraction from wrapping on names shorter than the suffix. The
    // match is case-sensitive, so "a.ONNX" stays whole.
    if (last.size() >= 5 && last.compare(last.size() - 5, 5, ".onnx") == 0) last.resize(last.size() - 5);
    return last;
}

Json entry_to_spec(const Json& entry, const Json& length_scale) {
    if (!entry.is_array()) throw TypeFailure("a voice entry of kind " + std::string(entry.type_name()));
    if (entry.size() < 3)
        throw IndexFailure("a voice entry of " + std::to_string(entry.size()) + " elements, not 3 or more");
    std::string name = text_form(entry[1]);
    // Without a fourth element the label is built from model and speaker: ["voices/a.onnx", "bob",
    // 0] gives "a bob".
    std::string label = entry.size() > 3 ? text_form(entry[3]) : model_name(entry[0]) + " " + name;
    return Json::object({{"model", model_name(entry[0])},
                         {"speaker", speaker_of_entry(entry[2])},
                         {"speaker_name", name},
                         {"label", label},
                         {"length_scale", length_scale_of(length_scale)}});
}

// A missing speaker counts as 0 and a missing length scale as 1.0, so a spec with only a model is
// enough. The failures of length_scale_of also derive from std::invalid_argument, so callers can
// catch that one type.
VoiceKey spec_key(const Json& spec) {
    if (!spec.is_object())
        throw std::invalid_argument("a voice spec of kind " + std::string(spec.type_name()));
    auto model = spec.find("model");
    if (model == spec.end()) throw std::invalid_argument("a voice spec without a model");
    VoiceKey key;
    key.model = text_form(*model);
    auto speaker = spec.find("speaker");
    if (speaker != spec.end()) key.speaker = speaker_of_spec(*speaker);
    auto scale = spec.find("length_scale");
    // Rounding gives nearly equal speeds one key: 1.001 and 1.0 both become 1.0.
    key.length_scale = py::round(scale != spec.end() ? length_scale_of(*scale) : 1.0, 2);
    return key;
}

// Entries are merged into the present cast and pools; roles that the data does not name stay. When
// a failure ends the load midway, the entries already stored remain.
void PiperSpeech::load_cast(const Json& data) {
    if (!data.is_object()) return;
    Json speeds = Json::object();
    if (auto it = data.find("speeds"); it != data.end() && py::truthy(*it)) speeds = *it;
    // The kind of "speeds" is checked only when an entry asks for its speed, so a wrong kind does
    // no harm in data without voice entries.
    auto speed_for = [&](const std::string& key) -> Json {
        if (!speeds.is_object()) throw std::invalid_argument("\"speeds\" is not an object");
        auto it = speeds.find(key);
        return it != speeds.end() ? *it : Json(1.0);
    };
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string& key = it.key();
        const Json& value = it.value();
        if (key == "speeds" || !value.is_array() || value.empty()) continue;
        try {
            // A list whose first element is itself a list is a pool; otherwise the value is a
            // single voice entry.
            if (value[0].is_array()) {
                Json speed = speed_for(key);
                Json pool = Json::array();
                for (const Json& member : value) {
                    // This plain std::invalid_argument matches neither handler below, so an object
                    // in a pool ends the load. A member of another wrong kind raises TypeFailure,
                    // which skips the whole pool, as nothing is stored until each member has
                    // converted.
                    if (member.is_object())
                        throw std::invalid_argument("pool member is an object, not a voice entry");
                    pool.push_back(entry_to_spec(member, speed));
                }
                // A pool of one becomes an ordinary role, which keeps the rule that pools hold at
                // least two specs.
                if (pool.size() == 1)
                    cast[key] = pool[0];
                else
                    pools[key] = pool;
            } else {
                cast[key] = entry_to_spec(value, speed_for(key));
            }
        } catch (const IndexFailure&) {
            log("bad voices.json entry " + py::repr_text(key) + ": " + threads::describe_current_exception());
        } catch (const TypeFailure&) {
            log("bad voices.json entry " + py::repr_text(key) + ": " + threads::describe_current_exception());
        }
    }
}

// The cast is searched before the pools, and a pool name gives its first member. Null and unknown
// names end at the default role.
Json PiperSpeech::spec_for(const Role& role) const {
    if (role.is_object()) return role;
    if (role.is_string()) {
        const std::string& name = role.get_ref<const std::string&>();
        if (auto it = cast.find(name); it != cast.end()) return *it;
        if (auto it = pools.find(name); it != pools.end() && !it->empty()) return it->front();
    }
    auto it = cast.find(default_role);
    if (it == cast.end())
        throw std::out_of_range("the cast has no default role " + py::repr_text(default_role));
    return *it;
}

Json PiperSpeech::pick(const std::string& pool, const Json& seed) const {
    auto it = pools.find(pool);
    if (it == pools.end() || !it->is_array() || it->empty()) return spec_for(pool);
    // The same seed gives the same voice while the pool keeps its size and order: a checksum of 10
    // with three members picks index 1.
    std::uint32_t crc = py::crc32(text_form(seed));
    return (*it)[crc % it->size()];
}

LineKey PiperSpeech::key_for(const Role& role, const std::string& text) {
    Json spec = spec_for(role);
    VoiceKey key = spec_key(spec);
    // Processes to end are gathered here and closed after the lock is released, so closing one
    // does not hold up other users of the tables.
    std::vector<std::shared_ptr<PiperProcess>> unused;
    {
        std::lock_guard lock(tables_mutex_);
        // Recorded so that recorded_spec can lead from a key back to the full spec.
        specs_[key] = spec;
        // A voice whose speed changed leaves its process at the old speed, which nothing asks for
        // again: once its model has processes at more than one speed, those at speeds no role of
        // the cast still speaks at are ended, so each voice keeps one.
        const std::pair<std::string, double> wanted{key.model, key.length_scale};
        const auto of_model = std::count_if(processes_.begin(), processes_.end(), [&](const auto& record) {
            return record.first.first == key.model;
        });
        // A retired speed that is asked for again must come off the retired list even when the
        // model has one process or none.
        if (of_model > 1 || retired_.count(wanted)) {
            std::set<std::pair<std::string, double>> spoken;
            auto note = [&](const Json& s) {
                if (!s.is_object() || !s.contains("model") || !s["model"].is_string()) return;
                try {
                    const Json scale = s.value("length_scale", Json(1.0));
                    // Rounded just as spec_key does, or the lookup against the process table would
                    // miss a speed still in use.
                    spoken.emplace(s["model"].get<std::string>(), py::round(length_scale_of(scale), 2));
                } catch (const std::exception&) {
                    // A role with an unreadable speed keeps no process alive.
                }
            };
            for (const Json& s : cast) note(s);
            for (const Json& pool : pools)
                if (pool.is_array())
                    for (const Json& s : pool) note(s);
            retired_.erase(wanted);
            // With model "a" running at 1.0 and 0.8, a request at 0.8 ends the 1.0 process unless
            // some role or pool member still has that speed. The wanted speed is spared even if no
            // role has it.
            for (auto it = processes_.begin(); it != processes_.end();) {
                if (it->first.first == key.model && it->first != wanted && !spoken.count(it->first)) {
                    retired_.insert(it->first);
                    unused.push_back(it->second);
                    it = processes_.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    for (const auto& process : unused) process->close();
    return {key, text};
}

// Only the cast changes here; an old process is left for key_for to end. An unknown role gets a
// copy of the default voice, and a pool name gets its first member as a cast entry, which spec_for
// then finds before the pool.
void PiperSpeech::set_speed(double length_scale, const std::string& role) {
    std::string name = role.empty() ? default_role : role;
    Json spec = spec_for(name);
    spec["length_scale"] = py::round(length_scale, 2);
    cast[name] = spec;
}

// Returns a copy, so the caller can use the spec after the lock is gone. A key that never went
// through key_for gives nothing.
std::optional<Json> PiperSpeech::recorded_spec(const VoiceKey& key) const {
    std::lock_guard lock(tables_mutex_);
    auto it = specs_.find(key);
    if (it == specs_.end()) return std::nullopt;
    return it->second;
}

}  // namespace voice
