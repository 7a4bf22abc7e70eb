// Stone and gem words found in names, the cut gem, and flames and candles.
#include <algorithm>

#include "base/pyrules.h"
#include "props/props.h"

namespace props {

namespace {

// A plain substring test: "trombone" holds "bone", and the list's order decides between words.
const std::pair<std::string, Colour>* first_word_in(const std::vector<std::pair<std::string, Colour>>& list,
                                                    std::string_view text) {
    // Only the text is lowered, so the words in the list must be lower case already. The result
    // points into the list, not to a copy.
    const std::string low = py::lower(text);
    for (const auto& row : list)
        if (low.find(row.first) != std::string::npos) return &row;
    return nullptr;
}

}  // namespace

std::optional<std::pair<std::string, Colour>> material(std::string_view text) {
    if (const auto* row = first_word_in(MATERIALS, text)) return *row;
    return std::nullopt;
}

std::optional<Colour> gem_colour(std::string_view text) {
    if (const auto* row = first_word_in(GEMS, text)) return row->second;
    return std::nullopt;
}

void gem(Builder& b, double x, double y, double z, double size, const Colour& colour) {
    const double s = size;
    // The point hangs 1.1 sizes below z and the flat top is 0.52 above it: at size 0.11 and z =
    // 1.82 the stone spans about 1.70 to 1.88.
    b.lathe("gem", x, y, z, {{0, -1.1 * s}, {0.98 * s, 0}, {s, 0.12 * s}, {0.62 * s, 0.5 * s}, {0.5 * s, 0.52 * s}},
            colour, {.segs = 8});
}

void flame(Builder& b, double x, double y, double z, double size, const std::optional<Colour>& colour) {
    // The caller's colour wins, then the builder's, then FLAME; the alpha is set to 1 whichever is
    // used.
    Colour col = colour ? *colour : b.flame_colour ? *b.flame_colour : FLAME;
    col.a = 1.0;
    size *= b.flame_scale;
    // A dynamic flame is only recorded in fsrc and adds no cards here. The scaling comes first so
    // that both paths get the same size.
    if (b.dynamic_flames) {
        b.fsrc.push_back({x, y, z, size, col});
        return;
    }
    add_flame_cards(b, x, y, z, size, col);
}

void add_flame_cards(Builder& b, double x, double y, double z, double size, const Colour& col) {
    const double w = 0.05 * size, h = 0.12 * size;
    auto whiter = [](double c) { return std::min(1.0, c + (1 - c) * 0.25); };
    // The core moves a quarter of the way to white: a channel of 0.6 becomes 0.7. Two crossed
    // cards each for core and halo keep the flame visible from the side.
    const Colour core{whiter(col.r), whiter(col.g), whiter(col.b), 0.9};
    const Colour halo = col.with_alpha(0.18);
    b.card("glow", x, y, z, w, h, core, {0, -1});
    b.card("glow", x, y, z, w, h, core, {1, 0});
    b.card("glow", x, y, z + 0.15 * h, 3.5 * w, 2.2 * h, halo, {0, -1});
    b.card("glow", x, y, z + 0.15 * h, 3.5 * w, 2.2 * h, halo, {1, 0});
}

void candle(Builder& b, double x, double y, double z, double height, bool holder, double flame_size) {
    if (holder)
        b.lathe("plain", x, y, z, {{0.09, 0}, {0.1, 0.02}, {0.03, 0.04}, {0.025, 0.1}, {0.05, 0.12}, {0.045, 0.13}},
                BRASS, {.segs = 12});
    // With a holder, z = 0 and height = 0.2, the wax starts at 0.13 and the flame at 0.34.
    const double base = holder ? z + 0.13 : z;
    b.lathe("plain", x, y, base, {{0.028, 0}, {0.028, height}, {0.012, height + 0.01}}, WAX, {.segs = 10});
    flame(b, x, y, base + height + 0.01, flame_size);
}

}  // namespace props
