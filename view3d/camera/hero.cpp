// The hero's figure in the third-person view, the view state and what the probe and the reports
// read of the renderer, and those drawn in the way between the camera and the hero.
#include "view3d/camera/chase.h"

#include <osg/ComputeBoundsVisitor>
#include <osg/StateSet>

#include "figures/avatar_figure.h"
#include "figures/avatar_figure_node.h"
#include "party/gear_look.h"
#include "holiday/holiday.h"

namespace view3d::chase_detail {

namespace {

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

}  // namespace

// Where the soles of his feet stand as his figure is drawn this frame (posed before the camera is
// placed), each the middle of its foot's lowest face, none below the ground; none where his figure
// is not drawn. Mid-stride the foot planted behind him stands half a pace off his middle.
std::vector<osg::Vec3d> soles_as_drawn(Renderer3D& r) {
    struct Feet : osg::NodeVisitor {
        Feet() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        std::vector<osg::Vec3d> at;
        void apply(osg::Transform& n) override {
            if (n.getName().rfind("foot_", 0) != 0) return traverse(n);
            osg::NodePath path = getNodePath();
            path.pop_back();
            osg::Matrix above = osg::computeLocalToWorld(path);
            osg::ComputeBoundsVisitor bounds;
            bounds.pushMatrix(above);
            n.accept(bounds);
            if (const osg::BoundingBox& b = bounds.getBoundingBox(); b.valid())
                at.push_back({b.center().x(), b.center().y(), std::max(0.0f, b.zMin())});
        }
    } feet;
    const ViewState& s = view_state(r);
    if (!s.hero || !s.hero->fig || s.hero->fig->root.is_hidden()) return {};
    s.hero->fig->root.osg()->accept(feet);
    return feet.at;
}

// Companions and townspeople near the line from the camera to the hero are left out or drawn
// see-through, as `in_the_way` says, and one the camera stands in is not drawn. A companion is
// never drawn see-through: walking in file at the hero's heels, the camera looking down past him,
// drawn faint he would still cover the hero's legs, so one in the way is left out. So is a thing
// standing before him that the near plane cannot cut away (`before_him`; `view` is the way the
// camera looks, none from his own eyes). The camera never moves for them.
void clear_the_line(Renderer3D& r, const osg::Vec3d& cam, double hx, double hy,
                    const std::optional<osg::Vec3d>& view) {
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

}  // namespace view3d::chase_detail

namespace view3d {

namespace {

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

}  // namespace

ViewState& view_state(Renderer3D& r) {
    if (!r.view_parts) {
        r.view_parts = std::make_shared<ViewState>();
        r.view_parts->terrain.game = game_map_game();
    }
    return *r.view_parts;
}

const ViewWorld& view_world(Renderer3D& r) {
    using namespace chase_detail;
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
    using namespace chase_detail;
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

}  // namespace view3d
