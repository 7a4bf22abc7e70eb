// The floating eye, and the insectoids: the spider and the scorpion, slung low between jointed legs
// that walk in two alternating groups.
#include <cmath>

#include "figures/creatures.h"

namespace creatures {

namespace {

// Builds a name such as "hip-1_0"; the underscore keeps the side and the leg number apart.
std::string legged(const char* what, int side, int i) {
    return what + std::to_string(side) + "_" + std::to_string(i);
}

}  // namespace

void eye(Rig& r, const Colour& col, const Json&) {
    const size_t body = r.empty("body", -1, {0, 0, 1.9});
    r.part("eyeball", int(body), [&](props::Builder& b) {
        b.blob("plain", 0, 0, 0.0, 0.8, 0.8, 0.8, {0.93, 0.9, 0.95},
               {.rough = 0.0, .segs = 16, .rings = 10, .flat_bottom = false});
        for (int i = 0; i < 6; ++i) {
            // Six thin red marks in a ring, 60 degrees apart.
            const double a = 2 * M_PI * i / 6;
            b.box("plain", 0.5 * std::cos(a) - 0.02, 0.5 * std::cos(a) + 0.02, 0.5 * std::sin(a) - 0.02,
                  0.5 * std::sin(a) + 0.02, 0.35, 0.72, {0.75, 0.2, 0.3});
        }
        // Iris, pupil and glint are set further and further forward, at y 0.55, 0.8 and 0.88, so
        // each shows in front of the one before.
        b.blob("plain", 0, 0.55, 0.0, 0.42, 0.3, 0.42, col, {.rough = 0.0, .segs = 14, .rings = 8, .flat_bottom = false});
        b.blob("plain", 0, 0.8, 0.0, 0.2, 0.1, 0.2, BLACK, {.rough = 0.0, .segs = 10, .rings = 6, .flat_bottom = false});
        b.box("glow", -0.06, 0.06, 0.88, 0.9, 0.08, 0.2, {1, 1, 1, 0.9});
        for (int i = 0; i < 4; ++i)
            b.lathe("plain", -0.45 + 0.3 * i, -0.1, -1.1, {{0.03, 0}, {0.05, 0.5}, {0.08, 0.6}}, shade(col, 0.7),
                    {.segs = 5});
    });
    r.height = 2.8;
    Rig* rig = &r;
    r.anim = [rig, body](double now, double) {
        RigJoint& j = rig->tree[body];
        const double k = std::sin(M_PI * rig->atk);
        j.pos.z = 1.9 + 0.2 * std::sin(1.5 * now);
        j.hpr.z = 6 * std::sin(0.8 * now);
        j.hpr.y = 10 * std::sin(1.1 * now);
        j.pos.y = 1.0 * k;
        // The eye swells to 1.25 times its size at the middle of the blow, just as its forward
        // move peaks at 1.0.
        const double grow = 1 + 0.25 * k;
        j.scale = {grow, grow, grow};
    };
}

void insect(Rig& r, const Colour& col, const Json& o) {
    // Json::value throws on anything but an object, hence the test first. Asking for a Json back,
    // not an int, lets a value of the wrong kind reach the check below, which then falls back to
    // six legs.
    const Json legs_v = o.is_object() ? o.value("legs", Json(6)) : Json(6);
    const int n = legs_v.is_number() ? legs_v.get<int>() : 6;
    const Json tail_v = o.is_object() ? o.value("tail", Json(false)) : Json(false);
    const bool scorp = tail_v.is_boolean() && tail_v.get<bool>();
    const size_t body = r.empty("body", -1, {0, 0, 0.55});
    const Colour dark = shade(col, 0.65);

    r.part("torso", int(body), [&](props::Builder& b) {
        b.blob("plain", 0, 0.3, 0, 0.42, 0.55, 0.28, col, {.rough = 0.05, .segs = 10, .rings = 7, .flat_bottom = false});
        if (scorp) {
            // Three segments running back, each narrower and darker than the last. The third is
            // centred at y -0.95, where the tail joint is placed later.
            for (int k = 0; k < 3; ++k)
                b.blob("plain", 0, -0.35 - 0.3 * k, 0, 0.36 - 0.05 * k, 0.22, 0.2, shade(col, 1 - 0.08 * k),
                       {.rough = 0.03, .segs = 8, .rings = 5, .flat_bottom = false});
            for (int s : {-1, 1}) b.box("plain", 0.14 * s - 0.05, 0.14 * s + 0.05, 0.8, 0.84, 0.1, 0.2, BLACK);
            // Leaves the mesh function, not insect(): the scorpion skips the spider's abdomen,
            // eyes and fangs but still gets its legs.
            return;
        }
        b.blob("plain", 0, -0.6, 0.12, 0.6, 0.72, 0.52, col, {.rough = 0.04, .segs = 12, .rings = 8, .flat_bottom = false});
        b.box("plain", -0.1, 0.1, -0.9, -0.2, 0.62, 0.66, {0.7, 0.1, 0.1});
        for (int i = 0; i < 4; ++i)
            for (int s : {-1, 1}) {
                // The remainder picks the column and the halved index the row. On side 1, i = 3
                // gives c = 0.17 and h = 0.18, so each side has a two by two block of eyes.
                const double c = s * (0.08 + 0.09 * (i % 2));
                const double h = 0.08 + 0.1 * (i / 2);
                b.box("glow", c - 0.035, c + 0.035, 0.8, 0.84, h, h + 0.07, {1.0, 0.15, 0.1, 1.0});
            }
        for (int s : {-1, 1}) b.box("plain", 0.1 * s - 0.03, 0.1 * s + 0.03, 0.78, 1.0, -0.12, -0.05, dark);
    });

    // A leg's three joints as tree indexes, with the side and place along the body that decide its
    // timing.
    struct Hip {
        size_t hip, up, knee;
        int side, i;
    };
    std::vector<Hip> hips;
    // Halves the count, rounding down for negatives too: 7 gives 3 a side and -3 gives -2. Zero or
    // less makes no legs, as the loop below never runs.
    const int per = n >= 0 ? n / 2 : -((-n + 1) / 2);
    const double ln = scorp ? 0.4 : 0.62;
    for (int side : {-1, 1}) {
        for (int i = 0; i < per; ++i) {
            // Spreads the legs evenly from y 0.6 back to -0.3; three a side stand at 0.6, 0.15 and
            // -0.3. A single pair sits at 0.3, which also avoids dividing by zero.
            const double y = per > 1 ? 0.6 - i * (0.9 / std::max(1, per - 1)) : 0.3;
            const size_t hip = r.empty(legged("hip", side, i), int(body), {0.3 * side, y, 0.02});
            // Mirrors the whole leg on side -1, so the meshes, offsets and angles below the hip
            // are written once for both sides.
            if (side < 0) r.tree[hip].scale.x = -1;
            const size_t up = r.empty(legged("up", side, i), int(hip));
            r.part(legged("upper", side, i), int(up),
                   [&](props::Builder& b) { b.box("plain", 0, ln, -0.035, 0.035, -0.035, 0.035, dark); });
            // The knee sits at the far end of the upper leg, so it must use the same length as the
            // box above.
            const size_t knee = r.empty(legged("knee", side, i), int(up), {ln, 0, 0});
            r.part(legged("lower", side, i), int(knee),
                   [&](props::Builder& b) { b.box("plain", -0.03, 0.03, -0.03, 0.03, -1.35 * ln, 0, shade(col, 0.8)); });
            // The resting lift. The animation writes this angle afresh from its own -42, so the
            // two must agree; the knee's angle below is left alone after this.
            r.tree[up].hpr.z = -42;
            r.tree[knee].hpr.z = 10;
            hips.push_back({hip, up, knee, side, i});
        }
    }

    // Empty for the spider, so the animation can tell that there is no tail to move.
    std::optional<size_t> tail;
    std::vector<std::pair<size_t, int>> arms;
    if (scorp) {
        tail = r.empty("tail", int(body), {0, -0.95, 0.1});
        // Pairs of y and z: the tail goes back to -0.38 as it climbs, then curls forward to -0.05
        // at height 1.2, which brings the sting over the back.
        const double pts[5][2] = {{0.0, 0.0}, {-0.28, 0.25}, {-0.38, 0.6}, {-0.3, 0.95}, {-0.05, 1.2}};
        r.part("tailpart", int(*tail), [&](props::Builder& b) {
            for (int k = 0; k < 5; ++k)
                b.blob("plain", 0, pts[k][0], pts[k][1], 0.2 - 0.012 * k, 0.2, 0.24, shade(col, 1 + 0.04 * k),
                       {.rough = 0.03, .segs = 8, .rings = 5, .flat_bottom = false});
            b.lathe("plain", 0, pts[4][0] + 0.08, pts[4][1] - 0.05, {{0.09, 0}, {0.06, 0.12}, {0.0, 0.3}},
                    {0.15, 0.12, 0.1}, {.segs = 6});
        });
        for (int side : {-1, 1}) {
            const size_t arm = r.empty("arm" + std::to_string(side), int(body), {0.32 * side, 0.65, 0.0});
            r.part("claw" + std::to_string(side), int(arm), [&](props::Builder& b) {
                b.box("plain", 0, 0.5 * side, -0.05, 0.4, -0.05, 0.05, col);
                b.blob("plain", 0.55 * side, 0.5, 0, 0.2, 0.3, 0.12, shade(col, 1.15),
                       {.rough = 0.04, .segs = 8, .rings = 5, .flat_bottom = false});
                b.box("plain", 0.5 * side, 0.6 * side, 0.62, 0.9, -0.04, 0.04, dark);
            });
            arms.emplace_back(arm, side);
        }
    }

    r.height = 1.3;
    Rig* rig = &r;
    // The leg and arm lists are copied because the locals end with this call; the rig is reached
    // by pointer and must not move.
    r.anim = [rig, body, hips, tail, arms](double now, double) {
        std::vector<RigJoint>& t = rig->tree;
        const double w = rig->walk;
        const double s = std::sin(M_PI * rig->atk);
        for (const Hip& h : hips) {
            const int b = h.side > 0 ? 1 : 0;
            // Neighbouring legs, and legs facing each other, run half a cycle apart. With six
            // legs, numbers 0 and 2 on side 1 move with number 1 on side -1, and the other three
            // alternate with them.
            const double ph = 1.4 * rig->phase + ((h.i + b) % 2 == 1 ? 0.0 : M_PI);
            t[h.hip].hpr.x = 14 * std::sin(ph) * w + 6 * std::sin(2 * now + 1.3 * h.i + h.side);
            // The leg lifts from -42 towards -54 during one half of its cycle and holds at -42 for
            // the other half.
            t[h.up].hpr.z = -42 - 12 * std::max(0.0, std::sin(ph)) * w;
        }
        RigJoint& bj = t[body];
        bj.pos.z = 0.55 + 0.02 * std::sin(2.3 * now);
        bj.hpr.y = -12 * s;
        bj.pos.y = 1.6 * s;
        // The tail whips over by 70 at the moment the body reaches furthest forward.
        if (tail) t[*tail].hpr.y = -70 * s + 6 * std::sin(1.6 * now);
        // Multiplying by the side turns the claws opposite ways: at mid-blow, idle sway aside,
        // side 1 is at -18 and side -1 at 18.
        for (const auto& [arm, side] : arms) t[arm].hpr.x = side * (-18 * s + 6 * std::sin(2 * now + side));
    };
}

}  // namespace creatures
