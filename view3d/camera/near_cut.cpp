// Where the chase camera's view begins: the near plane that cuts away what stands between the
// camera and the hero, the cuts along a wall's inner face, and whether either begins the view in
// his room.
#include "view3d/camera/chase.h"

namespace view3d::chase_detail {

namespace {

// How far inside the room from a wall's face the view is cut along it: just inside, or past what the
// wall holds out into the room (a window's sill, 0.085, and the margin kept round it), short of the
// hero standing a tile's half from it. The nearer of the two cuts past the sill matters in a
// corner: there the camera stands beyond one wall, turned along it, and the picture's lower corner
// reaches the cut close by the side wall; the further the cut, the nearer that wall it lands.
// A window built into the wall holds its sill out 0.085 into the room: a cut just past it leaves
// none of the sill before it where the one past its margin would leave the room.
constexpr std::array<double, 4> FACE_SKINS{0.04, 0.09, 0.14, 0.17};
// How far his back and the heel of his foot behind him in mid-stride stand behind his middle.
constexpr double HERO_BACK = 0.25;
// The room the view reaches into past the cut: the far end of a view cut along a wall tilts with
// the wall, and must stand past the furthest wall of the largest room.
constexpr double ROOM_REACH = 40.0;

}  // namespace

// `over`: heights above the hero up to which the lines are cut clear too (a view tilted up shows
// what stands above him).
NearCut near_cut_for(const Between& between, const osg::Vec3d& eye, const osg::Vec3d& view, double hx, double hy,
                     double pitch, double fovy, const std::vector<double>& over) {
    osg::Vec3d side(eye.y() - hy, hx - eye.x(), 0);
    if (side.length2() < 1e-12) return {};
    side.normalize();
    double cut = NEAR_PLANE, soft = NEAR_PLANE, front = 1e9;
    constexpr double STEP = 0.05, BODY = 0.25;
    std::vector<double> heights{HERO_TOP - 0.05, 1.45, 0.95, HERO_KNEES, HERO_SHINS};
    heights.insert(heights.end(), over.begin(), over.end());
    for (double z : heights) {
        const bool his = z <= HERO_TOP;
        for (double across : {-HERO_HALF_WIDTH, 0.0, HERO_HALF_WIDTH}) {
            const osg::Vec3d Q = osg::Vec3d(hx, hy, z) + side * across;
            const osg::Vec3d to = Q - eye;
            const double len = to.length();
            if (his) front = std::min(front, (to * view) - BODY);
            for (double t = STEP; t < len - BODY; t += STEP) {
                const osg::Vec3d P = eye + to * (t / len);
                if (between.at(P))
                    cut = std::max(cut, (P - eye) * view + STEP);
                else if (between.companion_at(P))
                    soft = std::max(soft, (P - eye) * view + STEP);
            }
        }
    }
    // What hangs on the walls, thin as a window's sill at the eye's own height, may lie between the
    // lines: a thing whose outline seen from the eye overlaps his, before him, is cut away whole.
    const double ahead = std::hypot(hx - eye.x(), hy - eye.y());
    const osg::Vec3d fwd((hx - eye.x()) / ahead, (hy - eye.y()) / ahead, 0);
    double hung_cut = NEAR_PLANE;
    for (const SolidBox& b : between.on_walls) {
        double a_lo = 1e9, a_hi = -1e9, v_lo = 1e9, v_hi = -1e9, d_lo = 1e9, far = -1e9;
        for (int i = 0; i < 8; ++i) {
            const osg::Vec3d P = osg::Vec3d(i & 1 ? b.x1 : b.x0, i & 2 ? b.y1 : b.y0, i & 4 ? b.z1 : b.z0) - eye;
            const double d = P * fwd;
            d_lo = std::min(d_lo, d);
            if (d <= 0.01) break;
            a_lo = std::min(a_lo, (P * side) / d), a_hi = std::max(a_hi, (P * side) / d);
            v_lo = std::min(v_lo, P.z() / d), v_hi = std::max(v_hi, P.z() / d);
            far = std::max(far, P * view);
        }
        if (d_lo <= 0.01 || d_lo > ahead - BODY) continue;
        if (a_hi < -HERO_HALF_WIDTH / ahead || a_lo > HERO_HALF_WIDTH / ahead) continue;
        if (v_hi < (HERO_KNEES - eye.z()) / ahead || v_lo > (HERO_TOP - eye.z()) / ahead) continue;
        hung_cut = std::max(hung_cut, far + STEP);
    }
    cut = std::max(cut, hung_cut);
    if (std::max(cut, soft) <= NEAR_PLANE) return {};
    // Cut nearer than the ground at the picture's lower edge, or the ground's underside would show.
    const double down = (-pitch + fovy / 2) * deg;
    double ground = 1e9;
    if (down > 0.01 && eye.z() > 0) ground = eye.z() / std::sin(down) * std::cos(fovy / 2 * deg) - 0.05;
    // A companion the cut cannot reach is left out of the picture: the way is clear of him all the same.
    const double want = cut + 0.05, near = std::max(want, soft + 0.05);
    const bool clear = cut <= NEAR_PLANE || (want <= front && want <= ground);
    return {std::max(NEAR_PLANE, std::min({near, front, ground})), clear,
            hung_cut + 0.05 > std::min(front, ground)};
}
NearCut near_cut_for(const Renderer3D& r, const MapInfo& info, const osg::Vec3d& eye, const osg::Vec3d& view,
                     double hx, double hy, double pitch, double fovy, const std::vector<double>& over) {
    return near_cut_for(Between(r, info, hx, hy, eye), eye, view, hx, hy, pitch, fovy, over);
}

// Whether the near plane at `near` of the view from `eye` along heading and pitch lies in the room,
// tried on a grid of points over it.
bool near_in_room(const Room& room, const osg::Vec3d& eye, double heading, double pitch, double near,
                  double fovy, double aspect) {
    const osg::Vec3d f = view_vec(heading, pitch);
    const osg::Vec3d right(std::cos(heading * deg), std::sin(heading * deg), 0);
    const osg::Vec3d up = right ^ f;
    const double hh = near * std::tan(fovy / 2 * deg), hw = hh * aspect;
    const osg::Vec3d C = eye + f * near;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 6; ++j)
            if (!room.holds(C + right * (hw * (i / 4.0 - 1.0)) + up * (hh * (j / 3.0 - 1.0)))) return false;
    return true;
}

