// What is in front of the hero, the two voices that say it, and the hero's counters kept in range.

#include <cmath>

#include "base/game_clock.h"
#include "base/state_record.h"
#include "core/game_state.h"
#include "npcs/npc.h"
#include "npcs/greetings.h"
#include "sensing/sensing.h"
#include "core/speaking.h"
#include "combat/combat.h"
#include "window/speech_routing.h"

namespace gravindor {

SpeechMemory _step_state;
SpeechMemory _bump_speech;

namespace {

// A line that cuts in is written like any other, so a reader of the transcript learns the facing
// and what stopped the hero too.
void say_interrupting(const std::string& x) {
    log_text_output(x);
    window::say_line(x, nullptr, true);
}

// Drops a text that repeats the voice's own previous one within `window` seconds.
void guarded_say(SpeechMemory& memory, double window, const std::string& raw) {
    const std::string x = subs(raw);
    const double now = game_clock::wall_time();
    if (memory.last && *memory.last == x && now - memory.at < window) return;
    memory.last = x;
    memory.at = now;
    say_interrupting(x);
}

}  // namespace

void step_talk(const std::string& x) {
    guarded_say(_step_state, 1.5, x);
}

void bump_talk(const std::string& x) {
    guarded_say(_bump_speech, 2.0, x);
}

namespace {

// What is ahead lies in the faced direction: on the tile in front, or nearer the facing than 45
// degrees. The facing test alone also takes a thing exactly 45 degrees off, and on a diagonal
// heading that is the tile straight beside the one in front, within reach, so a turn to the
// north-east would name the queen who stands due north.
bool in_faced_direction(const item& o) {
    const Tile ahead = player.facing_coords();
    if (o.covers(ahead[0], ahead[1])) return true;
    const Tile at = o.coords();
    const double dx = at[0] - player.coords[0];
    const double dy = at[1] - player.coords[1];
    if (dx == 0 && dy == 0) return true;
    const std::optional<Tile> v = head_vec(player.facing);
    if (!v) return false;
    constexpr double kNarrowerThanDiagonal = 0.7072;
    return (dx * (*v)[0] + dy * (*v)[1]) / (std::hypot(dx, dy) * std::hypot((*v)[0], (*v)[1])) >=
           kNarrowerThanDiagonal;
}

}  // namespace

void obj_map_name(Voice talker) {
    const Voice voice = talker ? talker : &step_talk;
    const bool bumping = voice == &bump_talk;
    if (!player.location) return;

    std::vector<item*> front;
    for (item* o : workout_items())
        if (in_reach(*o) && o->get_facing(player) && in_faced_direction(*o) && o->location == player.location)
            front.push_back(o);

    const double reach = reach_limit();
    std::optional<std::string> barrier;
    for (item* o : front)
        if (is_barrier_obstacle(o) && (!barrier || barrier->empty())) barrier = o->name;
    if (!barrier && barrier_at(*player.location, player.facing_coords())) {
        auto wall = facing_wall_name();
        if (wall && !wall->empty()) barrier = wall;
    }

    std::vector<item*> beyond;
    if (barrier && !barrier->empty())
        for (item* o : front)
            if (!is_barrier_obstacle(o) && calculate_distance(player.coords, o->coords()) > reach)
                beyond.push_back(o);

    for (item* o : front) {
        if (std::find(beyond.begin(), beyond.end(), o) != beyond.end()) continue;
        if (!beyond.empty() && is_barrier_obstacle(o)) continue;
        voice(o->name);
        // The greeting keeps its own spacing, so it is asked even when the name was a repeat.
        if (bumping)
            if (auto* n = dynamic_cast<npc*>(o)) greet_npc(*n, true);
    }

    if (!beyond.empty()) {
        std::string names;
        for (item* o : beyond) names += (names.empty() ? "" : ", ") + o->name;
        // The barrier's name, then who stands across it: "Counter. Beyond it, Mira, Tod."
        voice(subs(*barrier) + ". Beyond it, " + names + ".");
        if (bumping)
            for (item* o : beyond)
                if (auto* n = dynamic_cast<npc*>(o)) greet_npc(*n, true);
    } else if (auto h = hanging_in_front()) {
        voice(h->name);
    } else if (!player.location->wall_talk(voice) && front.empty()) {
        // An open way ahead is named as X names it, so a player turning to it hears it is there.
        if (std::optional<std::string> way = way_in_front(); way && setup.blind_nav_cues) voice(*way);
    }

    const Json* border = player.location->find("border");
    if (workout_border_distance(player.facing) == 0 && border && !border->is_null() && setup.blind_nav_cues) {
        voice(border->is_string() ? border->get<std::string>() : border->dump());
    }
}

std::string diag_context() {
    const std::string where = player.location ? player.location->name() : "?";
    return "map=" + where + " combat=" + (in_combat() ? "True" : "False");
}

void item_check() {
    if (player.hp[0] <= 0) {
        player.hp[0] = 0;
        game_over();
        return;
    }
    if (player.hp[0] > player.hp[1]) player.hp[0] = player.hp[1];
    if (player.mp[0] <= 0) player.mp[0] = 0;
    if (player.mp[0] > player.mp[1]) player.mp[0] = player.mp[1];
    if (bag.keys < 1) bag.keys = 0;
    if (bag.gold <= 0) bag.gold = 0;
}

}  // namespace gravindor

namespace gravindor {
namespace {
const state_record::Register front_game_state = GRAVINDOR_STATE(
    "gravindor::", Lasts::game, Stage::people,
    [] {
        _step_state = {};
        _bump_speech = {};
    },
    _step_state, _bump_speech);
}  // namespace
}  // namespace gravindor
