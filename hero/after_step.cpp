// Everything a completed step sets off, in its fixed order: the region before the footstep,
// damage before healing, and a step trigger that fires taking the place of the encounter roll.

#include <algorithm>

#include "core/game_state.h"
#include "hero/hero.h"
#include "hero/hero_detail.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "sensing/sensing.h"
#include "core/speaking.h"
#include "story/scene_triggers.h"
#include "story/triggers.h"
#include "world_sound/world_sound.h"
#include "window/window.h"

namespace gravindor {

namespace {

// `a` holds the sounds of `b` in b's cycle, started at some place.
bool is_rotation(const Json& a, const Json& b) {
    if (!a.is_array() || !b.is_array() || a.size() != b.size()) return false;
    const std::size_t n = a.size();
    if (n == 0) return true;
    for (std::size_t k = 0; k < n; ++k) {
        bool same = true;
        for (std::size_t i = 0; same && i < n; ++i) same = a[i] == b[(i + k) % n];
        if (same) return true;
    }
    return false;
}

// The overworld's zone check after a step. It lays the zone's footsteps over the map's own on
// every step; within one zone the list the steps have been turning is kept, so the zone's sounds
// go on in turn instead of starting again at the first one.
void zone_step(overworld& ow, std::optional<std::string>& last_zone) {
    const std::optional<std::string> before = last_zone;
    const Json* steps = ow.find("foot_sounds");
    Json turned = steps ? *steps : Json();
    ow.update();
    if (!ow.workout_zone() || last_zone != before) return;
    Json& now = ow.field("foot_sounds");
    if (now != turned && is_rotation(turned, now)) now = std::move(turned);
}

bool thief_travels(const hero& h) {
    for (const std::string& name : h.party) {
        const ally_entry* entry = h.roster.find(name);
        if (entry && entry->is_alive() && entry->class_name() == "thief") return true;
    }
    return false;
}

}  // namespace

void hero::_post_move_effects() {
    if (!in_map) {
        set_region();
        set_axis();
        workout_footsteps();
        if (repelling != 0) {
            repelling -= 1;
            if (repelling <= 0) {
                repelling = 0;
                talk("repel's effect has worn off.");
            }
        }
        if (poison == 1) take_damage(window::rolly(2), "poison");
        if (auto* ow = dynamic_cast<overworld*>(location)) {
            ticktock();
            zone_step(*ow, last_zone);
        }
    }

    nav_assist(facing);

    if (!in_map && get_terrain() == "swamp" && !py::truthy(gear_effect("swamp_immune")))
        take_damage(window::rolly(3), "poison");

    const Json regen = gear_effect("walk_regen");
    const double r = regen.is_number() ? regen.get<double>() : 0.0;
    if (r != 0 && !in_map && hp[0] > 0 && hp[0] < hp[1])
        hp[0] = std::min<int>(hp[1], static_cast<int>(py::trunc_int(hp[0] + r)));

    sidecheck(facing);

    // The thief searches where the hero stands; the map cursor is no place to search.
    if (!in_map && thief_travels(*this)) do_search();

    if (!in_map) {
        fire_scenes("step", {{"map", map}, {"coords", {coords[0], coords[1]}}});
        if (fire_step_triggers()) return;
    }

    if (location) location->battle_calc();
}

}  // namespace gravindor
