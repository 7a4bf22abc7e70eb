// The static geometry of one map, built once from its data: ground by footstep terrain with water
// sunk below it and banks where water meets land, walls by name or building style with their tops,
// barrier tiles, a ceiling over rooms, and what stands at and beyond the map's edge (a ring of wall
// with gates and lintels and an apron of ground, the open edge, or the sea). The result is plain
// mesh data, one piece per texture; `batch` merges a map's pieces into one drawable per texture for
// the renderer, which uploads them and keeps the record of each map it has built.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "props/props.h"
#include "tables/tables.h"
#include "view3d/map_info.h"
#include "view3d/map_mesh.h"

namespace view3d {

// A tile's footstep list as the build reads it: every entry as text, and whether the entries are
// the sound names of the map's data (else one of the game's own lists).
struct FootSteps {
    bool from_data = false;
    std::vector<std::string> entries;
};

// What the build reads of the game. Unset until the game hands its globals over.
struct MapGame {
    std::function<std::optional<FootSteps>(const Json& loc, Tile c)> foot_list_at;
    std::vector<tables::FootstepSet> footstep_dicts;
};

// The running game's footstep lists (a map object's, found by its record) and footstep table.
MapGame game_map_game();

// One barrier tile as the barrier props are asked to draw it.
struct BarrierPiece {
    std::string style;
    int x = 0, y = 0;
    bool along_x = true;
    double ceiling = 3.4;
};

// One node of the map's tree: a mesh and the texture it is drawn with.
struct MapPiece {
    std::string texture;
    Mesh mesh;
};

struct MapGeometry {
    std::string name;  // "map " and the map's name
    std::unique_ptr<MapInfo> info;
    std::vector<MapPiece> pieces;  // in the order their nodes are made
    std::vector<BarrierPiece> barriers;
    // The ring's tiles that are not gates, in ring order: where the scenery stands the border's
    // peaks or trees. Empty for a map without a ring.
    std::vector<Tile> ring;
    // The barrier tiles' props (a Builder seeded 11), when the map has barriers.
    std::optional<props::Builder> barrier_props;
    int water = -1;  // the piece of the water inside the map, the one whose texture scrolls; -1 for none

    const MapPiece* piece(std::string_view mesh_name) const;
};

// Border text to the name the ring takes its texture and wall style from.
extern const std::vector<std::pair<std::string, std::string>> RING_STYLE;

// The texture laid on a footstep terrain in this map: rooms and caves have floors of their own.
std::string ground_texture_name(const MapInfo& info, std::string_view terrain);
// The texture of a room's inside walls and its vertical repeat (for wall_face's vscale).
std::pair<std::string, double> interior_style(const MapInfo& info);

// The renderer's map-geometry state: the game it reads and the terrain of each footstep list met.
class MapBuild {
  public:
    MapGame game;
    // One diagnostic line; the renderer's log adds its tag.
    std::function<void(const std::string&)> log = [](const std::string&) {};
    // Adds one barrier tile's boxes to the builder (style, tile, lengthwise along x, ceiling); the
    // barrier props install it. Unset, the pieces are only listed in the geometry.
    std::function<void(props::Builder& b, const std::string& style, int cx, int cy, bool along_x,
                       double ceiling)>
        add_barrier;
    // Terrain of each footstep list met, by the lists' entries; only grows.
    std::map<std::vector<std::string>, std::string> terrain_by_list;

    // "grasslands", "stone", "water", "forest", "snow", "wood", "sand" or "floor".
    std::string terrain_key(const Json& loc, int x, int y);
    // `loc` is the map's record; `exits` every exit of the game. Throws MapDataError for a map that
    // cannot be analysed; barrier failures are logged and the build goes on.
    MapGeometry build_map(const Json& loc, std::span<const PlacedExit> exits = {});

    // The piece "bridge" (wood): a deck over each bridge tile, with its edge and a parapet on every
    // side that faces water.
    void build_bridge(MapGeometry& g, const TileSet& bridges);
    void build_barriers(MapGeometry& g, double H);
    void build_border(MapGeometry& g, double H);
    void build_apron(MapGeometry& g);
    void build_open_edge(MapGeometry& g);
    void build_sea(MapGeometry& g);
};

// Every texture name the map's drawables take, in first-use order (the barrier props' by their
// materials): what the renderer paints on its workers before it makes the map's nodes.
std::vector<std::string> textures_of(const MapGeometry& g);

// The map's pieces merged for drawing: every piece of one texture in one mesh (named by the
// texture), in the order the textures first occur; the water inside the map stays a piece of its
// own, since only its texture scrolls. `water` is set to its index in the result.
std::vector<MapPiece> batch(const MapGeometry& g, int* water = nullptr);

}  // namespace view3d
