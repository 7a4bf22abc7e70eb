// The door from the game into the map builder.

#include "core/game_state.h"
#include "npcs/npc.h"
#include "story/scenes.h"
#include "world/maps.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "window/window.h"
#include "base/state_record.h"

namespace gravindor {

// Runs the map builder when the door flag is set, then records the maps as it left them. The call
// without arguments passes the flag to the other, which fills a kit with the game's player, menus
// and makers of world things and hands it to the hook. A false flag ends the call without a word,
// while an empty hook is told to the player.
bool builder_door_open = build_settings::developer_mode;
const state_record::Register builder_door_state = GRAVINDOR_STATE(
    "gravindor::", Lasts::process, Stage::slots, [] { builder_door_open = build_settings::developer_mode; },
    builder_door_open);

void open_builder() {
    open_builder(builder_door_open);
}

void open_builder(bool developer_mode) {
    if (!developer_mode) return;
    if (!hooks::run_builder) {
        talk("The world builder isn't included in this build.");
        return;
    }
    BuilderKit kit;
    kit.player = &player;
    kit.scroll_menu = hooks::scroll_menu;
    kit.text_box = hooks::text_box;
    kit.ask_y_or_n = hooks::ask_y_or_n;
    kit.talk = [](const std::optional<std::string>& x, const TalkOptions& options) { talk(x, options); };
    kit.rand_code = rand_code;
    kit.chest = [](Record d) -> chest& { return place<chest>(std::move(d)); };
    kit.exit_class = [](Record d) -> exit& { return place<exit>(std::move(d)); };
    // The npc comes back as an item&, so through this maker the builder sees only its item side.
    kit.npc = [](Record d) -> item& { return place<npc>(std::move(d)); };
    kit.obstacle = [](Record d) -> obstacle& { return place<obstacle>(std::move(d)); };
    kit.grid_map = [](Record info) -> grid_map& { return place<grid_map>(std::move(info)); };
    kit.return_to_main = hooks::return_to_main;
    kit.play_scene = [](const Json& scene) { play_scene(scene); };
    hooks::run_builder(kit);
    // What the builder made of the maps is the world a new game starts from; the holes the
    // people standing in walls opened stay theirs to close.
    std::vector<std::pair<grid_map*, Tile>> opened;
    // Gathered after the builder returns, so the tiles are those where people stand now.
    for (npc* n : npc_list)
        if (n->hole_added && n->location) opened.push_back({n->location, n->coords()});
    for (grid_map* loc : world_list) {
        // With holes at (3, 4) on one map and (7, 2) on another, the first is given only (3, 4). A
        // map without any still gets the call, with an empty list.
        std::vector<Tile> own;
        for (const auto& [at, tile] : opened)
            if (at == loc) own.push_back(tile);
        loc->keep_as_loaded(own);
    }
}

}  // namespace gravindor
