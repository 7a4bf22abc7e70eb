// The actions of a fired map trigger (a line, sound, flag, unlock, removal, teleport, fight, scene,
// trap, gold, item or script) and what they share with trigger scripts: a placed thing by id, the
// teleport and the script's interface record. Scripts are C++ functions compiled into the game and
// registered by name; world data only names them. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "base/json.h"
#include "core/speaking.h"

namespace gravindor {

class hero;
class bag_item;
class item;

// Runs one action record. True when it moved the hero somewhere else (only "teleport" and
// "script" can), which ends the trigger. An action whose record is unusable is logged and does
// nothing.
bool run_trigger_action(const Json& a);

// The first placed thing of item_list whose id, as text, equals `target` as text (12 and "12"
// match; a thing without an id counts as ""), or null.
item* find_item_by_id(const Json& target);

// Moves the hero to tile (x, y) of a map: `world` a map number, or any other value a map name
// (the first map of that name). Stops the sounds, prepares the view, returns to play and offers
// the map's entry scenes. False, with nothing changed, when no map matches; a number outside the
// list of maps and coordinates that are no whole numbers are refused with a log line.
bool teleport_hero(const Json& world, const Json& x, const Json& y);

// What a trigger script is handed: the game's objects and operations under the names scripts use.
struct TriggerApi {
    hero& player;
    bag_item& bag;
    std::function<void(const std::optional<std::string>& x, const TalkOptions& options)> talk;
    std::function<bool(const std::string& name)> has_flag;
    std::function<void(const std::string& name)> set_flag;
    std::function<void(const std::string& name)> clear_flag;
    std::function<bool(const Json& world, const Json& x, const Json& y)> teleport;
    std::function<void(const std::string& sound, double lvol, double rvol)> sound_play;
    std::function<void(std::vector<Json> enemies)> battle;
    std::function<void(const std::string& scene_id)> play_scene;
    std::function<item*(const Json& target)> item_by_id;
};
// A new interface record.
TriggerApi trigger_api();

}  // namespace gravindor

namespace triggers {

// A trigger script: true when it moved the hero (the trigger's later actions are then skipped).
using Script = std::function<bool(const gravindor::TriggerApi& api)>;

// Script name to script. Empty in the game as delivered; a script is added with script().
std::map<std::string, Script, std::less<>>& SCRIPTS();

// Registers `fn` under `name` (replacing a script of that name) and gives it back, so a source
// can write `const auto x = triggers::script("name", ...);`.
Script script(const std::string& name, Script fn);

}  // namespace triggers
