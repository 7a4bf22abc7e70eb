// Internal to the NPC sources: the few questions the NPC services ask of the hero's ally roster,
// written once for the roster as a JSON object and as the party's typed roster.
#pragma once

#include <cctype>
#include <string>
#include <type_traits>
#include <vector>

#include "core/game_state.h"
#include "base/json.h"
#include "party/party.h"
#include "base/pyrules.h"

namespace gravindor::npc_detail {

// A name in lower case, letter by letter as ASCII has it (the greeting and the trade words are ASCII).
inline std::string ascii_lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct RosterInfo {
    bool exists = false;
    bool special = false;
    bool alive = true;
    bool cursed = false;
    Json piper = nullptr;
    std::string gender = "male";
    Json as_json = Json::object();
};

template <class R>
RosterInfo roster_info(R& roster, const std::string& name) {
    RosterInfo r;
    if constexpr (std::is_same_v<std::remove_cvref_t<R>, Json>) {
        if (!roster.is_object() || !roster.contains(name) || !roster[name].is_object()) return r;
        const Json& e = roster[name];
        r.exists = true;
        r.special = e.contains("special") && py::truthy(e["special"]);
        r.alive = !e.contains("alive") || py::truthy(e["alive"]);
        r.cursed = e.contains("cursed") && py::truthy(e["cursed"]);
        r.piper = e.value("piper", Json(nullptr));
        if (e.contains("gender") && e["gender"].is_string())
            r.gender = e["gender"].template get<std::string>();
        r.as_json = e;
    } else {
        const ally_entry* e = roster.find(name);
        if (!e) return r;
        r.exists = true;
        r.special = e->is_special();
        r.alive = e->is_alive();
        r.cursed = e->cursed && e->cursed->value() != 0;
        if (e->piper) r.piper = e->piper->to_json();
        if (e->gender) r.gender = *e->gender;
        r.as_json = e->to_json();
    }
    return r;
}

template <class R>
std::vector<std::string> roster_names(R& roster) {
    std::vector<std::string> out;
    if constexpr (std::is_same_v<std::remove_cvref_t<R>, Json>) {
        if (roster.is_object())
            for (auto it = roster.begin(); it != roster.end(); ++it) out.push_back(it.key());
    } else {
        out = roster.names();
    }
    return out;
}

template <class R>
void roster_erase(R& roster, const std::string& name) {
    if constexpr (std::is_same_v<std::remove_cvref_t<R>, Json>) {
        if (roster.is_object()) roster.erase(name);
    } else {
        roster.erase(name);
    }
}

// Health and magic to their maximum and poison gone for every entry, travelling, retired or dead.
template <class R>
void roster_recover_all(R& roster) {
    if constexpr (std::is_same_v<std::remove_cvref_t<R>, Json>) {
        if (!roster.is_object()) return;
        for (auto it = roster.begin(); it != roster.end(); ++it) {
            Json& e = it.value();
            if (!e.is_object()) continue;
            if (e.contains("max_hp")) e["hp"] = e["max_hp"];
            if (e.contains("max_mp")) e["mp"] = e["max_mp"];
            e["poison"] = 0;
        }
    } else {
        for (auto& kv : roster) {
            ally_entry& e = *kv.second;
            if (e.max_hp) e.hp = *e.max_hp;
            if (e.max_mp) e.mp = *e.max_mp;
            e.poison = Number(0);
        }
    }
}

template <class R>
void roster_uncurse(R& roster, const std::string& name) {
    if constexpr (std::is_same_v<std::remove_cvref_t<R>, Json>) {
        if (roster.is_object() && roster.contains(name)) roster[name]["cursed"] = 0;
    } else {
        if (ally_entry* e = roster.find(name)) e->cursed = Number(0);
    }
}

// Magic to its maximum for an entry whose maximum is not 0.
template <class R>
void roster_refill_mp(R& roster, const std::string& name) {
    if constexpr (std::is_same_v<std::remove_cvref_t<R>, Json>) {
        if (!roster.is_object() || !roster.contains(name) || !roster[name].is_object()) return;
        Json& e = roster[name];
        if (e.contains("max_mp") && py::truthy(e["max_mp"])) e["mp"] = e["max_mp"];
    } else {
        ally_entry* e = roster.find(name);
        if (e && e->max_mp && e->max_mp->value() != 0) e->mp = *e->max_mp;
    }
}

// The ally says the line in its own voice (given one first when it has none).
template <class R, class Fallback>
void ally_says(R& roster, const std::string& name, const std::string& line, Fallback fallback) {
    if constexpr (std::is_same_v<std::remove_cvref_t<R>, Json>) {
        fallback(roster_info(roster, name).piper, line, name);
    } else {
        if (ally_entry* e = roster.find(name)) ally_speak(*e, line);
    }
}

inline RosterInfo roster_info(const std::string& name) {
    return roster_info(player.roster, name);
}

}  // namespace gravindor::npc_detail
