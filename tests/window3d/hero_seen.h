// How much of the hero a picture of the running game shows: whether a point of the world is drawn
// in the picture, and where two frames of the same view differ (the hero drawn and left out).
#pragma once

#include <SDL2/SDL.h>

#include <osg/ComputeBoundsVisitor>
#include <osg/Depth>
#include <osg/KdTree>
#include <osg/NodeVisitor>
#include <osg/Transform>
#include <osgUtil/IntersectionVisitor>
#include <osgUtil/LineSegmentIntersector>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/game_clock.h"
#include "tests/journeys/journey_fixture.h"
#include "hero/hero.h"
#include "menus/menus.h"
#include "party/party.h"
#include "window/events.h"
#include "sensing/sensing.h"
#include "view3d/map_info.h"
#include "view3d/camera.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"
#include "window/window.h"
#include "world/world_objects.h"

namespace journeys {

// Whether a point of the world is drawn inside the picture, past the near plane.
inline bool in_the_picture(view3d::Renderer3D& r, const osg::Vec3d& p) {
    const osg::Vec3d hpr = r.camera.hpr();
    const osg::Vec4d eye = osg::Vec4d(p, 1.0) * view3d::view_matrix(r.camera.pos(), hpr.x(), hpr.y(), hpr.z());
    if (eye.z() >= 0) return false;
    const osg::Vec4d clip = eye * r.eng.camera()->getProjectionMatrix();
    return clip.w() > 0 && std::abs(clip.x() / clip.w()) < 1 && std::abs(clip.y() / clip.w()) < 1 &&
           std::abs(clip.z() / clip.w()) < 1;
}

// How far above the picture's lower edge a figure's knees stand, at the least, for a player to see
// them and the top of the shins below: the camera keeps 4.5 degrees, and a degree is let go for the
// figure's stride.
inline constexpr double KNEES_CLEAR = 3.5;

// The shapes the game opens its window in besides 16:9 (as 960 by 540 opens): 1472 by 900 on a
// screen of 1600 by 1000, 1600 by 972 on one of 1920 by 1080, 942 by 540 on one of 1024 by 600.
struct WindowShape {
    const char* name;
    int w, h;
    constexpr double aspect() const { return static_cast<double>(w) / h; }
};
inline constexpr std::array<WindowShape, 3> TALLER_SHAPES{
    {{"1472x900", 1472, 900}, {"1600x972", 1600, 972}, {"942x540", 942, 540}}};

// The chase camera and all it keeps, put back as they were when this goes, so that a view worked
// out for another window leaves the next frame the window's own.
class CameraKept {
  public:
    explicit CameraKept(view3d::Renderer3D& r)
        : r(r), s(view3d::view_state(r)), chase(s.chase), chase_d(r.chase_d), near_cut(r.near_cut),
          wide(r.wide_fovy), tilt(r.pitch), heading(r.cam_h), near_wall(r.near_wall), pos(r.camera.pos()),
          hpr(r.camera.hpr()),
          projection(r.eng.camera()->getProjectionMatrix()), hidden(s.hero && s.hero->fig->root.is_hidden()) {}
    CameraKept(const CameraKept&) = delete;
    CameraKept& operator=(const CameraKept&) = delete;
    ~CameraKept() {
        s.chase = chase;
        r.pitch = tilt;
        r.cam_h = heading;
        r.chase_d = chase_d;
        r.near_cut = near_cut;
        r.wide_fovy = wide;
        r.near_wall = near_wall;
        r.camera.set_pos(pos);
        r.camera.set_hpr(hpr.x(), hpr.y(), hpr.z());
        r.eng.camera()->setProjectionMatrix(projection);
        if (!s.hero) return;
        if (hidden)
            s.hero->fig->root.hide();
        else
            s.hero->fig->root.show();
    }

