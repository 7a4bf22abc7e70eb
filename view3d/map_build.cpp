/*
 * Turns a map's record into a list of textured meshes, laid out in tile coordinates with the
 * ground at height 0. build_map creates the MapInfo and fills its terrain table first, because the
 * ground, the banks, the bridge, the apron and the open edge all read it back. The build steps
 * then append pieces to one MapGeometry without reordering them, so the index kept for the inner
 * water stays right. build_border picks one of three endings: a ring with an apron, an open edge
 * or a sea. Afterwards textures_of and batch read the finished geometry without changing it.
 */
#include "view3d/map_build.h"

#include <algorithm>
#include <cmath>

#include "base/pyrules.h"
#include "props/art.h"
#include "view3d/mesh_node.h"
#include "view3d/view3d.h"
#include "view3d/wall_styles.h"

namespace view3d {

namespace {

bool holds(std::string_view text, std::string_view word) {
    return text.find(word) != text.npos;
}

template <class Words>
bool holds_any(std::string_view text, const Words& words) {
    return std::any_of(std::begin(words), std::end(words),
                       [&](std::string_view w) { return holds(text, w); });
}

std::string name_of(const Json& loc) {
    auto it = loc.find("name");
    if (it == loc.end()) return "None";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The terrain entry of a tile: null when the tile is outside the map, an empty optional for a wall.
const std::optional<std::string>* terrain_at(const MapInfo& info, Tile t) {
    return info.terrain.find(t);
}

// Off the map (null) and a wall (empty optional) both count as not land, so no bank is raised
// against them.
bool is_open_land(const std::optional<std::string>* t) {
    return t && t->has_value() && **t != "water";
}

// The meshes of one build, each made the first time its key is met.
template <class Key>
class Meshes {
  public:
    // The reference points into pieces_, so it holds only until the next get on the same object,
    // which may grow the vector. Name and texture count only when the key is new; a later call
    // with that key gets the first mesh whatever name it passes.
    Mesh& get(const Key& key, const std::string& name, const std::string& texture) {
        for (auto& [k, i] : order_)
            if (k == key) return pieces_[i].mesh;
        // An index is kept rather than a pointer, since pieces_ may move its elements as it grows.
        // It is taken before the push, so it is the new piece's own.
        order_.emplace_back(key, pieces_.size());
        pieces_.push_back({texture, Mesh(name)});
        return pieces_.back().mesh;
    }
    std::vector<MapPiece>& pieces() { return pieces_; }

  private:
    std::vector<std::pair<Key, size_t>> order_;
    std::vector<MapPiece> pieces_;
};

void add_piece(MapGeometry& g, std::string texture, Mesh mesh) {
    g.pieces.push_back({std::move(texture), std::move(mesh)});
}

}  // namespace

// Gives the first match when names repeat, as they can for wall pieces that share a texture but
// not a vertical scale. The pointer goes stale once pieces grows.
const MapPiece* MapGeometry::piece(std::string_view mesh_name) const {
    for (const MapPiece& p : pieces)
        if (p.mesh.name == mesh_name) return &p;
    return nullptr;
}

// Compared whole with the lower-cased border text in build_border; a border not listed here is
// looked up as a wall name instead.
const std::vector<std::pair<std::string, std::string>> RING_STYLE{
    {"town wall", "town wall"},    {"wall", "plaster"},        {"tavern wall", "timber"},
    {"cellar wall", "stone wall"}, {"mountains", "mountains"}, {"the trees move to block your path", "trees"},
};

std::string ground_texture_name(const MapInfo& info, std::string_view terrain) {
    if (terrain == "floor") {
        const std::string name = py::lower(name_of(*info.loc));
        // Tested before the name words, so a cave called a temple still gets earth.
        if (info.cave) return "earth";
        if (holds_any(name, std::array<std::string_view, 5>{"palace", "throne", "tower", "castle", "temple"}))
            return "flagstones";
        if (holds(name, "cellar")) return "flagstones";
        return "floor";
    }
    // Outdoors, stone goes on to the lookup below, where a terrain without a texture of its own
    // ends as "floor".
    if (terrain == "stone" && info.indoor) return "flagstones";
    return art::has_texture(terrain) ? std::string(terrain) : "floor";
}

// The first hit wins: a name with both "palace" and "tower" gives marble, and a cave gives rock
// whatever it is called.
std::pair<std::string, double> interior_style(const MapInfo& info) {
    const std::string name = py::lower(name_of(*info.loc));
    if (info.cave) return {"cave rock", 0.5};
    if (holds(name, "tent")) return {"canvas", 0.7};
    if (holds(name, "palace")) return {"marble", 0.5};
    if (holds_any(name, std::array<std::string_view, 4>{"throne", "tower", "castle", "temple"}))
        return {holds(name, "temple") ? "temple wall" : "castle wall", 0.5};
    if (holds(name, "cellar")) return {"stone wall", 0.5};
    // Scale times wall height comes to 1 here: for a ceiling at 4.2 the scale is about 0.238. The
    // fixed 0.5 used above would give 2.1 over the same wall.
    return {"interior", 1.0 / info.ceiling_h};
}

// Finds a tile's terrain from its footstep list and keeps the answer per list, so tiles sharing a
// list are classified once. The two early "floor" answers are not kept, so they do not stick once
// the game's function is set or finds a list.
std::string MapBuild::terrain_key(const Json& loc, int x, int y) {
    if (!game.foot_list_at) return "floor";
    std::optional<FootSteps> steps = game.foot_list_at(loc, Tile{x, y});
    if (!steps) return "floor";
    if (auto it = terrain_by_list.find(steps->entries); it != terrain_by_list.end()) return it->second;
    std::string terrain = "floor";
    // Lists from the map's data are judged by a word in their first entry. The game's own lists,
    // and an empty list, have to equal a footstep set in full.
    if (!steps->entries.empty() && steps->from_data) {
        static const std::array<std::pair<std::string_view, std::string_view>, 8> words{{
            {"grass", "grasslands"},
            {"stone", "stone"},
            {"water", "water"},
            {"forest", "forest"},
            {"snow", "snow"},
            {"wood", "wood"},
            {"sand", "sand"},
            {"swamp", "water"},
        }};
        const std::string first = py::lower(steps->entries.front());
        // Array order settles names that hold two words: "sandstone" holds both "stone" and
        // "sand", and "stone" is listed earlier, so the terrain is stone. A swamp becomes water,
        // so it is sunk and banked like water.
        for (const auto& [word, name] : words)
            if (holds(first, word)) {
                terrain = name;
                break;
            }
    } else {
        for (const tables::FootstepSet& set : game.footstep_dicts)
            if (set.sounds == steps->entries) {
                terrain = set.terrain;
                break;
            }
    }
    // A list that matched nothing is stored as "floor" too, so it is not searched for again.
    terrain_by_list.emplace(steps->entries, terrain);
    return terrain;
}

MapGeometry MapBuild::build_map(const Json& loc, std::span<const PlacedExit> exits) {
    MapGeometry g;
    // MapInfo keeps a pointer to loc, so the record has to outlive the geometry. Being on the
    // heap, the MapInfo keeps its address when g is moved.
    g.info = std::make_unique<MapInfo>(loc, exits);
    MapInfo& info = *g.info;
    g.name = "map " + name_of(loc);
    const double H = info.ceiling_h;

    // A way kept open across water is a bridge where the ground underfoot is built (the hero hears
    // wood or stone); anywhere else, a ford, it is the water itself.
    TileSet bridges;
    for (int x = info.x1; x <= info.x2; ++x)
        for (int y = info.y1; y <= info.y2; ++y) {
            Tile t{x, y};
            std::optional<std::string> terrain;
            // The empty optional marks a wall, which later steps tell apart from a tile off the
            // map, where there is no entry at all.
            if (info.solid.contains(t)) {
                terrain = std::nullopt;
            } else if (info.bays.contains(t)) {
                terrain = "water";
                // A bridged tile stays "water" in the table, so sunk water is still laid under its
                // deck.
                if (info.holes.contains(t) && bridged(info, t, terrain_key(loc, x, y))) bridges.insert(t);
            } else {
                terrain = terrain_key(loc, x, y);
            }
            info.terrain.add(t, std::move(terrain));
        }

    // Ground in runs of one terrain along each row; walls do not break a run, the ground goes on
    // under them.
    Meshes<std::string> ground;
    // Dereferencing the lookup relies on the pass above, which visited each tile within the
    // bounds. A wall has no terrain in the table, so its footstep list is read for the ground
    // beneath it.
    auto ground_of = [&](int x, int y) {
        const std::optional<std::string>& t = *terrain_at(info, Tile{x, y});
        return t ? *t : terrain_key(loc, x, y);
    };
    for (int y = info.y1; y <= info.y2; ++y) {
        int x = info.x1;
        while (x <= info.x2) {
            // x_end is the last tile of the run, included: a row of grasslands, grasslands, stone
            // starting at x 0 gives one rectangle for 0 to 1 and another for 2 to 2.
            const std::string t = ground_of(x, y);
            int x_end = x;
            while (x_end + 1 <= info.x2 && ground_of(x_end + 1, y) == t) ++x_end;
            // Meshes are keyed by texture, not terrain: in an indoor castle, "stone" and "floor"
            // both give flagstones and share one mesh.
            const std::string texture = ground_texture_name(info, t);
            flat_rect(ground.get(texture, "floor " + texture, texture), x, x_end, y, y,
                      t == "water" ? -0.18 : 0.0);
            x = x_end + 1;
        }
    }
    Mesh banks("banks");
    for (const auto& [tile, terrain] : info.terrain) {
        if (terrain != "water") continue;
        for (const Side& side : SIDES) {
            Tile n{tile.x + side.step.x, tile.y + side.step.y};
            // The face belongs to the land tile n and looks back at the water, hence the opposite
            // side. It spans the same 0.18 by which the water is sunk, which would otherwise be an
            // open gap.
            if (is_open_land(terrain_at(info, n)))
                wall_face(banks, opposite(side.name), n.x, n.y, -0.18, 0.0, 0.5, 1.0);
        }
    }
    for (MapPiece& p : ground.pieces()) {
        // Taken before the push, so the size is the index this piece is about to get.
        if (p.texture == "water") g.water = int(g.pieces.size());
        g.pieces.push_back(std::move(p));
    }
    if (banks.count > 0) add_piece(g, "shore", std::move(banks));
    if (!bridges.empty()) build_bridge(g, bridges);

    // Walls: a face wherever the neighbour is open, a barrier, a lower wall or off the map.
    Meshes<std::pair<std::string, double>> walls;
    Meshes<std::string> tops;
    static constexpr std::array<std::string_view, 4> low_words{"table", "bar", "boulder", "stalagmite"};
    for (const auto& [tile, key] : info.solid) {
        if (info.barrier.contains(tile)) continue;
        const structures::Style& style = wall_style(key);
        double h = style.h;
        // Indoors a wall reaches the ceiling, and max leaves a taller style as it is. The low
        // words match as substrings, so a key such as "barrel" keeps its style's height through
        // "bar".
        if (info.indoor && !holds_any(py::lower(key), low_words)) h = std::max(h, H);
        const double vs = style.vs.value_or(0.5);
        Mesh& wall = walls.get({style.tex, vs}, "wall " + style.tex, style.tex);
        for (const Side& side : SIDES) {
            Tile n{tile.x + side.step.x, tile.y + side.step.y};
            const std::string* other = info.solid.find(n);
            // Style heights are compared, not the raised h. A style 3 high beside one 1 high draws
            // its full face while the low one skips that side, and two equal neighbours both skip.
            // A barrier never hides a face, since it is not drawn as a wall.
            if (other && !info.barrier.contains(n) && wall_style(*other).h >= style.h) continue;
            wall_face(wall, side.name, tile.x, tile.y, 0.0, h, 0.5, vs);
        }
        flat_rect(tops.get(style.top, "top " + style.top, style.top), tile.x, tile.x, tile.y, tile.y, h);
    }
    for (MapPiece& p : walls.pieces()) g.pieces.push_back(std::move(p));
    for (MapPiece& p : tops.pieces()) g.pieces.push_back(std::move(p));

    // Whatever reached g.barriers and barrier_props before a throw stays there, and the border and
    // ceiling are still built.
    try {
        build_barriers(g, H);
    } catch (const std::exception& e) {
        renderer_log("barriers for " + name_of(loc) + ": " + e.what());
    }
    build_border(g, H);

    if (info.indoor) {
        Mesh ceiling("ceiling");
        for (int y = info.y1; y <= info.y2; ++y) flat_rect(ceiling, info.x1, info.x2, y, y, H, false, 0.25);
        add_piece(g, info.ceiling, std::move(ceiling));
    } else if (!info.rooms.empty()) {
        // Seen from below only: the camera over a street still looks down into the rooms.
        Mesh ceilings("room ceilings");
        // Each tile is closed at the height MapInfo took from the enclosing wall's style, so rooms
        // of different styles can have ceilings at different heights.
        for (const auto& [tile, h] : info.rooms)
            flat_rect(ceilings, tile.x, tile.x, tile.y, tile.y, h, false, 0.25);
        add_piece(g, "ceiling", std::move(ceilings));
    }
    return g;
}

void MapBuild::build_bridge(MapGeometry& g, const TileSet& bridges) {
    const MapInfo& info = *g.info;
    constexpr double deck = 0.06, rail = 0.75;
    Mesh planks("bridge");
    for (const Tile& t : bridges) {
        flat_rect(planks, t.x, t.x, t.y, t.y, deck);
        for (const Side& side : SIDES) {
            const Tile n{t.x + side.step.x, t.y + side.step.y};
            const std::optional<std::string>* there = terrain_at(info, n);
            // Bridge tiles are water in the terrain table too, so the set has to be asked as well;
            // otherwise parapets would cross the deck between two bridge tiles. Sides facing land,
            // a wall or the outside of the map stay open.
            if (bridges.contains(n) || !there || *there != "water") continue;
            // The deck's edge over the water and a parapet along it, seen from the water and the deck.
            wall_face(planks, side.name, t.x, t.y, -0.12, deck, 0.5, 1.0);
            wall_face(planks, side.name, t.x, t.y, deck, rail, 0.5, 1.0);
            wall_face(planks, opposite(side.name), n.x, n.y, deck, rail, 0.5, 1.0);
        }
    }
    add_piece(g, std::string(BRIDGE_TEXTURE), std::move(planks));
}

void MapBuild::build_barriers(MapGeometry& g, double H) {
    const MapInfo& info = *g.info;
    // Leaving before the emplace keeps barrier_props empty, which textures_of takes to mean there
    // are none.
    if (info.barrier.empty()) return;
    props::Builder& b = g.barrier_props.emplace(11);
    for (const auto& [tile, style] : info.barrier) {
        auto any = [&](auto&& in, Tile a, Tile b) { return in.contains(a) || in.contains(b); };
        Tile w{tile.x - 1, tile.y}, e{tile.x + 1, tile.y}, s{tile.x, tile.y - 1}, n{tile.x, tile.y + 1};
        // Direction comes from the neighbours: other barriers first, then walls, with x before y
        // in each, and along x when there are none. A barrier at (5, 5) with walls only at (5, 4)
        // and (5, 6) gets along_x false.
        bool along_x = true;
        if (any(info.barrier, w, e))
            along_x = true;
        else if (any(info.barrier, s, n))
            along_x = false;
        else if (any(info.solid, w, e))
            along_x = true;
        else if (any(info.solid, s, n))
            along_x = false;
        BarrierPiece piece{style, tile.x, tile.y, along_x, info.indoor ? H : 3.4};
        // Called before the piece is moved into g.barriers, because the move may leave its style
        // empty.
        if (add_barrier) add_barrier(b, piece.style, piece.x, piece.y, piece.along_x, piece.ceiling);
        g.barriers.push_back(std::move(piece));
    }
}

void MapBuild::build_border(MapGeometry& g, double H) {
    const MapInfo& info = *g.info;
    if (info.sea) return build_sea(g);
    // Only an outdoor map may end open; an indoor map without border text still goes on to get its
    // ring.
    if (info.border.empty() && !info.indoor) return build_open_edge(g);

    const std::string* ring_name = nullptr;
    for (const auto& [text, name] : RING_STYLE)
        if (text == info.border) ring_name = &name;
    // A listed border uses its mapped name, any other border text is itself taken as a wall name,
    // and an indoor map with no border gets the default.
    structures::Style style = ring_name              ? wall_style(*ring_name)
                              : !info.border.empty() ? wall_style(info.border)
                                                     : DEFAULT_STYLE;
    std::string texture;
    double h, vs;
    if (info.indoor) {
        // Indoors the room's own look replaces the border's texture, height and scale, though a
        // top named by the style still goes on the caps.
        auto [tex, repeat] = interior_style(info);
        texture = tex;
        h = H;
        vs = repeat;
    } else {
        texture = ring_name ? *ring_name : style.tex;
        h = style.h;
        vs = style.vs.value_or(0.5);
    }
    // style is a copy, so this affects this ring alone: a listed border whose style has no top is
    // capped with the texture of its faces.
    if (ring_name) style.tex = texture;
    const std::string top = style.top.empty() ? style.tex : style.top;

    // The two rows include the corners and the two columns do not, so no tile comes twice. A map
    // 10 wide and 6 deep gives 2 * 12 + 2 * 6 = 36 tiles.
    std::vector<Tile> ring;
    for (int x = info.x1 - 1; x <= info.x2 + 1; ++x) {
        ring.push_back({x, info.y1 - 1});
        ring.push_back({x, info.y2 + 1});
    }
    for (int y = info.y1; y <= info.y2; ++y) {
        ring.push_back({info.x1 - 1, y});
        ring.push_back({info.x2 + 1, y});
    }
    auto inside = [&](Tile t) {
        return info.x1 <= t.x && t.x <= info.x2 && info.y1 <= t.y && t.y <= info.y2;
    };

    Mesh faces("border"), caps("border top"), lintels("gate lintels");
    for (Tile t : ring) {
        if (info.gates.contains(t)) continue;
        for (const Side& side : SIDES) {
            Tile n{t.x + side.step.x, t.y + side.step.y};
            // Faces go only towards the map or into a gate's opening, where they form its sides. A
            // corner tile with no gate beside it gets a cap alone.
            if (inside(n) || info.gates.contains(n)) wall_face(faces, side.name, t.x, t.y, 0.0, h, 0.5, vs);
        }
        flat_rect(caps, t.x, t.x, t.y, t.y, h);
        g.ring.push_back(t);
    }
    // A gate is open up to 2.9, and a lintel is made only if more than 0.3 of wall is left above
    // it: a ring 4.2 high gets one from 2.9 to 4.2, while a ring 3 high leaves the gate open at
    // the top.
    if (h > 2.9 + 0.3) {
        for (Tile t : ring) {
            // Sides shared by two gates get no face, so a wide gate has one unbroken lintel,
            // closed below at 2.9 and above at h.
            if (!info.gates.contains(t)) continue;
            for (const Side& side : SIDES)
                if (!info.gates.contains(Tile{t.x + side.step.x, t.y + side.step.y}))
                    wall_face(lintels, side.name, t.x, t.y, 2.9, h, 0.5, vs);
            flat_rect(lintels, t.x, t.x, t.y, t.y, 2.9, false);
            flat_rect(lintels, t.x, t.x, t.y, t.y, h);
        }
    }
    if (lintels.count != 0) add_piece(g, texture, std::move(lintels));
    add_piece(g, texture, std::move(faces));
    add_piece(g, top, std::move(caps));
    build_apron(g);
}

void MapBuild::build_apron(MapGeometry& g) {
    const MapInfo& info = *g.info;
    std::vector<std::pair<std::string, int>> counts;
    for (const auto& [tile, terrain] : info.terrain) {
        // Walls and water have no vote in which ground surrounds the map.
        if (!terrain || terrain->empty() || *terrain == "water") continue;
        auto it =
            std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == *terrain; });
        if (it == counts.end())
            counts.emplace_back(*terrain, 1);
        else
            ++it->second;
    }
    std::string ground = "grasslands";
    int best = 0;
    // The strict comparison gives a tie to the terrain met first; with nothing counted, grasslands
    // stays.
    for (const auto& [word, n] : counts)
        if (n > best) ground = word, best = n;
    // The apron runs under the ring too: its tiles are capped but have no floor, and through a
    // gate, or where the camera's near plane cuts the ring away, the sky would show below them.
    Mesh apron("apron");
    const int x1 = info.x1, x2 = info.x2, y1 = info.y1, y2 = info.y2;
    // The first two strips carry the corners and the last two span only y1 to y2, so they do not
    // overlap. With x1 = 0 and x2 = 9 the long ones run from -24 to 33.
    flat_rect(apron, x1 - 24, x2 + 24, y1 - 24, y1 - 1, -0.02);
    flat_rect(apron, x1 - 24, x2 + 24, y2 + 1, y2 + 24, -0.02);
    flat_rect(apron, x1 - 24, x1 - 1, y1, y2, -0.02);
    flat_rect(apron, x2 + 1, x2 + 24, y1, y2, -0.02);
    add_piece(g, ground_texture_name(info, ground), std::move(apron));
}

