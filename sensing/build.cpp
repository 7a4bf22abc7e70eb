// Building every world object from the data at start-up, the swamp tiles among them, and opening
// the walls where things stand.

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>

#include "audio/assets.h"
#include "base/errlog.h"
#include "base/state_record.h"
#include "npcs/npc.h"
#include "sensing/sensing.h"
#include "sensing/sensing_detail.h"
#include "tables/tables.h"
#include "world/world_lists.h"
#include "world_sound/world_sound.h"

namespace gravindor {

using namespace sensing_detail;

std::vector<SwampArea> swamp_list;
std::vector<SwampHole> swamp_holes;

void clear_swamp_tables() {
    swamp_list.clear();
    swamp_holes.clear();
}

namespace {

void open_wall_at(item& x) {
    if (!x.location) return;
    const Tile t = x.coords();
    if (is_wall_hole(*x.location, t)) return;
    Json& holes = x.location->field("wall_holes");
    if (!holes.is_array()) holes = Json::array();
    holes.push_back({t[0], t[1]});
}

// The chests of the last export; none until the builder exports, when the archive's are read.
std::optional<Json> exported_chests;
bool placed_since_start = false;

tables::Table records_of(const Json& list) {
    tables::Table out;
    if (list.is_array())
        for (const Json& d : list) out.push_back(std::make_shared<Json>(d));
    return out;
}

// A whole number of a record as the data writes it, never wrapped to fit.
std::optional<double> number_in(const Json& v) {
    if (!v.is_number() || v.is_boolean()) return std::nullopt;
    return std::trunc(v.get<double>());
}

// The map a record's map number names and the tiles it runs over; nothing when the number names
// no map, or the map has no reach, which the record's own reading or the map's reports.
std::optional<std::pair<const grid_map*, Rect>> reach_of_map(const Json& number) {
    const std::optional<double> map = number_in(number);
    if (!map || *map < 0 || *map >= static_cast<double>(world_list.size())) return std::nullopt;
    const grid_map& loc = world_list[static_cast<std::size_t>(*map)];
    const Json* c = loc.find("coords");
    const std::optional<Rect> reach = c ? try_rect(*c) : std::nullopt;
    if (!reach) return std::nullopt;
    return std::make_pair(&loc, *reach);
}

std::string map_runs(const Rect& b) {
    return "x " + std::to_string(b[0]) + " to " + std::to_string(b[1]) + ", y " + std::to_string(b[2]) +
           " to " + std::to_string(b[3]);
}

std::string thing_named(std::string_view kind, const Json& d) {
    const Json name = d.value("name", Json());
    const Json id = d.value("id", Json());
    return std::string(kind) + " " + (id.is_null() ? std::string() : id.dump() + " ") +
           (name.is_string() ? "(" + name.get<std::string>() + ") " : std::string());
}

// A thing stands on a tile of its map, or an exit one tile past its edge, where walking off the
// edge reaches it. One anywhere else is named in the errors log and left out: no walk, look or
// sound of the game reaches a tile its map does not have. A record that names no map or no
// position is left to the thing's own reading, which says what is wrong with it.
bool on_its_map(std::string_view kind, const Json& d, bool past_edge) {
    if (!d.is_object()) return true;
    const auto world = d.find("world");
    const auto coords = d.find("coords");
    // A map number past the world's maps (a map removed, a number mistyped) leaves the thing on no
    // map at all: named and left out, like a thing off its map, so the game still starts.
    if (world != d.end()) {
        const std::optional<double> map = number_in(*world);
        if (map && (*map < 0 || *map >= static_cast<double>(world_list.size()))) {
            errlog::log(kTag, thing_named(kind, d) + "is on map " + world->dump() +
                                  ", which the world does not have (its maps are 0 to " +
                                  std::to_string(static_cast<long>(world_list.size()) - 1) + "); left out");
            return false;
        }
    }
    if (world == d.end() || coords == d.end() || !coords->is_array() || coords->size() < 2) return true;
    const std::optional<double> x = number_in((*coords)[0]);
    const std::optional<double> y = number_in((*coords)[1]);
    const auto reach = reach_of_map(*world);
    if (!x || !y || !reach) return true;
    const Rect b = reach->second;
    const int slack = past_edge ? 1 : 0;
    if (*x >= b[0] - slack && *x <= b[1] + slack && *y >= b[2] - slack && *y <= b[3] + slack) return true;
    errlog::log(kTag, thing_named(kind, d) + "at " + coords->dump() + " is outside " + reach->first->name() +
                          ", which runs " + map_runs(b) + "; left out");
    return false;
}

// An exit's arrival is held to its destination as a thing's position is to its map: the hero it
// put off the map's tiles would stand where no key moves him. Record `index` of exits.json.
bool arrives_on_its_map(const Json& d, std::size_t index) {
    if (!d.is_object()) return true;
    const auto dest = d.find("dest");
    if (dest == d.end()) return true;
    const auto reach = reach_of_map(*dest);
    if (!reach) return true;
    const Rect b = reach->second;
    std::string off;
    for (const auto& [key, low, high] : {std::tuple{"dx", b[0], b[1]}, std::tuple{"dy", b[2], b[3]}}) {
        const auto v = d.find(key);
        const std::optional<double> n = v == d.end() ? std::nullopt : number_in(*v);
        // A missing or wrong kind of value is the exit's own reading's to report.
        if (!n || (*n >= low && *n <= high)) continue;
        off += std::string(off.empty() ? "" : ", ") + "\"" + key + "\" is " + v->dump() + ", expected " +
               std::to_string(low) + " to " + std::to_string(high);
    }
    if (off.empty()) return true;
    errlog::log(kTag, "exits.json /" + std::to_string(index) + ": " + thing_named("exit", d) +
                          "arrives off " + reach->first->name() + ": " + off + " (the map runs " +
                          map_runs(b) + "); left out");
    return false;
}

// A save keeps one record for each id, so two people of one id come back from it as one: each
// second one is named, with the first.
void name_people_sharing_an_id(const tables::Table& people) {
    std::vector<std::pair<std::string, std::size_t>> seen;
    for (std::size_t i = 0; i < people.size(); ++i) {
        const Json& d = *people[i];
        if (!d.is_object() || !d.contains("id")) continue;
        const std::string id = d["id"].dump();
        const auto first = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == id; });
        if (first == seen.end()) {
            seen.emplace_back(id, i);
            continue;
        }
        std::string other = thing_named("npc", *people[first->second]);
        other.pop_back();
        errlog::log(kTag, "npcs.json /" + std::to_string(i) + ": " + thing_named("npc", d) +
                              "has the id of npcs.json /" + std::to_string(first->second) + ", " + other +
                              "; a save keeps one record for both");
    }
}

}  // namespace

