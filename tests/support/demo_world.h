// The demo world's JSON sources, read straight from content/world so the record tests run on the maps,
// people and gear the game ships.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>

#include "base/json.h"

namespace demo_world {

inline Json file(const std::string& name) {
    std::ifstream in(std::string(GRAVINDOR_SOURCE_DIR) + "/content/world/assets/" + name);
    if (!in) throw std::runtime_error("demo world file missing: " + name);
    return Json::parse(in);
}

// One map record of worlds.json by its name.
inline const Json& map_named(const Json& worlds, const std::string& name) {
    for (const Json& m : worlds)
        if (m.at("name") == name) return m;
    throw std::runtime_error("no demo map named " + name);
}

}  // namespace demo_world
