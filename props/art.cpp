/*
 * Produces the game's textures by name, from noise to finished surface. Noise fields and float
 * images are combined by the small helpers, turned into 32-bit surfaces, then graded for colour
 * and brightness and shrunk if too large. The table maps names to painters; make_texture runs the
 * steps in order for one name, and make_textures spreads many requests over threads. Pixel values
 * stay unclipped floats until to_surface, so helpers may overshoot in between. The grading
 * strengths are shared state that the worker threads read without a lock.
 */
#include "props/art.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "base/state_record.h"
#include "base/threads.h"
#include "props/art_detail.h"

namespace art {

// Noise and images are single precision throughout, as the textures were tuned: every product
// below is a float product, so the fields come out as numpy's float32 arithmetic makes them.
Field value_noise(int size, int cells, int64_t seed, int octaves, double persistence) {
    // The full field is simply the part that covers the whole square.
    return detail::noise_part(size, cells, seed, octaves, persistence, size, size);
}

namespace detail {

// Fills the top left w by h of a size by size tile. The random grids are drawn in full whatever w
// and h are, so the result equals that corner of the full field. Neither w nor h may exceed size,
// because the lookup tables below have size entries.
Field noise_part(int size, int cells, int64_t seed, int octaves, double persistence, int w, int h) {
    // The mask keeps the low 31 bits, so a negative seed becomes a valid one: -1 turns into
    // 2147483647.
    pyrandom::NpRandomState rs(seed & 0x7fffffff);
    Field out(w, h, 0.0f);
    std::vector<int> i0(size), i1(size);
    std::vector<float> fade(size);
    double amp = 1.0, total = 0.0;
    for (int o = 0; o < octaves; ++o) {
        // The grid doubles with each octave and never has fewer than 2 cells a side: 4 cells give
        // 4, 8, 16 and so on.
        int n = std::max<int64_t>(2, int64_t(cells) << o);
        // All octaves draw from one generator in turn, so asking for more octaves leaves the grids
        // of the earlier ones unchanged.
        std::vector<double> drawn = rs.rand(size_t(n), size_t(n));
        std::vector<float> grid(drawn.begin(), drawn.end());
        for (int p = 0; p < size; ++p) {
            // For size 512 and n 4, pixel 200 lies at 1.5625: cell 1, fraction 0.5625, and a
            // smoothed weight of about 0.593.
            float coord = float(p) * float(n) / float(size);
            float fl = std::floor(coord);
            int i = int(fl) % n;
            i0[p] = i;
            // The last cell blends into the first, which lets the tile repeat without a seam.
            i1[p] = (i + 1) % n;
            float f = coord - fl;
            fade[p] = f * f * (3.0f - 2.0f * f);
        }
        float a = float(amp);
        for (int y = 0; y < h; ++y) {
            // The tile is square, so the tables worked out for columns serve for rows as well.
            const float* r0 = &grid[size_t(i0[y]) * n];
            const float* r1 = &grid[size_t(i1[y]) * n];
            float fy = fade[y];
            float* row = &out.v[size_t(y) * w];
            for (int x = 0; x < w; ++x) {
                float fx = fade[x];
                float up = r0[i0[x]] * (1.0f - fx) + r0[i1[x]] * fx;
                float lo = r1[i0[x]] * (1.0f - fx) + r1[i1[x]] * fx;
                float layer = up * (1.0f - fy) + lo * fy;
                row[x] += layer * a;
            }
        }
        total += amp;
        amp *= persistence;
    }
    // Dividing by the sum of the amplitudes makes the field a weighted mean of draws, so it stays
    // within 0 to 1. Three octaves at persistence 0.5 add up to 1.75. There must be at least one
    // octave, or this divides zero by zero.
    float t = float(total);
    for (float& v : out.v) v /= t;
    return out;
}

}  // namespace detail

namespace {

// Converting a float outside the range of Uint8 is undefined in C++, so both ends are handled
// before the cast. Fractions are cut off: 127.9 gives 127.
Uint8 clip_byte(float v) {
    if (!(v > 0.0f)) return 0;  // NaN too
    if (v >= 255.0f) return 255;
    return Uint8(v);
}

}  // namespace

Surface to_surface(const Image& rgb) {
    Surface s = raster::make_surface(rgb.w, rgb.h, false);
    const SDL_PixelFormat* f = s->format;
    for (int y = 0; y < rgb.h; ++y) {
        // The pitch counts bytes and may include padding, so the row is found on a byte pointer
        // before the cast to pixels.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + size_t(y) * s->pitch);
        const float* p = rgb.at(y, 0);
        for (int x = 0; x < rgb.w; ++x, p += 3)
            row[x] = (Uint32(clip_byte(p[0])) << f->Rshift) | (Uint32(clip_byte(p[1])) << f->Gshift) |
                     (Uint32(clip_byte(p[2])) << f->Bshift) | f->Amask;
    }
    return s;
}

Image to_array(SDL_Surface* surf) {
    // A converted copy is owned by s32 and must live as long as s, which then points at it.
    // Surfaces with 4 bytes per pixel are read in place. Alpha is not carried into the image.
    Surface s32 = surf->format->BytesPerPixel == 4 ? nullptr : raster::to_32bit(surf);
    SDL_Surface* s = s32 ? s32.get() : surf;
    Image out(s->w, s->h);
    const SDL_PixelFormat* f = s->format;
    // SDL only guarantees the pixels of such a surface between lock and unlock, so the reading has
    // to stay inside the pair.
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + size_t(y) * s->pitch);
        float* p = out.at(y, 0);
        for (int x = 0; x < s->w; ++x, p += 3) {
            Uint32 v = row[x];
            p[0] = float((v & f->Rmask) >> f->Rshift);
            p[1] = float((v & f->Gmask) >> f->Gshift);
            p[2] = float((v & f->Bmask) >> f->Bshift);
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return out;
}

// Each field value scales the whole colour: 0.5 turns (200, 100, 50) into (100, 50, 25). Values
// above 1 brighten and are not clipped here.
Image tint(Colour color, const Field& k) {
    Image out(k.w, k.h);
    float c0 = float(color[0]), c1 = float(color[1]), c2 = float(color[2]);
    float* p = out.px.data();
    for (float v : k.v) {
        *p++ = v * c0;
        *p++ = v * c1;
        *p++ = v * c2;
    }
    return out;
}

// A weight of 0 gives a and 1 gives b: 100 and 200 at 0.25 give 125. Both images and the field
// must have the same size, and weights are not clamped.
Image mix(const Image& a, const Image& b, const Field& t) {
    Image out(a.w, a.h);
    for (size_t i = 0; i < t.v.size(); ++i) {
        float w = t.v[i];
        for (int c = 0; c < 3; ++c) out.px[i * 3 + c] = a.px[i * 3 + c] * (1.0f - w) + b.px[i * 3 + c] * w;
    }
    return out;
}

Image mix(const Image& a, const Image& b, float t) {
    Image out(a.w, a.h);
    // One weight serves for the whole image, so this runs over single channel values rather than
    // pixels.
    for (size_t i = 0; i < a.px.size(); ++i) out.px[i] = a.px[i] * (1.0f - t) + b.px[i] * t;
    return out;
}

// Blends towards a flat colour without building an image of it.
Image mix(const Image& a, Colour b, const Field& t) {
    Image out(a.w, a.h);
    for (size_t i = 0; i < t.v.size(); ++i) {
        float w = t.v[i];
        for (int c = 0; c < 3; ++c) out.px[i * 3 + c] = a.px[i * 3 + c] * (1.0f - w) + float(b[c]) * w;
    }
    return out;
}

Colour shade(Colour c, double amt) {
    Colour out{};
    // The sum is cut to a whole number and then held to 0..255, so (250, 100, 5) shaded by -10
    // gives (240, 90, 0).
    for (int i = 0; i < 3; ++i) out[i] = std::clamp(int(std::trunc(c[i] + amt)), 0, 255);
    return out;
}

std::vector<uint8_t> speck_mask(int size, int64_t seed, double above) {
    pyrandom::NpRandomState rs(seed);
    std::vector<double> r = rs.rand(size_t(size), size_t(size));
    std::vector<uint8_t> out(r.size());
    // Draws are spread evenly over 0 to 1, so a threshold of 0.98 marks about 2% of the cells.
    for (size_t i = 0; i < r.size(); ++i) out[i] = r[i] > above;
    return out;
}

namespace detail {

// Overwrites pixels without blending and skips those that fall outside, so x and y may be
// negative. The target must have 4 bytes per pixel, since its rows are written as Uint32.
void blit_image(SDL_Surface* dst, const Image& img, int x, int y) {
    Surface part = to_surface(img);
    const SDL_PixelFormat* fs = part->format;
    const SDL_PixelFormat* fd = dst->format;
    for (int r = 0; r < img.h; ++r) {
        int yy = y + r;
        if (yy < 0 || yy >= dst->h) continue;
        auto* in =
            reinterpret_cast<const Uint32*>(static_cast<Uint8*>(part->pixels) + size_t(r) * part->pitch);
        auto* o = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + size_t(yy) * dst->pitch);
        for (int c = 0; c < img.w; ++c) {
            int xx = x + c;
            if (xx < 0 || xx >= dst->w) continue;
            Uint32 v = in[c];
            // The two surfaces may order their channels differently, so each one is shifted down
            // from its old place and up into its new one.
            o[xx] = (((v & fs->Rmask) >> fs->Rshift) << fd->Rshift) |
                    (((v & fs->Gmask) >> fs->Gshift) << fd->Gshift) |
                    (((v & fs->Bmask) >> fs->Bshift) << fd->Bshift) | fd->Amask;
        }
    }
}

// The rectangle excludes x1 and y1 and is first cut to the image.
void mul_rect(Image& img, int x0, int y0, int x1, int y1, float f) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, img.w);
    y1 = std::min(y1, img.h);
    // An empty width has to leave here, because the pointer loop below stops only on meeting its
    // end exactly. An empty height simply runs no rows.
    if (x1 <= x0) return;
    for (int y = y0; y < y1; ++y) {
        float* p = img.at(y, x0);
        float* e = img.at(y, x1 - 1) + 3;
        for (; p != e; ++p) *p *= f;
    }
}

