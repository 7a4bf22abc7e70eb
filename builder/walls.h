// The builder's walls, regions and mazes of a map: the "Walls and regions" page with its corner
// walks, a region's footsteps and announcement, the old footstep areas turned into regions, wall
// names and descriptions, solid and outline walls, the merging of flat walls into outlines, mazes
// made and removed as a whole, talk-across barriers and a wall's look. A wall entry is
// [name, [x1, x2, y1, y2], options] and a region entry the same; the options record is there only
// while it holds something. Main thread only; the map's lists are edited in place.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "builder/builder.h"

namespace builder {

// ---- Regions

// A surface key of the footstep table, or nothing when backed out of.
std::optional<std::string> pick_surface(const std::string& prompt,
                                        const std::optional<std::string>& current = std::nullopt);
// The entry's options record, added empty when it has none.
Json& region_opts(Json& region);
std::string region_text(const Json& region);
// Drops the options record when it holds only what a region has anyway.
void clean_opts(Json& region);
void set_region_surface(Json& region);
void set_region_announce(Json& region);
// Turns the map's old footstep areas into unannounced regions with footsteps; how many there were.
int merge_patches(grid_map& loc);

// ---- Wall names, descriptions and the outline flag

// This map's wall names, then every wall and region name in the world, most used first (repeats
// left in); never the walls that furniture makes.
std::vector<std::string> wall_name_presets(const grid_map& loc);
// With `kept`, as a dialog's step asked again, a region's name is asked with `current` kept on an
// empty Enter.
std::optional<std::string> pick_shape_name(const std::string& kind, const grid_map& loc,
                                           const std::optional<std::string>& current = std::nullopt,
                                           bool kept = false);
bool is_outline(const Json& wall);
std::string wall_text(const Json& wall);
void toggle_outline(Json& wall);

// ---- Outlines made of flat walls

using TileSet = std::set<std::pair<int, int>>;
TileSet outline_tiles(const Rect& r);
bool wall_tiles_on_outline(const Rect& b, const Rect& r);
struct FoundOutline {
    std::string name;
    Rect rect;
    std::vector<std::size_t> members;  // positions in the map's walls, in list order
};
std::vector<FoundOutline> find_outlines(const grid_map& loc);
void merge_outlines(grid_map& loc);

// ---- Mazes

bool is_maze_wall(const Json& wall);
std::vector<std::string> maze_labels(const grid_map& loc);
std::string next_maze_label(const grid_map& loc);
// A maze's start and end at opposite corners of its area: bottom left to top right, or top left
// to bottom right.
std::pair<Tile, Tile> maze_corners(const Rect& bounds, bool from_top_left);
bool add_maze(grid_map& loc);
void remove_maze(grid_map& loc);

// ---- Talk-across barriers and looks

std::string barrier_text(const Json& value);
// A barrier style key, the empty text for none, or nothing when backed out of.
std::optional<std::string> barrier_menu(const Json& current);
void pick_barrier(Json& d);
void set_wall_barrier(grid_map& loc, Json& wall);
void set_wall_style(grid_map& loc, Json& wall);

// ---- The page

Json& shape_list(grid_map& loc, const std::string& kind);
bool shapes_menu(grid_map& loc);
bool add_shape(const std::string& kind, grid_map& loc);
bool shape_actions(grid_map& loc, const std::string& kind, Json& entry);

}  // namespace builder
