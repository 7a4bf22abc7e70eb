/*
 * Turns loosely typed look values into the colours, records, numbers and texts a figure's build
 * needs. Lookups hand back a pointer into the JSON, with null for a missing key, and the typed
 * readers take that pointer plus a fallback. Most values of the wrong kind pass through report(),
 * which remembers the fields it has logged, so one reader has to serve the whole build for the log
 * to stay short.
 */
#include <algorithm>
#include <cstdlib>

#include "base/errlog.h"
#include "base/pyrules.h"
#include "figures/avatar_figure_steps.h"

namespace avatar::figure_detail {

Colour shade(const Colour& c, double k) {
    // A factor above 1 brightens until a channel is full: 0.9 times 1.3 is 1.17 and is held at 1.
    auto ch = [k](double v) { return std::max(0.0, std::min(1.0, v * k)); };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

std::optional<Colour> colour_of(const Json& v) {
    if (!v.is_array() || v.size() < 3) return std::nullopt;
    for (size_t i = 0; i < 3; ++i)
        if (!v[i].is_number()) return std::nullopt;
    Colour c{v[0].get<double>(), v[1].get<double>(), v[2].get<double>()};
    // A fourth entry that is not a number is ignored and does not spoil the colour.
    if (v.size() > 3 && v[3].is_number()) c.a = v[3].get<double>();
    return c;
}

// The look is held by reference and must outlive the reader; the name is copied.
LookReader::LookReader(const Json& look, const std::string& who) : look_(look), who_(who) {}

const Json* LookReader::get(const Json& rec, std::string_view key) {
    if (!rec.is_object()) return nullptr;
    auto it = rec.find(key);
    return it == rec.end() ? nullptr : &*it;
}

Colour LookReader::colour(const Json* v, const Colour& def, std::string_view field) {
    if (!v) return def;
    if (auto c = colour_of(*v)) return *c;
    report(field, *v, "a colour", "the default colour");
    return def;
}

std::optional<Colour> LookReader::optional_colour(const Json* v, std::string_view field) {
    if (!truth(v)) return std::nullopt;
    if (auto c = colour_of(*v)) return c;
    report(field, *v, "a colour", "none");
    return std::nullopt;
}

const Json* LookReader::optional_record(const Json* v, std::string_view field) {
    if (!truth(v)) return nullptr;
    if (v->is_object()) return v;
    report(field, *v, "a record", "none");
    return nullptr;
}

const Json& LookReader::record(const Json* v, const Json& def, std::string_view field) {
    if (!v) return def;
    if (v->is_object()) return *v;
    report(field, *v, "a record", "the default");
    return def;
}

double LookReader::number(const Json* v, double def, std::string_view field) {
    if (!v) return def;
    if (v->is_number()) return v->get<double>();
    if (v->is_boolean()) return v->get<bool>() ? 1.0 : 0.0;
    if (v->is_string()) {
        const std::string text = py::strip(v->get<std::string>());
        // strtod would read "0x10" as 16, so a text with an x goes to the report instead.
        if (!text.empty() && text.find_first_of("xX") == std::string::npos) {
            char* end = nullptr;
            const double d = std::strtod(text.c_str(), &end);
            // The whole text must be used up: "1.5m" stops at the m and is reported.
            if (end == text.c_str() + text.size()) return d;
        }
    }
    report(field, *v, "a number", py::repr(def));
    return def;
}

std::optional<std::string> LookReader::text(const Json* v, std::string_view def) {
    if (!v) return std::string(def);
    if (v->is_string()) return v->get<std::string>();
    return std::nullopt;
}

bool LookReader::truth(const Json* v) {
    return v && py::truthy(*v);
}

void LookReader::report(std::string_view field, const Json& value, std::string_view expected,
                        std::string_view instead) {
    if (!reported_.insert(std::string(field)).second) return;
    // Without the replace handler, dump throws on text that is not valid UTF-8.
    std::string shown = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    // 57 characters and three dots keep the shown value at 60.
    if (py::length(shown) > 60) shown = py::substr(shown, 0, 57) + "...";
    errlog::log("figure", who_ + ": the look's " + std::string(field) + " " + shown + " is not " +
                              std::string(expected) + "; " + std::string(instead) + " is used");
}

}  // namespace avatar::figure_detail
