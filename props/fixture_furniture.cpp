// The fixture makers of furniture and platforms: table, counter, bar, throne, cushions, stage,
// seating, piano, drum kit, bed and rug. The throne's and cushions' dais and the stage's planks stand
// at the kinds table's platform heights, where people are seated and stood.
#include <algorithm>
#include <cmath>

#include "props/fixture_props.h"
#include "props/fixtures.h"

namespace fixture_props {

using namespace props;

namespace {
// The variation is drawn from the builder's own generator, so adding, dropping or reordering a
// call can change the colours of whatever is built after it.
Colour jitter(Builder& b, const Colour& c, double amt = 0.03) { return vary(c, b.rng, amt); }
}  // namespace

// ---- Table, counter and bar

void table(Builder& b, double w, double d, Builder&) {
    const double W = std::max(w, 0.8), D = std::max(d, 0.6);
    b.box("wood", -W / 2, W / 2, -D / 2, D / 2, 0.82, 0.9, jitter(b, OAK));
    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0}) {
            // Each leg is 0.1 thick and centred 0.1 in from the edges. With w = 1.6 the right-hand
            // legs span 0.65 to 0.75 under a top that ends at 0.8.
            const double cx = sx * (W / 2 - 0.1), cy = sy * (D / 2 - 0.1);
            b.box("wood", cx - 0.05, cx + 0.05, cy - 0.05, cy + 0.05, 0, 0.82, jitter(b, WALNUT));
        }
}

// The top overhangs the body by 0.09 at front and back and 0.03 at the ends, and rests on it at
// 0.98.
void counter(Builder& b, double w, double d, Builder&) {
    const double W = std::max(w, 0.8), D = std::max(d, 0.5);
    b.box("wood", -W / 2, W / 2, -D / 2 + 0.05, D / 2 - 0.05, 0, 0.98, jitter(b, WALNUT));
    b.box("wood", -W / 2 - 0.03, W / 2 + 0.03, -D / 2 - 0.04, D / 2 + 0.04, 0.98, 1.06, jitter(b, OAK));
}

// The bar's stools stand under its top, on its own floor: the floor before it is where one stands
// at the bar, and a stool there would stand in him.
void bar(Builder& b, double w, double d, Builder&) {
    const double W = std::max(w, 0.8), D = std::max(d, 0.5);
    constexpr double KNEES = 0.45;  // how far the top reaches out over the stools
    // The front of the body is set back by KNEES while the top is not. A stool 0.2 in radius
    // centred 0.22 behind the front line reaches 0.42, which leaves 0.03 before the body.
    b.box("wood", -W / 2, W / 2, -D / 2 + KNEES, D / 2 - 0.05, 0, 0.98, jitter(b, WALNUT));
    b.box("wood", -W / 2 - 0.03, W / 2 + 0.03, -D / 2 - 0.04, D / 2 + 0.04, 0.98, 1.06, jitter(b, OAK));
    // One stool for each whole unit of width and at least one, spread evenly: w = 3.5 gives three,
    // at -1.17, 0 and 1.17.
    const int n = std::max(int(w), 1);
    for (int i = 0; i < n; ++i)
        b.lathe("wood", -w / 2 + (i + 0.5) * w / n, -D / 2 + 0.22, 0,
                {{0.2, 0}, {0.04, 0.05}, {0.04, 0.6}, {0.2, 0.66}, {0.0, 0.7}}, jitter(b, MAHOGANY), {.segs = 10});
    b.box("wood", -w / 2, w / 2, d / 2 - 0.12, d / 2, 1.1, 1.14, OAK);
    const Colour bottle[3] = {{0.2, 0.4, 0.2}, {0.5, 0.25, 0.1}, {0.3, 0.1, 0.3}};
    // Three bottles go to each stool's share of the shelf. They stand at 1.14, the shelf's top, so
    // the two heights must change together, and j % 3 repeats the colours.
    for (int j = 0; j < 3 * n; ++j)
        b.lathe("plain", -w / 2 + (j + 0.5) * w / (3 * n), d / 2 - 0.06, 1.14,
                {{0.04, 0}, {0.04, 0.16}, {0.015, 0.22}, {0.015, 0.3}}, bottle[j % 3], {.segs = 8});
}

// ---- Throne and cushions

