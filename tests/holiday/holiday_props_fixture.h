// The holiday props' tests: the prop tables with the seasonal makers registered, a seasonal prop
// made the way the scenery makes it, bounds of mesh data, and every prop and variant worth seeing
// (which the contact sheet lays out too).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/json.h"
#include "holiday/holiday_props.h"
#include "props/fixture_props.h"
#include "props/hanging_props.h"
#include "props/props.h"

namespace holiday_props_test {

struct Bounds {
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9, z0 = 1e9, z1 = -1e9;
    void add(const props::Vertex& v) {
        x0 = std::min(x0, double(v.p[0])), x1 = std::max(x1, double(v.p[0]));
        y0 = std::min(y0, double(v.p[1])), y1 = std::max(y1, double(v.p[1]));
        z0 = std::min(z0, double(v.p[2])), z1 = std::max(z1, double(v.p[2]));
    }
};

inline Bounds bounds(const props::Builder& b, const std::string& only = {}) {
    Bounds out;
    for (const auto& p : b.parts)
        if (only.empty() || p.name == only)
            for (const auto& v : p.verts) out.add(v);
    return out;
}

inline std::vector<std::string> materials(const props::Builder& b) {
    std::vector<std::string> out;
    for (const auto& p : b.parts) out.push_back(p.name);
    return out;
}

class HolidayProps : public ::testing::Test {
  protected:
    void SetUp() override {
        props::clear_tables();
        holiday_props::register_props();
    }
    void TearDown() override { props::clear_tables(); }

    // As the scenery makes a seasonal fixture: its record as the extra.
    static std::pair<props::Builder, props::Builder> fixture(const std::string& kind, Json record = Json::object(),
                                                             int64_t seed = 77) {
        record["kind"] = kind;
        return fixture_props::make(kind, 1, 1, seed, std::nullopt, std::nullopt, 1.0, record);
    }
    // One seasonal hanging on the south face of wall tile (0, 0): u runs along +x there.
    static props::Builder hanging(const std::string& type, Json record = Json::object(), int cx = 0, int cy = 0) {
        record["type"] = type;
        props::Builder b(21);
        b.dynamic_flames = true;
        props::add_hanging(b, record, cx, cy, "s");
        return b;
    }
};

struct SheetEntry {
    std::string label;
    std::string kind;  // a fixture kind, "hang:<type>", "hat" or "mask"
    Json record;
    int64_t seed = 77;
};

inline std::vector<SheetEntry> holiday_sheet() {
    std::vector<SheetEntry> s = {
        {"tree", "xmas_tree", {}},
        {"grand tree 1.3", "xmas_tree", {{"scale", 1.3}}},
        {"menorah night 3", "menorah", {{"lit", 3}}},
        {"menorah night 8, stand", "menorah", {{"lit", 8}, {"stand", true}}},
        {"jack 0", "jack", {{"variant", 0}}},
        {"jack 1", "jack", {{"variant", 1}}},
        {"jack 2", "jack", {{"variant", 2}}},
        {"snowman", "snowman", {{"who", "man"}}},
        {"snow woman", "snowman", {{"who", "woman"}}},
        {"snow kid", "snowman", {{"who", "kid"}}},
        {"ghost", "ghost", {}},
        {"garland", "hang:garland", {}},
        {"lights", "hang:lights", {}},
        {"ribbon", "hang:ribbon", {}},
        {"wreath", "hang:wreath", {}},
        {"cobweb left", "hang:web", {{"side", -1}}},
        {"cobweb right", "hang:web", {{"side", 1}}},
        {"bat", "hang:bat", {}},
        {"santa hat", "hat", {}, 3},
    };
    const char* masks[] = {"pumpkin", "hockey", "sheet ghost", "devil", "cat", "clown", "monster", "disguise", "duck"};
    for (int k = 0; k < 9; ++k) s.push_back({std::string("mask ") + masks[k], "mask", {}, k});
    return s;
}

}  // namespace holiday_props_test
