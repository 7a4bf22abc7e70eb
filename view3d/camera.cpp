#include "view3d/camera.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <osg/ComputeBoundsVisitor>
#include <osg/StateSet>
#include <osg/Vec2d>

#include "core/game_context.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "options/setup_options.h"
#include "figures/avatar_figure.h"
#include "figures/avatar_figure_node.h"
#include "party/gear_look.h"
#include "holiday/holiday.h"
#include "view3d/camera_hud.h"
#include "view3d/look.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"
#include "view3d/wall_styles.h"
#include "window/events.h"
#include "window/window.h"

namespace view3d {

namespace {

constexpr double deg = M_PI / 180.0;
constexpr double FREE_PITCH_LOW = -80.0, FREE_PITCH_HIGH = 86.0;
constexpr double FREE_DIST_MAX = 9.0, FREE_DIST_RATE = 3.5;
constexpr double FREE_RATE = 65.0, FREE_FINE_RATE = 12.0;
constexpr double SPEAK_REST = 0.3;  // how long a thing stays under the crosshair before it is said
constexpr double BAND_REST = 0.45;  // how long a tilt rests in a band before its report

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

template <class Record>
void draw_in_the_way(Record& rec, InTheWay way) {
    if (way == rec.in_the_way) return;
    osg::StateSet* ss = rec.node.osg()->getOrCreateStateSet();
    if (rec.in_the_way == InTheWay::around_the_camera) rec.node.show();
    rec.in_the_way = way;
    if (way == InTheWay::around_the_camera) {
        rec.node.hide();
    } else if (way == InTheWay::between) {
        ss->setMode(GL_BLEND, osg::StateAttribute::ON);
        ss->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
        rec.node.set_colour_scale({1, 1, 1, FOLLOWER_SEE_THROUGH});
    } else {
        ss->removeMode(GL_BLEND);
        ss->setRenderingHint(osg::StateSet::DEFAULT_BIN);
        rec.node.clear_colour_scale();
    }
}

// Where a person at (x, y) stands to a camera at `cam` looking at the hero at (hx, hy): a companion
// walking behind the hero, or a townsperson the hero has just passed, would show the screen his back
// or the inside of his head. One close to the line would stand over the hero in the picture, and
// drawn faint he still hides him behind a ghost: he is left out. Only one whose figure stands beside
// the hero's in the picture is drawn faint.
InTheWay in_the_way(const osg::Vec3d& cam, double hx, double hy, double x, double y) {
    const double vx = hx - cam.x(), vy = hy - cam.y(), len = std::hypot(vx, vy);
    const double px = x - cam.x(), py = y - cam.y();
    // So near the camera that even drawn faint he would fill the view, he is left out.
    constexpr double NEAR = 1.6;
    const double from_camera = std::hypot(px, py);
    if (from_camera < 0.6 && cam.z() < 2.6) return InTheWay::around_the_camera;
    if (from_camera < 0.8) return InTheWay::between;
    if (len > 1e-6) {
        const double along = (px * vx + py * vy) / len, aside = std::abs(px * vy - py * vx) / len;
        constexpr double OVER_HIM = 0.6;
        if (along > -0.4 && along < len - 0.3 && aside < 0.8)
            return aside < OVER_HIM || (from_camera < NEAR && cam.z() < 3.0) ? InTheWay::around_the_camera
                                                                              : InTheWay::between;
    }
    return InTheWay::no;
}

// Whether a thing drawn on the map stands before the hero's head or chest seen from the camera at
// `cam` looking along `view`, past where the view is cut (`near` along the view, or the wall's face
// `wall`): the near plane cannot take it away without cutting him too, as the old oak's crown
// spreading over his back on the tile behind him. What he stands in (a doorway's door) is round
// him, never before him.
bool before_him(const ItemRecord& rec, const osg::Vec3d& cam, const osg::Vec3d& view, double near,
                const std::optional<osg::Vec4d>& wall, double hx, double hy) {
    constexpr double HEAD = 1.95, CHEST = 1.2, OUTSIDE = 0.15;
    if (rec.person.fig || rec.node.is_empty()) return false;
    if (std::hypot(rec.pos[0] - hx, rec.pos[1] - hy) > 2.5) return false;
    osg::ComputeBoundsVisitor bounds;
    bounds.setNodeMaskOverride(~0u);  // measured as drawn, left out or not
    rec.node.osg()->accept(bounds);
    const osg::BoundingBox& b = bounds.getBoundingBox();
    if (!b.valid() || (b.xMin() <= hx && hx <= b.xMax() && b.yMin() <= hy && hy <= b.yMax())) return false;
    for (double z : {HEAD, CHEST}) {
        const osg::Vec3d to = osg::Vec3d(hx, hy, z) - cam;
        const double len = to.length();
        for (double t = 0.05; t < len - OUTSIDE; t += 0.05) {
            const osg::Vec3d P = cam + to * (t / len);
            const bool cut = wall ? wall->x() * P.x() + wall->y() * P.y() + wall->z() * P.z() + wall->w() <= 0
                                  : (P - cam) * view < near;
            if (!cut && b.contains(osg::Vec3(P))) return true;
        }
    }
    return false;
}

// Companions and townspeople near the line from the camera to the hero are left out or drawn
// see-through, as `in_the_way` says, and one the camera stands in is not drawn. A companion is
// never drawn see-through: walking in file at the hero's heels, the camera looking down past him,
// drawn faint he would still cover the hero's legs, so one in the way is left out. So is a thing
// standing before him that the near plane cannot cut away (`before_him`; `view` is the way the
// camera looks, none from his own eyes). The camera never moves for them.
void clear_the_line(Renderer3D& r, const osg::Vec3d& cam, double hx, double hy,
                    const std::optional<osg::Vec3d>& view = std::nullopt) {
    for (auto& [name, rec] : r.followers) {
        const InTheWay way = in_the_way(cam, hx, hy, rec.pos[0], rec.pos[1]);
        draw_in_the_way(rec, way == InTheWay::no ? way : InTheWay::around_the_camera);
    }
    for (auto& [key, rec] : r.items)
        if (rec.person.fig)
            draw_in_the_way(rec, in_the_way(cam, hx, hy, rec.pos[0], rec.pos[1]));
        else if (const bool out = view && before_him(rec, cam, *view, r.near_cut, r.near_wall, hx, hy);
                 out != (rec.in_the_way == InTheWay::around_the_camera)) {
            // Only left out and drawn again: a thing keeps the way it is drawn (the glow of a fog).
            if (out)
                rec.node.hide();
            else
                rec.node.show();
            rec.in_the_way = out ? InTheWay::around_the_camera : InTheWay::no;
        }
}

// The hero's figure as the figure assembly builds it from the look, posed each frame from the
// distance walked and its nodes brought up to date.
class AssembledFigure : public HeroFigure {
  public:
    AssembledFigure(const Json& look, const FigureTextures& textures)
        : figure_(look, "the hero"), node_(figure_, material_textures(textures)) {
        root = node_.root;
    }
    void pose(double now, double dt, double moved) override {
        figure_.pose(now, dt, moved);
        node_.sync(figure_);
    }

  private:
    static view3d::MaterialTextures material_textures(const FigureTextures& textures) {
        if (!textures) return {};
        return [textures](const std::string& mat) { return osg::ref_ptr<osg::Texture2D>(textures(mat)); };
    }
    avatar::Figure figure_;
    avatar::FigureNode node_;
};

double free_rate(const events::KeyState& keys) {
    return keys[SDLK_LSHIFT] || keys[SDLK_RSHIFT] ? FREE_FINE_RATE : FREE_RATE;
}

std::array<osg::Vec3d, 63> view_rays(double heading, double pitch, double fovy, double aspect);

}  // namespace

ViewState& view_state(Renderer3D& r) {
    if (!r.view_parts) {
        r.view_parts = std::make_shared<ViewState>();
        r.view_parts->terrain.game = game_map_game();
    }
    return *r.view_parts;
}

const ViewWorld& view_world(Renderer3D& r) {
    ViewState& s = view_state(r);
    ViewWorld& w = s.world;
    if (!w.game_hour) {
        w.game_hour = [&r] { return r.game_hour(); };
        w.terrain_key = [&s](const MapInfo& info, int x, int y) {
            return info.loc ? s.terrain.terrain_key(*info.loc, x, y) : std::string("floor");
        };
        w.sky_targets = [&r] {
            std::vector<SkyTarget> out;
            if (r.fx)
                for (const auto& [name, p] : r.fx->sky_targets()) out.push_back({name, p});
            return out;
        };
        w.season = [&r] { return r.seasons.mode ? r.seasons.mode() : std::nullopt; };
        w.entry_line = [](gravindor::grid_map& loc) {
            return loc.info ? holiday::entry_line(*loc.info) : std::string();
        };
        w.in_picture = [&r](const std::array<double, 3>& at) {
            if (!r.eng.camera()) return true;  // nothing drawn: nothing is out of the picture
            const osg::Vec3d hpr = r.camera.hpr();
            const osg::Vec4d eye = osg::Vec4d(at[0], at[1], at[2], 1.0) *
                                   view_matrix(r.camera.pos(), hpr.x(), hpr.y(), hpr.z());
            if (eye.z() >= 0) return false;
            const osg::Vec4d clip = eye * r.eng.camera()->getProjectionMatrix();
            // Nearer than the near plane it is cut away.
            return clip.w() > 0 && std::abs(clip.x() / clip.w()) < 1 && std::abs(clip.y() / clip.w()) < 1 &&
                   std::abs(clip.z() / clip.w()) < 1;
        };
    }
    if (!w.drawn_first)
        w.drawn_first = [&r](const std::array<double, 3>& from, const std::array<double, 3>& to) {
            return probe::drawn_first(r, from, to);
        };
    if (!w.picture_rays)
        w.picture_rays = [&r] {
            std::vector<std::array<double, 3>> out;
            if (!r.eng.camera()) return out;
            double fovy = 0, aspect = 1, near_d = 0, far_d = 0;
            r.eng.camera()->getProjectionMatrixAsPerspective(fovy, aspect, near_d, far_d);
            const osg::Vec3d hpr = r.camera.hpr();
            for (const osg::Vec3d& ray : view_rays(hpr.x(), hpr.y(), fovy, aspect)) out.push_back({ray.x(), ray.y(), ray.z()});
            return out;
        };
    w.picture_near = 0.0;
    if (r.eng.camera()) {
        double fovy = 0, aspect = 1, near_d = 0, far_d = 0;
        if (r.eng.camera()->getProjectionMatrixAsPerspective(fovy, aspect, near_d, far_d)) w.picture_near = near_d;
    }
    w.g = r.g;
    w.loc = r.cur_loc;
    w.info = r.cur ? r.cur->info.get() : nullptr;
    w.test_hour = r.test_hour;
    const osg::Vec3d c = r.camera.pos();
    w.camera = {c.x(), c.y(), c.z()};
    w.companions.clear();
    for (const auto& [name, rec] : r.followers) w.companions.push_back({name, rec.pos});
    return w;
}

// ---- Third person

void update_hero(Renderer3D& r, gravindor::hero& player, double hx, double hy, bool third, double dt,
                 double now) {
    ViewState& s = view_state(r);
    if (!third) {
        if (s.hero) s.hero->fig->root.hide();
        // From the hero's own eyes no companion is in the way.
        clear_the_line(r, osg::Vec3d(hx, hy, 0), hx, hy);
        return;
    }
    const std::array<std::optional<std::string>, 5> key{player.weapon, player.armor, player.shield,
                                                        player.gender, player.name};
    if (!s.hero || s.hero->key != key) {
        if (s.hero) s.hero->fig->root.detach();
        s.hero.reset();
        gear_look::HeroGear gear{player.weapon, player.armor, player.shield, player.gender, player.name};
        std::unique_ptr<HeroFigure> fig = std::make_unique<AssembledFigure>(
            gear_look::hero_look(gear), [&r](const std::string& mat) { return r.prop_tex(mat); });
        s.hero = HeroRecord{std::move(fig), key, hx, hy};
    }
    HeroRecord& h = *s.hero;
    // A map switch empties the branch of items and people; the figure goes back under it.
    if (!h.fig->root.has_parent()) h.fig->root.reparent_to(r.item_root);
    double moved = std::hypot(hx - h.lx, hy - h.ly);
    h.lx = hx;
    h.ly = hy;
    if (moved > 2.5) moved = 0.0;  // a jump is no walk
    h.fig->root.set_pos({hx, hy, 0});
    h.fig->root.set_hpr(r.cam_h, 0, 0);
    h.fig->pose(now, dt, moved);
    h.fig->root.show();
}

namespace {

// From this far back the chase camera frames the hero with the ground ahead; nearer, the head
// fills the view and the camera looks for another way to stand.
constexpr double CHASE_GOOD = 2.0;
constexpr double CHASE_STEP = 0.2;  // the march back from the head, in steps of this
// A line through a wall's corner meets the wall, and the camera itself keeps this far off the
// faces of the walls beside it, or the near wall would fill half the view.
constexpr double CORNER = 0.02, EYE_ROOM = 0.15;
constexpr double CHASE_TURN_RATE = 4.0;
// Half the hero's width: a line from the camera that clears a wall's corner by less than this shows
// the corner over half of him.
constexpr double HERO_HALF_WIDTH = 0.3;
// The part of the hero the camera keeps in the picture: the top of his head and his knees; his
// head is above his shoulders. What stands low between the camera and his shins (a chest on the
// tile behind him) would hide his feet, and is cut away as what stands before the rest of him.
constexpr double HERO_TOP = 2.0, HERO_KNEES = 0.5, HERO_SHOULDERS = 1.5, HERO_SHINS = 0.25;
// How much nearer the camera his nearer knee may stand than his middle: a knee stands a tenth to his
// side, nearer a camera to his side than one behind him, and a stride brings it forward.
constexpr double KNEE_SIDE = 0.1, KNEE_STRIDE = 0.05, KNEE_AHEAD = KNEE_SIDE + KNEE_STRIDE;
// The camera turns aside from straight behind by at most this, so the view still looks where the
// hero faces and what is ahead of him is in the picture.
constexpr double CHASE_TURN_MAX = 40.0;
// Where no way round the hero leaves room to frame him (his back to a wall, in a doorway, in a
// tent), the camera stands this far straight behind him, at about his middle, looking level, and
// the wall between is cut away by the near plane.
constexpr double CUT_BACK = 2.7, CUT_EYE = 1.3;
// The degrees kept free above the head and below the knees.
constexpr double FRAME_MARGIN = 4.5;
constexpr double FRAME_DOWN = 35.0;
// The degrees kept free between the feet of those the text panel's line is about and its top.
constexpr double FEET_CLEAR = 1.5;
// How far ahead of the hero someone told as straight ahead is kept in sight past him.
constexpr double AHEAD_PACES = 4.5;
// The most a place taken for the text panel may look off the way the hero faces and still look his way.
constexpr double TURNED_AWAY = 45.0;
// The widest the view opens to keep the hero above the text panel, from top to bottom.
constexpr double WIDEST_FOVY = 76.0;
// The field of view from top to bottom when the engine has no camera to ask (the default window's
// shape).
constexpr double DEFAULT_FOVY = 44.5;
// How far above the top of his head the camera looking down on him from close behind stands, at the
// least, to stand clear of his figure.
constexpr double LOOK_DOWN_CLEAR = 0.8;

using ChaseWay = ChaseState::Way;

const std::vector<ChaseWay>& chase_ways() {
    static const std::vector<ChaseWay> ways = [] {
        std::vector<ChaseWay> out;
        for (double turn : {0.0, 20.0, -20.0, CHASE_TURN_MAX, -CHASE_TURN_MAX})
            for (double rise : {0.0, 12.0, 24.0, 36.0}) out.push_back({turn, rise});
        std::stable_sort(out.begin(), out.end(), [](const ChaseWay& a, const ChaseWay& b) {
            return std::abs(a.turn) + 0.8 * a.rise < std::abs(b.turn) + 0.8 * b.rise;
        });
        return out;
    }();
    return ways;
}

// What the chase camera reads of the map for its march back from the head point.
struct ChaseRoom {
    const Renderer3D& r;
    const MapInfo& info;
    double ceiling;  // no camera above this

