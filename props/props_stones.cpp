// Rocks, bushes and pots; plinths and statues; the shattered statue and temple columns.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "base/pyrules.h"
#include "props/props.h"

namespace props {

namespace {

// Assembles stone props and bushes from boxes, lathes and blobs, with sizes, places and tints
// drawn from a random stream. plinth and statue also read optional settings from b.extra, through
// setting and colour_of, which change their stone, their state or what they hold. The order of
// draws is part of each result, so a new draw belongs at the end of a maker if the rest is to stay
// as it is.
constexpr double STONES_PI = std::numbers::pi;

// A colour of three or four channels as the world data writes it.
Colour colour_of(const Json& v) {
    if (!v.is_array() || v.size() < 3) throw std::invalid_argument("a colour needs three channels: " + v.dump());
    return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), v.size() > 3 ? v[3].get<double>() : 1.0};
}

// Gives null for a missing key and also for a value that py::truthy rejects, so callers need one
// test. The pointer leads into b.extra and lasts only while that entry does.
const Json* setting(const Builder& b, const char* key) {
    if (!b.extra.is_object()) return nullptr;
    auto it = b.extra.find(key);
    if (it == b.extra.end() || !py::truthy(*it)) return nullptr;
    return &*it;
}

bool contains(const std::string& text, std::string_view word) { return text.find(word) != std::string::npos; }

}  // namespace

// A rock as wide as the smaller side allows and as tall as asked, its bumps and all, but never taller
// than one and a half times its half-width (a heap, not a pillar); with no height asked, a low stone.
void rock(Builder& b, double w, double d, double h, const std::string&) {
    constexpr double ROUGH = 0.25;
    const double r = std::min({w, d, 1.6}) * 0.5;
    // blob can push a point out by up to 1 + ROUGH, so the height is divided by that first. For w
    // = 2, d = 1.2, h = 1: r = 0.6, the limit is 0.9, and 1 / 1.25 = 0.8 is used, which bumps up
    // to 1 at most.
    const double tall = h > 0 ? std::min(h / (1 + ROUGH), 1.5 * r) : 0.75 * r;
    b.blob("stone", 0, 0, 0, 1.05 * r, 0.9 * r, tall, vary({0.48, 0.45, 0.42}, b.rng, 0.05), {.rough = ROUGH});
    if (b.rng.random() < 0.6)
        b.blob("stone", 0.6 * r, -0.4 * r, 0, 0.45 * r, 0.4 * r, 0.35 * r, vary({0.44, 0.42, 0.4}, b.rng, 0.05),
               {.rough = 0.3});
}

void bush(Builder& b, double w, double d, double, const std::string&) {
    const double r = std::min({w, d, 1.6}) * 0.45;
    for (int i = 0; i < 5; ++i) {
        // Each draw has its own statement because C++ does not fix the order in which function
        // arguments are worked out.
        const double cx = b.rng.uniform(-0.5 * r, 0.5 * r);
        const double cy = b.rng.uniform(-0.5 * r, 0.5 * r);
        const double s = b.rng.uniform(0.55, 0.8) * r;
        const Colour leaf = vary({0.16, 0.3, 0.13}, b.rng, 0.05);
        b.blob("plain", cx, cy, 0.8 * s, s, s, 0.9 * s, leaf, {.rough = 0.35, .segs = 10, .rings = 7});
    }
}

void pot(Builder& b, double, double, double, const std::string& name) {
    const std::string low = py::lower(name);
    const Colour body = contains(low, "clay") || contains(low, "pot") ? Colour{0.62, 0.36, 0.22} : Colour{0.86, 0.84, 0.8};
    const Colour band{0.16, 0.24, 0.52};
    b.lathe("plain", 0, 0, 0,
            {{0.16, 0}, {0.24, 0.1}, {0.34, 0.35}, {0.33, 0.55}, {0.2, 0.82}, {0.13, 0.95}, {0.17, 1.08}, {0.15, 1.1}},
            body, {.segs = 18, .cap = false});
    b.lathe("plain", 0, 0, 0.3, {{0.335, 0}, {0.345, 0.04}, {0.338, 0.08}}, band, {.segs = 18, .cap = false});
    b.lathe("plain", 0, 0, 0.62, {{0.305, 0}, {0.3, 0.04}}, band, {.segs = 18, .cap = false});
    b.lathe("plain", 0, 0, 0.94, {{0.0, 0}, {0.12, 0.0}}, {0.05, 0.04, 0.04}, {.segs = 12});
}

