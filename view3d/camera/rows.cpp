// The rows of the chase camera's search: where each place round the hero stands and looks, the ways
// round him, behind him and slid aside, stepped aside for the one straight ahead, and the finer
// rows of a small room's corner.
#include "view3d/camera/chase.h"

namespace view3d::chase_detail {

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
// Under a roof a risen camera would be held down at the eaves, looking past the hero's feet:
// there the eaves stop it.
double Chase::reach(const ChaseWay& w) const {
    return room ? room->clear_back(T, line(w), CHASE_DIST, w.rise > 0 ? std::min(top, room->ceiling) : room->ceiling)
                : CHASE_DIST;
}

osg::Vec3d Chase::eye_at(const osg::Vec3d& f, double back) const {
    return osg::Vec3d(hx - f.x() * back, hy - f.y() * back,
                      std::clamp(target_z() - f.z() * back, 0.3, std::max(0.3, top)));
}

// Where the way `w` brings the camera once eased there: as far back as it reaches, looking as it
// looks, framing him from there, and the view cut where a map is shown.
Shot Chase::on_the_way(const ChaseWay& w) const {
    Shot at;
    const double d = reach(w);
    at.eye = eye_at(line(w), d);
    at.heading = looking_from(w, at.eye);
    at.pitch = framing_pitch(at.eye, hx, hy, p - w.rise, fovy, at.heading, knee_ahead(at.eye));
    if (info) at.near = near_cut_for(r, *info, at.eye, view_vec(at.heading, at.pitch), hx, hy, at.pitch, fovy);
    at.nearer = d;
    return at;
}

// Turned aside, the camera looks between the hero and the ground two tiles ahead of him, so
// what the hero faces stays in view with him.
double Chase::looking_between(const osg::Vec3d& from) const {
    const osg::Vec3d ahead = facing * 2.0;
    const double to_hero = std::atan2(-(hx - from.x()), hy - from.y()) / deg;
    const double to_ahead = std::atan2(-(hx + ahead.x() - from.x()), hy + ahead.y() - from.y()) / deg;
    const double apart = std::fmod(to_ahead - to_hero + 540.0, 360.0) - 180.0;
    return to_hero + apart / 2;
}

// Where the view from `E` on a way looks.
double Chase::looking_from(const ChaseWay& w, const osg::Vec3d& E) const {
    return std::abs(w.turn) > 1e-6 ? looking_between(E) : h;
}

// How much nearer the camera at `E` his nearer knee stands than his middle.
double Chase::knee_ahead(const osg::Vec3d& E) const {
    const osg::Vec3d to(hx - E.x(), hy - E.y(), 0);
    const double len = to.length();
    if (len < 1e-6) return KNEE_AHEAD;
    return KNEE_STRIDE + KNEE_SIDE * std::abs(to.x() * facing.y() - to.y() * facing.x()) / len;
}

// The pitch nearest `want` that frames him from a place, at his knees as drawn or, loose, at
// his middle.
double Chase::tilt_for(const Place& at, double wide) const {
    return at.loose ? framing_pitch(at.eye, hx, hy, at.want, wide, std::nullopt, 0.0)
                    : framing_pitch(at.eye, hx, hy, at.want, wide, at.heading, knee_ahead(at.eye));
}

// Someone a few paces straight ahead of the hero, where the readout tells him, stands behind
// the hero's back seen from straight behind.
bool Chase::straight_ahead(const ItemRecord& rec) const {
    if (!rec.person.fig || rec.node.is_hidden()) return false;
    const double ax = rec.pos[0] - hx, ay = rec.pos[1] - hy, apart = std::hypot(ax, ay);
    if (apart < 0.5 || apart > AHEAD_PACES) return false;
    return (ax * facing.x() + ay * facing.y()) / apart >= std::cos(22.5 * deg);
}

// Added to `places` where it frames him, whole or at his middle (and within the picture's width
// where slid aside), ranked by how far back it stands plus `bonus`; one from which he hides
// someone a few paces straight ahead of him comes after those that frame him whole.
void Chase::add(std::vector<Place>& places, const osg::Vec3d& E, double hd, double want, double far, double bonus,
                bool aside) const {
    if (far < CHASE_HIDE) return;
    const bool drawn = whole(E, hd);
    if (!drawn && !whole(E, std::nullopt, fovy)) return;
    if (aside && !across_frames_hero(E, hd, hx, hy, fovy, view_aspect(r))) return;
    const double rank = std::min(far, CHASE_DIST) + bonus - (drawn ? 0.0 : 100.0) - (subject_hidden(E) ? 50.0 : 0.0);
    places.push_back({E, hd, want, far, rank, aside, !drawn});
}

// The ways round him.
void Chase::add_ways(std::vector<Place>& places) const {
    for (const ChaseWay& w : chase_ways()) {
        const double far = reach(w);
        const osg::Vec3d E = eye_at(line(w), far);
        add(places, E, looking_from(w, E), p - w.rise, far, -0.025 * std::abs(w.turn) - 0.02 * w.rise, false);
    }
}

// Straight behind him, `far` back and `z` up, looking the way he faces.
void Chase::add_behind(std::vector<Place>& places, std::initializer_list<double> fars,
                       std::initializer_list<double> zs) const {
    for (double far : fars)
        for (double z : zs)
            if (z <= top - 0.05) add(places, osg::Vec3d(hx - facing.x() * far, hy - facing.y() * far, z), h, 0.0, far, -0.5, false);
}

// Behind him turned by each of `turns`, each of `fars` back and slid aside by `slides` steps of
// `step`, looking along the way turned.
void Chase::add_beside(std::vector<Place>& places, std::initializer_list<double> turns, const std::vector<double>& fars,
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

void Chase::by_rank(std::vector<Place>& places) {
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.rank > b.rank; });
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
            Judged j = judge(at, wide, between, here, aspect);
            if (!(j.v.in_place && j.v.nothing_between)) continue;
            if (j.v.key() > best.v.key()) judge_feet(at, j, between);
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

}  // namespace view3d::chase_detail
