/*
 * Carves a maze on a coarse grid of cells two tiles apart, so that the tile between two
 * neighbouring cells is either wall or passage. generate_maze settles the area and both ends, then
 * a random walk with backtracking joins the cells into one tree, and optional steps open dead ends
 * and a door. Opened holds the open tiles throughout; the route and the wall rectangles are read
 * from it last, once no more tiles will open. The random steps share one generator, so their order
 * is part of what a seed gives.
 */
#include "builder/maze.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <random>

#include "base/pyrandom.h"

namespace maze {

namespace {

// The order here decides which neighbour a random index picks, so changing it changes the maze a
// seed gives.
constexpr std::array<Tile, 4> SEARCH = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
constexpr std::array<Tile, 4> NUDGE = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};

// The nearest cell index of an offset from the frame's corner: halves go to the even index.
int nearest_cell(int offset, int count) {
    // Offsets 0, 2 and 4 are cells 0, 1 and 2. Offset 1 halves to 0 and stays, while offset 3
    // halves to 1 and moves up to 2; with only two cells the clamp brings that back to 1.
    int i = offset / 2;
    if (offset % 2 != 0 && i % 2 != 0) ++i;
    return std::clamp(i, 0, count - 1);
}

std::string position(Tile p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ")";
}

// The open tiles of the bounds, as a grid.
class Opened {
  public:
    Opened(int xmin, int ymin, int w, int h) : xmin_(xmin), ymin_(ymin), w_(w), h_(h), open_(std::size_t(w) * h) {}
    // Tiles outside the bounds count as closed, so the searches can ask about any neighbour; add
    // makes no such check and needs a tile within them.
    bool has(Tile t) const {
        const int x = t[0] - xmin_, y = t[1] - ymin_;
        return x >= 0 && y >= 0 && x < w_ && y < h_ && open_[std::size_t(y) * w_ + x];
    }
    void add(Tile t) {
        auto&& cell = open_[std::size_t(t[1] - ymin_) * w_ + (t[0] - xmin_)];
        if (!cell) ++count_;
        cell = true;
    }
    int count() const { return count_; }

  private:
    int xmin_, ymin_, w_, h_;
    std::vector<bool> open_;
    int count_ = 0;
};

}  // namespace