void plinth(Builder& b, double w, double d, double, const std::string&) {
    std::string name = "stone";
    Colour col = STONE;
    if (const Json* m = setting(b, "material")) {
        // A setting of any other shape throws before anything is drawn.
        if (!m->is_array() || m->size() != 2) throw std::invalid_argument("a plinth material is [name, colour]: " + m->dump());
        name = (*m)[0].get<std::string>();
        col = colour_of((*m)[1]);
    }
    static const char* const polished[] = {"black marble", "white marble", "marble", "obsidian",
                                           "onyx",         "jade",         "alabaster"};
    // The name must match a whole entry, case included. The flag picks the part and also allows
    // the lift below, where a channel of 0.1 becomes 0.34.
    const bool marble = std::find(std::begin(polished), std::end(polished), name) != std::end(polished);
    const std::string M = marble ? "marble" : "stone";
    // Dark polished stone is lifted, or it would read as a black hole in a dim room.
    if (marble && col.r + col.g + col.b < 0.6)
        col = {std::min(1.0, 2.2 * col.r + 0.12), std::min(1.0, 2.2 * col.g + 0.12), std::min(1.0, 2.2 * col.b + 0.12)};
    auto& rng = b.rng;
    const Json* state = setting(b, "state");
    if (state && state->is_string() && state->get<std::string>() == "destroyed") {
        // The rubble goes into the stone part even for polished material; only the leftover block
        // below uses M. The return then skips the whole plinth.
        for (int i = 0; i < 9; ++i) {
            const double t = rng.uniform(0.12, 0.3);
            const double x = rng.uniform(-0.45, 0.45);
            const double y = rng.uniform(-0.45, 0.45);
            const Colour c = vary(col, rng, 0.04);
            b.blob("stone", x, y, 0.3 * t, 1.2 * t, t, 0.7 * t, c, {.rough = 0.35, .segs = 8, .rings = 5});
        }
        b.box(M, -0.3, 0.25, -0.25, 0.3, 0, 0.35, vary(col, rng, 0.03));
        return;
    }
    const double s = 0.9 * std::min({w, d, 1.0});
    b.box(M, -s / 2, s / 2, -s / 2, s / 2, 0, 0.12, vary(col, rng, 0.02), {.uv = 0.5});
    // Each inset is taken from the half-width, so s has to stay above 0.12 for this step to have
    // any width.
    const double u = s / 2 - 0.06;
    b.box(M, -u, u, -u, u, 0.12, 0.24, vary(col, rng, 0.02), {.uv = 0.5});
    // The shaft starts on the step at 0.24 and ends at 0.24 + 1.02 = 1.26, exactly where the top
    // slab begins; change these heights together.
    b.lathe(M, 0, 0, 0.24, {{0.24, 0}, {0.2, 0.06}, {0.17, 0.12}, {0.16, 0.9}, {0.18, 0.96}, {0.24, 1.02}}, col,
            {.segs = 14});
    const double t = s / 2 - 0.04;
    b.box(M, -t, t, -t, t, 1.26, 1.42, vary(col, rng, 0.02), {.uv = 0.5});
}

