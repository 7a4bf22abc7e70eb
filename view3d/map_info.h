// What a map is made of, worked out once from its world-data record: bounds, what kind of place it is
// (indoor, forest, cave, sea), its ceiling, and which tiles hold walls, water, barriers, wall holes
// and gates. The 3D map build keeps one per map; the camera, view reports, fixture facing, scenery,
// combat arena and holiday decorations look tiles up in it instead of walking the map data again.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/json.h"

namespace view3d {

struct Tile {
    int x = 0;
    int y = 0;
    auto operator<=>(const Tile&) const = default;
};

struct TileHash {
    size_t operator()(const Tile& t) const noexcept {
        const auto packed =
            (static_cast<unsigned long long>(static_cast<unsigned>(t.x)) << 32) | static_cast<unsigned>(t.y);
        return std::hash<unsigned long long>()(packed);
    }
};

using TileSet = std::unordered_set<Tile, TileHash>;

// Tile to value with constant-time lookup that walks in the order the tiles were added: the scenery
// draws seeded random numbers while it walks the solid tiles, so that order is part of what is drawn.
template <class V>
class TileMap {
  public:
    using Entry = std::pair<Tile, V>;

    // Adds the tile at the end; a tile already present keeps its value and place.
    bool add(Tile t, V value) {
        if (index_.contains(t)) return false;
        index_.emplace(t, entries_.size());
        entries_.emplace_back(t, std::move(value));
        return true;
    }
    const V* find(Tile t) const {
        auto it = index_.find(t);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool contains(Tile t) const { return index_.contains(t); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    std::vector<Entry> entries_;
    std::unordered_map<Tile, size_t, TileHash> index_;
};

// Border texts of an enclosed map, and words in a map's name that make it a room.
extern const std::array<std::string_view, 3> INDOOR_BORDERS;
extern const std::array<std::string_view, 15> ROOM_KEYWORDS;

// A map record that cannot be analysed; the message names the map, the field and the bad value.
struct MapDataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An exit as the game has placed it: the map record it stands on (compared by identity) and its
// tile, as its coords give it now.
struct PlacedExit {
    const Json* location = nullptr;
    Json coords;
};

struct MapInfo {
    // `loc` is the map's world-data record (every attribute of the map object is a key of it); it must
    // outlive the analysis. `exits` are every exit of the game; only those standing on `loc` count.
    // Throws MapDataError for a malformed map (coords, walls, wall holes, options, exit tiles).
    explicit MapInfo(const Json& loc, std::span<const PlacedExit> exits = {});

    const Json* loc;
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;  // west, east, south, north bound, inclusive
    std::string border;                  // lower case; "" for none
    bool indoor = false;
    bool forest = false;
    bool cave = false;
    bool sea = false;
    double ceiling_h = 4.2;
    // What is overhead, decided once for the words and the picture alike: the ceiling's texture
    // ("" where the place is open to the sky), and the sentence a look up says of it.
    std::string ceiling;
    std::string ceiling_words;
    // The tiles of each region whose options give a ceiling text of its own (a gatehouse under the
    // castle's roof, a tent in a town), to that text; the first region listed wins a tile.
    TileMap<std::string> own_ceilings;
    TileSet holes;
    TileMap<std::string> walls;                   // tile to wall key, the first wall listed wins a tile
    TileMap<std::string> barrier;                 // tile to "bars", "counter", "table" or "window"
    TileMap<std::string> solid;                   // the walls that are neither holes nor water
    TileSet bays;                                 // the wall tiles that are water
    TileSet gates;                                // this map's exits outside the bounds
    TileSet exit_tiles;                           // the tiles of every exit of this map, gates included
    TileMap<std::optional<std::string>> terrain;  // filled by the map build, empty here
    // On a map open to the sky, the floor inside each building or tent walled round on it, to the
    // height of its ceiling (its walls' top): a room, out of the weather.
    TileMap<double> rooms;
};

// Whether a tile of water kept open as a way across is a bridge: the ground heard there (`under`,
// the tile's footstep terrain) is built, wood or stone. Anywhere else such a way is a ford, the
// water itself.
bool bridged(const MapInfo& info, const Tile& t, std::string_view under);
// The texture a bridge's deck is drawn in, whatever it is built of.
inline constexpr std::string_view BRIDGE_TEXTURE = "wood";

}  // namespace view3d