    // Past the map's edge stands the ring it is drawn with (a rock's spires, the trees, a cave's
    // rock), on a map open to the sky as under a roof.
    bool wall_at(double x, double y) const {
        const Tile tile = tile_at(x, y);
        const bool out = !(info.x1 <= tile.x && tile.x <= info.x2 && info.y1 <= tile.y && tile.y <= info.y2);
        return out || walled(info, tile) || barred(info, tile);
    }
    // Past the map's edge, or in the ring of walls that stands on its edge (a town's palisade and
    // its gates): no wall to cut away, the hero's place ends there.
    bool beyond_the_edge(double x, double y) const {
        const Tile t = tile_at(x, y);
        if (!(info.x1 <= t.x && t.x <= info.x2 && info.y1 <= t.y && t.y <= info.y2)) return true;
        const bool edge = t.x == info.x1 || t.x == info.x2 || t.y == info.y1 || t.y == info.y2;
        return edge && walled(info, t);
    }
    // Within CORNER of where four tiles meet.
    static bool at_a_corner(double x, double y) {
        const auto off = [](double v) { return std::abs(v - std::floor(v) - 0.5); };
        return off(x) < CORNER && off(y) < CORNER;
    }
    // A wall on any of the tiles within `room` of (x, y).
    bool wall_near(double x, double y, double room) const {
        for (double dx : {-room, room})
            for (double dy : {-room, room})
                if (wall_at(x + dx, y + dy)) return true;
        return false;
    }
    // A fixture between the camera and the hero (a chandelier over the carpet) would fill the view:
    // the camera comes in front of it, as it does for a wall. Its margin keeps the near plane off the
    // fixture's faces.
    bool in_a_fixture(const osg::Vec3d& P) const {
        constexpr double margin = 0.3;
        for (const SolidBox& b : r.cur->fixture_bounds)
            if (SolidBox{b.x0 - margin, b.x1 + margin, b.y0 - margin, b.y1 + margin, b.z0 - margin,
                         b.z1 + margin}
                    .holds(P.x(), P.y(), P.z()))
                return true;
        return false;
    }
    bool blocked(const osg::Vec3d& P, double top) const {
        return wall_at(P.x(), P.y()) || P.z() > top || P.z() < 0.25 || in_a_fixture(P);
    }
    // How far from T a wall first stands on the line from the camera at E to either of the hero's
    // shoulders; none when both are seen.
    std::optional<double> shoulder_hidden(const osg::Vec3d& T, const osg::Vec3d& E) const {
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
    double clear_back(const osg::Vec3d& T, const osg::Vec3d& f, double want, double top) const {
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
};

// An opening in a wall that leads into a room on the same map (a tent's doorway), no exit: one
// standing past it is seen through it.
bool doorway(const MapInfo& info, const Tile& t) {
    return info.holes.contains(t) && info.walls.contains(t) && !info.bays.contains(t) && !info.exit_tiles.contains(t) &&
           !barred(info, t);
}

// Whether a wall stands between `E` and any of `them` (the tent's canvas, seen from beside its door,
// between the camera and the one told of a pace or two ahead): he is as hidden as behind the hero,
// and the picture is the wall. The hero's own tile at (hx, hy), the camera's and the one's own (he
// may stand on a tile the map counts as solid) are no wall. Seen through a doorway, he is seen
// where the lines to both his sides pass it too: past its edge the canvas beside it hides half of him.
bool walled_off(const ChaseRoom& room, double hx, double hy, const osg::Vec3d& E, const std::vector<osg::Vec2d>& them) {
    const Tile own = tile_at(hx, hy), from = tile_at(E.x(), E.y());
    const osg::Vec2d eye(E.x(), E.y());
    // Whether the line from the eye to `at` meets a wall, and whether it passes a doorway.
    const auto meets = [&](const osg::Vec2d& at, const Tile& theirs, bool& through) {
        const osg::Vec2d to = at - eye;
        const double len = to.length();
        for (double u = 0.0; u < len - 0.5; u += CHASE_STEP / 2) {
            const osg::Vec2d P = eye + to * (u / len);
            const Tile t = tile_at(P.x(), P.y());
            if (t == own || t == from || t == theirs || !room.wall_at(P.x(), P.y())) continue;
            if (!doorway(room.info, t)) return true;
            through = true;
        }
        return false;
    };
    for (const osg::Vec2d& at : them) {
        const Tile theirs = tile_at(at.x(), at.y());
        bool through = false;
        if (meets(at, theirs, through)) return true;
        if (!through) continue;
        osg::Vec2d side(-(at - eye).y(), (at - eye).x());
        side.normalize();
        for (double sign : {-1.0, 1.0})
            if (bool again = false; meets(at + side * (sign * HERO_HALF_WIDTH), theirs, again)) return true;
    }
    return false;
}

// The window's own field of view from top to bottom, in degrees (not as widened last frame).
double view_fovy(const Renderer3D& r) {
    double fovy = 0, aspect = 0, near_d = 0, far_d = 0;
    if (r.eng.camera() && r.eng.camera()->getProjectionMatrixAsPerspective(fovy, aspect, near_d, far_d) &&
        aspect > 0)
        return 2.0 * std::atan(std::tan(FOV * deg / 2.0) / aspect) / deg;
    return DEFAULT_FOVY;
}

// The share of the view's height, up from its lower edge, that the text panel covers while it is up.
// The map's frame wipes the overlay, the panel with it, once the line is said; the rectangle last
// drawn is still kept then, but no panel shows.
double panel_share() {
    SDL_Surface* o = overlay.get();
    if (!window::dialogue_box_rect || !o || o->h <= 0 || overlay_blank) return 0.0;
    return std::clamp(double(o->h - window::dialogue_box_rect->y) / o->h, 0.0, 0.8);
}

// The degrees up (+) or down (-) in the picture from the camera at `eye`, looking along `heading`,
// to the top of the hero's head and to his nearer knee, he standing at (hx, hy); with no heading the
// view looks straight at him. Off the picture's middle he stands nearer along the view than he is
// from the camera, and is drawn taller; and looked down on from close by, the knee a stride nearer
// the camera than his middle stands lower in the picture than his middle's knee height (by
// `knee_ahead`).
std::pair<double, double> hero_span(const osg::Vec3d& eye, double hx, double hy,
                                    std::optional<double> heading = std::nullopt,
                                    double knee_ahead = KNEE_AHEAD, double low = HERO_KNEES) {
    double across = std::hypot(hx - eye.x(), hy - eye.y());
    if (heading) across = osg::Vec3d(hx - eye.x(), hy - eye.y(), 0) * view_vec(*heading, 0);
    across = std::max(0.05, across);
    return {std::atan2(HERO_TOP - eye.z(), across) / deg,
            std::atan2(low - eye.z(), std::max(0.05, across - knee_ahead)) / deg};
}

// Whether head and knees both fit in the picture from `eye`, with the margin kept, and the view need
// not tilt down more than FRAME_DOWN to take them in: steeper, it would show the floor round his
// feet and nothing of what is ahead of him.
bool frames_hero(const osg::Vec3d& eye, double hx, double hy, double fovy,
                 std::optional<double> heading = std::nullopt, double knee_ahead = KNEE_AHEAD) {
    const auto [top, knees] = hero_span(eye, hx, hy, heading, knee_ahead);
    return top - knees <= fovy - 2 * FRAME_MARGIN && knees + fovy / 2 - FRAME_MARGIN >= -FRAME_DOWN;
}

// The pitch nearest `want` from which head and knees are both in the picture; their middle where
// they will not both fit.
double framing_pitch(const osg::Vec3d& eye, double hx, double hy, double want, double fovy,
                     std::optional<double> heading = std::nullopt, double knee_ahead = KNEE_AHEAD) {
    const auto [top, knees] = hero_span(eye, hx, hy, heading, knee_ahead);
    const double half = fovy / 2 - FRAME_MARGIN;
    const double low = top - half, high = knees + half;
    if (low > high) return (top + knees) / 2;
    return std::clamp(want, low, high);
}

// The pitch nearest `want` from which the heads and knees of those standing at `who` are all in
// the picture above the text panel covering `share` of it from below, with the margin kept; none
// where they will not all fit.
std::optional<double> pitch_above_panel(const osg::Vec3d& eye, const std::vector<osg::Vec2d>& who, double want,
                                        double fovy, double share) {
    const double up = fovy / 2 - FRAME_MARGIN;
    const double edge = std::atan((1 - 2 * share) * std::tan(fovy / 2 * deg)) / deg;
    const double down = edge - FRAME_MARGIN;
    double low = -90, high = 90;
    for (const osg::Vec2d& at : who) {
        const auto [top, knees] = hero_span(eye, at.x(), at.y());
        low = std::max(low, top - up);
        high = std::min(high, knees + down);
        // Their feet too stand clear of the panel's top, which would otherwise cut them off at the
        // ankles.
        const double feet = hero_span(eye, at.x(), at.y(), std::nullopt, KNEE_AHEAD, 0.0).second;
        high = std::min(high, feet + edge - FEET_CLEAR);
    }
    if (low > high) return std::nullopt;
    return std::clamp(want, low, high);
}

// The height of a person's middle, seen over the hero's head or hidden by him; and of his hips.
constexpr double PERSON_MIDDLE = 1.2, PERSON_HIPS = 0.95;

// Whether the hero at (hx, hy), seen from `eye`, covers one standing at (x, y) behind him: across
// the view they stand within his width and half theirs, and the middle of the one behind (at
// `middle`, a person's or a lower thing's) is not seen over his head.
bool hero_covers(const osg::Vec3d& eye, double hx, double hy, double x, double y, double middle = PERSON_MIDDLE) {
    const double to_hero = std::hypot(hx - eye.x(), hy - eye.y()), to_them = std::hypot(x - eye.x(), y - eye.y());
    const double a_hero = std::atan2(-(hx - eye.x()), hy - eye.y());
    const double a_them = std::atan2(-(x - eye.x()), y - eye.y());
    const double between = std::abs(std::remainder(a_them - a_hero, 2 * M_PI));
    const double over = std::atan2(middle - eye.z(), to_them) - std::atan2(HERO_TOP - eye.z(), to_hero);
    return between < std::atan2(HERO_HALF_WIDTH, to_hero) + 0.5 * std::atan2(HERO_HALF_WIDTH, to_them) && over < 0;
}

// What stands between the chase camera and the hero: the map's walls, doors, barriers and roofs, the
// fixtures, what the walls hold out into the room, and the things on the map drawn as props (a
// tree's canopy).
struct Between {
    const Renderer3D& r;
    const MapInfo& info;
    Tile own;  // the hero's own tile: a doorway he stands in is no wall before him
    std::vector<osg::BoundingBox> props;
    // The companions walking with him: cut away where the cut reaches them, left out of the picture
    // where it does not (`clear_the_line`), never what the camera must stand clear of. Walking in file
    // behind him they stand on its line at every step, and a camera that fled them would jump from
    // place to place as they come up behind him.
    std::vector<osg::BoundingBox> party;
    std::vector<SolidBox> fixtures;  // the fixtures within reach
    std::vector<SolidBox> on_walls;  // what the walls within reach hold out, padded by HUNG_PAD
    // The building looked down into from above (x1, x2, y1, y2, its walls' outline): its rooms'
    // ceilings are drawn to be seen from below only, and from above none stands over its tiles. Set
    // before the first point is asked after.
    std::optional<std::array<double, 4>> open_above;
    static constexpr double PERSON = 0.35;  // half a person's width, round where he stands
    static constexpr double HUNG_PAD = 0.05;  // kept round what hangs on the walls

    // What stands nearer the camera at `eye` than the hero is by `room` or less.
    Between(const Renderer3D& rr, const MapInfo& i, double hx, double hy, const osg::Vec3d& eye, double room = 3.0)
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
    bool at(const osg::Vec3d& P) const {
        const Tile t = tile_at(P.x(), P.y());
        if (t == own) return false;
        const Column& c = column(t);
        if (c.solid || P.z() < c.below || P.z() > c.above) return true;
        for (const std::vector<SolidBox>* boxes : {&fixtures, &on_walls})
            for (const SolidBox& b : *boxes)
                if (b.holds(P.x(), P.y(), P.z())) return true;
        for (const osg::BoundingBox& b : props)
            if (b.contains(osg::Vec3(P))) return true;
        return false;
    }
    // What the map makes of one tile: solid from the floor up, or a barrier's wall up to `below` and
    // a roof or ceiling from `above`. The lines are walked at a few centimetres a step, so each tile
    // is read once and the one read last is kept at hand.
    struct Column {
        bool solid = false;
        double below = -1e9, above = 1e9;
    };
    const Column& column(const Tile& t) const {
        if (last_tile == t) return last;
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
        }
        last_tile = t;
        last = c;
        return last;
    }
    mutable std::unordered_map<Tile, Column, TileHash> columns;
    mutable std::optional<Tile> last_tile;
    mutable Column last;
    bool companion_at(const osg::Vec3d& P) const {
        for (const osg::BoundingBox& b : party)
            if (b.contains(osg::Vec3(P))) return true;
        return false;
    }
};

// The near plane that cuts away what stands between the camera at `eye`, looking along `view`, and
// the hero: past the last of it on the lines to his head, chest, hips, knees and shins, each at his
// middle and his two sides; short of the hero himself and of the ground at the picture's lower edge.
// `clear` is false where the cut cannot take all of it away (a table he stands against).
struct NearCut {
    double near = NEAR_PLANE;
    bool clear = true;
    bool hung = false;  // what hangs on a wall stands before him past where the cut may reach
};
// `over`: heights above the hero up to which the lines are cut clear too (a view tilted up shows
// what stands above him).
NearCut near_cut_for(const Between& between, const osg::Vec3d& eye, const osg::Vec3d& view, double hx, double hy,
                     double pitch, double fovy, const std::vector<double>& over = {}) {
    osg::Vec3d side(eye.y() - hy, hx - eye.x(), 0);
    if (side.length2() < 1e-12) return {};
    side.normalize();
    double cut = NEAR_PLANE, soft = NEAR_PLANE, front = 1e9;
    constexpr double STEP = 0.05, BODY = 0.25;
    std::vector<double> heights{HERO_TOP - 0.05, 1.45, 0.95, HERO_KNEES, HERO_SHINS};
    heights.insert(heights.end(), over.begin(), over.end());
    for (double z : heights) {
        const bool his = z <= HERO_TOP;
        for (double across : {-HERO_HALF_WIDTH, 0.0, HERO_HALF_WIDTH}) {
            const osg::Vec3d Q = osg::Vec3d(hx, hy, z) + side * across;
            const osg::Vec3d to = Q - eye;
            const double len = to.length();
            if (his) front = std::min(front, (to * view) - BODY);
            for (double t = STEP; t < len - BODY; t += STEP) {
                const osg::Vec3d P = eye + to * (t / len);
                if (between.at(P))
                    cut = std::max(cut, (P - eye) * view + STEP);
                else if (between.companion_at(P))
                    soft = std::max(soft, (P - eye) * view + STEP);
            }
        }
    }
    // What hangs on the walls, thin as a window's sill at the eye's own height, may lie between the
    // lines: a thing whose outline seen from the eye overlaps his, before him, is cut away whole.
    const double ahead = std::hypot(hx - eye.x(), hy - eye.y());
    const osg::Vec3d fwd((hx - eye.x()) / ahead, (hy - eye.y()) / ahead, 0);
    double hung_cut = NEAR_PLANE;
    for (const SolidBox& b : between.on_walls) {
        double a_lo = 1e9, a_hi = -1e9, v_lo = 1e9, v_hi = -1e9, d_lo = 1e9, far = -1e9;
        for (int i = 0; i < 8; ++i) {
            const osg::Vec3d P = osg::Vec3d(i & 1 ? b.x1 : b.x0, i & 2 ? b.y1 : b.y0, i & 4 ? b.z1 : b.z0) - eye;
            const double d = P * fwd;
            d_lo = std::min(d_lo, d);
            if (d <= 0.01) break;
            a_lo = std::min(a_lo, (P * side) / d), a_hi = std::max(a_hi, (P * side) / d);
            v_lo = std::min(v_lo, P.z() / d), v_hi = std::max(v_hi, P.z() / d);
            far = std::max(far, P * view);
        }
        if (d_lo <= 0.01 || d_lo > ahead - BODY) continue;
        if (a_hi < -HERO_HALF_WIDTH / ahead || a_lo > HERO_HALF_WIDTH / ahead) continue;
        if (v_hi < (HERO_KNEES - eye.z()) / ahead || v_lo > (HERO_TOP - eye.z()) / ahead) continue;
        hung_cut = std::max(hung_cut, far + STEP);
    }
    cut = std::max(cut, hung_cut);
    if (std::max(cut, soft) <= NEAR_PLANE) return {};
    // Cut nearer than the ground at the picture's lower edge, or the ground's underside would show.
    const double down = (-pitch + fovy / 2) * deg;
    double ground = 1e9;
    if (down > 0.01 && eye.z() > 0) ground = eye.z() / std::sin(down) * std::cos(fovy / 2 * deg) - 0.05;
    // A companion the cut cannot reach is left out of the picture: the way is clear of him all the same.
    const double want = cut + 0.05, near = std::max(want, soft + 0.05);
    const bool clear = cut <= NEAR_PLANE || (want <= front && want <= ground);
    return {std::max(NEAR_PLANE, std::min({near, front, ground})), clear,
            hung_cut + 0.05 > std::min(front, ground)};
}
NearCut near_cut_for(const Renderer3D& r, const MapInfo& info, const osg::Vec3d& eye, const osg::Vec3d& view,
                     double hx, double hy, double pitch, double fovy, const std::vector<double>& over = {}) {
    return near_cut_for(Between(r, info, hx, hy, eye), eye, view, hx, hy, pitch, fovy, over);
}

// The room the hero stands in: the floor of a building under its roof, within its walls' inner
// faces and up to its ceiling, or the whole floor of an indoor map up to its ceiling. What the view
// begins with, its near plane, lies in it, or the cut that takes away a wall behind him would take
// a side wall too and show the street, the sky or the next room past it.
struct Room {
    const MapInfo* info;
    double x0, x1, y0, y1, top;

