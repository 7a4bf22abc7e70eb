// "Building manager.", the builder's top menu, built afresh from the game's state each time it is
// shown, with the place menu and the toggle of a hole in a wall.

#include "builder/builder.h"
#include "base/errlog.h"
#include "core/said_as_typed.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "tables/tables.h"

namespace builder {

namespace {

constexpr std::string_view kTag = "builder";

std::size_t count_of(const grid_map& loc, std::string_view key) {
    const Json* v = loc.find(key);
    return v && v->is_array() ? v->size() : 0;
}

// A page of a subsystem this build has not got yet says so and leaves the manager showing.
template <class F>
std::function<bool()> page(const std::string& label, const F& slot, std::function<bool(const F&)> call) {
    return [label, &slot, call] {
        if (!slot) {
            say(label + " is not in this build yet.");
            return false;
        }
        return call(slot);
    };
}

std::function<bool()> page0(const std::string& label, const std::function<bool()>& slot) {
    return page<std::function<bool()>>(label, slot, [](const auto& f) { return f(); });
}

std::function<bool()> page_on(const std::string& label, const std::function<bool(grid_map&)>& slot, grid_map& loc) {
    return page<std::function<bool(grid_map&)>>(label, slot, [&loc](const auto& f) { return f(loc); });
}

}  // namespace

std::vector<Entry> manager_entries() {
    grid_map& loc = *handed().player->location;
    Json* zone = pages.current_zone ? pages.current_zone() : nullptr;
    std::vector<Entry> entries;

    if (scratch.pending_exit) {
        const Json& d = scratch.pending_exit->dict;
        const std::string name = d.contains("name") && d.at("name").is_string() ? d.at("name").get<std::string>() : "";
        entries.push_back({"Confirm the exit destination here, for " + name,
                           page0("Confirming the exit destination", pages.confirm_exit_destination)});
        entries.push_back({"Cancel setting the exit destination",
                           page0("Cancelling the exit destination", pages.cancel_exit_destination)});
    }
    if (scratch.pending_teleport) {
        entries.push_back({"Confirm the teleport destination here",
                           page0("Confirming the teleport destination", pages.confirm_teleport_spot)});
        entries.push_back({"Cancel setting the teleport destination",
                           page0("Cancelling the teleport destination", pages.cancel_teleport_spot)});
    }
    if (scratch.corners) {
        const std::string& what = scratch.corners->what;
        entries.push_back({"Mark this corner, number " + std::to_string(scratch.corners->points.size() + 1) +
                               " of 4, for the " + what,
                           page0("Marking a corner", pages.mark_corner)});
        entries.push_back({"Cancel the " + what, page0("Cancelling the corners", pages.cancel_corners)});
    }
    if (zone) {
        const std::string name = zone->contains("name") ? zone->at("name").get<std::string>() : "";
        entries.push_back({"This zone: " + name, page<std::function<bool(grid_map&, Json&)>>(
                                                     "The zone page", pages.zone_page,
                                                     [&loc, zone](const auto& f) { return f(loc, *zone); })});
    }
    entries.push_back({"This map: " + loc.name(), page_on("The map page", pages.map_page, loc)});
    if (dynamic_cast<gravindor::overworld*>(&loc))
        entries.push_back({"All zones of this map", page_on("The zones page", pages.zones_menu, loc)});
    entries.push_back({"Assets on this map", page<std::function<bool(grid_map*)>>(
                                                 "The assets page", pages.assets_menu,
                                                 [&loc](const auto& f) { return f(&loc); })});
    entries.push_back({"Assets on all maps", page<std::function<bool(grid_map*)>>(
                                                 "The assets page", pages.assets_menu,
                                                 [](const auto& f) { return f(nullptr); })});
    entries.push_back({"Walls and regions", page_on("The walls page", pages.shapes_menu, loc)});
    entries.push_back({"Wall hangings (" + std::to_string(count_of(loc, "hangings")) + ")",
                       page_on("The wall hangings page", pages.hangings_menu, loc)});
    entries.push_back({"Furniture and features (" + std::to_string(count_of(loc, "fixtures")) + ")",
                       page_on("The furniture page", pages.fixtures_menu, loc)});
    entries.push_back({"Invisible triggers (" + std::to_string(count_of(loc, "triggers")) + ")",
                       page_on("The triggers page", pages.triggers_menu, loc)});
    entries.push_back({"Place something new", [] { return place_menu(); }});
    entries.push_back({"Cutscenes (" + std::to_string(tables::scenes_list.size()) + ")",
                       page0("The cutscenes page", pages.cutscenes_menu)});
    entries.push_back({"Items and gear", page0("The items page", pages.items_menu)});
    entries.push_back({"Quests (" + std::to_string(tables::all_quests.size()) + ")",
                       page0("The quests page", pages.quests_menu)});
    entries.push_back({"Monsters (" + std::to_string(tables::monsters_by_id.size()) + ")",
                       page0("The monsters page", pages.monsters_manager)});
    entries.push_back({"Maps and travel", page0("The maps page", pages.maps_menu)});
    entries.push_back({"Save and export", [] {
                           save_world_data();
                           return false;
                       }});
    return entries;
}

void builder_menu() {
    // The manager's words are the designer's: "%p" in a line is read back as the placeholder it is.
    const gravindor::SaidAsTyped as_typed;
    int turned = 0;
    if (pages.merge_patches)
        for (grid_map* loc : gravindor::world_list) turned += pages.merge_patches(*loc);
    if (turned > 0)
        say(std::to_string(turned) + " footstep patches are now regions with footsteps, since they are the same thing.");

    for (;;) {
        std::vector<Entry> entries = manager_entries();
        std::vector<std::string> labels;
        for (const Entry& e : entries) labels.push_back(e.label);
        labels.push_back("Close the manager");
        const std::optional<std::size_t> chosen = menu(labels, "Building manager.");
        if (!chosen || *chosen >= entries.size()) return;
        // A page that fails must not end the game and take every unsaved edit with it: the edits
        // live in the game's lists, so the manager simply shows again.
        try {
            if (entries[*chosen].action()) return;
        } catch (const std::exception& e) {
            errlog::log(kTag, "\"" + entries[*chosen].label + "\" failed: " + e.what());
            say("That didn't work: " + entries[*chosen].label +
                " failed. Your changes are still here, and the errors log has the details.");
        }
    }
}

bool place_menu() {
    grid_map& loc = *handed().player->location;
    // The asset kinds come first, keyed by their row; the other lines by what they place.
    enum class Placing { asset, wall, region, hole, hidden, maze, back };
    KeyedLines<std::pair<Placing, std::size_t>> lines;
    for (std::size_t k = 0; k < ASSET_KINDS.size(); ++k)
        lines.add({Placing::asset, k}, std::string(ASSET_KINDS[k].place_line));
    lines.add({Placing::wall, 0}, "A wall, walking to its corners");
    lines.add({Placing::region, 0}, "A region, walking to its corners, with a name and optional footsteps");
    lines.add({Placing::hole, 0}, "A hole in the wall in front of me, or close one");
    lines.add({Placing::hidden, 0}, "A hidden find here, turned up by searching");
    lines.add({Placing::maze, 0}, "A maze, walking to the corners of its area");
    lines.add({Placing::back, 0}, "Back");
    const std::optional<std::pair<Placing, std::size_t>> chosen = lines.choose("Place something new.");
    if (!chosen) return false;
    switch (chosen->first) {
        case Placing::asset: {
            const std::string kind(ASSET_KINDS[chosen->second].key);
            return page<std::function<bool(const std::string&)>>(
                "Placing", pages.place_new, [&kind](const auto& f) { return f(kind); })();
        }
        case Placing::wall:
        case Placing::region: {
            const std::string kind = chosen->first == Placing::wall ? "wall" : "region";
            return page<std::function<bool(const std::string&, grid_map&)>>(
                "Walls and regions", pages.add_shape, [&](const auto& f) { return f(kind, loc); })();
        }
        case Placing::hole:
            return toggle_hole();
        case Placing::hidden:
            return page0("Hidden finds", pages.place_hidden)();
        case Placing::maze:
            return page_on("Mazes", pages.add_maze, loc)();
        case Placing::back:
            return false;
    }
    return false;
}

bool toggle_hole() {
    gravindor::hero& player = *handed().player;
    const std::array<int, 2> front = player.facing_coords();
    const Json tile = Json::array({front[0], front[1]});
    Json& holes = player.location->field("wall_holes");
    if (!holes.is_array()) holes = Json::array();
    for (std::size_t i = 0; i < holes.size(); ++i) {
        if (holes[i] == tile) {
            holes.erase(i);
            refresh_view(*player.location);
            say("Hole closed.");
            return false;
        }
    }
    holes.push_back(tile);
    refresh_view(*player.location);
    say("Hole opened.");
    return false;
}

}  // namespace builder
