// What the chase camera asks of the map and the window: the tiles that wall it in, the buildings
// drawn round their outlines and the rooms under their roofs, what stands between the camera and
// the hero, and the view's own shape.
#include "view3d/camera/chase.h"

#include <osg/ComputeBoundsVisitor>

namespace view3d::chase_detail {

namespace {

// Each building the map draws round its walls' outline (a tent, a house on a town map), with the
// rectangle the outline runs along: x1, x2, y1, y2.
struct Outline {
    const Json& wall;
    double x1, x2, y1, y2;
    bool round(const Tile& t) const { return x1 < t.x && t.x < x2 && y1 < t.y && t.y < y2; }
};
template <class Visit>
void each_outline(const MapInfo& info, Visit&& visit) {
    if (!info.loc) return;
    const auto walls = info.loc->find("walls");
    if (walls == info.loc->end() || !walls->is_array()) return;
    for (const Json& wall : *walls) {
        if (!wall.is_array() || wall.size() < 3 || !wall[2].is_object() || !wall[1].is_array() ||
            wall[1].size() != 4)
            continue;
        const auto outline = wall[2].find("outline");
        if (outline == wall[2].end() || !py::truthy(*outline)) continue;
        const Json& rect = wall[1];
        if (!std::all_of(rect.begin(), rect.end(), [](const Json& v) { return v.is_number(); })) continue;
        visit(Outline{wall, rect[0].get<double>(), rect[1].get<double>(), rect[2].get<double>(),
                      rect[3].get<double>()});
    }
}

// The style of a building's walls where a roof stands over what they run round; none else.
const structures::Style* roofed(const Outline& o) {
    const structures::Style& style = wall_style(structures::wall_key(o.wall));
    return style.top == "roof" || style.roof ? &style : nullptr;
}

}  // namespace

osg::Vec3d view_vec(double h, double p) {
    const double hr = h * deg, pr = p * deg;
    return {-std::sin(hr) * std::cos(pr), std::cos(hr) * std::cos(pr), std::sin(pr)};
}

Tile tile_at(double x, double y) {
    return {static_cast<int>(py::round(x)), static_cast<int>(py::round(y))};
}

// An exit stops the cameras wherever it stands: one in a wall opens a hole there, and a camera let
// through it would look at the room from behind the door or from outside the wall. A door in a
// building's wall is such a hole too: the wall stands above it, up to the roof.
bool walled(const MapInfo& info, const Tile& t) {
    return (info.solid.contains(t) && !info.barrier.contains(t)) || info.exit_tiles.contains(t) ||
           (info.holes.contains(t) && info.walls.contains(t) && !info.bays.contains(t));
}

// Iron bars stand from the floor to the ceiling: the cameras keep to the hero's side of them as of a
// wall, or the view would look at him from the next room, the bars across the picture.
bool barred(const MapInfo& info, const Tile& t) {
    const std::string* b = info.barrier.find(t);
    return b && *b == "bars";
}

// Under the roof of a building the map draws the chase camera stays below the roof's eaves, the
// top of its walls; elsewhere `open` stands.
double roof_over(const MapInfo& info, const Tile& t, double open) {
    double top = open;
    each_outline(info, [&](const Outline& o) {
        if (const structures::Style* style = roofed(o); style && o.round(t)) top = std::min(top, style->h - 0.3);
    });
    return top;
}

// The building the map draws round its walls' outline with a roof over the tile, the smallest
// where one stands in another: its rectangle, x1, x2, y1, y2. None on an indoor map.
std::optional<std::array<double, 4>> building_over(const MapInfo& info, const Tile& t) {
    std::optional<std::array<double, 4>> found;
    if (info.indoor) return found;
    each_outline(info, [&](const Outline& o) {
        if (!roofed(o) || !o.round(t)) return;
        if (!found || (o.x2 - o.x1) * (o.y2 - o.y1) < ((*found)[1] - (*found)[0]) * ((*found)[3] - (*found)[2]))
            found = std::array<double, 4>{o.x1, o.x2, o.y1, o.y2};
    });
    return found;
}

// Past the map's edge stands the ring it is drawn with (a rock's spires, the trees, a cave's
// rock), on a map open to the sky as under a roof.
bool ChaseRoom::wall_at(double x, double y) const {
    const Tile tile = tile_at(x, y);
    const bool out = !(info.x1 <= tile.x && tile.x <= info.x2 && info.y1 <= tile.y && tile.y <= info.y2);
    return out || walled(info, tile) || barred(info, tile);
}

// Past the map's edge, or in the ring of walls that stands on its edge (a town's palisade and
// its gates): no wall to cut away, the hero's place ends there.
bool ChaseRoom::beyond_the_edge(double x, double y) const {
    const Tile t = tile_at(x, y);
    if (!(info.x1 <= t.x && t.x <= info.x2 && info.y1 <= t.y && t.y <= info.y2)) return true;
    const bool edge = t.x == info.x1 || t.x == info.x2 || t.y == info.y1 || t.y == info.y2;
    return edge && walled(info, t);
}

// Within CORNER of where four tiles meet.
bool ChaseRoom::at_a_corner(double x, double y) {
    const auto off = [](double v) { return std::abs(v - std::floor(v) - 0.5); };
    return off(x) < CORNER && off(y) < CORNER;
}

// A wall on any of the tiles within `room` of (x, y).
bool ChaseRoom::wall_near(double x, double y, double room) const {
    for (double dx : {-room, room})
        for (double dy : {-room, room})
            if (wall_at(x + dx, y + dy)) return true;
    return false;
}

// A fixture between the camera and the hero (a chandelier over the carpet) would fill the view:
// the camera comes in front of it, as it does for a wall. Its margin keeps the near plane off the
// fixture's faces.
bool ChaseRoom::in_a_fixture(const osg::Vec3d& P) const {
    constexpr double margin = 0.3;
    for (const SolidBox& b : r.cur->fixture_bounds)
        if (SolidBox{b.x0 - margin, b.x1 + margin, b.y0 - margin, b.y1 + margin, b.z0 - margin,
                     b.z1 + margin}
                .holds(P.x(), P.y(), P.z()))
            return true;
    return false;
}

bool ChaseRoom::blocked(const osg::Vec3d& P, double top) const {
    return wall_at(P.x(), P.y()) || P.z() > top || P.z() < 0.25 || in_a_fixture(P);
}

// How far from T a wall first stands on the line from the camera at E to either of the hero's
// shoulders; none when both are seen.
std::optional<double> ChaseRoom::shoulder_hidden(const osg::Vec3d& T, const osg::Vec3d& E) const {
    osg::Vec3d side(E.y() - T.y(), T.x() - E.x(), 0);
    if (side.length2() < 1e-12) return std::nullopt;
    side.normalize();
    const double len = (E - T).length();
    for (double sign : {-1.0, 1.0}) {
        const osg::Vec3d S = T + side * (sign * HERO_HALF_WIDTH);
        for (double u = 0.35; u < len; u += CHASE_STEP / 2) {
            const osg::Vec3d P = S + (E - S) * (u / len);
            if (wall_at(P.x(), P.y())) return u;
        }
    }
    return std::nullopt;
}

// How far back from T along -f the camera may stand, up to `want`: short of the first step that
// meets a wall, an exit, a fixture, the ceiling or the floor, a wall's corner met between two
// steps counting as met at the later one; and no nearer a wall than EYE_ROOM.
double ChaseRoom::clear_back(const osg::Vec3d& T, const osg::Vec3d& f, double want, double top) const {
    double d = want;
    for (double t = 0.0; t < want;) {
        const double from = t;
        t += CHASE_STEP;
        bool hit = blocked(T - f * t, top);
        for (double u = from + CHASE_STEP / 10; !hit && u < t; u += CHASE_STEP / 10) {
            const osg::Vec3d P = T - f * u;
            hit = wall_at(P.x(), P.y()) || (at_a_corner(P.x(), P.y()) && wall_near(P.x(), P.y(), CORNER));
        }
        if (hit) {
            d = std::max(0.5, t - 0.4);
            break;
        }
    }
    while (d > 0.5) {
        const osg::Vec3d E = T - f * d;
        if (!wall_near(E.x(), E.y(), EYE_ROOM)) break;
        d = std::max(0.5, d - 0.1);
    }
    // A wall's corner that hides one of the hero's shoulders, as a house's corner does on a lane
    // the camera looks along: the camera comes in front of it.
    for (int tries = 0; tries < 4 && d > 0.5; ++tries) {
        const std::optional<double> at = shoulder_hidden(T, T - f * d);
        if (!at) break;
        d = std::max(0.5, std::min(d - CHASE_STEP, *at - 0.4));
    }
    return d;
}

// What stands nearer the camera at `eye` than the hero is by `room` or less.
Between::Between(const Renderer3D& rr, const MapInfo& i, double hx, double hy, const osg::Vec3d& eye, double room)
    : r(rr), info(i), own(tile_at(hx, hy)) {
    const double reach = std::hypot(hx - eye.x(), hy - eye.y()) + room;
    // A person between is cut away as a wall is: drawn faint he would still cover the hero.
    const auto person = [&](const std::array<double, 2>& at, std::vector<osg::BoundingBox>& into) {
        if (std::hypot(at[0] - hx, at[1] - hy) < 0.5) return;
        into.push_back(
            osg::BoundingBox(at[0] - PERSON, at[1] - PERSON, 0, at[0] + PERSON, at[1] + PERSON, 2.1));
    };
    for (const auto& [name, rec] : r.followers) person(rec.pos, party);
    // What hangs on the walls stands out into the room as it is drawn: a sconce, a mirror, a
    // window's frame and sill.
    if (r.cur) {
        for (const OnWall& w : r.cur->on_walls)
            for (const std::optional<SolidBox>& b : {std::optional<SolidBox>(w.box), w.sill}) {
                if (!b || std::hypot((b->x0 + b->x1) / 2 - eye.x(), (b->y0 + b->y1) / 2 - eye.y()) > reach) continue;
                on_walls.push_back({b->x0 - HUNG_PAD, b->x1 + HUNG_PAD, b->y0 - HUNG_PAD, b->y1 + HUNG_PAD,
                                    b->z0 - HUNG_PAD, b->z1 + HUNG_PAD});
            }
        // Every point asked after lies within reach of the eye: a fixture wholly further off holds none.
        for (const SolidBox& b : r.cur->fixture_bounds) {
            const double dx = std::max({b.x0 - eye.x(), 0.0, eye.x() - b.x1});
            const double dy = std::max({b.y0 - eye.y(), 0.0, eye.y() - b.y1});
            if (std::hypot(dx, dy) <= reach + 1.0) fixtures.push_back(b);
        }
    }
    for (const auto& [key, rec] : r.items) {
        if (rec.person.fig) person(rec.pos, props);
        // One left out before him (`before_him`) still stands where it stands.
        const bool left_out = rec.in_the_way == InTheWay::around_the_camera;
        if (rec.person.fig || rec.node.is_empty() || (rec.node.is_hidden() && !left_out)) continue;
        if (std::hypot(rec.pos[0] - eye.x(), rec.pos[1] - eye.y()) > reach) continue;
        osg::ComputeBoundsVisitor bounds;
        if (left_out) bounds.setNodeMaskOverride(~0u);
        rec.node.osg()->accept(bounds);
        const osg::BoundingBox& b = bounds.getBoundingBox();
        // A thing the hero stands in (the door of a doorway, a tree he is under) is round him,
        // not between: no cut takes it away.
        const bool round_him = b.xMin() <= hx && hx <= b.xMax() && b.yMin() <= hy && hy <= b.yMax();
        if (b.valid() && !round_him) props.push_back(b);
    }
}

bool Between::at(const osg::Vec3d& P) const {
    const Tile t = tile_at(P.x(), P.y());
    if (t == own) return false;
    const Column& c = column(t);
    if (c.solid || P.z() < c.below || P.z() > c.above) return true;
    for (const SolidBox& b : c.boxes)
        if (b.holds(P.x(), P.y(), P.z())) return true;
    for (const osg::BoundingBox& b : c.things)
        if (b.contains(osg::Vec3(P))) return true;
    return false;
}

const Between::Column& Between::column(const Tile& t) const {
    if (last_tile == t) return *last;
    auto [it, fresh] = columns.try_emplace(t);
    Column& c = it->second;
    if (fresh) {
        c.solid = (info.indoor && !(info.x1 <= t.x && t.x <= info.x2 && info.y1 <= t.y && t.y <= info.y2)) ||
                  walled(info, t) || barred(info, t);
        if (info.barrier.contains(t))
            if (const std::string* w = info.walls.find(t)) c.below = wall_style(*w).h;
        if (const double* room = info.rooms.find(t)) c.above = *room;
        if (info.indoor) c.above = std::min(c.above, info.ceiling_h);
        if (open_above && (*open_above)[0] <= t.x && t.x <= (*open_above)[1] && (*open_above)[2] <= t.y &&
            t.y <= (*open_above)[3])
            c.above = 1e9;
        // A point of this tile lies within half a pace of its middle: a box wholly further off
        // holds none of them.
        const double x0 = t.x - 0.5, x1 = t.x + 0.5, y0 = t.y - 0.5, y1 = t.y + 0.5;
        for (const std::vector<SolidBox>* boxes : {&fixtures, &on_walls})
            for (const SolidBox& b : *boxes)
                if (b.x0 <= x1 && b.x1 >= x0 && b.y0 <= y1 && b.y1 >= y0) c.boxes.push_back(b);
        for (const osg::BoundingBox& b : props)
            if (b.xMin() <= x1 && b.xMax() >= x0 && b.yMin() <= y1 && b.yMax() >= y0) c.things.push_back(b);
    }
    last_tile = t;
    last = &c;
    return c;
}

bool Between::companion_at(const osg::Vec3d& P) const {
    for (const osg::BoundingBox& b : party)
        if (b.contains(osg::Vec3(P))) return true;
    return false;
}

std::optional<Room> room_of(const MapInfo& info, double hx, double hy) {
    const Tile t = tile_at(hx, hy);
    if (info.indoor)
        return Room{&info, info.x1 - 0.5, info.x2 + 0.5, info.y1 - 0.5, info.y2 + 0.5, info.ceiling_h};
    const double* ceiling = info.rooms.find(t);
    if (!ceiling) return std::nullopt;
    std::optional<Room> best;
    double best_area = 1e18;
    each_outline(info, [&](const Outline& o) {
        // The smallest outline round him is his room.
        const double area = (o.x2 - o.x1) * (o.y2 - o.y1);
        if (!o.round(t) || area >= best_area) return;
        best_area = area;
        best = Room{&info, o.x1 + 0.5, o.x2 - 0.5, o.y1 + 0.5, o.y2 - 0.5, *ceiling};
    });
    return best;
}

// Whether the eye stands in the room itself, clear of its walls by the room the camera keeps.
bool eye_in_room(const Room& room, const osg::Vec3d& eye) {
    constexpr double KEEP = 0.15;
    for (double dx : {-KEEP, KEEP})
        for (double dy : {-KEEP, KEEP})
            if (!room.holds(eye + osg::Vec3d(dx, dy, 0))) return false;
    return true;
}

namespace {

// The view's width over its height, as the projection it is drawn with gives it, none where it is
// drawn with no perspective. Read from the projection's scales alone: its near and far ends, which
// the cut moves at every frame, would bring rounding of their own into it, and the search would
// judge its table again with nothing moved.
std::optional<double> drawn_aspect(const Renderer3D& r) {
    if (!r.eng.camera()) return std::nullopt;
    const osg::Matrixd& m = r.eng.camera()->getProjectionMatrix();
    if (m(2, 3) != -1.0 || m(3, 3) != 0.0 || !(m(0, 0) > 0) || !(m(1, 1) > 0)) return std::nullopt;
    return m(1, 1) / m(0, 0);
}
}  // namespace

double view_aspect(const Renderer3D& r) { return drawn_aspect(r).value_or(16.0 / 9.0); }

// The window's own field of view from top to bottom, in degrees (not as widened last frame).
double view_fovy(const Renderer3D& r) {
    if (const std::optional<double> aspect = drawn_aspect(r))
        return 2.0 * std::atan(std::tan(FOV * deg / 2.0) / *aspect) / deg;
    return DEFAULT_FOVY;
}

}  // namespace view3d::chase_detail
