// The fixture prop frame (make, flame clusters, registration) and the makers of the fixtures that
// burn, tell the time or stand in stone: fireplace, campfire, torch, candle, lantern, chandelier,
// sundial, lever, pressure plate, tombstone, statue and fountain.
#include "props/fixture_props.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "props/sky_model.h"

namespace fixture_props {

using namespace props;

// Makers build with the front at -y, so "s" needs no turn. Turning (0, -1) by 90 degrees
// counter-clockwise gives (1, 0), hence east at 90. The transparent std::less<> lets a string_view
// be looked up without building a string.
const std::map<std::string, double, std::less<>> HEADING = {{"s", 0.0}, {"e", 90.0}, {"n", 180.0}, {"w", -90.0}};

// Has to run before make is called, since make finds a maker by the name given here. Several of
// the makers are defined outside this source but share the same signature.
void register_fixtures() {
    register_fixture("piano", piano);
    register_fixture("drums", drums);
    register_fixture("fireplace", fireplace);
    register_fixture("campfire", campfire);
    register_fixture("fountain", fountain);
    register_fixture("statue", statue);
    register_fixture("table", table);
    register_fixture("bed", bed);
    register_fixture("counter", counter);
    register_fixture("bar", bar);
    register_fixture("rug", rug);
    register_fixture("tombstone", tombstone);
    register_fixture("sundial", sundial);
    register_fixture("lever", lever);
    register_fixture("plate", plate);
    register_fixture("chandelier", chandelier);
    register_fixture("lantern", lantern);
    register_fixture("torch", torch);
    register_fixture("candle", candle);
    register_fixture("throne", throne);
    register_fixture("cushions", cushions);
    register_fixture("stage", stage);
    register_fixture("seating", seating);
}

// The returned builders are already filled. Settings go in before the maker runs because makers
// read them while building: fireplace looks at season, lantern at flame_colour. The colour goes to
// the prop builder alone, while season, flame colour, glow and extra go to both.
std::pair<Builder, Builder> make(std::string_view kind, double w, double d, int64_t seed,
                                 std::optional<std::string> colour, std::optional<Colour> flame, double glow,
                                 const Json& extra, std::optional<std::string> season) {
    const FixtureMaker* maker = tables().fixture_makers.find(kind);
    if (!maker) throw std::out_of_range("no fixture maker for '" + std::string(kind) + "'");
    std::pair<Builder, Builder> out{Builder(seed), Builder(seed + 1)};
    // The bindings are references into out, so whatever the maker adds lands in the pair that is
    // returned.
    auto& [b, fl] = out;
    b.colour = colour;
    // Anything that is not an object, including the default null, becomes an empty object, so a
    // maker can look up keys in extra without testing its type first.
    b.extra = extra.is_object() && !extra.empty() ? extra : Json::object();
    fl.extra = b.extra;
    for (Builder* x : {&b, &fl}) {
        x->season = season;
        x->dynamic_flames = true;
        x->flame_colour = flame;
        x->flame_scale = glow;
    }
    (*maker)(b, w, d, fl);
    return out;
}

void flames(Builder& b, double x, double y, double z, int n, double size, double spread) {
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / std::max(n, 1);
        const double fx = i == 0 ? x : x + spread * std::cos(a), fy = i == 0 ? y : y + spread * std::sin(a);
        props::flame(b, fx, fy, z + 0.02 * i, size * (1 - 0.15 * i));
    }
}

