// The instruments a figure plays, as joints of their own made once with the figure: the ones played
// at the mouth or on the shoulder ride on the chest and sway with the torso, the cello and the harp
// stand on the floor in front of a stool (on the body, so they stay put), the drumsticks and the bow
// are in the hands. A piano or a drum kit belongs to the map; a singer holds nothing. Every length
// is a multiple of the figure's scale s, and the pieces draw nothing from the figure's generator.
#include <cmath>
#include <vector>

#include "base/pyrules.h"
#include "npcs/avatar.h"
#include "figures/avatar_figure.h"
#include "figures/avatar_figure_steps.h"

namespace avatar {

namespace {

using figure_detail::shade;
using props::BlobOpts;
using props::Builder;
using Paint = props::Colour;
using props::Vec3;

constexpr double kPi = 3.14159265358979323846;

const Paint kBrass{BRASS_COL[0], BRASS_COL[1], BRASS_COL[2]};
const Paint kBlack{0.06, 0.05, 0.05};
const Paint kCream{0.86, 0.84, 0.76};

// The colours an instrument is drawn in, fixed before its shape is made.
struct Palette {
    Paint wood, dark;
    explicit Palette(const std::optional<Paint>& colour)
        : wood(colour ? Paint{colour->r, colour->g, colour->b} : Paint{0.62, 0.4, 0.2}),
          dark(shade(wood, 0.45)) {}
};

// Smooth, with its underside curved: every instrument blob, so the shapes do not depend on the seed.
BlobOpts smooth(int segs, int rings) {
    return {0.0, segs, rings, false};
}

void guitar_shape(Builder& b, double s, const Palette& c) {
    auto box = [&](const char* mat, double x0, double x1, double y0, double y1, double z0, double z1,
                   const Paint& col) { b.box(mat, x0 * s, x1 * s, y0 * s, y1 * s, z0 * s, z1 * s, col); };
    b.blob("wood", 0, 0, 0, 0.14 * s, 0.05 * s, 0.12 * s, c.wood, smooth(12, 7));
    b.blob("wood", 0, 0, 0.17 * s, 0.105 * s, 0.045 * s, 0.085 * s, c.wood, smooth(12, 6));
    box("plain", -0.04, 0.04, -0.056, -0.049, -0.02, 0.02, {0.05, 0.03, 0.02});  // sound hole
    box("plain", -0.06, 0.06, -0.056, -0.049, -0.1, -0.085, c.dark);             // bridge
    box("wood", -0.024, 0.024, -0.018, 0.018, 0.2, 0.74, c.dark);                // neck
    box("plain", -0.02, 0.02, -0.026, -0.018, 0.2, 0.74, {0.1, 0.07, 0.05});     // fingerboard
    box("wood", -0.034, 0.034, -0.016, 0.016, 0.74, 0.84, c.dark);              // head
    for (int k = -2; k <= 2; ++k) {
        const double x = 0.008 * k;
        box("plain", x - 0.0015, x + 0.0015, -0.0575, -0.0555, -0.09, 0.74, kCream);
    }
}

void stool_shape(Builder& b, double s) {
    const Paint wood{0.5, 0.34, 0.18};
    b.lathe("wood", 0, 0, 0.4 * s, {{0, 0}, {0.2 * s, 0}, {0.21 * s, 0.045 * s}, {0, 0.05 * s}}, shade(wood, 1.1),
            {14, true, 1.0, 1.0});
    for (int k = 0; k < 4; ++k) {
        const double a = (45 + 90 * k) * kPi / 180;
        const double cx = 0.13 * std::cos(a), cy = 0.13 * std::sin(a);
        b.box("wood", (cx - 0.022) * s, (cx + 0.022) * s, (cy - 0.022) * s, (cy + 0.022) * s, 0, 0.41 * s, wood);
    }
}

// The stick runs from the hand along -x, the hair below it, the frog joining them at the hand.
void bow_shape(Builder& b, double s, double length) {
    b.box("wood", -length * s, 0.03 * s, -0.007 * s, 0.007 * s, -0.007 * s, 0.007 * s, {0.4, 0.22, 0.12});
    b.box("plain", -0.97 * length * s, 0, -0.002 * s, 0.002 * s, -0.026 * s, -0.018 * s, {0.92, 0.9, 0.82});
    b.box("plain", -0.012 * s, 0.035 * s, -0.012 * s, 0.012 * s, -0.03 * s, 0.012 * s, {0.08, 0.07, 0.07});
}

// A shape's boxes given in units of s.
struct Scaled {
    Builder& b;
    double s;
    void box(const char* mat, double x0, double x1, double y0, double y1, double z0, double z1,
             const Paint& c) const {
        b.box(mat, x0 * s, x1 * s, y0 * s, y1 * s, z0 * s, z1 * s, c);
    }
    void blob(const char* mat, double cx, double cy, double cz, double rx, double ry, double rz, const Paint& c,
              int segs, int rings) const {
        b.blob(mat, cx * s, cy * s, cz * s, rx * s, ry * s, rz * s, c, smooth(segs, rings));
    }
};

void flute_shape(const Scaled& d, const Palette& c) {
    d.box("wood", -0.08, 0.52, -0.013, 0.013, -0.013, 0.013, c.wood);
    for (int k = 0; k < 6; ++k) {
        const double x = 0.14 + 0.058 * k;
        d.box("plain", x - 0.008, x + 0.008, -0.016, -0.012, -0.008, 0.008, kBlack);
    }
    d.box("plain", -0.082, -0.07, -0.015, 0.015, -0.015, 0.015, shade(c.wood, 0.7));  // end cap
}

void ocarina_shape(const Scaled& d, const Palette& c) {
    d.blob("wood", 0, 0, 0, 0.08, 0.045, 0.04, c.wood, 10, 6);
    d.box("wood", -0.02, 0.02, -0.01, 0.01, 0.03, 0.075, shade(c.wood, 0.8));  // mouthpiece
    const std::pair<double, double> holes[] = {{-0.04, 0},     {-0.015, 0.01}, {0.015, 0.01},
                                               {0.04, 0},      {-0.02, -0.02}, {0.02, -0.02}};
    for (const auto& [x, z] : holes) d.box("plain", x - 0.008, x + 0.008, -0.047, -0.04, z - 0.008, z + 0.008, kBlack);
}

// Eight pipes hanging from z = 0, the longest at -x, bound by a red band below the shortest.
void pan_shape(const Scaled& d, const Palette& c) {
    for (int k = 0; k < 8; ++k) {
        const double x = -0.16 + 0.045 * k, length = 0.26 - 0.026 * k;
        d.box("wood", x - 0.02, x + 0.02, -0.02, 0.02, -length, 0, shade(c.wood, 1.15 - 0.05 * (k % 2)));
        d.box("plain", x - 0.012, x + 0.012, -0.021, -0.019, -0.012, 0, kBlack);
    }
    d.box("plain", -0.17, 0.17, -0.022, 0.022, -0.1, -0.08, {0.7, 0.2, 0.2});
}

void stick_shape(const Scaled& d) {
    const Paint wood{0.78, 0.62, 0.42};
    d.box("wood", -0.008, 0.008, -0.008, 0.008, -0.36, 0.04, wood);
    d.blob("wood", 0, 0, -0.37, 0.014, 0.014, 0.014, wood, 6, 4);
}

// Lying flat, the strings up, the scroll toward -y and the chin rest toward +y.
void violin_shape(const Scaled& d, const Palette& c) {
    d.blob("wood", 0, 0.075, 0, 0.078, 0.085, 0.03, c.wood, 12, 6);
    d.blob("wood", 0, -0.045, 0, 0.06, 0.065, 0.03, c.wood, 12, 6);
    d.box("plain", -0.045, 0.045, 0.1, 0.17, -0.012, 0.032, kBlack);   // chin rest
    d.box("plain", -0.04, 0.04, -0.056, -0.048, 0.032, 0.05, kCream);  // bridge
    d.box("wood", -0.014, 0.014, -0.36, -0.04, -0.012, 0.014, c.dark);  // neck
    d.box("plain", -0.014, 0.014, -0.33, -0.04, 0.014, 0.026, kBlack);  // fingerboard
    d.blob("wood", 0, -0.39, 0, 0.02, 0.03, 0.025, c.dark, 8, 5);       // scroll
    for (double x : {-0.012, -0.004, 0.004, 0.012})
        d.box("plain", x - 0.0015, x + 0.0015, -0.35, 0.1, 0.032, 0.035, {0.8, 0.8, 0.75});
}

// Standing on its endpin, the neck up, the strings on the front (-y).
void cello_shape(const Scaled& d, const Palette& c) {
    const double s = d.s;
    d.box("plain", -0.01, 0.01, -0.01, 0.01, 0, 0.24, {0.7, 0.7, 0.72});  // endpin
    props::Profile body;
    for (const auto& [r, h] : {std::pair{0.0, 0.0}, {0.1, 0.01}, {0.165, 0.07}, {0.18, 0.17}, {0.15, 0.27},
                               {0.105, 0.33}, {0.1, 0.37}, {0.125, 0.43}, {0.145, 0.5}, {0.14, 0.58},
                               {0.1, 0.64}, {0.0, 0.65}})
        body.push_back({r * s, h * s});
    d.b.lathe("wood", 0, 0, 0.2 * s, body, c.wood, {16, true, 1.0, 0.4});
    d.box("wood", -0.026, 0.026, -0.045, 0.02, 0.82, 1.42, c.dark);    // neck
    d.box("plain", -0.024, 0.024, -0.062, -0.045, 0.7, 1.4, kBlack);   // fingerboard
    d.blob("wood", 0, 0, 1.48, 0.035, 0.04, 0.06, c.dark, 8, 5);        // scroll
    d.box("plain", -0.055, 0.055, -0.078, -0.055, 0.5, 0.55, kCream);  // bridge
    d.box("plain", -0.03, 0.03, -0.072, -0.055, 0.26, 0.42, kBlack);   // tailpiece
    for (double side : {-1.0, 1.0})
        d.box("plain", side * 0.075 - 0.006, side * 0.075 + 0.006, -0.07, -0.06, 0.44, 0.58, kBlack);
    for (double x : {-0.012, -0.004, 0.004, 0.012})
        d.box("plain", x - 0.0015, x + 0.0015, -0.086, -0.081, 0.4, 1.4, {0.8, 0.8, 0.75});
}

// The sound box on -x, the column on +x, eleven strings between them under a neck climbing in steps.
void harp_shape(const Scaled& d, const Palette& c) {
    d.box("wood", -0.4, 0.36, -0.06, 0.06, 0, 0.1, c.dark);  // base
    const double tiers[3][3] = {{0.22, 0.1, 0.45}, {0.2, 0.45, 0.75}, {0.18, 0.75, 1.05}};
    for (int k = 0; k < 3; ++k) {
        const auto& [w, z0, z1] = tiers[k];
        d.box("wood", -0.4 + (0.22 - w) / 2, -0.4 + (0.22 + w) / 2, -0.07, 0.07, z0, z1,
              shade(c.wood, 1.1 - 0.05 * k));
    }
    d.box("wood", 0.28, 0.35, -0.045, 0.045, 0.1, 1.5, c.dark);  // column
    d.blob("plain", 0.315, 0, 1.53, 0.05, 0.05, 0.04, kBrass, 8, 5);  // crown
    for (int n = 0; n <= 10; ++n) {
        const double x = -0.2 + 0.045 * n, top = 1.05 + 0.4 * n / 10;
        d.box("plain", x - 0.003, x + 0.003, -0.003, 0.003, 0.12, top, n % 3 == 0 ? Paint{0.7, 0.2, 0.2} : kCream);
        d.box("wood", x - 0.03, x + 0.03, -0.025, 0.025, top, top + 0.04, c.dark);
    }
}

}  // namespace

void Figure::tube(Builder& b, const std::vector<Vec3>& pts, double r0, double r1, const Paint& colour,
                  const std::string& mat, int steps) const {
    if (pts.size() < 2) return;
    double total = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) total += std::sqrt(dot(pts[i + 1] - pts[i], pts[i + 1] - pts[i]));
    // A path whose points all coincide has no way along it to spread the flare over.
    if (!(total > 0)) return;
    double run = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const Vec3 a = pts[i], step = pts[i + 1] - pts[i];
        const double seg = std::sqrt(dot(step, step));
        // Beads at least 0.012 s apart; a larger figure gets fewer, larger beads.
        const int64_t k = std::max<int64_t>(1, py::trunc_int(seg / (0.012 * s)));
        for (int64_t q = 0; q < k; ++q) {
            const double f = double(q) / double(k);
            const Vec3 p = a + step * f;
            const double u = (run + seg * f) / total;
            const double r = (r0 + (r1 - r0) * u * u) * s;
            b.blob(mat, p.x * s, p.y * s, p.z * s, r, r, r, colour, {0.0, steps, 4, false});
        }
        run += seg;
    }
}

