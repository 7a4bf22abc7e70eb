// The chase camera's judges: whether a place frames the hero whole, whether he covers the one told
// of straight ahead or a wall stands before that one, whether the view begins in his room, and
// the verdicts of the search's rows.
#include "view3d/camera/chase.h"

namespace view3d::chase_detail {

namespace {

// An opening in a wall that leads into a room on the same map (a tent's doorway), no exit: one
// standing past it is seen through it.
bool doorway(const MapInfo& info, const Tile& t) {
    return info.holes.contains(t) && info.walls.contains(t) && !info.bays.contains(t) && !info.exit_tiles.contains(t) &&
           !barred(info, t);
}

}  // namespace

// The degrees up (+) or down (-) in the picture from the camera at `eye`, looking along `heading`,
// to the top of the hero's head and to his nearer knee, he standing at (hx, hy); with no heading the
// view looks straight at him. Off the picture's middle he stands nearer along the view than he is
// from the camera, and is drawn taller; and looked down on from close by, the knee a stride nearer
// the camera than his middle stands lower in the picture than his middle's knee height (by
// `knee_ahead`). With `head_depth`, the top of his head is its near or far side, whichever stands
// higher in the picture: seen from above, the far side.
std::pair<double, double> hero_span(const osg::Vec3d& eye, double hx, double hy,
                                    std::optional<double> heading,
                                    double knee_ahead, double low, double head_depth) {
    double across = std::hypot(hx - eye.x(), hy - eye.y());
    if (heading) across = osg::Vec3d(hx - eye.x(), hy - eye.y(), 0) * view_vec(*heading, 0);
    across = std::max(0.05, across);
    const double top = std::max(std::atan2(HERO_TOP - eye.z(), std::max(0.05, across - head_depth)),
                                std::atan2(HERO_TOP - eye.z(), across + head_depth));
    return {top / deg, std::atan2(low - eye.z(), std::max(0.05, across - knee_ahead)) / deg};
}

// The lowest of his soles as drawn seen from `eye` looking along `heading`, in degrees up from level,
// reckoned as `hero_span` reckons his middle; `feet` where that is lower.
double lowest_sole(const std::vector<osg::Vec3d>& soles, const osg::Vec3d& eye, double heading, double feet) {
    for (const osg::Vec3d& sole : soles) {
        const osg::Vec3d to(sole.x() - eye.x(), sole.y() - eye.y(), 0);
        const double across = std::max(0.05, to * view_vec(heading, 0));
        feet = std::min(feet, std::atan2(sole.z() - eye.z(), across) / deg);
    }
    return feet;
}

// Whether head and knees both fit in the picture from `eye`, with the margin kept, and the view need
// not tilt down more than FRAME_DOWN to take them in: steeper, it would show the floor round his
// feet and nothing of what is ahead of him.
bool frames_hero(const osg::Vec3d& eye, double hx, double hy, double fovy,
                 std::optional<double> heading, double knee_ahead) {
    const auto [top, knees] = hero_span(eye, hx, hy, heading, knee_ahead);
    return top - knees <= fovy - 2 * FRAME_MARGIN && knees + fovy / 2 - FRAME_MARGIN >= -FRAME_DOWN;
}

// The pitch nearest `want` from which head and knees are both in the picture; their middle where
// they will not both fit.
double framing_pitch(const osg::Vec3d& eye, double hx, double hy, double want, double fovy,
                     std::optional<double> heading, double knee_ahead) {
    const auto [top, knees] = hero_span(eye, hx, hy, heading, knee_ahead);
    const double half = fovy / 2 - FRAME_MARGIN;
    const double low = top - half, high = knees + half;
    if (low > high) return (top + knees) / 2;
    return std::clamp(want, low, high);
}

// Whether the hero at (hx, hy), seen from `eye`, covers one standing at (x, y) behind him: across
// the view they stand within his width and half theirs, and the middle of the one behind (at
// `middle`, a person's or a lower thing's) is not seen over his head.
bool hero_covers(const osg::Vec3d& eye, double hx, double hy, double x, double y, double middle) {
    const double to_hero = std::hypot(hx - eye.x(), hy - eye.y()), to_them = std::hypot(x - eye.x(), y - eye.y());
    const double a_hero = std::atan2(-(hx - eye.x()), hy - eye.y());
    const double a_them = std::atan2(-(x - eye.x()), y - eye.y());
    const double between = std::abs(std::remainder(a_them - a_hero, 2 * M_PI));
    const double over = std::atan2(middle - eye.z(), to_them) - std::atan2(HERO_TOP - eye.z(), to_hero);
    return between < std::atan2(HERO_HALF_WIDTH, to_hero) + 0.5 * std::atan2(HERO_HALF_WIDTH, to_them) && over < 0;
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

// Whether the hero, his width and a margin kept, stands within the picture's width seen from `eye`
// looking along `heading`.
bool across_frames_hero(const osg::Vec3d& eye, double heading, double hx, double hy, double fovy, double aspect) {
    const double half = std::atan(std::tan(fovy / 2 * deg) * aspect) / deg;
    const double to_hero = std::atan2(-(hx - eye.x()), hy - eye.y()) / deg;
    const double off = std::abs(std::remainder(to_hero - heading, 360.0));
    const double width = std::atan2(HERO_HALF_WIDTH + 0.1, std::hypot(hx - eye.x(), hy - eye.y())) / deg;
    return off + width <= half - FRAME_MARGIN / 2;
}
// The hero whole, head to knees, seen from `E` looking along `hd`.
bool Chase::whole(const osg::Vec3d& E, std::optional<double> hd, double wide) const {
    return frames_hero(E, hx, hy, wide, hd, hd ? knee_ahead(E) : 0.0);
}

// A way from which the hero is seen whole from far enough not to hide him.
bool Chase::whole(const ChaseWay& w, double far) const {
    const osg::Vec3d E = eye_at(line(w), far);
    return far >= CHASE_HIDE && whole(E, looking_from(w, E));
}

// The one told of straight ahead covered by the hero from `E`.
bool Chase::subject_hidden(const osg::Vec3d& E) const {
    for (const osg::Vec2d& at : ahead_of_him)
        if (hero_covers(E, hx, hy, at.x(), at.y())) return true;
    return false;
}

// The line from the hero to `E` keeps to his map, short of its edge and the ring on it.
bool Chase::on_the_map(const osg::Vec3d& E) const {
    const double len = std::hypot(E.x() - hx, E.y() - hy);
    for (double u = 0.0; u <= len; u += CHASE_STEP / 4)
        if (room->beyond_the_edge(hx + (E.x() - hx) * u / std::max(len, 1e-9), hy + (E.y() - hy) * u / std::max(len, 1e-9)))
            return false;
    return !room->beyond_the_edge(E.x(), E.y());
}

// The near plane at `n` or nearer keeps the view in his room, if he is in one: the furthest
// that does, none where none does. Out of doors the camera keeps to his map instead.
std::optional<double> Chase::in_place(const std::optional<Room>& here, const osg::Vec3d& E, double hd, double tilt,
                                      double n, double wide) const {
    if (!here) return !room || on_the_map(E) ? std::optional<double>(n) : std::nullopt;
    return room_near(*here, E, hd, tilt, n, wide, view_aspect(r));
}

// Nothing left between the camera on the way and the hero once the near plane has cut, and the
// view still in his room.
bool Chase::nothing_between(const ChaseWay& w) const {
    if (!info) return true;
    const Shot at = on_the_way(w);
    if (!at.near.clear) return false;
    return !his_room || near_in_room(*his_room, at.eye, at.heading, at.pitch, at.near.near, fovy, view_aspect(r));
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

}  // namespace view3d::chase_detail
