// The trigger record shared by the world data, the game's story logic and the map builder: the
// twelve kinds of action with their spoken labels, the two moments a trigger fires at, and the one
// line the builder speaks for an action and for a whole trigger. The registry of named scripts is
// the story logic's (core/story_actions.h). Plain data; main thread only.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/story_actions.h"

namespace triggers {

struct ActionKind {
    std::string_view type, label;
};
inline constexpr std::array<ActionKind, 12> ACTIONS = {{
    {"message", "Say something"},
    {"sound", "Play a sound"},
    {"flag", "Set or clear a flag"},
    {"unlock", "Unlock a door or chest"},
    {"remove", "Remove an obstacle, opening the way"},
    {"teleport", "Teleport the hero"},
    {"monster", "Start a fight"},
    {"scene", "Play a cutscene"},
    {"trap", "Spring a trap that hurts"},
    {"gold", "Give or take gold"},
    {"item", "Give an item"},
    {"script", "Run a script"},
}};

struct Moment {
    std::string_view when, label;
};
inline constexpr std::array<Moment, 2> WHEN = {{
    {"step", "When the hero steps on it"},
    {"interact", "When the hero uses it"},
}};
// The label of a moment, or nothing for a value that is none of the two.
std::optional<std::string_view> WHEN_LABEL(const Json& when);

// One line for an action: "Say: Welcome.", "Teleport to map 2 at 5, 6", "Fight: goblin0, goblin1".
std::string describe(const Json& action);
// One line for a trigger: "when the hero uses it, 1 action, every time".
std::string summary(const Json& trigger);

}  // namespace triggers
