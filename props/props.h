// The mesh builder every 3D thing of the game is made with: a Builder collects a thing's triangles by
// material as plain vertex data (position, normal, colour, texture coordinate; no vertex shared
// between faces, so they shade flat), and view3d/mesh_node turns a finished Builder into a scene node.
// Also the prop palette and the prop tables (prop makers, containers, wall-hanging makers), which are
// filled by explicit registration at start-up so their order is known. No 3D library in here.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/pyrandom.h"

namespace props {

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, double k);
double dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);

struct Vec2 {
    double x = 0.0, y = 0.0;
};

// A mesh colour, channels 0..1; given with three channels it is opaque.
struct Colour {
    double r = 0.0, g = 0.0, b = 0.0, a = 1.0;
    constexpr Colour() = default;
    constexpr Colour(double r_, double g_, double b_, double a_ = 1.0) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Colour with_alpha(double alpha) const { return {r, g, b, alpha}; }
    bool operator==(const Colour&) const = default;
};

// One vertex as it is handed to the graphics side: 32-bit floats, like any vertex buffer.
struct Vertex {
    std::array<float, 3> p;
    std::array<float, 3> n;
    std::array<float, 4> c;
    std::array<float, 2> uv;
    bool operator==(const Vertex&) const = default;
};

// The triangles of one material.
struct Part {
    explicit Part(std::string name_) : name(std::move(name_)) {}

    // Appends one vertex and returns its index.
    uint32_t vert(Vec3 p, Vec3 n, const Colour& c, Vec2 uv);
    // Four corners counter-clockwise as seen from the side the face shows; two triangles.
    void quad(const std::array<Vec3, 4>& pts, Vec3 n, const Colour& c, const std::array<Vec2, 4>& uvs);
    void tri(uint32_t i0, uint32_t i1, uint32_t i2) { tris.push_back({i0, i1, i2}); }
    size_t count() const { return verts.size(); }

    std::string name;
    std::vector<Vertex> verts;
    std::vector<std::array<uint32_t, 3>> tris;
};

// Scaled to length 1; a zero vector stays zero.
Vec3 norm(Vec3 v);

// A flame a dynamic-flame Builder noted instead of drawing: its foot, its (scaled) size and colour.
struct FlameNote {
    double x, y, z, size;
    Colour colour;
};

struct BoxOpts {
    bool bottom = false;
    double uv = 1.0;
    bool back = true;
    bool sides = true;
};

struct ProfilePoint {
    double r, h;
};
using Profile = std::vector<ProfilePoint>;

struct LatheOpts {
    int segs = 16;
    bool cap = true;
    double sx = 1.0, sy = 1.0;
};

struct BlobOpts {
    double rough = 0.18;
    int segs = 12;
    int rings = 8;
    bool flat_bottom = true;
};

// Collects a thing's geometry by material, in the order each material was first used.
class Builder {
  public:
    explicit Builder(int64_t seed = 0) : rng(seed) {}

    // The Part of `mat`, made empty on first use.
    Part& part(const std::string& mat);
    const Part* find_part(std::string_view mat) const;

    // Front (y0) and top always; back, the two ends and the bottom as asked. Texture coordinates are
    // each face's extents times `uv`, so a texture repeats every 1/uv units and never stretches.
    void box(const std::string& mat, double x0, double x1, double y0, double y1, double z0, double z1,
             const Colour& c, const BoxOpts& o = {});
    // A flat upright rectangle facing `facing` (not normalised), bottom edge at z0.
    void card(const std::string& mat, double cx, double cy, double z0, double w, double h, const Colour& c,
              Vec2 facing = {0.0, -1.0});
    // A turned shape: `profile` is (radius, height above z0) from the bottom up, swept about the
    // vertical line through (cx, cy); a flat lid on top when `cap` and the last radius is above 0.
    void lathe(const std::string& mat, double cx, double cy, double z0, const Profile& profile, const Colour& c,
               const LatheOpts& o = {});
    // A lumpy ellipsoid (a rock, a bush, a head); draws (rings + 1) x segs numbers from `rng`.
    void blob(const std::string& mat, double cx, double cy, double cz, double rx, double ry, double rz,
              const Colour& c, const BlobOpts& o = {});
    // A flat polygon from points in order, a fan from the first; the normal comes from the first three
    // points and is turned away from `outward` (a point inside the shape) when one is given.
    void poly(const std::string& mat, const std::vector<Vec3>& pts, const Colour& c,
              std::optional<Vec3> outward = std::nullopt, double uv_scale = 0.5);

    size_t vertex_count() const;
    size_t triangle_count() const;

