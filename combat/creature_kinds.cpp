/*
 * Both lookups go from the strictest match to the loosest and stop at the first hit, so kind_of
 * reaches the fallback preset only when neither the name nor the family holds a key.
 */
#include "combat/creature_kinds.h"

#include <algorithm>

#include "base/pyrules.h"
#include "npcs/avatar.h"

namespace creatures {

std::optional<std::string> base_type(std::string_view name) {
    const std::string n = py::lower(py::strip(name));
    if (n.empty()) return std::nullopt;
    if (std::find(BASE_TYPES.begin(), BASE_TYPES.end(), n) != BASE_TYPES.end() ||
        avatar::CREATURE_LOOKS.contains(n))
        return n;
    // Table order decides, not the place in the name: a "wolf spider" reaching this loop gives
    // "spider". Parts of words match too, so "pirate" gives "rat".
    for (std::string_view key : BASE_TYPES)
        if (n.find(key) != std::string::npos) return std::string(key);
    for (const auto& [word, type] : BASE_TYPE_WORDS)
        if (n.find(word) != std::string::npos) return std::string(type);
    for (auto it = avatar::CREATURE_LOOKS.begin(); it != avatar::CREATURE_LOOKS.end(); ++it)
        if (n.find(it.key()) != std::string::npos) return it.key();
    return std::nullopt;
}

std::string kind_of(std::string_view name, std::string_view family) {
    if (std::optional<std::string> t = base_type(name)) return *t;
    if (std::optional<std::string> t = base_type(family)) return *t;
    if (avatar::monster_look(name)) return avatar::preset_for(py::lower(py::strip(name)));
    return std::string(DEFAULT_BASE);
}

}  // namespace creatures
