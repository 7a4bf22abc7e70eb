// The chase camera's one search: the way round the hero it eases along, every place it may stand
// judged in one table and the best taken, the step aside eased toward, and the camera set.
#include "view3d/camera/chase.h"

namespace view3d::chase_detail {

Chase::Chase(Renderer3D& rr, double x, double y, double step)
    : r(rr), c(view_state(rr).chase), hx(x), hy(y), dt(step), h(rr.cam_h), fovy(view_fovy(rr)), own_fovy(fovy) {
    if (r.cur && r.cur->info) {
        info = r.cur->info.get();
        const double open = info->indoor ? info->ceiling_h - 0.25 : 40.0;
        top = roof_over(*info, tile_at(hx, hy), open);
        // Under a roof the camera slides back below the eaves rather than stopping where it meets them.
        room.emplace(ChaseRoom{r, *info, top < open ? 1e9 : top});
        his_room = room_of(*info, hx, hy);
    }
    T = osg::Vec3d(hx, hy, target_z());
    // His feet as drawn, where his figure stands on his tile: one drawn elsewhere (not yet placed this
    // frame) tells nothing of where his feet are.
    for (const osg::Vec3d& sole : soles_as_drawn(r))
        if (std::hypot(sole.x() - hx, sole.y() - hy) < STRIDE_MOST) soles.push_back(sole);
    facing = view_vec(h, 0);
    for (const auto& [key, rec] : r.items)
        if (straight_ahead(rec)) ahead_of_him.push_back({rec.pos[0], rec.pos[1]});
    jumped = c.loc != r.cur_loc || std::hypot(hx - c.hx, hy - c.hy) > 2.5;
    k = jumped ? 1.0 : 1 - std::exp(-CHASE_TURN_RATE * dt);
}

// Straight behind is the camera's place while it frames the hero; with a wall or a door close
// behind, the camera rises and turns aside to the nearest way that does, easing round to it.
// Where none does, it stands straight behind him beyond the wall, the wall cut away.
void Chase::choose_way() {
    bool cut = false;
    // The way wanted is what the next frame's choice keeps to; held to the swing, it is what the
    // camera eases toward this frame.
    const ChaseWay wanted = way_wanted(cut);
    const ChaseWay want = toward = cut ? wanted : with_the_swing(wanted);
    // Out of the cut the camera goes to the way at once: eased round from straight behind, it would
    // pass through the wall the cut stood beyond and come in close enough to leave his figure out.
    const bool out_of_the_cut = c.cut && !cut;
    const double ease = out_of_the_cut ? 1.0 : k;
    c.aim = wanted;
    c.cut = cut;
    c.turn = eased(c.turn, want.turn, ease);
    c.rise = eased(c.rise, want.rise, ease);
    c.loc = r.cur_loc;
    c.hx = hx;
    c.hy = hy;
    c.heading = h;
    const ChaseWay now{c.turn, c.rise};
    shot.heading = h;
    shot.pitch = p - now.rise;
    if (cut)
        stand_in_the_cut();
    else
        ease_along(now, out_of_the_cut);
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
    if (!cut) aim_along(want);
}

// The way round him the camera eases along: straight behind while that frames him from far enough
// back and hides no one ahead of him; else the best way round him, the way taken last kept unless
// another is clearly better. `cut` where none frames him.
ChaseWay Chase::way_wanted(bool& cut) const {
    ChaseWay want;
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
    return want;
}

// While the view swings round him (a turn, a turn about), the way round him takes the camera no
// further back against the swing than the frame before had it: a way turned against the swing for a
// frame or two, then left as the swing goes on, would have the camera go back and forth round him.
// Within its last few degrees the swing no longer holds it. The way so held is eased toward for
// this frame only; the way wanted stays the one kept for the next frame's choice, or a way held
// part-turned would be kept once the swing is over.
ChaseWay Chase::with_the_swing(ChaseWay want) const {
    // The last degrees of a swing ease out slowly: there the way eases back as it would at rest.
    constexpr double SWING_LEFT = 10.0;
    if (jumped || !c.heading || c.cut) return want;
    const double swing = std::remainder(h - *c.heading, 360.0);
    if (std::abs(swing) < 1e-3 ||
        std::abs(std::remainder(r.facing_heading(gravindor::player) - h, 360.0)) < SWING_LEFT)
        return want;
    // The turn from this frame's heading that keeps the camera's bearing round him where it was.
    const double held = c.turn - swing;
    want.turn = swing < 0 ? std::min(want.turn, held) : std::max(want.turn, held);
    return want;
}

// Where no way round him frames him: level, at his middle, straight behind him, the wall between cut
// away.
void Chase::stand_in_the_cut() {
    r.chase_d = CUT_BACK;
    shot.eye = osg::Vec3d(hx - facing.x() * CUT_BACK, hy - facing.y() * CUT_BACK,
                          std::clamp(CUT_EYE, 0.3, std::max(0.3, top - 0.05)));
    c.turn = c.rise = 0;
    // Out in the open with his back to the map's edge (in a town's gate, by its palisade) no
    // wall stands behind him to cut away: there his place ends. The camera comes in over his
    // shoulder and looks down on him, as a tilt down does, the view opened as wide as it goes
    // so that what is ahead of him shows over his head.
    if (room && !his_room && !on_the_map(shot.eye)) {
        double wide = WIDEST_FOVY;
        shot.pitch = p;
        shot.looking_down =
            look_down_inside(*room, hx, hy, h, top, p, soles, wide, shot.eye, shot.heading, shot.pitch);
        if (shot.looking_down) fovy = wide;
    }
}

// The camera where the easing along the way has come to (`now`), as far back as the way reaches.
void Chase::ease_along(const ChaseWay& now, bool out_of_the_cut) {
    const double d = reach(now);
    if (!jumped && !out_of_the_cut) pulled_in = std::max(0.0, r.chase_d - d);
    if (d < r.chase_d || jumped || out_of_the_cut)
        r.chase_d = d;  // pulled in at once, eased back out
    else
        r.chase_d = eased(r.chase_d, d, 1 - std::exp(-3.0 * dt));
    shot.eye = eye_at(line(now), r.chase_d);
    if (std::abs(now.turn) > 1e-6) shot.heading = looking_between(shot.eye);
}

// Where the way wanted brings the camera once eased there.
void Chase::aim_along(const ChaseWay& want) {
    const Shot on = on_the_way(want);
    aim.eye = on.eye;
    aim.heading = on.heading;
    aim.pitch = on.pitch;
    if (info) aim.near = on.near;
    aim.nearer = on.nearer;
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
    const std::optional<Room>& here = his_room;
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
    if (taken && !taken->stepped)
        keep_table_place(*taken);
    else
        c.table.reset();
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
        // it comes the rest of the way at once; so too where the easing swings it past a wall that
        // pulls it in at once, nearer him than the way's place stands: pulled in, then eased back
        // out or come to the way's place, it would jump there and back.
        const Judged now = judge_shot(shot, here);
        const bool swung_in = pulled_in > PULLED_IN && aim.nearer && *aim.nearer > r.chase_d + PULLED_IN &&
                              now.v.key() <= best.v.key();
        if (now.v.key() >= best.v.key() && !swung_in) {
            if (now.n) shot.near.near = std::min(shot.near.near, *now.n);
        } else {
            come_to_aim(best.n ? std::min(aim.near.near, *best.n) : aim.near.near);
        }
    }
    if (taken && taken->stepped) {
        step_side = taken->side;
        step_fore = taken->fore;
    }
}

