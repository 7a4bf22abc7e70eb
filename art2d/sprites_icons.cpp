/*
 * Draws the icon for a shape word and a colour on a transparent square. Circles and ovals are
 * drawn directly, and any other word goes through _polygon_points, whose corners serve for the
 * fill, the outline and the shifted highlight.
 */
#include <algorithm>

#include "art2d/sprites.h"

namespace sprites {

// The corners go round the shape in order, as a polygon needs. For a hexagon with centre 32, 32
// and half 28, q is 14, so the sides run from y 18 to 46 and the points are at y 4 and 60.
std::vector<raster::Point> _polygon_points(std::string_view shape, int cx, int cy, int half) {
    const int h = half;
    const int q = half / 2;
    if (shape == "triangle") return {{cx, cy - h}, {cx - h, cy + h}, {cx + h, cy + h}};
    // Stands on a corner: pointed top and bottom, upright sides.
    if (shape == "hexagon")
        return {{cx - h, cy - q}, {cx - h, cy + q}, {cx, cy + h},
                {cx + h, cy + q}, {cx + h, cy - q}, {cx, cy - h}};
    if (shape == "diamond") return {{cx, cy - h}, {cx - h, cy}, {cx, cy + h}, {cx + h, cy}};
    return {{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}};
}

raster::Surface generate_entity_sprite(std::string_view shape, std::string_view color_code) {
    // Parsed first, so malformed colour text throws before a surface is made.
    const Rgb color = _rgb(color_code);
    raster::Surface icon = raster::make_surface(BASE_SIZE, BASE_SIZE, true);
    SDL_Surface* s = icon.get();
    const SDL_Color fill = to_sdl(color);
    const SDL_Color outline = to_sdl(_shade(color, -60));
    const SDL_Color highlight = to_sdl(_shade(color, 60));
    const int cx = BASE_SIZE / 2;
    const int cy = BASE_SIZE / 2;
    // A 4-pixel transparent margin round every shape.
    const int half = BASE_SIZE / 2 - 4;

    if (shape == "circle") {
        raster::circle(s, fill, cx, cy, half);
        raster::circle(s, outline, cx, cy, half, 3);
        // With half at 28 this is a spot of radius 9 centred on 23, 23.
        raster::circle(s, highlight, cx - half / 3, cy - half / 3, std::max(2, half / 3));
    } else if (shape == "oval") {
        // Full width but half the height: 56 by 28 pixels, starting at 4, 18.
        const SDL_Rect bounds{cx - half, cy - half / 2, 2 * half, half};
        raster::ellipse(s, fill, bounds);
        raster::ellipse(s, outline, bounds, 3);
    } else {
        const auto corners = _polygon_points(shape, cx, cy, half);
        raster::polygon(s, fill, corners);
        raster::polygon(s, outline, corners, 3);
        // The highlight is the outline moved up and left; past the icon's edge it is clipped.
        auto lit = corners;
        for (auto& p : lit) {
            p.x -= half / 5;
            p.y -= half / 5;
        }
        raster::polygon(s, highlight, lit, 2);
    }
    return icon;
}

}  // namespace sprites
