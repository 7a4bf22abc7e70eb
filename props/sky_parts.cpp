#include "props/sky_parts.h"

#include <algorithm>
#include <cmath>

#include "base/pyrandom.h"

namespace sky {

namespace {
constexpr double deg = M_PI / 180.0;
double sky_clamp01(double x) {
    return std::clamp(x, 0.0, 1.0);
}
std::array<float, 3> on_sphere(double r, double el, double az) {
    return {float(r * std::cos(el) * std::cos(az)), float(r * std::cos(el) * std::sin(az)),
            float(r * std::sin(el))};
}
}  // namespace

DomeMesh dome_mesh() {
    DomeMesh m;
    m.verts.reserve(DOME_RINGS * DOME_COLUMNS);
    const int bands = DOME_RINGS - 1, segs = DOME_COLUMNS - 1;
    for (int i = 0; i < DOME_RINGS; ++i) {
        const double el = std::min((-12.0 + 102.0 * i / bands) * deg, M_PI / 2);
        for (int j = 0; j < DOME_COLUMNS; ++j) {
            const double az = 2 * M_PI * j / segs;
            m.verts.push_back(
                {on_sphere(DOME_R, el, az), {float(double(j) / segs), float((std::sin(el) + 0.21) / 1.21)}});
        }
    }
    m.tris.reserve(bands * segs * 2);
    for (int i = 0; i < bands; ++i)
        for (int j = 0; j < segs; ++j) {
            const uint32_t a = i * DOME_COLUMNS + j, b = a + 1, c = a + DOME_COLUMNS, d = c + 1;
            m.tris.push_back({a, c, b});
            m.tris.push_back({b, c, d});
        }
    return m;
}

std::array<std::array<uint8_t, 3>, GRADIENT_ROWS> gradient_rows(const Rgb& zen, const Rgb& hor) {
    std::array<std::array<uint8_t, 3>, GRADIENT_ROWS> rows{};
    const Rgb low{0.85 * hor[0], 0.85 * hor[1], 0.85 * hor[2]};
    for (int i = 0; i < GRADIENT_ROWS; ++i) {
        const double v = double(i) / (GRADIENT_ROWS - 1);
        Rgb c;
        if (v < 0.18) {
            c = lerp3(low, hor, v / 0.18);
        } else {
            // The curve already stands a fifth of the way to the zenith at the horizon, so the blue
            // deepens quickly just above it and slowly toward the top.
            const double s = std::clamp((std::pow(v, 0.62) - 0.18) / 0.82, 0.0, 1.0);
            c = lerp3(hor, zen, s);
        }
        for (int k = 0; k < 3; ++k) rows[i][k] = uint8_t(std::max(0.0, std::min(255.0, c[k] * 255)));
    }
    return rows;
}

std::vector<Star> star_field() {
    static constexpr double BRIGHT[] = {0.55, 0.7, 0.85, 1.0, 1.0};
    static constexpr std::array<double, 3> TINTS[] = {{1, 1, 1}, {0.85, 0.9, 1.0}, {1.0, 0.92, 0.8}};
    pyrandom::PyRandom rng(7);
    std::vector<Star> stars;
    stars.reserve(STAR_COUNT);
    for (int k = 0; k < STAR_COUNT; ++k) {
        // The sine of the elevation is drawn evenly, which spreads the stars evenly over the bowl.
        const double el = std::asin(rng.uniform(0.04, 1.0));
        const double az = rng.uniform(0, 2 * M_PI);
        const double b = rng.choice(BRIGHT);
        const auto& t = rng.choice(TINTS);
        stars.push_back(
            {on_sphere(0.97 * DOME_R, el, az), {float(t[0] * b), float(t[1] * b), float(t[2] * b), 1.0f}});
    }
    return stars;
}

std::vector<Cloud> cloud_ring() {
    static constexpr double ELEVATIONS[] = {9, 12, 16, 22, 30, 38, 48, 58};
    static constexpr int PICTURES[] = {1, 2, 3, 4};
    pyrandom::PyRandom rng(11);
    std::vector<Cloud> clouds;
    clouds.reserve(CLOUD_COUNT);
    for (int k = 0; k < CLOUD_COUNT; ++k) {
        const double az = 2 * M_PI * k / CLOUD_COUNT + rng.uniform(-0.2, 0.2);
        const double pick = rng.choice(ELEVATIONS);
        const double el = (pick + rng.uniform(-3, 3)) * deg;
        // Low clouds a quarter wider, as they are seen edge-on.
        const double width = rng.uniform(26, 44) * (el > 0.3 ? 1.0 : 1.25);
        const int picture = rng.choice(PICTURES);
        clouds.push_back({on_sphere(0.93 * DOME_R, el, az), width, picture});
    }
    return clouds;
}

SkyTints sky_tints(double h, double moon_h, double now) {
    SkyTints t;
    const double D = sky_clamp01((h + 0.08) / 0.2), N = sky_clamp01((-h - 0.02) / 0.2);
    const double L = std::max(0.0, 1 - std::max(0.0, h) / 0.35);
    t.day = D, t.night = N, t.low = L;
    // The disc goes at once below the horizon; the halo a little after it.
    t.sun = {1.0, 1 - 0.15 * L, 1 - 0.45 * L, h > -0.12 ? 1.0 : 0.0};
    t.sun_halo = {1.0, 0.8 + 0.2 * (1 - L), 0.6 + 0.4 * (1 - L), h > -0.15 ? 0.55 + 0.35 * L : 0.0};
    const bool moon_up = moon_h > -0.05;
    t.moon = {1, 1, 1, moon_up ? std::min(1.0, 2 * N) : 0.0};
    t.moon_halo = {0.7, 0.8, 1.0, moon_up ? 0.5 * N : 0.0};
    t.stars_shown = N > 0.02;
    const double twinkle = 0.82 + 0.18 * std::sin(1.7 * now);
    t.stars = {1, 1, 1, std::min(1.0, 1.4 * N) * twinkle};
    // Only the heading modulo a turn matters; folding it keeps its precision for a large clock.
    t.cloud_heading = std::fmod(0.35 * now, 360.0);
    t.clouds = {lerp(0.3, 1.0, D) + 0.1 * L * D, lerp(0.34, 1.0, D) - 0.18 * L * D,
                lerp(0.5, 1.0, D) - 0.36 * L * D, 1.0};
    return t;
}

}  // namespace sky
