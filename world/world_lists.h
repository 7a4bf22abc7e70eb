// The world's registries: every map (its position in world_list is its map number), every thing
// placed on a map, and the lists of exits, chests, obstacles, swamp tiles, people and key items,
// each in the order the objects were built. Constructors register their object and destructors
// take it out again, so a list never holds an object that is gone; the stores here own what
// start-up, the world building and the map builder make. Everything on the main thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

namespace gravindor {

class grid_map;
class item;
class obstacle;
class chest;
class exit;
class npc;
class treasure;
class nav_beacon;

// An ordered list of objects owned elsewhere, each at most once.
template <class T>
class Registry {
  public:
    // Appends `x` unless it is in the list already; true when it was appended.
    bool add(T* x) {
        if (contains(x)) return false;
        items_.push_back(x);
        return true;
    }
    // Objects that outlive the list at exit (static owners destroyed after it) leave it alone.
    ~Registry() { gone_ = true; }
    void remove(const T* x) {
        if (!gone_) std::erase(items_, x);
    }
    // Puts `x` at position `i` (the end when `i` is past it), taking it from where it stood.
    void insert(std::size_t i, T* x) {
        remove(x);
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(i, items_.size())), x);
    }
    bool contains(const T* x) const { return std::find(items_.begin(), items_.end(), x) != items_.end(); }
    std::optional<std::size_t> index_of(const T* x) const {
        auto it = std::find(items_.begin(), items_.end(), x);
        if (it == items_.end()) return std::nullopt;
        return static_cast<std::size_t>(it - items_.begin());
    }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T& operator[](std::size_t i) const { return *items_[i]; }
    // std::out_of_range naming the list when there is no such position.
    T& at(std::size_t i) const {
        if (i >= items_.size()) throw std::out_of_range("no entry " + std::to_string(i) + " in the list");
        return *items_[i];
    }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    void clear() { items_.clear(); }

  private:
    std::vector<T*> items_;
    bool gone_ = false;
};

extern Registry<grid_map> world_list;
extern Registry<item> item_list;
extern Registry<exit> all_exits;
extern Registry<obstacle> obstacles_list;
extern Registry<chest> chest_list;
extern Registry<obstacle> all_swamps;  // the swamp tiles the world building makes
extern Registry<npc> npc_list;         // the first one answers the first task's exit
extern Registry<treasure> treasures_list;

// The worlds.json entries in file order, each shared with the map built from it.
extern std::vector<Record> all_maps;

// Makes a T and keeps it for the rest of the run (or until clear_world); its constructor has
// registered it. T is a map, a placed thing or a key item.
template <class T, class... Args>
T& place(Args&&... args);

// The bg_music of a map, when it is a text.
std::optional<std::string> map_music(const grid_map* loc);
// The name of every map that is not a dungeon, each once, in map-number order.
std::vector<std::string> non_dungeon_map_names();
// Every object place() made is destroyed (and so leaves every list), maps last; all_maps empties.
void clear_world();
// Every placed thing and key item is destroyed; the maps stay.
void clear_things();
// The world's things of one game: what points at them (the target, the sounds following them),
// the things themselves and the fixtures made from the maps go, and every placed thing is made
// again from its data record, as a new game has them (when the world was placed at all); the maps'
// walls then take their solid fixtures, the season's among them.
void reset_world();
// Every map's walls made again from its solid fixtures as they stand now, the season's trees and
// menorahs among them; a map whose walls cannot be read is logged and keeps its old ones.
void sync_all_fixture_walls();

namespace detail {
void keep(std::unique_ptr<item> x);
void keep(std::unique_ptr<grid_map> x);
void keep(std::unique_ptr<treasure> x);
}  // namespace detail

template <class T, class... Args>
T& place(Args&&... args) {
    auto made = std::make_unique<T>(std::forward<Args>(args)...);
    T& out = *made;
    detail::keep(std::move(made));
    return out;
}

}  // namespace gravindor
