#include "world/fixture_walls.h"

#include <stdexcept>

#include "base/pyrules.h"
#include "props/fixtures.h"
#include "world/world_objects.h"

namespace gravindor {

void sync_walls(Json& loc) {
    if (!loc.is_object()) throw std::invalid_argument("sync_walls: the map record is not an object");
    if (!loc.contains("walls") || loc["walls"].is_null()) loc["walls"] = Json::array();
    Json& walls = loc["walls"];
    if (!walls.is_array())
        throw std::invalid_argument("sync_walls: walls is " + walls.dump() + ", not a list");

    Json kept = Json::array();
    for (const Json& wall : walls) {
        if (!wall.is_array())
            throw std::invalid_argument("sync_walls: wall entry " + wall.dump() + " is not a list");
        if (wall.size() > 2) {
            if (!wall[2].is_object())
                throw std::invalid_argument("sync_walls: options of " + wall.dump() + " are not an object");
            if (auto it = wall[2].find("fixture"); it != wall[2].end() && py::truthy(*it)) continue;
        }
        kept.push_back(wall);
    }

    for (const Json* f : fixtures::data_of(loc)) {
        try {
            if (!fixtures::solid_of(*f)) continue;
            // With the builder's door open the season's figures stand, are heard and are named, but
            // keep out of the designer's way as he walks his maps to build them; played, they block.
            if (builder_door_open && f->contains("season") && py::truthy(f->at("season"))) continue;
            Json options = {{"fixture", true}};
            if (Json barrier = fixtures::barrier_of(*f); !barrier.is_null()) options["barrier"] = barrier;
            fixtures::Rect r = fixtures::rect_of(*f);
            kept.push_back(Json::array({fixtures::name_of(*f), Json::array({r[0], r[1], r[2], r[3]}), options}));
        } catch (const std::exception&) {
            // A broken record makes no wall; the fixture list's own readers report it.
        }
    }
    // Swapped in as a whole, so the list keeps its place in the record for everyone holding it.
    walls = std::move(kept);
}

}  // namespace gravindor
