// The trigger record shared by the world data, the game's story logic and the map builder: the
// twelve kinds of action with their spoken labels, the two moments a trigger fires at, and the one
// line the builder speaks for an action and for a whole trigger. The registry of named scripts is
// the story logic's (story/actions.h). The lines name targets, maps, monsters and cutscenes as
// the world's tables call them now. Main thread only.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "builder/labelled.h"
#include "base/json.h"
#include "story/actions.h"

namespace triggers {

// The key is the action's `type`.
using ActionKind = builder::Labelled;
inline constexpr std::array<ActionKind, 12> ACTIONS = {{
    {"Say something", "message"},
    {"Play a sound", "sound"},
    {"Set or clear a flag", "flag"},
    {"Unlock a door or chest", "unlock"},
    {"Remove an obstacle, opening the way", "remove"},
    {"Teleport the hero", "teleport"},
    {"Start a fight", "monster"},
    {"Play a cutscene", "scene"},
    {"Spring a trap that hurts", "trap"},
    {"Give or take gold", "gold"},
    {"Give an item", "item"},
    {"Run a script", "script"},
}};

// The key is the trigger's `when`.
using Moment = builder::Labelled;
inline constexpr std::array<Moment, 2> WHEN = {{
    {"When the hero steps on it", "step"},
    {"When the hero uses it", "interact"},
}};
// The label of a moment, or nothing for a value that is none of the two.
std::optional<std::string_view> WHEN_LABEL(const Json& when);

// One line for an action: "Say: Welcome.", "Teleport to Cellar at 5, 6", "Fight: a goblin, a rat"; an
// id is said after the name only where another thing of its kind has the same name.
std::string describe(const Json& action);
// One line for a trigger: "when the hero uses it, 1 action, every time".
std::string summary(const Json& trigger);

}  // namespace triggers
