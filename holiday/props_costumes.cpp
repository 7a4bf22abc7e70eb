// The costume pieces people wear in season: the Santa hat and the nine Halloween heads. Each is
// built in the head joint's frame (z up, the face toward -y) from the figure's scale and head
// radius, into one builder seeded with the person's seed, and hung under the head joint whole.
#include <algorithm>
#include <cmath>

#include "holiday/holiday_props.h"

namespace holiday_props {

namespace {

using props::Vec3;

props::BlobOpts ball(double rough, int segs, int rings) { return {rough, segs, rings, false}; }

// Turns the finished builder into one node and parents it to the head joint, so the piece follows
// the head without being moved itself. A figure whose head joint is empty throws before a node is
// made.
void hang(const Wearer& fig, const Builder& b, const std::string& name) {
    if (fig.head.is_empty()) throw std::invalid_argument("the figure has no head joint");
    view3d::Node n(view3d::mesh_node(b, name, fig.textures).get());
    n.reparent_to(fig.head);
}

}  // namespace

// Sizes follow the head radius r; only the base height hz comes from the figure's scale s. With s
// = 1 and r = 0.1, hz is 0.07 and the white band starts at 0.07 + 0.12 = 0.19. The red cone starts
// 0.012 higher, and its foot, 0.104 in radius, sits inside the band's 0.11 to 0.114, so the band
// hides the seam.
Builder santa_hat_mesh(double s, double r, int64_t seed) {
    Builder b(seed);
    const Colour red{0.8, 0.06, 0.08}, white{0.97, 0.97, 0.98};
    const double hz = 0.07 * s, z0 = hz + 1.2 * r;
    b.lathe("plain", 0, 0, z0, {{1.12 * r, 0}, {1.14 * r, 0.07 * r}, {1.1 * r, 0.16 * r}}, white, {14, false});
    b.lathe("plain", 0, 0, z0 + 0.12 * r, {{1.04 * r, 0}, {0.92 * r, 0.5 * r}, {0.7 * r, 0.9 * r}}, red, {12, false});
    // The tip is a chain of shrinking balls that bends toward +y, away from the face. Their
    // heights climb to 1.38 r and fall back to 1.08 r, which makes the point droop. The first ball
    // has the radius of the cone's top, 0.7 r, and is centred just above that rim at 1.02 r, so it
    // fills the open end.
    struct Ball {
        double rad, y, z;
    };
    for (const Ball& t : {Ball{0.7, 0.05, 1.05}, Ball{0.55, 0.3, 1.3}, Ball{0.42, 0.65, 1.38}, Ball{0.3, 1.0, 1.28},
                          Ball{0.22, 1.3, 1.08}})
        b.blob("plain", 0, t.y * r, z0 + t.z * r, t.rad * r, t.rad * r, t.rad * r, red, ball(0, 9, 6));
    // The bobble overlaps the last red ball: their centres are about 0.29 r apart and their radii
    // add up to 0.44 r. Moving one without the other can leave the bobble hanging in the air.
    b.blob("plain", 0, 1.42 * r, z0 + 0.82 * r, 0.22 * r, 0.22 * r, 0.22 * r, white, ball(0.12, 8, 6));
    return b;
}

void santa_hat(const Wearer& fig, int64_t seed) { hang(fig, santa_hat_mesh(fig.s, fig.head_r, seed), "santa hat"); }

// The second remainder keeps negative seeds within 0 to 8, since C++ gives a negative remainder
// for them: -2 % 9 is -2, plus 9 is 7, the nose and glasses. With one remainder alone, -2 would
// fall through to the default case.
int mask_kind(int64_t seed) { return int(((seed % 9) + 9) % 9); }

// One seed both picks the kind and seeds the builder, so a person keeps the same mask from build
// to build. cz is the height of the face's middle and fy the plane the flat masks are built
// forward from; with s = 1 and r = 0.1 they are 0.18 and -0.098.
Builder mask_mesh(double s, double r, int64_t seed) {
    Builder b(seed);
    const double hz = 0.07 * s, cz = hz + 1.1 * r, fy = -0.98 * r;
    // Paired parts are drawn once for each sign. Where sx moves only the centre, as in 0.4 * sx *
    // r plus or minus 0.2 * r, the lower bound stays first on both sides: -0.6 r to -0.2 r, then
    // 0.2 r to 0.6 r.
    const double sides[] = {-1.0, 1.0};
    const Colour dark{0.04, 0.04, 0.05};
    switch (mask_kind(seed)) {
        case 0: {  // pumpkin head
            b.blob("plain", 0, 0, cz, 1.25 * r, 1.25 * r, 1.1 * r, ORANGE, ball(0.02, 14, 8));
            b.box("plain", -0.02 * s, 0.02 * s, -0.02 * s, 0.02 * s, cz + 1.05 * r, cz + 1.4 * r, {0.2, 0.35, 0.1});
            const Colour glow{1.0, 0.75, 0.2, 1};
            // The cut-out eyes and mouth are flat shapes 0.01 r in front of the pumpkin's radius
            // of 1.25 r; set further back, they would be swallowed by the body.
            const double y = -1.26 * r;
            for (double sx : sides)
                b.poly("glow",
                       {Vec3{0.5 * sx * r - 0.2 * r, y, cz + 0.1 * r}, {0.5 * sx * r + 0.2 * r, y, cz + 0.1 * r},
                        {0.5 * sx * r, y, cz + 0.5 * r}},
                       glow);
            b.poly("glow",
                   {Vec3{-0.7 * r, y, cz - 0.3 * r}, {0.7 * r, y, cz - 0.3 * r}, {0.4 * r, y, cz - 0.7 * r},
                    {-0.4 * r, y, cz - 0.7 * r}},
                   glow);
            break;
        }
        case 1: {  // hockey mask
            b.box("plain", -0.8 * r, 0.8 * r, fy - 0.02 * s, fy, cz - 0.75 * r, cz + 0.8 * r, {0.92, 0.9, 0.82});
            // The holes are dark boxes, not openings. Their backs lie at fy - 0.019 s, slightly
            // inside a plate whose front is at fy - 0.02 s, so no gap shows behind them.
            for (double sx : sides)
                b.box("plain", 0.4 * sx * r - 0.2 * r, 0.4 * sx * r + 0.2 * r, fy - 0.03 * s, fy - 0.019 * s, cz + 0.05 * r,
                      cz + 0.4 * r, dark);
            b.box("plain", -0.07 * r, 0.07 * r, fy - 0.03 * s, fy - 0.019 * s, cz - 0.15 * r, cz, dark);
            for (int i = 0; i < 6; ++i)
                b.box("plain", -0.5 * r + 0.2 * i * r, -0.36 * r + 0.2 * i * r, fy - 0.03 * s, fy - 0.019 * s,
                      cz - 0.55 * r, cz - 0.3 * r, {0.05, 0.05, 0.05});
            break;
        }
        case 2: {  // sheet ghost
            // The profile mixes both measures, so its second ring at 0.05 s must stay below the
            // third at 1.2 r or the sheet folds over itself. With s = 1 and r = 0.1 they stand at
            // 0.05 and 0.12.
            b.lathe("plain", 0, 0.02 * s, hz - 0.05 * s,
                    {{1.5 * r, 0}, {1.3 * r, 0.05 * s}, {1.25 * r, 1.2 * r}, {1.1 * r, 2.2 * r}, {0.5 * r, 2.6 * r},
                     {0, 2.7 * r}},
                    {0.96, 0.96, 0.98}, {14, true});
            const Colour hole{0.04, 0.04, 0.06};
            for (double sx : sides)
                b.blob("plain", 0.42 * sx * r, -1.2 * r, cz + 0.15 * r, 0.2 * r, 0.01, 0.3 * r, hole, ball(0, 8, 5));
            b.blob("plain", 0, -1.2 * r, cz - 0.5 * r, 0.17 * r, 0.01, 0.25 * r, hole, ball(0, 8, 5));
            break;
        }
        case 3: {  // devil
            b.box("plain", -0.82 * r, 0.82 * r, fy - 0.02 * s, fy, cz - 0.7 * r, cz + 0.8 * r, {0.78, 0.1, 0.08});
            for (double sx : sides) {
                b.lathe("plain", 0.65 * sx * r, -0.2 * r, cz + 0.85 * r,
                        {{0.22 * r, 0}, {0.14 * r, 0.1 * s}, {0.06 * r, 0.2 * s}, {0, 0.26 * s}}, {0.5, 0.05, 0.05},
                        {8, true});
                b.box("plain", 0.4 * sx * r - 0.2 * r, 0.4 * sx * r + 0.2 * r, fy - 0.03 * s, fy - 0.02 * s,
                      cz + 0.35 * r, cz + 0.45 * r, {0.1, 0.02, 0.02});
                b.box("glow", 0.4 * sx * r - 0.1 * r, 0.4 * sx * r + 0.1 * r, fy - 0.03 * s, fy - 0.021 * s,
                      cz + 0.05 * r, cz + 0.22 * r, {1.0, 0.9, 0.2, 1});
            }
            b.box("plain", -0.1 * r, 0.1 * r, fy - 0.03 * s, fy - 0.02 * s, cz - 0.7 * r, cz - 0.35 * r, {0.06, 0.03, 0.03});
            break;
        }
        case 4: {  // black cat
            const Colour fur{0.06, 0.06, 0.08};
            b.blob("plain", 0, 0, cz + 0.1 * r, 1.12 * r, 1.12 * r, 1.15 * r, fur, ball(0, 12, 8));
            for (double sx : sides) {
                b.lathe("plain", 0.7 * sx * r, 0, cz + 0.95 * r, {{0.38 * r, 0}, {0.2 * r, 0.1 * s}, {0, 0.2 * s}}, fur,
                        {8, true});
                b.box("glow", 0.4 * sx * r - 0.15 * r, 0.4 * sx * r + 0.15 * r, -1.12 * r, -1.1 * r, cz + 0.2 * r,
                      cz + 0.45 * r, {0.5, 1.0, 0.4, 1});
                for (int k2 : {-1, 0, 1}) {
                    // Here the sign flips both ends, so on the left a is -0.5 r and c is -1.4 r.
                    // The min and max below put the lower bound first again, as the other boxes
                    // have it.
                    const double a = 0.5 * sx * r, c = 1.4 * sx * r;
                    b.box("plain", std::min(a, c), std::max(a, c), -1.13 * r, -1.12 * r, cz - 0.35 * r + 0.04 * k2 * s,
                          cz - 0.34 * r + 0.04 * k2 * s, {0.9, 0.9, 0.9});
                }
            }
            b.box("plain", -0.1 * r, 0.1 * r, -1.14 * r, -1.1 * r, cz - 0.1 * r, cz + 0.05 * r, {1.0, 0.5, 0.6});
            break;
        }
        case 5: {  // clown
            b.box("plain", -0.84 * r, 0.84 * r, fy - 0.02 * s, fy, cz - 0.75 * r, cz + 0.8 * r, {0.97, 0.97, 0.95});
            b.blob("plain", 0, fy - 0.04 * s, cz - 0.1 * r, 0.22 * r, 0.22 * r, 0.22 * r, {0.95, 0.1, 0.1}, ball(0, 8, 6));
            b.box("plain", -0.5 * r, 0.5 * r, fy - 0.03 * s, fy - 0.02 * s, cz - 0.55 * r, cz - 0.4 * r, {0.9, 0.1, 0.15});
            for (double sx : sides)
                b.box("plain", 0.4 * sx * r - 0.12 * r, 0.4 * sx * r + 0.12 * r, fy - 0.03 * s, fy - 0.02 * s,
                      cz + 0.2 * r, cz + 0.4 * r, {0.1, 0.3, 0.9});
            const Colour cols[] = {{0.95, 0.2, 0.2}, {0.95, 0.6, 0.1}, {0.95, 0.9, 0.2},
                                   {0.2, 0.8, 0.3},  {0.2, 0.5, 0.95}, {0.7, 0.3, 0.9}};
            for (int i = 0; i < 6; ++i) {
                // The tufts run over the head in an arc from 27 to 153 degrees, so the lowest ones
                // stay above the middle of the face.
                const double a = M_PI * (0.15 + 0.7 * i / 5);
                for (double sx : sides)
                    b.blob("plain", 1.2 * sx * r * std::cos(a), 0, cz + 1.2 * r * std::sin(a) - 0.2 * r, 0.35 * r,
                           0.35 * r, 0.35 * r, cols[i], ball(0.1, 7, 5));
            }
            break;
        }
        case 6: {  // green monster
            b.box("plain", -0.9 * r, 0.9 * r, -0.98 * r, 0.98 * r, cz - 0.9 * r, cz + 0.95 * r, {0.35, 0.6, 0.3});
            // The hair is slightly wider and deeper than the head block and reaches 0.05 r above
            // its top, so it wraps the block instead of sharing faces with it.
            b.box("plain", -0.94 * r, 0.94 * r, -1.0 * r, 1.0 * r, cz + 0.55 * r, cz + 1.0 * r, {0.06, 0.06, 0.07});
            for (double sx : sides) {
                b.box("plain", 0.4 * sx * r - 0.15 * r, 0.4 * sx * r + 0.15 * r, fy - 0.03 * s, fy - 0.02 * s,
                      cz + 0.1 * r, cz + 0.28 * r, {0.9, 0.9, 0.3});
                const double a = 0.9 * sx * r, c = 1.25 * sx * r;
                b.box("metal", std::min(a, c), std::max(a, c), -0.02, 0.02, cz - 0.1 * r, cz - 0.05 * r, {0.6, 0.6, 0.62});
            }
            b.box("plain", -0.5 * r, 0.5 * r, fy - 0.03 * s, fy - 0.02 * s, cz - 0.5 * r, cz - 0.4 * r, {0.15, 0.1, 0.1});
            break;
        }
        case 7: {  // nose and glasses
            const Colour rim{0.05, 0.05, 0.05}, hair{0.08, 0.06, 0.05};
            // No plate or shell is built for this kind: the pieces stand in front of the figure's
            // own face, which stays visible between them.
            for (double sx : sides)
                b.lathe("plain", 0.42 * sx * r, fy - 0.04 * s, cz + 0.08 * r, {{0.32 * r, 0}, {0.3 * r, 0.02 * s}}, rim,
                        {12, false, 1.0, 0.2});
            b.box("plain", -0.15 * r, 0.15 * r, fy - 0.045 * s, fy - 0.035 * s, cz + 0.1 * r, cz + 0.14 * r, rim);
            b.blob("plain", 0, fy - 0.1 * s, cz - 0.25 * r, 0.28 * r, 0.4 * r, 0.28 * r, {0.92, 0.65, 0.58}, ball(0.02, 8, 6));
            b.box("plain", -0.55 * r, 0.55 * r, fy - 0.07 * s, fy - 0.03 * s, cz - 0.62 * r, cz - 0.45 * r, hair);
            for (double sx : sides)
                b.box("plain", 0.42 * sx * r - 0.25 * r, 0.42 * sx * r + 0.25 * r, fy - 0.05 * s, fy - 0.03 * s,
                      cz + 0.5 * r, cz + 0.58 * r, hair);
            break;
        }
        // Only kind 8 arrives here, because mask_kind gives nothing outside 0 to 8.
        default: {  // duck
            b.blob("plain", 0, fy - 0.12 * s, cz - 0.2 * r, 0.5 * r, 0.55 * r, 0.17 * r, {1.0, 0.75, 0.1}, ball(0, 8, 6));
            for (double sx : sides) {
                b.blob("plain", 0.5 * sx * r, fy - 0.04 * s, cz + 0.5 * r, 0.28 * r, 0.15 * r, 0.28 * r, {1.0, 1.0, 1.0},
                       ball(0, 8, 6));
                b.blob("plain", 0.5 * sx * r, fy - 0.1 * s, cz + 0.5 * r, 0.1 * r, 0.06 * r, 0.1 * r, {0.02, 0.02, 0.02},
                       ball(0, 6, 4));
            }
            b.lathe("plain", 0, 0, cz + r, {{r, 0}, {0.8 * r, 0.25 * r}, {0, 0.35 * r}}, {1.0, 0.85, 0.15}, {12, true});
            break;
        }
    }
    return b;
}

void mask(const Wearer& fig, int64_t seed) { hang(fig, mask_mesh(fig.s, fig.head_r, seed), "mask"); }

}  // namespace holiday_props
