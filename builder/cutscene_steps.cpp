/*
 * Handles cutscene steps, JSON objects told apart by their "type": it makes a new one with
 * starting values, words one as a line of text, and finds what is still left to fill in. A new
 * step may be incomplete, so default_step leaves nulls and empty texts that step_problem then
 * turns into a message, while step_text can word the step at either stage. All three read through
 * the tolerant lookups at the top, so a missing key reads as null. Quests, scenes, voices and maps
 * are looked up in the game's live tables on every call, and nothing is cached.
 */
#include "builder/cutscene_steps.h"

#include <cstdio>
#include <vector>

#include "audio3d/concert.h"
#include "builder/builder.h"
#include "builder/place_settings.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "world/world_lists.h"
#include "tables/string_utilities.h"
#include "tables/tables.h"

namespace builder {
namespace {

// Used for values inside a list or object, where a string goes through repr_text; text_form alone
// leaves a string bare.
std::string literal_form(const Json& v) { return v.is_string() ? py::repr_text(v.get_ref<const std::string&>()) : text_form(v); }

// Zero, false and an empty object count as filled in, so a stored 0 is not mistaken for a missing
// answer.
bool empty(const Json& v) {
    return v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty()) || (v.is_array() && v.empty());
}

std::size_t count(const Json& v) { return v.is_array() ? v.size() : 0; }

}  // namespace

// A missing key, or an s that is no object, yields one shared null, so lookups can be chained
// without checks. Otherwise the reference points into s and must not outlive it.
const Json& field(const Json& s, const char* key) {
    static const Json none;
    if (!s.is_object()) return none;
    const auto it = s.find(key);
    return it == s.end() ? none : *it;
}

// Unlike text_form, null or missing gives an empty text here, not "None".
std::string text_field(const Json& s, const char* key) {
    const Json& v = field(s, key);
    return v.is_string() ? v.get<std::string>() : v.is_null() ? std::string() : text_form(v);
}

// Words a value in Python's style, recursing through literal_form for nested ones: [1, null, true]
// becomes "[1, None, True]".
std::string text_form(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "None";
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    if (v.is_number_float()) return py::repr(v.get<double>());
    // Must come before the signed test, which is also true for unsigned numbers and would misread
    // those too large for int64.
    if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    std::string out;
    if (v.is_array()) {
        for (const Json& x : v) out += (out.empty() ? "" : ", ") + literal_form(x);
        return "[" + out + "]";
    }
    for (const auto& [k, x] : v.items()) out += (out.empty() ? "" : ", ") + py::repr_text(k) + ": " + literal_form(x);
    return "{" + out + "}";
}

// Returns null for a kind it has no starting values for, among them "if", "flag", "take" and "xp",
// which step_text can still word.
Json default_step(std::string_view kind) {
    Json s = {{"type", kind}};
    if (kind == "say") {
        s["voice"] = "queen", s["text"] = "", s["left"] = 1, s["right"] = 1;
    } else if (kind == "narrate") {
        s["text"] = "";
    } else if (kind == "sound") {
        s["sound"] = nullptr, s["left"] = 1, s["right"] = 1;
    } else if (kind == "music" || kind == "scene" || kind == "concert") {
        // A music step keeps its track under "sound"; the other two use a key equal to their own
        // kind.
        s[kind == "music" ? "sound" : std::string(kind)] = nullptr;
    } else if (kind == "delay") {
        s["ms"] = 1000;
    } else if (kind == "fadeout") {
        s["ms"] = 2500;
    } else if (kind == "choice") {
        s["prompt"] = "How do you respond?", s["options"] = Json::array();
    } else if (kind == "give") {
        s["what"] = "gold", s["amount"] = 50;
    } else if (kind == "quest") {
        // With no quests at all this stays null, which step_problem answers with "Pick a quest."
        s["quest"] = tables::all_quests.empty() ? Json() : field(*tables::all_quests.front(), "name");
        s["stage"] = 1;
    } else if (kind == "teleport") {
        s["map"] = nullptr, s["coords"] = {0, 0};
    } else if (kind == "battle") {
        s["monsters"] = Json::array();
    } else if (kind == "rank") {
        // No rank chosen yet: a new step whose rank question is left is not added.
        s["rank"] = nullptr;
    } else if (kind == "npc_say") {
        s["npc"] = "", s["text"] = "";
    } else if (kind != "press_key") {
        // "press_key" is known but needs nothing beyond its type, so only other leftovers are
        // turned away.
        return Json();
    }
    return s;
}