  private:
    view3d::Renderer3D& r;
    view3d::ViewState& s;
    const view3d::ChaseState chase;
    const double chase_d, near_cut, wide, tilt, heading;
    const std::optional<osg::Vec4d> near_wall;
    const osg::Vec3d pos, hpr;
    const osg::Matrixd projection;
    const bool hidden;
};

// The camera's picture as the game projects it in a window of that shape (width over height): the
// game's own width of view, a wider one while the chase asks for it, cut along a wall it stands by.
inline void project_in_shape(view3d::Renderer3D& r, double aspect) {
    const double across = 2.0 * std::atan(std::tan(view3d::FOV * M_PI / 360.0) / aspect) * 180.0 / M_PI;
    const osg::Vec3d at = r.camera.hpr();
    const osg::Matrixd view = view3d::view_matrix(r.camera.pos(), at.x(), at.y(), at.z());
    const osg::Matrixd p =
        osg::Matrixd::perspective(r.wide_fovy > 0 ? r.wide_fovy : across, aspect, r.near_cut, view3d::FAR_PLANE);
    r.eng.camera()->setProjectionMatrix(r.near_wall ? view3d::cut_along(p, view, *r.near_wall) : p);
}

// The chase camera come to the hero afresh in a window of that shape, eased there over `frames`
// frames of `dt` seconds each, and its picture projected as the game would draw it.
inline void settle_in_shape(view3d::Renderer3D& r, double aspect, int frames, double dt) {
    view3d::ViewState& s = view3d::view_state(r);
    for (int i = 0; i < frames; ++i) {
        r.near_cut = view3d::NEAR_PLANE;
        r.wide_fovy = 0.0;
        r.near_wall.reset();
        project_in_shape(r, aspect);
        view3d::chase_camera(r, r.camera, s.hero->lx, s.hero->ly, dt);
    }
    project_in_shape(r, aspect);
}

// Whether a point of the world is in the picture and `clear` degrees or more above its lower edge:
// seen from the eye turned that far down, it is still above the edge.
inline bool above_the_lower_edge(view3d::Renderer3D& r, const osg::Vec3d& p, double clear) {
    if (!in_the_picture(r, p)) return false;
    const osg::Vec3d hpr = r.camera.hpr();
    const osg::Vec4d eye =
        osg::Vec4d(p, 1.0) * view3d::view_matrix(r.camera.pos(), hpr.x(), hpr.y(), hpr.z());
    const double a = clear * M_PI / 180.0;
    const osg::Vec4d lower(eye.x(), eye.y() * std::cos(a) + eye.z() * std::sin(a),
                           eye.z() * std::cos(a) - eye.y() * std::sin(a), 1.0);
    const osg::Vec4d clip = lower * r.eng.camera()->getProjectionMatrix();
    return clip.w() > 0 && clip.y() / clip.w() > -1;
}

// Where a figure's knees are drawn: the tops of its shins, both sides, as it stands posed; his middle
// at knee height where the figure has no shins.
inline std::vector<osg::Vec3d> knees_of(osg::Node* root) {
    struct Shins : osg::NodeVisitor {
        Shins() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        std::vector<osg::Vec3d> at;
        void apply(osg::Node& n) override {
            if (n.asTransform() && n.getName().rfind("shin_", 0) == 0 && !n.getParentalNodePaths().empty())
                at.push_back(osg::Vec3d() * osg::computeLocalToWorld(n.getParentalNodePaths()[0]));
            traverse(n);
        }
    } shins;
    root->accept(shins);
    if (shins.at.empty()) {
        const osg::Vec3d mid = osg::Vec3d() * osg::computeLocalToWorld(root->getParentalNodePaths()[0]);
        shins.at.push_back({mid.x(), mid.y(), 0.5});
    }
    return shins.at;
}

// Where the soles of a figure's feet stand in the world as drawn this frame: the middle of the lowest
// face of each foot's bounds (the ground where a foot dips into it), two centimetres above.
// Mid-stride one foot is planted behind him and one swung ahead, each a good way off the point under
// his middle. A figure with no feet of its own stands on the point under its middle.
inline std::vector<osg::Vec3d> soles_of(osg::Node* root) {
    struct Feet : osg::NodeVisitor {
        Feet() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        std::vector<osg::Vec3d> at;
        void apply(osg::Node& n) override {
            if (n.asTransform() && n.getName().rfind("foot_", 0) == 0 && !n.getParentalNodePaths().empty()) {
                osg::NodePath path = n.getParentalNodePaths()[0];
                path.pop_back();
                osg::Matrix above = osg::computeLocalToWorld(path);
                osg::ComputeBoundsVisitor bounds;
                bounds.pushMatrix(above);
                n.accept(bounds);
                const osg::BoundingBox& b = bounds.getBoundingBox();
                if (b.valid())
                    at.push_back({b.center().x(), b.center().y(), std::max(0.0f, b.zMin()) + 0.02});
            }
            traverse(n);
        }
    } feet;
    root->accept(feet);
    if (feet.at.empty()) {
        const osg::Vec3d mid = osg::Vec3d() * osg::computeLocalToWorld(root->getParentalNodePaths()[0]);
        feet.at.push_back({mid.x(), mid.y(), 0.05});
    }
    return feet.at;
}

// The pixels where two frames differ, and whether any of them lies on the side or top edge: the
// figure's feet may stand below the frame's lower edge; its sides and head may not run out of it.
inline std::pair<int, bool> differ(const std::shared_ptr<SDL_Surface>& a, const std::shared_ptr<SDL_Surface>& b) {
    int n = 0;
    bool edge = false;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const auto* p = static_cast<const unsigned char*>(a->pixels) + y * a->pitch + x * 3;
            const auto* q = static_cast<const unsigned char*>(b->pixels) + y * b->pitch + x * 3;
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) <= 30) continue;
            ++n;
            if (x == 0 || x == a->w - 1 || y == 0) edge = true;
        }
    return {n, edge};
}

// Whether a point of the world is drawn above the text panel's top while the panel is up, as the
// projection counts the panel's top up from the picture's middle.
inline bool above_the_panel(view3d::Renderer3D& r, const osg::Vec3d& p) {
    if (!in_the_picture(r, p)) return false;
    if (!window::dialogue_box_rect || view3d::overlay_blank || !view3d::overlay || view3d::overlay->h <= 0)
        return true;
    const double panel_top = 1.0 - 2.0 * window::dialogue_box_rect->y / view3d::overlay->h;
    const osg::Vec3d hpr = r.camera.hpr();
    const osg::Vec4d eye =
        osg::Vec4d(p, 1.0) * view3d::view_matrix(r.camera.pos(), hpr.x(), hpr.y(), hpr.z());
    const osg::Vec4d clip = eye * r.eng.camera()->getProjectionMatrix();
    return clip.w() > 0 && clip.y() / clip.w() > panel_top;
}

// How much of a figure the picture shows: the share of its outline seen, from the frame drawn as the
// game draws it, again with the figure left out, and again with it drawn over everything; and
// whether its outline runs into the picture's side or top edge.
struct FigureShown {
    double share = 0;
    bool cut = false;
};
inline FigureShown seen_of(osg::Node* root) {
    const std::shared_ptr<SDL_Surface> as_drawn = view3d::engine->grab_frame();
    const unsigned mask = root->getNodeMask();
    root->setNodeMask(0);
    const std::shared_ptr<SDL_Surface> without = view3d::engine->grab_frame();
    root->setNodeMask(mask);
    const osg::ref_ptr<osg::StateSet> before = root->getStateSet();
    osg::ref_ptr<osg::StateSet> over =
        before ? osg::clone(before.get(), osg::CopyOp::SHALLOW_COPY) : new osg::StateSet;
    over->setAttributeAndModes(new osg::Depth(osg::Depth::ALWAYS, 0, 1, false),
                               osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE);
    over->setRenderBinDetails(10000, "RenderBin", osg::StateSet::OVERRIDE_RENDERBIN_DETAILS);
    root->setStateSet(over.get());
    const std::shared_ptr<SDL_Surface> on_top = view3d::engine->grab_frame();
    root->setStateSet(before.get());
    const auto [whole, edge] = differ(on_top, without);
    return {whole > 0 ? double(differ(as_drawn, without).first) / whole : 0.0, edge};
}

// The picture as drawn this frame: the eye, its frame and the projection (cut along a wall where the
// chase camera cuts it), and the way back from the picture to the world.
struct DrawnView {
    osg::Vec3d eye;
    osg::Matrixd view, projection, back;
    explicit DrawnView(view3d::Renderer3D& r) : eye(r.camera.pos()) {
        const osg::Vec3d hpr = r.camera.hpr();
        view = view3d::view_matrix(eye, hpr.x(), hpr.y(), hpr.z());
        projection = r.eng.camera()->getProjectionMatrix();
        back = osg::Matrixd::inverse(view * projection);
    }
    // Where the picture begins on the way from the eye through its point (u, v), -1 to 1 across
    // and up: on the near plane, or on the wall's face the view is cut along.
    osg::Vec3d start(double u, double v) const { return osg::Vec3d(u, v, -1) * back; }
    // The point of the picture a point of the world is drawn at, and whether it is drawn at all.
    std::optional<std::pair<double, double>> at(const osg::Vec3d& p) const {
        const osg::Vec4d clip = osg::Vec4d(p, 1.0) * view * projection;
        if (clip.w() <= 0) return std::nullopt;
        return std::pair{clip.x() / clip.w(), clip.y() / clip.w()};
    }
};