// A fourth channel is not carried over to the result. Doubling 0.6 gives 1.0 rather than 1.2, and
// a negative k gives black.
Colour shade(const Colour& c, double k) {
    auto ch = [k](double v) { return std::max(0.0, std::min(1.0, v * k)); };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

// Forwards to the sky model, so the hour marks that sundial draws follow the same sun path as the
// sky.
Vec3 sun_dir(double hour, double rise, double set) { return sky::sun_dir(hour, rise, set); }

namespace {
// Draws on the builder's own rng, so a seed gives the same shades again. Adding, dropping or
// reordering calls changes the shades of whatever is drawn after them.
Colour fixture_jitter(Builder& b, const Colour& c) { return vary(c, b.rng, 0.03); }
}  // namespace

// ---- Fireplace

void fireplace(Builder& b, double w, double d, Builder& fl) {
    // The back of the hearth is at y = hd and depths are measured forward from there, so a deeper
    // rectangle gains floor slab in front, not a deeper chimney. The minimum depth of 0.7 keeps
    // the mantel and its decorations above the slab: the cuffs reach forward to hd - 0.665, the
    // slab to hd - 0.7.
    const double W = std::max(w, 1.2), D = std::max(d, 0.7), hd = D / 2;
    // The posts and chimney share this one shade, while the slab and mantel draw their own and
    // stand out slightly.
    const Colour stone = fixture_jitter(b, STONE_COL);
    b.box("stone", -W / 2, W / 2, -D / 2, D / 2, 0, 0.1, fixture_jitter(b, STONE_COL), {.uv = 0.5});
    b.box("stone", -W / 2, -W / 2 + 0.3, hd - 0.55, hd, 0.1, 1.5, stone, {.uv = 0.5});
    b.box("stone", W / 2 - 0.3, W / 2, hd - 0.55, hd, 0.1, 1.5, stone, {.uv = 0.5});
    b.box("stone", -W / 2, W / 2, hd - 0.6, hd, 1.5, 1.7, fixture_jitter(b, STONE_COL), {.uv = 0.5});
    b.box("stone", -W / 2 + 0.2, W / 2 - 0.2, hd - 0.35, hd, 1.7, 3.0, stone, {.uv = 0.5});
    b.box("plain", -W / 2 + 0.3, W / 2 - 0.3, hd - 0.05, hd, 0.1, 1.5, {0.05, 0.04, 0.04});
    for (int i = 0; i < 3; ++i) {
        const double cx = -0.25 + 0.25 * i;
        b.box("wood", cx - 0.07, cx + 0.07, hd - 0.45, hd - 0.12, 0.12, 0.27, fixture_jitter(b, WALNUT));
    }
    // A low iron plate just ahead of the logs, whose fronts are at hd - 0.45. It stops at 0.6, so
    // the flames show above it.
    b.box("plain", -W / 2 + 0.3, W / 2 - 0.3, hd - 0.5, hd - 0.46, 0.12, 0.6, IRON);
    // The cluster sits about midway along the logs' depth and starts at 0.22, below their tops at
    // 0.27, which leaves no gap between wood and fire.
    flames(fl, 0.0, hd - 0.28, 0.22, 3, 3.2, 0.14);

    // No season becomes an empty string, which matches neither branch and leaves the fireplace
    // plain.
    const std::string season = b.season.value_or("");
    if (season == "christmas") {
        const Colour red{0.78, 0.07, 0.1}, green{0.12, 0.45, 0.2}, white{0.95, 0.95, 0.97};
        const Colour stocking[4] = {red, green, white, red};
        // Stockings are centred in n equal shares of W - 0.5. For W = 2, four hang at x = -0.5625,
        // -0.1875, 0.1875 and 0.5625; for W = 1.5, three hang at about -0.33, 0 and 0.33.
        const int n = W >= 1.8 ? 4 : 3;
        const double y = hd - 0.63;
        for (int i = 0; i < n; ++i) {
            const double x = (-0.5 + (i + 0.5) / n) * (W - 0.5);
            const Colour& c = stocking[i % 4];
            b.box("plain", x - 0.045, x + 0.045, y - 0.03, y, 1.12, 1.5, c);
            b.box("plain", x - 0.045, x + 0.095, y - 0.03, y, 1.08, 1.16, c);
            // The cuff is a little wider and deeper than the leg, so it wraps the leg's top
            // instead of sharing a face with it.
            b.box("plain", x - 0.055, x + 0.055, y - 0.035, y + 0.005, 1.46, 1.54, {0.97, 0.97, 0.98});
            b.box("plain", x - 0.015, x + 0.015, y - 0.032, y, 1.54, 1.58, {0.9, 0.75, 0.2});
        }
        // Fourteen pieces span thirteen gaps, so the first and last sit 0.1 in from the mantel's
        // ends. Each is 0.14 wide, which leaves no gap up to a W of about 2.02. The top edge dips
        // from 1.78 at the ends to about 1.74 in the middle.
        for (int i = 0; i < 14; ++i) {
            const double x = -W / 2 + 0.1 + i * (W - 0.2) / 13;
            // 3.14 rather than pi: the sag is drawn as it always was.
            b.box("plain", x - 0.07, x + 0.07, hd - 0.64, hd - 0.52, 1.7, 1.78 - 0.04 * std::sin(3.14 * i / 13),
                  {0.08, 0.32, 0.15});
        }
        b.box("plain", -0.04, 0.04, hd - 0.37, hd - 0.33, 2.2, 2.28, red);
        // Wreath centres lie about 0.105 apart along the circle and the boxes are 0.12 wide, so
        // the ring closes. Their depth straddles the chimney's front at hd - 0.35, leaving 0.03
        // standing out.
        for (int i = 0; i < 18; ++i) {
            const double a = 2 * M_PI * i / 18, x = 0.3 * std::cos(a), z = 2.25 + 0.3 * std::sin(a);
            b.box("plain", x - 0.06, x + 0.06, hd - 0.38, hd - 0.32, z - 0.06, z + 0.06, {0.08, 0.32 + 0.04 * (i % 3), 0.15});
        }
    } else if (season == "halloween") {
        for (int i = 0; i < 5; ++i) {
            const double x = -W / 2 + 0.15 + i * (W - 0.3) / 4;
            b.box("plain", x - 0.12, x + 0.12, hd - 0.64, hd - 0.6, 1.72 - 0.06 * (i % 2), 1.78, {0.85, 0.85, 0.9});
        }
    }
}

// ---- Campfire, torch and candle

void campfire(Builder& b, double, double, Builder& fl) {
    // The ring has a fixed size whatever rectangle is given. Stones vary by 0.05 instead of the
    // 0.03 of fixture_jitter, so neighbours differ more visibly.
    for (int i = 0; i < 9; ++i) {
        const double a = 2 * M_PI * i / 9;
        const Colour c = vary({0.46, 0.44, 0.42}, b.rng, 0.05);
        b.blob("stone", 0.42 * std::cos(a), 0.42 * std::sin(a), 0.0, 0.13, 0.12, 0.1, c,
               {.rough = 0.3, .segs = 12, .rings = 8});
    }
    b.box("plain", -0.3, 0.3, -0.3, 0.3, 0.0, 0.02, {0.06, 0.05, 0.05});
    b.box("wood", -0.32, 0.32, -0.05, 0.05, 0.04, 0.14, fixture_jitter(b, WALNUT));
    b.box("wood", -0.05, 0.05, -0.32, 0.32, 0.04, 0.14, fixture_jitter(b, WALNUT));
    b.box("wood", -0.26, 0.26, -0.22, -0.14, 0.04, 0.14, fixture_jitter(b, WALNUT));
    flames(fl, 0.0, 0.0, 0.1, 3, 2.8, 0.1);
}

void torch(Builder& b, double, double, Builder& fl) {
    // Lathe profiles are {radius, height} pairs, with heights counted from the z given before
    // them. The pole starts at 0.05, inside this foot, so the two join without a gap.
    b.lathe("plain", 0, 0, 0, {{0.2, 0}, {0.2, 0.05}, {0.06, 0.1}}, {0.2, 0.2, 0.22}, {.segs = 10});
    b.box("wood", -0.03, 0.03, -0.03, 0.03, 0.05, 1.5, fixture_jitter(b, WALNUT));
    b.box("plain", -0.06, 0.06, -0.06, 0.06, 1.5, 1.64, {0.1, 0.07, 0.05});
    flames(fl, 0.0, 0.0, 1.66, 2, 3.0, 0.03);
}

void candle(Builder& b, double, double, Builder& fl) {
    b.lathe("metal", 0, 0, 0, {{0.075, 0}, {0.075, 0.012}, {0.04, 0.02}, {0.03, 0.03}}, BRASS, {.segs = 12});
    b.lathe("plain", 0, 0, 0.02, {{0.028, 0}, {0.028, 0.15}, {0.0, 0.152}}, {0.93, 0.89, 0.76}, {.segs = 10});
    // The wick starts at 0.17, just inside the wax that peaks at 0.172, and ends at 0.19, exactly
    // where the flame is placed. Moving one of these heights means moving the others.
    b.lathe("plain", 0, 0, 0.17, {{0.006, 0}, {0.006, 0.02}}, {0.1, 0.08, 0.06}, {.segs = 6});
    props::flame(fl, 0.0, 0.0, 0.19, 0.8);
}

// ---- Lantern and chandelier

void lantern(Builder& b, double, double, Builder& fl) {
    const Colour frame{0.2, 0.2, 0.22};
    // The glass takes the flame's colour. The fallback matches the lantern entry in
    // FLAME_DEFAULTS, so glass and flame agree when no colour is chosen.
    const Colour base = b.flame_colour ? *b.flame_colour : Colour{1.0, 0.82, 0.45};
    // Lifts each channel towards white: 0.45 becomes 0.505 and 0 becomes 0.1, so even a pure blue
    // flame leaves some red and green in the glass.
    auto lit = [](double c) { return std::min(1.0, 0.9 * c + 0.1); };
    const Colour glass{lit(base.r), lit(base.g), lit(base.b), 0.45};
    b.box("plain", -0.12, 0.12, -0.12, 0.12, 0.0, 0.03, frame);
    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0})
            b.box("plain", sx * 0.1 - 0.012, sx * 0.1 + 0.012, sy * 0.1 - 0.012, sy * 0.1 + 0.012, 0.03, 0.36, frame);
    b.box("glow", -0.09, 0.09, -0.09, 0.09, 0.06, 0.32, glass);
    b.box("plain", -0.14, 0.14, -0.14, 0.14, 0.36, 0.4, frame);
    b.box("plain", -0.02, 0.02, -0.02, 0.02, 0.4, 0.5, frame);
    flames(fl, 0.0, 0.0, 0.08, 1, 1.6, 0.0);
}

