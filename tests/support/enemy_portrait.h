// A print of the flat combat screen's portrait of its one enemy, to tell portraits apart.
#pragma once

#include <cstdint>

#include "window/raster.h"

namespace test_support {

// One enemy's portrait is 189 pixels on a side at 506, 20; 0 for no picture.
inline std::uint32_t enemy_portrait_print(SDL_Surface* s) {
    if (!s) return 0;
    std::uint32_t h = 2166136261u;
    for (int y = 20; y < 209; ++y)
        for (int x = 506; x < 695; ++x) {
            const SDL_Color c = raster::get_pixel(s, x, y);
            for (Uint8 b : {c.r, c.g, c.b}) h = (h ^ b) * 16777619u;
        }
    return h;
}

}  // namespace test_support
