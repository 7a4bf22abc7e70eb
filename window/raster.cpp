/*
 * Shapes become half-open runs of pixels, row by row, and a Pixels object clips and writes each
 * run while it holds the surface locked. Rectangles and ellipses share one row loop, ring, which
 * cuts an inner shape's run out of the outer one; lines are stepped by bresenham, and a filled
 * polygon ends by drawing its own edges. Smooth scaling goes through float planes, first across
 * and then down, while nearest-neighbour scaling copies whole 32-bit pixels. Copying and scaling
 * first convert a source that does not have 4 bytes per pixel. Failures to create, convert or blit
 * surfaces, or to measure or render text, are thrown as std::runtime_error.
 */
#include "window/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace raster {

namespace {

// Shapes are written straight into the pixel rows; only 32-bit surfaces are drawn on, which is
// what every surface of the game is.
class Pixels {
  public:
    // The surface is borrowed and must outlive this object. The format is checked before locking,
    // because the destructor does not run when a constructor throws and the lock would stay.
    Pixels(SDL_Surface* s, SDL_Color c) : s_(s) {
        if (s->format->BytesPerPixel != 4) throw std::invalid_argument("raster: 32-bit surfaces only");
        if (SDL_MUSTLOCK(s)) {
            SDL_LockSurface(s);
            locked_ = true;
        }
        // The colour is packed once in the surface's own channel order, so span can write it as a
        // plain 32-bit value.
        value_ = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        // SDL keeps the clip rectangle within the surface, so clipping to it also keeps every
        // write inside the pixel buffer.
        SDL_GetClipRect(s, &clip_);
    }
    ~Pixels() {
        if (locked_) SDL_UnlockSurface(s_);
    }
    // A copy would unlock the same surface a second time.
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;

    // Pixels x0 .. x1 - 1 of row y, clipped.
    void span(int y, int x0, int x1) {
        if (y < clip_.y || y >= clip_.y + clip_.h) return;
        x0 = std::max(x0, clip_.x);
        x1 = std::min(x1, clip_.x + clip_.w);
        if (x1 <= x0) return;
        // The pitch counts bytes and may include padding, so the row offset is added before the
        // cast to 32-bit pixels.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s_->pixels) + y * s_->pitch);
        std::fill(row + x0, row + x1, value_);
    }
    void dot(int x, int y) { span(y, x, x + 1); }