void take_exported_world(const std::vector<std::pair<std::string, Json>>& files) {
    for (const auto& [name, content] : files) {
        if (name == "npcs.json") tables::npc_dicts = records_of(content);
        if (name == "obstacles.json") tables::obstacles_dicts = records_of(content);
        if (name == "exits.json") tables::exit_dicts = records_of(content);
        if (name == "chests.json") exported_chests = content;
    }
}

bool world_placed() {
    return placed_since_start;
}

void forget_placed_world() {
    placed_since_start = false;
    exported_chests.reset();
}

void pop_game() {
    placed_since_start = true;
    upgrade_npcs(tables::npc_dicts);
    name_people_sharing_an_id(tables::npc_dicts);
    for (const Record& d : tables::npc_dicts)
        if (on_its_map("npc", *d, false)) place<npc>(d);
    for (const Record& d : tables::treasures_dicts)
        if (on_its_map("treasure", *d, false)) place<treasure>(d);
    for (const Record& d : tables::obstacles_dicts)
        if (on_its_map("obstacle", *d, false)) place<obstacle>(d);
    // Read afresh here rather than kept in a table: only the world building needs the chests.
    const Json chests = exported_chests ? *exported_chests : assets::load_json("chests.json");
    if (!chests.is_array())
        throw WorldDataError("chests.json is " + std::string(chests.type_name()) + ", expected a list");
    chest::prepare_sounds(chests);
    for (const Json& d : chests)
        if (on_its_map("chest", d, false)) place<chest>(std::make_shared<Json>(d));
    for (std::size_t i = 0; i < tables::exit_dicts.size(); ++i) {
        const Record& d = tables::exit_dicts[i];
        if (on_its_map("exit", *d, true) && arrives_on_its_map(*d, i)) place<exit>(d);
    }
    make_swamps();
    // No wall of any map stays closed where a world object stands.
    std::vector<item*> all(item_list.begin(), item_list.end());
    for (item* x : all) open_wall_at(*x);
}

void make_swamps() {
    for (const SwampArea& area : swamp_list) {
        for (const Tile& t : rect_coords(area.rect)) {
            auto d = std::make_shared<Json>(Json::object());
            // Nameless: never read out. The obstacle record takes text, so none becomes the empty text.
            (*d)["name"] = "";
            (*d)["world"] = area.map;
            (*d)["coords"] = {t[0], t[1]};
            (*d)["type"] = "swamp";
            (*d)["msg"] = nullptr;
            (*d)["destroy_msg"] = nullptr;
            (*d)["passable"] = 1;
            obstacle& o = place<obstacle>(d);
            o.range = 2;
            o.sound_time = {0, 1.5};
            all_swamps.add(&o);
        }
    }
    std::vector<obstacle*> gone;
    for (obstacle* o : all_swamps) {
        const int m = o->location ? item::workout_map2(o->location->name()) : -1;
        for (const SwampHole& h : swamp_holes)
            if (h.map == m && o->coords() == h.tile) {
                gone.push_back(o);
                break;
            }
    }
    for (obstacle* o : gone) {
        all_swamps.remove(o);
        o->do_destroy();
    }
}

std::vector<Tile> rect_coords(Rect c) {
    std::vector<Tile> out;
    for (int x = c[0]; x <= c[1]; ++x)
        for (int y = c[2]; y <= c[3]; ++y) out.push_back({x, y});
    return out;
}

}  // namespace gravindor

namespace gravindor {
namespace {
const state_record::Register sensing_build_process_state =
    GRAVINDOR_STATE("gravindor::(anonymous namespace)::", Lasts::process, Stage::placed_world, [] { forget_placed_world(); }, exported_chests, placed_since_start);
const state_record::Register sensing_build_tables_state =
    GRAVINDOR_STATE("gravindor::", Lasts::process, Stage::data, [] { clear_swamp_tables(); }, swamp_list, swamp_holes);
}  // namespace
}  // namespace gravindor
