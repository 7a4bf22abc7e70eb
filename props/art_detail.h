// What the texture painters share besides the public operations: rectangle arithmetic on working
// images and the drawing calls with the painters' colours and fractional coordinates.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "props/art.h"

namespace art::detail {

inline SDL_Color sdl(Colour c) {
    return raster::rgb(Uint8(c[0]), Uint8(c[1]), Uint8(c[2]));
}

// Fractional pixel positions become whole ones by flooring, the one rule for every shape.
inline int px(double v) {
    return static_cast<int>(std::floor(v));
}

// The top-left h rows by w columns of value_noise(size, ...): the same values, without the work
// for the part a painter would cut away.
Field noise_part(int size, int cells, int64_t seed, int octaves, double persistence, int w, int h);
// Writes the image's pixels opaquely into `dst` at (x, y), clipped.
void blit_image(SDL_Surface* dst, const Image& img, int x, int y);

// Multiplies rows [y0, y1) and columns [x0, x1), clipped to the image, by f.
void mul_rect(Image& img, int x0, int y0, int x1, int y1, float f);
inline void mul_rows(Image& img, int y0, int y1, float f) {
    mul_rect(img, 0, y0, img.w, y1, f);
}
inline void mul_cols(Image& img, int x0, int x1, float f) {
    mul_rect(img, x0, 0, x1, img.h, f);
}
// Every pixel times its field value.
void mul_field(Image& img, const Field& k);
// Writes `src` with its top-left corner at (x, y), clipped to the image; src columns from sx.
void put(Image& img, const Image& src, int x, int y, int sx = 0);
// Rows [y0, y1) set to the flat colour.
void fill_rows(Image& img, int y0, int y1, Colour c);
// The top-left h x w of a field.
Field crop(const Field& f, int w, int h);
// Field arithmetic: a + b x f per value.
Field affine(const Field& f, float a, float b);
// clip(f - lo, 0, 1) x scale, clipped again to at most cap.
Field excess(const Field& f, float lo, float scale, float cap = 1e30f);

// Whether a shape with these bounds can show on the surface (shapes drawn at every wrap offset
// are mostly off the surface; skipping them changes no pixel).
inline bool touches(const SDL_Surface* s, double x, double y, double w, double h, int grow = 2) {
    return x + w + grow >= 0 && y + h + grow >= 0 && x - grow < s->w && y - grow < s->h;
}

void draw_rect(SDL_Surface* s, Colour c, double x, double y, double w, double h, int width = 0);
void draw_ellipse(SDL_Surface* s, Colour c, double x, double y, double w, double h, int width = 0);
void draw_arc(SDL_Surface* s, Colour c, double x, double y, double w, double h, double a0, double a1,
              int width);
void draw_circle(SDL_Surface* s, Colour c, double cx, double cy, double r, int width = 0);
void draw_line(SDL_Surface* s, Colour c, double x0, double y0, double x1, double y1, int width = 1);
void draw_lines(SDL_Surface* s, Colour c, bool closed, const std::vector<std::array<double, 2>>& pts,
                int width);
void draw_polygon(SDL_Surface* s, Colour c, const std::vector<std::array<double, 2>>& pts, int width = 0);

// Leaves strewn over a square tiling texture: `count` ellipses twice as wide as high, of radius
// radius[0]..radius[1], each one of `leaves` shaded by up to +-`spread`, drawn again one texture
// width to either side (and one height above and below when `wrap_rows`) so the texture still
// tiles across its seams.
struct LeafLitter {
    int count;
    std::array<int, 2> radius;
    int spread;
    bool wrap_rows;
};
void strew_leaves(SDL_Surface* s, pyrandom::PyRandom& rng, std::span<const Colour> leaves, const LeafLitter& litter);

}  // namespace art::detail