    bool holds(const osg::Vec3d& P) const {
        constexpr double SKIN = 0.02;
        if (P.x() < x0 + SKIN || P.x() > x1 - SKIN || P.y() < y0 + SKIN || P.y() > y1 - SKIN) return false;
        if (P.z() < SKIN || P.z() > top - SKIN) return false;
        const Tile t = tile_at(P.x(), P.y());
        return !walled(*info, t) && !barred(*info, t) && !info->gates.contains(t);
    }
};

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

// The view's width over its height.
double view_aspect(const Renderer3D& r) {
    double fovy = 0, aspect = 0, near_d = 0, far_d = 0;
    if (r.eng.camera() && r.eng.camera()->getProjectionMatrixAsPerspective(fovy, aspect, near_d, far_d) &&
        aspect > 0)
        return aspect;
    return 16.0 / 9.0;
}

// Whether the near plane at `near` of the view from `eye` along heading and pitch lies in the room,
// tried on a grid of points over it.
bool near_in_room(const Room& room, const osg::Vec3d& eye, double heading, double pitch, double near,
                  double fovy, double aspect) {
    const osg::Vec3d f = view_vec(heading, pitch);
    const osg::Vec3d right(std::cos(heading * deg), std::sin(heading * deg), 0);
    const osg::Vec3d up = right ^ f;
    const double hh = near * std::tan(fovy / 2 * deg), hw = hh * aspect;
    const osg::Vec3d C = eye + f * near;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 6; ++j)
            if (!room.holds(C + right * (hw * (i / 4.0 - 1.0)) + up * (hh * (j / 3.0 - 1.0)))) return false;
    return true;
}

// The furthest near plane, up to `near`, that lies in the room; none when even the nearest does not.
std::optional<double> room_near(const Room& room, const osg::Vec3d& eye, double heading, double pitch,
                                double near, double fovy, double aspect) {
    for (double n = near; n > NEAR_PLANE; n -= 0.05)
        if (near_in_room(room, eye, heading, pitch, n, fovy, aspect)) return n;
    if (near_in_room(room, eye, heading, pitch, NEAR_PLANE, fovy, aspect)) return NEAR_PLANE;
    return std::nullopt;
}

// The rays of the view through its corners, edges and middle, 9 across by 7 up, each a step of
// one along the view.
std::array<osg::Vec3d, 63> view_rays(double heading, double pitch, double fovy, double aspect) {
    const osg::Vec3d f = view_vec(heading, pitch);
    const osg::Vec3d right(std::cos(heading * deg), std::sin(heading * deg), 0);
    const osg::Vec3d up = right ^ f;
    const double hh = std::tan(fovy / 2 * deg), hw = hh * aspect;
    std::array<osg::Vec3d, 63> out;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 6; ++j) out[i * 7 + j] = f + right * (hw * (i / 4.0 - 1.0)) + up * (hh * (j / 3.0 - 1.0));
    return out;
}

// How far inside the room from a wall's face the view is cut along it: just inside, or past what the
// wall holds out into the room (a window's sill, 0.085, and the margin kept round it), short of the
// hero standing a tile's half from it. The nearer of the two cuts past the sill matters in a
// corner: there the camera stands beyond one wall, turned along it, and the picture's lower corner
// reaches the cut close by the side wall; the further the cut, the nearer that wall it lands.
// A window built into the wall holds its sill out 0.085 into the room: a cut just past it leaves
// none of the sill before it where the one past its margin would leave the room.
constexpr std::array<double, 4> FACE_SKINS{0.04, 0.09, 0.14, 0.17};
// The room the view reaches into past the cut: the far end of a view cut along a wall tilts with
// the wall, and must stand past the furthest wall of the largest room.
constexpr double ROOM_REACH = 40.0;

double side_of(const osg::Vec4d& wall, const osg::Vec3d& P) {
    return wall.x() * P.x() + wall.y() * P.y() + wall.z() * P.z() + wall.w();
}

// The inner faces of the walls between the camera at `eye` and the hero at (hx, hy) that a view
// may be cut along, as planes whose side drawn holds the hero: the faces of the tiles' edges the
// line from him to the camera crosses, the one nearest the camera first.
std::vector<osg::Vec4d> faces_between(const osg::Vec3d& eye, double hx, double hy) {
    std::vector<std::pair<double, osg::Vec4d>> found;
    const auto across = [&](double from, double to, bool on_x) {
        const double lo = std::min(from, to), hi = std::max(from, to);
        for (double k = std::floor(lo - 0.5) + 0.5; k < hi; k += 1.0) {
            if (k <= lo + 0.1 || k >= hi - 0.1) continue;
            // Toward the hero from the camera's side.
            const double sign = from > to ? 1.0 : -1.0;  // the hero at `to`
            const double from_him = std::abs(k - to) / std::max(1e-9, hi - lo);
            for (double skin : FACE_SKINS) {
                const double at = k - sign * skin;
                found.push_back({-from_him, on_x ? osg::Vec4d(-sign, 0, 0, sign * at) : osg::Vec4d(0, -sign, 0, sign * at)});
            }
        }
    };
    across(eye.x(), hx, true);
    across(eye.y(), hy, false);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<osg::Vec4d> out;
    for (const auto& [key, plane] : found) out.push_back(plane);
    return out;
}

// Whether the far end of the view from `eye` cut along `wall`, tilted with the cut, still stands
// past the furthest wall of the largest room.
bool far_past_the_cut(const osg::Vec3d& eye, double heading, double pitch, const osg::Vec4d& wall, double fovy,
                      double aspect) {
    const osg::Matrixd view = view_matrix(eye, heading, pitch, 0);
    const osg::Matrixd proj = cut_along(osg::Matrixd::perspective(fovy, aspect, NEAR_PLANE, FAR_PLANE), view, wall);
    for (const osg::Vec3d& ray : view_rays(heading, pitch, fovy, aspect)) {
        const osg::Vec4d clip = osg::Vec4d(eye + ray * ROOM_REACH, 1.0) * view * proj;
        if (clip.w() <= 0 || clip.z() / clip.w() >= 1.0) return false;
    }
    return true;
}

// Whether the view from `eye` cut along `wall` begins in the room: the wall stands before every ray
// of it, where the ray meets it lies in the room, and the view's far end, tilted with the cut,
// still stands past the room's furthest wall.
bool wall_in_room(const Room& room, const osg::Vec3d& eye, double heading, double pitch, const osg::Vec4d& wall,
                  double fovy, double aspect) {
    if (side_of(wall, eye) > -0.05) return false;
    const osg::Vec3d n(wall.x(), wall.y(), wall.z());
    for (const osg::Vec3d& ray : view_rays(heading, pitch, fovy, aspect)) {
        const double along = n * ray;
        if (along <= 1e-6) return false;
        const double t = -side_of(wall, eye) / along;
        if (t < NEAR_PLANE || !room.holds(eye + ray * t)) return false;
    }
    return far_past_the_cut(eye, heading, pitch, wall, fovy, aspect);
}

// Whether the view from `eye` cut along `wall` takes away all that stands between the camera and
// the hero (walls, doors, barriers, fixtures, things and people, as the near plane's cut reads
// them, and what the walls hold out into the room) and leaves the hero whole before it.
bool wall_clears(const Between& between, const osg::Vec3d& eye, double hx, double hy, const osg::Vec4d& wall) {
    osg::Vec3d side(eye.y() - hy, hx - eye.x(), 0);
    if (side.length2() < 1e-12) return false;
    side.normalize();
    constexpr double STEP = 0.05, BODY = 0.25;
    // The whole of him, his arms and what he holds with it, from his head to his feet; above his
    // shoulders he is only as wide as his head, and what hangs on the wall beside it is not before him.
    for (double z : {HERO_TOP - 0.05, 1.7, 1.45, 1.2, 0.95, 0.7, HERO_KNEES, HERO_SHINS})
        for (double across : {-1.5, -1.0, -0.5, 0.0, 0.5, 1.0, 1.5}) {
            if (z > HERO_SHOULDERS && std::abs(across) > 0.5) continue;
            const osg::Vec3d Q = osg::Vec3d(hx, hy, z) + side * (across * HERO_HALF_WIDTH);
            if (std::abs(across) <= 1.0 && side_of(wall, Q) < BODY) return false;
            const osg::Vec3d to = Q - eye;
            const double len = to.length();
            for (double t = STEP; t < len - BODY; t += STEP) {
                const osg::Vec3d P = eye + to * (t / len);
                if (side_of(wall, P) <= 0) continue;
                if (between.at(P)) return false;
                // What the walls hold out into the room, a window's frame and sill and what hangs
                // there, stands between as it is drawn, on his own tile too.
                for (const SolidBox& b : between.on_walls)
                    if (b.holds(P.x(), P.y(), P.z())) return false;
            }
        }
    return true;
}

// Whether a view cut along `wall` cuts through what the room's walls hold out into it, a window's
// frame and sill or a hanging: what is left of it before the cut is drawn against the near plane,
// a dark bar across the picture and across the hero.
bool cuts_what_hangs(const Renderer3D& r, const Room& room, const osg::Vec4d& wall) {
    if (!r.cur) return false;
    constexpr double OUT = 0.1;  // how far a wall's face may lie past the room's inner faces
    for (const OnWall& w : r.cur->on_walls)
        for (const std::optional<SolidBox>& b : {std::optional<SolidBox>(w.box), w.sill}) {
            if (!b || b->x1 < room.x0 - OUT || b->x0 > room.x1 + OUT || b->y1 < room.y0 - OUT ||
                b->y0 > room.y1 + OUT)
                continue;
            // The cuts stand square to a tile's edge: two corners of the box are its furthest to
            // either side.
            const double a = side_of(wall, {b->x0, b->y0, b->z0}), e = side_of(wall, {b->x1, b->y1, b->z1});
            if (std::min(a, e) < 0 && std::max(a, e) > 0) return true;
        }
    return false;
}

// Whether the hero, his width and a margin kept, stands within the picture's width seen from `eye`
// looking along `heading`.
bool across_frames_hero(const osg::Vec3d& eye, double heading, double hx, double hy, double fovy, double aspect) {
    const double half = std::atan(std::tan(fovy / 2 * deg) * aspect) / deg;
    const double to_hero = std::atan2(-(hx - eye.x()), hy - eye.y()) / deg;
    const double off = std::abs(std::remainder(to_hero - heading, 360.0));
    const double width = std::atan2(HERO_HALF_WIDTH + 0.1, std::hypot(hx - eye.x(), hy - eye.y())) / deg;
    return off + width <= half - FRAME_MARGIN / 2;
}

// The level view's pitch turned by the tilt, short of straight up or down. Turned up, it looks at
// least as far up as the hero's own eyes would: from the chase camera's look down at him, a tap
// alone would leave a wall close ahead filling the picture and the ceiling the words tell above it.
double tilted(double level, double tilt) {
    const double up = tilt > 0 ? std::max(level + tilt, tilt - 2.0) : level + tilt;
    return std::clamp(up, -85.0, 85.0);
}

// Whether who says the line (each of `who` after the first, the hero) is across the picture from
// `E` looking along `hd` with the hero covering none of them (seen at `middle`), and so is the hero
// where `hero_too` (a view not turned to him).
bool sees_all(const std::vector<osg::Vec2d>& who, const osg::Vec3d& E, double hd, double wide, double aspect,
              bool hero_too, double middle) {
    const double hx = who[0].x(), hy = who[0].y();
    if (hero_too && !across_frames_hero(E, hd, hx, hy, wide, aspect)) return false;
    for (std::size_t i = 1; i < who.size(); ++i)
        if (!across_frames_hero(E, hd, who[i].x(), who[i].y(), wide, aspect) ||
            hero_covers(E, hx, hy, who[i].x(), who[i].y(), middle))
            return false;
    return true;
}

// What the camera's place for the text panel is looked for from: the hero and who says the line
// (the hero first), the way he faces, the level view's pitch, the roof over him, the window's own
// field of view, the share of the picture the panel covers, the view's shape, his room and the
// height at which who says it is seen past him.
struct PanelAsk {
    std::vector<osg::Vec2d> who;
    double heading = 0, pitch = 0, top = 0, fovy = 0, share = 0, aspect = 0;
    std::optional<Room> here;
    double middle = PERSON_MIDDLE;
};

// Whether each of `them` is seen from `E` at `middle` up, nothing standing on the line past the
// view's cut along `wall`.
bool seen_past(const Between& between, const osg::Vec3d& E, const osg::Vec4d& wall, const std::vector<osg::Vec2d>& them,
               double middle) {
    constexpr double STEP = 0.05, THEIRS = 0.5;  // round where one stands, his own figure
    for (const osg::Vec2d& at : them) {
        const osg::Vec3d to = osg::Vec3d(at.x(), at.y(), middle) - E;
        const double len = to.length();
        for (double t = STEP; t < len; t += STEP) {
            const osg::Vec3d P = E + to * (t / len);
            if (std::hypot(P.x() - at.x(), P.y() - at.y()) < THEIRS) break;
            if (side_of(wall, P) > 0 && between.at(P)) return false;
        }
    }
    return true;
}

// Whether the view from `eye` looking down into a building from above, cut along `wall`, shows
// ground down to the text panel's top (covering `share` of the picture from below): below the
// floor the cut leaves nothing drawn. Its far end, tilted with the cut, stands past the street.
bool wall_opens_above(const osg::Vec3d& eye, double heading, double pitch, const osg::Vec4d& wall, double fovy,
                      double aspect, double share) {
    if (side_of(wall, eye) > -0.05) return false;
    const osg::Vec3d n(wall.x(), wall.y(), wall.z());
    const osg::Vec3d ahead = view_vec(heading, pitch), right = view_vec(heading - 90.0, 0.0);
    const osg::Vec3d up = right ^ ahead;
    const double v = std::tan(fovy / 2 * deg), u = v * aspect, at_top = -1 + 2 * share;
    for (double across : {-1.0, 0.0, 1.0}) {
        const osg::Vec3d ray = ahead + right * (across * u) + up * (at_top * v);
        const double along = n * ray;
        if (along <= 1e-6) return false;
        if ((eye + ray * (-side_of(wall, eye) / along)).z() < 0.0) return false;
    }
    return far_past_the_cut(eye, heading, pitch, wall, fovy, aspect);
}

// The narrowest view from `E` looking along `hd` that keeps those of `ask` above the panel, across
// the picture with the hero covering none of them: its pitch and field from top to bottom.
std::optional<std::pair<double, double>> narrowest_above(const PanelAsk& ask, const osg::Vec3d& E, double hd) {
    for (double wide = ask.fovy; wide <= WIDEST_FOVY + 1e-9; wide += 4.0)
        if (const std::optional<double> above = pitch_above_panel(E, ask.who, ask.pitch, wide, ask.share);
            above && sees_all(ask.who, E, hd, wide, ask.aspect, true, ask.middle))
            return std::pair{*above, wide};
    return std::nullopt;
}

// Where the view for the text panel from `E` looking along `hd`, tilted to `tilt` and `wide` from
// top to bottom, begins: at `near`, square to it, or along `wall`.
struct PanelCut {
    double near = NEAR_PLANE;
    std::optional<osg::Vec4d> wall;
};

// The cut that takes away all that stands between that view and the hero, with who says the line
// seen past it (`others`); none where none does. From above his building, the view is cut along the
// inner face of the wall at his back: a plane square to a view from above would cut his head
// before it cut the wall before his shins. Else the near plane in the room, or a wall's face.
std::optional<PanelCut> panel_cut(const PanelAsk& ask, const Between& between, const ChaseRoom& room,
                                  const std::vector<osg::Vec2d>& others, const osg::Vec3d& E, double hd,
                                  double tilt, double wide, bool from_above) {
    const double hx = ask.who[0].x(), hy = ask.who[0].y();
    if (from_above) {
        for (const osg::Vec4d& face : faces_between(E, hx, hy))
            if (wall_opens_above(E, hd, tilt, face, wide, ask.aspect, ask.share) &&
                wall_clears(between, E, hx, hy, face) && seen_past(between, E, face, others, ask.middle))
                return PanelCut{NEAR_PLANE, face};
        return std::nullopt;
    }
    // Who says the line behind a wall from there is not seen.
    if (walled_off(room, hx, hy, E, others)) return std::nullopt;
    const NearCut away = near_cut_for(between, E, view_vec(hd, tilt), hx, hy, tilt, wide);
    std::optional<double> n;
    if (away.clear)
        n = ask.here ? room_near(*ask.here, E, hd, tilt, away.near, wide, ask.aspect) : std::optional<double>(away.near);
    if (n && *n >= away.near - 1e-9) return PanelCut{*n, std::nullopt};
    if (!ask.here) return std::nullopt;
    for (const osg::Vec4d& face : faces_between(E, hx, hy))
        if (wall_in_room(*ask.here, E, hd, tilt, face, wide, ask.aspect) && wall_clears(between, E, hx, hy, face))
            return PanelCut{NEAR_PLANE, face};
    return std::nullopt;
}

// The camera's place while the text panel shows a line: turned round the hero up to half a turn
// from behind him (from behind the one who speaks where someone does), 2.2 to 5.2 back and 1.3 to
// 2.7 up (4.2 where none of those will do), looking at him or between him and who speaks; of those
// whose narrowest view keeps them all above the panel, with no wall before who speaks, nothing
// between and the picture in the room, the least turned and the furthest back. Under a building's
// roof where none of those will do (a tent three paces across: from under its roof or beyond its
// walls the panel covers his legs), the camera looks down into the building from above, over its
// walls (the map draws its rooms' ceilings to be seen from below only), looking the way he faces:
// who says the line seen past the cut, nothing between, the picture past its walls' tops the street
// round it. A field of view of 0 where none does.
ChaseState::PanelShot panel_place(const Renderer3D& r, const MapInfo& info, const ChaseState::PanelKey& key,
                                  const PanelAsk& ask) {
    ChaseState::PanelShot shot{key};
    const std::vector<osg::Vec2d>& who = ask.who;
    const double hx = who[0].x(), hy = who[0].y();
    const Between between(r, info, hx, hy, osg::Vec3d(hx, hy, 0), 8.0);
    const ChaseRoom room{r, info, 1e9};
    const std::vector<osg::Vec2d> others(who.begin() + 1, who.end());
    const auto toward = [](const osg::Vec3d& E, const osg::Vec2d& at) {
        return std::atan2(-(at.x() - E.x()), at.y() - E.y()) / deg;
    };
    const double base = who.size() > 1 ? toward(osg::Vec3d(hx, hy, 0), who[1]) : ask.heading;
    // Where none of the heights up to 2.7 will do (the hero in a tent's doorway, who speaks a pace
    // inside: only over his head is the one inside seen past him), higher ones are tried; then
    // those looking down into his building from above.
    struct Heights {
        std::vector<double> zs;
        bool from_above = false;
    };
    std::vector<Heights> groups{{{CUT_EYE, 2.0, 2.7}}, {{3.4, 4.2}}};
    std::optional<Between> open;
    if (const std::optional<std::array<double, 4>> building = building_over(info, tile_at(hx, hy))) {
        groups.push_back({{3.4, 4.2, 5.0}, true});
        open.emplace(r, info, hx, hy, osg::Vec3d(hx, hy, 0), 8.0);
        open->open_above = building;
    }
    for (const Heights& heights : groups)
    for (double turn :
         {0.0, 20.0, -20.0, 40.0, -40.0, 60.0, -60.0, 90.0, -90.0, 120.0, -120.0, 150.0, -150.0, 180.0})
        for (double far : {5.2, 4.4, 3.6, 2.8, 2.2})
            for (double z : heights.zs) {
                if (!heights.from_above && z > ask.top - 0.05) continue;
                const osg::Vec3d back = view_vec(base + turn, 0);
                const osg::Vec3d E(hx - back.x() * far, hy - back.y() * far, z);
                // Looking at the hero, or between him and who speaks.
                double mid = toward(E, who[0]);
                if (who.size() > 1) mid += std::remainder(toward(E, who[1]) - mid, 360.0) / 2;
                for (double aim : {0.0, 10.0, -10.0}) {
                    const double hd = mid + aim;
                    // Looked down on from above his building, the view still looks the way he faces.
                    if (heights.from_above && std::abs(std::remainder(hd - ask.heading, 360.0)) > TURNED_AWAY) continue;
                    const std::optional<std::pair<double, double>> framed = narrowest_above(ask, E, hd);
                    if (!framed) continue;
                    const auto [tilt, wide] = *framed;
                    const std::optional<PanelCut> cut = panel_cut(ask, heights.from_above ? *open : between, room,
                                                                  others, E, hd, tilt, wide, heights.from_above);
                    if (!cut) continue;
                    shot.eye = E;
                    shot.heading = hd;
                    shot.pitch = tilt;
                    shot.fovy = wide;
                    shot.near = cut->near;
                    shot.wall = cut->wall;
                    shot.back = std::hypot(hx - E.x(), hy - E.y());
                    return shot;
                }
            }
    shot.fovy = 0;
    return shot;
}

// Tilted down, a camera beyond the wall at the hero's back (standing outside the shop, the tent or
// the castle's rooms behind him) would look down at that wall's outer face and the ground past it,
// the near plane cut along the wall reaching nowhere near the floor at his feet. The camera comes in
// to his side of the wall straight behind him where it can rise clear over his head (a tilt turns
// the view only up or down: turned round him it would look along the corridor or the wall beside
// him, not the way he faces), rises toward
// the ceiling and looks down on him steeply enough to show the floor he stands on with him, the
// view widened where a low roof leaves too little room to take in both. False, with
// nothing changed, where no wall stands between him and the camera and the camera is under the roof.
bool look_down_inside(const ChaseRoom& room, double hx, double hy, double facing, double top, double level,
                      double& fovy, osg::Vec3d& eye, double& heading, double& pitch) {
    const osg::Vec3d from(eye.x() - hx, eye.y() - hy, 0);
    const double far = from.length();
    if (far < 1e-6) return false;
    const Tile own = tile_at(hx, hy);
    // How far from him along `way` the first wall stands, up to `most`.
    const auto reach = [&](const osg::Vec3d& way, double most) {
        for (double u = 0.05; u < most + 1e-9; u += 0.05) {
            const double x = hx + way.x() * u, y = hy + way.y() * u;
            if (tile_at(x, y) != own && room.wall_at(x, y)) return u;
        }
        return most;
    };
    const double ceiling = top - 0.15;
    if (reach(from / far, far) >= far && eye.z() <= ceiling) return false;
    // Kept off the walls' faces, and no further back than it stood. Under a roof too low to rise
    // clear over his head (a tent's), straight behind him in a tight corner would put the camera in
    // his shoulders: there it turns round him, as far as keeps the ground two paces ahead of him
    // across the picture, which the look down tells of, and looks back at him. The turns are taken
    // from his back, not from where the camera stood: that place may already be turned aside round a
    // corner, and a quarter turn more would bring the camera round before him, looking at the corner
    // behind his back.
    const double z = std::min(HERO_TOP + 1.1, std::max(0.3, ceiling));
    const osg::Vec3d behind = -view_vec(facing, 0);
    const osg::Vec3d ahead = osg::Vec3d(hx, hy, 0) + view_vec(facing, 0) * 2.0;
    osg::Vec3d away = behind;
    double back = 0, best = -1e9;
    const bool clear_over_him = z >= HERO_TOP + LOOK_DOWN_CLEAR;
    for (double turn : {0.0, 30.0, -30.0, 60.0, -60.0, 90.0, -90.0}) {
        if (clear_over_him && turn != 0.0) break;
        const double c = std::cos(turn * deg), sn = std::sin(turn * deg);
        const osg::Vec3d way(behind.x() * c - behind.y() * sn, behind.x() * sn + behind.y() * c, 0);
        const double b = std::clamp(reach(way, far) - EYE_ROOM - 0.05, 0.25, std::max(0.25, far));
        const osg::Vec3d E(hx + way.x() * b, hy + way.y() * b, 0);
        const double hd = std::atan2(way.x(), -way.y()) / deg;
        const double to_ahead = std::atan2(-(ahead.x() - E.x()), ahead.y() - E.y()) / deg;
        const bool sees_ahead = std::abs(std::remainder(to_ahead - hd, 360.0)) < FOV / 2 - FRAME_MARGIN;
        if (const double score = std::min(b, 2.2) - 0.004 * std::abs(turn) - (sees_ahead ? 0.0 : 1.0);
            score > best + 1e-9) {
            best = score;
            away = way;
            back = b;
        }
    }
    eye = osg::Vec3d(hx + away.x() * back, hy + away.y() * back, z);
    heading = std::atan2(away.x(), -away.y()) / deg;
    // The floor at his feet kept above the picture's lower edge, looking at least as far down as
    // asked unless the widest view would then lose the top of his head, yet never less than a
    // tap's turn below the level view (`level`), with a degree to spare for the level view's own
    // easing from frame to frame, nor losing his feet; the view widened to keep what it can of
    // both in.
    const double feet = std::atan2(-eye.z(), back) / deg, head = std::atan2(HERO_TOP - eye.z(), back) / deg;
    const double widest = WIDEST_FOVY / 2 - FRAME_MARGIN;
    pitch = std::min(pitch, feet + fovy / 2 - FRAME_MARGIN);
    pitch = std::min({std::max(pitch, head - widest), level - 16.0, feet + widest});
    pitch = std::clamp(pitch, -85.0, 85.0);
    fovy = std::clamp(2 * (std::max(head - pitch, pitch - feet) + FRAME_MARGIN), fovy, WIDEST_FOVY);
    return true;
}

// A place the chase camera may stand round the hero: the eye, the way it looks, the pitch it would
// look at him with before framing, how far back of him it stands, and its rank among the others
// (further back for the least turning, rising and sliding first). `aside`: slid aside from behind
// him, where only a cut along a wall is tried; `loose`: framed at his middle only, his knees maybe
// cut by the picture's edge; `stepped`: stepped `side` to the right and `fore` forward from where
// the way brings the camera, still looking the way it looks.
struct Place {
    osg::Vec3d eye;
    double heading = 0, want = 0, back = 0, rank = 0;
    bool aside = false;
    bool loose = false;
    bool stepped = false;
    double side = 0, fore = 0;
};

// What the judges find of a place the chase camera may stand, compared in this order, each before
// all that follow: the view begins in the hero's room (or on his map, out of doors); nothing is left
// between the camera and him once the view is cut; he is framed head to knees, as drawn or with the
// view widened (framed at his middle only, his knees are cut by the picture's edge, which is worse
// than the bar a window's frame leaves); the cut neither runs through a window's frame or sill nor
// leaves such a thing before him; how whole he is framed (as drawn, widened, at his middle only, or
// not); the one told of a few paces straight ahead of him not hidden by his figure.
struct Verdict {
    static constexpr int AS_DRAWN = 3, WIDENED = 2, AT_MIDDLE = 1;
    bool in_place = false, nothing_between = false, clear_of_hung = false;
    int whole = 0;
    bool subject_seen = false;
    auto key() const { return std::tuple(in_place, nothing_between, whole >= WIDENED, clear_of_hung, whole, subject_seen); }
    static Verdict best() { return {true, true, true, AS_DRAWN, true}; }
};

// The picture the chase camera settles on this frame: the eye, the way it looks, the view's height
// in degrees and the near plane's cut; how far back of him it stands where that is nearer than the
// place it eases from (`chase_d`), which the next frame starts from again; and whether it looks
// down on him from over his head.
struct Shot {
    osg::Vec3d eye;
    double heading = 0, pitch = 0, fovy = 0;
    NearCut near;
    std::optional<double> nearer;
    bool looking_down = false;
};

// The chase camera's choice for one frame. It reads the hero, the map round him and those about
// him once; every place it may stand is judged by the same named tests:
//   `whole`          the hero framed head to knees, from far enough not to hide him;
//   `in_place`       the view beginning in his room (or on his map) where the near plane is cut;
//   `nothing_between` the near plane's cut takes away all that stands between the camera and him;
//   `subject_hidden` the one a few paces straight ahead of him, told of, covered by his figure.
// `choose_way` picks the way round him the camera eases along; `search` judges where that way
// brings it once eased there with every other place it may stand this frame (stepped aside for
// the one straight ahead among them), by `Verdict`, and takes the best: the same rows and the same
// choice every frame while nothing about him moves. The stages after it each take a place of their
// own tables where the place found leaves one thing undone: round him for the text panel, and the
// tilt's turn.
struct Chase {
    Renderer3D& r;
    ChaseState& c;
    const double hx, hy, dt;
    // The camera stands where it stands for the level view and a tilt (Page Up, Page Down) turns it
    // there: raised or lowered round the hero it would meet the ceiling or the floor beside a wall
    // and be pulled back to framing him, and the picture would not tilt as the words say it does.
    const double p = LEVEL_VIEW_PITCH, h;
    double fovy;
    const double own_fovy;  // the window's own, before any widening
    double top = 40.0;
    const MapInfo* info = nullptr;
    std::optional<ChaseRoom> room;
    osg::Vec3d T, facing;
    std::vector<osg::Vec2d> ahead_of_him;  // who stands a few paces straight ahead, found once
    bool jumped = false;
    double k = 1.0;  // the share of the way eased this frame
    Shot shot;
    Shot aim;  // where the way round him brings the camera once eased there

