// The table of the kinds of assets the builder places as live objects of the game (chests, exits,
// people, obstacles): each kind's words, its live lists, its maker, its editor, its one-line summary
// and its export file. The place menu, the assets page, the registry, the export and the mazes read it.

#include "builder/builder.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "npcs/npc.h"
#include "base/pyrules.h"

namespace builder {

using gravindor::chest;
using gravindor::npc;
using gravindor::obstacle;
using ListPlace = std::pair<std::size_t, std::optional<std::size_t>>;

namespace {

// The class of object a live list holds.
template <class T>
T listed_type(const gravindor::Registry<T>&);
template <auto& List>
using Listed = decltype(listed_type(List));

template <auto& List>
std::vector<item*> live_of() {
    return std::vector<item*>(List.begin(), List.end());
}

template <auto& List>
bool listed_in(const item* obj) {
    using T = Listed<List>;
    const T* typed = dynamic_cast<const T*>(obj);
    return typed && List.contains(typed);
}

template <auto& List>
ListPlace place_in(const item& obj) {
    const std::vector<item*> before = live_of<List>();
    return {static_cast<std::size_t>(std::find(before.begin(), before.end(), &obj) - before.begin()),
            std::nullopt};
}

template <auto& List>
void unlist_from(item& obj) {
    using T = Listed<List>;
    List.remove(dynamic_cast<T*>(&obj));
}

template <auto& List>
void relist_in(item& made, ListPlace place) {
    using T = Listed<List>;
    List.insert(place.first, dynamic_cast<T*>(&made));
}

// People stand in three lists; the roster keeps the world's order of people, which the export writes.
ListPlace person_place(const item& obj) {
    ListPlace place = place_in<gravindor::npc_list>(obj);
    place.second = gravindor::all_npcs.index_of(dynamic_cast<const npc*>(&obj));
    return place;
}

void unlist_person(item& obj) {
    // Out of the roster too: the presence check walks it and would bring a deleted person back.
    npc* person = dynamic_cast<npc*>(&obj);
    gravindor::npc_list.remove(person);
    gravindor::all_npcs.remove(person);
    gravindor::chatty_list.remove(person);
}

void relist_person(item& made, ListPlace place) {
    npc* person = dynamic_cast<npc*>(&made);
    gravindor::npc_list.insert(place.first, person);
    if (place.second) gravindor::all_npcs.insert(*place.second, person);
}

void new_chest(Json& d) {
    d["small_key"] = false;
    d["type"] = Json::array();
    d["pickable"] = true;
}

void new_exit(Json& d) {
    for (const char* key : {"dest", "dx", "dy"}) d[key] = nullptr;
    d["lock_msg"] = "";
    d["msg"] = "";
    d["small_key"] = false;
    d["type"] = Json::array();
    d["pickable"] = true;
    d["open_time"] = nullptr;
    d["close_time"] = nullptr;
    d["close_msg"] = "";
}

void new_person(Json& d) {
    d["types"] = {"chatty"};
    d["talk"] = Json::array();
    d["inv"] = nullptr;
}

void new_obstacle(Json& d) {
    d["type"] = "sign";
    d["msg"] = "";
    d["destroy_msg"] = "It cannot be destroyed.";
    d["passable"] = 0;
    d["destroy_key"] = nullptr;
}

std::string chest_summary(const Json& d) {
    return "Contains " + chest_contents_text(d.value("type", Json::array())) +
           (py::truthy(d.value("small_key", Json(false))) ? ", locked." : ", unlocked.");
}

std::string exit_summary(const Json& d) {
    std::string dest = "nowhere";
    if (const std::optional<std::int64_t> n = py::int_of(d.value("dest", Json())))
        if (*n >= 0 && static_cast<std::size_t>(*n) < gravindor::world_list.size())
            dest = gravindor::world_list[static_cast<std::size_t>(*n)].name();
    return "Leads to " + dest + " at " + number_text(d.value("dx", Json())) + ", " +
           number_text(d.value("dy", Json())) + ", " + hours_text(d) + ".";
}

std::string person_summary(const Json& d) {
    const Json talk = d.value("talk", Json::array());
    return role_name(role_of(d)) + ", " + counted(talk.is_array() ? talk.size() : 0, "line", "lines") +
           " of dialogue.";
}

std::string obstacle_summary(const Json& d) {
    return "A " + number_text(d.value("type", Json(""))) +
           (py::truthy(d.value("passable", Json(0))) ? ", passable." : ", solid.");
}

template <auto& List>
Json records_in() {
    Json out = Json::array();
    for (const auto* x : List)
        if (x->dict) out.push_back(*x->dict);
    return out;
}

Json exported_exits() {
    Json out = Json::array();
    for (const gravindor::exit* e : gravindor::all_exits) out.push_back(exit_for_export(*e));
    return out;
}

Json exported_obstacles() {
    Json out = Json::array();
    for (const obstacle* o : gravindor::obstacles_list)
        // The swamp tiles are made in code at every start; written out, they would double each time.
        if (!gravindor::all_swamps.contains(o)) out.push_back(obstacle_for_export(*o));
    return out;
}

}  // namespace

constinit const std::array<AssetKind, 4> ASSET_KINDS = {{
    {"chest", "Chest", "Chests", "A chest here", CHEST_NAMES[0], "chests.json", new_chest,
     live_of<gravindor::chest_list>, listed_in<gravindor::chest_list>, place_in<gravindor::chest_list>,
     unlist_from<gravindor::chest_list>, relist_in<gravindor::chest_list>,
     [](const gravindor::BuilderKit& kit, Record d) -> item& { return kit.chest(std::move(d)); },
     [](const Json& d, item* r) { return edit_chest(d, r); }, chest_summary,
     records_in<gravindor::chest_list>},
    {"exit", "Exit", "Exits", "An exit here", "A door", "exits.json", new_exit, live_of<gravindor::all_exits>,
     listed_in<gravindor::all_exits>, place_in<gravindor::all_exits>, unlist_from<gravindor::all_exits>,
     relist_in<gravindor::all_exits>,
     [](const gravindor::BuilderKit& kit, Record d) -> item& { return kit.exit_class(std::move(d)); },
     [](const Json& d, item* r) { return edit_exit(d, r); }, exit_summary, exported_exits},
    // Every person of the world is exported, present now or not; deleting one takes it out of the roster.
    {"npc", "NPC", "NPCs", "An NPC here", "A villager", "npcs.json", new_person, live_of<gravindor::npc_list>,
     listed_in<gravindor::npc_list>, person_place, unlist_person, relist_person,
     [](const gravindor::BuilderKit& kit, Record d) -> item& { return kit.npc(std::move(d)); },
     [](const Json& d, item* r) { return edit_npc(d, r); }, person_summary, records_in<gravindor::all_npcs>},
    {"obstacle", "Obstacle", "Obstacles", "An obstacle here", "A sign", "obstacles.json", new_obstacle,
     live_of<gravindor::obstacles_list>, listed_in<gravindor::obstacles_list>,
     place_in<gravindor::obstacles_list>, unlist_from<gravindor::obstacles_list>,
     relist_in<gravindor::obstacles_list>,
     [](const gravindor::BuilderKit& kit, Record d) -> item& { return kit.obstacle(std::move(d)); },
     [](const Json& d, item* r) { return edit_obstacle(d, r); }, obstacle_summary, exported_obstacles},
}};

const std::array<std::string_view, 4> KINDS = [] {
    std::array<std::string_view, 4> out;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = ASSET_KINDS[i].key;
    return out;
}();

const AssetKind& asset_kind(std::string_view key) {
    for (const AssetKind& k : ASSET_KINDS)
        if (k.key == key) return k;
    throw std::out_of_range("no asset kind '" + std::string(key) + "'");
}

const AssetKind* asset_kind_of(const item* obj) {
    for (const AssetKind& k : ASSET_KINDS)
        if (k.holds(obj)) return &k;
    return nullptr;
}

}  // namespace builder
