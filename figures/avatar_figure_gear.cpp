// What hangs on a figure besides its clothes: the cloak on the back of the shoulders, the shield on the
// left forearm and the weapon, staff, wand, lantern or tool in the right hand.
#include <cmath>

#include "npcs/avatar.h"
#include "figures/avatar_figure_steps.h"

namespace avatar::figure_detail {

namespace {

// Builds the cloak, the shield and the held item, each into the Builder of its own joint from a
// wear record settled beforehand, with details such as tatter or size still read from the look.
// This helper turns the indexed colours of npcs/avatar.h into the ones a Builder takes. Only the
// cloak draws from the figure's generator, so shield and held item can change without disturbing
// other random details.
Colour mesh(const avatar::Colour& c) {
    return {c[0], c[1], c[2]};
}

const Colour SHAFT_WOOD{0.45, 0.32, 0.2};
const Colour WAND_WOOD{0.4, 0.28, 0.18};
const Colour LANTERN_FRAME{0.2, 0.2, 0.22};
const Colour LANTERN_LIGHT{1.0, 0.8, 0.4, 1.0};
const Colour WAND_GLOW{0.6, 0.8, 1.0};

}  // namespace

// Nine upright folds, each a fixed upper piece and a lower one of random length, alternate in
// depth and shade so that the cloth looks pleated. The collar bar then covers their upper ends.
void cloak(Ctx& x, const CloakWear& cw, Builder& b) {
    Figure& f = x.f;
    const double s = f.s, w = cw.w, ln = cw.ln;
    const double tat = x.read.number(LookReader::get(cw.cl, "tatter"), 0.0, "cloak tatter");
    const int n = 9;
    for (int i = 0; i < n; ++i) {
        const double f0 = double(i) / n, f1 = double(i + 1) / n;
        // The extra 0.003 makes each fold overlap the next, so no slit shows between them.
        const double x0 = -w + 2 * w * f0, x1 = -w + 2 * w * f1 + 0.003;
        const bool odd = i % 2 == 1;
        const double depth = odd ? 0.02 * s : 0.0;
        const Colour col = shade(cw.c, odd ? 1.12 : 0.86);
        const double top_len = 0.45 * ln;
        b.box("plain", x0, x1, depth, depth + 0.022 * s, -top_len, 0.02 * s, col);
        // One draw per fold, whatever the tatter. With tatter 1 the lower piece keeps at least 0.4
        // of its 0.55 ln, so a fold is never shorter than about 0.67 ln in all.
        const double low = ln * 0.55 * (1 - tat * f.rng.random() * 0.6);
        // The lower piece is a tenth wider and stands 0.01 s further back, which flares the cloak,
        // and it overlaps the upper piece by 0.01 s in height.
        b.box("plain", 1.1 * x0, 1.1 * x1, depth + 0.01 * s, depth + 0.032 * s, -top_len - low,
              -top_len + 0.01 * s, shade(col, 0.95));
    }
    b.box("plain", -w - 0.02 * s, w + 0.02 * s, -0.03 * s, 0.03 * s, -0.02 * s, 0.04 * s, shade(cw.c, 0.8));
    // The trim lies on the outer face of the collar bar, where it is seen from behind.
    if (x.w.accent)
        b.box("glow", -w, w, 0.03 * s, 0.03 * s + 0.004, -0.01 * s, 0.015 * s, x.w.accent->with_alpha(0.6));
}

void shield(Ctx& x, const ShieldWear& sw, Builder& b) {
    const double s = x.f.s;
    const double x0 = -0.075 * s, x1 = -0.045 * s;
    // The shield hangs lower than it rises: with sw.h = 0.5 it runs from -0.3 s to 0.2 s about the
    // joint.
    const double z0 = -0.6 * sw.h * s, z1 = 0.4 * sw.h * s;
    const double hw = sw.w * s / 2;
    const bool may_be_wood = is(sw.kind, "buckler") || is(sw.kind, "round") || is(sw.kind, "tower");
    // Only these three kinds can have a wooden face, and only when the colour's red is above 0.3;
    // darker ones are plain.
    const std::string face = may_be_wood && sw.scol.r > 0.3 ? "wood" : "plain";
    b.box(face, x0, x1, -hw, hw, z0, z1, sw.scol);
    // The rim stands 0.008 s proud of the face, and its four bars overlap at the corners.
    const double rx0 = x0 - 0.008 * s, bar = 0.025 * s;
    b.box("metal", rx0, x1, -hw, hw, z1 - bar, z1, sw.rim);
    b.box("metal", rx0, x1, -hw, hw, z0, z0 + bar, sw.rim);
    b.box("metal", rx0, x1, -hw, -hw + bar, z0, z1, sw.rim);
    b.box("metal", rx0, x1, hw - bar, hw, z0, z1, sw.rim);
    b.blob("metal", x0 - 0.02 * s, 0, (z0 + z1) / 2, 0.025 * s, 0.045 * s, 0.045 * s, mesh(STEEL),
           {0.0, 8, 5, false});
}

// The item's kind picks one branch, with the joint's origin as the grip and z along the shaft. A
// kind not listed adds nothing.
void held(Ctx& x, const HeldWear& hw, Builder& b) {
    const double s = x.f.s;
    const Colour steel = mesh(STEEL), gold = mesh(GOLD);
    // Every length of the item is a multiple of the figure's scale.
    auto box = [&](const std::string& mat, double x0, double x1, double y0, double y1, double z0, double z1,
                   const Colour& c) { b.box(mat, x0 * s, x1 * s, y0 * s, y1 * s, z0 * s, z1 * s, c); };
    const auto& k = hw.kind;

    if (is(k, "staff") || is(k, "spear")) {
        // The spear's shaft is longer and its point ends at 1.51 s. The staff's knob reaches down
        // to 0.97 s and so swallows the shaft's end.
        const double top = is(k, "staff") ? 1.0 : 1.25;
        box("wood", -0.014, 0.014, -0.014, 0.014, -0.7, top, SHAFT_WOOD);
        if (is(k, "spear"))
            box("metal", -0.03, 0.03, -0.008, 0.008, top, top + 0.26, steel);
        else
            b.blob("plain", 0, 0, (top + 0.04) * s, 0.05 * s, 0.05 * s, 0.07 * s, hw.hcol,
                   {0.05, 8, 5, false});
    } else if (is(k, "sword")) {
        // Only the sword reads a size, which stretches the blade but not the guard: size 1.5 gives
        // a blade of 1.05 s.
        const double size = x.read.number(LookReader::get(hw.hd, "size"), 1.0, "holds size");
        box("metal", -0.012, 0.012, -0.04, 0.04, 0, 0.7 * size, steel);
        box("plain", -0.07, 0.07, -0.02, 0.02, -0.02, 0.02, gold);
    } else if (is(k, "club")) {
        b.lathe("wood", 0, 0, -0.1 * s,
                {{0.02 * s, 0}, {0.04 * s, 0.3 * s}, {0.075 * s, 0.55 * s}, {0, 0.58 * s}}, hw.hcol, {8});
    } else if (is(k, "bow")) {
        for (int i = 0; i < 8; ++i) {
            // fr runs from -1 to 1 and bends the bow as a parabola, from -0.02 at the ends to
            // about -0.16 in the middle. The pieces are 0.14 high and about 0.129 apart, so they
            // overlap.
            const double fr = i / 7.0 * 2 - 1;
            const double yc = -0.02 - 0.14 * (1 - fr * fr);
            box("wood", -0.012, 0.012, yc - 0.012, yc + 0.012, 0.45 * fr - 0.07, 0.45 * fr + 0.07, hw.hcol);
        }
    } else if (is(k, "dagger")) {
        box("metal", -0.01, 0.01, -0.03, 0.03, 0, 0.3, steel);
        box("plain", -0.045, 0.045, -0.015, 0.015, -0.015, 0.015, gold);
    } else if (is(k, "axe") || is(k, "hammer") || is(k, "mace")) {
        // The heads are placed from ln and reach below it, so the shaft ends inside them. The axe
        // blade lies mostly to -y, while the hammer's head is even on both sides.
        const double ln = is(k, "mace") ? 0.5 : 0.62;
        box("wood", -0.014, 0.014, -0.014, 0.014, -0.12, ln, SHAFT_WOOD);
        if (is(k, "axe"))
            box("metal", -0.012, 0.012, -0.17, 0.03, ln - 0.2, ln, steel);
        else if (is(k, "hammer"))
            box("metal", -0.07, 0.07, -0.045, 0.045, ln - 0.02, ln + 0.12, steel);
        else
            b.blob("metal", 0, 0, (ln + 0.05) * s, 0.06 * s, 0.06 * s, 0.07 * s, steel, {0.12, 8, 5, false});
    } else if (is(k, "wand")) {
        box("wood", -0.01, 0.01, -0.01, 0.01, -0.06, 0.38, WAND_WOOD);
        const bool glows = LookReader::truth(LookReader::get(hw.hd, "glow"));
        // A wand whose record asks for glow gets the fixed blue tip; otherwise the tip has the
        // item's own colour, still in the glow material.
        const Colour tip = (glows ? WAND_GLOW : hw.hcol).with_alpha(1.0);
        b.blob("glow", 0, 0, 0.4 * s, 0.025 * s, 0.025 * s, 0.03 * s, tip, {0.0, 6, 4, false});
    } else if (is(k, "crossbow")) {
        box("wood", -0.02, 0.02, -0.2, 0.1, -0.03, 0.03, hw.hcol);
        box("wood", -0.17, 0.17, -0.2, -0.17, -0.012, 0.012, hw.hcol);
    } else if (is(k, "trident")) {
        box("wood", -0.014, 0.014, -0.014, 0.014, -0.7, 1.2, SHAFT_WOOD);
        // The outer prongs end at 0.078 s to either side, just within the crossbar that joins all
        // three to the shaft.
        for (double u : {-0.07, 0.0, 0.07})
            box("metal", u - 0.008, u + 0.008, -0.008, 0.008, 1.2, 1.45, steel);
        box("metal", -0.08, 0.08, -0.008, 0.008, 1.18, 1.22, steel);
    } else if (is(k, "lantern")) {
        // The frame is a roof, a base and four corner posts, open between them, so the light inside
        // shows through the glass on every side.
        box("metal", -0.05, 0.05, -0.05, 0.05, -0.06, -0.04, LANTERN_FRAME);
        box("metal", -0.05, 0.05, -0.05, 0.05, -0.22, -0.2, LANTERN_FRAME);
        // These are the posts' lower corners: 0.038 plus the width of 0.012 ends flush with the
        // roof's edge at 0.05.
        for (double cx : {-0.05, 0.038})
            for (double cy : {-0.05, 0.038})
                box("metal", cx, cx + 0.012, cy, cy + 0.012, -0.2, -0.06, LANTERN_FRAME);
        box("glow", -0.04, 0.04, -0.04, 0.04, -0.2, -0.06, LANTERN_LIGHT);
    }
}

}  // namespace avatar::figure_detail
