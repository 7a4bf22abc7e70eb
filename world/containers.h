// The kinds of container a chest can be (a crate, a vase, a coffin, ...): what the builder calls each,
// the name a new one gets, and the words the hero says on opening one. The game's chests, the 3D
// view's container props and the builder's chest page share it. Plain data and two pure functions.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/json.h"

namespace containers {

struct Style {
    std::string_view key, label, verb, default_name;
};

// In the order the builder offers them; "chest" first, and the kind of anything unknown.
inline constexpr std::array<Style, 9> STYLES = {{
    {"chest", "Chest", "You open", "A wooden chest"},
    {"crate", "Crate", "You pry open", "A wooden crate"},
    {"barrel", "Barrel", "You open", "An old barrel"},
    {"vase", "Vase", "You reach into", "A tall vase"},
    {"urn", "Urn", "You lift the lid of", "A stone urn"},
    {"pot", "Clay pot", "You reach into", "A clay pot"},
    {"coffin", "Coffin", "You slide aside the lid of", "A wooden coffin"},
    {"sarcophagus", "Sarcophagus", "You heave aside the heavy lid of", "A stone sarcophagus"},
    {"log", "Hollow log", "You search inside", "A hollow log"},
}};

// The kind's row; the plain chest's for a key that names no kind.
const Style& style(std::string_view key);
// The record's "style" in lower case when it names a kind, else "chest".
std::string style_of(const Json& record);
// "You pry open a wooden crate.": only a leading "A ", "An " or "The " is lower-cased.
std::string opening(std::string_view key, std::string name);

}  // namespace containers