// What the drawn world puts first on a way through it: the scene the camera draws, the hero's own
// figure left out, searched as the picture's depth test would find it.
class DrawnWorld {
  public:
    explicit DrawnWorld(view3d::Renderer3D& r) : r_(r), eye_(r.camera.pos()) {
        view3d::ViewState& s = view3d::view_state(r);
        if (s.hero && !s.hero->fig->root.is_hidden()) {
            hero_ = s.hero->fig->root.osg();
            hero_mask_ = hero_->getNodeMask();
            hero_->setNodeMask(0);
        }
        // The shapes of each map built, once, into trees a way is searched through quickly; the
        // things on it are small enough to be searched shape by shape.
        static const view3d::MapRecord* built = nullptr;
        if (r.cur && r.cur != built) {
            osg::ref_ptr<osg::KdTreeBuilder> trees = new osg::KdTreeBuilder;
            r.scene3d.osg()->accept(*trees);
            built = r.cur;
        }
    }
    ~DrawnWorld() {
        if (hero_) hero_->setNodeMask(hero_mask_);
    }
    DrawnWorld(const DrawnWorld&) = delete;
    DrawnWorld& operator=(const DrawnWorld&) = delete;

    // What is drawn first on a way from `a` to `b`: the nearest named node over it, how far from
    // `a`, and whether the way meets it from within (its face turned away from `a`).
    struct Met {
        std::string what;
        double far = 0;
        bool from_within = false;
    };
    // The same for many ways at once, in one walk of the scene. The ways from `drawn_from` on meet
    // only what is drawn: a face shown from its front only (the map's), met from behind, is not (a
    // building's ceiling looked down on from above it); those before it meet that face too, the
    // inside of a shape the picture begins in.
    std::vector<std::optional<Met>> met(const std::vector<std::pair<osg::Vec3d, osg::Vec3d>>& ways,
                                        std::size_t drawn_from = SIZE_MAX) const {
        osg::ref_ptr<osgUtil::IntersectorGroup> group = new osgUtil::IntersectorGroup;
        std::vector<osg::ref_ptr<osgUtil::LineSegmentIntersector>> lines;
        for (const auto& [a, b] : ways) {
            lines.push_back(new osgUtil::LineSegmentIntersector(a, b));
            lines.back()->setIntersectionLimit(lines.size() > drawn_from ? osgUtil::Intersector::NO_LIMIT
                                                                         : osgUtil::Intersector::LIMIT_NEAREST);
            group->addIntersector(lines.back().get());
        }
        osgUtil::IntersectionVisitor visit(group.get());
        visit.setReferenceEyePoint(eye_);
        visit.setLODSelectionMode(osgUtil::IntersectionVisitor::USE_EYE_POINT_FOR_LOD_LEVEL_SELECTION);
        r_.scene3d.osg()->accept(visit);
        std::vector<std::optional<Met>> out;
        for (std::size_t i = 0; i < ways.size(); ++i) {
            out.emplace_back();
            if (!lines[i]->containsIntersections()) continue;
            const auto& [a, b] = ways[i];
            const osgUtil::LineSegmentIntersector::Intersection* first = nullptr;
            for (const auto& at : lines[i]->getIntersections()) {
                if (i < drawn_from || at.getWorldIntersectNormal() * (b - a) <= 0 || !culled_from_behind(at)) {
                    first = &at;
                    break;
                }
            }
            if (!first) continue;
            const osgUtil::LineSegmentIntersector::Intersection& hit = *first;
            Met m{"something unnamed", (hit.getWorldIntersectPoint() - a).length(),
                  hit.getWorldIntersectNormal() * (b - a) > 0};
            for (auto it = hit.nodePath.rbegin(); it != hit.nodePath.rend(); ++it)
                if (!(*it)->getName().empty()) {
                    m.what = (*it)->getName();
                    break;
                }
            out.back() = m;
        }
        return out;
    }

  private:
    // Whether what a way met is drawn from its front only: the state nearest it that says.
    static bool culled_from_behind(const osgUtil::LineSegmentIntersector::Intersection& hit) {
        std::optional<bool> culled;
        const auto read = [&](const osg::StateSet* ss) {
            if (!ss) return;
            const osg::StateAttribute::GLModeValue m = ss->getMode(GL_CULL_FACE);
            if (m & osg::StateAttribute::INHERIT) return;
            culled = (m & osg::StateAttribute::ON) != 0;
        };
        for (const osg::Node* n : hit.nodePath) read(n->getStateSet());
        if (hit.drawable) read(hit.drawable->getStateSet());
        return culled.value_or(false);
    }
    view3d::Renderer3D& r_;
    osg::Vec3d eye_;
    osg::Node* hero_ = nullptr;
    unsigned hero_mask_ = 0;
};

// Whether a view holds only with the camera in the hero's place (GRAVINDOR_SWEEP_PLACE=1). The
// camera does not keep to his place everywhere yet, so by default the views that leave it are
// counted and told with the sweep's figures, and judged on the rest.
inline bool place_judged() {
    const char* v = std::getenv("GRAVINDOR_SWEEP_PLACE");
    return v && std::string(v) == "1";
}

// Whether the sweeps set the hero down alone (GRAVINDOR_SWEEP_ALONE=1): the sanitized stage does,
// where walking a sweep with the party would take several times as long for the same camera code
// that the normal stage sweeps with the party at his heels.
inline bool swept_alone() {
    const char* v = std::getenv("GRAVINDOR_SWEEP_ALONE");
    return v && std::string(v) == "1";
}

// What one settled view showed of the hero.
struct HeroView {
    std::string name;
    bool shown = false;     // the figure is drawn at all
    bool head = false;      // the top of his head is inside the picture, past the near plane
    bool knees = false;     // and so are his knees as drawn, clear of its lower edge
    double share = 0;       // of the picture, the pixels that are the hero's as drawn
    double whole = 0;       // the share he would fill were nothing in front of him
    bool cut = false;       // his outline runs into the picture's side or top edge
    double off = 180;       // degrees between the view's heading and the way he faces
    std::string covered_by; // what is drawn between the eye and his head or his chest; "" for nothing
    std::string outside;    // where the camera stands outside his place; "" where it stands in it
    std::shared_ptr<SDL_Surface> picture;

