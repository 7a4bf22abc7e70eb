// The sky's model of time and colour: where the sun and the moon stand at a game hour and which
// colours the sky takes for a height of the sun. Plain functions with no 3D library, so the sky dome,
// the renderer's light and fog, the sundials and the spoken sky reports all agree on one sky.
// Axes: x east, y north, z up; a direction is a unit vector; a colour is three channels 0..1.
#pragma once

#include <array>

#include "props/props.h"

namespace sky {

using Rgb = std::array<double, 3>;
using props::Vec3;

// Radius of the sphere round the camera on which the dome, stars, bodies and clouds are placed.
inline constexpr double DOME_R = 100.0;

struct SkyKey {
    double sun_h;  // z of the sun's direction, -1..1
    Rgb zenith;
    Rgb horizon;
};

// The sky's colours by the sun's height, in ascending height: deep night, twilight with a dull red
// horizon, the warm orange of sunrise just above the horizon, then day deepening as the sun climbs.
inline constexpr std::array<SkyKey, 7> SKY_KEYS{{
    {-1.0, {0.015, 0.025, 0.085}, {0.05, 0.07, 0.17}},
    {-0.18, {0.02, 0.035, 0.11}, {0.08, 0.1, 0.22}},
    {-0.05, {0.14, 0.15, 0.36}, {0.72, 0.38, 0.3}},
    {0.06, {0.26, 0.4, 0.72}, {1.0, 0.62, 0.36}},
    {0.22, {0.22, 0.46, 0.88}, {0.86, 0.8, 0.7}},
    {0.55, {0.17, 0.45, 0.95}, {0.62, 0.82, 0.98}},
    {1.0, {0.14, 0.42, 0.95}, {0.6, 0.82, 1.0}},
}};

// a + (b - a) * t; t is not clamped, so it extrapolates outside 0..1.
double lerp(double a, double b, double t);
Rgb lerp3(const Rgb& a, const Rgb& b, double t);

struct SkyColours {
    Rgb zenith;
    Rgb horizon;
};
// The zenith and horizon colours for a sun height; below -1 the deepest night, above 1 (or not a
// number) the top row.
SkyColours sky_colours(double h);

// Toward the sun: it rises due east at `rise`, stands highest at mid-day leaning 16.7 degrees to the
// south, sets due west at `sset` and goes on round the same circle below the horizon by night.
// Throws std::domain_error for a day of no length.
Vec3 sun_dir(double hour, double rise = 6.0, double sset = 18.0);
// Toward the moon: it rises due east at sunset, stands highest half-way through the night leaning
// 8.5 degrees south, and sets due west at sunrise. Throws std::domain_error for a night of no length.
Vec3 moon_dir(double hour, double rise = 6.0, double sset = 18.0);

}  // namespace sky
