// The head joint's mesh, from the neck up: a bare skull for a skeleton or a living head with its face,
// then the beard, the hair, the hat and the crown, each only when the look asks for it. The head frame
// has z up from the joint (just above the torso), the face towards -y; r is the head radius and hz the
// height of the neck's top, the base every head height is counted from.
#include "npcs/avatar.h"
#include "figures/avatar_figure_steps.h"

namespace avatar::figure_detail {

namespace {

// How far behind the head's middle the hair's back reaches, in head radii: past the back of the
// head itself (0.95), so the head seen from behind is hair down to the nape, not a bald patch.
constexpr double HAIR_BACK = 0.99;

void skull(Ctx& x, Builder& b, double r, double hz) {
    const double s = x.f.s;
    const Colour& skin = x.w.skin;
    b.lathe("plain", 0, 0.02 * s, 0, {{0.025 * s, 0}, {0.025 * s, 0.07 * s}}, skin, {6});
    b.blob("plain", 0, 0, hz + 1.1 * r, 0.82 * r, 0.9 * r, 0.92 * r, skin, {0.04, 10, 8, false});
    b.box("plain", -0.55 * r, 0.55 * r, -0.8 * r, -0.1 * r, hz + 0.05 * r, hz + 0.45 * r, skin);
    for (int k = 0; k < 5; ++k) {
        const double tx = -0.36 * r + 0.18 * r * k;
        b.box("plain", tx, tx + 0.12 * r, -0.84 * r, -0.78 * r, hz + 0.42 * r, hz + 0.55 * r,
              shade(skin, 1.1));
    }
    for (double side : {-1.0, 1.0})
        b.box("plain", side * 0.05 * s - 0.03 * s, side * 0.05 * s + 0.03 * s, -0.86 * r, -0.7 * r,
              hz + 1.02 * r, hz + 1.3 * r, {0.03, 0.02, 0.02});
    b.box("plain", -0.012 * s, 0.012 * s, -0.86 * r, -0.74 * r, hz + 0.72 * r, hz + 0.9 * r,
          {0.05, 0.03, 0.03});
    // A colour of four channels keeps its own alpha; three get an opaque glow.
    if (auto eg = x.read.optional_colour(x.read.entry("eyes_glow"), "eyes_glow"))
        for (double side : {-1.0, 1.0})
            b.box("glow", side * 0.05 * s - 0.02 * s, side * 0.05 * s + 0.02 * s, -0.9 * r, -0.88 * r,
                  hz + 1.07 * r, hz + 1.25 * r, *eg);
}

void face(Ctx& x, Builder& b, double r, double hz) {
    const double s = x.f.s;
    const Colour& skin = x.w.skin;
    b.lathe("plain", 0, 0, 0, {{0.05 * s, 0}, {0.05 * s, 0.07 * s}}, skin, {8});
    b.blob("plain", 0, 0, hz + r, 0.85 * r, 0.95 * r, 1.05 * r, skin, {0.0, 10, 8, false});
    const Colour eye_c =
        x.read.optional_colour(x.read.entry("eyes"), "eyes").value_or(Colour{0.08, 0.06, 0.06});
    for (double side : {-1.0, 1.0}) {
        // Shut, an eye is a thin line of darker skin where it would open.
        if (x.f.asleep)
            b.box("plain", side * 0.045 * s - 0.02 * s, side * 0.045 * s + 0.02 * s, -0.93 * r, -0.88 * r,
                  hz + 1.1 * r, hz + 1.14 * r, shade(skin, 0.6));
        else
            b.box("plain", side * 0.045 * s - 0.018 * s, side * 0.045 * s + 0.018 * s, -0.93 * r, -0.88 * r,
                  hz + 1.05 * r, hz + 1.22 * r, eye_c);
        if (x.f.weary)
            b.box("plain", side * 0.045 * s - 0.022 * s, side * 0.045 * s + 0.022 * s, -0.915 * r, -0.875 * r,
                  hz + 0.95 * r, hz + 1.03 * r, shade(skin, 0.7));
    }
    b.box("plain", -0.035 * s, 0.035 * s, -0.92 * r, -0.87 * r, hz + 0.55 * r, hz + 0.62 * r,
          {0.55, 0.25, 0.25});
    if (LookReader::truth(x.read.entry("scar")))
        b.box("plain", 0.055 * s, 0.07 * s, -0.9 * r, -0.82 * r, hz + 0.7 * r, hz + 1.35 * r,
              shade(skin, 0.72));
}

}  // namespace

void head(Ctx& x, Builder& b) {
    const double r = x.f.dims.head_r;
    const double hz = 0.07 * x.f.s;
    if (x.w.bones)
        skull(x, b, r, hz);
    else
        face(x, b, r, hz);
    beard(x, b, r, hz);
    hair(x, b, r, hz);
    hat(x, b, r, hz);
    crown(x, b, r, hz);
}

void beard(Ctx& x, Builder& b, double r, double hz) {
    const Json* bd = x.read.optional_record(x.read.entry("beard"), "beard");
    if (!bd || x.w.bones) return;
    const double s = x.f.s;
    const Colour hair_c = x.read.colour(LookReader::get(x.w.hair, "colour"), {0.2, 0.15, 0.1}, "hair colour");
    const Colour c = x.read.colour(LookReader::get(bd, "colour"), hair_c, "beard colour");
    const auto style = LookReader::text(LookReader::get(bd, "style"), "full");
    if (is(style, "stubble")) {
        b.box("plain", -0.7 * r, 0.7 * r, -0.9 * r, -0.3 * r, hz + 0.25 * r, hz + 0.75 * r,
              shade(x.w.skin, 0.72));
        return;
    }
    const bool scraggly = is(style, "scraggly");
    b.blob("plain", 0, -0.55 * r, hz + 0.45 * r, 0.62 * r, 0.45 * r, 0.55 * r, c,
           {scraggly ? 0.15 : 0.06, 8, 5, false});
    b.box("plain", -0.78 * r, 0.78 * r, -0.75 * r, -0.2 * r, hz + 0.5 * r, hz + 0.9 * r, c);
    b.box("plain", -0.45 * r, 0.45 * r, -0.92 * r, -0.6 * r, hz + 0.6 * r, hz + 0.68 * r, c);
    if (!scraggly) return;
    const double drop = 0.2 * s;
    for (int i = 0; i < 5; ++i) {
        const double sx = x.f.rng.uniform(-0.5 * r, 0.4 * r);
        const double z0 = (hz + 0.6 * r) - drop * x.f.rng.uniform(0.5, 1.0);
        b.box("plain", sx, sx + 0.025 * s, -0.9 * r, -0.6 * r, z0, hz + 0.3 * r, c);
    }
}

void hair(Ctx& x, Builder& b, double r, double hz) {
    const Json* hair = x.w.hair;
    const Json* hc_v = LookReader::get(hair, "colour");
    const auto style = LookReader::text(LookReader::get(hair, "style"), "short");
    if (is(style, "bald") || x.w.bones) return;
    const double s = x.f.s;
    // A record without a colour of its own takes the default look's, rather than leaving the hair
    // uncoloured.
    const Colour def = *colour_of(avatar::DEFAULT["hair"]["colour"]);
    const Colour hc = x.read.colour(hc_v, def, "hair colour");
    // Bare, the cap sits high enough to rise over the crown of the head and reach the hairline at the
    // sides, while its front stays behind the brow. Under a hat the lower, smaller cap is kept, and
    // the fringe is tucked in above the brow, so neither pokes through the hat.
    const bool hatted = hat_covers_crown(x);
    const double cap_z = hatted ? (is(style, "cropped") ? 1.2 : 1.18) : 1.45;
    const double cap_rx = hatted ? (is(style, "cropped") ? 0.9 : 0.92) : 0.96;
    const double cap_ry = hatted ? (is(style, "cropped") ? 0.98 : 1.0) : 1.04;
    const double cap_rz = hatted ? (is(style, "cropped") ? 0.78 : 0.82) : 0.72;
    if (is(style, "cropped")) {
        b.blob("plain", 0, 0.02 * s, hz + cap_z * r, cap_rx * r, cap_ry * r, cap_rz * r, hc,
               {0.03, 10, 6, true});
        b.box("plain", -0.86 * r, 0.86 * r, -0.1 * r, HAIR_BACK * r, hz + 0.75 * r, hz + 1.4 * r, hc);
    } else {
        b.blob("plain", 0, 0.02 * s, hz + cap_z * r, cap_rx * r, cap_ry * r, cap_rz * r, hc,
               {0.05, 10, 6, true});
        b.box("plain", -0.88 * r, 0.88 * r, -0.2 * r, HAIR_BACK * r, hz + 0.7 * r, hz + 1.5 * r, hc);
        if (hatted)
            b.box("plain", -0.3 * r, 0.3 * r, -0.6 * r, -0.4 * r, hz + 1.48 * r, hz + 1.58 * r, hc);
        else
            b.box("plain", -0.85 * r, 0.85 * r, -0.95 * r, -0.6 * r, hz + 1.55 * r, hz + 1.95 * r, hc);
    }
    // Below the back panel the hair goes on down to the nape, the head narrowing as it goes.
    b.box("plain", -0.86 * r, 0.86 * r, 0.2 * r, HAIR_BACK * r, hz + 0.35 * r, hz + 0.75 * r, hc);
    b.box("plain", -0.72 * r, 0.72 * r, 0.2 * r, HAIR_BACK * r, hz - 0.02 * r, hz + 0.4 * r, hc);
    if (is(style, "ponytail")) {
        b.lathe("plain", 0, 1.0 * r, hz + 1.45 * r - 0.42 * s,
                {{0.0, 0},
                 {0.035 * s, 0.03 * s},
                 {0.06 * s, 0.18 * s},
                 {0.07 * s, 0.32 * s},
                 {0.05 * s, 0.4 * s},
                 {0.045 * s, 0.42 * s}},
                hc, {8});
    } else if (is(style, "long")) {
        b.box("plain", -0.9 * r, 0.9 * r, 0.1 * r, 0.9 * r, -0.25 * s, hz + 1.2 * r, hc);
        if (x.f.weary)
            for (int i = 0; i < 4; ++i) {
                const double sx = x.f.rng.uniform(-0.9 * r, 0.7 * r);
                const double z0 = -0.25 * s - x.f.rng.uniform(0.02, 0.1) * s;
                b.box("plain", sx, sx + 0.03 * s, 0.2 * r, 0.95 * r, z0, -0.2 * s, hc);
            }
    }
}

}  // namespace avatar::figure_detail
