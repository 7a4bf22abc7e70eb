// The body's own parts: the hips with skirts, belt and satchel, the torso with its tops and trimmings,
// the legs and feet, the arms and hands. Each fills its joint's Builder in the joint's frame (z up, the
// front at -y; the feet are turned half a turn, so their front is +y).
#include <algorithm>
#include <cmath>

#include "figures/avatar_figure_steps.h"

namespace avatar::figure_detail {

namespace {

// Fills the body's meshes with boxes, lathes, blobs and hems. Each part function takes the shared
// Ctx, which carries the look reader, the clothes and colours already settled in Wear, and the
// Figure with its measures and its one random generator, and adds geometry to the Builder it is
// handed; none of them makes a joint. Clothing lies slightly outside what it covers, so that it
// shows. Skirt strips, hems and rag patches draw from the figure's generator, so the order of
// calls and draws is part of how a given look turns out.
constexpr double PI = 3.14159265358979323846;
const props::BoxOpts WITH_BOTTOM{true};

// The pauldrons' colour and which shoulders they sit on ("l", "r" or "both"); nothing when absent.
struct Pauldrons {
    Colour colour;
    // A side that is none of the three matches neither shoulder in torso(), so no plates are
    // built.
    std::optional<std::string> side;
};
// Takes either a bare colour, which means both shoulders, or a record of colour and side, where a
// missing side also means both.
std::optional<Pauldrons> pauldrons_of(LookReader& read) {
    const Json* v = read.entry("pauldrons");
    if (!LookReader::truth(v)) return std::nullopt;
    if (v->is_object()) {
        // A record without a colour has nothing to shade the plates from, so it is left out.
        const Json* c = LookReader::get(*v, "colour");
        const std::optional<Colour> col = c ? colour_of(*c) : std::nullopt;
        if (!col) {
            read.report("pauldrons", *v, "a colour or a record with a colour", "none");
            return std::nullopt;
        }
        return Pauldrons{*col, LookReader::text(LookReader::get(*v, "side"), "both")};
    }
    if (auto c = read.optional_colour(v, "pauldrons")) return Pauldrons{*c, std::string("both")};
    return std::nullopt;
}

}  // namespace

// Bones get a flat pelvis with a stub of spine; a body gets one block in the trouser colour, or in
// skin when the legs are bare. Skirt, belt and satchel follow for both kinds.
void hips_fn(Ctx& x, Builder& b) {
    const Figure& f = x.f;
    const Wear& w = x.w;
    const double s = f.s, hip_w = f.dims.hip_w;
    if (w.bones) {
        b.box("plain", -hip_w / 2, hip_w / 2, -0.06 * s, 0.08 * s, -0.08 * s, 0.04 * s, w.skin, WITH_BOTTOM);
        b.box("plain", -0.03 * s, 0.03 * s, -0.02 * s, 0.04 * s, 0, 0.1 * s, w.skin);
    } else {
        const Colour c = is(w.leg_kind, "bare") ? w.skin : w.trousers;
        b.box("plain", -hip_w / 2, hip_w / 2, -0.12 * s, 0.12 * s, -0.12 * s, 0.06 * s, c, WITH_BOTTOM);
    }

    if (const Json* sk = x.read.optional_record(x.read.entry("skirt"), "skirt")) {
        // The length is a multiple of s. Both skirt shapes hang from 0.06 s above the joint, so a
        // longer skirt only reaches lower.
        const double ln = x.read.number(LookReader::get(sk, "length"), 0.4, "skirt length") * s;
        const Colour c = x.read.colour(LookReader::get(sk, "colour"), w.under, "skirt colour");
        const double hw = hip_w / 2 + 0.03 * s, hd = 0.14 * s;
        const double t = x.read.number(LookReader::get(sk, "tatter"), 0.0, "skirt tatter");
        if (is(LookReader::text(LookReader::get(sk, "kind"), ""), "strips")) {
            const double top = 0.06 * s;
            auto strip = [&](double x0, double x1, double y0, double y1) {
                // Each strip takes two draws, length first and shade second, even when the tatter
                // is 0. The length runs from ln * (1 - 0.6 * t) to ln: with ln = 0.4 s and t = 0.5
                // that is 0.28 s to 0.4 s.
                const double ll = ln * (1 - t * x.f.rng.random() * 0.6);
                const Colour col = shade(c, 0.9 + 0.15 * x.f.rng.random());
                b.box("plain", x0, x1, y0, y1, top - ll, top, col);
            };
            // Three strips on each side, then five each on front and back, make 16 strips and 32
            // draws. Changing a count shifts what every later draw from the generator returns.
            for (double x0 : {-hw, hw - 0.012 * s})
                for (int k = 0; k < 3; ++k) {
                    const double y0 = -hd + k * 2 * hd / 3;
                    strip(x0, x0 + 0.012 * s, y0 + 0.01, y0 + 2 * hd / 3 - 0.01);
                }
            for (double y0 : {-hd - 0.012 * s, hd})
                for (int k = 0; k < 5; ++k) {
                    const double x0 = -hw + k * 2 * hw / 5;
                    strip(x0 + 0.008, x0 + 2 * hw / 5 - 0.008, y0, y0 + 0.012 * s);
                }
        } else {
            b.lathe("plain", 0, 0, 0.06 * s - ln, {{1.25 * hw, 0}, {1.05 * hw, 0.6 * ln}, {hw, ln}}, c, {12});
        }
    }

    if (auto belt = x.read.optional_colour(x.read.entry("belt"), "belt")) {
        // The belt reaches 0.155 s to front and back, just past the skirt strips, which end at
        // 0.152 s; a thinner belt would sink into them.
        b.box("plain", -hip_w / 2 - 0.035 * s, hip_w / 2 + 0.035 * s, -0.155 * s, 0.155 * s, 0.03 * s,
              0.1 * s, *belt);
        b.box("plain", -0.04 * s, 0.04 * s, -0.17 * s, -0.15 * s, 0.035 * s, 0.095 * s,
              w.accent ? *w.accent : shade(*belt, 1.6));
    }
    // Only the bag is built here, on the +x hip. Its strap belongs to the chest and is built in
    // torso() from the same entry.
    if (auto satchel = x.read.optional_colour(x.read.entry("satchel"), "satchel"))
        b.box("plain", hip_w / 2 - 0.02, hip_w / 2 + 0.1 * s, -0.08 * s, 0.1 * s, -0.22 * s, 0.02 * s,
              *satchel, WITH_BOTTOM);
}

// Lays the trunk first, then at most one kind of top, then the trimmings. The trimmings depend on
// entries of their own, so they appear with any top or none.
void torso(Ctx& x, Builder& b) {
    Figure& f = x.f;
    const Wear& w = x.w;
    const double s = f.s, t = f.dims.torso, cw = f.dims.chest_w, cd = f.dims.chest_d;
    const Colour& top = w.jacket;

    if (w.bones) {
        b.box("plain", -0.03 * s, 0.03 * s, 0.02 * s, 0.07 * s, 0, t, w.skin);
        for (int k = 0; k < 6; ++k) {
            // The ribs widen over the first four and then stay equal: 0.62, 0.68, 0.74 and three
            // times 0.80 of the chest width.
            const double rw = cw * (0.62 + 0.06 * std::min(k, 3));
            const double z = t * (0.42 + 0.085 * k);
            b.box("plain", -rw / 2, rw / 2, -cd / 2, cd / 2, z, z + 0.022 * s, w.skin);
        }
        b.box("plain", -cw / 2, cw / 2, -0.03 * s, 0.03 * s, t - 0.03 * s, t, w.skin);
    } else {
        b.box("plain", -f.dims.waist_w / 2, f.dims.waist_w / 2, -cd / 2, cd / 2, 0, 0.45 * t, w.under);
        b.box("plain", -cw / 2, cw / 2, -cd / 2, cd / 2, 0.45 * t, t, w.under);
    }

    if (is(w.kind, "jacket")) {
        // The two front halves leave a gap of 0.28 * cw where the undershirt shows; the third box
        // closes the same gap at the back. The lapels stand 0.01 further out than the halves.
        const double hd = cd / 2 + 0.02;
        b.box("plain", -(cw / 2 + 0.015), -0.14 * cw, -hd, hd, -0.04 * s, t + 0.01, top);
        b.box("plain", 0.14 * cw, cw / 2 + 0.015, -hd, hd, -0.04 * s, t + 0.01, top);
        b.box("plain", -(cw / 2 + 0.01), cw / 2 + 0.01, cd / 2 - 0.02, cd / 2 + 0.025, -0.04 * s, t + 0.01,
              top);
        const Colour lapel = shade(top, 0.8);
        b.box("plain", -0.07 * s, -0.01 * s, -cd / 2 - 0.03, -cd / 2, 0.7 * t, t, lapel);
        b.box("plain", 0.01 * s, 0.07 * s, -cd / 2 - 0.03, -cd / 2, 0.7 * t, t, lapel);
    } else if (is(w.kind, "robe")) {
        b.box("plain", -(cw / 2 + 0.02), cw / 2 + 0.02, -(cd / 2 + 0.02), cd / 2 + 0.02, -0.1 * s, t + 0.01,
              top);
    } else if (is(w.kind, "cuirass")) {
        double hw = cw / 2 + 0.025 * s;
        const double hd = cd / 2 + 0.03 * s;
        // On bones the plate ends at 0.38 t, leaving the lower spine in view; otherwise it runs
        // down past the torso joint.
        const double z0 = w.bones ? 0.38 * t : -0.02 * s;
        if (w.bones && w.tatter != 0) hw *= 0.9;
        b.box("metal", -hw, hw, -hd, hd, 0.5 * t, t + 0.005, top);
        b.box("metal", -0.88 * hw, 0.88 * hw, -hd + 0.01, hd - 0.01, z0, 0.5 * t, shade(top, 0.92));
        b.box("metal", -0.02 * s, 0.02 * s, -hd - 0.015, -hd, z0 + 0.05 * s, t - 0.02, shade(top, 1.25));
        b.box("metal", -(hw + 0.005), hw + 0.005, -(hd + 0.008), hd + 0.008, t - 0.025 * s, t + 0.01,
              shade(top, 1.2));
        if (w.bones)
            b.box("plain", -0.45 * hw, 0.1 * hw, -hd - 0.012, -hd - 0.006, 0.55 * t, 0.8 * t,
                  {0.05, 0.03, 0.03});
        // The emblem is a wide and a tall bar crossing each other. It starts 0.022 before the
        // plate, clear of the centre ridge, which ends at 0.015.
        if (w.accent) {
            const Colour glow = w.accent->with_alpha(0.9);
            b.box("glow", -0.05 * s, 0.05 * s, -hd - 0.03, -hd - 0.022, 0.66 * t, 0.8 * t, glow);
            b.box("glow", -0.012 * s, 0.012 * s, -hd - 0.03, -hd - 0.022, 0.56 * t, 0.9 * t, glow);
        }
    } else if (is(w.kind, "rags") || is(w.kind, "tunic") || is(w.kind, "hide") || is(w.kind, "shirt")) {
        const double gw = cw / 2 + 0.015 * s, gd = cd / 2 + 0.015 * s;
        const double hem_len = is(w.kind, "shirt") ? 0.1 * s : 0.22 * s;
        b.box("plain", -gw, gw, -gd, gd, 0.15 * t, t + 0.008, top);
        // Front and back edges are hems and draw from the generator even when the tatter is 0, so
        // the tatter value doesn't shift later draws. The two side panels are plain boxes at 0.7
        // of the hem length and draw nothing.
        f.hem(b, "plain", -gw, gw, -gd - 0.006, 0.15 * t + 0.01, 0.01, hem_len, top, w.tatter);
        f.hem(b, "plain", -gw, gw, gd - 0.004, 0.15 * t + 0.01, 0.01, hem_len, top, w.tatter);
        for (double px : {-gw - 0.006, gw - 0.004})
            b.box("plain", px, px + 0.01, -gd, gd, 0.15 * t - 0.7 * hem_len, 0.15 * t + 0.01, top);
        if (is(w.kind, "rags"))
            for (int k = 0; k < 2; ++k) {
                // The patches are skin-coloured boxes lying just before the cloth, so they look
                // like holes. Each position is drawn in its own statement, across first and height
                // second, which keeps the order of the draws fixed.
                const double tx = f.rng.uniform(-0.7 * gw, 0.5 * gw);
                const double tz = f.rng.uniform(0.25 * t, 0.7 * t);
                b.box("plain", tx, tx + 0.035 * s, -gd - 0.008, -gd - 0.003, tz, tz + 0.09 * s,
                      shade(w.skin, 0.85));
            }
        if (is(w.kind, "hide"))
            for (int k = 0; k < 4; ++k) {
                const double z = t * (0.4 + 0.13 * k);
                b.box("plain", -0.03 * s, 0.03 * s, -gd - 0.01, -gd - 0.004, z, z + 0.012 * s, w.under);
            }
    }

    if (auto p = pauldrons_of(x.read)) {
        const std::pair<double, const char*> shoulders[] = {{-1.0, "l"}, {1.0, "r"}};
        for (const auto& [side, name] : shoulders) {
            if (!is(p->side, "both") && !is(p->side, name)) continue;
            const double px = side * (cw / 2 + 0.3 * f.dims.limb);
            for (int k = 0; k < 3; ++k) {
                // Each plate is 0.07 s high and sits 0.065 s below the last, so neighbours overlap
                // by 0.005 s and no slit opens. The pauldrons are part of the torso mesh and don't
                // turn with the arms.
                const double zk = t - 0.02 * s - 0.065 * s * k;
                b.box("metal", px - 0.11 * s, px + 0.11 * s, -0.14 * s, 0.14 * s, zk - 0.06 * s,
                      zk + 0.01 * s, shade(p->colour, 1.0 - 0.07 * k));
            }
        }
    }
    if (auto c = x.read.optional_colour(x.read.entry("scarf"), "scarf")) {
        b.lathe("plain", 0, 0, t - 0.02 * s, {{0.11 * s, 0}, {0.12 * s, 0.05 * s}, {0.1 * s, 0.1 * s}}, *c,
                {10});
        b.box("plain", 0.03 * s, 0.09 * s, -cd / 2 - 0.05, -cd / 2 - 0.02, 0.4 * t, t, *c);
    }
    if (auto c = x.read.optional_colour(x.read.entry("necklace"), "necklace")) {
        for (int k = 0; k < 7; ++k) {
            // The beads follow an arc from 27 to 153 degrees. The outer ones have their tops at
            // about t - 0.036 s, while the middle one, at 90 degrees, hangs lowest at t - 0.08 s
            // and furthest forward.
            const double a = PI * (0.15 + 0.7 * k / 6);
            const double bx = 0.1 * s * std::cos(a), by = -0.1 * s * std::sin(a) - 0.3 * cd;
            const double z1 = t - 0.08 * s * std::sin(a);
            b.box("plain", bx - 0.012 * s, bx + 0.012 * s, by - 0.012 * s, by + 0.012 * s, z1 - 0.02 * s, z1,
                  *c);
        }
        b.box("plain", -0.025 * s, 0.025 * s, -cd / 2 - 0.035, -cd / 2 - 0.015, 0.68 * t, 0.78 * t,
              {0.35, 0.36, 0.38});
    }
    if (auto satchel = x.read.optional_colour(x.read.entry("satchel"), "satchel")) {
        const Colour c = shade(*satchel, 0.85);
        for (int k = 0; k < 8; ++k) {
            const double fr = k / 7.0;
            // The strap runs from high on the -x side (0.95 t) down to 0.05 t on the +x side,
            // where hips_fn() hangs the bag.
            const double sx = -0.4 * cw + 0.8 * cw * fr, sz = t * (0.95 - 0.9 * fr);
            b.box("plain", sx - 0.03 * s, sx + 0.03 * s, -cd / 2 - 0.03, -cd / 2 - 0.012, sz - 0.03 * s,
                  sz + 0.03 * s, c);
        }
    }
}

void thigh(Ctx& x, Builder& b, const Colour& c) {
    const double lw = x.w.lw;
    b.box("plain", -0.75 * lw, 0.75 * lw, -0.8 * lw, 0.8 * lw, -x.f.dims.thigh, 0.02 * x.f.s, c);
}

// The layers go outwards: leg, ragged trouser edge, greaves, boots. Where greaves and boots meet,
// between -0.75 and -0.55 of the shin, the greaves are the wider and stay on top.
void shin(Ctx& x, Builder& b, const Colour& c) {
    const Wear& w = x.w;
    const double lw = w.lw, s = x.f.s, sh = x.f.dims.shin;
    b.box("plain", -0.65 * lw, 0.65 * lw, -0.7 * lw, 0.7 * lw, 0.06 * s - sh, 0.02 * s, c);
    // The tatter is a fixed 0.8, independent of the look's own. This hem draws from the generator
    // only for ragged legs.
    if (is(w.leg_kind, "ragged"))
        x.f.hem(b, "plain", -0.85 * lw, 0.85 * lw, -0.9 * lw, 0.03 * s, 1.8 * lw, 0.12 * s, w.trousers, 0.8);
    // The plate reaches from -0.95 lw in front to only 0.2 lw behind the middle, so the calf stays
    // uncovered.
    if (w.greaves)
        b.box("metal", -0.82 * lw, 0.82 * lw, -0.95 * lw, 0.2 * lw, -0.75 * sh, -0.02 * s, *w.greaves);
    if (w.boots)
        b.box("plain", -0.78 * lw, 0.78 * lw, -0.82 * lw, 0.82 * lw, 0.06 * s - sh, -0.55 * sh, w.shoes);
}

void foot_shod(Ctx& x, Builder& b) {
    const double lw = x.w.lw, s = x.f.s;
    // The toes point to +y here, hence 0.2 s forward against 0.08 s for the heel. The sole is
    // slightly larger all round and overlaps the shoe by 0.01 s.
    b.box("plain", -0.75 * lw, 0.75 * lw, -0.08 * s, 0.2 * s, -0.08 * s, 0, x.w.shoes, WITH_BOTTOM);
    b.box("plain", -0.78 * lw, 0.78 * lw, -0.09 * s, 0.21 * s, -0.1 * s, -0.07 * s, x.w.soles, WITH_BOTTOM);
}

void foot_bones(Ctx& x, Builder& b) {
    const double lw = x.w.lw, s = x.f.s;
    b.box("plain", -0.9 * lw, 0.9 * lw, -0.12 * s, 0.06 * s, -0.06 * s, 0, x.w.skin, WITH_BOTTOM);
    b.box("plain", -0.6 * lw, 0.6 * lw, 0, 0.08 * s, -0.08 * s, 0, x.w.skin, WITH_BOTTOM);
}

void upper(Ctx& x, Builder& b, const Colour& c) {
    const Wear& w = x.w;
    const double lw = w.lw, ua = x.f.dims.upper_arm;
    b.box("plain", -0.6 * lw, 0.6 * lw, -0.65 * lw, 0.65 * lw, -ua, 0.04 * x.f.s, c);
    // The frayed cuff starts at 0.45 of the upper arm and needs short sleeves, some tatter and
    // flesh. Without all three nothing is drawn from the generator.
    if (is(w.sleeves, "short") && w.tatter != 0 && !w.bones)
        x.f.hem(b, "plain", -0.65 * lw, 0.65 * lw, -0.7 * lw, -0.45 * ua, 1.4 * lw, 0.2 * ua, c, w.tatter);
}

void lower(Ctx& x, Builder& b, const Colour& c) {
    const double lw = x.w.lw, fa = x.f.dims.forearm;
    b.box("plain", -0.55 * lw, 0.55 * lw, -0.6 * lw, 0.6 * lw, -fa, 0.02 * x.f.s, c);
    // A darker, slightly thicker band over the last 0.05 s marks the wrist.
    b.box("plain", -0.6 * lw, 0.6 * lw, -0.65 * lw, 0.65 * lw, -fa, -fa + 0.05 * x.f.s, shade(c, 0.8));
}

void hand_flesh(Ctx& x, Builder& b) {
    const double s = x.f.s;
    // The centre lies 0.05 s below the joint with a half-height of 0.07 s, so the hand reaches
    // 0.02 s above the joint and overlaps the wrist.
    b.blob("plain", 0, 0, -0.05 * s, 0.045 * s, 0.05 * s, 0.07 * s, x.w.skin, {0.0, 8, 5, false});
}

void hand_bones(Ctx& x, Builder& b) {
    const double s = x.f.s;
    b.box("plain", -0.035 * s, 0.035 * s, -0.02 * s, 0.02 * s, -0.06 * s, 0, x.w.skin);
    // The fingers are 0.016 s wide and 0.02 s apart from centre to centre, which leaves gaps of
    // 0.004 s. They start 0.01 s inside the palm so that they join it.
    for (double cx : {-0.03 * s, -0.01 * s, 0.01 * s, 0.03 * s})
        b.box("plain", cx - 0.008 * s, cx + 0.008 * s, -0.012 * s, 0.012 * s, -0.13 * s, -0.05 * s, x.w.skin);
}

}  // namespace avatar::figure_detail
