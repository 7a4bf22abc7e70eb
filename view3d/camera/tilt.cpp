// The tilt (Page Up, Page Down) as the chase camera turns it: the level view's pitch turned, the
// camera brought in past a wall behind him, and the look down on him from close behind; and the
// bands a tilt is told in.
#include "view3d/camera/chase.h"

namespace view3d::chase_detail {

// The level view's pitch turned by the tilt, short of straight up or down. Turned up, it looks at
// least as far up as the hero's own eyes would: from the chase camera's look down at him, a tap
// alone would leave a wall close ahead filling the picture and the ceiling the words tell above it.
double tilted(double level, double tilt) {
    const double up = tilt > 0 ? std::max(level + tilt, tilt - 2.0) : level + tilt;
    return std::clamp(up, -85.0, 85.0);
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
                      const std::vector<osg::Vec3d>& soles, double& fovy, osg::Vec3d& eye, double& heading,
                      double& pitch) {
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
    // Mid-stride the foot planted behind him stands nearer the camera than his middle, lower in the picture.
    const double feet = lowest_sole(soles, eye, heading, std::atan2(-eye.z(), back) / deg),
                 head = std::atan2(HERO_TOP - eye.z(), back) / deg;
    const double widest = WIDEST_FOVY / 2 - FRAME_MARGIN;
    pitch = std::min(pitch, feet + fovy / 2 - FRAME_MARGIN);
    pitch = std::min({std::max(pitch, head - widest), level - 16.0, feet + widest});
    pitch = std::clamp(pitch, -85.0, 85.0);
    fovy = std::clamp(2 * (std::max(head - pitch, pitch - feet) + FRAME_MARGIN), fovy, WIDEST_FOVY);
    return true;
}

// A tilt (Page Up, Page Down) turns the view from where the camera stands.
void Chase::turn_by_tilt() {
    if (r.pitch > 0.0 && room) tilted_up_past_the_wall();
    if (r.pitch == 0.0) return;
    if (into_from_above) return tilted_down_from_above();
    const double level = shot.pitch;
    shot.pitch = tilted(shot.pitch, r.pitch);
    if (r.pitch < 0.0 && room)
        shot.looking_down =
            look_down_inside(*room, hx, hy, h, top, level, soles, fovy, shot.eye, shot.heading, shot.pitch) ||
            shot.looking_down;
    if (r.pitch < 0.0 && !shot.looking_down) tilted_down_nearer();
    cut_for_the_tilt();
}

// Looking down into his building from over its walls (a tent too small to show him whole from
// behind), from `eye` looking along `heading` with the view `wide` cut along `wall`: the view turned
// down toward `want`, no further than keeps the top of his head in the picture. The camera comes in
// toward the wall and rises, as little as lets the picture's lower edge meet that wall's plane above
// the ground (lower, the view would begin under the floor): the nearest place, the least risen, that
// turns as far as asked, else the one that turns furthest; none where none does.
std::optional<std::pair<osg::Vec3d, double>> Chase::turned_down_from_above(const osg::Vec3d& eye, double heading,
                                                                          double wide, const osg::Vec4d& wall,
                                                                          double want) const {
    constexpr double RISE = 2.4;  // the most the camera rises over where it looked down from
    const double aspect = view_aspect(r);
    const osg::Vec3d ahead = view_vec(heading, 0);
    std::optional<std::pair<osg::Vec3d, double>> best;
    for (double up = 0.0; up <= RISE + 1e-9 && !(best && best->second <= want + 1e-9); up += RISE / 3)
        for (double in = 0.0; side_of(wall, eye + ahead * in) < -0.05; in += CHASE_STEP / 2) {
            const osg::Vec3d E = eye + ahead * in + osg::Vec3d(0, 0, up);
            const double head = hero_span(E, hx, hy, heading, KNEE_AHEAD, 0.0, 0.2).first;
            const double pitch = std::max(want, head + FRAME_MARGIN - wide / 2);
            if (!wall_opens_above(E, heading, pitch, wall, wide, aspect, 0.0)) continue;
            if (!best || pitch < best->second - 1e-9) best = {E, pitch};
            if (pitch <= want + 1e-9) break;
        }
    return best;
}

// A tilt down from the look down into his building turns the view from there.
void Chase::tilted_down_from_above() {
    if (!r.near_wall) return;
    const auto turned = turned_down_from_above(shot.eye, shot.heading, fovy, *r.near_wall, tilted(shot.pitch, r.pitch));
    if (!turned) return;
    shot.eye = turned->first;
    shot.pitch = turned->second;
    shot.nearer = std::hypot(hx - shot.eye.x(), hy - shot.eye.y());
    // Come in close, it looks down on him from over his head: his figure fills no part of the
    // picture and stays in it.
    shot.looking_down = *shot.nearer < CHASE_HIDE;
}

// Tilted up, a camera beyond the wall at his back (in the shop behind him in the street) would show
// that wall's upper part and its windows over the picture: the near plane that cuts the wall away
// before his back cannot reach up its height. It comes in to his side of the wall.
void Chase::tilted_up_past_the_wall() {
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

// Tilted down from far back, the picture would show the ground between the camera and him with his
// head above its top (the carpet behind him in the throne room): the camera comes nearer on its way
// to him, no nearer than where his back would fill the view or the floor he stands on would leave
// the picture's lower edge, till the top of his head is in the picture again.
void Chase::tilted_down_nearer() {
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

// The tilted view cut again: tilted up, clear of what stands above him too; in his room the near
// plane still keeps to it where it can, cut along the wall while that still begins the view in
// the room; looked down on from over his head, not cut at all.
void Chase::cut_for_the_tilt() {
    std::vector<double> over;
    if (r.pitch > 0)
        for (double z : {2.6, 3.2})
            if (z < top - 0.3) over.push_back(z);
    shot.near = near_cut_for(r, *info, shot.eye, view_vec(shot.heading, shot.pitch), hx, hy, shot.pitch, fovy, over);
    if (const std::optional<Room>& here = his_room) {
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

}  // namespace view3d::chase_detail

namespace view3d {

// ---- Tilt watching

std::optional<std::string> tilt_band(double pitch) {
    if (pitch >= 55) return "overhead";
    if (pitch >= 18) return "up";
    if (pitch <= -15) return "down";
    return std::nullopt;
}

}  // namespace view3d
