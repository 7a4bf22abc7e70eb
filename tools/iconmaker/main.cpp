// Draws the maker's logo, a blue shield with a gold brand flame in a white ring, and saves it as
// a PNG: gravindor-iconmaker OUT.png. The game shows it as its window icon and on its splash and
// studio card.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "window/raster.h"

namespace {

constexpr int side = 256;

// The shield's outline: a flat top with rounded shoulders, straight sides, and two curves that
// meet in a point at the bottom. `inset` shrinks it evenly for the inner layers.
std::vector<raster::Point> shield(double inset) {
    std::vector<raster::Point> pts;
    const double left = 28 + inset, right = side - 28 - inset, top = 22 + inset, bottom = side - 14 - inset;
    const double shoulder = 20;
    const double sides_end = 132;
    auto add = [&](double x, double y) {
        pts.push_back({static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))});
    };
    for (int i = 0; i <= 8; ++i) {
        double a = M_PI + i * (M_PI / 2) / 8;
        add(left + shoulder + shoulder * std::cos(a), top + shoulder + shoulder * std::sin(a));
    }
    for (int i = 0; i <= 8; ++i) {
        double a = 1.5 * M_PI + i * (M_PI / 2) / 8;
        add(right - shoulder + shoulder * std::cos(a), top + shoulder + shoulder * std::sin(a));
    }
    add(right, sides_end);
    const double mid = side / 2.0;
    for (int i = 1; i <= 16; ++i) {
        double t = i / 16.0;
        // A quadratic curve from the right side's end to the bottom point.
        double x = (1 - t) * (1 - t) * right + 2 * (1 - t) * t * right + t * t * mid;
        double y = (1 - t) * (1 - t) * sides_end + 2 * (1 - t) * t * (bottom - 40) + t * t * bottom;
        add(x, y);
    }
    for (int i = 15; i >= 0; --i) {
        double t = i / 16.0;
        double x = (1 - t) * (1 - t) * left + 2 * (1 - t) * t * left + t * t * mid;
        double y = (1 - t) * (1 - t) * sides_end + 2 * (1 - t) * t * (bottom - 40) + t * t * bottom;
        add(x, y);
    }
    return pts;
}

std::vector<raster::Point> flame(int cx, int cy, double scale) {
    // Half an outline from the tip down round the base; mirrored for the other half.
    const double half[][2] = {{0, -52}, {10, -36}, {22, -20}, {30, -2},
                              {32, 14}, {26, 30},  {14, 40},  {0, 44}};
    std::vector<raster::Point> pts;
    for (const auto& p : half)
        pts.push_back({cx + static_cast<int>(p[0] * scale), cy + static_cast<int>(p[1] * scale)});
    for (int i = 6; i >= 1; --i)
        pts.push_back(
            {cx - static_cast<int>(half[i][0] * scale * 0.8), cy + static_cast<int>(half[i][1] * scale)});
    return pts;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gravindor-iconmaker OUT.png\n");
        return 2;
    }
    raster::Surface pic = raster::make_surface(side, side, true);
    raster::polygon(pic.get(), raster::rgb(14, 28, 84), shield(0));
    raster::polygon(pic.get(), raster::rgb(200, 214, 240), shield(7));
    raster::polygon(pic.get(), raster::rgb(42, 82, 190), shield(12));
    raster::polygon(pic.get(), raster::rgb(30, 62, 150), shield(30));
    raster::circle(pic.get(), raster::rgb(255, 255, 255), side / 2, 116, 60, 7);
    raster::polygon(pic.get(), raster::rgb(255, 200, 60), flame(side / 2, 122, 1.0));
    raster::polygon(pic.get(), raster::rgb(255, 244, 200), flame(side / 2, 134, 0.45));

    if (IMG_SavePNG(pic.get(), argv[1]) != 0) {
        std::fprintf(stderr, "gravindor-iconmaker: could not write %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    return 0;
}
