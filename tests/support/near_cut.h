// What the chase camera's near plane cuts away: a wall or a tree nearer the camera than the plane,
// or on the camera's side of the wall face the view is cut along, is not drawn, so it does not
// stand between the camera and the hero.
#pragma once

#include <cmath>

#include "view3d/renderer.h"

namespace test_support {

inline bool cut_away(view3d::Renderer3D& r, const osg::Vec3d& p) {
    const osg::Vec3d eye = r.camera.pos(), hpr = r.camera.hpr();
    const double h = hpr.x() * M_PI / 180, tilt = hpr.y() * M_PI / 180;
    const osg::Vec3d view(-std::sin(h) * std::cos(tilt), std::cos(h) * std::cos(tilt), std::sin(tilt));
    // A view cut along a wall's inner face takes away all on the camera's side of that face.
    if (const std::optional<osg::Vec4d>& w = r.near_wall;
        w && w->x() * p.x() + w->y() * p.y() + w->z() * p.z() + w->w() < 0)
        return true;
    return (p - eye) * view < r.near_cut;
}

}  // namespace test_support
