/*
 * Reads values out of loosely typed world records and writes the story's log lines. The readers
 * answer odd data with null, an empty text or nothing instead of throwing, so callers can chain
 * them without checking each level. `reported` is the state behind first_report; it fills as
 * faults are met and is emptied by forget_story_reports.
 */
#include "story/story_detail.h"

#include <cmath>
#include <exception>
#include <set>

#include "audio/sounds.h"
#include "base/errlog.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "core/game_state.h"
#include "core/speaking.h"
#include "world/maps.h"
#include "world/world_objects.h"

namespace gravindor::story_detail {

namespace {
// Keys already reported. Callers put the kind of thing in front, as in "trigger Cellar2", so that
// different kinds cannot collide.
std::set<std::string> reported;
}  // namespace

void log(std::string_view message) {
    errlog::log(kTag, message);
}

bool first_report(const std::string& key) {
    return reported.insert(key).second;
}

const Json& get(const Json& record, std::string_view key) {
    // Static, because the function returns a reference and needs a null that outlives the call. A
    // found value lies inside `record`, so do not pass a temporary and keep the result.
    static const Json none = nullptr;
    if (!record.is_object()) return none;
    auto it = record.find(std::string(key));
    return it == record.end() ? none : *it;
}

bool has(const Json& record, std::string_view key) {
    return record.is_object() && record.contains(std::string(key));
}

// Gives "3" for 3, "2.0" for 2.0 and "True" for true. Lists and objects go through brief and so
// are cut when long.
std::string text_of(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    if (v.is_number_integer()) return v.dump();
    if (v.is_number_float()) return py::str(v.get<double>());
    return brief(v);
}

std::optional<std::int64_t> whole(const Json& v) { return py::int_of(v); }

std::vector<std::string> names_of(const Json& v) {
    std::vector<std::string> out;
    if (v.is_string()) {
        out.push_back(v.get<std::string>());
    } else if (v.is_array()) {
        // Elements are converted, not filtered: ["a", 3, null] gives "a", "3" and an empty name.
        for (const Json& name : v) out.push_back(text_of(name));
    }
    return out;
}

void play_sound_name(const Json& name, double lvol, double rvol, std::string_view who) {
    const std::string path = text_of(name);
    if (path.empty()) return;
    // A missing sound must not end the scene or trigger that asked for it, so the exception stops
    // here as a log line.
    try {
        sounds::sound_play(std::string_view(path), lvol, rvol);
    } catch (const std::exception& e) {
        log(std::string(who) + ": sound " + py::repr_text(path) + " is not in the sound archive (" +
            e.what() + "); nothing plays");
    }
}

std::string brief(const Json& v) {
    // The replace handler keeps dump from throwing on invalid UTF-8, which matters because this
    // text is mostly needed while reporting bad data.
    std::string text = v.dump(-1, ' ', false, Json::error_handler_t::replace);
    constexpr std::size_t limit = 160;
    if (text.size() > limit) text = text.substr(0, limit) + "...";
    return text;
}

// Relies on nlohmann::json keeping object keys sorted, and recurses so that inner objects are
// sorted too; list order stays. {"b":1,"a":[{"d":2,"c":3}]} becomes {"a":[{"c":3,"d":2}],"b":1}.
nlohmann::json sorted_copy(const Json& v) {
    switch (v.type()) {
        case Json::value_t::object: {
            nlohmann::json out = nlohmann::json::object();
            for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = sorted_copy(it.value());
            return out;
        }
        case Json::value_t::array: {
            nlohmann::json out = nlohmann::json::array();
            for (const Json& e : v) out.push_back(sorted_copy(e));
            return out;
        }
        case Json::value_t::string:
            return v.get<std::string>();
        case Json::value_t::boolean:
            return v.get<bool>();
        case Json::value_t::number_integer:
            return v.get<std::int64_t>();
        // Kept apart from the signed case so that values above the signed 64-bit range survive.
        case Json::value_t::number_unsigned:
            return v.get<std::uint64_t>();
        case Json::value_t::number_float:
            return v.get<double>();
        default:
            return nullptr;
    }
}

std::string id_text(const item& x) {
    if (auto* lock = dynamic_cast<const lockable_item*>(&x)) return lock->id;
    if (auto* ob = dynamic_cast<const obstacle*>(&x)) return ob->id;
    if (auto* person = dynamic_cast<const npc*>(&x)) return person->id;
    return {};
}

}  // namespace gravindor::story_detail

namespace gravindor::story_detail {

void say_where_set_down() {
    if (!player.location) return;
    talk(player.location->name());
    // Stored even when there is no region, which clears the one left from the previous place.
    player.region = player.location->in_region();
    if (player.region) talk(*player.region);
}

}  // namespace gravindor::story_detail

namespace gravindor {

void forget_story_reports() {
    story_detail::reported.clear();
}

}  // namespace gravindor

namespace gravindor::story_detail {
namespace {
// Stands below `reported` because objects in one source file are constructed in order of
// definition.
const state_record::Register story_detail_process_state =
    GRAVINDOR_STATE("gravindor::story_detail::(anonymous namespace)::", Lasts::process, Stage::reports, [] { forget_story_reports(); }, reported);
}  // namespace
}  // namespace gravindor::story_detail
