// What the renderer asks of its sky: a root kept on the camera, moved with it each frame, and the
// sun's height and the horizon's colour read back for the light and the fog.
#pragma once

#include <optional>
#include <osg/Vec3>

#include "view3d/node.h"

namespace sky {

class Dome {
  public:
    virtual ~Dome() = default;
    // Moves the dome with the camera, places sun and moon, sets sun_h, repaints the gradient
    // (horizon) when `hour` is unset or the hour moved by more than 0.04.
    virtual void update(const osg::Vec3d& cam, double hour, double now, double rise, double set) = 0;
    view3d::Node root{"sky"};
    std::optional<double> hour;
    double sun_h = 0;
    osg::Vec3 horizon{0, 0, 0};
};

}  // namespace sky
