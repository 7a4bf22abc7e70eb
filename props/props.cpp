/*
 * Gathers triangles into one vertex list and one index list per material, with the small vector
 * sums they need. Shapes go through Builder::part to find their material's lists, then Part::quad
 * adds four corners through Part::vert and two triangles over them. Indices count within one Part
 * and mean nothing in another. The caller gives the corner order and the normal separately, so the
 * two have to agree.
 */
#include "props/props.h"

#include <algorithm>
#include <cmath>

namespace props {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 u, Vec3 w) {
    return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
}

uint32_t Part::vert(Vec3 p, Vec3 n, const Colour& c, Vec2 uv) {
    verts.push_back(Vertex{
        {float(p.x), float(p.y), float(p.z)},
        {float(n.x), float(n.y), float(n.z)},
        {float(c.r), float(c.g), float(c.b), float(c.a)},
        {float(uv.x), float(uv.y)},
    });
    return uint32_t(verts.size() - 1);
}

void Part::quad(const std::array<Vec3, 4>& pts, Vec3 n, const Colour& c, const std::array<Vec2, 4>& uvs) {
    uint32_t i0 = vert(pts[0], n, c, uvs[0]);
    uint32_t i1 = vert(pts[1], n, c, uvs[1]);
    uint32_t i2 = vert(pts[2], n, c, uvs[2]);
    uint32_t i3 = vert(pts[3], n, c, uvs[3]);
    tri(i0, i1, i2);
    tri(i0, i2, i3);
}

Vec3 norm(Vec3 v) {
    double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Dividing by 1 avoids 0/0, which would make each component NaN.
    if (l == 0.0) l = 1.0;
    return {v.x / l, v.y / l, v.z / l};
}

Part& Builder::part(const std::string& mat) {
    for (auto& p : parts)
        if (p.name == mat) return p;
    // parts is a deque, so adding a material at the end leaves references to earlier Parts valid;
    // a vector could move them.
    return parts.emplace_back(mat);
}

const Part* Builder::find_part(std::string_view mat) const {
    for (const auto& p : parts)
        if (p.name == mat) return &p;
    return nullptr;
}

void Builder::box(const std::string& mat, double x0, double x1, double y0, double y1, double z0, double z1,
                  const Colour& c, const BoxOpts& o) {
    Part& p = part(mat);
    // A box 2 wide with uv 0.5 gets sx = 1, one full repeat across its front. The corner orders
    // below run counter-clockwise from outside only while x0 < x1, y0 < y1 and z0 < z1.
    const double sx = (x1 - x0) * o.uv, sy = (y1 - y0) * o.uv, sz = (z1 - z0) * o.uv;
    p.quad({Vec3{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, {0, -1, 0}, c,
           {Vec2{0, 0}, {sx, 0}, {sx, sz}, {0, sz}});
    if (o.back)
        p.quad({Vec3{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}}, {0, 1, 0}, c,
               {Vec2{0, 0}, {sx, 0}, {sx, sz}, {0, sz}});
    if (o.sides) {
        p.quad({Vec3{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}}, {-1, 0, 0}, c,
               {Vec2{0, 0}, {sy, 0}, {sy, sz}, {0, sz}});
        p.quad({Vec3{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, {1, 0, 0}, c,
               {Vec2{0, 0}, {sy, 0}, {sy, sz}, {0, sz}});
    }
    p.quad({Vec3{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, {0, 0, 1}, c,
           {Vec2{0, 0}, {sx, 0}, {sx, sy}, {0, sy}});
    if (o.bottom)
        p.quad({Vec3{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}}, {0, 0, -1}, c,
               {Vec2{0, 0}, {sx, 0}, {sx, sy}, {0, sy}});
}

void Builder::card(const std::string& mat, double cx, double cy, double z0, double w, double h,
                   const Colour& c, Vec2 facing) {
    Part& p = part(mat);
    const double fx = facing.x, fy = facing.y;
    // The viewer's right, a quarter turn from facing: (0, -1) gives (1, 0). Its length carries
    // over, so a facing of length 2 doubles the card's width.
    const double rx = -fy, ry = fx;
    p.quad({Vec3{cx - rx * w / 2, cy - ry * w / 2, z0},
            {cx + rx * w / 2, cy + ry * w / 2, z0},
            {cx + rx * w / 2, cy + ry * w / 2, z0 + h},
            {cx - rx * w / 2, cy - ry * w / 2, z0 + h}},
           {fx, fy, 0}, c, {Vec2{0, 0}, {1, 0}, {1, 1}, {0, 1}});
}

// Corners are not shared between quads, so a box with default options, five quads, counts 20
// vertices and 10 triangles.
size_t Builder::vertex_count() const {
    size_t n = 0;
    for (const auto& p : parts) n += p.verts.size();
    return n;
}

size_t Builder::triangle_count() const {
    size_t n = 0;
    for (const auto& p : parts) n += p.tris.size();
    return n;
}

Colour vary(const Colour& c, pyrandom::PyRandom& rng, double amt) {
    // With v 0.98, amt 0.06 and a draw of 0.9 the shift is 0.4 * 2 * 0.06 = 0.048, and 1.028 is
    // clamped to 1. The draw happens even when amt is 0, so the generator still moves on.
    auto one = [&](double v) { return std::max(0.0, std::min(1.0, v + (rng.random() - 0.5) * 2 * amt)); };
    const double r = one(c.r);
    const double g = one(c.g);
    const double b = one(c.b);
    return {r, g, b};
}

}  // namespace props
