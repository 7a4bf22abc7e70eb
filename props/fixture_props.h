// The fixtures' props for the 3D view: one maker per fixture kind (fireplace, table, throne,
// sundial...), registered in the prop tables, and `make`, which prepares a fixture's prop and flame
// Builders and runs its kind's maker. Every maker builds in the fixture's own frame: origin in the
// middle of its rectangle on the floor, w across x, d along y, front at -y. The map scenery places
// and turns the result by HEADING and turns the flame sources into flickering flames and lights.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.h"
#include "props/props.h"

namespace fixture_props {

using props::Builder;
using props::Colour;

inline constexpr Colour STONE_COL{0.58, 0.56, 0.54};
inline constexpr double SUNDIAL_PLATE_Z = 0.9;  // underside of the dial face
inline constexpr double SUNDIAL_PLATE_R = 0.85;
inline constexpr double SUNDIAL_GNOMON_H = 0.34;
inline constexpr Colour GOLD_T{0.86, 0.68, 0.22};
inline constexpr Colour VELVET{0.52, 0.09, 0.14};
// The dais and stage heights equal the kinds table's platform heights: people stand and sit on them.
inline constexpr double DAIS_H = 0.35;
inline constexpr double SEAT_H = 0.8;
inline constexpr double STAGE_H = 0.6;

// Facing to the degrees the prop is turned, counter-clockwise seen from above.
extern const std::map<std::string, double, std::less<>> HEADING;

// The 23 regular kinds' makers, registered in their table order.
void register_fixtures();

// The prop Builder (seeded `seed`) and the flame Builder (seeded seed + 1) after the kind's maker ran;
// both record their flames as sources. A kind nobody registered throws std::out_of_range naming it.
std::pair<Builder, Builder> make(std::string_view kind, double w, double d, int64_t seed,
                                 std::optional<std::string> colour = std::nullopt,
                                 std::optional<Colour> flame = std::nullopt, double glow = 1.0,
                                 const Json& extra = Json(), std::optional<std::string> season = std::nullopt);

// n flames around (x, y, z): the first, largest, in the middle, the others round it, each smaller and
// a little higher than the one before.
void flames(Builder& b, double x, double y, double z, int n = 3, double size = 2.2, double spread = 0.12);
// Each of c's first three channels times k, held to 0..1.
Colour shade(const Colour& c, double k);
// Toward the sun at `hour`: due east at rise, a little south of overhead at noon, due west at set.
props::Vec3 sun_dir(double hour, double rise = 6.0, double set = 18.0);

void piano(Builder& b, double w, double d, Builder& flames);
void drums(Builder& b, double w, double d, Builder& flames);
void fireplace(Builder& b, double w, double d, Builder& flames);
void campfire(Builder& b, double w, double d, Builder& flames);
void fountain(Builder& b, double w, double d, Builder& flames);
void statue(Builder& b, double w, double d, Builder& flames);
void table(Builder& b, double w, double d, Builder& flames);
void bed(Builder& b, double w, double d, Builder& flames);
void counter(Builder& b, double w, double d, Builder& flames);
void bar(Builder& b, double w, double d, Builder& flames);
void rug(Builder& b, double w, double d, Builder& flames);
void tombstone(Builder& b, double w, double d, Builder& flames);
void sundial(Builder& b, double w, double d, Builder& flames);
void lever(Builder& b, double w, double d, Builder& flames);
void plate(Builder& b, double w, double d, Builder& flames);
void chandelier(Builder& b, double w, double d, Builder& flames);
void lantern(Builder& b, double w, double d, Builder& flames);
void torch(Builder& b, double w, double d, Builder& flames);
void candle(Builder& b, double w, double d, Builder& flames);
void throne(Builder& b, double w, double d, Builder& flames);
void cushions(Builder& b, double w, double d, Builder& flames);
void stage(Builder& b, double w, double d, Builder& flames);
void seating(Builder& b, double w, double d, Builder& flames);

// A drum lying along y, its skin at y0, open at y1, its axis at height zc over x = 0.
void drum_y(Builder& b, double y0, double y1, double r, double zc, const Colour& shell, const Colour& head,
            int segs = 18);

// The sundial's moving shadow: a dark strip one unit long along +y from the gnomon's foot at the
// origin, which the renderer turns toward the sun's opposite and stretches by the hour.
Builder sundial_shadow(double w = 1.0);

}  // namespace fixture_props
