// Footsteps and terrain: the footstep list under the hero, the step sound, and the ground's word.

#include <algorithm>
#include <unordered_map>

#include "audio/sounds.h"
#include "base/state_record.h"
#include "hero/hero.h"
#include "hero/hero_detail.h"
#include "world/maps.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "tables/tables.h"

namespace gravindor {

using namespace hero_detail;

namespace {

// The built-in lists in the order of the terrain table, each standing for that entry's word.
struct BuiltIn {
    sounds::SoundList* list;
    const char* word;
};
const BuiltIn kBuiltIns[] = {
    {&sounds::foot_grass, "grasslands"}, {&sounds::foot_stone, "stone"}, {&sounds::foot_water, "water"},
    {&sounds::foot_forest, "forest"},    {&sounds::foot_snow, "snow"},   {&sounds::foot_wood, "wood"},
    {&sounds::foot_basic, "floor"},      {&sounds::foot_sand, "sand"},
};

bool swamp_here(const hero& h) {
    for (obstacle* swamp : all_swamps) {
        if (!swamp->location) continue;
        if (item::workout_map2(swamp->location->name()) == h.map && swamp->_c == h.coords) return true;
    }
    return false;
}

// How far each footstep list has been walked in this game. The maps' own lists are the map's data,
// which the builder writes out again as it stands, and the built-in lists are the sound library's,
// loaded once for the process: the steps keep their place here and reorder neither, so a new game
// walks every list from its first sound again, as a fresh start does.
std::unordered_map<const void*, std::size_t> g_list_places;

Json* sounds_of(Json& holder) {
    if (!holder.is_object()) return nullptr;
    auto it = holder.find("foot_sounds");
    return it == holder.end() ? nullptr : &*it;
}

}  // namespace

bool FootList::empty() const {
    if (auto* names = std::get_if<Json*>(&list)) return !*names || !(*names)->is_array() || (*names)->empty();
    auto* sounds = std::get<std::vector<mixer::Sound>*>(list);
    return !sounds || sounds->empty();
}

void FootList::play_next() const {
    if (empty()) return;
    if (auto* names = std::get_if<Json*>(&list)) {
        const Json& l = **names;
        std::size_t& place = g_list_places[&l];
        const Json& next = l[place % l.size()];
        place = (place + 1) % l.size();
        if (next.is_string()) sounds::sound_play(next.get<std::string>(), 0.5, 0.5);
        return;
    }
    const auto& sounds = *std::get<std::vector<mixer::Sound>*>(list);
    std::size_t& place = g_list_places[&sounds];
    const mixer::Sound& next = sounds[place % sounds.size()];
    place = (place + 1) % sounds.size();
    sounds::sound_play(next, 0.5, 0.5);
}

void forget_footstep_places() {
    g_list_places.clear();
}

FootList hero::get_foot_list() const {
    FootList out{static_cast<Json*>(nullptr)};
    if (location && location->info && location->info->is_object()) {
        Json& info = *location->info;
        if (Json* own = sounds_of(info)) out.list = own;
        auto areas = info.find("footstep_areas");
        if (areas != info.end() && areas->is_array()) {
            for (Json& area : *areas) {
                Json* sounds = sounds_of(area);
                auto r = entry_rect(area);
                if (sounds && r && in_rect(coords, *r)) out.list = sounds;
            }
        }
        auto regions = info.find("regions");
        if (regions != info.end() && regions->is_array()) {
            for (Json& region : *regions) {
                if (!region.is_array() || region.size() < 3) continue;
                Json* sounds = sounds_of(region[2]);
                if (!sounds || !sounds->is_array() || sounds->empty()) continue;
                auto r = entry_rect(region);
                if (r && in_rect(coords, *r)) out.list = sounds;
            }
        }
    }
    if (swamp_here(*this)) out.list = &sounds::foot_swamp;
    if (out.empty()) out.list = &sounds::foot_basic;
    return out;
}

void hero::workout_footsteps() {
    FootList steps = frog != 0 ? FootList{&sounds::foot_frog} : get_foot_list();
    steps.play_next();
}

std::optional<std::string> hero::get_terrain() const {
    const FootList steps = get_foot_list();
    if (swamp_here(*this)) return "swamp";
    // A gap left in a wall (a bridge over the river, a doorway) is walked through, not the wall.
    if (in_map) {
        if (const Json* wall = wall_at(location, coords); wall && !is_hole(location, coords))
            return entry_name(*wall);
    }
    // Footsteps the map names by their sound files tell their ground as the built-in lists do.
    if (auto* names = std::get_if<Json*>(&steps.list); names && *names && (*names)->is_array()) {
        std::vector<std::string> files;
        for (const Json& n : **names)
            if (n.is_string()) files.push_back(n.get<std::string>());
        for (const tables::FootstepSet& set : tables::footstep_dicts)
            if (set.sounds == files) return set.terrain;
    }
    if (auto* sounds = std::get_if<std::vector<mixer::Sound>*>(&steps.list)) {
        for (std::size_t i = 0; i < std::size(kBuiltIns); ++i) {
            if (kBuiltIns[i].list != *sounds) continue;
            if (i < tables::footstep_dicts.size()) return tables::footstep_dicts[i].terrain;
            return std::string(kBuiltIns[i].word);
        }
    }
    return std::nullopt;
}

}  // namespace gravindor

namespace gravindor {
namespace {
const state_record::Register footsteps_game_state =
    GRAVINDOR_STATE("gravindor::(anonymous namespace)::", Lasts::game, Stage::worked_out, [] { forget_footstep_places(); }, g_list_places);
}  // namespace
}  // namespace gravindor
