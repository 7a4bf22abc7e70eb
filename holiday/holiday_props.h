// The seasonal decorations as 3D props: the palette, the fixture makers of the Christmas tree, the
// menorah, the jack-o'-lantern, the snow people and the ghost, the seasonal wall decorations
// (garland, string of lights, ribbon, wreath, cobweb, bat) and the costume pieces people wear
// (Santa hat, masks). register_props puts the makers into the prop tables, which is the whole
// coupling: the scenery draws seasonal records like any others. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "base/json.h"
#include "props/hanging_props.h"
#include "props/props.h"
#include "view3d/mesh_node.h"
#include "view3d/node.h"

namespace holiday_props {

using props::Builder;
using props::Colour;
using props::WallFace;

// ---- Palette (the order of a list's entries is part of it)

extern const std::array<Colour, 4> GREENS;
extern const std::array<Colour, 5> BALLS;
extern const std::array<Colour, 5> BULBS;
extern const std::array<Colour, 5> WRAP;
inline constexpr Colour GOLD{0.95, 0.78, 0.25};
inline constexpr Colour ORANGE{0.95, 0.45, 0.06};
inline constexpr Colour SNOW{0.93, 0.95, 0.99};
inline constexpr Colour COAL{0.05, 0.05, 0.06};
inline constexpr Colour CARROT{0.95, 0.5, 0.1};

// The fixture's own record on a prop builder, or an empty one.
Json extra(const Builder& b);

// Puts the seasonal fixture makers, hanging makers and heights, and both cobweb makers into the
// prop tables. Start-up runs it once, before the first map is built.
void register_props();

// ---- Fixture makers (the fixture's frame: origin mid-footprint on the floor, front toward -y)

// Reads "scale" (default 1.0).
void xmas_tree(Builder& b, double w, double d, Builder& flames);
// Reads "lit" (the night, 0 to 8) and "stand"; the shamash always burns.
void menorah(Builder& b, double w, double d, Builder& flames);
// Reads "variant" (0 to 2; the default is drawn from the builder's generator either way).
void jack(Builder& b, double w, double d, Builder& flames);
// Reads "who": "man" (the default), "woman" or "kid"; std::out_of_range for anything else.
void snowman(Builder& b, double w, double d, Builder& flames);
void ghost(Builder& b, double w, double d, Builder& flames);
// One snow ball centred at height z.
void _snow_lump(Builder& b, double z, double r, pyrandom::PyRandom& rng);

// ---- Wall decorations

// A hanging curve cut into spans (u start, u end, z low, z high) across u0..u1, the ends at z_end
// and the middle sag lower.
using Span = std::tuple<double, double, double, double>;
std::vector<Span> _swag(double z_end, double sag, double u0 = -0.5, double u1 = 0.5, int steps = 8);

void hang_garland(WallFace& w, const std::string& colour, int64_t seed);
void hang_lights(WallFace& w, const std::string& colour, int64_t seed);
void hang_ribbon(WallFace& w, const std::string& colour, int64_t seed);
void hang_wreath(WallFace& w, const std::string& colour, int64_t seed);
// A cobweb maker for the top right (side 1) or top left (side -1) corner of a face.
props::HangingMaker _make_web(int side);
void hang_bat(WallFace& w, const std::string& colour, int64_t seed);

// ---- Costume pieces, on a figure's head joint (z up, the face toward -y)

// What a costume piece reads of a built figure: its scale, its head radius, its texture function
// and its head joint.
struct Wearer {
    double s = 1.0;
    double head_r = 0.15;
    view3d::MaterialTextures textures;
    view3d::Node head;
};

// The pieces' geometry for a figure of scale s and head radius r, in the head joint's frame.
Builder santa_hat_mesh(double s, double r, int64_t seed);
// Which of the nine a seed picks: the non-negative remainder of seed / 9.
int mask_kind(int64_t seed);
Builder mask_mesh(double s, double r, int64_t seed);
// Build the piece and hang it, as node "santa hat" or "mask", under the wearer's head joint.
// Nothing is attached when building fails part way.
void santa_hat(const Wearer& fig, int64_t seed);
void mask(const Wearer& fig, int64_t seed);

}  // namespace holiday_props
