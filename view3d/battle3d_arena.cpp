// The arena: a patch of ground or a bare room in the look of the place where the fight began.
#include <cmath>
#include <functional>

#include "hero/hero.h"
#include "world/maps.h"
#include "base/pyrandom.h"
#include "props/props.h"
#include "props/scenery.h"
#include "view3d/battle3d.h"
#include "view3d/map_build.h"
#include "view3d/map_mesh.h"
#include "view3d/map_node.h"
#include "view3d/map_record.h"
#include "view3d/mesh_node.h"

namespace battle3d {

namespace {

// Turns the place where a fight begins into a stage built around the arena's centre. The hero's
// map and tile are first boiled down to a key; the key's identity fields give a seed, and the seed
// decides every plant, tree, boulder or stalagmite, so equal looks give equal arenas. The builder
// then lays either a closed room or a wide stretch of ground, sets those pieces on it and hangs
// the result under the scene's root. It builds anew on each call.
constexpr int ROOM_W = 9, ROOM_D = 17;
constexpr double ROOM_H = 6.2;  // over the chase camera
// How far the room reaches behind the centre: past where the chase camera stands.
constexpr int ROOM_BACK = 10;

std::pair<int, int> centre() {
    return {static_cast<int>(ARENA.first), static_cast<int>(ARENA.second)};
}

std::string map_name(const view3d::MapInfo& info) {
    if (!info.loc) return {};
    auto it = info.loc->find("name");
    return it != info.loc->end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes beyond ASCII can be.
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// The road through a wood is still in the wood: the zone the hero stands in says what ground it is,
// whatever the tile underfoot is paved with.
bool in_a_wood(const gravindor::hero& player) {
    // The cast yields null for any location that is not an overworld, and for none at all, so both
    // count as no wood.
    const auto* land = dynamic_cast<const gravindor::overworld*>(player.location);
    const Json* zone = land ? land->workout_zone() : nullptr;
    if (!zone) return false;
    // Only the first foot sound is looked at, and "forest" may stand anywhere in it, in any case
    // of letters.
    auto steps = zone->find("foot_sounds");
    if (steps == zone->end() || !steps->is_array() || steps->empty() || !steps->front().is_string())
        return false;
    return lower(steps->front().get<std::string>()).find("forest") != std::string::npos;
}

}  // namespace

// The flags are written as 0 or 1, so an outdoor wood on a texture called "grass" hashes the text
// "0|0|grass|1|". The map pointer is left out, since it would differ from run to run. Changing
// this text reshuffles every arena.
uint32_t arena_seed(const ArenaKey& key) {
    const std::string text = std::to_string(key.indoor) + "|" + std::to_string(key.cave) + "|" + key.tex +
                             "|" + std::to_string(key.forest) + "|" + key.name;
    uint32_t h = 2166136261u;
    for (unsigned char ch : text) h = (h ^ ch) * 16777619u;
    return h & 0xffffu;
}

ArenaKey Battle3D::arena_key(gravindor::hero& player) {
    // The location is dereferenced on the next line, so a missing one has to stop here.
    if (!player.location) throw std::runtime_error("the hero stands on no map");
    view3d::MapRecord& rec = r.map_rec(*player.location);
    const view3d::MapInfo& mi = *rec.info;
    std::string terrain = "grasslands";
    // A tile with no terrain, or an empty one, keeps the default set above.
    if (const auto* t = mi.terrain.find({player.coords[0], player.coords[1]}); t && *t && !(*t)->empty())
        terrain = **t;
    ArenaKey key;
    key.indoor = mi.indoor;
    key.cave = mi.cave;
    // A fight begun on water is given the ground of grasslands.
    key.tex = view3d::ground_texture_name(mi, terrain == "water" ? "grasslands" : terrain);
    // A wood inside an open map (the Vale's Thornwood) is as much a forest as a forest map.
    key.forest = mi.forest || terrain == "forest" || in_a_wood(player);
    // Only indoor arenas carry a name; outdoors, places with the same ground and the same forest
    // flag share one look.
    key.name = mi.indoor ? lower(map_name(mi)) : std::string();
    // Borrowed from the map's record, so it is valid only as long as that record's info lives.
    key.info = &mi;
    return key;
}

// Each draw moves the generator on, so adding, dropping or reordering one changes all the pieces
// after it. The draws are made in separate declarations because C++ does not fix the order in
// which function arguments are evaluated.
std::vector<Piece> arena_pieces(const ArenaKey& key) {
    const auto [cx, cy] = centre();
    pyrandom::PyRandom rng(static_cast<int64_t>(arena_seed(key)));
    std::vector<Piece> out;
    auto tree = [&](double x, double y) {
        const bool pine = rng.random() < 0.35;
        const int64_t v = pine ? rng.randint(0, 2) : rng.randint(0, 3);
        const double s = rng.uniform(1.0, 1.4);
        const double h = rng.uniform(0, 360);
        const double sz = s * rng.uniform(1.0, 1.3);
        out.push_back({(pine ? "pine " : "tree ") + std::to_string(v), x, y, 1.2, h, s, sz});
    };
    if (key.indoor) {
        // A room that is no cave gets no pieces; its pillars come from the builder.
        if (!key.cave) return out;
        for (int i = 0; i < 34; ++i) {
            const double side = rng.random() < 0.5 ? -1.0 : 1.0;
            // Stalagmites stand 5.5 to 8.6 from the centre line on either side, which leaves the
            // middle to the fighters.
            const double x = cx + side * rng.uniform(5.5, ROOM_W - 0.4);
            const double y = cy + rng.uniform(1, ROOM_D - 1);
            const int64_t v = rng.randint(0, 1);
            const double h = rng.uniform(0, 360), sxy = rng.uniform(0.9, 1.4), sz = rng.uniform(0.9, 2.0);
            out.push_back({"stalagmite " + std::to_string(v), x, y, 0.0, h, sxy, sz});
        }
        return out;
    }
    for (int i = 0; i < 260; ++i) {
        // The scatter is centred 8 ahead of the arena's centre. An even draw of the distance, not
        // of the area, makes it thicker towards the middle.
        const double a = rng.uniform(0, 2 * M_PI), d = rng.uniform(2.0, 40);
        const double x = cx + d * std::cos(a), y = cy + 8 + d * std::sin(a);
        // The lane where the combatants stand stays bare.
        if (std::abs(x - cx) < 5.0 && 1.0 < y - cy && y - cy < 13) continue;
        // Half the rolls give a tuft, 12% a flower, 6% a pebble and the remaining 32% nothing.
        const double roll = rng.random();
        if (roll < 0.5) {
            const double h = rng.uniform(0, 360), sxy = rng.uniform(0.9, 1.6), sz = rng.uniform(0.7, 1.2);
            out.push_back({"tuft", x, y, 0.0, h, sxy, sz});
        } else if (roll < 0.62) {
            const int64_t v = rng.randint(0, 4);
            const double h = rng.uniform(0, 360), sxy = rng.uniform(0.9, 1.4);
            out.push_back({"flower " + std::to_string(v), x, y, 0.0, h, sxy, 1.0});
        } else if (roll < 0.68) {
            const double h = rng.uniform(0, 360), sxy = rng.uniform(0.7, 1.4);
            out.push_back({"pebble", x, y, 0.0, h, sxy, 1.0});
        }
    }
    const int rings = key.forest ? 60 : 26;
    for (int k = 0; k < rings; ++k) {
        // Sixty trees stand about 0.105 radians apart, so a shift of up to 0.05 either way cannot
        // make two neighbours change places.
        const double a = 2 * M_PI * k / rings + rng.uniform(-0.05, 0.05);
        const double d = key.forest ? rng.uniform(22, 36) : rng.uniform(26, 48);
        const double x = cx + d * std::cos(a), y = cy + 8 + d * std::sin(a);
        // In a forest the test stops at the first half and draws no number; elsewhere about 70%
        // are trees and the rest boulders.
        if (key.forest || rng.random() < 0.7) {
            tree(x, y);
        } else {
            const int64_t v = rng.randint(0, 2);
            const double h = rng.uniform(0, 360), sxy = rng.uniform(1.5, 2.5), sz = rng.uniform(1.5, 3);
            out.push_back({"boulder " + std::to_string(v), x, y, 0.2, h, sxy, sz});
        }
    }
    return out;
}

view3d::Node Battle3D::build_arena(const ArenaKey& key) {
    view3d::Node a("arena");
    const auto [cx, cy] = centre();
    auto flat = [&](const std::string& name, int x0, int x1, int y0, int y1, double z, bool up,
                    const std::string& tex) {
        view3d::Mesh m(name);
        view3d::flat_rect(m, x0, x1, y0, y1, z, up, 0.5);
        view3d::Node(view3d::mesh_node_of(m, r.tex(tex)).get()).reparent_to(a);
    };
    if (key.indoor) {
        // A key without a map still builds, with the plain interior style.
        const auto [wtex, vs] = key.info ? view3d::interior_style(*key.info)
                                         : std::pair<std::string, double>{"interior", 1.0 / 4.2};
        flat("floor", cx - ROOM_W, cx + ROOM_W, cy - ROOM_BACK, cy + ROOM_D, 0.0, true, key.tex);
        flat("ceiling", cx - ROOM_W, cx + ROOM_W, cy - ROOM_BACK, cy + ROOM_D, ROOM_H, false,
             key.cave ? "cave ceiling" : "ceiling");
        view3d::Mesh walls("walls");
        // Both loops include their ends, and the walls stand one step outside the floor's range:
        // with the centre at 3000, the columns run from 2991 to 3009 and the side walls stand at
        // 2990 and 3010.
        for (int x = cx - ROOM_W; x <= cx + ROOM_W; ++x) {
            view3d::wall_face(walls, "s", x, cy + ROOM_D + 1, 0, ROOM_H, 0.5, vs);
            view3d::wall_face(walls, "n", x, cy - ROOM_BACK - 1, 0, ROOM_H, 0.5, vs);
        }
        for (int y = cy - ROOM_BACK; y <= cy + ROOM_D; ++y) {
            view3d::wall_face(walls, "w", cx + ROOM_W + 1, y, 0, ROOM_H, 0.5, vs);
            view3d::wall_face(walls, "e", cx - ROOM_W - 1, y, 0, ROOM_H, 0.5, vs);
        }
        view3d::Node(view3d::mesh_node_of(walls, r.tex(wtex)).get()).reparent_to(a);
        if (!key.cave) {
            for (int i = 0; i < 6; ++i)
                for (int side : {-1, 1}) {
                    props::Builder b(i);
                    // Six pairs stand 7.8 to either side, from 3 to 16 ahead of the centre, within
                    // the room's depth of 17. The last two heights follow ROOM_H, so the pillars
                    // meet the ceiling if it is moved.
                    b.lathe("stone", cx + side * (ROOM_W - 1.2), cy + 3 + 2.6 * i, 0,
                            {{0.5, 0}, {0.38, 0.4}, {0.34, ROOM_H - 0.5}, {0.5, ROOM_H}}, {0.62, 0.6, 0.58},
                            {10, true});
                    view3d::Node(
                        view3d::mesh_node(b, "pillar", [this](const std::string& m) { return r.prop_tex(m); })
                            .get())
                        .reparent_to(a);
                }
        }
    } else {
        // The ring is centred 8 ahead and reaches 48 at most, so its pieces lie between 40 behind
        // and 56 ahead. A wider ring would need more ground behind.
        flat("ground", cx - 70, cx + 70, cy - 40, cy + 100, 0.0, true, key.tex);
    }
    // The shapes are the maps' own templates, shared with them.
    if (!r.scenery) r.scenery = scenery_for(r);
    scenery::Scenery& sc = *r.scenery;
    for (const Piece& p : arena_pieces(key)) {
        // "pine 1" splits into "pine" and 1, while "tuft" has no space and gets variant 0. A kind
        // not named below falls through to the stalagmite, so a new one needs its own branch.
        const size_t sp = p.kind.find(' ');
        const std::string base = p.kind.substr(0, sp);
        const int v = sp == std::string::npos ? 0 : std::stoi(p.kind.substr(sp + 1));
        view3d::Node shape = base == "tuft"      ? sc.tuft()
                             : base == "flower"  ? sc.flower(v)
                             : base == "pebble"  ? sc.pebble()
                             : base == "pine"    ? sc.tree_pine(v)
                             : base == "tree"    ? sc.tree_round(v)
                             : base == "boulder" ? sc.boulder(v)
                                                 : sc.stalagmite(v);
        sc.put(a, shape, p.x, p.y, p.z, p.h, p.sxy, p.sz);
    }
    // Runs after the last piece is placed, so that it covers the whole arena.
    view3d::refresh_colour_scales(a.osg());
    a.reparent_to(root);
    return a;
}

}  // namespace battle3d
