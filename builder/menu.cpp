// "Building manager.", the builder's top menu, built afresh from the game's state each time it is
// shown, with the place menu and the toggle of a hole in a wall.

#include "builder/builder.h"
#include "builder/catalogs.h"
#include "builder/cutscenes.h"
#include "builder/monsters.h"
#include "builder/place_settings.h"
#include "builder/quests.h"
#include "builder/walls.h"
#include "base/errlog.h"
#include "core/said_as_typed.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "tables/tables.h"

namespace builder {

namespace {

constexpr std::string_view kTag = "builder";

// A map without the list, or with something else under that key, counts as 0, so the labels below
// can be built for any map.
std::size_t count_of(const grid_map& loc, std::string_view key) {
    const Json* v = loc.find(key);
    return v && v->is_array() ? v->size() : 0;
}

}  // namespace

// Builds labels and actions together, with the unfinished jobs first. An action's result is what
// builder_menu tests: true closes the manager, false shows it again. The actions hold the map by
// reference and the zone by pointer, so the entries are for one showing, and builder_menu builds
// them again after each choice.
std::vector<Entry> manager_entries() {
    grid_map& loc = *handed().player->location;
    Json* zone = current_zone();
    std::vector<Entry> entries;

    if (scratch.pending_exit) {
        const Json& d = scratch.pending_exit->dict;
        const std::string name = d.contains("name") && d.at("name").is_string() ? d.at("name").get<std::string>() : "";
        entries.push_back({"Confirm the exit destination here, for " + name, confirm_exit_destination});
        entries.push_back({"Cancel setting the exit destination", cancel_exit_destination});
    }
    if (scratch.pending_teleport) {
        entries.push_back({"Confirm the teleport destination here", confirm_teleport_spot});
        entries.push_back({"Cancel setting the teleport destination", cancel_teleport_spot});
    }
    if (scratch.corners) {
        const std::string& what = scratch.corners->what;
        const std::size_t marked = scratch.corners->points.size();
        // With two corners marked this reads number 3 of 4; at four it turns into the finishing
        // line. Both labels run mark_corner, so the same call serves for marking and for
        // finishing.
        entries.push_back({marked < 4 ? "Mark this corner, number " + std::to_string(marked + 1) + " of 4, for the " + what
                                      : "Finish the " + what + ", its four corners marked",
                           mark_corner});
        entries.push_back({"Cancel the " + what, cancel_corners});
    }
    if (zone) {
        const std::string name = zone->contains("name") ? zone->at("name").get<std::string>() : "";
        entries.push_back({"This zone: " + name, [&loc, zone] { return zone_page(loc, *zone); }});
    }
    entries.push_back({"This map: " + loc.name(), [&loc] { return map_page(loc); }});
    // Only an overworld map gets this line; dynamic_cast gives null for the other kinds.
    if (dynamic_cast<gravindor::overworld*>(&loc))
        entries.push_back({"All zones of this map", [&loc] { return zones_menu(loc); }});
    // One page serves both lines: a map's address asks for that map, null for all of them.
    entries.push_back({"Assets on this map", [&loc] { return assets_menu(&loc); }});
    entries.push_back({"Assets on all maps", [] { return assets_menu(nullptr); }});
    entries.push_back({"Walls and regions", [&loc] { return shapes_menu(loc); }});
    entries.push_back({"Wall hangings (" + std::to_string(count_of(loc, "hangings")) + ")",
                       [&loc] { return hangings_menu(loc); }});
    entries.push_back({"Furniture and features (" + std::to_string(count_of(loc, "fixtures")) + ")",
                       [&loc] { return fixtures_menu(loc); }});
    entries.push_back({"Invisible triggers (" + std::to_string(count_of(loc, "triggers")) + ")",
                       [&loc] { return triggers_menu(loc); }});
    entries.push_back({"Place something new", [] { return place_menu(); }});
    entries.push_back({"Cutscenes (" + std::to_string(tables::scenes_list.size()) + ")", cutscenes_menu});
    entries.push_back({"Items and gear", items_menu});
    entries.push_back({"Quests (" + std::to_string(tables::all_quests.size()) + ")", quests_menu});
    entries.push_back({"Monsters (" + std::to_string(tables::monsters_by_id.size()) + ")", monsters_manager});
    entries.push_back({"Maps and travel", maps_menu});
    entries.push_back({"Save and export", [] {
                           // Saving leaves the manager open, since false brings the menu back.
                           save_world_data();
                           return false;
                       }});
    return entries;
}

void builder_menu() {
    // The manager's words are the designer's: "%p" in a line is read back as the placeholder it is.
    const gravindor::SaidAsTyped as_typed;
    int turned = 0;
    // Runs once each time the manager opens, over every map in world_list, before the first labels
    // are built.
    for (grid_map* loc : gravindor::world_list) turned += merge_patches(*loc);
    if (turned > 0)
        say(std::to_string(turned) + " footstep patches are now regions with footsteps, since they are the same thing.");

    for (;;) {
        std::vector<Entry> entries = manager_entries();
        std::vector<std::string> labels;
        for (const Entry& e : entries) labels.push_back(e.label);
        // Added to the labels but not to the entries, so its index equals entries.size(), which
        // the test below takes as closing, as it does no choice at all.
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

// Returns what the chosen action returns, which reaches builder_menu as the sign to close or stay.
// Leaving without a choice, like Back, gives false and so leads to the manager again.
bool place_menu() {
    grid_map& loc = *handed().player->location;
    // The asset kinds come first, keyed by their row; the other lines by what they place.
    enum class Placing { asset, wall, region, hole, hidden, maze, back };
    // Each line carries its own key, so lines can be added or moved without renumbering the
    // switch. The second number is the row in ASSET_KINDS and means something for assets only; the
    // other lines carry 0.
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
            return place_new(kind);
        }
        // Walls and regions take one path, told apart only by the word handed on.
        case Placing::wall:
        case Placing::region: {
            const std::string kind = chosen->first == Placing::wall ? "wall" : "region";
            return add_shape(kind, loc);
        }
        case Placing::hole:
            return toggle_hole();
        case Placing::hidden:
            return place_hidden();
        case Placing::maze:
            return add_maze(loc);
        case Placing::back:
            return false;
    }
    return false;
}

// Opens a hole in the tile the player faces, or closes it when that tile is already in the map's
// wall_holes. Facing tile 12, 7, the first call adds [12, 7] to the list and the second takes it
// out. Both outcomes refresh the view after the list has changed and return false, so the manager
// stays open.
bool toggle_hole() {
    gravindor::hero& player = *handed().player;
    const std::array<int, 2> front = player.facing_coords();
    const Json tile = Json::array({front[0], front[1]});
    Json& holes = player.location->field("wall_holes");
    // Anything but a list is replaced by an empty one, so the loop and push_back have an array to
    // work on.
    if (!holes.is_array()) holes = Json::array();
    for (std::size_t i = 0; i < holes.size(); ++i) {
        if (holes[i] == tile) {
            // Erasing shifts the later holes down, which doesn't matter here because the loop is
            // left at once.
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
