// Stone and metal: coursed blocks and bricks, flagstones, cave rock and its cracks, the ruined
// temple, marble, the earth floor, cobbles, mountain rock and riveted plate.
#include <cmath>
#include <numbers>

#include "props/art.h"
#include "props/art_detail.h"

namespace art {

using namespace detail;

namespace {

constexpr float pi_f = float(std::numbers::pi);

// Writes tint(col, k) into the rectangle, k taken from `field` over the same pixels.
template <class KFn>
void tint_rect(Image& out, int xa, int ya, int xb, int yb, Colour col, KFn k) {
    // The caller must clip the rectangle first, since out.at checks no bounds. Values stay
    // unrounded floats, so the edge shading that follows loses no precision. Note that k takes y
    // before x.
    const float c0 = float(col[0]), c1 = float(col[1]), c2 = float(col[2]);
    for (int y = ya; y < yb; ++y)
        for (int x = xa; x < xb; ++x) {
            float f = k(y, x);
            float* p = out.at(y, x);
            p[0] = f * c0;
            p[1] = f * c1;
            p[2] = f * c2;
        }
}

// The nine places a shape is drawn at so that it continues across every edge.
template <class Fn>
void wrapped(int size, Fn draw) {
    // A shape of radius 7 at x = 5 in a 512 texture loses two columns on the left; its copy at x =
    // 517 paints them at the right edge. Callers make their random draws before calling this, so
    // that all nine copies are alike.
    for (int ox : {-size, 0, size})
        for (int oy : {-size, 0, size}) draw(ox, oy);
}

}  // namespace

// Works from the back forwards: mortar over the whole image, then each stone with its bevel, then
// one stain over both. rows and cols must be at least 1, as both are divisors.
Surface paint_blocks(Colour base, Colour mortar, int rows, int cols, int size, int64_t seed, double rough) {
    pyrandom::PyRandom rng(seed);
    Field n = value_noise(size, 8, seed, 5);
    Field fine = value_noise(size, 64, seed + 3, 2);
    Image out = tint(mortar, affine(n, 0.8f, 0.4f));
    const int bh = size / rows, bw = size / cols;
    const float ro = float(rough);
    for (int r = 0; r < rows; ++r) {
        int off = (bw / 2) * (r % 2);
        // Starting at -1 fills the gap that the half-stone shift leaves on odd rows: with size 512
        // and 2 columns, stone -1 spans -125 to 125 and is cut to 0 to 125. Even rows skip it, as
        // it ends at -3.
        for (int c = -1; c <= cols; ++c) {
            // Insetting each stone by 3 pixels on every side leaves 6 pixels of mortar between
            // neighbours.
            int x0 = c * bw + off + 3, y0 = r * bh + 3;
            int x1 = x0 + bw - 6, y1 = y0 + bh - 6;
            int xa = std::max(0, x0), xb = std::min(size, x1), ya = std::max(0, y0), yb = std::min(size, y1);
            // This test must stay ahead of the shade draw: a hidden stone uses no random number,
            // and drawing one for it would change the shade of every later stone.
            if (xb <= xa || yb <= ya) continue;
            Colour col = shade(base, double(rng.randint(-14, 14)));
            tint_rect(out, xa, ya, xb, yb, col, [&](int y, int x) {
                return 1.0f - ro * (n.at(y, x) - 0.5f) - 0.18f * (fine.at(y, x) - 0.5f);
            });
            // Light top and left edges and dark bottom and right ones make the stone stand out.
            // The strips overlap, so factors multiply in the corners: 1.18 x 1.1 = 1.298 at top
            // left, 0.7 x 0.78 = 0.546 at bottom right. The min and max keep each strip inside a
            // stone thinner than 5 pixels.
            mul_rect(out, xa, ya, xb, std::min(ya + 5, yb), 1.18f);
            mul_rect(out, xa, ya, std::min(xa + 5, xb), yb, 1.1f);
            mul_rect(out, xa, std::max(yb - 5, ya), xb, yb, 0.7f);
            mul_rect(out, std::max(xb - 5, xa), ya, xb, yb, 0.78f);
        }
    }
    Field stain = value_noise(size, 2, seed + 9, 3);
    // Only noise above 0.55 darkens; the strongest possible stain, at noise 1, is 1 - 0.75 x 0.45
    // = 0.6625.
    for (float& v : stain.v) v = 1.0f - 0.75f * std::clamp(v - 0.55f, 0.0f, 1.0f);
    mul_field(out, stain);
    return to_surface(out);
}

Surface paint_castle_stone(int size, int64_t seed) {
    return paint_blocks({120, 116, 112}, {46, 44, 42}, 3, 2, size, seed, 0.3);
}

Surface paint_town_stone(int size, int64_t seed) {
    return paint_blocks({158, 148, 128}, {70, 66, 58}, 4, 2, size, seed, 0.22);
}

// Brick dimensions are fixed in pixels, 96 by 32 with the joint, so a larger size shows more
// bricks, not bigger ones.
Surface paint_brick(Colour base, Colour mortar, int size, int64_t seed) {
    pyrandom::PyRandom rng(seed);
    Field n = value_noise(size, 8, seed, 4);
    Image out = tint(mortar, affine(n, 0.85f, 0.3f));
    for (int r = 0; r < size / 32; ++r) {
        int off = 48 * (r % 2);
        for (int c = -1; c <= size / 96; ++c) {
            int x0 = c * 96 + off + 3, y0 = r * 32 + 3;
            // Rows need no clipping: r stops below size / 32, so y0 + 26 is at most size - 3.
            // Columns do, because of the half-brick shift and the extra brick at -1.
            int xa = std::max(0, x0), xb = std::min(size, x0 + 90), ya = y0, yb = y0 + 26;
            if (xb <= xa) continue;
            Colour col = shade(base, double(rng.randint(-20, 14)));
            tint_rect(out, xa, ya, xb, yb, col, [&](int y, int x) { return 0.82f + 0.36f * n.at(y, x); });
            mul_rect(out, xa, ya, xb, ya + 2, 1.1f);
        }
    }
    Field grime = value_noise(size, 3, seed + 4, 3);
    mul_field(out, affine(grime, 0.75f, 0.35f));
    return to_surface(out);
}

Surface paint_flagstones(Colour base, Colour mortar, int size, int64_t seed) {
    pyrandom::PyRandom rng(seed);
    Field n = value_noise(size, 6, seed, 5);
    Image out = tint(mortar, affine(n, 0.9f, 0.2f));
    static constexpr std::array<int, 4> heights{96, 128, 128, 160};
    static constexpr std::array<int, 4> widths{96, 128, 160, 192};
    int y = 0;
    while (y < size) {
        // The last course is cut to what is left: after three courses of 160 in a 512 texture, 32
        // rows remain and the stone fills 24 of them.
        int h = std::min(rng.choice(heights), size - y);
        // Each course starts up to 63 pixels left of the edge, which keeps the upright joints of
        // neighbouring courses from lining up.
        int x = -int(rng.randrange(64));
        while (x < size) {
            int w = rng.choice(widths);
            // Drawn even when the stone turns out too narrow to paint, so the visibility test
            // below has no effect on the random sequence.
            Colour col = shade(base, double(rng.randint(-16, 16)));
            int xa = std::max(0, x + 4), xb = std::min(size, x + w - 4), ya = y + 4,
                yb = std::min(size, y + h - 4);
            if (xb > xa && yb > ya) {
                tint_rect(out, xa, ya, xb, yb, col,
                          [&](int yy, int xx) { return 0.85f + 0.3f * n.at(yy, xx); });
                mul_rect(out, xa, ya, xb, std::min(ya + 3, yb), 1.12f);
                mul_rect(out, xa, std::max(yb - 3, ya), xb, yb, 0.75f);
            }
            x += w;
        }
        y += h;
    }
    return to_surface(out);
}

Surface paint_rock(Colour base, int size, int64_t seed) {
    Field n = value_noise(size, 4, seed, 6, 0.55);
    Field ridge = value_noise(size, 6, seed + 1, 4);
    Field grit = value_noise(size, 48, seed + 5, 2);
    Field k(size, size);
    for (size_t i = 0; i < k.v.size(); ++i) {
        // rv peaks at 1 where the ridge noise crosses 0.5. Keeping only rv above 0.975 picks noise
        // within 0.0125 of that level, which traces thin winding lines, darkened below as cracks.
        float rv = 1.0f - 2.0f * std::fabs(ridge.v[i] - 0.5f);
        float c = rv > 0.975f ? 1.0f : 0.0f;
        k.v[i] = 0.5f + 0.7f * n.v[i] + 0.2f * (grit.v[i] - 0.5f) - 0.2f * c;
    }
    Image out = tint(base, k);
    Field wet = value_noise(size, 3, seed + 2, 3);
    for (size_t i = 0; i < wet.v.size(); ++i) {
        // Damp is added, not multiplied, so it shows on dark rock too: noise 0.8 gives e = 12, or
        // 7.2 red, 8.4 green and 9.6 blue, a slightly cool sheen.
        float e = std::clamp(wet.v[i] - 0.6f, 0.0f, 1.0f) * 60.0f;
        out.px[i * 3] += e * 0.6f;
        out.px[i * 3 + 1] += e * 0.7f;
        out.px[i * 3 + 2] += e * 0.8f;
    }
    return to_surface(out);
}

Surface paint_cave_wall(int64_t seed) {
    return paint_rock({76, 66, 56}, 512, seed);
}

void cracks(SDL_Surface* s, pyrandom::PyRandom& rng, int n, Colour colour, std::array<double, 2> length,
            std::array<int, 2> width) {
    for (int i = 0; i < n; ++i) {
        double x = rng.uniform(0, s->w);
        double y = rng.uniform(0, s->h);
        double a = rng.uniform(0, 6.28);
        std::vector<std::array<double, 2>> pts{{x, y}};
        // Drawn once before the loop; in the loop condition it would be drawn again at every step
        // and disturb the sequence.
        int64_t segments = rng.randint(4, 9);
        for (int64_t k = 0; k < segments; ++k) {
            a += rng.uniform(-0.7, 0.7);
            // `length` is the reach of six segments, while a crack has 4 to 9 of them. With the
            // default 40 to 160 a step is about 6.7 to 26.7 pixels, so the whole path measures
            // between about 27 and 240.
            double step = rng.uniform(length[0], length[1]) / 6.0;
            x += std::cos(a) * step;
            y += std::sin(a) * step;
            pts.push_back({x, y});
        }
        int wd = int(rng.randint(width[0], width[1]));
        draw_lines(s, colour, false, pts, wd);
    }
}

Surface paint_temple_wall(int size, int64_t seed) {
    Surface s = paint_blocks({112, 104, 92}, {40, 36, 32}, 3, 2, size, seed, 0.4);
    // A second generator on the same seed, separate from the one inside paint_blocks, so the
    // number of stones drawn there does not move the cracks, glyphs or chips.
    pyrandom::PyRandom rng(seed);
    cracks(s.get(), rng, 9, {38, 34, 30});
    const int band_y = size / 3;
    const Colour glyph{78, 72, 64};
    for (int x = 0; x < size; x += 32) {
        // About a third of the 32-pixel slots stay empty. At size 512 the glyphs are centred on
        // row 152, low in the top course and just above its dark lower edge at row 162.
        if (rng.random() < 0.35) continue;
        int64_t kind = rng.randrange(4);
        double cx = x + 16, cy = band_y - 18;
        switch (kind) {
            case 0:
                draw_circle(s.get(), glyph, cx, cy, 9, 2);
                break;
            case 1:
                draw_polygon(s.get(), glyph, {{cx, cy - 10}, {cx + 9, cy + 8}, {cx - 9, cy + 8}}, 2);
                break;
            case 2:
                draw_line(s.get(), glyph, cx - 8, cy - 8, cx + 8, cy + 8, 2);
                draw_line(s.get(), glyph, cx + 8, cy - 8, cx - 8, cy + 8, 2);
                break;
            default:
                draw_arc(s.get(), glyph, cx - 10, cy - 10, 20, 20, 0.5, 5.0, 2);
                break;
        }
    }
    // The chips come last so that they can break into glyphs and cracks alike.
    for (int i = 0; i < 30; ++i) {
        double x = double(rng.randrange(size));
        double y = double(rng.randrange(size));
        double r = double(rng.randint(3, 9));
        draw_circle(s.get(), {58, 52, 46}, x, y, r);
    }
    return s;
}

Surface paint_temple_floor(int size, int64_t seed) {
    Surface s = paint_flagstones({96, 90, 82}, {36, 32, 28}, size, seed);
    pyrandom::PyRandom rng(seed);
    cracks(s.get(), rng, 14, {34, 30, 26});
    // Cracks can only be drawn on a surface, so the picture goes back to floats for a final
    // mottling of 0.88 to 1.08 that covers stones, joints and cracks together.
    Image a = to_array(s.get());
    mul_field(a, affine(value_noise(size, 40, seed + 2, 2), 0.88f, 0.2f));
    return to_surface(a);
}

Surface paint_marble(int size, int64_t seed) {
    Field n = value_noise(size, 3, seed, 5);
    Field m = value_noise(size, 6, seed + 1, 4);
    Field k(size, size);
    for (int y = 0; y < size; ++y) {
        float ys = float(y) / float(size);
        for (int x = 0; x < size; ++x) {
            float xs = float(x) / float(size);
            float nv = n.at(y, x);
            // Veins follow the zero crossings of the sine: w1 is above 0 only where v is below
            // 1/6. The whole-number factors on xs and ys keep the pattern continuous across the
            // edges.
            float v = std::fabs(std::sin(2.0f * pi_f * (3.0f * xs + 2.0f * ys + 3.5f * nv)));
            float w1 = std::clamp(1.0f - 6.0f * v, 0.0f, 1.0f);
            w1 = w1 * w1 * 0.9f;
            // One texture width moves this phase by 5 pi, which flips the sign of the sine; the
            // absolute value hides the flip, so these finer veins tile as well.
            float w2 =
                std::clamp(1.0f - 10.0f * std::fabs(std::sin(5.0f * pi_f * (xs - ys + 4.0f * m.at(y, x)))),
                           0.0f, 1.0f) *
                0.35f;
            k.at(y, x) = 0.42f + 0.1f * nv + 0.55f * std::clamp(w1 + w2, 0.0f, 1.0f);
        }
    }
    return to_surface(tint({255, 255, 255}, k));
}

Surface paint_earth(int size, int64_t seed) {
    Field n = value_noise(size, 5, seed, 5, 0.55);
    Field grit = value_noise(size, 64, seed + 1, 2);
    Field k(size, size);
    for (size_t i = 0; i < k.v.size(); ++i) k.v[i] = 0.55f + 0.55f * n.v[i] + 0.25f * (grit.v[i] - 0.5f);
    Image out = tint({74, 58, 42}, k);
    Field damp = value_noise(size, 3, seed + 2, 3);
    for (float& v : damp.v) v = 1.0f - 0.9f * std::clamp(v - 0.55f, 0.0f, 1.0f);
    mul_field(out, damp);
    Surface s = to_surface(out);
    pyrandom::PyRandom rng(seed);
    for (int i = 0; i < 110; ++i) {
        double x = double(rng.randrange(size));
        double y = double(rng.randrange(size));
        double r = double(rng.randint(2, 7));
        Colour c = shade({80, 70, 60}, double(rng.randint(-24, 10)));
        wrapped(size, [&](int ox, int oy) {
            // The ellipse is 2r wide and 1.4r high, centred on (x, y): r = 5 gives 10 by 7 pixels.
            double bx = x + ox - r, by = y + oy - 0.7 * r;
            draw_ellipse(s.get(), c, bx, by, 2 * r, 1.4 * r);
            draw_arc(s.get(), shade(c, 16), bx, by, 2 * r, 1.4 * r, 0.6, 2.4, 1);
        });
    }
    return s;
}

Surface paint_cobbles(int size, int64_t seed) {
    pyrandom::PyRandom rng(seed);
    Field n = value_noise(size, 6, seed, 4);
    Surface s = to_surface(tint({46, 44, 44}, affine(n, 0.8f, 0.3f)));
    const int step = 32;
    for (int row = 0; row <= size / step; ++row) {
        int off = (step / 2) * (row % 2);
        // Later stones paint over earlier ones. At size 512, row 16 wraps onto the place of row 0,
        // and both are even, so their offsets agree.
        for (int col = -1; col <= size / step; ++col) {
            double cx = double(col * step + off + rng.randint(-2, 2));
            double cy = double(row * step + rng.randint(-2, 2));
            Colour c = shade({100, 96, 92}, double(rng.randint(-26, 22)));
            wrapped(size, [&](int ox, int oy) {
                // A 28-pixel stone centred on (cx, cy) in a 32-pixel grid leaves a gap of 4; two
                // neighbours jittered 2 pixels towards each other just touch.
                double x = cx + ox - step / 2 + 2, y = cy + oy - step / 2 + 2;
                draw_ellipse(s.get(), c, x, y, step - 4, step - 4);
                draw_arc(s.get(), shade(c, 28), x, y, step - 4, step - 4, 0.5, 2.6, 2);
                draw_arc(s.get(), shade(c, -34), x, y, step - 4, step - 4, 3.6, 5.8, 2);
            });
        }
    }
    return s;
}

Surface paint_mountain(int size, int64_t seed) {
    Field n = value_noise(size, 4, seed, 6, 0.55);
    Field w = value_noise(size, 3, seed + 1, 3);
    Field k(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Rock layers repeat every 44 rows, and the warp field shifts them by up to three full
            // waves.
            float strata = std::sin(pi_f * (float(y) / 22.0f + 6.0f * w.at(y, x)));
            k.at(y, x) = 0.55f + 0.6f * n.at(y, x) + 0.08f * strata;
        }
    Image a = tint({92, 88, 84}, k);
    // Snow starts at noise 0.62: 0.7 gives 0.32 cover. The 0.85 cap keeps some rock shading
    // visible under the thickest snow.
    Field snow = excess(value_noise(size, 5, seed + 2, 4), 0.62f, 4.0f, 0.85f);
    return to_surface(mix(a, Colour{236, 240, 248}, snow));
}

Surface paint_metal(int size, int64_t seed) {
    Field n = value_noise(size, 6, seed, 4);
    Image a = tint({70, 72, 78}, affine(n, 0.8f, 0.35f));
    Field rust = excess(value_noise(size, 4, seed + 1, 3), 0.6f, 3.0f, 0.8f);
    Surface s = to_surface(mix(a, Colour{110, 60, 32}, rust));
    draw_rect(s.get(), {46, 46, 52}, 0, 0, size, size, 10);
    // Rivets go on after the frame so that it cannot cover them; size 256 gets six a side, from y
    // = 16 to 216.
    for (int x : {14, size - 14})
        for (int y = 16; y < size; y += 40) draw_circle(s.get(), {120, 122, 128}, x, y, 5);
    return s;
}

}  // namespace art
