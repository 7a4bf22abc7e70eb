/*
 * Paints three of the monster body plans: a wave with a head, an oval with legs, and an oval with
 * two wings. Each painter derives its main measures from the surface's size and a darker colour
 * from the one given, then draws shape over shape, so the order of the calls decides what covers
 * what. Nothing is kept between calls.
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

void _draw_serpent(SDL_Surface* surf, Rgb color, bool wings) {
    const int w = surf->w, h = surf->h;
    const SDL_Color fill = sprites::to_sdl(color);
    const SDL_Color dark = sprites::to_sdl(_shade(color, -60));
    // The wave's height follows the width, so a wide picture gets a taller wave.
    const double amp = w * 0.18;
    std::vector<raster::Point> body;
    // Nine points trace three half-waves from left to right. At 128 by 128 the first is (19, 64),
    // the middle one (64, 40) and the last (108, 64), where the head goes.
    for (int i = 0; i <= 8; ++i) {
        const double t = i / 8.0;
        body.push_back(
            {part(w * 0.15 + t * w * 0.7), part(h * 0.5 + amp * std::sin(3 * std::numbers::pi * t))});
    }
    raster::lines(surf, fill, false, body, std::max(8, w / 10));
    raster::lines(surf, dark, false, body, 3);
    const raster::Point head = body.back();
    const int head_r = std::max(10, w / 9);
    raster::circle(surf, fill, head.x, head.y, head_r);
    raster::circle(surf, dark, head.x, head.y, head_r, 3);
    if (wings) {
        // Index 4 is the middle of the nine points, so a change to the loop's count has to be
        // followed here.
        const raster::Point mid = body[4];
        for (int side : {-1, 1})
            raster::polygon(surf, dark, {mid, {mid.x, mid.y + side * part(h * 0.32)}, {mid.x + 14, mid.y}});
    }
}

void _draw_insectoid(SDL_Surface* surf, Rgb color, int legs, bool tail) {
    const int w = surf->w, h = surf->h;
    const SDL_Color fill = sprites::to_sdl(color);
    const SDL_Color dark = sprites::to_sdl(_shade(color, -70));
    const int cx = w / 2;
    const int cy = h / 2;
    const int bw = part(w * 0.34);
    const int bh = part(h * 0.22);
    const SDL_Rect body{cx - bw / 2, cy - bh / 2, bw, bh};

    raster::ellipse(surf, fill, body);
    raster::ellipse(surf, dark, body, 3);
    // An odd count loses one leg; up to three legs give one a side.
    const int per = std::max(1, fdiv(legs, 2));
    // Spaces the legs of one side by the body's height: at 128 pixels bh is 28, so eight legs give
    // per 4 and step 9, and six give 3 and 14. A single leg a side needs no spacing.
    const int step = per > 1 ? fdiv(bh, std::max(1, per - 1)) : 0;
    for (int side : {-1, 1}) {
        for (int i = 0; i < per; ++i) {
            const raster::Point start{cx + fdiv(side * bw, 3), cy - fdiv(bh, 3) + i * step};
            // The last term tilts the legs: left ones end 6 pixels above their start, right ones 6
            // below.
            const raster::Point end{cx + side * (fdiv(bw, 2) + 22), start.y + side * 6};
            raster::line(surf, dark, start, end, 3);
        }
    }
    if (tail) {
        raster::lines(
            surf, dark, false,
            {{cx - bw / 2, cy}, {cx - bw, cy - part(h * 0.3)}, {cx - part(bw * 0.8), cy - part(h * 0.42)}},
            4);
    }
}

void _draw_flyer(SDL_Surface* surf, Rgb color) {
    const int w = surf->w, h = surf->h;
    const SDL_Color fill = sprites::to_sdl(color);
    const SDL_Color dark = sprites::to_sdl(_shade(color, -70));
    const int cx = w / 2;
    const int cy = part(h * 0.55);
    const int bw = part(w * 0.24);
    const int bh = part(h * 0.28);
    const SDL_Rect body{cx - bw / 2, cy - bh / 2, bw, bh};

    for (int side : {-1, 1}) {
        // At 128 by 128 the outer corners lie 53 and 43 pixels from the centre line, the first 28
        // above cy and the second 7 below it.
        const std::vector<raster::Point> wing{{cx, cy - 6},
                                              {cx + side * part(w * 0.42), cy - part(h * 0.22)},
                                              {cx + side * part(w * 0.34), cy + part(h * 0.06)}};
        raster::polygon(surf, fill, wing);
        raster::polygon(surf, dark, wing, 2);
    }
    // Over the wings' inner corners.
    raster::ellipse(surf, fill, body);
    raster::ellipse(surf, dark, body, 3);
}

}  // namespace portraits
