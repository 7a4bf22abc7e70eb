// The tall-case clock, the vault door, the signpost and the telephone table. None of them draws a
// random number: the seed changes nothing.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "props/props.h"

namespace props {

namespace {
// Builds four props out of boxes and lathes, mostly at fixed sizes, with their fronts towards -y.
// Only the clock looks at the height it is given and only the safe at the width and depth; the
// signpost and the telephone table ignore all three. Thin details are placed slightly in front of
// the surface behind them so that they stay visible.
constexpr double FURNITURE_PI = std::numbers::pi;
}

void clock(Builder& b, double, double, double H, const std::string&) {
    // The clock stops 0.5 below H and at 3.1 at most: H = 3 gives h = 2.5 and a dial centre at
    // 2.02. The trunk's dark window runs from 0.9 to h - 1.1, so it has a height only while H is
    // above 2.5.
    const double h = std::min(3.1, H - 0.5), fz = h - 0.48;
    b.box("wood", -0.42, 0.42, -0.28, 0.28, 0, 0.6, MAHOGANY);
    b.box("wood", -0.46, 0.46, -0.31, 0.31, 0, 0.08, EBONY);
    b.box("wood", -0.32, 0.32, -0.22, 0.22, 0.6, h - 0.85, MAHOGANY);
    b.box("plain", -0.18, 0.18, -0.225, -0.22, 0.9, h - 1.1, {0.1, 0.08, 0.07});
    b.lathe("plain", 0, -0.23, h - 1.5, {{0.0, 0}, {0.09, 0.0}}, BRASS, {.segs = 12});
    b.box("plain", -0.012, 0.012, -0.235, -0.225, h - 1.5, h - 1.12, BRASS);
    b.box("wood", -0.42, 0.42, -0.3, 0.3, h - 0.85, h - 0.1, MAHOGANY);
    b.box("wood", -0.48, 0.48, -0.34, 0.34, h - 0.12, h, EBONY);
    // The dial: a fan in the plane just in front of the hood, facing the viewer.
    Part& paper = b.part("paper");
    // A radius of 0.27 about fz spans h - 0.75 to h - 0.21, which stays within the hood.
    const uint32_t centre = paper.vert({0, -0.31, fz}, {0, -1, 0}, PAPER, {0.5, 0.5});
    std::array<uint32_t, 21> rim;
    for (int j = 0; j <= 20; ++j) {
        const double a = 2 * FURNITURE_PI * j / 20;
        rim[size_t(j)] = paper.vert({0.27 * std::cos(a), -0.31, fz + 0.27 * std::sin(a)}, {0, -1, 0}, PAPER,
                                    {0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a)});
    }
    for (size_t j = 0; j < 20; ++j) paper.tri(centre, rim[j + 1], rim[j]);
    // Fixed hands: the clock always shows three o'clock.
    b.box("plain", -0.012, 0.012, -0.32, -0.315, fz, fz + 0.2, EBONY);
    b.box("plain", 0, 0.15, -0.32, -0.315, fz - 0.012, fz + 0.012, EBONY);
    b.lathe("plain", 0, 0, h, {{0.06, 0}, {0.03, 0.1}, {0.05, 0.16}, {0.0, 0.26}}, BRASS, {.segs = 10});
}

void safe(Builder& b, double w, double d, double, const std::string&) {
    // The back of the prop is the wall the door is set in.
    const double w2 = std::min(w, 2.4), y = d / 2 - 0.12;
    b.box("metal", -(w2 / 2 + 0.1), w2 / 2 + 0.1, y, d / 2, 0.3, 2.8, {0.5, 0.5, 0.55});
    b.box("metal", -w2 / 2, w2 / 2, y - 0.08, y, 0.4, 2.7, {0.62, 0.62, 0.66});
    b.lathe("plain", 0, y - 0.08, 1.4, {{0.0, 0}, {0.22, 0}}, {0.2, 0.2, 0.22}, {.segs = 18});
    for (int j = 0; j < 12; ++j) {
        const double a = 2 * FURNITURE_PI * j / 12;
        const double cx = 0.26 * std::cos(a), cz = 1.4 + 0.26 * std::sin(a);
        b.box("plain", cx - 0.01, cx + 0.01, y - 0.1, y - 0.08, cz - 0.01, cz + 0.01, BRASS);
    }
    // The handle's x is fixed, so it lies on the door only when w2 is at least 1.1.
    b.box("plain", 0.45, 0.55, y - 0.25, y - 0.08, 1.0, 1.8, IRON);
}

void sign(Builder& b, double, double, double, const std::string&) {
    b.box("wood", -0.06, 0.06, -0.06, 0.06, 0, 1.9, WALNUT);
    b.box("wood", -0.55, 0.55, -0.1, -0.06, 1.2, 1.8, OAK);
    b.box("paper", -0.47, 0.47, -0.11, -0.1, 1.27, 1.73, PAPER);
}

void phone(Builder& b, double, double, double, const std::string&) {
    b.lathe("wood", 0, 0, 0, {{0.25, 0}, {0.06, 0.08}, {0.05, 0.85}, {0.38, 0.88}, {0.38, 0.93}}, MAHOGANY);
    b.box("plain", -0.14, 0.14, -0.1, 0.1, 0.93, 1.05, EBONY);
    b.lathe("plain", 0, -0.03, 1.05, {{0.0, 0}, {0.06, 0.0}}, {0.7, 0.7, 0.66}, {.segs = 12});
    b.box("plain", -0.16, 0.16, 0.0, 0.06, 1.08, 1.12, EBONY);
    // The two posts stand at y = 0.03, the middle of the receiver's depth, and rise to its top at
    // 1.12.
    for (const double x : {-0.16, 0.16})
        b.lathe("plain", x, 0.03, 1.05, {{0.035, 0}, {0.035, 0.07}}, EBONY, {.segs = 8});
}

}  // namespace props
