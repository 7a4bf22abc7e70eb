// The navigation beacon: a ping from a chosen target, louder and quicker as the hero nears it.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "audio/sounds.h"
#include "base/game_clock.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "core/game_state.h"
#include "hero/hero.h"
#include "hero/hero_detail.h"
#include "npcs/npc.h"
#include "sensing/sensing.h"
#include "world/maps.h"
#include "world/world_objects.h"
#include "world_sound/world_sound.h"

namespace gravindor {

namespace {

std::string current_map_name() {
    return player.location ? player.location->name() : std::string();
}

bool carries_map_of(const std::string& place) {
    return std::find(player.maps.begin(), player.maps.end(), place) != player.maps.end();
}

// "The way into the great hall" as said within a line.
std::string in_a_line(std::string words) {
    if (!words.empty()) words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
    return words;
}

// The heading nearest the bearing from `from` to `to`: the one the hero faces once C says the
// way is straight ahead.
Tile heading_toward(Tile from, Tile to) {
    const double bearing = degrees(std::atan2(to[0] - from[0], to[1] - from[1]));
    const long i = ((std::lround(bearing / 45.0) % 8) + 8) % 8;
    return head_vec(HEAD8[static_cast<std::size_t>(i)]).value_or(Tile{0, 1});
}

}  // namespace

nav_beacon beacon;
const state_record::Register beacon_state = GRAVINDOR_STATE(
    "gravindor::", Lasts::game, Stage::world, [] { beacon = nav_beacon(); }, beacon);

nav_beacon::nav_beacon() : ground1_sound(sounds::beacon_sound), ground2_sound(sounds::beacon2_sound) {}

void nav_beacon::set_new(const std::string&, Tile at) {
    active = false;
    target_name.clear();
    building.clear();
    doorway.reset();
    by_ways = false;
    location = current_map_name();
    coords = at;
    target = at;
    active = true;
    talk("Beacon activated.");
    do_sound(0);
}

void nav_beacon::set_through(const std::string& name, Tile at, const std::string& walls, Tile door) {
    set_new(name, door);
    target_name = name;
    target = at;
    building = walls;
    doorway = door;
}

void nav_beacon::do_clear() {
    active = false;
    location = "death";
    coords = {-99, 99};
    target_name.clear();
    target = {-99, 99};
    building.clear();
    doorway.reset();
    by_ways = false;
}

void nav_beacon::lead_on() {
    if (!active || !player.location || location != current_map_name()) return;
    // Only the hero's own steps lead the beacon on: the map's cursor stands where he is not.
    const Tile hero_at = player.in_map && player.map_coords ? *player.map_coords : player.coords;
    Tile next = coords;
    std::string leads_to;
    if (doorway) {
        const bool in = hero_at == *doorway || within_building(*player.location, building, hero_at);
        next = in ? target : *doorway;
        leads_to = in ? "on to " + target_name : "back to the doorway";
    } else if (by_ways) {
        if (hero_at == walked_from) return;
        walked_from = hero_at;
        const std::optional<Tile> way = way_toward(*player.location, hero_at, target);
        next = way.value_or(target);
        // While the walk still crosses the way it leads to, it keeps the tile of it it led to, so
        // what C said of it holds on the walk there.
        if (way)
            for (const PartWay& w : part_ways(*player.location))
                if (std::find(w.tiles.begin(), w.tiles.end(), *way) != w.tiles.end() &&
                    std::find(w.tiles.begin(), w.tiles.end(), coords) != w.tiles.end())
                    next = coords;
        if (way)
            for (const PartWay& w : part_ways(*player.location))
                if (std::find(w.tiles.begin(), w.tiles.end(), *way) != w.tiles.end())
                    leads_to = "on to " + in_a_line(part_way_words(w, player.location->region_at(hero_at)));
        if (!way) leads_to = "on to " + target_name;
    } else {
        return;
    }
    if (next == coords) return;
    coords = next;
    sound_time = 0;
    if (!setup.blind_nav_cues) return;
    talk("The beacon leads " + leads_to + ".");
}

Tile nav_beacon::aim() {
    return aim_from(player.coords);
}

Tile nav_beacon::aim_from(Tile from) {
    const Tile to = way_aim_from(from);
    if (!player.location || player.in_map) return to;
    const std::optional<Tile> faced = head_vec(player.facing);
    if (!faced || heading_toward(from, to) != *faced) return to;
    const Tile v = *faced;
    // A thing the hero cannot stand on is come to before it.
    const bool stood_on = player._tile_open(to[0], to[1]);
    Tile at = from;
    for (int n = 0; n < 1000 && at != to; ++n) {
        if (!stood_on && std::max(std::abs(at[0] - to[0]), std::abs(at[1] - to[1])) <= 1) break;
        if (heading_toward(at, to) != v) break;
        at = {at[0] + v[0], at[1] + v[1]};
    }
    const Tile off{to[0] - from[0], to[1] - from[1]};
    const int steps = std::max(std::abs(off[0]), std::abs(off[1]));
    // Right on the line, the count is to the point itself (before it, where it cannot be stood on).
    if (off == Tile{v[0] * steps, v[1] * steps} || at == from) return to;
    return at;
}

Tile nav_beacon::way_aim() {
    return way_aim_from(player.coords);
}

Tile nav_beacon::way_aim_from(Tile from) {
    if (!player.location || player.in_map) return coords;
    std::vector<Tile> among;
    for (item* i : workout_items())
        if (i->passable == 0) among.push_back(i->coords());
    if (aimed_on == location && aimed_from == from && aimed_for == coords && aimed_among == among) return aimed_at;
    aimed_on = location;
    aimed_from = from;
    aimed_for = coords;
    aimed_among = std::move(among);
    aimed_at = coords;
    const std::optional<Rect> r = hero_detail::map_rect(player.location);
    if (!r) return aimed_at;
    const Rect b = *r;
    const int w = b[1] - b[0] + 1, h = b[3] - b[2] + 1;
    const auto inside = [b](Tile t) { return t[0] >= b[0] && t[0] <= b[1] && t[1] >= b[2] && t[1] <= b[3]; };
    if (w <= 0 || h <= 0 || !inside(from)) return aimed_at;
    const auto index = [b, w](Tile t) { return static_cast<std::size_t>((t[1] - b[2]) * w + (t[0] - b[0])); };
    // What the hero's own steps would find on each tile, looked at once.
    std::vector<char> open(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = b[2]; y <= b[3]; ++y)
        for (int x = b[0]; x <= b[1]; ++x) open[index({x, y})] = player._tile_open(x, y);
    // A way out on the walk would carry the hero off before he got there.
    for (exit* way : all_exits)
        if (way->location == player.location)
            for (int y = b[2]; y <= b[3]; ++y)
                for (int x = b[0]; x <= b[1]; ++x)
                    if (way->covers(x, y) && Tile{x, y} != coords) open[index({x, y})] = 0;
    const auto is_open = [&](Tile t) { return inside(t) && open[index(t)]; };
    const auto step_taken = [&](Tile at, Tile v) {
        return !corner_in_the_way(at, v, is_open) && is_open({at[0] + v[0], at[1] + v[1]});
    };
    // A tile a thing stands on is reached beside it, where the hero can talk to it or use it.
    const auto arrived = [&](Tile at, Tile to) {
        return at == to || (!is_open(to) && std::max(std::abs(at[0] - to[0]), std::abs(at[1] - to[1])) <= 1);
    };
    // A straight walk, each step toward the tile, comes to it; and pressing Up as many times as
    // that, facing the way C then calls straight ahead, takes every step too.
    const auto straight_reaches = [&](Tile to) {
        Tile at = from;
        const Tile ahead = heading_toward(at, to);
        const int presses = std::max(std::abs(to[0] - at[0]), std::abs(to[1] - at[1]));
        for (int n = 0; n < presses && !arrived(at, to); ++n) {
            if (!step_taken(at, ahead)) return false;
            at = {at[0] + ahead[0], at[1] + ahead[1]};
        }
        at = from;
        for (int n = 0; n <= 2 * (w + h); ++n) {
            if (arrived(at, to)) return true;
            const Tile v = heading_toward(at, to);
            if (!step_taken(at, v)) return false;
            at = {at[0] + v[0], at[1] + v[1]};
        }
        return false;
    };
    if (straight_reaches(coords)) return aimed_at;
    // The shortest walk, each step one the hero can take.
    std::vector<int> came(open.size(), -2);
    std::vector<Tile> queue{from};
    came[index(from)] = -1;
    std::optional<Tile> end;
    for (std::size_t k = 0; k < queue.size() && !end; ++k) {
        const Tile t = queue[k];
        if (arrived(t, coords)) {
            end = t;
            break;
        }
        for (std::string_view heading : HEAD8) {
            const Tile v = head_vec(heading).value_or(Tile{0, 1});
            const Tile n{t[0] + v[0], t[1] + v[1]};
            if (!inside(n) || came[index(n)] != -2 || !step_taken(t, v)) continue;
            came[index(n)] = static_cast<int>(index(t));
            queue.push_back(n);
        }
    }
    if (!end) return aimed_at;
    std::vector<Tile> walk;
    for (Tile at = *end; at != from;) {
        walk.push_back(at);
        const int c = came[index(at)];
        at = {b[0] + c % w, b[2] + c / w};
    }
    // `walk` runs from its end back to the hero: the first tile a straight walk reaches is the
    // farthest.
    for (const Tile t : walk)
        if (straight_reaches(t)) {
            aimed_at = t;
            break;
        }
    return aimed_at;
}

bool nav_beacon::reached_target() {
    if (!active || !player.location || player.in_map || location != current_map_name()) return false;
    // The one it leads to, however it leads there (by a doorway, or by the ways between parts).
    const Tile to = doorway || by_ways ? target : coords;
    const Tile off{to[0] - player.coords[0], to[1] - player.coords[1]};
    // Someone, or a thing the hero cannot stand on (a chest, a boulder), is reached from before it;
    // ground he can stand on (a doorway, a ford, a mark) by standing on it.
    bool stands_there = !player._tile_open(to[0], to[1]);
    for (const npc* n : npc_list)
        if (n->location == player.location && n->coords() == to) stands_there = true;
    const bool before = std::max(std::abs(off[0]), std::abs(off[1])) == 1 &&
                        head_vec(player.facing) == std::optional<Tile>(off);
    if (stands_there ? !before : off != Tile{0, 0}) return false;
    if (setup.blind_nav_cues) talk("You are there.");
    do_clear();
    return true;
}

void nav_beacon::do_sound(int) {
    // Before the wait for the next ping: the step through a doorway moves the beacon at once.
    lead_on();
    // Standing before the one or the thing it leads to, the hero is there: a beacon kept on would
    // have C say "1 straight ahead" of it for ever, and each Up walk into it again.
    if (reached_target()) return;
    const double now = game_clock::wall_time();
    if (now < sound_time) return;
    if (!active) return;
    if (location != current_map_name()) {
        do_clear();
        return;
    }
    if (!setup.blind_nav_cues) return;

    const Tile at = aim();
    const std::string direction = get_sound_direction(player.coords, at);
    const bool south = direction == "southwest" || direction == "south" || direction == "southeast";
    const bool spatial = spatial_on();
    const mixer::Sound& ping = spatial || !south ? ground1_sound : ground2_sound;

    const double d = calculate_distance(at, player.coords);
    // Within a tile the ping would start again every frame; it waits for its own end instead.
    double pause = d <= 1.0 ? (ping ? ping.get_length() : 0.0) : std::min(d * 0.1, 3.0);
    const double volume = std::max(0.25, std::min(1.0, 1.0 - d / 60.0)) * 0.5;
    const double pan = d == 0 ? 0.0 : (at[0] - player.coords[0]) / d;

    if (spatial)
        play_world(ground1_sound, at, volume);
    else
        sounds::sound_play(ping, volume * std::min(1.0, 1.0 - pan), volume * std::min(1.0, 1.0 + pan));
    sound_time = now + pause;
}

nav_beacon::Count nav_beacon::count_from(Tile from) {
    const Tile at = aim_from(from);
    const double d = calculate_distance(from, at);
    std::string words =
        player.in_map ? get_sound_direction(from, at) : bearing_words(at[0] - from[0], at[1] - from[1]);
    long long paces = py::trunc_int(d);
    if (words == "straight ahead") {
        // The presses of Up as X counts them to a thing on the line. Where a step on the line is
        // refused (someone stands in the only way round, and the beacon's tile is aimed at
        // straight), Up does not walk there: it is told by the side a step round is taken on.
        const int steps = std::max(std::abs(at[0] - from[0]), std::abs(at[1] - from[1]));
        const Tile v = head_vec(player.facing).value_or(Tile{0, 1});
        const std::optional<int> n = ups_to(from, v, [at](Tile t) { return t == at; }, steps);
        if (n)
            paces = *n;
        else
            words = off_the_line(from, at);
    }
    return {paces, words, at};
}

void nav_beacon::beacon_distance() {
    if (!active || !setup.blind_nav_cues) return;
    lead_on();
    if (reached_target()) return;
    const Count here = count_from(player.coords);
    // On the target itself there is no way left to point.
    if (calculate_distance(player.coords, here.at) < 1.0) {
        talk("You are there.");
        return;
    }
    talk(py::str(static_cast<std::int64_t>(here.paces)) + " " + here.words);
    // Led to where the walk turns, short of what it leads to (a point off the line, or a corner
    // of the way round): what is left from there is told too, as C will say it there, so the count
    // is not taken for the whole way.
    if (here.at != coords) {
        const Count there = count_from(here.at);
        talk("Then " + py::str(static_cast<std::int64_t>(there.paces)) + " " + there.words + ".");
    }
}

void nav_beacon::beacon_menu() {
    if (!carries_map_of(current_map_name())) {
        hooks::error("The beacon needs a map of this area, and you have none.");
        return;
    }
    if (active) {
        talk("Beacon deactivated.");
        do_clear();
        return;
    }
    std::vector<NearbyThing> targets = beacon_targets();
    const std::string here = current_map_name();
    for (const MapMark& mark : player.map_marks)
        if (mark.map == here) targets.push_back({mark.text, mark.map, {mark.x, mark.y}});
    if (targets.empty()) {
        hooks::error("There are no beacons to set in this area.");
        return;
    }
    std::vector<std::string> names;
    for (const NearbyThing& t : targets)
        names.push_back(t.building.empty() ? t.name : t.name + ", in " + t.building);
    std::optional<int> choice =
        hooks::scroll_menu(names, true, std::string("Choose where the beacon should lead you."), nullptr);
    if (!choice) return;
    const NearbyThing& chosen = targets.at(static_cast<std::size_t>(*choice - 1));
    if (!chosen.doorway) {
        // A thing in another part of the place is led to through the ways between its parts.
        const std::optional<Tile> way = way_toward(*player.location, player.coords, chosen.coords);
        if (!way) {
            set_new(chosen.name, chosen.coords);
            return;
        }
        set_new(chosen.name, *way);
        target_name = chosen.name;
        target = chosen.coords;
        by_ways = true;
        walked_from = player.coords;
        const std::optional<std::string> here = player.location->region_at(player.coords);
        for (const PartWay& w : part_ways(*player.location))
            if (std::find(w.tiles.begin(), w.tiles.end(), *way) != w.tiles.end()) {
                const WayAhead ahead = way_ahead(*way);
                std::string line = chosen.name + " is in " +
                                   player.location->region_at(chosen.coords).value_or("another part") +
                                   "; the beacon leads first to " +
                                   in_a_line(part_way_words(w, here)) + ", " + std::to_string(ahead.paces) +
                                   (ahead.paces == 1 ? " pace " : " paces ") + ahead.words;
                if (const std::string side = part_way_side(w, here); !side.empty())
                    line += ", on the " + side + " side";
                talk(line + ".");
            }
        return;
    }
    // The ping would lead straight on, walls or not: a target in a building is led to by its door.
    set_through(chosen.name, chosen.coords, chosen.building_walls, *chosen.doorway);
    // "<name> is in <building>; the beacon leads first to its doorway, <n> paces <bearing>, on (or,
    // out of sight, round on) the <side> side."
    talk(chosen.name + " is in " + chosen.building + "; the beacon leads first to its doorway, " +
         doorway_place(*player.location, {*chosen.doorway, chosen.building_walls}, true) + ".");
}

}  // namespace gravindor
