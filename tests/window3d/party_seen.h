// What a moment of the running game shows of the hero's companions round him: one standing inside
// his tile, or drawn see-through over his figure.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <osg/ComputeBoundsVisitor>
#include <string>
#include <vector>

#include "hero/hero.h"
#include "tests/window3d/hero_seen.h"
#include "view3d/camera.h"
#include "view3d/renderer.h"

namespace journeys {

// The world box a node's shapes fill as drawn, left out or not.
inline osg::BoundingBox bounds_of(osg::Node* n) {
    osg::ComputeBoundsVisitor bounds;
    bounds.setNodeMaskOverride(~0u);
    n->accept(bounds);
    return bounds.getBoundingBox();
}

// The part of the picture a world box is drawn over, -1 to 1 across and up: x0, y0, x1, y1.
inline std::optional<std::array<double, 4>> drawn_over(const DrawnView& v, const osg::BoundingBox& b) {
    std::optional<std::array<double, 4>> out;
    for (int i = 0; i < 8; ++i) {
        const auto p = v.at(b.corner(static_cast<unsigned>(i)));
        if (!p) return std::nullopt;
        if (!out) out = std::array<double, 4>{p->first, p->second, p->first, p->second};
        (*out)[0] = std::min((*out)[0], p->first), (*out)[1] = std::min((*out)[1], p->second);
        (*out)[2] = std::max((*out)[2], p->first), (*out)[3] = std::max((*out)[3], p->second);
    }
    return out;
}

// What one moment shows of the companions round the hero, as drawn.
struct PartySeen {
    std::vector<std::string> in_his_tile;  // companions standing inside the hero's tile
    std::vector<std::string> faint_over;   // companions drawn see-through over his figure
};

inline PartySeen party_as_drawn() {
    PartySeen seen;
    view3d::Renderer3D& r = *view3d::engine->renderer;
    const view3d::ViewState& s = view3d::view_state(r);
    std::optional<osg::Vec3d> fig;
    std::optional<std::array<double, 4>> him;
    const DrawnView view(r);
    if (s.hero) {
        fig = s.hero->fig->root.pos();
        if (!s.hero->fig->root.is_hidden()) him = drawn_over(view, bounds_of(s.hero->fig->root.osg()));
    }
    const double tx = player.coords[0], ty = player.coords[1];
    for (const auto& [who, rec] : r.followers) {
        const osg::Vec3d at = rec.node.pos();
        const auto inside = [&at](double x, double y) {
            return std::max(std::abs(at.x() - x), std::abs(at.y() - y)) < 0.5;
        };
        if (inside(tx, ty) || (fig && inside(fig->x(), fig->y()))) seen.in_his_tile.push_back(who);
        if (rec.node.is_hidden() || rec.node.net_colour_scale().a() >= 1.0f || !him || !fig) continue;
        const auto over = drawn_over(view, bounds_of(rec.node.osg()));
        const bool nearer = (at - view.eye).length() < (*fig - view.eye).length();
        if (over && nearer && (*over)[0] < (*him)[2] && (*him)[0] < (*over)[2] && (*over)[1] < (*him)[3] &&
            (*him)[1] < (*over)[3])
            seen.faint_over.push_back(who);
    }
    return seen;
}

}  // namespace journeys
