// What the chase camera's near plane cuts away: a wall or a tree nearer the camera than the plane
// is not drawn, so it does not stand between the camera and the hero.
#pragma once

#include <cmath>

#include "view3d/renderer.h"

namespace test_support {

inline bool cut_away(view3d::Renderer3D& r, const osg::Vec3d& p) {
    const osg::Vec3d eye = r.camera.pos(), hpr = r.camera.hpr();
    const double h = hpr.x() * M_PI / 180, tilt = hpr.y() * M_PI / 180;
    const osg::Vec3d view(-std::sin(h) * std::cos(tilt), std::cos(h) * std::cos(tilt), std::sin(tilt));
    return (p - eye) * view < r.near_cut;
}

}  // namespace test_support