void throne(Builder& b, double w, double d, Builder&) {
    const double z0 = DAIS_H;
    const Colour marble = jitter(b, {0.74, 0.72, 0.7}, 0.02);
    b.box("stone", -w / 2, w / 2, -d / 2, d / 2, 0, DAIS_H, marble, {.uv = 0.5});
    // The gold band stands 0.01 proud of the marble at the front and sides, so the two faces never
    // share a plane. The back has none.
    b.box("plain", -w / 2 - 0.01, w / 2 + 0.01, -d / 2 - 0.01, -d / 2 + 0.05, DAIS_H - 0.07, DAIS_H - 0.03, GOLD_T);
    b.box("plain", -w / 2 - 0.01, -w / 2 + 0.05, -d / 2, d / 2, DAIS_H - 0.07, DAIS_H - 0.03, GOLD_T);
    b.box("plain", w / 2 - 0.05, w / 2 + 0.01, -d / 2, d / 2, DAIS_H - 0.07, DAIS_H - 0.03, GOLD_T);
    const Colour wood = jitter(b, MAHOGANY, 0.02);
    b.box("wood", -0.42, 0.42, -0.34, 0.26, z0, SEAT_H - 0.04, wood);
    b.box("plain", -0.45, 0.45, -0.37, -0.33, z0 + 0.05, z0 + 0.09, GOLD_T);
    b.box("plain", -0.38, 0.38, -0.31, 0.22, SEAT_H - 0.04, SEAT_H, VELVET);
    const LatheOpts eight{.segs = 8};
    for (double sx : {-1.0, 1.0}) {
        // The bounds are chosen by side so that x0 is the lower one on both: -0.5 to -0.4 on the
        // left, 0.4 to 0.5 on the right.
        const double x0 = sx > 0 ? 0.4 : -0.5, x1 = sx > 0 ? 0.5 : -0.4;
        b.box("wood", x0, x1, -0.32, 0.26, SEAT_H - 0.04, SEAT_H + 0.2, wood);
        b.box("plain", x0 - 0.01, x1 + 0.01, -0.34, -0.22, SEAT_H + 0.2, SEAT_H + 0.25, GOLD_T);
        b.lathe("plain", (x0 + x1) / 2, -0.28, SEAT_H + 0.25, {{0.045, 0}, {0.05, 0.04}, {0.0, 0.08}}, GOLD_T, eight);
    }
    b.box("wood", -0.5, 0.5, 0.2, 0.32, z0, 2.25, wood);
    // The velvet stands 0.01 in front of the chair back and the gold frame 0.005 in front of the
    // velvet, so each layer shows over the one behind.
    b.box("plain", -0.38, 0.38, 0.19, 0.2, SEAT_H + 0.15, 2.05, VELVET);
    b.box("plain", -0.4, 0.4, 0.185, 0.2, SEAT_H + 0.1, SEAT_H + 0.15, GOLD_T);
    b.box("plain", -0.4, 0.4, 0.185, 0.2, 2.05, 2.1, GOLD_T);
    for (double sx : {-1.0, 1.0}) {
        b.box("plain", 0.4 * sx - 0.025, 0.4 * sx + 0.025, 0.185, 0.2, SEAT_H + 0.1, 2.1, GOLD_T);
        b.lathe("plain", 0.47 * sx, 0.26, 2.25, {{0.05, 0}, {0.04, 0.12}, {0.0, 0.3}}, GOLD_T, eight);
    }
    for (int k = -2; k <= 2; ++k) {
        // The crest is tallest in the middle: 0.32 at k = 0, 0.25 beside it and 0.18 at the ends.
        const double hh = 0.32 - 0.07 * std::abs(k);
        b.box("plain", 0.17 * k - 0.04, 0.17 * k + 0.04, 0.2, 0.32, 2.25, 2.25 + hh, GOLD_T);
    }
    // The jewel hangs on the front of the middle spike, which rises from 2.25 to 2.57, so it is
    // rounded underneath instead of flattened to rest on something.
    b.blob("plain", 0, 0.185, 2.45, 0.07, 0.025, 0.09, GOLD_T, {.rough = 0.0, .segs = 8, .rings = 5, .flat_bottom = false});
    // The carpet runs from near the front edge to the foot of the seat, so d must be greater than
    // 0.88 for it to have any length.
    b.box("plain", -0.3, 0.3, -d / 2 + 0.06, -0.38, DAIS_H, DAIS_H + 0.012, VELVET);
}

