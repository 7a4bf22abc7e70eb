// Walls and roofs: damask wallpaper, plaster, tent cloth, the coffered ceiling, the panelled room
// wall, half-timbering, the wall of trees, slates and thatch.
#include <cmath>
#include <numbers>

#include "props/art.h"
#include "props/art_detail.h"

namespace art {

using namespace detail;

// The profile is in fixed pixels running down to y = 116, so a larger tile adds bare ground below
// the figure instead of enlarging it. Pixels no shape covers stay transparent and let the caller's
// ground show through.
Surface damask_tile(Colour paper, Colour ink, int tile) {
    Surface s = raster::make_surface(tile, tile, true);
    raster::fill(s.get(), raster::rgb(0, 0, 0, 0));
    const double cx = tile / 2;
    static constexpr std::array<std::array<int, 2>, 10> half{
        {{0, 6}, {10, 18}, {16, 34}, {12, 46}, {22, 54}, {30, 66}, {24, 80}, {12, 90}, {6, 104}, {0, 116}}};
    std::vector<std::array<double, 2>> outline;
    for (const auto& [dx, y] : half) outline.push_back({cx + dx, double(y)});
    // The left side is walked from bottom to top, so the points form one closed loop. Taken from
    // the top again, the outline would cross itself.
    for (auto it = half.rbegin(); it != half.rend(); ++it)
        outline.push_back({cx - (*it)[0], double((*it)[1])});
    draw_polygon(s.get(), ink, outline);
    std::vector<std::array<double, 2>> inner;
    // Leaves out both end points, narrows to 55% and squeezes the height to 80% about y = 20. The
    // point (30, 66) becomes 16.5 from the centre at y = 56.8, which leaves a band of ink around
    // the paper.
    for (size_t i = 1; i + 1 < half.size(); ++i)
        inner.push_back({cx + 0.55 * half[i][0], 20 + 0.8 * (half[i][1] - 20)});
    // The start index is read before the vector grows, so just the right-hand points are mirrored
    // and not the ones added here.
    for (size_t i = inner.size(); i-- > 0;) inner.push_back({cx - (inner[i][0] - cx), inner[i][1]});
    draw_polygon(s.get(), paper, inner);
    draw_circle(s.get(), ink, cx, 60, 7);
    for (int side : {-1, 1}) {
        draw_arc(s.get(), ink, cx + 22 * side - 14, 26, 28, 28, 0.3, 3.0, 4);
        draw_arc(s.get(), ink, cx + 26 * side - 14, 78, 28, 28, 3.4, 6.0, 4);
        draw_circle(s.get(), ink, cx + 34 * side, 64, 4);
    }
    // Each diamond is centred on a corner, so the tile keeps a quarter of it, and tiles side by
    // side join their quarters.
    for (auto [x, y] : {std::array<int, 2>{0, 0}, {tile, 0}, {0, tile}, {tile, tile}})
        draw_polygon(
            s.get(), ink,
            {{double(x), y - 8.0}, {x + 6.0, double(y)}, {double(x), y + 8.0}, {x - 6.0, double(y)}});
    return s;
}

// The paper is patterned and shaded first and the woodwork laid over it, so the noise and ripple
// below never touch the wood. Size must be at least 4, since the tile width t is used as a
// divisor.
Surface paint_wallpaper(Colour paper, Colour ink, Colour wood, int size, int64_t seed, double rail,
                        double crown) {
    Surface s = raster::make_surface(size, size, false);
    raster::fill(s.get(), sdl(paper));
    Surface tile = damask_tile(paper, ink, size / 4);
    const int t = tile->w;
    // Odd rows move half a tile to the right; starting at column -1 fills the gap this leaves at
    // the left edge. The test is != 0 because -1 % 2 is -1 in C++.
    for (int r = -1; r <= size / t + 1; ++r)
        for (int c = -1; c <= size / t + 1; ++c)
            raster::blit(s.get(), tile.get(), c * t + (r % 2 != 0 ? t / 2 : 0), r * t);
    Image a = to_array(s.get());
    mul_field(a, affine(value_noise(size, 3, seed, 4), 0.78f, 0.35f));
    mul_field(a, affine(value_noise(size, 8, seed + 1, 3), 0.92f, 0.12f));
    const float two_pi = float(2.0 * std::numbers::pi);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Brightness ripples between 0.92 and 1.0, with 32 whole waves across the width, so
            // the ripple meets itself where the texture repeats.
            float f = 0.96f + 0.04f * std::sin(two_pi * 32.0f * float(x) / float(size));
            float* p = a.at(y, x);
            for (int ch = 0; ch < 3; ++ch) p[ch] *= f;
        }
    // Rail is the share of the height given to panelling: size 1024 with rail 0.3 puts the top of
    // the wood at row 716.
    const int top = int(size * (1 - rail));
    put(a, wood_grain(size, size - top, wood, seed + 3, "y", 40, 0.18), 0, top);
    const int pw = size / 4;
    for (int k = 0; k < 4; ++k) {
        // With size 1024 the first panel spans columns 14 to 242. Dark top and left edges with
        // light bottom and right ones make it look sunk. The factors multiply, so the top edge
        // ends at 1.08 * 0.6, about 0.65.
        int x0 = k * pw + 14, x1 = (k + 1) * pw - 14, y0 = top + 26, y1 = size - 34;
        mul_rect(a, x0, y0, x1, y1, 1.08f);
        mul_rect(a, x0, y0, x1, y0 + 4, 0.6f);
        mul_rect(a, x0, y1 - 4, x1, y1, 1.35f);
        mul_rect(a, x0, y0, x0 + 4, y1, 0.65f);
        mul_rect(a, x1 - 4, y0, x1, y1, 1.3f);
        mul_rect(a, x0 + 12, y0 + 12, x1 - 12, y1 - 12, 0.92f);
    }
    // The rail straddles the join between paper and wood and hides it. The flat fill must come
    // before its light and dark lines, or it would wipe them out.
    fill_rows(a, top - 10, top + 6, shade(wood, 22));
    mul_rows(a, top - 10, top - 7, 1.3f);
    mul_rows(a, top + 3, top + 6, 0.55f);
    fill_rows(a, size - 22, size, shade(wood, -22));
    mul_rows(a, size - 22, size - 19, 1.35f);
    const int ch = int(size * crown);
    fill_rows(a, 0, ch, shade(wood, 10));
    mul_rows(a, ch - 3, ch, 0.5f);
    mul_rows(a, ch / 2, ch / 2 + 2, 1.4f);
    return to_surface(a);
}

