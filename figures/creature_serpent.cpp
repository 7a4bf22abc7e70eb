// Long-bodied creatures: the wyrm, the dragon, the sea serpent and the cobra. A row of tapering
// segments, each standing on the root on its own, so the motion can lay the body along any curve; a
// head with a forked tongue on the front one, and the dragon's wings and legs.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

#include "figures/creatures.h"

namespace creatures {

namespace {

struct Kind {
    // The number of body segments, the front one that carries the head included.
    int n;
    // The radius that the segments taper from; the spacing of the segments and all the measures of
    // the head follow from it too.
    double rad0;
    double height;
};

Kind kind_of(const std::string& kind) {
    if (kind == "wyrm") return {11, 0.42, 1.4};
    if (kind == "dragon") return {9, 0.5, 2.8};
    if (kind == "sea serpent") return {14, 0.4, 2.4};
    if (kind == "cobra") return {12, 0.3, 3.0};
    throw std::invalid_argument("no serpent of the kind " + kind);
}

constexpr double kDeg = 180.0 / M_PI;

}  // namespace

void serpent(Rig& r, const Colour& col, const Json& o) {
    // Throws when the options hold no kind, and kind_of below throws for a kind it does not list.
    const std::string kind = o.at("kind").get<std::string>();
    const Kind k = kind_of(kind);
    const int n = k.n;
    const double rad0 = k.rad0;
    // The spacing is the same all along, while each segment is 1.25 of its own radius long to
    // either side. Neighbours therefore overlap deeply behind the head and less and less toward
    // the thin tail.
    const double gap = rad0 * 1.15;
    const bool pale_belly = kind == "wyrm" || kind == "cobra";
    const Colour belly = pale_belly ? Colour{0.85, 0.8, 0.55} : shade(col, 1.45);
    const Colour eye = kind == "sea serpent" ? Colour{0.9, 1.0, 0.5} : Colour{1.0, 0.85, 0.2};

    std::vector<std::pair<size_t, double>> segs;
    for (int i = 0; i < n; ++i) {
        // The front segment is 5 percent thicker than the base radius. After it the body thins
        // slowly at first and faster later: for the wyrm, radius 0.42 and 11 segments, the last
        // one comes to about 0.18.
        const double rad = i == 0 ? rad0 * 1.05 : rad0 * (1.0 - 0.65 * std::pow(double(i) / n, 1.4));
        const Colour c = shade(col, i % 2 == 0 ? 0.88 : 1.12);
        // part() runs the fill before it returns, so capturing the loop's locals by reference
        // holds. The position given here is only a start; the animation writes a new one each
        // frame.
        const size_t j = r.part("seg" + std::to_string(i), -1, [&](props::Builder& b) {
            b.blob("plain", 0, 0, 0, rad, 1.25 * rad, rad, c,
                   {.rough = 0.04, .segs = 10, .rings = 6, .flat_bottom = false});
            b.box("plain", -0.55 * rad, 0.55 * rad, -0.4 * rad, 0.4 * rad, -1.02 * rad, -0.7 * rad, belly);
            if (kind == "wyrm" && i % 2 == 0)
                b.lathe("plain", 0, 0, 0.9 * rad, {{0.08, 0}, {0.0, 0.25}}, shade(col, 0.5), {.segs = 5});
            // The last two segments go without a fin.
            if (kind == "sea serpent" && i < n - 2)
                b.box("plain", -0.02, 0.02, -0.7 * rad, 0.7 * rad, 0.8 * rad, 1.5 * rad, {0.3, 0.7, 0.8});
        }, {0, -i * gap, rad});
        segs.emplace_back(j, rad);
    }

    const size_t head_j = segs[0].first;
    const double R = rad0;
    const size_t head = r.part("head", int(head_j), [&](props::Builder& b) {
        b.blob("plain", 0, 0.15 * R, 0, 1.15 * R, 1.7 * R, 0.9 * R, shade(col, 1.0),
               {.rough = 0.03, .segs = 10, .rings = 7, .flat_bottom = false});
        b.blob("plain", 0, 0.15 * R, -0.55 * R, 0.9 * R, 1.6 * R, 0.35 * R, shade(col, 1.35),
               {.rough = 0.02, .segs = 8, .rings = 4, .flat_bottom = false});
        glow_eyes(b, 0.15 * R + 1.2 * R, 0.15 * R, 0.55 * R, 0.16 * R, 0.28 * R, eye);
        b.box("plain", -0.8 * R, 0.8 * R, 1.55 * R, 1.62 * R, -0.35 * R, -0.2 * R, {0.6, 0.1, 0.12});
        for (int q = 0; q < 4; ++q)
            b.box("plain", (-0.6 + 0.4 * q) * R, (-0.5 + 0.4 * q) * R, 1.56 * R, 1.62 * R, -0.35 * R, -0.12 * R,
                  WHITE);
        if (kind == "dragon") {
            for (int s : {-1, 1})
                b.lathe("plain", 0.8 * R * s, -0.2 * R, 0.6 * R, {{0.25 * R, 0}, {0.15 * R, 0.5 * R}, {0, 1.2 * R}},
                        {0.85, 0.8, 0.65}, {.segs = 6});
            b.box("glow", -0.3 * R, 0.3 * R, 1.5 * R, 1.56 * R, -0.3 * R, -0.1 * R, {1.0, 0.55, 0.15, 0.9});
        }
        if (kind == "cobra") {
            b.blob("plain", 0, -0.9 * R, -0.4 * R, 1.9 * R, 0.22 * R, 1.7 * R, shade(col, 0.85),
                   {.rough = 0.02, .segs = 12, .rings = 8, .flat_bottom = false});
            b.box("plain", -0.6 * R, 0.6 * R, -0.66 * R, -0.62 * R, -1.3 * R, 0.1 * R, {0.15, 0.1, 0.05});
        }
    });
    // A joint of its own at the mouth, with the mesh starting at its y 0, so that scaling the
    // joint along y shoots the tongue out of the mouth and draws it back without moving its root.
    const size_t tongue = r.empty("tongue", int(head), {0, 1.7 * rad0, -0.3 * rad0});
    r.part("tonguepart", int(tongue), [](props::Builder& b) {
        const Colour red{0.8, 0.1, 0.15};
        b.box("plain", -0.015, 0.015, 0.0, 0.4, -0.01, 0.01, red);
        b.box("plain", -0.07, -0.02, 0.4, 0.55, -0.01, 0.01, red);
        b.box("plain", 0.02, 0.07, 0.4, 0.55, -0.01, 0.01, red);
    });

    if (kind == "dragon") {
        for (int s : {-1, 1}) {
            // The animation finds the wings by these names, so both places have to build them
            // alike.
            const size_t wj = r.empty("wing" + std::to_string(s), int(segs[2].first), {0.4 * s, 0, 0.3});
            // Mirrors the one wing mesh to the other side, so the fill below needs to describe
            // only the +x wing.
            if (s < 0) r.tree[wj].scale.x = -1;
            r.part("wingpart" + std::to_string(s), int(wj), [&](props::Builder& b) {
                b.poly("plain", {{0, 0.3, 0}, {2.4, 0.9, 0.2}, {3.2, -0.2, 0.1}, {2.3, -0.9, 0.1}, {1.2, -1.4, 0.05},
                                 {0, -0.8, 0}},
                       shade(col, 0.8), props::Vec3{1, 0, -1});
                b.box("plain", 0, 3.0, -0.06, 0.06, -0.05, 0.08, shade(col, 0.55));
                b.box("plain", 0.2, 2.3, -0.06, 0.06, -0.3, -0.18, shade(col, 0.6));
            });
        }
        // Each pair is a side and a segment: a front pair of legs on segment 1 and a hind pair on
        // segment 4. Hung on the segments, they follow the body's sway without any animation of
        // their own.
        for (const auto& [s, seg] : {std::pair{-1, 1}, std::pair{1, 1}, std::pair{-1, 4}, std::pair{1, 4}}) {
            r.part("leg" + std::to_string(s) + "_" + std::to_string(seg), int(segs[size_t(seg)].first),
                   [&](props::Builder& b) {
                       b.box("plain", -0.12, 0.12, -0.12, 0.12, -0.45, 0.1, shade(col, 0.8));
                       b.box("plain", -0.15, 0.15, -0.05, 0.25, -0.5, -0.4, {0.85, 0.8, 0.65});
                   },
                   {0.8 * rad0 * s, 0, -0.4 * rad0});
        }
    }

    r.height = k.height;
    Rig* rig = &r;
    // The wings beat faster while striking. Their phase runs on by the frame's step at the rate of the
    // moment: a rate multiplying the clock itself would throw the wings about whenever it changed.
    auto wing_phase = std::make_shared<std::optional<double>>();
    // The lambda is not mutable and std::function may copy it, so the beat lives behind a shared
    // pointer: it can be changed from inside, and copies share the one phase.
    r.anim = [rig, kind, n, rad0, gap, segs, head_j, tongue, wing_phase](double now, double dt) {
        std::vector<RigJoint>& t = rig->tree;
        const double s = std::sin(M_PI * rig->atk);
        for (int i = 0; i < n; ++i) {
            const double rad = segs[size_t(i)].second;
            // Fades the sway in from the head: 0 for the front segment, then 1/3 and 2/3, and 1
            // from the fourth on, so the head holds steady while the body winds.
            const double f = std::min(1.0, i / 3.0);
            // The last factor runs from 0.7 standing still to 1.3 at full walk.
            double x = rad0 * 0.9 * std::sin(2.2 * now - 0.75 * i) * f * (0.4 + 0.6 * rig->walk + 0.3);
            double y = -i * gap;
            double z = rad;
            if (kind == "dragon") {
                // Lifts the neck in steps: 0.6 for the front segment, then 0.4, 0.2 and nothing
                // from the fourth on.
                z = rad + 0.6 * std::max(0, 3 - i) / 3.0;
            } else if (kind == "sea serpent") {
                x = 0.25 * std::sin(1.1 * now - 0.6 * i);
                // The negative half of the wave is cut to 0 before the power, because a negative
                // number to a fractional power is not a number. Those segments stay at ground
                // level and the others rise as humps.
                z = rad + 1.1 * std::pow(std::max(0.0, std::sin(1.4 * now - 0.55 * i)), 1.2);
            } else if (kind == "cobra") {
                // The first six segments stand almost on top of each other as the raised hood; the
                // rest lie behind on the ground and keep the common sway in x. The front one
                // stands at 0.315 + 0.85 * 0.345 * 5, about 1.78.
                if (i < 6) {
                    x = 0.1 * std::sin(1.4 * now - 0.5 * i);
                    y = -0.15 * gap * i - 0.025 * std::sin(now + 0.5 * i);
                    z = rad + 0.85 * gap * (5 - i);
                } else {
                    y = -0.6 - (i - 6) * gap;
                }
            }
            // The share of the strike a segment takes: 1 at the front, 0.8 for the next, and 0
            // from the sixth on, so the tail stays put while the front lunges 1.8 forward.
            const double fall = std::max(0.0, 1.0 - i / 5.0);
            y += 1.8 * s * fall;
            if (kind == "cobra") {
                // The cobra also comes down and reaches further, 2.7 in all. At the peak its front
                // segment drops from 1.78 to about 0.18, just above the ground.
                z -= 1.6 * s * fall;
                y += 0.9 * s * fall;
            }
            t[segs[size_t(i)].first].pos = {x, y, z};
        }
        // Turns each segment toward the one ahead of it, using the positions just laid, so the
        // body reads as one curve. It stops at 1 because the front segment has none ahead; its
        // turn is set after the loop.
        for (int i = n - 1; i >= 1; --i) {
            const props::Vec3 p = t[segs[size_t(i)].first].pos;
            const props::Vec3 q = t[segs[size_t(i - 1)].first].pos;
            // Heading 0 looks along +y and grows toward -x, hence the minus sign.
            const double h = std::atan2(-(q.x - p.x), q.y - p.y) * kDeg;
            // The floor of 0.01 keeps a little level distance in the angle when two segments stand
            // straight above each other, as they nearly do in the cobra's neck.
            const double pitch = std::atan2(q.z - p.z, std::max(0.01, std::hypot(q.x - p.x, q.y - p.y))) * kDeg;
            t[segs[size_t(i)].first].hpr = {h, pitch, 0};
        }
        t[head_j].hpr = {0, -20 * s, 0};
        // Zero for half of each cycle, when the tongue rests at a fifth of its length. Squaring
        // makes the flick sharper, up to full length at its peak.
        const double flick = std::max(0.0, std::sin(7 * now));
        t[tongue].scale.y = 0.2 + 0.8 * flick * flick;
        if (kind == "dragon") {
            std::optional<double>& beat = *wing_phase;
            // The first frame takes its phase from the clock, later ones add to it. A step of 0.02
            // adds 0.06 at rest and 0.12 at the peak of a strike; a negative step adds nothing, so
            // the beat never runs backwards.
            beat = beat ? *beat + std::max(0.0, dt) * (3.0 + 3 * s) : now * 3.0;
            for (int side : {-1, 1}) rig->joint("wing" + std::to_string(side)).hpr.z = 18 - 30 * std::sin(*beat);
        }
    };
}

}  // namespace creatures