// The cushions sit at fixed distances from the middle and do not spread with w. The outermost are
// centred at 1.12 to either side, so the dais must be well over 2.24 wide to carry them.
void cushions(Builder& b, double w, double d, Builder&) {
    const Colour jewel[5] = {{0.62, 0.1, 0.16}, {0.1, 0.45, 0.5}, {0.84, 0.64, 0.2}, {0.42, 0.14, 0.4}, {0.14, 0.34, 0.6}};
    const double z0 = DAIS_H, by = d / 2 - 0.16;
    b.box("plain", -w / 2, w / 2, -d / 2, d / 2, 0, DAIS_H, jitter(b, {0.5, 0.1, 0.16}, 0.02), {.uv = 0.5});
    b.box("plain", -w / 2 - 0.01, w / 2 + 0.01, -d / 2 - 0.01, -d / 2 + 0.05, DAIS_H - 0.07, DAIS_H - 0.03, GOLD_T);
    const BlobOpts bank{.rough = 0.06, .segs = 10, .rings = 6};
    const double xs[4] = {-0.95, -0.35, 0.35, 0.95};
    for (int i = 0; i < 4; ++i) {
        const Colour c = jitter(b, jewel[i % 5]);
        b.blob("plain", xs[i], by, z0 + 0.5, 0.36, 0.15, 0.46, c, bank);
    }
    Colour c = jitter(b, jewel[2]);
    b.blob("plain", 0.0, by, z0 + 0.95, 0.4, 0.15, 0.3, c, bank);
    c = jitter(b, jewel[0], 0.02);
    // The large cushion and the smaller one after it share a centre, the second 0.24 higher, so
    // they rise in a step to form the seat.
    b.blob("plain", 0.0, -0.04, z0 + 0.14, 0.72, 0.36, 0.4, c, {.rough = 0.05, .segs = 14, .rings = 7});
    c = jitter(b, {0.84, 0.64, 0.2}, 0.02);
    b.blob("plain", 0.0, -0.04, z0 + 0.38, 0.52, 0.28, 0.26, c, {.rough = 0.05, .segs = 12, .rings = 6});
    // Each pair holds a sideways position and an index into jewel, so a new index must stay below
    // 5.
    const std::pair<double, int> scattered[4] = {{-1.12, 1}, {1.12, 3}, {-0.9, 4}, {0.9, 1}};
    for (const auto& [x, k] : scattered) {
        c = jitter(b, jewel[k]);
        b.blob("plain", x, -0.05, z0 + 0.1, 0.26, 0.2, 0.14, c, {.rough = 0.06, .segs = 10, .rings = 5});
    }
    for (double sx : {-1.0, 1.0})
        b.lathe("plain", sx * (w / 2 - 0.1), -d / 2 + 0.1, z0, {{0.05, 0}, {0.04, 0.5}, {0.0, 0.6}}, GOLD_T, {.segs = 8});
}

// ---- Stage and seating

