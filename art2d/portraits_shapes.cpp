/*
 * Paints three kinds of figure onto a surface the caller passes in: a round or notched body with
 * two eyes, a stem with a cap or two leaves, and an eyeball with two stalks. Each function reads
 * the surface's width and height at once, so the surface must exist, and scales the main measures
 * from them, while line widths and a few offsets stay in fixed pixels. Later shapes cover earlier
 * ones, so a fill comes before its outline. Nothing is cleared or freed here.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "art2d/painting.h"
#include "art2d/portraits.h"
#include "art2d/sprites.h"
#include "base/pyrules.h"

namespace portraits {

using painting::fdiv;
using painting::part;

void _draw_blob(SDL_Surface* surf, Rgb color, bool wavy) {
    const int w = surf->w, h = surf->h;
    const SDL_Color fill = sprites::to_sdl(color);
    const SDL_Color outline = sprites::to_sdl(_shade(color, -60));
    const int cx = w / 2;
    const int cy = part(h * 0.5);
    const int radius = part(w * 0.32);

    if (!wavy) {
        raster::circle(surf, fill, cx, cy, radius);
        raster::circle(surf, outline, cx, cy, radius, 3);
    } else {
        // Only the points before the right-hand one have a negative angle, so the notches run from
        // the right round the bottom and back up the left: the ghost is not mirror-symmetric.
        constexpr int bumps = 16;
        std::vector<raster::Point> points;
        for (int i = 0; i < bumps; ++i) {
            // The quarter turn taken off puts point 0 at the top, and y grows downwards, so the
            // points run clockwise: point 4 is at the far right and point 8 at the bottom.
            const double angle = static_cast<double>(i) / bumps * 2 * std::numbers::pi - std::numbers::pi / 2;
            // With a radius of 40, points 5, 7, 9, 11, 13 and 15 are pulled in to 32.
            const double r = (i % 2 == 0 || angle < 0) ? radius : radius * 0.8;
            points.push_back({static_cast<int>(std::lround(cx + r * std::cos(angle))),
                              static_cast<int>(std::lround(cy + r * std::sin(angle)))});
        }
        raster::polygon(surf, fill, points);
        raster::polygon(surf, outline, points, 3);
    }
    // The minimum keeps the eyes visible on a small surface: a radius of 40 gives 5, but one of 16
    // gives 3, not 2.
    const int eye_r = std::max(3, radius / 8);
    for (int side : {-1, 1})
        raster::circle(surf, raster::rgb(20, 20, 20), cx + fdiv(side * radius, 3), cy - radius / 4, eye_r);
}

void _draw_planty(SDL_Surface* surf, Rgb color, bool cap) {
    const int w = surf->w, h = surf->h;
    const SDL_Color fill = sprites::to_sdl(color);
    const SDL_Color outline = sprites::to_sdl(_shade(color, -60));
    const int cx = w / 2;
    const int stem_w = part(w * 0.14);
    const int stem_h = part(h * 0.4);
    // Measured up from the foot: at a height of 100 the foot is near 82 and the top near 42.
    const SDL_Rect stem{cx - stem_w / 2, part(h * 0.82) - stem_h, stem_w, stem_h};

    raster::rect(surf, sprites::to_sdl(_shade(color, -20)), stem);
    if (cap) {
        // The cap overlaps the top of the stem by 10 pixels; its spots keep their pixel offsets and
        // radius at any size.
        const int cap_w = part(w * 0.5);
        const int cap_h = part(h * 0.32);
        const SDL_Rect cap_rect{cx - cap_w / 2, stem.y + 10 - cap_h, cap_w, cap_h};
        raster::ellipse(surf, fill, cap_rect);
        raster::ellipse(surf, outline, cap_rect, 3);
        const int mid_x = cap_rect.x + cap_w / 2;
        const int mid_y = cap_rect.y + cap_h / 2;
        for (auto [dx, dy] : {std::pair{-18, -6}, std::pair{14, -10}, std::pair{0, 6}})
            raster::circle(surf, raster::rgb(255, 255, 255), mid_x + dx, mid_y + dy, 5);
    } else {
        // The side multiplies widths already made whole, so the two leaves mirror each other
        // exactly about cx.
        for (int side : {-1, 1}) {
            const std::vector<raster::Point> leaf{{cx, stem.y + 10},
                                                  {cx + side * part(w * 0.3), stem.y - part(h * 0.12)},
                                                  {cx + side * part(w * 0.05), stem.y - part(h * 0.02)}};
            raster::polygon(surf, fill, leaf);
            raster::polygon(surf, outline, leaf, 2);
        }
    }
}

void _draw_eye(SDL_Surface* surf, Rgb color) {
    const int w = surf->w, h = surf->h;
    const int cx = w / 2;
    const int cy = h / 2;
    const int outer_r = part(w * 0.32);

    raster::circle(surf, raster::rgb(240, 240, 235), cx, cy, outer_r);
    raster::circle(surf, sprites::to_sdl(_shade(color, -80)), cx, cy, outer_r, 3);
    // Iris and pupil shrink with the eyeball: an outer radius of 64 gives about 35 and 14.
    raster::circle(surf, sprites::to_sdl(color), cx, cy, part(outer_r * 0.55));
    raster::circle(surf, raster::rgb(10, 10, 10), cx, cy, part(outer_r * 0.22));
    const SDL_Color stalk = sprites::to_sdl(_shade(color, -50));
    for (int side : {-1, 1}) {
        raster::line(surf, stalk, {cx + side * outer_r, cy + outer_r - 4},
                     {cx + side * (outer_r + 16), cy + outer_r + part(h * 0.14)}, 4);
    }
}

}  // namespace portraits