void chandelier(Builder& b, double, double, Builder& fl) {
    b.box("plain", -0.015, 0.015, -0.015, 0.015, 3.4, 4.2, IRON);
    b.lathe("plain", 0, 0, 3.25, {{0.0, 0}, {0.1, 0.0}, {0.06, 0.18}, {0.0, 0.2}}, IRON, {.segs = 10});
    // Two lathes make one ring: this one gives the upper outer wall, the top and the inner wall,
    // the next closes the underside and lower outer wall. Without cap = false a disc could fill
    // the hole. Candles stand at radius 0.48, midway across the ring's top at 3.34.
    b.lathe("plain", 0, 0, 3.3, {{0.5, 0}, {0.5, 0.04}, {0.46, 0.04}, {0.46, 0}}, IRON, {.segs = 24, .cap = false});
    b.lathe("plain", 0, 0, 3.26, {{0.46, 0}, {0.5, 0}, {0.5, 0.04}}, IRON, {.segs = 24, .cap = false});
    for (int i = 0; i < 6; ++i) {
        const double a = 2 * M_PI * i / 6, x = 0.48 * std::cos(a), y = 0.48 * std::sin(a);
        b.lathe("plain", x, y, 3.34, {{0.03, 0}, {0.03, 0.14}}, {0.92, 0.88, 0.76}, {.segs = 8});
        props::flame(fl, x, y, 3.48, 1.0);
    }
}