    Chase(Renderer3D& rr, double x, double y, double step)
        : r(rr), c(view_state(rr).chase), hx(x), hy(y), dt(step), h(rr.cam_h), fovy(view_fovy(rr)), own_fovy(fovy) {
        if (r.cur && r.cur->info) {
            info = r.cur->info.get();
            const double open = info->indoor ? info->ceiling_h - 0.25 : 40.0;
            top = roof_over(*info, tile_at(hx, hy), open);
            // Under a roof the camera slides back below the eaves rather than stopping where it meets them.
            room.emplace(ChaseRoom{r, *info, top < open ? 1e9 : top});
        }
        T = osg::Vec3d(hx, hy, target_z());
        facing = view_vec(h, 0);
        for (const auto& [key, rec] : r.items)
            if (straight_ahead(rec)) ahead_of_him.push_back({rec.pos[0], rec.pos[1]});
        jumped = c.loc != r.cur_loc || std::hypot(hx - c.hx, hy - c.hy) > 2.5;
        k = jumped ? 1.0 : 1 - std::exp(-CHASE_TURN_RATE * dt);
    }

    // ---- Where a place stands and looks

    // Under a roof lower than the head point the camera looks from under the eaves.
    double target_z() const { return std::min(CHASE_TARGET, top); }
    osg::Vec3d line(const ChaseWay& w) const { return view_vec(h + w.turn, p - w.rise); }
    // Under a roof a risen camera would be held down at the eaves, looking past the hero's feet:
    // there the eaves stop it.
    double reach(const ChaseWay& w) const {
        return room ? room->clear_back(T, line(w), CHASE_DIST, w.rise > 0 ? std::min(top, room->ceiling) : room->ceiling)
                    : CHASE_DIST;
    }
    osg::Vec3d eye_at(const osg::Vec3d& f, double back) const {
        return osg::Vec3d(hx - f.x() * back, hy - f.y() * back,
                          std::clamp(target_z() - f.z() * back, 0.3, std::max(0.3, top)));
    }
    // Turned aside, the camera looks between the hero and the ground two tiles ahead of him, so
    // what the hero faces stays in view with him.
    double looking_between(const osg::Vec3d& from) const {
        const osg::Vec3d ahead = facing * 2.0;
        const double to_hero = std::atan2(-(hx - from.x()), hy - from.y()) / deg;
        const double to_ahead = std::atan2(-(hx + ahead.x() - from.x()), hy + ahead.y() - from.y()) / deg;
        const double apart = std::fmod(to_ahead - to_hero + 540.0, 360.0) - 180.0;
        return to_hero + apart / 2;
    }
    // Where the view from `E` on a way looks.
    double looking_from(const ChaseWay& w, const osg::Vec3d& E) const {
        return std::abs(w.turn) > 1e-6 ? looking_between(E) : h;
    }
    // How much nearer the camera at `E` his nearer knee stands than his middle.
    double knee_ahead(const osg::Vec3d& E) const {
        const osg::Vec3d to(hx - E.x(), hy - E.y(), 0);
        const double len = to.length();
        if (len < 1e-6) return KNEE_AHEAD;
        return KNEE_STRIDE + KNEE_SIDE * std::abs(to.x() * facing.y() - to.y() * facing.x()) / len;
    }
    // The pitch nearest `want` that frames him from a place, at his knees as drawn or, loose, at
    // his middle.
    double tilt_for(const Place& at, double wide) const {
        return at.loose ? framing_pitch(at.eye, hx, hy, at.want, wide, std::nullopt, 0.0)
                        : framing_pitch(at.eye, hx, hy, at.want, wide, at.heading, knee_ahead(at.eye));
    }
    // Someone a few paces straight ahead of the hero, where the readout tells him, stands behind
    // the hero's back seen from straight behind.
    bool straight_ahead(const ItemRecord& rec) const {
        if (!rec.person.fig || rec.node.is_hidden()) return false;
        const double ax = rec.pos[0] - hx, ay = rec.pos[1] - hy, apart = std::hypot(ax, ay);
        if (apart < 0.5 || apart > AHEAD_PACES) return false;
        return (ax * facing.x() + ay * facing.y()) / apart >= std::cos(22.5 * deg);
    }