void MapBuild::build_open_edge(MapGeometry& g) {
    const MapInfo& info = *g.info;
    const int x1 = info.x1, x2 = info.x2, y1 = info.y1, y2 = info.y2;
    // The clamp keeps a sample inside the bounds, where the terrain table has entries; a wall or
    // water there falls back to grasslands.
    auto edge_terrain = [&](int x, int y) -> std::string {
        const auto* t = terrain_at(info, Tile{std::min(std::max(x, x1), x2), std::min(std::max(y, y1), y2)});
        if (!t || !t->has_value() || (*t)->empty() || **t == "water") return "grasslands";
        return **t;
    };
    // Rounds down for negative sums as well: x1 = -5 and x2 = 0 give -3, where plain int division
    // would give -2.
    const int mx = int(py::floordiv(int64_t(x1 + x2), int64_t(2)));
    const int my = int(py::floordiv(int64_t(y1 + y2), int64_t(2)));
    struct Strip {
        int ax0, ax1, ay0, ay1;
        Tile sample;
    };
    // One tile at the middle of each edge decides the ground of the whole strip beyond it.
    const Strip strips[4] = {
        {x1 - 30, x2 + 30, y2 + 1, y2 + 30, {mx, y2}},
        {x1 - 30, x2 + 30, y1 - 30, y1 - 1, {mx, y1}},
        {x1 - 30, x1 - 1, y1, y2, {x1, my}},
        {x2 + 1, x2 + 30, y1, y2, {x2, my}},
    };
    Meshes<std::string> meshes;
    for (const Strip& s : strips) {
        const std::string texture = ground_texture_name(info, edge_terrain(s.sample.x, s.sample.y));
        flat_rect(meshes.get(texture, "open " + texture, texture), s.ax0, s.ax1, s.ay0, s.ay1, -0.02);
    }
    for (MapPiece& p : meshes.pieces()) g.pieces.push_back(std::move(p));
}

