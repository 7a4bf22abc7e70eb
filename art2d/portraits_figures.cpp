/*
 * Paints two of the body plans from simple shapes: an upright figure with head and legs, and a low
 * body with ears. Both derive their main measures from the surface's size and use a shade 70
 * darker for outlines. Parts are placed relative to the body or head and drawn in sequence, so a
 * later shape hides the edge of an earlier one. Some offsets and the line widths are fixed pixel
 * counts and do not scale.
 */
#include <algorithm>

#include "art2d/painting.h"
#include "art2d/portraits.h"
#include "art2d/sprites.h"
#include "base/pyrules.h"

namespace portraits {

using painting::fdiv;
using painting::part;

void _draw_humanoid(SDL_Surface* surf, Rgb color, std::string_view accessory, bool broad, bool blocky) {
    const int w = surf->w, h = surf->h;
    const SDL_Color fill = sprites::to_sdl(color);
    const SDL_Color outline = sprites::to_sdl(_shade(color, -70));
    const int cx = w / 2;
    const int body_w = broad ? part(w * 0.68) : part(w * 0.5);
    const int head_r = part(w * 0.16);
    const int head_cy = part(h * 0.28);
    // The subtracted 4 tucks the body's top under the head, and the 6 in leg_top makes the legs
    // overlap the body. At 128 by 128 the head spans y 15 to 55, the body 51 to 104 and the legs
    // 98 to 126.
    const int body_top = head_cy + head_r - 4;
    const int body_h = part(h * 0.42);
    const SDL_Rect body{cx - body_w / 2, body_top, body_w, body_h};
    const int leg_w = body_w / 3;
    const int leg_top = body.y + body.h - 6;
    const int leg_h = part(h * 0.22);

    if (blocky) {
        raster::rect(surf, fill, body);
        raster::rect(surf, outline, body, 3);
    } else {
        raster::ellipse(surf, fill, body);
        raster::ellipse(surf, outline, body, 3);
    }
    for (int side : {-1, 1}) {
        // With body_w 64 each leg is 21 wide and centred 16 from the middle, which leaves a gap of
        // 11 between them.
        const int centre = cx + side * (body_w / 4);
        raster::rect(surf, outline, SDL_Rect{centre - leg_w / 2, leg_top, leg_w, leg_h}, 0, leg_w / 3);
    }
    raster::circle(surf, fill, cx, head_cy, head_r);
    raster::circle(surf, outline, cx, head_cy, head_r, 3);

    // An accessory word not listed in this chain, the empty one included, adds nothing.
    if (accessory == "horns") {
        for (int side : {-1, 1}) {
            raster::polygon(surf, outline,
                            {{cx + side * head_r, head_cy - head_r - part(head_r * 0.9)},
                             {cx + side * part(head_r * 0.3), head_cy - head_r + 2},
                             {cx + side * head_r, head_cy - part(head_r * 0.2)}});
        }
    } else if (accessory == "hat") {
        raster::polygon(surf, outline,
                        {{cx, head_cy - head_r - part(head_r * 2.2)},
                         {cx - part(head_r * 1.3), head_cy - head_r + 4},
                         {cx + part(head_r * 1.3), head_cy - head_r + 4}});
    } else if (accessory == "hood") {
        raster::circle(surf, outline, cx, head_cy - part(head_r * 0.2), part(head_r * 1.25), 4);
    } else if (accessory == "helmet") {
        const int helmet_w = head_r * 2 + 6;
        raster::rect(surf, outline,
                     SDL_Rect{cx - helmet_w / 2, head_cy - head_r - 2, helmet_w, part(head_r * 1.3)}, 0, 6);
    } else if (accessory == "skull") {
        // The lower bound keeps the eyes visible on small pictures, where head_r / 5 would reach 0
        // or 1.
        const int eye_r = std::max(2, head_r / 5);
        for (int side : {-1, 1})
            raster::circle(surf, raster::rgb(20, 20, 20), cx + fdiv(side * head_r, 2), head_cy, eye_r);
    }
}

void _draw_beast(SDL_Surface* surf, Rgb color, bool small) {
    const int w = surf->w, h = surf->h;
    const SDL_Color fill = sprites::to_sdl(color);
    const SDL_Color outline = sprites::to_sdl(_shade(color, -70));
    const int cx = w / 2;
    const int cy = part(h * 0.58);
    // The factor shrinks the body and what is measured from it, while cy and the fixed offsets
    // stay: at 128 pixels body_w goes from 64 to 44 and body_h from 38 to 26.
    const double scale = small ? 0.7 : 1.0;
    const int body_w = part(w * 0.5 * scale);
    const int body_h = part(h * 0.3 * scale);
    const SDL_Rect body{cx - body_w / 2, cy - body_h / 2, body_w, body_h};
    const int ear_h = part(body_h * 0.6);
    const int top = body.y, left = body.x, right = body.x + body.w;

    raster::ellipse(surf, fill, body);
    raster::ellipse(surf, outline, body, 3);
    for (int side : {-1, 1}) {
        // The tip, a third of body_w out, lies beyond both base corners at a quarter and a sixth,
        // so the ears lean outward; the base sits 6 pixels down to overlap the body.
        const std::vector<raster::Point> ear{{cx + fdiv(side * body_w, 4), top + 6},
                                             {cx + fdiv(side * body_w, 3), top - ear_h},
                                             {cx + fdiv(side * body_w, 6), top + 6}};
        raster::polygon(surf, fill, ear);
        raster::polygon(surf, outline, ear, 2);
    }
    raster::polygon(surf, fill,
                    {{right - 6, cy - 10}, {right + part(body_w * 0.25), cy}, {right - 6, cy + 10}});
    raster::line(surf, outline, {left, cy}, {left - part(body_w * 0.3), cy - part(body_h * 0.5)}, 4);
}

}  // namespace portraits
