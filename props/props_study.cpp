// The study furniture: a bookcase full of books and a pedestal desk.
#include <algorithm>

#include "base/pyrules.h"
#include "props/props.h"

namespace props {

// Builds two pieces of furniture from boxes centred on the origin in x and y, with the floor at z
// = 0 and the front towards negative y. Both makers first cap the requested size, then derive
// edges from it and add the parts to the Builder. Variation comes from the Builder's own
// generator, so the sequence of draws is part of the result: adding, dropping or reordering one
// shifts what follows it for the same seed.
void bookcase(Builder& b, double w, double d, double H, const std::string&) {
    auto& rng = b.rng;
    const double h = std::min(3.4, H - 0.4), dd = std::min(d, 0.6);
    const double x0 = -w / 2, x1 = w / 2, y0 = -dd / 2, y1 = dd / 2, t = 0.08;
    // A width of 2.4 gives 2.4 / 1.1 = 2.18, so two bays of 1.2; the floor of one keeps a narrow
    // case from dividing by zero.
    const int bays = std::max(1, int(py::round(w / 1.1)));
    const double bw = w / bays;
    // With h = 3.4 the step is 0.62, which puts the sixth board at 3.28 to 3.33, just under the
    // cornice at 3.34.
    const double sh = (h - 0.3) / 5;

    b.box("wood", x0, x1, y1 - 0.04, y1, 0, h, vary(MAHOGANY, rng, 0.02));
    b.box("wood", x0 - 0.04, x1 + 0.04, y0 - 0.04, y1, h - 0.06, h + 0.12, vary(MAHOGANY, rng, 0.02));
    b.box("wood", x0 - 0.02, x1 + 0.02, y0 - 0.02, y1, 0, 0.18, EBONY);
    for (int i = 0; i <= bays; ++i) {
        const double xi = x0 + i * bw;
        b.box("wood", xi - t / 2, xi + t / 2, y0, y1, 0.18, h - 0.06, MAHOGANY);
    }
    for (int s = 0; s <= 5; ++s) {
        const double zs = 0.18 + s * sh;
        b.box("wood", x0, x1, y0, y1 - 0.04, zs, zs + 0.05, MAHOGANY);
        // The top board, under the cornice, carries no books.
        if (s == 5) break;
        for (int i = 0; i < bays; ++i) {
            double cx = x0 + i * bw + t / 2 + 0.01;
            const double end = x0 + (i + 1) * bw - t / 2 - 0.01;
            while (cx < end - 0.03) {
                const double bt = rng.uniform(0.05, 0.11);
                if (cx + bt > end) break;
                // A gap discards the thickness already drawn, and may carry cx past the end, which
                // finishes the bay.
                if (rng.random() < 0.05) {
                    cx += rng.uniform(0.1, 0.25);
                    continue;
                }
                const double bh = rng.uniform(0.6, 0.95) * (sh - 0.08);
                const double bd = rng.uniform(0.6, 0.9) * (dd - 0.08);
                const Colour binding = rng.choice(BOOK_COLOURS);
                const Colour col = vary(binding, rng, 0.04);
                const bool sides = rng.random() < 0.3;
                b.box("plain", cx, cx + bt, y1 - 0.05 - bd, y1 - 0.05, zs + 0.05, zs + 0.05 + bh, col,
                      {.back = false, .sides = sides});
                // The band stands 0.002 proud of the spine and sides, so its faces do not coincide
                // with the book's.
                if (rng.random() < 0.3)
                    b.box("plain", cx - 0.002, cx + bt + 0.002, y1 - 0.052 - bd, y1 - 0.04 - bd,
                          zs + 0.05 + 0.8 * bh, zs + 0.05 + 0.84 * bh, BRASS);
                cx += bt + 0.004;
            }
        }
    }
}

void desk(Builder& b, double w, double d, double, const std::string&) {
    auto& rng = b.rng;
    const double ww = std::min(w, 3.2), dd = std::min(d, 1.5), h = 1.15;
    const double x0 = -ww / 2, x1 = ww / 2, y0 = -dd / 2, y1 = dd / 2;
    // A desk 2 wide gets pedestals of 0.6 and a knee space of 0.8; above about 2.67 the cap holds
    // them at 0.8.
    const double pw = std::min(0.3 * ww, 0.8);

    b.box("wood", x0 - 0.05, x1 + 0.05, y0 - 0.05, y1 + 0.05, h - 0.08, h, vary(MAHOGANY, rng, 0.02));
    b.box("plain", x0 + 0.1, x1 - 0.1, y0 + 0.1, y1 - 0.1, h, h + 0.005, {0.16, 0.22, 0.14});
    for (const double px : {x0, x1 - pw}) {
        b.box("wood", px, px + pw, y0, y1, 0.08, h - 0.08, MAHOGANY);
        b.box("wood", px - 0.02, px + pw + 0.02, y0 - 0.02, y1 + 0.02, 0, 0.1, EBONY);
        for (int k = 0; k < 3; ++k) {
            // Drawers start at 0.18, 0.46 and 0.74, leaving 0.04 between fronts 0.24 tall.
            const double zk = 0.18 + 0.28 * k;
            b.box("wood", px + 0.05, px + pw - 0.05, y0 - 0.02, y0, zk, zk + 0.24, vary(MAHOGANY, rng, 0.03));
            b.box("plain", px + pw / 2 - 0.04, px + pw / 2 + 0.04, y0 - 0.05, y0 - 0.02, zk + 0.1, zk + 0.14, BRASS);
        }
    }
    b.box("wood", x0 + pw, x1 - pw, y1 - 0.06, y1, 0.4, h - 0.08, MAHOGANY);
    const int64_t papers = rng.randint(3, 6);
    for (int64_t i = 0; i < papers; ++i) {
        // Separate statements fix the order of the draws, which C++ would leave open among call
        // arguments. The widest sheet, 0.4, still ends 0.1 inside the right edge.
        const double px = rng.uniform(x0 + 0.3, x1 - 0.5);
        const double py = rng.uniform(y0 + 0.2, y1 - 0.4);
        const double width = rng.uniform(0.25, 0.4);
        const double depth = rng.uniform(0.3, 0.4);
        const Colour col = vary(PAPER, rng, 0.05);
        b.box("paper", px, px + width, py, py + depth, h, h + 0.01, col);
    }
    b.box("plain", x1 - 0.7, x1 - 0.35, y0 + 0.3, y0 + 0.75, h, h + 0.08, BOOK_COLOURS[0]);
    b.lathe("plain", x0 + 0.5, y1 - 0.35, h, {{0.07, 0}, {0.08, 0.04}, {0.05, 0.1}, {0.03, 0.12}}, {0.08, 0.08, 0.1},
            {.segs = 10});
    candle(b, x1 - 0.4, y1 - 0.3, h);
}

}  // namespace props