void stage(Builder& b, double w, double d, Builder&) {
    const Colour plank = jitter(b, {0.52, 0.36, 0.22}, 0.02);
    const Colour dark = jitter(b, {0.3, 0.2, 0.13}, 0.02);
    const double hh = 4.6, px = w / 2 - 0.5;
    const Colour cols[4] = {{0.62, 0.1, 0.16}, {0.1, 0.34, 0.52}, {0.84, 0.64, 0.2}, {0.34, 0.14, 0.44}};
    // One pennant for every 4 of width, but never fewer than three: w = 8 gives three and w = 20
    // gives five.
    const int n = std::max(3, int(std::floor(w / 4)));
    const BoxOpts half{.uv = 0.5};
    b.box("wood", -w / 2, w / 2, -d / 2, d / 2, 0, STAGE_H, plank, half);
    b.box("wood", -w / 2 - 0.04, w / 2 + 0.04, -d / 2 - 0.05, -d / 2 + 0.08, 0.05, STAGE_H - 0.04, dark);
    // The gilt lip stands 0.01 further out than the dark skirting and 0.02 above the boards, so it
    // shows from in front and from above.
    b.box("plain", -w / 2 - 0.05, w / 2 + 0.05, -d / 2 - 0.06, -d / 2 + 0.02, STAGE_H - 0.06, STAGE_H + 0.02, GOLD_T);
    b.box("wood", -w / 2, w / 2, d / 2 - 0.3, d / 2, STAGE_H, hh, dark, half);
    // Battens stand 2 apart, starting 1 in from the left: w = 8 puts them at -3, -1, 1 and 3.
    for (int k = 0; k < int(std::floor(w / 2)); ++k) {
        const double x = -w / 2 + 1.0 + 2.0 * k;
        b.box("wood", x - 0.12, x + 0.12, d / 2 - 0.4, d / 2 - 0.3, STAGE_H, hh, plank);
    }
    // The side walls step down towards the front, from 4.0 to 3.0, and stop short of the posts on
    // a deep stage, which keeps the view in from the side more open.
    for (double sx : {-1.0, 1.0}) {
        const double x0 = sx > 0 ? w / 2 - 0.3 : -w / 2, x1 = sx > 0 ? w / 2 : -w / 2 + 0.3;
        b.box("wood", x0, x1, d / 2 - 2.6, d / 2, STAGE_H, hh - 0.6, dark, half);
        b.box("wood", x0, x1, d / 2 - 4.4, d / 2 - 2.6, STAGE_H, hh - 1.6, dark, half);
    }
    for (double sx : {-1.0, 1.0}) {
        b.box("wood", sx * px - 0.18, sx * px + 0.18, -d / 2 + 0.3, -d / 2 + 0.66, STAGE_H, hh, plank);
        b.box("plain", sx * px - 0.22, sx * px + 0.22, -d / 2 + 0.26, -d / 2 + 0.7, hh - 0.2, hh, GOLD_T);
    }
    b.box("wood", -px, px, -d / 2 + 0.3, -d / 2 + 0.66, hh, hh + 0.4, plank);
    b.box("plain", -px, px, -d / 2 + 0.26, -d / 2 + 0.7, hh + 0.4, hh + 0.46, GOLD_T);
    for (int i = 0; i < n; ++i) {
        // The pennants share the span between the posts equally. With w = 8, px is 3.5 and the
        // three hang at -2.33, 0 and 2.33, under the beam and within its depth.
        const double bx = -px + (i + 0.5) * 2 * px / n;
        b.box("plain", bx - 0.45, bx + 0.45, -d / 2 + 0.42, -d / 2 + 0.5, hh - 1.7, hh, cols[i % 4]);
        b.box("plain", bx - 0.45, bx + 0.45, -d / 2 + 0.41, -d / 2 + 0.51, hh - 1.8, hh - 1.7, GOLD_T);
    }
    for (int k = 0; k < 3; ++k) {
        const double x = (k - 1) * w / 3;
        const Colour c = k == 1 ? Colour{0.1, 0.26, 0.42} : Colour{0.4, 0.08, 0.13};
        // The hangings stand 0.04 out from the back wall. The battens stand out 0.1, so where the
        // two meet the batten is in front.
        b.box("plain", x - 1.0, x + 1.0, d / 2 - 0.34, d / 2 - 0.3, 2.8, hh - 0.3, c);
    }
}

// The depth asked for is ignored: the bench is 0.8 deep whatever the plot.
void seating(Builder& b, double w, double, Builder&) {
    const Colour stone = jitter(b, {0.6, 0.58, 0.55}, 0.02);
    const int m = int(std::floor(w / 2));
    b.box("stone", -w / 2, w / 2, -0.4, 0.4, 0.34, 0.46, stone, {.uv = 0.5});
    b.box("stone", -w / 2, w / 2, 0.3, 0.4, 0.46, 0.86, stone, {.uv = 0.5});
    for (int i = 0; i <= m; ++i) {
        // The supports run from 0.2 inside one end to 0.2 inside the other: w = 5 gives three, at
        // -2.3, 0 and 2.3. The max keeps the division valid when w is below 2 and m is 0.
        const double x = -w / 2 + 0.2 + i * (w - 0.4) / std::max(1, m);
        b.box("stone", x - 0.15, x + 0.15, -0.34, 0.34, 0, 0.34, jitter(b, stone));
    }
}

