// The wall-face frame, placing a hanging, barrier tiles, and the registration of the hanging makers.
#include "props/hanging_props.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "base/pyrules.h"
#include "props/fixtures.h"
#include "props/hangings.h"

namespace props {

// Sets up a frame on one side of tile (cx, cy): u runs along the wall, v out of it, and z is
// measured from zc. An unknown face throws. A null builder is accepted, and pt still works then;
// drawing is what fails.
WallFace::WallFace(Builder* b_, int cx, int cy, std::string_view face, double zc_) : b(b_), zc(zc_) {
    auto it = hangings::FACE_VEC.find(face);
    if (it == hangings::FACE_VEC.end()) throw std::invalid_argument("no wall face '" + std::string(face) + "'");
    fx = it->second.first;
    fy = it->second.second;
    // The u axis is the outward vector turned by a quarter. Tile (3, 5) with outward vector (0,
    // -1) gets u along (1, 0) and its origin at (3, 4.5), the middle of that edge.
    rx = -fy;
    ry = fx;
    ox = cx + fx * 0.5;
    oy = cy + fy * 0.5;
}

Builder& WallFace::builder() const {
    if (!b) throw std::logic_error("a wall face without a builder cannot draw");
    return *b;
}

Vec3 WallFace::pt(double u, double v, double z) const {
    // Continuing that example with zc = 2, the point u 0.1, v 0.2, z 0.3 becomes (3.1, 4.3, 2.3).
    return {ox + rx * u + fx * v, oy + ry * u + fy * v, zc + z};
}

void WallFace::box(const std::string& mat, double u0, double u1, double v0, double v1, double z0, double z1,
                   const Colour& c, double uv) {
    Builder& bb = builder();
    const Vec3 a = pt(u0, v0, z0), e = pt(u1, v1, z1);
    // Sorted, so the box is axis-aligned in map space whichever way the face looks; its back (map
    // north) face is left out, which is the wall side only on a south face.
    bb.box(mat, std::min(a.x, e.x), std::max(a.x, e.x), std::min(a.y, e.y), std::max(a.y, e.y), std::min(a.z, e.z),
           std::max(a.z, e.z), c, {.uv = uv, .back = false});
}

// Draws a flat outline at distance v as a fan from its first point. The outline must be convex, or
// at least have its corners in steady turning order seen from that point. Fewer than three points
// give no triangle.
void WallFace::poly(const std::string& mat, const std::vector<Vec2>& points, double v, const Colour& c) {
    Part& p = builder().part(mat);
    const Vec3 n{double(fx), double(fy), 0.0};
    // The part may already hold vertices from earlier pieces of the same material, so the indices
    // start from its present count.
    const uint32_t first = uint32_t(p.count());
    for (const Vec2& q : points) p.vert(pt(q.x, v, q.y), n, c, {q.x, q.y});
    for (size_t i = 1; i + 1 < points.size(); ++i) p.tri(first, first + uint32_t(i), first + uint32_t(i + 1));
}

void WallFace::ellipse(const std::string& mat, double u, double z, double ru, double rz, double v, const Colour& c,
                       int segs) {
    std::vector<Vec2> pts;
    // A negative count would turn into a huge size, so it is held at 0; the loop and poly then
    // draw nothing.
    pts.reserve(size_t(std::max(segs, 0)));
    for (int i = 0; i < segs; ++i) {
        const double a = 2 * M_PI * i / segs;
        pts.push_back({u + ru * std::cos(a), z + rz * std::sin(a)});
    }
    poly(mat, pts, v, c);
}

void WallFace::bar(const std::string& mat, double u0, double z0, double u1, double z1, double width, double v,
                   const Colour& c) {
    const double du = u1 - u0, dz = z1 - z0;
    double n = std::hypot(du, dz);
    // With both ends equal, du and dz are 0, so dividing by 1 gives four corners on one point
    // instead of NaN.
    if (n == 0) n = 1.0;
    // Half the width, at right angles to the bar. A level bar of width 0.04 gets pu = 0 and pz =
    // 0.02 for u1 above u0.
    const double pu = -dz / n * width / 2, pz = du / n * width / 2;
    poly(mat, {{u0 - pu, z0 - pz}, {u0 + pu, z0 + pz}, {u1 + pu, z1 + pz}, {u1 - pu, z1 - pz}}, v, c);
}

// Mixes the tile position into a repeatable seed. It can be negative, which the users of the seed
// must allow for. Other factors would change the default colours and the paintings across existing
// maps.
int64_t hanging_seed(int64_t x, int64_t y) { return (x * 73856093) ^ (y * 19349663); }

namespace {

// The record's "height" as a number: a number, or text that reads as one.
std::optional<double> height_of(const Json& d) {
    auto it = d.find("height");
    if (it == d.end() || it->is_null()) return std::nullopt;
    // true and false count as 1 and 0, while a null height is treated like a missing one.
    if (it->is_boolean()) return it->get<bool>() ? 1.0 : 0.0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        const std::string text = py::strip(it->get_ref<const std::string&>());
        if (text.empty()) return std::nullopt;
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // Accepts the text only when strtod used it up to the end: " 1.8 " gives 1.8, but "1.8 m"
        // is refused and the kind's usual height applies.
        if (end == text.c_str() + text.size()) return v;
    }
    return std::nullopt;
}

}  // namespace

