// The moving and burning parts of the wall hangings and fixtures as the renderer's timed things and
// fire lights read them: a wall clock's pivot with its two hands, a sundial's shadow pivot, and a
// group of flame sources turned into flame nodes and one fire light. The map scenery places them.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "props/props.h"
#include "view3d/mesh_node.h"
#include "view3d/node.h"
#include "view3d/renderer.h"

namespace view3d {

struct ClockHands {
    view3d::Node pivot;  // "clock hands", at the dial's centre, its -y out of the wall
    view3d::Node hour, minute;
};

// The hands of the clock hanging `d` on face `face` of the wall tile (cx, cy), at the record's height
// (or the clock's usual one). Put (hour, minute) in the map's clocks for the renderer to turn.
ClockHands clock_hands(const Json& d, int cx, int cy, std::string_view face,
                       const view3d::MaterialTextures& textures = {});

// A sundial's "sundial shadow" pivot at the dial's centre (x, y), just above the face, holding the
// shadow strip. Put it in the map's sundials for the renderer to turn and stretch.
view3d::Node sundial_shadow_node(double x, double y, const view3d::MaterialTextures& textures = {});

// A flame source of a prop frame carried into the map: turned by `heading` degrees counter-clockwise
// and moved to `at`.
props::FlameNote place_flame(const props::FlameNote& f, double heading, const osg::Vec3d& at);

// One flickering flame node for a placed source, with its phase.
Flame flame_record(const props::FlameNote& f);

// The one light of a group of placed flames built together (a fire, a torch, a candle-lit piano):
// at the middle of the flames weighted by size, in the first flame's colour, stronger the more fire
// there is. Nothing for no flames.
std::optional<FireLightRecord> fire_light(const std::vector<props::FlameNote>& flames);

}  // namespace view3d
