// The maze generator of the builder's maze maker: one-tile corridors with one-tile walls between
// them over a rectangle of a map, joined so that the start always reaches the end, handed back as
// wall entries ready for a map's wall list. A seed makes a maze repeatable on every run.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/json.h"

namespace maze {

using Tile = std::array<int, 2>;

// A refusal of the arguments, with a message written for the builder to hear.
class ValueError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

struct Maze {
    Json walls = Json::array();  // [name, [x1, x2, y1, y2]] entries, by first row, then first column
    Tile start{0, 0}, end{0, 0};  // the ends actually used
    std::vector<Tile> route;      // the shortest way from start to end, both included
    int passages = 0;             // open tiles
    std::optional<Tile> door;     // the opening left in the frame, when one was asked for
};

// bounds: [xmin, xmax, ymin, ymax], inclusive. loops: the share of dead ends opened into loops
// (0 gives one route only). border: keep the outer ring solid. No seed: a fresh maze every time.
// door, with border: the frame keeps one opening into the maze, the one nearest this tile.
Maze generate_maze(const std::array<double, 4>& bounds, Tile start, Tile end,
                   std::optional<std::int64_t> seed = std::nullopt, const std::string& wall_name = "hedge",
                   double loops = 0.0, bool border = false, std::optional<Tile> door = std::nullopt);

}  // namespace maze
