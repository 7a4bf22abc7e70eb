// The chase camera's judge of the scene as it is drawn (the map's walls and scenery, the props, the
// people) rather than the map's model of it. Lines from the lens to the hero's head, chest, hips,
// knees and feet are cast through the drawn scene; what the picture shows on them short of him is
// cut away by the near plane, or the place fails. The search asks it of the places it would take
// (`judge_drawn`), and the last stage of every frame of the place the stages came to, eased or not
// (`judge_as_drawn`), which takes the place its way eases to where its own fails.
#include "view3d/camera/chase.h"

#include <osgUtil/LineSegmentIntersector>

#include "view3d/scene_cast.h"

namespace view3d::chase_detail {

namespace {

// The heights on his figure the lines are cast to: the top of his head, his chest, his hips, his
// knees and his feet.
constexpr std::array<double, 5> LINES_TO{HERO_TOP - 0.1, 1.3, PERSON_HIPS, HERO_KNEES, 0.1};
// What is drawn within this of a line's end is his own figure, or the ground under his feet.
constexpr double HIS_OWN = 0.35;
// How far behind his middle his back stands: the near plane stays short of it.
constexpr double HIS_BACK = 0.3;
// Past what a line meets, the near plane is moved this much further.
constexpr double PAST = 0.05;

// Whether the view from `eye` with the near plane at `near` along `view` (and cut along `wall`)
// leaves out the thing set in a wall, as the renderer leaves it out when it places the view.
bool cut_with_its_wall(const OnWall& w, const osg::Vec3d& eye, const osg::Vec3d& view, double near,
                       const std::optional<osg::Vec4d>& wall) {
    if (!w.in_wall || w.parts.empty()) return false;
    const osg::Vec3d& p = *w.in_wall;
    return (w.face && *w.face * osg::Vec4d(eye, 1.0) < 0) || (p - eye) * view < near ||
           (wall && *wall * osg::Vec4d(p, 1.0) < 0);
}

// Whether the shape a line meets is drawn from both sides: unless the state nearest it that sets
// the culling of faces turned away has it on, they are drawn.
bool drawn_both_sides(const osgUtil::LineSegmentIntersector::Intersection& hit) {
    const auto culls = [](const osg::StateSet* ss) -> std::optional<bool> {
        if (!ss) return std::nullopt;
        const osg::StateAttribute::GLModeValue v = ss->getMode(GL_CULL_FACE);
        if (v == osg::StateAttribute::INHERIT) return std::nullopt;
        return (v & osg::StateAttribute::ON) != 0;
    };
    if (hit.drawable)
        if (const std::optional<bool> c = culls(hit.drawable->getStateSet())) return !*c;
    for (auto n = hit.nodePath.rbegin(); n != hit.nodePath.rend(); ++n)
        if (const std::optional<bool> c = culls((*n)->getStateSet())) return !*c;
    return true;
}

// Whether what draws the shape a line meets blends it over what stands behind it (a flame's glow).
bool see_through(const osgUtil::LineSegmentIntersector::Intersection& hit) {
    const auto blends = [](const osg::StateSet* ss) { return ss && (ss->getMode(GL_BLEND) & osg::StateAttribute::ON); };
    if (hit.drawable && blends(hit.drawable->getStateSet())) return true;
    return std::any_of(hit.nodePath.begin(), hit.nodePath.end(),
                       [&](const osg::Node* n) { return blends(n->getStateSet()); });
}

}  // namespace

// The near plane, from the shot's own on, past all that the picture would show on the lines to him;
// none where that plane would cut into him, open the ground at the picture's lower edge or begin the
// view outside his room.
std::optional<double> Chase::cut_as_drawn(const Shot& at, double wide, const std::optional<osg::Vec4d>& wall) const {
    if (!r.cur || !r.cur->info || r.scene3d.is_empty() || !view_state(r).hero) return at.near.near;
    const MapRecord& m = *r.cur;
    const SetInWalls& in_walls = set_in_walls(m);
    const osg::Vec3d& eye = at.eye;
    const osg::Vec3d view = view_vec(at.heading, at.pitch);
    // Whether the picture shows what the line meets at `hit`, with the near plane at `near`.
    const auto shown = [&](const osgUtil::LineSegmentIntersector::Intersection& hit, double near) {
        // A glow is drawn see-through over what stands behind it.
        if (see_through(hit)) return false;
        const osg::Vec3d p = hit.getWorldIntersectPoint();
        if ((p - eye) * view < near) return false;
        if (wall && *wall * osg::Vec4d(p, 1.0) < 0) return false;
        for (const osg::Node* n : hit.nodePath) {
            // The companions in the way are cut away or left out of the picture (`clear_the_line`).
            if (std::any_of(r.followers.begin(), r.followers.end(),
                            [n](const auto& f) { return f.second.node.osg() == n; }))
                return false;
            if (const auto it = in_walls.part.find(n); it != in_walls.part.end())
                return !cut_with_its_wall(m.on_walls[it->second], eye, view, near, wall);
            if (const auto it = in_walls.run.find(n); it != in_walls.run.end()) {
                const std::vector<std::size_t>& members = m.window_runs[it->second].members;
                return std::none_of(members.begin(), members.end(), [&](std::size_t i) {
                    return cut_with_its_wall(m.on_walls[i], eye, view, near, wall);
                });
            }
        }
        return true;
    };
    double need = at.near.near, front = 1e9;
    for (const double z : LINES_TO) {
        const osg::Vec3d to = osg::Vec3d(hx, hy, z) - eye;
        const double len = to.length();
        front = std::min(front, to * view - HIS_BACK);
        if (len <= HIS_OWN + PAST) continue;
        const osg::ref_ptr<osgUtil::LineSegmentIntersector> cast =
            cast_through_scene(r, eye, eye + to * ((len - HIS_OWN) / len));
        // Past the last face the picture shows on the line: one turned toward the lens, or any face of
        // a shape drawn from both sides (the things' shapes, where the map's walls and ground cull).
        for (const osgUtil::LineSegmentIntersector::Intersection& hit : cast->getIntersections())
            if ((hit.getWorldIntersectNormal() * to < 0 || drawn_both_sides(hit)) && shown(hit, at.near.near))
                need = std::max(need, (hit.getWorldIntersectPoint() - eye) * view + PAST);
    }
    if (need <= at.near.near) return at.near.near;
    const double down = (-at.pitch + wide / 2) * deg;
    const double ground = down > 0.01 && eye.z() > 0 ? eye.z() / std::sin(down) * std::cos(wide / 2 * deg) - 0.05 : 1e9;
    if (need > front || need > ground) return std::nullopt;
    if (his_room && !near_in_room(*his_room, eye, at.heading, at.pitch, need, wide, view_aspect(r))) return std::nullopt;
    return need;
}

// A place of the search judged as drawn too: where the map's model leaves nothing between the lens
// and him but the drawn scene does, and no cut takes it away, something is between.
void Chase::judge_drawn(const osg::Vec3d& eye, double heading, Judged& j) const {
    if (!j.v.nothing_between) return;
    Shot at;
    at.eye = eye;
    at.heading = heading;
    at.pitch = j.tilt;
    at.near.near = j.wall ? NEAR_PLANE : j.n.value_or(NEAR_PLANE);
    if (!cut_as_drawn(at, j.fovy > 0 ? j.fovy : fovy, j.wall)) j.v.nothing_between = false;
}

// The place the stages came to, judged as drawn: cut past what the picture would show between the
// lens and him; where no cut can take it away, the place the way round him eases to, judged so too,
// is taken at once. Standing still, the camera is judged once: the search's own key and the shot
// hold all the lines read.
void Chase::judge_as_drawn() {
    if (shot.nearer.value_or(r.chase_d) < CHASE_HIDE && !shot.looking_down) return;  // his figure is left out
    std::vector<double> key = shot.looking_down ? std::vector<double>{} : shot_key();
    if (key.empty() || !c.drawn || c.drawn->key != key)
        c.drawn = ChaseState::DrawnKept{std::move(key), cut_as_drawn(shot, fovy, r.near_wall)};
    ChaseState::DrawnKept& kept = *c.drawn;
    if (kept.near) {
        shot.near.near = *kept.near;
        return;
    }
    // A place of the search's table was judged by its rows, and the way's own place worse; a view
    // tilted stands where the player asked for it.
    if (c.table || r.pitch != 0.0 || (shot.eye - aim.eye).length() < 1e-3 || shot.looking_down) return;
    if (!kept.aim_judged) {
        kept.aim_near = cut_as_drawn(aim, fovy, std::nullopt);
        kept.aim_judged = true;
    }
    if (kept.aim_near) come_to_aim(*kept.aim_near);
}

}  // namespace view3d::chase_detail