// ---- Piano

void piano(Builder& b, double, double, Builder&) {
    const Colour c = jitter(b, {0.08, 0.06, 0.06}, 0.01);
    b.box("wood", -0.82, 0.82, 0.32, 0.92, 0.0, 0.1, shade(c, 0.7));
    b.box("wood", -0.85, 0.85, 0.32, 0.95, 0.1, 0.7, c);
    b.box("wood", -0.85, 0.85, 0.32, 0.95, 0.7, 1.5, c);
    b.box("wood", -0.88, 0.88, 0.3, 0.98, 1.5, 1.56, c);
    b.box("wood", -0.8, 0.8, 0.12, 0.34, 0.6, 0.74, c);
    b.box("plain", -0.7, 0.7, 0.14, 0.34, 0.74, 0.77, {0.92, 0.9, 0.82});
    for (int i = 0; i < 14; ++i) {
        const double xi = -0.7 + 0.1 * i;
        // The lines between the white keys lie just above them and just below the black keys, so
        // no two surfaces share a height.
        b.box("plain", xi - 0.002, xi + 0.002, 0.14, 0.34, 0.771, 0.775, {0.5, 0.48, 0.44});
        const int k = i % 7;
        // Fourteen white keys make two octaves. A black key sits on the line after keys 0, 1, 3, 4
        // and 5 of each seven; for i = 0 it is centred at -0.6. Key 6 has none, so nothing
        // overhangs the right end.
        if (k == 0 || k == 1 || k == 3 || k == 4 || k == 5)
            b.box("plain", xi + 0.07, xi + 0.13, 0.2, 0.34, 0.775, 0.81, {0.05, 0.05, 0.05});
    }
    // No fall board over the keys: the player on the bench should see the keyboard.
    b.box("plain", -0.45, 0.45, 0.3, 0.34, 0.95, 1.25, {0.9, 0.88, 0.8});
    // The ledge ends at 0.95, where the sheet above it begins, so the sheet looks propped on it.
    b.box("wood", -0.5, 0.5, 0.28, 0.32, 0.92, 0.95, c);
    for (double s : {-1.0, 1.0}) {
        b.box("wood", s * 0.78 - 0.05, s * 0.78 + 0.05, 0.12, 0.34, 0.0, 0.62, c);
        b.lathe("metal", s * 0.65, 0.34, 1.0, {{0.05, 0}, {0.04, 0.06}, {0.03, 0.1}}, BRASS, {.segs = 8});
        props::candle(b, s * 0.65, 0.34, 1.1, 0.12, false);
    }
    for (double xp : {-0.07, 0.0, 0.07}) b.box("metal", xp - 0.025, xp + 0.025, 0.1, 0.2, 0.0, 0.03, BRASS);
    const Colour bc = jitter(b, WALNUT);
    b.box("wood", -0.45, 0.45, -0.6, -0.16, 0.4, 0.46, bc);
    b.box("plain", -0.42, 0.42, -0.57, -0.19, 0.46, 0.49, {0.45, 0.1, 0.14});
    for (double s : {-1.0, 1.0})
        for (double yl : {-0.56, -0.2}) b.box("wood", s * 0.4 - 0.03, s * 0.4 + 0.03, yl - 0.03, yl + 0.03, 0, 0.4, bc);
}

// ---- Drum kit

void drum_y(Builder& b, double y0, double y1, double r, double zc, const Colour& shell, const Colour& head, int segs) {
    Part& p = b.part("plain");
    for (int i = 0; i < segs; ++i) {
        const double a0 = 2 * M_PI * i / segs, a1 = 2 * M_PI * (i + 1) / segs, am = (a0 + a1) / 2;
        const Vec3 n{std::cos(am), 0, std::sin(am)};
        const Vec3 q0{r * std::cos(a0), y0, zc + r * std::sin(a0)}, q1{r * std::cos(a0), y1, zc + r * std::sin(a0)},
            q2{r * std::cos(a1), y1, zc + r * std::sin(a1)}, q3{r * std::cos(a1), y0, zc + r * std::sin(a1)};
        const double t0 = double(i) / segs, t1 = double(i + 1) / segs;
        p.quad({q0, q1, q2, q3}, n, shell, {{{0, t0}, {1, t0}, {1, t1}, {0, t1}}});
        // The same strip with its corners reversed, so the shell also shows from inside through
        // the open end. Its normal stays the outer one, which lights both faces alike.
        p.quad({q3, q2, q1, q0}, n, shell, {{{0, t1}, {1, t1}, {1, t0}, {0, t0}}});
        const Vec3 mid{0, y0, zc};
        // The centre point is given twice, which turns the quad into a triangle, so the head is a
        // fan of wedges about its middle.
        p.quad({mid, q0, q3, mid}, {0, -1, 0}, head,
               {{{0.5, 0.5}, {0.5 + 0.5 * std::cos(a0), 0.5 + 0.5 * std::sin(a0)},
                 {0.5 + 0.5 * std::cos(a1), 0.5 + 0.5 * std::sin(a1)}, {0.5, 0.5}}});
    }
}

