// The procedural textures of the 3D view: every surface texture (ground, stone, wood, plaster,
// roofs, doors) is painted in code from seeded noise and drawn shapes, the same pixels on every
// run. The renderer's texture cache asks for a texture by name (make_texture, or make_textures to
// paint a map's set on worker threads); the map geometry asks whether a word names a texture.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "base/pyrandom.h"
#include "window/raster.h"

namespace art {

using raster::Surface;

// A texture colour: red, green, blue on the 0..255 scale.
using Colour = std::array<int, 3>;

// A weight field: h rows of w single-precision values, row 0 at the top.
struct Field {
    int w = 0;
    int h = 0;
    std::vector<float> v;

    Field() = default;
    Field(int w_, int h_, float fill = 0.0f) : w(w_), h(h_), v(size_t(w_) * h_, fill) {}
    float& at(int y, int x) { return v[size_t(y) * w + x]; }
    float at(int y, int x) const { return v[size_t(y) * w + x]; }
};

// A working image: h rows by w columns by red, green, blue, single precision on the 0..255
// scale, row 0 at the top. Painting may carry values outside 0..255; to_surface clips once.
struct Image {
    int w = 0;
    int h = 0;
    std::vector<float> px;

    Image() = default;
    Image(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_ * 3, 0.0f) {}
    float* at(int y, int x) { return &px[(size_t(y) * w + x) * 3]; }
    const float* at(int y, int x) const { return &px[(size_t(y) * w + x) * 3]; }
};

// The shared operations every painter is made of.

// Tileable fractal value noise, size x size, every value in 0..1. The lattice draws are numpy's
// RandomState(seed & 0x7fffffff).rand(n, n), octave after octave, so the field is numpy's own.
Field value_noise(int size, int cells, int64_t seed, int octaves = 4, double persistence = 0.5);
// Clipped to 0..255 and truncated to bytes: an opaque RGB surface w wide and h high.
Surface to_surface(const Image& rgb);
// A surface's red, green and blue as a working image; alpha is dropped.
Image to_array(SDL_Surface* surf);
// colour times the field, per channel.
Image tint(Colour color, const Field& k);
// a x (1 - t) + b x t, the field weighing all three channels of a pixel alike.
Image mix(const Image& a, const Image& b, const Field& t);
Image mix(const Image& a, const Image& b, float t);
Image mix(const Image& a, Colour b, const Field& t);
// Each channel moved by amt, truncated towards zero and clamped to 0..255.
Colour shade(Colour c, double amt);
// Which of numpy's RandomState(seed).rand(size, size) lie above `above`, row by row: the specks
// of sand and the sparkle of snow.
std::vector<uint8_t> speck_mask(int size, int64_t seed, double above);

// Building blocks.

// Long grain lines with gentle waves and a few darker streaks, h rows by w columns of `base`;
// the lines run along x, or along y for any other `along`.
Image wood_grain(int w, int h, Colour base, int64_t seed, std::string_view along = "x", double rings = 18.0,
                 double contrast = 0.22);
// One repeat of a mirrored damask motif on a transparent background.
Surface damask_tile(Colour paper, Colour ink, int tile = 128);
// Draws `n` thin wandering cracks on `s`, drawing from the caller's generator.
void cracks(SDL_Surface* s, pyrandom::PyRandom& rng, int n, Colour colour,
            std::array<double, 2> length = {40, 160}, std::array<int, 2> width = {1, 2});

// The painters. Every parameter has a default, so each paints its standard texture when called
// with none; the same arguments always give the same pixels.

Surface paint_planks(Colour base = {86, 52, 32}, int size = 512, int64_t seed = 21, int plank = 64,
                     double worn = 0.18);
Surface paint_parquet(Colour base = {92, 58, 34}, int size = 512, int64_t seed = 22, int block = 32);
// The one painter with per-pixel alpha: the gaps between the spindles are transparent.
Surface paint_rail(Colour wood = {96, 60, 36}, int size = 256);
Surface paint_door(int w = 256, int h = 512, Colour wood = {78, 46, 26}, int64_t seed = 33);
Surface paint_logs(int size = 512, int64_t seed = 75);

Surface paint_blocks(Colour base = {84, 82, 88}, Colour mortar = {34, 32, 36}, int rows = 4, int cols = 2,
                     int size = 512, int64_t seed = 23, double rough = 0.25);
Surface paint_castle_stone(int size = 512, int64_t seed = 80);
Surface paint_town_stone(int size = 512, int64_t seed = 81);
Surface paint_brick(Colour base = {98, 52, 40}, Colour mortar = {64, 60, 56}, int size = 512,
                    int64_t seed = 25);

Surface paint_flagstones(Colour base = {78, 76, 80}, Colour mortar = {30, 28, 30}, int size = 512,
                         int64_t seed = 24);
Surface paint_rock(Colour base = {66, 60, 54}, int size = 512, int64_t seed = 26);
Surface paint_cave_wall(int64_t seed = 62);

Surface paint_temple_wall(int size = 512, int64_t seed = 64);
Surface paint_temple_floor(int size = 512, int64_t seed = 65);
// Greyscale: the props colour it.
Surface paint_marble(int size = 256, int64_t seed = 56);

Surface paint_earth(int size = 512, int64_t seed = 61);
Surface paint_cobbles(int size = 512, int64_t seed = 73);
Surface paint_mountain(int size = 512, int64_t seed = 77);
Surface paint_metal(int size = 256, int64_t seed = 38);

Surface paint_wallpaper(Colour paper = {74, 22, 30}, Colour ink = {98, 36, 44}, Colour wood = {62, 38, 24},
                        int size = 512, int64_t seed = 27, double rail = 0.3, double crown = 0.035);

Surface paint_plaster(Colour base = {150, 140, 122}, int size = 512, int64_t seed = 28);
Surface paint_canvas(int size = 512, int64_t seed = 86, Colour base = {214, 198, 164});
Surface paint_ceiling(int size = 512, int64_t seed = 29, Colour wood = {52, 32, 20},
                      Colour plaster = {92, 84, 72});
// A room's wall from the ceiling line (row 0) to the floor (last row).
Surface paint_interior(Colour plaster = {168, 146, 112}, Colour wood = {84, 54, 34}, int w = 256, int h = 512,
                       int64_t seed = 84);

Surface paint_grass(int size = 512, int64_t seed = 34);
Surface paint_grass_dark(int size = 512, int64_t seed = 82);
Surface paint_sand(int size = 512, int64_t seed = 35);
Surface paint_water(int size = 512, int64_t seed = 36);
Surface paint_shore(int size = 512, int64_t seed = 37);
Surface paint_snow(int size = 512, int64_t seed = 71);
Surface paint_forest_floor(int size = 512, int64_t seed = 72);

Surface paint_timber(Colour plaster = {176, 164, 138}, Colour beam = {62, 40, 26}, int size = 512,
                     int64_t seed = 74);
Surface paint_foliage_wall(int size = 512, int64_t seed = 76);
Surface paint_roof(int size = 512, int64_t seed = 78, Colour base = {70, 54, 60});
Surface paint_thatch(int size = 512, int64_t seed = 79);

// The texture table: every texture name the 3D view can paint, in a fixed order, each with the
// painter (and arguments) that paints it. Nothing is painted until a painter is called.
using Painter = Surface (*)();
struct TextureEntry {
    std::string_view name;
    Painter paint;
};
extern const std::array<TextureEntry, 45> TEXTURES;
// The painter of a table name, or null for a name the table lacks.
Painter try_painter(std::string_view name);
bool has_texture(std::string_view name);

// The strengths of the colour grade, read afresh at every grade.
struct GradeStrengths {
    double sat = 1.35;
    double contrast = 1.08;
    int lift = 6;
};
extern GradeStrengths GRADE;
// Names holding one of these words are left as painted.
extern const std::array<std::string_view, 4> NO_GRADE;
// Names holding one of these words may stay dark.
extern const std::array<std::string_view, 6> DARK_OK;

// Pushes a painted texture towards the bold, flat look of the view: more saturation (less for
// wood-like names), more contrast, a small lift, dark textures brightened unless their name says
// they are dark by nature; per-pixel alpha is kept exactly. Hands `surf` itself back when the
// name is exempt or the surface cannot be graded.
Surface grade(Surface surf, std::string_view name = "");

// A new picture of the table's texture `name`, "floor" for a name the table lacks; ungraded.
Surface paint(std::string_view name);

// What the renderer's texture cache does for a name it has no override picture for: paint with
// the table entry `painter` (the name's own entry when empty; "floor" for a name the table
// lacks), grade under `name`, and when tex_res is above 0 and the longer side exceeds it, scale
// smoothly so that side becomes tex_res (neither side below 8).
Surface make_texture(std::string_view name, std::string_view painter = {}, int tex_res = 0);

struct TextureRequest {
    std::string name;
    std::string painter;  // empty: the name's own entry
};
struct PaintedTexture {
    Surface surf;              // null when painting failed
    std::exception_ptr error;  // the painter's failure, for the caller to rethrow or log
};
// make_texture for each request on `workers` threads (started through the thread helper); the
// results come back in request order. With workers of 1 or less everything runs on the caller's
// thread.
std::vector<PaintedTexture> make_textures(const std::vector<TextureRequest>& requests, int tex_res,
                                          int workers);

}  // namespace art
