// Wood: the grain every wooden surface takes, the plank and parquet floors, the balustrade, the
// panelled door and the palisade.
#include <cmath>
#include <numbers>

#include "props/art.h"
#include "props/art_detail.h"

namespace art {

using namespace detail;

// The noise is cut from a square as large as the longer side, so long narrow pieces keep their
// grain unstretched. Any value of along other than "x" is treated as "y". Both seed and seed + 1
// are used up here.
Image wood_grain(int w, int h, Colour base, int64_t seed, std::string_view along, double rings,
                 double contrast) {
    int m = std::max(w, h);
    Field wave = noise_part(m, 4, seed, 4, 0.5, w, h);
    Field streak = noise_part(m, 16, seed + 1, 3, 0.5, w, h);
    const bool across_rows = along == "x";
    const float r = float(rings), con = float(contrast);
    const float two_pi = float(2.0 * std::numbers::pi);
    Field k(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The rings are counted across the grain: grain along x changes with y, and the other
            // way round. t runs from 0 up to the number of rings.
            float t = across_rows ? float(y) / float(h) * r : float(x) / float(w) * r;
            // The noise shifts the phase of the wave, which bends the straight rings into wavy
            // ones.
            float ring = 0.5f + 0.5f * std::sin(two_pi * (t + 6.0f * wave.at(y, x)));
            // Cubing narrows the dark lines: a half-strength 0.5 falls to 0.125 while a full 1.0
            // stays. At contrast 0.18 and middling streak noise, a full ring darkens the wood to
            // 0.82.
            ring = ring * ring * ring;
            k.at(y, x) = 1.0f - con * ring - 0.12f * (streak.at(y, x) - 0.5f);
        }
    return tint(base, k);
}

// Rows are counted by size / plank rounded down, so plank should divide size for the boards to
// reach the bottom edge.
Surface paint_planks(Colour base, int size, int64_t seed, int plank, double worn) {
    pyrandom::PyRandom rng(seed);
    Image out(size, size);
    Field wear = value_noise(size, 3, seed + 7, 3);
    for (int i = 0; i < size / plank; ++i) {
        int y0 = i * plank;
        // The first board starts up to size - 1 pixels left of the image, so the end joints fall
        // at different places from row to row.
        int64_t x = -rng.randrange(0, size);
        while (x < size) {
            int L = int(rng.randrange(size / 2, size + size / 2));
            Colour col = shade(base, double(rng.randint(-14, 14)));
            int64_t gseed = rng.randrange(0, 1073741824);
            double rings = rng.uniform(5, 9);
            int x0 = int(std::max<int64_t>(0, x)), x1 = int(std::min<int64_t>(size, x + L));
            // A board lying wholly left of the image is skipped, but after its random draws, so
            // the sequence stays the same whether it shows or not.
            if (x1 > x0) {
                Image grain = wood_grain(L, plank, col, gseed, "x", rings);
                // The last argument is how far into the board the visible part begins. A board at
                // x = -200 is laid at column 0 from its own column 200.
                put(out, grain, x0, y0, int(x0 - x));
                mul_rect(out, x0, y0, x0 + 2, y0 + plank, 0.45f);
            }
            x += L;
        }
        // The seams come after the row's boards, which would otherwise paint over them.
        mul_rows(out, y0, y0 + 2, 0.35f);
        mul_rows(out, y0 + 2, y0 + 4, 1.08f);
    }
    // Noise of 0.4 is neutral, higher values darken and lower ones brighten. With worn at 0.5,
    // noise of 0.8 gives a factor of 0.8.
    for (float& v : wear.v) v = 1.0f - float(worn) * (v - 0.4f);
    mul_field(out, wear);
    return to_surface(out);
}

Surface paint_parquet(Colour base, int size, int64_t seed, int block) {
    pyrandom::PyRandom rng(seed);
    Image out(size, size);
    for (int y = 0; y < size; y += block)
        for (int x = 0; x < size; x += block) {
            Colour col = shade(base, double(rng.randint(-16, 12)));
            // Neighbouring blocks differ by one in this sum, so their grain always turns a
            // quarter.
            bool along_x = (x / block + y / block) % 2 == 0;
            int64_t gseed = rng.randrange(0, 1073741824);
            put(out, wood_grain(block, block, col, gseed, along_x ? "x" : "y", 7, 0.3), x, y);
            // Each block darkens just its top and left edges; the blocks below and to the right
            // supply the other two joints.
            mul_rect(out, x, y, x + block, y + 2, 0.5f);
            mul_rect(out, x, y, x + 2, y + block, 0.5f);
        }
    return to_surface(out);
}

// The gaps between balusters stay transparent. The grain seeds are fixed, so the same wood and
// size give the same rail each time.
Surface paint_rail(Colour wood, int size) {
    Surface s = raster::make_surface(size, size, true);
    raster::fill(s.get(), raster::rgb(0, 0, 0, 0));
    Image hand = wood_grain(size, 26, wood, 31, "x", 4);
    Image foot = wood_grain(size, 22, shade(wood, -14), 32, "x", 4);
    blit_image(s.get(), hand, 0, 0);
    blit_image(s.get(), foot, 0, size - 22);
    draw_line(s.get(), shade(wood, 40), 0, 3, size, 3, 3);
    for (int x = 14; x < size; x += 42) {
        // The shaft starts at row 26, right under the handrail, and ends at size - 22, where the
        // foot begins. It is 12 wide, so its axis is x + 11, on which the bulbs and collars are
        // centred too.
        draw_rect(s.get(), shade(wood, -10), x + 5, 26, 12, size - 48);
        const int bulbs[3][2] = {{70, 12}, {size / 2 + 20, 15}, {size - 60, 10}};
        for (const auto& [cy, r] : bulbs) {
            draw_ellipse(s.get(), wood, x + 11 - r, cy - 1.6 * r, 2 * r, 3.2 * r);
            // The highlight sits left of the axis: for r = 12 it starts at x + 5 and is 8 wide,
            // against a bulb 24 wide.
            draw_ellipse(s.get(), shade(wood, 30), x + 11 - r / 2, cy - 1.2 * r, std::floor(r / 1.4), 2 * r);
        }
        for (int yc : {44, size - 40}) draw_rect(s.get(), shade(wood, 20), x + 2, yc, 18, 6);
    }
    return s;
}

Surface paint_door(int w, int h, Colour wood, int64_t seed) {
    Image g = wood_grain(w, h, wood, seed, "y", 30);
    mul_cols(g, 0, 18, 0.55f);
    mul_cols(g, w - 18, w, 0.55f);
    mul_rows(g, 0, 18, 0.55f);
    const int cols[2][2] = {{40, w / 2 - 12}, {w / 2 + 12, w - 40}};
    // The last row of panels ends at h - 40, so the door must be more than 390 high for it to have
    // any height.
    const int rows[3][2] = {{50, 170}, {200, 320}, {350, h - 40}};
    for (const auto& [x0, x1] : cols)
        for (const auto& [y0, y1] : rows) {
            mul_rect(g, x0, y0, x1, y1, 1.1f);
            mul_rect(g, x0, y0, x1, y0 + 6, 0.55f);
            mul_rect(g, x0, y1 - 6, x1, y1, 1.35f);
            mul_rect(g, x0, y0, x0 + 6, y1, 0.6f);
            mul_rect(g, x1 - 6, y0, x1, y1, 1.3f);
        }
    Surface s = to_surface(g);
    // The ring goes on after the conversion to a surface, over the right-hand middle of the
    // panels, with the smaller, lighter knob inside it.
    draw_circle(s.get(), {40, 38, 36}, w - 56, h / 2 + 20, 16, 5);
    draw_circle(s.get(), {90, 86, 80}, w - 56, h / 2 + 20, 6);
    return s;
}

Surface paint_logs(int size, int64_t seed) {
    pyrandom::PyRandom rng(seed);
    Image out(size, size);
    int x = 0;
    while (x < size) {
        // The last log is trimmed to the room left, so the loop stops exactly at size and no pixel
        // is written past the right edge.
        int lw = std::min(int(rng.randint(48, 72)), size - x);
        Colour col = shade({96, 68, 44}, double(rng.randint(-18, 14)));
        int64_t gseed = rng.randrange(0, 1073741824);
        double rings = rng.uniform(6, 12);
        Image grain = wood_grain(lw, size, col, gseed, "y", rings, 0.3);
        // Bark noise is made at full height and cut to the log's width, so its pattern keeps one
        // scale whatever the log's thickness.
        Field bark = noise_part(size, 12, rng.randrange(0, 1048576), 3, 0.5, lw, size);
        for (int y = 0; y < size; ++y)
            for (int c = 0; c < lw; ++c) {
                float f = 0.8f + 0.4f * bark.at(y, c);
                const float* gp = grain.at(y, c);
                float* p = out.at(y, x + c);
                for (int ch = 0; ch < 3; ++ch) p[ch] = gp[ch] * f;
            }
        // Dark edges on both sides make each log look round; the left one is deeper, like the gap
        // beside it.
        mul_cols(out, x, x + 3, 0.4f);
        mul_cols(out, x + lw - 3, x + lw, 0.55f);
        x += lw;
    }
    return to_surface(out);
}

}  // namespace art