// The furthest near plane, up to `near`, that lies in the room; none when even the nearest does not.
std::optional<double> room_near(const Room& room, const osg::Vec3d& eye, double heading, double pitch,
                                double near, double fovy, double aspect) {
    for (double n = near; n > NEAR_PLANE; n -= 0.05)
        if (near_in_room(room, eye, heading, pitch, n, fovy, aspect)) return n;
    if (near_in_room(room, eye, heading, pitch, NEAR_PLANE, fovy, aspect)) return NEAR_PLANE;
    return std::nullopt;
}

// The rays of the view through its corners, edges and middle, 9 across by 7 up, each a step of
// one along the view.
std::array<osg::Vec3d, 63> view_rays(double heading, double pitch, double fovy, double aspect) {
    const osg::Vec3d f = view_vec(heading, pitch);
    const osg::Vec3d right(std::cos(heading * deg), std::sin(heading * deg), 0);
    const osg::Vec3d up = right ^ f;
    const double hh = std::tan(fovy / 2 * deg), hw = hh * aspect;
    std::array<osg::Vec3d, 63> out;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 6; ++j) out[i * 7 + j] = f + right * (hw * (i / 4.0 - 1.0)) + up * (hh * (j / 3.0 - 1.0));
    return out;
}

double side_of(const osg::Vec4d& wall, const osg::Vec3d& P) {
    return wall.x() * P.x() + wall.y() * P.y() + wall.z() * P.z() + wall.w();
}

// The inner faces of the walls between the camera at `eye` and the hero at (hx, hy) that a view
// may be cut along, as planes whose side drawn holds the hero: the faces of the tiles' edges the
// line from him to the camera crosses, the one nearest the camera first.
std::vector<osg::Vec4d> faces_between(const osg::Vec3d& eye, double hx, double hy) {
    std::vector<std::pair<double, osg::Vec4d>> found;
    const auto across = [&](double from, double to, bool on_x) {
        const double lo = std::min(from, to), hi = std::max(from, to);
        for (double k = std::floor(lo - 0.5) + 0.5; k < hi; k += 1.0) {
            if (k <= lo + 0.1 || k >= hi - 0.1) continue;
            // Toward the hero from the camera's side.
            const double sign = from > to ? 1.0 : -1.0;  // the hero at `to`
            const double from_him = std::abs(k - to) / std::max(1e-9, hi - lo);
            for (double skin : FACE_SKINS) {
                const double at = k - sign * skin;
                // Nearer him than his back, the cut would take his back away with the wall (half
                // through a doorway on a step).
                if (std::abs(at - to) < HERO_BACK) continue;
                found.push_back({-from_him, on_x ? osg::Vec4d(-sign, 0, 0, sign * at) : osg::Vec4d(0, -sign, 0, sign * at)});
            }
        }
    };
    across(eye.x(), hx, true);
    across(eye.y(), hy, false);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<osg::Vec4d> out;
    for (const auto& [key, plane] : found) out.push_back(plane);
    return out;
}

