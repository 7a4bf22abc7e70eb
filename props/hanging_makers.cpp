// The eleven hanging makers, the clock's hands, and the stand-alone wall light, chandelier, cave and
// grass props. Pieces of a hanging are stacked by their distance from the wall: whatever shows over
// another piece lies further out.
#include <cmath>
#include <stdexcept>

#include "props/hanging_props.h"

namespace props {

namespace {

// Looks a colour name up and gives back its pair, main cloth first and trim second. An unknown
// name throws std::out_of_range; add_hanging avoids that by passing a name that try_cloth accepted
// or one from hangings::COLOURS.
const std::pair<Colour, Colour>& cloth_of(const std::string& colour) {
    const auto* c = try_cloth(colour);
    if (!c) throw std::out_of_range("no cloth colour '" + colour + "'");
    return *c;
}

// Scales red, green and blue and leaves the alpha to Colour's default. Nothing is clamped, so a
// factor above 1 can push a channel past 1.
Colour times(const Colour& c, double k) { return {c.r * k, c.g * k, c.b * k}; }

}  // namespace

// ---- Cloth

void hang_tapestry(WallFace& w, const std::string& colour, int64_t) {
    const auto& [cloth, trim] = cloth_of(colour);
    w.box("wood", -0.47, 0.47, 0, 0.07, 0.78, 0.84, MAHOGANY);
    // The brass caps are slightly thicker and deeper than the rod (0.08 against 0.07 out from the
    // wall), so they enclose its ends instead of sharing a surface with it.
    for (double e : {-0.47, 0.47}) w.box("plain", e - 0.03, e + 0.03, 0, 0.08, 0.76, 0.86, BRASS);
    w.box("plain", -0.4, 0.4, 0, 0.02, -0.78, 0.78, cloth);
    w.box("plain", -0.4, -0.33, 0.02, 0.03, -0.78, 0.78, trim);
    w.box("plain", 0.33, 0.4, 0.02, 0.03, -0.78, 0.78, trim);
    w.box("plain", -0.4, 0.4, 0.02, 0.03, 0.71, 0.78, trim);
    w.box("plain", -0.4, 0.4, 0.02, 0.03, -0.78, -0.71, trim);
    // Three nested diamonds around height 0.05, in trim, cloth and trim again. Their distances
    // 0.035, 0.04 and 0.045 also clear the border bands, whose fronts are at 0.03; equal distances
    // would make the colours flicker through one another.
    w.poly("plain", {{0, 0.5}, {0.26, 0.05}, {0, -0.4}, {-0.26, 0.05}}, 0.035, trim);
    w.poly("plain", {{0, 0.36}, {0.16, 0.05}, {0, -0.26}, {-0.16, 0.05}}, 0.04, cloth);
    w.poly("plain", {{0, 0.2}, {0.07, 0.05}, {0, -0.1}, {-0.07, 0.05}}, 0.045, trim);
    for (double zs : {0.6, -0.55}) w.box("plain", -0.33, 0.33, 0.02, 0.035, zs - 0.012, zs + 0.012, trim);
    // Stepped by repeated addition, so the strand count is what the running sum gives: fourteen.
    for (double u = -0.4; u < 0.4; u += 0.06) w.box("plain", u, u + 0.025, 0, 0.02, -0.85, -0.78, trim);
}

void hang_banner(WallFace& w, const std::string& colour, int64_t) {
    const auto& [cloth, trim] = cloth_of(colour);
    w.box("wood", -0.3, 0.3, 0, 0.06, 0.93, 0.99, MAHOGANY);
    // The discs sit at 0.07, just in front of the pole's front at 0.06.
    for (double e : {-0.3, 0.3}) w.ellipse("plain", e, 0.96, 0.035, 0.035, 0.07, BRASS);
    w.poly("plain", {{-0.25, 0.93}, {0.25, 0.93}, {0.25, -0.62}, {0.0, -0.9}, {-0.25, -0.62}}, 0.02, cloth);
    // The side stripes stop at -0.6 because the cloth starts to narrow towards its point at -0.62.
    for (double e : {-0.25, 0.25}) w.box("plain", e - 0.012, e + 0.012, 0.02, 0.03, -0.6, 0.93, trim);
    w.poly("plain", {{-0.25, 0.86}, {0.25, 0.86}, {0.25, 0.78}, {-0.25, 0.78}}, 0.03, trim);
    w.ellipse("plain", 0, 0.2, 0.15, 0.15, 0.035, trim);
    w.ellipse("plain", 0, 0.2, 0.1, 0.1, 0.04, cloth);
    w.poly("plain", {{0, 0.34}, {0.045, 0.2}, {0, 0.06}, {-0.045, 0.2}}, 0.045, trim);
    // The V-shaped stripe is drawn as two halves that meet at u = 0. WallFace::poly fans its
    // triangles from the first point, and a whole V in one outline would have its notch filled in.
    w.poly("plain", {{-0.25, -0.5}, {0.0, -0.76}, {0, -0.82}, {-0.25, -0.56}}, 0.03, trim);
    w.poly("plain", {{0.0, -0.76}, {0.25, -0.5}, {0.25, -0.56}, {0, -0.82}}, 0.03, trim);
}

void hang_crest(WallFace& w, const std::string& colour, int64_t) {
    const auto& [cloth, trim] = cloth_of(colour);
    // s mirrors the pair of strips left to right, so one set of numbers draws both crossed blades.
    for (double s : {-1.0, 1.0}) {
        w.bar("plain", -0.42 * s, -0.4, 0.42 * s, 0.5, 0.05, 0.01, STEEL);
        w.bar("plain", -0.3 * s, -0.22, 0.3 * s, 0.3, 0.012, 0.012, {0.92, 0.94, 0.96});
    }
    w.bar("plain", -0.12, -0.17, 0.12, -0.17, 0.04, 0.012, BRASS);
    w.bar("plain", -0.4, 0.41, -0.46, 0.5, 0.06, 0.012, BRASS);
    w.bar("plain", 0.4, 0.41, 0.46, 0.5, 0.06, 0.012, BRASS);
    const std::vector<Vec2> shield = {{-0.25, 0.3}, {0.25, 0.3}, {0.25, 0.0}, {0.13, -0.2},
                                      {0, -0.32},   {-0.13, -0.2}, {-0.25, 0.0}};
    w.poly("plain", shield, 0.03, trim);
    std::vector<Vec2> face;
    // Shrinks the outline to 0.88 and lowers it by 0.015, which leaves an uneven rim of trim: the
    // top edge goes from 0.3 to 0.249, the bottom point from -0.32 to about -0.297, and the sides
    // from 0.25 to 0.22.
    for (const Vec2& p : shield) face.push_back({p.x * 0.88, p.y * 0.88 - 0.015});
    w.poly("plain", face, 0.04, cloth);
    // The two arms of the cross share the same front at 0.05. That is harmless because they have
    // the same colour; with two colours one arm would have to lie further out.
    w.box("plain", -0.03, 0.03, 0.045, 0.05, -0.24, 0.24, trim);
    w.box("plain", -0.17, 0.17, 0.045, 0.05, 0.0, 0.05, trim);
}

// ---- Pictures

void hang_painting(WallFace& w, const std::string&, int64_t seed) {
    // The picture depends on the seed alone, so a tile shows the same painting whenever it is
    // rebuilt. The draws are taken in a fixed order: frame, night or day, then tower. A new draw
    // put before one of these would change the existing paintings.
    pyrandom::PyRandom rng(seed);
    w.box("wood", -0.42, 0.42, 0, 0.05, -0.33, 0.33, rng.random() < 0.5 ? BRASS : MAHOGANY);
    const bool night = rng.random() < 0.35;
    Colour hill;
    if (night) {
        w.box("plain", -0.36, 0.36, 0.05, 0.06, -0.27, 0.27, {0.08, 0.1, 0.25});
        w.ellipse("plain", 0.18, 0.12, 0.07, 0.07, 0.065, {0.95, 0.94, 0.8});
        hill = {0.12, 0.2, 0.15};
    } else {
        w.box("plain", -0.36, 0.36, 0.05, 0.06, -0.27, 0.27, {0.55, 0.72, 0.88});
        // This paler band comes out to 0.065, level with the night scene's moon, so the sun below
        // needs 0.07 to show in front of it.
        w.box("plain", -0.36, 0.36, 0.06, 0.065, 0.0, 0.27, {0.72, 0.84, 0.92});
        w.ellipse("plain", -0.18, 0.13, 0.06, 0.06, 0.07, {0.98, 0.86, 0.35});
        hill = {0.25, 0.45, 0.22};
    }
    // The hill line dips at (-0.05, -0.08), so the outline is not convex. It still fills properly
    // because, seen from the first corner, the other corners follow one another in steadily rising
    // angle, which is what poly's fan needs. Check this again when moving a point, and keep the
    // near hill below to the same rule.
    w.poly("plain",
           {{-0.36, -0.27}, {0.36, -0.27}, {0.36, -0.02}, {0.18, 0.04}, {-0.05, -0.08}, {-0.25, 0.02}, {-0.36, -0.05}},
           0.075, hill);
    w.poly("plain", {{-0.36, -0.27}, {0.36, -0.27}, {0.36, -0.16}, {0.1, -0.12}, {-0.2, -0.17}, {-0.36, -0.12}},
           0.08, times(hill, 0.7));
    // About six paintings in ten get a tower. Its foot at -0.02 is below the far hill's crest,
    // which runs from about 0.0 to 0.03 under it, so it does not float. The near hill peaks lower,
    // at -0.12, and leaves it uncovered.
    if (rng.random() < 0.6) {
        w.box("plain", 0.1, 0.16, 0.085, 0.09, -0.02, 0.12, STONE);
        w.poly("plain", {{0.09, 0.12}, {0.17, 0.12}, {0.13, 0.19}}, 0.092, {0.45, 0.12, 0.1});
    }
}

void hang_map(WallFace& w, const std::string&, int64_t seed) {
    pyrandom::PyRandom rng(seed);
    w.box("paper", -0.4, 0.4, 0, 0.015, -0.3, 0.3, PAPER);
    for (double zs : {-0.32, 0.3}) w.box("wood", -0.43, 0.43, 0, 0.04, zs - 0.025, zs + 0.025, MAHOGANY);
    std::vector<Vec2> coast;
    // Eleven points at steps of one eleventh of a turn; j = 10 stops one step short of the start
    // because poly closes the outline itself. Every point takes one draw, so changing the count
    // changes the coast for a given seed.
    for (int j = 0; j <= 10; ++j) {
        const double a = 2 * M_PI * j / 11, r = rng.uniform(0.7, 1.0);
        // The land is centred on (-0.1, 0.05). With r from 0.7 to 1.0 the reach is 0.154 to 0.22
        // sideways and 0.202 to 0.288 in height.
        coast.push_back({0.1 * std::cos(a) * r * 2.2 - 0.1, 0.05 + 0.18 * std::sin(a) * r * 1.6});
    }
    w.poly("plain", coast, 0.02, {0.78, 0.7, 0.5});
    std::vector<Vec2> inner;
    // Scales to 0.8 about u = 0 and height 0.05, not about the land's own centre, so the inner
    // patch also moves from -0.1 to -0.08 along u.
    for (const Vec2& p : coast) inner.push_back({p.x * 0.8, (p.y - 0.05) * 0.8 + 0.05});
    w.poly("plain", inner, 0.022, {0.66, 0.74, 0.52});
    const Colour red{0.6, 0.12, 0.1};
    for (int k = 0; k < 6; ++k) {
        // Six dashes step 0.1 along u while their height climbs over three and starts again. For k
        // = 4, m is 1, which gives u 0.1 to 0.12 and height -0.09 to -0.07.
        const int m = k % 3;
        w.box("plain", -0.3 + 0.1 * k, -0.28 + 0.1 * k, 0.025, 0.03, -0.12 + 0.03 * m, -0.1 + 0.03 * m, red);
    }
    // Two crossing strips make an X centred on (0.23, 0.17). They share one distance and one
    // colour, so the overlap does not show.
    w.bar("plain", 0.18, 0.12, 0.28, 0.22, 0.025, 0.03, red);
    w.bar("plain", 0.18, 0.22, 0.28, 0.12, 0.025, 0.03, red);
    for (int k = 0; k < 3; ++k)
        w.box("plain", -0.35, -0.2 + 0.08 * k, 0.02, 0.025, 0.24 - 0.02 * k, 0.255 - 0.02 * k, INK);
}

void hang_mirror(WallFace& w, const std::string&, int64_t seed) {
    // A negative odd seed is odd too.
    w.ellipse("plain", 0, 0, 0.3, 0.5, 0.02, seed % 2 != 0 ? BRASS : EBONY);
    // The glass is 0.04 smaller than the backing in both radii, which leaves a rim of even width
    // at the top and sides.
    w.ellipse("plain", 0, 0, 0.26, 0.46, 0.03, {0.62, 0.72, 0.78});
    // The glints are painted strips of lighter colour; the mirror shows nothing of the room.
    w.poly("plain", {{-0.12, 0.3}, {-0.03, 0.34}, {0.1, 0.0}, {0.0, -0.05}}, 0.035, {0.82, 0.88, 0.92});
    w.poly("plain", {{-0.2, 0.05}, {-0.15, 0.1}, {-0.02, -0.28}, {-0.08, -0.3}}, 0.035, {0.76, 0.84, 0.9});
}

void hang_window(WallFace& w, const std::string&, int64_t) {
    // Pure white glass, so the hour's tint on the "windows window" node shows unchanged.
    w.poly("window", {{-0.34, -0.5}, {0.34, -0.5}, {0.34, 0.5}, {-0.34, 0.5}}, 0.01, {1, 1, 1});
    // The frame stands 0.07 out and the two glazing bars 0.05, while the glass lies at 0.01, so
    // the pane looks set back.
    w.box("wood", -0.4, 0.4, 0, 0.07, 0.5, 0.57, MAHOGANY);
    w.box("wood", -0.4, 0.4, 0, 0.07, -0.57, -0.5, MAHOGANY);
    w.box("wood", -0.4, -0.34, 0, 0.07, -0.5, 0.5, MAHOGANY);
    w.box("wood", 0.34, 0.4, 0, 0.07, -0.5, 0.5, MAHOGANY);
    w.box("wood", -0.015, 0.015, 0, 0.05, -0.5, 0.5, MAHOGANY);
    w.box("wood", -0.34, 0.34, 0, 0.05, -0.015, 0.015, MAHOGANY);
    // The sill takes its extents from the named constant WINDOW_SILL and not from literals here,
    // so resize it there.
    w.box("wood", WINDOW_SILL.u0, WINDOW_SILL.u1, WINDOW_SILL.v0, WINDOW_SILL.v1, WINDOW_SILL.z0, WINDOW_SILL.z1, OAK);
}

// ---- Clock

void hang_clock(WallFace& w, const std::string&, int64_t) {
    // Draws the dial without hands; clock_hand builds a hand as a mesh of its own.
    w.ellipse("plain", 0, 0, 0.29, 0.29, 0.02, BRASS);
    w.ellipse("plain", 0, 0, 0.255, 0.255, 0.03, EBONY);
    w.ellipse("paper", 0, 0, 0.235, 0.235, 0.04, PAPER);
    for (int i = 0; i < 12; ++i) {
        // Sine goes to u and cosine to height, so i = 0 is at the top and i = 3 lies at positive
        // u, from (0.17, 0) to (0.215, 0).
        const double a = 30.0 * i * M_PI / 180;
        const bool quarter = i % 3 == 0;
        // Marks at the quarters are 0.045 long and the others 0.025. Both kinds end at 0.215,
        // inside the paper's radius of 0.235.
        const double r0 = quarter ? 0.17 : 0.19, width = quarter ? 0.022 : 0.012;
        w.bar("plain", r0 * std::sin(a), r0 * std::cos(a), 0.215 * std::sin(a), 0.215 * std::cos(a), width, 0.05,
              EBONY);
    }
    w.ellipse("plain", 0, 0, 0.02, 0.02, 0.065, BRASS);
}

// Builds a flat pointed hand in the x-z plane, facing -y at distance v. The origin is the pivot:
// the tail reaches 0.035 below it and the tip is at `length`. The shoulders are at length - width,
// so a hand of length 0.2 and width 0.02 starts to taper at 0.18. A clock on a wall that looks
// another way needs the mesh turned.
Builder clock_hand(double length, double width, double v) {
    Builder b(0);
    Part& p = b.part("plain");
    const double hw = width / 2;
    const Vec3 pts[5] = {{-hw, -v, -0.035}, {hw, -v, -0.035}, {hw, -v, length - width}, {0, -v, length}, {-hw, -v, length - width}};
    for (const Vec3& q : pts) p.vert(q, {0, -1, 0}, EBONY, {q.x, q.z});
    // A fan from corner 0 covers the five-sided outline with three triangles.
    p.tri(0, 1, 2);
    p.tri(0, 2, 3);
    p.tri(0, 3, 4);
    return b;
}

// ---- Trophy

void hang_trophy(WallFace& w, const std::string&, int64_t) {
    w.poly("wood", {{-0.24, -0.1}, {0.24, -0.1}, {0.28, 0.1}, {0.0, 0.3}, {-0.28, 0.1}}, 0.0, WALNUT);
    w.poly("wood", {{-0.2, -0.07}, {0.2, -0.07}, {0.24, 0.1}, {0.0, 0.26}, {-0.24, 0.1}}, 0.015, MAHOGANY);
    // Taken without a null check: the polygons above already went through WallFace::builder(),
    // which throws when there is no builder.
    Builder& b = *w.b;
    // Turns wall coordinates into a map position before drawing. The two horizontal radii are
    // equal, so the shape is the same whichever way the wall looks.
    auto lump = [&](double u, double v, double z, double rxy, double rz, const Colour& c, const BlobOpts& o) {
        const Vec3 p = w.pt(u, v, z);
        b.blob("plain", p.x, p.y, p.z, rxy, rxy, rz, c, o);
    };
    for (double s : {-1.0, 1.0}) lump(0.07 * s, 0.17, 0.12, 0.05, 0.1, {0.34, 0.24, 0.16}, {.rough = 0.05, .segs = 8, .rings = 5});
    lump(0, 0.17, 0.0, 0.1, 0.15, {0.4, 0.28, 0.18}, {.rough = 0.06, .segs = 10, .rings = 6});
    // The muzzle sits 0.13 further from the wall than the head and 0.07 lower.
    lump(0, 0.3, -0.07, 0.06, 0.07, {0.3, 0.2, 0.13}, {.rough = 0.05, .segs = 8, .rings = 5});
    const Colour bone = PAPER;
    for (double s : {-1.0, 1.0}) {
        const Vec2 beam[4] = {{0.06 * s, 0.1}, {0.14 * s, 0.26}, {0.22 * s, 0.4}, {0.3 * s, 0.5}};
        for (int i = 0; i < 3; ++i) w.bar("plain", beam[i].x, beam[i].y, beam[i + 1].x, beam[i + 1].y, 0.03, 0.12, bone);
        // The side tines start from the second and third points of `beam`, (0.14, 0.26) and (0.22,
        // 0.4). They repeat those numbers, so move them together with the beam or they come loose.
        w.bar("plain", 0.14 * s, 0.26, 0.08 * s, 0.42, 0.022, 0.12, bone);
        w.bar("plain", 0.22 * s, 0.4, 0.18 * s, 0.56, 0.022, 0.12, bone);
        w.bar("plain", 0.22 * s, 0.4, 0.34 * s, 0.38, 0.022, 0.12, bone);
    }
}

// ---- Wall lights

void hang_sconce(WallFace& w, const std::string&, int64_t) {
    w.box("plain", -0.07, 0.07, 0.0, 0.025, -0.16, 0.12, IRON);
    w.box("plain", -0.02, 0.02, 0.025, 0.2, -0.1, -0.06, IRON);
    w.box("plain", -0.075, 0.075, 0.12, 0.28, -0.06, 0.0, BRASS);
    w.box("plain", -0.09, 0.09, 0.1, 0.3, -0.02, 0.02, BRASS);
    // The flame stands over the middle of the cup (0.12 to 0.28 from the wall, so 0.2) and 0.01
    // above the lip. add_hanging has set the builder's flame_colour before this maker runs.
    const Vec3 f = w.pt(0.0, 0.2, 0.03);
    flame(*w.b, f.x, f.y, f.z, 2.2);
}

void hang_torch(WallFace& w, const std::string&, int64_t) {
    w.box("plain", -0.05, 0.05, 0.0, 0.02, -0.4, 0.4, IRON);
    // The two brackets reach from the back plate's front at 0.02 to the shaft's front at 0.15, so
    // the shaft looks held.
    for (double zz : {-0.18, 0.14}) w.box("plain", -0.06, 0.06, 0.02, 0.15, zz - 0.02, zz + 0.02, IRON);
    w.box("wood", -0.025, 0.025, 0.1, 0.15, -0.4, 0.3, WALNUT);
    w.box("plain", -0.05, 0.05, 0.08, 0.17, 0.3, 0.42, {0.1, 0.07, 0.05});
    // 0.125 is the middle of both shaft and head; the base of the flame is 0.02 above the head's
    // top.
    const Vec3 f = w.pt(0.0, 0.125, 0.44);
    flame(*w.b, f.x, f.y, f.z, 3.4);
}

// ---- Stand-alone lights

Vec3 sconce(Builder& b, double x, double y, double z, Vec2 facing, bool torch) {
    // `facing` is used as given and not normalised, so a vector longer than 1 would push the light
    // further from the wall.
    const double fx = facing.x, fy = facing.y;
    if (torch) {
        const double tx = x + 0.18 * fx, ty = y + 0.18 * fy;
        b.lathe("plain", x + 0.05 * fx, y + 0.05 * fy, z - 0.3, {{0.05, 0}, {0.05, 0.08}}, IRON, {.segs = 8});
        // The shaft starts at z - 0.3 and is 0.7 tall, so its top meets the flame's base at z +
        // 0.4. The point returned is 0.2 above that base.
        b.lathe("wood", tx, ty, z - 0.3, {{0.03, 0}, {0.035, 0.55}, {0.06, 0.62}, {0.055, 0.7}}, WALNUT, {.segs = 8});
        flame(b, tx, ty, z + 0.4, 2.6);
        return {tx, ty, z + 0.6};
    }
    const double cx = x + 0.26 * fx, cy = y + 0.26 * fy;
    // The round body is squeezed to a quarter along the axis it faces, which makes a plate against
    // the wall: facing (0, -1) gives sx = 1 and sy = 0.25. A diagonal facing has both parts
    // non-zero and would leave it round.
    b.lathe("plain", x + 0.02 * fx, y + 0.02 * fy, z - 0.18, {{0.0, 0}, {0.09, 0.02}, {0.09, 0.3}, {0.0, 0.32}}, BRASS,
            {.segs = 10, .sx = fy != 0 ? 1.0 : 0.25, .sy = fx != 0 ? 1.0 : 0.25});
    // The minimum and maximum keep the box's bounds in order for a facing of either sign. The
    // added 0.02 gives the arm its width of 0.04 across and lengthens it a little at both ends.
    b.box("plain", std::min(x, cx) - 0.02, std::max(x, cx) + 0.02, std::min(y, cy) - 0.02, std::max(y, cy) + 0.02, z - 0.06,
          z - 0.02, BRASS);
    candle(b, cx, cy, z - 0.13, 0.22);
    return {cx, cy, z + 0.25};
}

namespace {

// A bar of square section w, from `a` to `e` on the floor plan, at heights z0..z1: a box turned to lie
// along the line, drawn like Builder.box with its defaults (no bottom face).
void bar_along(Builder& b, const std::string& mat, Vec2 a, Vec2 e, double w, double z0, double z1, const Colour& c) {
    double dx = e.x - a.x, dy = e.y - a.y;
    const double n = std::hypot(dx, dy);
    // Ends that coincide give no direction and would divide by zero below, so nothing is drawn.
    if (n == 0) return;
    dx /= n, dy /= n;
    const Vec3 along{dx, dy, 0}, across{-dy, dx, 0};
    const double h = w / 2;
    // Gives a corner of the bar: `side` -1 or 1 moves half the width across the line. For a bar
    // along +x with w = 0.04, side 1 is at y + 0.02.
    auto p = [&](Vec2 at, double side, double z) { return Vec3{at.x - dy * h * side, at.y + dx * h * side, z}; };
    Part& part = b.part(mat);
    const std::array<Vec2, 4> uv{{{0, 0}, {n, 0}, {n, 1}, {0, 1}}};
    // The two long sides, the top and the two ends.
    part.quad({p(a, -1, z0), p(e, -1, z0), p(e, -1, z1), p(a, -1, z1)}, across * -1.0, c, uv);
    // This side runs from e back to a, the reverse of the first one, so that its corners turn the
    // same way when seen from outside.
    part.quad({p(e, 1, z0), p(a, 1, z0), p(a, 1, z1), p(e, 1, z1)}, across, c, uv);
    part.quad({p(a, -1, z1), p(e, -1, z1), p(e, 1, z1), p(a, 1, z1)}, {0, 0, 1}, c, uv);
    part.quad({p(a, 1, z0), p(a, -1, z0), p(a, -1, z1), p(a, 1, z1)}, along * -1.0, c, uv);
    part.quad({p(e, -1, z0), p(e, 1, z0), p(e, 1, z1), p(e, -1, z1)}, along, c, uv);
}

}  // namespace

Vec3 chandelier(Builder& b, double x, double y, double z, int arms, double r) {
    b.box("plain", x - 0.02, x + 0.02, y - 0.02, y + 0.02, z, z + 2.0, IRON);
    b.lathe("plain", x, y, z - 0.35, {{0.0, 0}, {0.12, 0.1}, {0.08, 0.3}, {0.03, 0.4}}, BRASS, {.segs = 12});
    // With arms at 0 or less the loop does not run, so there is no division by zero and the rod,
    // body and rings are still drawn.
    for (int i = 0; i < arms; ++i) {
        const double a = 2 * M_PI * i / arms, ca = std::cos(a), sa = std::sin(a);
        const double px = x + r * ca, py = y + r * sa;
        // The arm starts 0.02 beyond the centre on the far side and ends 0.02 past the candle, so
        // the arms overlap in the middle without a gap.
        bar_along(b, "plain", {x - 0.02 * ca, y - 0.02 * sa}, {px + 0.02 * ca, py + 0.02 * sa}, 0.04, z - 0.2, z - 0.16, IRON);
        candle(b, px, py, z - 0.2, 0.2);
    }
    b.lathe("plain", x, y, z - 0.22, {{r + 0.04, 0}, {r + 0.04, 0.05}}, IRON, {.segs = 24, .cap = false});
    // The inner wall of the ring lists its profile from top to bottom, opposite to the outer one,
    // so its surface faces the centre. r must stay above 0.04 or this radius is no longer
    // positive.
    b.lathe("plain", x, y, z - 0.22, {{r - 0.04, 0.05}, {r - 0.04, 0}}, IRON, {.segs = 24, .cap = false});
    // Returns the hanging point as it was passed in; the candles stand 0.2 lower.
    return {x, y, z};
}

// ---- Cave and grass

void stalactite(Builder& b, double x, double y, double top, double length, pyrandom::PyRandom& rng) {
    // `top` is where the stone meets the roof, and the profile is built upwards from the tip at
    // top - length. Heights scale with the length but radii do not, so a long one looks thinner.
    const Colour c = vary({0.45, 0.42, 0.4}, rng, 0.05);
    b.lathe("stone", x, y, top - length, {{0.0, 0}, {0.05, 0.3 * length}, {0.12, 0.8 * length}, {0.16, length}}, c,
            {.segs = 7});
}

void stalagmite(Builder& b, double x, double y, double z, double length, pyrandom::PyRandom& rng) {
    // Here z is the foot, and the profile narrows from 0.2 to a point at z + length.
    const Colour c = vary({0.45, 0.42, 0.4}, rng, 0.05);
    b.lathe("stone", x, y, z, {{0.2, 0}, {0.12, 0.4 * length}, {0.05, 0.85 * length}, {0.0, length}}, c, {.segs = 7});
}

void grass_tuft(Builder& b, double x, double y, double z, pyrandom::PyRandom& rng, double h, const Colour& col) {
    for (int i = 0; i < 3; ++i) {
        // Half a turn is enough, since a flat card turned by 180 degrees lies in the same plane.
        // The draws are separate statements because C++ does not fix the order in which function
        // arguments are evaluated, and a changed order would change the tuft.
        const double a = rng.uniform(0, M_PI);
        const double bw = rng.uniform(0.3, 0.5);
        // With h = 0.4 the blades come out between 0.28 and 0.48 tall.
        const double bh = h * rng.uniform(0.7, 1.2);
        const Colour c = vary(col, rng, 0.06).with_alpha(1.0);
        b.card("tuft", x, y, z, bw, bh, c, {std::cos(a), std::sin(a)});
    }
}

}  // namespace props
