// The running game's side of the map build: each tile's footstep list as the hero's steps would
// play it, and the game's footstep table.
#include "audio/sounds.h"
#include "world/maps.h"
#include "sensing/sensing.h"
#include "world/world_lists.h"
#include "view3d/map_build.h"

namespace view3d {

MapGame game_map_game() {
    MapGame game;
    game.footstep_dicts = tables::footstep_dicts;
    game.foot_list_at = [](const Json& loc, Tile c) -> std::optional<FootSteps> {
        for (gravindor::grid_map* m : gravindor::world_list) {
            if (m->info.get() != &loc) continue;
            const gravindor::FootList steps = gravindor::foot_list_at(*m, {c.x, c.y});
            FootSteps out;
            if (auto* names = std::get_if<Json*>(&steps.list)) {
                out.from_data = true;
                for (const Json& n : **names)
                    out.entries.push_back(n.is_string() ? n.get<std::string>() : n.dump());
            } else {
                for (const mixer::Sound& s : *std::get<std::vector<mixer::Sound>*>(steps.list)) {
                    const std::string* path = sounds::all_sfx.path_of(s);
                    out.entries.push_back(path ? *path : std::string());
                }
            }
            return out;
        }
        return std::nullopt;
    };
    return game;
}

}  // namespace view3d
