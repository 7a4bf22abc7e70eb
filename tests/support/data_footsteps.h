// The footstep lists of a map read from its own data alone, for building maps outside a running
// game: the map's "foot_sounds" names where it has them, else the game's basic floor list.
#pragma once

#include <optional>
#include <string>

#include "tables/tables.h"
#include "view3d/map_build.h"

namespace test_support {

inline view3d::MapGame data_footsteps() {
    view3d::MapGame game;
    game.footstep_dicts = tables::footstep_dicts;
    game.foot_list_at = [](const Json& loc, view3d::Tile) -> std::optional<view3d::FootSteps> {
        auto it = loc.find("foot_sounds");
        if (it == loc.end() || !it->is_array() || it->empty())
            return view3d::FootSteps{false, tables::footstep_dicts[6].sounds};
        view3d::FootSteps steps{true, {}};
        for (const Json& s : *it) steps.entries.push_back(s.is_string() ? s.get<std::string>() : s.dump());
        return steps;
    };
    return game;
}

}  // namespace test_support
