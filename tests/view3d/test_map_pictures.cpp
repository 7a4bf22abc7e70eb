// A sheet of demo maps' geometry for a person to look at: each map from above its south edge,
// every drawable textured with its painted texture (nearest texel, repeating), lit by its normal,
// through a depth buffer, back faces culled as the view culls them. No fog, sky or scenery. It
// asserts only that something was drawn.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "world/maps.h"
#include "world/world_lists.h"
#include "props/art.h"
#include "tests/support/demo_world.h"
#include "view3d/map_build.h"
#include "tests/support/build_dirs.h"

using namespace view3d;

namespace {

struct Vec {
    double x, y, z;
};
Vec sub(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Needs a vector with some length, as a zero one would divide by zero and leave no direction.
Vec unit(Vec a) {
    double l = std::sqrt(dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

struct Camera {
    Vec eye, fwd, right, up;
    double focal;
};

// The view must not point straight up or down, or its cross product with the world's up has no
// length. The last cross product needs no scaling, since both its inputs are unit vectors at right
// angles. fov_deg is the whole angle across the width, so dividing by 360 halves it while turning
// it into radians: 60 degrees over 480 pixels gives 240 / tan 30, about 416 pixels.
Camera look(Vec eye, Vec at, double fov_deg, int w) {
    Camera c;
    c.eye = eye;
    c.fwd = unit(sub(at, eye));
    c.right = unit(cross(c.fwd, {0, 0, 1}));
    c.up = cross(c.right, c.fwd);
    c.focal = (w / 2.0) / std::tan(fov_deg * M_PI / 360.0);
    return c;
}

struct Texels {
    int w = 0, h = 0;
    std::vector<SDL_Color> px;
};

// Makes and reads each texture once, by name. The reference stays good through later calls,
// because a std::map does not move its entries when others are added.
const Texels& texels(const std::string& name) {
    static std::map<std::string, Texels> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    art::Surface s = art::make_texture(name, {}, 128);
    Texels t{s->w, s->h, {}};
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) t.px.push_back(raster::get_pixel(s.get(), x, y));
    return cache[name] = std::move(t);
}

void draw_map(SDL_Surface* sheet, SDL_Rect cell, const std::vector<MapPiece>& pieces, const Camera& cam) {
    std::vector<float> depth(size_t(cell.w) * cell.h, 1e30f);
    const Vec light = unit({-0.4, -0.6, 0.9});
    for (const MapPiece& p : pieces) {
        const Texels& tex = texels(p.texture);
        for (const auto& t : p.mesh.tris) {
            // Holds 1/z, u/z and v/z instead of z, u and v, because only the divided values change
            // evenly across the screen and can be blended by pixel weights.
            struct S {
                double x, y, iw, u, v;
            } s[3];
            bool behind = false;
            for (int k = 0; k < 3; ++k) {
                const auto& v = p.mesh.v[t[k]];
                Vec d = sub({v[0], v[1], v[2]}, cam.eye);
                double z = dot(d, cam.fwd);
                // One corner nearer than 0.1, or behind the eye, drops the whole triangle; nothing
                // is clipped.
                if (z < 0.1) behind = true;
                s[k] = {cell.w / 2.0 + cam.focal * dot(d, cam.right) / z,
                        cell.h / 2.0 - cam.focal * dot(d, cam.up) / z, 1.0 / z, p.mesh.t[t[k]][0] / z,
                        p.mesh.t[t[k]][1] / z};
            }
            if (behind) continue;
            // Twice the signed area on screen. Corners (0,0), (0,10), (10,0) give -100 and are
            // kept; the reverse order gives 100 and is dropped. An area of zero is dropped too, so
            // the weights below never divide by it.
            double area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
            if (area >= 0) continue;  // counter-clockwise in the world is clockwise on screen (y down)
            const auto& n = p.mesh.n[t[0]];
            const double lit = 0.45 + 0.55 * std::max(0.0, n[0] * light.x + n[1] * light.y + n[2] * light.z);
            // The box is cut to the cell, which keeps the depth index in range and stops a map
            // from painting over its neighbours.
            int x0 = std::max(0, int(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
            int x1 = std::min(cell.w - 1, int(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
            int y0 = std::max(0, int(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
            int y1 = std::min(cell.h - 1, int(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    double px = x + 0.5, py = y + 0.5;
                    // Dividing by the same signed area makes all three weights positive inside the
                    // triangle, although the area itself is negative.
                    double w0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
                    double w1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
                    double w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    double iw = w0 * s[0].iw + w1 * s[1].iw + w2 * s[2].iw;
                    float z = float(1.0 / iw);
                    float& dz = depth[size_t(y) * cell.w + x];
                    if (z >= dz) continue;
                    dz = z;
                    double u = (w0 * s[0].u + w1 * s[1].u + w2 * s[2].u) / iw;
                    double v = (w0 * s[0].v + w1 * s[1].v + w2 * s[2].v) / iw;
                    // Only the fraction of u counts, so 2.25 and -0.75 both fall a quarter of the
                    // way across. v runs upwards while rows run down, hence the 1.0 minus; a whole
                    // v gives exactly tex.h, which the remainder brings back to row 0.
                    int tx = int(std::floor((u - std::floor(u)) * tex.w)) % tex.w;
                    int ty = int(std::floor((1.0 - (v - std::floor(v))) * tex.h)) % tex.h;
                    SDL_Color c = tex.px[size_t(ty) * tex.w + tx];
                    auto f = [&](Uint8 ch) { return Uint8(std::min(255.0, ch * lit)); };
                    raster::set_pixel(sheet, cell.x + x, cell.y + y, {f(c.r), f(c.g), f(c.b), 255});
                }
        }
    }
}

}  // namespace

TEST(MapPictures, demo_maps_from_above_their_south_edge) {
    gravindor::load_maps(demo_world::file("worlds.json"));
    const int cw = 480, ch = 360, cols = 3;
    const int n = int(gravindor::world_list.size());
    // Rows are rounded up, so 7 maps in 3 columns take 3 rows.
    art::Surface sheet = raster::make_surface(cols * cw, ((n + cols - 1) / cols) * ch, false);
    raster::fill(sheet.get(), {90, 140, 200, 255});
    MapBuild b;
    b.game = game_map_game();
    int i = 0;
    for (gravindor::grid_map* m : gravindor::world_list) {
        MapGeometry g = b.build_map(*m->info);
        const MapInfo& info = *g.info;
        const double cx = (info.x1 + info.x2) / 2.0, cy = (info.y1 + info.y2) / 2.0;
        // The 1 counts both end tiles. For a map from 0 to 20 each way the span is 21, and the eye
        // stands at y -11.55 and height 15.75, looking at (10, 10, 0).
        const double span = std::max(info.x2 - info.x1, info.y2 - info.y1) + 1;
        Camera cam = look({cx, info.y1 - span * 0.55, span * 0.75}, {cx, cy, 0}, 60, cw);
        SDL_Rect cell{(i % cols) * cw, (i / cols) * ch, cw, ch};
        draw_map(sheet.get(), cell, batch(g), cam);
        ++i;
    }
    std::filesystem::create_directories(test_support::binary_dir() + "/pictures");
    ASSERT_EQ(IMG_SavePNG(sheet.get(), (test_support::binary_dir() + "/pictures/map_geometry.png").c_str()), 0);
    // The camera aims at the map's centre, so the middle of the first cell must have lost the
    // background colour filled in above.
    SDL_Color mid = raster::get_pixel(sheet.get(), cw / 2, ch / 2);
    EXPECT_FALSE(mid.r == 90 && mid.g == 140 && mid.b == 200) << "the first map's middle shows ground";
}