    // ---- The judges

    // The hero whole, head to knees, seen from `E` looking along `hd`.
    bool whole(const osg::Vec3d& E, std::optional<double> hd, double wide) const {
        return frames_hero(E, hx, hy, wide, hd, hd ? knee_ahead(E) : 0.0);
    }
    bool whole(const osg::Vec3d& E, double hd) const { return frames_hero(E, hx, hy, fovy, hd, knee_ahead(E)); }
    // A way from which the hero is seen whole from far enough not to hide him.
    bool whole(const ChaseWay& w, double far) const {
        const osg::Vec3d E = eye_at(line(w), far);
        return far >= CHASE_HIDE && whole(E, looking_from(w, E));
    }
    // The one told of straight ahead covered by the hero from `E`.
    bool subject_hidden(const osg::Vec3d& E) const {
        for (const osg::Vec2d& at : ahead_of_him)
            if (hero_covers(E, hx, hy, at.x(), at.y())) return true;
        return false;
    }
    bool subject_hidden(const ChaseWay& w) const { return subject_hidden(eye_at(line(w), reach(w))); }
    // The line from the hero to `E` keeps to his map, short of its edge and the ring on it.
    bool on_the_map(const osg::Vec3d& E) const {
        const double len = std::hypot(E.x() - hx, E.y() - hy);
        for (double u = 0.0; u <= len; u += CHASE_STEP / 4)
            if (room->beyond_the_edge(hx + (E.x() - hx) * u / std::max(len, 1e-9), hy + (E.y() - hy) * u / std::max(len, 1e-9)))
                return false;
        return !room->beyond_the_edge(E.x(), E.y());
    }
    // A wall between `E` and the one told of straight ahead.
    bool subject_walled(const osg::Vec3d& E) const { return room && walled_off(*room, hx, hy, E, ahead_of_him); }
    // The near plane at `n` or nearer keeps the view in his room, if he is in one: the furthest
    // that does, none where none does. Out of doors the camera keeps to his map instead.
    std::optional<double> in_place(const std::optional<Room>& here, const osg::Vec3d& E, double hd, double tilt,
                                   double n, double wide) const {
        if (!here) return !room || on_the_map(E) ? std::optional<double>(n) : std::nullopt;
        return room_near(*here, E, hd, tilt, n, wide, view_aspect(r));
    }
    // Nothing left between the camera on the way and the hero once the near plane has cut, and the
    // view still in his room.
    bool nothing_between(const ChaseWay& w) const {
        if (!info) return true;
        const osg::Vec3d E = eye_at(line(w), reach(w));
        const double hd = looking_from(w, E);
        const double tilt = framing_pitch(E, hx, hy, p - w.rise, fovy, hd, knee_ahead(E));
        const NearCut away = near_cut_for(r, *info, E, view_vec(hd, tilt), hx, hy, tilt, fovy);
        if (!away.clear) return false;
        const std::optional<Room> here = room_of(*info, hx, hy);
        return !here || near_in_room(*here, E, hd, tilt, away.near, fovy, view_aspect(r));
    }

    // ---- The places

    // Added to `places` where it frames him, whole or at his middle (and within the picture's width
    // where slid aside), ranked by how far back it stands plus `bonus`; one from which he hides
    // someone a few paces straight ahead of him comes after those that frame him whole.
    void add(std::vector<Place>& places, const osg::Vec3d& E, double hd, double want, double far, double bonus,
             bool aside) const {
        if (far < CHASE_HIDE) return;
        const bool drawn = whole(E, hd);
        if (!drawn && !whole(E, std::nullopt, fovy)) return;
        if (aside && !across_frames_hero(E, hd, hx, hy, fovy, view_aspect(r))) return;
        const double rank = std::min(far, CHASE_DIST) + bonus - (drawn ? 0.0 : 100.0) - (subject_hidden(E) ? 50.0 : 0.0);
        places.push_back({E, hd, want, far, rank, aside, !drawn});
    }
    // The ways round him.
    void add_ways(std::vector<Place>& places) const {
        for (const ChaseWay& w : chase_ways()) {
            const double far = reach(w);
            const osg::Vec3d E = eye_at(line(w), far);
            add(places, E, looking_from(w, E), p - w.rise, far, -0.025 * std::abs(w.turn) - 0.02 * w.rise, false);
        }
    }
    // Straight behind him, `far` back and `z` up, looking the way he faces.
    void add_behind(std::vector<Place>& places, std::initializer_list<double> fars,
                    std::initializer_list<double> zs) const {
        for (double far : fars)
            for (double z : zs)
                if (z <= top - 0.05) add(places, osg::Vec3d(hx - facing.x() * far, hy - facing.y() * far, z), h, 0.0, far, -0.5, false);
    }
    // Behind him turned by each of `turns`, each of `fars` back and slid aside by `slides` steps of
    // `step`, looking along the way turned.
    void add_beside(std::vector<Place>& places, std::initializer_list<double> turns, const std::vector<double>& fars,
                    int slides, double step, std::initializer_list<double> zs) const {
        for (double turn : turns) {
            const osg::Vec3d way = view_vec(h + turn, 0), aside(way.y(), -way.x(), 0);
            for (double far : fars)
                for (int slide = -slides; slide <= slides; ++slide)
                    for (double z : zs)
                        if (z <= top - 0.05 && (slide != 0 || turn != 0.0))
                            add(places,
                                osg::Vec3d(hx - way.x() * far + aside.x() * slide * step,
                                           hy - way.y() * far + aside.y() * slide * step, z),
                                h + turn, 0.0, std::hypot(far, slide * step),
                                -0.5 - 0.025 * std::abs(turn) - 0.3 * std::abs(slide * step), true);
        }
    }
    static void by_rank(std::vector<Place>& places) {
        std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.rank > b.rank; });
    }

    // ---- The stages

    void choose_way();
    // The judged table, in `search`.
    struct Judged {
        Verdict v;
        double tilt = 0, fovy = 0;
        std::optional<double> n;
        std::optional<osg::Vec4d> wall;
    };
    void search();
    std::vector<double> search_key() const;
    void judge_rows(const std::optional<Room>& here, Judged& best, std::optional<Place>& found);
    static ChaseState::Searched remember(std::vector<double> key, const Judged& best, const std::optional<Place>& found);
    static void recall(const ChaseState::Searched& was, Judged& best, std::optional<Place>& found);
    Judged judge_shot(const Shot& at, const std::optional<Room>& here) const;
    Judged judge(const Place& at, double wide, const Between& between, const std::optional<Room>& here,
                 double aspect) const;
    void add_stepped(std::vector<Place>& rows) const;
    osg::Vec3d along_view(const osg::Vec3d& E, double heading) const;
    Judged judge_stepped(const Place& at, const std::optional<Room>& here, double aspect) const;
    void step_aside(double want_side, double want_fore, const std::optional<Room>& here);
    void corner_rows(std::vector<Place>& rows, const ChaseState::CornerKey& key, const Between& between,
                     const std::optional<Room>& here, double aspect, double level, Judged& best, const Place*& taken);
    std::optional<Place> corner_found;  // the place found in a corner this frame, when taken
    void above_the_panel();
    void turn_by_tilt();
    void finish(view3d::Node& cam);
};