void Figure::build_guitar(size_t chest, const std::optional<Paint>& colour) {
    const Palette c(colour);
    const double sc = s;
    const size_t g = part("guitar", int(chest), [&](Builder& b) { guitar_shape(b, sc, c); },
                          {0.02 * s, -(dims.chest_d / 2 + 0.075 * s), 0.2 * s});
    // The neck, up the guitar's own z, points out to the figure's left and up.
    tree[g].hpr.z = GUITAR_ROLL;
    guitar = g;
}

void Figure::build_stool() {
    const double sc = s;
    part("stool", -1, [&](Builder& b) { stool_shape(b, sc); }, {0, 0, 0});
}

void Figure::build_bow(double length) {
    const double sc = s;
    part("bow", int(joints.at("hand_r")), [&](Builder& b) { bow_shape(b, sc, length); }, {0, 0, -0.05 * s});
}

void Figure::build_instrument(const std::string& kind, size_t chest, const std::optional<Paint>& colour) {
    const Palette c(colour);
    const int on_chest = int(chest), on_body = -1;
    auto make = [&](const char* name, int parent, Vec3 at, auto shape) {
        return part(name, parent, [&](Builder& b) { shape(Scaled{b, s}); }, at * s);
    };
    if (kind == "flute") {
        tree[make("flute", on_chest, {0, -0.17, 0.8}, [&](const Scaled& d) { flute_shape(d, c); })].hpr.z = 6;
    } else if (kind == "ocarina") {
        tree[make("ocarina", on_chest, {0, -0.2, 0.72}, [&](const Scaled& d) { ocarina_shape(d, c); })].hpr.y =
            -20;
    } else if (kind == "panflute") {
        make("panflute", on_chest, {0, -0.19, 0.85}, [&](const Scaled& d) { pan_shape(d, c); });
    } else if (kind == "violin") {
        const size_t v = make("violin", on_chest, {-0.12, -0.16, 0.71}, [&](const Scaled& d) { violin_shape(d, c); });
        tree[v].hpr.x = -13;
        tree[v].hpr.z = -10;
        build_bow(0.62);
    } else if (kind == "cello") {
        build_stool();
        tree[make("cello", on_body, {-0.08, -0.4, 0}, [&](const Scaled& d) { cello_shape(d, c); })].hpr.y = -10;
        build_bow(0.8);
    } else if (kind == "harp") {
        build_stool();
        make("harp", on_body, {0, -0.5, 0}, [&](const Scaled& d) { harp_shape(d, c); });
    } else if (kind == "trumpet") {
        const size_t t = make("trumpet", on_chest, {0, 0, 0.78}, [&](const Scaled& d) {
            tube(d.b, {{0, -0.14, 0}, {0, -0.3, 0}, {0, -0.5, 0}, {0, -0.6, 0}}, 0.014, 0.016, kBrass);
            tube(d.b, {{0, -0.6, 0}, {0, -0.68, 0}, {0, -0.76, 0}, {0, -0.82, 0}}, 0.02, 0.1, kBrass);
            tube(d.b, {{0, -0.3, 0}, {0, -0.3, 0.1}, {0, -0.4, 0.14}, {0, -0.5, 0.14}, {0, -0.6, 0.1}}, 0.012,
                 0.012, kBrass);
            for (double v : {-0.31, -0.35, -0.39}) {
                d.box("metal", -0.011, 0.011, v - 0.01, v + 0.01, 0.01, 0.1, {0.8, 0.8, 0.82});
                d.blob("metal", 0, v, 0.11, 0.013, 0.013, 0.012, kBrass, 6, 4);
            }
        });
        tree[t].hpr.y = -3;
    } else if (kind == "horn") {
        // Measured from the torso joint: from the mouth out to the right, down and back across.
        make("horn", on_chest, {0, 0, 0}, [&](const Scaled& d) {
            tube(d.b,
                 {{0, -0.17, 0.83},
                  {0.07, -0.21, 0.83},
                  {0.13, -0.26, 0.78},
                  {0.19, -0.33, 0.66},
                  {0.2, -0.41, 0.52},
                  {0.15, -0.47, 0.4},
                  {0.06, -0.5, 0.33},
                  {-0.04, -0.48, 0.3},
                  {-0.12, -0.42, 0.3},
                  {-0.19, -0.34, 0.33}},
                 0.014, 0.018, kBrass);
            tube(d.b, {{-0.19, -0.34, 0.33}, {-0.25, -0.28, 0.36}, {-0.3, -0.2, 0.4}}, 0.03, 0.1, kBrass);
        });
    } else if (kind == "drumsticks") {
        for (const char* hand : {"hand_r", "hand_l"})
            make(("stick_" + std::string(hand)).c_str(), int(joints.at(hand)), {0, 0, 0},
                 [](const Scaled& d) { stick_shape(d); });
    }
}

}  // namespace avatar