// One field value covers the three channels of a pixel. The field drives the loop, so it must not
// have more cells than the image has pixels.
void mul_field(Image& img, const Field& k) {
    float* p = img.px.data();
    for (float v : k.v) {
        *p++ *= v;
        *p++ *= v;
        *p++ *= v;
    }
}

// Copies src from its column sx onwards to (x, y), cut to the image. With x = -3 and sx = 0 the
// copy starts at image column 0 and reads from source column 3, so the visible part keeps its
// place.
void put(Image& img, const Image& src, int x, int y, int sx) {
    int xa = std::max(x, 0), xb = std::min(x + src.w - sx, img.w);
    if (xb <= xa) return;
    for (int r = 0; r < src.h; ++r) {
        int yy = y + r;
        if (yy < 0 || yy >= img.h) continue;
        std::copy_n(src.at(r, sx + xa - x), size_t(xb - xa) * 3, img.at(yy, xa));
    }
}

// Row y1 is excluded, and rows outside the image are ignored.
void fill_rows(Image& img, int y0, int y1, Colour c) {
    y0 = std::max(y0, 0);
    y1 = std::min(y1, img.h);
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img.w; ++x) {
            float* p = img.at(y, x);
            p[0] = float(c[0]);
            p[1] = float(c[1]);
            p[2] = float(c[2]);
        }
}