void MapBuild::build_sea(MapGeometry& g) {
    const MapInfo& info = *g.info;
    Mesh shore("shore");
    for (int x = info.x1; x <= info.x2; ++x) {
        // The faces go down to -0.6 while the sea lies at -0.35, so their lowest 0.25 is under
        // water and no gap shows at the waterline.
        wall_face(shore, "n", x, info.y2, -0.6, 0.0, 0.5, 1.0);
        wall_face(shore, "s", x, info.y1, -0.6, 0.0, 0.5, 1.0);
    }
    for (int y = info.y1; y <= info.y2; ++y) {
        wall_face(shore, "e", info.x2, y, -0.6, 0.0, 0.5, 1.0);
        wall_face(shore, "w", info.x1, y, -0.6, 0.0, 0.5, 1.0);
    }
    add_piece(g, "shore", std::move(shore));
    // One flat card 400 units across round the map's middle; the water repeats every 4 units.
    Mesh sea("sea");
    const float cx = float((info.x1 + info.x2) / 2.0), cy = float((info.y1 + info.y2) / 2.0), z = -0.35f;
    // The corners run counter-clockwise seen from above, in agreement with the upward normal. The
    // card also passes beneath the map, lower than the inner water at -0.18.
    sea.quad({{{cx - 200, cy - 200, z},
               {cx + 200, cy - 200, z},
               {cx + 200, cy + 200, z},
               {cx - 200, cy + 200, z}}},
             {0, 0, 1}, {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}});
    // g.water is left alone, so the sea is not the piece that scrolls.
    add_piece(g, "water", std::move(sea));
}