double hanging_height(const Json& d, const std::string& kind) {
    // Tests whether a height is present, not its value, so a height of 0 is kept.
    if (auto h = height_of(d)) return *h;
    if (const double* usual = try_hanging_height(kind)) return *usual;
    throw std::out_of_range("no usual height for hanging kind '" + kind + "'");
}

void add_hanging(Builder& b, const Json& d, int cx, int cy, std::string_view face) {
    const std::string kind = hangings::kind_of(d);
    const int64_t seed = hanging_seed(cx, cy);
    std::string colour;
    if (auto it = d.find("colour"); it != d.end()) {
        // A list or object as colour throws, whereas null, a number or an unknown name falls
        // through to the pick by position.
        if (it->is_array() || it->is_object()) throw std::invalid_argument("hanging colour is no name");
        if (it->is_string() && try_cloth(it->get_ref<const std::string&>())) colour = it->get<std::string>();
    }
    // Python's remainder is never negative for a positive divisor, so a negative seed still gives
    // a valid index: -7 over 5 colours gives 3, where C++'s % gives -2.
    if (colour.empty()) colour = hangings::COLOURS[size_t(py::mod(seed, int64_t(hangings::COLOURS.size())))];
    const double zc = hanging_height(d, kind);

    // The height and flame colour are worked out before the builder is changed, so a throw up to
    // that point leaves nothing to restore.
    const std::optional<Colour> before = b.flame_colour;
    auto flame_it = d.find("flame");
    const fixtures::Rgb rgb = fixtures::flame_rgb(flame_it == d.end() ? Json() : *flame_it, kind);
    b.flame_colour = Colour{rgb[0], rgb[1], rgb[2]};
    try {
        int side = 1;
        // Chooses the other side for the number -1 alone; the text "-1" keeps side 1.
        if (auto it = d.find("side"); it != d.end() && it->is_number() && it->get<double>() == -1) side = -1;
        const HangingMaker* maker = try_hanging_maker(kind, side);
        if (!maker) throw std::out_of_range("no maker for hanging kind '" + kind + "'");
        WallFace w(&b, cx, cy, face, zc);
        (*maker)(w, colour, seed);
    } catch (...) {
        // The builder is shared, so its flame colour is put back before the error goes on, or
        // later flames would inherit it. Pieces the maker had already drawn stay in the builder.
        b.flame_colour = before;
        throw;
    }
    b.flame_colour = before;
}