// Straight behind is the camera's place while it frames the hero; with a wall or a door close
// behind, the camera rises and turns aside to the nearest way that does, easing round to it.
// Where none does, it stands straight behind him beyond the wall, the wall cut away.
void Chase::choose_way() {
    ChaseWay want;
    bool cut = false;
    const bool someone_hidden = subject_hidden(want);
    if (const double straight = reach(want); straight < CHASE_GOOD || !whole(want, straight) || someone_hidden) {
        // The way that frames the hero and reaches furthest, for the least turning and rising, one
        // that hides no one ahead of him first; the way taken last is kept unless another is clearly
        // better.
        const auto score = [&](const ChaseWay& w) {
            const double far = reach(w);
            const double tier = !whole(w, far)                                    ? 0.0
                                : !someone_hidden                                  ? 200.0
                                : !subject_hidden(w) && nothing_between(w) ? 200.0
                                                                                   : 100.0;
            return tier + std::min(far, CHASE_DIST) - 0.025 * std::abs(w.turn) - 0.02 * w.rise;
        };
        if (!jumped && !c.cut) want = c.aim;
        double best = jumped || c.cut ? -1e9 : score(c.aim) + 0.3;
        for (const ChaseWay& w : chase_ways())
            if (const double v = score(w); v > best + 1e-9) {
                best = v;
                want = w;
            }
        cut = best < 100.0;
        // Where straight behind frames him and no way shows the one ahead better, he stays there.
        if (cut || (best < 200.0 && straight >= CHASE_GOOD && whole(ChaseWay{}, straight))) want = ChaseWay{};
    }
    // Out of the cut the camera goes to the way at once: eased round from straight behind, it would
    // pass through the wall the cut stood beyond and come in close enough to leave his figure out.
    const bool out_of_the_cut = c.cut && !cut;
    const double ease = out_of_the_cut ? 1.0 : k;
    c.aim = want;
    c.cut = cut;
    c.turn += (want.turn - c.turn) * ease;
    c.rise += (want.rise - c.rise) * ease;
    c.loc = r.cur_loc;
    c.hx = hx;
    c.hy = hy;
    const ChaseWay now{c.turn, c.rise};
    shot.heading = h;
    shot.pitch = p - now.rise;
    if (cut) {
        // Level, at the hero's middle, straight behind him.
        r.chase_d = CUT_BACK;
        shot.eye = osg::Vec3d(hx - facing.x() * CUT_BACK, hy - facing.y() * CUT_BACK,
                              std::clamp(CUT_EYE, 0.3, std::max(0.3, top - 0.05)));
        c.turn = c.rise = 0;
        // Out in the open with his back to the map's edge (in a town's gate, by its palisade) no
        // wall stands behind him to cut away: there his place ends. The camera comes in over his
        // shoulder and looks down on him, as a tilt down does, the view opened as wide as it goes
        // so that what is ahead of him shows over his head.
        if (room && !room_of(*info, hx, hy) && !on_the_map(shot.eye)) {
            double wide = WIDEST_FOVY;
            shot.pitch = p;
            shot.looking_down =
                look_down_inside(*room, hx, hy, h, top, p, wide, shot.eye, shot.heading, shot.pitch);
            if (shot.looking_down) fovy = wide;
        }
    } else {
        const double d = reach(now);
        if (d < r.chase_d || jumped || out_of_the_cut)
            r.chase_d = d;  // pulled in at once, eased back out
        else
            r.chase_d += (d - r.chase_d) * (1 - std::exp(-3.0 * dt));
        shot.eye = eye_at(line(now), r.chase_d);
        if (std::abs(now.turn) > 1e-6) shot.heading = looking_between(shot.eye);
    }
    if (shot.looking_down) {
        shot.nearer = std::hypot(hx - shot.eye.x(), hy - shot.eye.y());
        aim = shot;
        return;
    }
    shot.pitch = framing_pitch(shot.eye, hx, hy, cut ? 0.0 : shot.pitch, fovy, shot.heading, knee_ahead(shot.eye));
    if (info) shot.near = near_cut_for(r, *info, shot.eye, view_vec(shot.heading, shot.pitch), hx, hy, shot.pitch, fovy);
    // Where the way brings the camera once it has eased there: the place the search judges for it,
    // the same every frame while he stands and faces as he does, wherever the easing has come to.
    aim = shot;
    if (!cut) {
        const double d = reach(want);
        aim.eye = eye_at(line(want), d);
        aim.heading = std::abs(want.turn) > 1e-6 ? looking_between(aim.eye) : h;
        aim.pitch = framing_pitch(aim.eye, hx, hy, p - want.rise, fovy, aim.heading, knee_ahead(aim.eye));
        if (info) aim.near = near_cut_for(r, *info, aim.eye, view_vec(aim.heading, aim.pitch), hx, hy, aim.pitch, fovy);
        aim.nearer = d;
    }
}

// The one search: every place the camera may stand this frame in one table, each judged by the same
// tests, the best taken. The first row is where the way round him eases the camera to (`choose_way`),
// judged where the easing will bring it, not where it has come to: judged there, the choice would
// change as the easing arrived with nothing about him moving. Among places judged alike it is
// kept, so the picture does not jump between places as good as each other. Then the places round him, best ranked first: the ways round him, straight behind
// him at heights (close behind him too, further back and higher, where a table or a counter close
// behind leaves no way clear), and behind him slid aside and turned (within the turn the ways
// keep), looking along the way turned. In a small low room's corner, where none of them frames
// him as drawn with nothing between and the view in the room, finer rows turned furthest are
// added with the view widened step by step (`corner_rows`). A place taken other than the first
// row is taken for this frame only: eased out from there, the camera would meet what made the
// first row fail again and the picture would flick between the two places without end.
void Chase::search() {
    // Looked down on from over his head with his back to the map's edge, no place behind him keeps
    // to his map: none of the table is looked for.
    if (shot.looking_down) return;
    const std::optional<Room> here = room_of(*info, hx, hy);
    // While nothing the judges read has moved, the table's choice is the one made last frame.
    std::vector<double> key = search_key();
    Judged best;
    std::optional<Place> found;
    if (c.searched && c.searched->key == key) {
        recall(*c.searched, best, found);
    } else {
        judge_rows(here, best, found);
        c.searched = remember(std::move(key), best, found);
    }
    const Place* taken = found ? &*found : nullptr;
    if (taken && !taken->stepped) {
        fovy = best.fovy;
        shot.eye = taken->eye;
        shot.heading = taken->heading;
        shot.pitch = best.tilt;
        shot.near.near = best.wall ? NEAR_PLANE : *best.n;
        shot.near.clear = best.v.nothing_between;
        r.near_wall = best.wall;
        shot.nearer = taken->back;
    } else if (!taken) {
        // The way's place kept: the camera eases on toward it, its view cut no further than keeps it
        // in his room. Where the easing has come to a place judged worse than the one it eases to,
        // it comes the rest of the way at once.
        if (const Judged now = judge_shot(shot, here); now.v.key() >= best.v.key()) {
            if (now.n) shot.near.near = std::min(shot.near.near, *now.n);
        } else {
            shot = aim;
            if (best.n) shot.near.near = std::min(shot.near.near, *best.n);
            c.turn = c.aim.turn;
            c.rise = c.aim.rise;
            if (!c.cut) r.chase_d = *aim.nearer;
            shot.nearer.reset();
        }
    }
    step_aside(taken && taken->stepped ? taken->side : 0.0, taken && taken->stepped ? taken->fore : 0.0, here);
}

// All that the search's judges read this frame, as numbers: where he stands and faces, the window,
// where the way brings the camera, the map, the side last stepped to, and those and what stand
// about him, as drawn. Within `NEAR` of him stands all the search's reach.
std::vector<double> Chase::search_key() const {
    constexpr double NEAR = 12.0;
    std::vector<double> key{hx, hy, h, fovy, own_fovy, view_aspect(r), top, c.side < 0 ? -1.0 : 1.0,
                            aim.eye.x(), aim.eye.y(), aim.eye.z(), aim.heading, aim.pitch, aim.near.near,
                            double(aim.near.clear), double(aim.near.hung)};
    for (const void* at : {static_cast<const void*>(r.cur_loc), static_cast<const void*>(r.cur),
                           static_cast<const void*>(info)})
        key.push_back(double(reinterpret_cast<std::uintptr_t>(at)));
    for (const std::size_t n : {info->solid.size(), info->holes.size(), info->barrier.size(), info->exit_tiles.size()})
        key.push_back(double(n));
    for (const osg::Vec2d& at : ahead_of_him) key.insert(key.end(), {at.x(), at.y()});
    for (const auto& [name, rec] : r.followers) key.insert(key.end(), {rec.pos[0], rec.pos[1]});
    for (const auto& [k, rec] : r.items) {
        if (std::hypot(rec.pos[0] - hx, rec.pos[1] - hy) > NEAR) continue;
        key.insert(key.end(), {rec.pos[0], rec.pos[1], rec.h.value_or(-1e9),
                               double(reinterpret_cast<std::uintptr_t>(rec.node.osg())), double(rec.node.is_hidden()),
                               double(static_cast<int>(rec.in_the_way)), double(rec.person.fig != nullptr)});
    }
    return key;
}

ChaseState::Searched Chase::remember(std::vector<double> key, const Judged& best, const std::optional<Place>& found) {
    ChaseState::Searched was;
    was.key = std::move(key);
    const Verdict& v = best.v;
    was.verdict = {v.in_place, v.nothing_between, v.clear_of_hung, v.whole, v.subject_seen};
    was.tilt = best.tilt;
    was.fovy = best.fovy;
    was.n = best.n;
    was.wall = best.wall;
    if (found) {
        was.taken = true;
        was.stepped = found->stepped;
        was.eye = found->eye;
        was.heading = found->heading;
        was.back = found->back;
        was.side = found->side;
        was.fore = found->fore;
    }
    return was;
}

void Chase::recall(const ChaseState::Searched& was, Judged& best, std::optional<Place>& found) {
    const auto& v = was.verdict;
    best.v = {v[0] != 0, v[1] != 0, v[2] != 0, v[3], v[4] != 0};
    best.tilt = was.tilt;
    best.fovy = was.fovy;
    best.n = was.n;
    best.wall = was.wall;
    found.reset();
    if (!was.taken) return;
    Place at{was.eye, was.heading, 0.0, was.back};
    at.stepped = was.stepped;
    at.side = was.side;
    at.fore = was.fore;
    found = at;
}

// The table judged, best first: what `search` takes, `found` none where the way's own place is kept.
void Chase::judge_rows(const std::optional<Room>& here, Judged& best, std::optional<Place>& found) {
    const double aspect = view_aspect(r);
    const double level = fovy;
    best = judge_shot(aim, here);
    const Place* taken = nullptr;
    std::vector<Place> stepped, places, corner;
    std::optional<Between> between;
    // Rows judged in the order they are preferred, `enough` saying when none after can do better.
    const auto look_through = [&](const std::vector<Place>& rows, double wide, auto enough) {
        for (const Place& at : rows) {
            if (!between) between.emplace(r, *info, hx, hy, osg::Vec3d(hx, hy, 0), 8.0);
            const Judged j = judge(at, wide, *between, here, aspect);
            if (j.v.key() > best.v.key()) {
                best = j;
                taken = &at;
            }
            if (enough(j.v)) return;
        }
    };
    const auto all_of_it = [](const Verdict& v) { return v.key() == Verdict::best().key(); };
    // The table is ranked by how whole he is framed, whether the one ahead is seen, then how far back
    // for the least turning: the first place that passes the tests before those is the best of it.
    const auto passes = [](const Verdict& v) { return v.in_place && v.nothing_between && v.clear_of_hung; };
    if (!all_of_it(best.v) && !best.v.subject_seen) {
        add_stepped(stepped);
        look_through(stepped, fovy, all_of_it);
    }
    if (!all_of_it(best.v)) {
        add_ways(places);
        add_behind(places, {1.6, 2.0, 2.4, CUT_BACK, CUT_BACK + 0.8}, {CUT_EYE, 2.0, 2.7, 3.4});
        add_beside(places, {0.0, 10.0, -10.0, 20.0, -20.0, 30.0, -30.0, CHASE_TURN_MAX, -CHASE_TURN_MAX},
                   {1.8, 2.1, 2.4, 2.7, 3.1}, 6, 0.25, {CUT_EYE, 2.0, 2.7});
        by_rank(places);
        look_through(places, fovy, passes);
    }
    const bool standing = std::abs(hx - std::round(hx)) < 0.02 && std::abs(hy - std::round(hy)) < 0.02;
    if (here && standing && CUT_EYE <= top - 0.05 &&
        best.v.key() < Verdict{true, true, true, Verdict::AS_DRAWN, false}.key()) {
        const ChaseState::CornerKey key{tile_at(hx, hy), std::lround(h / 5.0), r.cur_loc};
        const bool known = c.corner && c.corner->key == key;
        bool kept = false;
        if (known && c.corner->fovy > 0) {
            // The place kept, judged again: while it still passes it is not looked for again, taken
            // or not, or a place it ties with would have the long search made every frame.
            corner.push_back({c.corner->eye, c.corner->heading, 0.0, c.corner->back, 0.0, true});
            if (!between) between.emplace(r, *info, hx, hy, osg::Vec3d(hx, hy, 0), 8.0);
            const Judged again = judge(corner.front(), c.corner->fovy, *between, here, aspect);
            look_through(corner, c.corner->fovy, passes);
            kept = taken == corner.data() || (again.v.in_place && again.v.nothing_between);
        }
        const bool none_here = known && c.corner->fovy == 0 && c.corner->from == osg::Vec3d(hx, hy, h);
        if (!kept && !none_here) {
            if (!between) between.emplace(r, *info, hx, hy, osg::Vec3d(hx, hy, 0), 8.0);
            c.corner = ChaseState::CornerShot{key};
            c.corner->from = osg::Vec3d(hx, hy, h);
            corner_rows(corner, key, *between, here, aspect, level, best, taken);
        }
    }
    if (taken) found = *taken;
}

