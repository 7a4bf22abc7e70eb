// Where the camera, frame after frame, flicks between two places: a picture that jumps away and
// back within a few frames, which no picture taken a tenth of a second apart shows.
#pragma once

#include <osg/Vec3d>

#include <algorithm>
#include <utility>
#include <vector>

namespace test_support {

// The times at which the camera, having jumped more than a pace from one frame to the next, came
// back within half a pace of where it jumped from in the next three frames. `eyes`: the time and
// the camera's place of each frame drawn, in order.
inline std::vector<double> flicks_of(const std::vector<std::pair<double, osg::Vec3d>>& eyes) {
    constexpr double JUMP = 1.0, BACK = 0.5;
    std::vector<double> at;
    for (std::size_t i = 1; i < eyes.size(); ++i) {
        const osg::Vec3d& from = eyes[i - 1].second;
        if ((eyes[i].second - from).length() <= JUMP) continue;
        for (std::size_t j = i + 1; j < std::min(eyes.size(), i + 4); ++j)
            if ((eyes[j].second - from).length() < BACK) {
                at.push_back(eyes[i].first);
                break;
            }
    }
    return at;
}

}  // namespace test_support
