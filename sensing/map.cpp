// Map mode, Enter on the map and searching the hero's tile.

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "audio/sounds.h"
#include "combat/rewards.h"
#include "core/game_state.h"
#include "menus/menus.h"
#include "base/pyrules.h"
#include "party/party.h"
#include "sensing/sensing.h"
#include "sensing/sensing_detail.h"
#include "core/speaking.h"
#include "story/actions.h"
#include "story/flags.h"
#include "story/triggers.h"
#include "tables/string_utilities.h"
#include "tables/tables.h"

namespace gravindor {

using namespace sensing_detail;

namespace {

std::string number_words(const Json& v) {
    if (v.is_number_integer()) return py::str(v.get<std::int64_t>());
    if (v.is_number()) return py::str(v.get<double>());
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

// A thing's name to begin a sentence with: "a heap of fallen rock" as "The heap of fallen rock".
std::string sentence_start(const std::string& name) {
    std::string out = string_utilities::with_the(string_utilities::remove_a_or_an_or_the(name));
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

// What a fixture whose one-time trigger is spent says when it is used again: that it has been used
// (a lever pulled), and that what its use took out of the way is gone, so the way is clear.
std::string used_already(const fixture& fx, const Json& trigger) {
    std::string line = sentence_start(fx.name) +
                       (fx.kind == "lever" ? " has been pulled already." : " has been used already.");
    std::vector<std::string> gone;
    if (auto actions = trigger.find("actions"); actions != trigger.end() && actions->is_array())
        for (const Json& a : *actions)
            if (a.is_object() && a.value("type", "") == "remove")
                if (item* x = find_item_by_id(a.value("target", Json())); x && x->destroyed)
                    gone.push_back(
                        string_utilities::with_the(string_utilities::remove_a_or_an_or_the(x->name)));
    if (!gone.empty()) {
        const std::string things = string_utilities::english_list(gone);
        const std::string verb = gone.size() > 1 ? "are" : string_utilities::is_or_are(gone.front());
        line += " " + sentence_start(things) + " " + verb + " gone, and the way is clear.";
    }
    return line;
}

}  // namespace

void view_map() {
    if (player.in_map) {
        talk("You close the map.");
        if (player.map_coords) player.coords = *player.map_coords;
        player.map_coords.reset();
        player.in_map = false;
        sounds::sound_play(sounds::book3, 1, 1);
        return;
    }
    if (player.maps.empty()) {
        error("You don't have any maps.");
        return;
    }
    if (!player.location) return;
    const std::string here = player.location->name();
    if (std::find(player.maps.begin(), player.maps.end(), here) == player.maps.end()) {
        talk("You do not have a map of this area.");
        return;
    }
    player.map_coords = player.coords;
    player.in_map = true;
    sounds::sound_play(sounds::book3, 1, 1);
    const auto [x, y] = player.coords;
    talk("You consult the map of " + here + ".");
    talk("You are here at coordinates: " + std::to_string(x) + ", " + std::to_string(y) + ".");
    // The hero stands here, so whatever the list of visits says, this is no place new to them.
    if (std::find(player.visited_coords.begin(), player.visited_coords.end(), MapTile{here, x, y}) !=
        player.visited_coords.end())
        talk("You have been here before.");
    for (const MapMark& mark : player.map_marks)
        if (mark.map == here && mark.x == x && mark.y == y)
            talk("There are markings here which read: " + mark.text);
}

void map_enter() {
    if (!player.location) return;
    std::vector<item*> cands;
    for (item* o : workout_items())
        if (o->location == player.location && o->get_facing(player) && in_reach(*o)) cands.push_back(o);
    if (!cands.empty()) {
        // Anything but a barrier first, so the person behind a counter wins over the counter.
        std::stable_sort(cands.begin(), cands.end(), [](item* a, item* b) {
            const bool ba = is_barrier_obstacle(a);
            const bool bb = is_barrier_obstacle(b);
            if (ba != bb) return !ba;
            return calculate_distance(player.coords, a->coords()) <
                   calculate_distance(player.coords, b->coords());
        });
        cands.front()->press_enter();
        return;
    }
    std::shared_ptr<fixture> fx = fixture_in_front();
    if (!fx) {
        if (auto h = hanging_in_front()) {
            talk(h->text());
            return;
        }
        // Ground that X names and Up walks onto (a flagstone, a rug) is told of by one standing
        // before it, as a thing in the way is.
        const Tile ahead = player.facing_coords();
        for (const auto& f : fixtures_of(player.location))
            if (!f->solid && !player.in_map && in_rect(ahead, f->rect) && !in_rect(player.coords, f->rect)) fx = f;
    }
    if (fx) {
        talk(fx->text());
        if (sensing_hooks::use_fixture(*fx)) return;
        auto t = fx->dict.is_object() ? fx->dict.find("trigger") : fx->dict.end();
        if (fx->dict.is_object() && t != fx->dict.end() && py::truthy(*t) && t->is_object()) {
            auto when = t->find("when");
            if (when != t->end() && *when == "interact") {
                // The story's own place text ("Cellar[3, 4, 10, 10]"), so using the fixture and
                // stepping on it make the same key of a one-time trigger.
                const std::string where = fixture_trigger_place(*player.location, fx->rect);
                if (has_flag("fired:" + trigger_key(*t, where)))
                    talk(used_already(*fx, *t));
                else
                    fire_trigger(*t, where);
            }
        }
        return;
    }
}

void do_search() {
    const Json* found = nullptr;
    for (const Record& r : tables::hidden_list) {
        if (!r || !r->is_object() || !r->contains("map") || !r->contains("coords")) continue;
        const Json& m = (*r)["map"];
        auto c = try_tile((*r)["coords"]);
        if (m.is_number() && m.get<double>() == player.map && c && *c == player.coords) {
            found = r.get();
            break;
        }
    }
    if (!found) return;
    const int map = static_cast<int>((*found)["map"].get<double>());
    const Tile tile = tile_of((*found)["coords"]);
    if (std::find(player.searchables.begin(), player.searchables.end(), MapPoint{map, tile}) !=
        player.searchables.end())
        return;
    Json reward = Json::object();
    if (auto it = found->find("reward"); it != found->end() && it->is_object() && !it->empty()) reward = *it;
    const Json kind = reward.value("kind", Json(nullptr));
    const Json amount = reward.contains("amount") ? reward["amount"] : Json(1);
    // Used up before the reward is given, so a find that gives nothing is gone all the same.
    player.searchables.push_back({map, tile});
    if (kind == "gold") {
        do_reward(fighter(player), "gold", amount);
        distribute_gold_to_party(amount);
        talk("You found " + number_words(amount) + " gold!");
    } else if (kind == "key") {
        do_reward(fighter(player), "key", amount);
    } else if (kind == "monster") {
        const Json id = reward.value("id", Json(nullptr));
        if (id.is_string() && tables::monsters_by_id.count(id.get<std::string>()))
            do_reward(fighter(player), "monster", id);
    } else if (kind == "item") {
        const Json name = reward.value("name", Json(nullptr));
        if (!name.is_string()) return;
        if (Record entry = tables::find_item_by_name(name.get<std::string>()))
            reward_item(*entry, amount);
    }
}

}  // namespace gravindor
