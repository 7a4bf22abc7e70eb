// The seasonal palette, the registration of the seasonal makers, and the wall decorations: the
// garland, the string of lights, the ribbon, the wreath, the cobwebs and the bat.
#include "holiday/holiday_props.h"

#include <algorithm>
#include <cmath>

#include "base/pyrules.h"

namespace holiday_props {

// The garland and the wreath pick from this list by a remainder of 4 written out as a literal, so
// a change in its length has to be carried into both. Reordering the entries recolours everything
// that is already hung.
const std::array<Colour, 4> GREENS = {{{0.12, 0.45, 0.2}, {0.15, 0.52, 0.24}, {0.1, 0.4, 0.18}, {0.18, 0.55, 0.26}}};
const std::array<Colour, 5> BALLS = {
    {{0.8, 0.05, 0.08}, {0.9, 0.7, 0.2}, {0.15, 0.3, 0.8}, {0.85, 0.85, 0.9}, {0.1, 0.55, 0.3}}};
// Each entry has a fourth component, and hang_lights draws them with the "glow" material. The
// index there is a remainder of 5, which has to match this length.
const std::array<Colour, 5> BULBS = {
    {{1.0, 0.15, 0.12, 1}, {1.0, 0.85, 0.25, 1}, {0.2, 0.9, 0.3, 1}, {0.25, 0.5, 1.0, 1}, {1.0, 0.45, 0.9, 1}}};
const std::array<Colour, 5> WRAP = {
    {{0.75, 0.08, 0.1}, {0.1, 0.35, 0.7}, {0.9, 0.75, 0.2}, {0.12, 0.5, 0.25}, {0.6, 0.2, 0.6}}};

namespace {

constexpr Colour CORD{0.04, 0.12, 0.05};
constexpr Colour RIBBON{0.78, 0.07, 0.1};
constexpr Colour KNOT{0.6, 0.04, 0.08};
constexpr Colour BERRY{0.82, 0.05, 0.08};
constexpr Colour WEB{0.86, 0.86, 0.9};
constexpr Colour SPIDER{0.05, 0.04, 0.05};
constexpr Colour BAT{0.07, 0.06, 0.09};
constexpr Colour BAT_EYE{1.0, 0.1, 0.1, 1};

// Wall-face points given as (u, z) pairs.
using Pts = std::vector<props::Vec2>;

// Plain % keeps the sign of a, and a negative remainder cast to size_t would index far outside a
// palette. With a = -7 and m = 5, % gives -2, adding 5 gives 3, and the last % leaves 3. m must be
// positive.
int64_t nonneg_mod(int64_t a, int64_t m) { return ((a % m) + m) % m; }

}  // namespace

// Returns a copy, and an object in every case, so a maker can look up keys without first testing
// the type.
Json extra(const Builder& b) {
    if (b.extra.is_object() && !b.extra.empty()) return b.extra;
    return Json::object();
}

void register_props() {
    props::register_fixture("ghost", ghost);
    props::register_fixture("xmas_tree", xmas_tree);
    props::register_fixture("menorah", menorah);
    props::register_fixture("jack", jack);
    props::register_fixture("snowman", snowman);
    props::register_hanging("garland", 3.0, hang_garland);
    props::register_hanging("lights", 2.6, hang_lights);
    props::register_hanging("ribbon", 2.4, hang_ribbon);
    props::register_hanging("wreath", 1.9, hang_wreath);
    props::register_hanging("bat", 3.0, hang_bat);
    // The plain "web" entry gets the right-hand maker; the table set next holds one maker for each
    // side, keyed by the same 1 or -1 that _make_web takes.
    props::register_hanging("web", 3.3, _make_web(1));
    props::set_web_makers({{1, _make_web(1)}, {-1, _make_web(-1)}});
}

std::vector<Span> _swag(double z_end, double sag, double u0, double u1, int steps) {
    std::vector<Span> out;
    for (int i = 0; i < steps; ++i) {
        const double a = double(i) / steps, b2 = double(i + 1) / steps;
        const double ua = u0 + (u1 - u0) * a, ub = u0 + (u1 - u0) * b2;
        const double za = z_end - sag * 4 * a * (1 - a), zb = z_end - sag * 4 * b2 * (1 - b2);
        out.emplace_back(ua, ub, std::min(za, zb), std::max(za, zb));
    }
    return out;
}

void hang_garland(WallFace& w, const std::string&, int64_t seed) {
    pyrandom::PyRandom rng(seed);
    const auto spans = _swag(0.42, 0.34, -0.5, 0.5, 10);
    for (size_t i = 0; i < spans.size(); ++i) {
        const auto [ua, ub, za, zb] = spans[i];
        const Colour g = GREENS[size_t(nonneg_mod(int64_t(i) + seed, 4))];
        // The extra 0.005 in u laps each box over the next, so no gap shows at the joins.
        w.box("plain", ua, ub + 0.005, 0.0, 0.1, za - 0.06, zb + 0.06, g);
        // The front layer starts at depth 0.1, where the back one ends, and i % 3 staggers its
        // lower edge by 0, 0.01 or 0.02.
        w.box("plain", ua, ub + 0.005, 0.1, 0.13, za - 0.03 + 0.01 * double(i % 3), zb + 0.05, props::vary(g, rng, 0.04));
    }
    for (int i = 0; i < 7; ++i) {
        const double u = -0.45 + 0.15 * i;
        // The same curve as the spans above: 1.36 is 4 times the sag of 0.34, so a new sag must be
        // changed in both places. At i = 3, u is 0 and the height is 0.42 - 0.34 = 0.08.
        const double zz = 0.42 - 1.36 * (u + 0.5) * (1 - (u + 0.5));
        if (i % 2 == 0)
            w.box("plain", u - 0.025, u + 0.025, 0.12, 0.17, zz - 0.04, zz + 0.01, {0.8, 0.05, 0.08});
        else
            w.box("metal", u - 0.02, u + 0.02, 0.12, 0.16, zz - 0.07, zz - 0.02, GOLD);
    }
}

void hang_lights(WallFace& w, const std::string&, int64_t seed) {
    for (const auto& [ua, ub, lo, hi] : _swag(0.1, 0.2, -0.5, 0.5, 7))
        w.box("plain", ua, ub + 0.004, 0.0, 0.012, lo - 0.008, hi + 0.008, CORD);
    for (int i = 0; i < 7; ++i) {
        const double u = -0.5 + (i + 0.5) / 7, t = u + 0.5;
        // Here 0.8 is 4 times the cord's sag of 0.2, and the half step in u puts each bulb at the
        // middle of one of the seven cord spans.
        const double z = 0.1 - 0.8 * t * (1 - t);
        w.box("glow", u - 0.028, u + 0.028, 0.0, 0.05, z - 0.07, z - 0.012, BULBS[size_t(nonneg_mod(i + seed, 5))]);
    }
}

void hang_ribbon(WallFace& w, const std::string&, int64_t seed) {
    w.box("plain", -0.03, 0.03, 0.0, 0.02, -0.7, 0.2, RIBBON);
    w.poly("plain", Pts{{-0.03, -0.7}, {0.0, -0.62}, {0.03, -0.7}, {0.03, -0.55}, {-0.03, -0.55}}, 0.02, RIBBON);
    pyrandom::PyRandom rng(seed);
    // Only this loop of the bow takes a varied shade, and that is all the seed affects.
    w.poly("plain", Pts{{0.0, 0.0}, {-0.17, 0.12}, {-0.19, -0.04}, {-0.17, -0.14}, {0.0, -0.02}}, 0.03,
           props::vary(RIBBON, rng, 0.03));
    w.poly("plain", Pts{{0.0, 0.0}, {0.17, 0.12}, {0.19, -0.04}, {0.17, -0.14}, {0.0, -0.02}}, 0.03, RIBBON);
    w.box("plain", -0.04, 0.04, 0.0, 0.05, -0.05, 0.05, KNOT);
}

void hang_wreath(WallFace& w, const std::string&, int64_t) {
    for (int i = 0; i < 22; ++i) {
        const double a = 2 * M_PI * i / 22, u = 0.25 * std::cos(a), z = 0.25 * std::sin(a);
        // The boxes are 0.12 wide but sit about 0.07 apart around the ring, so they overlap into a
        // closed wreath.
        w.box("plain", u - 0.06, u + 0.06, 0.0, 0.1, z - 0.06, z + 0.06, GREENS[size_t(i % 4)]);
    }
    for (int i = 0; i < 8; ++i) {
        const double a = 2 * M_PI * i / 8 + 0.3, u = 0.25 * std::cos(a), z = 0.25 * std::sin(a);
        w.box("plain", u - 0.025, u + 0.025, 0.09, 0.13, z - 0.025, z + 0.025, BERRY);
    }
    w.poly("plain", Pts{{0.0, -0.26}, {-0.12, -0.18}, {-0.14, -0.3}, {-0.1, -0.36}, {0.0, -0.28}}, 0.13, RIBBON);
    w.poly("plain", Pts{{0.0, -0.26}, {0.12, -0.18}, {0.14, -0.3}, {0.1, -0.36}, {0.0, -0.28}}, 0.13, RIBBON);
    w.box("plain", -0.03, 0.03, 0.12, 0.15, -0.31, -0.23, KNOT);
}

// s is captured by value because the maker outlives this call. It mirrors every u about the middle
// of the face, putting the corner at u 0.5 or -0.5.
props::HangingMaker _make_web(int side) {
    const double s = side;
    return [s](WallFace& w, const std::string&, int64_t) {
        const double ox = 0.5 * s, oz = 0.7;
        double ang[6];
        // Six spokes 18 degrees apart, from level along the top (i = 0) to straight down the side
        // (i = 5).
        for (int i = 0; i < 6; ++i) ang[i] = (M_PI / 2) * i / 5;
        for (double a : ang) w.bar("plain", ox, oz, 0.5 * s - s * 0.85 * std::cos(a), 0.7 - 0.85 * std::sin(a), 0.012, 0.03, WEB);
        for (double r : {0.25, 0.45, 0.65}) {
            props::Vec2 pts[6];
            for (int i = 0; i < 6; ++i) {
                // The inner points are lifted by 0.04, while the two end points stay put so that
                // each ring still meets the top and side spokes.
                const double d = (i >= 1 && i <= 4) ? 0.04 : 0.0;
                pts[i] = {0.5 * s - s * r * std::cos(ang[i]), 0.7 - r * std::sin(ang[i]) + d};
            }
            for (int i = 0; i < 5; ++i) w.bar("plain", pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, 0.01, 0.03, WEB);
        }
        // The spider hangs at u 0.1 * s, z 0.2; its thread rises to 0.48 and crosses the 36 degree
        // spoke near 0.41, which ties it to the web.
        const double sx = 0.5 * s - 0.4 * s, sz = 0.7 - 0.5;
        w.bar("plain", sx, sz, sx, sz + 0.28, 0.004, 0.03, WEB);
        w.ellipse("plain", sx, sz, 0.035, 0.03, 0.04, SPIDER, 8);
    };
}

void hang_bat(WallFace& w, const std::string&, int64_t) {
    w.ellipse("plain", 0.0, 0.15, 0.05, 0.1, 0.04, BAT, 10);
    w.ellipse("plain", 0.0, 0.28, 0.045, 0.045, 0.05, BAT, 8);
    w.poly("plain", Pts{{-0.04, 0.3}, {-0.06, 0.38}, {-0.02, 0.33}}, 0.05, BAT);
    w.poly("plain", Pts{{0.04, 0.3}, {0.06, 0.38}, {0.02, 0.33}}, 0.05, BAT);
    // One wing outline serves both sides, with s flipping the sign of u.
    for (double s : {-1.0, 1.0})
        w.poly("plain",
               Pts{{0.04 * s, 0.2}, {0.3 * s, 0.22}, {0.27 * s, 0.1}, {0.2 * s, 0.15}, {0.14 * s, 0.04}, {0.08 * s, 0.1}},
               0.03, BAT);
    w.box("glow", -0.025, -0.012, 0.05, 0.06, 0.28, 0.295, BAT_EYE);
    w.box("glow", 0.012, 0.025, 0.05, 0.06, 0.28, 0.295, BAT_EYE);
}

}  // namespace holiday_props
