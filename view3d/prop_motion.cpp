/*
 * Builds the moving and burning parts of wall hangings and fixtures as nodes and light records
 * that the renderer animates each frame. A flame is first carried from its prop's frame into the
 * map by place_flame; flame_record and fire_light then read its coordinates as map positions.
 */
#include "view3d/prop_motion.h"

#include <cmath>

#include "base/pyrules.h"
#include "props/fixture_props.h"
#include "props/hanging_props.h"

namespace view3d {

namespace {
constexpr double kDeg = M_PI / 180;
}

ClockHands clock_hands(const Json& d, int cx, int cy, std::string_view face,
                       const view3d::MaterialTextures& textures) {
    const props::WallFace w(nullptr, cx, cy, face, props::hanging_height(d, "clock"));
    const props::Vec3 p = w.pt(0, 0, 0);
    ClockHands out;
    out.pivot = view3d::Node("clock hands");
    out.pivot.set_pos({p.x, p.y, p.z});
    // Turns the pivot's -y to the face's outward direction: (0, -1) gives 0 degrees, (1, 0) gives
    // 90.
    out.pivot.set_h(std::atan2(double(w.fx), double(-w.fy)) / kDeg);
    out.hour = view3d::Node(view3d::mesh_node(props::clock_hand(0.12, 0.026, 0.055), "clock hand", textures).get());
    out.minute = view3d::Node(view3d::mesh_node(props::clock_hand(0.18, 0.018, 0.06), "clock hand", textures).get());
    out.hour.reparent_to(out.pivot);
    out.minute.reparent_to(out.pivot);
    return out;
}

view3d::Node sundial_shadow_node(double x, double y, const view3d::MaterialTextures& textures) {
    view3d::Node pivot("sundial shadow");
    pivot.set_pos({x, y, fixture_props::SUNDIAL_PLATE_Z + 0.02});
    // Built one unit long, so the y scale the renderer sets is the shadow's length itself.
    view3d::Node strip(view3d::mesh_node(fixture_props::sundial_shadow(1.0), "shadow", textures).get());
    strip.reparent_to(pivot);
    return pivot;
}

props::FlameNote place_flame(const props::FlameNote& f, double heading, const osg::Vec3d& at) {
    const double c = std::cos(heading * kDeg), s = std::sin(heading * kDeg);
    return {at.x() + f.x * c - f.y * s, at.y() + f.x * s + f.y * c, at.z() + f.z, f.size, f.colour};
}

Flame flame_record(const props::FlameNote& f) {
    props::Builder cards;
    // The cards stand at the node's own origin, so the flicker's scaling stretches the flame in
    // place instead of shifting it across the map.
    props::add_flame_cards(cards, 0, 0, 0, f.size, f.colour);
    Flame out;
    out.np = view3d::Node(view3d::mesh_node(cards, "flame").get());
    out.np.set_pos({f.x, f.y, f.z});
    // The phase comes from the position, so flames side by side flicker out of step.
    out.ph = py::mod(1.7 * f.x + 2.9 * f.y + f.z, 6.28);
    out.x = f.x;
    out.y = f.y;
    return out;
}

std::optional<FireLightRecord> fire_light(const std::vector<props::FlameNote>& flames) {
    if (flames.empty()) return std::nullopt;
    double sx = 0, sy = 0, sz = 0, n = 0;
    for (const props::FlameNote& f : flames) {
        sx += f.x * f.size;
        sy += f.y * f.size;
        sz += (f.z + 0.06 * f.size) * f.size;
        n += f.size;
    }
    // Sizes that add up to zero would divide by zero below.
    if (n <= 0) return std::nullopt;
    FireLightRecord L;
    L.x = sx / n;
    L.y = sy / n;
    L.z = sz / n;
    const props::Colour& c = flames.front().colour;
    L.col = osg::Vec3(float(c.r), float(c.g), float(c.b));
    // A total size of 1 gives 0.68; the cap is reached a little above 6.
    L.power = std::min(1.6, 0.5 + 0.18 * n);
    L.ph = py::mod(sx + sy, 6.28);
    return L;
}

}  // namespace view3d
