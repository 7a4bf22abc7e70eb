// The picture judged again where the camera has come to, eased or not, for the hero's feet.
#include "view3d/camera/chase.h"

namespace view3d::chase_detail {

namespace {

// How much nearer the camera than his middle his foot behind him stands in mid-stride.
constexpr double FOOT_STRIDE = 0.25;
// Half the depth of his head: seen from above, its far side stands higher in the picture.
constexpr double HEAD_HALF = 0.2;

}  // namespace

// The search and the ways round him frame the hero from his head to his knees. Close behind him
// (eased in after a step, a turn or a bump, in a doorway, in a tent) that leaves his feet under the
// picture's lower edge. Where it does, the level view opens downward to take his feet in, its upper
// edge kept, and where that would open it wider than the widest, it turns down as far as keeps his
// head in. The camera stays where it stands. The view is cut again for its new width and taken only
// where it still begins in his room (or on his map) with nothing left between that the cut took
// away before. A tilt turns from the picture so judged, as the level view shows it. While the text
// panel shows, the panel's place keeps him above it; looked down on from over his head, the look
// down frames him.
void Chase::keep_his_feet_in() {
    if (shot.looking_down || panel_share() > 0.01) return;
    if (shot.nearer.value_or(r.chase_d) < CHASE_HIDE) return;  // his figure is left out this close
    const osg::Vec3d& E = shot.eye;
    const double feet = hero_span(E, hx, hy, shot.heading, knee_ahead(E) + FOOT_STRIDE, 0.0).second;
    const double along = std::max(0.05, osg::Vec3d(hx - E.x(), hy - E.y(), 0) * view_vec(shot.heading, 0));
    const double head = std::max(std::atan2(HERO_TOP - E.z(), std::max(0.05, along - HEAD_HALF)),
                                 std::atan2(HERO_TOP - E.z(), along + HEAD_HALF)) / deg;
    const double low = feet - FEET_CLEAR, high = head + FRAME_MARGIN;
    if (low >= shot.pitch - fovy / 2) return;
    // The view opens downward, its upper edge kept, so what is ahead of him stays in the picture as
    // it was: as wide as takes his feet in, never wider than the widest. Too tall for that, his head
    // is kept and his feet come as low as the widest view leaves them.
    const double upper = std::max(shot.pitch + fovy / 2, high);
    std::vector<std::pair<double, double>> tries;
    if (upper - low <= WIDEST_FOVY) tries.push_back({upper - low, upper - (upper - low) / 2});
    const double widest = std::max(fovy, WIDEST_FOVY);
    tries.push_back({widest, std::min(shot.pitch, high - widest / 2)});
    const double aspect = view_aspect(r);
    for (const auto& [wide, pitch] : tries) {
        if (pitch >= shot.pitch - 1e-6 && wide <= fovy + 1e-9) continue;
        if (r.near_wall) {
            // Cut along a wall's face: the face stays where it stands, and must still begin the view
            // in his room.
            if (!his_room || !wall_in_room(*his_room, E, shot.heading, pitch, *r.near_wall, wide, aspect)) continue;
            shot.pitch = pitch;
            fovy = wide;
            return;
        }
        const NearCut there = near_cut_for(r, *info, E, view_vec(shot.heading, pitch), hx, hy, pitch, wide);
        if ((shot.near.clear && !there.clear) || (there.hung && !shot.near.hung)) continue;
        const std::optional<double> n = in_place(his_room, E, shot.heading, pitch, there.near, wide);
        if (!n || *n < there.near - 1e-9) continue;
        shot.pitch = pitch;
        fovy = wide;
        shot.near = there;
        return;
    }
}

}  // namespace view3d::chase_detail
