// What is set in a wall (a window's pane and sill, a hanging, a torch) goes with its wall wherever
// the 3D view cuts the wall away. In Emberwick's alley between Odo's and the forge, in the market
// before the shops and talking to Chronicler Wend with the text panel up, every frame from the hero's
// set-down until the view has settled is looked at: whatever the walls hold that the picture draws
// must have its own wall drawn right behind it, as a ray through it from where the picture begins
// finds the drawn scene. The settled view at each place goes to build/pictures/set_in_walls_*.png,
// and the first frame that fails there to set_in_walls_*_failed.png.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/test_window3d --gtest_filter='SetInWalls*'
#include <SDL2/SDL_image.h>

#include <osgUtil/IntersectionVisitor>
#include <osgUtil/LineSegmentIntersector>

#include <iostream>
#include <map>

#include "base/game_clock.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/support/build_dirs.h"
#include "tests/window3d/hero_seen.h"
#include "view3d/built_map.h"
#include "view3d/renderer.h"
#include "window/window.h"

namespace journeys {
namespace set_in_walls {
namespace {

// The face of the wall a thing the walls hold is set on: the plane a x + b y + d = 0 of the face
// next to the box, positive on the open side; read from the map's walls, not from the scenery.
std::optional<osg::Vec4d> face_of(const view3d::MapInfo& info, const view3d::SolidBox& b) {
    const osg::Vec3d c((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2, (b.z0 + b.z1) / 2);
    const auto walled = [&](int x, int y) {
        return info.solid.contains({x, y}) || (info.indoor && !(info.x1 <= x && x <= info.x2 && info.y1 <= y && y <= info.y2));
    };
    std::optional<osg::Vec4d> best;
    double nearest = 0.35;
    for (const auto& [nx, ny] : std::array<std::pair<int, int>, 4>{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}}) {
        const int wx = static_cast<int>(std::lround(c.x() - nx * 0.3)), wy = static_cast<int>(std::lround(c.y() - ny * 0.3));
        if (!walled(wx, wy) || walled(wx + nx, wy + ny)) continue;
        const osg::Vec4d plane(nx, ny, 0, -(nx * wx + ny * wy + 0.5));
        const double off = std::abs(plane * osg::Vec4d(c, 1.0));
        if (off < nearest) nearest = off, best = plane;
    }
    return best;
}

// The faces the drawn scene turns to a way from `a` to `b`, nearest first: where, and which way
// each looks.
struct Face {
    osg::Vec3d at, normal;
};
std::vector<Face> faces_along(view3d::Renderer3D& r, const osg::Vec3d& a, const osg::Vec3d& b) {
    osg::ref_ptr<osgUtil::LineSegmentIntersector> line = new osgUtil::LineSegmentIntersector(a, b);
    osgUtil::IntersectionVisitor visit(line.get());
    visit.setReferenceEyePoint(r.camera.pos());
    visit.setLODSelectionMode(osgUtil::IntersectionVisitor::USE_EYE_POINT_FOR_LOD_LEVEL_SELECTION);
    r.scene3d.osg()->accept(visit);
    std::vector<Face> out;
    for (const osgUtil::LineSegmentIntersector::Intersection& hit : line->getIntersections()) {
        const osg::Vec3d n = hit.getWorldIntersectNormal();
        if (n * (b - a) >= 0) continue;  // seen from behind: not drawn
        out.push_back({hit.getWorldIntersectPoint(), n});
    }
    return out;
}

// Of what the walls hold, the pieces the picture draws with no face of their wall right behind
// them: through the middle of each box it fills and of its sill, the first face drawn is its own,
// and past it no face is drawn on the plane of the wall it is set on before something else.
std::vector<std::string> set_in_nothing() {
    view3d::Renderer3D& r = *view3d::engine->renderer;
    std::vector<std::string> out;
    if (!r.cur || !r.cur->info) return out;
    const DrawnView d(r);
    const DrawnWorld trees(r);  // the map's shapes made quick to search, once
    for (const view3d::OnWall& w : r.cur->on_walls) {
        const std::optional<osg::Vec4d> face = face_of(*r.cur->info, w.box);
        if (!face) continue;
        for (const std::optional<view3d::SolidBox>& b : {std::optional<view3d::SolidBox>(w.box), w.sill}) {
            if (!b) continue;
            const osg::Vec3d c((b->x0 + b->x1) / 2, (b->y0 + b->y1) / 2, (b->z0 + b->z1) / 2);
            const auto at = d.at(c);
            if (!at || std::abs(at->first) >= 1 || std::abs(at->second) >= 1) continue;
            const osg::Vec3d S = d.start(at->first, at->second);
            osg::Vec3d on = c - S;
            if (on * (c - d.eye) <= 0) continue;  // before the picture begins
            on.normalize();
            const std::vector<Face> faces = faces_along(r, S, c + on * 3.0);
            constexpr double PAD = 0.01, ON_THE_FACE = 0.15, SET_ON = 0.12;
            const auto in = [](const view3d::SolidBox& k, const osg::Vec3d& p) {
                return k.x0 - PAD <= p.x() && p.x() <= k.x1 + PAD && k.y0 - PAD <= p.y() && p.y() <= k.y1 + PAD &&
                       k.z0 - PAD <= p.z() && p.z() <= k.z1 + PAD;
            };
            const auto its_own = [&](const osg::Vec3d& p) { return in(w.box, p) || (w.sill && in(*w.sill, p)); };
            if (faces.empty() || !its_own(faces[0].at)) continue;  // hidden behind something, or not drawn
            // Seen from behind the face it is set on, it is seen through its wall.
            const osg::Vec3d out_of_it(face->x(), face->y(), face->z());
            const double eye_off = *face * osg::Vec4d(d.eye, 1.0);
            bool backed = false;
            if (eye_off > 0) {
                // Seen from before it, the way goes on to its wall's plane: where the map has the
                // wall there (not past the wall's end, looked at along it), the first face drawn
                // after what is set on that face (its own, or its neighbour's on the way) lies
                // on the plane, looking the same way.
                const double to_plane = (*face * osg::Vec4d(S, 1.0)) / -(out_of_it * on);
                const osg::Vec3d behind = S + on * to_plane - out_of_it * 0.05;
                const view3d::MapInfo& info = *r.cur->info;
                const int tx = static_cast<int>(std::lround(behind.x())), ty = static_cast<int>(std::lround(behind.y()));
                // Looked at along its wall, a sill is a sliver with its wall's face far on.
                if (out_of_it * on > -0.2 || behind.z() < 0 || behind.z() > info.ceiling_h ||
                    !(info.solid.contains({tx, ty}) || (info.indoor && (tx < info.x1 || tx > info.x2 || ty < info.y1 || ty > info.y2))))
                    continue;
                for (const Face& f : faces) {
                    const double off = *face * osg::Vec4d(f.at, 1.0);
                    if (f.normal * out_of_it > 0.9 && off <= 0.01 && off >= -ON_THE_FACE) {
                        backed = true;
                        break;
                    }
                    if (!its_own(f.at) && (off <= 0.01 || off > SET_ON)) break;
                }
            }
            if (backed) continue;
            out.push_back(w.kind + " at (" + std::to_string(c.x()).substr(0, 5) + ", " + std::to_string(c.y()).substr(0, 5) +
                          ", " + std::to_string(c.z()).substr(0, 4) + ")");
            break;
        }
    }
    return out;
}

// Where the view is looked at: the hero set down on the tile facing that way, and looked at at
// every frame from then until it has settled; with `talk`, Return pressed once it has, and every
// frame looked at while the text panel shows what he is told.
struct Place {
    std::string name;
    int x, y;
    std::string facing;
    bool talk = false;
};

const std::vector<Place>& places() {
    static const std::vector<Place> table = [] {
        std::vector<Place> t;
        // The alley between Odo's Sundries and Bram's forge, each way along it and across.
        for (int y = 14; y <= 17; ++y)
            for (const char* facing : {"up", "down", "left", "right"})
                t.push_back({"alley_" + std::to_string(y) + "_" + facing, 20, y, facing});
        // The market before the shops' doors, facing them.
        t.push_back({"market_before_odos", 16, 13, "up"});
        t.push_back({"market_before_the_forge", 24, 13, "up"});
        t.push_back({"market_before_gretas", 24, 12, "down"});
        // Chronicler Wend, a pace north of Odo's wall, with the panel up.
        t.push_back({"talking_to_wend", 19, 13, "down", true});
        return t;
    }();
    return table;
}

struct Seen {
    int frames = 0, failed = 0;
    std::vector<std::string> first;
    std::shared_ptr<SDL_Surface> picture, settled;
};

template <int W, int H>
class SetInWallsIn : public JourneyInWindow<W, H> {
  protected:
    void look_at_every_place(const std::string& size) {
        this->new_game("aria");
        this->step("in the throne room", [this] { return this->said_since("Throne room", Journey::npos); })
            .after(1.0)
            .press(SDLK_UNKNOWN);
        this->step("no fights", [] {
            no_fights_and_scenes_seen();
            player.time = {12, 0};
            return true;
        }).press(SDLK_UNKNOWN);
        auto seen = std::make_shared<std::map<std::string, Seen>>();
        const auto judge = [seen](const std::string& name) {
            Seen& s = (*seen)[name];
            ++s.frames;
            const std::vector<std::string> bad = set_in_nothing();
            if (bad.empty()) return;
            if (++s.failed == 1) {
                s.first = bad;
                s.picture = view3d::engine->grab_frame();
            }
        };
        for (const Place& p : places()) {
            this->place("at " + p.name, 2, p.x, p.y, p.facing);
            auto since = std::make_shared<double>(-1);
            auto settling = std::make_shared<Settling>();
            this->step("settled at " + p.name, [p, since, settling, judge, seen] {
                if (window::menu_mode_depth > 0) return false;
                const double now = game_clock::now();
                if (*since < 0) {
                    *since = now;
                    settling->reset();
                }
                judge(p.name);
                if (now <= *since + 1.0 || (!settling->settled() && now <= *since + 5.0)) return false;
                (*seen)[p.name].settled = view3d::engine->grab_frame();
                return true;
            }).press(p.talk ? SDLK_RETURN : SDLK_UNKNOWN);
            if (!p.talk) continue;
            auto up = std::make_shared<double>(-1);
            this->step("told at " + p.name, [p, up, judge] {
                const double now = game_clock::now();
                const bool shown = window::dialogue_box_rect && !view3d::overlay_blank;
                if (shown && *up < 0) *up = now;
                if (shown) judge(p.name);
                return *up >= 0 && now > *up + 2.5;
            }).press(SDLK_ESCAPE);
            this->step("done at " + p.name, [] {
                if (window::menu_mode_depth == 0) return true;
                events::post(events::Event::key_down(SDLK_ESCAPE));
                events::post(events::Event::key_up(SDLK_ESCAPE));
                return false;
            }).press(SDLK_UNKNOWN);
        }
        this->keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
        EXPECT_EQ(this->play(60), 0);

        const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
        fs::create_directories(dir);
        for (const Place& p : places()) {
            const Seen& s = (*seen)[p.name];
            SCOPED_TRACE(p.name + " at " + size);
            std::string first;
            for (const std::string& b : s.first) first += " " + b;
            std::cout << "[set in walls] " << p.name << " " << size << ": " << s.failed << " of " << s.frames
                      << " frames draw what a wall holds with no wall behind it" << first << "\n";
            const std::string file = "set_in_walls_" + p.name + "_" + size;
            if (s.settled) IMG_SavePNG(s.settled.get(), (dir / (file + ".png")).c_str());
            if (s.picture) IMG_SavePNG(s.picture.get(), (dir / (file + "_failed.png")).c_str());
            EXPECT_GT(s.frames, 0) << "never looked at";
            EXPECT_EQ(s.failed, 0) << "first:" << first;
        }
    }
};

class SetInWalls942 : public SetInWallsIn<942, 540> {};
class SetInWalls1472 : public SetInWallsIn<1472, 900> {};

TEST_F(SetInWalls942, where_the_view_cuts_a_shop_wall_away_what_the_wall_holds_goes_with_it) {
    look_at_every_place("942x540");
}

TEST_F(SetInWalls1472, where_the_view_cuts_a_shop_wall_away_what_the_wall_holds_goes_with_it) {
    look_at_every_place("1472x900");
}

}  // namespace
}  // namespace set_in_walls
}  // namespace journeys