void statue(Builder& b, double, double, double, const std::string& name) {
    const std::string low = py::lower(name);
    Colour col = contains(low, "marble") ? MARBLE : STONE;
    // Muted tints of the stone itself, not the bright gem colours; the last word that matches wins.
    const std::pair<const char*, Colour> tints[] = {
        {"emerald", {0.3, 0.62, 0.4}}, {"ruby", {0.66, 0.22, 0.24}}, {"sapphire", {0.26, 0.36, 0.7}}};
    for (const auto& [word, tint] : tints)
        if (contains(low, word)) col = tint;
    auto& rng = b.rng;
    b.box("stone", -0.55, 0.55, -0.55, 0.55, 0, 0.5, vary(col, rng, 0.03), {.uv = 0.5});
    b.box("stone", -0.62, 0.62, -0.62, 0.62, 0, 0.1, vary(col, rng, 0.03), {.uv = 0.5});
    b.lathe("stone", 0, 0, 0.5,
            {{0.42, 0}, {0.4, 0.2}, {0.32, 0.9}, {0.27, 1.5}, {0.3, 1.85}, {0.24, 2.05}, {0.14, 2.2}}, col);
    // The body ends at 2.7 and the head reaches down to about 2.58, so the neck is hidden inside
    // it. Turning flat_bottom off keeps the chin round.
    b.blob("stone", 0, -0.03, 2.82, 0.2, 0.22, 0.24, col, {.rough = 0.06, .flat_bottom = false});
    b.blob("stone", 0, -0.12, 2.75, 0.12, 0.08, 0.14, vary(col, rng, 0.15),
           {.rough = 0.02, .segs = 10, .rings = 6, .flat_bottom = false});
    for (const double x : {-0.18, 0.18})
        b.blob("stone", x, -0.2, 1.95, 0.12, 0.16, 0.38, col, {.rough = 0.05, .segs = 8, .rings = 6, .flat_bottom = false});
    b.blob("stone", 0, -0.32, 1.7, 0.14, 0.08, 0.12, col, {.rough = 0.1, .segs = 8, .rings = 5, .flat_bottom = false});
    // The stone sits just in front of the hands at y = -0.42. A holding value that is not a colour
    // array throws here, after the statue has been added.
    if (const Json* held = setting(b, "holding")) gem(b, 0, -0.42, 1.82, 0.11, colour_of(*held));
}

void shattered_statue(Builder& b, double, double, double, const std::string&) {
    auto& rng = b.rng;
    b.box("stone", -0.6, 0.6, -0.6, 0.6, 0, 0.45, vary(STONE, rng, 0.03), {.uv = 0.5});
    b.box("stone", -0.68, 0.68, -0.68, 0.68, 0, 0.1, vary(STONE, rng, 0.03), {.uv = 0.5});
    for (int i = 0; i < 5; ++i) {
        // The ranges keep every mark on the block's front: x ends at 0.4 + 0.2 = 0.6 at most, the
        // block's edge, and z stays between the base's top at 0.1 and the block's at 0.45.
        const double x0 = rng.uniform(-0.5, 0.4);
        const double z0 = rng.uniform(0.12, 0.38);
        const double length = rng.uniform(0.08, 0.2);
        b.box("plain", x0, x0 + length, -0.61, -0.6, z0, z0 + 0.02, {0.25, 0.23, 0.22});
    }
    b.lathe("plain", 0, 0, 0.45, {{0.42, 0}, {0.4, 0.18}, {0.36, 0.42}}, AMETHYST, {.segs = 10});
    for (int i = 0; i < 7; ++i) {
        const double a = 2 * STONES_PI * i / 7;
        const double h = rng.uniform(0.1, 0.45);
        const Colour c = vary(AMETHYST, rng, 0.05);
        const double cx = 0.28 * std::cos(a), cy = 0.28 * std::sin(a);
        // The shards start at 0.85, a little below the stump's top at 0.87, so no gap shows under
        // them.
        b.box("plain", cx - 0.08, cx + 0.08, cy - 0.08, cy + 0.08, 0.85, 0.85 + h, c);
    }
    for (const double x : {-0.14, 0.14})
        b.blob("plain", x, -0.4, 0.45, 0.1, 0.16, 0.07, AMETHYST, {.rough = 0.1, .segs = 8, .rings = 4});
    for (int i = 0; i < 14; ++i) {
        // 6.28 is just short of a full turn, so the pieces can land on every side of the block.
        const double a = rng.uniform(0, 6.28);
        const double r = rng.uniform(0.75, 1.6);
        const double t = rng.uniform(0.06, 0.2);
        const Colour c = vary(AMETHYST, rng, 0.06);
        b.blob("plain", r * std::cos(a), r * std::sin(a), 0.0, 1.4 * t, t, 0.8 * t, c, {.rough = 0.4, .segs = 6, .rings = 4});
    }
    for (int i = 0; i < 6; ++i) {
        const double a = rng.uniform(0, 6.28);
        const double r = rng.uniform(0.5, 1.3);
        const double size = rng.uniform(0.04, 0.07);
        gem(b, r * std::cos(a), r * std::sin(a), 0.05, size, {0.75, 0.5, 1.0});
    }
    // The y scale of 2.4 stretches the 0.3 radius to 0.72, which turns a round drum into a long
    // piece lying on the ground.
    b.lathe("plain", -1.0, 0.9, 0.0, {{0.0, 0}, {0.3, 0.02}, {0.28, 0.25}, {0.0, 0.27}}, AMETHYST,
            {.segs = 9, .sx = 1.0, .sy = 2.4});
    b.blob("plain", 1.0, -0.7, 0.0, 0.24, 0.26, 0.22, AMETHYST, {.rough = 0.08, .segs = 10, .rings = 7});
    // The face chiselled away: grooves across the upturned head.
    for (int i = 0; i < 4; ++i) {
        // The grooves run from x = 0.88 to 1.12, evenly about the head's centre at 1.0.
        const double u = 0.88 + 0.07 * i;
        b.box("plain", u, u + 0.03, -0.86, -0.56, 0.2, 0.235, {0.18, 0.1, 0.26});
    }
}