    std::deque<Part> parts;
    pyrandom::PyRandom rng;
    bool dynamic_flames = false;
    std::optional<Colour> flame_colour;
    std::vector<FlameNote> fsrc;

    // Set by whoever hands the Builder to a maker; the Builder's own operations never read them.
    Json extra = Json::object();
    double flame_scale = 1.0;
    std::optional<std::string> season;
    std::optional<std::string> colour;  // a colour name (a rug's)
};

// `c` with each of its first three channels moved by up to `amt` either way, clamped to 0..1: one
// draw per channel, red first. The result is opaque.
Colour vary(const Colour& c, pyrandom::PyRandom& rng, double amt = 0.06);

// ---- The palette --------------------------------------------------------------------------------

inline constexpr Colour MAHOGANY{0.42, 0.22, 0.13};
inline constexpr Colour WALNUT{0.34, 0.22, 0.14};
inline constexpr Colour OAK{0.55, 0.38, 0.22};
inline constexpr Colour EBONY{0.16, 0.12, 0.1};
inline constexpr Colour BRASS{0.72, 0.56, 0.26};
inline constexpr Colour IRON{0.22, 0.22, 0.24};
inline constexpr Colour STONE{0.62, 0.6, 0.58};
inline constexpr Colour MARBLE{0.82, 0.8, 0.76};
inline constexpr Colour PAPER{0.86, 0.8, 0.66};
inline constexpr Colour WAX{0.92, 0.88, 0.74};
inline constexpr Colour FLAME{1.0, 0.72, 0.3};
inline constexpr Colour AMETHYST{0.52, 0.3, 0.72};
inline constexpr Colour STEEL{0.72, 0.74, 0.78};
inline constexpr Colour INK{0.36, 0.26, 0.16};

extern const std::array<Colour, 8> BOOK_COLOURS;
// Searched in order: gem names before the colour words that give the same colours.
extern const std::vector<std::pair<std::string, Colour>> GEMS;
// Searched in order: longer names before the shorter ones they contain.
extern const std::vector<std::pair<std::string, Colour>> MATERIALS;
// Hanging colour name to (cloth, trim), in the order of hangings::COLOURS.
extern const std::vector<std::pair<std::string, std::pair<Colour, Colour>>> CLOTH;
const std::pair<Colour, Colour>* try_cloth(std::string_view name);

// ---- The prop tables ----------------------------------------------------------------------------

// A prop maker fills a fresh Builder in the prop's local space (origin mid-footprint on the floor,
// front facing -y), w wide, d deep, H high.
using PropMaker = std::function<void(Builder& b, double w, double d, double H, const std::string& name)>;
// A chest drawn in another style, at a size of its own.
using ContainerMaker = std::function<void(Builder& b, const std::string& name)>;
// The wall-face frame a hanging is drawn in belongs to the hanging props.
class WallFace;
using HangingMaker = std::function<void(WallFace& w, const std::string& colour, int64_t seed)>;
// A fixture maker draws into the prop Builder `b` (origin mid-rectangle on the floor, w across, d deep,
// front at -y) and hands every flame that is to flicker to the flame Builder.
using FixtureMaker = std::function<void(Builder& b, double w, double d, Builder& flames)>;

enum class Placement { wall, free };

// A table that keeps its keys in the order they were first registered; registering a key again
// replaces its value in place.
template <class V>
class Registry {
  public:
    void set(std::string key, V value) {
        for (auto& [k, v] : rows_)
            if (k == key) {
                v = std::move(value);
                return;
            }
        rows_.emplace_back(std::move(key), std::move(value));
    }
    const V* find(std::string_view key) const {
        for (const auto& [k, v] : rows_)
            if (k == key) return &v;
        return nullptr;
    }
    const std::vector<std::pair<std::string, V>>& rows() const { return rows_; }
    bool empty() const { return rows_.empty(); }
    void clear() { rows_.clear(); }

  private:
    std::vector<std::pair<std::string, V>> rows_;
};

struct PropTables {
    Registry<PropMaker> makers;
    Registry<Placement> placement;
    Registry<ContainerMaker> containers;
    Registry<HangingMaker> hanging_makers;
    Registry<double> hanging_height;
    // Side of the wall face (1 or -1) to the cobweb maker; replaced as a whole by the seasons.
    std::map<int, HangingMaker> web_makers;
    Registry<FixtureMaker> fixture_makers;
};

// The tables every prop, hanging and fixture builder reads when it runs. Empty until registered.
PropTables& tables();
// Back to empty tables (tests).
void clear_tables();

