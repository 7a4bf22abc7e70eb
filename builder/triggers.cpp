#include "builder/triggers.h"

#include "core/pyrules.h"

namespace triggers {

namespace {

// A stored value as the builder speaks it: text as it is, numbers in decimal, an absent one "None".
std::string stored(const Json& v) {
    if (v.is_null()) return "None";
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    if (v.is_number()) return py::str(v.get<double>());
    return v.dump();
}

std::string field(const Json& a, const char* key) {
    auto it = a.find(key);
    return it == a.end() || it->is_null() ? "" : stored(*it);
}

std::string or_else(const std::string& s, const char* fallback) {
    return s.empty() ? fallback : s;
}

}  // namespace

std::optional<std::string_view> WHEN_LABEL(const Json& when) {
    for (const Moment& m : WHEN)
        if (when == m.key) return m.label;
    return std::nullopt;
}

std::string describe(const Json& a) {
    const std::string type = a.is_object() ? field(a, "type") : "";
    if (type == "message") return "Say: " + or_else(field(a, "text"), "nothing yet");
    if (type == "sound") return "Play " + or_else(field(a, "sound"), "no sound yet");
    if (type == "flag") {
        if (const std::string clear = field(a, "clear"); !clear.empty()) return "Clear flag " + clear;
        return "Set flag " + or_else(field(a, "set"), "none yet");
    }
    if (type == "unlock") return "Unlock " + or_else(field(a, "target"), "nothing chosen yet");
    if (type == "remove") return "Remove " + or_else(field(a, "target"), "nothing chosen yet");
    if (type == "teleport")
        return "Teleport to map " + stored(a.value("world", Json())) + " at " + stored(a.value("x", Json())) + ", " +
               stored(a.value("y", Json()));
    if (type == "monster") {
        const Json ids = a.value("monsters", Json());
        std::string out;
        if (ids.is_array())
            for (const Json& id : ids) out += (out.empty() ? "" : ", ") + stored(id);
        return "Fight: " + or_else(out, "no monsters yet");
    }
    if (type == "scene") return "Cutscene " + or_else(field(a, "scene"), "none chosen yet");
    if (type == "trap") return "Trap, " + stored(a.value("damage", Json(5))) + " damage";
    if (type == "gold") return stored(a.value("amount", Json(0))) + " gold";
    if (type == "item")
        return "Give " + stored(a.value("amount", Json(1))) + " x " + or_else(field(a, "item"), "nothing chosen yet");
    if (type == "script") return "Script " + or_else(field(a, "name"), "none chosen yet");
    return a.is_object() ? stored(a.value("type", Json())) : stored(a);
}

std::string summary(const Json& t) {
    const std::optional<std::string_view> label = WHEN_LABEL(t.value("when", Json()));
    std::string out = label ? py::lower(std::string(*label)) : "when stepped on";
    const Json actions = t.value("actions", Json());
    const std::size_t n = actions.is_array() ? actions.size() : 0;
    out += ", " + std::to_string(n) + (n == 1 ? " action" : " actions");
    out += py::truthy(t.value("once", Json(true))) ? ", once" : ", every time";
    return out;
}

}  // namespace triggers
