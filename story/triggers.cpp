/*
 * Decides which triggers fire and remembers the spent ones as "fired:" flags. fire_step_triggers
 * finds the triggers under the hero, builds a place text for each and passes both to fire_trigger,
 * which checks trigger_ready, sets the flag and runs the actions. The key in the flag comes from
 * trigger_key, and trigger_flags_the_world_sets rebuilds the same keys, so the place texts have to
 * agree in both.
 */
#include "story/triggers.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/game_state.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "story/actions.h"
#include "story/story_detail.h"
#include "story/flags.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "props/fixtures.h"

namespace gravindor {

using story_detail::get;

namespace {

// A trigger without "when" is a step trigger.
bool is_step(const Json& t) {
    const Json& when = get(t, "when");
    return when.is_null() || when == "step";
}

// A broken trigger is met on every step over it; it is reported once.
void report_once(const std::string& place, const std::string& problem) {
    if (story_detail::first_report("trigger " + place))
        story_detail::log("trigger " + place + ": " + problem + "; it never fires");
}

}  // namespace

// The index becomes part of the key of a trigger without an id. Inserting or reordering entries in
// a map's list therefore changes those keys, and flags in saved games no longer match.
std::string map_trigger_place(const grid_map& map, std::size_t index) {
    return map.name() + std::to_string(index);
}

std::string fixture_trigger_place(const grid_map& map, const std::array<int, 4>& rect) {
    return map.name() + "[" + std::to_string(rect[0]) + ", " + std::to_string(rect[1]) + ", " +
           std::to_string(rect[2]) + ", " + std::to_string(rect[3]) + "]";
}

std::string canonical_text(const Json& v) {
    return story_detail::sorted_copy(v).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

std::string trigger_key(const Json& t, const std::string& where) {
    const Json& id = get(t, "id");
    if (py::truthy(id)) return story_detail::text_of(id);
    // The third trigger of the map Cellar at [4,6], without id and actions, gets the key
    // Cellar2[4,6]null.
    return where + canonical_text(get(t, "coords")) + canonical_text(get(t, "actions"));
}

bool trigger_ready(const Json& t, const std::string& where) {
    const Json& once = get(t, "once");
    // An absent "once" means one-shot; only a written false, 0 or other empty value lets the
    // trigger repeat.
    const bool one_shot = once.is_null() || py::truthy(once);
    if (one_shot && has_flag("fired:" + trigger_key(t, where))) return false;
    for (const std::string& name : story_detail::names_of(get(t, "requires")))
        if (!has_flag(name)) return false;
    for (const std::string& name : story_detail::names_of(get(t, "unless")))
        if (has_flag(name)) return false;
    return true;
}

bool fire_trigger(const Json& t, const std::string& where) {
    if (!trigger_ready(t, where)) return false;
    const Json& once = get(t, "once");
    // Set before the actions run, so that anything they start already finds the trigger spent.
    if (once.is_null() || py::truthy(once)) set_flag("fired:" + trigger_key(t, where));
    const Json& actions = get(t, "actions");
    if (!actions.is_array()) return false;
    // A true answer means the hero was moved, and the remaining actions, meant for the old place,
    // are dropped.
    for (const Json& a : actions)
        if (run_trigger_action(a)) return true;
    return false;
}

bool fire_step_triggers() {
    grid_map* map = player.location;
    if (!map) return false;
    // Tile and map are taken once, so the whole scan judges the place the hero stepped on.
    const Tile tile = player.coords;
    const Record info = map->info;  // kept alive while the actions run

    if (const Json* list = map->find("triggers"); list && list->is_array()) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json t = (*list)[i];  // an action may change the list it came from
            if (!t.is_object() || !is_step(t)) continue;
            const std::string place = map_trigger_place(*map, i);
            const Json& coords = get(t, "coords");
            if (coords.is_null()) {
                report_once(place, "no \"coords\"");
                continue;
            }
            Rect rect;
            try {
                // rect_of reads a fixture-like record, so the bare coords are wrapped in one.
                rect = fixtures::rect_of(Json{{"coords", coords}});
            } catch (const std::invalid_argument&) {
                report_once(place, "\"coords\" " + story_detail::brief(coords) + " is no tile or rectangle");
                continue;
            }
            if (in_rect(tile, rect) && fire_trigger(t, place)) return true;
        }
    }

    for (const Json* d : fixtures::data_of(*info)) {
        const Json& t = get(*d, "trigger");
        if (!py::truthy(t) || !t.is_object() || !is_step(t)) continue;
        Rect rect;
        try {
            rect = fixtures::rect_of(*d);
        } catch (const std::invalid_argument&) {
            continue;  // the fixture itself is broken; the fixtures report it
        }
        // The trigger record is copied: an action may rebuild the fixture list it lives in.
        const Json copy = t;
        if (in_rect(tile, rect) && fire_trigger(copy, fixture_trigger_place(*map, rect))) return true;
    }
    return false;
}

// Lists repeating triggers and those with another "when" too, so the result may hold flags that
// are never set. A fixture without a valid rectangle has no place text and is left out.
std::vector<std::string> trigger_flags_the_world_sets() {
    std::vector<std::string> out;
    for (grid_map* map : world_list) {
        if (!map || !map->info) continue;
        if (const Json* list = map->find("triggers"); list && list->is_array())
            for (std::size_t i = 0; i < list->size(); ++i)
                if ((*list)[i].is_object()) out.push_back("fired:" + trigger_key((*list)[i], map_trigger_place(*map, i)));
        for (const Json* d : fixtures::data_of(*map->info)) {
            const Json& t = get(*d, "trigger");
            if (!t.is_object()) continue;
            try {
                out.push_back("fired:" + trigger_key(t, fixture_trigger_place(*map, fixtures::rect_of(*d))));
            } catch (const std::invalid_argument&) {
            }
        }
    }
    return out;
}

// Only opens: a thing whose flag is not set keeps the lock it has.
void apply_unlock_flags() {
    for (item* x : item_list) {
        auto* lock = dynamic_cast<lockable_item*>(x);
        if (!lock || !has_flag("unlocked:" + lock->id)) continue;
        lock->small_key = false;
        lock->lock_msg.clear();
    }
}

}  // namespace gravindor
