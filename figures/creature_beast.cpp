// Four-legged beasts: the wolf, and the rat as the same animal at half size with a rat's features.
// They trot by diagonal pairs as they move, breathe and look about standing, and lunge to bite.
#include <cmath>
#include <cstdio>

#include "figures/creatures.h"

namespace creatures {

namespace {

// One leg's joints, kept as indexes into the rig's tree because they stay right while later joints
// are added, which pointers into a vector might not.
struct Leg {
    size_t hip, knee;
    int side;
    int front;  // 1 for the front pair, -1 for the back
};

// Joins the three parts into a joint or part name: "hip", 'f' and -1 give "hipf-1". The buffer
// holds 31 characters, and snprintf cuts off anything longer.
std::string leg_name(const char* what, char end, int side) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%c%d", what, end, side);
    return buf;
}

}  // namespace

void beast(Rig& r, const Colour& col, const Json& o) {
    // Only a JSON true makes the small beast; 1 or "true" leaves the wolf.
    const bool small = o.is_object() && o.contains("small") && o["small"].is_boolean() && o["small"].get<bool>();
    const bool wolf = !small;
    const double k = small ? 0.5 : 1.0;

    const size_t scale = r.empty("scale", -1);
    // The size sits on a joint above the body, so all measures below are written for the wolf. The
    // rat's body, at 0.95 here, stands at 0.475.
    r.tree[scale].scale = {k, k, k};
    const size_t body = r.empty("body", int(scale), {0, 0, 0.95});
    const Colour dark = shade(col, 0.6);
    const Colour light = shade(col, 1.3);
    const props::BlobOpts round{.rough = 0.05, .segs = 10, .rings = 7, .flat_bottom = false};

    r.part("torso", int(body), [&](props::Builder& b) {
        b.blob("plain", 0, 0, 0, 0.34, 0.8, 0.36, col, round);
        b.blob("plain", 0, 0.55, 0.08, 0.38, 0.38, 0.4, shade(col, 1.08), round);
        b.blob("plain", 0, 0.1, -0.2, 0.26, 0.6, 0.18, light,
               {.rough = 0.03, .segs = 8, .rings = 5, .flat_bottom = false});
        if (wolf) b.box("plain", -0.05, 0.05, -0.7, 0.5, 0.3, 0.42, dark);
    });

    const size_t head = r.empty("head", int(body), {0, 0.95, 0.12});
    r.part("headpart", int(head), [&](props::Builder& b) {
        b.blob("plain", 0, 0, 0, 0.24, 0.3, 0.24, col, {.rough = 0.03, .segs = 10, .rings = 7, .flat_bottom = false});
        if (wolf) {
            // Forward is +y. The nose starts at 0.56, inside a snout that ends at 0.6, so no gap
            // shows between them.
            b.box("plain", -0.1, 0.1, 0.18, 0.6, -0.11, 0.08, light);
            b.box("plain", -0.045, 0.045, 0.56, 0.62, -0.02, 0.07, BLACK);
            b.box("plain", -0.09, 0.09, 0.2, 0.55, -0.16, -0.1, {0.8, 0.2, 0.2});
        } else {
            b.box("plain", -0.1, 0.1, 0.18, 0.48, -0.11, 0.08, {0.85, 0.65, 0.6});
            b.box("plain", -0.045, 0.045, 0.44, 0.5, -0.02, 0.07, BLACK);
            b.box("plain", -0.09, 0.09, 0.2, 0.44, -0.16, -0.1, {0.8, 0.2, 0.2});
        }
        for (int s : {-1, 1}) {
            if (wolf) {
                b.lathe("plain", 0.15 * s, -0.05, 0.18, {{0.09, 0}, {0.05, 0.15}, {0.0, 0.3}}, dark, {.segs = 5});
                // Three teeth a side, starting at y 0.3, 0.42 and 0.54.
                for (int q = 0; q < 3; ++q)
                    b.box("plain", 0.07 * s - 0.012, 0.07 * s + 0.012, 0.3 + 0.12 * q, 0.33 + 0.12 * q, -0.14, -0.06,
                          WHITE);
            } else {
                b.blob("plain", 0.17 * s, -0.05, 0.2, 0.12, 0.03, 0.12, {0.9, 0.6, 0.6},
                       {.rough = 0.0, .segs = 8, .rings = 5, .flat_bottom = false});
                b.box("plain", 0.07 * s - 0.03, 0.07 * s + 0.03, 0.2, 0.24, 0.05, 0.13, {1.0, 0.2, 0.2, 1.0});
                b.box("plain", 0.04 * s - 0.012, 0.04 * s + 0.012, 0.46, 0.5, -0.17, -0.06, WHITE);
            }
        }
        if (wolf) glow_eyes(b, 0.22, 0.08, 0.13, 0.035, 0.05, {1.0, 0.8, 0.2});
    });

    std::vector<Leg> legs;
    for (const auto& [y, end] : {std::pair{0.55, 'f'}, std::pair{-0.5, 'b'}}) {
        for (int s : {-1, 1}) {
            const size_t hip = r.empty(leg_name("hip", end, s), int(body), {0.22 * s, y, -0.15});
            r.part(leg_name("thigh", end, s), int(hip),
                   [&](props::Builder& b) { b.box("plain", -0.09, 0.09, -0.11, 0.11, -0.5, 0.05, col); });
            // The knee hangs from the hip at the thigh's lower end, so turning the hip carries the
            // shin along.
            const size_t knee = r.empty(leg_name("knee", end, s), int(hip), {0, 0, -0.5});
            r.part(leg_name("shin", end, s), int(knee), [&](props::Builder& b) {
                b.box("plain", -0.07, 0.07, -0.08, 0.08, -0.45, 0.03, shade(col, 0.85));
                b.box("plain", -0.09, 0.09, -0.1, 0.18, -0.5, -0.4, dark);
            });
            legs.push_back({hip, knee, s, end == 'f' ? 1 : -1});
        }
    }

    const size_t tail = r.empty("tail", int(body), {0, -0.8, 0.12});
    r.part("tailpart", int(tail), [&](props::Builder& b) {
        if (wolf) {
            b.blob("plain", 0, -0.4, -0.2, 0.14, 0.5, 0.14, col,
                   {.rough = 0.06, .segs = 8, .rings = 6, .flat_bottom = false});
        } else {
            // Seven pieces, each 0.17 further back and 0.02 lower than the one before; the last
            // ends at y -1.14.
            for (int q = 0; q < 7; ++q)
                b.box("plain", -0.03, 0.03, -0.12 - 0.17 * q, -0.02 - 0.17 * q, -0.03 - 0.02 * q, -0.02 * q,
                      {0.85, 0.6, 0.6});
        }
    });

    // The height is set apart from the scale joint, so it needs the factor itself: 1.7 for the
    // wolf, 0.85 for the rat.
    r.height = 1.7 * k;
    Rig* rig = &r;
    // The function outlives this call, so the indexes and legs are copied in. The rig is held by
    // pointer and must stay at the same address for as long as the animation runs.
    r.anim = [rig, body, head, tail, legs, wolf](double now, double) {
        std::vector<RigJoint>& t = rig->tree;
        const double w = rig->walk;
        // Zero at the start and end of a blow and 1 halfway, so the lunge goes out and comes back
        // without a jump.
        const double s = std::sin(M_PI * rig->atk);
        for (const Leg& leg : legs) {
            // Side times front is 1 for the front leg on side 1 and the back leg on side -1, which
            // swing together; the other two run half a cycle behind.
            const double ph = 1.6 * rig->phase + (leg.side * leg.front > 0 ? 0.0 : M_PI);
            t[leg.hip].hpr.y = 32 * std::sin(ph) * w + 3 * std::sin(1.4 * now + leg.side);
            // The max lets the knee bend one way only: at full walk it goes from 5 to 45 and never
            // past straight.
            t[leg.knee].hpr.y = 40 * std::max(0.0, -std::sin(ph + 0.8)) * w + 5;
        }
        RigJoint& b = t[body];
        // The absolute sine rises twice in a leg cycle, once for each diagonal pair. The 0.95
        // repeats the height the body joint was made with, so change both together.
        b.pos.z = 0.95 + 0.03 * std::sin(2.1 * now) + 0.03 * std::abs(std::sin(1.6 * rig->phase)) * w;
        b.hpr.y = 18 * s;
        // Measured under the scale joint, so the rat lunges half as far, 0.85.
        b.pos.y = 1.7 * s;
        // The idle nod fades out as the walk comes in, while the bite's tilt works at any pace.
        t[head].hpr.y = 10 * std::sin(1.2 * now) * (1 - w) - 25 * s;
        t[head].hpr.x = 12 * std::sin(0.7 * now);
        t[tail].hpr.x = 18 * std::sin(2.2 * now);
        t[tail].hpr.y = wolf ? -25 : 10;
    };
}

}  // namespace creatures