Maze generate_maze(const std::array<double, 4>& bounds, Tile start, Tile end,
                   std::optional<std::int64_t> seed, const std::string& wall_name, double loops, bool border,
                   std::optional<Tile> door) {
    const int xmin = static_cast<int>(std::trunc(bounds[0])), xmax = static_cast<int>(std::trunc(bounds[1]));
    const int ymin = static_cast<int>(std::trunc(bounds[2])), ymax = static_cast<int>(std::trunc(bounds[3]));
    if (xmax < xmin || ymax < ymin) throw ValueError("The bounds are upside down: expected [xmin, xmax, ymin, ymax].");
    const int f = border ? 1 : 0;
    const int lo_x = xmin + f, hi_x = xmax - f, lo_y = ymin + f, hi_y = ymax - f;
    // Three tiles give two cells with a wall place between them. The frame takes one tile from
    // each side, so with a border the bounds must span five.
    if (hi_x - lo_x < 2 || hi_y - lo_y < 2)
        throw ValueError(std::string("That area is too small for a maze. It needs to be at least 3 tiles each way") +
                         (border ? " inside the frame." : "."));
    auto inside = [&](const char* name, Tile p) {
        if (p[0] < xmin || p[0] > xmax || p[1] < ymin || p[1] > ymax)
            throw ValueError(std::string("The ") + name + " " + position(p) + " is outside the bounds.");
        return Tile{std::clamp(p[0], lo_x, hi_x), std::clamp(p[1], lo_y, hi_y)};
    };
    start = inside("start", start);
    end = inside("end", end);

    pyrandom::PyRandom rng(seed ? *seed : static_cast<std::int64_t>(std::random_device{}()));
    // For lo_x 0 and hi_x 6 the four columns stand at 0, 2, 4 and 6. With hi_x 5 there are three,
    // at 0, 2 and 4, and column 5 stays wall.
    const int cols = (hi_x - lo_x) / 2 + 1, rows = (hi_y - lo_y) / 2 + 1;
    auto in_grid = [&](Tile c) { return c[0] >= 0 && c[0] < cols && c[1] >= 0 && c[1] < rows; };
    auto tile_of = [&](Tile c) { return Tile{lo_x + 2 * c[0], lo_y + 2 * c[1]}; };
    auto cell_of = [&](Tile p) { return Tile{nearest_cell(p[0] - lo_x, cols), nearest_cell(p[1] - lo_y, rows)}; };
    const Tile start_cell = cell_of(start);
    Tile end_cell = cell_of(end);
    // Two different ends can round to one cell, as offsets 0 and 1 do. The end then takes a
    // neighbouring cell, and since there are at least two cells each way, one is found.
    if (start_cell == end_cell && start != end)
        for (Tile d : NUDGE) {
            const Tile c{start_cell[0] + d[0], start_cell[1] + d[1]};
            if (in_grid(c)) {
                end_cell = c;
                break;
            }
        }

    Opened opened(xmin, ymin, xmax - xmin + 1, ymax - ymin + 1);
    std::vector<bool> visited(std::size_t(cols) * rows);
    auto seen = [&](Tile c) { return visited[std::size_t(c[1]) * cols + c[0]]; };
    opened.add(tile_of(start_cell));
    visited[std::size_t(start_cell[1]) * cols + start_cell[0]] = true;
    std::vector<Tile> stack = {start_cell};
    std::vector<Tile> options;
    // The top cell stays on the stack until it has no unvisited neighbour, then the walk steps
    // back. Each cell is opened once, with the one tile joining it to the cell before, so a 4 by 4
    // grid has 16 + 15 = 31 open tiles at this point.
    while (!stack.empty()) {
        const Tile c = stack.back();
        options.clear();
        for (Tile d : SEARCH) {
            const Tile n{c[0] + d[0], c[1] + d[1]};
            if (in_grid(n) && !seen(n)) options.push_back(n);
        }
        if (options.empty()) {
            stack.pop_back();
            continue;
        }
        const Tile n = options[rng.choice_index(options.size())];
        const Tile a = tile_of(c), b = tile_of(n);
        opened.add({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2});
        opened.add(b);
        visited[std::size_t(n[1]) * cols + n[0]] = true;
        stack.push_back(n);
    }

    auto open_neighbours = [&](Tile t) {
        std::vector<Tile> out;
        for (Tile d : SEARCH)
            if (const Tile n{t[0] + d[0], t[1] + d[1]}; opened.has(n)) out.push_back(n);
        return out;
    };
    if (loops > 0) {
        const Tile keep_a = tile_of(start_cell), keep_b = tile_of(end_cell);
        for (int i = 0; i < cols; ++i)
            for (int j = 0; j < rows; ++j) {
                const Tile t = tile_of({i, j});
                if (t == keep_a || t == keep_b) continue;
                // One open neighbour makes a dead end. The test reads the current tiles, so a cell
                // that gained a second way through an earlier opening is passed over.
                if (open_neighbours(t).size() != 1) continue;
                if (rng.random() >= loops) continue;
                std::vector<Tile> walls_between;
                for (Tile d : SEARCH) {
                    const Tile mid{t[0] + d[0], t[1] + d[1]};
                    // The first test keeps openings off the outer edge, the second leaves out the
                    // side already open.
                    if (in_grid({i + d[0], j + d[1]}) && !opened.has(mid)) walls_between.push_back(mid);
                }
                if (!walls_between.empty()) opened.add(walls_between[rng.choice_index(walls_between.size())]);
            }
    }

    Maze out;
    if (border && door) {
        // A frame tile beside an open tile inside it; its corners lead nowhere.
        std::optional<Tile> best;
        int best_distance = 0;
        for (int y = ymin; y <= ymax; ++y)
            for (int x = xmin; x <= xmax; ++x) {
                const bool side_x = x == xmin || x == xmax, side_y = y == ymin || y == ymax;
                if (side_x == side_y) continue;
                const Tile inward{x + (x == xmin) - (x == xmax), y + (y == ymin) - (y == ymax)};
                if (!opened.has(inward)) continue;
                const int distance = std::abs(x - (*door)[0]) + std::abs(y - (*door)[1]);
                // Strictly nearer, so among equals the first in the scan stays: lowest y, then
                // lowest x.
                if (!best || distance < best_distance) {
                    best = Tile{x, y};
                    best_distance = distance;
                }
            }
        if (best) opened.add(*best);
        out.door = best;
    }
    const Tile s = tile_of(start_cell), e = start == end ? s : tile_of(end_cell);
    // Holds the tile each one was reached from and doubles as the visited set. The start has none,
    // which ends the walk back along the route.
    std::map<Tile, std::optional<Tile>> came = {{s, std::nullopt}};
    std::deque<Tile> queue = {s};
    while (!queue.empty()) {
        const Tile t = queue.front();
        queue.pop_front();
        if (t == e) break;
        for (Tile n : open_neighbours(t))
            if (came.emplace(n, t).second) queue.push_back(n);
    }
    for (std::optional<Tile> at = e; at; at = came.at(*at)) out.route.push_back(*at);
    std::reverse(out.route.begin(), out.route.end());

    // Rows of wall runs, stacked into rectangles while the next row has a run of the same span.
    struct Rect {
        int x1, x2, y1, y2;
    };
    std::map<std::pair<int, int>, Rect> open_rects;
    std::vector<Rect> rects;
    for (int y = ymin; y <= ymax; ++y) {
        std::vector<std::pair<int, int>> row;
        for (int x = xmin; x <= xmax;) {
            if (opened.has({x, y})) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x + 1 <= xmax && !opened.has({x + 1, y})) ++x;
            row.emplace_back(x0, x);
            ++x;
        }
        for (auto it = open_rects.begin(); it != open_rects.end();) {
            // A span missing from this row ends its rectangle. Kept open, it would join the same
            // span further down and cover the open tiles between.
            if (std::find(row.begin(), row.end(), it->first) == row.end()) {
                rects.push_back(it->second);
                it = open_rects.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& span : row) {
            auto it = open_rects.find(span);
            if (it != open_rects.end())
                it->second.y2 = y;
            else
                open_rects.emplace(span, Rect{span.first, span.second, y, y});
        }
    }
    for (const auto& [span, r] : open_rects) rects.push_back(r);
    std::sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) {
        return a.y1 != b.y1 ? a.y1 < b.y1 : a.x1 < b.x1;
    });
    for (const Rect& r : rects) out.walls.push_back(Json::array({wall_name, {r.x1, r.x2, r.y1, r.y2}}));
    out.start = s;
    out.end = e;
    out.passages = opened.count();
    return out;
}

}  // namespace maze
