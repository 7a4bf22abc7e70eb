/*
 * Finds the scenes whose trigger fits an event and plays them in list order, noting each in
 * player.seen_scenes. fire_scenes picks by kind, leaves the test of place or id to
 * trigger_matches, and then checks whether the scene may run again. More than one scene can play
 * for one event, and the result tells the caller only whether the trigger of a played scene had
 * "after" set to "skip".
 */
#include "story/scene_triggers.h"

#include <algorithm>
#include <vector>

#include "core/game_state.h"
#include "base/pyrules.h"
#include "story/story_detail.h"
#include "story/scenes.h"
#include "world/world_objects.h"
#include "tables/tables.h"

namespace gravindor {

using story_detail::get;

namespace {

bool same(const Json& trigger, const Json& where, const char* key) {
    // Both sides must hold the key, as two missing values would otherwise compare equal as null.
    return story_detail::has(trigger, key) && story_detail::has(where, key) &&
           get(trigger, key) == get(where, key);
}

bool on_tile(const Json& trigger, const Json& where) {
    const Json& coords = get(trigger, "coords");
    const Json& tile = get(where, "coords");
    if (!coords.is_array() || (coords.size() != 2 && coords.size() != 4)) {
        // Met on every step of its map, so it is reported once.
        const std::string text = story_detail::brief(trigger);
        if (story_detail::first_report("scene trigger " + text))
            story_detail::log(
                "scene trigger " + text +
                ": \"coords\" is neither a tile [x, y] nor an area [x1, x2, y1, y2]; it never matches");
        return false;
    }
    if (coords.size() == 2) return coords == tile;
    std::optional<std::int64_t> x, y;
    if (tile.is_array() && tile.size() == 2) {
        x = story_detail::whole(tile[0]);
        y = story_detail::whole(tile[1]);
    }
    if (!x || !y) return false;
    Rect area{};
    // The order is x1, x2, y1, y2: [2, 5, 7, 9] covers x from 2 to 5 and y from 7 to 9, so tile
    // [3, 8] lies inside. One part that is no whole number makes the whole area match nothing.
    for (std::size_t i = 0; i < 4; ++i) {
        std::optional<std::int64_t> n = story_detail::whole(coords[i]);
        if (!n) return false;
        area[i] = static_cast<int>(*n);
    }
    return in_rect({static_cast<int>(*x), static_cast<int>(*y)}, area);
}

}  // namespace

bool trigger_matches(const Json& trigger, const std::string& kind, const Json& where) {
    if (kind == "map") return same(trigger, where, "map");
    if (kind == "zone") return same(trigger, where, "map") && same(trigger, where, "zone");
    if (kind == "step") return same(trigger, where, "map") && on_tile(trigger, where);
    return same(trigger, where, "id");
}

bool fire_scenes(const std::string& kind, const Json& where) {
    // Events raised while a cutscene runs start nothing and are not kept for later.
    if (player.in_cutscene) return false;
    bool skip = false;
    // A copy of the list: a scene that plays must not see the list it came from change under it.
    const tables::Table scenes = tables::scenes_list;
    for (const Record& scene : scenes) {
        if (!scene) continue;
        const Json& trigger = get(*scene, "trigger");
        if (!py::truthy(trigger) || get(trigger, "on") != Json(kind) ||
            !trigger_matches(trigger, kind, where))
            continue;
        const Json& id = get(*scene, "id");
        if (!id.is_string() || id.get<std::string>().empty()) {
            story_detail::log("a scene without an id matched a " + kind +
                              " trigger: " + story_detail::brief(*scene) +
                              "; it cannot be remembered as seen, so it does not play");
            continue;
        }
        const std::string name = id.get<std::string>();
        const Json& once = get(*scene, "once");
        const bool seen =
            std::find(player.seen_scenes.begin(), player.seen_scenes.end(), name) != player.seen_scenes.end();
        // A missing "once" means once; only a false value, such as false or 0, lets a seen scene
        // play again.
        if ((once.is_null() || py::truthy(once)) && seen) continue;
        // Noted before it plays, so a scene that is broken off still counts as seen; a repeating
        // scene is added only the first time.
        if (!seen) player.seen_scenes.push_back(name);
        play_scene(*scene);
        if (get(trigger, "after") == "skip") skip = true;
    }
    return skip;
}

}  // namespace gravindor