void drums(Builder& b, double, double, Builder&) {
    const Colour shell{0.55, 0.1, 0.1}, head{0.9, 0.88, 0.8}, chrome{0.78, 0.8, 0.84}, cymbal{0.86, 0.68, 0.26},
        snare{0.7, 0.7, 0.72}, seat{0.1, 0.1, 0.12};
    const LatheOpts s16{.segs = 16}, s18{.segs = 18};
    // The centre height of 0.34 and radius of 0.32 leave the bass drum 0.02 clear of the floor,
    // and its top at 0.66 passes under the toms at 0.7.
    drum_y(b, -0.55, -0.1, 0.32, 0.34, shell, head);
    for (double s : {-1.0, 1.0}) b.box("metal", s * 0.3 - 0.015, s * 0.3 + 0.015, -0.5, -0.46, 0.0, 0.1, chrome);
    b.box("metal", -0.05, 0.05, -0.12, 0.05, 0.0, 0.04, chrome);
    for (double xt : {-0.17, 0.17}) {
        b.lathe("plain", xt, -0.3, 0.7, {{0.14, 0}, {0.14, 0.13}}, shell, s16);
        // The head is 0.01 wider than the shell and starts where the shell ends, which gives the
        // drum a rim. The other drums below follow the same pattern.
        b.lathe("plain", xt, -0.3, 0.83, {{0.15, 0}, {0.15, 0.015}}, head, s16);
    }
    b.lathe("plain", -0.62, 0.05, 0.5, {{0.2, 0}, {0.2, 0.2}}, shell, s16);
    b.lathe("plain", -0.62, 0.05, 0.7, {{0.21, 0}, {0.21, 0.015}}, head, s16);
    for (int k = 0; k < 3; ++k) {
        // 2.094 is a third of a turn in radians, so the three legs are evenly spaced. At 0.16 from
        // the middle they stay under the shell, whose radius is 0.2.
        const double a = 2.094 * k, x = -0.62 + 0.16 * std::cos(a), y = 0.05 + 0.16 * std::sin(a);
        b.box("metal", x - 0.012, x + 0.012, y - 0.012, y + 0.012, 0, 0.5, chrome);
    }
    b.box("metal", -0.01, 0.01, -0.01, 0.01, 0, 0.62, chrome);
    b.lathe("plain", 0, 0, 0.62, {{0.17, 0}, {0.17, 0.12}}, snare, s16);
    b.lathe("plain", 0, 0, 0.74, {{0.18, 0}, {0.18, 0.015}}, head, s16);
    b.box("metal", 0.49, 0.51, 0.04, 0.06, 0, 0.92, chrome);
    // Two equal cymbals, 0.03 apart on one stand, form a pair; the lower one rests at 0.92, where
    // the stand ends.
    for (double zc : {0.92, 0.95}) b.lathe("plain", 0.5, 0.05, zc, {{0.17, 0.0}, {0.05, 0.015}, {0.0, 0.02}}, cymbal, s16);
    b.box("metal", -0.66, -0.64, -0.36, -0.34, 0, 1.0, chrome);
    b.lathe("plain", -0.65, -0.35, 1.0, {{0.28, 0.0}, {0.06, 0.03}, {0.0, 0.04}}, cymbal, s18);
    b.box("metal", 0.49, 0.51, -0.41, -0.39, 0, 1.15, chrome);
    b.lathe("plain", 0.5, -0.4, 1.15, {{0.23, 0.0}, {0.05, 0.03}, {0.0, 0.04}}, cymbal, s18);
    // The seat's profile starts and ends at radius 0, so it is closed below and above. It stands
    // at y = 0.5, on the open side of the bass drum.
    b.lathe("wood", 0, 0.5, 0.4, {{0.0, 0}, {0.2, 0}, {0.21, 0.04}, {0.0, 0.05}}, seat, {.segs = 14});
    for (int k = 0; k < 3; ++k) {
        const double a = 2.094 * k + 0.5, x = 0.12 * std::cos(a), y = 0.5 + 0.12 * std::sin(a);
        b.box("metal", x - 0.015, x + 0.015, y - 0.015, y + 0.015, 0, 0.4, chrome);
    }
}