// Keeps the top left corner. Nothing is clamped, so w and h must fit inside the field.
Field crop(const Field& f, int w, int h) {
    Field out(w, h);
    for (int y = 0; y < h; ++y) std::copy_n(&f.v[size_t(y) * f.w], w, &out.v[size_t(y) * w]);
    return out;
}

Field affine(const Field& f, float a, float b) {
    Field out(f.w, f.h);
    for (size_t i = 0; i < f.v.size(); ++i) out.v[i] = a + b * f.v[i];
    return out;
}

// Measures how far a value rises above lo, then scales and caps it. With lo 0.6, scale 2 and cap
// 0.5, a value of 0.4 gives 0, 0.7 gives 0.2 and 0.9 gives 0.5.
Field excess(const Field& f, float lo, float scale, float cap) {
    Field out(f.w, f.h);
    for (size_t i = 0; i < f.v.size(); ++i)
        out.v[i] = std::min(std::clamp(f.v[i] - lo, 0.0f, 1.0f) * scale, cap);
    return out;
}

void draw_rect(SDL_Surface* s, Colour c, double x, double y, double w, double h, int width) {
    raster::rect(s, sdl(c), SDL_Rect{px(x), px(y), px(w), px(h)}, width);
}

void draw_ellipse(SDL_Surface* s, Colour c, double x, double y, double w, double h, int width) {
    // The bounding box is tested before anything is drawn. This matters for wrapped copies, which
    // are shifted by a whole surface width and often miss the surface.
    if (!touches(s, x, y, w, h)) return;
    raster::ellipse(s, sdl(c), SDL_Rect{px(x), px(y), px(w), px(h)}, width);
}

