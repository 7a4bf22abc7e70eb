// Exits and the journey through them to another map.

#include "audio/sounds.h"
#include "base/errlog.h"
#include "combat/rewards.h"
#include "core/game_state.h"
#include "npcs/npc.h"
#include "sensing/sensing.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "story/scene_triggers.h"
#include "world/world_objects_detail.h"

namespace gravindor {

using namespace world_detail;

namespace {

constexpr std::string_view kExitKind = "exit";


// The map a record's "dest" number names, reported once at load when it names none.
std::optional<std::string> destination(const Json& d) {
    const Json& v = need(kExitKind, d, "dest");
    // Booleans are turned away first because try_whole would read true as 1 and quietly lead to
    // map 1.
    auto n = v.is_boolean() ? std::nullopt : try_whole(v);
    // With five maps, 0 to 4 are accepted, while 5 or -1 falls through to the log. A missing
    // "dest" never gets this far, since need() throws.
    if (n && *n >= 0 && static_cast<std::size_t>(*n) < world_list.size())
        return world_list[static_cast<std::size_t>(*n)].name();
    errlog::log(
        kTag, label(kExitKind, d) + ": \"dest\" is " + v.dump() + ", which names no map; it cannot be travelled");
    return std::nullopt;
}

}  // namespace

// The base gets a placeholder map and tile, and the body fills in the real ones. A missing
// required key throws, so no exit comes of that record.
exit::exit(Record d) : lockable_item(text(kExitKind, *d, "name"), nullptr, {0, 0}) {
    const Json& r = *d;
    dest = destination(r);
    dx = whole(kExitKind, r, "dx");
    dy = whole(kExitKind, r, "dy");
    location = &map_number(kExitKind, r, "world");
    // The tile has to be set before the footprint, which is measured from it; once a footprint
    // exists, set_coords does nothing.
    set_coords(tile(kExitKind, r, "coords"));
    auto size = r.find("size");
    set_footprint(size != r.end() ? *size : Json());
    lock_msg = text(kExitKind, r, "lock_msg");
    ground1_sound = sounds::door_below;
    ground2_sound = sounds::door_above;
    range = OBJECT_DETECTION_RANGE;
    passable = 0;
    enter_msg = text(kExitKind, r, "msg");
    reward = 1;
    silent = 0;
    sound_time = {0.0, 2.0};
    locked_sound = sounds::door_locked;
    unlocked_sound = sounds::unlock_sound;
    exit_sound = mixer::Sound{};
    small_key = py::truthy(need(kExitKind, r, "small_key"));
    type = need(kExitKind, r, "type");
    id = text(kExitKind, r, "id");
    auto curse = r.find("curse_lock");
    // A missing or null "curse_lock" becomes 0, which auto_move reads as no curse check.
    curse_lock = curse != r.end() && !curse->is_null() ? *curse : Json(0);
    auto pick = r.find("pickable");
    pickable = pick == r.end() || py::truthy(*pick);
    dict = std::move(d);
    destroyed = false;
    // This follows the sound_time default above, because trees and bushes replace it. The record's
    // own sounds are applied last so that they win over those chosen by type.
    workout_sounds();
    // The required keys have all been read by now. A constructor that throws never runs ~exit, so
    // joining the list earlier could leave a dead pointer in it.
    all_exits.add(this);
    apply_custom_sounds(*this, *dict);
}

exit::~exit() {
    all_exits.remove(this);
}

// Starts from the wooden door's sounds and lets each matching type overwrite them, so a later test
// wins over an earlier one. A type that matches nothing keeps the door.
void exit::workout_sounds() {
    mixer::Sound below = sounds::door_below;
    mixer::Sound above = sounds::door_above;
    mixer::Sound passing = sounds::wood_door_sound;
    if (is_word(type, "cave")) below = above = passing = sounds::rock_sound;
    if (is_word(type, "tree") || is_word(type, "bush")) {
        below = sounds::bush_below;
        above = sounds::bush_above;
        passing = sounds::bush_sound;
        sound_time = {0.0, 0.75};
    }
    if (is_word(type, "stairs up")) passing = sounds::exit_stairs_up;
    if (is_word(type, "stairs down")) passing = sounds::exit_stairs_down;
    if (is_word(type, "gate") || is_word(type, "town")) passing = sounds::gate_open_sound;
    if (is_word(type, "town")) {
        below = sounds::town_below;
        above = sounds::town_above;
    }
    if (is_word(type, "hole")) passing = sounds::exit_fall;
    if (is_word(type, "portal")) passing = sounds::portal_sound;
    ground1_sound = below;
    ground2_sound = above;
    exit_sound = passing;
    locked_sound = sounds::door_locked;
    unlocked_sound = sounds::unlock_sound;
}

// Drops any earlier entry with this id before adding the new one, so repeated saves don't pile up.
// The field order must match what do_restore reads.
void exit::do_save() {
    Json kept = Json::array();
    for (const Json& entry : player.restore_items)
        if (!(entry.is_array() && !entry.empty() && entry[0] == id)) kept.push_back(entry);
    kept.push_back(Json::array({id, small_key, lock_msg, destroyed}));
    player.restore_items = std::move(kept);
}

void exit::do_restore() {
    for (const Json& entry : player.restore_items) {
        // Obstacles keep entries in the same list, but theirs have three fields and are passed
        // over here. With no break, the last matching entry wins.
        if (!entry.is_array() || entry.size() < 4 || entry[0] != id) continue;
        small_key = py::truthy(entry[1]);
        lock_msg = optional_text(entry[2]).value_or(std::string());
        destroyed = py::truthy(entry[3]);
    }
}

void exit::press_enter() {
    auto_move();
}

// Gives the tile the hero stepped from, one back against the heading: an exit at (10, 5) entered
// facing left gives (11, 5). It reads player.map, so it must run before the hero is moved.
MapPoint exit::workout_return_coords() const {
    Tile at = coords();
    const std::string facing = player.facing4();
    if (facing == "up") at[1] -= 1;
    if (facing == "down") at[1] += 1;
    if (facing == "left") at[0] += 1;
    if (facing == "right") at[0] -= 1;
    return {player.map, at};
}

// The checks run from refusal to cost: destination, curse, chests, lock, then scenes. A return
// from any of them comes before the lines that move the hero.
void exit::auto_move() {
    if (player.in_map) return;

    // A destination that names no map would leave the hero nowhere; refuse before anything is
    // spent on the way (a key, a scene).
    grid_map* arrival = dest ? workout_map(*dest) : nullptr;
    if (!arrival) {
        errlog::log(kTag, "exit \"" + id + "\": no map is named " +
                              (dest ? "\"" + *dest + "\"" : "as its destination"));
        talk(name + " leads nowhere.");
        return;
    }

    if (!is_zero(curse_lock) && is_cursed(fighter(player)) != 0) {
        mixer::music::pause();
        sounds::sound_play(sounds::curse_sfx, 1.0, 1.0);
        player.moving = false;
        talk("A town guard: \"Begone with you " + player.name + " and take that wretched curse with you!\"");
        hooks::holdup(1);
        mixer::music::unpause();
        return;
    }

    // One missing chest is enough to refuse: with chest1 and chest3 open, the loop stops at
    // chest2. This comes before lock_check, so the lock isn't tried on a refused journey.
    if (id == "th_exit") {
        for (const char* needed : {"chest1", "chest2", "chest3"}) {
            if (contains(player.open_chests, needed)) continue;
            if (!npc_list.empty())
                npc_list[0].chat(
                    "%p, You should empty all the chests, their contents will aid you greatly on "
                    "your adventure.");
            return;
        }
    }

    // A result of 1 ends the attempt and 0 clears the lock message, which do_save then stores as
    // empty. Any other result, or none, goes on with the message kept.
    std::optional<int> lock = lock_check(*this);
    if (lock == 1) return;
    if (lock == 0) lock_msg.clear();

    // A scene that reports true takes the place of the journey.
    if (fire_scenes("exit", {{"id", id}})) return;

    // Must come before location and map change, as the return point is worked out from the old
    // ones.
    if (location && location->flag("overworld") == 1) player.last_exit = workout_return_coords();

    player.location = arrival;
    player.map = arrival->number();
    player.coords[0] = dx;
    player.coords[1] = dy;
    if (auto* outdoors = dynamic_cast<overworld*>(arrival)) outdoors->zone_arrived();

    // Here the heading overrides dx and dy, so the hero enters on the side behind him: facing up
    // starts at y 0, facing left at x 60.
    if (id == "cs111") {
        const std::string facing = player.facing4();
        if (facing == "up") player.coords = {30, 0};
        if (facing == "left") player.coords = {60, 30};
        if (facing == "right") player.coords = {0, 30};
        if (facing == "down") player.coords = {30, 60};
    }
    player.face_into_the_place();

    // Stopping comes first, or it would cut off the exit's own sound.
    mixer::stop();
    sounds::sound_play(exit_sound, 1.0, 1.0);
    prewarm_screen();
    hooks::return_to_main();
    // The way through says where the hero has come out, before any scene of the new map and the
    // season's line: the map's name, unless the way's own words already name it.
    std::string arrived = enter_msg.value_or("");
    // For a map named Oak Town, "You enter oak town." is left alone, "A cold wind." becomes "Oak
    // Town. A cold wind.", and no message gives "Oak Town."
    if (arrival != location && py::lower(arrived).find(py::lower(arrival->name())) == std::string::npos)
        arrived = arrival->name() + "." + (arrived.empty() ? "" : " " + arrived);
    if (!arrived.empty()) talk(arrived);
    // A way between parts of one map says which part was left and which entered with the move.
    if (arrival == location) player.set_region();
    fire_scenes("map", {{"map", player.map}});
}

}  // namespace gravindor
