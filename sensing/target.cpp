// The target lock (choosing, announcing, keeping the hero turned to it) and the keys of free look
// and turning.

#include <algorithm>
#include <cmath>

#include "audio/sounds.h"
#include "base/game_clock.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "core/game_state.h"
#include "core/speaking.h"
#include "npcs/npc.h"
#include "sensing/sensing.h"
#include "world/world_lists.h"

namespace gravindor {

// Keeps one locked Thing in TARGET and turns the hero toward it. A key press comes in through
// free_look_key; target_press asks target_candidates for a scored list and hands its choice to
// target_lock, which stores it, faces it and speaks it. From then on target_tick drops the lock
// when target_ok or the distance fails, and otherwise aims again through target_face. Distances
// and angles go through target_point, so a wide thing is measured from the point closest_point
// gives for its rectangle.
std::optional<Thing> TARGET;
// The target points at a thing of the old world: it goes before the things do.
const state_record::Register target_state = GRAVINDOR_STATE(
    "gravindor::", Lasts::game, Stage::sound_and_view, [] { TARGET.reset(); }, TARGET);

namespace {

const std::vector<std::string_view> kNeverOffered = {"rug", "plate"};
const std::vector<std::string_view> kLightKinds = {"lantern", "candle", "torch", "chandelier", "jack"};

bool one_of(const std::optional<std::string>& word, const std::vector<std::string_view>& list) {
    return word && std::find(list.begin(), list.end(), *word) != list.end();
}

double distance_to(const Thing& x) {
    const Tile p = target_point(x);
    return calculate_distance(player.coords, p);
}

void play_quietly(const mixer::Sound& sound) {
    try {
        sounds::sound_play(sound, 0.4, 0.4);
    } catch (const std::exception&) {
        // A cue that cannot play must not stop the lock itself.
    }
}

}  // namespace

Tile target_point(const Thing& x) {
    if (auto r = x.rect()) return closest_point(player.coords, *r);
    return x.coords();
}

// Accepts null and answers false for it. A person must also still be in item_list, so one taken
// off that list stops being a target even when not marked destroyed.
bool target_ok(const Thing* x) {
    if (!x || !x->identity() || player.in_map || x->destroyed()) return false;
    if (x->location() != player.location) return false;
    if (auto* n = dynamic_cast<npc*>(x->object); n && !item_list.contains(n)) return false;
    return true;
}

// Degrees counted from +y, positive toward -x: a target due +x gives atan2(-1, 0) = -90.
// target_press measures the other way round, so the two angles must not be mixed. Empty when there
// is no usable target or the hero stands on it, where no direction exists.
std::optional<double> target_heading() {
    if (!TARGET || !target_ok(&*TARGET)) return std::nullopt;
    const Tile p = target_point(*TARGET);
    const double dx = p[0] - player.coords[0];
    const double dy = p[1] - player.coords[1];
    if (std::abs(dx) < 0.01 && std::abs(dy) < 0.01) return std::nullopt;
    return degrees(std::atan2(-dx, dy));
}

std::vector<std::pair<double, Thing>> target_candidates() {
    std::vector<std::pair<double, Thing>> out;
    const Groups groups = nearby_groups(true);
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        for (const Thing& x : groups[gi]) {
            if (one_of(x.kind(), kNeverOffered) || x.location() != player.location) continue;
            const double d = distance_to(x);
            // Leaves out what lies practically on the hero's own tile, since it has no direction
            // to face.
            if (d < 0.5 || d > TARGET_RANGE) continue;
            // A sight test that throws costs only this one thing its place; the rest of the list
            // is still offered.
            try {
                if (!can_see(x)) continue;
            } catch (const std::exception&) {
                continue;
            }
            // The penalty counts as extra paces in the ordering only. A lantern 2 paces off scores
            // 7 and comes after a door 6 paces off with 6. Group 5 is tested first, so a light in
            // it gets 3, not 5. The index depends on the order nearby_groups returns.
            const double penalty = gi == 5 ? 3.0 : one_of(x.kind(), kLightKinds) ? 5.0 : 0.0;
            out.emplace_back(d + penalty, x);
        }
    }
    // Stable, so things with equal scores keep the order of their groups and repeated presses walk
    // through them the same way.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

void target_say(const Thing& x, const std::string& prefix) {
    const auto n = static_cast<std::int64_t>(py::round(distance_to(x)));
    const std::string where = n > 0 ? where_is(x.coords()) : "right here";
    // "Targeting <name>, <n> paces <bearing>."
    fasttalk(prefix + readout_name(x) + ", " + std::to_string(n) + (n == 1 ? " pace " : " paces ") + where +
             ".");
}

// TARGET is set first because target_face reads it, not the argument.
void target_lock(const Thing& x) {
    TARGET = x;
    play_quietly(sounds::menu_appear);
    target_face();
    target_say(x);
}

void target_press() {
    if (player.in_map || player.in_menu || player.in_cutscene || in_combat()) return;
    const auto cands = target_candidates();
    if (cands.empty()) {
        fasttalk("There is nothing here to target.");
        return;
    }
    // With a lock held, a press moves on to the next candidate and wraps: from index 2 of 3, (2 +
    // 1) % 3 is 0. A single candidate is locked and announced again. A target no longer among the
    // candidates falls through to the choice by facing.
    if (TARGET) {
        for (std::size_t i = 0; i < cands.size(); ++i)
            if (cands[i].second == *TARGET) {
                target_lock(cands[(i + 1) % cands.size()].second);
                return;
            }
    }
    const double face = head_index(player.facing).value_or(0) * 45.0;
    const Thing* best = nullptr;
    double best_score = 0;
    for (const auto& [s, x] : cands) {
        const Tile p = target_point(x);
        const double bearing = degrees(std::atan2(p[0] - player.coords[0], p[1] - player.coords[1]));
        // Smallest angle between the two, 0 to 180. Bearing -90 with face 315: -90 - 315 + 540 =
        // 135, less 180 is -45, so 45 degrees off.
        const double off = std::abs(py::mod(bearing - face + 540.0, 360.0) - 180.0);
        if (off > 100) continue;
        // Every 30 degrees off weighs as much as one pace: a thing 2 paces off at 90 degrees
        // scores 5 and loses to one 4 paces straight ahead.
        const double score = s + off / 30.0;
        if (!best || score < best_score) {
            best = &x;
            best_score = score;
        }
    }
    // When everything lies more than 100 degrees off, best stays null and the lowest score in any
    // direction is taken.
    target_lock(best ? *best : cands.front().second);
}

void target_release(bool announce) {
    if (!TARGET) {
        if (announce) fasttalk("No target.");
        return;
    }
    TARGET.reset();
    if (announce) {
        play_quietly(sounds::menu_back);
        fasttalk("Target released.");
    }
}

// Picks the heading whose step has the largest cosine with the direction to the target. For dx 3,
// dy 1 the step (1, 0) gives 0.95 and (1, 1) gives 0.89, so the first wins.
void target_face() {
    if (!TARGET) return;
    const Tile p = target_point(*TARGET);
    const double dx = p[0] - player.coords[0];
    const double dy = p[1] - player.coords[1];
    double n = std::hypot(dx, dy);
    // Avoids dividing by zero on the target's own point; all values are then 0 and the first
    // heading of HEAD_VEC is taken.
    if (n == 0) n = 1.0;
    std::string_view way = HEAD_VEC[0].first;
    double best = -2;
    for (const auto& [f, step] : HEAD_VEC) {
        const double value = (step[0] * dx + step[1] * dy) / (std::hypot(step[0], step[1]) * n);
        if (value > best) {
            best = value;
            way = f;
        }
    }
    // Set directly: a lock's re-aiming is no turn of the hero, so last_facing stays and nothing is said.
    if (player.facing != way) player.facing = std::string(way);
}

void target_tick() {
    // target_ok is false while the map is open, so without this early return opening the map would
    // drop the lock.
    if (!TARGET || player.in_map) return;
    if (!target_ok(&*TARGET)) {
        // Read before the reset empties TARGET. A target left behind on another map is dropped
        // without a word.
        const bool here = TARGET->location() == player.location;
        TARGET.reset();
        if (here) fasttalk("The target is gone.");
        return;
    }
    // The 6 paces beyond the choosing range keep a lock from dropping at the first step back. Only
    // distance counts here; can_see is not asked again.
    if (distance_to(*TARGET) > TARGET_RANGE + 6) {
        TARGET.reset();
        fasttalk("You have lost sight of your target.");
        return;
    }
    target_face();
}

// ---- Free look and turning

bool free_look_key(const events::Event& event) {
    sensing_hooks::View3d& v = sensing_hooks::view3d();
    // True means the key is used up, false leaves it to the caller. Without a renderer the target
    // keys further down are not handled here either.
    if (!v.has_renderer() || player.in_map || player.in_cutscene) return false;
    const SDL_Keycode key = event.key;
    if (!v.free_on()) {
        if (player.in_menu) return false;
        if (key == SDLK_v && !in_combat()) {
            if (!v.free_look_start()) return true;
            player.moving = false;
            fasttalk(
                "Free look. The arrow keys sweep the view, hold Shift for fine steps. Page Up and Page Down "
                "tilt it, minus and equals pull the camera back or in. Enter describes what is in the "
                "middle, "
                "Backslash locks onto it, V leaves.");
            return true;
        }
        if (key == SDLK_BACKSLASH) {
            target_press();
            return true;
        }
        if (key == SDLK_BACKSPACE) {
            target_release(true);
            return true;
        }
        return false;
    }
    if (key == SDLK_ESCAPE || key == SDLK_v || key == SDLK_BACKSPACE) {
        v.free_look_stop();
        fasttalk("Free look off.");
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        fasttalk(v.free_look_describe());
    } else if (key == SDLK_HOME) {
        v.free_look_reset();
        fasttalk("View centered.");
    } else if (key == SDLK_BACKSLASH) {
        // A miss leaves free look on so the player can go on searching. A hit is held in a local
        // value, so it can still be locked after free look has stopped.
        std::optional<Thing> hit = v.free_hit();
        if (!hit || !target_ok(&*hit)) {
            fasttalk("Nothing there to lock onto.");
        } else {
            v.free_look_stop();
            target_lock(*hit);
        }
    }
    // While free look is on every key is used up here; the held keys steer it in the renderer.
    return true;
}

void turn_hero(int steps) {
    const std::string facing = player.turn(steps);
    // Moves the time forward only: a value already later than now is kept.
    player._previous_update = std::max(player._previous_update, game_clock::wall_time());
    if (!sensing_hooks::view3d().announce_turns()) return;
    if (player.in_map || !setup.blind_nav_cues) return;
    step_talk(py::capitalize(std::string(head_name(facing).value_or(""))));
    obj_map_name();
}

}  // namespace gravindor
