// Flyers: the bat and the bird, hovering on beating wings and swooping down and forward to strike.
#include <algorithm>
#include <cmath>
#include <vector>

#include "figures/creatures.h"

namespace creatures {

void flyer(Rig& r, const Colour& col, const Json& o) {
    const bool bird = o.is_object() && o.value("kind", Json()) == Json("bird");
    const size_t body = r.empty("body", -1, {0, 0, 1.9});
    const Colour dark = shade(col, 0.6);
    r.part("torso", int(body), [&](props::Builder& b) {
        b.blob("plain", 0, 0, 0, 0.3, 0.45, 0.32, col, {.rough = 0.04, .segs = 10, .rings = 7, .flat_bottom = false});
        b.blob("plain", 0, 0.45, 0.2, 0.2, 0.2, 0.2, shade(col, 1.1),
               {.rough = 0.03, .segs = 8, .rings = 6, .flat_bottom = false});
        if (bird) {
            b.blob("plain", 0, 0.1, -0.1, 0.22, 0.3, 0.18, {0.95, 0.9, 0.78},
                   {.rough = 0.02, .segs = 8, .rings = 5, .flat_bottom = false});
            b.box("plain", -0.05, 0.05, 0.62, 0.86, 0.15, 0.23, {0.95, 0.65, 0.15});
            b.box("plain", -0.04, 0.04, 0.62, 0.8, 0.1, 0.15, {0.85, 0.5, 0.1});
            for (int s : {-1, 1}) {
                b.box("plain", 0.1 * s - 0.025, 0.1 * s + 0.025, 0.58, 0.62, 0.22, 0.29, BLACK);
                b.box("plain", 0.1 * s - 0.03, 0.1 * s + 0.03, -0.25, -0.1, -0.7, -0.3, {0.9, 0.7, 0.2});
            }
            for (int q = 0; q < 5; ++q)
                b.box("plain", -0.12 + 0.05 * q, -0.08 + 0.05 * q, -1.0, -0.4, -0.06 - 0.01 * q, 0.0,
                      shade(col, 0.7 + 0.1 * q));
        } else {
            for (int s : {-1, 1}) {
                b.lathe("plain", 0.11 * s, 0.5, 0.36, {{0.07, 0}, {0.04, 0.16}, {0.0, 0.3}}, dark, {.segs = 5});
                b.box("plain", 0.04 * s - 0.012, 0.04 * s + 0.012, 0.62, 0.66, 0.1, 0.19, WHITE);
                b.box("plain", 0.09 * s - 0.03, 0.09 * s + 0.03, -0.05, 0.05, -0.55, -0.25, dark);
            }
            glow_eyes(b, 0.63, 0.22, 0.08, 0.025, 0.045, {1.0, 0.2, 0.15});
            b.box("plain", -0.05, 0.05, 0.64, 0.68, 0.18, 0.22, shade(col, 0.4));
        }
    });
    const auto wing = [&](props::Builder& b) {
        if (bird) {
            for (int q = 0; q < 6; ++q)
                b.box("plain", 0.05 + 0.28 * q, 0.4 + 0.28 * q, -0.28 + 0.03 * q, 0.2 - 0.04 * q, -0.02, 0.02,
                      shade(col, 0.8 + 0.06 * (q % 2)));
        } else {
            // The membrane has both faces: the left wing is this one mirrored, and a fight's camera
            // sees a bat from above as well as from below.
            std::vector<props::Vec3> membrane{{0, 0.35, 0},       {0.9, 0.7, 0.05},   {1.9, 0.2, 0.0},
                                              {1.5, -0.1, -0.02}, {1.3, -0.5, -0.03}, {0.7, -0.15, -0.02},
                                              {0.4, -0.5, 0},     {0, -0.35, 0}};
            b.poly("plain", membrane, dark, props::Vec3{0.8, 0, 1});
            std::reverse(membrane.begin(), membrane.end());
            b.poly("plain", membrane, dark, props::Vec3{0.8, 0, -1});
            b.box("plain", 0, 1.9, 0.0, 0.07, -0.03, 0.05, shade(col, 0.45));
            b.box("plain", 0.9, 1.0, 0.0, 0.7, -0.02, 0.02, shade(col, 0.45));
        }
    };
    std::vector<std::pair<size_t, int>> wings;
    for (int s : {-1, 1}) {
        const size_t wj = r.empty("wing" + std::to_string(s), int(body), {0.22 * s, 0.05, 0.12});
        if (s < 0) r.tree[wj].scale.x = -1;
        r.part("wingpart" + std::to_string(s), int(wj), wing);
        wings.emplace_back(wj, s);
    }
    r.height = 2.4;
    Rig* rig = &r;
    r.anim = [rig, body, wings, bird](double now, double) {
        const double s = std::sin(M_PI * rig->atk);
        const double flap = std::sin((bird ? 9.0 : 11.0) * now);
        for (const auto& [wj, side] : wings) {
            // The left wing is the right one mirrored, so its roll is mirrored too: both beat up
            // together instead of standing as one straight bar through the body.
            rig->tree[wj].hpr.z = -side * (35 * flap + 8);
            rig->tree[wj].hpr.x = 8 * side * flap;
            // A bat hovers with its membranes turned to whoever it faces, not edge-on to them.
            if (!bird) rig->tree[wj].hpr.y = 55;
        }
        RigJoint& b = rig->tree[body];
        b.pos.z = 1.9 + 0.12 * std::sin(2.6 * now) - 1.0 * s;
        b.pos.y = 2.2 * s;
        b.hpr.y = -35 * s + 6 * std::sin(2 * now);
    };
}

}  // namespace creatures
