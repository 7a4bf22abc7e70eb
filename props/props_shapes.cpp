// The Builder's curved and flat shapes: turned shapes, lumps and polygons.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "props/props.h"

namespace props {

namespace {
// Turns a few numbers into vertices and triangles appended to the part named by the material.
// lathe spins a profile round a vertical axis, blob makes a bumpy ellipsoid and poly fans out a
// flat outline. Of the three, only blob uses the random stream, and its segs and rings set how
// many numbers it takes, so changing them shifts everything drawn afterwards.
constexpr double PI = std::numbers::pi;
}

void Builder::lathe(const std::string& mat, double cx, double cy, double z0, const Profile& profile,
                    const Colour& c, const LatheOpts& o) {
    Part& p = part(mat);
    const int segs = o.segs;
    // The angles of every segment edge, worked once per call: the same values each corner would get.
    std::vector<std::pair<double, double>> around;
    // There is one more edge than segments: the last lies on the first but carries u = 1, so the
    // texture closes without running backwards.
    for (int j = 0; j <= std::max(segs, 0); ++j) {
        const double a = 2 * PI * j / segs;
        around.emplace_back(std::cos(a), std::sin(a));
    }
    // The size test also stops size() - 1 from wrapping round when the profile is empty.
    if (profile.size() > 1) p.verts.reserve(p.verts.size() + (profile.size() - 1) * size_t(std::max(segs, 0)) * 4);
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const auto [r0, h0] = profile[k];
        const auto [r1, h1] = profile[k + 1];
        const double dr = r1 - r0, dh = h1 - h0;
        for (int j = 0; j < segs; ++j) {
            // The normal comes from the strip's own slope, so the profile's bends stay sharp while
            // the turn looks smooth. It points outwards for a profile listed from bottom to top; a
            // straight wall has dr = 0 and a level normal.
            auto corner = [&](double r, double h, int edge, Vec2 uv) {
                const auto [ca, sa] = around[size_t(edge)];
                return p.vert({cx + r * ca * o.sx, cy + r * sa * o.sy, z0 + h}, norm({ca * dh, sa * dh, -dr}), c,
                              uv);
            };
            const double u0 = double(j) / segs, u1 = double(j + 1) / segs;
            uint32_t i0 = corner(r0, h0, j, {u0, h0});
            uint32_t i1 = corner(r0, h0, j + 1, {u1, h0});
            uint32_t i2 = corner(r1, h1, j + 1, {u1, h1});
            uint32_t i3 = corner(r1, h1, j, {u0, h1});
            p.tri(i0, i1, i2);
            p.tri(i0, i2, i3);
        }
    }
    // Only the last profile point is capped, facing up; a profile that ends at radius 0 is closed
    // already.
    if (!o.cap) return;
    if (profile.empty()) throw std::invalid_argument("lathe: a cap needs a profile point");
    const auto [r, h] = profile.back();
    if (r <= 0) return;
    if (segs < 1) throw std::invalid_argument("lathe: a cap needs at least one segment");
    const uint32_t centre = p.vert({cx, cy, z0 + h}, {0, 0, 1}, c, {0.5, 0.5});
    std::vector<uint32_t> ring;
    ring.reserve(size_t(segs) + 1);
    for (int j = 0; j <= segs; ++j) {
        const auto [ca, sa] = around[size_t(j)];
        ring.push_back(p.vert({cx + r * ca * o.sx, cy + r * sa * o.sy, z0 + h}, {0, 0, 1}, c,
                              {0.5 + 0.5 * ca, 0.5 + 0.5 * sa}));
    }
    for (int j = 0; j < segs; ++j) p.tri(centre, ring[size_t(j)], ring[size_t(j) + 1]);
}

void Builder::blob(const std::string& mat, double cx, double cy, double cz, double rx, double ry, double rz,
                   const Colour& c, const BlobOpts& o) {
    Part& p = part(mat);
    const int segs = o.segs, rings = o.rings;
    if (segs < 0 || rings < 0) return;
    std::vector<double> bumps(size_t(rings + 1) * size_t(segs));
    for (double& k : bumps) k = 1.0 + o.rough * (rng.random() - 0.5) * 2;
    // This return comes after the draws, so rings = 0 still takes segs numbers from the stream.
    if (segs == 0 || rings == 0) return;
    // All points of the first and last ring sit at a pole and must share one bump, or the tip
    // would split into spikes.
    for (int j = 0; j < segs; ++j) {
        bumps[size_t(j)] = bumps[0];
        bumps[size_t(rings) * segs + j] = bumps[size_t(rings) * segs];
    }
    if (rx == 0 || ry == 0 || rz == 0) throw std::invalid_argument("blob: a semi-axis of 0");

    auto point = [&](int i, int j, Vec3& pos, Vec3& nrm) {
        const double t = PI * i / rings;
        // The last column wraps to the first, so the seam uses the same bumps on both sides.
        const int jj = j % segs;
        const double a = 2 * PI * jj / segs;
        const double k = bumps[size_t(i) * segs + jj];
        const double x = std::sin(t) * std::cos(a), y = std::sin(t) * std::sin(a);
        double z = std::cos(t);
        // The underside folds up into a shallow dish so the lump sits on the ground.
        if (o.flat_bottom && z < -0.2) z = -0.2 - (z + 0.2) * 0.15;
        // With flat_bottom a z of -1 has become -0.08 by now, and the lowest level is -0.2, before
        // rz and the bump scale it.
        pos = {cx + rx * x * k, cy + ry * y * k, cz + rz * z * k};
        nrm = norm({x / rx, y / ry, z / rz});
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segs; ++j) {
            const Vec2 uv{double(j) / segs, double(i) / rings};
            const int corners[4][2] = {{i + 1, j}, {i + 1, j + 1}, {i, j + 1}, {i, j}};
            uint32_t idx[4];
            for (int q = 0; q < 4; ++q) {
                Vec3 pos, nrm;
                point(corners[q][0], corners[q][1], pos, nrm);
                idx[q] = p.vert(pos, nrm, c, uv);
            }
            p.tri(idx[0], idx[1], idx[2]);
            p.tri(idx[0], idx[2], idx[3]);
        }
}

void Builder::poly(const std::string& mat, const std::vector<Vec3>& pts, const Colour& c,
                   std::optional<Vec3> outward, double uv_scale) {
    Part& p = part(mat);
    if (pts.size() < 3) throw std::invalid_argument("poly: fewer than three points");
    // The first three points set the plane, so they must not lie on one line. The fan below also
    // expects a flat, convex outline.
    Vec3 n = norm(cross(pts[1] - pts[0], pts[2] - pts[0]));
    if (outward) {
        Vec3 g;
        for (const Vec3& q : pts) g = g + q;
        g = {g.x / double(pts.size()), g.y / double(pts.size()), g.z / double(pts.size())};
        // outward is the point to face away from: with it at the origin and a face at z = 1, a
        // normal of (0, 0, -1) is flipped to (0, 0, 1).
        if (dot(n, g - *outward) < 0) n = n * -1.0;
    }
    const uint32_t first = uint32_t(p.count());
    for (const Vec3& q : pts) p.vert(q, n, c, {q.x * uv_scale, q.y * uv_scale + q.z * uv_scale});
    for (uint32_t k = 1; k + 1 < pts.size(); ++k) p.tri(first, first + k, first + k + 1);
}

}  // namespace props