// ---- Sundial

void sundial(Builder& b, double, double, Builder&) {
    const double Z = SUNDIAL_PLATE_Z, R = SUNDIAL_PLATE_R, G = SUNDIAL_GNOMON_H;
    const Colour stone = vary({0.66, 0.64, 0.6}, b.rng, 0.03);
    b.lathe("stone", 0, 0, 0, {{0.5, 0}, {0.5, 0.12}, {0.34, 0.14}, {0.3, 0.7}, {0.4, Z - 0.05}}, stone, {.segs = 20});
    b.lathe("stone", 0, 0, Z - 0.05, {{0.0, 0}, {R + 0.06, 0}, {R + 0.06, 0.05}, {0.0, 0.05}}, {0.62, 0.5, 0.28},
            {.segs = 36});
    b.lathe("stone", 0, 0, Z, {{0.0, 0}, {R, 0}, {R, 0.01}}, {0.84, 0.82, 0.74}, {.segs = 36});
    Part& marks = b.part("plain");
    // The face's top is at Z + 0.01, so the marks float 0.002 above it and do not flicker against
    // it.
    const double mz = Z + 0.012;
    const Colour ink{0.2, 0.16, 0.1};
    for (int h = 6; h <= 18; ++h) {
        // Each mark lies where the gnomon's shadow falls at that whole hour.
        const Vec3 s = sun_dir(double(h));
        double dx = -s.x, dy = -s.y, n = std::hypot(dx, dy);
        // A sun straight overhead has no horizontal direction. Dividing by 1 then collapses the
        // mark to nothing instead of filling it with NaN.
        if (n == 0) n = 1.0;
        const double ux = dx / n, uy = dy / n, px = -uy, py = ux;
        // Hours 6, 9, 12, 15 and 18 get longer, wider marks that start nearer the centre; r1 is
        // shared, so the outer ends line up.
        const bool major = h % 3 == 0;
        const double r0 = major ? 0.55 : 0.65, r1 = R - 0.04, hw = major ? 0.018 : 0.011;
        marks.quad({Vec3{ux * r0 - px * hw, uy * r0 - py * hw, mz}, Vec3{ux * r1 - px * hw, uy * r1 - py * hw, mz},
                    Vec3{ux * r1 + px * hw, uy * r1 + py * hw, mz}, Vec3{ux * r0 + px * hw, uy * r0 + py * hw, mz}},
                   {0, 0, 1}, ink, {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}});
    }
    // The two side faces of the blade, 0.024 apart. Its upper edge falls from G at y = -0.3 to
    // 0.02 at y = 0.3.
    for (double side : {-1.0, 1.0}) {
        const double x = side * 0.012;
        b.part("plain").quad({Vec3{x, -0.3, mz}, Vec3{x, 0.3, mz}, Vec3{x, 0.3, mz + 0.02}, Vec3{x, -0.3, mz + G}},
                             {side, 0, 0}, {0.7, 0.54, 0.24}, {{{0, 0}, {1, 0}, {1, 0.1}, {0, 1}}});
    }
}