// The order of draws fixes the picture for a given seed: x, y, colour, radius, then one shade for
// each copy. The shade is drawn before draw_ellipse tests the position, so a copy that misses the
// surface still uses up its draw.
void strew_leaves(SDL_Surface* s, pyrandom::PyRandom& rng, std::span<const Colour> leaves, const LeafLitter& litter) {
    // The width also serves as the height, both for placing leaves and for wrapping rows, so the
    // surface is expected to be square.
    const int size = s->w;
    const int offsets[] = {-size, 0, size};
    std::span<const int> rows(offsets);
    // Only the middle offset, 0, is kept, so leaves then wrap from left to right but not from top
    // to bottom, with 3 copies instead of 9.
    if (!litter.wrap_rows) rows = rows.subspan(1, 1);
    for (int i = 0; i < litter.count; ++i) {
        double x = double(rng.randrange(size));
        double y = double(rng.randrange(size));
        Colour colour = rng.choice(leaves);
        double r = double(rng.randint(litter.radius[0], litter.radius[1]));
        // Copies one tile away complete leaves that cross an edge. On a 512 tile, a leaf 20 wide
        // at x = 505 runs to 525, and its copy at -7 shows the rest on the left.
        for (int ox : {-size, 0, size})
            for (int oy : rows)
                draw_ellipse(s, shade(colour, double(rng.randint(-litter.spread, litter.spread))), x + ox, y + oy,
                             2 * r, r);
    }
}

void draw_arc(SDL_Surface* s, Colour c, double x, double y, double w, double h, double a0, double a1,
              int width) {
    if (!touches(s, x, y, w, h)) return;
    raster::arc(s, sdl(c), SDL_Rect{px(x), px(y), px(w), px(h)}, a0, a1, width);
}

void draw_circle(SDL_Surface* s, Colour c, double cx, double cy, double r, int width) {
    // The test needs a box, so the circle is turned into one: centre 100 and radius 20 give a box
    // from 80 that is 40 wide.
    if (!touches(s, cx - r, cy - r, 2 * r, 2 * r)) return;
    raster::circle(s, sdl(c), px(cx), px(cy), px(r), width);
}

void draw_line(SDL_Surface* s, Colour c, double x0, double y0, double x1, double y1, int width) {
    raster::line(s, sdl(c), raster::Point{px(x0), px(y0)}, raster::Point{px(x1), px(y1)}, width);
}

