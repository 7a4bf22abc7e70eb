// Walking tile by tile: the frame's movement, the tests that can refuse a step (corner, object,
// map edge, wall, in that order), the bump and its guardian challenge, the trail, the pace and
// running. The same code moves the map cursor, which only the map's edge stops.

#include <algorithm>

#include "audio/sounds.h"
#include "base/game_clock.h"
#include "base/state_record.h"
#include "hero/hero.h"
#include "hero/hero_detail.h"
#include "world/maps.h"
#include "sensing/sensing.h"
#include "world/world_objects.h"
#include "window/events.h"
#include "core/game_state.h"

namespace gravindor {

using namespace hero_detail;

namespace {

bool shift_held() {
    events::KeyState keys = events::key_state();
    return keys[SDLK_LSHIFT] || keys[SDLK_RSHIFT];
}

// Puts back each coordinate that left the map's rectangle; false when one did.
bool inside_edge(const grid_map* map, std::array<int, 2>& coords, int x, int y) {
    std::optional<Rect> r = map_rect(map);
    if (!r) return true;
    bool allowed = true;
    if (coords[0] < (*r)[0] || coords[0] > (*r)[1]) {
        coords[0] = x;
        allowed = false;
    }
    if (coords[1] < (*r)[2] || coords[1] > (*r)[3]) {
        coords[1] = y;
        allowed = false;
    }
    return allowed;
}

// The tile beside a diagonal that refused it, for the bump to name; empty after any other step.
std::optional<Tile> corner_refused;
const state_record::Register corner_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::hero, [] { corner_refused.reset(); }, corner_refused);

// What stands on the corner tile that refused a diagonal: its wall's name, else the name of the
// thing standing there.
std::optional<std::string> corner_name(const grid_map* map, Tile t) {
    if (const Json* wall = wall_at(map, t); wall && !is_hole(map, t)) return entry_name(*wall);
    for (item* thing : workout_items())
        if (thing->location == map && thing->passable == 0 && thing->covers(t[0], t[1]) &&
            !thing->name.empty())
            return thing->name;
    return std::nullopt;
}

// Which hand the corner tile lies on, for a hero facing along the diagonal `step` from `from`.
const char* corner_side(Tile step, Tile corner, Tile from) {
    const int cx = corner[0] - from[0], cy = corner[1] - from[1];
    // North is +y, so a turn clockwise from the facing gives a negative cross product.
    return step[0] * cy - step[1] * cx < 0 ? "right" : "left";
}

}  // namespace

void hero::update(const std::string& axis, int rate) {
    // Every frame comes here; while the step time has not passed this must cost nothing.
    // Map mode's cursor steps once per key press, so no step time holds it back.
    if (rate == 0 || axis.empty() || !moving || (!in_map && game_clock::wall_time() < _previous_update))
        return;

    const int x = coords[0], y = coords[1];
    moving = true;
    const Tile step = head_vec(facing).value_or(Tile{0, 1});
    bool taken;
    if (axis == "walk")
        taken = _apply_step(step[0] * rate, step[1] * rate, x, y);
    else if (axis == "strafe")
        taken = _apply_step(step[1] * rate, -step[0] * rate, x, y);
    else
        taken = _apply_movement(axis, rate, x, y);

    if (!in_map)
        _track_visited(x, y);
    else
        _map_mode_narration();

    if (!in_map && wall_at(location, coords) && !is_hole(location, coords)) taken = false;

    const grid_map* const walked_on = location;
    const Tile stepped_to = taken ? coords : Tile{x, y};
    if (!taken) {
        coords = {x, y};
        moving = false;
        sounds::sound_play(sounds::blocked_sound, 1, 1);
        auto* guard = dynamic_cast<obstacle*>(blocked_by);
        if (guard && guard->type == "guardian" && !in_map && !in_combat() && !in_cutscene) {
            blocked_by = nullptr;
            guard->press_enter();
        }
    } else {
        if (!in_map) {
            trail.insert(trail.begin(), TrailStep{map, x, y});
            if (trail.size() > 8) trail.resize(8);
        }
        _post_move_effects();
    }

    // A step whose trigger carried the hero off has already arrived: the exit that happens to be
    // in front of the landing tile is not walked into.
    if (location == walked_on && coords == stepped_to) find_exit();

    if (!taken) {
        _previous_update = game_clock::wall_time() + std::min(0.15, speed * speed_offset(location));
        // A corner cut is a bump into the corner, named as a straight step into it would be, and
        // told on its side: the name alone is what a turn to face the step says of the thing ahead.
        std::optional<std::string> corner;
        if (corner_refused && !in_map && setup.blind_nav_cues)
            corner = corner_name(location, *corner_refused);
        if (corner) {
            // The straight step on the other hand is open when only one corner stands in the way:
            // an eighth of a turn to that hand walks round it.
            const std::string hand = corner_side(step, *corner_refused, {x, y});
            const Tile other = *corner_refused == Tile{x + step[0], y} ? Tile{x, y + step[1]} : Tile{x + step[0], y};
            std::string line = *corner + ", on the corner to your " + hand;
            if (axis == "walk" && rate == 1 && _tile_open(other[0], other[1]))
                line += std::string("; turn ") + (hand == "left" ? "right" : "left") + " to pass it";
            bump_talk(line + ".");
        } else {
            obj_map_name(bump_talk);
        }
        return;
    }

    nav_exits();
    beacon.do_sound(1);

    double t = speed * speed_offset(location);
    const double now = game_clock::wall_time();
    if (axis == "walk" && rate == 1 && !in_map && shift_held()) {
        run_boost = std::min(0.5, run_boost + 0.1);
        t = t / (1.0 + run_boost);
    } else {
        run_boost = 0.0;
    }
    _previous_update = now + t;
    // The map cursor's cell has been told by its narration; what lies beyond it would tell the
    // same building again.
    if (!in_map) obj_map_name();
}