std::string voice_name(const std::string& key) {
    for (const auto& [k, label] : VOICE_NAMES)
        if (k == key) return std::string(label);
    return key;
}

// Takes milliseconds; anything but a number counts as 0. %g drops needless zeros, so 2500 gives
// "2.5 seconds" and 1000 gives "1 second".
std::string seconds(const Json& ms) {
    const double s = (ms.is_number() ? ms.get<double>() : 0.0) / 1000.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", s);
    return std::string(buf) + (s == 1.0 ? " second" : " seconds");
}

// The pointer leads to the live record and owns nothing. Null is turned away first, since it would
// otherwise equal the null read from a record without an id.
Json* scene_named(const Json& scene_id) {
    if (scene_id.is_null()) return nullptr;
    for (const Record& r : tables::scenes_list)
        if (r && field(*r, "id") == scene_id) return r.get();
    return nullptr;
}

std::string scene_name(const Json& scene_id) {
    const Json* s = scene_named(scene_id);
    return s ? text_field(*s, "name") : "a cutscene that no longer exists";
}

// Two entries are a point, anything else a range in the order x, x, y, y: [3, 7] gives "3, 7" and
// [1, 4, 2, 6] gives "x 1 to 4, y 2 to 6". Absent entries read "None".
std::string spot_text(const Json& c) {
    auto at = [&](std::size_t i) { return c.is_array() && i < c.size() ? text_form(c[i]) : std::string("None"); };
    if (c.is_array() && c.size() == 2) return at(0) + ", " + at(1);
    return "x " + at(0) + " to " + at(1) + ", y " + at(2) + " to " + at(3);
}

// An item without an amount counts as one; gold has no such fallback.
std::string give_text(const Json& s) {
    if (field(s, "what") == "gold") return text_form(field(s, "amount")) + " gold";
    const Json& amount = field(s, "amount");
    return (amount.is_null() ? std::string("1") : text_form(amount)) + " x " + text_form(field(s, "item"));
}

// A failure to load, or a result that is no array, becomes an empty list, so callers can loop
// without checks.
Json concert_list() {
    try {
        Json list = concert::specs();
        return list.is_array() ? list : Json::array();
    } catch (const std::exception&) {
        return Json::array();
    }
}

// An id that matches no concert reads the same as none chosen.
std::string concert_name(const Json& cid) {
    for (const Json& c : concert_list())
        if (c.is_object() && field(c, "id") == cid) return text_field(c, "name");
    return "none chosen";
}

