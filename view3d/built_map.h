// What a built map is: its scene root and the parts the renderer moves each frame (water, the
// hour's scenery, window panes, clocks, flames, fire lights, sundials), as the map geometry and
// the scenery fill it. Plain data.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <osg/Node>
#include <osg/Vec3>
#include <osg/ref_ptr>
#include <osg/Vec3d>
#include <osg/Vec4d>
#include <utility>
#include <vector>

#include "view3d/map_info.h"
#include "view3d/node.h"

namespace view3d {

struct SetInWalls;

struct Flame {
    view3d::Node np;
    double ph = 0;
    double x = 0, y = 0;
};

struct FireLightRecord {
    double x = 0, y = 0, z = 0;
    osg::Vec3 col{1, 0.6, 0.3};
    double power = 0.5;
    double ph = 0;
};

// A box in the map's world units, both ends of each axis included.
struct SolidBox {
    double x0, x1, y0, y1, z0, z1;
    bool holds(double x, double y, double z) const {
        return x0 <= x && x <= x1 && y0 <= y && y <= y1 && z0 <= z && z <= z1;
    }
};

// What is set in a wall, on one of its faces: a hanging, a window, a torch, by the box its drawing
// fills; a window's sill too, whose top is where a thing said to stand on the windowsill stands.
struct OnWall {
    std::string kind;  // the hanging's kind, "window" for every window, "torch" for a wall torch
    SolidBox box;
    std::optional<SolidBox> sill;
    // The face it is set on, a x + b y + c z + d = 0 with the open side positive; a point just inside
    // the wall behind its middle; and what draws it, apart from the map's merged scenery (a window's
    // frame, sill and pane, a hanging, a clock's hands, a torch and its flame). The view leaves it
    // out wherever it cuts its wall away, so that it never stands in the room on its own.
    std::optional<osg::Vec4d> face;
    std::optional<osg::Vec3d> in_wall;
    std::vector<osg::ref_ptr<osg::Node>> parts;
};

// The windows set in one face of the walls, drawn as one while the view cuts none of them away:
// `members` index the record's on_walls, and `whole` draws their panes and sills merged (one draw
// for each look, where each window alone takes two). While the view cuts one of them away, the others
// are drawn each by its own nodes instead.
struct WindowRun {
    std::vector<size_t> members;
    std::vector<osg::ref_ptr<osg::Node>> whole;
};

struct MapRecord {
    view3d::Node root;
    std::unique_ptr<MapInfo> info;
    view3d::Node water;                                         // empty when the map has none
    view3d::Node dyn;                                           // the hour-dependent scenery, or empty
    view3d::Node windows;                                       // every window pane under one node, or empty
    std::vector<std::pair<view3d::Node, view3d::Node>> clocks;  // (hour hand, minute hand)
    std::vector<Flame> flames;
    std::vector<FireLightRecord> lights;
    std::vector<view3d::Node> sundials;
    std::vector<SolidBox> fixture_bounds;  // what the chase camera keeps out from between it and the hero
    std::vector<OnWall> on_walls;          // every hanging and window
    std::vector<WindowRun> window_runs;    // the windows of each face of the walls that has more than one
    std::optional<double> sun_at;
    std::optional<double> time_at;
    std::optional<std::pair<double, bool>> win_at;
    long built = 0;  // build order, for dropping the earliest
    bool searchable = false;  // its shapes made quick to cast a line through (`cast_through_scene`)
    // What draws each thing set in its walls, by node (`set_in_walls`), made the first time it is asked.
    mutable std::shared_ptr<const SetInWalls> set_in_walls;
};

}  // namespace view3d
