#include "props/sky_model.h"

#include <cmath>
#include <stdexcept>

namespace sky {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

Rgb lerp3(const Rgb& a, const Rgb& b, double t) {
    return {lerp(a[0], b[0], t), lerp(a[1], b[1], t), lerp(a[2], b[2], t)};
}

SkyColours sky_colours(double h) {
    for (size_t i = 0; i + 1 < SKY_KEYS.size(); ++i) {
        const SkyKey& lo = SKY_KEYS[i];
        const SkyKey& hi = SKY_KEYS[i + 1];
        // A NaN height fails every test and falls through to the top row.
        if (h <= hi.sun_h) {
            const double t =
                hi.sun_h == lo.sun_h ? 0.0 : std::max(0.0, (h - lo.sun_h) / (hi.sun_h - lo.sun_h));
            return {lerp3(lo.zenith, hi.zenith, t), lerp3(lo.horizon, hi.horizon, t)};
        }
    }
    return {SKY_KEYS.back().zenith, SKY_KEYS.back().horizon};
}

namespace {
Vec3 unit(double x, double y, double z) {
    const double n = std::sqrt(x * x + y * y + z * z);
    return {x / n, y / n, z / n};
}
}  // namespace

Vec3 sun_dir(double hour, double rise, double sset) {
    const double span = sset - rise;
    // A silent infinity here would put the sun nowhere and every light and sundial with it.
    if (span == 0.0) throw std::domain_error("sun_dir: sunrise and sunset at the same hour");
    const double a = (hour - rise) / span * M_PI;
    return unit(std::cos(a), -0.3, std::sin(a));
}

Vec3 moon_dir(double hour, double rise, double sset) {
    const double span = 24.0 - (sset - rise);
    if (span == 0.0) throw std::domain_error("moon_dir: a night of no length");
    double h = std::fmod(hour - sset, 24.0);
    if (h < 0) h += 24.0;
    if (h >= 24.0) h -= 24.0;  // a tiny negative remainder rounds up to 24
    const double a = h / span * M_PI;
    return unit(std::cos(a), -0.15, std::sin(a));
}

}  // namespace sky
