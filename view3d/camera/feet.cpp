// The picture judged again where the camera has come to, eased or not, for the hero's feet.
#include "view3d/camera/chase.h"

namespace view3d::chase_detail {

namespace {

// How much nearer the camera than his middle his foot behind him stands in mid-stride.
constexpr double FOOT_STRIDE = 0.25;
// Half the depth of his head: seen from above, its far side stands higher in the picture.
constexpr double HEAD_HALF = 0.2;
// How finely the view is opened where it cannot open all the way: halvings of what is left.
constexpr int OPENING_HALVINGS = 5;
}  // namespace

// The view `at`, `now` degrees high and cut along `wall` where one is, turned or opened to take his
// feet in (`in`); where nothing that still holds takes them in, opened as far down as holds (`in`
// false). Nothing opened where his feet are in already, or where no opening holds at all.
FeetOpening Chase::opened_to_his_feet(const Shot& at, double now, const std::optional<osg::Vec4d>& wall,
                                      const Between& between) const {
    const osg::Vec3d& E = at.eye;
    FeetOpening out;
    const auto [head, stride] = hero_span(E, hx, hy, at.heading, knee_ahead(E) + FOOT_STRIDE, 0.0, HEAD_HALF);
    const double feet = lowest_sole(soles, E, at.heading, stride);
    const double low = feet - FEET_CLEAR, high = head + FRAME_MARGIN;
    const double lower = at.pitch - now / 2;
    if (low >= lower) return out;
    const double aspect = view_aspect(r);
    // Mid-step through a doorway his room can begin a hand behind his middle, where no view from
    // behind him begins in it without cutting through his back: there the view he has does not begin
    // in his room either, and the opened one is held only to what it clears, as the view it opens is.
    const bool was_in_place = [&] {
        if (wall) return his_room && wall_in_room(*his_room, E, at.heading, at.pitch, *wall, now, aspect);
        const std::optional<double> n = in_place(his_room, E, at.heading, at.pitch, at.near.near, now);
        return n && *n >= at.near.near - 1e-9;
    }();
    // The cut for the view `wide` and turned to `pitch` where it holds, none where it does not.
    const auto holds = [&](double wide, double pitch) -> std::optional<NearCut> {
        if (wall) {
            // Cut along a wall's face: the face stays where it stands, and must still begin the view
            // in his room.
            if (was_in_place && (!his_room || !wall_in_room(*his_room, E, at.heading, pitch, *wall, wide, aspect)))
                return std::nullopt;
            return at.near;
        }
        const NearCut there = near_cut_for(between, E, view_vec(at.heading, pitch), hx, hy, pitch, wide);
        if ((at.near.clear && !there.clear) || (there.hung && !at.near.hung)) return std::nullopt;
        const std::optional<double> n = in_place(his_room, E, at.heading, pitch, there.near, wide);
        if (was_in_place && (!n || *n < there.near - 1e-9)) return std::nullopt;
        return there;
    };
    const auto take = [&](double wide, double pitch, const NearCut& cut) {
        out.opened = FeetOpening::Opened{pitch, wide, cut};
        return out;
    };
    // Opened downward to the lower edge `edge`, the upper edge kept: what is ahead of him stays in
    // the picture as it was.
    const double upper = std::max(at.pitch + now / 2, high);
    const auto opened_to = [&](double edge) { return std::pair{upper - edge, (upper + edge) / 2}; };
    const double widest = std::max(now, WIDEST_FOVY);
    std::vector<std::pair<double, double>> tries;
    if (upper - low <= WIDEST_FOVY) tries.push_back(opened_to(low));
    if (low + now >= high) tries.push_back({now, low + now / 2});
    tries.push_back({widest, std::min(at.pitch, high - widest / 2)});
    for (const auto& [wide, pitch] : tries) {
        if (pitch >= at.pitch - 1e-6 && wide <= now + 1e-9) continue;
        if (const std::optional<NearCut> cut = holds(wide, pitch)) return take(wide, pitch, *cut);
    }
    // As far down as holds: the lower the edge, the nearer the ground it meets.
    double held = lower, failed = std::max(low, upper - widest);
    std::optional<NearCut> best;
    for (int i = 0; i < OPENING_HALVINGS; ++i) {
        const double edge = (held + failed) / 2;
        const auto [wide, pitch] = opened_to(edge);
        if (const std::optional<NearCut> cut = holds(wide, pitch)) {
            held = edge;
            best = cut;
        } else {
            failed = edge;
        }
    }
    // Opened as far as holds, his feet are in where the edge has come down to them, short of the
    // clearance kept below them.
    if (best && held <= feet) {
        const auto [wide, pitch] = opened_to(held);
        return take(wide, pitch, *best);
    }
    out.in = false;
    if (best) {
        const auto [wide, pitch] = opened_to(held);
        out.opened = FeetOpening::Opened{pitch, wide, *best};
    }
    return out;
}

// Whether his feet come into the picture from a place of the search's table once the view opens or
// turns down for them, as the feet stage opens it (`Verdict::feet_in`): the search asks it only of a
// place that would be taken over the best so far or would end its look. The feet stage leaves the
// picture as it is while the text panel shows or his figure is left out; a place stepped aside is
// eased to and judged again there.
void Chase::judge_feet(const Place& at, Judged& j, const Between& between) const {
    if (panel_share() > 0.01 || !j.v.in_place || at.stepped || at.back < CHASE_HIDE) return;
    Shot seen;
    seen.eye = at.eye;
    seen.heading = at.heading;
    seen.pitch = j.tilt;
    seen.near = {j.wall || !j.n ? NEAR_PLANE : *j.n, j.v.nothing_between, !j.v.clear_of_hung};
    j.v.feet_in = opened_to_his_feet(seen, j.fovy, j.wall, between).in;
}

// The search prefers a place from which his feet come in as this stage opens the view
// (`judge_feet`), but the ways round him and the easing between frame the hero from his head to his
// knees. Close behind him (eased in after a step, a turn or a bump, in a doorway, in a tent) that
// leaves his feet under the picture's lower edge. Where it does, the level view opens downward to take his feet in, its upper
// edge kept; where a wider view would not begin in his room, it turns down as far as takes them in
// with his head kept; where taking them in would open it wider than the widest, it turns down at
// the widest as far as keeps his head in. Where none of those holds under a building's roof (a tent
// three paces across, his back to its wall), the camera, standing where it is to stay, looks down
// into the building from above, over its walls. Else (the cut along the lines to him would reach
// under the ground at the new lower edge) it opens as far down as still holds, the camera staying
// where it stands. The view is cut again for its new width and taken only where it
// still begins in his room (or on his map) with nothing left between that the cut took away
// before. A tilt turns from the picture so judged, as the level view shows it. While the text panel
// shows, the panel's place keeps him above it; looked down on from over his head, the look down
// frames him.
void Chase::keep_his_feet_in() {
    if (shot.looking_down || panel_share() > 0.01) return;
    if (shot.nearer.value_or(r.chase_d) < CHASE_HIDE) return;  // his figure is left out this close
    const osg::Vec3d& E = shot.eye;
    // Standing still, the camera is judged once: the search's own key holds all the cut reads.
    std::vector<double> key = shot_key();
    if (!key.empty()) {
        key.insert(key.end(), {double(shot.near.clear), double(shot.near.hung), double(his_room.has_value()),
                               double(r.pitch > 0.0)});
        if (c.feet && c.feet->key == key) {
            if (c.feet->above) {
                look_down_into(*c.feet->above);
            } else if (c.feet->taken) {
                shot.pitch = c.feet->pitch;
                fovy = c.feet->fovy;
                shot.near = {c.feet->near, c.feet->clear, c.feet->hung};
            }
            return;
        }
    }
    const auto keep = [&](bool taken, std::optional<ChaseState::PanelShot> above = std::nullopt) {
        if (key.empty()) return;
        c.feet = ChaseState::FeetKept{std::move(key), taken, shot.near.clear, shot.near.hung, shot.pitch, fovy,
                                      shot.near.near, std::move(above)};
    };
    const FeetOpening opening = opened_to_his_feet(shot, fovy, r.near_wall, Between(r, *info, hx, hy, E));
    const auto take = [&](const FeetOpening::Opened& o) {
        shot.pitch = o.pitch;
        fovy = o.fovy;
        shot.near = o.near;
        keep(true);
    };
    if (opening.in) return opening.opened ? take(*opening.opened) : keep(false);
    // In a tent too small to show him whole from behind or beside him, the camera standing where it
    // is to stay (the search's own place, or where the way brings it, not eased on the way there)
    // looks down into the tent from above, over its walls; tilted down, the tilt turns from there.
    // Tilted up, the view looks up from behind him, under the roof.
    const bool settled = (c.searched && c.searched->taken && !c.searched->stepped) || (E - aim.eye).length() < 1e-3;
    const bool small = his_room && his_room->x1 - his_room->x0 <= SMALL_ROOM_TILES + 1e-6 &&
                       his_room->y1 - his_room->y0 <= SMALL_ROOM_TILES + 1e-6;
    if (settled && small && r.pitch <= 0.0 && building_over(*info, tile_at(hx, hy)))
        if (const std::optional<ChaseState::PanelShot> above = down_into_his_building();
            above && above->wall && can_tilt_down_from(*above)) {
            look_down_into(*above);
            return keep(true, above);
        }
    if (!opening.opened) return keep(false);
    take(*opening.opened);
}

// Whether a tap down turns the view from the look down into his building, as the tilt does
// elsewhere: where it cannot (his back to a corner, the view along the wall), the look down is not
// taken.
bool Chase::can_tilt_down_from(const ChaseState::PanelShot& above) const {
    constexpr double SEEN_TO_TURN = 15.0;
    const auto turned = turned_down_from_above(above.eye, above.heading, above.fovy, *above.wall,
                                               tilted(above.pitch, -TILT_TAP));
    return turned && turned->second <= above.pitch - SEEN_TO_TURN;
}

// The camera looking down into his building from above, as `down_into_his_building` found it.
void Chase::look_down_into(const ChaseState::PanelShot& above) {
    shot.eye = above.eye;
    shot.heading = above.heading;
    shot.pitch = above.pitch;
    fovy = above.fovy;
    shot.near = {above.near, true, false};
    r.near_wall = above.wall;
    shot.nearer = above.back;
    into_from_above = true;
}

}  // namespace view3d::chase_detail
