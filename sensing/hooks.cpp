// The calls sensing makes into parts installed at start-up, with the stand-ins that hold until
// then, and the filling of other modules' slots with the sensing functions.

#include "audio/assets.h"
#include "audio/sounds.h"
#include "combat/combat.h"
#include "base/hook_slots.h"
#include "menus/menus.h"
#include "base/pyrules.h"
#include "sensing/sensing.h"
#include "core/speaking.h"
#include "tables/string_utilities.h"
#include "window/speech_routing.h"
#include "window/screen.h"
#include <algorithm>

namespace gravindor {

namespace sensing_hooks {

hook_slots::Hook<bool(fixture&)> use_fixture = [](fixture&) { return false; };
hook_slots::Link<View3d> view3d_link;

const hook_slots::Register sensing_slots = GRAVINDOR_HOOK_SLOTS("sensing_hooks::", use_fixture, view3d_link);

namespace {
// What a game with no 3D view answers: it holds nothing.
View3d no_view;
const state_record::Register no_view_kept =
    GRAVINDOR_STATE_KEPT("gravindor::sensing_hooks::(anonymous namespace)::", "the answers of no 3D view, which hold nothing", no_view);
}  // namespace

View3d& view3d() {
    View3d* v = view3d_link.get();
    return v ? *v : no_view;
}
}  // namespace sensing_hooks

void install_sensing_hooks() {
    hooks::lock_check = [](lockable_item& x) { return lock_check(x); };
    hooks::workout_nearby = [] {
        std::vector<NearbyThing> out;
        grid_map* here = player.location;
        for (const Thing& t : workout_nearby(1000)) {
            grid_map* loc = t.location();
            NearbyThing target{t.name(), loc ? loc->name() : "", t.coords()};
            const std::optional<std::string> in = loc ? building_around(*loc, t.coords()) : std::nullopt;
            // A building that holds the hero too (the house he is in, the palisade round the town he
            // is in) needs no way in.
            if (in && !(loc == here && within_building(*loc, *in, player.coords))) {
                target.building = string_utilities::with_the(*in);
                for (const Doorway& d : doorways(*loc))
                    if (d.building == *in &&
                        (!target.doorway || calculate_distance(player.coords, d.at) <
                                                calculate_distance(player.coords, *target.doorway)))
                        target.doorway = d.at;
            }
            out.push_back(std::move(target));
        }
        // The ways into the buildings, as X names them, nearest first.
        if (here) {
            std::vector<Doorway> doors = doorways_without_exits(*here);
            std::stable_sort(doors.begin(), doors.end(), [](const Doorway& a, const Doorway& b) {
                return calculate_distance(player.coords, a.at) < calculate_distance(player.coords, b.at);
            });
            for (const Doorway& d : doors) out.push_back({doorway_words(d.building), here->name(), d.at});
        }
        return out;
    };
    hooks::prewarm_screen = [] { prewarm_screen(); };
    sounds::diag_context = [] { return diag_context(); };
}

}  // namespace gravindor