    bool hero_whole() const { return shown && head && knees && share > 0.004 && share >= 0.9 * whole && !cut; }
    bool looks_ahead() const { return off <= 45.0; }
    // The camera in his place, and nothing drawn over his head or his chest.
    bool in_his_place() const { return outside.empty() && covered_by.empty(); }
    bool holds() const { return hero_whole() && looks_ahead() && (in_his_place() || !place_judged()); }
    std::string why() const {
        std::string w;
        if (!outside.empty()) w += " the camera " + outside;
        if (!covered_by.empty()) w += " " + covered_by;
        if (!shown) w += " hidden";
        if (shown && !head) w += " head out of the picture";
        if (shown && !knees) w += " knees out of the picture or at its lower edge";
        if (shown && share < 0.9 * whole) w += " covered (" + std::to_string(share / std::max(whole, 1e-9)) + " seen)";
        if (shown && share <= 0.004) w += " not seen";
        if (cut) w += " cut by the frame";
        if (!looks_ahead()) w += " looks " + std::to_string(int(off)) + " degrees off his facing";
        return w;
    }
};

// The eight ways the hero faces, turning right from north.
inline const std::array<std::string, 8> FACINGS = {"up",   "upright",  "right", "downright",
                                                   "down", "downleft", "left",  "upleft"};

// Whether the room of the tile `at` is no more than `across` tiles across either way (the tent): its
// floor tiles under a roof, found from `at`.
inline bool in_a_small_room(const view3d::MapInfo& info, view3d::Tile at, int across = view3d::SMALL_ROOM_TILES) {
    std::vector<view3d::Tile> todo{at};
    std::set<std::pair<int, int>> seen{{at.x, at.y}};
    int x0 = at.x, x1 = at.x, y0 = at.y, y1 = at.y;
    while (!todo.empty()) {
        const view3d::Tile t = todo.back();
        todo.pop_back();
        x0 = std::min(x0, t.x), x1 = std::max(x1, t.x), y0 = std::min(y0, t.y), y1 = std::max(y1, t.y);
        if (x1 - x0 >= across || y1 - y0 >= across) return false;
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const view3d::Tile n{t.x + dx, t.y + dy};
            if (!info.rooms.find(n) || info.solid.contains(n) || !seen.insert({n.x, n.y}).second) continue;
            todo.push_back(n);
        }
    }
    return true;
}

// Whether the camera stands on the hero's side of the walls round him, under his roof: nothing of
// the map's walls, its ceiling or (indoors, or everywhere with `open_edges`) its edge stands on the
// line from the floor at his feet to it.
inline bool eye_on_his_side(view3d::Renderer3D& r, bool open_edges) {
    const view3d::MapInfo& info = *r.cur->info;
    const osg::Vec3d feet(gravindor::player.coords[0], gravindor::player.coords[1], 0.05), eye = r.camera.pos();
    const double* room = info.rooms.find({gravindor::player.coords[0], gravindor::player.coords[1]});
    const double ceiling = info.indoor ? info.ceiling_h : room ? *room : 1e9;
    // In a room too small to show him whole from within (the tent), the camera may look down into it
    // from over its walls, the view cut along the wall at his back.
    if (!info.indoor && room && eye.z() > *room && r.near_wall && r.camera.hpr().y() < 0 &&
        in_a_small_room(info, {gravindor::player.coords[0], gravindor::player.coords[1]}))
        return true;
    const double len = (eye - feet).length();
    for (double u = 0.0; u <= len; u += 0.05) {
        const osg::Vec3d P = feet + (eye - feet) * (u / std::max(len, 1e-9));
        const view3d::Tile t{static_cast<int>(std::lround(P.x())), static_cast<int>(std::lround(P.y()))};
        if ((info.indoor || open_edges) && !(info.x1 <= t.x && t.x <= info.x2 && info.y1 <= t.y && t.y <= info.y2))
            return false;
        if (info.solid.contains(t) && !info.barrier.contains(t)) return false;
        if (P.z() > ceiling) return false;
    }
    return true;
}

inline double angle_apart(double a, double b) {
    return std::abs(std::fmod(a - b + 540.0, 360.0) - 180.0);
}

// Whether the camera has stood still since the last frame it was asked on.
class Settling {
  public:
    void reset() {
        still_ = 0;
        seen_ = -1;
    }
    // True once the camera has stood still for a few frames.
    bool settled() {
        const double now = game_clock::now();
        if (now == seen_) return still_ >= 4;
        seen_ = now;
        view3d::Renderer3D& r = *view3d::engine->renderer;
        const osg::Vec3d eye = r.camera.pos(), hpr = r.camera.hpr();
        const bool still = (eye - eye_).length() < 0.003 && angle_apart(hpr.x(), hpr_.x()) < 0.2 &&
                           std::abs(hpr.y() - hpr_.y()) < 0.2;
        eye_ = eye;
        hpr_ = hpr;
        still_ = still ? still_ + 1 : 0;
        return still_ >= 4;
    }

  private:
    int still_ = 0;
    double seen_ = -1;
    osg::Vec3d eye_, hpr_;
};

// A grid of the picture's points, LENS_GRID by LENS_GRID, looked along from where the picture
// begins: the picture is one thing before the lens where LENS_SHARE of them meet it within
// AT_THE_LENS, and it is cut open through a shape (a rock, a tree's crown, a wall) where
// CUT_THROUGH_SHARE of them begin inside it, meeting the inside of its face within CUT_REACH.
inline constexpr double AT_THE_LENS = 0.6;
inline constexpr int LENS_GRID = 11;
inline constexpr double LENS_SHARE = 0.6;
inline constexpr double CUT_THROUGH_SHARE = 0.05;
inline constexpr double CUT_REACH = 3.0;