// The argument is unused. The strip narrows from 0.07 to 0.04 and lies at z = 0, so its height on
// the dial is up to whoever places it. Nothing random is drawn, so the seed does not affect the
// shape.
Builder sundial_shadow(double) {
    Builder b(3);
    b.part("plain").quad({Vec3{-0.035, 0, 0}, Vec3{0.035, 0, 0}, Vec3{0.02, 1, 0}, Vec3{-0.02, 1, 0}}, {0, 0, 1},
                         {0.05, 0.04, 0.03, 0.85}, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}});
    return b;
}

// ---- Lever, pressure plate, tombstone, statue, fountain

void lever(Builder& b, double, double, Builder&) {
    b.box("stone", -0.3, 0.3, -0.22, 0.22, 0, 0.5, fixture_jitter(b, {0.52, 0.5, 0.48}), {.uv = 0.5});
    b.box("plain", -0.04, 0.04, -0.04, 0.04, 0.5, 0.58, IRON);
    // The handle is two level bars overlapping around the pivot, the front one 0.03 higher, which
    // suggests a tilt towards the knob at y = -0.3.
    b.box("plain", -0.025, 0.025, -0.02, 0.3, 0.55, 0.6, IRON);
    b.box("plain", -0.03, 0.03, -0.3, 0.02, 0.58, 0.64, IRON);
    b.lathe("plain", 0, -0.3, 0.6, {{0.05, 0}, {0.05, 0.05}}, {0.6, 0.12, 0.1}, {.segs = 10});
}

