// The open ground: grass, sand, water, shore, snow and the forest floor.
#include <cmath>
#include <numbers>

#include "props/art.h"
#include "props/art_detail.h"

namespace art {

using namespace detail;

// The blade count is fixed, so the turf gets denser as the texture shrinks: about one blade to 29
// pixels at size 512, one to 7 at 256.
Surface paint_grass(int size, int64_t seed) {
    pyrandom::PyRandom rng(seed);
    Field base = value_noise(size, 6, seed, 5);
    Surface s = to_surface(tint({44, 70, 40}, affine(base, 0.7f, 0.6f)));
    for (int i = 0; i < 9000; ++i) {
        // Each draw has its own statement because C++ leaves the evaluation order of function
        // arguments open, and the same seed must give the same pixels.
        double x = double(rng.randrange(size));
        double y = double(rng.randrange(size));
        Colour c = shade({64, 98, 52}, double(rng.randint(-24, 24)));
        double dx = double(rng.randint(-3, 3));
        double rise = double(rng.randint(4, 10));
        draw_line(s.get(), c, x, y, x + dx, y - rise);
    }
    return s;
}

Surface paint_grass_dark(int size, int64_t seed) {
    return paint_grass(size, seed);
}

Surface paint_sand(int size, int64_t seed) {
    Field base = value_noise(size, 8, seed, 5);
    Field bend = value_noise(size, 3, seed + 1, 2);
    const float pi = float(std::numbers::pi);
    Field k(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // One ripple takes 28 rows, two half waves of 14, and the bend field shifts its phase
            // by up to four full waves, so the ridges wander instead of running straight.
            float ripple = std::sin(pi * (float(y) / 14.0f + 8.0f * bend.at(y, x)));
            k.at(y, x) = 0.82f + 0.25f * base.at(y, x) + 0.05f * ripple;
        }
    Image img = tint({156, 136, 100}, k);
    std::vector<uint8_t> grit = speck_mask(size, seed, 0.985);
    for (size_t i = 0; i < grit.size(); ++i)
        if (grit[i])
            for (int c = 0; c < 3; ++c) img.px[i * 3 + c] *= 0.7f;
    return to_surface(img);
}

Surface paint_water(int size, int64_t seed) {
    Field base = value_noise(size, 4, seed, 5);
    // Noise up to 0.62 adds no glint; 0.8 gives 0.18 x 3 = 0.54, which lifts red by about 42,
    // green by 50 and blue by 59.
    Field glint = excess(value_noise(size, 24, seed + 1, 4, 0.6), 0.62f, 3.0f);
    Image img = tint({36, 92, 168}, affine(base, 0.78f, 0.5f));
    const float lift[3] = {0.7f, 0.85f, 1.0f};
    for (size_t i = 0; i < glint.v.size(); ++i)
        for (int c = 0; c < 3; ++c) img.px[i * 3 + c] += glint.v[i] * 110.0f * lift[c];
    return to_surface(img);
}

Surface paint_shore(int size, int64_t seed) {
    return paint_rock({92, 84, 70}, size, seed);
}

Surface paint_snow(int size, int64_t seed) {
    Field base = value_noise(size, 6, seed, 5);
    Image img = tint({228, 234, 244}, affine(base, 0.86f, 0.18f));
    mul_field(img, affine(value_noise(size, 3, seed + 1, 3), 0.94f, 0.08f));
    for (size_t i = 0; i < base.v.size(); ++i) img.px[i * 3 + 2] += 6.0f * base.v[i];
    // The sparkle is set last, so no shading dims it; about 0.4% of the pixels turn pure white,
    // some 1050 at size 512.
    std::vector<uint8_t> sparkle = speck_mask(size, seed, 0.996);
    for (size_t i = 0; i < sparkle.size(); ++i)
        if (sparkle[i])
            for (int c = 0; c < 3; ++c) img.px[i * 3 + c] = 255.0f;
    return to_surface(img);
}

Surface paint_forest_floor(int size, int64_t seed) {
    pyrandom::PyRandom rng(seed);
    Field base = value_noise(size, 6, seed, 5);
    // Moss starts above noise 0.45 and reaches its cap of 0.8 at 0.85, so at least a fifth of the
    // earth colour shows through everywhere.
    Field moss = excess(value_noise(size, 5, seed + 1, 4), 0.45f, 2.0f, 0.8f);
    Image img = mix(tint({52, 44, 30}, affine(base, 0.65f, 0.7f)), Colour{40, 66, 32}, moss);
    Surface s = to_surface(img);
    static constexpr std::array<Colour, 5> leaves{
        {{120, 84, 36}, {98, 64, 28}, {74, 88, 36}, {140, 110, 50}, {60, 70, 30}}};
    strew_leaves(s.get(), rng, leaves, {.count = 900, .radius = {2, 5}, .spread = 20, .wrap_rows = true});
    return s;
}

}  // namespace art