  private:
    SDL_Surface* s_;
    bool locked_ = false;
    Uint32 value_ = 0;
    SDL_Rect clip_{};
};

// A run of pixels from x0 up to but not including x1. The default value is empty, which is how the
// span functions say that a row misses the shape.
struct Span {
    int x0 = 0;
    int x1 = 0;
    bool empty() const { return x1 <= x0; }
};

// A pixel belongs to a shape when its centre lies inside; these give the run of such pixels
// on one row.
Span centres_between(double left, double right) {
    // Edges 2.0 and 5.0 give ceil(1.5) = 2 and floor(4.5) + 1 = 5, so pixels 2, 3 and 4. Edges 2.6
    // and 4.4 give 3 and 4, so pixel 3 alone. A centre exactly on an edge counts as inside.
    return Span{static_cast<int>(std::ceil(left - 0.5)), static_cast<int>(std::floor(right - 0.5)) + 1};
}

// Rows level with a corner are shortened at both ends by the corner circle's inset. For a 10 x 10
// rectangle at 0, 0 with radius 4, row 0 has dy = 3.5 and inset = 4 - sqrt(16 - 12.25), about
// 2.06, which leaves pixels 2 to 7. The radius must not exceed half the shorter side; rect sees to
// that for both outer and inner shapes.
Span rounded_rect_span(const SDL_Rect& r, int radius, int y) {
    if (r.w <= 0 || r.h <= 0 || y < r.y || y >= r.y + r.h) return {};
    double inset = 0.0;
    if (radius > 0) {
        double yc = y + 0.5;
        double dy = 0.0;
        if (yc < r.y + radius) dy = r.y + radius - yc;
        if (yc > r.y + r.h - radius) dy = yc - (r.y + r.h - radius);
        if (dy > 0) inset = radius - std::sqrt(std::max(0.0, double(radius) * radius - dy * dy));
    }
    return centres_between(r.x + inset, r.x + r.w - inset);
}

// Here t is the row centre's height above or below the middle as a fraction of the half-height,
// and the half-width shrinks by sqrt(1 - t * t). In a 4 x 4 box at 0, 0, row 0 has t = -0.75 and
// half about 1.32, which gives pixels 1 and 2.
Span ellipse_span(const SDL_Rect& b, int y) {
    if (b.w <= 0 || b.h <= 0) return {};
    double a = b.w / 2.0, bb = b.h / 2.0;
    double cx = b.x + a, cy = b.y + bb;
    double t = (y + 0.5 - cy) / bb;
    if (t < -1.0 || t > 1.0) return {};
    double half = a * std::sqrt(1.0 - t * t);
    return centres_between(cx - half, cx + half);
}

// Fills the rows of a shape, less the rows of an inner shape when there is one: the outline of
// a given width is the shape minus the same shape shrunk by that width.
template <class OuterFn, class InnerFn>
void ring(Pixels& px, int y0, int y1, OuterFn outer, bool has_inner, InnerFn inner) {
    for (int y = y0; y < y1; ++y) {
        Span o = outer(y);
        if (o.empty()) continue;
        Span i = has_inner ? inner(y) : Span{};
        // Rows above and below the inner shape are drawn whole; they form the top and bottom of
        // the outline.
        if (i.empty()) {
            px.span(y, o.x0, o.x1);
        } else {
            // With an outer run of 2 to 8 and an inner one of 4 to 6, the pieces are 2 to 4 and 6
            // to 8. The min and max keep both pieces inside the outer run, and span ignores a
            // piece that comes out empty.
            px.span(y, o.x0, std::min(i.x0, o.x1));
            px.span(y, std::max(i.x1, o.x0), o.x1);
        }
    }
}

// Half the shorter side is rounded down, so a side of 7 allows a radius of 3. A negative radius
// becomes 0.
int clamp_radius(const SDL_Rect& r, int radius) {
    return std::max(0, std::min(radius, std::min(r.w, r.h) / 2));
}

// Plots both end points, and a single pixel when they coincide. From (0, 0) to (3, 1) it visits
// (0, 0), (1, 0), (2, 1) and (3, 1).
void bresenham(Point a, Point b, auto&& plot) {
    int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x, y = a.y;
    for (;;) {
        plot(x, y);
        if (x == b.x && y == b.y) break;
        // Taken once before either step, so both tests see the same error; when both pass, the
        // move is diagonal.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Callers pass a source with 4 bytes per pixel, since they go on to write the result as 32-bit
// pixels or as four bytes each.
Surface new_like(const SDL_Surface* src, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, src->format->format);
    if (!s) throw std::runtime_error(SDL_GetError());
    return Surface(s);
}

// A new surface starts with SDL's default blending, so without this a copied or scaled picture
// would lose its overall opacity and blend mode.
void copy_blending(SDL_Surface* from, SDL_Surface* to) {
    SDL_BlendMode mode;
    Uint8 alpha;
    SDL_GetSurfaceBlendMode(from, &mode);
    SDL_GetSurfaceAlphaMod(from, &alpha);
    SDL_SetSurfaceBlendMode(to, mode);
    SDL_SetSurfaceAlphaMod(to, alpha);
}

Uint32* row_of(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
}

// Resampling along one axis at a time, on four float channels per pixel in the format's own
// byte order (averaging does not care which channel is which).
struct Plane {
    // Rows follow one another without padding, four floats to a pixel. The vector starts at zero,
    // and the resampling passes rely on that because they add into it.
    int w = 0, h = 0;
    std::vector<float> v;  // w * h * 4
    float* at(int x, int y) { return &v[(static_cast<size_t>(y) * w + x) * 4]; }
};

Plane plane_of(SDL_Surface* s) {
    Plane p{s->w, s->h, std::vector<float>(static_cast<size_t>(s->w) * s->h * 4)};
    for (int y = 0; y < s->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        float* out = p.at(0, y);
        for (int i = 0; i < s->w * 4; ++i) out[i] = row[i];
    }
    return p;
}

// Weights of the source pixels each target pixel takes.
struct Tap {
    int src;
    float weight;
};
// Builds one list per target pixel, with weights that add up to 1 apart from rounding, so an even
// area keeps its value. Shrinking 3 to 2 gives target 0 two thirds of source 0 and one third of
// source 1. Growing needs at least one source pixel, because the clamp's upper bound is from - 1.
std::vector<std::vector<Tap>> taps(int from, int to) {
    std::vector<std::vector<Tap>> out(to);
    if (to < from) {
        // Averaging: target pixel i covers source interval [i * from / to, (i + 1) * from / to).
        double step = double(from) / to;
        for (int i = 0; i < to; ++i) {
            double lo = i * step, hi = (i + 1) * step;
            // The bound on s matters because rounding can put the last interval's end slightly
            // past the source.
            for (int s = static_cast<int>(lo); s < from && s < hi; ++s) {
                double overlap = std::min(hi, s + 1.0) - std::max(lo, double(s));
                if (overlap > 0) out[i].push_back({s, static_cast<float>(overlap / step)});
            }
        }
    } else if (to > from) {
        // Linear interpolation between the two nearest source pixel centres.
        double step = double(from) / to;
        for (int i = 0; i < to; ++i) {
            // Growing 2 to 4, target 1 lies at 0.25 and takes 0.75 of source 0 and 0.25 of source
            // 1. Targets 0 and 3 would fall outside the outer centres, so they are clamped and
            // copy the end pixels.
            double pos = std::clamp((i + 0.5) * step - 0.5, 0.0, double(from - 1));
            int s0 = static_cast<int>(pos);
            int s1 = std::min(s0 + 1, from - 1);
            float f = static_cast<float>(pos - s0);
            out[i].push_back({s0, 1.0f - f});
            if (s1 != s0 && f > 0) out[i].push_back({s1, f});
        }
    } else {
        // A side that keeps its length passes through unchanged.
        for (int i = 0; i < to; ++i) out[i].push_back({i, 1.0f});
    }
    return out;
}

Plane resample_x(Plane& in, int w) {
    Plane out{w, in.h, std::vector<float>(static_cast<size_t>(w) * in.h * 4)};
    // The weights depend only on the column, so one set serves every row.
    auto t = taps(in.w, w);
    for (int y = 0; y < in.h; ++y) {
        for (int x = 0; x < w; ++x) {
            float* o = out.at(x, y);
            for (const Tap& tap : t[x]) {
                const float* p = in.at(tap.src, y);
                for (int c = 0; c < 4; ++c) o[c] += p[c] * tap.weight;
            }
        }
    }
    return out;
}

Plane resample_y(Plane& in, int h) {
    Plane out{in.w, h, std::vector<float>(static_cast<size_t>(in.w) * h * 4)};
    auto t = taps(in.h, h);
    for (int y = 0; y < h; ++y) {
        float* o = out.at(0, y);
        for (const Tap& tap : t[y]) {
            const float* p = in.at(0, tap.src);
            // Each target row is a weighted sum of whole source rows, so pixels and channels need
            // no separate handling.
            for (int i = 0; i < in.w * 4; ++i) o[i] += p[i] * tap.weight;
        }
    }
    return out;
}

Surface resample(SDL_Surface* src, int w, int h) {
    if (w < 0 || h < 0) throw std::invalid_argument("raster: negative scale size");
    // s32 owns the converted copy and is null when the source can be used directly; from only
    // borrows, so s32 has to live until the end.
    Surface s32 = src->format->BytesPerPixel == 4 ? nullptr : to_32bit(src);
    SDL_Surface* from = s32 ? s32.get() : src;
    Surface out = new_like(from, w, h);
    copy_blending(from, out.get());
    // Without source pixels there is nothing to weigh, and taps could not clamp to a valid range.
    // The new surface is returned as it was created.
    if (w == 0 || h == 0 || from->w == 0 || from->h == 0) return out;
    Plane p = plane_of(from);
    Plane px = resample_x(p, w);
    Plane pxy = resample_y(px, h);
    for (int y = 0; y < h; ++y) {
        Uint8* row = static_cast<Uint8*>(out->pixels) + y * out->pitch;
        const float* in = pxy.at(0, y);
        // The clamp keeps rounding error from wrapping round when the value is narrowed to a byte.
        for (int i = 0; i < w * 4; ++i) row[i] = static_cast<Uint8>(std::clamp(std::lround(in[i]), 0L, 255L));
    }
    return out;
}

}  // namespace

Surface make_surface(int w, int h, bool alpha) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, alpha ? alpha_format : opaque_format);
    if (!s) throw std::runtime_error(SDL_GetError());
    SDL_SetSurfaceBlendMode(s, alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    // A surface with no area may have no pixel buffer.
    if (s->pixels) std::memset(s->pixels, 0, static_cast<size_t>(s->pitch) * s->h);
    return Surface(s);
}