std::vector<std::string> textures_of(const MapGeometry& g) {
    std::vector<std::string> out;
    auto add = [&](const std::string& name) {
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    };
    // Empty pieces are passed over here as they are in batch, so they add no texture that nothing
    // would draw.
    for (const MapPiece& p : g.pieces)
        if (p.mesh.count > 0) add(p.texture);
    if (g.barrier_props)
        for (const props::Part& part : g.barrier_props->parts) add(view3d::prop_texture_name(part.name));
    return out;
}

std::vector<MapPiece> batch(const MapGeometry& g, int* water) {
    std::vector<MapPiece> out;
    int water_at = -1;
    for (size_t i = 0; i < g.pieces.size(); ++i) {
        const MapPiece& p = g.pieces[i];
        if (p.mesh.count == 0) continue;
        const bool scrolls = int(i) == g.water;
        MapPiece* into = nullptr;
        // The inner water looks for no mesh to join and none may join it, so a sea with the same
        // texture gets a mesh of its own.
        for (size_t j = 0; j < out.size() && !scrolls; ++j)
            if (out[j].texture == p.texture && int(j) != water_at) into = &out[j];
        if (!into) {
            if (scrolls) water_at = int(out.size());
            out.push_back({p.texture, Mesh(p.texture)});
            // Set after the push, which may move the elements of out; the pointer is used in this
            // round only.
            into = &out.back();
        }
        Mesh& m = into->mesh;
        // Triangles count from their own piece's first vertex, so they are shifted by the vertices
        // already merged: after 8 of them, 0, 1, 2 become 8, 9, 10. The base has to be read before
        // count grows.
        const uint32_t base = uint32_t(m.count);
        m.v.insert(m.v.end(), p.mesh.v.begin(), p.mesh.v.end());
        m.n.insert(m.n.end(), p.mesh.n.begin(), p.mesh.n.end());
        m.t.insert(m.t.end(), p.mesh.t.begin(), p.mesh.t.end());
        for (const auto& t : p.mesh.tris) m.tris.push_back({t[0] + base, t[1] + base, t[2] + base});
        m.count += p.mesh.count;
    }
    // Stays -1 when the map has no inner water or its piece is empty.
    if (water) *water = water_at;
    return out;
}

}  // namespace view3d
