// What stands on the ground and the walls of a map in the 3D view, drawn in code from the map's data:
// trees, palms, peaks and rocks on natural walls and along the border, roofs, battlements, windows that
// glow at night, lintels over doorways, ground scatter, the wall hangings and fixtures with their
// flames and lights, wall clocks and wall torches. The renderer keeps one Scenery for its life; its
// map builder calls `border` and `build` for every map it builds, then `flatten` on the static part,
// and reads the clocks, flames, lights, sundials and window panes back each frame. Nothing here is
// solid or touches game state. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <osg/Texture2D>
#include <osg/ref_ptr>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/pyrandom.h"
#include "props/props.h"
#include "view3d/built_map.h"
#include "view3d/map_build.h"
#include "view3d/map_info.h"
#include "view3d/node.h"

namespace scenery {

using props::Colour;

// ---- Colour tables. Variant makers pick an entry by the variant modulo the table's length.

inline constexpr Colour GRASS_TUFT{0.26, 0.55, 0.16};
extern const std::array<Colour, 4> LEAF_GREENS;
extern const std::array<Colour, 3> PINE_GREENS;
inline constexpr Colour TRUNK{0.42, 0.26, 0.14};
extern const std::array<Colour, 3> ROCK_GREY;
inline constexpr Colour SNOW{0.95, 0.97, 1.0};
extern const std::array<Colour, 5> FLOWERS;
// Roof colour by building word, searched in this order.
extern const std::vector<std::pair<std::string, Colour>> ROOFS;
inline constexpr Colour STONE_TOP{0.58, 0.56, 0.54};

// Each channel times k, held to 0..1; opaque.
Colour shade(const Colour& c, double k);
// Each channel moved by up to `amt` either way, one draw per channel whatever `amt` is.
Colour varied(const Colour& c, pyrandom::PyRandom& rng, double amt = 0.07);
// a + (b - a) t, not held to 0..1; the alpha is a's.
Colour lerp(const Colour& a, const Colour& b, double t);
props::Vec3 lerp(const props::Vec3& a, const props::Vec3& b, double t);
// As view3d::is_water_name: a water word in the name, not the land beside it.
bool is_water(std::string_view name);

// The seed of a wall's rectangle: the same four numbers give the same 16-bit seed in every run.
int64_t rect_seed(const std::array<int, 4>& rect);

// ---- Shape templates as mesh data, each in its own frame (foot at the origin, z up)

props::Builder make_tree_round(int v);
props::Builder make_tree_pine(int v);
props::Builder make_palm(int v);
props::Builder make_peak(int v);
props::Builder make_boulder(int v);
props::Builder make_stalagmite(int v);
props::Builder make_tuft();
props::Builder make_flower(int v);
props::Builder make_pebble();

// The lintels over the map's one-tile doorways, one mesh per wall texture, in map coordinates.
std::vector<view3d::MapPiece> lintel_pieces(const view3d::MapInfo& info);

// A template's key: a word, and a variant number for the shapes that have variants.
struct Key {
    std::string word;
    std::optional<int> v;
    auto operator<=>(const Key&) const = default;
};

// The texture of a texture name, or null for none (the vertex colours alone).
using TextureLookup = std::function<osg::ref_ptr<osg::Texture2D>(const std::string& name)>;

class Scenery {
  public:
    // `tex` gives textures by name (the renderer's cache); empty leaves everything untextured.
    explicit Scenery(TextureLookup tex = {});

    TextureLookup tex;
    // The season in force, told to every fixture maker; empty for none.
    std::function<std::optional<std::string>()> season;
    // One diagnostic line of a hanging or fixture left out ("[view3d] " is put in front).
    std::function<void(const std::string&)> log;

    // Every shape built so far, kept for the object's life.
    std::map<Key, view3d::Node> templates;
    // Of the map built last.
    std::vector<std::pair<view3d::Node, view3d::Node>> clocks;  // (hour hand, minute hand)
    std::vector<view3d::Flame> flames;
    std::vector<view3d::FireLightRecord> lights;
    std::vector<view3d::Node> sundials;
    // The bounds of each fixture's prop as it stands on the map (a chandelier under its ceiling).
    std::vector<view3d::SolidBox> fixture_bounds;
    // Every hanging and window, where its drawing stands.
    std::vector<view3d::OnWall> on_walls;

    // The texture of a prop material.
    osg::ref_ptr<osg::Texture2D> prop_tex(const std::string& mat) const;
    // A filled Builder as one node named `name`, one child per material.
    view3d::Node node_of(const props::Builder& b, const std::string& name) const;
    // The template stored under key, made by `make` the first time.
    view3d::Node shape_template(const Key& key, const std::function<view3d::Node()>& make);
    // A copy of a template under parent, sharing its geometry: at (x, y, z), turned by h degrees,
    // scaled sxy across and sz up.
    view3d::Node put(const view3d::Node& parent, const view3d::Node& node, double x, double y, double z = 0.0,
                     double h = 0.0, double sxy = 1.0, double sz = 1.0);

