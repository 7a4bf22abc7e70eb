// People stepping about their homes, and the footsteps of any tile.

#include <algorithm>
#include <cmath>

#include "base/game_clock.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "core/game_state.h"
#include "npcs/npc.h"
#include "sensing/sensing.h"
#include "sensing/sensing_detail.h"
#include "world/world_lists.h"

namespace gravindor {

using namespace sensing_detail;

const std::map<std::string, WanderPace, std::less<>> WANDER_PACES = {
    {"slow", {36.0, 54.0}}, {"normal", {24.0, 36.0}}, {"lively", {8.0, 12.0}}};

namespace {

struct WanderRule {
    int distance = 0;
    std::string pace = "normal";
};

std::optional<WanderRule> wander_rule(const npc& n) {
    if (!n.wander.is_object()) return std::nullopt;
    WanderRule rule;
    auto d = n.wander.find("distance");
    if (d == n.wander.end() || !d->is_number()) return std::nullopt;
    rule.distance = static_cast<int>(py::trunc_int(d->get<double>()));
    auto p = n.wander.find("pace");
    if (p != n.wander.end() && p->is_string()) rule.pace = p->get<std::string>();
    return rule;
}

}  // namespace

void wander_npcs() {
    if (player.in_map || player.in_menu || player.in_cutscene || in_combat()) return;
    grid_map* loc = player.location;
    if (!loc || dynamic_cast<overworld*>(loc)) return;
    const double now = game_clock::wall_time();
    const Tile ahead = player.facing_coords();
    for (npc* n : npc_list) {
        // The cheap tests first: this runs every frame over every person of the game.
        if (n->wander.is_null() || n->location != loc || n->destroyed) continue;
        // Near the hero a person keeps still, so they can be talked to; but one standing on the tile
        // the hero faces steps out of the way within a second rather than be walked into again.
        const bool in_the_way = n->coords() == ahead;
        if (in_the_way) n->next_move = std::min(n->next_move, now + 1.0);
        if (now < n->next_move) continue;
        auto rule = wander_rule(*n);
        if (!rule) continue;
        if (calculate_distance(player.coords, n->coords()) <= WANDER_HOLD_DISTANCE && !in_the_way) {
            n->next_move = now + 1.0;
            continue;
        }
        auto pace = WANDER_PACES.find(rule->pace);
        if (pace == WANDER_PACES.end()) pace = WANDER_PACES.find("normal");
        // Set before looking for a tile, so one that finds nowhere to go waits a whole interval.
        n->next_move = now + rng::uniform(pace->second.lo, pace->second.hi);
        if (tile_is_wall(*loc, n->home)) continue;
        const Tile at = n->coords();
        std::vector<Tile> options;
        for (const Tile step : {Tile{1, 0}, Tile{-1, 0}, Tile{0, 1}, Tile{0, -1}}) {
            const Tile t{at[0] + step[0], at[1] + step[1]};
            if (std::max(std::abs(t[0] - n->home[0]), std::abs(t[1] - n->home[1])) > rule->distance) continue;
            if (t == ahead) continue;
            if (npc_tile_ok(*n, t)) options.push_back(t);
        }
        if (options.empty()) continue;
        n->set_coords(rng::choice(options));
        npc_step_sound(*n);
    }
}

bool npc_tile_ok(const npc& n, Tile t) {
    if (!n.location) return false;
    const grid_map& loc = *n.location;
    const Rect b = map_bounds(loc);
    if (!in_rect(t, b)) return false;
    if (t == player.coords) return false;
    if (tile_is_wall(loc, t) && !is_wall_hole(loc, t)) return false;
    for (item* o : item_list)
        if (o != &n && o->location == &loc && !o->destroyed && o->coords() == t) return false;
    return true;
}

FootList foot_list_at(grid_map& loc, Tile c) {
    // The data's own list is handed out, not a copy: the hero's footsteps keep their place in it.
    // On the overworld the ground sounds as its zone, wherever the hero is.
    auto* land = dynamic_cast<overworld*>(&loc);
    Json* fl = const_cast<Json*>(land ? land->foot_sounds_at(c) : loc.find("foot_sounds"));
    if (Json* areas = const_cast<Json*>(loc.find("footstep_areas")); areas && areas->is_array()) {
        for (Json& a : *areas) {
            if (!a.is_object() || !a.contains("coords") || !a.contains("foot_sounds")) continue;
            auto r = try_rect(a["coords"]);
            if (r && in_rect(c, *r)) fl = &a["foot_sounds"];
        }
    }
    if (Json* regions = const_cast<Json*>(loc.find("regions")); regions && regions->is_array()) {
        for (Json& r : *regions) {
            if (!r.is_array() || r.size() <= 2 || !r[2].is_object()) continue;
            auto steps = r[2].find("foot_sounds");
            if (steps == r[2].end() || !py::truthy(*steps)) continue;
            auto rect = try_rect(r[1]);
            if (rect && in_rect(c, *rect)) fl = &*steps;
        }
    }
    if (fl && py::truthy(*fl)) return FootList{fl};
    return FootList{&sounds::foot_basic};
}

void npc_step_sound(const npc& n) {
    const double d = calculate_distance(player.coords, n.coords());
    if (d > 7.0) return;
    const double gain = ((7.0 - d) / 7.0) * 0.45;
    if (gain < 0.03) return;
    const Tile at = n.coords();
    const WorldPoint p{double(at[0]), double(at[1])};
    if (!n.location) return;
    const FootList steps = foot_list_at(*n.location, at);
    mixer::Sound sound;
    if (auto* names = std::get_if<Json*>(&steps.list)) {
        const Json& list = **names;
        const Json& pick = list.at(rng::below(list.size()));
        if (!pick.is_string()) return;
        sound = sounds::soundzip(pick.get<std::string>());
    } else {
        const auto& sounds = *std::get<std::vector<mixer::Sound>*>(steps.list);
        if (sounds.empty()) return;
        sound = rng::choice(sounds);
    }
    // Anchored where the step was made, even if the person walks on.
    play_world(
        sound, [p] { return p; }, gain);
}

}  // namespace gravindor
