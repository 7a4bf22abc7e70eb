/*
 * Decides whether an NPC belongs in the world now and moves it into or out of the lists and wall
 * holes to match. The sync hands the wanted state to the setter, which does nothing if that state
 * already holds, so it can run again and again. Membership in item_list is the one measure of
 * being present, so the lists must be changed together.
 */
#include "story/presence.h"

#include <algorithm>
#include <vector>

#include "world/maps.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "story/story_detail.h"
#include "story/flags.h"
#include "world/world_lists.h"
#include "world/world_objects.h"

namespace gravindor {

using story_detail::get;

namespace {

const Json& when_of(const npc& n) {
    static const Json none = nullptr;
    return n.dict ? get(*n.dict, "when") : none;
}

bool is_chatty(const npc& n) {
    return std::any_of(n.types.begin(), n.types.end(),
                       [](const std::string& t) { return t == "chatty" || t == "minstrel"; });
}

}  // namespace

bool npc_should_be_present(npc& n) {
    if (has_flag("gone:" + n.id)) return false;
    const Json& when = when_of(n);
    if (when == "night") return is_night();
    if (when == "day") return !is_night();
    return true;
}

void set_npc_present(npc& n, bool present) {
    const bool here = item_list.contains(&n);
    if (present == here) return;

    Json* holes = nullptr;
    // holes stays null, and no tile is touched, unless the NPC has hole_added, a location and a
    // field that is an array or null.
    if (n.hole_added && n.location) {
        Json& field = n.location->field("wall_holes");
        if (field.is_null()) field = Json::array();
        if (field.is_array()) holes = &field;
    }
    const Tile at = n.coords();
    const Json tile = Json::array({at[0], at[1]});

    if (present) {
        item_list.add(&n);
        npc_list.add(&n);
        if (is_chatty(n)) chatty_list.add(&n);
        if (holes && std::find(holes->begin(), holes->end(), tile) == holes->end()) holes->push_back(tile);
    } else {
        item_list.remove(&n);
        npc_list.remove(&n);
        chatty_list.remove(&n);
        if (holes) {
            Json kept = Json::array();
            for (const Json& h : *holes)
                if (h != tile) kept.push_back(h);
            *holes = std::move(kept);
        }
    }
}

void sync_npc_presence() {
    const std::vector<npc*> everyone(all_npcs.begin(), all_npcs.end());
    for (npc* n : everyone) {
        // An NPC with neither would be judged present, so syncing it would put it back after other
        // code had taken it out.
        if (!py::truthy(when_of(*n)) && !has_flag("gone:" + n->id)) continue;
        set_npc_present(*n, npc_should_be_present(*n));
    }
}

void remove_npc_for_good(const std::string& npc_id) {
    // The flag comes first because the sync reads it.
    set_flag("gone:" + npc_id);
    sync_npc_presence();
}

}  // namespace gravindor
