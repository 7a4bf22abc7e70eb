// Reading map records for the sensing code: a map's lists, its bounds, wall entries and tiles as
// the data writes them. Only the sensing/ sources include it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "world/maps.h"

namespace gravindor::sensing_detail {

inline constexpr std::string_view kTag = "sensing";

// The map's field when it is a list, else an empty list.
const Json& list_field(const grid_map& loc, std::string_view key);
// Four numbers, each cut toward zero; std::invalid_argument for anything else.
Rect rect_of(const Json& v);
std::optional<Rect> try_rect(const Json& v);
// The first two numbers, cut toward zero; std::invalid_argument for anything else.
Tile tile_of(const Json& v);
std::optional<Tile> try_tile(const Json& v);
// The map's own rectangle [xmin, xmax, ymin, ymax].
Rect map_bounds(const grid_map& loc);
// A wall entry's name as text and its options (null when it has none).
std::string wall_name(const Json& wall);
const Json* wall_options(const Json& wall);
// The option is present and true.
bool option_true(const Json* options, std::string_view key);
// The step of a heading word, (0, 1) for any other word.
Tile facing_step(std::string_view facing);

}  // namespace gravindor::sensing_detail
