// What the free-look probe and the spoken view reports read of the 3D view: the map on show and
// its analysis, the terrain words, the sky's hour, the camera's place, whatever flies overhead,
// the season, and the things that stand on the map. The renderer fills one each time it asks
// (`view_world` in view3d/camera.h); tests fill one by hand, so the reports run without a window.
// What the picture draws, where a window draws one, can be asked of it too.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "view3d/map_info.h"

namespace gravindor {
struct GameContext;
class grid_map;
class item;
}  // namespace gravindor

namespace view3d {

// A seasonal fly-past as the seasonal effects give it: its spoken name and where it is now.
struct SkyTarget {
    std::string name;
    std::array<double, 3> pos{0, 0, 0};
};

// Unit vectors toward the sun and the moon at an hour of the day (x east, y north, z up), for
// sunrise `rise` and sunset `set`, as the sky's model has them; below the horizon z is not above 0.
using SkyVec = std::array<double, 3>;
SkyVec sun_vector(double hour, double rise, double set);
SkyVec moon_vector(double hour, double rise, double set);

struct ViewWorld {
    gravindor::GameContext* g = nullptr;
    gravindor::grid_map* loc = nullptr;  // the map on show, or none before the first
    const MapInfo* info = nullptr;       // its analysis, or none
    std::optional<double> test_hour;     // a pinned hour for the sky, else the game clock's
    std::function<double()> game_hour;
    std::array<double, 3> camera{0, 0, 0};  // the camera's place in the world
    // The footstep terrain word of a tile ("grasslands", "stone", ... or "floor").
    std::function<std::string(const MapInfo& info, int x, int y)> terrain_key;
    std::function<std::vector<SkyTarget>()> sky_targets;
    std::function<std::optional<std::string>()> season;  // "christmas", "halloween" or none
    // The season's sentence about the decorations of a map ("" for none).
    std::function<std::string(gravindor::grid_map& loc)> entry_line;
    // The things a ray can meet and the ground report counts: people, chests, exits and other
    // world objects. The game's live list until the 3D items and people keep their own.
    std::function<std::vector<gravindor::item*>()> things;
    // The companions walking with the hero, by name, where they are drawn.
    struct Companion {
        std::string name;
        std::array<double, 2> pos{0, 0};
    };
    std::vector<Companion> companions;
    // Whether a point of the world lies inside the picture the view shows now; none, or true for
    // every point, where nothing is drawn.
    std::function<bool(const std::array<double, 3>& at)> in_picture;
    // Rays from the camera through the picture, corners, edges and middle, each a step of one along
    // the view, and how far along the view the picture begins (nearer is cut away); none, where
    // nothing is drawn.
    std::function<std::vector<std::array<double, 3>>()> picture_rays;
    double picture_near = 0.0;
    // What the drawn scene shows first on the way from one point to another (a face turned to it, the
    // hero's own figure left out): where, and whether it is a face of the map's walls; none where
    // nothing is drawn on the way, or nothing is drawn at all.
    struct Drawn {
        std::array<double, 3> at{0, 0, 0};
        bool wall = false;
    };
    std::function<std::optional<Drawn>(const std::array<double, 3>& from, const std::array<double, 3>& to)> drawn_first;

    double hour() const { return test_hour ? *test_hour : (game_hour ? game_hour() : 12.0); }
};

}  // namespace view3d