void draw_lines(SDL_Surface* s, Colour c, bool closed, const std::vector<std::array<double, 2>>& pts,
                int width) {
    std::vector<raster::Point> p;
    for (const auto& q : pts) p.push_back({px(q[0]), px(q[1])});
    raster::lines(s, sdl(c), closed, p, width);
}

void draw_polygon(SDL_Surface* s, Colour c, const std::vector<std::array<double, 2>>& pts, int width) {
    std::vector<raster::Point> p;
    for (const auto& q : pts) p.push_back({px(q[0]), px(q[1])});
    raster::polygon(s, sdl(c), p, width);
}

}  // namespace detail

// The table. Entries with arguments are small functions over a painter; the rest are painters
// called with their defaults.
const std::array<TextureEntry, 45> TEXTURES{{
    {"grasslands", [] { return paint_grass(); }},
    {"sand", [] { return paint_sand(); }},
    {"water", [] { return paint_water(); }},
    {"snow", [] { return paint_snow(); }},
    {"forest", [] { return paint_forest_floor(); }},
    {"stone", [] { return paint_cobbles(); }},
    {"wood",
     [] {
         // The three plank entries share a painter and differ only in the base colour and the last
         // argument.
         return paint_planks({112, 76, 46}, 512, 45);
     }},
    {"floor",
     [] {
         return paint_planks({88, 56, 34}, 512, 41);
     }},
    {"planks_dark",
     [] {
         return paint_planks({62, 38, 24}, 512, 42);
     }},
    {"flagstones",
     [] {
         return paint_flagstones({78, 76, 80}, {30, 28, 30}, 512, 44);
     }},
    {"earth", [] { return paint_earth(); }},
    {"cobbles", [] { return paint_cobbles(); }},
    {"shore", [] { return paint_shore(); }},
    {"stone wall",
     [] {
         return paint_blocks({84, 82, 88}, {34, 32, 36}, 4, 2, 512, 47);
     }},
    {"sandstone",
     [] {
         return paint_blocks({176, 144, 98}, {86, 68, 46}, 4, 2, 512, 61);
     }},
    {"castle wall", [] { return paint_castle_stone(); }},
    {"town wall", [] { return paint_town_stone(); }},
    {"canvas", [] { return paint_canvas(); }},
    {"adobe",
     [] {
         return paint_plaster({196, 142, 98}, 512, 87);
     }},
    {"timber", [] { return paint_timber(); }},
    {"plaster", [] { return paint_plaster(); }},
    {"wall", [] { return paint_plaster(); }},
    {"interior", [] { return paint_interior(); }},
    {"interior cool",
     [] {
         return paint_interior({132, 138, 150}, {60, 56, 64}, 256, 512, 85);
     }},
    {"palisade", [] { return paint_logs(); }},
    {"trees", [] { return paint_foliage_wall(); }},
    {"mountains", [] { return paint_mountain(); }},
    {"boulders",
     [] {
         return paint_rock({108, 104, 98}, 512, 83);
     }},
    {"cave rock", [] { return paint_cave_wall(); }},
    {"temple wall", [] { return paint_temple_wall(); }},
    {"temple floor", [] { return paint_temple_floor(); }},
    {"brick", [] { return paint_brick(); }},
    {"marble", [] { return paint_marble(); }},
    {"roof", [] { return paint_roof(); }},
    {"thatch", [] { return paint_thatch(); }},
    {"ceiling", [] { return paint_ceiling(); }},
    {"cave ceiling",
     [] {
         return paint_rock({50, 46, 42}, 512, 48);
     }},
    {"rail", [] { return paint_rail(); }},
    {"metal", [] { return paint_metal(); }},
    {"door", [] { return paint_door(); }},
    {"prop_wood",
     [] {
         // This helper returns a float image rather than a surface, so the entry converts it
         // itself.
         return to_surface(wood_grain(256, 256, {150, 150, 150}, 51, "y", 10));
     }},
    {"prop_stone",
     [] {
         return paint_rock({150, 148, 146}, 256, 52);
     }},
    {"prop_plain",
     [] {
         // The noise is squeezed into 0.92 to 1.0, so each channel of 235 varies only between
         // about 216 and 235.
         return to_surface(tint({235, 235, 235}, detail::affine(value_noise(64, 4, 53, 2), 0.92f, 0.08f)));
     }},
    {"prop_paper",
     [] {
         return paint_plaster({236, 226, 200}, 256, 54);
     }},
    {"prop_marble", [] { return paint_marble(); }},
}};

