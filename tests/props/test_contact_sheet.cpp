// A contact sheet of every prop kind and style straight from the mesh data (build/pictures/
// props_mesh.png; the 3D view's own picture of them is props.png): each prop on a plain floor,
// seen from the front right and above, its triangles flat-shaded by their normals through a depth
// buffer that, like the 3D view's, keeps the first of two faces at the same depth. It draws the
// mesh data alone, without the 3D view: no textures, no fog, no blending.
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "props/props.h"
#include "tests/support/prop_sheet.h"
#include "tests/support/scratch_folder.h"
#include "window/raster.h"
#include "tests/support/build_dirs.h"

namespace {

struct Projected {
    double x, y, depth;
};

// Front right and from above: the world turned 30 degrees about z, then tilted 28 degrees down.
Projected project(double x, double y, double z) {
    const double t = 30 * M_PI / 180, p = 28 * M_PI / 180;
    const double x1 = x * std::cos(t) + y * std::sin(t);
    const double y1 = -x * std::sin(t) + y * std::cos(t);
    return {x1, y1 * std::sin(p) + z * std::cos(p), y1 * std::cos(p) - z * std::sin(p)};
}

struct Tri {
    std::array<Projected, 3> p;
    SDL_Color colour;
};

Uint8 channel(double v) { return Uint8(std::clamp(v, 0.0, 1.0) * 255 + 0.5); }

void draw_cell(SDL_Surface* sheet, SDL_Rect cell, const props::Builder& b, double floor_half) {
    const props::Vec3 light = props::norm({-0.45, -0.75, 0.8});
    std::vector<Tri> tris;
    for (const auto& part : b.parts) {
        const bool unlit = part.name == "glow" || part.name == "gem" || part.name == "window";
        for (const auto& t : part.tris) {
            const auto& a = part.verts[t[0]];
            // The halo of a flame is nearly clear; without blending only its bright core is drawn.
            if (part.name == "glow" && a.c[3] < 0.5) continue;
            Tri tri;
            for (int k = 0; k < 3; ++k) {
                const auto& v = part.verts[t[size_t(k)]];
                tri.p[size_t(k)] = project(v.p[0], v.p[1], v.p[2]);
            }
            const double lambert = std::max(0.0, a.n[0] * light.x + a.n[1] * light.y + a.n[2] * light.z);
            const double shade = unlit ? 1.0 : 0.35 + 0.65 * lambert;
            tri.colour = raster::rgb(channel(a.c[0] * shade), channel(a.c[1] * shade), channel(a.c[2] * shade));
            tris.push_back(tri);
        }
    }
    // The floor, and the frame that fits floor and prop into the cell.
    const std::array<Projected, 4> floor = {project(-floor_half, -floor_half, 0), project(floor_half, -floor_half, 0),
                                            project(floor_half, floor_half, 0), project(-floor_half, floor_half, 0)};
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    auto widen = [&](const Projected& q) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    };
    for (const auto& q : floor) widen(q);
    for (const auto& t : tris)
        for (const auto& q : t.p) widen(q);
    const double margin = 12, top = 22;
    const double k = std::min((cell.w - 2 * margin) / (x1 - x0), (cell.h - margin - top) / (y1 - y0));
    const double ox = cell.x + cell.w / 2.0 - k * (x0 + x1) / 2, oy = cell.y + top + (cell.h - top - margin) / 2.0 + k * (y0 + y1) / 2;
    auto at = [&](const Projected& q) { return raster::Point{int(std::lround(ox + k * q.x)), int(std::lround(oy - k * q.y))}; };

    raster::fill(sheet, raster::rgb(46, 52, 64), &cell);
    raster::polygon(sheet, raster::rgb(118, 116, 108), {at(floor[0]), at(floor[1]), at(floor[2]), at(floor[3])});
    std::vector<double> zbuf(size_t(cell.w) * size_t(cell.h), 1e9);
    for (const auto& t : tris) {
        double px[3], py[3];
        for (int q = 0; q < 3; ++q) {
            px[q] = ox + k * t.p[size_t(q)].x - cell.x;
            py[q] = oy - k * t.p[size_t(q)].y - cell.y;
        }
        const double area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
        if (std::abs(area) < 1e-12) continue;
        const int xa = std::max(0, int(std::floor(std::min({px[0], px[1], px[2]})))),
                  xb = std::min(cell.w - 1, int(std::ceil(std::max({px[0], px[1], px[2]})))),
                  ya = std::max(0, int(std::floor(std::min({py[0], py[1], py[2]})))),
                  yb = std::min(cell.h - 1, int(std::ceil(std::max({py[0], py[1], py[2]}))));
        for (int y = ya; y <= yb; ++y)
            for (int x = xa; x <= xb; ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                const double w0 = ((px[1] - cx) * (py[2] - cy) - (px[2] - cx) * (py[1] - cy)) / area;
                const double w1 = ((px[2] - cx) * (py[0] - cy) - (px[0] - cx) * (py[2] - cy)) / area;
                const double w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const double z = w0 * t.p[0].depth + w1 * t.p[1].depth + w2 * t.p[2].depth;
                double& held = zbuf[size_t(y) * size_t(cell.w) + size_t(x)];
                // A face the same depth as one drawn before it loses, whatever rounding says.
                if (z >= held - 1e-6) continue;
                held = z;
                raster::set_pixel(sheet, cell.x + x, cell.y + y, t.colour);
            }
    }
}

}  // namespace

TEST(ContactSheet, draws_every_prop_kind_and_style_for_a_person_to_look_at) {
    props::clear_tables();
    props::register_furniture();
    const auto sheet = test_support::prop_sheet();

    const int cols = 6, cw = 260, ch = 260;
    const int rows = int(sheet.size() + cols - 1) / cols;
    raster::Surface pic = raster::make_surface(cols * cw, rows * ch, false);
    raster::fill(pic.get(), raster::rgb(20, 22, 28));
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont(test_support::font_path().c_str(), 14);
    ASSERT_NE(font, nullptr);
    for (size_t i = 0; i < sheet.size(); ++i) {
        const auto& s = sheet[i];
        auto b = props::make(s.kind, s.w, s.d, s.H, s.name, 1234, s.extra);
        ASSERT_TRUE(b) << s.kind;
        const SDL_Rect cell{int(i % cols) * cw + 2, int(i / cols) * ch + 2, cw - 4, ch - 4};
        draw_cell(pic.get(), cell, *b, std::max({s.w, s.d, 1.0}) * 0.75);
        raster::Surface label = raster::render_text(font, s.label, raster::rgb(230, 230, 220));
        raster::blit(pic.get(), label.get(), cell.x + 6, cell.y + 4);
    }
    TTF_CloseFont(font);
    TTF_Quit();
    const auto dir = std::filesystem::path(test_support::binary_dir()) / "pictures";
    std::filesystem::create_directories(dir);
    ASSERT_EQ(IMG_SavePNG(pic.get(), (dir / "props_mesh.png").c_str()), 0) << IMG_GetError();
    props::clear_tables();
}
