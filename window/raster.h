// Drawing on 32-bit SDL surfaces: filled and outlined shapes, alpha blits, scaling and text.
// Every 2D screen, the sprite and portrait painters and the texture painters draw with this.
// Shapes write their colour into the pixels (alpha included) without blending, and outlines of a
// given width lie inside the shape's bounds; blits blend a source's alpha over the target.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace raster {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The pixel formats of the surfaces made here: with per-pixel alpha, and without (the game
// window's own format).
inline constexpr Uint32 alpha_format = SDL_PIXELFORMAT_ARGB8888;
inline constexpr Uint32 opaque_format = SDL_PIXELFORMAT_RGB888;

constexpr SDL_Color rgb(Uint8 r, Uint8 g, Uint8 b, Uint8 a = 255) {
    return SDL_Color{r, g, b, a};
}

// A new surface cleared to transparent black (alpha) or opaque black (no alpha). A surface
// without alpha blits opaquely unless it is given an overall opacity with set_alpha.
Surface make_surface(int w, int h, bool alpha);
// A copy in the same format, with the same overall opacity and blend mode.
Surface copy(SDL_Surface* src);
// A 32-bit copy of any surface (pictures loaded from files may come in other formats).
Surface to_32bit(SDL_Surface* src);

struct Size {
    int w = 0;
    int h = 0;
};
Size size(const SDL_Surface* s);

// Colour of one pixel (RGBA), or of nothing when outside.
SDL_Color get_pixel(const SDL_Surface* s, int x, int y);
void set_pixel(SDL_Surface* s, int x, int y, SDL_Color c);

// Writes the colour into every pixel of `area` (the whole surface when null), alpha included.
void fill(SDL_Surface* s, SDL_Color c, const SDL_Rect* area = nullptr);

// Rectangle: filled when width is 0, else a border `width` pixels thick inside the rectangle.
// A radius above 0 rounds the corners (clamped to half the shorter side).
void rect(SDL_Surface* s, SDL_Color c, SDL_Rect r, int width = 0, int radius = 0);
// Circle around (cx, cy); the outline's width is drawn inward from the radius.
void circle(SDL_Surface* s, SDL_Color c, int cx, int cy, int radius, int width = 0);
// Ellipse inscribed in `bounds`; the outline's width is drawn inward.
void ellipse(SDL_Surface* s, SDL_Color c, SDL_Rect bounds, int width = 0);
// Part of the outline of the ellipse in `bounds`, from `start` to `stop` radians counter-clockwise
// from the positive x axis (y pointing up, as on paper).
void arc(SDL_Surface* s, SDL_Color c, SDL_Rect bounds, double start, double stop, int width = 1);

struct Point {
    int x = 0;
    int y = 0;
};
// A straight line of `width` pixels; thick lines grow across their main direction.
void line(SDL_Surface* s, SDL_Color c, Point a, Point b, int width = 1);
// Connected lines through `points`, back to the first when closed.
void lines(SDL_Surface* s, SDL_Color c, bool closed, const std::vector<Point>& points, int width = 1);
// Polygon: filled (its edges included) when width is 0, else its outline.
void polygon(SDL_Surface* s, SDL_Color c, const std::vector<Point>& points, int width = 0);

// Blits `src` (or its `area`) with its top-left corner at (x, y), blending by the source's
// per-pixel alpha and its overall opacity.
void blit(SDL_Surface* dst, SDL_Surface* src, int x, int y, const SDL_Rect* area = nullptr);
// Gives a surface an overall opacity (0 to 255) that every later blit of it applies; on a surface
// with per-pixel alpha it multiplies that alpha.
void set_alpha(SDL_Surface* s, Uint8 alpha);

// Nearest-neighbour scaling: each source pixel becomes a hard-edged block.
Surface scale(SDL_Surface* src, int w, int h);
// Area-averaging shrink: each target pixel is the mean of the source area it covers. Both sides
// must be no larger than the source's.
Surface area_average(SDL_Surface* src, int w, int h);
// Smooth scaling: averaging along a side that shrinks, linear interpolation along one that grows.
Surface smooth_scale(SDL_Surface* src, int w, int h);

// Anti-aliased text in `c` on a transparent background. Empty text gives a surface of no width
// and the font's height.
Surface render_text(TTF_Font* font, std::string_view text, SDL_Color c);
// The size that render_text's surface has.
Size text_size(TTF_Font* font, std::string_view text);
int text_width(TTF_Font* font, std::string_view text);
// The font's recommended distance from one line's top to the next.
int line_height(TTF_Font* font);

// The smallest rectangle holding both.
SDL_Rect union_rect(const SDL_Rect& a, const SDL_Rect& b);

}  // namespace raster
