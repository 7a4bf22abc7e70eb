// What a monster looks like, told from its name and family alone: the base types a name is searched
// for, and the one answer the fight's portraits, the 3D combat scene and the contact sheets share.
// Plain words, no pictures; the creature builder (figures/creatures.h) builds what these name.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace creatures {

// The animal-like base types, in the order a name is searched for them; each has its body colour
// and archetype in figures/creatures.h.
inline constexpr std::array<std::string_view, 15> BASE_TYPES = {
    "jelly", "ghost", "scorpion", "spider", "wyrm",   "dragon",   "sea serpent", "cobra",
    "wolf",  "rat",   "bat",      "bird",   "plant",  "mushroom", "eyeball",
};

// Other words a monster's name may use for a base type, tried after BASE_TYPES: a slime is a jelly.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 1> BASE_TYPE_WORDS = {{
    {"slime", "jelly"},
}};

// The base type the default creature is built as.
inline constexpr std::string_view DEFAULT_BASE = "jelly";

// The base type a monster's name holds (lower-cased, trimmed; an exact key, else the first key in
// table order found inside it: BASE_TYPES, then BASE_TYPE_WORDS, then avatar::CREATURE_LOOKS), or
// nothing.
std::optional<std::string> base_type(std::string_view name);

// What a monster looks like, the one answer for the fight, the contact sheet and the portraits: the
// base type its name holds, else the one its family's key holds (the monster table's "unholy",
// "ghost"...), else the preset of the monster look its name marks (goblins, bandits...), else
// DEFAULT_BASE.
std::string kind_of(std::string_view name, std::string_view family = {});

}  // namespace creatures