// Whether the far end of the view from `eye` cut along `wall`, tilted with the cut, still stands
// past the furthest wall of the largest room.
bool far_past_the_cut(const osg::Vec3d& eye, double heading, double pitch, const osg::Vec4d& wall, double fovy,
                      double aspect) {
    const osg::Matrixd view = view_matrix(eye, heading, pitch, 0);
    const osg::Matrixd proj = cut_along(osg::Matrixd::perspective(fovy, aspect, NEAR_PLANE, FAR_PLANE), view, wall);
    for (const osg::Vec3d& ray : view_rays(heading, pitch, fovy, aspect)) {
        const osg::Vec4d clip = osg::Vec4d(eye + ray * ROOM_REACH, 1.0) * view * proj;
        if (clip.w() <= 0 || clip.z() / clip.w() >= 1.0) return false;
    }
    return true;
}

// Whether the view from `eye` cut along `wall` begins in the room: the wall stands before every ray
// of it, where the ray meets it lies in the room, and the view's far end, tilted with the cut,
// still stands past the room's furthest wall.
bool wall_in_room(const Room& room, const osg::Vec3d& eye, double heading, double pitch, const osg::Vec4d& wall,
                  double fovy, double aspect) {
    if (side_of(wall, eye) > -0.05) return false;
    const osg::Vec3d n(wall.x(), wall.y(), wall.z());
    for (const osg::Vec3d& ray : view_rays(heading, pitch, fovy, aspect)) {
        const double along = n * ray;
        if (along <= 1e-6) return false;
        const double t = -side_of(wall, eye) / along;
        if (t < NEAR_PLANE || !room.holds(eye + ray * t)) return false;
    }
    return far_past_the_cut(eye, heading, pitch, wall, fovy, aspect);
}

// Whether the view from `eye` cut along `wall` takes away all that stands between the camera and
// the hero (walls, doors, barriers, fixtures, things and people, as the near plane's cut reads
// them, and what the walls hold out into the room) and leaves the hero whole before it.
bool wall_clears(const Between& between, const osg::Vec3d& eye, double hx, double hy, const osg::Vec4d& wall) {
    osg::Vec3d side(eye.y() - hy, hx - eye.x(), 0);
    if (side.length2() < 1e-12) return false;
    side.normalize();
    constexpr double STEP = 0.05, BODY = 0.25;
    // The whole of him, his arms and what he holds with it, from his head to his feet; above his
    // shoulders he is only as wide as his head, and what hangs on the wall beside it is not before him.
    for (double z : {HERO_TOP - 0.05, 1.7, 1.45, 1.2, 0.95, 0.7, HERO_KNEES, HERO_SHINS})
        for (double across : {-1.5, -1.0, -0.5, 0.0, 0.5, 1.0, 1.5}) {
            if (z > HERO_SHOULDERS && std::abs(across) > 0.5) continue;
            const osg::Vec3d Q = osg::Vec3d(hx, hy, z) + side * (across * HERO_HALF_WIDTH);
            if (std::abs(across) <= 1.0 && side_of(wall, Q) < BODY) return false;
            const osg::Vec3d to = Q - eye;
            const double len = to.length();
            for (double t = STEP; t < len - BODY; t += STEP) {
                const osg::Vec3d P = eye + to * (t / len);
                if (side_of(wall, P) <= 0) continue;
                if (between.at(P)) return false;
                // What the walls hold out into the room, a window's frame and sill and what hangs
                // there, stands between as it is drawn, on his own tile too.
                for (const SolidBox& b : between.on_walls)
                    if (b.holds(P.x(), P.y(), P.z())) return false;
            }
        }
    return true;
}

// Whether a view cut along `wall` cuts through what the room's walls hold out into it, a window's
// frame and sill or a hanging: what is left of it before the cut is drawn against the near plane,
// a dark bar across the picture and across the hero.
bool cuts_what_hangs(const Renderer3D& r, const Room& room, const osg::Vec4d& wall) {
    if (!r.cur) return false;
    constexpr double OUT = 0.1;  // how far a wall's face may lie past the room's inner faces
    for (const OnWall& w : r.cur->on_walls)
        for (const std::optional<SolidBox>& b : {std::optional<SolidBox>(w.box), w.sill}) {
            if (!b || b->x1 < room.x0 - OUT || b->x0 > room.x1 + OUT || b->y1 < room.y0 - OUT ||
                b->y0 > room.y1 + OUT)
                continue;
            // The cuts stand square to a tile's edge: two corners of the box are its furthest to
            // either side.
            const double a = side_of(wall, {b->x0, b->y0, b->z0}), e = side_of(wall, {b->x1, b->y1, b->z1});
            if (std::min(a, e) < 0 && std::max(a, e) > 0) return true;
        }
    return false;
}

}  // namespace view3d::chase_detail
