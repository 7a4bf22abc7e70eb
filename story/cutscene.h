// List cutscenes: the older, smaller cutscene form that code builds on the spot, a list of
// entries each naming an operation and its arguments (a character's line, a narrator line, a
// nested list, a wait, a sound, music, a fade or a wait for a key). The innkeeper's goodnight and
// good-morning lines and the party's shopping lines are played this way. Main thread only.
#pragma once

#include <SDL2/SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace gravindor {

struct CutsceneEntry {
    // "do_character", "talk", "cutscene", "delay", "sound", "music", "fadeout" or "holdup"; any
    // other kind does nothing.
    std::string kind;
    // What follows the kind: "do_character" [voice, text, left, right, delay] and optionally the
    // name; "talk" [text]; "delay" [ms]; "sound" [sound, left, right]; "music" [name or "stop"];
    // "fadeout" [ms]; "holdup" [0 or 1].
    Json args = Json::array();
    // The portrait beside a "do_character" line, when it has one.
    SDL_Surface* portrait = nullptr;
    // The entries of a "cutscene" entry.
    std::vector<CutsceneEntry> nested;
};

// A "do_character" entry.
CutsceneEntry character_entry(const Json& voice, const std::string& text, double lvol = 1, double rvol = 1,
                              bool delay = false, const std::optional<std::string>& name = std::nullopt,
                              SDL_Surface* portrait = nullptr);

// Plays the entries in order inside the cutscene frame. A nested list opens and closes the frame
// on its own, so the frame is closed from the end of the nested list on. An entry that lacks the
// arguments of its kind is logged and skipped.
void cutscene(const std::vector<CutsceneEntry>& entries);

}  // namespace gravindor
