// The last two steps of a head: the hat of the look's kind, worn over the hair, and the crown, which
// stands at the same height whether or not a hat is worn. Same frame as the rest of the head.
#include <cmath>

#include "figures/avatar_figure_steps.h"

namespace avatar::figure_detail {

namespace {

// Adds headgear to a head mesh, with widths given in the head radius r and heights counted from hz
// in r and s. hat_covers_crown() answers from the look alone whether a hat hides the top of the
// head, and hat() and crown() build the geometry. The kinds named in the first two must agree, or
// the answer won't match the hat that is built. Only the crown draws from the figure's generator.
constexpr double HAT_PI = 3.14159265358979323846;

}  // namespace

// False for a missing hat or one that is no record. A record without a kind counts as a cap, the
// same default that hat() uses, so both must change together.
bool hat_covers_crown(Ctx& x) {
    const Json* ht = x.read.entry("hat");
    if (!ht || !ht->is_object() || !LookReader::truth(ht)) return false;
    // A new covering kind in hat() has to be added to this list as well.
    const auto hk = LookReader::text(LookReader::get(ht, "kind"), "cap");
    // Horns stand on a bare head; an unknown kind builds no hat at all.
    for (const char* kind : {"helm", "cap", "hood", "pointed", "straw", "coif", "turban", "veil"})
        if (is(hk, kind)) return true;
    return false;
}

// Builds at most one hat; an unknown kind adds nothing. The colour is read for each kind, though
// straw keeps its own.
void hat(Ctx& x, Builder& b, double r, double hz) {
    const Json* ht = x.read.optional_record(x.read.entry("hat"), "hat");
    if (!ht) return;
    const double s = x.f.s;
    const Colour hc2 = x.read.colour(LookReader::get(ht, "colour"), {0.4, 0.3, 0.2}, "hat colour");
    const auto hk = LookReader::text(LookReader::get(ht, "kind"), "cap");
    const double z0 = hz + 1.05 * r;

    if (is(hk, "helm")) {
        b.blob("metal", 0, 0.01 * s, z0 + 0.12 * r, 1.02 * r, 1.08 * r, 0.95 * r, hc2, {0.0, 10, 6, true});
        b.lathe("metal", 0, 0, z0 + 0.05 * r, {{1.06 * r, 0}, {1.1 * r, 0.03 * s}}, shade(hc2, 0.8), {12});
        // The nose guard comes down the front to hz + 0.7 r, and the next box is a ridge running
        // front to back over the dome.
        b.box("metal", -0.018 * s, 0.018 * s, -1.08 * r, -0.98 * r, hz + 0.7 * r, z0 + 0.9 * r,
              shade(hc2, 1.1));
        b.box("metal", -0.012 * s, 0.012 * s, -0.3 * r, 0.9 * r, z0 + 0.95 * r, z0 + 1.2 * r,
              shade(hc2, 0.7));
    } else if (is(hk, "cap")) {
        // The crown stands over the whole top of the head, its front too: no scalp shows above the peak.
        b.blob("plain", 0, 0, z0 + 0.15 * r, 1.0 * r, 1.08 * r, 0.95 * r, hc2, {0.02, 10, 5, true});
        b.box("plain", -0.8 * r, 0.8 * r, -1.25 * r, -0.8 * r, z0 + 0.38 * r, z0 + 0.46 * r,
              shade(hc2, 0.85));
    } else if (is(hk, "hood")) {
        b.blob("plain", 0, 0.05 * s, z0 + 0.05 * r, 1.18 * r, 1.25 * r, 1.1 * r, hc2, {0.03, 10, 7, false});
        // The cloth behind the head hangs to 0.1 s below hz and starts at 0.2 r, so the face stays
        // free.
        b.box("plain", -1.0 * r, 1.0 * r, 0.2 * r, 1.2 * r, hz - 0.1 * s, z0, shade(hc2, 0.85));
    } else if (is(hk, "pointed")) {
        b.lathe("plain", 0, 0, z0 + 0.38 * r, {{1.9 * r, 0}, {1.7 * r, 0.02 * s}}, shade(hc2, 0.85), {14});
        // The cone starts almost as wide as the head and narrows to a point 0.58 s higher, so its
        // height follows the figure's scale and only its width follows the head.
        b.lathe("plain", 0, 0, z0 + 0.4 * r,
                {{0.98 * r, 0}, {0.72 * r, 0.18 * s}, {0.38 * r, 0.38 * s}, {0.0, 0.58 * s}}, hc2, {12});
    } else if (is(hk, "straw")) {
        const Colour straw{0.85, 0.72, 0.4};
        b.lathe("plain", 0, 0, z0 + 0.4 * r, {{2.2 * r, 0}, {1.9 * r, 0.02 * s}}, straw, {14});
        b.lathe("plain", 0, 0, z0 + 0.4 * r, {{1.0 * r, 0}, {0.9 * r, 0.15 * s}, {0.0, 0.17 * s}}, straw,
                {12});
    } else if (is(hk, "horns")) {
        // One horn on each side, tapering from 0.28 r to a point over 0.34 s.
        for (double side : {-1.0, 1.0})
            b.lathe("plain", 0.78 * side * r, -0.1 * r, z0 - 0.2 * r,
                    {{0.28 * r, 0}, {0.2 * r, 0.12 * s}, {0.1 * r, 0.24 * s}, {0.0, 0.34 * s}}, hc2, {8});
    } else if (is(hk, "coif")) {
        b.blob("plain", 0, 0, z0 + 0.1 * r, 1.0 * r, 1.08 * r, 1.0 * r, hc2, {0.0, 10, 6, true});
        b.box("plain", -1.0 * r, 1.0 * r, 0.1 * r, 1.0 * r, hz - 0.05 * s, z0 + 0.3 * r, hc2);
    } else if (is(hk, "turban")) {
        // Each pair is a wrap's radius in r and its height in s. A wrap is 0.09 s high and the
        // steps are 0.08 or 0.07 s, so each one overlaps the wrap below.
        const std::pair<double, double> wraps[] = {{1.12, 0.0}, {1.2, 0.08}, {1.12, 0.16}, {0.95, 0.23}};
        for (int i = 0; i < 4; ++i) {
            const auto [rr, hh] = wraps[i];
            b.lathe("plain", 0, 0.01 * s, z0 - 0.15 * r + hh * s,
                    {{r * rr, 0}, {r * (rr + 0.06), 0.045 * s}, {r * rr, 0.09 * s}},
                    shade(hc2, 1.0 + 0.07 * (i % 2)), {12});
        }
        b.blob("plain", 0, 0.01 * s, z0 + 0.45 * r, 0.8 * r, 0.85 * r, 0.45 * r, hc2, {0.03, 10, 5, true});
        b.box("plain", 0.35 * r, 0.75 * r, 0.7 * r, 1.15 * r, hz - 0.2 * s, z0 + 0.1 * r, shade(hc2, 0.9));
    } else if (is(hk, "veil")) {
        const Colour panel = shade(hc2, 1.06);
        b.blob("plain", 0, 0, z0 + 0.1 * r, 1.04 * r, 1.1 * r, 1.0 * r, hc2, {0.0, 10, 6, true});
        b.box("plain", -1.02 * r, 1.02 * r, 0.05 * r, 1.05 * r, hz - 0.35 * s, z0 + 0.3 * r, hc2);
        // Three lighter panels close the lower face up to hz + 0.5 r and leave it open above. The
        // side panels overlap the front one, so the corners have no gap.
        b.box("plain", -0.84 * r, 0.84 * r, -1.02 * r, -0.55 * r, hz - 0.05 * s, hz + 0.5 * r, panel);
        b.box("plain", -0.97 * r, -0.8 * r, -0.8 * r, 0.2 * r, hz - 0.05 * s, hz + 0.5 * r, panel);
        b.box("plain", 0.8 * r, 0.97 * r, -0.8 * r, 0.2 * r, hz - 0.05 * s, hz + 0.5 * r, panel);
    }
}

// A band with nine points, 40 degrees apart. Without a crown colour it returns before any draw.
void crown(Ctx& x, Builder& b, double r, double hz) {
    const auto cr = x.read.optional_colour(x.read.entry("crown"), "crown");
    if (!cr) return;
    const double s = x.f.s;
    const double z = hz + 1.55 * r;
    b.lathe("metal", 0, 0, z, {{0.9 * r, 0}, {0.92 * r, 0.05 * s}}, *cr, {12});
    for (int k = 0; k < 9; ++k) {
        const double a = 2 * HAT_PI * k / 9;
        const double px = std::cos(a) * r * 0.85, py = std::sin(a) * r * 0.85;
        const bool odd = k % 2 == 1;
        // One draw per point varies its height by a fifth either way: dark even points stand 0.128
        // s to 0.192 s high, odd ones in the crown's colour 0.08 s to 0.12 s.
        const double ht = (odd ? 0.1 : 0.16) * s * (0.8 + 0.4 * x.f.rng.random());
        b.box(odd ? "metal" : "plain", px - 0.018 * s, px + 0.018 * s, py - 0.018 * s, py + 0.018 * s, z,
              z + ht, odd ? *cr : Colour{0.06, 0.05, 0.08});
    }
    // The jewel sits at the front, from 0.92 r outwards, where the band's widest radius ends, so
    // it isn't buried in the metal.
    if (x.w.accent)
        b.box("glow", -0.025 * s, 0.025 * s, -0.98 * r, -0.92 * r, z + 0.01 * s, z + 0.07 * s,
              x.w.accent->with_alpha(1.0));
}

}  // namespace avatar::figure_detail