// Names must match exactly, spaces included. Unknown names give nullptr, which has_texture and
// paint rely on.
Painter try_painter(std::string_view name) {
    for (const TextureEntry& e : TEXTURES)
        if (e.name == name) return e.paint;
    return nullptr;
}

bool has_texture(std::string_view name) {
    return try_painter(name) != nullptr;
}

// Workers read this while painting, so it must be set before make_textures starts and left alone
// until it returns.
GradeStrengths GRADE;
// What a test grades the textures with; the game keeps the plain strengths.
const state_record::Register grade_state = GRAVINDOR_STATE(
    "art::", Lasts::process, Stage::pictures, [] { GRADE = {}; }, GRADE);
// These are matched as parts of a name, so any name that contains "sky" or "window" skips grading.
const std::array<std::string_view, 4> NO_GRADE{"sky", "prop_plain", "window", "shore"};
// Names containing one of these may stay dark: graded leaves out its brightening step for them, as
// with "cave rock" and "cave ceiling".
const std::array<std::string_view, 6> DARK_OK{"cave", "earth", "ceiling", "water", "catacomb", "stalagmite"};

namespace {

// Names containing one of these get a fixed saturation of 1.1 in place of GRADE.sat. "temple
// floor" and "prop_wood" match too.
constexpr std::array<std::string_view, 4> warm_words{"wood", "floor", "plank", "parquet"};

template <size_t N>
bool holds_any(std::string_view name, const std::array<std::string_view, N>& words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return name.find(w) != name.npos; });
}

// Works on a copy and leaves surf unchanged, which lets grade fall back to it on failure.
// Saturation, contrast and lift come first, because the brightening is worked out from their
// result.
Surface graded(SDL_Surface* surf, std::string_view name) {
    Image a = to_array(surf);
    const float s = holds_any(name, warm_words) ? 1.1f : float(GRADE.sat);
    const float contrast = float(GRADE.contrast);
    const float lift = float(GRADE.lift);
    double sum = 0.0;
    for (size_t i = 0; i < a.px.size(); i += 3) {
        float* p = &a.px[i];
        // The weights add up to 1, so greys keep their value. For (200, 100, 50) the brightness is
        // 124.5, and a saturation of 1.1 moves red to about 207.6.
        float lum = 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
        for (int c = 0; c < 3; ++c) {
            float v = lum + (p[c] - lum) * s;
            // Contrast pivots on 128, which it leaves in place, and lift then moves all values by
            // the same amount.
            v = (v - 128.0f) * contrast + 128.0f + lift;
            p[c] = v;
            sum += v;
        }
    }
    if (!holds_any(name, DARK_OK) && !a.px.empty()) {
        double m = sum / double(a.px.size());
        if (m < 105.0) {
            // Scales a dark texture up towards a mean of 105: a mean of 70 gives a factor of 1.5.
            // The lower bound of 1.0 avoids dividing by zero or a negative mean and limits the
            // factor to 105.
            float k = float(105.0 / std::max(m, 1.0));
            for (float& v : a.px) v *= k;
        }
    }
    Surface out = to_surface(a);
    // The float image holds no alpha, so for a surface that has it the graded colours are joined
    // with the source's own alpha.
    if (surf->format->Amask) {
        Surface with_alpha = raster::make_surface(out->w, out->h, true);
        const SDL_PixelFormat* fo = out->format;
        const SDL_PixelFormat* fa = with_alpha->format;
        Surface src32 = surf->format->BytesPerPixel == 4 ? nullptr : raster::to_32bit(surf);
        SDL_Surface* src = src32 ? src32.get() : surf;
        for (int y = 0; y < out->h; ++y) {
            auto* o =
                reinterpret_cast<const Uint32*>(static_cast<Uint8*>(out->pixels) + size_t(y) * out->pitch);
            auto* w = reinterpret_cast<Uint32*>(static_cast<Uint8*>(with_alpha->pixels) +
                                                size_t(y) * with_alpha->pitch);
            auto* in =
                reinterpret_cast<const Uint32*>(static_cast<Uint8*>(src->pixels) + size_t(y) * src->pitch);
            for (int x = 0; x < out->w; ++x) {
                Uint32 v = o[x];
                Uint32 alpha = (in[x] & src->format->Amask) >> src->format->Ashift;
                w[x] = (((v & fo->Rmask) >> fo->Rshift) << fa->Rshift) |
                       (((v & fo->Gmask) >> fo->Gshift) << fa->Gshift) |
                       (((v & fo->Bmask) >> fo->Bshift) << fa->Bshift) | (alpha << fa->Ashift);
            }
        }
        // Blending makes SDL apply the alpha when the surface is drawn.
        SDL_SetSurfaceBlendMode(with_alpha.get(), SDL_BLENDMODE_BLEND);
        return with_alpha;
    }
    return out;
}

}  // namespace