void column(Builder& b, double x, double y, double H, pyrandom::PyRandom& rng, bool broken, bool fallen) {
    const Colour c = vary({0.6, 0.56, 0.5}, rng, 0.04);
    // fallen is tested first, so it wins over broken. The three drums lie in a line at 0, 0.95 and
    // 1.9 from the given spot, in a random direction.
    if (fallen) {
        const double a = rng.uniform(0, 3.14);
        for (int i = 0; i < 3; ++i) {
            const Colour drum = vary(c, rng, 0.03);
            b.lathe("stone", x + 0.95 * i * std::cos(a), y + 0.95 * i * std::sin(a), 0.0,
                    {{0.0, 0}, {0.3, 0.02}, {0.3, 0.6}, {0.0, 0.62}}, drum, {.segs = 10});
        }
        return;
    }
    b.box("stone", x - 0.45, x + 0.45, y - 0.45, y + 0.45, 0, 0.25, c, {.uv = 0.5});
    // For H = 3 a whole column tops out at 2.65 and a broken one between 0.9 and 1.8. The lower
    // bound matters: the shaft's third point is at top - 0.6, which must stay above the second at
    // 0.12.
    const double top = broken ? rng.uniform(0.9, 0.6 * H) : H - 0.35;
    // Heights count from 0.25, so the shaft ends at top - 0.2, where the capital or the broken
    // stubs begin.
    b.lathe("stone", x, y, 0.25, {{0.36, 0}, {0.3, 0.12}, {0.28, top - 0.6}, {0.3, top - 0.45}}, c, {.segs = 12});
    if (!broken) {
        b.box("stone", x - 0.45, x + 0.45, y - 0.45, y + 0.45, top - 0.2, top, c, {.uv = 0.5});
        return;
    }
    for (int i = 0; i < 5; ++i) {
        const double a = 2 * STONES_PI * i / 5;
        const double cx = x + 0.2 * std::cos(a), cy = y + 0.2 * std::sin(a);
        b.box("stone", cx - 0.06, cx + 0.06, cy - 0.06, cy + 0.06, top - 0.2, top - 0.2 + rng.uniform(0.05, 0.25), c);
    }
    for (int i = 0; i < 3; ++i) {
        // The places come from the rng passed in, but blob takes its bumps from the builder's own
        // stream, so both affect the rubble.
        const double cx = x + rng.uniform(-0.9, 0.9);
        const double cy = y + rng.uniform(-0.9, 0.9);
        b.blob("stone", cx, cy, 0, 0.2, 0.18, 0.14, c, {.rough = 0.3, .segs = 7, .rings = 4});
    }
}

}  // namespace props
