// The maze generator: corridors every second tile, every open tile reachable from the start, the
// route a real way through, the refusals in words, and a seed that gives the same maze again.
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "builder/maze.h"

namespace {

using maze::Tile;

using Tiles = std::set<Tile>;

// The wall tiles of the result, and the open ones of the bounds.
std::pair<Tiles, Tiles> split(const maze::Maze& m, std::array<int, 4> b) {
    // A wall is a name followed by [xmin, xmax, ymin, ymax] with both ends included, so [0, 10, 0,
    // 0] covers 11 tiles. A tile inserted twice means two rectangles overlap.
    Tiles wall, open;
    for (const auto& w : m.walls) {
        const auto& r = w[1];
        for (int x = r[0].get<int>(); x <= r[1].get<int>(); ++x)
            for (int y = r[2].get<int>(); y <= r[3].get<int>(); ++y) EXPECT_TRUE(wall.insert({x, y}).second) << "walls overlap";
    }
    for (int x = b[0]; x <= b[1]; ++x)
        for (int y = b[2]; y <= b[3]; ++y)
            if (!wall.count({x, y})) open.insert({x, y});
    return {wall, open};
}

// A flood fill in four directions. The first tile goes in unchecked, so a start inside a wall
// gives a set that differs from open and fails the comparison.
Tiles reachable(const Tiles& open, Tile from) {
    Tiles seen = {from};
    std::deque<Tile> queue = {from};
    while (!queue.empty()) {
        const Tile t = queue.front();
        queue.pop_front();
        for (Tile d : {Tile{1, 0}, Tile{-1, 0}, Tile{0, 1}, Tile{0, -1}}) {
            const Tile n{t[0] + d[0], t[1] + d[1]};
            // The order matters: testing open first keeps wall tiles out of seen, and the insert
            // then lets a tile into the queue only once, which ends the loop.
            if (open.count(n) && seen.insert(n).second) queue.push_back(n);
        }
    }
    return seen;
}

TEST(Maze, every_open_tile_is_reached_and_the_route_walks_open_tiles_from_start_to_end) {
    struct Case {
        std::array<int, 4> b;
        Tile start, end;
        double loops;
        bool border;
    };
    // The cases cover a plain square, bounds away from zero with some loops, a frame, a start in
    // the last column of an even width, and a start that is also the end.
    const Case cases[] = {
        {{0, 30, 0, 30}, {0, 0}, {30, 30}, 0.0, false}, {{5, 17, 2, 9}, {5, 2}, {17, 9}, 0.3, false},
        {{0, 10, 0, 10}, {0, 0}, {10, 10}, 0.0, true},  {{0, 7, 0, 4}, {7, 0}, {0, 4}, 1.0, false},
        {{0, 20, 0, 12}, {3, 3}, {3, 3}, 0.0, false},
    };
    for (const Case& c : cases) {
        const maze::Maze m = maze::generate_maze({double(c.b[0]), double(c.b[1]), double(c.b[2]), double(c.b[3])},
                                                 c.start, c.end, 7, "hedge", c.loops, c.border);
        const auto [wall, open] = split(m, c.b);
        EXPECT_EQ(open.size(), std::size_t(m.passages));
        // Begins at m.start, not c.start, because the generator may move an end: (7, 0) in the
        // fourth case becomes (6, 0).
        EXPECT_EQ(reachable(open, m.start), open) << "a closed-off pocket in " << c.b[0] << ".." << c.b[1];
        ASSERT_FALSE(m.route.empty());
        EXPECT_EQ(m.route.front(), m.start);
        EXPECT_EQ(m.route.back(), m.end);
        for (std::size_t i = 0; i < m.route.size(); ++i) {
            EXPECT_TRUE(open.count(m.route[i]));
            if (i > 0) {
                // The distances along x and y must add up to exactly 1, which rules out diagonal
                // steps, jumps and a tile repeated in place.
                EXPECT_EQ(std::abs(m.route[i][0] - m.route[i - 1][0]) + std::abs(m.route[i][1] - m.route[i - 1][1]), 1);
            }
        }
        if (c.border) {
            for (int x = c.b[0]; x <= c.b[1]; ++x) {
                EXPECT_TRUE(wall.count({x, c.b[2]}) && wall.count({x, c.b[3]}));
            }
        }
    }
}

TEST(Maze, the_worked_sizes_ends_and_frames) {
    const maze::Maze big = maze::generate_maze({0, 30, 0, 30}, {0, 0}, {30, 30}, 1);
    // 256 cells joined without loops need 255 openings between them, and 256 + 255 = 511.
    EXPECT_EQ(big.passages, 511);  // 16 by 16 cells, a perfect maze
    EXPECT_EQ(big.start, (Tile{0, 0}));
    EXPECT_EQ(big.end, (Tile{30, 30}));

    const maze::Maze small = maze::generate_maze({0, 2, 0, 2}, {0, 0}, {2, 2}, 5);
    // Four cells and three openings make 7 of the 9 tiles, which leaves two wall tiles. They
    // touch, so they must come out merged as one rectangle of area 2.
    EXPECT_EQ(small.passages, 7);
    ASSERT_EQ(small.walls.size(), 1u);  // the centre and the one closed wall position, side by side
    const auto& r = small.walls[0][1];
    EXPECT_EQ((r[1].get<int>() - r[0].get<int>() + 1) * (r[3].get<int>() - r[2].get<int>() + 1), 2);

    // The frame takes the outermost tiles, so the start moves in from (0, 0) to (1, 1), and the
    // first wall listed is the whole row at ymin.
    const maze::Maze framed = maze::generate_maze({0, 10, 0, 10}, {0, 0}, {10, 10}, 3, "hedge", 0.0, true);
    EXPECT_EQ(framed.start, (Tile{1, 1}));
    EXPECT_EQ(framed.walls[0], Json::parse(R"(["hedge", [0, 10, 0, 0]])"));

    // The asked end at x 1 is a wall position. It moves up to 2, not down to 0, where it would
    // fall on the start.
    const maze::Maze nudged = maze::generate_maze({0, 10, 0, 10}, {0, 0}, {1, 0}, 3);
    EXPECT_EQ(nudged.end, (Tile{2, 0}));
    const maze::Maze same = maze::generate_maze({0, 10, 0, 10}, {4, 4}, {4, 4}, 3);
    EXPECT_EQ(same.route, (std::vector<Tile>{{4, 4}}));
    // Wall positions go to the even corridor; the last column of an odd width to the last corridor.
    EXPECT_EQ(maze::generate_maze({0, 10, 0, 10}, {3, 0}, {7, 0}, 3).start, (Tile{4, 0}));
    EXPECT_EQ(maze::generate_maze({0, 10, 0, 10}, {0, 0}, {7, 0}, 3).end, (Tile{8, 0}));
    // Corridors here are at x 0, 2, 4 and 6. Moving 7 up would give 8, outside the bounds, so it
    // goes down to 6.
    EXPECT_EQ(maze::generate_maze({0, 7, 0, 4}, {7, 0}, {0, 4}, 3).start, (Tile{6, 0}));

    // Every dead end but the two ends is opened at a loop share of 1.
    const maze::Maze loopy = maze::generate_maze({0, 20, 0, 20}, {0, 0}, {20, 20}, 9, "hedge", 1.0);
    const auto [wall, open] = split(loopy, {0, 20, 0, 20});
    for (int x = 0; x <= 20; x += 2)
        for (int y = 0; y <= 20; y += 2) {
            // The two ends may stay dead ends, so they are left out.
            if ((x == 0 && y == 0) || (x == 20 && y == 20)) continue;
            int ways = 0;
            // Neighbours beyond the bounds are not in open and count as 0. A dead end would give
            // 1, and a corner cell can reach 2 at most.
            for (Tile d : {Tile{1, 0}, Tile{-1, 0}, Tile{0, 1}, Tile{0, -1}}) ways += open.count({x + d[0], y + d[1]});
            EXPECT_GE(ways, 2) << x << "," << y;
        }
}

TEST(Maze, a_seed_gives_the_same_maze_and_the_name_changes_only_the_names) {
    const maze::Maze a = maze::generate_maze({0, 24, 0, 16}, {0, 0}, {24, 16}, 424242, "hedge", 0.3);
    const maze::Maze b = maze::generate_maze({0, 24, 0, 16}, {0, 0}, {24, 16}, 424242, "thorns", 0.3);
    const maze::Maze c = maze::generate_maze({0, 24, 0, 16}, {0, 0}, {24, 16}, 424243, "hedge", 0.3);
    ASSERT_EQ(a.walls.size(), b.walls.size());
    for (std::size_t i = 0; i < a.walls.size(); ++i) {
        // Rectangles are compared index by index, so the same seed must repeat their order as well
        // as their shapes.
        EXPECT_EQ(a.walls[i][1], b.walls[i][1]);
        EXPECT_EQ(b.walls[i][0], "thorns");
    }
    EXPECT_EQ(a.route, b.route);
    EXPECT_EQ(a.passages, b.passages);
    // Both mazes use the name "hedge", so any difference comes from the seed.
    EXPECT_NE(a.walls, c.walls);
}

TEST(Maze, bad_arguments_are_refused_in_words_in_order) {
    struct Case {
        std::array<double, 4> b;
        Tile start, end;
        bool border;
        std::string message;
    };
    // Some cases break two rules to fix the order of the checks: the upside-down bounds are named
    // before the ends at (-9, -9), and the start at (-1, 0) before the end at (11, 0). A width of
    // 4 is refused with a frame because just 2 tiles remain inside.
    const Case cases[] = {
        {{5, 2, 0, 9}, {-9, -9}, {-9, -9}, false, "The bounds are upside down: expected [xmin, xmax, ymin, ymax]."},
        {{0, 1, 0, 9}, {0, 0}, {1, 9}, false, "That area is too small for a maze. It needs to be at least 3 tiles each way."},
        {{4, 4, 0, 9}, {4, 0}, {4, 9}, false, "That area is too small for a maze. It needs to be at least 3 tiles each way."},
        {{0, 3, 0, 9}, {0, 0}, {3, 9}, true,
         "That area is too small for a maze. It needs to be at least 3 tiles each way inside the frame."},
        {{0, 10, 0, 10}, {-1, 0}, {11, 0}, false, "The start (-1, 0) is outside the bounds."},
        {{0, 10, 0, 10}, {0, 0}, {3, 11}, false, "The end (3, 11) is outside the bounds."},
    };
    for (const Case& c : cases) {
        try {
            maze::generate_maze(c.b, c.start, c.end, 1, "hedge", 0.0, c.border);
            // Reached only when nothing was thrown, so a wrongly accepted case cannot pass in
            // silence.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const maze::ValueError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // Without the frame the narrow area has two corridor columns and a wall column at x 3.
    const maze::Maze narrow = maze::generate_maze({0, 3, 0, 9}, {0, 0}, {3, 9}, 1);
    const auto [wall, open] = split(narrow, {0, 3, 0, 9});
    // The corridors are at x 0 and 2, and with no corridor at 4 to open towards, column 3 stays
    // solid for its whole height.
    for (int y = 0; y <= 9; ++y) EXPECT_TRUE(wall.count({3, y}));
}

}  // namespace
