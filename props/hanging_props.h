// The wall hangings' props: the wall-face frame every hanging is drawn in, placing one hanging record
// on its face, the eleven hanging makers, the clock's turning hands, the barrier tiles that stand in
// place of walls, and a few stand-alone props (a wall light, a chandelier, cave cones, grass tufts)
// built straight into a Builder. The map scenery and the map geometry call in here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "props/props.h"

namespace props {

// A frame on one face of a wall tile: u across to the right of someone facing the wall, v out of the
// wall (0 on its surface), z up from the hanging's centre at height zc.
class WallFace {
  public:
    // `face` is "n", "s", "e" or "w" (std::invalid_argument otherwise); `b` may be null when only
    // `pt` is wanted.
    WallFace(Builder* b, int cx, int cy, std::string_view face, double zc);

    Vec3 pt(double u, double v, double z) const;
    // An axis-aligned box between two local corners; its map-north face is left out.
    void box(const std::string& mat, double u0, double u1, double v0, double v1, double z0, double z1,
             const Colour& c, double uv = 1.0);
    // A flat shape at distance v from the wall from (u, z) points in order, a fan from the first.
    void poly(const std::string& mat, const std::vector<Vec2>& points, double v, const Colour& c);
    void ellipse(const std::string& mat, double u, double z, double ru, double rz, double v, const Colour& c,
                 int segs = 28);
    // A thin straight strip between two (u, z) points.
    void bar(const std::string& mat, double u0, double z0, double u1, double z1, double width, double v,
             const Colour& c);

    Builder* b;
    int fx, fy, rx, ry;
    double ox, oy, zc;

  private:
    Builder& builder() const;
};

// The sill of a window hanging on its wall face: along the wall, out from it and up from the
// window's centre, lowest and highest of each.
struct FaceBox {
    double u0, u1, v0, v1, z0, z1;
};
inline constexpr FaceBox WINDOW_SILL{-0.44, 0.44, 0.0, 0.12, -0.6, -0.57};

// The seed of a wall tile: the same tile always gives the same one.
int64_t hanging_seed(int64_t x, int64_t y);

// A hanging's centre height: the record's "height" when it reads as a number, else the kind's usual
// one. std::out_of_range for a kind without a usual height when the record gives none.
double hanging_height(const Json& d, const std::string& kind);

// Builds the hanging record `d` on face `face` of the wall tile (cx, cy) into `b`: kind, seed, cloth
// colour, centre height and flame colour worked out, then the kind's registered maker called. The
// builder's flame colour is put back afterwards, also when the maker throws. A kind nobody registered
// throws std::out_of_range.
void add_hanging(Builder& b, const Json& d, int cx, int cy, std::string_view face);

// One barrier tile centred on (cx, cy): "bars", "table", "window", or a counter for anything else.
// `along_x` says which way a row of them runs; only bars and windows read `ceiling`.
void add_barrier(Builder& b, const std::string& style, int cx, int cy, bool along_x, double ceiling);

void hang_tapestry(WallFace& w, const std::string& colour, int64_t seed);
void hang_banner(WallFace& w, const std::string& colour, int64_t seed);
void hang_crest(WallFace& w, const std::string& colour, int64_t seed);
void hang_painting(WallFace& w, const std::string& colour, int64_t seed);
void hang_map(WallFace& w, const std::string& colour, int64_t seed);
void hang_mirror(WallFace& w, const std::string& colour, int64_t seed);
void hang_window(WallFace& w, const std::string& colour, int64_t seed);
void hang_clock(WallFace& w, const std::string& colour, int64_t seed);
void hang_trophy(WallFace& w, const std::string& colour, int64_t seed);
void hang_sconce(WallFace& w, const std::string& colour, int64_t seed);
void hang_torch(WallFace& w, const std::string& colour, int64_t seed);

// One clock hand as a prop of its own: pivot at the origin, pointing up (+z) at twelve o'clock, lying
// flat at y = -v with its face toward -y, so a pivot turned to the wall spins it about y.
Builder clock_hand(double length, double width, double v);

// Registers the eleven hanging makers with their usual heights, in their table order.
void register_hangings();

// A wall light fixed at (x, y) on a wall whose room lies along `facing`, mounted at height z: a
// candle on a brass arm, or a torch in an iron collar. Returns a point a little above its flame.
Vec3 sconce(Builder& b, double x, double y, double z, Vec2 facing, bool torch = false);
// A wrought chandelier hanging from (x, y, z) on a chain, `arms` candles round a ring of radius r.
// Returns the point it hangs from.
Vec3 chandelier(Builder& b, double x, double y, double z, int arms = 8, double r = 1.0);

// Cave cones and grass, drawing from the caller's generator.
void stalactite(Builder& b, double x, double y, double top, double length, pyrandom::PyRandom& rng);
void stalagmite(Builder& b, double x, double y, double z, double length, pyrandom::PyRandom& rng);
void grass_tuft(Builder& b, double x, double y, double z, pyrandom::PyRandom& rng, double h = 0.35,
                const Colour& col = {0.36, 0.42, 0.22});

}  // namespace props
