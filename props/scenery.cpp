// The scenery's frame (colours, templates, placing, the build's order of steps) and the natural
// shapes: trees, peaks and rocks, the walls and border they stand on, and the ground scatter.
#include "props/scenery.h"

#include <algorithm>
#include <cmath>
#include <osg/Geometry>
#include <osg/Transform>

#include "base/pyrules.h"
#include "view3d/mesh_node.h"
#include "view3d/view3d.h"
#include "view3d/wall_styles.h"

namespace scenery {

using view3d::MapInfo;
using view3d::Tile;
using view3d::Node;

const std::array<Colour, 4> LEAF_GREENS{
    {{0.18, 0.55, 0.16}, {0.24, 0.62, 0.18}, {0.14, 0.48, 0.2}, {0.3, 0.64, 0.22}}};
const std::array<Colour, 3> PINE_GREENS{{{0.07, 0.36, 0.22}, {0.09, 0.42, 0.26}, {0.06, 0.32, 0.24}}};
const std::array<Colour, 3> ROCK_GREY{{{0.5, 0.48, 0.46}, {0.56, 0.52, 0.48}, {0.44, 0.44, 0.46}}};
const std::array<Colour, 5> FLOWERS{
    {{1.0, 0.95, 0.35}, {1.0, 1.0, 0.95}, {0.95, 0.45, 0.7}, {0.45, 0.6, 1.0}, {1.0, 0.55, 0.2}}};
const std::vector<std::pair<std::string, Colour>> ROOFS{
    {"tavern", {0.62, 0.2, 0.14}}, {"inn", {0.2, 0.34, 0.62}},     {"shop", {0.14, 0.5, 0.4}},
    {"house", {0.72, 0.36, 0.18}}, {"building", {0.66, 0.3, 0.2}}, {"armor", {0.4, 0.4, 0.46}},
    {"weapon", {0.4, 0.4, 0.46}},  {"tower", {0.22, 0.28, 0.52}},
};

namespace {

double clamp01(double x) {
    return std::max(0.0, std::min(1.0, x));
}

template <class Table>
const Colour& pick(const Table& t, int v) {
    return t[size_t(py::mod(int64_t(v), int64_t(t.size())))];
}

// Seeds made of tile coordinates: signed 64-bit products, exclusive or.
int64_t tile_seed(int64_t x, int64_t y, int64_t kx, int64_t ky) {
    return (x * kx) ^ (y * ky);
}

}  // namespace

Colour shade(const Colour& c, double k) {
    return {clamp01(c.r * k), clamp01(c.g * k), clamp01(c.b * k)};
}

Colour varied(const Colour& c, pyrandom::PyRandom& rng, double amt) {
    return props::vary(c, rng, amt);
}

Colour lerp(const Colour& a, const Colour& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

props::Vec3 lerp(const props::Vec3& a, const props::Vec3& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

bool is_water(std::string_view name) {
    return view3d::is_water_name(name);
}

int64_t rect_seed(const std::array<int, 4>& rect) {
    // An FNV-1a hash over the four numbers: fixed across runs and machines, unlike std::hash.
    uint64_t h = 1469598103934665603ull;
    for (int v : rect) {
        const uint64_t u = uint64_t(int64_t(v));
        for (int i = 0; i < 8; ++i) {
            h ^= (u >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    return int64_t(h & 65535u);
}

// ---- Templates as mesh data

props::Builder make_tree_round(int v) {
    props::Builder b(100 + v);
    pyrandom::PyRandom colours(100 + v);
    b.lathe("plain", 0, 0, 0, {{0.17, 0}, {0.12, 1.9}, {0.1, 2.4}}, varied(TRUNK, colours, 0.07), {6, false});
    const Colour& leaf = pick(LEAF_GREENS, v);
    b.lathe("plain", 0, 0, 1.5, {{0.25, 0}, {0.78, 0.3}, {0.88, 0.85}, {0.7, 1.35}, {0.25, 1.6}},
            shade(leaf, 0.9), {8, true});
    b.lathe("plain", 0.05, 0.0, 2.9, {{0.18, 0}, {0.58, 0.28}, {0.62, 0.65}, {0.38, 1.0}, {0.0, 1.15}},
            shade(leaf, 1.15), {8, true});
    return b;
}

props::Builder make_tree_pine(int v) {
    props::Builder b(200 + v);
    pyrandom::PyRandom colours(200 + v);
    b.lathe("plain", 0, 0, 0, {{0.15, 0}, {0.11, 2.0}}, varied(TRUNK, colours, 0.07), {6, false});
    const Colour& needles = pick(PINE_GREENS, v);
    const std::array<std::pair<double, double>, 3> tiers{{{0.95, 1.4}, {0.74, 1.25}, {0.52, 1.1}}};
    double z = 1.6;
    for (int i = 0; i < 3; ++i) {
        const auto [r, h] = tiers[size_t(i)];
        b.lathe("plain", 0, 0, z, {{r, 0}, {0.05, h}}, shade(needles, 0.85 + 0.15 * i), {8, true});
        z += 0.62 * h;
    }
    return b;
}

props::Builder make_palm(int v) {
    props::Builder b(700 + v);
    pyrandom::PyRandom colours(700 + v);
    const Colour bark{0.52, 0.4, 0.26};
    b.lathe("plain", 0, 0, 0, {{0.22, 0}, {0.13, 0.4}, {0.1, 1.6}, {0.085, 3.0}}, varied(bark, colours, 0.03),
            {7, true});
    for (int i = 1; i <= 6; ++i)
        b.lathe("plain", 0, 0, 0.45 * i,
                {{0.145 - 0.012 * i, 0}, {0.15 - 0.012 * i, 0.05}, {0.14 - 0.012 * i, 0.09}},
                shade(bark, 0.8), {7, false});
    const Colour leaf{0.12 + 0.03 * v, 0.46 + 0.03 * v, 0.14};
    const props::BlobOpts frond{0.03, 8, 4, false};
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const bool along_x = dx != 0;
        b.blob("plain", 0.45 * dx, 0.45 * dy, 3.1, along_x ? 0.55 : 0.14, along_x ? 0.14 : 0.55, 0.07, leaf,
               frond);
        b.blob("plain", 0.9 * dx, 0.9 * dy, 2.85, along_x ? 0.42 : 0.13, along_x ? 0.13 : 0.42, 0.06,
               shade(leaf, 0.9), frond);
    }
    for (auto [dx, dy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}})
        b.blob("plain", 0.55 * dx, 0.55 * dy, 3.0, 0.38, 0.38, 0.07, shade(leaf, 1.08), {0.05, 8, 4, false});
    b.blob("plain", 0, 0, 3.17, 0.2, 0.2, 0.12, shade(leaf, 1.15), {0.03, 8, 4, true});
    for (auto [x, y] : {std::pair{0.12, 0.05}, {-0.1, 0.09}, {0.02, -0.13}})
        b.blob("plain", x, y, 2.83, 0.08, 0.08, 0.1, {0.45, 0.25, 0.1}, {0.05, 6, 4, false});
    return b;
}

props::Builder make_peak(int v) {
    props::Builder b(300 + v);
    const Colour& rock = pick(ROCK_GREY, v);
    b.lathe("plain", 0, 0, 0, {{1.0, 0.0}, {0.78, 1.6}, {0.5, 3.0}}, rock, {7, false});
    b.lathe("plain", 0, 0, 0, {{0.5, 3.0}, {0.25, 4.2}}, lerp(rock, SNOW, 0.35), {7, false});
    b.lathe("plain", 0, 0, 3.0, {{0.5, 0.0}, {0.25, 1.2}, {0.0, 2.0}}, SNOW, {7, true});
    return b;
}

props::Builder make_boulder(int v) {
    props::Builder b(400 + v);
    pyrandom::PyRandom colours(400 + v);
    const Colour main = varied(pick(ROCK_GREY, v), colours, 0.04);
    const Colour side = varied(pick(ROCK_GREY, v + 1), colours, 0.04);
    b.blob("plain", 0, 0, 0.0, 0.55, 0.5, 0.45, main, {0.18, 12, 8, true});
    b.blob("plain", 0.3, 0.2, 0.0, 0.28, 0.26, 0.24, side, {0.2, 12, 8, true});
    return b;
}

props::Builder make_stalagmite(int v) {
    props::Builder b(500 + v);
    b.lathe("plain", 0, 0, 0, {{0.38, 0}, {0.22, 0.7}, {0.0, 1.6}}, {0.4, 0.34, 0.3}, {6, true});
    b.lathe("plain", 0.3, 0.1, 0, {{0.2, 0}, {0.0, 0.8}}, {0.46, 0.4, 0.35}, {5, true});
    return b;
}

props::Builder make_tuft() {
    props::Builder b(600);
    for (int i = 0; i < 3; ++i) {
        const double a = 2.1 * i;
        b.lathe("plain", 0.05 * std::cos(a), 0.05 * std::sin(a), 0, {{0.045, 0}, {0.0, 0.17 + 0.05 * i}},
                shade(GRASS_TUFT, 0.9 + 0.12 * i), {4, false});
    }
    return b;
}

props::Builder make_flower(int v) {
    props::Builder b(700 + v);
    b.lathe("plain", 0, 0, 0, {{0.012, 0}, {0.012, 0.2}}, {0.2, 0.5, 0.15}, {3, false});
    b.lathe("plain", 0, 0, 0.18, {{0.09, 0}, {0.07, 0.05}, {0.0, 0.09}}, pick(FLOWERS, v), {5, true});
    return b;
}

props::Builder make_pebble() {
    props::Builder b(800);
    b.blob("plain", 0, 0, 0, 0.12, 0.1, 0.07, {0.52, 0.5, 0.48}, {0.1, 6, 4, true});
    return b;
}

// ---- The Scenery object

Scenery::Scenery(TextureLookup t) : tex(std::move(t)) {}

osg::ref_ptr<osg::Texture2D> Scenery::prop_tex(const std::string& mat) const {
    return tex ? tex(view3d::prop_texture_name(mat)) : nullptr;
}

Node Scenery::node_of(const props::Builder& b, const std::string& name) const {
    return Node(view3d::mesh_node(b, name, [this](const std::string& mat) { return prop_tex(mat); }).get());
}

Node Scenery::add_static(const Node& parent, const props::Builder& b, const std::string& name) const {
    Node n = node_of(b, name);
    n.set_tag("scenery", "static");
    n.reparent_to(parent);
    return n;
}

Node Scenery::shape_template(const Key& key, const std::function<Node()>& make) {
    if (auto it = templates.find(key); it != templates.end()) return it->second;
    Node n = make();
    templates.emplace(key, n);
    return n;
}

Node Scenery::put(const Node& parent, const Node& node, double x, double y, double z, double h, double sxy,
                  double sz) {
    Node copy(node.name());
    for (unsigned i = 0; i < node.osg()->getNumChildren(); ++i) copy.osg()->addChild(node.osg()->getChild(i));
    copy.set_tag("scenery", "copy");
    copy.set_pos_hpr_scale({x, y, z}, {h, 0, 0}, {sxy, sxy, sz});
    copy.reparent_to(parent);
    return copy;
}

view3d::Node Scenery::tree_round(int v) {
    return shape_template({"tree", v}, [&] { return node_of(make_tree_round(v), "tree round"); });
}
view3d::Node Scenery::palm(int v) {
    return shape_template({"palm", v}, [&] { return node_of(make_palm(v), "palm"); });
}
view3d::Node Scenery::tree_pine(int v) {
    return shape_template({"pine", v}, [&] { return node_of(make_tree_pine(v), "tree pine"); });
}
view3d::Node Scenery::peak(int v) {
    return shape_template({"peak", v}, [&] { return node_of(make_peak(v), "peak"); });
}
view3d::Node Scenery::boulder(int v) {
    return shape_template({"boulder", v}, [&] { return node_of(make_boulder(v), "boulder"); });
}
view3d::Node Scenery::stalagmite(int v) {
    return shape_template({"stal", v}, [&] { return node_of(make_stalagmite(v), "stalagmite"); });
}
view3d::Node Scenery::tuft() {
    return shape_template({"tuft", std::nullopt}, [&] { return node_of(make_tuft(), "tuft"); });
}
view3d::Node Scenery::flower(int v) {
    return shape_template({"flower", v}, [&] { return node_of(make_flower(v), "flower"); });
}
view3d::Node Scenery::pebble() {
    return shape_template({"pebble", std::nullopt}, [&] { return node_of(make_pebble(), "pebble"); });
}

Node Scenery::build(const Json& loc, const MapInfo& info, const Node& root) {
    Node statics = root.attach_new("scenery");
    Node dyn("scenery dynamic");
    clocks = {};
    flames = {};
    lights = {};
    sundials = {};
    fixture_bounds = {};
    on_walls = {};
    walls_and_peaks(info, statics);
    if (!info.indoor) {
        roofs(loc, info, statics);
        battlements(info, statics);
        windows(loc, info, dyn);
        scatter(info, statics);
    } else {
        torches(info, statics, dyn);
    }
    lintels(info, statics);
    hangings(loc, info, statics, dyn);
    fixtures(loc, info, statics, dyn);
    return dyn;
}

// ---- Natural walls and the border

namespace {

// How far a shape reaches from its middle across the ground, at its own scale, whichever way it is
// turned.
double reach_of(const Node& shape) {
    struct Reach : osg::NodeVisitor {
        double most = 0.0;
        Reach() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        void apply(osg::Geometry& g) override {
            const osg::Matrixd m = osg::computeLocalToWorld(getNodePath());
            if (const auto* v = dynamic_cast<const osg::Vec3Array*>(g.getVertexArray()))
                for (const osg::Vec3& p : *v) {
                    const osg::Vec3d at = osg::Vec3d(p) * m;
                    most = std::max(most, std::hypot(at.x(), at.y()));
                }
        }
    } reach;
    for (unsigned i = 0; i < shape.osg()->getNumChildren(); ++i) shape.osg()->getChild(i)->accept(reach);
    return reach.most;
}

// Where a shape on the solid tile `t`, put at (px, py) and reaching `reach` across the ground, stands
// with none of it over open ground, and what share of its size it keeps: where it would lean over
// an open tile, it moves to the nearest place in its tile that leaves it its whole reach, and where
// none does (open ground on both sides of it, or round a corner), to the place that leaves it the
// most, made smaller to fit. The open tile beside a forest or a mountain is ground a player walks,
// and the camera stands over his shoulder there: a peak leaning over it would hold his head in
// rock, a crown over it the camera.
struct InItsTile {
    double x, y, scale;
};
InItsTile in_its_tile(const MapInfo& info, Tile t, double px, double py, double reach) {
    constexpr int NEAR = 2;    // tiles round it that a shape of the map's may reach over
    constexpr int STEPS = 20;  // places tried across its tile, each way
    std::vector<Tile> open;
    for (int dx = -NEAR; dx <= NEAR; ++dx)
        for (int dy = -NEAR; dy <= NEAR; ++dy) {
            const Tile n{t.x + dx, t.y + dy};
            if (info.x1 <= n.x && n.x <= info.x2 && info.y1 <= n.y && n.y <= info.y2 && !info.solid.contains(n))
                open.push_back(n);
        }
    // How far a shape standing at (x, y) may reach without passing over open ground.
    const auto room = [&](double x, double y) {
        double most = 1e9;
        for (const Tile& n : open)
            most = std::min(most, std::hypot(std::max(std::abs(x - n.x) - 0.5, 0.0),
                                             std::max(std::abs(y - n.y) - 0.5, 0.0)));
        return most;
    };
    if (room(px, py) >= reach) return {px, py, 1.0};
    double bx = px, by = py, best_room = -1.0, best_move = 1e9;
    for (int i = 0; i <= STEPS; ++i)
        for (int j = 0; j <= STEPS; ++j) {
            const double x = t.x - 0.5 + double(i) / STEPS, y = t.y - 0.5 + double(j) / STEPS;
            const double r = std::min(room(x, y), reach), move = std::hypot(x - px, y - py);
            if (r > best_room + 1e-9 || (r > best_room - 1e-9 && move < best_move)) {
                bx = x, by = y, best_room = r, best_move = move;
            }
        }
    return {bx, by, best_room / reach};
}

}  // namespace

void Scenery::walls_and_peaks(const MapInfo& info, const Node& parent) {
    auto has = [](const std::string& s, std::string_view w) { return s.find(w) != std::string::npos; };
    for (const auto& [tile, name] : info.solid) {
        const std::string low = py::lower(name);
        const int64_t x = tile.x, y = tile.y;
        pyrandom::PyRandom g(tile_seed(x, y, 73856093, 19349663));
        const double dx = g.uniform(-0.18, 0.18);
        const double dy = g.uniform(-0.18, 0.18);
        if (has(low, "palm")) {
            const double s = g.uniform(0.9, 1.2);
            const int v = int(g.randint(0, 2));
            const double h = g.uniform(0, 360), f = g.uniform(0.95, 1.2);
            put(parent, palm(v), x + dx / 2, y + dy / 2, 0.0, h, s, s * f);
        } else if (has(low, "trees") || low == "forest") {
            const double u = g.random();
            Node tree;
            if (u < 0.35 || has(low, "pine"))
                tree = tree_pine(int(g.randint(0, 2)));
            else
                tree = tree_round(int(g.randint(0, 3)));
            const double s = g.uniform(0.85, 1.15);
            const double h = g.uniform(0, 360), f = g.uniform(0.95, 1.25);
            const InItsTile in = in_its_tile(info, tile, x + dx, y + dy, reach_of(tree) * s);
            put(parent, tree, in.x, in.y, info.indoor ? 0.0 : 1.2, h, s * in.scale, s * f * in.scale);
        } else if (has(low, "mountain")) {
            const int v = int(g.randint(0, 2));
            const double s = g.uniform(1.0, 1.5), h = g.uniform(0, 360), t = g.uniform(0.8, 1.8);
            const Node shape = peak(v);
            const InItsTile in = in_its_tile(info, tile, x + 1.5 * dx, y + 1.5 * dy, reach_of(shape) * s);
            put(parent, shape, in.x, in.y, 1.5, h, s * in.scale, t);
        } else if (has(low, "boulder")) {
            const double s = g.uniform(1.0, 1.5);
            const int v = int(g.randint(0, 2));
            const double h = g.uniform(0, 360), f = g.uniform(0.9, 1.3);
            put(parent, boulder(v), x + dx / 2, y + dy / 2, 0.2, h, s, s * f);
        } else if (has(low, "stalagmite")) {
            const int v = int(g.randint(0, 1));
            const double h = g.uniform(0, 360), s = g.uniform(0.9, 1.3), t = g.uniform(0.9, 1.8);
            put(parent, stalagmite(v), x + dx / 2, y + dy / 2, 0.0, h, s, t);
        }
    }
}

namespace {

// Where a shape of the ring at `t`, jittered by (jx, jy), stands with the whole of its `reach` off
// the map: along the ring it keeps its jitter, and away from the map it stands back from the map's
// edge by its reach where its jittered place would lean over the edge. The map's
// edge tiles are open ground a player walks, and the camera stands over his shoulder there: a peak
// leaning over them would hide his head and fill the picture with rock.
std::pair<double, double> off_the_map(const MapInfo& info, Tile t, double jx, double jy, double reach) {
    const auto placed = [&](int at, int lo, int hi, double jitter) {
        const int out = at < lo ? -1 : at > hi ? 1 : 0;
        if (out == 0) return at + jitter;
        const double face = out < 0 ? lo - 0.5 : hi + 0.5, clear = face + out * reach;
        if (out * (at + jitter - clear) >= 0) return at + jitter;
        return clear + out * std::abs(jitter);
    };
    return {placed(t.x, info.x1, info.x2, jx), placed(t.y, info.y1, info.y2, jy)};
}

}  // namespace

void Scenery::border(const MapInfo& info, const Node& root, const std::vector<Tile>& ring,
                     std::string_view border_text) {
    if (border_text == "the trees move to block your path") return border_trees(info, root, ring);
    if (border_text != "mountains") return;
    for (Tile t : ring) {
        pyrandom::PyRandom g(tile_seed(t.x, t.y, 7919, 104729));
        const int v = int(g.randint(0, 2));
        const double jx = g.uniform(-0.2, 0.2), jy = g.uniform(-0.2, 0.2);
        const double h = g.uniform(0, 360), sxy = g.uniform(1.2, 1.7), sz = g.uniform(1.0, 1.9);
        const Node shape = peak(v);
        const auto [px, py] = off_the_map(info, t, jx, jy, reach_of(shape) * sxy);
        put(root, shape, px, py, 1.5, h, sxy, sz);
    }
}

void Scenery::border_trees(const MapInfo& info, const Node& parent, const std::vector<Tile>& ring) {
    for (Tile t : ring) {
        const int64_t seed = (int64_t(t.x) * 83492791) ^ ((int64_t(t.y) * 2654435761ll) & 65535);
        pyrandom::PyRandom g(seed);
        const double u = g.random();
        Node tree = u < 0.35 ? tree_pine(int(g.randint(0, 2))) : tree_round(int(g.randint(0, 3)));
        const double s = g.uniform(0.9, 1.2);
        const double jx = g.uniform(-0.15, 0.15), jy = g.uniform(-0.15, 0.15);
        const double h = g.uniform(0, 360), f = g.uniform(1.0, 1.3);
        const auto [px, py] = off_the_map(info, t, jx, jy, reach_of(tree) * s);
        put(parent, tree, px, py, 1.2, h, s, s * f);
    }
}

// ---- Ground scatter

void Scenery::scatter(const MapInfo& info, const Node& parent) {
    std::vector<Tile> eligible;
    for (const auto& [tile, terrain] : info.terrain)
        if (terrain && (*terrain == "grasslands" || *terrain == "forest")) eligible.push_back(tile);
    if (eligible.empty()) return;
    pyrandom::PyRandom g(7);
    // Very large maps are thinned evenly along the walk, to about ten thousand tiles' worth.
    const double step = eligible.size() > 10000 ? double(eligible.size()) / 10000.0 : 1.0;
    double acc = 0.0;
    for (Tile t : eligible) {
        acc += 1.0;
        if (acc < step) continue;
        acc -= step;
        if (info.solid.contains(t) || info.holes.contains(t)) continue;
        const double roll = g.random();
        const double px = t.x + g.uniform(-0.4, 0.4), py = t.y + g.uniform(-0.4, 0.4);
        if (roll < 0.28) {
            const double h = g.uniform(0, 360), sxy = g.uniform(0.9, 1.6), sz = g.uniform(0.7, 1.2);
            put(parent, tuft(), px, py, 0, h, sxy, sz);
        } else if (roll < 0.36) {
            const int v = int(g.randint(0, 4));
            const double h = g.uniform(0, 360), sxy = g.uniform(0.9, 1.4);
            put(parent, flower(v), px, py, 0, h, sxy);
        } else if (roll < 0.39) {
            const double h = g.uniform(0, 360), sxy = g.uniform(0.7, 1.4);
            put(parent, pebble(), px, py, 0, h, sxy);
        }
    }
}

}  // namespace scenery