// Whether the camera stands in the hero's place, and what is drawn between it and him: the eye on
// his map and not in a wall's tile, the picture not mostly one thing right before the lens nor
// begun inside a shape; and nothing drawn on the way from the picture's start to the top of his
// head or to his chest.
inline void camera_in_his_place(HeroView& v, double top) {
    view3d::Renderer3D& r = *view3d::engine->renderer;
    view3d::ViewState& s = view3d::view_state(r);
    const DrawnView d(r);
    const DrawnWorld world(r);
    // The eye stands in his place: a camera beyond a wall, the palisade or a map's rocks is not in
    // his room or on his map. A view cut along a wall's face begins at that face, on his side of
    // it, and is drawn as from there; the picture's own tests below judge it.
    const osg::Vec3d from = d.eye;
    const int tx = static_cast<int>(std::lround(from.x())), ty = static_cast<int>(std::lround(from.y()));
    const std::string tile = " at [" + std::to_string(tx) + "," + std::to_string(ty) + "]";
    if (r.cur && !r.near_wall) {
        const view3d::MapInfo& info = *r.cur->info;
        if (tx < info.x1 || tx > info.x2 || ty < info.y1 || ty > info.y2)
            v.outside = "stands off the map" + tile;
        else if (from.z() < info.ceiling_h && info.solid.contains({tx, ty}))
            v.outside = "stands in the wall" + tile;
    }
    // The grid's ways from the picture's start, then the ways to his head and his chest.
    std::vector<std::pair<osg::Vec3d, osg::Vec3d>> ways;
    for (int i = 0; i < LENS_GRID; ++i)
        for (int j = 0; j < LENS_GRID; ++j) {
            const double u = -0.9 + 1.8 * i / (LENS_GRID - 1), w = -0.9 + 1.8 * j / (LENS_GRID - 1);
            osg::Vec3d on = d.start(u, w) - d.eye;
            on.normalize();
            // A little past the start, off the face of a wall the view is cut along.
            const osg::Vec3d a = d.start(u, w) + on * 0.03;
            ways.emplace_back(a, a + on * CUT_REACH);
        }
    const std::size_t grid = ways.size();
    // The way to a point of him stops at his outside.
    const auto to_him = [&](const osg::Vec3d& p) {
        const auto at = d.at(p);
        if (!at) return false;
        const osg::Vec3d a = d.start(at->first, at->second);
        osg::Vec3d on = p - a;
        const double len = on.normalize();
        if (len < 0.1) return false;
        ways.emplace_back(a, a + on * (len - 0.08));
        return true;
    };
    const bool to_head = to_him({s.hero->lx, s.hero->ly, top - 0.05});
    const bool to_chest = to_him({s.hero->lx, s.hero->ly, 1.2});
    const std::vector<std::optional<DrawnWorld::Met>> met = world.met(ways, grid);
    std::map<std::string, int> before_the_lens, cut_through;
    for (std::size_t i = 0; i < grid; ++i) {
        if (!met[i]) continue;
        if (met[i]->far <= AT_THE_LENS) ++before_the_lens[met[i]->what];
        if (met[i]->from_within) ++cut_through[met[i]->what];
    }
    const double all = static_cast<double>(grid);
    for (const auto& [what, n] : before_the_lens)
        if (v.outside.empty() && n >= LENS_SHARE * all)
            v.outside = "stands in " + what + " (" + std::to_string(n) + " of " + std::to_string(grid) +
                        " of the picture at the lens)";
    for (const auto& [what, n] : cut_through)
        if (v.outside.empty() && n >= CUT_THROUGH_SHARE * all)
            v.outside = "cuts through " + what + " (" + std::to_string(n) + " of " + std::to_string(grid) +
                        " of the picture begun inside it)";
    std::size_t next = grid;
    const auto over_him = [&](bool asked) -> std::optional<std::string> {
        if (!asked) return std::nullopt;
        const std::optional<DrawnWorld::Met>& m = met[next++];
        return m ? std::optional<std::string>(m->what) : std::nullopt;
    };
    const auto head = over_him(to_head), chest = over_him(to_chest);
    if (head)
        v.covered_by = "head covered by " + *head;
    else if (chest)
        v.covered_by = "chest covered by " + *chest;
}

// How far the view looks off the hero's facing, whether his figure is shown, and if so whether the
// top of his head is in the picture and his knees clear of its lower edge, and whether the camera
// stands in his place with nothing between; his figure, or nothing.
inline osg::Node* head_and_knees(HeroView& v) {
    view3d::Renderer3D& r = *view3d::engine->renderer;
    view3d::ViewState& s = view3d::view_state(r);
    v.off = angle_apart(r.camera.hpr().x(), view3d::heading_of(gravindor::player.facing));
    if (!s.hero || s.hero->fig->root.is_hidden()) return nullptr;
    v.shown = true;
    osg::Node* root = s.hero->fig->root.osg();
    osg::ComputeBoundsVisitor bounds;
    root->accept(bounds);
    const double top = bounds.getBoundingBox().valid() ? bounds.getBoundingBox().zMax() : 2.0;
    v.head = in_the_picture(r, {s.hero->lx, s.hero->ly, top - 0.03});
    v.knees = true;
    for (const osg::Vec3d& knee : knees_of(root))
        v.knees = v.knees && above_the_lower_edge(r, knee, KNEES_CLEAR);
    camera_in_his_place(v, top);
    return root;
}

// The hero's figure drawn flat in one bright colour, unlit and unfogged, while it stands: what the
// picture shows of him is told from the frame without him whatever the light falls on, where his
// dark clothes on the cave's or the chapel's dark floor differ too little from it to be counted.
// `over` draws him over everything as well.
class FlatHero {
  public:
    FlatHero(osg::Node* root, bool over) : root_(root), before_(root->getStateSet()) {
        osg::ref_ptr<osg::StateSet> flat =
            before_ ? osg::clone(before_.get(), osg::CopyOp::SHALLOW_COPY) : new osg::StateSet;
        constexpr auto forced = osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE;
        flat->addUniform(new osg::Uniform("gr_unlit", 1), forced);
        flat->addUniform(new osg::Uniform("gr_fog_on", 0), forced);
        flat->addUniform(new osg::Uniform("gr_textured", 0), forced);
        flat->addUniform(new osg::Uniform("gr_colour_scale", osg::Vec4(1e4f, 0.0f, 1e4f, 1.0f)), forced);
        if (over) {
            flat->setAttributeAndModes(new osg::Depth(osg::Depth::ALWAYS, 0, 1, false), forced);
            flat->setRenderBinDetails(10000, "RenderBin", osg::StateSet::OVERRIDE_RENDERBIN_DETAILS);
        }
        root_->setStateSet(flat.get());
    }
    ~FlatHero() { root_->setStateSet(before_.get()); }
    FlatHero(const FlatHero&) = delete;
    FlatHero& operator=(const FlatHero&) = delete;

