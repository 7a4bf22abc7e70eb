// Maps: building them from their entries, regions, walls, exits and the ground of a tile.

#include <algorithm>
#include <variant>

#include "audio/sounds.h"
#include "base/errlog.h"
#include "core/game_state.h"
#include "world/fixture_walls.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "world/world_objects_detail.h"
#include "tables/tables.h"

namespace gravindor {

using namespace world_detail;

namespace {

// Builds maps from JSON entries and answers what lies at a tile by reading the shared record
// afresh, so a change to the record shows in the next answer. load_maps gives all_maps and the map
// the same record, and build_map picks the class. A region or wall entry is an array of name,
// rectangle and optional options object; the helpers here take it apart and yield nothing when it
// is too short. Each map also holds as_loaded_, a separate copy that revert writes back.
const Json& list_or_empty(const Json* v) {
    static const Json empty = Json::array();
    return v && v->is_array() ? *v : empty;
}

// A region or wall entry's rectangle: its second element.
std::optional<Rect> rect_of_entry(const Json& entry) {
    if (!entry.is_array() || entry.size() < 2) return std::nullopt;
    return world_detail::try_rect(entry[1]);
}

const Json* options_of(const Json& entry) {
    if (!entry.is_array() || entry.size() < 3 || !entry[2].is_object()) return nullptr;
    return &entry[2];
}

std::string grid_entry_name(const Json& entry) {
    if (!entry.is_array() || entry.empty()) return {};
    return entry[0].is_string() ? entry[0].get<std::string>() : number_text(entry[0]);
}

bool is_hole(const Json* holes, Tile t) {
    for (const Json& h : list_or_empty(holes))
        if (world_detail::try_tile(h) == t) return true;
    return false;
}

// The path a loaded sound is filed under.
std::string path_of(const mixer::Sound& s) {
    if (const std::string* p = sounds::all_sfx.path_of(s)) return *p;
    return s.name();
}

}  // namespace

// With a truthy "outline" only the rectangle's border is solid. For [2, 6, 1, 4] the tiles with x
// 3 to 5 and y 2 to 3 are open, while (2, 3) is wall. A rectangle one or two tiles wide has no
// inside, so it stays solid throughout.
bool in_wall(Tile coords, const Json& wall) {
    auto r = rect_of_entry(wall);
    if (!r || !in_rect(coords, *r)) return false;
    const Json* options = options_of(wall);
    if (options) {
        auto outline = options->find("outline");
        if (outline != options->end() && py::truthy(*outline)) {
            const bool inside_x = (*r)[0] < coords[0] && coords[0] < (*r)[1];
            const bool inside_y = (*r)[2] < coords[1] && coords[1] < (*r)[3];
            if (inside_x && inside_y) return false;
        }
    }
    return true;
}

grid_map::grid_map(Record info_) : info(std::move(info_)) {
    if (!info || !info->is_object())
        throw WorldDataError("map entry is " + (info ? info->dump() : "missing") + ", expected an object");
    try {
        sync_walls(*info);
    } catch (const std::invalid_argument& e) {
        errlog::log(world_detail::kTag, "map \"" + name() + "\": fixture walls not rebuilt: " + e.what());
    }
    // Copied after sync_walls, so a later revert brings back the walls with the fixtures already
    // worked in.
    as_loaded_ = *info;
    // Registration comes last: a constructor that throws never gets its destructor run, so a map
    // listed earlier would leave a dangling pointer in world_list.
    world_list.add(this);
}

// Writes into the shared record rather than replacing it, so all_maps sees the reverted data too.
// Pointers obtained from find must not be kept across this call.
void grid_map::revert() {
    if (*info != as_loaded_) *info = as_loaded_;
}

// Makes the present record the state revert returns to, except that holes listed in `opened` are
// left out of the copy. With holes (3, 4) and (5, 5) and `opened` holding (3, 4), both stay open
// now, but after a revert only (5, 5) is.
void grid_map::keep_as_loaded(const std::vector<Tile>& opened) {
    as_loaded_ = *info;
    auto holes = as_loaded_.find("wall_holes");
    if (opened.empty() || holes == as_loaded_.end() || !holes->is_array()) return;
    Json kept = Json::array();
    for (const Json& h : *holes)
        if (std::find(opened.begin(), opened.end(), world_detail::try_tile(h)) == opened.end())
            kept.push_back(h);
    *holes = std::move(kept);
}

grid_map::~grid_map() {
    world_list.remove(this);
}

// The pointer leads into the live record and is null when the key is missing; a key holding JSON
// null still gives a pointer.
const Json* grid_map::find(std::string_view key) const {
    auto it = info->find(std::string(key));
    return it == info->end() ? nullptr : &*it;
}

// Unlike find, this adds a missing key, with a null value.
Json& grid_map::field(std::string_view key) {
    return (*info)[std::string(key)];
}

std::string grid_map::name() const {
    const Json* n = find("name");
    return n && n->is_string() ? n->get<std::string>() : std::string();
}

int grid_map::flag(std::string_view key) const {
    const Json* v = find(key);
    return v ? try_whole(*v).value_or(0) : 0;
}

// A map not in world_list gets the list's size, one past the last valid number, so check it before
// indexing with it.
int grid_map::number() const {
    return static_cast<int>(world_list.index_of(this).value_or(world_list.size()));
}

std::optional<std::string> grid_map::in_region() const {
    return region_at(player.coords);
}

// The first match in list order wins. A region whose "announce" is falsy is passed over, so a
// later region covering the same tile can still answer; without the key a region counts as
// announced.
std::optional<std::string> grid_map::region_at(Tile at) const {
    for (const Json& region : list_or_empty(find("regions"))) {
        const Json* options = options_of(region);
        if (options) {
            auto announce = options->find("announce");
            if (announce != options->end() && !py::truthy(*announce)) continue;
        }
        auto r = rect_of_entry(region);
        if (r && in_rect(at, *r)) return grid_entry_name(region);
    }
    return std::nullopt;
}

// Names only the first solid wall on the tile the hero faces, through `talker` or, when that is
// empty, fasttalk. False means nothing was said, which is also the answer whenever the cues are
// switched off.
bool grid_map::wall_talk(const std::function<void(const std::string&)>& talker) const {
    if (!setup.blind_nav_cues) return false;
    const Tile ahead = player.facing_coords();
    const Json* holes = player.location ? player.location->find("wall_holes") : nullptr;
    for (const Json& wall : list_or_empty(find("walls"))) {
        if (!in_wall(ahead, wall) || is_hole(holes, ahead)) continue;
        if (talker)
            talker(grid_entry_name(wall));
        else
            fasttalk(grid_entry_name(wall));
        return true;
    }
    return false;
}

bool grid_map::wall_check() const {
    // Holes are tested before the walls, so one hole opens its tile through all the walls that
    // overlap there.
    if (is_hole(find("wall_holes"), player.coords)) return false;
    for (const Json& wall : list_or_empty(find("walls")))
        if (in_wall(player.coords, wall)) return true;
    return false;
}

std::vector<exit*> grid_map::workout_exits() const {
    std::vector<exit*> out;
    for (item* x : item_list) {
        auto* e = dynamic_cast<exit*>(x);
        if (e && e->location == this && e->silent != 1 && !e->destroyed) out.push_back(e);
    }
    return out;
}

// A wall's name answers first. Otherwise the footstep sounds are settled from weakest to
// strongest: the map's own, footstep areas, regions, then swamp tiles; the result is looked up in
// the footstep table.
std::optional<std::string> grid_map::workout_terrain(Tile coordinates) const {
    for (const Json& wall : list_or_empty(find("walls")))
        if (in_wall(coordinates, wall)) return py::lower(grid_entry_name(wall));

    // Footsteps from the data name their sounds; only the built-in lists hold loaded sounds.
    std::variant<const Json*, const sounds::SoundList*> current = find("foot_sounds");
    for (const Json& area : list_or_empty(find("footstep_areas"))) {
        if (!area.is_object()) continue;
        auto where = area.find("coords");
        auto sounds = area.find("foot_sounds");
        if (where == area.end() || sounds == area.end()) continue;
        auto r = world_detail::try_rect(*where);
        // No break here: of overlapping areas the last one wins, unlike region_at. An area with an
        // empty list still replaces the map's sounds, and the ground then counts as basic.
        if (r && in_rect(coordinates, *r)) current = &*sounds;
    }
    for (const Json& region : list_or_empty(find("regions"))) {
        const Json* options = options_of(region);
        if (!options) continue;
        auto sounds = options->find("foot_sounds");
        // An empty list in a region is ignored, so what the map or an area chose stays in force.
        if (sounds == options->end() || !py::truthy(*sounds)) continue;
        auto r = rect_of_entry(region);
        if (r && in_rect(coordinates, *r)) current = &*sounds;
    }
    const std::string here = name();
    for (obstacle* swamp : all_swamps)
        if (swamp->location && swamp->location->name() == here && swamp->_c == coordinates)
            current = &sounds::foot_swamp;

    // Still holding JSON means no swamp matched. Sounds named by the data have no terrain word, so
    // the answer is nothing; an empty or missing list falls back to the basic footsteps.
    if (auto* names = std::get_if<const Json*>(&current)) {
        if (*names && py::truthy(**names)) return std::nullopt;
        current = &sounds::foot_basic;
    }
    const sounds::SoundList& sounds = *std::get<const sounds::SoundList*>(current);
    for (const tables::FootstepSet& set : tables::footstep_dicts) {
        // A set matches only with the same paths in the same order; the size test also keeps
        // set.sounds[i] within range.
        if (set.sounds.size() != sounds.size()) continue;
        bool same = true;
        for (std::size_t i = 0; same && i < sounds.size(); ++i) same = path_of(sounds[i]) == set.sounds[i];
        if (same) return set.terrain;
    }
    return std::nullopt;
}

// A missing record or one that is no object goes to grid_map, whose constructor throws
// WorldDataError. place owns the new map, so the reference holds until clear_world.
grid_map& build_map(Record info) {
    const Json* kind =
        info && info->is_object() && info->contains("overworld") ? &(*info)["overworld"] : nullptr;
    if (kind && !is_zero(*kind)) return place<overworld>(std::move(info));
    return place<grid_map>(std::move(info));
}

void revert_maps() {
    for (grid_map* loc : world_list) loc->revert();
}

// Appends to whatever is loaded already, so the positions logged below match the file only when
// world_list was empty beforehand. If an entry throws, the maps built before it stay.
void load_maps(const Json& worlds) {
    if (!worlds.is_array())
        throw WorldDataError(std::string("worlds.json is ") + worlds.type_name() +
                             ", expected a list of maps");
    for (const Json& entry : worlds) {
        Record shared = make_record(entry);
        all_maps.push_back(shared);
        build_map(shared);
    }
    // A save, an exit's arrival and the builder find a map by its name: of two maps of one name
    // only one is ever found that way, so each second one is named.
    for (std::size_t i = 0; i < world_list.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (world_list[j].name() == world_list[i].name()) {
                errlog::log(world_detail::kTag, "worlds.json /" + std::to_string(i) + ": map \"" +
                                                    world_list[i].name() + "\" has the name of worlds.json /" +
                                                    std::to_string(j) + "; a save finds only one of them");
                // One report per map, against the earliest namesake: with one name at 0, 3 and 5,
                // map 3 and map 5 are each reported against 0.
                break;
            }
}

}  // namespace gravindor
