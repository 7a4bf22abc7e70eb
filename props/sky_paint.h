// The small pictures of the sky, painted in code: the soft glow behind the sun and the moon, the
// flat disc of each with its darker rim (the moon's with craters) and the flat-bottomed cartoon
// cloud. Each call makes a new picture from its arguments alone, its random choices from a generator
// seeded by its own seed, so the same arguments always give the same picture. No 3D library.
#pragma once

#include <array>

#include "window/raster.h"

namespace sky {

using Rgb8 = std::array<int, 3>;

// A round glow of one colour whose alpha falls with the square of the distance from its rim; `core`
// adds opacity inside 0.35 of the radius for a brighter middle.
raster::Surface paint_glow(int size = 128, double core = 0.0, Rgb8 colour = {255, 240, 200});
// A flat disc in `colour` inside a ring of `rim`; with craters, nine pits with lighter spots.
raster::Surface paint_disc(int size = 128, Rgb8 colour = {255, 232, 150}, Rgb8 rim = {255, 196, 80},
                           bool craters = false, int seed = 3);
// Overlapping puffs, white on top and blue-grey beneath, cut flat along the bottom; painted four
// times larger and shrunk, which smooths its edges.
raster::Surface paint_cloud(int w = 256, int h = 112, int seed = 1);

}  // namespace sky