bool hero::_apply_step(int dx, int dy, int x, int y) {
    blocked_by = nullptr;
    corner_refused.reset();
    bool allowed = true;
    if (!in_map) {
        corner_refused = corner_in_the_way({x, y}, {dx, dy}, [this](Tile t) { return _tile_open(t[0], t[1]); });
        allowed = !corner_refused;
    }
    if (allowed && move_check(x + dx, y + dy) == 1) allowed = false;
    if (allowed) {
        coords[0] = x + dx;
        coords[1] = y + dy;
        allowed = inside_edge(location, coords, x, y);
    }
    return allowed;
}

std::optional<Tile> corner_in_the_way(Tile from, Tile step, const std::function<bool(Tile)>& open) {
    if (step[0] == 0 || step[1] == 0) return std::nullopt;
    if (const Tile side{from[0] + step[0], from[1]}; !open(side)) return side;
    if (const Tile side{from[0], from[1] + step[1]}; !open(side)) return side;
    return std::nullopt;
}

bool hero::_apply_movement(const std::string& axis, int rate, int x, int y) {
    blocked_by = nullptr;
    corner_refused.reset();
    bool allowed = true;
    if (axis == "x") {
        allowed = move_check(x + rate, y) != 1;
        coords[0] += rate;
    } else if (axis == "y") {
        allowed = move_check(x, y + rate) != 1;
        coords[1] += rate;
    }
    if (!inside_edge(location, coords, x, y)) allowed = false;
    return allowed;
}

bool hero::_tile_open(int tx, int ty) {
    std::optional<Rect> r = map_rect(location);
    if (r && (tx < (*r)[0] || tx > (*r)[1] || ty < (*r)[2] || ty > (*r)[3])) return false;
    if (!is_hole(location, {tx, ty}) && wall_at(location, {tx, ty})) return false;
    item* kept = blocked_by;
    const int blocked = move_check(tx, ty);
    blocked_by = kept;
    return blocked != 1;
}

int hero::move_check(int x, int y) {
    if (in_map) return 0;
    int hit = 0;
    // Every blocker is looked at, so the last one in the list is the one named.
    for (item* thing : workout_items()) {
        if (thing->covers(x, y) && thing->location == location && thing->passable == 0) {
            blocked_by = thing;
            hit = 1;
        }
    }
    return hit;
}

void hero::_track_visited(int x, int y) {
    MapTile here{location ? location->name() : std::string(), x, y};
    if (std::find(visited_coords.begin(), visited_coords.end(), here) == visited_coords.end())
        visited_coords.push_back(std::move(here));
}

}  // namespace gravindor