void add_barrier(Builder& b, const std::string& style, int cx, int cy, bool along_x, double ceiling) {
    // Takes a along the barrier's run and d across it, and swaps them onto x and y by along_x, so
    // the styles below are written once. Runs from -0.5 to 0.5 meet those of the next tile.
    auto box = [&](const std::string& mat, double a0, double a1, double d0, double d1, double z0, double z1,
                   const Colour& c, double uv = 1.0) {
        if (along_x)
            b.box(mat, cx + a0, cx + a1, cy + d0, cy + d1, z0, z1, c, {.uv = uv});
        else
            b.box(mat, cx + d0, cx + d1, cy + a0, cy + a1, z0, z1, c, {.uv = uv});
    };
    // Below 2.3 the window's upper wall would stand upside down; it is simply left out there.
    const double top = std::min(ceiling, 3.4);
    if (style == "bars") {
        for (int i = 0; i < 6; ++i) {
            // Six bars, evenly spaced from -0.42 to 0.42.
            const double ai = -0.42 + 0.168 * i;
            box("plain", ai - 0.018, ai + 0.018, -0.018, 0.018, 0.0, top, IRON);
        }
        box("plain", -0.5, 0.5, -0.04, 0.04, 0.0, 0.1, IRON);
        box("plain", -0.5, 0.5, -0.04, 0.04, 1.05, 1.15, IRON);
        box("plain", -0.5, 0.5, -0.04, 0.04, top - 0.14, top, IRON);
    } else if (style == "table") {
        box("wood", -0.5, 0.5, -0.42, 0.42, 0.72, 0.8, OAK);
        for (double a0 : {-0.44, 0.44})
            for (double d0 : {-0.36, 0.36}) box("wood", a0 - 0.035, a0 + 0.035, d0 - 0.035, d0 + 0.035, 0.0, 0.72, WALNUT);
        box("wood", -0.5, 0.5, -0.36, 0.36, 0.64, 0.72, WALNUT);
    } else if (style == "window") {
        box("stone", -0.5, 0.5, -0.3, 0.3, 0.0, 1.0, STONE, 0.5);
        box("stone", -0.5, 0.5, -0.36, 0.36, 1.0, 1.06, MARBLE, 0.5);
        // The opening ends at 2.3, so a ceiling of 2.3 or lower leaves no wall to draw above it.
        if (top > 2.3) box("stone", -0.5, 0.5, -0.3, 0.3, 2.3, top, STONE, 0.5);
        box("wood", -0.5, -0.44, -0.18, 0.18, 1.06, 2.3, WALNUT);
        box("wood", 0.44, 0.5, -0.18, 0.18, 1.06, 2.3, WALNUT);
        box("wood", -0.025, 0.025, -0.02, 0.02, 1.06, 2.3, WALNUT);
    } else {
        // Any style not named above ends here and is drawn as a counter, without an error.
        box("wood", -0.5, 0.5, -0.44, 0.44, 0.0, 1.0, WALNUT);
        box("wood", -0.5, 0.5, -0.5, 0.5, 1.0, 1.08, OAK);
        // The panel is deeper than the body (0.455 against 0.44) so that it stands out, and
        // shorter than it in length and height so that the body shows around it.
        box("wood", -0.46, 0.46, -0.455, 0.455, 0.12, 0.9, MAHOGANY);
    }
}

// Ties a kind's name to its usual height and its maker. add_hanging looks both up, so this must
// run first. The height serves when a record has no readable "height" of its own.
void register_hangings() {
    register_hanging("sconce", 2.1, hang_sconce);
    register_hanging("torch", 2.0, hang_torch);
    register_hanging("window", 1.9, hang_window);
    register_hanging("tapestry", 1.9, hang_tapestry);
    register_hanging("painting", 1.7, hang_painting);
    register_hanging("banner", 2.1, hang_banner);
    register_hanging("clock", 2.0, hang_clock);
    register_hanging("mirror", 1.75, hang_mirror);
    register_hanging("crest", 2.0, hang_crest);
    register_hanging("map", 1.7, hang_map);
    register_hanging("trophy", 2.0, hang_trophy);
}

}  // namespace props