// ---- Bed and rug

void bed(Builder& b, double w, double d, Builder&) {
    // The least size of 0.9 by 1.4 keeps room for the pillow and blanket, whose offsets are fixed.
    // The head of the bed is at +y.
    w = std::max(w, 0.9);
    d = std::max(d, 1.4);
    b.box("wood", -w / 2, w / 2, -d / 2, d / 2, 0.15, 0.4, jitter(b, WALNUT));
    b.box("wood", -w / 2, w / 2, d / 2 - 0.08, d / 2, 0.15, 1.0, jitter(b, WALNUT));
    b.box("wood", -w / 2, w / 2, -d / 2, -d / 2 + 0.08, 0.15, 0.55, jitter(b, WALNUT));
    b.box("paper", -w / 2 + 0.06, w / 2 - 0.06, -d / 2 + 0.1, d / 2 - 0.1, 0.4, 0.52, {0.82, 0.78, 0.66});
    // The blanket starts 0.02 inside the mattress and is 0.01 wider on each side, so their faces
    // do not coincide. With d = 2 it ends at 0.35 and the pillow starts at 0.5, with bare mattress
    // between.
    b.box("plain", -w / 2 + 0.05, w / 2 - 0.05, -d / 2 + 0.1, d / 2 - 0.65, 0.5, 0.58, jitter(b, {0.34, 0.16, 0.18}));
    b.box("paper", -w / 2 + 0.15, w / 2 - 0.15, d / 2 - 0.5, d / 2 - 0.14, 0.5, 0.64, {0.9, 0.88, 0.8});
    for (double s : {-1.0, 1.0})
        for (double yc : {-d / 2 + 0.05, d / 2 - 0.05}) {
            // As with the throne's arms, the lower bound comes first on both sides. The feet end
            // at 0.15, the underside of the frame.
            const double x0 = s > 0 ? w / 2 - 0.04 : -w / 2, x1 = s > 0 ? w / 2 : -w / 2 + 0.04;
            b.box("wood", x0, x1, yc - 0.04, yc + 0.04, 0, 0.15, WALNUT);
        }
}

void rug(Builder& b, double w, double d, Builder&) {
    Colour field{0.4, 0.2, 0.5};
    // With no colour set, or a name the table lacks, the field keeps its default.
    if (b.colour)
        for (const auto& [name, rgb] : fixtures::RUG_COLOURS)
            if (name == *b.colour) field = {rgb[0], rgb[1], rgb[2]};
    const Colour border{0.8, 0.68, 0.4};
    // The rug is drawn 0.1 short of its plot on each side, but never less than 0.6 across.
    w = std::max(w - 0.2, 0.6);
    d = std::max(d - 0.2, 0.6);
    auto layer = [&](double inset, double top, const Colour& c) {
        // Every layer starts at the floor, and each inner one is a little higher, so it hides the
        // middle of the one around it. Keep the tops rising with the inset, or an inner layer
        // disappears.
        b.box("plain", -w / 2 + inset, w / 2 - inset, -d / 2 + inset, d / 2 - inset, 0.0, top, c);
    };
    // With w = 3 the rug spans 2.8 and the layers reach 1.4, 1.3, 1.12 and 1.04 from the middle.
    // What shows is a border of 0.1, a band of field 0.18 wide, a line of 0.08, then the field
    // again.
    layer(0, 0.025, border);
    layer(0.1, 0.035, field);
    layer(0.28, 0.045, jitter(b, border, 0.04));
    layer(0.36, 0.05, field);
}

}  // namespace fixture_props
