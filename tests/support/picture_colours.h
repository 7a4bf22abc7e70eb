// How many colours a picture of the 3D view holds: a blank or near-blank picture has only a few,
// so a picture test can tell that something was drawn before it reads what.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <set>

namespace test_support {

// Distinct colours, five bits a channel, over every other pixel of every other row of a 24-bit
// picture.
inline int colours_in(const std::shared_ptr<SDL_Surface>& pic) {
    std::set<std::uint32_t> seen;
    for (int y = 0; y < pic->h; y += 2)
        for (int x = 0; x < pic->w; x += 2) {
            const auto* p = static_cast<const unsigned char*>(pic->pixels) + y * pic->pitch + x * 3;
            seen.insert(std::uint32_t(p[0] >> 3) << 10 | std::uint32_t(p[1] >> 3) << 5 | (p[2] >> 3));
        }
    return int(seen.size());
}

}  // namespace test_support