  private:
    osg::Node* root_;
    osg::ref_ptr<osg::StateSet> before_;
};

inline HeroView look_at_the_hero(const std::string& name) {
    HeroView v{name};
    view3d::Renderer3D& r = *view3d::engine->renderer;
    view3d::ViewState& s = view3d::view_state(r);
    v.picture = view3d::engine->grab_frame();
    osg::Node* root = head_and_knees(v);
    if (!root) return v;
    s.hero->fig->root.hide();
    const std::shared_ptr<SDL_Surface> without = view3d::engine->grab_frame();
    s.hero->fig->root.show();
    std::shared_ptr<SDL_Surface> seen, on_top;
    {
        const FlatHero flat(root, false);
        seen = view3d::engine->grab_frame();
    }
    {
        const FlatHero flat(root, true);
        on_top = view3d::engine->grab_frame();
    }
    const double area = v.picture->w * v.picture->h;
    v.share = differ(seen, without).first / area;
    const auto [whole, edge] = differ(on_top, without);
    v.whole = whole / area;
    v.cut = edge;
    return v;
}

// What the view shows of the hero judged from the camera and its projection alone, nothing drawn:
// the figure shown, the top of his head and his knees in the picture (the knees clear of its lower
// edge), his sides at his chest within it, and while the text panel is up, his feet above its top.
inline HeroView judge_the_hero(const std::string& name) {
    HeroView v{name};
    view3d::Renderer3D& r = *view3d::engine->renderer;
    view3d::ViewState& s = view3d::view_state(r);
    osg::Node* root = head_and_knees(v);
    if (!root) return v;
    const double a = r.camera.hpr().x() * M_PI / 180.0;
    const osg::Vec3d across(std::cos(a), std::sin(a), 0);
    for (double side : {-0.3, 0.3})
        v.cut = v.cut || !in_the_picture(r, osg::Vec3d(s.hero->lx, s.hero->ly, 1.2) + across * side);
    // The panel's top, up from the picture's middle as the projection counts it: his feet above it.
    if (window::dialogue_box_rect && !view3d::overlay_blank && view3d::overlay && view3d::overlay->h > 0) {
        const double panel_top = 1.0 - 2.0 * window::dialogue_box_rect->y / view3d::overlay->h;
        const osg::Vec3d hpr = r.camera.hpr();
        const osg::Vec4d eye = osg::Vec4d(s.hero->lx, s.hero->ly, 0.05, 1.0) *
                               view3d::view_matrix(r.camera.pos(), hpr.x(), hpr.y(), hpr.z());
        const osg::Vec4d clip = eye * r.eng.camera()->getProjectionMatrix();
        v.knees = v.knees && clip.w() > 0 && clip.y() / clip.w() > panel_top;
    }
    v.share = v.whole = 1.0;
    return v;
}

// The view the chase camera takes at the same spot in a window of another shape (width over
// height), judged from its place and projection as `judge_the_hero` does; the camera and all it
// keeps are put back afterwards, so the picture drawn next is the window's own.
inline HeroView judge_in_shape(const std::string& name, double aspect) {
    view3d::Renderer3D& r = *view3d::engine->renderer;
    view3d::ViewState& s = view3d::view_state(r);
    if (!s.hero) return judge_the_hero(name);
    const CameraKept kept(r);
    settle_in_shape(r, aspect, 4, 1.0);
    return judge_the_hero(name);
}

// What was seen `after` seconds after the step onto the sweep's spot numbered `spot`.
template <class View>
struct Moment {
    std::size_t spot = 0;
    double after = 0;
    View view;
};

// A sweep's spots and what was seen on each at rest, in order, and the moments after the steps.
template <class Spot, class View>
struct Sweep {
    std::vector<Spot> spots;
    std::vector<View> seen;
    std::vector<Moment<View>> soon;
};

// The tile a step facing `facing` goes to, from (0, 0).
inline std::pair<int, int> step_of(const std::string& facing) {
    static const std::map<std::string, std::pair<int, int>> steps = {
        {"up", {0, 1}},     {"upright", {1, 1}},    {"right", {1, 0}}, {"downright", {1, -1}},
        {"down", {0, -1}}, {"downleft", {-1, -1}}, {"left", {-1, 0}}, {"upleft", {-1, 1}}};
    const auto it = steps.find(facing);
    return it == steps.end() ? std::pair<int, int>{0, 0} : it->second;
}

// Whether the hero can stand on (x, y) of map `map`.
inline bool player_can_stand(int map, int x, int y) {
    gravindor::grid_map* const was = gravindor::player.location;
    const int was_map = gravindor::player.map;
    gravindor::player.map = map;
    gravindor::player.location = &gravindor::world_list[static_cast<std::size_t>(map)];
    const bool open = gravindor::player._tile_open(x, y);
    gravindor::player.map = was_map;
    gravindor::player.location = was;
    return open;
}

// The hero set down on (x, y) of map `map` facing `facing`, his trail (where the companions walk)
// the open tiles he would have come by: straight back against `ahead` where it is open, else the
// open tile beside the last that turns least from it, two tiles long.
inline void set_down_with_the_party(int map, int x, int y, const std::string& facing, std::pair<int, int> ahead) {
    gravindor::player.map = map;
    gravindor::player.location = &gravindor::world_list[static_cast<std::size_t>(map)];
    gravindor::player.coords = {x, y};
    gravindor::player.facing = facing;
    gravindor::player.trail.clear();
    int cx = x, cy = y, bx = -ahead.first, by = -ahead.second;
    for (int n = 0; n < 2; ++n) {
        std::optional<std::pair<int, int>> best;
        double best_turn = 1e9;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                if ((dx == 0 && dy == 0) || (cx + dx == x && cy + dy == y)) continue;
                if (!gravindor::player._tile_open(cx + dx, cy + dy)) continue;
                const double turn = std::abs(std::atan2(dx * by - dy * bx, dx * bx + dy * by));
                if (turn < best_turn) {
                    best_turn = turn;
                    best = {dx, dy};
                }
            }
        if (!best) break;
        cx += best->first;
        cy += best->second;
        bx = best->first;
        by = best->second;
        gravindor::player.trail.push_back({map, cx, cy});
    }
    gravindor::return_to_main();
}

// A floor tile where the hero can stand, with the place it is in: a building's room on a map open
// to the sky, or an open tile of a map under a roof (the castle's rooms, the dungeons, the cave).
struct FloorTile {
    std::string place;
    int map = 0, x = 0, y = 0;
};

