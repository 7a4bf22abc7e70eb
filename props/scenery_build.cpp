// The built things of the scenery: roofs, battlements, windows, lintels, wall torches, the map's
// wall hangings and fixtures, and the flames and clock hands they leave for the renderer to move.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include "builder/structures.h"
#include "base/pyrules.h"
#include "holiday/holiday.h"
#include "props/fixture_props.h"
#include "props/fixtures.h"
#include "props/hanging_props.h"
#include "props/hangings.h"
#include "props/scenery.h"
#include "view3d/map_build.h"
#include "view3d/map_mesh.h"
#include "view3d/map_node.h"
#include "view3d/prop_motion.h"
#include "view3d/wall_styles.h"

namespace scenery {

using props::Vec3;
using view3d::MapInfo;
using view3d::Tile;
using view3d::Node;

namespace {

// The face of the wall tile (x, y) that looks along (dx, dy), as a plane a x + b y + d = 0, positive
// on the open side it looks into.
osg::Vec4d face_plane(int x, int y, int dx, int dy) {
    // Tiles are centred on whole coordinates, so a face lies half a tile out from the centre. For
    // tile x = 3 looking along +x, d is -3.5: a point at x = 4 gives +0.5 and one at x = 3.2 gives
    // -0.3.
    return {double(dx), double(dy), 0.0, -(dx * x + dy * y + 0.5)};
}

// A point a little inside the wall behind what is set on its face `face`, filling `box`, at its
// middle.
osg::Vec3d in_the_wall(const view3d::SolidBox& box, const osg::Vec4d& face) {
    // How far behind the face the returned point ends up, however deep the box is.
    constexpr double IN = 0.05;
    const osg::Vec3d c((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2, (box.z0 + box.z1) / 2);
    // The plane's value at c is its distance from the face, since the normal has length one.
    // Taking that off plus 0.05 moves the point straight back: with the face at x = 3.5 and a
    // middle at 3.55, it moves by 0.1 to 3.45. A longer normal would break this.
    return c - osg::Vec3d(face.x(), face.y(), face.z()) * (face * osg::Vec4d(c, 1.0) + IN);
}

// What draws a thing set in a wall, on the wall's face `face`: the nodes of `n`, put under `into`,
// kept on `on` with the face and a point inside the wall behind it, so that the view leaves the
// thing out wherever it cuts the wall away.
void set_in(view3d::OnWall& on, const osg::Vec4d& face, const Node& n, const Node& into) {
    on.face = face;
    // Reads `on.box`, so the caller must have filled the box before the call.
    on.in_wall = in_the_wall(on.box, face);
    // The children are recorded rather than `n` itself, because `collect_windows` later moves
    // window panes out from under their node. A record of `n` alone would then lose the pane.
    for (unsigned i = 0; i < n.osg()->getNumChildren(); ++i) on.parts.emplace_back(n.osg()->getChild(i));
    n.reparent_to(into);
}

// A plain substring test that minds upper and lower case, so callers lower the name first. "tower"
// is also found in "watchtower".
bool has(std::string_view s, std::string_view w) {
    return s.find(w) != std::string_view::npos;
}

// Turns a JSON value into an int or throws, with `what` naming the field in the message. In the
// roofs pass the error ends the pass; in the hangings pass it costs just the one hanging.
int whole(const Json& v, const char* what) {
    const std::optional<int64_t> n = py::int_of(v);
    if (!n) throw std::invalid_argument(std::string(what) + ": " + v.dump() + " is no whole number");
    return int(*n);
}

// The box round what `b` drew; nothing when it drew nothing.
std::optional<view3d::SolidBox> drawn_box(const props::Builder& b) {
    // The box stays unset until the first vertex. Starting from a zero box instead would stretch
    // the result to the map's origin.
    std::optional<view3d::SolidBox> box;
    for (const props::Part& part : b.parts)
        for (const auto& v : part.verts) {
            const double x = v.p[0], y = v.p[1], z = v.p[2];
            if (!box)
                box = view3d::SolidBox{x, x, y, y, z, z};
            else
                box = view3d::SolidBox{std::min(box->x0, x), std::max(box->x1, x), std::min(box->y0, y),
                                       std::max(box->y1, y), std::min(box->z0, z), std::max(box->z1, z)};
        }
    return box;
}

// The wall faces the map's hangings hang on, as (wall tile, face).
std::set<std::pair<Tile, std::string>> hung_faces(const Json& loc, const MapInfo& info) {
    // Uses the same bounds, wall test and `resolve_face` as the hangings pass, so both agree on
    // the face. If they differed, a window could be placed behind a hanging.
    std::set<std::pair<Tile, std::string>> out;
    const std::array<int, 4> bounds{info.x1, info.x2, info.y1, info.y2};
    auto is_wall = [&](int x, int y) { return info.solid.contains(Tile{x, y}); };
    for (const Json* d : hangings::data_of(loc)) {
        auto coords = d->find("coords");
        // Malformed coordinates are passed over silently here, since the hangings pass throws on
        // them and logs the entry.
        if (coords == d->end() || !coords->is_array() || coords->size() < 2) continue;
        const std::optional<int64_t> x = py::int_of((*coords)[0]), y = py::int_of((*coords)[1]);
        if (!x || !y) continue;
        try {
            out.insert({Tile{int(*x), int(*y)}, hangings::resolve_face(*d, bounds, is_wall)});
        } catch (const std::exception&) {
            // A hanging whose face cannot be told is not drawn (the hangings pass logs it).
        }
    }
    return out;
}

// A value that is no string gives its JSON text, so the number 5 becomes "5" and null becomes
// "null".
std::string text_of(const Json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// The box round a prop built about its own middle, once turned by heading `h` (degrees) and
// stood at (cx, cy, z); nothing for a prop without a vertex.
std::optional<view3d::SolidBox> placed_bounds(const props::Builder& prop, double cx, double cy, double h,
                                                double z) {
    // Must mirror the position and heading that `fixtures` sets on the node, or the bounds would
    // not match what is drawn.
    const double a = h * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    std::optional<view3d::SolidBox> box;
    for (const props::Part& part : prop.parts)
        for (const props::Vertex& v : part.verts) {
            // The turn is about the prop's own z axis and comes before the shift. With h = 90, a
            // vertex at (1, 0) lands at (cx, cy + 1); its height is just raised by z.
            const double x = cx + v.p[0] * c - v.p[1] * s, y = cy + v.p[0] * s + v.p[1] * c, vz = z + v.p[2];
            if (!box)
                box = view3d::SolidBox{x, x, y, y, vz, vz};
            else
                box = view3d::SolidBox{std::min(box->x0, x), std::max(box->x1, x),  std::min(box->y0, y),
                                         std::max(box->y1, y), std::min(box->z0, vz), std::max(box->z1, vz)};
        }
    return box;
}

}  // namespace

// ---- Roofs

Colour Scenery::roof_colour(const std::string& key, const std::array<int, 4>& rect) const {
    // Lowered once for the word search below; the style lookup takes the key as it was written.
    const std::string n = py::lower(key);
    const structures::Style& st = view3d::wall_style(key);
    // The fallback when neither the style nor a word decides. It is picked by position, so
    // reordering ROOFS changes it.
    Colour base = ROOFS[4].second;  // "building"
    // A colour given by the style wins over the words in the key.
    if (st.roof_col) {
        base = {(*st.roof_col)[0], (*st.roof_col)[1], (*st.roof_col)[2]};
    } else {
        // The first matching word wins, so where a key holds two of the words, the table's order
        // decides.
        for (const auto& [word, col] : ROOFS)
            if (has(n, word)) {
                base = col;
                break;
            }
    }
    // Seeded by the rectangle, so a building keeps its shade each time the map is built, while its
    // neighbours differ a little. The factor runs from 0.88 to just under 1.12.
    pyrandom::PyRandom g(rect_seed(rect));
    return shade(base, 0.88 + 0.24 * g.random());
}

// Works from the map's wall list rather than the solid tiles, because a roof spans a whole
// rectangle and a tile no longer tells which rectangle it came from.
void Scenery::roofs(const Json& loc, const MapInfo&, const Node& parent) {
    auto it = loc.find("walls");
    if (it == loc.end() || !it->is_array()) return;
    for (const Json& w : *it) {
        // Errors thrown in this pass are not caught here: roofs already added stay, and the
        // entries after the bad one get none.
        if (!w.is_array() || w.size() < 2)
            throw std::invalid_argument("wall entry without a rectangle: " + w.dump());
        const std::string name = text_of(w[0]);
        const Json& rect = w[1];
        if (w.size() > 2) {
            if (!w[2].is_object()) throw std::invalid_argument("wall options are no dictionary: " + w.dump());
            // An outlined rectangle gets no roof.
            auto o = w[2].find("outline");
            if (o != w[2].end() && py::truthy(*o)) continue;
        }
        const std::string key = structures::wall_key(w);
        const structures::Style& st = view3d::wall_style(key);
        // Comes before the rectangle is checked, so a bad rectangle on a wall without a roof
        // raises no error here.
        if (st.top != "roof") continue;
        if (!rect.is_array() || rect.size() != 4)
            throw std::invalid_argument("wall rectangle: " + rect.dump());
        // The order is x from, x to, y from, y to, both ends included.
        const std::array<int, 4> r{whole(rect[0], "wall rectangle"), whole(rect[1], "wall rectangle"),
                                   whole(rect[2], "wall rectangle"), whole(rect[3], "wall rectangle")};
        const int x0 = r[0], x1 = r[1], y0 = r[2], y1 = r[3];
        // A rectangle with its ends reversed covers no tile and is skipped without an error.
        if (x1 < x0 || y1 < y0) continue;
        const double z0 = st.h;
        const Colour col = roof_colour(key, r);
        const std::string low = py::lower(name);
        // The style's own roof word comes first, then "tower" in the name gives a cone, and the
        // rest get a hip. A style word other than "cone" or "pyramid" also ends as a hip roof.
        std::string kind = st.roof && !st.roof->empty() ? *st.roof : has(low, "tower") ? "cone" : "hip";
        if (kind == "cone") {
            const double rise = has(low, "tower") ? 3.2 : 1.9;
            // Half the longer side, made 1.3 times wider to overhang the wall. A tower of 3 by 3
            // tiles gets 1.5 * 1.3 = 1.95, which is 0.45 beyond the middle of each side.
            const double radius = std::max(x1 - x0 + 1, y1 - y0 + 1) * 0.5 * 1.3;
            cone_roof(parent, (x0 + x1) / 2.0, (y0 + y1) / 2.0, z0, radius, rise, col);
        } else {
            // A second generator from the same seed, separate from the one in `roof_colour`, so
            // the chimney also stays put from build to build.
            pyrandom::PyRandom g(rect_seed(r));
            if (kind == "pyramid")
                hip_roof(parent, x0 - 0.5, x1 + 0.5, y0 - 0.5, y1 + 0.5, z0, col, g, 1.0, 0.62, false);
            else
                hip_roof(parent, x0 - 0.5, x1 + 0.5, y0 - 0.5, y1 + 0.5, z0, col, g);
        }
    }
}

void Scenery::cone_roof(const Node& parent, double cx, double cy, double z0, double radius, double rise,
                        const Colour& col) {
    props::Builder b(1);
    // A low, darker rim at the eave; the cone proper starts on top of it, 0.12 higher and slightly
    // wider than the rim's upper edge.
    b.lathe("plain", cx, cy, z0, {{1.05 * radius, 0}, {0.92 * radius, 0.12}}, shade(col, 0.7), {12, false});
    b.lathe("plain", cx, cy, z0 + 0.12, {{0.95 * radius, 0}, {0, rise}}, col, {12, true});
    // The pole starts at z0 + rise, 0.12 below the cone's tip, so that no gap shows between them.
    b.lathe("plain", cx, cy, z0 + rise, {{0.05, 0}, {0.05, 0.8}}, {0.5, 0.4, 0.2}, {4, false});
    const double top = z0 + rise;
    // The flag is a triangle whose upper corner meets the top of the pole, 0.8 above `top`, and
    // whose point flies 0.9 along x.
    b.poly("plain", {{cx, cy, top + 0.8}, {cx + 0.9, cy, top + 0.62}, {cx, cy, top + 0.44}},
           {0.85, 0.15, 0.15}, std::nullopt, 0.1);
    add_static(parent, b, "tower roof");
}

void Scenery::hip_roof(const Node& parent, double bx0, double bx1, double by0, double by1, double z0,
                       const Colour& col, pyrandom::PyRandom& rng, double ridge, double rise_k,
                       bool chimney) {
    // The eaves stand out this far beyond the walls on each side, so the lengths below include 0.6
    // of overhang.
    const double ov = 0.3;
    const double ax0 = bx0 - ov, ax1 = bx1 + ov, ay0 = by0 - ov, ay1 = by1 + ov;
    const double w = ax1 - ax0, d = ay1 - ay0, shorter = std::min(w, d);
    // The rise follows the shorter side but is held to 1.1..2.6. A building of 6 by 4 tiles has a
    // shorter side of 4.6 and rises 1.93 at the default slope; one tile wide gives 0.67, raised to
    // 1.1.
    const double rise = std::max(1.1, std::min(2.6, shorter * rise_k));
    // The eave hangs 0.18 below the wall's top, so the overhang covers the upper edge of the wall.
    const double zr = z0 + rise, zeave = z0 - 0.18;
    const double cx = (ax0 + ax1) / 2, cy = (ay0 + ay1) / 2, inset = shorter / 2;
    Vec3 r1, r2;
    // The ridge runs along the longer side. For 6 by 4 tiles, w is 6.6 and inset 2.3, so at ridge
    // 0.8 each end stands 1.84 in and the ridge is 2.92 long. Up to ridge 1.0 the two ends cannot
    // cross.
    if (w >= d) {
        r1 = {ax0 + inset * ridge, cy, zr};
        r2 = {ax1 - inset * ridge, cy, zr};
    } else {
        r1 = {cx, ay0 + inset * ridge, zr};
        r2 = {cx, ay1 - inset * ridge, zr};
    }
    // The eave corners go round in order from the low x, low y corner; the faces below rely on
    // that order.
    const Vec3 A{ax0, ay0, zeave}, B{ax1, ay0, zeave}, C{ax1, ay1, zeave}, D{ax0, ay1, zeave};
    const Vec3 centre{cx, cy, z0};
    props::Builder b(2);
    const int bands = 4;
    // One face from the eave edge p-q up to the ridge edge rp-rq, laid in bands like rows of tiles.
    auto slope = [&](Vec3 p, Vec3 q, Vec3 rp, Vec3 rq, const Colour& c) {
        for (int k = 0; k < bands; ++k) {
            // Neighbouring bands share an edge, so the slope has no gaps: band 1 runs from 0.25 to
            // 0.5 of the way up. Corner p must be paired with the ridge end rp on its own side, or
            // the quads would twist.
            const double t0 = double(k) / bands, t1 = double(k + 1) / bands;
            b.poly("plain", {lerp(p, rp, t0), lerp(q, rq, t0), lerp(q, rq, t1), lerp(p, rp, t1)},
                   shade(c, k % 2 == 0 ? 1.04 : 0.93), centre, 0.3);
        }
    };
    // The two triangular ends are darker than the slopes, which sets the faces apart even without
    // a texture.
    const Colour end = shade(col, 0.82);
    if (w >= d) {
        slope(A, B, r1, r2, col);
        slope(C, D, r2, r1, col);
        b.poly("plain", {D, A, r1}, end, centre);
        b.poly("plain", {B, C, r2}, end, centre);
    } else {
        // The same four faces with the ridge along y: the slopes now rise from the x sides, and
        // the triangles close the y sides.
        slope(A, D, r1, r2, col);
        slope(C, B, r2, r1, col);
        b.poly("plain", {A, B, r1}, end, centre);
        b.poly("plain", {C, D, r2}, end, centre);
    }
    if (chimney) {
        const double u = rng.random();
        // The shorter side counts the overhang, so a building one tile wide (1.6) gets no chimney,
        // while one two tiles wide (2.6) may, about six times in ten.
        if (u < 0.6 && shorter >= 2.4) {
            // Stays within a fifth of the roof's width or depth from its middle.
            const double px = cx + (rng.random() - 0.5) * (w * 0.4);
            const double py = cy + (rng.random() - 0.5) * (d * 0.4);
            // Runs from below the wall's top to 0.55 above the ridge, so it comes out of the roof
            // wherever on the slope it stands.
            b.box("plain", px - 0.28, px + 0.28, py - 0.28, py + 0.28, z0 - 0.1, zr + 0.55, STONE_TOP,
                  {false, 0.5});
            // A slightly wider, darker cap that sits directly on the shaft.
            b.box("plain", px - 0.34, px + 0.34, py - 0.34, py + 0.34, zr + 0.55, zr + 0.7,
                  shade(STONE_TOP, 0.7), {false, 1.0});
        }
    }
    add_static(parent, b, "roof");
}

// ---- Battlements

void Scenery::battlements(const MapInfo& info, const Node& parent) {
    // One Builder gathers the merlons of the whole map, so they become a single node.
    props::Builder b(3);
    int count = 0;
    for (const auto& [tile, name] : info.solid) {
        const std::string n = py::lower(name);
        // Chosen by words in the wall's name, not by its style; the style gives just the height.
        if (!has(n, "castle wall") && !has(n, "town wall")) continue;
        const double h = view3d::wall_style(name).h;
        const int x = tile.x, y = tile.y;
        for (const view3d::Side& side : view3d::SIDES) {
            // A side against another solid tile is inside the wall and gets no merlons.
            if (info.solid.contains(Tile{x + side.step.x, y + side.step.y})) continue;
            // Every other tile along a wall carries merlons: (2, 4) does, (2, 3) does not.
            if (py::mod(int64_t(x + y), int64_t(2)) != 0) continue;
            const Colour col = has(n, "castle") ? STONE_TOP : Colour{0.62, 0.6, 0.56};
            const props::BoxOpts opts{false, 1.0, false, true};
            if (side.name == "n" || side.name == "s") {
                // The boxes are centred 0.4 out and 0.1 deep each way, so their outer face is
                // flush with the wall's at 0.5. Two blocks 0.3 wide leave a gap of 0.3 between
                // them.
                const double yy = side.name == "n" ? y + 0.4 : y - 0.4;
                b.box("plain", x - 0.45, x - 0.15, yy - 0.1, yy + 0.1, h, h + 0.42, col, opts);
                b.box("plain", x + 0.15, x + 0.45, yy - 0.1, yy + 0.1, h, h + 0.42, col, opts);
            } else {
                const double xx = side.name == "e" ? x + 0.4 : x - 0.4;
                b.box("plain", xx - 0.1, xx + 0.1, y - 0.45, y - 0.15, h, h + 0.42, col, opts);
                b.box("plain", xx - 0.1, xx + 0.1, y + 0.15, y + 0.45, h, h + 0.42, col, opts);
            }
            ++count;
        }
    }
    // Without a fitting wall no empty node is added.
    if (count == 0) return;
    add_static(parent, b, "battlements");
}

// ---- Windows

void Scenery::windows(const Json& loc, const MapInfo& info, const Node& dyn) {
    int count = 0;
    // A face a hanging hangs on keeps it whole: no window cuts through a mirror or a map.
    const std::set<std::pair<Tile, std::string>> hung = hung_faces(loc, info);
    auto inside = [&](int x, int y) { return info.x1 <= x && x <= info.x2 && info.y1 <= y && y <= info.y2; };
    for (const auto& [tile, key] : info.solid) {
        const structures::Style& st = view3d::wall_style(key);
        // A style that does not mention windows allows them; just an explicit false turns them
        // off.
        if (st.top != "roof" || has(py::lower(key), "tower") || (st.windows && !*st.windows)) continue;
        const int x = tile.x, y = tile.y;
        // Each tile has its own generator, so its windows do not depend on the other tiles, and a
        // change elsewhere on the map leaves them where they were.
        pyrandom::PyRandom g((int64_t(x) * 31) ^ (int64_t(y) * 17));
        for (const view3d::Side& side : view3d::SIDES) {
            const int dx = side.step.x, dy = side.step.y;
            const Tile n{x + dx, y + dy};
            // A window needs open ground inside the map before it: no solid tile, no listed wall
            // such as a doorway, and not the map's outside.
            if (info.solid.contains(n) || info.walls.contains(n) || !inside(n.x, n.y)) continue;
            // Drawn before the test for a hanging, so adding a hanging does not shift the draws
            // for the tile's other sides.
            if (g.random() > 0.45) continue;
            if (hung.contains({tile, std::string(side.name)})) continue;
            // Each window is drawn by a node of its own, to be left out with its wall.
            props::Builder b(4);
            // The direction along the wall, at right angles to the way the face looks.
            const double px = -dy, py = dx;
            // The wall's face is at 0.5, so the pane stands 0.02 in front of it and does not
            // flicker against it.
            const double cx = x + 0.52 * dx, cy = y + 0.52 * dy;
            b.poly("window",
                   {{cx - 0.26 * px, cy - 0.26 * py, 1.5},
                    {cx + 0.26 * px, cy + 0.26 * py, 1.5},
                    {cx + 0.26 * px, cy + 0.26 * py, 2.6},
                    {cx - 0.26 * px, cy - 0.26 * py, 2.6}},
                   {1, 1, 1}, Vec3{double(x), double(y), 2.0}, 0.01);
            const double fx = cx + 0.035 * dx, fy = cy + 0.035 * dy;
            // The sill is long along the wall and thin across it, so the two half sizes swap with
            // the side. Being centred 0.035 before the pane and 0.03 deep each way, it starts
            // 0.005 in front of it.
            const double along_x = dx == 0 ? 0.32 : 0.03, along_y = dx == 0 ? 0.03 : 0.32;
            b.box("wood", fx - along_x, fx + along_x, fy - along_y, fy + along_y, 1.44, 1.5,
                  {0.35, 0.22, 0.12}, {false, 1.0, false, true});
            if (auto box = drawn_box(b)) {
                view3d::OnWall on{"window", *box,
                                  view3d::SolidBox{fx - along_x, fx + along_x, fy - along_y, fy + along_y, 1.44, 1.5}};
                // The name matters: with the material "window" the pane becomes "windows window",
                // the name `collect_windows` gathers for the glow at night.
                set_in(on, face_plane(x, y, dx, dy), node_of(b, "windows"), dyn);
                on_walls.push_back(std::move(on));
            }
            // This leaves just the loop over the sides; the same test after it ends the walk over
            // the tiles. Solid tiles late in the order may thus get no windows on a very large
            // map.
            if (++count > 400) break;
        }
        if (count > 400) break;
    }
}

// ---- Lintels

std::vector<view3d::MapPiece> lintel_pieces(const MapInfo& info) {
    // The same tiles are held twice: the list keeps a steady order for building, the set answers
    // quickly whether a neighbour has a lintel too.
    std::vector<std::pair<Tile, std::string>> kept;
    view3d::TileSet kept_set;
    // Holes in set order would vary between runs; walk them in the order the walls list them.
    for (const auto& [t, key] : info.walls) {
        if (!info.holes.contains(t) || is_water(key)) continue;
        // A doorway has solid wall on two opposite sides. In an opening two tiles wide, each tile
        // has wall on one side only, so neither gets a lintel.
        const bool ew = info.solid.contains({t.x + 1, t.y}) && info.solid.contains({t.x - 1, t.y});
        const bool ns = info.solid.contains({t.x, t.y + 1}) && info.solid.contains({t.x, t.y - 1});
        if (!ew && !ns) continue;
        kept.emplace_back(t, key);
        kept_set.insert(t);
    }
    std::vector<view3d::MapPiece> out;
    // A second pass, because skipping the faces between adjoining lintels needs the complete set
    // of kept tiles.
    for (const auto& [t, key] : kept) {
        const structures::Style& st = view3d::wall_style(key);
        // Indoors the lintel reaches at least the ceiling, so no gap is left above a low wall.
        const double top = info.indoor ? std::max(st.h, info.ceiling_h) : st.h;
        // The opening is 2.6 high, and a lintel thinner than 0.3 is left out: a wall 2.8 high gets
        // none.
        if (top <= 2.6 + 0.3) continue;
        // Looked up afresh for each tile, as adding to `out` may move its elements and leave an
        // older pointer dangling.
        view3d::MapPiece* piece = nullptr;
        for (auto& p : out)
            if (p.texture == st.tex) piece = &p;
        if (!piece) piece = &out.emplace_back(view3d::MapPiece{st.tex, view3d::Mesh("lintel " + st.tex)});
        const double vs = st.vs.value_or(0.5);
        for (const view3d::Side& side : view3d::SIDES) {
            const Tile n{t.x + side.step.x, t.y + side.step.y};
            // Faces against a wall or another lintel are hidden, so a doorway through a wall two
            // tiles thick gets no inner faces.
            if (kept_set.contains(n) || info.solid.contains(n)) continue;
            view3d::wall_face(piece->mesh, side.name, t.x, t.y, 2.6, top, 0.5, vs);
        }
        // The lintel is closed below at door height, where it is seen on walking through, and
        // above at its top.
        view3d::flat_rect(piece->mesh, t.x, t.x, t.y, t.y, 2.6, false);
        view3d::flat_rect(piece->mesh, t.x, t.x, t.y, t.y, top, true, 0.5);
    }
    return out;
}

void Scenery::lintels(const MapInfo& info, const Node& parent) {
    std::vector<view3d::MapPiece> pieces = lintel_pieces(info);
    if (pieces.empty()) return;
    view3d::MapGeometry g;
    g.name = "lintels";
    g.pieces = std::move(pieces);
    // Without a texture lookup the lambda returns null, which leaves the lintels untextured.
    view3d::MapNodes nodes = view3d::map_nodes(
        g, [this](const std::string& name) { return tex ? tex(name) : osg::ref_ptr<osg::Texture2D>(); });
    Node(nodes.root.get()).reparent_to(parent);
}

// ---- Wall torches

void Scenery::torches(const MapInfo& info, const Node& parent, const Node& dyn) {
    // `info.loc` must point to the map's record; it is not tested for null.
    const Json& loc = *info.loc;
    auto name_it = loc.find("name");
    // A map without a name is read as "none", which holds none of the words below and so gets no
    // torches.
    const std::string name = py::lower(name_it == loc.end() ? "None" : text_of(*name_it));
    if (info.cave) return;
    static constexpr std::array<std::string_view, 8> words{"palace", "tent",   "throne", "tower",
                                                           "temple", "cellar", "castle", "tavern"};
    if (std::none_of(words.begin(), words.end(), [&](std::string_view w) { return has(name, w); })) return;
    // Just a boolean false turns the torches off; null or 0 does not.
    if (auto it = loc.find("wall_torches"); it != loc.end() && it->is_boolean() && !it->get<bool>()) return;
    struct Candidate {
        int x, y, dx, dy;
    };
    // The floor tiles along the four edges of the map, each with the direction from its wall into
    // the room. A corner tile is listed twice, once for each of its two walls, and may carry a
    // torch on both.
    std::vector<Candidate> candidates;
    for (int x = info.x1; x <= info.x2; ++x) {
        candidates.push_back({x, info.y1, 0, 1});
        candidates.push_back({x, info.y2, 0, -1});
    }
    for (int y = info.y1; y <= info.y2; ++y) {
        candidates.push_back({info.x1, y, 1, 0});
        candidates.push_back({info.x2, y, -1, 0});
    }
    int count = 0;
    for (const Candidate& c : candidates) {
        if (py::mod(int64_t(c.x + c.y), int64_t(5)) != 0) continue;
        const Tile t{c.x, c.y};
        // The torch needs open floor in front of its wall.
        if (info.solid.contains(t) || info.holes.contains(t)) continue;
        // The eight tiles around count as well, which keeps torches off the sides of a doorway or
        // gate.
        bool near_way = false;
        for (int i = -1; i <= 1 && !near_way; ++i)
            for (int j = -1; j <= 1; ++j) {
                const Tile n{c.x + i, c.y + j};
                if (info.holes.contains(n) || info.gates.contains(n)) near_way = true;
            }
        if (near_way) continue;
        // The wall's face is half a tile behind the floor tile's centre. For tile x = 0 looking
        // along +x the face is at -0.5 and the bracket's middle at -0.42; the bowl and flame stand
        // 0.06 further out, at -0.36.
        const double px = (c.x - c.dx * 0.5) + c.dx * 0.08, py = (c.y - c.dy * 0.5) + c.dy * 0.08;
        const double cx = px + 0.06 * c.dx, cy = py + 0.06 * c.dy;
        // Each torch is drawn by a node of its own, to be left out with its wall.
        props::Builder b(5);
        b.dynamic_flames = true;
        b.box("wood", px - 0.06, px + 0.06, py - 0.06, py + 0.06, 1.7, 2.2, {0.28, 0.18, 0.1}, {false, 0.3});
        b.lathe("plain", cx, cy, 2.2, {{0.05, 0}, {0.12, 0.12}}, {0.2, 0.2, 0.22}, {6, false});
        props::flame(b, cx, cy, 2.3, 3.0);
        std::optional<view3d::SolidBox> box = drawn_box(b);
        // Remembers where this torch's flames begin in the shared list, so that just those are
        // tied to its wall below.
        const std::size_t lit = flames.size();
        collect_flames(b, dyn);
        if (box) {
            view3d::OnWall on{"torch", *box, std::nullopt};
            // The wall is the tile behind the candidate, so the step is taken off: floor tile 0
            // looking along +x has wall tile -1, whose face lies at x = -0.5.
            set_in(on, face_plane(c.x - c.dx, c.y - c.dy, c.dx, c.dy), node_of(b, "torch bracket"),
                   dyn.is_empty() ? parent : dyn);
            // The flame nodes hang under `dyn`, not under the bracket, so they are listed one by
            // one. Otherwise they would burn on in mid-air when the wall is cut away.
            for (std::size_t i = lit; i < flames.size(); ++i) on.parts.emplace_back(flames[i].np.osg());
            on_walls.push_back(std::move(on));
        }
        if (++count > 60) break;
    }
}

// ---- Flames and clocks

void Scenery::collect_flames(props::Builder& b, const Node& dyn, std::array<double, 2> pos, double heading,
                             double lift) {
    std::vector<props::FlameNote> noted = std::move(b.fsrc);
    // A moved-from vector has no promised content, so it is emptied outright. This happens before
    // the early return, so the notes are used up even when there is no dynamic node.
    b.fsrc = {};
    if (noted.empty() || dyn.is_empty()) return;
    std::vector<props::FlameNote> placed;
    for (const props::FlameNote& f : noted) {
        // The note goes from the prop's frame to the map's here; both the flame's node and the
        // shared light are made from the placed copy.
        placed.push_back(view3d::place_flame(f, heading, {pos[0], pos[1], lift}));
        view3d::Flame fl = view3d::flame_record(placed.back());
        fl.np.reparent_to(dyn);
        flames.push_back(fl);
    }
    // One light stands for the whole group of flames, so a chandelier does not cost a light for
    // each candle.
    std::optional<view3d::FireLightRecord> light = view3d::fire_light(placed);
    if (!light) throw std::invalid_argument("flames whose sizes add up to nothing give no light");
    lights.push_back(*light);
}

void Scenery::clock_hands(const Json& d, int x, int y, std::string_view face, const Node& dyn) {
    view3d::ClockHands ch =
        view3d::clock_hands(d, x, y, face, [this](const std::string& mat) { return prop_tex(mat); });
    // The pivot goes under the dynamic node, out of reach of the static batcher, which would bake
    // the hands in place.
    ch.pivot.reparent_to(dyn);
    // The order within the pair is fixed: hour hand first, then minute hand.
    clocks.emplace_back(ch.hour, ch.minute);
}

// ---- Hangings and fixtures

void Scenery::hangings(const Json& loc, const MapInfo& info, const Node& parent, const Node& dyn) {
    const std::vector<const Json*> data = hangings::data_of(loc);
    if (data.empty()) return;
    const std::array<int, 4> bounds{info.x1, info.x2, info.y1, info.y2};
    auto is_wall = [&](int x, int y) { return info.solid.contains(Tile{x, y}); };
    for (const Json* d : data) {
        // Each hanging has its own try block, so a bad entry is logged and the ones after it are
        // still drawn.
        try {
            auto coords = d->find("coords");
            if (coords == d->end() || !coords->is_array() || coords->size() < 2)
                throw std::invalid_argument("hanging coords: " +
                                            (coords == d->end() ? "missing" : coords->dump()));
            const int x = whole((*coords)[0], "hanging coords"), y = whole((*coords)[1], "hanging coords");
            const std::string face = hangings::resolve_face(*d, bounds, is_wall);
            const std::string kind = hangings::kind_of(*d);
            // Each hanging is drawn by a node of its own, to be left out with its wall; a window's
            // pane is gathered with the others under the windows' glow later.
            props::Builder one(kind == "window" ? 22 : 21);
            one.dynamic_flames = true;
            props::add_hanging(one, *d, x, y, face);
            const std::optional<view3d::SolidBox> box = drawn_box(one);
            // Both counts are taken before anything is added, so the loops below pick up just this
            // hanging's flames and hands.
            const std::size_t lit = flames.size(), hands = clocks.size();
            if (kind == "clock" && !dyn.is_empty()) clock_hands(*d, x, y, face, dyn);
            collect_flames(one, dyn);
            // A hanging that drew no vertex gets no node and no wall record.
            if (!box) continue;
            view3d::OnWall on{kind, *box, std::nullopt};
            if (kind == "window") {
                // Used just to turn the sill's box from the wall's own measures into map
                // coordinates, at the height this window hangs.
                const props::WallFace w(nullptr, x, y, face, props::hanging_height(*d, kind));
                const props::FaceBox& f = props::WINDOW_SILL;
                const Vec3 a = w.pt(f.u0, f.v0, f.z0), e = w.pt(f.u1, f.v1, f.z1);
                // The direction along the wall may run towards lower x or y, depending on the
                // face, so the two corners are sorted on those axes.
                on.sill = view3d::SolidBox{std::min(a.x, e.x), std::max(a.x, e.x), std::min(a.y, e.y),
                                           std::max(a.y, e.y), a.z, e.z};
            }
            const auto [fx, fy] = hangings::FACE_VEC.at(face);
            // A hung window takes the same node name as those of the `windows` pass, so its pane
            // is gathered for the glow as well.
            set_in(on, face_plane(x, y, fx, fy), node_of(one, kind == "window" ? "windows" : "hangings " + kind),
                   dyn.is_empty() ? parent : dyn);
            // Flames and clock hands live under the dynamic node, apart from the hanging's own,
            // and must be listed here to vanish together with the wall.
            for (std::size_t i = lit; i < flames.size(); ++i) on.parts.emplace_back(flames[i].np.osg());
            for (std::size_t i = hands; i < clocks.size(); ++i) {
                on.parts.emplace_back(clocks[i].first.osg());
                on.parts.emplace_back(clocks[i].second.osg());
            }
            on_walls.push_back(std::move(on));
        } catch (const std::exception& e) {
            if (log) log("hanging " + d->dump() + ": " + holiday::repr_of(e));
        }
    }
}

void Scenery::fixtures(const Json& loc, const MapInfo& info, const Node& parent, const Node& dyn) {
    // Asked once, so the map's fixtures agree on the season.
    const std::optional<std::string> in_season = season ? season() : std::nullopt;
    for (const Json* d : fixtures::data_of(loc)) {
        try {
            const std::string kind = fixtures::kind_of(*d);
            const fixtures::Rect r = fixtures::rect_of(*d);
            // Both ends of the rectangle count: x from 3 to 5 and y from 2 to 2 give W = 3 and D =
            // 1.
            double W = r[1] - r[0] + 1, D = r[3] - r[2] + 1;
            const std::string facing = fixtures::default_face(*d, kind, &info);
            // The prop is built in its own frame and turned afterwards. A fixture 1 wide and 3
            // deep that faces east is therefore built 3 wide and 1 deep.
            if (facing == "e" || facing == "w") std::swap(W, D);
            // The seed depends on the place and the length of the kind's word, so a fixture looks
            // the same on each build. A rug at x = 3, y = 2 gives 219 + 62 + 3 = 284; the mask
            // keeps the seed within 0..65535 for negative coordinates too.
            const int64_t seed = (int64_t(r[0]) * 73 + int64_t(r[2]) * 31 + int64_t(kind.size())) & 65535;
            std::optional<std::string> colour;
            if (kind == "rug") colour = fixtures::colour_of(*d);
            auto flame_it = d->find("flame");
            // A missing "flame" is passed on as null together with the kind.
            const fixtures::Rgb rgb = fixtures::flame_rgb(flame_it == d->end() ? Json() : *flame_it, kind);
            auto [prop, fl] = fixture_props::make(kind, W, D, seed, colour, Colour{rgb[0], rgb[1], rgb[2]},
                                                  fixtures::glow_of(*d), *d, in_season);
            const double cx = (r[0] + r[1]) / 2.0, cy = (r[2] + r[3]) / 2.0;
            // A sundial is not turned by its facing. Its shadow's pivot below gets no heading
            // either, so dial and shadow keep to the same axes.
            const double h = kind == "sundial" ? 0.0 : fixture_props::HEADING.at(facing);
            const double z = fixtures::lift_of(*d);
            // Measured from the prop's vertices with the same position, heading and lift the node
            // gets below.
            if (std::optional<view3d::SolidBox> box = placed_bounds(prop, cx, cy, h, z))
                fixture_bounds.push_back(*box);
            Node n = add_static(parent, prop, "fixture " + kind);
            n.set_pos({cx, cy, z});
            n.set_h(h);
            // The notes of both Builders are in the prop's frame, so they need the node's
            // position, heading and lift, or the flames would burn away from the fixture. Each
            // Builder with flames gives a light of its own.
            collect_flames(prop, dyn, {cx, cy}, h, z);
            collect_flames(fl, dyn, {cx, cy}, h, z);
            if (kind == "sundial") {
                Node pivot = view3d::sundial_shadow_node(
                    cx, cy, [this](const std::string& mat) { return prop_tex(mat); });
                // Set 0.02 above the plate, so the shadow does not flicker against it.
                pivot.set_pos({cx, cy, z + fixture_props::SUNDIAL_PLATE_Z + 0.02});
                pivot.reparent_to(dyn);
                sundials.push_back(pivot);
            }
        } catch (const std::exception& e) {
            // The fixture is given up at the point of the error and the loop goes on with the next
            // one.
            if (log) log("fixture " + d->dump() + ": " + holiday::repr_of(e));
        }
    }
}

}  // namespace scenery