void register_maker(std::string kind, Placement placement, PropMaker maker);
void register_container(std::string style, ContainerMaker maker);
void register_hanging(std::string type, double height, HangingMaker maker);
void set_web_makers(std::map<int, HangingMaker> makers);
void register_fixture(std::string kind, FixtureMaker maker);

// The maker of a hanging type: for "web" the cobweb maker of the side (-1 when `side` is -1, else 1),
// falling back to the "web" entry; null for a type nobody registered.
const HangingMaker* try_hanging_maker(std::string_view type, int side = 1);
// The default centre height of a hanging type; null for a type nobody registered.
const double* try_hanging_height(std::string_view type);

// The prop for a kind: a Builder seeded with `seed`, its extra set, filled by the kind's maker;
// nothing for a kind with no maker. What the maker throws goes to the caller.
std::optional<Builder> make(std::string_view kind, double w, double d, double H, const std::string& name,
                            int64_t seed, const Json& extra = Json());

// ---- Furniture, statue and rock makers ----------------------------------------------------------
// Each fills a Builder in the prop's local space (origin mid-footprint on the floor, x along the
// front, front facing -y, z up) and draws only from the Builder's generator.

// (name, colour) of the first MATERIALS name found in the lower-cased text, or nothing.
std::optional<std::pair<std::string, Colour>> material(std::string_view text);
// The colour of the first GEMS word found in the lower-cased text, or nothing.
std::optional<Colour> gem_colour(std::string_view text);
// A cut gem on the line through (x, y), the bottom of its girdle at z, `size` the girdle's radius;
// drawn unlit so it shows its colour whatever the light.
void gem(Builder& b, double x, double y, double z, double size, const Colour& colour);

// One small flame with its foot at (x, y, z). A dynamic-flame Builder only notes it in `fsrc`.
void flame(Builder& b, double x, double y, double z, double size = 1.0,
           const std::optional<Colour>& colour = std::nullopt);
// The flame itself: a bright core and a faint halo, each two crossed "glow" cards.
void add_flame_cards(Builder& b, double x, double y, double z, double size, const Colour& col);
// A wax candle standing on (x, y, z), in a brass holder or not, lit.
void candle(Builder& b, double x, double y, double z, double height = 0.28, bool holder = true,
            double flame_size = 1.0);

void bookcase(Builder& b, double w, double d, double H, const std::string& name);
void desk(Builder& b, double w, double d, double H, const std::string& name);
// The classic chest, or the container the extra's "style" names.
void chest(Builder& b, double w, double d, double H, const std::string& name);
void clock(Builder& b, double w, double d, double H, const std::string& name);
void safe(Builder& b, double w, double d, double H, const std::string& name);
void sign(Builder& b, double w, double d, double H, const std::string& name);
void phone(Builder& b, double w, double d, double H, const std::string& name);
void rock(Builder& b, double w, double d, double H, const std::string& name);
void bush(Builder& b, double w, double d, double H, const std::string& name);
void pot(Builder& b, double w, double d, double H, const std::string& name);
// Reads "material" ([name, [r, g, b]]) and "state" from the extra.
void plinth(Builder& b, double w, double d, double H, const std::string& name);
// Reads "holding" (a colour) from the extra.
void statue(Builder& b, double w, double d, double H, const std::string& name);
void shattered_statue(Builder& b, double w, double d, double H, const std::string& name);
// The "gem" kind: a gem of the colour the name gives.
void gem_prop(Builder& b, double w, double d, double H, const std::string& name);

// The chest styles, each at a fixed size of its own.
void c_crate(Builder& b, const std::string& name);
void c_barrel(Builder& b, const std::string& name);
void c_vase(Builder& b, const std::string& name);
void c_urn(Builder& b, const std::string& name);
void c_pot(Builder& b, const std::string& name);
void c_coffin(Builder& b, const std::string& name);
void c_sarcophagus(Builder& b, const std::string& name);
void c_log(Builder& b, const std::string& name);
// A hollow cylinder along x, "wood" outside and on the end rings, "plain" inside, every strip in
// both windings.
void tube_x(Builder& b, double x0, double x1, double ro, double ri, double zc, const Colour& col_out,
            const Colour& col_in, int segs = 14, double yc = 0.0);
// A temple column on its own axis (x, y) of a larger prop, drawing from `rng` (the blobs' bumps still
// from the Builder's own): whole, broken part way or fallen as three drums.
void column(Builder& b, double x, double y, double H, pyrandom::PyRandom& rng, bool broken = false,
            bool fallen = false);

// Registers the fourteen prop kinds and the eight chest styles, in their table order.
void register_furniture();

}  // namespace props
