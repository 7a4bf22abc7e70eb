// The box around a built mesh's vertices, for tests that check where shapes stand and how big they are.
#pragma once

#include <algorithm>
#include <limits>
#include <string_view>

#include "props/props.h"

namespace test_support {

struct Box3 {
    double x0 = std::numeric_limits<double>::max(), x1 = -std::numeric_limits<double>::max();
    double y0 = x0, y1 = x1, z0 = x0, z1 = x1;

    void add(const props::Vertex& v) {
        x0 = std::min<double>(x0, v.p[0]), x1 = std::max<double>(x1, v.p[0]);
        y0 = std::min<double>(y0, v.p[1]), y1 = std::max<double>(y1, v.p[1]);
        z0 = std::min<double>(z0, v.p[2]), z1 = std::max<double>(z1, v.p[2]);
    }
};

inline Box3 bounds_of(const props::Part& p) {
    Box3 r;
    for (const auto& v : p.verts) r.add(v);
    return r;
}

// Every part's vertices, or only those of the part named `only`.
inline Box3 bounds_of(const props::Builder& b, std::string_view only = {}) {
    Box3 r;
    for (const auto& p : b.parts)
        if (only.empty() || p.name == only)
            for (const auto& v : p.verts) r.add(v);
    return r;
}

}  // namespace test_support
