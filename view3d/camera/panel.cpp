// The chase camera while the text panel is up: the hero, and who says the line, kept above it, by
// widening the view or by a place of its own round him.
#include "view3d/camera/chase.h"

#include <osg/ComputeBoundsVisitor>

#include "window/window.h"

namespace view3d::chase_detail {

// The share of the view's height, up from its lower edge, that the text panel covers while it is up.
// The map's frame wipes the overlay, the panel with it, once the line is said; the rectangle last
// drawn is still kept then, but no panel shows.
double panel_share() {
    SDL_Surface* o = overlay.get();
    if (!window::dialogue_box_rect || !o || o->h <= 0 || overlay_blank) return 0.0;
    return std::clamp(double(o->h - window::dialogue_box_rect->y) / o->h, 0.0, PANEL_SHARE_MOST);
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

namespace {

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
// round it. `above_only`: only those looking down into his building. A field of view of 0 where none
// does.
ChaseState::PanelShot panel_place(const Renderer3D& r, const MapInfo& info, const ChaseState::PanelKey& key,
                                  const PanelAsk& ask, bool above_only = false) {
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
    std::vector<Heights> groups;
    if (!above_only) groups = {{{CUT_EYE, 2.0, 2.7}}, {{3.4, 4.2}}};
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

}  // namespace

// While the text panel is up the hero stands above it, and so does who says the line where he can
// be seen from the hero's tile: where they would not fit there the view widens till they do.
void Chase::above_the_panel() {
    const double share = panel_share();
    if (share <= 0.01) {
        c.panel.reset();
        return;
    }
    const std::optional<Room>& here = his_room;
    const double aspect = view_aspect(r);
    const Spoken spoken = who_above_the_panel();
    const std::vector<osg::Vec2d>& who = spoken.who;
    const std::string& speaker = spoken.speaker;
    const double middle = spoken.middle;
    const bool above = widen_above_the_panel(spoken, share, aspect);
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

// The look down into his building from above, over its walls, looking the way he faces, that
// frames him from his head to his feet, with the one told of ahead of him seen past him: as the
// panel's place in a tent too small for it, with no panel. None where no place does.
std::optional<ChaseState::PanelShot> Chase::down_into_his_building() const {
    // Looking the way he is to face: turning about in the tent, the view from above is the one for
    // his new facing from the turn's first frame, not one that swings round with him.
    const Spoken spoken = who_above_the_panel();
    const ChaseState::PanelShot found = panel_place(
        r, *info, ChaseState::PanelKey{},
        PanelAsk{spoken.who, r.facing_heading(gravindor::player), p, top, fovy, 0.0, view_aspect(r), his_room,
                 spoken.middle},
        true);
    if (found.fovy <= 0) return std::nullopt;
    return found;
}

// One on the map seen from the hero's tile, no wall between.
bool Chase::in_sight(const osg::Vec2d& at) const {
    return room && (at - osg::Vec2d(hx, hy)).length() > 0.5 && !walled_off(*room, hx, hy, osg::Vec3d(hx, hy, 0), {at});
}

// Who stands above the panel with the hero (him first): who says the line, where he is seen from
// the hero's tile; else the one the line tells of ahead of him (`told_ahead`), seen past him from
// his hips up, or a thing lower than a person at its own middle.
Chase::Spoken Chase::who_above_the_panel() const {
    Spoken out;
    std::vector<osg::Vec2d>& who = out.who;
    std::string& speaker = out.speaker;
    double& middle = out.middle;
    who.push_back({hx, hy});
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
    // the picture, one it tells of ahead of him.
    if (who.size() == 1)
        if (const ItemRecord* ahead = told_ahead()) {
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
    return out;
}

// What a line no one on the map says tells of ahead of him: the first it told of straight ahead
// that is drawn here, someone or something; else the nearest who stands a few paces straight ahead,
// whom it may tell a little aside where a counter bars the Ups to him. None where neither is seen
// from his tile.
const ItemRecord* Chase::told_ahead() const {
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
    return ahead;
}

// The view from where the camera stands widened till those of `spoken` stand above the panel
// covering `share` of the picture, across it with the hero covering none of them; wider, the near
// plane spreads further: in a room it still keeps to the room, or the view stays as it is. False,
// with nothing changed, where no width up to the widest will do.
bool Chase::widen_above_the_panel(const Spoken& spoken, double share, double aspect) {
    const std::optional<Room>& here = his_room;
    const std::vector<osg::Vec2d>& who = spoken.who;
    const double middle = spoken.middle;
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
        return true;
    }
    return false;
}

}  // namespace view3d::chase_detail
