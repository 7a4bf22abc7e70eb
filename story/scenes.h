// The scene interpreter: plays the scenes of scenes.json step by step inside the cutscene frame.
// Scene triggers, trigger actions and scripts, guardians, the new-game start and the map builder's
// preview start scenes. Main thread only; every step runs to its end.
#pragma once

#include <string>

#include "base/json.h"

namespace gravindor {

// Scenes nest at most this deep below the scene that was started.
inline constexpr int MAX_SCENE_DEPTH = 8;

// The first scene of scenes_list with that id, or null.
Record scene_by_id(const std::string& scene_id);
// Opens the frame, runs the steps with a fresh voice memory at depth 0 and closes the frame,
// also when a step fails or the game is over. Records nothing as seen.
void play_scene(const Json& scene);
// play_scene of scene_by_id; an id that names no scene is logged and plays nothing.
void play_scene_by_id(const std::string& scene_id);

// `chosen` is the play's voice memory (an object), handed down to every branch and nested scene.
void run_scene_steps(const Json& steps, Json& chosen, int depth = 0);
void run_scene_step(const Json& step, Json& chosen, int depth);
// The choice menu (Escape not allowed); an option with "ask_again" brings it back after its
// steps have run.
void run_scene_choice(const Json& step, Json& chosen, int depth);

// Every key of the condition record holds: concert_playing, night, day, flag, not_flag, has, any.
bool scene_condition(const Json& when);
// The bag holds the item among its treasures, items, weapons, armour, shields or trinkets.
bool holds_item(const std::string& name);
// Removes the first copy from the first of those lists that holds it and says so; false, silently,
// when none does.
bool take_item(const std::string& name);

}  // namespace gravindor
