/*
 * Draws a terrain tile from a name and a colour. The name does two jobs: in lower case its words
 * choose the pattern, and exactly as given it seeds the random generator that places the details.
 * The tile is filled first, then patterned in a darker and a lighter shade, then bordered. Wall,
 * water and plank patterns use no random draws, so they depend on the colour alone.
 */
#include <array>

#include "art2d/sprites.h"
#include "base/pyrandom.h"
#include "base/pyrules.h"

namespace sprites {

namespace {

constexpr int S = BASE_SIZE;

bool contains(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

// Each pattern makes its draws in a fixed order, so a name gives the same tile on every machine.
void draw_pattern(SDL_Surface* tile, std::string_view terrain_class, pyrandom::PyRandom& rng, SDL_Color dark,
                  SDL_Color light) {
    // Each call uses up one draw, so adding, dropping or moving a call changes all later details
    // of the tile.
    auto dark_or_light = [&] { return rng.random() < 0.5 ? dark : light; };
    if (terrain_class == "wall") {
        const int h = S / 4;
        for (int r = 0; r < 4; ++r) {
            const int y = r * h;
            raster::line(tile, dark, {0, y}, {S, y}, 2);
            const int offset = r % 2 == 1 ? h / 2 : 0;
            // Bricks are 32 pixels long and 16 high. Even rows have joints at x 0 and 32, odd rows
            // at -8, 24 and 56; starting left of the tile keeps the shifted rows complete.
            for (int x = -offset; x < S; x += 2 * h) raster::line(tile, dark, {x, y}, {x, y + h}, 2);
        }
    } else if (terrain_class == "water") {
        for (int y = 6; y < S; y += 14) {
            std::vector<raster::Point> wave;
            // Points lie 8 pixels apart from x 0 to 64, so the zigzag reaches the right edge.
            for (int x = 0; x < S + 8; x += 8) wave.push_back({x, (x / 8) % 2 == 0 ? y + 3 : y - 3});
            if (wave.size() >= 2) raster::lines(tile, light, false, wave, 2);
        }
    } else if (terrain_class == "foliage") {
        for (int i = 0; i < 18; ++i) {
            // Each draw has its own statement because C++ does not fix the order in which
            // arguments are evaluated.
            const int x = static_cast<int>(rng.randint(2, S - 4));
            const int y = static_cast<int>(rng.randint(2, S - 4));
            const int radius = static_cast<int>(rng.randint(2, 4));
            raster::circle(tile, dark_or_light(), x, y, radius);
        }
    } else if (terrain_class == "rock") {
        for (int i = 0; i < 10; ++i) {
            const int x = static_cast<int>(rng.randint(4, S - 8));
            const int y = static_cast<int>(rng.randint(4, S - 8));
            const int r = static_cast<int>(rng.randint(3, 7));
            raster::polygon(tile, dark_or_light(), {{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}});
        }
    } else if (terrain_class == "sand") {
        for (int i = 0; i < 30; ++i) {
            const int x = static_cast<int>(rng.randint(1, S - 2));
            const int y = static_cast<int>(rng.randint(1, S - 2));
            raster::set_pixel(tile, x, y, dark_or_light());
        }
    } else if (terrain_class == "snow") {
        // The 1 is listed twice to make small flakes about twice as common as large ones.
        static constexpr std::array<int, 3> radii{1, 1, 2};
        for (int i = 0; i < 20; ++i) {
            const int x = static_cast<int>(rng.randint(1, S - 2));
            const int y = static_cast<int>(rng.randint(1, S - 2));
            raster::circle(tile, dark, x, y, rng.choice(radii));
        }
    } else if (terrain_class == "planks") {
        const int p = S / 4;
        for (int i = 0; i < 4; ++i) raster::line(tile, dark, {0, i * p}, {S, i * p}, 1);
    }
}

}  // namespace

// The first match wins, so the order of the tests matters: "Snowy Mountain" is rock, not snow, and
// "grass floor" is foliage, not planks.
std::string_view _classify_terrain(std::string_view name) {
    const std::string n = py::lower(name);
    if (contains(n, "wall")) return "wall";
    if (contains(n, "water") || contains(n, "bay")) return "water";
    if (contains(n, "forest") || contains(n, "tree") || contains(n, "grass")) return "foliage";
    // "stone" alone is rock; "stone floor" and "stone wall" belong to the rules of their other word.
    if (contains(n, "mountain") || contains(n, "stalagmite") || contains(n, "boulder") || n == "stone")
        return "rock";
    if (contains(n, "sand")) return "sand";
    if (contains(n, "snow")) return "snow";
    if (contains(n, "wood") || contains(n, "floor")) return "planks";
    return "flat";
}

raster::Surface generate_terrain_tile(std::string_view name, std::string_view color_code) {
    const Rgb base = _rgb(color_code);
    raster::Surface tile = raster::make_surface(S, S, false);
    raster::fill(tile.get(), to_sdl(base));
    pyrandom::PyRandom rng(name);
    const SDL_Color dark = to_sdl(_shade(base, -40));
    const SDL_Color light = to_sdl(_shade(base, 40));
    draw_pattern(tile.get(), _classify_terrain(name), rng, dark, light);
    // Drawn last so that the pattern cannot cover the border.
    raster::rect(tile.get(), dark, SDL_Rect{0, 0, S, S}, 1);
    return tile;
}

}  // namespace sprites