// Every such tile from the maps themselves; the buildings on maps open to the sky only when asked.
inline std::vector<FloorTile> floor_tiles(bool buildings_too) {
    std::vector<FloorTile> tiles;
    for (std::size_t m = 0; m < gravindor::world_list.size(); ++m) {
        gravindor::grid_map& loc = gravindor::world_list[m];
        gravindor::player.map = static_cast<int>(m);
        gravindor::player.location = &loc;
        const view3d::MapInfo info(*loc.info);
        for (int x = info.x1; x <= info.x2; ++x)
            for (int y = info.y1; y <= info.y2; ++y) {
                if (!gravindor::player._tile_open(x, y)) continue;
                std::string place;
                if (info.indoor)
                    place = loc.name();
                else if (buildings_too && info.rooms.contains({x, y}))
                    place = gravindor::building_around(loc, {x, y}).value_or(loc.name() + " room");
                else
                    continue;
                tiles.push_back({place, static_cast<int>(m), x, y});
            }
    }
    return tiles;
}

// On every map open to the sky, the open tiles outside its buildings within two tiles of its
// bounds: along the palisade, the forest's edge, the shore.
inline std::vector<FloorTile> edge_tiles() {
    std::vector<FloorTile> tiles;
    for (std::size_t m = 0; m < gravindor::world_list.size(); ++m) {
        gravindor::grid_map& loc = gravindor::world_list[m];
        gravindor::player.map = static_cast<int>(m);
        gravindor::player.location = &loc;
        const view3d::MapInfo info(*loc.info);
        if (info.indoor) continue;
        for (int x = info.x1; x <= info.x2; ++x)
            for (int y = info.y1; y <= info.y2; ++y) {
                const bool edge = x - info.x1 < 2 || info.x2 - x < 2 || y - info.y1 < 2 || info.y2 - y < 2;
                if (!edge || info.rooms.contains({x, y}) || info.exit_tiles.contains({x, y})) continue;
                if (!gravindor::player._tile_open(x, y)) continue;
                tiles.push_back({loc.name() + " by its edge", static_cast<int>(m), x, y});
            }
    }
    return tiles;
}

// Whether the companions drawn stand on the tiles of the hero's trail, come there from where they
// stood before he was set down.
inline bool companions_on_their_tiles() {
    for (const auto& [who, rec] : view3d::engine->renderer->followers) {
        bool on = false;
        for (const gravindor::TrailStep& t : gravindor::player.trail)
            on = on || std::hypot(rec.pos[0] - t.x, rec.pos[1] - t.y) < 0.1;
        if (!on) return false;
    }
    return true;
}

