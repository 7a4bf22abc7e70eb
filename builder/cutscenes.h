// The builder's cutscene editor: the list of cutscenes and each one's page, the steps list with
// its safety net (a step its editor leaves unplayable is dropped or put back as it was), the
// editors of the step kinds, the choosers they share, and the trigger that starts a cutscene.
// Everything is changed in place in tables::scenes_list; the export writes scenes.json.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <source_location>
#include <string>

#include "base/json.h"

namespace gravindor {
class grid_map;
}

namespace builder {

// What a step's editor did: changed the step (or kept it) on its page; left its first question by
// Escape, a step asked for by a question of its own, such as a pause's length, which then goes back
// to the question before it; or began a walk in the game the developer must now finish.
enum class StepEdit { done, left, walk };
// A step's editor changes the step in place.
using StepEditor = std::function<StepEdit(Json& step, Json& scene)>;
const std::map<std::string, StepEditor, std::less<>>& STEP_EDITORS();

bool steps_page(Json& steps, Json& scene, const std::string& title);
bool step_actions(Json& steps, std::size_t i, Json& scene);
bool add_step(Json& steps, std::size_t at, Json& scene);
bool edit_step(Json& steps, std::size_t i, Json& scene, bool creating = false);

// A map's number in world_list, chosen among the maps `only` keeps, the list opening on the map `on`;
// nothing when backed out of. The list is told as asked where pick_map is called.
std::optional<std::size_t> pick_map(const std::string& prompt,
                                    const std::function<bool(gravindor::grid_map&)>& only = nullptr,
                                    std::optional<std::size_t> on = std::nullopt,
                                    std::source_location from = std::source_location::current());

// The teleport step's walk to its spot, begun from its editor, ended from the manager.
bool confirm_teleport_spot();
bool cancel_teleport_spot();
// A battle's monster ids, added and removed in place (the triggers' monster action edits its own).
void edit_monster_list(Json& mons);
// The sound chosen (heard once as it is chosen), or `current` when backed out of.
std::optional<std::string> pick_sound(const std::optional<std::string>& current);

std::string trigger_text(const Json& scene);
bool trigger_page(Json& scene);

bool cutscenes_menu();
bool scene_page(Json& scene);
void duplicate_scene(const Json& scene);
// Drops the steps that play the cutscene and the obstacles' intro and victory scenes naming it.
void purge_scene_references(const std::string& scene_id);

}  // namespace builder