Surface grade(Surface surf, std::string_view name) {
    if (!surf || holds_any(name, NO_GRADE)) return surf;
    try {
        return graded(surf.get(), name);
    } catch (const std::exception&) {
        // The original is still whole here, so a failed grading costs only the colour change, not
        // the texture.
        return surf;
    }
}

Surface paint(std::string_view name) {
    Painter p = try_painter(name);
    // Unknown names are painted as "floor", so the table must keep that entry; without it a null
    // painter would be called.
    return p ? p() : try_painter("floor")();
}

Surface make_texture(std::string_view name, std::string_view painter, int tex_res) {
    // The painter chooses the picture, but the name chooses the grading. A request named "cave"
    // with painter "cobbles" gets cobbles that may stay dark.
    Surface s = grade(paint(painter.empty() ? name : painter), name);
    int longer = std::max(s->w, s->h);
    // Textures are only ever shrunk, and a tex_res of 0 or less turns this off. At 128, a 512 by
    // 256 texture becomes 128 by 64, while 1024 by 16 becomes 128 by 8 because of the minimum.
    if (tex_res > 0 && longer > tex_res) {
        double k = double(tex_res) / longer;
        s = raster::smooth_scale(s.get(), std::max(8, int(s->w * k)), std::max(8, int(s->h * k)));
    }
    return s;
}

// Results stand at the same index as their requests, whichever thread painted them.
std::vector<PaintedTexture> make_textures(const std::vector<TextureRequest>& requests, int tex_res,
                                          int workers) {
    std::vector<PaintedTexture> out(requests.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic counter gives each index to one thread only. The result list is never resized
        // while they run, so each thread writes its own entry without a lock.
        for (size_t i = next++; i < requests.size(); i = next++) {
            try {
                out[i].surf = make_texture(requests[i].name, requests[i].painter, tex_res);
            } catch (...) {
                // An exception leaving a thread would end the program, so it is stored with its
                // request for the caller and the other requests carry on.
                out[i].error = std::current_exception();
            }
        }
    };
    int n = std::min<int>(workers, int(requests.size()));
    // With no requests, one request or at most one worker, the work runs on the calling thread.
    if (n <= 1) {
        work();
        return out;
    }
    std::vector<std::thread> pool;
    for (int t = 0; t < n; ++t) pool.push_back(threads::start("art" + std::to_string(t), work));
    // The work refers to local variables of this function, so all threads must finish before it
    // returns.
    for (std::thread& t : pool) t.join();
    return out;
}

}  // namespace art