// Where no place of the table frames him as drawn with nothing between and the view in the room
// (in a corner of a small, low room, facing out across it with his back to both walls), the places
// turned furthest, at finer steps and with the view widened step by step, as for the text panel:
// only from near the wall the view is cut at does the picture fit along it, and only a wider view
// frames him whole from there. The search is long, so it is made only as he stands on a tile or
// comes to rest there, and what it found is kept for that tile and facing and tried first; that
// none was found is kept only while nothing moves. Framed at his middle only, his knees would be
// cut by the picture's edge: such rows are left out.
void Chase::corner_rows(std::vector<Place>& rows, const ChaseState::CornerKey& key, const Between& between,
                        const std::optional<Room>& here, double aspect, double level, Judged& best,
                        const Place*& taken) {
    std::vector<double> fars;
    for (int back = 14; back <= 28; ++back) fars.push_back(back * 0.1);
    for (double wide = level; wide <= WIDEST_FOVY + 1e-9; wide += 4.0) {
        fovy = wide;
        rows.clear();
        add_beside(rows, {30.0, -30.0, 35.0, -35.0, CHASE_TURN_MAX, -CHASE_TURN_MAX}, fars, 20, 0.1, {CUT_EYE});
        std::erase_if(rows, [](const Place& at) { return at.loose; });
        by_rank(rows);
        for (const Place& at : rows) {
            const Judged j = judge(at, wide, between, here, aspect);
            if (!(j.v.in_place && j.v.nothing_between)) continue;
            if (j.v.key() > best.v.key()) {
                // Kept apart from `rows`, which the next width clears.
                corner_found = at;
                best = j;
                taken = &*corner_found;
            }
            *c.corner = {key, at.eye, at.heading, at.back, wide, c.corner->from};
            fovy = level;
            return;
        }
    }
    fovy = level;
}

// A shot judged as it stands, with the view already cut for it: the first row is where the way
// round him brings the camera once eased there.
Chase::Judged Chase::judge_shot(const Shot& at, const std::optional<Room>& here) const {
    Judged j;
    j.tilt = at.pitch;
    j.fovy = fovy;
    j.v.whole = whole(at.eye, at.heading) ? Verdict::AS_DRAWN
                : whole(at.eye, std::nullopt, fovy) ? Verdict::AT_MIDDLE
                                                     : 0;
    j.v.subject_seen = !subject_hidden(at.eye);
    j.v.clear_of_hung = !at.near.hung;
    const std::optional<double> n = info ? in_place(here, at.eye, at.heading, at.pitch, at.near.near, fovy)
                                         : std::optional<double>(at.near.near);
    j.v.in_place = n.has_value();
    j.v.nothing_between = at.near.clear && n && *n >= at.near.near - 1e-9;
    j.n = n;
    return j;
}

// A place of the table judged with the view `wide` degrees high: cut square to the view where it
// is not slid aside, and in his room along the inner face of a wall between, the best of the cuts
// kept (of cuts judged alike, the one nearest the camera where it clears the way, the deepest, past
// what the wall holds out into the room, where it does not).
Chase::Judged Chase::judge(const Place& at, double wide, const Between& between, const std::optional<Room>& here,
                           double aspect) const {
    if (at.stepped) return judge_stepped(at, here, aspect);
    Judged out;
    out.tilt = tilt_for(at, wide);
    out.fovy = wide;
    Verdict v;
    v.whole = at.loose ? Verdict::AT_MIDDLE : wide > own_fovy + 1e-9 ? Verdict::WIDENED : Verdict::AS_DRAWN;
    v.subject_seen = !subject_hidden(at.eye);
    out.v = v;
    out.v.whole = 0;
    bool found = false;
    if (!at.aside) {
        const NearCut away = near_cut_for(between, at.eye, view_vec(at.heading, out.tilt), hx, hy, out.tilt, wide);
        const std::optional<double> n = in_place(here, at.eye, at.heading, out.tilt, away.near, wide);
        if (n) {
            out.v.in_place = true;
            out.v.nothing_between = away.clear && *n >= away.near - 1e-9;
            out.v.clear_of_hung = !away.hung;
            out.v.whole = v.whole;
            out.n = n;
            found = true;
        }
    }
    if (!here || (found && out.v.nothing_between && out.v.clear_of_hung)) {
        if (!found) out.v.in_place = false;
        return out;
    }
    // From beyond the room's walls a cut along a wall's face, judged alike, is taken over one square to
    // the view: the square cut that keeps to the room leaves the wall itself before him.
    const bool outside = !eye_in_room(*here, at.eye);
    for (const osg::Vec4d& face : faces_between(at.eye, hx, hy)) {
        if (!wall_in_room(*here, at.eye, at.heading, out.tilt, face, wide, aspect)) continue;
        Verdict w = v;
        w.in_place = true;
        w.nothing_between = wall_clears(between, at.eye, hx, hy, face);
        w.clear_of_hung = !cuts_what_hangs(r, *here, face);
        if (!found || w.key() > out.v.key() || (w.key() == out.v.key() && !w.nothing_between && (out.wall || outside))) {
            out.v = w;
            out.n.reset();
            out.wall = face;
            found = true;
        }
        if (w.nothing_between) break;
    }
    if (!found) out.v.in_place = false;
    return out;
}

// Someone a few paces straight ahead whom the hero hides from where the way brings the camera (the
// merchant behind his counter, the hero's back to the shop's door): the camera may step aside 0.6 to
// 1.2 and forward up to 0.5, still looking the way it looked, till both are seen, the hero to one
// side of the picture. Turned round him instead, it would look away from where he faces. The side
// it stepped to last is tried first.
void Chase::add_stepped(std::vector<Place>& rows) const {
    const osg::Vec3d across(std::cos(aim.heading * deg), std::sin(aim.heading * deg), 0);
    const osg::Vec3d ahead = view_vec(aim.heading, 0);
    const double first = c.side < 0 ? -1.0 : 1.0;
    for (double fore : {0.0, 0.25, 0.5})
        for (double step : {0.6, 0.9, 1.2})
            for (double sign : {first, -first}) {
                Place at{aim.eye + ahead * fore + across * (sign * step), aim.heading, aim.pitch};
                at.stepped = true;
                at.side = sign * step;
                at.fore = fore;
                rows.push_back(at);
            }
}

// Stepped aside, he stands off the picture's middle and nearer along the view than he is from the
// camera at `E`: he is framed as he stands along the view, or his head runs out of the picture's top.
osg::Vec3d Chase::along_view(const osg::Vec3d& E, double heading) const {
    const osg::Vec3d ahead = view_vec(heading, 0);
    const double fwd = osg::Vec3d(hx - E.x(), hy - E.y(), 0) * ahead;
    return osg::Vec3d(E.x() + ahead.x() * fwd, E.y() + ahead.y() * fwd, 0);
}

// A stepped place judged: kept off the walls unless the way already stood in one, he within the
// picture's width, framed as he stands along the view, the one ahead seen past him and no wall.
Chase::Judged Chase::judge_stepped(const Place& at, const std::optional<Room>& here, double aspect) const {
    Judged out;
    out.fovy = fovy;
    out.tilt = aim.pitch;
    const osg::Vec3d& E = at.eye;
    out.v.subject_seen = !subject_hidden(E) && !subject_walled(E);
    const bool eye_walled = room && room->wall_at(aim.eye.x(), aim.eye.y());
    if (room && !eye_walled && (room->wall_at(E.x(), E.y()) || room->wall_near(E.x(), E.y(), EYE_ROOM))) return out;
    const osg::Vec3d across(std::cos(at.heading * deg), std::sin(at.heading * deg), 0);
    const osg::Vec3d to(hx - E.x(), hy - E.y(), 0);
    const double fwd = to * view_vec(at.heading, 0);
    const double half_across = std::atan(std::tan(fovy / 2 * deg) * aspect) / deg;
    if (fwd < CHASE_HIDE || std::atan2(std::abs(to * across) + 1.5 * HERO_HALF_WIDTH, fwd) / deg > half_across - 3.0)
        return out;
    const osg::Vec3d him = along_view(E, at.heading);
    if (frames_hero(E, him.x(), him.y(), fovy, std::nullopt, knee_ahead(E))) out.v.whole = Verdict::AS_DRAWN;
    out.tilt = framing_pitch(E, him.x(), him.y(), aim.pitch, fovy, std::nullopt, knee_ahead(E));
    const NearCut away = near_cut_for(r, *info, E, view_vec(at.heading, out.tilt), hx, hy, out.tilt, fovy);
    const std::optional<double> n = in_place(here, E, at.heading, out.tilt, away.near, fovy);
    out.v.in_place = n.has_value();
    out.v.nothing_between = away.clear && n && *n >= away.near - 1e-9;
    out.v.clear_of_hung = !away.hung;
    out.n = n;
    return out;
}

// The camera eased toward the step aside taken (none where no stepped place is), from where the
// search has it.
void Chase::step_aside(double want_side, double want_fore, const std::optional<Room>& here) {
    c.side += (want_side - c.side) * k;
    c.fore += (want_fore - c.fore) * k;
    if (std::abs(c.side) <= 1e-3) {
        c.side = c.fore = 0;
        return;
    }
    const double heading = shot.heading;
    const osg::Vec3d across(std::cos(heading * deg), std::sin(heading * deg), 0);
    const osg::Vec3d ahead = view_vec(heading, 0);
    shot.eye += across * c.side + ahead * c.fore;
    if (c.fore > 1e-3) shot.nearer = std::max(0.0, shot.nearer.value_or(r.chase_d) - c.fore);
    const osg::Vec3d him = along_view(shot.eye, heading);
    if (want_side != 0.0)
        shot.pitch = framing_pitch(shot.eye, him.x(), him.y(), shot.pitch, fovy, std::nullopt, knee_ahead(shot.eye));
    shot.near = near_cut_for(r, *info, shot.eye, view_vec(heading, shot.pitch), hx, hy, shot.pitch, fovy);
    if (here)
        if (const std::optional<double> kept =
                room_near(*here, shot.eye, heading, shot.pitch, shot.near.near, fovy, view_aspect(r)))
            shot.near.near = *kept;
}

// While the text panel is up the hero stands above it, and so does who says the line where he can
// be seen from the hero's tile: where they would not fit there the view widens till they do.
void Chase::above_the_panel() {
    const double share = panel_share();
    if (share <= 0.01) {
        c.panel.reset();
        return;
    }
    // Wider, the near plane spreads further: in a room it still keeps to the room, or the view stays
    // as it is.
    const std::optional<Room> here = room_of(*info, hx, hy);
    const double aspect = view_aspect(r);
    std::vector<osg::Vec2d> who{{hx, hy}};
    std::string speaker;
    double middle = PERSON_MIDDLE;
    // One on the map seen from the hero's tile, no wall between.
    const auto in_sight = [&](const osg::Vec2d& at) {
        return room && (at - osg::Vec2d(hx, hy)).length() > 0.5 && !walled_off(*room, hx, hy, osg::Vec3d(hx, hy, 0), {at});
    };
    if (window::dialogue_box_name)
        for (const auto& [key, rec] : r.items) {
            if (!rec.person.fig || rec.node.is_hidden() || !rec.item || rec.item->name != *window::dialogue_box_name)
                continue;
            const osg::Vec2d at(rec.pos[0], rec.pos[1]);
            if (in_sight(at)) {
                who.push_back(at);
                speaker = rec.item->name;
            }
            break;
        }
    // A line no one on the map says (X's readout) stands above the panel with the hero, whole in
    // the picture, the first it told of straight ahead that is drawn here, someone or something;
    // else the nearest who stands a few paces straight ahead, whom it may tell a little aside where
    // a counter bars the Ups to him.
    if (who.size() == 1) {
        const auto nearer = [&](const ItemRecord& rec, const ItemRecord* than) {
            return !than || std::hypot(rec.pos[0] - hx, rec.pos[1] - hy) < std::hypot(than->pos[0] - hx, than->pos[1] - hy);
        };
        const ItemRecord* ahead = nullptr;
        if (r.g && r.g->told_straight_ahead)
            for (const gravindor::item* told : r.g->told_straight_ahead()) {
                // Of a thing drawn on many tiles, the piece nearest him.
                for (const auto& [key, rec] : r.items)
                    if (rec.item == told && !rec.node.is_hidden() && in_sight({rec.pos[0], rec.pos[1]}) &&
                        nearer(rec, ahead))
                        ahead = &rec;
                if (ahead) break;
            }
        if (!ahead)
            for (const auto& [key, rec] : r.items)
                if (rec.item && straight_ahead(rec) && in_sight({rec.pos[0], rec.pos[1]}) && nearer(rec, ahead))
                    ahead = &rec;
        if (ahead) {
            who.push_back({ahead->pos[0], ahead->pos[1]});
            speaker = ahead->item->name;
            // One told of is seen past him down to the hips, more of him than his middle; a thing
            // lower than a person (a heap of rock) at its own middle.
            middle = PERSON_HIPS;
            if (!ahead->person.fig) {
                osg::ComputeBoundsVisitor bounds;
                ahead->node.osg()->accept(bounds);
                if (bounds.getBoundingBox().valid())
                    middle = std::min(PERSON_MIDDLE, double(bounds.getBoundingBox().zMax()) / 2);
            }
        }
    }
    bool above = false;
    for (double wide = fovy; wide <= WIDEST_FOVY + 1e-9; wide += 2.0) {
        const std::optional<double> tilt = pitch_above_panel(shot.eye, who, shot.pitch, wide, share);
        if (!tilt || !sees_all(who, shot.eye, shot.heading, wide, aspect, false, middle)) continue;
        const NearCut there = near_cut_for(r, *info, shot.eye, view_vec(shot.heading, *tilt), hx, hy, *tilt, wide);
        if (here && !(r.near_wall ? wall_in_room(*here, shot.eye, shot.heading, *tilt, *r.near_wall, wide, aspect)
                                  : near_in_room(*here, shot.eye, shot.heading, *tilt, there.near, wide, aspect)))
            continue;
        shot.pitch = *tilt;
        shot.near = there;
        fovy = wide;
        above = true;
        break;
    }
    // Where the view from behind cannot keep them above the panel (his back close to a wall, who
    // speaks behind him), the camera takes a place further round him. A tilt the player asks for
    // keeps the view behind.
    const ChaseState::PanelKey key{window::dialogue_box_rect->y, speaker, tile_at(hx, hy), std::lround(h / 5.0),
                                   r.cur_loc};
    if (above || r.pitch != 0.0) {
        c.panel.reset();
        return;
    }
    if (!c.panel || c.panel->key != key)
        c.panel = panel_place(r, *info, key, PanelAsk{who, h, p, top, fovy, share, aspect, here, middle});
    // With his back to his map's edge (a tile inside the castle's outer wall) every place within
    // reach of behind him stands past it, and the place round him for the panel would look across
    // the way he faces, with whom the readout tells ahead of him and aside standing between: where
    // it keeps no one told of straight ahead in view with him, the view stays behind him, his legs
    // under the panel. Looked down on from over his head instead, he would stand under the panel
    // whole and what is ahead of him at the picture's edge.
    if (who.size() == 1 && c.cut && room && !on_the_map(shot.eye) &&
        c.panel->fovy > 0 && std::abs(std::remainder(c.panel->heading - h, 360.0)) > TURNED_AWAY)
        return;
    if (c.panel->fovy > 0) {
        shot.eye = c.panel->eye;
        shot.heading = c.panel->heading;
        shot.pitch = c.panel->pitch;
        fovy = c.panel->fovy;
        shot.near.near = c.panel->near;
        shot.near.clear = true;
        r.near_wall = c.panel->wall;
        shot.nearer = c.panel->back;
    }
}

