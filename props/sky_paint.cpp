/*
 * Paints the glow pixel by pixel, and the disc and cloud as opaque shapes laid over one another,
 * so the order of the drawing calls decides what stays visible. Disc craters and cloud puffs take
 * their numbers from one seeded generator in sequence; adding, dropping or reordering a draw
 * changes the picture a seed gives.
 */
#include "props/sky_paint.h"

#include <algorithm>
#include <cmath>

#include "base/pyrandom.h"
#include "props/sky_model.h"

namespace sky {

namespace {
SDL_Color opaque(const Rgb8& c) {
    return raster::rgb(Uint8(c[0]), Uint8(c[1]), Uint8(c[2]));
}

void fill_rect(SDL_Surface* s, SDL_Color c, int x, int y, int w, int h) {
    const SDL_Rect r{x, y, w, h};
    raster::fill(s, c, &r);
}
}  // namespace

raster::Surface paint_glow(int size, double core, Rgb8 colour) {
    raster::Surface pic = raster::make_surface(size, size, true);
    const double c = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The half pixel measures from pixel centres, keeping the glow symmetric on an even
            // size.
            const double d = std::hypot(x - c + 0.5, y - c + 0.5) / c;
            if (d >= 1) continue;
            const double t = std::max(0.0, 1 - d);
            const double a = t * t + (d < 0.35 ? core : 0.0);
            // Capped before the cast: at d = 0.2 with core 0.5, a is 1.14, and 290 would not fit
            // in a Uint8.
            const Uint8 alpha = Uint8(255 * std::min(1.0, a));
            raster::set_pixel(pic.get(), x, y,
                              raster::rgb(Uint8(colour[0]), Uint8(colour[1]), Uint8(colour[2]), alpha));
        }
    return pic;
}

raster::Surface paint_disc(int size, Rgb8 colour, Rgb8 rim, bool craters, int seed) {
    raster::Surface pic = raster::make_surface(size, size, true);
    const int c = size / 2;
    raster::circle(pic.get(), opaque(rim), c, c, c - 2);
    raster::circle(pic.get(), opaque(colour), c, c, int(c * 0.86));
    if (craters) {
        pyrandom::PyRandom rng(seed);
        Rgb8 dark, light;
        for (int i = 0; i < 3; ++i) {
            // Clamped because opaque() narrows to Uint8, where a negative channel would wrap to a
            // bright one.
            dark[i] = std::max(0, colour[i] - 38);
            light[i] = std::min(255, colour[i] + 10);
        }
        for (int k = 0; k < 9; ++k) {
            const int r = int(rng.randint(size / 14, size / 7));
            const int cx = int(rng.randint(c - c / 2, c + c / 2));
            const int cy = int(rng.randint(c - c / 2, c + c / 2));
            raster::circle(pic.get(), opaque(dark), cx, cy, r);
            raster::circle(pic.get(), opaque(light), cx - r / 3, cy - r / 3, r / 2);
        }
    }
    return raster::smooth_scale(pic.get(), size, size);
}

raster::Surface paint_cloud(int w, int h, int seed) {
    constexpr int S = 4;
    const int W = w * S, H = h * S;
    pyrandom::PyRandom rng(seed);
    raster::Surface pic = raster::make_surface(W, H, true);
    const int base = int(H * 0.78);
    const int n = int(rng.randint(5, 8));
    struct Puff {
        int x, y, r;
    };
    std::vector<Puff> puffs;
    for (int i = 0; i < n; ++i) {
        // n is at least 5, so the division is sound and t runs from 0 to exactly 1.
        const double t = double(i) / (n - 1);
        const int x = int(lerp(0.14, 0.86, t) * w * S);
        const double k = std::pow(std::sin(t * M_PI), 0.8);
        const double u = rng.uniform(-0.02, 0.04);
        // Middle puffs are largest: at h = 112 and u = 0, r is 75 at the ends and 174 at t = 0.5.
        const int r = int((0.13 + 0.17 * k + u) * h * S * 1.3);
        puffs.push_back({x, base - int(r * 0.55), r});
    }
    const SDL_Color under = raster::rgb(176, 192, 220);
    for (const Puff& p : puffs) raster::circle(pic.get(), under, p.x, p.y, p.r);
    fill_rect(pic.get(), under, int(W * 0.12), base - int(H * 0.1), int(W * 0.76), int(H * 0.1));
    // A second pass, so no puff's shade covers a neighbour's white; the shift up and left leaves
    // shade at the lower right.
    for (const Puff& p : puffs)
        raster::circle(pic.get(), raster::rgb(255, 255, 255), p.x - p.r / 8, p.y - p.r / 5, int(p.r * 0.86));
    // Must follow the puffs, which reach below base, and precede the shaded strip that ends on it.
    fill_rect(pic.get(), raster::rgb(0, 0, 0, 0), 0, base, W, H);
    fill_rect(pic.get(), raster::rgb(186, 200, 226), int(W * 0.16), base - int(H * 0.045), int(W * 0.68),
              int(H * 0.045));
    return raster::smooth_scale(pic.get(), w, h);
}

}  // namespace sky
