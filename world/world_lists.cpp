#include "world/world_lists.h"

#include "world/maps.h"
#include "world/world_objects.h"

namespace gravindor {

// The lists come before the stores: objects still kept at exit leave the lists as they are
// destroyed, so the lists must outlive them.
Registry<grid_map> world_list;
Registry<item> item_list;
Registry<exit> all_exits;
Registry<obstacle> obstacles_list;
Registry<chest> chest_list;
Registry<obstacle> all_swamps;
Registry<npc> npc_list;
Registry<treasure> treasures_list;
std::vector<Record> all_maps;

namespace {

std::vector<std::unique_ptr<grid_map>> kept_maps;
std::vector<std::unique_ptr<item>> kept_things;
std::vector<std::unique_ptr<treasure>> kept_treasures;

}  // namespace

namespace detail {

void keep(std::unique_ptr<item> x) {
    kept_things.push_back(std::move(x));
}

void keep(std::unique_ptr<grid_map> x) {
    kept_maps.push_back(std::move(x));
}

void keep(std::unique_ptr<treasure> x) {
    kept_treasures.push_back(std::move(x));
}

}  // namespace detail

void clear_things() {
    // Newest first, so each list empties from its end.
    while (!kept_treasures.empty()) kept_treasures.pop_back();
    while (!kept_things.empty()) kept_things.pop_back();
}

void clear_world() {
    clear_things();
    while (!kept_maps.empty()) kept_maps.pop_back();
    all_maps.clear();
}

}  // namespace gravindor