std::string step_text(const Json& s) {
    const std::string type = text_field(s, "type");
    if (type == "say") return voice_name(text_field(s, "voice")) + " says: " + short_text(text_field(s, "text"), 70);
    if (type == "narrate") return "Narration: " + short_text(text_field(s, "text"), 70);
    if (type == "sound") return "Sound: " + track_name(field(s, "sound"));
    if (type == "music")
        return field(s, "sound") == "stop" ? "The music stops" : "Music: " + track_name(field(s, "sound"));
    if (type == "delay") return "Pause for " + seconds(field(s, "ms"));
    if (type == "fadeout") return "Fade the music out over " + seconds(field(s, "ms"));
    if (type == "press_key") return "Wait for a key press";
    if (type == "choice")
        return "Question: " + short_text(text_field(s, "prompt"), 40) + ", " +
               counted(count(field(s, "options")), "answer", "answers");
    if (type == "give") return "Give " + give_text(s);
    if (type == "quest") return "Set the quest " + text_form(field(s, "quest")) + " to stage " + text_form(field(s, "stage"));
    if (type == "teleport") {
        const Json& map = field(s, "map");
        if (map.is_null()) return "Teleport, destination not set";
        // The map number is an index into world_list, so it is checked at both ends before use; a
        // value outside it is shown as stored.
        const auto n = py::int_of(map);
        const std::string name = n && *n >= 0 && std::size_t(*n) < gravindor::world_list.size()
                                     ? gravindor::world_list[std::size_t(*n)].name()
                                     : text_form(map);
        return "Teleport to " + name + " at " + spot_text(field(s, "coords"));
    }
    if (type == "battle") {
        const Json& ids = field(s, "monsters");
        if (empty(ids)) return "Battle: no monsters yet";
        std::vector<std::string> names;
        for (const Json& id : ids) names.push_back(monster_label(text_form(id)));
        return "Battle: " + string_utilities::english_list(names);
    }
    if (type == "rank") {
        const std::string rank = text_field(s, "rank");
        return "Rank becomes " + (rank.empty() ? std::string("none") : rank);
    }
    if (type == "if") {
        // Each condition is worded as key and value: {"a": 1, "b": true} gives "a 1, b True".
        std::string cond;
        const Json& when = field(s, "when");
        if (when.is_object())
            for (const auto& [k, v] : when.items()) cond += (cond.empty() ? "" : ", ") + k + " " + text_form(v);
        return "If " + cond + ": " + counted(count(field(s, "then")), "step", "steps") + ", otherwise " +
               counted(count(field(s, "else")), "step", "steps");
    }
    if (type == "flag") {
        // A filled "set" wins, and "clear" is read only without it.
        if (!empty(field(s, "set"))) return "Set the flag " + text_field(s, "set");
        return "Clear the flag " + text_form(field(s, "clear"));
    }
    if (type == "take") return "Take " + text_form(field(s, "item")) + " from the player";
    if (type == "xp") return "Give " + text_form(field(s, "amount")) + " experience points";
    if (type == "remove_npc") return "Remove the person " + text_form(field(s, "npc")) + " for good";
    if (type == "npc_say") return text_form(field(s, "npc")) + " says: " + short_text(text_field(s, "text"), 60);
    if (type == "concert") return "Concert: " + concert_name(field(s, "concert"));
    // The fallback for every type not matched above, so a new type needs its own test before this
    // line.
    return "Play the cutscene " + scene_name(field(s, "scene"));
}

// Gives the first problem found, or nothing when the step may stand. Types without a test here
// pass as they are.
std::optional<std::string> step_problem(const Json& s) {
    const std::string type = text_field(s, "type");
    if ((type == "say" || type == "narrate") && empty(field(s, "text"))) return "Say something first.";
    if (type == "say") {
        const Json& voice = field(s, "voice");
        const Json& cast = tables::piper_npc_voices;
        // The string test must come first, because get would throw on another type.
        if (!voice.is_string() || !cast.is_object() || !cast.contains(voice.get<std::string>())) return "Pick a voice.";
    }
    if ((type == "sound" || type == "music") && empty(field(s, "sound"))) return "Pick one first.";
    if (type == "concert" && empty(field(s, "concert"))) return "Pick a concert first.";
    if (type == "choice") {
        if (empty(field(s, "prompt"))) return "The question needs some words.";
        if (empty(field(s, "options"))) return "Add at least one answer.";
        // Only the wording of each answer is checked, not anything else it holds.
        for (const Json& answer : field(s, "options"))
            if (empty(field(answer, "text"))) return "Every answer needs some words.";
    }
    if (type == "give" && field(s, "what") == "item" && empty(field(s, "item"))) return "Pick an item.";
    if (type == "quest" && empty(field(s, "quest"))) return "Pick a quest.";
    if (type == "teleport" && field(s, "map").is_null()) return "Pick a destination map.";
    if (type == "battle" && empty(field(s, "monsters"))) return "Add at least one monster.";
    // An empty string passes, being the choice step_text words as "none"; null means not yet
    // chosen.
    if (type == "rank" && !field(s, "rank").is_string()) return "Pick a rank.";
    // Looks the scene up, so an id whose cutscene is gone is refused as well as a null one.
    if (type == "scene" && !scene_named(field(s, "scene"))) return "Pick a cutscene.";
    return std::nullopt;
}

}  // namespace builder