Surface copy(SDL_Surface* src) {
    Surface s32 = src->format->BytesPerPixel == 4 ? nullptr : to_32bit(src);
    SDL_Surface* from = s32 ? s32.get() : src;
    Surface out = new_like(from, from->w, from->h);
    // Rows are copied one at a time because the two pitches may differ.
    for (int y = 0; y < from->h; ++y)
        std::memcpy(static_cast<Uint8*>(out->pixels) + y * out->pitch,
                    static_cast<const Uint8*>(from->pixels) + y * from->pitch,
                    static_cast<size_t>(from->w) * 4);
    copy_blending(from, out.get());
    return out;
}

Surface to_32bit(SDL_Surface* src) {
    // A colour key counts as transparency too, so a keyed picture gets the format with an alpha
    // channel to hold it.
    bool alpha = src->format->Amask != 0 || SDL_HasColorKey(src);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(src, alpha ? alpha_format : opaque_format, 0);
    if (!s) throw std::runtime_error(SDL_GetError());
    if (alpha) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    return Surface(s);
}

Size size(const SDL_Surface* s) {
    return Size{s->w, s->h};
}

SDL_Color get_pixel(const SDL_Surface* s, int x, int y) {
    SDL_Color c{0, 0, 0, 0};
    // Positions outside and surfaces of another depth give all zeros. The clip rectangle plays no
    // part in reading.
    if (x < 0 || y < 0 || x >= s->w || y >= s->h || s->format->BytesPerPixel != 4) return c;
    Uint32 v = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
    SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// Obeys the clip rectangle, so a position outside it changes nothing. The surface is locked and
// the colour mapped anew on each call.
void set_pixel(SDL_Surface* s, int x, int y, SDL_Color c) {
    Pixels px(s, c);
    px.dot(x, y);
}

void fill(SDL_Surface* s, SDL_Color c, const SDL_Rect* area) {
    SDL_FillRect(s, area, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
}

void rect(SDL_Surface* s, SDL_Color c, SDL_Rect r, int width, int radius) {
    if (width < 0 || r.w <= 0 || r.h <= 0) return;
    radius = clamp_radius(r, radius);
    // A plain filled rectangle goes to SDL's own fill, which also respects the clip rectangle.
    if (radius == 0 && width == 0) {
        fill(s, c, &r);
        return;
    }
    Pixels px(s, c);
    SDL_Rect inner{r.x + width, r.y + width, r.w - 2 * width, r.h - 2 * width};
    // A border that meets itself leaves no hole: a side of 10 with width 5 has an inner side of 0,
    // and the rectangle is filled.
    bool has_inner = width > 0 && inner.w > 0 && inner.h > 0;
    // Shrinking the radius by the width keeps both curves around the same centre, so the border
    // stays equally thick in the corners.
    int inner_radius = std::max(0, radius - width);
    ring(
        px, r.y, r.y + r.h, [&](int y) { return rounded_rect_span(r, radius, y); }, has_inner,
        [&](int y) { return rounded_rect_span(inner, inner_radius, y); });
}

void circle(SDL_Surface* s, SDL_Color c, int cx, int cy, int radius, int width) {
    if (radius < 1 || width < 0) return;
    // The box is an even 2 * radius wide, so the middle falls on the corner between pixels. With
    // cx = 10 and radius 3 the columns are 7 to 12.
    ellipse(s, c, SDL_Rect{cx - radius, cy - radius, 2 * radius, 2 * radius}, width);
}

void ellipse(SDL_Surface* s, SDL_Color c, SDL_Rect b, int width) {
    if (width < 0 || b.w <= 0 || b.h <= 0) return;
    Pixels px(s, c);
    SDL_Rect inner{b.x + width, b.y + width, b.w - 2 * width, b.h - 2 * width};
    bool has_inner = width > 0 && inner.w > 0 && inner.h > 0;
    ring(
        px, b.y, b.y + b.h, [&](int y) { return ellipse_span(b, y); }, has_inner,
        [&](int y) { return ellipse_span(inner, y); });
}

void arc(SDL_Surface* s, SDL_Color c, SDL_Rect b, double start, double stop, int width) {
    constexpr double tau = 2.0 * std::numbers::pi;
    if (width < 1 || b.w <= 0 || b.h <= 0) return;
    // A stop below the start means passing the zero angle: start 3 and stop 1 sweep about 4.28
    // radians. Only one turn is added, and equal angles draw nothing.
    if (stop < start) stop += tau;
    if (stop <= start) return;
    double sweep = stop - start;
    // The start is brought into 0 to tau so that the angle test below never takes the remainder of
    // a negative number.
    start = std::fmod(start, tau);
    if (start < 0) start += tau;
    Pixels px(s, c);
    SDL_Rect inner{b.x + width, b.y + width, b.w - 2 * width, b.h - 2 * width};
    bool has_inner = inner.w > 0 && inner.h > 0;
    double a = b.w / 2.0, bb = b.h / 2.0, cx = b.x + a, cy = b.y + bb;
    auto in_arc = [&](int x, int y) {
        if (sweep >= tau) return true;
        // Offsets are divided by the half-axes, so in a box that is not square the angle is that
        // of the circle the ellipse was stretched from. The y offset is negated because rows count
        // downwards.
        double ang = std::atan2(-(y + 0.5 - cy) / bb, (x + 0.5 - cx) / a);
        // atan2 gives at least -pi and start is below 2 pi, so adding 4 pi keeps the value
        // positive and rel is the distance travelled counter-clockwise from the start.
        double rel = std::fmod(ang - start + 2 * tau, tau);
        return rel <= sweep;
    };
    for (int y = b.y; y < b.y + b.h; ++y) {
        Span o = ellipse_span(b, y);
        if (o.empty()) continue;
        Span i = has_inner ? ellipse_span(inner, y) : Span{};
        for (int x = o.x0; x < o.x1; ++x) {
            if (!i.empty() && x >= i.x0 && x < i.x1) continue;
            if (in_arc(x, y)) px.dot(x, y);
        }
    }
}

void line(SDL_Surface* s, SDL_Color c, Point a, Point b, int width) {
    if (width < 1) return;
    Pixels px(s, c);
    bool mostly_horizontal = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
    // The division rounds toward zero: width 3 covers offsets -1 to 1, and width 4 covers -1 to 2,
    // with the extra pixel below or to the right.
    int lo = -(width - 1) / 2;
    bresenham(a, b, [&](int x, int y) {
        if (width == 1) {
            px.dot(x, y);
        } else if (mostly_horizontal) {
            for (int k = lo; k < lo + width; ++k) px.dot(x, y + k);
        } else {
            px.span(y, x + lo, x + lo + width);
        }
    });
}

void lines(SDL_Surface* s, SDL_Color c, bool closed, const std::vector<Point>& points, int width) {
    if (points.size() < 2) return;
    for (size_t i = 0; i + 1 < points.size(); ++i) line(s, c, points[i], points[i + 1], width);
    // With two points the closing line would only repeat the first.
    if (closed && points.size() > 2) line(s, c, points.back(), points.front(), width);
}

void polygon(SDL_Surface* s, SDL_Color c, const std::vector<Point>& points, int width) {
    if (width > 0) {
        lines(s, c, true, points, width);
        return;
    }
    // Too few points enclose no area: two draw a line, and one or none draw nothing.
    if (points.size() < 3) {
        lines(s, c, true, points, 1);
        return;
    }
    int y_min = points[0].y, y_max = points[0].y;
    for (const Point& p : points) {
        y_min = std::min(y_min, p.y);
        y_max = std::max(y_max, p.y);
    }
    {
        // The inner block releases the surface before lines locks it again for the edges.
        Pixels px(s, c);
        std::vector<double> xs;
        for (int y = y_min; y <= y_max; ++y) {
            xs.clear();
            for (size_t i = 0; i < points.size(); ++i) {
                Point p = points[i], q = points[(i + 1) % points.size()];
                // Level edges would divide by zero in the crossing formula; the outline drawn at
                // the end covers them.
                if (p.y == q.y) continue;
                int lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
                // The lower end of each edge's range counts and the upper does not, so a corner
                // where the outline passes through a row is met once, and crossings come in pairs.
                if (y < lo || y >= hi) continue;
                // The edge from (0, 0) to (4, 8) crosses row 2 at 0 + 2 * 4 / 8 = 1.
                xs.push_back(p.x + double(y - p.y) * (q.x - p.x) / double(q.y - p.y));
            }
            std::sort(xs.begin(), xs.end());
            // Sorted crossings pair up as entry and exit, so parts that an outline covers twice
            // stay empty. Crossings at 1.2 and 3.8 fill pixels 2 and 3.
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                px.span(y, static_cast<int>(std::ceil(xs[i])), static_cast<int>(std::floor(xs[i + 1])) + 1);
        }
    }
    // The edges belong to the polygon, so thin and flat ones still show.
    lines(s, c, true, points, 1);
}

void blit(SDL_Surface* dst, SDL_Surface* src, int x, int y, const SDL_Rect* area) {
    if (!src || src->w == 0 || src->h == 0) return;
    // SDL writes the clipped target rectangle back into this one, so it has to be a local.
    SDL_Rect at{x, y, 0, 0};
    SDL_Rect from = area ? *area : SDL_Rect{0, 0, src->w, src->h};
    if (SDL_BlitSurface(src, &from, dst, &at) != 0) throw std::runtime_error(SDL_GetError());
}

void set_alpha(SDL_Surface* s, Uint8 alpha) {
    SDL_SetSurfaceAlphaMod(s, alpha);
    // An opaque surface starts without blending, and its overall opacity would then have no
    // effect.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
}

Surface scale(SDL_Surface* src, int w, int h) {
    if (w < 0 || h < 0) throw std::invalid_argument("raster: negative scale size");
    Surface s32 = src->format->BytesPerPixel == 4 ? nullptr : to_32bit(src);
    SDL_Surface* from = s32 ? s32.get() : src;
    Surface out = new_like(from, w, h);
    copy_blending(from, out.get());
    if (w == 0 || h == 0 || from->w == 0 || from->h == 0) return out;
    std::vector<int> sx(w);
    // Rounds down, so 2 columns stretched to 5 read sources 0, 0, 0, 1, 1. The product is formed
    // in 64 bits so that large sizes do not overflow.
    for (int x = 0; x < w; ++x) sx[x] = static_cast<int>(static_cast<long long>(x) * from->w / w);
    for (int y = 0; y < h; ++y) {
        const Uint32* in = row_of(from, static_cast<int>(static_cast<long long>(y) * from->h / h));
        Uint32* o = row_of(out.get(), y);
        for (int x = 0; x < w; ++x) o[x] = in[sx[x]];
    }
    return out;
}

Surface area_average(SDL_Surface* src, int w, int h) {
    // Equal sides are allowed; negative sizes are refused in resample.
    if (w > src->w || h > src->h) throw std::invalid_argument("raster: area averaging only shrinks");
    return resample(src, w, h);
}

Surface smooth_scale(SDL_Surface* src, int w, int h) {
    return resample(src, w, h);
}

Surface render_text(TTF_Font* font, std::string_view text, SDL_Color c) {
    // A string_view need not end in a zero byte, which SDL_ttf requires.
    std::string t(text);
    // SDL_ttf reports text of no width as an error, so empty text is handled here; text_size makes
    // the same exception to keep the sizes in step.
    if (t.empty()) return make_surface(0, TTF_FontHeight(font), true);
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, t.c_str(), c);
    if (!s) throw std::runtime_error(TTF_GetError());
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    return Surface(s);
}

Size text_size(TTF_Font* font, std::string_view text) {
    std::string t(text);
    if (t.empty()) return Size{0, TTF_FontHeight(font)};
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, t.c_str(), &w, &h) != 0) throw std::runtime_error(TTF_GetError());
    return Size{w, h};
}

int text_width(TTF_Font* font, std::string_view text) {
    return text_size(font, text).w;
}

int line_height(TTF_Font* font) {
    return TTF_FontLineSkip(font);
}

// Works on the outer edges: {0, 0, 4, 4} and {6, 2, 2, 2} give {0, 0, 8, 4}. A rectangle of no
// size still counts by its position.
SDL_Rect union_rect(const SDL_Rect& a, const SDL_Rect& b) {
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace raster
