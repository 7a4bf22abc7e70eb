// The working record from which one map's seasonal decorations are chosen: the map's geometry, the
// tiles that must stay clear, the tile tests, the spot finders and the placers that stand trees,
// menorahs, snow people, jack-o'-lanterns, ghosts and wall dressing on it. The decorations of a map
// make one plan per build and keep only its two lists.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/pyrandom.h"
#include "view3d/map_info.h"

namespace gravindor {
class grid_map;
}

namespace holiday {

using view3d::Tile;
using view3d::TileSet;

// Face letter to the step from a wall tile to the floor it faces, and back.
extern const std::vector<std::pair<std::string, Tile>> FACE_VEC;
Tile face_vec(const std::string& face);
std::string vec_face(Tile step);

struct WallFace {
    Tile wall;
    std::string face;
    Tile floor;
    bool operator==(const WallFace&) const = default;
};

// The seed of a map's plan: the low 24 bits of the CRC-32 of its name, the same in every run.
std::uint32_t plan_seed(const Json& loc);

class Plan {
  public:
    // `loc` is the map's world record; `map` the game's map built from it, whose things are kept
    // clear (null: a map without things). Throws for a map its analysis refuses.
    explicit Plan(const Json& loc, const gravindor::grid_map* map = nullptr);

    bool inside(Tile t) const;
    bool wall(Tile t) const;
    bool free(Tile t) const;
    bool passable(Tile t) const;
    bool blocks_nothing(Tile t) const;
    std::string toward_room(Tile t) const;
    // A new seasonal fixture on t with `further` keys over the common ones; kept in `fix`. The
    // reference stays good for the plan's life.
    Json& stand(const std::string& kind, Tile t, const Json& further = Json::object());

    std::vector<Tile> corners();
    std::vector<Tile> beside_walls();
    std::vector<Tile> open_ground();
    std::vector<WallFace> wall_faces() const;

    const Json* loc;
    view3d::MapInfo info;
    pyrandom::PyRandom rng;
    std::string name;
    bool overworld = false;
    bool dungeon = false;
    std::deque<Json> fix;
    std::deque<Json> hang;
    TileSet taken;
    TileSet keep;
    std::vector<std::pair<std::string, std::array<int, 4>>> fix_rects;
    TileSet doors;
    TileSet near_door;
    TileSet hung;
    TileSet water;
    // The straight ways from where the hero arrives to the map's exits, and beside them, where
    // nothing solid may stand.
    TileSet ways;
};

// The placers, in the order the decorations of a map may call them.
std::optional<Json> _tree(Plan& plan, bool grand = false, std::optional<double> scale = std::nullopt);
std::vector<Json> _tops(Plan& plan, const std::string& kind, const Json& extra = Json::object());
void _wall_dress(Plan& plan, const std::string& m);
void _snow_people(Plan& plan);
void _pumpkins_outside(Plan& plan);
void _ghosts(Plan& plan, int count);

}  // namespace holiday