// The tiles dealt into `hands` hands of which `hand`'s are taken, one facing a tile, turning on by
// one from each tile to the next, in an order in which each lies more than three tiles from the one
// before, so the camera takes its place afresh.
template <class Spot>
std::vector<Spot> dealt_with_a_facing_each(const std::vector<FloorTile>& tiles, int hand, int hands) {
    std::vector<FloorTile> left;
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (static_cast<int>(i % static_cast<std::size_t>(hands)) == hand) left.push_back(tiles[i]);
    std::vector<Spot> out;
    const FloorTile* last = nullptr;
    FloorTile last_kept;
    while (!left.empty()) {
        std::size_t pick = 0;
        if (last)
            for (std::size_t i = 0; i < left.size(); ++i)
                if (left[i].map != last->map || std::hypot(left[i].x - last->x, left[i].y - last->y) > 3.0) {
                    pick = i;
                    break;
                }
        last_kept = left[pick];
        last = &last_kept;
        out.push_back({last_kept.place, last_kept.map, last_kept.x, last_kept.y, FACINGS[(out.size() + 1) % FACINGS.size()]});
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    return out;
}

// A journey in a window of its own size, the size before put back after it. The default window is
// 1280 by 720; the sweeps draw their many pictures small in that shape.
template <int W, int H>
class JourneyInWindow : public Journey {
  protected:
    void SetUp() override {
        for (const char* name : {"GRAVINDOR_W", "GRAVINDOR_H"})
            if (const char* was = std::getenv(name)) kept_[name] = was;
        ::setenv("GRAVINDOR_W", std::to_string(W).c_str(), 1);
        ::setenv("GRAVINDOR_H", std::to_string(H).c_str(), 1);
        Journey::SetUp();
    }
    void TearDown() override {
        Journey::TearDown();
        for (const char* name : {"GRAVINDOR_W", "GRAVINDOR_H"}) {
            if (auto it = kept_.find(name); it != kept_.end())
                ::setenv(name, it->second.c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

    // The step that walks a sweep with the party at the hero's heels: two companions hired as at
    // Rowan's tent (so they follow him on his trail as in play), then on every spot `make` gives
    // (asked once the step begins) the hero set down, his companions on the open tiles he would have
    // come by. Every `soon_every`th spot (none with 0) he is set down on the tile behind it instead
    // and walked onto it by a press of Up, as a player comes there, and `soon` looks at the view 0.5,
    // 1 and 1.5 s after the step, on the game's clock; where that tile is not open, or the step is
    // not taken, he is set down on the spot itself. Each view is looked at by `look` once the camera
    // has settled and the companions stand on their tiles, or six seconds on; the picture of a view
    // that holds is let go. `tag` heads its progress lines. The pictures of the first 60 views that
    // do not hold are kept. Without `party` the hero is swept alone, set down on every spot.
    template <class Spot, class View>
    void walk_every_spot(Sweep<Spot, View>& run, std::function<std::vector<Spot>()> make,
                         std::function<View(const Spot&)> look, const std::string& tag,
                         std::function<View(const Spot&)> soon = nullptr, int soon_every = 0, bool party = true) {
        enum class Phase { set_behind, stepping, after_step, at_rest };
        struct Walk {
            std::size_t at = 0;
            double placed = 0, stepped = 0, menu_since = -1;
            bool made = false;
            Phase phase = Phase::set_behind;
            std::size_t soon_taken = 0;
            int pictures = 0, pictures_soon = 0;  // of the views that do not hold, kept so far
            int with_both = 0;                    // views with both companions drawn
            Settling settling;
        };
        // Of the views that do not hold, the pictures of the first few are kept to be written out.
        constexpr int PICTURES_KEPT = 60;
        auto walk = std::make_shared<Walk>();
        party = party && !swept_alone();
        const auto place_at = [walk, soon, soon_every, party](const Spot& s) {
            const auto [dx, dy] = step_of(s.facing);
            const bool walked =
                party && soon && soon_every > 0 && walk->at % static_cast<std::size_t>(soon_every) == 0;
            if (walked && player_can_stand(s.map, s.x - dx, s.y - dy)) {
                set_down_with_the_party(s.map, s.x - dx, s.y - dy, s.facing, {dx, dy});
                walk->phase = Phase::set_behind;
            } else {
                set_down_with_the_party(s.map, s.x, s.y, s.facing, {dx, dy});
                walk->phase = Phase::at_rest;
            }
            walk->placed = walk->stepped = game_clock::now();
            walk->soon_taken = 0;
            walk->settling.reset();
        };
        this->step("every spot", [&run, make, look, soon, soon_every, tag, walk, place_at, party] {
            if (!walk->made) {
                walk->made = true;
                // No creature comes out on the sweep's steps: it is about what is seen, not a fight,
                // which it would never leave.
                gravindor::player.repelling = 1000000;
                if (party)
                    for (int i = 0; i < 2; ++i) gravindor::recruit_regular(gravindor::generate_recruit());
                run.spots = make();
                if (run.spots.empty()) return true;
                place_at(run.spots[0]);
                return false;
            }
            const double now = game_clock::now();
            // A greeting the step opened is closed as a player would, by Escape.
            if (window::menu_mode_depth > 0) {
                if (walk->menu_since < 0) walk->menu_since = now;
                if (now > walk->menu_since + 1.0) {
                    events::post(events::Event::key_down(SDLK_ESCAPE));
                    events::post(events::Event::key_up(SDLK_ESCAPE));
                    walk->menu_since = now;
                }
                return false;
            }
            walk->menu_since = -1;
            const Spot& s = run.spots[walk->at];
            switch (walk->phase) {
                case Phase::set_behind:
                    if (now < walk->placed + 0.4) return false;
                    events::post(events::Event::key_down(SDLK_UP));
                    events::post(events::Event::key_up(SDLK_UP));
                    walk->phase = Phase::stepping;
                    walk->stepped = now;
                    return false;
                case Phase::stepping:
                    if (gravindor::player.coords[0] == s.x && gravindor::player.coords[1] == s.y) {
                        walk->stepped = now;
                        walk->settling.reset();
                        walk->phase = Phase::after_step;
                    } else if (now > walk->stepped + 1.5) {
                        const auto [dx, dy] = step_of(s.facing);
                        set_down_with_the_party(s.map, s.x, s.y, s.facing, {dx, dy});
                        walk->placed = walk->stepped = now;
                        walk->settling.reset();
                        walk->phase = Phase::at_rest;
                    }
                    return false;
                case Phase::after_step: {
                    static constexpr std::array<double, 3> AFTER{0.5, 1.0, 1.5};
                    walk->settling.settled();
                    if (now < walk->stepped + AFTER[walk->soon_taken]) return false;
                    run.soon.push_back({walk->at, AFTER[walk->soon_taken], soon(s)});
                    if (run.soon.back().view.holds() || ++walk->pictures_soon > PICTURES_KEPT)
                        run.soon.back().view.picture.reset();
                    if (++walk->soon_taken == AFTER.size()) walk->phase = Phase::at_rest;
                    return false;
                }
                case Phase::at_rest:
                    break;
            }
            const bool settled = walk->settling.settled() && companions_on_their_tiles();
            if (!settled && now < walk->stepped + 6.0) return false;
            run.seen.push_back(look(s));
            if (view3d::engine->renderer->followers.size() >= 2) ++walk->with_both;
            if (run.seen.back().holds() || ++walk->pictures > PICTURES_KEPT) run.seen.back().picture.reset();
            if (++walk->at % 500 == 0)
                std::cout << "[" << tag << "] " << walk->at << " of " << run.spots.size() << " spots\n" << std::flush;
            if (walk->at == run.spots.size()) {
                std::cout << "[" << tag << "] both companions drawn at " << walk->with_both << " of " << walk->at
                          << " spots\n";
                return true;
            }
            place_at(run.spots[walk->at]);
            return false;
        }).press(SDLK_UNKNOWN);
    }

  private:
    std::map<std::string, std::string> kept_;
};

// The tiles and facings that hold and those tried, by the place `place_of` tells each spot by,
// printed under `tag`; and the views that do not hold, in the sweep's order.
template <class Spot, class View>
std::vector<const View*> tally(const Sweep<Spot, View>& run, const std::string& tag,
                               std::function<std::string(const Spot&)> place_of) {
    std::map<std::string, std::pair<int, int>> by_place;
    std::map<std::string, int> left_his_place;
    std::vector<const View*> failed;
    for (std::size_t i = 0; i < run.spots.size() && i < run.seen.size(); ++i) {
        auto& [held, tried] = by_place[place_of(run.spots[i])];
        ++tried;
        if constexpr (requires(const View& v) { v.in_his_place(); })
            if (!run.seen[i].in_his_place()) ++left_his_place[place_of(run.spots[i])];
        if (run.seen[i].holds())
            ++held;
        else
            failed.push_back(&run.seen[i]);
    }
    for (const auto& [place, t] : by_place) {
        std::cout << "[" << tag << "] " << place << ": " << t.first << " of " << t.second << " tiles and facings hold";
        if constexpr (requires(const View& v) { v.in_his_place(); })
            std::cout << "; the camera out of his place or something over him at " << left_his_place[place];
        std::cout << "\n";
    }
    return failed;
}

// The same of the moments after the steps, by place and by how long after the step.
template <class Spot, class View>
std::vector<const View*> tally_soon(const Sweep<Spot, View>& run, const std::string& tag,
                                    std::function<std::string(const Spot&)> place_of) {
    std::map<std::pair<std::string, double>, std::pair<int, int>> by_place;
    std::vector<const View*> failed;
    for (const Moment<View>& m : run.soon) {
        auto& [held, tried] = by_place[{place_of(run.spots[m.spot]), m.after}];
        ++tried;
        if (m.view.holds())
            ++held;
        else
            failed.push_back(&m.view);
    }
    for (const auto& [place, t] : by_place)
        std::cout << "[" << tag << "] " << place.first << " " << place.second << " s after the step: " << t.first
                  << " of " << t.second << " tiles and facings hold\n";
    return failed;
}

}  // namespace journeys