    // Dresses one map: static things under a new child "scenery" of root, what the renderer changes
    // later under the returned free node "scenery dynamic". `loc` is the map's record.
    view3d::Node build(const Json& loc, const view3d::MapInfo& info, const view3d::Node& root);

    view3d::Node tree_round(int v);
    view3d::Node palm(int v);
    view3d::Node tree_pine(int v);
    view3d::Node peak(int v);
    view3d::Node boulder(int v);
    view3d::Node stalagmite(int v);
    view3d::Node tuft();
    view3d::Node flower(int v);
    view3d::Node pebble();

    void walls_and_peaks(const view3d::MapInfo& info, const view3d::Node& parent);
    // The border's trees or peaks on the ring's tiles (gates already left out).
    void border(const view3d::MapInfo& info, const view3d::Node& root,
                const std::vector<view3d::Tile>& ring, std::string_view border_text);
    void border_trees(const view3d::MapInfo& info, const view3d::Node& parent,
                      const std::vector<view3d::Tile>& ring);
    void scatter(const view3d::MapInfo& info, const view3d::Node& parent);

    void roofs(const Json& loc, const view3d::MapInfo& info, const view3d::Node& parent);
    Colour roof_colour(const std::string& key, const std::array<int, 4>& rect) const;
    void cone_roof(const view3d::Node& parent, double cx, double cy, double z0, double radius, double rise,
                   const Colour& col);
    void hip_roof(const view3d::Node& parent, double bx0, double bx1, double by0, double by1, double z0,
                  const Colour& col, pyrandom::PyRandom& rng, double ridge = 0.8, double rise_k = 0.42,
                  bool chimney = true);
    void battlements(const view3d::MapInfo& info, const view3d::Node& parent);
    void windows(const Json& loc, const view3d::MapInfo& info, const view3d::Node& dyn);
    void lintels(const view3d::MapInfo& info, const view3d::Node& parent);
    void torches(const view3d::MapInfo& info, const view3d::Node& parent, const view3d::Node& dyn);
    void hangings(const Json& loc, const view3d::MapInfo& info, const view3d::Node& parent,
                  const view3d::Node& dyn);
    void fixtures(const Json& loc, const view3d::MapInfo& info, const view3d::Node& parent,
                  const view3d::Node& dyn);

    // The flames `b` noted become flame nodes under dyn and one light; `b`'s notes are emptied.
    // (pos, heading, lift) carry the Builder's frame into the world.
    void collect_flames(props::Builder& b, const view3d::Node& dyn, std::array<double, 2> pos = {0.0, 0.0},
                        double heading = 0.0, double lift = 0.0);
    // The two hands of the clock hanging `d` on face `face` of wall tile (x, y), under dyn.
    void clock_hands(const Json& d, int x, int y, std::string_view face, const view3d::Node& dyn);

  private:
    // `b` as a node under parent, kept for the static batcher.
    view3d::Node add_static(const view3d::Node& parent, const props::Builder& b,
                            const std::string& name) const;
};

// What a flattened scenery holds, for the benchmark and the build report.
struct FlatStats {
    size_t instances = 0;  // template copies
    size_t cells = 0;      // cells the copies were merged into, culled by distance
    size_t merged = 0;     // static nodes merged into the batch
    size_t batches = 0;    // drawables the merged nodes became
    size_t triangles = 0;  // of the batch and every copy together
};

// The map's static batcher for scenery: under `group`, every static node the scenery made is merged
// into one drawable per material look and texture (their transforms baked in), and the template
// copies likewise, cell by cell: square cells of `cell` tiles, each not drawn beyond `cull_distance`
// from the eye (it would be lost in the fog). Other children are left alone.
FlatStats flatten(const view3d::Node& group, double cull_distance, int cell = 4);

// Every "windows window" part below dyn moved under one new node of dyn, which the renderer tints by
// the hour; empty when there is none. The panes are built in map coordinates, so moving them keeps
// them in place.
view3d::Node collect_windows(const view3d::Node& dyn);

// The renderer's map build with its scenery: the border's shapes, the scenery, the flattening (copies
// dropped beyond `cull_distance`, the fog's far end), and the dynamic node, window panes, clocks,
// flames, lights and sundials into the record. A failing border or scenery is logged and the map
// goes on without it: what was placed before the failure stays.
void dress(Scenery& s, const Json& loc, view3d::MapRecord& rec, const std::vector<view3d::Tile>& ring,
           double cull_distance);

}  // namespace scenery
