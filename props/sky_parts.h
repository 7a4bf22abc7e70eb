// What the sky dome is made of, as plain data the scene side only has to hand over: the bowl's
// vertices and triangles, the rows of its colour gradient for a sun height, the star field, the
// ring of clouds, and the tints and fades each piece takes for a height of the sun. No 3D library,
// so the shapes and the colours of the sky are checked without a graphics context.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "props/sky_model.h"

namespace sky {

// The bowl: 15 rings from 12 degrees below the horizon to the zenith, 29 columns (the last one
// repeats the first with u = 1).
inline constexpr int DOME_RINGS = 15;
inline constexpr int DOME_COLUMNS = 29;
inline constexpr int GRADIENT_ROWS = 64;
inline constexpr int STAR_COUNT = 520;
inline constexpr int CLOUD_COUNT = 16;

struct DomeVertex {
    std::array<float, 3> pos;
    std::array<float, 2> uv;
};
struct DomeMesh {
    std::vector<DomeVertex> verts;
    std::vector<std::array<uint32_t, 3>> tris;  // counter-clockwise seen from the centre
};
DomeMesh dome_mesh();

// The gradient's 64 rows from the bottom of the bowl (row 0) to the zenith, as 8-bit red, green,
// blue: 85 % of the horizon colour up to the horizon, then a curve toward the zenith colour.
std::array<std::array<uint8_t, 3>, GRADIENT_ROWS> gradient_rows(const Rgb& zenith, const Rgb& horizon);

struct Star {
    std::array<float, 3> pos;  // 0.97 of the dome's radius out, at least 2.3 degrees up
    std::array<float, 4> colour;
};
// Always the same field: seeded with 7.
std::vector<Star> star_field();

struct Cloud {
    std::array<float, 3> pos;  // 0.93 of the dome's radius out, relative to the cloud node
    double width;              // the card is 0.44 of this high
    int picture;               // 1..4: which of the four cloud pictures
};
// Always the same ring: seeded with 11.
std::vector<Cloud> cloud_ring();

using Rgba = std::array<double, 4>;
// Everything the per-frame step sets that follows from the sun's height, the moon's height and the
// time: the bodies' and clouds' colour scales, whether the stars show and how strongly.
struct SkyTints {
    double day = 0, night = 0, low = 0;
    Rgba sun, sun_halo, moon, moon_halo;
    bool stars_shown = false;
    Rgba stars{1, 1, 1, 1};
    Rgba clouds{1, 1, 1, 1};
    double cloud_heading = 0;  // degrees
};
SkyTints sky_tints(double sun_h, double moon_h, double now);

}  // namespace sky