void plate(Builder& b, double w, double d, Builder&) {
    // Leaves a margin of 0.075 on each side: a one by one square gives a plate 0.85 across. The
    // minimum of 0.5 keeps the inner panel, inset by 0.12, at least 0.26 wide.
    const double W = std::max(w - 0.15, 0.5), D = std::max(d - 0.15, 0.5);
    b.box("stone", -W / 2, W / 2, -D / 2, D / 2, 0.0, 0.03, fixture_jitter(b, {0.5, 0.48, 0.46}), {.uv = 0.5});
    b.box("plain", -W / 2 + 0.12, W / 2 - 0.12, -D / 2 + 0.12, D / 2 - 0.12, 0.0, 0.04, {0.4, 0.38, 0.36});
}

void tombstone(Builder& b, double, double, Builder&) {
    const Colour s = fixture_jitter(b, {0.62, 0.62, 0.6});
    b.blob("plain", 0, 0.05, 0.0, 0.34, 0.5, 0.1, {0.22, 0.34, 0.16}, {.rough = 0.2});
    b.box("stone", -0.28, 0.28, 0.1, 0.2, 0.0, 0.85, s, {.uv = 0.5});
    // The rounded head has the slab's half width of 0.28, begins at its top edge and reuses its
    // shade, so both read as a single stone.
    b.blob("stone", 0, 0.15, 0.85, 0.28, 0.07, 0.2, s, {.rough = 0.03, .flat_bottom = false});
    b.box("plain", -0.15, 0.15, 0.09, 0.1, 0.45, 0.5, {0.3, 0.3, 0.3});
    b.box("plain", -0.15, 0.15, 0.09, 0.1, 0.55, 0.6, {0.3, 0.3, 0.3});
}

// Adapts the shared figure builder to the signature that register_fixture takes.
void statue(Builder& b, double w, double d, Builder&) { props::statue(b, w, d, 3.0, "statue"); }

void fountain(Builder& b, double w, double d, Builder&) {
    // A three by three rectangle gives r = 1.4. The minimum of 0.5 keeps the inner radius, r -
    // 0.18, at 0.32, wide enough for the pedestal of radius 0.24.
    const double r = std::max(std::min(w, d) / 2 - 0.1, 0.5);
    const Colour stone{0.7, 0.7, 0.72, 1};
    // Left open at the bottom of the bowl: a stone lid there would lie in the water's plane and hide it.
    b.lathe("stone", 0, 0, 0, {{r, 0}, {r, 0.62}, {r - 0.18, 0.62}, {r - 0.18, 0.5}}, stone, {.segs = 28, .cap = false});
    b.lathe("plain", 0, 0, 0.5, {{0.0, 0}, {r - 0.18, 0.0}}, {0.22, 0.42, 0.62}, {.segs = 28});
    b.lathe("stone", 0, 0, 0.5, {{0.24, 0}, {0.22, 0.9}, {0.45, 1.0}, {0.1, 1.2}}, stone, {.segs = 16});
    b.lathe("plain", 0, 0, 1.7, {{0.0, 0}, {0.07, 0.0}, {0.05, 0.35}}, {0.62, 0.8, 0.95}, {.segs = 10});
}

}  // namespace fixture_props
