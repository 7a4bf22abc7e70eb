// The chest prop and the containers a chest's style draws it as instead.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "props/props.h"

namespace props {

namespace {
// Draws either a wooden chest with an arched lid or, when b.extra names another style, hands the
// whole job to a maker from the containers table. The c_ makers build at fixed dimensions around
// the origin, and tube_x is the hollow tube that c_log is made from. Shapes are added to parts
// chosen by material name. Colours passed through vary use the builder's random stream, so adding,
// dropping or reordering such a call changes the shapes and colours after it.
constexpr double CHEST_PI = std::numbers::pi;
}

void chest(Builder& b, double w, double d, double, const std::string& name) {
    const Json* style = b.extra.is_object() && b.extra.contains("style") ? &b.extra["style"] : nullptr;
    // An absent style, a null one and the word "chest" all fall through to the plain chest below.
    if (style && !style->is_null() && style->get<std::string>() != "chest") {
        const std::string key = style->get<std::string>();
        // The maker gets neither w nor d, so a styled chest ignores the space asked for. Nothing
        // has been drawn from the random stream at this point.
        const ContainerMaker* maker = tables().containers.find(key);
        if (!maker) throw std::out_of_range("no container maker for the style '" + key + "'");
        (*maker)(b, name);
        return;
    }
    auto& rng = b.rng;
    // The sizes are upper limits: asked for 2.0 by 0.6, the chest comes out 1.4 by 0.6, with x
    // from -0.7 to 0.7.
    w = std::min(w, 1.4);
    d = std::min(d, 0.8);
    const double h = 0.55, x0 = -w / 2, x1 = w / 2, y0 = -d / 2, y1 = d / 2;
    b.box("wood", x0, x1, y0, y1, 0, h, vary(WALNUT, rng, 0.03));
    // The lid: a half-ellipse arch from the front edge over to the back, in eight strips, each closed
    // at both ends by a fan triangle from the middle of the lid's base line.
    Part& wood = b.part("wood");
    // With d = 0.8 the arch starts at y = -0.4, z = 0.55, peaks after four strips at y = 0, z =
    // 0.83, and comes down at y = 0.4.
    for (int j = 0; j < 8; ++j) {
        const double a0 = CHEST_PI * j / 8, a1 = CHEST_PI * (j + 1) / 8;
        const double ya = -std::cos(a0) * d / 2, za = std::sin(a0) * d * 0.35;
        const double yb = -std::cos(a1) * d / 2, zb = std::sin(a1) * d * 0.35;
        const Vec3 n = norm({0, -std::cos((a0 + a1) / 2), std::sin((a0 + a1) / 2)});
        const double v0 = j / 8.0, v1 = (j + 1) / 8.0;
        wood.quad({Vec3{x0, ya, h + za}, {x1, ya, h + za}, {x1, yb, h + zb}, {x0, yb, h + zb}}, n,
                  vary(WALNUT, rng, 0.02), {Vec2{0, v0}, {w, v0}, {w, v1}, {0, v1}});
        // The fan triangle fits the four-point call by giving its last corner twice. Comparing x
        // with x1 is exact because x is a copy of it.
        for (const double x : {x0, x1})
            wood.quad({Vec3{x, 0, h}, {x, ya, h + za}, {x, yb, h + zb}, {x, yb, h + zb}}, {x == x1 ? 1.0 : -1.0, 0, 0},
                      WALNUT, {Vec2{0, 0}, {0, 1}, {1, 1}, {1, 1}});
    }
    // Here x is a strap's left edge, so 0.18 from the right less the 0.06 width leaves the same
    // 0.12 margin as on the left. The extra 0.01 keeps iron and wood out of one plane.
    for (const double x : {x0 + 0.12, x1 - 0.18}) b.box("plain", x, x + 0.06, y0 - 0.01, y1 + 0.01, 0, h + 0.01, IRON);
    b.box("plain", -0.07, 0.07, y0 - 0.03, y0, h - 0.18, h + 0.02, BRASS);
}

void c_crate(Builder& b, const std::string&) {
    auto& rng = b.rng;
    b.box("wood", -0.4, 0.4, -0.32, 0.32, 0, 0.62, vary(OAK, rng, 0.04));
    for (const auto& [xa, xb] : {std::pair{-0.4, -0.34}, std::pair{0.34, 0.4}})
        b.box("wood", xa, xb, -0.34, 0.34, 0, 0.64, vary(WALNUT, rng, 0.03));
    for (const auto& [za, zb] : {std::pair{0.0, 0.06}, std::pair{0.56, 0.62}})
        b.box("wood", -0.42, 0.42, -0.34, 0.34, za, zb, vary(WALNUT, rng, 0.03));
    b.box("wood", -0.38, 0.38, -0.3, 0.3, 0.62, 0.68, vary(OAK, rng, 0.05));
}

void c_barrel(Builder& b, const std::string&) {
    auto& rng = b.rng;
    b.lathe("wood", 0, 0, 0, {{0.28, 0}, {0.36, 0.2}, {0.4, 0.45}, {0.36, 0.7}, {0.29, 0.9}}, vary(OAK, rng, 0.03),
            {.cap = false});
    // Each hoop starts 0.02 below its h and swells by 0.015 halfway up: the middle one spans z =
    // 0.43 to 0.51, just outside the barrel's widest radius of 0.4.
    for (const auto& [h, r] : {std::pair{0.12, 0.33}, std::pair{0.45, 0.41}, std::pair{0.78, 0.33}})
        b.lathe("plain", 0, 0, h - 0.02, {{r, 0}, {r + 0.015, 0.04}, {r, 0.08}}, IRON, {.cap = false});
    b.lathe("wood", 0, 0, 0.9, {{0.0, 0}, {0.29, 0}}, vary(WALNUT, rng, 0.03));
}

void c_vase(Builder& b, const std::string&) {
    b.lathe("plain", 0, 0, 0, {{0.12, 0}, {0.22, 0.12}, {0.3, 0.45}, {0.22, 0.85}, {0.12, 1.05}, {0.15, 1.2}, {0.2, 1.3}},
            {0.2, 0.34, 0.58}, {.segs = 18, .cap = false});
    b.lathe("plain", 0, 0, 0.5, {{0.285, 0}, {0.29, 0.05}, {0.28, 0.1}}, BRASS, {.segs = 18, .cap = false});
    b.lathe("plain", 0, 0, 1.28, {{0.0, 0}, {0.17, 0}}, {0.04, 0.04, 0.05}, {.segs = 14});
}

void c_urn(Builder& b, const std::string&) {
    const Colour stone{0.62, 0.6, 0.56};
    b.lathe("stone", 0, 0, 0, {{0.2, 0}, {0.28, 0.08}, {0.36, 0.35}, {0.3, 0.6}, {0.2, 0.72}, {0.24, 0.78}}, stone,
            {.segs = 18, .cap = false});
    // The lid starts at 0.74, below the body's rim at 0.78, and its 0.28 radius covers the rim's
    // 0.24. Its profile begins and ends at radius 0, so it closes itself.
    b.lathe("stone", 0, 0, 0.74,
            {{0.0, 0}, {0.28, 0.0}, {0.26, 0.08}, {0.12, 0.14}, {0.05, 0.2}, {0.07, 0.3}, {0.0, 0.32}},
            vary(stone, b.rng, 0.03), {.segs = 18});
    b.lathe("plain", 0, 0, 0.3, {{0.365, 0}, {0.37, 0.04}, {0.36, 0.08}}, BRASS, {.segs = 18, .cap = false});
}

void c_pot(Builder& b, const std::string&) {
    b.lathe("plain", 0, 0, 0, {{0.16, 0}, {0.28, 0.1}, {0.38, 0.32}, {0.34, 0.5}, {0.2, 0.64}, {0.24, 0.7}},
            {0.62, 0.36, 0.22}, {.segs = 18, .cap = false});
    b.lathe("plain", 0, 0, 0.66, {{0.0, 0}, {0.2, 0}}, {0.06, 0.04, 0.04}, {.segs = 14});
}

void c_log(Builder& b, const std::string&) {
    // The axis is at 0.4 and the outer radius 0.38, so the log's underside is 0.02 above the
    // ground.
    tube_x(b, -0.8, 0.8, 0.38, 0.27, 0.4, vary({0.3, 0.2, 0.12}, b.rng, 0.03), {0.04, 0.03, 0.02}, 14);
    b.blob("plain", -0.55, 0, 0, 0.1, 0.45, 0.05, {0.14, 0.26, 0.1}, {.rough = 0.2});
}

void tube_x(Builder& b, double x0, double x1, double ro, double ri, double zc, const Colour& col_out,
            const Colour& col_in, int segs, double yc) {
    // Both references are held through the whole loop, so b.part must not move an existing part
    // when it adds another.
    Part& out = b.part("wood");
    Part& inn = b.part("plain");
    auto P = [&](double r, double a, double x) { return Vec3{x, yc + r * std::cos(a), zc + r * std::sin(a)}; };
    for (int j = 0; j < segs; ++j) {
        const double a0 = 2 * CHEST_PI * j / segs, a1 = 2 * CHEST_PI * (j + 1) / segs, am = (a0 + a1) / 2;
        const double v0 = double(j) / segs, v1 = double(j + 1) / segs;
        struct Wall {
            double r;
            Part& part;
            const Colour& colour;
            double sign;
        };
        // The same code makes both walls: sign 1 points the normal away from the axis, and -1
        // points the inner wall's normal towards it.
        for (const Wall& wall : {Wall{ro, out, col_out, 1.0}, Wall{ri, inn, col_in, -1.0}}) {
            const std::array<Vec3, 4> pts = {P(wall.r, a0, x0), P(wall.r, a0, x1), P(wall.r, a1, x1), P(wall.r, a1, x0)};
            const std::array<Vec2, 4> uvs = {Vec2{0, v0}, {1, v0}, {1, v1}, {0, v1}};
            const Vec3 n{0, wall.sign * std::cos(am), wall.sign * std::sin(am)};
            wall.part.quad(pts, n, wall.colour, uvs);
            // The quad is given again in reverse corner order with the same normal, so the wall
            // has a face for either side and both are lit alike.
            wall.part.quad({pts[3], pts[2], pts[1], pts[0]}, n, wall.colour, {uvs[3], uvs[2], uvs[1], uvs[0]});
        }
        for (const auto& [x, nx] : {std::pair{x0, -1.0}, std::pair{x1, 1.0}}) {
            const std::array<Vec3, 4> pts = {P(ri, a0, x), P(ro, a0, x), P(ro, a1, x), P(ri, a1, x)};
            out.quad(pts, {nx, 0, 0}, col_out, {Vec2{0, 0}, {1, 0}, {1, 1}, {0, 1}});
            out.quad({pts[3], pts[2], pts[1], pts[0]}, {nx, 0, 0}, col_out, {Vec2{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        }
    }
}

void c_coffin(Builder& b, const std::string&) {
    auto& rng = b.rng;
    const Colour col = vary(MAHOGANY, rng, 0.03);
    const double z0 = 0.32, z1 = 0.78;
    // Half-widths along the length: tapered to both ends, widest nearer the head at -x.
    const std::pair<double, double> stations[] = {{-1.0, 0.18}, {-0.62, 0.3}, {-0.3, 0.34}, {0.55, 0.3}, {1.0, 0.2}};
    Part& wood = b.part("wood");
    const std::array<Vec2, 4> up = {Vec2{0, 0}, {1, 0}, {1, 1}, {0, 1}}, down = {Vec2{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Neighbouring sections share a station, so they meet without a gap. Five stations give four
    // sections.
    for (size_t k = 0; k + 1 < std::size(stations); ++k) {
        const auto [xa, wa] = stations[k];
        const auto [xb, wb] = stations[k + 1];
        for (const double sgn : {1.0, -1.0}) {
            wood.quad({Vec3{xa, sgn * wa, z0}, {xb, sgn * wb, z0}, {xb, sgn * wb, z1}, {xa, sgn * wa, z1}}, {0, sgn, 0},
                      col, up);
            wood.quad({Vec3{xa, sgn * wa, z1}, {xb, sgn * wb, z1}, {xb, sgn * wb, z0}, {xa, sgn * wa, z0}},
                      {0, -sgn, 0}, col, down);
        }
        wood.quad({Vec3{xa, -wa, z1}, {xb, -wb, z1}, {xb, wb, z1}, {xa, wa, z1}}, {0, 0, 1}, vary(col, rng, 0.02), up);
        wood.quad({Vec3{xa, wa, z0}, {xb, wb, z0}, {xb, -wb, z0}, {xa, -wa, z0}}, {0, 0, -1}, col, up);
    }
    for (const auto& [xe, sx] : {std::pair{-1.0, -1.0}, std::pair{1.0, 1.0}}) {
        // These are the half-widths of the first and last stations; change them together or the
        // end boards no longer meet the sides.
        const double w = sx < 0 ? 0.18 : 0.2;
        wood.quad({Vec3{xe, -w, z0}, {xe, w, z0}, {xe, w, z1}, {xe, -w, z1}}, {sx, 0, 0}, col, up);
        wood.quad({Vec3{xe, -w, z1}, {xe, w, z1}, {xe, w, z0}, {xe, -w, z0}}, {-sx, 0, 0}, col, down);
    }
    b.box("plain", -0.08, 0.08, -0.02, 0.02, z1 + 0.005, z1 + 0.05, BRASS);
    b.box("plain", -0.02, 0.02, -0.1, 0.1, z1 + 0.005, z1 + 0.05, BRASS);
    for (const double xc : {-0.7, 0.0, 0.7}) b.box("plain", xc - 0.015, xc + 0.015, -0.34, 0.34, z1 - 0.04, z1 + 0.01, BRASS);
}

void c_sarcophagus(Builder& b, const std::string&) {
    auto& rng = b.rng;
    const Colour stone{0.66, 0.6, 0.46};
    b.box("stone", -1.0, 1.0, -0.4, 0.4, 0, 0.55, vary(stone, rng, 0.03));
    b.box("stone", -1.04, 1.04, -0.44, 0.44, 0.55, 0.65, vary(stone, rng, 0.03));
    // One draw is kept for both the slab and the head lump, so the two match in colour.
    const Colour lid = vary({0.72, 0.66, 0.52}, rng, 0.03);
    b.box("stone", -0.98, 0.98, -0.36, 0.36, 0.65, 0.86, lid);
    b.blob("stone", 0.62, 0, 0.86, 0.3, 0.26, 0.14, lid, {.rough = 0.05});
    b.box("plain", -0.5, 0.2, -0.04, 0.04, 0.86, 0.9, {0.78, 0.62, 0.22});
    b.box("plain", -0.5, 0.2, -0.2, -0.14, 0.86, 0.88, {0.18, 0.3, 0.5});
    b.box("plain", -0.5, 0.2, 0.14, 0.2, 0.86, 0.88, {0.18, 0.3, 0.5});
}

}  // namespace props