// A tilt (Page Up, Page Down) turns the view from where the camera stands.
void Chase::turn_by_tilt() {
    if (r.pitch > 0.0 && room) {
        // Tilted up, a camera beyond the wall at his back (in the shop behind him in the street)
        // would show that wall's upper part and its windows over the picture: the near plane that
        // cuts the wall away before his back cannot reach up its height. It comes in to his side of
        // the wall.
        const osg::Vec3d back = shot.eye - T;
        const double len = back.length();
        // A line through a doorway's corner (the camera in the next room, looking in past the door's
        // jamb) meets the wall there too, as the march back counts it.
        for (double u = 0.3; u < len; u += CHASE_STEP / 10) {
            const osg::Vec3d P = T + back * (u / len);
            if (tile_at(P.x(), P.y()) == tile_at(hx, hy)) continue;
            if (!room->wall_at(P.x(), P.y()) &&
                !(ChaseRoom::at_a_corner(P.x(), P.y()) && room->wall_near(P.x(), P.y(), CORNER)))
                continue;
            const double in = std::max(0.3, u - 0.4);
            shot.eye = T + back * (in / len);
            shot.nearer = std::min(shot.nearer.value_or(r.chase_d), in);
            break;
        }
    }
    if (r.pitch == 0.0) return;
    const double level = shot.pitch;
    shot.pitch = tilted(shot.pitch, r.pitch);
    if (r.pitch < 0.0 && room)
        shot.looking_down =
            look_down_inside(*room, hx, hy, h, top, level, fovy, shot.eye, shot.heading, shot.pitch) ||
            shot.looking_down;
    if (r.pitch < 0.0 && !shot.looking_down) {
        // Tilted down from far back, the picture would show the ground between the camera and him
        // with his head above its top (the carpet behind him in the throne room): the camera comes
        // nearer on its way to him, no nearer than where his back would fill the view or the floor
        // he stands on would leave the picture's lower edge, till the top of his head is in the
        // picture again.
        const osg::Vec3d back = shot.eye - T;
        const double len = std::hypot(back.x(), back.y());
        const auto head_in = [&](const osg::Vec3d& E) {
            return hero_span(E, hx, hy, shot.heading).first <= shot.pitch + fovy / 2 - FRAME_MARGIN;
        };
        const auto feet_in = [&](const osg::Vec3d& E) {
            return hero_span(E, hx, hy, shot.heading, 0.0, 0.0).second >= shot.pitch - fovy / 2 + FRAME_MARGIN;
        };
        for (double d = len - CHASE_STEP; len > 1e-6 && d >= CHASE_HIDE && !head_in(shot.eye); d -= CHASE_STEP) {
            const osg::Vec3d E = T + back * (d / len);
            if (!feet_in(E)) break;
            shot.eye = E;
            shot.nearer = std::min(shot.nearer.value_or(r.chase_d), d);
        }
    }
    std::vector<double> over;
    if (r.pitch > 0)
        for (double z : {2.6, 3.2})
            if (z < top - 0.3) over.push_back(z);
    shot.near = near_cut_for(r, *info, shot.eye, view_vec(shot.heading, shot.pitch), hx, hy, shot.pitch, fovy, over);
    // Tilted, the near plane still keeps to the room where it can: cut along the wall while that
    // still begins the view in the room.
    if (const std::optional<Room> here = room_of(*info, hx, hy)) {
        if (r.near_wall && !wall_in_room(*here, shot.eye, shot.heading, shot.pitch, *r.near_wall, fovy, view_aspect(r)))
            r.near_wall.reset();
        if (const std::optional<double> kept =
                room_near(*here, shot.eye, shot.heading, shot.pitch, shot.near.near, fovy, view_aspect(r));
            kept && !r.near_wall)
            shot.near.near = *kept;
    }
    if (shot.looking_down) {
        shot.near = NearCut{};
        r.near_wall.reset();
        shot.nearer = std::hypot(hx - shot.eye.x(), hy - shot.eye.y());
    }
}

// The camera set where the shot stands, the line to the hero cleared of those in the way, and the
// hero's figure left out where the camera stands so close that his back would fill the picture.
void Chase::finish(view3d::Node& cam) {
    if (info) {
        r.near_cut = shot.near.near;
        if (fovy > view_fovy(r) + 1e-9) r.wide_fovy = fovy;
    } else {
        shot.pitch = tilted(shot.pitch, r.pitch);
    }
    const double back = shot.nearer.value_or(r.chase_d);
    cam.set_pos(shot.eye);
    cam.set_hpr(shot.heading, shot.pitch, 0);
    clear_the_line(r, shot.eye, hx, hy, view_vec(shot.heading, shot.pitch));
    ViewState& s = view_state(r);
    if (s.hero) {
        // Looked down on from over his head, his back fills no part of the picture.
        if (back < CHASE_HIDE && !shot.looking_down)
            s.hero->fig->root.hide();
        else
            s.hero->fig->root.show();
    }
}

}  // namespace

void chase_camera(Renderer3D& r, view3d::Node& cam, double hx, double hy, double dt) {
    Chase chase(r, hx, hy, dt);
    chase.choose_way();
    if (chase.info) {
        chase.search();
        chase.above_the_panel();
        chase.turn_by_tilt();
    }
    chase.finish(cam);
}

// ---- Free look

bool free_look_start(Renderer3D& r) {
    ViewState& s = view_state(r);
    if (s.free || !r.cur) return false;
    FreeLook fl;
    fl.yaw = r.cam_h;
    fl.pitch = std::clamp(r.pitch - 2.0, -60.0, 80.0);
    view3d::Engine* eng = &r.eng;
    HudText::ScreenSize screen = [eng] { return eng->size(); };
    fl.cross = std::make_shared<HudText>(r.overlay_camera.get(), screen, "crosshair", "+",
                                         HudText::Style{0.09, 0, -0.03, osg::Vec4(1, 1, 1, 0.85f), false});
    fl.label = std::make_shared<HudText>(r.overlay_camera.get(), screen, "probe label", "",
                                         HudText::Style{0.07, 0, -0.78, osg::Vec4(1, 1, 0.7f, 1), true});
    s.free = std::move(fl);
    r.free_on = true;
    r.free_yaw = s.free->yaw;
    r.pitch = 0.0;  // the first-person view is level when free look ends
    return true;
}

void free_look_stop(Renderer3D& r, bool) {
    ViewState& s = view_state(r);
    if (!s.free) return;
    std::shared_ptr<HudText> cross = std::move(s.free->cross), label = std::move(s.free->label);
    s.free.reset();
    r.free_on = false;
    for (const auto& piece : {cross, label}) {
        try {
            if (piece) piece->remove();
        } catch (const std::exception&) {
            // Free look is over already; a piece that will not go leaves nothing to undo.
        }
    }
}

void free_look_reset(Renderer3D& r) {
    ViewState& s = view_state(r);
    if (!s.free) return;
    s.free->yaw = r.cam_h;
    s.free->pitch = 0.0;
    s.free->dist = 0.0;
}

std::string free_look_describe(Renderer3D& r) {
    ViewState& s = view_state(r);
    if (!s.free) return {};
    if (!r.g) throw std::runtime_error("free look has no game to read");
    return probe::describe(*r.g, s.free->hit);
}

void update_free(Renderer3D& r, gravindor::hero&, double hx, double hy, double dt, double now,
                 view3d::Node& cam) {
    ViewState& s = view_state(r);
    if (!s.free) return;
    FreeLook& fl = *s.free;
    const events::KeyState keys = events::key_state();
    const double step = free_rate(keys) * dt;
    if (keys[SDLK_LEFT]) fl.yaw += step;
    if (keys[SDLK_RIGHT]) fl.yaw -= step;
    if (keys[SDLK_UP] || keys[SDLK_PAGEUP]) fl.pitch += step;
    if (keys[SDLK_DOWN] || keys[SDLK_PAGEDOWN]) fl.pitch -= step;
    fl.pitch = std::clamp(fl.pitch, FREE_PITCH_LOW, FREE_PITCH_HIGH);
    fl.yaw = py::mod(fl.yaw, 360.0);
    if (fl.yaw >= 360.0) fl.yaw = 0.0;  // a hair below zero comes back as 360 itself
    if (keys[SDLK_MINUS] || keys[SDLK_KP_MINUS])
        fl.dist = std::min(FREE_DIST_MAX, fl.dist + FREE_DIST_RATE * dt);
    if (keys[SDLK_EQUALS] || keys[SDLK_KP_PLUS]) fl.dist = std::max(0.0, fl.dist - FREE_DIST_RATE * dt);
    r.free_yaw = fl.yaw;

    const osg::Vec3d f = view_vec(fl.yaw, fl.pitch);
    const osg::Vec3d E(hx, hy, EYE);
    double d = fl.dist;
    if (fl.dist > 0.05 && r.cur && r.cur->info) {
        const MapInfo& info = *r.cur->info;
        for (double t = 0.0; t < d;) {
            t += 0.2;
            const osg::Vec3d P = E - f * t;
            if (walled(info, tile_at(P.x(), P.y())) || P.z() < 0.3 ||
                (info.indoor && P.z() > info.ceiling_h - 0.2)) {
                d = std::max(0.0, t - 0.4);
                break;
            }
        }
    }
    const osg::Vec3d eye(hx - f.x() * d, hy - f.y() * d, std::max(0.3, EYE - f.z() * d));
    cam.set_pos(eye);
    cam.set_hpr(fl.yaw, fl.pitch, 0);

    // In the first-person setting the figure stays hidden: it would stand where third person left it.
    const bool third = r.g && r.g->setup.camera_view == "third";
    if (third && s.hero) {
        if (d < 1.0)
            s.hero->fig->root.hide();
        else
            s.hero->fig->root.show();
    }

    ++fl.frame;
    if (!fl.idx || now - fl.idx_t > 0.5) {
        fl.idx = probe::scene_index(view_world(r));
        fl.idx_t = now;
    }
    if (fl.frame % 2 == 0) {
        std::optional<probe::Hit> hit =
            probe::probe(view_world(r), *fl.idx, {eye.x(), eye.y(), eye.z()}, fl.yaw, fl.pitch);
        if (hit) hit->dist = std::hypot(hit->x - hx, hit->y - hy);  // paces from the hero, not the camera
        fl.hit = hit;
        if (hit) {
            const probe::Hit::Key k = hit->key();
            if (k != fl.key) {
                fl.key = k;
                fl.t = now;
                fl.told = false;
                fl.label->set_text(probe::words(*r.g, hit));
            } else if (hit->kind != "sky" && hit->kind != "far") {
                fl.label->set_text(probe::words(*r.g, hit));
            }
        }
    }
    // Free look may outlast the opening of a menu or a scene: the probe waits, as the view's other
    // lines do, and speaks once the view may speak again.
    if (!fl.told && fl.hit && now - fl.t > SPEAK_REST && can_speak_view(r)) {
        fl.told = true;
        say_view(r, probe::words(*r.g, fl.hit), true);
    }
}

// ---- View speech

bool can_speak_view(Renderer3D& r) {
    if (!r.g || !r.attached || !r.cur) return false;
    try {
        const gravindor::hero& p = r.g->player;
        if (p.in_menu || p.in_map || p.in_cutscene) return false;
        if (r.g->hushed && r.g->hushed()) return false;
        return !(r.g->in_combat && r.g->in_combat());
    } catch (const std::exception&) {
        return false;
    }
}

void say_view(Renderer3D& r, const std::string& text, bool interrupt) {
    if (text.empty() || !r.g) return;
    if (interrupt && r.g->say_line) {
        try {
            r.g->say_line(text, Json(), true);
            return;
        } catch (const std::exception& e) {
            renderer_log("view speech: " + view3d::describe_error(e));
        }
    }
    if (!r.g->fasttalk) return;
    try {
        r.g->fasttalk(text);
    } catch (const std::exception& e) {
        renderer_log("view speech: " + view3d::describe_error(e));
    }
}

// ---- Tilt watching

std::optional<std::string> tilt_band(double pitch) {
    if (pitch >= 55) return "overhead";
    if (pitch >= 18) return "up";
    if (pitch <= -15) return "down";
    return std::nullopt;
}

void watch_look(Renderer3D& r, double now) {
    ViewState& s = view_state(r);
    const std::optional<std::string> band = tilt_band(r.pitch);
    const std::uint64_t hushes = r.g && r.g->hushes_begun ? r.g->hushes_begun() : 0;
    if (band != s.look_band) {
        s.look_band = band;
        s.look_t = now;
        s.look_told = false;
        s.look_hushes = hushes;
    }
    // A menu, a readout or a scene begun since the band was taken has the player's ear: the report
    // owed from before would come in the middle of it or out of place after it.
    if (band && !s.look_told && hushes != s.look_hushes) s.look_told = true;
    if (band && !s.look_told && now - s.look_t > BAND_REST && can_speak_view(r) && !s.free) {
        s.look_told = true;
        try {
            say_view(r, look::report(view_world(r), *band));
        } catch (const std::exception& e) {
            renderer_log("look report: " + view3d::describe_error(e));
        }
    }
    // Coming into another part of the room the view shows tells what that part holds, once.
    gravindor::grid_map* const here = r.cur_loc;
    const std::optional<std::string> part =
        here && r.g ? here->region_at(r.g->player.coords) : std::optional<std::string>();
    if (here && here == s.part_loc && part != s.part && !r.room_note && r.cur && r.cur->info &&
        r.cur->info->indoor && !r.g->player.in_map && can_speak_view(r)) {
        try {
            say_view(r, look::entered_part_summary(*r.g, here));
        } catch (const std::exception& e) {
            renderer_log("part summary: " + view3d::describe_error(e));
        }
    }
    s.part_loc = here;
    s.part = part;
    if (r.room_note && now >= r.room_note->first) {
        gravindor::grid_map* loc = r.room_note->second;
        r.room_note.reset();  // spent when due, said or not
        if (loc == r.cur_loc && can_speak_view(r)) {
            try {
                std::vector<std::string> parts;
                if (r.cur && r.cur->info && r.cur->info->indoor)
                    parts.push_back(look::entered_part_summary(*r.g, loc));
                const ViewWorld& w = view_world(r);
                parts.push_back(w.entry_line ? w.entry_line(*loc) : std::string());
                std::string line;
                for (const std::string& p : parts) {
                    if (p.empty()) continue;
                    if (!line.empty()) line += " ";
                    line += p;
                }
                say_view(r, line);
            } catch (const std::exception& e) {
                renderer_log("room summary: " + view3d::describe_error(e));
            }
        }
    }
}

}  // namespace view3d