Surface paint_plaster(Colour base, int size, int64_t seed) {
    Field n = value_noise(size, 4, seed, 5);
    Field line = value_noise(size, 5, seed + 1, 4);
    Field k(size, size);
    for (size_t i = 0; i < k.v.size(); ++i) {
        // Cracks follow the contour where the second noise crosses 0.5, which gives thin wandering
        // lines. With n at 0.5 the factor is 0.97 on plain plaster and 0.79 in a crack.
        float mask = std::fabs(line.v[i] - 0.5f) < 0.004f ? 1.0f : 0.0f;
        k.v[i] = 0.82f + 0.3f * n.v[i] - 0.18f * mask;
    }
    return to_surface(tint(base, k));
}

Surface paint_canvas(int size, int64_t seed, Colour base) {
    Field n = value_noise(size, 6, seed, 4);
    Field stains = excess(value_noise(size, 3, seed + 1, 3), 0.55f, 0.5f);
    std::vector<float> seams(size, 0.0f);
    // A seam three pixels wide starts at each quarter. The inner bound keeps the last one inside
    // the vector, and size must be at least 4 or the step is zero and the loop never ends.
    for (int x = 0; x < size; x += size / 4)
        for (int c = x; c < std::min(size, x + 3); ++c) seams[c] = 0.16f;
    Field k(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Two-pixel squares alternate like a chessboard: the pixel (2, 0) gains 0.04 and (0,
            // 0) gains nothing.
            float weave = 0.04f * float((x / 2 + y / 2) % 2);
            k.at(y, x) = 0.86f + 0.22f * n.at(y, x) + weave - seams[x] - stains.at(y, x);
        }
    return to_surface(tint(base, k));
}

Surface paint_ceiling(int size, int64_t seed, Colour wood, Colour plaster) {
    Surface plain = paint_plaster(plaster, size, seed);
    Image a = to_array(plain.get());
    const int beam = size / 8;
    Image gx = wood_grain(size, beam, wood, seed + 1, "x", 6);
    Image gy = wood_grain(beam, size, wood, seed + 2, "y", 6);
    // With size 512 the beams are 64 wide and start at 0 and 256, each with six pixels of shadow
    // beyond its far edge. The shadows multiply what is already there, so they must follow the
    // beams.
    for (int k : {0, size / 2}) {
        put(a, gx, 0, k);
        put(a, gy, k, 0);
        mul_rows(a, k + beam, k + beam + 6, 0.55f);
        mul_cols(a, k + beam, k + beam + 6, 0.6f);
    }
    return to_surface(a);
}

Surface paint_interior(Colour plaster, Colour wood, int w, int h, int64_t seed) {
    Field n = noise_part(std::max(w, h), 6, seed, 4, 0.5, w, h);
    Surface s = to_surface(tint(plaster, affine(n, 0.88f, 0.2f)));
    // With h = 256 the panelling is 76 high and starts at row 180. The rail covers rows 172 to
    // 181, hiding the join, and its shadow rows 182 to 184.
    const int wain = int(h * 0.3);
    blit_image(s.get(), wood_grain(w, wain, wood, seed + 1, "y", 10), 0, h - wain);
    draw_rect(s.get(), shade(wood, 22), 0, h - wain - 8, w, 10);
    draw_rect(s.get(), shade(wood, -16), 0, h - wain + 2, w, 3);
    // Each half of the width holds one frame with 12 pixels clear on either side. A width below 2
    // would make the step zero.
    for (int x = 0; x < w; x += w / 2)
        draw_rect(s.get(), shade(wood, -22), x + 12, h - wain + 16, w / 2 - 24, wain - 30, 3);
    draw_rect(s.get(), shade(wood, 12), 0, 0, w, 22);
    draw_rect(s.get(), shade(wood, -18), 0, 22, w, 4);
    return s;
}

Surface paint_timber(Colour plaster, Colour beam, int size, int64_t seed) {
    const int b = 28, h = size / 2;
    Image img = tint(plaster, affine(value_noise(size, 6, seed, 4), 0.84f, 0.3f));
    Field damp = value_noise(size, 3, seed + 1, 3);
    // Noise up to 0.5 leaves the plaster alone; above that it darkens, so 0.75 gives 0.86 and 1.0
    // gives 0.72.
    for (float& v : damp.v) v = 1.0f - 0.28f * 2.0f * std::clamp(v - 0.5f, 0.0f, 1.0f);
    mul_field(img, damp);
    Surface s = to_surface(img);
    draw_rect(s.get(), beam, 0, 0, size, b);
    draw_rect(s.get(), beam, 0, size - b, size, b);
    draw_rect(s.get(), beam, 0, 0, b, size);
    draw_rect(s.get(), beam, h, 0, b, size);
    draw_rect(s.get(), beam, size - b / 2, 0, b / 2, size);
    draw_rect(s.get(), beam, 0, h - b / 2, size, b);
    // One brace rises to the right in each upper bay, from the middle rail to just below the top
    // beam. With size 512 the first runs from (28, 242) to (228, 32).
    for (auto [x0, y0] : {std::array<int, 2>{b, b}, {h + b, b}})
        draw_line(s.get(), beam, x0, h - b / 2, x0 + h - 2 * b, y0 + 4, 18);
    Image arr = to_array(s.get());
    // The grain is made on a grey of 150 and divided by 150 later, so it serves as a brightness
    // factor for whatever beam colour was asked for.
    Image grain = wood_grain(size, size, {150, 150, 150}, seed + 2, "y", 14);
    for (size_t i = 0; i < arr.px.size(); i += 3) {
        float* p = &arr.px[i];
        float d = std::fabs(p[0] - beam[0]) + std::fabs(p[1] - beam[1]) + std::fabs(p[2] - beam[2]);
        // Beams are found by colour: a pixel whose three channel differences add up to less than
        // 30 takes the grain. Plaster and beam must therefore differ clearly, or the plaster gets
        // grained too.
        if (d < 30.0f)
            for (int c = 0; c < 3; ++c) p[c] = p[c] * grain.px[i + c] / 150.0f;
    }
    return to_surface(arr);
}

Surface paint_foliage_wall(int size, int64_t seed) {
    pyrandom::PyRandom rng(seed);
    Surface s = to_surface(tint({24, 46, 24}, affine(value_noise(size, 10, seed, 5), 0.55f, 0.8f)));
    for (int i = 0; i < 5; ++i) {
        double x = double(rng.randrange(size));
        double w = double(rng.randint(22, 40));
        Colour colour = shade({58, 42, 28}, double(rng.randint(-10, 10)));
        // Each trunk is drawn three times so that one crossing the side edge comes back in on the
        // other. With size 512, x = 500 and w = 30, the copy at -12 fills the first 18 columns.
        for (int ox : {-size, 0, size}) {
            draw_rect(s.get(), colour, x + ox, 0, w, size);
            draw_rect(s.get(), shade(colour, -22), x + ox + w - 8, 0, 8, size);
        }
    }
    static constexpr std::array<Colour, 5> leaves{
        {{34, 72, 30}, {46, 96, 38}, {28, 58, 26}, {64, 110, 44}, {22, 44, 22}}};
    // The leaves go on last, over the trunks, and continue the same random sequence, so a change
    // to the draws above also moves every leaf.
    strew_leaves(s.get(), rng, leaves, {.count = 2600, .radius = {4, 9}, .spread = 14, .wrap_rows = false});
    return s;
}

Surface paint_roof(int size, int64_t seed, Colour base) {
    pyrandom::PyRandom rng(seed);
    Surface s = to_surface(tint({26, 24, 28}, affine(value_noise(size, 8, seed, 3), 0.8f, 0.3f)));
    const int rh = size / 16, cw = size / 8;
    for (int r = 0; r < 16; ++r) {
        int shift = (cw / 2) * (r % 2);
        for (int c = -1; c <= 8; ++c) {
            Colour colour = shade(base, double(rng.randint(-16, 14)));
            // A slate runs six pixels past its row, and the next row, painted later, covers the
            // tail. With size 512 the first row's slates fill rows 1 to 38 and the second row's
            // start at 33.
            SDL_Rect slate{c * cw + shift + 2, r * rh + 1, cw - 4, rh + 6};
            // Rounded at the bottom only: round every corner, then square the top half again.
            raster::rect(s.get(), sdl(colour), slate, 0, 8);
            raster::rect(s.get(), sdl(colour), SDL_Rect{slate.x, slate.y, slate.w, slate.h / 2});
            draw_line(s.get(), shade(colour, 22), slate.x, slate.y, slate.x + slate.w, slate.y, 2);
        }
    }
    return s;
}

Surface paint_thatch(int size, int64_t seed) {
    pyrandom::PyRandom rng(seed);
    Surface s = to_surface(tint({150, 120, 64}, affine(value_noise(size, 16, seed, 3), 0.7f, 0.5f)));
    // The number of straws is fixed, so a larger size gives a thinner cover. Later straws lie over
    // earlier ones.
    for (int i = 0; i < 5200; ++i) {
        double x = double(rng.randrange(size));
        double y = double(rng.randrange(size));
        Colour c = shade({170, 138, 76}, double(rng.randint(-40, 24)));
        double dx = double(rng.randint(-2, 2));
        double drop = double(rng.randint(10, 22));
        draw_line(s.get(), c, x, y, x + dx, y + drop);
    }
    return s;
}

}  // namespace art
