// Things that grow: the hopping mushroom and the snapping plant.
#include <cmath>

#include "figures/creatures.h"

namespace creatures {

namespace {

// The cap's crown above the body joint at a distance from the stem's axis: its dome falls in a
// straight line from 1.58 on the axis to 1.42 at the rim's shoulder (radius 0.62).
double cap_top(double radius) {
    // The 0.8 is the height where mushroom() starts the cap's lathe and 0.78 is the top of that
    // lathe's profile, so these numbers have to change together with the profile. A spot at radius
    // 0.3 gets about 1.503, one at 0.5 about 1.451.
    return 0.8 + 0.78 - 0.16 * radius / 0.62;
}

}  // namespace

void mushroom(Rig& r, const Colour& col, const Json&) {
    // The feet reach 0.35 below this joint, so at this height their soles stand at z 0. The
    // animation repeats the same 0.35 as its resting height.
    const size_t body = r.empty("body", -1, {0, 0, 0.35});
    r.part("mush", int(body), [&](props::Builder& b) {
        const Colour pale{0.92, 0.86, 0.72};
        b.lathe("plain", 0, 0, 0.0, {{0.34, 0}, {0.3, 0.5}, {0.25, 0.9}}, pale, {.segs = 10});
        b.lathe("plain", 0, 0, 0.8, {{0.2, 0}, {0.75, 0.12}, {0.85, 0.35}, {0.62, 0.62}, {0.0, 0.78}}, col,
                {.segs = 12});
        for (int k = 0; k < 7; ++k) {
            const double a = 2 * M_PI * k / 7;
            // Odd spots sit further out than even ones. With seven spots the first and the last
            // are both even, so two inner spots end up side by side.
            const double rr = k % 2 == 1 ? 0.5 : 0.3;
            // Sat on the crown, half proud of it, so they show.
            b.blob("plain", rr * std::cos(a), rr * std::sin(a), cap_top(rr) + 0.01, 0.1, 0.1, 0.05, {0.97, 0.95, 0.9},
                   {.rough = 0.0, .segs = 6, .rings = 4, .flat_bottom = false});
        }
        eyes(b, 0.3, 0.55, 0.12, 0.05, 0.14);
        b.box("plain", -0.1, 0.1, 0.31, 0.34, 0.35, 0.4, {0.35, 0.2, 0.2});
        for (int s : {-1, 1}) b.box("plain", 0.14 * s - 0.1, 0.14 * s + 0.1, 0.15, 0.35, -0.35, -0.1, pale);
    });
    r.height = 1.7;
    Rig* rig = &r;
    // The joint is captured by its index, not by reference, because the tree is a vector and moves
    // its joints when it grows.
    r.anim = [rig, body](double now, double) {
        RigJoint& j = rig->tree[body];
        // The strike rises and falls within one run of atk: 0 at atk 0, 1 at 0.5 and 0 again at 1,
        // so the body returns to rest without a jump.
        const double s = std::sin(M_PI * rig->atk);
        const double w = rig->walk;
        // The absolute value turns the wave into bounces that never sink below the resting height.
        // The hop is 0.04 high when standing (walk 0) and 0.16 at full walk (walk 1).
        j.pos.z = 0.35 + 0.04 * std::abs(std::sin(3 * now + rig->phase)) * (1 + 3 * w);
        j.hpr.z = 4 * std::sin(2.3 * now) + 6 * std::sin(rig->phase) * w;
        j.hpr.y = -20 * s;
        j.pos.y = 1.3 * s;
        j.scale.z = 1 - 0.12 * s;
    };
}

// The joints form a chain from base through stalk, neck and head to jaw, so a lean set on one
// carries everything above it. Only base, stalk, neck and jaw are animated; the head follows the
// neck.
void plant(Rig& r, const Colour& col, const Json&) {
    const size_t base = r.empty("base", -1);
    const size_t stalk = r.empty("stalk", int(base), {0, 0, 0.0});
    r.part("stalkpart", int(stalk), [&](props::Builder& b) {
        b.lathe("plain", 0, 0, 0.0, {{0.3, 0}, {0.18, 0.5}, {0.14, 1.2}}, col, {.segs = 8});
        for (int k = 0; k < 5; ++k) {
            const double a = 2 * M_PI * k / 5 + 0.4;
            const double px = 0.3 * std::cos(a), py = 0.3 * std::sin(a);
            b.box("plain", px - 0.04, px + 0.04 + 0.5 * std::cos(a), py - 0.04, py + 0.04 + 0.5 * std::sin(a),
                  0.05 + 0.1 * k, 0.12 + 0.1 * k, shade(col, k % 2 == 0 ? 0.8 : 0.9));
        }
    });
    const size_t neck = r.empty("neck", int(stalk), {0, 0, 1.2});
    r.part("neckpart", int(neck),
           [&](props::Builder& b) { b.lathe("plain", 0, 0, 0.0, {{0.14, 0}, {0.12, 0.5}}, col, {.segs = 8}); });
    const size_t head = r.empty("head", int(neck), {0, 0, 0.55});
    const size_t jaw = r.empty("jaw", int(head));
    // Spreads eight teeth from 18 degrees (k = 0) to 162 degrees (k = 7). The sine stays positive
    // over that range, so they line the +y side of the mouth, where the plant bites.
    const auto tooth_angle = [](int k) { return M_PI * (0.1 + 0.8 * k / 7.0); };
    r.part("upperjaw", int(head), [&](props::Builder& b) {
        b.blob("plain", 0, 0.1, 0.0, 0.5, 0.55, 0.3, {0.8, 0.15, 0.3},
               {.rough = 0.04, .segs = 10, .rings = 6, .flat_bottom = false});
        for (int k = 0; k < 8; ++k) {
            const double a = tooth_angle(k);
            b.lathe("plain", 0.45 * std::cos(a), 0.1 + 0.5 * std::sin(a), -0.34, {{0.04, 0}, {0.0, 0.2}}, WHITE,
                    {.segs = 4});
        }
        for (int s : {-1, 1}) b.box("plain", 0.18 * s - 0.05, 0.18 * s + 0.05, 0.62, 0.66, 0.08, 0.2, {1.0, 0.9, 0.2});
    });
    // The mesh hangs 0.25 below the jaw joint, which itself sits at the head's origin. Turning the
    // jaw joint therefore swings this piece about the middle of the head, not about its own
    // centre.
    r.part("lowerjaw", int(jaw), [&](props::Builder& b) {
        b.blob("plain", 0, 0.1, 0.0, 0.46, 0.5, 0.2, {0.65, 0.1, 0.25},
               {.rough = 0.04, .segs = 10, .rings = 5, .flat_bottom = false});
        for (int k = 0; k < 8; ++k) {
            const double a = tooth_angle(k);
            b.lathe("plain", 0.4 * std::cos(a), 0.1 + 0.45 * std::sin(a), 0.1, {{0.04, 0}, {0.0, 0.18}}, WHITE,
                    {.segs = 4});
        }
    }, {0, 0, -0.25});
    r.height = 2.2;
    Rig* rig = &r;
    r.anim = [rig, base, stalk, neck, jaw](double now, double) {
        std::vector<RigJoint>& t = rig->tree;
        const double s = std::sin(M_PI * rig->atk);
        t[stalk].hpr.x = 10 * std::sin(0.9 * now);
        t[stalk].hpr.y = 7 * std::sin(1.3 * now) + 28 * s;
        // The neck's pitch comes on top of the stalk's: at the peak of a strike the two add 28 and
        // 30 degrees, and the stalk also slides 0.8 forward.
        t[neck].hpr.y = 10 * std::sin(1.1 * now + 1) + 30 * s;
        t[stalk].pos.y = 0.8 * s;
        // At rest the jaw moves between -26 and 2 degrees. At the peak of a strike the range
        // shifts to -62 to -34, so the mouth gapes widest halfway through and closes again as atk
        // reaches 1.
        t[jaw].hpr.y = -12 - 14 * std::sin(2 * now) - 36 * s;
        t[base].scale.z = 1 + 0.02 * std::sin(2 * now);
    };
}

}  // namespace creatures