// All that the search's judges read this frame, as numbers: where he stands and faces, the window,
// where the way brings the camera, the map, the side last stepped to, and those and what stand
// about him, as drawn. Within `NEAR` of him stands all the search's reach.
std::vector<double> Chase::search_key() const {
    constexpr double NEAR = 12.0;
    std::vector<double> key{hx, hy, h, fovy, own_fovy, view_aspect(r), top, c.side < 0 ? -1.0 : 1.0,
                            double(stepped_aside()),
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

// What a stage after the search reads of the place the stages came to, as numbers: the search's own
// key and the shot (its eye, the way it looks, the view's height, the near plane, the wall it is cut
// along). None before the search has judged.
std::vector<double> Chase::shot_key() const {
    if (!c.searched) return {};
    std::vector<double> key = c.searched->key;
    const osg::Vec4d wall = r.near_wall.value_or(osg::Vec4d());
    key.insert(key.end(), {shot.eye.x(), shot.eye.y(), shot.eye.z(), shot.heading, shot.pitch, fovy,
                           shot.near.near, double(r.near_wall.has_value()), wall.x(), wall.y(), wall.z(),
                           wall.w()});
    return key;
}

ChaseState::Searched Chase::remember(std::vector<double> key, const Judged& best, const std::optional<Place>& found) {
    ChaseState::Searched was;
    was.key = std::move(key);
    const Verdict& v = best.v;
    was.verdict = {v.in_place, v.nothing_between, v.clear_of_hung, v.whole, v.subject_seen, v.feet_in};
    was.tilt = best.tilt;
    was.fovy = best.fovy;
    was.n = best.n;
    was.wall = best.wall;
    if (found) {
        was.taken = true;
        was.stepped = found->stepped;
        was.aside = found->aside;
        was.loose = found->loose;
        was.eye = found->eye;
        was.heading = found->heading;
        was.want = found->want;
        was.back = found->back;
        was.side = found->side;
        was.fore = found->fore;
    }
    return was;
}

void Chase::recall(const ChaseState::Searched& was, Judged& best, std::optional<Place>& found) {
    const auto& v = was.verdict;
    best.v = {v[0] != 0, v[1] != 0, v[2] != 0, v[3], v[4] != 0, v[5] != 0};
    best.tilt = was.tilt;
    best.fovy = was.fovy;
    best.n = was.n;
    best.wall = was.wall;
    found.reset();
    if (!was.taken) return;
    Place at{was.eye, was.heading, was.want, was.back};
    at.stepped = was.stepped;
    at.aside = was.aside;
    at.loose = was.loose;
    at.side = was.side;
    at.fore = was.fore;
    found = at;
}

// The table judged, best first: what `search` takes, `found` none where the way's own place is kept.
void Chase::judge_rows(const std::optional<Room>& here, Judged& best, std::optional<Place>& found) {
    const double aspect = view_aspect(r);
    const double level = fovy;
    best = judge_shot(aim, here);
    judge_drawn(aim.eye, aim.heading, best);
    const Place* taken = nullptr;
    std::vector<Place> stepped, places, corner;
    std::optional<Between> between;
    const auto passes = [](const Verdict& v) { return v.in_place && v.nothing_between && v.clear_of_hung && v.feet_in; };
    // While he walks from tile to tile the judges' verdicts on the way's place change from frame to
    // frame as he goes: a row taken for doing better than it for a frame, and left the next, would
    // have the camera jump away and back. A row is taken then only where it passes.
    const bool standing = std::abs(hx - std::round(hx)) < 0.02 && std::abs(hy - std::round(hy)) < 0.02;
    const auto better = [&](const Verdict& v) { return v.key() > best.v.key() && (standing || passes(v)); };
    // Rows judged in the order they are preferred, `enough` saying when none after can do better.
    const auto look_through = [&](const std::vector<Place>& rows, double wide, auto enough) {
        for (const Place& at : rows) {
            if (!between) between.emplace(r, *info, hx, hy, osg::Vec3d(hx, hy, 0), 8.0);
            Judged j = judge(at, wide, *between, here, aspect);
            if (better(j.v) || enough(j.v)) judge_closely(at, j, *between);
            if (better(j.v)) {
                best = j;
                taken = &at;
            }
            if (enough(j.v)) return;
        }
    };
    const auto all_of_it = [](const Verdict& v) { return v.key() == Verdict::best().key(); };
    // The table is ranked by how whole he is framed, whether the one ahead is seen, then how far back
    // for the least turning: the first place that passes the tests before those is the best of it.
    // Stepped aside for the one straight ahead, the camera judges its steps while it stands so,
    // though the way's place sees him now: left for a place of the table that does no better than
    // the step, it would jump there and back as the verdicts change through a turn.
    if (!all_of_it(best.v) && (!best.v.subject_seen || stepped_aside())) {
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
        if (taken) {
            // The place taken last frame, as good as the best: kept.
            if (std::optional<Place> again = table_place_kept(); again) {
                Judged j = judge(*again, fovy, *between, here, aspect);
                if (j.v.key() >= best.v.key()) judge_closely(*again, j, *between);
                if (j.v.key() >= best.v.key()) {
                    places.push_back(*again);
                    best = j;
                    taken = &places.back();
                }
            }
        }
    }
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

// The judges that cost the most, asked only of a row that may be taken: his feet in the picture
// where the view opens or turns down for them, and nothing drawn between the lens and him.
void Chase::judge_closely(const Place& at, Judged& j, const Between& between) const {
    judge_feet(at, j, between);
    judge_drawn(at.eye, at.heading, j);
}

// The camera come the rest of the way to where the way round him eases it, at once, its view cut
// at `near`.
void Chase::come_to_aim(double near) {
    shot = aim;
    shot.near.near = near;
    c.turn = toward.turn;
    c.rise = toward.rise;
    if (!c.cut && aim.nearer) r.chase_d = *aim.nearer;
    shot.nearer.reset();
}

// The place of the table taken, kept as it stands round him (`ChaseState::table`).
void Chase::keep_table_place(const Place& at) {
    const osg::Vec3d right(std::cos(h * deg), std::sin(h * deg), 0);
    const osg::Vec3d off = at.eye - osg::Vec3d(hx, hy, 0);
    c.table = ChaseState::TableKept{info, {off * right, off * facing, at.eye.z()}, at.heading - h, at.want, at.back,
                                    at.aside, at.loose};
}

// The place kept from the frame before, turned and moved with him; none where none is kept or he
// has come to another map or place since.
std::optional<Place> Chase::table_place_kept() const {
    if (!c.table || c.table->map != info || jumped) return std::nullopt;
    const ChaseState::TableKept& kept = *c.table;
    const osg::Vec3d right(std::cos(h * deg), std::sin(h * deg), 0);
    Place at;
    at.eye = osg::Vec3d(hx, hy, 0) + right * kept.at.x() + facing * kept.at.y() + osg::Vec3d(0, 0, kept.at.z());
    at.heading = h + kept.turn;
    at.want = kept.want;
    at.back = kept.back;
    at.aside = kept.aside;
    at.loose = kept.loose;
    return at;
}

// The camera eased toward the step aside taken (none where no stepped place is), from where the
// search has it.
void Chase::step_aside() {
    // Looked down on from over his head, the search took no place: nor is any step aside eased.
    if (shot.looking_down) return;
    const std::optional<Room>& here = his_room;
    const double want_side = step_side, want_fore = step_fore;
    c.side = eased(c.side, want_side, k);
    c.fore = eased(c.fore, want_fore, k);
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

}  // namespace view3d::chase_detail

namespace view3d::chase_detail {
namespace {

// The stages of the chase camera's one search, in the order they run, each taking the shot the one
// before it left; all but the first only where a map is shown.
struct Stage {
    void (Chase::*run)();
    bool on_a_map;
};
constexpr Stage CHASE_STAGES[] = {
    {&Chase::choose_way, false},      // the way round him eased along; the cut, or the look down at the map's edge
    {&Chase::search, true},           // every place he may be seen from judged in one table, the best taken
    {&Chase::step_aside, true},       // eased toward the step aside taken for the one straight ahead
    {&Chase::above_the_panel, true},  // he and who says the line kept above the text panel
    {&Chase::keep_his_feet_in, true}, // the level view turned or opened to take his feet in
    {&Chase::turn_by_tilt, true},     // the tilt turns the view where the camera stands
    {&Chase::judge_as_drawn, true},   // the place judged against the scene as drawn, cut past what hides him
};

}  // namespace
}  // namespace view3d::chase_detail

namespace view3d {

void chase_camera(Renderer3D& r, view3d::Node& cam, double hx, double hy, double dt) {
    using namespace chase_detail;
    Chase chase(r, hx, hy, dt);
    for (const Stage& stage : CHASE_STAGES)
        if (chase.info || !stage.on_a_map) (chase.*stage.run)();
    chase.finish(cam);
}

}  // namespace view3d
