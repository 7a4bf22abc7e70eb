// Whether two mesh Builders hold the very same geometry: the same materials in the same order, with
// equal vertices and triangles. Props are deterministic, so equal inputs must give this.
#pragma once

#include "props/props.h"

namespace test_support {

inline bool same_geometry(const props::Builder& a, const props::Builder& b) {
    if (a.parts.size() != b.parts.size()) return false;
    for (size_t i = 0; i < a.parts.size(); ++i)
        if (a.parts[i].name != b.parts[i].name || a.parts[i].verts != b.parts[i].verts || a.parts[i].tris != b.parts[i].tris)
            return false;
    return true;
}

}  // namespace test_support
