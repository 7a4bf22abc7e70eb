// The jelly and the ghost: one rigid piece each on a body joint that the animation squashes, floats
// and swoops.
#include <cmath>

#include "figures/creatures.h"

namespace creatures {

// Body and face are one part on one joint, so a single scale squashes them together.
void jelly(Rig& r, const Colour& col, const Json&) {
    const size_t body = r.empty("body", -1);
    r.part("jelly", int(body), [&](props::Builder& b) {
        b.blob("plain", 0, 0, 0.0, 0.85, 0.85, 0.8, col, {.rough = 0.04, .segs = 14, .rings = 9});
        b.blob("plain", -0.3, 0.2, 0.78, 0.3, 0.22, 0.16, shade(col, 1.45),
               {.rough = 0.0, .segs = 8, .rings = 5, .flat_bottom = false});
        eyes(b, 0.8, 0.5, 0.27, 0.12, 0.3);
        b.box("plain", -0.2, 0.2, 0.82, 0.86, 0.26, 0.33, shade(col, 0.4));
    });
    r.height = 1.4;
    Rig* rig = &r;
    r.anim = [rig, body](double now, double) {
        RigJoint& j = rig->tree[body];
        const double a = rig->atk;
        const double k = std::sin(M_PI * a);
        // Halfway through the blow, before the idle wobble, the jelly is 1.14 wide and 0.72 high.
        // The extra 1 in the sine keeps the width and height wobbles out of step.
        const double wide = 1 + 0.04 * std::sin(3.1 * now + 1) + 0.14 * k;
        j.scale = {wide, wide, 1 + 0.07 * std::sin(3.1 * now) - 0.28 * k};
        // It hops in the second half of the blow, leaving the ground and landing again smoothly.
        const double rise = a > 0.5 && a < 1.0 ? 0.5 * std::sin(2 * M_PI * (a - 0.5)) : 0.0;
        // Squaring k makes the forward move start and stop gently. At a = 0.75 it is 0.7 forward
        // and 0.5 up, the top of the hop.
        j.pos = {0.04 * std::sin(1.3 * now), 1.4 * k * k, rise};
    };
}

void ghost(Rig& r, const Colour& col, const Json&) {
    const size_t body = r.empty("body", -1, {0, 0, 0.6});
    r.part("ghost", int(body), [&](props::Builder& b) {
        // Pairs of radius and height, turned about the upright axis; the last radius of 0 closes
        // the top.
        b.lathe("plain", 0, 0, 0.15, {{0.5, 0}, {0.62, 0.3}, {0.66, 0.8}, {0.58, 1.2}, {0.38, 1.55}, {0.0, 1.68}},
                col, {.segs = 14});
        for (int i = 0; i < 10; ++i) {
            const double a = 2 * M_PI * i / 10;
            // The remainder runs 0, 2, 1 and repeats, so the hem strips have lengths 0.1, 0.24 and
            // 0.17 in turn: ragged, but the same for every ghost.
            const double ln = 0.1 + 0.14 * ((5 * i) % 3) / 2.0;
            b.box("plain", 0.55 * std::cos(a) - 0.12, 0.55 * std::cos(a) + 0.12, 0.55 * std::sin(a) - 0.1,
                  0.55 * std::sin(a) + 0.1, 0.17 - ln, 0.2, shade(col, 0.95));
        }
        for (int s : {-1, 1}) {
            b.blob("plain", 0.7 * s, 0.18, 0.75, 0.14, 0.3, 0.1, col,
                   {.rough = 0.02, .segs = 8, .rings = 5, .flat_bottom = false});
            b.box("plain", 0.22 * s - 0.09, 0.22 * s + 0.09, 0.5, 0.56, 1.08, 1.42, BLACK);
        }
        b.box("plain", -0.12, 0.12, 0.52, 0.58, 0.72, 0.95, BLACK);
        glow_eyes(b, 0.57, 1.18, 0.22, 0.04, 0.1, {0.6, 0.9, 1.0});
    });
    // Set on the joint, so the face fades along with the sheet.
    r.tree[body].alpha = 0.78;
    r.height = 2.4;
    Rig* rig = &r;
    r.anim = [rig, body](double now, double) {
        RigJoint& j = rig->tree[body];
        const double k = std::sin(M_PI * rig->atk);
        // The body drifts between 0.42 and 0.78. The longest strips hang 0.07 below the joint, so
        // while upright the hem stays at least 0.35 up.
        j.pos.z = 0.6 + 0.18 * std::sin(1.7 * now);
        j.hpr.z = 5 * std::sin(1.1 * now);
        j.hpr.y = -18 * k;
        // Swoop and lean share k, so both are back at rest when the blow ends.
        j.pos.y = 1.6 * k;
    };
}

}  // namespace creatures
