// What the figure tests read off a built figure: its joint names, a joint's height above the ground
// unposed, the first colour of a mesh, a mesh's bounds, and how many numbers the build drew from the
// figure's generator.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/json.h"
#include "npcs/avatar.h"
#include "figures/avatar_figure.h"
#include "tests/support/mesh_bounds.h"

namespace figure_test {

// The default look with the patch's entries put in place of its own, records whole.
inline Json look(const char* patch = "{}") {
    Json l = avatar::DEFAULT;
    const Json p = Json::parse(patch);
    for (auto it = p.begin(); it != p.end(); ++it) l[it.key()] = it.value();
    return l;
}

inline std::vector<std::string> names(const avatar::Figure& f) {
    std::vector<std::string> out;
    for (const auto& j : f.tree) out.push_back(j.name);
    return out;
}

// Only headings (about z) turn the joints of the legs, arms' roots, torso and head at rest, so heights
// add up along the chain.
inline double height_of(const avatar::Figure& f, const std::string& name) {
    double z = 0;
    for (int i = int(f.joints.at(name)); i >= 0; i = f.tree[size_t(i)].parent) z += f.tree[size_t(i)].pos.z;
    return z;
}

inline props::Colour first_colour(const props::Builder& b, const std::string& mat = "plain") {
    const props::Part* p = b.find_part(mat);
    EXPECT_TRUE(p && !p->verts.empty()) << mat;
    if (!p || p->verts.empty()) return {};
    const auto& c = p->verts.front().c;
    return {c[0], c[1], c[2], c[3]};
}

using Bounds = test_support::Box3;
inline Bounds bounds(const props::Builder& b, const std::string& mat = "") {
    return test_support::bounds_of(b, mat);
}

// How far the build moved the figure's generator: the count n at which a fresh generator of the same
// seed, n numbers on, draws what the figure's draws next.
inline int draws_made(const avatar::Figure& f) {
    pyrandom::PyRandom fresh(avatar::seed_text(f.look));
    for (int n = 0; n < 1000; ++n) {
        pyrandom::PyRandom a = fresh, b = f.rng;
        if (a.random() == b.random() && a.random() == b.random()) return n;
        fresh.random();
    }
    return -1;
}

inline double tris(const props::Builder& b, const std::string& mat = "") {
    if (mat.empty()) return double(b.triangle_count());
    const props::Part* p = b.find_part(mat);
    return p ? double(p->tris.size()) : 0.0;
}

// Two colours the same to within eps in every channel.
inline bool near(const props::Colour& a, const props::Colour& b, double eps = 1e-6) {
    return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps;
}

inline Json rec(const char* text) { return Json::parse(text); }

}  // namespace figure_test
